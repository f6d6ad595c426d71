#pragma once

// Entry points of the host records. One template serves every described record: a record that
// reaches the client as a parsed JSON value is read from an object by key or from an array by
// position (`read_from_value`); one that arrives as an answer body is read from its text
// (`read_json`). The read errors are the JSON reader's one-line texts; host operations wrap them
// into an `AppError` unchanged (`read_answer`).

#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "json/value.hpp"

namespace api::records {

// Takes the value over: its texts and nested values move into the record.
template <typename T>
json::Result<T> read_from_value(json::Value value) {
  return json::read<T>(std::move(value));
}

template <typename T>
json::Result<T> read_json(std::string_view text) {
  return json::read<T>(text);
}

template <typename T>
core::Result<T> read_answer(json::Value value) {
  auto record = read_from_value<T>(std::move(value));
  if (!record) return std::unexpected(record.error().to_app_error());
  return std::move(*record);
}

template <typename T>
core::Result<T> read_answer(std::string_view body) {
  auto record = read_json<T>(body);
  if (!record) return std::unexpected(record.error().to_app_error());
  return std::move(*record);
}

// A deep copy for request bodies that embed a value the caller keeps. A float that is not
// finite has no JSON form and becomes null.
json::Value copy_value(const json::Value& value);

}  // namespace api::records
