#pragma once

#include <cstdint>
#include <string>

// The agents board's counts text.
namespace state::agent_board {

// The non-zero counts in this order, each as the count and its word ("1 needs you", "2 need you",
// "3 working", "1 idle", "4 done"), joined by " · "; empty when all are 0.
std::string status_counts_text(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle,
                               std::uint32_t done);

}  // namespace state::agent_board

namespace views::ui {

// The same for the agents of a host or a list: those that need the user, working and idle
// ("1 needs you · 3 idle").
std::string describe_agent_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle);

}  // namespace views::ui
