#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/inbox.hpp"
#include "ui/ui.hpp"
#include "views/blocks/status.hpp"

namespace views::inbox {

// A held message's position badge with its queue connectors: the number (10 × zoom, 600) in a
// 16 × zoom badge in the waiting colour at 12 %, a connector above unless first and below unless
// last (while further lines follow), `size` pixels wide.
ui::Div render_queue_marker(ui::App& app, std::uint64_t position, bool first, bool last, bool further, float size);

}  // namespace views::inbox

// The activity list under an agent's row: the steps still to do, the step it is on, the done
// steps folded into one line, and the messages held for it.
namespace views::sidebar {

// One held message as a row shows it (`records::InboxMessage::make_held_row`).
using HeldMessageRow = records::HeldMessageRow;

struct Step {
  std::size_t step = 0;  // index into the conversation's steps
  bool current = false;
};
struct DoneSteps {
  std::vector<records::ConversationStep> steps;
};
using AgentRowLine = std::variant<Step, DoneSteps, HeldMessageRow>;

struct AgentLineContext {
  const records::ConversationSummary& conversation;
  records::AgentActivity status = records::AgentActivity::Idle;
  std::int64_t now_ms = 0;
  // The tool of the agent that sent each held message, by message id.
  const std::unordered_map<std::string, std::optional<std::string>>& senders;
};

// One line: its lead icon (or queue marker), the sender's tool logo for a held message, the text
// in its tone, and a held message's time at the right end.
ui::AnyElement render_agent_row_line(ui::App& app, const AgentLineContext& context, AgentRowLine line);

}  // namespace views::sidebar
