#pragma once

#include "api/client.hpp"
#include "records/hosts.hpp"

namespace ui {
class App;
}
namespace remote::registry {
struct HostRegistry;
}

// The host the window shows and the one connection every view's host calls go through. Start-up
// sets it before the first window opens; switching host replaces it (views observing the global
// hear of it); views read it and hand copies of `api` to the work they start.
namespace views {

struct HostSession {
  records::Host host;
  api::client::Client api;
};

void set_host_session(ui::App& app, HostSession session);
// Fatal before start-up has set it.
const HostSession& host_session(ui::App& app);
// A new reference to the session's connection, for a background job to own.
api::client::Client host_api(ui::App& app);

// The session of the registry's selected host with a new connection to it.
HostSession open_selected_host_session();
// A new connection to the registry's local host (this machine's server), whichever host the
// window shows: for what only that server answers (its hub's host profile, the hosts it manages).
// Built the way the session's connection is, so both learn routes and keep the hosts file alike.
api::client::Client open_local_host_api(const remote::registry::HostRegistry& registry);

}  // namespace views
