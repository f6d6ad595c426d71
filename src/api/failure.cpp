#include "api/failure.hpp"

#include <fmt/format.h>

#include "records/unreadable.hpp"

namespace api {

namespace {

constexpr std::string_view kUnreadable = "the host's answer could not be read";
constexpr std::string_view kNoAnswer = "the server did not answer";
constexpr std::string_view kHostError = "the host ran into an error";
constexpr std::string_view kRefused = "the host refused the request";
constexpr std::string_view kNotInTime = "the host did not answer in time";
// The cause a plain refusal carries; it shows only in the logs' chains.
constexpr std::string_view kPlainRefusal = "refused before asking the host";
constexpr std::string_view kWorded = "worded for the user";

// Whether a status's message is the one the client makes for an answer that carried no words
// ("GET /api/workspaces failed with 307"): a request line and a number say nothing to a user.
bool is_made_up(const core::HostApiError::Status& status) {
  const std::string ending = fmt::format(" failed with {}", status.status);
  const std::string_view m = status.message;
  if (!m.ends_with(ending)) return false;
  const auto space = m.find(' ');
  if (space == 0 || space == std::string_view::npos || m.substr(space + 1, 1) != "/") return false;
  for (const char ch : m.substr(0, space))
    if (ch < 'A' || ch > 'Z') return false;
  return true;
}

// The host's own explanation of a refusal, when it gave one below 500.
const core::HostApiError::Status* explained_refusal(const core::AppError& error) {
  const core::HostApiError* host = error.host_error();
  if (!host || host->is_unauthorized()) return nullptr;
  const auto& status = std::get<core::HostApiError::Status>(host->kind);
  return status.status < 500 && !status.message.empty() && !is_made_up(status) ? &status : nullptr;
}

// A gateway's answer (a hub in front of a host, a proxy): it could not get an answer from the
// server behind it, so that server did not answer. Saying it "ran into an error" would blame a
// host that never saw the request.
bool from_gateway(const core::HostApiError::Status& status) { return status.status == 502 || status.status == 504; }

std::string with_detail(std::string_view reason, std::string_view detail) {
  if (detail.empty()) return std::string(reason);
  return fmt::format("{} ({})", reason, detail);
}

}  // namespace

std::string failure_reason(const core::AppError& error) {
  if (const auto* refusal = explained_refusal(error)) return refusal->message;
  if (const core::HostApiError* host = error.host_error(); host && host->is_unauthorized()) return error.message();
  // The host answered, with a failure of its own: saying it did not answer would send the user
  // to look at the connection.
  if (const core::HostApiError* host = error.host_error()) {
    const auto& status = std::get<core::HostApiError::Status>(host->kind);
    if (from_gateway(status)) return std::string(kNoAnswer);
    return std::string(status.status >= 500 ? kHostError : kRefused);
  }
  if (records::is_oversized_answer(error)) return error.message();
  if (records::is_unreadable_answer(error)) return std::string(kUnreadable);
  // It took the request and kept it: the host is there, saying it is away would mislead.
  if (records::is_unanswered_in_time(error)) return std::string(kNotInTime);
  return std::string(kNoAnswer);
}

bool is_unreached(const core::AppError& error) { return failure_reason(error) == kNoAnswer; }

std::optional<std::string> hosts_own_words(const core::AppError& error) {
  const core::HostApiError* host = error.host_error();
  if (!host) return std::nullopt;
  if (host->is_unauthorized()) return error.message();
  const auto& status = std::get<core::HostApiError::Status>(host->kind);
  if (status.message.empty() || is_made_up(status)) return std::nullopt;
  return status.message;
}

bool in_hosts_words(const core::AppError& error) {
  if (const core::HostApiError* host = error.host_error(); host && host->is_unauthorized()) return true;
  return explained_refusal(error) != nullptr;
}

std::string load_failure_reason(const core::AppError& error) {
  // A host that failed on its own side says more in its own words than "an error" alone.
  std::string reason = failure_reason(error);
  if (const core::HostApiError* host = error.host_error(); host && !host->is_unauthorized()) {
    const auto& status = std::get<core::HostApiError::Status>(host->kind);
    if (status.status >= 500 && !status.message.empty() && !is_made_up(status)) reason = with_detail(reason, status.message);
  }
  return reason;
}

namespace {

std::string as_sentence(std::string text) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
  if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
  return text;
}

}  // namespace

std::string load_failure_sentence(std::string_view subject, const core::AppError& error) {
  return fmt::format("Could not load {}: {}.", subject, load_failure_reason(error));
}

std::string load_failure_text(const core::AppError& error) {
  // The host's own words stand as they came.
  if (explained_refusal(error)) return failure_reason(error);
  return as_sentence(load_failure_reason(error));
}

std::string failure_with_detail(const core::AppError& error) {
  if (const core::HostApiError* host = error.host_error(); host && !host->is_unauthorized() && !explained_refusal(error)) {
    const auto& status = std::get<core::HostApiError::Status>(host->kind);
    if (status.status >= 500)
      return with_detail(from_gateway(status) ? kNoAnswer : kHostError,
                         status.message.empty() || is_made_up(status) ? fmt::format("status {}", status.status)
                                                                      : status.message);
    return with_detail(kRefused, fmt::format("status {}", status.status));
  }
  // How the answer broke is a parser's words: the log has them.
  if (records::is_unreadable_answer(error) && !records::is_oversized_answer(error)) return std::string(kUnreadable);
  const std::string reason = failure_reason(error);
  // How long the request was given is the program's own figure: the reason says it all.
  if (reason != kNoAnswer) return reason;
  return with_detail(reason, error.message());
}

std::string shown_error_text(const core::AppError& error) {
  const bool unreadable = records::is_unreadable_answer(error) && !records::is_oversized_answer(error);
  const core::HostApiError* host = error.host_error();
  const bool made_up =
      host && !host->is_unauthorized() && is_made_up(std::get<core::HostApiError::Status>(host->kind));
  // How long the request was given is the transport's figure ("no answer within 45 seconds"): the
  // user reads what every other place says of a host that kept the request.
  if (unreadable || made_up || records::is_unanswered_in_time(error)) return as_sentence(failure_with_detail(error));
  return error.message();
}

core::AppError plain_refusal(std::string sentence) {
  return core::AppError::wrap(core::AppError(std::string(kPlainRefusal)), std::move(sentence));
}

core::AppError worded_failure(std::string sentence, core::AppError cause) {
  return core::AppError::wrap(core::AppError::wrap(std::move(cause), std::string(kWorded)), std::move(sentence));
}

bool in_programs_words(const core::AppError& error) {
  const core::AppError* cause = error.cause();
  return cause && ((!cause->cause() && cause->message() == kPlainRefusal) || (cause->cause() && cause->message() == kWorded));
}

std::string failure_sentence(const core::AppError& error) {
  // The program's own sentences stand as they are (one worded from a host's refusal already holds
  // the host's words), and so do the host's.
  if (in_programs_words(error)) return error.message();
  if (explained_refusal(error)) return failure_reason(error);
  if (const core::HostApiError* host = error.host_error(); host && host->is_unauthorized()) return error.message();
  return as_sentence(failure_with_detail(error));
}

}  // namespace api
