#pragma once

// The writing assistant's stream: the request the client sends and the events the host answers
// with (start, pieces of text, done with the costs, error).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "api/records/enums_common.hpp"

namespace api::records {

namespace writing_event {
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

struct WritingEvent : std::variant<writing_event::Start, writing_event::Text, writing_event::Done,
                                   writing_event::Error> {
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
