#pragma once

#include <chrono>
#include <string>

#include "core/error.hpp"
#include "json/error.hpp"

namespace records {

// A host's answer that could not be read as its record (not JSON, or not the record's shape):
// the read failure's text, marked so that a view can tell it from a host that did not answer.
core::AppError unreadable_answer(const json::Error& error);
// The same for an answer that broke before it could be read at all (cut short, not HTTP, a bad
// chunk): `detail` says how.
core::AppError unreadable_answer(std::string detail);
// Whether `error` is (or wraps) such a failure; an oversized answer is one too.
bool is_unreadable_answer(const core::AppError& error);

// A request the host took but did not answer within its time (the connection stayed open, or
// the relay kept it): `detail` says how long. Marked so that a view can tell it from a host that
// could not be reached at all.
core::AppError unanswered_in_time(std::string detail);
bool is_unanswered_in_time(const core::AppError& error);
// That failure for a request given `limit`: "no answer within 45 seconds"; a limit that is no
// whole number of seconds is said in milliseconds.
core::AppError unanswered_within(std::chrono::milliseconds limit);

// An answer refused for its size: `text` says so in full ("the host's answer is larger than ...").
core::AppError oversized_answer(std::string text);
bool is_oversized_answer(const core::AppError& error);

}  // namespace records
