/*
 * Builds and recognises the errors for a host answer that is malformed, too large or late, and
 * copies JSON trees. Each builder puts a fixed marker text as the innermost cause beneath the
 * caller's detail. The recognisers look for that marker at the end of the cause chain, so they
 * still work after more context has been wrapped around the error.
 */
#include "records/entry.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "core/log.hpp"
#include "records/unreadable.hpp"

namespace records {

namespace {
// The cause every unreadable answer carries; it shows only in the logs' chains.
constexpr std::string_view kUnreadable = "the host's answer could not be read";
constexpr std::string_view kOversized = "the host's answer is too large";
constexpr std::string_view kUnansweredInTime = "the host did not answer in time";

// Whether the innermost cause of `error` (not `error` itself) is the marker `marker`.
bool has_marker(const core::AppError& error, std::string_view marker) {
  // The walk starts at the first cause, so an error without a cause gives false even when its own
  // text equals the marker.
  for (const core::AppError* e = error.cause(); e; e = e->cause())
    if (!e->cause() && e->message() == marker) return true;
  return false;
}
}  // namespace

core::AppError unreadable_answer(const json::Error& error) { return unreadable_answer(error.text()); }

core::AppError unreadable_answer(std::string detail) {
  // The window says only that the answer could not be read; how is for whoever reads the log.
  core::log::warn("the host's answer could not be read: {}", detail);
  // `detail` is moved from here, so the log line has to come before.
  return core::AppError::wrap(core::AppError(std::string(kUnreadable)), std::move(detail));
}

bool is_unreadable_answer(const core::AppError& error) {
  // An oversized answer counts as unreadable too, but is_oversized_answer is false for one that is
  // merely unreadable.
  return has_marker(error, kUnreadable) || has_marker(error, kOversized);
}

core::AppError oversized_answer(std::string text) {
  return core::AppError::wrap(core::AppError(std::string(kOversized)), std::move(text));
}

bool is_oversized_answer(const core::AppError& error) { return has_marker(error, kOversized); }

core::AppError unanswered_in_time(std::string detail) {
  return core::AppError::wrap(core::AppError(std::string(kUnansweredInTime)), std::move(detail));
}

bool is_unanswered_in_time(const core::AppError& error) { return has_marker(error, kUnansweredInTime); }

core::AppError unanswered_within(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  // 1000 gives "1 second" and 5000 "5 seconds"; 1500, 0 and negative limits stay in milliseconds.
  if (ms <= 0 || ms % 1000 != 0) return unanswered_in_time("no answer within " + std::to_string(ms) + " ms");
  const auto seconds = ms / 1000;
  return unanswered_in_time("no answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"));
}

}  // namespace records

namespace json_value {

json::Value copy_value(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Float:
      return std::isfinite(value.as_float()) ? json::Value(value.as_float()) : json::Value();
    case json::Value::Kind::Array: {
      json::Array copy;
      copy.reserve(value.as_array().size());
      for (const auto& element : value.as_array()) copy.push_back(copy_value(element));
      return copy;
    }
    case json::Value::Kind::Object: {
      json::Object copy;
      for (const auto& member : value.as_object()) {
        // Appending without a lookup by key keeps the members' order and any repeated key.
        copy.members().push_back({member.key, copy_value(member.value)});
      }
      return copy;
    }
    default:
      return value;
  }
}

}  // namespace json_value
