// The workbench on screen: the header with the breadcrumb, the tab bar, and the active tab's pane
// grid with its headers, controls, dividers and drop zones; the confirmation and name prompts over
// it all.

#include <algorithm>
#include <type_traits>
#include <utility>
#include <fmt/format.h>

#include "views/model/agent_status/agent_status.hpp"
#include "views/model/attention/attention.hpp"
#include "views/model/terminal_pool/pane_keys.hpp"
#include "views/model/spaces/tab_title.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/kit/tooltip.hpp"
#include "api/client_chat.hpp"
#include "api/failure.hpp"
#include "views/tasks/app_task.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/drag_chip.hpp"
#include "views/blocks/group_hover.hpp"
#include "views/blocks/ui/drop_mark.hpp"
#include "views/blocks/ui/tab_drop.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "core/clock.hpp"
#include "views/blocks/code_view.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/terminal/pane_pool.hpp"
#include "views/context/window_panels.hpp"
#include "views/workbench/detail/pane_body.hpp"
#include "views/workbench/workbench.hpp"
#include "views/workbench/detail/breadcrumb.hpp"
#include "views/common/app/resize_handle.hpp"
#include "views/chat/chat_pool.hpp"
#include "views/host_session.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/workbench/workbench_keys.hpp"
#include "views/model/workbench/workbench_order.hpp"

namespace views::workbench {

using records::PaneSummary;
using records::TabSummary;
using views::ui::hsla;
using views::ui::Look;

namespace {

// What a dragged tab or pane shows under the pointer: its label in a small chip.
class DragGhost {
 public:
  static constexpr std::string_view kTypeName = "WorkbenchDragGhost";
  explicit DragGhost(std::string label) : label_(std::move(label)) {}
  ui::AnyElement render(ui::Window&, ui::Context<DragGhost>& cx) {
    return ui::render_drag_chip(cx.app(), label_, {ui::DragChipKind::Menu, "", true});
  }

 private:
  std::string label_;
};

// Nothing follows the pointer while the details column's edge is dragged.
struct NoGhost {
  static constexpr std::string_view kTypeName = "WorkbenchNoGhost";
  ui::AnyElement render(ui::Window&, ui::Context<NoGhost>&) { return ui::div(); }
};

// A pane's header and content in the grid, kept by the window between frames until the
// workbench makes a new cell for a changed pane.
class PaneCellView {
 public:
  static constexpr std::string_view kTypeName = "WorkbenchPaneCell";
  // The cell holds the workbench weakly, so a cell the window still keeps does not keep the
  // workbench alive, and render has to cope with the workbench being gone. The pane and state are
  // copies taken when the cell is made or changed, not references into the workbench's tab list,
  // which can change between two frames.
  PaneCellView(ui::WeakView<Workbench> workbench, records::PaneSummary pane, PaneCellState state)
      : workbench_(std::move(workbench)), pane_(std::move(pane)), state_(std::move(state)) {}
  // Replaces what the next render draws and asks for nothing itself. Workbench::pane_cell calls
  // this and then marks the view through the window; without that second step a cached cell would
  // go on showing the old pane.
  void show(const records::PaneSummary& pane, const PaneCellState& state) {
    pane_ = pane;
    state_ = state;
  }
  ui::AnyElement render(ui::Window& window, ui::Context<PaneCellView>& cx) {
    // Filled inside the update below, which borrows the workbench to draw the pane with its
    // private state. When the workbench no longer exists the callback does not run, `out` stays
    // empty, and the cell draws an empty box.
    ui::AnyElement out;
    (void)workbench_.update(cx.app(), [&](Workbench& wb, WorkbenchContext& wcx) {
      out = wb.render_pane_cell(pane_, state_, window, wcx);
    });
    return out ? std::move(out) : ui::AnyElement(ui::div());
  }

 private:
  ui::WeakView<Workbench> workbench_;
  records::PaneSummary pane_;
  PaneCellState state_;
};

// Builds the callback that on_drag wants for making the view under the pointer. The payload type
// needs a `label` member, as TabDrag and DraggedPane have; the label is copied into the ghost, so
// the ghost does not depend on the payload staying alive.
template <typename T>
std::function<ui::AnyView(const T&, ui::Point, ui::Window&, ui::App&)> ghost_of() {
  return [](const T& payload, ui::Point, ui::Window&, ui::App& app) {
    return ui::AnyView(app.new_view<DragGhost>([&](auto&) { return DragGhost(payload.label); }));
  };
}

ui::Div icon_button(const Look& look, std::string id, std::string_view icon, float box, float size) {
  return ui::build_icon_button(look, {std::move(id), icon, hsla(look.c().fg_faint()), box, size, 4.0f});
}

// A small button that names itself on hover, even inside a tab or pane with a tooltip of its own.
ui::AnyElement tipped(ui::Div button, std::string key, std::string tooltip) {
  return ui::AnyElement(ui::TipDiv(std::move(button), std::move(key), ui::kit::text_tooltip(std::move(tooltip)),
                                       ui::TipRule::Element));
}


}  // namespace

PaintProbe measure_grid(std::shared_ptr<GridBounds> bounds) {
  // The size is compared before the shared bounds are overwritten, otherwise there would be
  // nothing left to compare with. A mere move of the grid updates the origin without asking for a
  // frame: panes are laid out in fractions of the grid, and the origin is read when a divider is
  // pressed, through the same shared pointer.
  return [bounds = std::move(bounds)](ui::Bounds b, ui::Window& w, ui::App&) {
    // Compared with != so that a size that is not comparable (NaN) counts as changed.
    const bool changed = b.size.width != bounds->w || b.size.height != bounds->h;
    *bounds = GridBounds{b.left(), b.top(), b.size.width, b.size.height};
    // The grid's geometry is computed from the size measured in the frame before, so a new size
    // needs one more frame to be laid out right. When that frame measures the same size again no
    // further refresh is asked for, and the sequence ends.
    if (changed) w.refresh();
  };
}

// The render's pieces, with the workbench's private state at hand.
struct Render {
  // Listeners name their tab and pane by id and find them when they run: they act on the list as
  // it is then, and a frame does not copy every tab into every handler.
  template <typename F>
  static void with_tab(Workbench& w, const std::string& tab_id, F&& f) {
    // A tab closed between the frame that built the handler and the event is not found, and the
    // action is dropped without a message. Handlers that go through here therefore need no check
    // of their own for a tab that has gone.
    const TabSummary* tab = find_tab(w.tabs_, tab_id);
    if (!tab) return;
    const TabSummary copy = *tab;  // the action may change the list
    f(copy);
  }
  template <typename F>
  static void with_pane(Workbench& w, const std::string& tab_id, const std::string& pane_id, F&& f) {
    // Looks the pane up in the copy that with_tab makes, not in the workbench's list. The pane
    // reference handed to `f` thus stays valid for the whole call, even if `f` closes the pane or
    // reorders the tabs. A pane that has left the tab means `f` is not called.
    with_tab(w, tab_id, [&](const TabSummary& tab) {
      if (const PaneSummary* pane = find_pane(tab, pane_id)) f(tab, *pane);
    });
  }

  // The struct lives on the stack for one render call and holds references to that call's
  // workbench, window and context. Handlers and paint callbacks built by its methods run later, so
  // they must not capture `this` or these members; they capture ids, copies, shared pointers or a
  // weak view instead.
  Workbench& wb;
  ui::Window& window;
  WorkbenchContext& cx;
  Look look;

  // Finds a listed conversation by id and gives null both for no id and for an id the list does
  // not hold, so callers can pass a pane's optional id straight in. The pointer goes into the
  // workbench's own list: it is good for the current frame, and a handler that runs later needs a
  // copy of the record, as the restart button makes.
  const records::ConversationSummary* conversation(const std::optional<std::string>& id) const {
    if (!id) return nullptr;
    for (const auto& c : wb.conversations_)
      if (c.id == *id) return &c;
    return nullptr;
  }

  // What an agent's logo tells on hover, looked up when the tooltip opens (the cell around the
  // logo is not drawn again for every change of its agent). Without `fall_back` (a pane's header)
  // a pane with a conversation tells what the app's table of known conversations says of it, and
  // nothing when the table does not hold it. With `fall_back` (a tab's glyph): the tool's name and
  // what its agent is doing, from the conversation as the workbench lists it, else from the pane's
  // own activity. Without a conversation, the pane's activity; nothing when neither is known.
  ui::kit::TooltipBuilder status_tooltip(std::string tool, std::optional<std::string> conversation_id,
                                         std::optional<records::AgentActivity> activity, bool fall_back) const {
    // Everything the tooltip needs is captured by value, and the workbench weakly, because the
    // builder runs long after the frame that made it. An empty view as the result means that no
    // tooltip is shown.
    return [weak = cx.weak_view(), tool = std::move(tool), conversation_id = std::move(conversation_id), activity,
            fall_back](ui::Window& w, ui::App& app) -> ui::AnyView {
      namespace status = state::agent_status;
      // A pane's header is answered from the app's table alone and returns here in either case.
      // From this point on, a conversation id implies `fall_back`, so the code below serves tab
      // glyphs and panes without a conversation.
      if (conversation_id && !fall_back) {
        auto d = ui::describe_conversation_by_id(app, *conversation_id, core::unix_millis(core::wall_now()));
        if (!d) return {};
        return ui::PlaceHint::build_tooltip(std::move(d->name), std::move(d->phrase))(w, app);
      }
      status::AgentStatusFacts snapshot;
      const records::ConversationSummary* found = nullptr;
      // Kept in a variable for the whole lookup because `found` points into this workbench's list
      // and is read a few lines further down.
      const auto held = weak.upgrade();
      if (held && conversation_id)
        for (const auto& c : held->read(app).conversations_)
          if (c.id == *conversation_id) found = &c;
      // The listed conversation comes first since it gives a full snapshot; the pane's activity
      // fills in just one field. For example, a tab glyph whose conversation id is not listed, in
      // a pane with the activity Idle, is described as idle. With neither a listed conversation
      // nor an activity there is nothing to say.
      if (found) snapshot = status::conversation_snapshot(*found);
      else if (activity && (!conversation_id || fall_back)) snapshot.activity = *activity;
      else return {};
      auto d = status::describe_row(std::nullopt, std::string_view(tool), snapshot);
      return ui::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, app);
    };
  }
  // The logo in an element of its own that carries the tooltip, when there may be one to show.
  static ui::AnyElement with_status_tooltip(ui::AnyElement logo, const std::string& id,
                                            const std::optional<std::string>& conversation_id,
                                            std::optional<records::AgentActivity> activity,
                                            ui::kit::TooltipBuilder build) {
    // With no conversation and no activity the builder could find nothing to tell, so the logo is
    // returned as it is, without the extra element and its id.
    if (!conversation_id && !activity) return logo;
    return ui::attach_element_tooltip(ui::AnyElement(ui::div().id(id).flex_none().child(std::move(logo))), id,
                                          std::move(build));
  }

  // The agents of the tab on screen that finished since they were last looked at are seen now,
  // when the window is the one the user looks at. The mark is set here first so that the next
  // frame does not ask again; only a later finish of the same agent is asked about anew.
  void mark_finished_seen(const TabSummary* tab) {
    // On the canvas the tab's panes are not on screen, and in an inactive window nobody is taken
    // to be looking, so a finish stays unseen in both cases. It is marked in a later frame, once
    // the tab is shown in an active window.
    if (wb.canvas_ || !tab || !window.is_active()) return;
    const auto shown = records::PaneSummary::collect_conversation_ids(tab->panes);
    const std::vector<std::string> pane_conversations(shown.begin(), shown.end());
    std::vector<std::string> ids;
    for (const auto& id : records::ConversationSummary::take_newly_finished_ids(wb.conversations_, pane_conversations)) {
      const auto c = std::ranges::find(wb.conversations_, id, &records::ConversationSummary::id);
      // The map keeps, by conversation, the activity time that was last reported as seen. Say an
      // agent finishes at time 100: the entry is fresh and its id is sent. The next frame finds
      // 100 again and skips it. When the agent works on and finishes at 250, the times differ, so
      // the id is sent once more.
      auto [at, fresh] = wb.marked_seen_.try_emplace(c->id, c->last_activity_at);
      // `fresh` has to be tested as well as the time: try_emplace has just stored the current time
      // in a new entry, so comparing times alone would skip the first finish of an agent.
      if (!fresh && at->second == c->last_activity_at) continue;
      at->second = c->last_activity_at;
      ids.push_back(c->id);
    }
    if (!ids.empty()) wb.mark_seen_task(std::move(ids), cx);
  }

  // ---- Header ----------------------------------------------------------------------------------

  // The header's controls shrink only once the trail beside them has given all its width.
  static constexpr float kHeaderControlsShrink = 0.001f;
  // The most of the workbench's width the details column takes when the workbench is narrower
  // than the column and its panes would need (a window with its sidebar and context panel open).
  static constexpr float kDetailsShareOfWorkbench = 2.0f / 3.0f;

  // Builds the trail from the outermost ancestor down to the pane, then the controls at the right.
  // `tab` and `pane` may be null, and the trail then simply ends earlier; the restart button needs
  // both, while the switch between tabs and canvas is drawn in any case.
  ui::AnyElement header(const TabSummary* tab, const PaneSummary* pane) {
    using Icon = Breadcrumb::Icon;
    std::vector<Breadcrumb> crumbs;
    for (const auto& a : wb.ancestors_) crumbs.push_back({{Crumb::Kind::Ancestor, a.first, {}, a.second}, Icon::Entity, a.first});
    // A space without a name is shown by its id, so the trail does not get an empty crumb.
    const std::string name = wb.space_.name.empty() ? wb.space_.id : wb.space_.name;
    std::optional<std::string> branch;
    // An empty branch name is treated like no branch at all. Below this line a branch that is set
    // can be shown without testing it again.
    if (wb.space_.git && wb.space_.git->branch && !wb.space_.git->branch->empty()) branch = wb.space_.git->branch;
    // A worktree is known by its branch; a folder shows its name and then the branch it is on.
    if (wb.space_.kind == records::SpaceKind::Worktree) {
      // Take a branch named "login-form". A worktree on it shows the one crumb "login-form" with
      // the branch icon, and without a known branch it shows its name with no icon. A folder named
      // "shop" on the same branch shows "shop" and then "login-form". A space of any other kind
      // shows its name alone.
      crumbs.push_back({{Crumb::Kind::Space, {}, {}, branch.value_or(name)}, branch ? Icon::Branch : Icon::None, {}});
    } else {
      crumbs.push_back({{Crumb::Kind::Space, wb.space_.id, {}, name}, Icon::Entity, wb.space_.id});
      if (wb.space_.kind == records::SpaceKind::Folder && branch)
        crumbs.push_back({{Crumb::Kind::Space, {}, {}, *branch}, Icon::Branch, {}});
    }
    // On the canvas the trail stops at the space: no tab is on screen.
    if (tab && !wb.canvas_) crumbs.push_back({{Crumb::Kind::Tab, tab->id, {}, records::TabSummary::make_title_parts(*tab).label}, Icon::None, {}});
    // The pane is named once there is a choice: with a single pane the tab's crumb already says
    // where the user is. This crumb carries the tab's id as well as the pane's, since a pane is
    // found through its tab.
    if (tab && pane && tab->panes.size() >= 2 && !wb.canvas_)
      crumbs.push_back({{Crumb::Kind::Pane, tab->id, pane->id, pane->label}, Icon::None, {}});
    // The trail's click callback holds the workbench weakly, so a click that arrives after the
    // workbench has gone does nothing.
    TrailContext trail_context{wb.space_.id, [weak = cx.weak_view()](const Crumb& crumb, ui::Window&, ui::App& app) {
                                 (void)weak.update(app, [&](Workbench& w, WorkbenchContext& c) { w.open_crumb(crumb, c); });
                               }};
    auto items = render_breadcrumb_trail(cx.app(), std::move(crumbs), trail_context);
    // All but the last crumb sit in a row of their own that is clipped first.
    auto trail = ui::div().flex_row().items_center().min_w(ui::px(0)).font_medium();
    if (!items.empty()) {
      // The last crumb is moved out and its emptied place removed before the others are handed
      // over, so that the clipped row does not receive a moved-from element. Standing outside that
      // row, the crumb for the place the user is at stays in view when the earlier ones are cut
      // off.
      auto last = std::move(items.back());
      items.pop_back();
      trail = std::move(trail)
                  .child(ui::div().flex_row().items_center().min_w(ui::px(0)).overflow_hidden().children(std::move(items)))
                  .child(std::move(last));
    }
    auto left = ui::div().flex_row().items_center().min_w(ui::px(0)).gap(ui::rems(0.75f)).child(std::move(trail));
    if (!wb.linked_docs_.empty()) {
      const std::size_t n = wb.linked_docs_.size();
      // Copied out of the workbench so that the canvas inside the chip can write the painted
      // bounds to it later without touching the workbench. The canvas is absolute with no inset in
      // a relative chip, so the bounds it reports are those of the chip.
      auto anchor = wb.linked_docs_anchor_;
      auto chip = ui::div()
                      .id("linked-docs")
                      .relative()
                      .flex_row()
                      .items_center()
                      .flex_none()
                      .gap(ui::rems(0.5f))
                      .cursor_pointer()
                      .child(views::ui::render_tag(
                          cx.app(), ui::AnyElement(ui::make_icon("document", look.zoomed(12), hsla(look.c().fg_subtle()))),
                          fmt::format("{} doc{}", n, n == 1 ? "" : "s")))
                      .child(ui::canvas([anchor](ui::Bounds b, ui::Window&, ui::App&) { *anchor = b; })
                                 .absolute()
                                 .inset(ui::px(0)))
                      .on_click(cx.listener([](Workbench& w, const ui::ClickEvent&, ui::Window& win, WorkbenchContext& c) {
                        w.toggle_linked_docs_menu(win, c);
                      }));
      left = std::move(left).child(ui::kit::with_tooltip("linked-docs-tip", ui::AnyElement(std::move(chip)),
                                                         ui::kit::text_tooltip("Documents linked to this space")));
    }
    // Narrower than its controls, the header gives up the trail first, then cuts the controls at
    // its end: never drawn over the trail or the window's toggle floating at the right end.
    auto right = ui::div()
                     .id("workbench-header-controls")
                     .flex_row()
                     .items_center()
                     .flex_shrink(kHeaderControlsShrink)
                     .min_w(ui::px(0))
                     .overflow_hidden()
                     .gap(ui::rems(0.5f));
    // The control restarts an agent the workbench knows: a pane naming a conversation that is not
    // listed (yet) has nothing to restart, even when a terminal agent runs in that pane.
    const records::ConversationSummary* conversation_agent = nullptr;
    const records::ShellAgent* shell_agent = nullptr;
    // The two lookups exclude each other by whether the pane names a conversation, not by whether
    // the first one finds something. A pane with an unlisted conversation thus ends with both
    // pointers null and gets no restart button.
    if (tab && pane && pane->conversation_id) {
      conversation_agent = conversation(pane->conversation_id);
    } else if (tab && pane) {
      for (const auto& a : wb.shell_agents_)
        if (a.pane_id == pane->id) {
          shell_agent = &a;
          break;
        }
    }
    if (conversation_agent || shell_agent) {
      auto restart = ui::render_button(cx.app(), "restart-agent", "restart", "Restart",
                                           ui::ButtonStyle::ControlBordered);
      std::string_view tip;
      if (conversation_agent) {
        // The listener takes a copy of the record. The pointer goes into a list that can change
        // before the click comes, and the confirmation is asked about the agent that was shown
        // when the button was drawn.
        restart = std::move(restart).on_click(cx.listener(
            [agent = *conversation_agent](Workbench& w, const ui::ClickEvent&, ui::Window& win, WorkbenchContext& c) {
              w.confirm_restart_conversation(agent, win, c);
            }));
        tip = "Restart the agent on this same session, to load new MCP servers, settings or updates";
      } else {
        // As above, a copy of the agent goes into the handler, here for an agent found by its
        // pane's id among the shell agents.
        restart = std::move(restart).on_click(cx.listener(
            [agent = *shell_agent](Workbench& w, const ui::ClickEvent&, ui::Window& win, WorkbenchContext& c) {
              w.confirm_restart_shell_agent(agent, win, c);
            }));
        tip = "Restart the agent on this folder's last session, to load new MCP servers, settings or updates";
      }
      right = std::move(right).child(ui::kit::with_tooltip("restart-agent-tip", ui::AnyElement(std::move(restart)),
                                                           ui::kit::text_tooltip(std::string(tip))));
    }
    // The order matters: the place of an item in this list is the index that the control is given
    // as the selected one (0 for the tabs, 1 for the canvas) and the index it hands to
    // choose_canvas_mode. Reordering the items means changing both ends.
    std::vector<ui::SegmentItem> views;
    views.push_back({std::nullopt, "Tabs", "terminal", nullptr, false});
    views.push_back({std::nullopt, "Canvas", "canvas", nullptr, false});
    right = std::move(right).child(ui::render_segmented_control(
        cx.app(), "view", std::move(views), wb.canvas_ ? 1 : 0, false,
        [weak = cx.weak_view()](std::size_t index, ui::Window& w, ui::App& app) {
          (void)weak.update_in(app, w, [&](Workbench& v, WorkbenchContext& c) { v.choose_canvas_mode(index, w, c); });
        }));
    return ui::div()
        .id("workbench-header")
        .flex_row()
        .items_center()
        .justify_between()
        .flex_none()
        .h(look.px(45))
        .pl(look.px(48))
        // The window's context toggle floats over the header's right end.
        .pr(look.px(ui::context_toggle_visible(cx.app()) ? 44 : 8))
        .gap(ui::rems(0.75f))
        .border_b(1)
        .border_color(hsla(look.c().panel_line()))
        .text_size(look.px(13))
        .child(std::move(left))
        .child(std::move(right));
  }

  // ---- Tab bar ---------------------------------------------------------------------------------

  // A fade at each edge of the tab strip that has more tabs beyond it, rather than a chip cut off
  // mid-word with nothing to say there is more.
  ui::AnyElement strip_fades() {
    const auto bg = hsla(look.c().panel());  // the bar's own ground
    // The scroll handle is captured, and its bounds and offsets are read while painting, so the
    // fades follow the scroll position of the frame being drawn rather than the one before.
    return ui::AnyElement(ui::canvas([scroll = wb.tab_strip_scroll_, bg](ui::Bounds, ui::Window& w, ui::App& app) {
                            const ui::Bounds b = scroll.bounds();
                            // The offset is negated because it goes below zero as the strip
                            // scrolls on. With 300 pixels hidden, x = 0 draws the right fade
                            // alone, x = 120 draws both, and x = 300 draws the left one alone. The
                            // half pixel of tolerance in the tests keeps rounding from showing a
                            // fade at an end that has been reached.
                            const float x = -scroll.offset().x, hidden = scroll.max_offset().x;
                            // A fade is 24 units wide at the current zoom but at most half the
                            // strip, so that the two do not overlap: a strip 30 pixels wide gets
                            // fades of 15. The zoom is asked from the app here because this runs
                            // at paint time, when the Look of the render call is gone.
                            const float g = std::min(24 * theme::ui_zoom_factor(app), b.size.width / 2);
                            if (hidden <= 0.5f || g <= 0) return;
                            auto edge = [&](float left, ui::Fill fill) {
                              ui::draw::Quad q;
                              q.bounds = {{left, b.origin.y}, {g, b.size.height}};
                              q.background = std::move(fill);
                              w.paint_quad(q);
                            };
                            if (x > 0.5f) edge(b.origin.x, ui::linear_gradient(90, bg, bg.alpha(0)));
                            if (x < hidden - 0.5f) edge(b.origin.x + b.size.width - g, ui::linear_gradient(90, bg.alpha(0), bg));
                          })
                              .absolute()
                              .inset(ui::px(0)));
  }

  ui::AnyElement tab_bar() {
    const auto& c = look.c();
    // The chips append their bounds to this shared list as they are painted. Without emptying it
    // before the new chips are built, it would grow with each frame and keep the boxes of closed
    // or moved tabs, and the drop handler below, which searches it, could match an outdated place.
    wb.tab_boxes_->clear();
    auto bar = ui::div()
                   .id("tab-bar")
                   .flex_row()
                   .items_center()
                   .flex_none()
                   .h(look.px(45))
                   .gap(ui::rems(0.25f))
                   .px(look.px(8))
                   .border_b(1)
                   .border_color(hsla(c.panel_line()));
    // The bar is tinted when dropping the pane would make it a tab of its own. Over a chip that
    // accepts the pane, the chip is tinted instead; the drop handler at the end of this method
    // tests the same two values.
    if (wb.pane_over_tab_strip_ && !wb.pane_drop_tab_) bar = std::move(bar).bg(hsla(c.accent()).alpha(0.08f));
    if (!wb.tabs_.empty()) {
      auto strip = ui::div()
                       .id("tabs")
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.25f))
                       .min_w(ui::px(0))
                       .px(look.px(4))
                       .mx(look.px(-4))
                       .overflow_x_scroll()
                       .track_scroll(wb.tab_strip_scroll_);
      for (auto& item : render_tab_items(wb, wb.tabs_, 0, window, cx)) strip = std::move(strip).child(std::move(item));
      // The strip is scrolled to the active tab once per change of the active tab. Doing it in
      // each frame would pull the strip back whenever the user scrolls it by hand.
      if (wb.active_tab_ && wb.active_tab_ != wb.strip_revealed_tab_) {
        const auto at = std::ranges::find(wb.tabs_, *wb.active_tab_, &TabSummary::id);
        if (at != wb.tabs_.end()) {
          // The strip's children are exactly the chips, one for each tab in list order, so the
          // tab's index is also the index of the item to scroll to. An active tab that is not in
          // the list leaves `strip_revealed_tab_` as it was, and a later frame tries again once
          // the tab is listed.
          wb.tab_strip_scroll_.scroll_to_item(static_cast<std::size_t>(at - wb.tabs_.begin()));
          wb.strip_revealed_tab_ = wb.active_tab_;
        }
      }
      // The strip gets a relative box around it so that the fades can cover it without being among
      // its scrolled children. They come after the strip and are therefore drawn over the chips.
      bar = std::move(bar).child(ui::div()
                                     .relative()
                                     .min_w(ui::px(0))
                                     .flex_shrink()
                                     .flex_row()
                                     .items_center()
                                     .child(std::move(strip))
                                     .child(strip_fades()));
    }
    // The plus button's painted bounds are written through this pointer by the canvas inside the
    // button, in the same way as for the linked documents' chip.
    auto plus_anchor = wb.plus_anchor_;
    auto plus =
        ui::build_icon_button(look, {"open-tab", "plus", hsla(c.fg_subtle()), 28, 14, 4.0f})
            .relative()
            .rounded_full()
            .when(wb.open_menu_.has_value(), [&](ui::Div d) { return std::move(d).bg(hsla(c.hover())); })
            .when(wb.pane_over_tab_strip_ && !wb.pane_drop_tab_,
                  [&](ui::Div d) { return std::move(d).bg(hsla(c.accent()).alpha(0.15f)); })
            .child(ui::canvas([plus_anchor](ui::Bounds b, ui::Window&, ui::App&) { *plus_anchor = b; })
                       .absolute()
                       .inset(ui::px(0)))
            .on_click(cx.listener([](Workbench& w, const ui::ClickEvent&, ui::Window& win,
                                     WorkbenchContext& cx2) { w.toggle_new_tab_menu(win, cx2); }));
    bar = std::move(bar).child(ui::kit::with_tooltip("open-tab-tip", ui::AnyElement(std::move(plus)),
                                                     ui::kit::text_tooltip("Open a tab")));
    if (wb.details_panel_) bar = std::move(bar).child(details_toggle());
    auto strip_bounds = wb.tab_strip_origin_;
    return std::move(bar)
        .child(ui::canvas([strip_bounds](ui::Bounds b, ui::Window&, ui::App&) { *strip_bounds = b; })
                   .absolute()
                   .inset(ui::px(0)))
        .relative()
        .on_drag_move<TabDrag>(cx.listener([](Workbench& w, const ui::DragMoveEvent<TabDrag>& e, ui::Window&,
                                              WorkbenchContext& c) {
          // The position is tested by hand, with the left and top edges counted in and the right
          // and bottom edges out. A move outside the bar gives no slot, which takes away a mark
          // left from when the pointer was inside.
          const bool inside = e.position.x >= e.bounds.left() && e.position.x < e.bounds.right() &&
                              e.position.y >= e.bounds.top() && e.position.y < e.bounds.bottom();
          const std::optional<TabDropSlot> slot =
              inside ? w.tab_drop_slot(e.drag().tab_id, e.position.x) : std::nullopt;
          // A redraw is asked for when the slot changes, not for each move of the pointer. The
          // bar's highlights are drawn from the stored slot, so equal slots would give an
          // identical frame.
          if (slot != w.tab_drop_) {
            w.tab_drop_ = slot;
            c.notify();
          }
        }))
        .on_drop<TabDrag>(cx.listener([](Workbench& w, const TabDrag& drag, ui::Window& win, WorkbenchContext& c) {
          // The slot is taken and cleared in one step before anything acts on it, so the landing
          // mark is gone in the next frame whichever branch runs.
          auto slot = std::exchange(w.tab_drop_, std::nullopt);
          // Stays empty when the dragged tab has left the list during the drag. The last branch
          // below then does nothing, as there is no tab to open.
          std::optional<std::size_t> dragged;
          for (std::size_t i = 0; i < w.tabs_.size(); ++i)
            if (w.tabs_[i].id == drag.tab_id) dragged = i;
          if (slot && slot->kind == TabDropSlot::Kind::Between) {
            // A slot of the kind Between counts gaps: gap 0 lies before the first tab, and with
            // three tabs gap 3 lies after the last one, which is how render_tab draws them. The
            // gap and the dragged tab's present place are turned into the index that move_tab
            // gets.
            w.move_tab(drag.tab_id, move_index_for_slot(slot->index, dragged), win, c);
          } else if (slot && slot->index < w.tabs_.size()) {
            // The index was stored by an earlier move event, so it is checked against the list as
            // it is now before a tab is read through it.
            w.merge_tab(drag.tab_id, w.tabs_[slot->index].id, win, c);
          } else if (dragged) {
            // A drag that ends on its own chip acts as a click on it; one that ends elsewhere with
            // no place marked does nothing.
            const ui::Point at = win.mouse_position();
            for (const auto& [id, b] : *w.tab_boxes_)
              if (id == drag.tab_id && b.contains(at)) {
                w.open_tab(drag.tab_id, std::nullopt, c);
                break;
              }
          }
          c.notify();
        }))
        .on_drag_move<DraggedPane>(cx.listener([](Workbench& w, const ui::DragMoveEvent<DraggedPane>& e, ui::Window&,
                                                  WorkbenchContext& c) {
          // A pane that is alone in its tab is not offered the strip: it already has a tab to
          // itself. The source tab is looked up with each move, so a tab that has closed, or is
          // down to one pane, during the drag stops being a candidate.
          const auto* from = find_tab(w.tabs_, e.drag().tab_id);
          const bool inside = e.position.x >= e.bounds.left() && e.position.x < e.bounds.right() &&
                              e.position.y >= e.bounds.top() && e.position.y < e.bounds.bottom();
          const bool over = from && from->panes.size() >= 2 && inside;
          if (over != w.pane_over_tab_strip_) {
            w.pane_over_tab_strip_ = over;
            c.notify();
          }
        }))
        .on_drop<DraggedPane>(cx.listener([](Workbench& w, const DraggedPane& pane, ui::Window& win,
                                             WorkbenchContext& c) {
          const bool over = std::exchange(w.pane_over_tab_strip_, false);
          c.notify();
          // Over a tab the pane moves into that tab (its own drop handling); only the strip's
          // empty part makes it a tab of its own.
          if (over && !w.pane_drop_tab_) w.detach_pane(pane.tab_id, pane.pane_id, win, c);
        }));
  }

  // "toggle-details", at the bar's right end: shows or hides the agent details column; it has
  // nothing to do while the panel has no agent to show.
  ui::AnyElement details_toggle() {
    // Three separate facts make up the button's state: whether there is an agent, whether there is
    // room, and whether the user wants the column open. The last one is kept while one of the
    // others is missing, but the button then shows as inactive, since no column can be on screen.
    const bool agent = wb.details_have_agent(cx.app());
    const bool room = wb.details_have_room();
    const bool active = agent && room && wb.details_open_;
    // The reason the column cannot be shown comes before its open or closed state. With no agent
    // and no room, the tip speaks of the missing agent, because widening the window would not help
    // yet.
    std::string tip = !agent                ? "No agent in this pane"
                      : !room               ? "Widen the window to show agent details"
                      : wb.details_open_    ? "Hide agent details"
                                            : "Show agent details";
    auto button = ui::render_icon_button(cx.app(), "toggle-details", "info", active, agent && room, std::move(tip));
    // The disabled button gets no click handler at all, so a click cannot flip the remembered open
    // state while nothing would visibly change.
    if (agent && room)
      button = std::move(button).on_click(
          cx.listener(&Workbench::on_toggle_details_click));
    return ui::div().id("toggle-details-place").ml_auto().flex_none().child(std::move(button));
  }

  // The agent details column right of the body: the window's details panel, `details_width_`
  // wide, with its edge to drag (a double click puts the default width back).
  ui::AnyElement details_column() {
    const auto& c = look.c();
    // The handle merely starts the drag. Its payload, DetailsResizeDrag, is picked up by the move
    // and drop handlers on the workbench's root in render_workbench_tab, so the drag goes on
    // working when the pointer has left the narrow edge.
    auto handle = views::app::make_resize_handle(cx.app(), "details-resize", false)
                      .on_click(cx.listener([](Workbench& w, const ui::ClickEvent& e, ui::Window& win, WorkbenchContext& c2) {
                        w.on_details_resize_click(e, win, c2);
                      }))
                      .on_drag(DetailsResizeDrag{},
                               std::function<ui::AnyView(const DetailsResizeDrag&, ui::Point, ui::Window&, ui::App&)>(
                                   [](const DetailsResizeDrag&, ui::Point, ui::Window&, ui::App& app) {
                                     return ui::AnyView(app.new_view<NoGhost>([](auto&) { return NoGhost{}; }));
                                   }));
    // Needs `details_panel_` to be set. The width drawn is the smaller of the wanted width and the
    // room there is: 420 wanted with room for 360 gives 360, and the wanted 420 is kept for when
    // there is room again. On top of that the column takes at most two thirds of the workbench, so
    // 400 of 600 pixels.
    return ui::div()
        .id("details-panel")
        .relative()
        .flex_none()
        .flex_col()
        .w(look.px(std::min(wb.details_width_, wb.details_room_)))
        // A squeezed workbench keeps room for its panes; the column's text wraps to what it keeps.
        .max_w(ui::relative(kDetailsShareOfWorkbench))
        .min_h(ui::px(0))
        .border_l(1)
        .border_color(hsla(c.panel_line()))
        .child(ui::div()
                   .id("details-panel-body")
                   .flex_col()
                   .flex_1()
                   .min_h(ui::px(0))
                   .overflow_hidden()
                   .child(ui::AnyView(*wb.details_panel_)))
        .child(std::move(handle));
  }

  // ---- Pane grid -------------------------------------------------------------------------------

  // "inbox-badge-<pane>": the messages the host holds for the pane's agent; a click lists them
  // (the held-message menu, 300 wide) below the badge's right end.
  ui::AnyElement waiting_badge(const PaneSummary& pane, const views::inbox_badge::InboxEntry& entry) {
    const auto& c = look.c();
    const auto waiting = hsla(c.status_waiting());
    const std::size_t n = entry.messages.size();
    const std::string id = "inbox-badge-" + pane.id;
    auto badge = ui::div()
                     .id(id)
                     .relative()
                     .flex_none()
                     .flex_row()
                     .items_center()
                     .h(look.px(20))
                     .px(look.px(6))
                     .gap(look.px(4))
                     .rounded(look.px(4))
                     .bg(waiting.scale_alpha(0.12f))
                     .hover(ui::HoverStyle().bg(waiting.scale_alpha(0.25f)))
                     .text_size(look.px(12))
                     .font_weight(500)
                     .text_color(waiting)
                     .cursor_pointer()
                     .child(ui::canvas([pane_id = pane.id](ui::Bounds b, ui::Window&, ui::App&) {
                              // The bounds are recorded under the pane's id each time the badge is
                              // painted. The click handler later asks for the menu's place by the
                              // same id, so the two must go on using the same key.
                              views::inbox_badge::record_anchor_bounds(pane_id, b);
                            })
                                .in_sight_only()
                                .absolute()
                                .inset(ui::px(0)))
                     .child(ui::make_icon("status-waiting", look.zoomed(12), waiting))
                     .child(ui::text(std::to_string(n) + " waiting"))
                     .on_mouse_down(ui::MouseButton::Middle,
                                    [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                     .on_click(cx.listener([pane_id = pane.id, entry, z = look.z](Workbench& w, const ui::ClickEvent& e,
                                                                               ui::Window& win, WorkbenchContext& c) {
                       // The entry and the zoom were captured when the badge was drawn, so the
                       // menu lists the messages that the badge counted, at the scale it was drawn
                       // in.
                       w.on_held_messages_click(pane_id, entry, z, e, win, c);
                     }));
    return ui::AnyElement(ui::set_text_tooltip(std::move(badge), id,
                                                    fmt::format("{} {} waiting", n, n == 1 ? "message" : "messages")));
  }

  ui::AnyElement pane_header(const TabSummary& tab, const PaneSummary& pane, bool active, bool hovered,
                             const std::string& group) {
    const auto& c = look.c();
    const ui::Hsla text = hsla(active ? c.fg() : c.fg_faint());
    ui::AnyElement icon;
    // The icon is chosen in three steps. A pane without an activity shows its file's type or a
    // terminal. An idle pane waiting for something of a known kind shows that kind. Otherwise the
    // icon is the activity's own, or the finished mark when the pane's conversation is done and
    // has not been looked at.
    if (!pane.activity) {
      icon = pane.file ? ui::AnyElement(views::code_view::make_file_type_icon(cx.app(), pane.file->path, look.zoomed(12)))
                       : ui::AnyElement(ui::make_icon("terminal", look.zoomed(12), text));
    } else if (*pane.activity == records::AgentActivity::Idle && pane.waiting &&
               pane.waiting->kind != records::WaitingKind::Other) {
      icon = ui::render_agent_status_icon(cx.app(), pane.waiting->kind, look.zoomed(12));
    } else {
      const auto* conv = conversation(pane.conversation_id);
      icon = ui::make_finished_or_status_icon(cx.app(), *pane.activity,
                                                  conv && state::agent_status::is_done_unseen(*conv), look.zoomed(12));
    }
    // May be empty. The parts of the title box depend on it in order: without a title the pane's
    // label stands in for it; with one, the number comes first when the naming asks for both, then
    // the tool's logo, then the title itself.
    const auto title = PaneSummary::display_title(pane, tab.naming);
    const ui::Hsla name_color = hsla(active ? c.fg() : c.fg_subtle());
    auto title_box = ui::div()
                         .id("pane-title-" + pane.id)
                         .flex_row()
                         .items_center()
                         .min_w(ui::px(0))
                         .h(look.px(20))
                         .px(look.px(4))
                         .mx(look.px(-4))
                         .gap(look.px(6))
                         .rounded(look.px(4))
                         .hover(ui::HoverStyle().bg(hsla(c.hover())));
    if (!title) {
      title_box = std::move(title_box).child(
          ui::div().flex_none().font_medium().text_color(name_color).child(ui::text(ui::shown_name(pane.label))));
    } else if (tab.naming == records::TabNaming::Both) {
      title_box = std::move(title_box).child(
          ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(pane.number))));
    }
    // Added between the label or number and the title, so the order of these blocks is the order
    // on screen. A pane without a tool has no logo there.
    if (pane.tool) {
      // A conversation the app does not know (yet) has nothing to tell.
      title_box = std::move(title_box).child(
          with_status_tooltip(ui::make_agent_tool_logo(cx.app(), *pane.tool, look.zoomed(12)), "pane-glyph-" + pane.id,
                              pane.conversation_id, pane.activity,
                              status_tooltip(*pane.tool, pane.conversation_id, pane.activity, false)));
    }
    if (title)
      title_box = std::move(title_box).child(
          ui::div().min_w(ui::px(0)).truncate().font_medium().text_color(name_color).child(ui::text(*title)));
    // A pane that has both a name and a title of its own gets the title in a faint colour as well,
    // unless the tab names its panes by number. This text can shrink and is cut with an ellipsis
    // rather than pushing the controls out.
    if (pane.name && pane.title && tab.naming != records::TabNaming::Number)
      title_box = std::move(title_box).child(
          ui::div().min_w(ui::px(0)).truncate().text_color(hsla(c.fg_faint())).child(ui::text(*pane.title)));
    auto header = ui::div()
                      .id("pane-header-" + pane.id)
                      .flex_row()
                      .items_center()
                      .flex_none()
                      .h(look.px(28))
                      .px(look.px(8))
                      .gap(look.px(6))
                      .text_size(look.px(12))
                      .text_color(text)
                      .cursor(ui::Cursor::OpenHand)
                      .child(ui::div().flex_none().size(look.px(12)).flex().items_center().justify_center().child(std::move(icon)))
                      .child(std::move(title_box));
    if (active)
      header = std::move(header).child(
          ui::div().id("pane-active-" + pane.id).flex_none().size(look.px(4)).rounded_full().bg(hsla(c.accent())));
    return std::move(header)
        .child(ui::div().ml_auto().flex_none().child(wb.render_pane_controls(
            tab, pane, views::inbox_badge::find_inbox_entry(pane.conversation_id, pane.id), hovered, true, group,
            window, cx)))
        .on_drag<DraggedPane>(DraggedPane{tab.id, pane.id, pane.label}, ghost_of<DraggedPane>())
        // The click acts on the records as this header showed them: the cell is drawn again
        // whenever its pane changes.
        .on_click(cx.listener([tab, pane](Workbench& w, const ui::ClickEvent& e, ui::Window& win, WorkbenchContext& c) {
          w.on_pane_header_click(tab, pane, e, win, c);
        }))
        .on_mouse_up(ui::MouseButton::Middle,
                     cx.listener([tab_id = tab.id, pane_id = pane.id](Workbench& w, const ui::MouseUpEvent&,
                                                                      ui::Window& win, WorkbenchContext& c) {
                       // The ids are resolved when the button is released, so a pane that was
                       // closed in the meantime is left alone. The two records passed on belong to
                       // with_tab's copy and survive whatever closing does to the list.
                       with_pane(w, tab_id, pane_id, [&](const TabSummary& t, const PaneSummary& p) {
                         w.close_pane_with_confirm(t, p, win, c);
                       });
                     }))
        .on_mouse_down(ui::MouseButton::Right,
                       cx.listener([tab_id = tab.id, pane_id = pane.id](Workbench& w, const ui::MouseDownEvent& e,
                                                                        ui::Window& win, WorkbenchContext& c) {
                         // Stops the press here so that no element around or under the header
                         // handles the same right click besides this menu.
                         win.stop_propagation();
                         w.open_pane_menu(tab_id, pane_id, e.position, win, c);
                       }));
  }

  // The header (or, alone in its tab, the controls shown on hover) over the pane's content.
  ui::AnyElement pane_cell(const TabSummary& tab, const PaneSummary& pane, const PaneCellState& state) {
    // Must be the same string that render_pane_grid gives the pane's container as its group. The
    // controls are revealed by hovering that group; with a different name they would stay
    // transparent.
    const std::string group = "pane-" + pane.id;
    auto cell = ui::div().relative().flex_col().flex_1().min_w(ui::px(0)).min_h(ui::px(0));
    if (!state.single) cell = std::move(cell).child(pane_header(tab, pane, state.active, state.hovered, group));
    // A file pane has no terminal or chat content, so its content key is left empty and its view
    // is fetched below instead. The two empty fields at the end are the file view and the path
    // opener, which the next statements fill in where they apply.
    PaneBodyRequest request{tab, pane, pane.file ? std::string() : pane_content_key(pane), state.active,
                            state.take_focus, {}, {}};
    if (pane.file) request.file_view = wb.file_view_for(tab, pane, window, cx);
    // Lets the content open a file path that was hit in it. The opener is bound to this pane's id
    // and a weak view of the workbench, so the content can keep it without holding the workbench.
    request.open_path = [open = open_file_from_pane(pane.id, cx.weak_view())](const records::TerminalPathHit& hit,
                                                                                bool edit, ui::Window& w, ui::App& app) {
      open(hit.path, hit.conversation_id, edit, w, app);
    };
    // A file's view fills the cell to its edges. Other content gets space at the sides, at the
    // bottom when it is not a conversation, and at the top when the pane is alone, as there is
    // then no header above it.
    auto content = ui::div().flex_1().min_w(ui::px(0)).min_h(ui::px(0));
    if (!pane.file) {
      content = std::move(content).px(look.px(8));
      if (!pane.conversation_id) content = std::move(content).pb(ui::rems(0.5f));
      if (state.single) content = std::move(content).pt(ui::rems(0.5f));
    }
    cell = std::move(cell).child(std::move(content).child(build_pane_body(request, window, cx.app())));
    // Looked up here for a lone pane only; in a split, pane_header asks for the entry itself. A
    // lone pane that is not hovered still gets its floating box while messages are held, so that
    // they are not missed.
    const auto entry = state.single ? views::inbox_badge::find_inbox_entry(pane.conversation_id, pane.id)
                                    : std::optional<records::InboxEntry>();
    if (state.single && (state.hovered || entry)) {
      // Alone in its tab the pane has no header: its held messages and buttons float over its
      // corner, drawn after its content so that the content never covers them.
      cell = std::move(cell).child(ui::div()
                                       .id("pane-float-" + pane.id)
                                       .absolute()
                                       .top(ui::rems(0.25f))
                                       .right(ui::rems(0.25f))
                                       .rounded(look.px(4))
                                       .bg(hsla(look.c().panel()))
                                       .child(wb.render_pane_controls(tab, pane, entry, state.hovered, false, group, window, cx)));
    }
    return ui::AnyElement(std::move(cell));
  }

  // Built while a drag is in progress and laid over the whole pane, so that the pane's content
  // does not decide where a drop lands. It draws the mark for the place stored in the workbench
  // and handles both kinds of drag, panes and whole tabs.
  ui::AnyElement drop_zone(const TabSummary& tab, const PaneSummary& pane) {
    const auto& c = look.c();
    auto zone = ui::div().id("pane-drop-" + pane.id).absolute().top(ui::px(0)).left(ui::px(0)).size_full();
    if (wb.pane_drop_target_ && wb.pane_drop_target_->pane_id == pane.id) {
      const auto edge = wb.pane_drop_target_->edge;
      // The mark is given in fractions of the pane and covers the half that the dropped pane would
      // take. Right gives left 0.5, top 0, width 0.5 and height 1; Bottom gives left 0, top 0.5,
      // width 1 and height 0.5. Left and Top start at 0 and differ in which side is halved.
      const float l = edge == DropEdge::Right ? 0.5f : 0.0f;
      const float t = edge == DropEdge::Bottom ? 0.5f : 0.0f;
      const float w = edge == DropEdge::Left || edge == DropEdge::Right ? 0.5f : 1.0f;
      const float h = edge == DropEdge::Top || edge == DropEdge::Bottom ? 0.5f : 1.0f;
      zone = std::move(zone).child(ui::div()
                                       .id("pane-drop-mark-" + pane.id)
                                       .absolute()
                                       .left(ui::relative(l))
                                       .top(ui::relative(t))
                                       .w(ui::relative(w))
                                       .h(ui::relative(h))
                                       .rounded(look.px(6))
                                       .border_1()
                                       .border_color(hsla(c.accent()))
                                       .bg(hsla(c.accent()).scale_alpha(0.15f)));
    }
    // The zones of all the panes share one stored target. A zone with a proposal replaces the
    // target; a zone without one clears it only if it is its own. Otherwise, when the pointer goes
    // from pane A to pane B, A's handler could wipe out the mark that B has just set.
    auto update_target = [pane_id = pane.id](Workbench& w, std::optional<PaneDropTarget> proposed, WorkbenchContext& cx2) {
      if (proposed) {
        if (proposed != w.pane_drop_target_) {
          w.pane_drop_target_ = std::move(proposed);
          cx2.notify();
        }
      } else if (w.pane_drop_target_ && w.pane_drop_target_->pane_id == pane_id) {
        w.pane_drop_target_.reset();
        cx2.notify();
      }
    };
    auto to_rect = [](ui::Bounds b) { return Rect{b.left(), b.top(), b.size.width, b.size.height}; };
    return std::move(zone)
        .on_drag_move<DraggedPane>(cx.listener([tab_id = tab.id, pane_id = pane.id, update_target, to_rect](
                                                   Workbench& w, const ui::DragMoveEvent<DraggedPane>& e, ui::Window&,
                                                   WorkbenchContext& c) {
          std::optional<PaneDropTarget> proposed;
          auto p = point_in_zone(e.position.x, e.position.y, to_rect(e.bounds));
          // A dragged pane is placed beside another pane of its own tab. Moving it into a
          // different tab goes through that tab's chip, and dropping it on itself would change
          // nothing, so neither gets a mark here.
          if (p && e.drag().tab_id == tab_id && e.drag().pane_id != pane_id)
            proposed = PaneDropTarget{pane_id, pane_drag_edge(*p)};
          update_target(w, std::move(proposed), c);
        }))
        .on_drag_move<TabDrag>(cx.listener([tab_id = tab.id, pane_id = pane.id, update_target, to_rect](
                                               Workbench& w, const ui::DragMoveEvent<TabDrag>& e, ui::Window&,
                                               WorkbenchContext& c) {
          std::optional<PaneDropTarget> proposed;
          auto p = point_in_zone(e.position.x, e.position.y, to_rect(e.bounds));
          // Both tabs are looked up at the time of the move, since either may have closed or
          // changed during the drag. A tab can be merged into this one when it is a different tab
          // and neither of the two is a preview.
          const auto* from = find_tab(w.tabs_, e.drag().tab_id);
          const auto* self = find_tab(w.tabs_, tab_id);
          if (p && e.drag().tab_id != tab_id && from && self && !from->preview && !self->preview)
            proposed = PaneDropTarget{pane_id, tab_drag_edge(*p)};
          update_target(w, std::move(proposed), c);
        }))
        .on_drop<DraggedPane>(cx.listener([pane_id = pane.id](Workbench& w, const DraggedPane& d, ui::Window& win,
                                                              WorkbenchContext& c) {
          auto target = std::exchange(w.pane_drop_target_, std::nullopt);
          c.notify();
          // The drop uses the stored target and its edge rather than working them out again from
          // the release point, so the pane goes where the mark was shown. With no mark on this
          // pane the drop has no effect.
          if (target && target->pane_id == pane_id) w.move_pane(d.tab_id, d.pane_id, pane_id, target->edge, win, c);
        }))
        .on_drop<TabDrag>(cx.listener([tab_id = tab.id, pane_id = pane.id](Workbench& w, const TabDrag& d,
                                                                           ui::Window& win, WorkbenchContext& c) {
          auto target = std::exchange(w.pane_drop_target_, std::nullopt);
          c.notify();
          if (target && target->pane_id == pane_id)
            w.merge_and_place_pane(d.tab_id, tab_id, pane_id, target->edge, win, c);
        }));
  }

  ui::AnyElement divider(const SplitPlacement& s) {
    const bool right = s.direction == records::SplitDirection::Right;
    // The divider's place as a fraction of the whole grid, not of its split. A split that takes
    // the right half (x 0.5, width 0.5) with a ratio of 0.4 has its divider at 0.5 + 0.5 × 0.4 =
    // 0.7 of the grid's width.
    const float p = right ? s.rect.x + s.rect.w * s.ratio : s.rect.y + s.rect.h * s.ratio;
    const std::string id = "divider." + s.split_id;
    // A dragged divider stays fully visible by itself. The pointer can run ahead of the narrow
    // strip, and its hover alone would then let the line fade in the middle of the drag.
    const bool dragged = wb.split_drag_ && wb.split_drag_->split_id == s.split_id;
    auto line = ui::reveal_on_group_hover(
        ui::div().absolute().bg(hsla(look.c().accent())).opacity(dragged ? 1.0f : 0.0f), id);
    // The line is one pixel thick and starts 3 units into a strip that is 7 units wide, which
    // leaves about 3 on either side to grab. The strip is pulled back by the same 3 units, so the
    // line lies on the border between the panes.
    line = right ? std::move(line).top(ui::px(0)).bottom(ui::px(0)).left(look.px(3)).w(ui::px(1))
                 : std::move(line).left(ui::px(0)).right(ui::px(0)).top(look.px(3)).h(ui::px(1));
    auto el = ui::div().id(id).group(id).absolute().cursor(right ? ui::Cursor::ResizeLeftRight : ui::Cursor::ResizeUpDown);
    el = right ? std::move(el).left(ui::relative(p)).top(ui::relative(s.rect.y)).h(ui::relative(s.rect.h)).w(look.px(7)).ml(look.px(-3))
               : std::move(el).top(ui::relative(p)).left(ui::relative(s.rect.x)).w(ui::relative(s.rect.w)).h(look.px(7)).mt(look.px(-3));
    // Shared with the probe that measures the grid, and read when the button goes down, so the
    // drag starts from the size last painted and not from the one known when this handler was
    // built.
    auto bounds = wb.grid_bounds_;
    return std::move(el)
        .child(std::move(line))
        .on_mouse_down(ui::MouseButton::Left,
                       cx.listener([s, right, bounds](Workbench& w, const ui::MouseDownEvent&, ui::Window& win,
                                                      WorkbenchContext& c) {
                         const float origin = right ? bounds->x : bounds->y;
                         const float size = right ? bounds->w : bounds->h;
                         SplitDrag drag;
                         drag.split_id = s.split_id;
                         drag.axis = right ? 0 : 1;
                         drag.ratio = s.ratio;
                         // Turns the split's fractions into window pixels for the drag. With a
                         // grid at x = 200 that is 1000 wide and the split from the example above,
                         // the start is 200 + 0.5 × 1000 = 700 and the length is 500; the divider
                         // at a ratio of 0.4 is then at 900.
                         drag.start = origin + (right ? s.rect.x : s.rect.y) * size;
                         // At least one pixel, so that the length the drag works with is not zero
                         // when the grid or the split has no size.
                         drag.length = std::max((right ? s.rect.w : s.rect.h) * size, 1.0f);
                         // The strip reaches over the panes on both sides. Without stopping the
                         // press, the pane under it could take it as well and become the active
                         // one.
                         win.stop_propagation();
                         w.start_split_drag(std::move(drag), c);
                       }));
  }

  // The pool keeps the terminals of the panes shown marked as shown and lets the others go beyond
  // its bound; told only when the set changes (a tab switch, a pane split or closed).
  void keep_shown_terminals(const TabSummary& tab) {
    const auto shown = state::terminal_pool::collect_tab_pane_keys(&tab);
    // The comparison runs in each frame that draws the grid and ends most of them here. After the
    // canvas the stored keys are empty, because body clears them, so the first frame with a
    // terminal on screen gets past this line.
    if (state::terminal_pool::same_keys(shown, wb.shown_terminal_keys_)) return;
    auto keys = state::terminal_pool::key_texts(shown);
    // Stored before the deferred work has run. If another frame comes first, it sees the new set
    // as already told and does not queue the same work twice.
    wb.shown_terminal_keys_ = keys;
    // Back from the canvas, which drew them at its own sizes: each terminal of the tab's panes
    // repaints, whatever it last sent; shown afterwards, the views then only check their size.
    std::vector<std::string> nudged;
    // The flag is read and cleared in one step, so the repaint is asked for once per return from
    // the canvas and not at the tab switches that follow.
    if (std::exchange(wb.nudge_shown_terminals_, false)) nudged = state::terminal_pool::collect_canvas_pane_keys(tab.panes);
    // The pool is fetched now, while the window is at hand, and captured by value together with
    // the keys; the deferred callback is given just the app. Changing and releasing terminals thus
    // waits until this render is over.
    cx.app().defer([pool = views::terminal::pool_for(window, cx.app()), keys = std::move(keys), nudged = std::move(nudged)](ui::App& app) {
      for (const auto& key : nudged)
        if (const auto* pooled = pool->find(key); pooled && pooled->terminal())
          app.update(*pooled->terminal(), [](views::terminal::TerminalView& v, ui::Context<views::terminal::TerminalView>& tcx) {
            v.restart_redraw_nudge(tcx);
          });
      // Comes after the nudges on purpose: the views are marked as shown with their repaint
      // already started, and then have no more than their size to check.
      state::terminal_pool::keep_only(*pool, keys, app);
    });
  }

  // Places the panes from the layout's geometry and then lays the dividers over them. Along the
  // way it uses up the focus request, has cells made or changed, and drops the cells of panes that
  // are not in this tab.
  ui::AnyElement render_pane_grid(const TabSummary& tab) {
    // Only a drag in progress lays the grid out from a changed copy of the tab's layout.
    std::optional<records::PaneLayout> dragged;
    // The ratio of a running drag is put into a temporary layout, so the tab's own record stays
    // untouched until the button is released and set_split_ratio runs.
    if (wb.split_drag_) dragged = tab.layout.with_split_ratio(wb.split_drag_->split_id, wb.split_drag_->ratio);
    const records::PaneLayout& layout = dragged ? *dragged : tab.layout;
    auto bounds = wb.grid_bounds_;
    // Laid out over the grid's size at the last frame: each pane keeps its least width and height.
    const auto geometry = layout_geometry_within(layout, bounds->w, bounds->h);
    const bool single = tab.panes.size() <= 1;
    // Drop zones lie over the panes and would take the pointer from them, so they are added just
    // for the frames in which something is being dragged.
    const bool dragging = window.has_active_drag();
    auto grid = ui::div()
                    .id("pane-grid")
                    .relative()
                    .flex_1()
                    .min_w(ui::px(0))
                    .min_h(ui::px(0))
                    .child(ui::canvas(measure_grid(bounds)).absolute().inset(ui::px(0)));
    if (wb.split_drag_)
      grid = std::move(grid).cursor(wb.split_drag_->axis == 0 ? ui::Cursor::ResizeLeftRight : ui::Cursor::ResizeUpDown);
    for (const auto& placement : geometry.panes) {
      // The layout and the list of panes are separate parts of the tab. A place whose pane is not
      // in the list is skipped, and its area stays empty.
      const PaneSummary* pane = find_pane(tab, placement.pane_id);
      if (!pane) continue;
      const bool active = wb.active_pane_ == pane->id;
      const bool hovered = wb.hovered_pane_ == pane->id;
      const std::string group = "pane-" + pane->id;
      const Rect& r = placement.rect;
      auto container = ui::div()
                           .id("pane." + pane->id)
                           .group(group)
                           .absolute()
                           .left(ui::relative(r.x))
                           .top(ui::relative(r.y))
                           .w(ui::relative(r.w))
                           .h(ui::relative(r.h))
                           .flex_col()
                           .min_w(ui::px(0))
                           .min_h(ui::px(0))
                           // A pane squeezed narrower than what it holds clips it at its own edge
                           // rather than drawing it over the pane beside it.
                           .overflow_hidden()
                           .border_color(hsla(look.c().panel_line()));
      // Borders are drawn on inner edges alone: a pane at x = 0 or y = 0 touches the grid's edge
      // and needs no line there. Two panes side by side get one line between them, drawn by the
      // right one.
      if (r.x > 0) container = std::move(container).border_l(1);
      if (r.y > 0) container = std::move(container).border_t(1);
      // The keyboard moves into the active pane once per request (a tab or pane opened by click or
      // key); the window's own ctrl chords keep working inside a terminal.
      const bool take_focus = active && wb.focus_requested_;
      if (take_focus) wb.focus_requested_ = false;
      const auto* conv = conversation(pane->conversation_id);
      // Together with the pane's record this state decides whether the cached cell is drawn again.
      // Something new that the cell shows and that comes from neither of the two has to be added
      // here or notify the cell itself, or it will be out of date on screen. A focus request
      // causes one extra redraw, as the flag differs again in the next frame.
      const PaneCellState state{tab.id,  tab.naming, tab.preview, single,
                                active,  hovered,    take_focus,  conv && state::agent_status::is_done_unseen(*conv)};
      container = std::move(container).child(ui::cached(wb.pane_cell(*pane, state, window, cx)));
      // The chat view is fetched from the window's pool under "chat:" and the conversation's id,
      // for example "chat:c7", and given to watch_chat in each frame that shows the pane. The form
      // of the key is tested first because the lines below read the conversation id without a
      // check.
      if (!pane->file && state::terminal_pool::pane_key(*pane).form == state::terminal_pool::PaneKey::Form::Chat)
        wb.watch_chat(views::terminal::pool_for(window, cx.app())
                          ->get_or_create_chat_view("chat:" + *pane->conversation_id, views::host_api(cx.app()),
                                                    *pane->conversation_id, pane->tool, cx.app()),
                      window, cx);
      // The footer is told its width in pixels, worked out from the pane's share of the grid as
      // last measured: half of a 1000 pixel grid gives 500.
      if (auto footer = wb.render_pane_footer(*pane, r.w * wb.grid_bounds_->w, window, cx))
        container = std::move(container).child(std::move(*footer));
      // Added after the cell and the footer so that it lies over both and the whole pane accepts
      // the drop.
      if (dragging) container = std::move(container).child(drop_zone(tab, *pane));
      grid = std::move(grid).child(
          std::move(container)
              .on_hover(cx.listener([pane_id = pane->id](Workbench& w, const bool& inside, ui::Window&,
                                                         WorkbenchContext& c) {
                // The leaving handler clears the hover only if it still belongs to this pane. When
                // the pointer goes from A to B and B's entering is reported first, A's leaving
                // must not take the hover away from B.
                if (inside && w.hovered_pane_ != pane_id) {
                  w.hovered_pane_ = pane_id;
                  c.notify();
                } else if (!inside && w.hovered_pane_ == pane_id) {
                  w.hovered_pane_.reset();
                  c.notify();
                }
              }))
              .on_mouse_down(ui::MouseButton::Left,
                             cx.listener([tab_id = tab.id, pane_id = pane->id](Workbench& w, const ui::MouseDownEvent&,
                                                                               ui::Window&, WorkbenchContext& c) {
                               // A press anywhere in the pane makes it active, and a press in the
                               // pane that is active already changes nothing. The buttons in the
                               // pane's controls stop the press before it gets here.
                               if (w.active_pane_ != pane_id) w.open_tab(tab_id, pane_id, c);
                             })));
    }
    // The dividers come after all the panes so that their strips lie on top and can be grabbed at
    // the panes' edges.
    for (const auto& s : geometry.splits) grid = std::move(grid).child(divider(s));
    // Cells are kept for the tab on screen. After a switch to another tab, or when a pane has been
    // closed, the cells that have no pane here are dropped, and pane_cell makes new ones when
    // those panes are shown again.
    std::erase_if(wb.pane_cells_, [&](const auto& entry) { return find_pane(tab, entry.first) == nullptr; });
    keep_shown_terminals(tab);
    // The release is listened for both on the grid and outside it, since a divider drag can end
    // anywhere in the window. Without the outside handler a release beyond the grid would leave
    // the divider following the pointer.
    return ui::div()
        .flex()
        .flex_1()
        .min_w(ui::px(0))
        .min_h(ui::px(0))
        .when(single, [](ui::Div d) { return std::move(d).pt(ui::rems(0.25f)); })
        .child(std::move(grid)
                   .on_mouse_move(cx.listener([](Workbench& w, const ui::MouseMoveEvent& e, ui::Window&,
                                                 WorkbenchContext& c) {
                     // Called for each move over the grid, whether or not a divider is being
                     // dragged.
                     w.drag_split_divider(e, c);
                   }))
                   .on_mouse_up(ui::MouseButton::Left,
                                cx.listener([](Workbench& w, const ui::MouseUpEvent&, ui::Window& win,
                                               WorkbenchContext& c) { w.set_split_ratio(win, c); }))
                   .on_mouse_up_out(ui::MouseButton::Left,
                                    cx.listener([](Workbench& w, const ui::MouseUpEvent&, ui::Window& win,
                                                   WorkbenchContext& c) { w.set_split_ratio(win, c); })));
  }

  // ---- Body and overlays -------------------------------------------------------------------------

  ui::AnyElement empty_state() {
    using Body = void (Workbench::*)(const ui::ClickEvent&, ui::Window&, WorkbenchContext&);
    // Each button is given a member function, which the listener calls on the workbench when it is
    // clicked. A further action thus needs one more entry in the list and a method with this
    // signature.
    auto button = [&](std::string id, std::string_view icon, std::string label, ui::ButtonStyle style,
                      Body body) {
      return ui::AnyElement(ui::render_button(cx.app(), std::move(id), icon, std::move(label), style)
                                .on_click(cx.listener([body](Workbench& w, const ui::ClickEvent& e, ui::Window& win,
                                                             WorkbenchContext& c2) { (w.*body)(e, win, c2); })));
    };
    std::vector<ui::AnyElement> actions;
    actions.push_back(button("empty-agent", "plus", "New agent", ui::ButtonStyle::Accent,
                             &Workbench::on_empty_new_agent_click));
    actions.push_back(button("empty-terminal", "terminal", "New terminal", ui::ButtonStyle::Control,
                             &Workbench::on_empty_new_terminal_click));
    return ui::div()
        .id("workbench-empty")
        .flex_1()
        .min_w(ui::px(0))
        .min_h(ui::px(0))
        .child(ui::render_empty_state(
            cx.app(), "space", "Nothing open in " + wb.space_.name,
            {"A tab holds an agent, a terminal or a file; split it to keep several side by side."},
            std::move(actions)));
  }

  // The cases are tried in a fixed order: the canvas, the grid of the active tab, a failed
  // listing, a listing still under way, a tab that is still expected, and last the empty state.
  // Saying that nothing is open is therefore left for when none of the others applies.
  ui::AnyElement body(const TabSummary* tab) {
    // Behind the canvas, or with no tab on screen, no pane's terminal is shown: the pool may let
    // them go beyond its bound.
    if ((wb.canvas_ || !tab) && !wb.shown_terminal_keys_.empty()) {
      // Cleared once, so the frames that follow do not queue the release again. The empty set also
      // makes keep_shown_terminals see a change when the grid comes back, and the terminals are
      // then marked as shown anew.
      wb.shown_terminal_keys_.clear();
      cx.app().defer([pool = views::terminal::pool_for(window, cx.app())](ui::App& app) { state::terminal_pool::keep_only(*pool, {}, app); });
    }
    if (wb.canvas_) {
      // The canvas stays in the tree in all three cases below, under a line that says the tabs are
      // loading, under a failure with a way to retry, or by itself. It needs no tabs in order to
      // be drawn.
      auto canvas = ui::div().id("workbench-canvas").flex_1().min_w(ui::px(0)).min_h(ui::px(0)).flex().child(
          ui::AnyElement(ui::AnyView(*wb.canvas_)));
      // Until the host lists the tabs the canvas has no cards to show: it says they are coming.
      if (!wb.tabs_answered_ || wb.tabs_retrying_)
        return ui::div()
            .flex_1()
            .min_w(ui::px(0))
            .min_h(ui::px(0))
            .flex_col()
            .child(ui::div()
                       .id("canvas-tabs-loading")
                       .flex_none()
                       .px(look.px(16))
                       .py(look.px(8))
                       .text_size(look.px(12))
                       .text_color(hsla(look.c().fg_faint()))
                       .child(ui::text("Loading the tabs\u2026")))
            .child(std::move(canvas));
      if (!wb.tab_list_error_) return canvas;
      return ui::div()
          .flex_1()
          .min_w(ui::px(0))
          .min_h(ui::px(0))
          .flex_col()
          .child(ui::render_load_failed(cx.app(), "the tabs", api::load_failure_reason(*wb.tab_list_error_),
                                            cx.listener([](Workbench& w, const ui::ClickEvent&, ui::Window&,
                                                           WorkbenchContext& c2) { w.retry_tab_list(c2); }),
                                            "canvas-tab-list"))
          .child(std::move(canvas));
    }
    if (tab) return render_pane_grid(*tab);
    auto centred = [](std::string id) {
      return ui::div().id(std::move(id)).flex_1().min_w(ui::px(0)).min_h(ui::px(0)).flex().items_center().justify_center();
    };
    // During a retry the old error may still be stored. It is passed over then, and the loading
    // state is shown instead of a failure that is already being dealt with.
    if (wb.tab_list_error_ && !wb.tabs_retrying_) {
      std::vector<ui::AnyElement> retry;
      retry.push_back(ui::AnyElement(
          ui::render_button(cx.app(), "tab-list-retry", std::nullopt, "Retry", ui::ButtonStyle::Control)
              .on_click(cx.listener([](Workbench& w, const ui::ClickEvent&, ui::Window&, WorkbenchContext& c2) {
                w.retry_tab_list(c2);
              }))));
      return centred("tab-list-error")
          .child(ui::render_empty_state(cx.app(), "space", "Could not load the tabs",
                                            {api::load_failure_text(*wb.tab_list_error_)},
                                            std::move(retry)));
    }
    // Until the host lists the tabs, the space is said to be coming, not shown as one without tabs.
    if (!wb.tabs_answered_ || wb.tabs_retrying_)
      return centred("workbench-loading")
          .child(ui::render_empty_state(cx.app(), "space", "Loading the tabs\u2026", {}, {}));
    // A tab that is still expected is waited for with a blank body, so that the empty state and
    // its buttons do not flash up just before the tab appears.
    if (wb.target_pending()) return ui::div().id("workbench-loading").flex_1();
    return empty_state();
  }
};

// Gives the view that draws a pane, reusing the one from earlier frames. An unchanged pane costs a
// comparison and no drawing, because the grid wraps the view in ui::cached; a changed one is drawn
// again in the same view.
ui::AnyView Workbench::pane_cell(const PaneSummary& pane, const PaneCellState& state, ui::Window& window,
                                 WorkbenchContext& cx) {
  auto found = pane_cells_.find(pane.id);
  if (found == pane_cells_.end()) {
    auto view = ui::AnyView(cx.app().new_view<PaneCellView>(
        [&](auto&) { return PaneCellView(cx.weak_view(), pane, state); }));
    // The pane and the state are stored next to the view, as copies, so that the next frame has
    // something to compare with. The entry is removed by render_pane_grid once the pane is no
    // longer in the tab on screen.
    pane_cells_.emplace(pane.id, PaneCell{pane, state, view});
    return view;
  }
  PaneCell& cell = found->second;
  if (cell.state == state && cell.pane == pane) return cell.view;
  // The same view renders the changed pane, so that what the pointer holds in it (a press, a
  // drag) carries over; it is not yet drawn in this frame, so no further frame is asked for.
  cell.pane = pane;
  // Both stored copies are brought up to date along with the view itself. If they were left
  // behind, the comparison above would fail in each later frame and the cell would be redrawn for
  // nothing.
  cell.state = state;
  if (auto typed = cell.view.downcast<PaneCellView>())
    typed->update(cx.app(), [&](PaneCellView& v, auto&) { v.show(pane, state); });
  // Marks the cell as changed, so that the cached element renders it instead of reusing its last
  // picture.
  window.notify_view(cell.view.id());
  return cell.view;
}

// The cluster at a pane's right end: the held-message badge, then the split and close buttons.
ui::AnyElement Workbench::render_pane_controls(const TabSummary& tab, const PaneSummary& pane,
                                               const std::optional<records::InboxEntry>& entry, bool show_controls,
                                               bool show_close, const std::string& group, ui::Window& window,
                                               WorkbenchContext& cx) {
  Render r{*this, window, cx, Look(cx.app())};
  auto cluster = ui::div().flex_row().items_center().flex_none().gap(r.look.px(4));
  if (entry) cluster = std::move(cluster).child(r.waiting_badge(pane, *entry));
  // Leaves with the badge alone, or with nothing, when there are no buttons to add: either the
  // pane is neither hovered nor holding messages, or it is a preview, which cannot be split, in a
  // place that offers no close button.
  if ((!show_controls && !entry) || (tab.preview && !show_close)) return cluster;
  // With held messages the buttons stay in sight; otherwise they show while the pane is hovered.
  // A press on these buttons does not make their pane the active one first: activating it can
  // move the layout (the agent's details column leaves with the agent's focus), and the
  // release would then land beside the button and the click be lost.
  auto controls = ui::div().flex_row().items_center().flex_none().on_mouse_down(
      ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); });
  // Without a badge the buttons start out transparent and appear with the hover of the pane's
  // group, the same group name that the container in the grid carries.
  if (!entry) controls = ui::reveal_on_group_hover(std::move(controls).opacity(0), group);
  if (!tab.preview) {
    // The icon's name also serves as the start of the button's id, so pane "p3" gets
    // "split-right-p3" and "split-down-p3". The tooltip uses the same key.
    for (auto [dir, icon] : {std::pair{records::SplitDirection::Right, "split-right"},
                             std::pair{records::SplitDirection::Down, "split-down"}}) {
      const std::string id = std::string(icon) + "-" + pane.id;
      controls = std::move(controls).child(tipped(
          icon_button(r.look, id, icon, 20, 12)
              .on_click(cx.listener([tab, pane, dir](Workbench& w, const ui::ClickEvent& e, ui::Window& win,
                                                     WorkbenchContext& c) {
                if (dir == records::SplitDirection::Right) w.on_split_right_click(tab, pane, e, win, c);
                else w.on_split_down_click(tab, pane, e, win, c);
              })),
          id, dir == records::SplitDirection::Right ? "Split right" : "Split down"));
    }
  }
  // Offered in a pane's header. The floating controls of a lone pane leave it out, as its tab's
  // chip has a close button of its own.
  if (show_close)
    controls = std::move(controls).child(tipped(
        icon_button(r.look, "close-pane-" + pane.id, "close", 20, 12)
            .on_click(cx.listener([tab, pane](Workbench& w, const ui::ClickEvent& e, ui::Window& win,
                                              WorkbenchContext& c) { w.on_close_pane_click(tab, pane, e, win, c); })),
        "close-pane-" + pane.id, "Close pane"));
  // Beside a badge the buttons' room is kept while they are hidden, so that the badge does not
  // slide away from a pointer coming to it and leave a split button under it.
  if (!show_controls) controls = std::move(controls).invisible();
  return std::move(cluster).child(std::move(controls));
}

std::vector<ui::AnyElement> render_tab_items(Workbench& wb, const std::vector<records::TabSummary>& tabs, std::size_t base,
                                             ui::Window& window, WorkbenchContext& cx) {
  std::vector<ui::AnyElement> items;
  items.reserve(tabs.size());
  // `base` is the place of the first given tab in the whole list. render_tab compares the sum with
  // the stored drop slot, so passing part of the tabs with a wrong base would put the landing mark
  // on the wrong chip.
  for (std::size_t i = 0; i < tabs.size(); ++i) items.push_back(wb.render_tab(tabs[i], base + i, window, cx));
  return items;
}

ui::AnyElement Workbench::render_tab(const TabSummary& tab, std::size_t index, ui::Window& window,
                                     WorkbenchContext& cx) {
  Render r{*this, window, cx, Look(cx.app())};
  Look& look = r.look;
  Workbench& wb = *this;
    const auto& c = look.c();
    const bool active = wb.active_tab_ == tab.id;
    const bool pane_target = wb.pane_drop_tab_ == tab.id;
    const std::string group = "tab-" + tab.id;
    // Glyph: a split, the one pane's tool or file, else a terminal.
    ui::AnyElement glyph;
    const ui::Hsla glyph_color = hsla(active ? c.fg() : c.fg_subtle());
    if (tab.panes.size() >= 2) {
      glyph = ui::make_icon("split-right", look.zoomed(14), glyph_color);
    } else if (tab.panes.size() == 1 && tab.panes[0].tool) {
      glyph = ui::make_agent_tool_logo(cx.app(), *tab.panes[0].tool, look.zoomed(14));
    } else if (tab.panes.size() == 1 && tab.panes[0].file) {
      glyph = views::code_view::make_file_type_icon(cx.app(), tab.panes[0].file->path, look.zoomed(14));
    } else {
      glyph = ui::make_icon("terminal", look.zoomed(14), glyph_color);
    }
    // One tool alone in the tab: its logo tells what its agent is doing.
    const std::optional<std::string> single_tool =
        tab.panes.size() == 1 && tab.panes[0].tool ? tab.panes[0].tool : std::nullopt;
    // The lookup is passed as a function so that the state can be worked out from the
    // conversations this workbench lists. Without a state the glyph stays bare, with no badge.
    if (const auto state = tab_badge_state(tab, [&r](std::string_view id) { return r.conversation(std::string(id)); })) {
      using state::agent_status::AgentRowState;
      // Queued or background waits take the waiting icon; anything else the activity's mark, or
      // the done mark when every agent of the tab has finished unseen.
      ui::AnyElement badge =
          *state == AgentRowState::Queued || *state == AgentRowState::Background
              ? ui::render_agent_status_icon(cx.app(),
                                             *state == AgentRowState::Queued ? records::WaitingKind::Queued
                                                                             : records::WaitingKind::Background,
                                             look.zoomed(9))
              : ui::make_finished_or_status_icon(cx.app(), *tab.activity, *state == AgentRowState::Done,
                                                 look.zoomed(9));
      // The badge is given the colour of the chip it sits on. An inactive chip changes its ground
      // when it is hovered, so the badge gets that second colour too, tied to the chip's group;
      // the active chip has no hover colour and needs none.
      const ui::Hsla backdrop = hsla(active ? c.control_active() : c.panel());
      std::optional<ui::BadgeHover> hover;
      if (!active) hover = ui::BadgeHover{group, hsla(c.hover())};
      glyph = ui::make_icon_with_badge(cx.app(), std::move(glyph), std::move(badge), backdrop, std::move(hover),
                                           1.0f);
    }
    // Wrapped after the badge has been added, so that pointing at the badge opens the same tooltip
    // as pointing at the logo.
    if (single_tool) {
      const auto& only = tab.panes[0];
      glyph = Render::with_status_tooltip(std::move(glyph), "glyph.tab." + tab.id, only.conversation_id, only.activity,
                                  r.status_tooltip(*single_tool, only.conversation_id, only.activity, true));
    }
    const bool by_number = tab.label_source == records::LabelSource::Number;
    auto row = ui::div()
                   .flex_row()
                   .items_center()
                   .min_w(ui::px(0))
                   .py(ui::rems(0.25f))
                   .pr(look.px(by_number ? 18 : 4))
                   .gap(look.px(6))
                   .child(std::move(glyph));
    if (by_number) {
      row = std::move(row).child(ui::div().flex_none().child(ui::text(ui::shown_name(records::TabSummary::make_title_parts(tab).label))));
    } else {
      // A tab with a label of its own may show its number in front of it. The number keeps its
      // full width, while the label beside it is cut with an ellipsis.
      if (tab_shows_number(tab))
        row = std::move(row).child(
            ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(tab.number))));
      row = std::move(row).child(ui::div()
                                     .min_w(ui::px(0))
                                     .truncate()
                                     .when(tab.preview, [](ui::Div d) { return std::move(d).italic(); })
                                     .child(ui::text(ui::shown_name(tab.label))));
    }
    // Any one pane with unsaved changes is enough for the dot, so a split tab shows it for a file
    // that is not in its active pane too.
    if (state::file_drafts::FileDrafts::any_pane_dirty(cx.app(), tab.panes))
      row = std::move(row).child(ui::div()
                                     .id("tab-unsaved-" + tab.id)
                                     .flex_none()
                                     .size(look.px(6))
                                     .rounded_full()
                                     .bg(hsla(c.fg_muted())));
    // Has to match what the chip's ground is when the overlay is seen: the active colour, or the
    // hover colour otherwise, as the overlay appears with the hover. A gradient of 16 units leads
    // into it, so that a long label fades out under the close button instead of ending abruptly.
    const ui::Hsla overlay_bg = hsla(active ? c.control_active() : c.hover());
    auto close_overlay =
        ui::div()
            .id("close-tab-" + tab.id)
            .absolute()
            .top(ui::px(0))
            .bottom(ui::px(0))
            .right(look.px(4))
            .pl(look.px(2))
            .flex_row()
            .items_center()
            .bg(overlay_bg)
            .opacity(0);
    close_overlay =
        ui::reveal_on_group_hover(std::move(close_overlay), group)
            .child(ui::div()
                       .absolute()
                       .top(ui::px(0))
                       .bottom(ui::px(0))
                       .left(look.px(-16))
                       .w(look.px(16))
                       .bg(ui::LinearGradient{90, overlay_bg.alpha(0), 0, overlay_bg, 1}))
            .child(tipped(icon_button(look, "close-tab-button-" + tab.id, "tab-close", 16, 12)
                              .on_mouse_down(ui::MouseButton::Left,
                                             [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                              .on_click(cx.listener([tab_id = tab.id](Workbench& w, const ui::ClickEvent& e,
                                                                      ui::Window& win, WorkbenchContext& c) {
                                // The tab is looked up by id at the click, so the handler acts on
                                // the record as it is then, and a tab that has already gone is
                                // ignored.
                                Render::with_tab(w, tab_id, [&](const TabSummary& t) { w.on_tab_close_click(t, e, win, c); });
                              })),
                          "close-tab-button-" + tab.id, "Close tab"));
    auto box = ui::div()
                   .id("tab." + tab.id)
                   .group(group)
                   .relative()
                   .flex_row()
                   .items_center()
                   .flex_none()
                   .h(look.px(28))
                   .max_w(look.px(224))
                   .rounded(look.px(6))
                   .pl(look.px(10))
                   .pr(look.px(6))
                   .text_size(look.px(12))
                   .font_medium()
                   .cursor_pointer()
                   .text_color(hsla(active ? c.fg() : c.fg_subtle()));
    // The active chip keeps its fill and gets no hover style. A chip under a dragged pane gets
    // none either: the pointer is on it, and the hover colours would cover the accent tint set
    // below.
    if (active) {
      box = std::move(box).bg(hsla(c.control_active()));
    } else if (!pane_target) {
      box = std::move(box).hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg_muted())));
    }
    // A pane dragged over the tab tints it with the accent, over the hover style (the pointer is on it).
    if (pane_target) box = std::move(box).bg(hsla(c.accent()).scale_alpha(0.18f)).text_color(hsla(c.fg()));
    // Where a dragged tab would land, drawn as a bar before or after the chip, or the chip tinted
    // when the tab would be dropped onto it.
    if (wb.tab_drop_) {
      // With three tabs, slot 1 is drawn before the chip with index 1. Slot 3 has no chip to stand
      // before, so it is drawn after the chip with index 2. Each gap is thus marked on one chip
      // and not on both of its neighbours.
      const auto& slot = *wb.tab_drop_;
      const bool between = slot.kind == TabDropSlot::Kind::Between;
      const bool before = between && slot.index == index;
      const bool after = between && slot.index == wb.tabs_.size() && index + 1 == wb.tabs_.size();
      const bool onto = slot.kind == TabDropSlot::Kind::Onto && slot.index == index;
      if (before || after) box = ui::mark_drop_target(cx.app(), std::move(box), before ? ui::DropMark::Before : ui::DropMark::After);
      if (onto) box = ui::mark_drop_target(cx.app(), std::move(box), ui::DropMark::Inside);
    }
    // The drag carries the active pane when the tab is the active one, and no pane otherwise,
    // since `active_pane_` belongs to the active tab. The label is what the ghost under the
    // pointer shows.
    TabDrag drag{tab.id, wb.space_.id, active ? wb.active_pane_ : std::nullopt, tab.label};
    auto boxes = wb.tab_boxes_;
    box = std::move(box)
        .child(std::move(row))
        .child(std::move(close_overlay))
        .child(ui::canvas([boxes, id = tab.id](ui::Bounds b, ui::Window&, ui::App&) {
                 // Appended at paint time to the list that tab_bar has emptied, so after a frame
                 // it holds the boxes of the chips painted in it.
                 boxes->emplace_back(id, b);
               })
                   .absolute()
                   .inset(ui::px(0)))
        .on_click(cx.listener([tab_id = tab.id](Workbench& w, const ui::ClickEvent& e, ui::Window& win,
                                                WorkbenchContext& c) {
          Render::with_tab(w, tab_id, [&](const TabSummary& t) { w.on_tab_click(t, e, win, c); });
        }))
        .on_mouse_down(ui::MouseButton::Middle,
                       cx.listener([tab_id = tab.id](Workbench& w, const ui::MouseDownEvent&, ui::Window& win,
                                                     WorkbenchContext& c) {
                         Render::with_tab(w, tab_id, [&](const TabSummary& t) { w.close_tab_with_confirm(t, win, c); });
                       }))
        .on_mouse_down(ui::MouseButton::Right,
                       cx.listener([tab_id = tab.id](Workbench& w, const ui::MouseDownEvent& e, ui::Window& win,
                                                     WorkbenchContext& c) {
                         win.stop_propagation();
                         Render::with_tab(w, tab_id, [&](const TabSummary& t) {
                           // The menu's entries are made from the tab as it is at the press, and
                           // they get a weak view of the workbench, because they are used after
                           // this handler has returned.
                           w.open_context_menu_at(e.position, w.tab_menu_entries(t, c.weak_view()), win, c);
                         });
                       }))
        .on_drag<TabDrag>(std::move(drag), ghost_of<TabDrag>())
        .on_drag_move<DraggedPane>(cx.listener([tab_id = tab.id](Workbench& w, const ui::DragMoveEvent<DraggedPane>& e,
                                                                 ui::Window&, WorkbenchContext& c) {
          const auto* from = find_tab(w.tabs_, e.drag().tab_id);
          const auto* self = find_tab(w.tabs_, tab_id);
          const bool inside = point_in_zone(e.position.x, e.position.y,
                                            Rect{e.bounds.left(), e.bounds.top(), e.bounds.size.width,
                                                 e.bounds.size.height})
                                  .has_value();
          // The pane can be dropped here if it comes from another tab and neither tab is a
          // preview. The pane's own tab is left out, so a drop on that chip falls through to the
          // bar's handler.
          const bool candidate = inside && e.drag().tab_id != tab_id && from && !from->preview && self && !self->preview;
          if (candidate && w.pane_drop_tab_ != tab_id) {
            w.pane_drop_tab_ = tab_id;
            c.notify();
          } else if (!candidate && w.pane_drop_tab_ == tab_id) {
            // Clears the mark only when it is this chip's own. All the chips share the one value,
            // so a chip that the pointer has left must not remove the mark of the chip it has
            // moved on to.
            w.pane_drop_tab_.reset();
            c.notify();
          }
        }))
        .on_drop<DraggedPane>(cx.listener([tab_id = tab.id](Workbench& w, const DraggedPane& pane, ui::Window& win,
                                                            WorkbenchContext& c) {
          auto target = std::exchange(w.pane_drop_tab_, std::nullopt);
          // With no mark on this chip the event goes on to the tab bar's own drop handler, which
          // makes the pane a tab of its own when the pointer is over the strip.
          if (target != tab_id) return;
          win.stop_propagation();
          // The bar's drop handler would detach the pane if it saw this flag with no chip marked,
          // and the mark has just been cleared above. Resetting the flag and stopping the event
          // both keep the pane from being moved a second time.
          w.pane_over_tab_strip_ = false;
          w.move_pane_to_tab(pane.tab_id, pane.pane_id, tab_id, win, c);
        }));
    // What the tab holds, pane by pane; its close button and glyph name themselves instead.
    return ui::AnyElement(
        ui::set_text_tooltip(std::move(box), "tab." + tab.id, tab_tooltip_text(tab, wb.space_.path)));
}

ui::AnyElement Workbench::render_pane_cell(const PaneSummary& pane, const PaneCellState& state, ui::Window& window,
                                           WorkbenchContext& cx) {
  // The cell's state holds the tab's id and not the tab, so the cell is drawn with the tab's
  // current record. A tab that has been closed since the cell was made gives an empty box.
  const TabSummary* tab = find_tab(tabs_, state.tab_id);
  if (!tab) return ui::div();
  return Render{*this, window, cx, Look(cx.app())}.pane_cell(*tab, pane, state);
}

void Workbench::on_toggle_details_click(const ui::ClickEvent&, ui::Window&, WorkbenchContext& cx) { toggle_details(cx); }

template <typename ResizeAction>
void Workbench::on_resize_action(const ResizeAction&, ui::Window& window, WorkbenchContext& cx) {
  // (vertical, towards the far side): up and down move the divider of a vertical split.
  constexpr bool vertical = std::is_same_v<ResizeAction, ResizePaneUp> || std::is_same_v<ResizeAction, ResizePaneDown>;
  // The four actions come down to two values: up is (1, false), down is (1, true), left is (0,
  // false) and right is (0, true), with the axis first.
  constexpr bool far = std::is_same_v<ResizeAction, ResizePaneDown> || std::is_same_v<ResizeAction, ResizePaneRight>;
  // Left is the one action for which both values are false, just as they would be for an unrelated
  // type. Naming it here makes the compiler refuse any other type instead of treating it as a move
  // to the left.
  static_assert(vertical || far || std::is_same_v<ResizeAction, ResizePaneLeft>, "one of the four resize actions");
  nudge_split_ratio(vertical ? 1 : 0, far, window, cx);
}

void Workbench::on_split_right_click(const TabSummary& tab, const PaneSummary& pane, const ui::ClickEvent&,
                                     ui::Window& window, WorkbenchContext& cx) {
  // The pane under the button does not take the click as well.
  window.stop_propagation();
  split_pane(tab, pane, records::SplitDirection::Right, PaneLaunch::Shell, window, cx);
}

void Workbench::on_split_down_click(const TabSummary& tab, const PaneSummary& pane, const ui::ClickEvent&,
                                    ui::Window& window, WorkbenchContext& cx) {
  window.stop_propagation();
  split_pane(tab, pane, records::SplitDirection::Down, PaneLaunch::Shell, window, cx);
}

void Workbench::on_close_pane_click(const TabSummary& tab, const PaneSummary& pane, const ui::ClickEvent&,
                                    ui::Window& window, WorkbenchContext& cx) {
  window.stop_propagation();
  close_pane_with_confirm(tab, pane, window, cx);
}

void Workbench::on_held_messages_click(const std::string& pane_id, const records::InboxEntry& entry, float zoom,
                                       const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx) {
  window.stop_propagation();
  // Worked out before the test below because the dismissal is asked for by the same place where
  // the menu would open. The release point of the click is passed along with the pane's id.
  const ui::Point at = views::inbox_badge::anchored_popover_origin(pane_id, event.up.position, zoom);
  // A click while its menu is open closes it rather than opening it again.
  if (views::menu::consume_recent_dismissal(cx.app(), at)) return;
  auto opened =
      views::menu::open_popup_menu(at, 300 * zoom, views::inbox_badge::held_menu_entries(cx.app(), entry),
                                   window, cx, &Workbench::clear_open_menu);
  // The menu hangs from its top right corner, so its width of 300 units at the current zoom
  // extends to the left of the given point. This has to be done before show_menu, which takes the
  // menu over.
  views::menu::anchor_menu(opened, ui::Corner::TopRight, cx.app());
  show_menu(std::move(opened), cx);
}

ui::AnyElement Workbench::render(ui::Window& window, WorkbenchContext& cx) { return render_workbench_tab(*this, window, cx); }

ui::AnyElement render_workbench_tab(Workbench& wb, ui::Window& window, WorkbenchContext& cx) {
  Render r{wb, window, cx, Look(cx.app())};
  // The flag is a request for one frame, cleared as it is read. It is handled before the tab and
  // pane are looked up below, so the pointers are taken from the state that this step leaves
  // behind.
  if (std::exchange(wb.pane_focus_after_menu_, false)) wb.pane_focus_after_menu(window, cx);
  // The workbench does not own the pool. It is fetched again for this window when the one it knew
  // has gone, before any of the drawing below.
  if (wb.terminal_pool_.expired()) wb.terminal_pool_ = views::terminal::pool_for(window, cx.app());
  // A drag that ended outside every drop handler leaves nothing behind.
  if (!window.has_active_drag()) {
    // These marks are cleared before the header, the tab bar and the grid are built, as the latter
    // two draw their highlights from them. Clearing them later would show an old mark for one more
    // frame.
    wb.tab_drop_.reset();
    wb.pane_drop_target_.reset();
    wb.pane_drop_tab_.reset();
    wb.pane_over_tab_strip_ = false;
  }
  // Both pointers go into the workbench's list and are good for this call alone. A pane is looked
  // for in the active tab and nowhere else, so an active pane id that belongs to another tab gives
  // null.
  const TabSummary* tab = wb.active_tab_ ? find_tab(wb.tabs_, *wb.active_tab_) : nullptr;
  const PaneSummary* pane = tab && wb.active_pane_ ? find_pane(*tab, *wb.active_pane_) : nullptr;
  // Remembers the last active pane that holds something other than a file. When the user goes on
  // to a file pane the earlier one stays remembered, because nothing is written in that case.
  if (pane && !pane->file) wb.subject_pane_ = pane->id;
  // The canvas shows no file pane: their views are let go until the grid is back.
  wb.sync_file_views(wb.canvas_ ? nullptr : tab, cx);
  r.mark_finished_seen(tab);
  const auto& c = r.look.c();
  // The order of the children is the order on screen: header, tab bar, then a row with the body
  // and, when it is visible, the details column. The handlers for resizing sit on this root so
  // that they cover the whole workbench.
  auto root =
      ui::div()
          .id("workbench")
          .key_context("Workbench")
          .relative()
          .size_full()
          .min_w(ui::px(0))
          .min_h(ui::px(0))
          .flex_col()
          .bg(hsla(c.panel()))
          .text_color(hsla(c.fg()))
          .child(r.header(tab, pane))
          .child(r.tab_bar())
          .child(ui::div()
                     .id("workbench-main")
                     .flex_row()
                     .flex_1()
                     .min_w(ui::px(0))
                     .min_h(ui::px(0))
                     .child(r.body(tab))
                     .when(wb.details_panel_visible(cx.app()),
                           [&](ui::Div d) { return std::move(d).child(r.details_column()); }))
          // The pointer's distance from the right edge is the width it asks for; letting
          // go keeps the width.
          .on_drag_move<DetailsResizeDrag>(
              cx.listener([](Workbench& w, const ui::DragMoveEvent<DetailsResizeDrag>& e, ui::Window&,
                             WorkbenchContext& c2) {
                // The bounds are those of the root, as the handler is attached there, so the
                // distance is measured from the workbench's right edge and not from the column's
                // own.
                resize_side_panel(w, e.bounds, e.position.x, c2);
              }))
          .on_drop<DetailsResizeDrag>(cx.listener([](Workbench& w, const DetailsResizeDrag&, ui::Window&,
                                                     WorkbenchContext& c2) {
            // The default width is reported as no value, so that it can be told apart from a width
            // the user has chosen. It is sent once, when the handle is let go, and not during the
            // drag.
            c2.emit(WorkbenchEvent{workbench_event::DetailsResized{
                w.details_width_ != kDetailsDefaultWidth ? std::optional(w.details_width_) : std::nullopt}});
          }))
          .on_action<ResizePaneLeft>(cx.listener(&Workbench::on_resize_action<ResizePaneLeft>))
          .on_action<ResizePaneRight>(cx.listener(&Workbench::on_resize_action<ResizePaneRight>))
          .on_action<ResizePaneUp>(cx.listener(&Workbench::on_resize_action<ResizePaneUp>))
          .on_action<ResizePaneDown>(cx.listener(&Workbench::on_resize_action<ResizePaneDown>));
  // The open menu is added as the last child so that it is drawn over the header, the tabs and the
  // panes.
  if (wb.open_menu_.has_value())
    root = std::move(root).child(views::ui::render_open_menu(cx.app(), wb.open_menu_));
  return root;
}

}  // namespace views::workbench
