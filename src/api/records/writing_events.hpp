/*
 * Defines a tagged union of four event records, the request that starts a stream, and their JSON
 * descriptions. An event's kind is the variant's active alternative, and in JSON it is the word
 * under "type". The event records carry no kind member themselves, so the order of the
 * alternatives and the order of the words must agree.
 */
#pragma once

// The writing assistant's stream: the request the client sends and the events the host answers
// with (start, pieces of text, done with the costs, error).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

namespace writing_event {
// First alternative of WritingEvent, so a default-constructed event is a Start with provider Agent
// and an empty model.
struct Start {
  WritingProvider provider = WritingProvider::Agent;
  std::string model;
  bool local = false;
  std::optional<WritingBilling> billing;
  bool operator==(const Start&) const = default;
};
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
// Carries two amounts that must not be mixed up: `cost_usd` and `spent_usd` are separate values,
// and neither is computed from the other here.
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

// Deriving from the variant gives a distinct type to describe, and the inherited constructors let
// an event be built straight from an alternative: `WritingEvent(Text{"hi"})` has index 1. The
// aliases let callers write `WritingEvent::Text`.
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
  std::string action;
  std::string prompt;
  std::string selection;
  std::string context;
  bool operator==(const WritingRequest&) const = default;
};

}  // namespace api::records

namespace json {

template <>
inline constexpr auto description<api::records::writing_event::Start> =
    record("Start", required("provider", &api::records::writing_event::Start::provider),
           required("model", &api::records::writing_event::Start::model),
           defaulted("local", &api::records::writing_event::Start::local),
           defaulted("billing", &api::records::writing_event::Start::billing));

template <>
inline constexpr auto description<api::records::writing_event::Text> =
    record("Text", required("text", &api::records::writing_event::Text::text));

// No key is required, so a done event with no figures leaves the counts and amounts at 0 and
// billing absent.
template <>
inline constexpr auto description<api::records::writing_event::Done> =
    record("Done", defaulted("inputTokens", &api::records::writing_event::Done::input_tokens),
           defaulted("outputTokens", &api::records::writing_event::Done::output_tokens),
           defaulted("costUsd", &api::records::writing_event::Done::cost_usd),
           defaulted("spentUsd", &api::records::writing_event::Done::spent_usd),
           defaulted("billing", &api::records::writing_event::Done::billing));

template <>
inline constexpr auto description<api::records::writing_event::Error> =
    record("Error", required("message", &api::records::writing_event::Error::message));

// The words carry no types, so they pair with the alternatives by position: "start" is index 0 and
// "error" index 3. Reordering one list without the other would attach words to the wrong records.
template <>
inline constexpr auto description<api::records::WritingEvent> =
    tagged<api::records::WritingEvent>("WritingEvent", "type", "start", "text", "done", "error");

// All four keys are required, so a request with no selected text still carries "selection" with an
// empty string.
template <>
inline constexpr auto description<api::records::WritingRequest> =
    record("WritingRequest", required("action", &api::records::WritingRequest::action),
           required("prompt", &api::records::WritingRequest::prompt),
           required("selection", &api::records::WritingRequest::selection),
           required("context", &api::records::WritingRequest::context));

}  // namespace json
