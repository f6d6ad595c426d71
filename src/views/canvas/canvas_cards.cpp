// The expert mode's terminal cards: which cards show a live terminal, what it attaches to, and the
// card drawn around it.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "api/client_chat.hpp"
#include "api/shell_socket.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "records/record_walks.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/tasks/app_task.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/host_session.hpp"
#include "views/last_action_block.hpp"
#include "views/model/vasdel_command/agent_command.hpp"
#include "views/model/last_action/last_action.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/strings/text_lists.hpp"

namespace views::canvas {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<AgentCanvas>;
namespace sc = state::canvas;

// The prefix keeps an agent and a shell with the same id apart: id "7" becomes "canvas:agent:7" or
// "canvas:shell:7". render_card_body files its terminal views under this string, so a changed
// format must still give the two kinds different keys.
std::string CardTerminalTarget::key() const {
  return (kind == Kind::Agent ? "canvas:agent:" : "canvas:shell:") + id;
}

// Maps what open_target says the card opens to something a terminal can attach to: a conversation
// becomes an Agent target, a pane a Shell target. Any other answer gives nullopt. render_card then
// draws a live card with its summary instead of a terminal, and render_card_body shows its "Not
// running" text.
std::optional<CardTerminalTarget> AgentCanvas::card_terminal_target(const sc::CanvasCard& card,
                                                                    const std::vector<records::ConversationSummary>& conversations) {
  const auto target = sc::open_target(card, conversations);
  if (const auto* c = std::get_if<sc::OpenConversation>(&target)) return CardTerminalTarget{CardTerminalTarget::Kind::Agent, c->id};
  if (const auto* p = std::get_if<sc::OpenPane>(&target)) return CardTerminalTarget{CardTerminalTarget::Kind::Shell, p->id};
  return std::nullopt;
}

// The order of the tests decides the icon: a group comes first, then a card with a tool, then a
// live status, then a file pane, and the plain terminal icon is what remains. The file pane is
// tested inside the tool branch too, so a tool never puts its logo on a file.
ui::AnyElement make_card_icon(ui::App& app, const sc::CanvasCard& card, float size) {
  const Look look(app);
  const auto& c = look.c();
  if (card.kind == sc::kGroupCard) {
    if (auto entry = entity_icon::lookup_icon_entry(app, card.space_id)) return entity_icon::render_icon(app, *entry, size);
    return ui::AnyElement(ui::make_icon("space", size, hsla(c.fg_subtle())));
  }
  auto file_icon = [&] {
    return ui::AnyElement(code_view::make_file_type_icon(app, card.note ? *card.note : card.name, size));
  };
  // Blocked, working, or idle: the mark of a queued or background wait, else done (all steps, not
  // yet seen) or idle.
  auto status_icon = [&](float s) -> ui::AnyElement {
    // A wait of kind Other has no mark of its own here and falls through to the choice between
    // done and idle below.
    if (card.status == sc::CardStatus::Idle) {
      if (card.waiting && *card.waiting != records::WaitingKind::Other)
        return ui::render_agent_status_icon(app, *card.waiting, s);
      // Done needs progress with both numbers equal and a card not yet seen: an unseen 5/5 is
      // done, while 4/5, a seen 5/5 or a card without progress is plain idle.
      const bool done = card.progress && card.progress->first == card.progress->second && !card.seen;
      return ui::make_finished_or_status_icon(app, records::AgentActivity::Idle, done, s);
    }
    return ui::make_agent_status_icon(app, sc::card_activity(card.status), s);
  };
  const bool live = sc::is_live(card.status);
  if (card.tool) {
    if (card.status == sc::CardStatus::FilePane) return file_icon();
    auto logo = ui::make_agent_tool_logo(app, *card.tool, size);
    if (!live) return logo;
    // The badge is measured for a logo of size 14 and grows with it: at size 28 the status mark is
    // 18 and the last argument 2.
    return ui::make_icon_with_badge(app, std::move(logo), status_icon(9 * size / 14), hsla(c.panel()), std::nullopt,
                                        size / 14);
  }
  if (live) return status_icon(size);
  if (card.status == sc::CardStatus::FilePane) return file_icon();
  return ui::AnyElement(ui::make_icon("terminal", size, hsla(c.fg_faint())));
}

// Tells which cards get a terminal's size in the layout. render_card narrows this further, since a
// live card with no target keeps the size but is drawn with its summary.
bool is_terminal_card(const sc::CanvasCard& card, bool expert) { return expert && sc::can_be_opened(card); }

// Sizes are in canvas units, before zoom. Outside expert mode, and for cards that cannot be
// opened, the entries in sizes are ignored. A terminal card with no entry gets 880 by 540.
// layout_for_kind hands these results to the arrangements, so the drawn card and the space kept
// for it agree.
std::pair<float, float> AgentCanvas::measure_card(const sc::CanvasCard& card, bool expert,
                                                  const point_map::Points& sizes) {
  if (!is_terminal_card(card, expert)) return sc::measure_card(card);
  if (auto it = sizes.find(card.id); it != sizes.end()) return it->second;
  return {880, 540};
}

// An equal list returns early, so a repeated delivery causes no redraw. A differing list replaces
// everything, including the seen marks select_card has set in the old one.
void AgentCanvas::set_conversations(std::vector<records::ConversationSummary> conversations, Cx& cx) {
  if (conversations == conversations_) return;
  conversations_ = std::move(conversations);
  cx.notify();
}

// expert_ changes first because the layout reads it to choose card sizes. laid_out_for_ is cleared
// before relayout, as it is after a drop or a resize. The fit comes last, since terminal cards
// take other sizes than plain ones and the old extent no longer holds.
void AgentCanvas::on_detail_option(ui::CanvasMode mode, Cx& cx) {
  const bool expert = mode == ui::CanvasMode::Expert;
  if (expert == expert_) return;
  expert_ = expert;
  save_into_canvas_file();
  laid_out_for_.reset();
  relayout();
  fit_to_view(cx);
  cx.notify();
}

// With the select tool off, a press on the background starts a pan and a press on a card starts no
// card drag. Both are decided at press time, so switching here does not touch a drag already under
// way.
void AgentCanvas::on_tool_option(ui::CanvasTool tool, Cx& cx) {
  const bool select = tool == ui::CanvasTool::Select;
  if (select == select_tool_) return;
  select_tool_ = select;
  cx.notify();
}

// Marks the card's conversation as seen if it is finished and unseen. It does not set
// selected_card_: press_card does that itself before calling this, while a press inside a terminal
// calls this alone.
void AgentCanvas::select_card(const std::string& card_id, Cx& cx) {
  std::optional<std::string> conversation_id;
  // The lambda receives itself as an argument so that it can recurse into children.
  // conversation_id doubles as the stop flag: once it holds a value, even an empty string, the
  // remaining cards are skipped.
  auto find = [&](auto& self, const std::vector<sc::CanvasCard>& cards) -> void {
    for (const auto& c : cards) {
      if (conversation_id) return;
      if (c.id == card_id) {
        conversation_id = c.conversation_id;
        if (!conversation_id) conversation_id = std::string();  // found, nothing to mark
        return;
      }
      self(self, c.children);
    }
  };
  find(find, cards_);
  if (!conversation_id || conversation_id->empty()) return;
  auto it = std::find_if(conversations_.begin(), conversations_.end(), [&](const auto& c) { return c.id == *conversation_id; });
  // These tests also keep the request to one per finished turn: after the first press seen is
  // true, and further presses return here without calling the host.
  if (it == conversations_.end() || it->seen || !records::conversation_done(*it)) return;
  // The local list changes before the host has answered, so the redraw below shows the mark at
  // once. set_conversations compares whole lists, so a later list that still says unseen counts as
  // different and replaces this one.
  it->seen = true;
  // The cards carry a seen flag of their own, which make_card_icon reads, so marking the
  // conversation alone would leave the done icon in place.
  for (auto& card : cards_) (void)card.mark_seen(*conversation_id);
  // The host keeps the mark for the other windows; when it cannot, the next list it sends shows the
  // agent unseen again, which is all that is lost.
  views::tasks::start_app_task(
      cx.app(), [api = views::host_api(cx.app()), id = *conversation_id] { return api::client::mark_conversation_seen(api, id); },
      [](core::Result<void>, ui::App&) {});
  cx.notify();
}

// Keeps the pointer and the card's size as they were at the press. The size is in canvas units,
// while the pointer is a screen position. finish_pointer clears resize_ and saves the canvas file.
void AgentCanvas::begin_card_resize(const std::string& card_id, ui::Point pointer, std::pair<float, float> size) {
  resize_ = CardResize{card_id, pointer, size};
}

namespace {

// A tab label in a card's detail: of "Tab 1 · codex" only "codex" (the card says its tab already).
std::string card_detail_label(const std::string& label) {
  // Labels that do not start with "Tab " pass through whole, and so does "Tab 1", which has no dot
  // after it.
  if (!label.starts_with("Tab ")) return label;
  const auto dot = label.find("\u00b7");
  if (dot == std::string::npos) return label;
  // The dot takes two bytes in UTF-8, so the search must skip its full size and not one char. In
  // "Tab 1 · codex" the dot is at byte 6, the search starts at 8 and finds "codex" at 9. With
  // nothing after the dot the result is empty, and render_card leaves the tab out.
  const auto rest = label.find_first_not_of(" \t", dot + std::string_view("\u00b7").size());
  return rest == std::string::npos ? std::string() : label.substr(rest);
}

}  // namespace

// Places the card on screen from canvas coordinates, as pan plus zoom times position, and fills it
// in one of three forms: compact when far out, a header over a live terminal, or a header with
// summary and bottom row. Each form passes through with_card_input at the end, so input is
// attached to the finished box.
ui::AnyElement AgentCanvas::render_card(const sc::PlacedCard& placed, const std::string* caption, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto& card = placed.card;
  const float z = zoom_;
  // Turns a canvas measure into screen pixels: 8 at zoom 0.5 gives 4. Values already in screen
  // pixels, such as screen_w or the font size s, go to ui::px directly, or they would be scaled
  // twice.
  auto px = [z](float v) { return ui::px(v * z); };
  // An agent that runs with no terminal to attach (a chat) is drawn as its status says, with its
  // summary: "Not running" is only for a card whose rank is not running.
  const bool terminal =
      is_terminal_card(card, expert_) && (!sc::is_live(card.status) || card_terminal_target(card, conversations_));
  const bool group = card.kind == sc::kGroupCard;
  const bool selected = selected_card_ == card.id || highlighted_cards_.contains(card.id);
  // A terminal card of 880 by 540 at zoom 0.3 is 264 by 162 on screen. The compact form below
  // chooses what fits from these two numbers.
  const float screen_w = placed.width * z, screen_h = placed.height * z;
  // A terminal card keeps its full form further out: its header stays readable over the terminal.
  const bool compact = z < (terminal ? 0.3f : kFullCardZoom);

  // The open hand follows press_card's own conditions: a held space pans, and the select tool
  // drags cards in the grid and free arrangements only. A change to one of the two places needs
  // the same change in the other, or the cursor promises a drag that does not start.
  ui::Cursor cursor = ui::Cursor::Arrow;
  if (card_drag_) cursor = ui::Cursor::ClosedHand;
  else if (space_held_ || (select_tool_ && (layout_kind_ == ui::CanvasLayoutKind::Grid || layout_kind_ == ui::CanvasLayoutKind::Free)))
    cursor = ui::Cursor::OpenHand;
  const ui::Hsla shadow = ui::Hsla{0, 0, 0, 0.1f};
  auto box = ui::div()
                 .id("canvas-card-" + card.id)
                 .absolute()
                 .left(ui::px(pan_.x + z * placed.x))
                 .top(ui::px(pan_.y + z * placed.y))
                 .w(ui::px(screen_w))
                 .h(ui::px(screen_h))
                 .rounded(px(8))
                 .border_1()
                 .bg(hsla(c.panel()))
                 .overflow_hidden()
                 .shadow({ui::BoxShadow{{0, 1}, 3, 0, shadow}, ui::BoxShadow{{0, 1}, 2, -1, shadow}})
                 .border_color(hsla(selected ? c.accent() : c.panel_line()))
                 .cursor(cursor);
  // A selected card gets no hover border, which would otherwise replace the accent colour while
  // the pointer is over it.
  if (!selected) box = std::move(box).hover(ui::HoverStyle().border_color(hsla(c.fg_faint())));
  if (card.status == sc::CardStatus::TerminalClosed) box = std::move(box).opacity(0.7f);

  auto glyph = [&](float size) -> ui::AnyElement {
    return terminal::attach_glyph_card(conversations_, card, make_card_icon(cx.app(), card, size));
  };
  const std::string title = card.name.empty() && !group ? std::string("Terminal") : ui::shown_name(card.name);
  const std::string context = caption ? *caption : std::string();
  // Used by the header of a terminal card or by the bottom row of a plain one, never both, so the
  // element id stays unique. The child count stays visible when folded, and the caret then turns a
  // quarter to the left.
  auto fold_button = [&] {
    const bool folded = collapsed_.contains(card.id);
    return ui::div()
        .id("canvas-fold-" + card.id)
        .flex_row()
        .flex_none()
        .items_center()
        .h(px(24))
        .px(px(6))
        .gap(px(4))
        .rounded(px(6))
        .text_color(hsla(c.fg_faint()))
        .cursor_pointer()
        .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg_muted())))
        .child(std::to_string(placed.child_count))
        .child(ui::make_icon("caret", 10 * z, hsla(c.fg_faint())).rotate(folded ? -std::numbers::pi_v<float> / 2 : 0))
        // Folding is not opening: neither the card's click nor the surface's pan sees it.
        .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
        .on_click(cx.listener([id = card.id](AgentCanvas& v, const ui::ClickEvent&, ui::Window& w, Cx& vcx) {
          w.stop_propagation();
          v.collapse_card(id, vcx);
        }));
  };

  if (compact) {
    // A narrow card sets its name smaller, down to 9 px, and keeps slimmer margins, so that even
    // the smallest fit still says what each card is.
    const bool narrow = screen_w < 96;
    // The font size is bounded by zoom, by 13 and by the card's width. At zoom 0.15 and a width of
    // 70 px, the zoom allows 10.8 and the width 10, so s is 10. At that size the note needs a
    // height of 29 px, and a second line of the name needs 28.
    const float s = std::min(std::min(72 * z, 13.f), std::max(screen_w / 7, 9.f));
    const std::string second = card.note ? *card.note : context;
    // The note (what an agent is doing) under the name wherever the two lines fit.
    const bool note = !group && screen_w >= 72 && screen_h >= 2.3f * s + 6 && !second.empty();
    // Too short for the note, a card far out gives a name of several words a second line where
    // it has the height for one, so that it reads further than its first word or two; a single
    // word is cut at its end rather than broken inside.
    const bool two_lines = !note && screen_h >= 2.4f * s + 4 && title.find(' ') != std::string::npos;
    auto row = ui::div().flex_row().items_center().justify_center().gap(ui::px((narrow ? 0.3f : 0.4f) * s)).min_w(ui::px(0))
                   .text_size(ui::px(s)).child(glyph(s));
    // Below 40 px only the glyph is drawn, and the number needs at least 96 px.
    if (screen_w >= 40) {
      if (!group && card.number_text && !narrow)
        row = std::move(row).child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(*card.number_text));
      // A minimum width of zero lets the name shrink below its text width inside the row. Without
      // it a long name would push past the edge instead of being truncated.
      auto name = ui::div().id("canvas-card-name-" + card.id).min_w(ui::px(0)).font_weight(500).text_color(hsla(c.fg()));
      if (two_lines) name = std::move(name).line_height(ui::px(1.2f * s)).child(ui::text(title).whitespace_normal().line_clamp(2));
      else name = std::move(name).child(ui::text(title).truncate());
      row = std::move(row).child(std::move(name));
    }
    box = std::move(box).flex_col().justify_center().px(ui::px((narrow ? 0.4f : 0.8f) * s)).gap(ui::px(0.15f * s)).child(std::move(row));
    if (note)
      box = std::move(box).child(
          ui::div().text_size(ui::px(0.92f * s)).text_color(hsla(c.fg_subtle())).child(ui::text(second).truncate()));
  } else {
    // Below 0.65 a terminal card's header keeps a readable size while the terminal shrinks.
    const bool enlarged = terminal && z < kFullCardZoom;
    // e is 12 from zoom 0.4 upwards and shrinks to 9 at 0.3, below which the compact form takes
    // over. At zoom 0.5 the enlarged header is 28.8 px high with 12 px text, where plain scaling
    // would give 16 and 6. The terminal area takes whatever height is left.
    const float e = std::min(30 * z, 12.f);
    const float header_h = enlarged ? 2.4f * e : 32 * z, text = enlarged ? e : 12 * z, glyph_size = enlarged ? 1.1f * e : 14 * z,
                gap = enlarged ? 0.5f * e : 6 * z;
    auto header = ui::div()
                      .id("canvas-card-header-" + card.id)
                      .flex_row()
                      .flex_none()
                      .items_center()
                      .h(ui::px(header_h))
                      .pl(px(12))
                      .pr(px(6))
                      .gap(ui::px(gap))
                      .text_size(ui::px(text))
                      .child(glyph(glyph_size));
    if (!group && card.number_text)
      header = std::move(header).child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(*card.number_text));
    header = std::move(header).child(
        ui::div().flex_1().min_w(ui::px(0)).font_weight(500).text_color(hsla(c.fg())).child(ui::text(title).truncate()));
    // A terminal card has no bottom row, so its caption goes into the header. Other cards show it
    // in the bottom row under the same element id.
    if (terminal && !context.empty())
      header = std::move(header).child(
          ui::div().id("canvas-caption-" + card.id).flex_none().text_color(hsla(c.fg_subtle())).child(context));
    if (!group && card.progress) {
      header = std::move(header).child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(
          std::to_string(card.progress->first) + "/" + std::to_string(card.progress->second)));
    } else if (group) {
      // The group's agents by state: needs you, working and idle.
      ui::AgentCounts counts;
      // The members are pointers into the found card's children and are used only inside this
      // block. If the card is not found, the counts stay at zero. Statuses other than the three
      // tested are not counted.
      if (const auto* whole = find_card(card.id)) {
        std::vector<const sc::CanvasCard*> members;
        sc::flatten_cards(whole->children, members);
        for (const auto* m : members) {
          if (m->status == sc::CardStatus::Blocked) ++counts.blocked;
          else if (m->status == sc::CardStatus::Working) ++counts.working;
          else if (m->status == sc::CardStatus::Idle) ++counts.idle;
        }
      }
      if (auto marker = ui::render_agent_marker(cx.app(), counts)) header = std::move(header).child(std::move(*marker));
    }
    if (terminal && placed.child_count > 0) header = std::move(header).child(fold_button());
    box = std::move(box).flex_col().child(std::move(header));
    if (terminal) {
      std::set<std::string> shown;
      box = std::move(box).child(render_card_body(placed, shown, cx));
    } else {
      std::string summary;
      // The note wins over the fixed sentences. A live card without a note gets an empty summary,
      // and a group keeps its note for the bottom row.
      if (!group) {
        if (card.note) summary = *card.note;
        else if (card.status == sc::CardStatus::NoActivity) summary = "A plain terminal.";
        else if (card.status == sc::CardStatus::TerminalClosed) summary = "Not running.";
      }
      // A last action that calls the program's own tool is drawn as the action line, its calls marked.
      const bool own_call = !group && card.note_is_last_action && card.note &&
                            !state::vasdel_command::find_cli_invocations(state::last_action::parse_last_action(*card.note).detail).empty();
      // This part takes all spare height, which holds the bottom row at the card's lower edge even
      // when the summary is empty.
      box = std::move(box).child(ui::div()
                                     .id("canvas-card-summary-" + card.id)
                                     .flex_1()
                                     .min_h(ui::px(0))
                                     .overflow_hidden()
                                     .px(px(12))
                                     .text_size(px(12))
                                     .text_color(hsla(c.fg_subtle()))
                                     .child(own_call ? last_action::render_last_action_line(cx.app(), *card.note, 12 * z, hsla(c.fg_subtle()))
                                                     : ui::AnyElement(ui::text(summary).truncate())));
      auto bottom = ui::div()
                        .flex_row()
                        .flex_none()
                        .items_center()
                        .h(px(32))
                        .pl(px(12))
                        .pr(px(6))
                        .gap(px(8))
                        .text_size(px(12))
                        .text_color(hsla(c.fg_faint()));
      if (group) {
        auto detail = ui::div().flex_row().items_center().flex_1().min_w(ui::px(0)).gap(px(8));
        // The branch label is capped at half the row, so a long branch name still leaves room for
        // the note beside it.
        if (card.branch)
          detail = std::move(detail).child(ui::div()
                                               .flex_row()
                                               .flex_none()
                                               .items_center()
                                               .max_w(ui::relative(0.5f))
                                               .h(px(18))
                                               .rounded(px(6))
                                               .px(px(6))
                                               .gap(px(4))
                                               .bg(hsla(c.control()))
                                               .text_color(hsla(c.fg_subtle()))
                                               .child(ui::make_icon("branch", 10 * z, hsla(c.fg_subtle())))
                                               .child(ui::div().min_w(ui::px(0)).text_size(px(11)).child(ui::text(*card.branch).truncate())));
        if (card.note) detail = std::move(detail).child(ui::div().min_w(ui::px(0)).child(ui::text(*card.note).truncate()));
        bottom = std::move(bottom).child(std::move(detail));
      } else {
        // When it was last active, the space it belongs to where several share the view, its tab.
        std::optional<std::string> when, space, tab;
        if (card.activity_time) when = state::relative_time::format_ago(*card.activity_time, state::relative_time::now_millis());
        if (!context.empty()) space = context;
        if (card.line)
          if (auto label = card_detail_label(*card.line); !label.empty()) tab = std::move(label);
        // Missing parts leave no stray separator: with no activity time, space "web" and tab
        // "codex", the line reads "web · codex".
        std::string detail = core::join(::strings::collect_three_present({std::move(when), std::move(space), std::move(tab)}), " \u00b7 ");
        auto line = ui::div().flex_1().min_w(ui::px(0)).child(ui::text(detail).truncate());
        if (!context.empty()) line = std::move(line).id("canvas-caption-" + card.id);
        bottom = std::move(bottom).child(std::move(line));
      }
      if (placed.child_count > 0) bottom = std::move(bottom).child(fold_button());
      box = std::move(box).child(std::move(bottom));
    }
    // The handle stays 16 px at each zoom, so it can still be grabbed on a small card. It captures
    // the size in canvas units as drawn, and begin_card_resize takes that as the start. Stopping
    // the press keeps it from also starting a card drag or a pan.
    if (terminal && card.status != sc::CardStatus::TerminalClosed) {
      box = std::move(box).child(
          ui::div()
              .id("canvas-resize-" + card.id)
              .absolute()
              .right(ui::px(0))
              .bottom(ui::px(0))
              .w(ui::px(16))
              .h(ui::px(16))
              .cursor(ui::Cursor::ResizeDiagonal)
              .child(ui::make_icon("resize", 16, hsla(c.fg_faint())))
              .on_mouse_down(ui::MouseButton::Left,
                             cx.listener([id = card.id, size = std::pair{placed.width, placed.height}](
                                             AgentCanvas& v, const ui::MouseDownEvent& e, ui::Window& w, Cx&) {
                               w.stop_propagation();
                               v.begin_card_resize(id, e.position, size);
                             })));
    }
  }
  return with_card_input(std::move(box), placed, cx);
}

// Creates a terminal view the first time its target is drawn and keeps it in card_terminals_, so
// later redraws, moves and zooms reuse the same view instead of attaching again.
ui::AnyElement AgentCanvas::render_card_body(const sc::PlacedCard& placed, std::set<std::string>& shown, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto& card = placed.card;
  const float z = zoom_;
  const auto target = card_terminal_target(card, conversations_);
  // Only a card that is not live gets here from render_card, which already sends live cards
  // without a target to the summary form.
  if (!target)
    return ui::div()
        .id("canvas-card-idle-" + card.id)
        .flex_1()
        .min_h(ui::px(0))
        .px(ui::px(12 * z))
        .py(ui::px(12 * z))
        .text_size(ui::px(12 * z))
        .text_color(hsla(c.fg_faint()))
        .child("Not running. Open its tab to start it again.");
  // The key comes from the target and not from the card id, so two cards that open the same
  // conversation or pane share one view.
  const std::string key = target->key();
  shown.insert(key);
  auto it = card_terminals_.find(key);
  if (it == card_terminals_.end()) {
    // The view is given a function rather than a finished path, because the path depends on the
    // columns and rows passed in. The target is captured by value, since the local one is gone
    // once this method returns.
    auto view = cx.app().new_view<terminal::TerminalView>([&](ui::Context<terminal::TerminalView>& tcx) {
      return terminal::TerminalView::new_card(
          [client = views::host_api(tcx.app()), t = *target](std::uint16_t cols, std::uint16_t rows) {
            return t.kind == CardTerminalTarget::Kind::Agent ? api::client::terminal_attach_path(client, t.id, cols, rows)
                                                             : api::client::pane_shell_attach_path(client, t.id, cols, rows);
          },
          tcx);
    });
    it = card_terminals_.insert_or_assign(key, view).first;
  }
  // Runs at every drawing, for new and kept views alike, so a view made at another zoom takes on
  // the current one before it is placed.
  it->second.update(cx.app(), [z](terminal::TerminalView& t, ui::Context<terminal::TerminalView>& tcx) {
    t.apply_canvas_zoom(z, tcx);
  });
  auto area = ui::div()
                  .id("canvas-terminal-" + card.id)
                  .relative()
                  .flex_1()
                  .min_h(ui::px(0))
                  .flex()
                  .overflow_hidden()
                  // The prompt keeps the header's inner margin from the card's edge.
                  .pl(ui::px(12 * z))
                  .pr(ui::px(6 * z))
                  .py(ui::px(6 * z))
                  .border_t(1)
                  .border_color(hsla(c.panel_line()))
                  .child(ui::AnyElement(ui::AnyView(it->second)))
                  .on_mouse_down(ui::MouseButton::Left, cx.listener([id = card.id](AgentCanvas& v, const ui::MouseDownEvent&,
                                                                                   ui::Window& w, Cx& vcx) {
                    // The press ends here and does not reach the card around the terminal, so
                    // working in the terminal neither drags the card nor pans. select_card is
                    // still called, so a finished agent counts as seen.
                    w.stop_propagation();
                    v.select_card(id, vcx);
                  }));
  // While a card is dragged the terminal under the pointer must not start a selection.
  if (card_drag_)
    area = std::move(area).child(ui::div().absolute().top(ui::px(0)).left(ui::px(0)).right(ui::px(0)).bottom(ui::px(0))
                                     .cursor(ui::Cursor::ClosedHand).occlude());
  return area;
}

}  // namespace views::canvas

namespace views::terminal {

namespace sc = state::canvas;

// Returns the glyph as it came for a card without a tool, or for one that has neither a listed
// conversation nor a live status. Otherwise it wraps the glyph in an element that carries the
// tooltip.
ui::AnyElement attach_glyph_card(const std::vector<records::ConversationSummary>& conversations, const sc::CanvasCard& card,
                                 ui::AnyElement glyph) {
  if (!card.tool) return glyph;
  const records::ConversationSummary* conversation = nullptr;
  if (card.conversation_id) {
    const auto it = std::find_if(conversations.begin(), conversations.end(),
                                 [&](const auto& c) { return c.id == *card.conversation_id; });
    if (it != conversations.end()) conversation = &*it;
  }
  if (!conversation && !sc::is_live(card.status)) return glyph;
  // Worded when the hover opens, so that a wait's elapsed time is current.
  ui::kit::TooltipBuilder build;
  if (conversation) {
    // The conversation is copied into the builder because the hover may open after
    // set_conversations has replaced the list, when a pointer into it would dangle.
    build = [c = *conversation, tool = *card.tool](ui::Window& w, ui::App& app) {
      auto d = records::ConversationSummary::describe_status(c, tool);
      return ui::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, app);
    };
  } else {
    // With no conversation to describe, the facts hold only the activity derived from the card's
    // status, and the wording is built from that and the tool.
    state::agent_status::AgentStatusFacts snapshot;
    snapshot.activity = sc::card_activity(card.status);
    build = [tool = *card.tool, snapshot](ui::Window& w, ui::App& app) {
      auto d = state::agent_status::describe_row(std::nullopt, tool, snapshot);
      return ui::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, app);
    };
  }
  const std::string id = "glyph.card." + card.id;
  return ui::attach_element_tooltip(ui::AnyElement(ui::div().id(id).flex_none().child(std::move(glyph))), id, std::move(build));
}

}  // namespace views::terminal
