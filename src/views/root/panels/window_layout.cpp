// The main window's layout: the sidebar column, the page card with its two toggles, the context
// column, the resize handles and what follows the columns; the drags and presses the whole window
// handles (its actions are in window_actions.cpp).
#include <cstdio>

#include "state/layout.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/blocks/chrome.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/app_tabs/strip.hpp"
#include "views/common/app/resize_handle.hpp"
#include "views/context/window_panels.hpp"
#include "views/frame_timing.hpp"
#include "views/root/app/column_fit.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

namespace {

using namespace views::app;

struct SidebarResizeDrag {};
struct ContextResizeDrag {};
// Nothing follows the pointer while a column is resized.
struct NoGhost {
  ui::AnyElement render(ui::Window&, ui::Context<NoGhost>&) { return ui::div(); }
};

constexpr float kMinPanel = 264, kMaxPanel = 560, kCollapseBelow = 200;
// The least the page card keeps between the side columns, and the least a workbench keeps for its
// panes beside its agent details (pixels at 100 % zoom): below these the columns give way.
constexpr float kCardLeast = 400, kPanesLeast = 360;
// The least width of one pane of a tab, as a divider drag keeps it.
constexpr float kPaneLeast = 160;

// The pages whose render reads only what notifies them (or the clock, on a timer of their own):
// the window may show their last render again until they change.
bool keeps_page_between_frames(PageKind kind) {
  return kind == ActivePage::Home || kind == ActivePage::Issues || kind == ActivePage::Pipeline;
}

}  // namespace

void VasdelApp::write_back_sidebar_layout() {
  const auto width = state::layout::stored_panel_width(sidebar_width_);
  if (layout_.sidebar_width == width && layout_.sidebar_collapsed == sidebar_collapsed_) return;
  layout_.sidebar_width = width;
  layout_.sidebar_collapsed = sidebar_collapsed_;
  (void)layout_.save(layout_path_);
}

void VasdelApp::write_back_context_layout() {
  const auto width = state::layout::stored_panel_width(context_width_);
  if (layout_.context_width == width && layout_.context_open == context_open_) return;
  layout_.context_width = width;
  layout_.context_open = context_open_;
  (void)layout_.save(layout_path_);
}

void VasdelApp::set_context_open(bool open, ui::Context<VasdelApp>& cx) {
  context_open_ = open;
  // The panel is told at once, so that an opened one starts fetching before the next frame.
  if (context_panel_.read(cx.app()).is_open() != open)
    context_panel_.update(cx.app(), [open](context::ContextPanel& p, ui::Context<context::ContextPanel>& pcx) {
      p.set_open(open, pcx);
    });
  write_back_context_layout();
  cx.notify();
}

void VasdelApp::show_sidebar(bool show, ui::Context<VasdelApp>& cx) {
  // Shown again, the sidebar is the column the user asked for last: in a narrow window the
  // context column gives way to it.
  if (show) context_first_ = false;
  sidebar_collapsed_ = !show;
  write_back_sidebar_layout();
  cx.notify();
}

void VasdelApp::show_context(bool show, ui::Context<VasdelApp>& cx) {
  // A context column that gave way to the sidebar is still open: asked for, it takes its room back.
  if (show) context_first_ = true;
  set_context_open(show, cx);
}

void VasdelApp::sync_context_panel(ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  std::optional<context::FocusedAgentContext> focus;
  if (const auto workbench = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt) {
    focus = workbench->read(cx.app()).focused_agent_context();
  }
  context::sync_panels(context_panel_, mirror_context_panel_, std::move(focus), cx.app(),
                       [&sidebar](const std::string& space_id) { return sidebar.find_space_icon_image(space_id); });
  // The page's own details take the context column: a document's details, an issue's properties.
  auto details = pages::editor::details_view_of(page_.view, cx.app());
  if (!details) details = pages::issue::properties_view_of(page_.view, cx.app());
  if (context_panel_.read(cx.app()).page_details() != details)
    context_panel_.update(cx.app(), [&](context::ContextPanel& p, ui::Context<context::ContextPanel>& pcx) {
      p.set_page_details(std::move(details), pcx);
    });
  // The sidebar highlights the tab and pane the workbench's grid shows (none on other pages, nor
  // while the workbench shows its canvas).
  std::optional<std::string> tab, pane;
  if (auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt) {
    const auto& w = wb->read(cx.app());
    if (!w.canvas_mode()) {
      tab = w.active_tab();
      pane = w.active_pane();
    }
  }
  if (sidebar.current_tab_id() != tab || sidebar.current_pane_id() != pane)
    cx.defer([tab, pane](VasdelApp& a, ui::Context<VasdelApp>& acx) {
      a.sidebar_.update(acx.app(), [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) { sb.set_active_tab(tab, pane, scx); });
    });
}

ui::AnyElement VasdelApp::render(ui::Window& window, ui::Context<VasdelApp>& cx) {
  const bool frames = frame_timing_on();
  if (frames) frame_timing() = FrameTiming{core::now(), {}};
  sync_context_panel(cx);
  // The column has something to show: a page's own details (a document's), or a view the focused
  // pane offers (its agent's library, its codebase). Without either, neither the column nor its
  // toggle shows, whatever the stored open flag says.
  const bool page_details = context_panel_.read(cx.app()).page_details().has_value();
  const bool context_has_content =
      page_details || !context::ContextPanel::collect_available_views(context_panel_.read(cx.app()).subject()).empty();
  // A document's details (its outline and links) are opened from its own page too: without the
  // toggle there, a closed column could not be opened while the document is shown.
  const bool context_toggle_visible =
      context_has_content && (page_.kind == ActivePage::Workbench || page_.kind == ActivePage::Issue || page_.kind == ActivePage::Editor ||
                                 context_open_);
  const auto colors = theme::get_or_build_current(cx.app());
  const float z = theme::ui_zoom_factor(cx.app());
  // A narrow window keeps the page readable: the side columns give way to it.
  const float window_width = window.viewport_size().width, half_rem = window.rem_size() / 2;
  // A workbench tab of panes side by side needs room for each of them before the side columns.
  float panes_least = kPanesLeast;
  if (auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt) {
    const auto& w = wb->read(cx.app());
    for (const auto& tab : w.tabs())
      if (w.active_tab() == tab.id) panes_least = std::max(panes_least, kPaneLeast * static_cast<float>(panes_across(tab.layout)));
  }
  const auto fit = fit_side_columns(window_width, std::max(kCardLeast, panes_least) * z + 2 * half_rem, kMinPanel * z,
                                    sidebar_collapsed_ ? std::nullopt : std::optional(sidebar_width_ * z),
                                    context_has_content && context_open_ ? std::optional(context_width_ * z) : std::nullopt,
                                    context_first_);
  const bool context_shown = fit.context.has_value();
  const bool sidebar_shown = fit.sidebar.has_value();
  sidebar_drawn_ = sidebar_shown;
  context_drawn_ = context_shown;
  const float card_width = window_width - fit.sidebar.value_or(half_rem) - fit.context.value_or(half_rem);
  const bool details_shown = hand_details_panel((card_width - panes_least * z) / z, cx);
  context::set_panels_open(context_panel_, mirror_context_panel_, context_shown, details_shown, cx.app());
  ui::context_toggle_visible(cx.app()) = context_toggle_visible;
  window_active_ = window.is_active();

  auto toggle = [&](std::string id, bool right, bool active, std::string tip, auto on_click) {
    auto place = ui::div().absolute().top(ui::px(8 * z));
    place = right ? std::move(place).right(ui::px(8 * z)) : std::move(place).left(ui::px(8 * z));
    return std::move(place).child(
        ui::render_icon_button(cx.app(), id, right ? "sidebar-right" : "sidebar", active, true, std::move(tip))
            .on_click(std::move(on_click)));
  };

  auto card = ui::div()
                  .id("page-card")
                  .relative()
                  .flex_grow(1)
                  .flex_shrink(1)
                  .flex_basis(ui::relative(0))
                  .min_w(ui::px(0))
                  .min_h(ui::px(0))
                  .flex_col()
                  .overflow_hidden()
                  .m(ui::rems(0.5f))
                  .rounded(ui::px(12 * z))
                  .border(1)
                  .border_color(theme::to_ui(colors->panel_line()))
                  .bg(theme::to_ui(colors->panel()))
                  .shadow({ui::BoxShadow{{0, 1}, 3, 0, ui::black().alpha(0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::black().alpha(0.1f)}})
                  // The home, issues and shipping pages are kept between frames: a spinner's
                  // turn, a hover or the sidebar's own changes draw a frame without building
                  // their rows again. Each renders again when it is notified (its lists handed
                  // over, its clock, its fields) or the window refreshes (a theme, a mode, the
                  // focus or a drag that ended).
                  .child(keeps_page_between_frames(page_.kind) ? ui::AnyElement(ui::cached(page_.view))
                                                               : ui::AnyElement(page_.view))
                  .child(toggle("sidebar-toggle", false, sidebar_shown, sidebar_shown ? "Hide sidebar" : "Show sidebar",
                                cx.listener([shown = sidebar_shown](VasdelApp& a, const ui::ClickEvent&, ui::Window&,
                                                                    ui::Context<VasdelApp>& acx) {
                                  a.show_sidebar(!shown, acx);
                                })));
  // The card touches the tab strip and the columns beside it, and keeps half a rem to the window.
  auto strip = render_tab_strip(window, cx);
  // With one app tab the strip is there only while a page is dragged, as a place to drop it: it
  // comes over the top of the page instead of pushing the page down under the pointer, where the
  // drop the user is aiming at would land somewhere else.
  const bool strip_over_page = strip && session_.app_tabs.tabs.size() < 2;
  if (strip && !strip_over_page) card = std::move(card).mt(ui::px(0));
  if (sidebar_shown) card = std::move(card).ml(ui::px(0));
  if (context_shown) card = std::move(card).mr(ui::px(0));
  if (context_toggle_visible) {
    card = std::move(card).child(toggle("context-toggle", true, context_shown, context_shown ? "Hide context" : "Show context",
                                        cx.listener([shown = context_shown](VasdelApp& a, const ui::ClickEvent&, ui::Window&,
                                                                            ui::Context<VasdelApp>& acx) {
                                          a.show_context(!shown, acx);
                                        })));
  }

  auto resize_handle = [&](std::string id, bool sidebar) {
    auto handle = views::app::make_resize_handle(cx.app(), id, sidebar)
                      .on_click(cx.listener([sidebar](VasdelApp& a, const ui::ClickEvent& e, ui::Window&,
                                                      ui::Context<VasdelApp>& acx) {
                        if (e.click_count() != 2) return;
                        if (sidebar) {
                          a.sidebar_width_ = kMinPanel;
                          a.write_back_sidebar_layout();
                        } else {
                          a.context_width_ = kMinPanel;
                          a.write_back_context_layout();
                        }
                        acx.notify();
                      }));
    auto ghost = [](const auto&, ui::Point, ui::Window&, ui::App& app) -> ui::AnyView {
      return ui::AnyView(app.new_view<NoGhost>([](ui::Context<NoGhost>&) { return NoGhost{}; }));
    };
    if (sidebar) return std::move(handle).on_drag(SidebarResizeDrag{}, std::function<ui::AnyView(const SidebarResizeDrag&, ui::Point, ui::Window&, ui::App&)>(ghost));
    return std::move(handle).on_drag(ContextResizeDrag{}, std::function<ui::AnyView(const ContextResizeDrag&, ui::Point, ui::Window&, ui::App&)>(ghost));
  };

  auto root = ui::div()
                  .id("root")
                  .key_context("VasdelWindow")
                  .track_focus(focus_handle_)
                  .relative()
                  .size_full()
                  .flex_row()
                  .bg(theme::to_ui(colors->app()).alpha(1))
                  .font_family("Inter")
                  .text_size(ui::px(13 * z))
                  .text_color(theme::to_ui(colors->fg()));
  root = std::move(root)
             .on_drag_move<SidebarResizeDrag>(cx.listener([](VasdelApp& a, const ui::DragMoveEvent<SidebarResizeDrag>& e,
                                                             ui::Window&, ui::Context<VasdelApp>& acx) {
               const float w = e.position.x / theme::ui_zoom_factor(acx.app());
               const bool collapsed = w < kCollapseBelow;
               const float width = collapsed ? a.sidebar_width_ : std::clamp(w, kMinPanel, kMaxPanel);
               if (collapsed == a.sidebar_collapsed_ && width == a.sidebar_width_) return;
               a.sidebar_collapsed_ = collapsed;
               a.sidebar_width_ = width;
               acx.notify();
             }))
             .on_drag_move<ContextResizeDrag>(cx.listener([](VasdelApp& a, const ui::DragMoveEvent<ContextResizeDrag>& e,
                                                             ui::Window&, ui::Context<VasdelApp>& acx) {
               const float w = (e.bounds.size.width - e.position.x) / theme::ui_zoom_factor(acx.app());
               const bool open = w >= kCollapseBelow;
               const float width = open ? std::clamp(w, kMinPanel, kMaxPanel) : a.context_width_;
               if (open == a.context_open_ && width == a.context_width_) return;
               a.context_open_ = open;
               a.context_width_ = width;
               // The panel hears of the open state as the drag goes: a column dragged open starts
               // fetching its views before the drop.
               if (a.context_panel_.read(acx.app()).is_open() != open)
                 a.context_panel_.update(acx.app(), [open](context::ContextPanel& p, ui::Context<context::ContextPanel>& pcx) {
                   p.set_open(open, pcx);
                 });
               acx.notify();
             }))
             .on_drop<SidebarResizeDrag>(cx.listener([](VasdelApp& a, const SidebarResizeDrag&, ui::Window&,
                                                        ui::Context<VasdelApp>&) { a.write_back_sidebar_layout(); }))
             .on_drop<ContextResizeDrag>(cx.listener([](VasdelApp& a, const ContextResizeDrag&, ui::Window&,
                                                        ui::Context<VasdelApp>&) { a.write_back_context_layout(); }))
             .capture_mouse_down(ui::MouseButton::Back,
                                 cx.listener([](VasdelApp& a, const ui::MouseDownEvent&, ui::Window& w, ui::Context<VasdelApp>& acx) {
                                   w.stop_propagation();
                                   a.navigate_history(true, w, acx);
                                 }))
             .capture_mouse_down(ui::MouseButton::Forward,
                                 cx.listener([](VasdelApp& a, const ui::MouseDownEvent&, ui::Window& w, ui::Context<VasdelApp>& acx) {
                                   w.stop_propagation();
                                   a.navigate_history(false, w, acx);
                                 }))
             // A click means the user went on elsewhere: no key waits for the new document's title
             // any more (the host may have refused to make it).
             .capture_mouse_down(ui::MouseButton::Left,
                                 cx.listener([](VasdelApp& a, const ui::MouseDownEvent&, ui::Window&,
                                                ui::Context<VasdelApp>&) { a.stop_holding_keys(); }))
             .capture_key_down(cx.listener([](VasdelApp& a, const ui::KeyDownEvent& e, ui::Window& w,
                                              ui::Context<VasdelApp>& acx) {
               // Keys typed while a new document opens wait for its title.
               if (a.hold_key(e.keystroke)) {
                 w.stop_propagation();
                 return;
               }
               if (e.keystroke.key != "escape") return;
               // The sidebar's row preview goes with Escape wherever the focus is; the key goes on.
               a.sidebar_.update(acx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.dismiss_hover_card(scx); });
               if (!w.has_active_drag()) return;
               w.cancel_drag();
               w.refresh();
               a.end_page_drag(acx);
               w.stop_propagation();
             }))
             // A page dragged anywhere brings up the tab strip to drop it on; letting go anywhere
             // puts it away once any drop has run.
             .on_drag_move<menu::PageDrag>(cx.listener([](VasdelApp& a, const ui::DragMoveEvent<menu::PageDrag>& e,
                                                          ui::Window&, ui::Context<VasdelApp>& acx) {
               if (app_tabs::dragged_page(e.drag())) a.note_page_drag(acx);
             }))
             .on_drag_move<pages::issues::IssueDrag>(cx.listener([](VasdelApp& a,
                                                                    const ui::DragMoveEvent<pages::issues::IssueDrag>& e,
                                                                    ui::Window&, ui::Context<VasdelApp>& acx) {
               if (app_tabs::dragged_page(e.drag())) a.note_page_drag(acx);
             }))
             .on_drag_move<workbench::TabDrag>(cx.listener([](VasdelApp& a, const ui::DragMoveEvent<workbench::TabDrag>& e,
                                                              ui::Window&, ui::Context<VasdelApp>& acx) {
               if (app_tabs::dragged_page(e.drag())) a.note_workbench_tab_drag(e.position, acx);
             }))
             .on_drag_move<sidebar::SidebarDrag>(cx.listener([](VasdelApp& a, const ui::DragMoveEvent<sidebar::SidebarDrag>& e,
                                                           ui::Window&, ui::Context<VasdelApp>& acx) {
               if (app_tabs::dragged_page(e.drag())) a.note_page_drag(acx);
             }))
             .on_drag_move<sidebar::TabPaneRef>(cx.listener([](VasdelApp& a, const ui::DragMoveEvent<sidebar::TabPaneRef>&,
                                                          ui::Window&, ui::Context<VasdelApp>& acx) { a.note_page_drag(acx); }))
             .capture_mouse_up(ui::MouseButton::Left,
                               cx.listener([](VasdelApp& a, const ui::MouseUpEvent&, ui::Window&, ui::Context<VasdelApp>& acx) {
                                 if (!a.new_tab_pending_ && !a.new_tab_index_) return;
                                 acx.defer([](VasdelApp& d, ui::Context<VasdelApp>& dcx) { d.end_page_drag(dcx); });
                               }));
  root = with_window_actions(std::move(root), cx);

  // The first start's guide covers the whole window from its first frame: the columns behind it
  // are first laid out for the frame after, so that the first one on the screen waits for the
  // guide alone.
  if (onboarding_ && window.frame_count() == 0) {
    window.on_frame_presented([weak = cx.weak_view()](ui::Window&, ui::App& app) {
      (void)weak.update(app, [](VasdelApp&, ui::Context<VasdelApp>& acx) { acx.notify(); });
    });
    return with_overlays(std::move(root), frames, cx);
  }
  if (sidebar_shown) {
    root = std::move(root).child(ui::div()
                                     .id("sidebar-column")
                                     .relative()
                                     .w(ui::px(*fit.sidebar))
                                     .h_full()
                                     .flex_none()
                                     // Cached: hovers, terminal output and page changes repaint without
                                     // rendering the sidebar's rows again; it renders when it changes.
                                     .child(ui::cached(sidebar_))
                                     .child(resize_handle("sidebar-resize", true)));
  }
  root = std::move(root).child(ui::div()
                                   .id("main-column")
                                   .flex_grow(1)
                                   .flex_shrink(1)
                                   .flex_basis(ui::relative(0))
                                   .min_w(ui::px(0))
                                   .min_h(ui::px(0))
                                   .flex_col()
                                   .relative()
                                   .child(strip_over_page ? ui::AnyElement() : std::move(strip).value_or(ui::AnyElement()))
                                   .child(std::move(card))
                                   .child(strip_over_page ? ui::AnyElement(ui::div()
                                                                               .id("app-tabs-over-page")
                                                                               .absolute()
                                                                               .top(ui::px(0))
                                                                               .left(ui::px(0))
                                                                               .right(ui::px(0))
                                                                               .bg(theme::to_ui(colors->app()).alpha(1))
                                                                               .child(std::move(*strip)))
                                                          : ui::AnyElement()));
  if (context_shown)
    root = std::move(root).child(
        context::render_panels_column(context_panel_, *fit.context, resize_handle("context-resize", false), window,
                                      cx.app()));
  return with_overlays(std::move(root), frames, cx);
}

ui::Div VasdelApp::with_overlays(ui::Div root, bool frames, ui::Context<VasdelApp>& cx) {
  root = std::move(root).child(ui::AnyView(notices_));
  root = std::move(root).child(ui::AnyView(reconnecting_));
  if (palette_) root = std::move(root).child(ui::AnyView(*palette_));
  if (onboarding_) root = std::move(root).child(ui::AnyView(*onboarding_));
  if (timing_start_) {
    const bool data = sidebar_has_data(cx.app());
    root = std::move(root).child(
        ui::canvas([start = *timing_start_, weak = cx.weak_view(), data](ui::Bounds, ui::Window& w, ui::App&) {
          // Timed once the frame is on the screen.
          w.on_frame_presented([start, weak, data](ui::Window&, ui::App& app) {
            std::fprintf(stderr, "TIMING %s_ms=%.1f\n", data ? "data_frame" : "first_frame", core::elapsed_ms(start));
            std::fflush(stderr);
            if (data) (void)weak.update(app, [](VasdelApp& a, ui::Context<VasdelApp>&) { a.clear_timing_mark(); });
          });
        }));
  }
  if (frames) {
    root = std::move(root).child(ui::canvas([](ui::Bounds, ui::Window& w, ui::App&) { app::print_frame_timing(w); }));
  }
  return root;
}

namespace app {

void print_frame_timing(ui::Window& window) {
  auto& t = frame_timing();
  if (!t.frame_started_at) return;
  const core::Instant started = *t.frame_started_at;
  t.frame_started_at.reset();
  const double page_ms = std::chrono::duration<double, std::milli>(t.page_build_time).count();
  std::fprintf(stderr, "FRAME %.2f page=%.2f\n", core::elapsed_ms(started), page_ms);
  std::fflush(stderr);
  if (!presented_timing_on()) return;
  // A frame that draws what the window shows already is not handed over again.
  window.on_frame_presented([started](ui::Window& shown, ui::App&) {
    if (shown.same_as_last_frame()) return;
    std::fprintf(stderr, "PRESENTED %.2f\n", core::elapsed_ms(started));
    std::fflush(stderr);
  });
}

}  // namespace app

}  // namespace views
