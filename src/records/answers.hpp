/*
 * Pairs plain value structs with JSON descriptions that tie their members to the camelCase keys of
 * the host's answers. The structs hold only data and compare member by member. The descriptions
 * specialise a variable template of namespace json, so they come after the structs whose members
 * they point to. A key marked required has to be in the answer, while a defaulted one may be
 * missing and leaves the member at its initial value.
 */
#pragma once

// Records that exist only as the answers of a few host operations. (The host connection test's
// report, another such answer, lives with the host records in hosts.hpp.)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.hpp"
#include "json/value.hpp"

namespace records {

// POST /api/pairing-offers
struct PairingOffer {
  std::string code;
  std::string link;
  std::vector<std::string> urls;
  bool operator==(const PairingOffer&) const = default;
};

// POST /api/spaces/{}/pull-requests/refresh
struct RefreshedPullRequests {
  std::optional<std::string> error;
  // Independent of the error: the type allows both, either or neither to be set, so test them
  // separately.
  std::optional<std::int64_t> refreshed_at;
  bool operator==(const RefreshedPullRequests&) const = default;
};

// POST /api/diagrams/svg
struct RenderedDiagram {
  std::string svg;
  float width = 0;
  float height = 0;
  bool operator==(const RenderedDiagram&) const = default;
};

// POST /api/runners
struct AddedRunner {
  std::string name;
  // Warnings come beside the name, so a runner can have been added and still have some; empty when
  // the answer lists none.
  std::vector<std::string> warnings;
  bool operator==(const AddedRunner&) const = default;
};

// One element of the answer of POST /api/panes/{}/paths: a path found in a pane's text.
struct TerminalPathHit {
  std::string text;
  std::string path;
  std::string kind;  // a word of the host's, taken unchanged
  // None when the hit carries no conversation id, which differs from an empty string.
  std::optional<std::string> conversation_id;
  // Both flags start false, so a hit whose answer leaves them out counts as neither openable nor
  // editable.
  bool openable = false;
  bool editable = false;
  // A double holds whole milliseconds exactly up to 2^53. Equality compares it exactly, without a
  // tolerance.
  double mtime_ms = 0;
  bool operator==(const TerminalPathHit&) const = default;
};

// PUT /api/panes/{}/file
struct FileSaveResult {
  // Same type and unit as TerminalPathHit::mtime_ms. Zero is also what remains when the answer has
  // no such key, so it does not prove a real time.
  double mtime_ms = 0;
  double size = 0;
  bool operator==(const FileSaveResult&) const = default;
};

// The answer of every creating POST: the id of what was made.
struct Created {
  std::string id;
  bool operator==(const Created&) const = default;
};

// POST /api/agents/{}/resume
struct AgentResumed {
  std::string conversation_id;
  std::string tab_id;
  std::string space_id;
  bool operator==(const AgentResumed&) const = default;
};

}  // namespace records

namespace json {

// Only the list of urls may be missing, and then it is empty.
template <>
inline constexpr auto description<records::PairingOffer> =
    record("PairingOffer", required("code", &records::PairingOffer::code),
           required("link", &records::PairingOffer::link),
           defaulted("urls", &records::PairingOffer::urls));
JSON_COMPILED_ONCE(records::PairingOffer);

template <>
inline constexpr auto description<records::RefreshedPullRequests> =
    record("RefreshedPullRequests", optional("error", &records::RefreshedPullRequests::error),
           defaulted("refreshedAt", &records::RefreshedPullRequests::refreshed_at));
JSON_COMPILED_ONCE(records::RefreshedPullRequests);

template <>
inline constexpr auto description<records::RenderedDiagram> =
    record("RenderedDiagram", required("svg", &records::RenderedDiagram::svg),
           required("width", &records::RenderedDiagram::width),
           required("height", &records::RenderedDiagram::height));
JSON_COMPILED_ONCE(records::RenderedDiagram);

template <>
inline constexpr auto description<records::AddedRunner> =
    record("AddedRunner", required("name", &records::AddedRunner::name),
           defaulted("warnings", &records::AddedRunner::warnings));
JSON_COMPILED_ONCE(records::AddedRunner);

// No key is required here: an empty object reads as a hit with empty strings, no conversation and
// time 0. Code that uses a hit has to allow for an empty path.
template <>
inline constexpr auto description<records::TerminalPathHit> =
    record("TerminalPathHit", defaulted("text", &records::TerminalPathHit::text),
           defaulted("path", &records::TerminalPathHit::path),
           defaulted("kind", &records::TerminalPathHit::kind),
           defaulted("conversationId", &records::TerminalPathHit::conversation_id),
           defaulted("openable", &records::TerminalPathHit::openable),
           defaulted("editable", &records::TerminalPathHit::editable),
           defaulted("mtimeMs", &records::TerminalPathHit::mtime_ms));
JSON_COMPILED_ONCE(records::TerminalPathHit);

template <>
inline constexpr auto description<records::FileSaveResult> =
    record("FileSaveResult", defaulted("mtimeMs", &records::FileSaveResult::mtime_ms),
           defaulted("size", &records::FileSaveResult::size));
JSON_COMPILED_ONCE(records::FileSaveResult);

template <>
inline constexpr auto description<records::Created> = record("Created",
                                                                  required("id", &records::Created::id));
JSON_COMPILED_ONCE(records::Created);

// All three ids are required, so a successful read never gives a record with only some of them
// filled from the answer.
template <>
inline constexpr auto description<records::AgentResumed> =
    record("AgentResumed", required("conversationId", &records::AgentResumed::conversation_id),
           required("tabId", &records::AgentResumed::tab_id),
           required("spaceId", &records::AgentResumed::space_id));
JSON_COMPILED_ONCE(records::AgentResumed);

}  // namespace json
