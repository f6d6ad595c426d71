// The root view's side of the first-start guide: showing it over the pages, and acting on the
// way it ends.
#include "state/changes/changes.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/menu/popup.hpp"
#include "views/tasks/task_frame.hpp"

namespace views {

void VasdelApp::show_onboarding(ui::Window& window, ui::Context<VasdelApp>& cx) {
  const std::optional<std::string> workspace = sidebar_.read(cx.app()).current_workspace();
  onboarding_subscription_.reset();
  auto view = cx.new_view<onboarding::Onboarding>([&](ui::Context<onboarding::Onboarding>& ocx) {
    return onboarding::Onboarding(api_, workspace, window, ocx);
  });
  onboarding_subscription_ = cx.subscribe<onboarding::OnboardingOutcome>(
      view, [handle = window.handle()](VasdelApp& a, ui::View<onboarding::Onboarding>&,
                                       const onboarding::OnboardingOutcome& e, ui::Context<VasdelApp>& acx) {
        if (ui::Window* w = acx.app().window(handle)) a.on_onboarding_event(e, *w, acx);
      });
  onboarding_ = view;
  cx.notify();
}

void VasdelApp::on_onboarding_event(const onboarding::OnboardingOutcome& event, ui::Window& window,
                                    ui::Context<VasdelApp>& cx) {
  using K = onboarding::OnboardingOutcome::Kind;
  // Pairing another host leaves the onboarding shown behind the prompt.
  if (event.kind == K::AddHost) {
    sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.open_add_host_prompt(std::nullopt, window, scx); });
    return;
  }
  onboarding_subscription_.reset();
  onboarding_.reset();
  // A menu opened over the onboarding (a workspace or tool choice) goes with it.
  menu::close_open_menu(window, cx.app());
  // What the onboarding made (a renamed workspace, a first project and its tabs) shows at once.
  // The workspaces count too: the sidebar's woken pass asks for the workspace list again only
  // when their counter moved, and a renamed workspace would keep its old name until a later pass.
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  state::changes::bump(state::changes::ChangeTopic::tabs);
  sidebar_.update(cx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh(scx); });
  // The keyboard comes back to the window's own handle, unless the user is in another window.
  if (window.is_active()) focus_handle_.focus(window);
  cx.notify();
  switch (event.kind) {
    case K::AddHost:
    case K::Skipped: return;
    case K::Graph: return open_page_location(page_location::Graph{}, window, cx);
    case K::Search: return toggle_palette(PaletteMode::Search, window, cx);
    case K::StartAgent: return start_agent_in_space(event.space_id, window, cx);
  }
}

}  // namespace views
