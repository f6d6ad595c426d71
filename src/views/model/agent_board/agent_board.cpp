#include "views/model/agent_board/agent_board.hpp"

#include "core/text.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/strings/text_lists.hpp"

namespace state::agent_board {

std::string status_counts_text(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle,
                               std::uint32_t done) {
  // The agent lists word their counts this way; one wording for both.
  return agent_status::summarize_counts(needs_you, working, idle, done);
}

}  // namespace state::agent_board

namespace views::ui {

std::string describe_agent_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle) {
  return state::agent_board::status_counts_text(needs_you, working, idle, 0);
}

}  // namespace views::ui
