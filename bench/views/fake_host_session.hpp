#pragma once

#include "records/hosts.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/ui.hpp"
#include "views/host_session.hpp"

namespace bench_views {

// Points the app at the fake host, as a client connected to it is: the host's id and name, its
// one address, and a client for it.
inline void connect_to_host(ui::App& app, const test_support::FakeHost& host) {
  records::Host h;
  h.id = host.options().id;
  h.name = host.options().name;
  h.urls = {host.url()};
  views::set_host_session(app, views::HostSession{h, remote::connection::build_api_client({}, h)});
}

}  // namespace bench_views
