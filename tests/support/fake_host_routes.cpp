#include "support/fake_host_parts.hpp"

namespace test_support {

void install_builtin_routes(FakeHost& host) {
  host.route("GET", "/api/server", [&host](const Request&) {
    return Response::json(fmt::format(R"({{"id":"{}","name":"{}","publicKey":"{}","relay":{{"url":"{}"}}}})",
                                      host.options().id, host.options().name, host.public_key(),
                                      host.relay_url()));
  });
}

std::optional<TerminalCommand> parse_terminal_message(std::string_view) { return std::nullopt; }

struct RelayPeer::State {};
RelayPeer::RelayPeer() : state_(std::make_unique<State>()) {}
RelayPeer::~RelayPeer() = default;
bool RelayPeer::tunnel_in(std::string_view) { return true; }
void RelayPeer::end_tunnel() {}

}  // namespace test_support
