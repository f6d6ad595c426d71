#pragma once

#include "ui/ui.hpp"
#include "views/model/agents/agent_command.hpp"

// One part of the context panel's sentence about what the agent is doing: plain words, an
// emphasised name, or a bar standing in for a name still being looked up.
namespace views::context {

// Plain: the text; emphasised: the text at weight 500 in fg-muted; pending: a loading bar 80 wide
// (zoomed). The panel lays the parts in a row.
ui::AnyElement build_sentence_part(ui::App& app, const state::vasdel_command::PhrasePart& part);

}  // namespace views::context
