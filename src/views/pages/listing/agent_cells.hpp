#pragma once

#include <optional>
#include <string>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "ui/ui.hpp"
#include "views/model/agent_status/agent_status.hpp"

// The cells that the agents and conversations tables share: the status mark and the tool logo with
// the agent's status on hover, and the last action.
namespace views::pages::listing {

// What a conversation's Status column sorts by: needs you 0, working 1, done and not seen 2, the
// other idle ones 3 (queued or in the background among them), archived 4.
double conversation_status_value(const records::ConversationSummary& conversation);

// `mark` under the element id `id`, with the agent's name and status phrase (from the seat or the
// tool and the status facts) in a tooltip worded when it opens.
ui::AnyElement wrap_status_tooltip(std::string id, ui::AnyElement mark, std::optional<std::string> seat,
                                   std::optional<std::string> tool, state::agent_status::AgentStatusFacts snapshot);

// An archived conversation's archive mark, else its state in the one vocabulary (queued, in the
// background, working, needs you, done and not seen, idle), under "list-status-<id>" with the
// agent's name and status phrase on hover (none for an archived one).
ui::AnyElement render_conversation_status_cell(ui::App& app, const records::ConversationSummary& conversation);
// The seat's tool logo under "list-logo-<id>", with the same hover text.
ui::AnyElement render_conversation_logo_cell(ui::App& app, const records::ConversationSummary& conversation);
// A terminal agent is known by its tool and activity alone: its status mark and logo under
// "list-status-<pane>" and "list-logo-<pane>", both telling the tool's name and the activity.
ui::AnyElement render_shell_status_cell(ui::App& app, const records::ShellAgent& agent);
ui::AnyElement render_shell_logo_cell(ui::App& app, const records::ShellAgent& agent);

// "last-action-<row id>": the agent's reported action (a tool and its detail) as one compact line,
// or else the text cut to the cell; the whole of both on hover. An empty text is an empty line.
ui::AnyElement render_last_action_cell(ui::App& app, const std::string& row_id, std::string text,
                                       std::optional<std::string> command);

}  // namespace views::pages::listing
