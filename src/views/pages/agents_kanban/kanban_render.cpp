// The board's frame (header, column headers, lanes, scroll area), its column bodies with their
// drop slots and the cards in them.
#include <algorithm>
#include <string>

#include "core/clock.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/controls.hpp"
#include "views/blocks/board_header.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/drag_chip.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/last_action_block.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"

namespace views::pages::agents_kanban {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<AgentsKanban>;

namespace {

// The chip that follows the pointer while an issue card is dragged.
class CardGhost {
 public:
  static constexpr std::string_view kTypeName = "KanbanCardGhost";
  explicit CardGhost(std::string label) : label_(std::move(label)) {}
  ui::AnyElement render(ui::Window&, ui::Context<CardGhost>& cx) {
    return ui::render_drag_chip(cx.app(), label_, {ui::DragChipKind::Menu, "kanban-ghost", true});
  }

 private:
  // Held by value from the drag's payload, so the chip keeps its words while the board beneath it
  // is redrawn.
  std::string label_;
};

// The left and top edges count as inside, the right and bottom ones do not, so of two slots that
// share an edge one takes the pointer. With bounds from 0 to 100, x = 0 is inside and x = 100 is
// outside.
bool inside(const ui::Point& p, const ui::Bounds& b) {
  return p.x >= b.left() && p.x < b.right() && p.y >= b.top() && p.y < b.bottom();
}

// A single line that is cut off when it does not fit; `size` is given before zoom.
ui::AnyElement sized_text(const Look& look, std::string text, float size, const theme::Color& color) {
  return ui::div().text_size(look.px(size)).text_color(hsla(color)).child(ui::text(std::move(text)).truncate());
}

}  // namespace

// Walks `remaining` from the front until an index names an agent of the board, so a caller repeats
// the call until it gets none. With {7, 2} and five agents, 7 is dropped, the marker of agent 2
// comes back and `remaining` is left empty.
std::optional<ui::AnyElement> next_agent_marker(const AgentsKanban& k, std::span<const std::size_t>& remaining,
                                                ui::App& app, ui::WeakView<AgentsKanban> weak) {
  while (!remaining.empty()) {
    const std::size_t index = remaining.front();
    // Taken off before the range check, so an index that is passed over is not met again and the
    // loop comes to an end.
    remaining = remaining.subspan(1);
    if (index >= k.agents_.size()) continue;
    const auto& agent = k.agents_[index];
    const Look look(app);
    const auto& c = look.c();
    const float logo_size = look.zoomed(14), badge_size = look.zoomed(9);
    // An agent's id is either a conversation's id or a terminal agent's pane id. Both lists are
    // searched, and the conversation wins if both have it, as it does in card_title and
    // render_card_agent_row.
    const auto conversation = std::ranges::find(k.conversations_, agent.id, &records::ConversationSummary::id);
    const auto shell = std::ranges::find(k.terminal_agents_, agent.id, &records::ShellAgent::pane_id);
    const std::int64_t now = core::unix_millis(core::wall_now());
    ui::AnyElement logo, badge;
    std::string label;
    std::optional<state::agent_status::AgentStatusLabel> status;
    if (conversation != k.conversations_.end()) {
      const auto& cv = *conversation;
      logo = ui::make_agent_tool_logo(app, records::ConversationSummary::take_seat_prefix(cv), logo_size);
      // A conversation waiting for a build slot or in the background shows that wait; any other
      // wait counts as none, and an idle one that finished its steps unseen shows the done mark.
      const auto snapshot = state::agent_status::conversation_snapshot(cv);
      // The wait counts only beside an idle activity: a conversation that is at work keeps the
      // badge of its activity even when `waiting` is set.
      const bool waits = cv.activity == records::AgentActivity::Idle && cv.waiting &&
                         (cv.waiting->kind == records::WaitingKind::Queued || cv.waiting->kind == records::WaitingKind::Background);
      badge = waits ? ui::render_agent_status_icon(app, cv.waiting->kind, badge_size)
                    : ui::make_finished_or_status_icon(app, cv.activity, snapshot.done_not_seen, badge_size);
      label = records::ConversationSummary::display_label(cv);
      status = state::agent_status::describe_row(std::string_view(cv.seat), std::nullopt, snapshot, now);
    } else if (shell != k.terminal_agents_.end()) {
      logo = ui::make_agent_tool_logo(app, shell->tool, logo_size);
      badge = ui::make_agent_status_icon(app, shell->activity, badge_size);
      label = shell->make_display_name();
      // Only the activity is filled in for a terminal agent; the other facts keep their defaults,
      // and the row is described by its tool where a conversation's is described by its seat.
      state::agent_status::AgentStatusFacts snapshot;
      snapshot.activity = shell->activity;
      status = state::agent_status::describe_row(std::nullopt, std::string_view(shell->tool), snapshot, now);
    } else {
      // Gone from the host's lists: a plain bot, idle, nameless; a click still asks the board.
      logo = ui::make_icon("bot", logo_size, hsla(c.fg_subtle()));
      badge = ui::make_agent_status_icon(app, records::AgentActivity::Idle, badge_size);
    }
    const std::string id = "kanban-agent-" + agent.id;
    auto marker = ui::div()
                      .id(id)
                      .flex_none()
                      .cursor_pointer()
                      .child(ui::make_icon_with_badge(app, std::move(logo), std::move(badge), hsla(c.panel()), std::nullopt, 1))
                      .on_click([weak, index](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        // Keeps the click from going on to whatever the marker stands on. The
                        // board is then reached through its weak handle, so a click that comes
                        // after the board is gone opens nothing.
                        w.stop_propagation();
                        (void)weak.update_in(a, w, [&](AgentsKanban& board, Cx& bcx) { board.open_card_agent(index, bcx); });
                      });
    // Both branches that found the agent set `status`; the tooltip without one is therefore that
    // of an agent in neither list, whose label is empty as well.
    ui::kit::TooltipBuilder tip = status ? ui::PlaceHint::build_tooltip(label, status->name + " · " + status->phrase)
                                         : ui::PlaceHint::build_tooltip(label, "");
    return ui::attach_element_tooltip(ui::AnyElement(std::move(marker)), id, std::move(tip));
  }
  return std::nullopt;
}

// The frame's pieces around the column bodies, with the board's state at hand.
struct KanbanRender {
  // The board and the context of the render call under way, held by reference: render() makes this
  // struct on its stack, and it must not be kept past that call.
  AgentsKanban& k;
  Cx& cx;
  Look look;

  const theme::ThemeColors& c() const { return look.c(); }

  ui::AnyElement header() {
    // Counts the agents of the whole board, whatever column or lane they stand in; one classed as
    // NotRunning is left out. running_count then words the figure against the host's limit, which
    // is none until the settings have arrived.
    std::size_t live = 0;
    for (const auto& a : k.agents_)
      if (a.status_class != ab::StatusRank::NotRunning) ++live;
    const auto count = ab::running_count(live, k.settings_.running_limit);
    ui::AnyElement count_element = k.agents_known_ ? sized_text(look, count.text, 12, c().fg_subtle()) : ui::AnyElement();
    // When running_count has a tooltip to give, the plain text is replaced by an element with an
    // id for the tooltip to hang on. The warning colour is used in this form alone.
    if (count.tooltip && k.agents_known_) {
      count_element = ui::set_text_tooltip(ui::div()
                                                    .id("kanban-wip")
                                                    .text_size(look.px(12))
                                                    .text_color(hsla(count.warning ? c().warning() : c().fg_subtle()))
                                                    .child(ui::text(count.text)),
                                                "kanban-wip", *count.tooltip);
    }
    auto lanes_button = ui::render_button(cx.app(), "kanban-lanes", "space", "Swimlanes by space",
                                              k.lanes_ ? ui::ButtonStyle::Selected : ui::ButtonStyle::ControlBordered)
                            .on_click(cx.listener([](AgentsKanban& board, const ui::ClickEvent&, ui::Window&, Cx& bcx) {
                              board.toggle_lanes(bcx);
                            }));
    return ui::div()
        .id("kanban-header")
        .flex_row()
        .h(look.px(45))
        .px(look.px(8))
        .gap(ui::rems(0.75f))
        .items_center()
        .justify_between()
        .flex_shrink_0()
        .border_b(1)
        .border_color(hsla(c().line()).alpha(0.6f))
        .child(std::move(count_element))
        .child(std::move(lanes_button));
  }

  ui::AnyElement column_headers() {
    // The flash of the "Needs you" column lives in the same map as the cards' flashes, under a key
    // of its own; render_card looks the others up by card id. It is handed to every header below,
    // and render_column_header passes it on for that one column.
    std::optional<ui::Flash> flash;
    if (auto it = k.row_motion_.flashes.find("column:needs-you"); it != k.row_motion_.flashes.end())
      flash = ui::Flash{it->second.generation, state::row_motion::flash_color_kind(it->second.kind)};
    // The headers move sideways with their columns but stay at the top while the cards scroll up
    // under them: among hundreds of cards they still say which column is which.
    auto row = ui::div()
                   .id("kanban-column-headers")
                   .flex_row()
                   .pt(ui::rems(0.75f))
                   .pl(ui::rems(0.75f))
                   .pr(ui::rems(0.75f))
                   .pb(ui::rems(0.25f))
                   .gap(ui::rems(0.5f))
                   .stays_in_sight_y()
                   .bg(hsla(c().panel()));
    // The width, least width, grow and shrink given here are those of the bodies in
    // render_column_body, and the row's gap and side padding are those of lane(). Change them
    // together, or the headers no longer stand over their columns.
    for (const ab::ColumnKind kind : ab::kBoardColumns) {
      // Each header stands over its column, which may grow wider than the header itself.
      row = std::move(row).child(ui::div().id("kanban-column-header-" + std::to_string(ab::column_index(kind))).w(look.px(256)).min_w(look.px(256)).flex_grow(1).flex_shrink(1).child(
          AgentsKanban::render_column_header(cx.app(), kind, k.columns_, flash, k.issues_ != nullptr, k.agents_known_)));
    }
    return row;
  }

  // One lane of the board: its title row when swimlanes are on, then its column bodies side by
  // side. With swimlanes off it is called once, with the key that takes in every card.
  ui::AnyElement lane(const LaneKey& key) {
    auto lane_box = ui::div().flex_col().pl(ui::rems(0.75f)).pr(ui::rems(0.75f)).pb(ui::rems(0.75f));
    if (k.lanes_) {
      // lane_title takes an optional space id, so the key is turned back into one: a space gives
      // its id, and the lane of cards without a space gives none.
      const std::optional<std::string> space = key.kind == LaneKey::Kind::Space ? std::optional(key.space_id) : std::nullopt;
      lane_box = std::move(lane_box).child(ui::div()
                                               .id("kanban-lane-" + views::ui::key_text(key))
                                               .flex_row()
                                               .h(look.px(32))
                                               .px(ui::rems(0.5f))
                                               .items_center()
                                               .text_size(look.px(12))
                                               .font_weight(500)
                                               .text_color(hsla(c().fg_subtle()))
                                               .child(ui::text(ab::lane_title(space, k.spaces_))));
    }
    std::vector<ui::AnyElement> columns = k.render_lane_columns(key, cx);
    // The bodies stand as tall as the lane, and a single lane reaches the board's bottom: the
    // blank under a column's last card is that column, where a card dropped lands.
    auto row = ui::div().flex_row().gap(ui::rems(0.5f)).items_stretch();
    // With swimlanes on, neither box grows, so a lane is as tall as its tallest column needs and
    // the next lane follows right under it.
    if (!k.lanes_) {
      lane_box = std::move(lane_box).flex_grow(1);
      row = std::move(row).flex_grow(1);
    }
    for (auto& column : columns) row = std::move(row).child(std::move(column));
    return std::move(lane_box).child(std::move(row));
  }
};

// An issue's title goes before its agent's name. `card.issue` is an index into issue_span() and
// `card.agents` holds indices into agents_, so the columns must come from the same rebuild as
// those lists. A card without an issue must have at least one agent, since front() is undefined on
// an empty vector; an agent in neither list gives an empty title.
std::string AgentsKanban::card_title(const ab::BoardCard& card) const {
  if (card.issue) return issue_span()[*card.issue].title;
  const auto& agent = agents_[card.agents.front()];
  for (const auto& cv : conversations_)
    if (cv.id == agent.id) return records::ConversationSummary::display_label(cv);
  for (const auto& a : terminal_agents_)
    if (a.pane_id == agent.id) return a.make_display_name();
  return "";
}

ui::AnyElement AgentsKanban::render_card_agent_row(const std::vector<std::size_t>& indices, Cx& cx) {
  const Look look(cx.app());
  const std::int64_t now_ms = core::unix_millis(core::wall_now());
  auto row = ui::div().flex_row().items_center().gap(look.px(6)).text_size(look.px(12)).text_color(hsla(look.c().fg_faint()));
  // The first three agents are not counted: four give "+1", six give "+3", and three or fewer give
  // no figure. It is added before the agent's own part, so it stands at the row's left.
  if (indices.size() >= 4)
    row = std::move(row).child(sized_text(look, "+" + std::to_string(indices.size() - 3), 10, look.c().fg_subtle()));
  // Without agents the bare row goes back, with no id and no click, and front() below is not
  // reached.
  if (indices.empty()) return row;
  const std::size_t index = indices.front();
  const auto& agent = agents_[index];
  auto inner = ui::div().flex_row().items_center().gap(look.px(2)).min_w(ui::px(0));
  const records::ConversationSummary* conversation = nullptr;
  for (const auto& cv : conversations_)
    if (cv.id == agent.id) conversation = &cv;
  const records::ShellAgent* shell = nullptr;
  // Terminal agents are searched only when no conversation has the id.
  if (!conversation)
    for (const auto& a : terminal_agents_)
      if (a.pane_id == agent.id) shell = &a;
  if (conversation) {
    if (!conversation->steps.empty()) {
      // With two of five steps done, the ring is drawn for 2 out of 5 and the text beside it reads
      // "2/5". The check above leaves both out when there are no steps, so "0/0" does not appear.
      const auto done = static_cast<std::uint64_t>(
          std::ranges::count_if(conversation->steps, [](const auto& s) { return s.done; }));
      inner = std::move(inner)
                  .child(ui::make_progress_ring(cx.app(), done, conversation->steps.size(), look.zoomed(12)))
                  .child(ui::text(std::to_string(done) + "/" + std::to_string(conversation->steps.size())));
    }
    // The last action reads as it does in the lists (its tool's chip, then the detail); without
    // one, the summary.
    auto line = conversation->last_action
                    ? last_action::render_last_action_line(cx.app(), *conversation->last_action, look.zoomed(12),
                                                           hsla(look.c().fg_faint()))
                    : ui::AnyElement(ui::text(conversation->summary.value_or("")).truncate());
    // A least width of zero lets this part shrink below its text, so a long line is cut off while
    // the time beside it, which does not flex, keeps its full width.
    inner = std::move(inner).child(ui::div().flex_1().min_w(ui::px(0)).child(std::move(line)));
    inner = std::move(inner).child(
        ui::div().flex_none().child(ui::text(state::relative_time::format_ago(conversation->last_activity_at, now_ms))));
  } else if (shell) {
    inner = std::move(inner).child(ui::div().min_w(ui::px(0)).child(ui::text("Started by hand \u00b7 tab " + shell->location).truncate()));
  } else {
    // An agent in neither list still gets its row: it is blank but keeps its id and its click, so
    // the board can still be asked to open it.
    inner = std::move(inner).child(ui::text(""));
  }
  return std::move(row)
      .id("kanban-agent-" + agent.id)
      .min_w(ui::px(0))
      .child(std::move(inner).flex_1())
      .on_click(cx.listener([index](AgentsKanban& board, const ui::ClickEvent&, ui::Window& w, Cx& bcx) {
        board.on_agent_row_click(index, w, bcx);
      }));
}

// Builds the card's box, then wraps it in a slot. An agent card shows its title and its agent row;
// an issue card shows priority, identifier and title, followed by its agent row or, without
// agents, by a branch. The drop gap belongs to the slot and stands outside the box, so it has
// neither the card's border nor its click.
ui::AnyElement AgentsKanban::render_card(const ab::BoardCard& card, bool gap_above, Cx& cx) {
  const Look look(cx.app());
  // Decides two things below: a locked card shows the lock, and it gets no drag handler.
  const bool locked = ab::is_locked(card, agents_);
  auto box = ui::div()
                 .id("kanban-card-" + card.id)
                 .relative()
                 .flex_col()
                 .py(look.px(8))
                 .px(look.px(10))
                 .gap(look.px(6))
                 .rounded(look.px(6))
                 .border(1)
                 .border_color(hsla(selected_ == card.id ? look.c().accent() : look.c().line()))
                 .bg(hsla(look.c().panel()))
                 .cursor_pointer();
  // The dragged card stays in its column, faded, while the CardGhost chip follows the pointer.
  if (dragged_ == card.id) box = std::move(box).opacity(0.4f);

  auto lock_piece = [&] { return AgentsKanban::render_lock_piece(card.id, look); };
  const std::string title = card_title(card);
  if (!card.issue) {
    auto head = ui::div().flex_row().items_center().gap(look.px(6));
    // The title takes the free width and may shrink to nothing, so a long one is cut off before it
    // pushes the lock out of the card.
    head = std::move(head).child(ui::div().flex_1().min_w(ui::px(0)).text_size(look.px(13)).font_weight(500).text_color(hsla(look.c().fg())).child(ui::text(title).truncate()));
    if (locked) head = std::move(head).child(lock_piece());
    box = std::move(box).child(std::move(head)).child(render_card_agent_row(card.agents, cx));
  } else {
    const auto& issue = issue_span()[*card.issue];
    auto head = ui::div().flex_row().items_center().gap(look.px(6));
    head = std::move(head)
               .child(ui::make_icon(issues::priority_icon(issue.priority), look.zoomed(14), hsla(look.c().fg_subtle())))
               .child(sized_text(look, issue.identifier, 12, look.c().fg_subtle()));
    // The names are there when the board spans several workspaces; an issue whose workspace is not
    // among them goes without a label.
    if (workspace_names_) {
      if (auto it = workspace_names_->find(issue.workspace_id); it != workspace_names_->end())
        head = std::move(head).child(sized_text(look, it->second, 12, look.c().fg_faint()));
    }
    // An empty stretch that takes up the free width, which puts the lock at the card's right edge.
    head = std::move(head).child(ui::div().flex_1());
    if (locked) head = std::move(head).child(lock_piece());
    box = std::move(box)
              .child(std::move(head))
              .child(ui::div().text_size(look.px(13)).font_weight(500).text_color(hsla(look.c().fg())).child(ui::text(issue.title).whitespace_normal()));
    if (!card.agents.empty()) {
      box = std::move(box).child(render_card_agent_row(card.agents, cx));
    } else {
      // Links of other kinds are passed over and the loop stops at the first branch, so an issue
      // with two branches shows the one listed first.
      for (const auto& link : issue.links) {
        const auto* branch = std::get_if<records::IssueLink::Branch>(&link);
        if (!branch) continue;
        box = std::move(box).child(ui::div()
                                       .flex_row()
                                       .items_center()
                                       .gap(look.px(4))
                                       .text_size(look.px(12))
                                       .text_color(hsla(look.c().fg_subtle()))
                                       .child(ui::make_icon("branch", look.zoomed(12), hsla(look.c().fg_subtle())))
                                       .child(ui::text(branch->name).truncate()));
        break;
      }
    }
  }
  // The overlay is drawn while row_motion_ holds a flash under this card's id. Its generation goes
  // along with its colour, and the reduced-motion setting is passed on for the overlay to heed.
  if (auto it = row_motion_.flashes.find(card.id); it != row_motion_.flashes.end()) {
    box = std::move(box).child(ui::render_flash_overlay(cx.app(), "kanban-flash-" + card.id,
                                                            {it->second.generation, state::row_motion::flash_color_kind(it->second.kind)},
                                                            cx.app().reduced_motion()));
  }
  // The handler keeps the id and not the card: `card` refers into the columns, which a rebuild may
  // replace before the click comes. on_card_click looks the card up again.
  box = std::move(box).on_click(cx.listener([id = card.id](AgentsKanban& board, const ui::ClickEvent&, ui::Window&, Cx& bcx) {
    board.on_card_click(id, bcx);
  }));
  // The drag label reads the issue without a check, so is_locked has to hold for a card that has
  // none. For an issue "AB-7" titled "Fix login", the chip reads "AB-7 Fix login".
  if (!locked) {
    box = std::move(box).on_drag<KanbanCardDrag>(
        KanbanCardDrag{card.id, issue_span()[*card.issue].identifier + " " + title},
        [](const KanbanCardDrag& d, ui::Point, ui::Window&, ui::App& app) {
          return ui::AnyView(app.new_view<CardGhost>([&](auto&) { return CardGhost(d.label); }));
        });
  }
  auto slot = ui::div().flex_col().items_stretch();
  if (gap_above) slot = std::move(slot).child(ui::div().id("kanban-gap").h(look.px(32)).flex_none());
  return std::move(slot).child(std::move(box));
}

ui::AnyElement AgentsKanban::render_column_body(ab::ColumnKind column, const LaneKey& lane, Cx& cx) {
  const Look look(cx.app());
  const auto index = ab::column_index(column);
  const auto& col = columns_[index];
  const auto cards = lane_cards(column, lane);
  // Idle cards are kept apart from the main list and drawn for the working column alone; elsewhere
  // the list stays empty and the group below is left out.
  const auto idle = column == ab::ColumnKind::Working ? lane_filter(col.idle_cards, lane) : std::vector<const ab::BoardCard*>{};

  // Column and lane must both match: with swimlanes on, the same column of another lane stays
  // unmarked.
  const bool target = drop_target_ && drop_target_->column == column && drop_target_->lane == lane;
  bool gaps = false;
  bool starts = false;
  if (target && dragged_) {
    // At most one of the two flags is set: a drop that starts an agent shows the hint and no gap,
    // since the card takes no place among the others. A refused drop sets neither, and the body
    // then gets no accent, gap or hint.
    const auto outcome = drop_outcome(*dragged_, column);
    starts = outcome.kind == ab::DropOutcome::Kind::StartAgent;
    gaps = outcome.allowed() && !starts;
  }
  const bool valid = target && (gaps || starts);
  // Serves as the element id and as the key into lazy_, so a column finds its measured heights
  // again at the next render. With swimlanes off it ends in "-all"; in a lane it ends in "-none"
  // or the space's id.
  const std::string body_id = "kanban-column-" + std::string(ab::column_key(column)) + "-" + views::ui::key_text(lane);
  auto body = ui::div()
                  .id(body_id)
                  .flex_col()
                  .items_stretch()
                  .w(look.px(256))
                  .min_w(look.px(256))  // a narrow window scrolls the board rather than squeeze it
                  .min_h(look.px(lanes_ ? 48 : 96))
                  .flex_grow(1)
                  .flex_shrink(1)
                  .p(look.px(6))
                  .gap(look.px(6))
                  .rounded(look.px(8))
                  .border(1)
                  .border_color(valid ? hsla(look.c().accent()).alpha(0.5f) : ui::transparent_black());
  if (valid) body = std::move(body).bg(hsla(look.c().accent()).alpha(0.05f));
  if (starts) {
    // The seat can be named only once the host's agent options are known; until then, or when
    // suggest_seat finds none, the hint leaves the name out.
    std::optional<std::string> seat;
    if (const auto& options = settings_.agent_options)
      seat = ab::suggest_seat(options->seats, options->default_tool, agents_);
    body = std::move(body).child(ui::div()
                                     .id("kanban-start-hint")
                                     .text_size(look.px(12))
                                     .text_color(hsla(look.c().accent()))
                                     .py(look.px(8))
                                     .px(look.px(10))
                                     .rounded(look.px(6))
                                     .border(1)
                                     .border_color(hsla(look.c().accent()).alpha(0.6f))
                                     .child(ui::text(seat ? "Starts an agent on " + *seat : std::string("Starts an agent"))));
  }
  // The 0 for a body that is not the target is a filler: `gaps` is false there, and both uses of
  // the position test it first.
  const std::size_t position = target ? drop_target_->position : 0;
  auto& lazy = lazy_[body_id];
  if (!lazy) lazy = std::make_shared<ui::LazyList>();
  // The part in sight moves in steps: a wheel step back and forth builds the same cards. While
  // a card is dragged every pointer move renders the board again, so only what is near sight is
  // built; the cards further off keep their measured heights as stand-ins.
  ui::LazyPass pass(lazy, scroll_, look.zoomed(6), cx.entity_id(), 256, dragged_ ? look.zoomed(120) : 0);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (!pass.build(cards[i]->id)) continue;
    if (auto stand_in = pass.take_stand_in()) body = std::move(body).child(std::move(*stand_in));
    // The gap opens above the card at the target position, but not above the dragged card itself.
    const bool gap = gaps && position == i && dragged_ != cards[i]->id;
    body = std::move(body).child(pass.measured_slot(cards[i]->id,
        ui::div()
            .id("kanban-slot-" + cards[i]->id)
            .flex_col()
            .items_stretch()
            .child(render_card(*cards[i], gap, cx))
            .on_drag_move<KanbanCardDrag>(cx.listener([column, lane, i](AgentsKanban& board,
                                                                        const ui::DragMoveEvent<KanbanCardDrag>& e,
                                                                        ui::Window&, Cx& bcx) {
              // The move counts for this slot only while the pointer is within its bounds; `i` is
              // then the place the card would land before. The index is into this lane's cards,
              // which is how DropTarget counts too.
              if (inside(e.position, e.bounds)) board.drag_over_column(e.drag().card_id, column, lane, i, bcx);
            }))));
  }
  // Stands in for the cards skipped after the last one built; without it the column would end too
  // early and the scroll range would shrink.
  if (auto stand_in = pass.take_stand_in()) body = std::move(body).child(std::move(*stand_in));
  // No card is left to open the gap above when the position is at or past the end, so it goes
  // below the last one. With three cards that is position 3; in an empty column, position 0.
  if (gaps && position >= cards.size()) body = std::move(body).child(ui::div().id("kanban-gap").h(look.px(32)).flex_none());
  // `hidden` is a figure for the whole column and is not split by space, so it is shown only while
  // one lane holds every card.
  if (column == ab::ColumnKind::Done && lane.kind == LaneKey::Kind::All && col.hidden > 0) {
    body = std::move(body).child(ui::div()
                                     .id("kanban-hidden")
                                     .text_size(look.px(12))
                                     .text_color(hsla(look.c().fg_faint()))
                                     .py(ui::rems(0.25f))
                                     .px(ui::rems(0.5f))
                                     .child(ui::text("and " + std::to_string(col.hidden) + " more")));
  }
  // The heading carries the count even while the group is folded. idle_open_ belongs to the board,
  // so a click in one lane folds or unfolds the group in all lanes. Its cards get no slots, and so
  // no drop position of their own.
  if (!idle.empty()) {
    auto group = ui::div()
                     .flex_col()
                     .border_t(1)
                     .border_color(hsla(look.c().line()).alpha(0.6f))
                     .pt(look.px(6))
                     .gap(look.px(6))
                     .child(ui::div()
                                .id("kanban-idle-" + views::ui::key_text(lane))
                                .flex_row()
                                .items_center()
                                .h(look.px(24))
                                .px(ui::rems(0.5f))
                                .gap(look.px(6))
                                .rounded(look.px(6))
                                .text_size(look.px(12))
                                .font_weight(500)
                                .text_color(hsla(look.c().fg_subtle()))
                                .cursor_pointer()
                                .hover(ui::HoverStyle{}.bg(hsla(look.c().hover())))
                                .child(ui::make_caret_icon(cx.app(), idle_open_))
                                .child(ui::make_agent_status_icon(cx.app(), records::AgentActivity::Idle, look.zoomed(12)))
                                .child(ui::text("Idle"))
                                .child(ui::text(std::to_string(idle.size())))
                                .on_click(cx.listener([](AgentsKanban& board, const ui::ClickEvent&, ui::Window&, Cx& bcx) {
                                  board.toggle_idle_open(bcx);
                                })));
    if (idle_open_)
      group = ui::extend_children_with_cards(std::move(group), idle,
                                             [&](const ab::BoardCard& card) { return render_card(card, false, cx); });
    body = std::move(body).child(std::move(group));
  }
  return std::move(body)
      .on_drag_move<KanbanCardDrag>(cx.listener([column, lane](AgentsKanban& board, const ui::DragMoveEvent<KanbanCardDrag>& e,
                                                               ui::Window&, Cx& bcx) {
        // No position is given here: the pointer is over the body, not over a certain card.
        if (inside(e.position, e.bounds)) board.drag_over_column(e.drag().card_id, column, lane, std::nullopt, bcx);
      }))
      .on_drop<KanbanCardDrag>(cx.listener([column](AgentsKanban& board, const KanbanCardDrag& d, ui::Window& w, Cx& bcx) {
        // Lane and position are not passed along; they stand in drop_target_, which tells where
        // the card would land.
        board.drop_card(d.card_id, column, w, bcx);
      }));
}

// The bodies follow kBoardColumns, the order column_headers() uses too, so each stands under its
// own header. The callback holds references to this call's context and is used up before the call
// returns.
std::vector<ui::AnyElement> AgentsKanban::render_lane_columns(const LaneKey& lane, Cx& cx) {
  std::vector<ui::AnyElement> columns;
  render_columns(ab::kBoardColumns, lane,
                 [this, &cx](ab::ColumnKind column, const LaneKey& key) { return render_column_body(column, key, cx); }, columns);
  return columns;
}

// Two named lanes, or two without a space, compare false both ways and so count as equal, which is
// what a sort needs of its comparison.
bool is_named_lane_before(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a.has_value() && !b.has_value();
}

// The sort has to be stable to keep the named lanes in the order they came: {b, none, a} becomes
// {b, a, none}, where an unstable sort might put a before b.
void AgentsKanban::sort_space_lanes(std::vector<std::optional<std::string>>& lanes) {
  std::ranges::stable_sort(lanes, is_named_lane_before);
}

// The element and its tooltip share one id, made from the card's id, so the locks of different
// cards stay apart.
ui::AnyElement AgentsKanban::render_lock_piece(const std::string& card_id, const Look& look) {
  return ui::set_text_tooltip(
      ui::div().id("kanban-lock-" + card_id).flex_none().child(ui::make_icon("lock", look.zoomed(12), hsla(look.c().fg_faint()))),
      "kanban-lock-" + card_id, "This card follows its agent: open it, send it a message or stop it.");
}

void AgentsKanban::on_agent_row_click(std::size_t agent, ui::Window& window, Cx& cx) {
  // Without this the click would go on to the card's own handler, which selects and opens the card
  // as well.
  window.stop_propagation();
  open_card_agent(agent, cx);
}

// Looks the id up among the cards of the present columns, so a click on a card that a rebuild has
// since removed changes nothing, not even the selection.
void AgentsKanban::on_card_click(const std::string& card_id, Cx& cx) {
  const auto cards = ab::collect_all_cards(columns_);
  const auto found = std::ranges::find_if(cards, [&](const ab::BoardCard* c) { return c->id == card_id; });
  if (found == cards.end()) return;
  // Copied because the pointer leads into columns_: open_card then keeps a whole card even if the
  // columns are rebuilt on the way.
  const auto copy = **found;
  selected_ = card_id;
  open_card(copy, cx);
  cx.notify();
}

void render_columns(std::span<const ab::ColumnKind> kinds, const LaneKey& lane, const ColumnElement& column,
                    std::vector<ui::AnyElement>& out) {
  out.reserve(out.size() + kinds.size());
  for (const ab::ColumnKind kind : kinds) out.push_back(column(kind, lane));
}

ui::AnyElement AgentsKanban::render_column_header(ui::App& app, ab::ColumnKind column, std::span<const ab::BoardColumn> columns,
                                                  std::optional<ui::Flash> flash, bool issues_known,
                                                  bool agents_known) {
  // The kind's own number picks the column, so `columns` must be in the order of the enum. A list
  // too short for it counts as 0. The count takes in idle cards, folded away or not: four cards
  // and two idle ones give 6; `hidden` is not added.
  const auto index = static_cast<std::size_t>(column);
  std::optional<std::uint64_t> count = index < columns.size() ? columns[index].cards.size() + columns[index].idle_cards.size() : 0;
  // Only issues stand in these two: with none known, their count is not known either.
  const bool issues_only = column == ab::ColumnKind::Backlog || column == ab::ColumnKind::Todo;
  if (issues_only ? !issues_known : !agents_known) count.reset();
  return ui::render_column_header(app, static_cast<std::uint8_t>(column), count,
                                      column == ab::ColumnKind::NeedsYou ? flash : std::nullopt);
}

// Clears what a finished drag left, then picks one of three pictures: the failure notice alone,
// the empty state, or the full board. The full board is the header, the notice if there is one,
// and a scroll area with the column headers above the lanes.
ui::AnyElement AgentsKanban::render(ui::Window& window, Cx& cx) {
  // A drag that ended elsewhere leaves no target behind.
  if (!window.has_active_drag() && (dragged_ || drop_target_)) {
    // This comes before the bodies are built, since render_card fades the card named in dragged_
    // and render_column_body marks the column in drop_target_. The draw under way already shows
    // the result, so no notify is needed.
    dragged_.reset();
    drop_target_.reset();
  }
  KanbanRender r{*this, cx, Look(cx.app())};
  auto root = ui::div()
                  .id("kanban")
                  .key_context("Kanban")
                  .track_focus(focus_)
                  .on_key_down(cx.listener([](AgentsKanban& board, const ui::KeyDownEvent& e, ui::Window& w, Cx& bcx) {
                    board.on_key_down(e, w, bcx);
                  }))
                  // A press anywhere on the board gives it the keys.
                  .on_mouse_down(ui::MouseButton::Left, cx.listener([](AgentsKanban& board, const ui::MouseDownEvent&,
                                                                       ui::Window& w, Cx&) {
                    if (!board.focus_.is_focused(w)) w.focus(board.focus_);
                  }))
                  .flex_col()
                  .size_full()
                  .min_h(ui::px(0));

  // Issues that never came are not an empty backlog: the board says why, with Retry, over what it
  // can show.
  std::optional<ui::AnyElement> issues_failed;
  // Both must hold: once a list has come, a later failure to load shows no notice and the cards of
  // that list stay.
  if (!issues_ && issues_failure_)
    issues_failed = ui::render_load_failed(
        cx.app(), "the issues", *issues_failure_,
        cx.listener([](AgentsKanban&, const ui::ClickEvent&, ui::Window&, Cx&) {
          // The issues come with the owner's lists: its loop fetches them again on this bump.
          state::changes::bump(state::changes::ChangeTopic::issues);
        }),
        "kanban-issues-failed");
  // This is true for a columns_ without entries as well, so a board not built yet returns below,
  // before render_column_body indexes the columns by kind.
  const bool empty = std::ranges::all_of(columns_, [](const ab::BoardColumn& c) { return c.cards.empty() && c.idle_cards.empty(); });
  // The notice goes before the empty state: with the issues unknown, the board cannot claim that
  // there is nothing on it.
  if (empty && issues_failed) return std::move(root).child(std::move(*issues_failed));
  if (empty) {
    return std::move(root).child(
        ui::div().id("kanban-empty").size_full().flex_col().items_center().justify_center().child(ui::render_empty_state(
            cx.app(), "board", "Nothing on the board",
            {"Issues of this workspace and the agents working on them show here, one column per state."}, {})));
  }

  std::vector<LaneKey> lanes;
  if (!lanes_) {
    // A default key is of kind All, which lane_cards takes as every card.
    lanes.push_back(LaneKey{});
  } else {
    // The lanes come as optional space ids. They are sorted while still in that form, and
    // LaneKey::of then turns the one without an id into the NoSpace lane.
    auto spaces = ab::board_lanes(columns_, issue_span(), agents_);
    sort_space_lanes(spaces);
    for (const auto& space : spaces) lanes.push_back(LaneKey::of(space));
  }
  // The rows do not widen their box by themselves: it is given their width (the columns at their
  // narrowest, the gaps between them and the padding either side), so that a narrow window
  // scrolls sideways to the last column.
  const float rem = window.rem_size();
  // Six columns have five gaps of half a rem and 0.75 rem of padding on either side. At zoom 1 and
  // a rem of 16 that is 1536 + 40 + 24 = 1600. The figures repeat those of column_headers() and
  // lane() and must change with them.
  const float columns_width = static_cast<float>(ab::kColumnCount) * r.look.zoomed(256) +
                              static_cast<float>(ab::kColumnCount - 1) * 0.5f * rem + 1.5f * rem;
  // The least width of 100% wins over the computed width in a wide window, so the columns grow to
  // fill it; in a narrow one the computed width holds, because the box does not shrink.
  auto content = ui::div()
                     .flex_col()
                     .flex_shrink_0()
                     .items_start()
                     .min_w(ui::percent(100))
                     .w(ui::px(columns_width))
                     .min_h(ui::percent(100))
                     .child(r.column_headers());
  // Headers and lanes are children of the same box, so a sideways scroll moves them together.
  for (const auto& lane : lanes) content = std::move(content).child(r.lane(lane));
  // Columns beyond the window's right edge are otherwise out of sight with nothing to say so: a bar
  // along the bottom shows there is more and moves the board sideways; another along the right
  // edge does the same for the cards below.
  root = std::move(root).child(r.header());
  if (issues_failed) root = std::move(root).child(std::move(*issues_failed));
  // The outer box is positioned and does not scroll; the two bars are pinned to its edges, beside
  // the scroll area and not inside it, so they stay put while the cards move. Both bars work on
  // scroll_, the handle the scroll area tracks and the lazy columns read. The least height of zero
  // lets the area be shorter than its content, which is what makes it scroll.
  return std::move(root)
      .child(ui::div()
                 .relative()
                 .flex_grow(1)
                 .flex_shrink(1)
                 .min_h(ui::px(0))
                 .flex_col()
                 .child(ui::div()
                            .id("kanban-scroll")
                            .track_scroll(scroll_)
                            .flex_grow(1)
                            .flex_shrink(1)
                            .min_h(ui::px(0))
                            .flex_col()
                            .items_start()
                            .overflow_scroll()
                            .child(std::move(content)))
                 .child(ui::div().absolute().left(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(ui::AnyElement(
                     ui::kit::Scrollbar("kanban-scrollbar", ui::kit::ScrollSource::horizontal(scroll_), false))))
                 // Hundreds of cards run far below the window: a bar over the right edge says how
                 // far and takes one there, ending above the sideways one.
                 .child(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(ui::kit::scrollbar_thickness(window.app()))).flex_row().child(ui::AnyElement(
                     ui::kit::Scrollbar("kanban-vscrollbar", ui::kit::ScrollSource::vertical(scroll_))))));
}

}  // namespace views::pages::agents_kanban
