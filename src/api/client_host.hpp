#pragma once

// The host itself rather than a workspace: the other hosts a hub host keeps, pairing offers, the
// server process, self-hosted runners and the machines that run them, the host's own updates, the
// writing assistant's key, code highlighting, diagram rendering and the machine's capacity.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "records/answers.hpp"
#include "records/diffs.hpp"
#include "records/hosts.hpp"
#include "records/runners.hpp"
#include "records/setup.hpp"
#include "records/updates.hpp"
#include "records/writing.hpp"
#include "records/writing_events.hpp"

namespace api::client {

using records::AddedRunner;
using records::HighlightedCode;
using records::HostConnectionReport;
using records::HubHost;
using records::MachineCapacity;
using records::PairingOffer;
using records::RenderedDiagram;
using records::RunnersOverview;
using records::UpdateStatus;
using records::WritingEvent;
using records::WritingRequest;
using records::WritingStatus;

// The servers a hub host keeps, itself among them (the entry marked local).
core::Result<std::vector<HubHost>> list_hub_hosts(const Client& client);
// Hands a saved host to the hub: every key once, null for what the host has none of.
core::Result<void> add_hub_host(const Client& client, const records::Host& host);
// The hub labels the upload an icon whatever the picture's own format is.
core::Result<void> upload_host_icon(const Client& client, std::string_view host_id, std::string bytes);
core::Result<void> rename_host(const Client& client, const std::string& host_id, const std::string& name);
core::Result<void> delete_host(const Client& client, const std::string& host_id);
core::Result<void> delete_host_icon(const Client& client, const std::string& host_id);
core::Result<HostConnectionReport> test_host(const Client& client, const std::string& host_id);
// `body` is {"link": …} or {"url": …, "code": …}, built by the pairing flow. A 404 means the
// host is no hub; the flow then pairs directly.
core::Result<HubHost> pair_host(const Client& client, const json::Value& body);
core::Result<PairingOffer> create_pairing_offer(const Client& client);
core::Result<void> delete_pairing_offer(const Client& client, const std::string& code);
// The host's identity as a plain value.
core::Result<json::Value> get_server(const Client& client);
core::Result<void> restart_server(const Client& client);

core::Result<RunnersOverview> get_runners(const Client& client);
// `body` is built by the runners settings page.
core::Result<AddedRunner> add_runner(const Client& client, const json::Value& body);
// `action` is the client's own word ("start", "stop", "take-over"), sent unencoded.
core::Result<void> run_runner_action(const Client& client, const std::string& host_id,
                                     const std::string& runner_name, std::string_view action);
// The host has no restart of its own: a stop and then a start. A stop that fails starts nothing
// and its failure is the answer.
core::Result<void> restart_runner(const Client& client, const std::string& host_id, const std::string& runner_name);
core::Result<void> remove_runner(const Client& client, const std::string& host_id, const std::string& runner_name,
                                 const std::optional<std::string>& github);
// Over SSH when a destination is given, else on the host's own machine.
core::Result<void> add_runner_host(const Client& client, const std::optional<std::string>& ssh_destination,
                                   const std::optional<std::string>& run_as);
core::Result<void> remove_runner_host(const Client& client, const std::string& runner_host_id);
core::Result<void> set_runner_manager(const Client& client, bool manager);

core::Result<UpdateStatus> get_updates(const Client& client);
core::Result<UpdateStatus> install_update(const Client& client, const std::string& version);
// Asks the host to look for a newer version now; the answer is the status after the look.
core::Result<UpdateStatus> check_for_updates(const Client& client);
core::Result<WritingStatus> get_writing(const Client& client);
// One writing setting changed: `change` holds its one member.
core::Result<WritingStatus> update_writing(const Client& client, json::Value change);
// No key: "key" is null (the key is removed); an empty key is sent as "".
core::Result<WritingStatus> set_writing_key(const Client& client, const std::string& provider,
                                            const std::optional<std::string>& key);
// The writing assistant's answer to `request`, streamed: each event that reads as a
// `WritingEvent` goes to `on_event` as it comes (others are skipped). Ends when the host ends the
// answer, when `should_stop` answers true (a success), or with the error of a refusal or a break.
core::Result<void> generate_writing(const Client& client, const WritingRequest& request,
                                    const std::function<bool()>& should_stop,
                                    const std::function<void(WritingEvent)>& on_event);
// One event's data of that stream, given to `consumer` when it reads as a `WritingEvent`.
void decode_writing_event_line(std::string_view data, const std::function<void(WritingEvent)>& consumer);
// `scheme` is "dark" or "light".
core::Result<HighlightedCode> highlight_code(const Client& client, const std::string& code,
                                             const std::string& file_name, const std::string& scheme);
// The palette goes out as a copy (a non-finite number becomes null).
core::Result<RenderedDiagram> render_diagram(const Client& client, const std::string& source,
                                             const json::Value& palette);
core::Result<MachineCapacity> get_machine_capacity(const Client& client);

}  // namespace api::client
