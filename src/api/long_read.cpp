/*
 * Streams a GET through a json::ElementSplitter: each piece that arrives is fed to it, list
 * elements go out through the callback, and the remaining frame is returned at the end. Failures
 * are ranked: transport first, then HTTP status, then the splitter's own reason for stopping.
 */
#include "core/log.hpp"
#include "api/long_read.hpp"

#include <chrono>

#include <fmt/format.h>

#include "core/switch_trace.hpp"

namespace api::client {

namespace conn = remote::connection;

// The number counts from one, as read_long raises its count before it reads the element.
core::AppError unreadable_element(std::size_t number, const json::Error& error) {
  return records::unreadable_answer(fmt::format("record {} of the host's answer: {}", number, error.text()));
}

core::Result<std::string> read_split(const Client& client, std::string_view path, std::vector<std::string> split,
                                     const json::ElementSplitter::OnElement& on_element, std::size_t limit) {
  const auto started = std::chrono::steady_clock::now();
  // The two bounds are for one element and for the frame; `limit` separately bounds the whole
  // answer.
  json::ElementSplitter splitter(std::move(split), {remote::http::kAnswerLimit, remote::http::kAnswerLimit},
                                 on_element);
  // The sink holds references to locals, which is sound because it is used only during the request
  // below.
  const remote::http_stream::Sink sink = [&](std::string_view piece) { splitter.feed(piece); };
  auto answer = conn::perform_request(*client, "GET", path, std::nullopt, std::nullopt, limit, &sink);
  if (!answer) return std::unexpected(std::move(answer.error()));
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  core::log::trace("api GET {} took {:.1f} ms ({} records as they came)", path,
                static_cast<double>(elapsed.count()) / 1000.0, splitter.elements());
  switch_trace::log_api_get(path, elapsed);
  // Checked before the splitter is asked for its result, so that a refused request is reported by
  // its status even when its body is not JSON.
  auto checked = check_status(client, "GET", path, std::move(*answer));
  if (!checked) return std::unexpected(std::move(checked.error()));
  using Stop = json::ElementSplitter::Stop;
  // When a callback returned false, the error made below does not reach read_long's caller:
  // read_long returns its own record error first.
  if (splitter.finish()) return splitter.take_frame();
  switch (splitter.stop()) {
    case Stop::ElementTooLong:
      return std::unexpected(records::oversized_answer(
          fmt::format("a record in the host's answer is larger than {}\u00a0MiB", remote::http::kAnswerLimit >> 20)));
    case Stop::FrameTooLong:
      return std::unexpected(remote::http::too_large_error(remote::http::kAnswerLimit));
    case Stop::TooDeep:
      return std::unexpected(records::unreadable_answer(std::string("the host's answer nests too deep")));
    case Stop::Unfinished:
      return std::unexpected(records::unreadable_answer(std::string("the host's answer stops before its end")));
    default:
      return std::unexpected(records::unreadable_answer(std::string("the host's answer is not JSON")));
  }
}

}  // namespace api::client
