#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/writing.hpp"
#include "records/writing_events.hpp"

// The words of the writing assistant's setup (the writing settings page and the AI panel) and the
// body of a generation request. Pure functions of the host's `WritingStatus`.
namespace state::agent_seat {

// "claude:work" -> "Claude Code · seat work"; "codex" -> "Codex"; other tools unchanged.
std::string display_label(std::string_view seat);

}  // namespace state::agent_seat

namespace state::writing_texts {

using records::SeatOption;
// Each seat key with its label (`agent_seat::display_label`), in order.
std::vector<SeatOption> label_seats(const std::vector<std::string>& seats);
// Where a request goes and who pays, in one sentence.
std::string describe_route(records::WritingProvider provider, std::string_view model);
std::string describe_cost(records::WritingBilling billing, double usd);
records::WritingBilling billing_of(records::WritingProvider provider);

}  // namespace state::writing_texts
