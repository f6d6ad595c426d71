#pragma once

#include "core/error.hpp"
#include "json/error.hpp"

namespace records {

// A host's answer that could not be read as its record (not JSON, or not the record's shape):
// the read failure's text, marked so that a view can tell it from a host that did not answer.
core::AppError unreadable_answer(const json::Error& error);
// Whether `error` is (or wraps) such a failure.
bool is_unreadable_answer(const core::AppError& error);

}  // namespace records
