/*
 * Turns each call into a request to the host's HTTP API and its answer into a record, a bare
 * success or an error. Plain reads go through `read`; changes go through `send_read` when the
 * answer is wanted and through `without_answer` around `send_json` when only success or failure
 * counts. No state is held here between calls: the client comes in as an argument and failures
 * travel back inside `core::Result`. Restarting a runner takes two requests in a fixed order, and
 * the writing assistant's answer is handed on piece by piece while it arrives.
 */
#include "api/client_host.hpp"

#include <chrono>
#include <variant>

#include "api/client_spaces.hpp"
#include "api/record_requests.hpp"
#include "records/unreadable.hpp"
#include "remote/event_stream.hpp"

namespace api::client {

core::Result<std::vector<HubHost>> list_hub_hosts(const Client& c) {
  return read<std::vector<HubHost>>(c, "/api/hosts");
}
core::Result<void> add_hub_host(const Client& c, const records::Host& host) {
  // The keys are the hub's own spelling, so `public_key` goes out as "publicKey" and `relay_url`
  // as "relayUrl".
  auto value = send_json(c, "POST", "/api/hosts",
                         body({{"id", host.id},
                               {"name", host.name},
                               {"urls", text_array(host.urls)},
                               {"token", to_value(host.token)},
                               {"publicKey", to_value(host.public_key)},
                               {"relayUrl", to_value(host.relay_url)}}));
  // Only the error is passed on; whatever the hub answers on success is dropped.
  if (!value) return std::unexpected(std::move(value.error()));
  return {};
}
core::Result<void> upload_host_icon(const Client& c, std::string_view host_id, std::string bytes) {
  // The id is a view and the path is joined by hand, so the id has to be percent-encoded here
  // before it is put between the slashes.
  return put_icon_bytes(c, "/api/hosts/" + percent_encode(host_id) + "/icon", std::move(bytes));
}
core::Result<void> rename_host(const Client& c, const std::string& host, const std::string& name) {
  return without_answer(send_json(c, "PATCH", path("/api/hosts/{}", host), body({{"name", name}})));
}
core::Result<void> delete_host(const Client& c, const std::string& host) {
  return without_answer(send_json(c, "DELETE", path("/api/hosts/{}", host)));
}
core::Result<void> delete_host_icon(const Client& c, const std::string& host) {
  return without_answer(send_json(c, "DELETE", path("/api/hosts/{}/icon", host)));
}
core::Result<HostConnectionReport> test_host(const Client& c, const std::string& host) {
  return send_read<HostConnectionReport>(c, "POST", path("/api/hosts/{}/test", host));
}
core::Result<HubHost> pair_host(const Client& c, const json::Value& b) {
  // The body is only borrowed from the caller, while the request needs one of its own, hence the
  // copy.
  return send_read<HubHost>(c, "POST", "/api/hosts/pair", json_value::copy_value(b));
}
core::Result<PairingOffer> create_pairing_offer(const Client& c) {
  return send_read<PairingOffer>(c, "POST", "/api/pairing-offers", json::Object{});
}
core::Result<void> delete_pairing_offer(const Client& c, const std::string& code) {
  return without_answer(send_json(c, "DELETE", path("/api/pairing-offers/{}", code)));
}
// No record type is involved, so the text is fetched and parsed in two steps, each with its own
// failure: a failed request keeps its error, while text that is not JSON becomes an
// unreadable-answer error built from the parser's.
core::Result<json::Value> get_server(const Client& c) {
  auto text = read_body(c, "/api/server");
  if (!text) return std::unexpected(std::move(text.error()));
  auto value = json::parse(*text);
  if (!value) return std::unexpected(records::unreadable_answer(value.error()));
  // `*value` names an object inside the result, so without the explicit move it would not be moved
  // out on return.
  return std::move(*value);
}
core::Result<void> restart_server(const Client& c) {
  return without_answer(send_json(c, "POST", "/api/server/restart", json::Object{}));
}

core::Result<RunnersOverview> get_runners(const Client& c) { return read<RunnersOverview>(c, "/api/runners"); }
core::Result<AddedRunner> add_runner(const Client& c, const json::Value& b) {
  return send_read<AddedRunner>(c, "POST", "/api/runners", json_value::copy_value(b));
}
core::Result<void> run_runner_action(const Client& c, const std::string& host, const std::string& runner,
                                     std::string_view action) {
  // For host "h1", runner "r1" and action "stop" the path is /api/runners/h1/r1/stop. `Word` lets
  // the action in as it stands, so pass fixed words only: a slash or question mark in it would
  // change the path.
  return without_answer(send_json(c, "POST", path("/api/runners/{}/{}/{}", host, runner, Word{action})));
}
core::Result<void> restart_runner(const Client& c, const std::string& host, const std::string& runner) {
  // The start is sent only after the stop has succeeded. An error from the second request
  // therefore means that the stop went through and the start did not.
  if (auto stopped = run_runner_action(c, host, runner, "stop"); !stopped) return stopped;
  return run_runner_action(c, host, runner, "start");
}
core::Result<void> remove_runner(const Client& c, const std::string& host, const std::string& runner,
                                 const std::optional<std::string>& github) {
  // The query is opened with '?' because the path before it has none.
  return without_answer(send_json(c, "DELETE", path("/api/runners/{}/{}", host, runner) + optional_query('?', "github", github)));
}
// "ssh" is left out when no destination is given, while "runAs" is present either way. Destination
// "box" without a user gives {"transport": "ssh", "ssh": "box", "runAs": null}; neither gives
// {"transport": "local", "runAs": null}. Presence decides, not content: an empty destination
// string still selects "ssh".
core::Result<void> add_runner_host(const Client& c, const std::optional<std::string>& ssh,
                                   const std::optional<std::string>& run_as) {
  json::Object b;
  b.insert("transport", ssh ? "ssh" : "local");
  if (ssh) b.insert("ssh", *ssh);
  b.insert("runAs", to_value(run_as));
  return without_answer(send_json(c, "POST", "/api/runners/hosts", std::move(b)));
}
core::Result<void> remove_runner_host(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "DELETE", path("/api/runners/hosts/{}", id)));
}
core::Result<void> set_runner_manager(const Client& c, bool manager) {
  return without_answer(send_json(c, "PUT", "/api/runners/manager", body({{"manager", manager}})));
}

core::Result<UpdateStatus> get_updates(const Client& c) { return read<UpdateStatus>(c, "/api/updates"); }
core::Result<UpdateStatus> install_update(const Client& c, const std::string& version) {
  return post_for_update_status(c, "/api/updates/install", body({{"version", version}}));
}
core::Result<UpdateStatus> check_for_updates(const Client& c) {
  return post_for_update_status(c, "/api/updates/check", json::Value(json::Object{}));
}
core::Result<WritingStatus> get_writing(const Client& c) { return read<WritingStatus>(c, "/api/writing"); }
core::Result<WritingStatus> update_writing(const Client& c, json::Value change) {
  // The change is moved into the request unchecked, so the caller must have shaped it already.
  return request_writing_status(c, "PATCH", "/api/writing", std::move(change));
}
core::Result<WritingStatus> set_writing_key(const Client& c, const std::string& provider,
                                            const std::optional<std::string>& key) {
  return request_writing_status(c, "PUT", "/api/writing/key", body({{"provider", provider}, {"key", to_value(key)}}));
}
void decode_writing_event_line(std::string_view data, const std::function<void(WritingEvent)>& consumer) {
  auto event = json::read<WritingEvent>(data);
  // An event that cannot be read is no error here, so one unknown event does not end the stream
  // for those after it.
  if (event) consumer(std::move(*event));
}
// Each chunk goes from `sink` through the line splitter into `reader`, which calls `decode` with
// an event's data, and from there to `on_event`. Events are thus delivered before this function
// returns, and those already delivered stay delivered if the stream later fails.
core::Result<void> generate_writing(const Client& c, const WritingRequest& request,
                                    const std::function<bool()>& should_stop,
                                    const std::function<void(WritingEvent)>& on_event) {
  // A model may think for a long while before its first word.
  constexpr std::chrono::seconds kWritingTimeLimit{300};
  constexpr std::string_view kPath = "/api/writing/generate";
  // One reader serves the whole stream, because a chunk may end in the middle of an event and the
  // rest comes with the next.
  remote::event_stream::EventStreamReader reader;
  const remote::event_stream::EventStreamReader::OnEvent decode = [&](std::string_view data) {
    decode_writing_event_line(data, on_event);
  };
  auto sink = [&](std::string_view chunk) { strings::write_text_by_lines(reader, chunk, decode); };
  auto ended = remote::connection::stream_request(*c, "POST", kPath, json::write_compact(request), kWritingTimeLimit,
                                                  should_stop, sink);
  if (!ended) return std::unexpected(std::move(ended.error()));
  // A `HostResponse` in the result is an ordinary answer instead of a stream; `check_status` turns
  // a refusing status into the error to return. If the status passes, the call ends as a success.
  if (auto* refused = std::get_if<remote::connection::HostResponse>(&*ended)) {
    auto checked = check_status(c, "POST", kPath, std::move(*refused));
    if (!checked) return std::unexpected(std::move(checked.error()));
  }
  return {};
}
core::Result<HighlightedCode> highlight_code(const Client& c, const std::string& code, const std::string& file_name,
                                             const std::string& scheme) {
  return send_read<HighlightedCode>(c, "POST", "/api/highlight",
                                    body({{"code", code}, {"fileName", file_name}, {"scheme", scheme}}));
}
core::Result<RenderedDiagram> render_diagram(const Client& c, const std::string& source, const json::Value& palette) {
  // The request body owns its members, so the borrowed palette is copied into it.
  return send_read<RenderedDiagram>(c, "POST", "/api/diagrams/svg",
                                    body({{"source", source}, {"palette", json_value::copy_value(palette)}}));
}
core::Result<MachineCapacity> get_machine_capacity(const Client& c) {
  return read<MachineCapacity>(c, "/api/machine/capacity");
}

}  // namespace api::client
