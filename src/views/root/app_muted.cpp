// The root view's copy of the agents the user muted: the session keeps them across starts, the
// app-wide notification state decides which notices and sounds stay quiet, and the sidebar shows
// "Mute" or "Unmute" from its own copy.
#include <set>
#include <unordered_set>

#include "views/root/vasdel_app.hpp"
#include "views/common/notifications.hpp"

namespace views {

void VasdelApp::on_notifications_changed(ui::Context<VasdelApp>& cx) { sync_muted_agents(cx); }

void VasdelApp::sync_muted_agents(ui::Context<VasdelApp>& cx) {
  const auto& muted = notifications::Notifications::ensure_global(cx.app()).muted_agents;
  std::unordered_set<std::string> now(muted.begin(), muted.end());
  if (now == session_.muted_agents) return;
  session_.muted_agents = std::move(now);
  save_session();
  std::set<std::string> copy = muted;
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_muted_agents(std::move(copy), scx); });
}

}  // namespace views
