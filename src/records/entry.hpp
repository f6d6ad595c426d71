#pragma once

// Entry points of the host records. `json::read<T>` reads every described record, from an answer's
// text or from a parsed JSON value (an object by key, an array by position); its errors are the
// JSON reader's one-line texts. `read_answer` gives them as the host's answer that could not be
// read (`unreadable_answer`), so that a view can tell a malformed answer from a host that did not
// answer.

#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "json/value.hpp"
#include "records/unreadable.hpp"

namespace records {

template <typename T>
core::Result<T> read_answer(json::Value value) {
  auto record = json::read<T>(std::move(value));
  if (!record) return std::unexpected(unreadable_answer(record.error()));
  return std::move(*record);
}

template <typename T>
core::Result<T> read_answer(std::string_view body) {
  auto record = json::read<T>(body);
  if (!record) return std::unexpected(unreadable_answer(record.error()));
  return std::move(*record);
}

}  // namespace records

namespace json_value {

// A deep copy for request bodies that embed a value the caller keeps. A float that is not
// finite has no JSON form and becomes null.
json::Value copy_value(const json::Value& value);

}  // namespace json_value
