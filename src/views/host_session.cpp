/*
 * Keeps the current host and its API client as one global of the app, and builds new clients from
 * the host registry. The open functions only return what they built: views see a session once
 * set_host_session has stored it.
 */
#include "views/host_session.hpp"

#include "core/error.hpp"
#include "remote/registry.hpp"
#include "ui/app.hpp"

namespace views {

void set_host_session(ui::App& app, HostSession session) { app.set_global(std::move(session)); }

const HostSession& host_session(ui::App& app) {
  if (!app.has_global<HostSession>()) core::fatal("the host session is set before views read it");
  return app.global<HostSession>();
}

api::client::Client host_api(ui::App& app) { return host_session(app).api; }

namespace {
api::client::Client open_host_api(const remote::registry::HostRegistry& registry, records::Host host) {
  return remote::connection::build_api_client(registry, std::move(host));
}
}  // namespace

HostSession open_selected_host_session() {
  const auto& registry = remote::registry::host_registry();
  records::Host host = remote::registry::selected_host(registry);
  // The host is copied here, because the session below still needs it; only the last use moves it.
  auto api = open_host_api(registry, host);
  return HostSession{std::move(host), std::move(api)};
}

api::client::Client open_local_host_api(const remote::registry::HostRegistry& registry) {
  return open_host_api(registry, records::Host::new_local(registry.local_address));
}

}  // namespace views
