/*
 * Builds the status, logo and last-action cells from a conversation or a terminal agent. The
 * status and logo cells draw a mark and, unless the conversation is archived, pass it to the
 * shared tooltip wrapper with a snapshot of status facts. Conversations go in by seat, terminal
 * agents by tool and activity alone. The Status column's sort value is worked out apart from the
 * mark drawn, so a new state has to be placed in both. Nothing is kept between calls, and a cell's
 * element id is a fixed prefix plus the row's id.
 */
#include "views/pages/listing/agent_cells.hpp"

#include "core/clock.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/common/pr_cards.hpp"
#include "views/last_action_block.hpp"
#include "views/model/agent_status/agent_status.hpp"

namespace views::pages::listing {

namespace {

using ui::hsla;
using ui::Look;
namespace agent_status = state::agent_status;

// The part of the seat before its first colon: "a:b" gives "a". Without a colon, find returns npos
// and substr takes the whole seat.
std::string seat_tool(const std::string& seat) { return seat.substr(0, seat.find(':')); }

// An empty seat becomes nullopt, so the tooltip gets no seat rather than a blank one.
std::optional<std::string> seat_of(const records::ConversationSummary& c) {
  return c.seat.empty() ? std::nullopt : std::optional(c.seat);
}

// The other facts keep their defaults, as a terminal agent supplies nothing more.
agent_status::AgentStatusFacts activity_only(records::AgentActivity activity) {
  agent_status::AgentStatusFacts s;
  s.activity = activity;
  return s;
}

}  // namespace

// The agent's name and status phrase, worded when the tooltip opens so that a wait's elapsed time
// is current; over the row's own tooltip while the pointer is on the mark.
ui::AnyElement wrap_status_tooltip(std::string id, ui::AnyElement mark, std::optional<std::string> seat,
                                   std::optional<std::string> tool, state::agent_status::AgentStatusFacts snapshot) {
  // The closure owns its values, because it runs when the tooltip opens, long after this call has
  // returned. The facts are those of the last render; only their wording is fresh.
  ui::kit::TooltipBuilder build = [seat = std::move(seat), tool = std::move(tool),
                                   snapshot = std::move(snapshot)](ui::Window& w, ui::App& app) {
    auto d = agent_status::describe_row(seat, tool, snapshot);
    return views::ui::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, app);
  };
  return ui::TipDiv(ui::div().id(id).flex_none().flex_row().items_center().child(std::move(mark)), id,
                        std::move(build), ui::TipRule::Element);
}

double conversation_status_value(const records::ConversationSummary& conversation) {
  // Tested before the activity, so an archived conversation sorts last whatever state it was left
  // in.
  if (conversation.archived) return 4;
  switch (agent_status::classify(conversation)) {
    case agent_status::AgentRowState::NeedsYou: return 0;
    case agent_status::AgentRowState::Working: return 1;
    case agent_status::AgentRowState::Done: return 2;
    default: return 3;
  }
}

ui::AnyElement render_conversation_status_cell(ui::App& app, const records::ConversationSummary& conversation) {
  const Look look(app);
  const std::string id = "list-status-" + conversation.id;
  if (conversation.archived)
    return ui::div().id(id).flex_none().child(ui::make_icon("archive", look.zoomed(14), hsla(look.c().fg_faint())));
  // An idle conversation waiting in the queue or in the background has that mark; a live one its
  // activity's; an idle one whose steps are all done and not yet seen the done mark.
  const float size = look.zoomed(14);
  // The queue and background marks are for idle conversations: one that is working and also has a
  // waiting record shows its activity. A waiting kind of Other falls through to the last branch,
  // where is_done_unseen decides on the done mark.
  const auto& waiting = conversation.waiting;
  ui::AnyElement icon =
      conversation.activity == records::AgentActivity::Idle && waiting && waiting->kind != records::WaitingKind::Other
          ? ui::render_agent_status_icon(app, waiting->kind, size)
      : conversation.activity != records::AgentActivity::Idle
          ? ui::make_finished_or_status_icon(app, conversation.activity, false, size)
          : ui::make_finished_or_status_icon(app, conversation.activity, agent_status::is_done_unseen(conversation), size);
  return wrap_status_tooltip(id, std::move(icon), seat_of(conversation), std::nullopt,
                             agent_status::conversation_snapshot(conversation));
}

ui::AnyElement render_conversation_logo_cell(ui::App& app, const records::ConversationSummary& conversation) {
  const Look look(app);
  const std::string id = "list-logo-" + conversation.id;
  auto logo = ui::make_agent_tool_logo(app, seat_tool(conversation.seat), look.zoomed(14));
  // An archived conversation's logo has no tooltip, so a plain div carries the id instead of the
  // wrapper.
  if (conversation.archived) return ui::div().id(id).flex_none().child(std::move(logo));
  return wrap_status_tooltip(id, std::move(logo), seat_of(conversation), std::nullopt,
                         agent_status::conversation_snapshot(conversation));
}

ui::AnyElement render_shell_status_cell(ui::App& app, const records::ShellAgent& agent) {
  const Look look(app);
  return wrap_status_tooltip("list-status-" + agent.pane_id, ui::make_agent_status_icon(app, agent.activity, look.zoomed(14)),
                         std::nullopt, agent.tool, activity_only(agent.activity));
}

ui::AnyElement render_shell_logo_cell(ui::App& app, const records::ShellAgent& agent) {
  const Look look(app);
  return wrap_status_tooltip("list-logo-" + agent.pane_id, ui::make_agent_tool_logo(app, agent.tool, look.zoomed(14)),
                         std::nullopt, agent.tool, activity_only(agent.activity));
}

ui::AnyElement render_last_action_cell(ui::App& app, const std::string& row_id, std::string text,
                                       std::optional<std::string> command) {
  const Look look(app);
  const ui::Hsla faint = hsla(look.c().fg_faint());
  const std::string id = "last-action-" + row_id;
  auto cell = ui::div().id(id).min_w(ui::px(0)).text_size(look.px(12)).text_color(faint);
  // Nothing to show means nothing to tell on hover, so this returns before the tooltip is
  // attached. An empty text with a command goes on.
  if (text.empty() && !command) return ui::AnyElement(std::move(cell).child(ui::text(std::string()).truncate()));
  // The command wins over the text in the cell. Both are only read here, since they are moved into
  // the tooltip afterwards.
  if (command) cell = std::move(cell).flex_row().items_center().child(
                   views::last_action::render_last_action_line(app, *command, look.zoomed(12), faint));
  else cell = std::move(cell).child(ui::text(text).truncate());
  // The whole action on hover: the cell cuts it to its width.
  return ui::attach_element_tooltip(ui::AnyElement(std::move(cell)), id,
                                        ui::build_last_action_hint(std::move(text), std::move(command)));
}

}  // namespace views::pages::listing
