#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

// What went wrong with a host call, in the user's words. The one place where a failure is told
// apart: a refusal the host explained, a device it does not accept, an answer too large to take,
// an answer that came but could not be read, and a host that did not answer at all.
namespace api {

// The reason without a title or a full stop: the host's message for a refusal below 500 that
// carries one, the device text for a device the host does not accept, "the host ran into an
// error" for any other status of 500 or more and "the host refused the request" below it, "the
// host's answer is larger than ..." for an oversized answer, "the host's answer could not be
// read" for one that could not be read (cut short, not JSON, of the wrong shape), "the host did
// not answer in time" for a request it took and kept past its time, else "the server did not
// answer".
std::string failure_reason(const core::AppError& error);

// Whether the failure carries words of the host's own for the user: a refusal below 500 it
// explained (never the line the client makes up for an answer without words, "POST /api/x
// failed with 404"), or the device text.
bool in_hosts_words(const core::AppError& error);

// The host's own words for the failure, whatever its status, when it gave some (never the line
// the client makes up for an answer without words), or the device text; none otherwise.
std::optional<std::string> hosts_own_words(const core::AppError& error);

// Whether the failure is a host that was not reached at all: no answer of any kind, not even one
// that came too late or could not be read, or only a gateway's (502, 504) saying it could not
// reach the host behind it.
bool is_unreached(const core::AppError& error);

// The reason with the failure's own words after it where they say more: "the host ran into an
// error (disk full)" for a status of 500 or more ("the server did not answer (Build box is
// unreachable)" for a gateway's 502 or 504), "the host refused the request (status 404)" for
// a refusal without words, "the server did not answer (Connection refused)"; an answer that could
// not be read and a request the host kept past its time are the reason alone (a parser's words
// are for the log). A status's message the client made up for an answer without words ("GET
// /api/workspaces failed with 307") never counts as the host's words.
std::string failure_with_detail(const core::AppError& error);

// What a page that could not load its data says after "Could not load <what>: ": the reason,
// with the host's own words after it for a status of 500 or more ("the host ran into an error
// (the repository is locked)"), never a parser's, which say nothing to the user.
std::string load_failure_reason(const core::AppError& error);

// "Could not load <subject>: <reason>." for a page whose load failed: the host's own words after
// the reason for a status of 500 or more ("the host ran into an error (the repository is
// locked)"), never a parser's, which say nothing to the user.
std::string load_failure_sentence(std::string_view subject, const core::AppError& error);

// The same reason as a sentence of its own, for a place that says it did not load above it: "The
// host ran into an error (the repository is locked).", "The host's answer could not be read."; the
// host's own words (a refusal it explained) as they are.
std::string load_failure_text(const core::AppError& error);

// `failure_with_detail` as a sentence of its own: a capital first letter and a full stop; the
// host's own words (a refusal it explained, the device text) and a `plain_refusal`'s as they are.
std::string failure_sentence(const core::AppError& error);

// The failure's own text, for a place that shows it as it came (the host's words, a transport's),
// except what says nothing to a user, which the log has: a parser's words for an answer that
// could not be read ("The host's answer could not be read.") and the line the client makes up for
// a status answer without words ("The host refused the request (status 404).") and the time a
// request the host kept was given ("The host did not answer in time.").
std::string shown_error_text(const core::AppError& error);

// A failure the program words itself, as a whole sentence: a check of what was typed that refuses
// it before any host call. Without the mark it would read as a host that did not answer.
core::AppError plain_refusal(std::string sentence);
// A sentence the program has already made of a failure that did reach a host (or another
// computer), shown as it stands; the failure stays its cause, so the log keeps what happened.
core::AppError worded_failure(std::string sentence, core::AppError cause);
// Whether the failure is one of those two sentences of the program's own, shown as it stands.
bool in_programs_words(const core::AppError& error);

}  // namespace api
