#include "views/context/window_panels.hpp"

#include <algorithm>
#include <map>

#include "state/layout.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/model/library/library.hpp"

namespace views::context {

namespace {

ContextPanelEvent event_of(const state::library::OpenTarget& target) {
  namespace ot = state::library::open_target;
  namespace ev = context_panel_event;
  if (const auto* i = std::get_if<ot::Issue>(&target)) return ev::OpenIssue{i->id};
  if (const auto* d = std::get_if<ot::Document>(&target)) return ev::OpenDocument{d->key};
  if (const auto* p = std::get_if<ot::PullRequest>(&target)) return ev::OpenPullRequest{p->space_id, p->number};
  return ev::OpenSpacePage{std::get<ot::Space>(target).id};
}

// The page the item names, in the window; else its web address, in the browser.
void open_item(const OpenItemEvent& e, const std::function<void(const ContextPanelEvent&, ui::App&)>& event, ui::App& app) {
  if (e.target && event) {
    event(event_of(*e.target), app);
    return;
  }
  const auto& url = e.address;
  if (url && (url->starts_with("https://") || url->starts_with("http://"))) (void)app.services().opener->open_url(*url);
}

// The mirror's events are told as the context panel's own, so the one handling of the context
// panel's events serves both. Its tab and scope are its own to choose: the saved layout is the
// context panel's, and would otherwise take the mirror's choice. The context panel's handling
// runs after its hook is read, outside its update, since it may change the context panel itself.
void relay_through_main_panel(const ui::WeakView<ContextPanel>& main, const ContextPanelEvent& e, ui::App& app) {
  if (std::holds_alternative<context_panel_event::SetAgentPanelTab>(e.event) ||
      std::holds_alternative<context_panel_event::SetLibraryScope>(e.event))
    return;
  std::function<void(const ContextPanelEvent&, ui::App&)> told;
  (void)main.update(app, [&](ContextPanel& panel, ui::Context<ContextPanel>&) { told = panel.hooks.event; });
  if (told) told(ContextPanelEvent(e), app);
}

void relay_open_through_main_panel(const ui::WeakView<ContextPanel>& main, const OpenItemEvent& e, ui::App& app) {
  std::function<void(const OpenItemEvent&, ui::App&)> told;
  (void)main.update(app, [&](ContextPanel& panel, ui::Context<ContextPanel>&) { told = panel.hooks.open_item; });
  if (told) told(OpenItemEvent(e), app);
}

}  // namespace

ui::View<ContextPanel> new_context_panel(ui::App& app, const records::ClientLayout& layout, LayoutHooks hooks) {
  const ContextView remembered = state::layout::shows_codebase_tab(layout) ? ContextView::Codebase : ContextView::Library;
  const std::uint8_t scope = scope_number(state::layout::library_scope(layout)).value_or(0);
  auto panel = app.new_view<ContextPanel>(
      [&](ui::Context<ContextPanel>& cx) {
        return ContextPanel({false, remembered, scope, std::nullopt, layout.context_open}, cx);
      });
  panel.update(app, [&](ContextPanel& p, ui::Context<ContextPanel>&) {
    p.hooks.event = hooks.event;
    p.hooks.open_item = [event = hooks.event](const OpenItemEvent& e, ui::App& a) { open_item(e, event, a); };
  });
  return panel;
}

ui::View<ContextPanel> new_mirror_context_panel(ui::App& app, const ui::View<ContextPanel>& context_panel) {
  auto mirror = app.new_view<ContextPanel>([&](ui::Context<ContextPanel>& cx) {
    return ContextPanel({true, ContextView::Library, std::uint8_t{0}, std::nullopt}, cx);
  });
  mirror.update(app, [&](ContextPanel& p, ui::Context<ContextPanel>&) {
    p.hooks.event = [main = context_panel.downgrade()](const ContextPanelEvent& e, ui::App& a) {
      relay_through_main_panel(main, e, a);
    };
    p.hooks.open_item = [main = context_panel.downgrade()](const OpenItemEvent& e, ui::App& a) {
      relay_open_through_main_panel(main, e, a);
    };
  });
  return mirror;
}

std::optional<FocusedAgentContext> workbench_subject(const WorkbenchFocus& wb,
                                                const std::vector<records::ConversationSummary>& conversations) {
  const auto& tab_id = wb.active_tab;
  if (!tab_id) return std::nullopt;
  const auto& tabs = *wb.tabs;
  auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == *tab_id; });
  if (tab == tabs.end()) return std::nullopt;
  // Without a focused pane, or with one its tab does not hold, there is no agent to describe.
  const std::optional<std::string>& pane_id = wb.active_pane;
  if (!pane_id) return std::nullopt;
  const records::PaneSummary* pane = nullptr;
  for (const auto& p : tab->panes)
    if (p.id == *pane_id) pane = &p;
  if (!pane) return std::nullopt;
  // A file pane stands for the agent that wrote the file (or the agent pane the user was last on).
  const auto chosen = pick_context_pane(tabs, *tab, *pane, wb.subject_pane, conversations);
  return build_focused_subject(*wb.space, *chosen.tab, *chosen.pane, conversations, wb.pull_requests, wb.subject);
}

void sync_panels(const ui::View<ContextPanel>& context_panel, const ui::View<ContextPanel>& mirror_context_panel,
                 std::optional<FocusedAgentContext> subject, ui::App& app, const SpacePictureLookup& space_picture) {
  if (subject && space_picture) subject->space_picture = space_picture(subject->space_id);
  for (const auto* view : {&mirror_context_panel, &context_panel}) {
    const auto& panel = view->read(app);
    const bool same_subject = panel.subject() == subject;
    if (same_subject) continue;
    view->update(app, [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_subject(subject, cx); });
  }
}

void set_panels_open(const ui::View<ContextPanel>& context_panel, const ui::View<ContextPanel>& mirror_context_panel,
                     bool context_open, bool mirror_open, ui::App& app) {
  for (const auto& [view, open] : {std::pair{&context_panel, context_open}, std::pair{&mirror_context_panel, mirror_open}})
    if (view->read(app).is_open() != open)
      view->update(app, [open = open](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_open(open, cx); });
}

ui::AnyElement render_panels_column(const ui::View<ContextPanel>& context_panel, float width_px, ui::AnyElement resize_handle,
                                    ui::Window&, ui::App&) {
  auto column = ui::div().id("context-column").relative().w(ui::px(width_px)).h_full().flex_none().flex_col();
  auto body = ui::div()
                  .id("context-views")
                  .relative()
                  .flex_col()
                  .flex_grow(1)
                  .flex_shrink(1)
                  .flex_basis(ui::relative(0))
                  .min_h(ui::px(0))
                  .overflow_hidden()
                  .child(ui::cached(context_panel));
  return std::move(column).child(std::move(body)).child(std::move(resize_handle));
}

}  // namespace views::context
