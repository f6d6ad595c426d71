#pragma once

#include "ui/ui.hpp"
#include "views/model/vasdel_command/agent_command.hpp"

// The context panel's sentence about what the agent is doing, as one text that wraps like a
// sentence: plain words, emphasised names, and "…" for a name still being looked up.
namespace views::context {

// Plain parts in fg-subtle, emphasised ones at weight 500 in fg-muted, a pending name as a plain
// "…". The parts carry their own spaces; nothing is put between them.
ui::Text render_sentence_text(ui::App& app, const std::vector<state::vasdel_command::PhrasePart>& parts);

}  // namespace views::context
