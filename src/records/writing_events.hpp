/*
 * Defines plain value types for one round of generated text and tells the JSON layer how to map
 * them. A `WritingRequest` settles its context once, when it is built from its parts, and from
 * then on is only data. What comes back is a `WritingEvent`, which holds exactly one of four small
 * structs, told apart in JSON by a "type" key. The descriptions at the end tie wire names to
 * members, so a member added above needs an entry there too.
 */
#pragma once

// The writing assistant's stream: the request the client sends and the events the host answers
// with (start, pieces of text, done with the costs, error).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

namespace writing_event {
struct Start {
  WritingProvider provider = WritingProvider::Agent;
  std::string model;
  bool local = false;
  // An empty optional means that no billing was given, which differs from every `WritingBilling`
  // value.
  std::optional<WritingBilling> billing;
  bool operator==(const Start&) const = default;
};
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
struct Done {
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  double cost_usd = 0.0;
  double spent_usd = 0.0;
  std::optional<WritingBilling> billing;
  bool operator==(const Done&) const = default;
};
struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};
}  // namespace writing_event

// The inherited constructors let an alternative convert straight to an event, and a default-built
// one holds a `Start`. It has no `==` of its own: comparing two events uses the variant's, which
// needs `==` on each alternative.
struct WritingEvent
    : std::variant<writing_event::Start, writing_event::Text, writing_event::Done, writing_event::Error> {
  using variant::variant;
  using Start = writing_event::Start;
  using Text = writing_event::Text;
  using Done = writing_event::Done;
  using Error = writing_event::Error;
};

// The body of POST /api/writing/generate; every member is always written, empty ones too.
struct WritingRequest {
  // Has to be spelled out, since the constructor below suppresses the implicit one.
  WritingRequest() = default;
  // The context is the document up to the caret when the action is "continue", the whole document
  // for every other action (both as Markdown).
  WritingRequest(std::string action_, std::string prompt_, std::string selection_, std::string whole_document,
                 std::string up_to_caret)
      : action(std::move(action_)), prompt(std::move(prompt_)), selection(std::move(selection_)),
        context(action == "continue" ? std::move(up_to_caret) : std::move(whole_document)) {}

  // Must stay declared before `context`: members are initialized in declaration order, and the
  // constructor picks the context by reading this member, not the moved-from `action_`.
  std::string action;
  std::string prompt;
  std::string selection;
  // With a whole document of "One. Two." and "One." up to the caret, "continue" stores "One.";
  // "Continue" stores "One. Two.", as the comparison is exact. Assigning `action` later does not
  // choose again.
  std::string context;
  bool operator==(const WritingRequest&) const = default;
};

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::writing_event::Start> =
    record("Start", required("provider", &records::writing_event::Start::provider),
           required("model", &records::writing_event::Start::model),
           defaulted("local", &records::writing_event::Start::local),
           defaulted("billing", &records::writing_event::Start::billing));
JSON_COMPILED_ONCE(records::writing_event::Start);

template <>
inline constexpr auto description<records::writing_event::Text> =
    record("Text", required("text", &records::writing_event::Text::text));
JSON_COMPILED_ONCE(records::writing_event::Text);

template <>
inline constexpr auto description<records::writing_event::Done> =
    record("Done", defaulted("inputTokens", &records::writing_event::Done::input_tokens),
           defaulted("outputTokens", &records::writing_event::Done::output_tokens),
           defaulted("costUsd", &records::writing_event::Done::cost_usd),
           defaulted("spentUsd", &records::writing_event::Done::spent_usd),
           defaulted("billing", &records::writing_event::Done::billing));
JSON_COMPILED_ONCE(records::writing_event::Done);

template <>
inline constexpr auto description<records::writing_event::Error> =
    record("Error", required("message", &records::writing_event::Error::message));
JSON_COMPILED_ONCE(records::writing_event::Error);

// The words follow the order of the variant's alternatives, "start" for `Start` through "error"
// for `Error`; change both lists together. Keep this after the alternatives' own descriptions,
// because a specialization must be declared before its first use.
template <>
inline constexpr auto description<records::WritingEvent> =
    tagged<records::WritingEvent>("WritingEvent", "type", "start", "text", "done", "error");
JSON_COMPILED_ONCE(records::WritingEvent);

template <>
inline constexpr auto description<records::WritingRequest> =
    record("WritingRequest", required("action", &records::WritingRequest::action),
           required("prompt", &records::WritingRequest::prompt),
           required("selection", &records::WritingRequest::selection),
           required("context", &records::WritingRequest::context));
JSON_COMPILED_ONCE(records::WritingRequest);

}  // namespace json
