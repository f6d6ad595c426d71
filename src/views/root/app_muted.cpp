// The root view's copy of the agents the user muted: the session keeps them across starts, the
// app-wide notification state decides which notices and sounds stay quiet, and the sidebar shows
// "Mute" or "Unmute" from its own copy.
#include <optional>
#include <set>
#include <utility>
#include <unordered_set>

#include "views/root/vasdel_app.hpp"
#include "views/common/notifications.hpp"

namespace views {

void VasdelApp::on_notifications_changed(ui::Window& window, ui::Context<VasdelApp>& cx) {
  sync_muted_agents(cx);
  open_notified_agent(window, cx);
}

void VasdelApp::open_notified_agent(ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto& n = notifications::Notifications::ensure_global(cx.app());
  const auto tag = std::exchange(n.activated_tag, std::nullopt);
  if (!tag) return;
  const auto it = n.pending.find(*tag);
  if (it == n.pending.end() || !it->second.conversation_id) return;
  const std::string& id = *it->second.conversation_id;
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  for (const auto& c : sidebar.conversations())
    if (c.id == id) return open_space_by_id(c.space_id, std::nullopt, std::nullopt, c.id, window, cx);
  // Anything else the sidebar does not list as a conversation: the click only brought the window up.
}

void VasdelApp::sync_muted_agents(ui::Context<VasdelApp>& cx) {
  const auto& muted = notifications::Notifications::ensure_global(cx.app()).muted_agents;
  std::unordered_set<std::string> now(muted.begin(), muted.end());
  if (now == session_.muted_agents) return;
  session_.muted_agents = std::move(now);
  save_session();
  std::set<std::string> copy = muted;
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_muted_agents(std::move(copy), scx); });
  record_page_visit(cx);
}

}  // namespace views
