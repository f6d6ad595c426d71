// The window's actions: the columns' toggles, the commands, the pages they open and what the
// window itself does (full screen, minimise, zoom).
#include <string>

#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

// Registers the window-wide action handlers on the root element and hands that element back, so
// render must go on with the returned value. Handlers that need the root view's state are wrapped
// in cx.listener and mostly delegate to VasdelApp methods. Those that touch just the window or the
// app's services are plain lambdas. Render calls this before it adds any column, so the actions
// are also in place on the first onboarding frame, which returns without the columns.
ui::Div VasdelApp::with_window_actions(ui::Div root, ui::Context<VasdelApp>& cx) {
  using namespace views::app;
  return std::move(root)
             // The key flips the column's collapsed flag; a narrow window may still keep a shown
             // sidebar out of the way of its page.
             .on_action<ToggleSidebar>(cx.listener([](VasdelApp& a, const ToggleSidebar&, ui::Window&, ui::Context<VasdelApp>& acx) {
               // The flag goes in without negation because show_sidebar takes the wanted
               // visibility: collapsed true means show true, which stores collapsed as false.
               a.show_sidebar(a.sidebar_collapsed_, acx);
             }))
             .on_action<ToggleContextPanel>(cx.listener([](VasdelApp& a, const ToggleContextPanel&, ui::Window&,
                                                           ui::Context<VasdelApp>& acx) {
               // This flips the stored open flag, not what is drawn: a column that is open but
               // gave way in a narrow window is closed by this action, while the card's toggle
               // button would bring it back.
               a.show_context(!a.context_open_, acx);
             }))
             .on_action<RunCommand>(cx.listener([](VasdelApp& a, const RunCommand& c, ui::Window& w, ui::Context<VasdelApp>& acx) {
               a.run_command_id(c.id, w, acx);
             }))
             .on_action<NewIssue>(cx.listener([](VasdelApp& a, const NewIssue&, ui::Window& w, ui::Context<VasdelApp>& acx) {
               // Takes the same route as RunCommand with a fixed id, so both run one
               // implementation.
               a.run_command_id("issue.new", w, acx);
             }))
             .on_action<OpenAppSettings>(cx.listener([](VasdelApp& a, const OpenAppSettings&, ui::Window& w,
                                                        ui::Context<VasdelApp>& acx) {
               a.open_page_location(page_location::AppSettings{AppSettingsSection::general}, w, acx);
             }))
             .on_action<About>(cx.listener([](VasdelApp& a, const About&, ui::Window& w, ui::Context<VasdelApp>& acx) {
               a.open_page_location(page_location::AppSettings{AppSettingsSection::general}, w, acx);
             }))
             .on_action<OpenPullRequest>(cx.listener([](VasdelApp& a, const OpenPullRequest& o, ui::Window& w,
                                                        ui::Context<VasdelApp>& acx) {
               a.open_page_location(page_location::PullRequest{o.space, o.number}, w, acx);
             }))
             .on_action<OpenChecks>(cx.listener([](VasdelApp& a, const OpenChecks& o, ui::Window& w, ui::Context<VasdelApp>& acx) {
               a.open_checks(o, w, acx);
             }))
             .on_action<LeaveSettings>(cx.listener([](VasdelApp& a, const LeaveSettings&, ui::Window& w, ui::Context<VasdelApp>& acx) {
               // Both settings kinds count here. On any other page the action is passed on instead
               // of being consumed, and the remembered page stays untouched.
               if (a.page_.kind != ActivePage::Settings && a.page_.kind != ActivePage::AppSettings) {
                 w.propagate();
                 return;
               }
               // The exchange empties the remembered page as it reads it, so one return target is
               // used at most once.
               auto back = std::exchange(a.page_before_settings_, std::nullopt);
               // With nothing remembered, leaving settings falls back to Home.
               a.open_target(back ? std::move(*back) : records::SavedPage(records::saved_page::Home{}), w, acx);
             }))
             // Only a workbench opens terminals and closes its tabs; elsewhere these do nothing.
             .on_action<NewTerminal>(cx.listener([](VasdelApp& a, const NewTerminal&, ui::Window& w, ui::Context<VasdelApp>& acx) {
               // The kind is tested before the downcast, and either failing leaves wb empty, which
               // ends the handler below.
               auto wb = a.page_.kind == ActivePage::Workbench ? a.page_.view.downcast<workbench::Workbench>() : std::nullopt;
               if (!wb) return;
               acx.app().update_in(*wb, &w, [&](workbench::Workbench& bench, workbench::WorkbenchContext& wcx) {
                 bench.start_agent_maybe_asking(api::client::PaneLaunch::Shell, w, wcx);
               });
             }))
             .on_action<CloseTab>(cx.listener([](VasdelApp& a, const CloseTab&, ui::Window& w, ui::Context<VasdelApp>& acx) {
               // No page kind is tested here; close_current_tab receives the request whatever page
               // is shown.
               a.close_current_tab(w, acx);
             }))
             .on_action<ToggleFullScreen>([](const ToggleFullScreen&, ui::Window& w, ui::App&) { w.toggle_fullscreen(); })
             .on_action<Minimize>([](const Minimize&, ui::Window& w, ui::App&) { w.minimize(); })
             .on_action<Zoom>([](const Zoom&, ui::Window& w, ui::App&) { w.zoom(); })
             // This platform cannot hide applications: the requests are taken and do nothing.
             .on_action<Hide>([](const Hide&, ui::Window&, ui::App&) {})
             .on_action<HideOthers>([](const HideOthers&, ui::Window&, ui::App&) {})
             .on_action<ShowAll>([](const ShowAll&, ui::Window&, ui::App&) {})
             .on_action<OpenReleases>([](const OpenReleases&, ui::Window&, ui::App& app) {
               (void)app.services().opener->open_url(std::string(app::kWebSiteAddress) + "/download");
             });
}

}  // namespace views
