#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A host for tests: a loopback server that answers the host API from a route table, streams
// "/api/events", serves terminal websockets backed by a real shell on a pseudo-terminal, and
// plays the relay with the host behind it (Noise responder and tunnel) at "/v1/client/{id}".
//
// Extending it: add a route with `route(method, pattern, handler)`; "{name}" in a pattern
// matches one path segment and lands (percent-decoded) in `Request::params`. Routes added later
// win over earlier ones and over the built-in ones. The same handlers answer requests that come
// through the relay.
namespace json {
class Value;
}  // namespace json

namespace test_support {

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // before "?"
  std::string query;   // after "?", empty when none
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::map<std::string, std::string> params;
  bool via_relay = false;

  std::string header(const std::string& lower_name) const;
  // The value of `key` in the query, percent-decoded; nothing when absent.
  std::optional<std::string> query_value(std::string_view key) const;
};

// The open end of an answer that stays open (`Response::live`): each piece goes out as one chunk,
// from any thread, until `end` closes the answer or the client goes away (`send` then gives false).
class LiveSink {
 public:
  virtual ~LiveSink() = default;
  virtual bool send(std::string piece) = 0;
  virtual void end() = 0;
  virtual bool open() const = 0;
};

struct Response {
  std::uint16_t status = 200;
  std::string content_type = "application/json";
  std::string body;
  bool never = false;  // never answer; the connection stays open
  // Through the relay: the answer streams ("res" with the body, then one "res-body" per piece,
  // then "res-end" with `end_error`). Directly: the pieces follow the body.
  std::vector<std::string> pieces;
  std::optional<std::string> end_error;
  // Directly: these bytes, as they are, are the whole answer (status line and head included),
  // and the connection closes after them; for answers no well-behaved host sends.
  std::optional<std::string> raw;
  // Directly: the head and the body go out chunked and the answer stays open; `live` gets the
  // sink that sends the rest (a stream the host keeps feeding, as a live chat does).
  std::function<void(std::shared_ptr<LiveSink>)> live;
  // Directly: the answer goes out this late, or trickles at this many bytes a second (0: at once),
  // as a misbehaving host's does (support/fake_host_faults.hpp).
  std::chrono::milliseconds delay{0};
  std::uint32_t bytes_per_second = 0;
  // Directly: the answer waits until `FakeHost::release_held` lets it go.
  bool held = false;
  // Directly, as a host (or a proxy) that sends more than it is asked for does: bytes after the
  // body that its stated length leaves out, and an answer nobody asked for, which goes out on the
  // connection ahead of the answer to the next request.
  std::string beyond_length;
  std::optional<std::string> unasked_next;

  static Response json(std::string body, std::uint16_t status = 200);
  // {"error": message}
  static Response error(std::uint16_t status, std::string_view message);
  static Response empty(std::uint16_t status = 204);
  static Response text(std::string body, std::uint16_t status = 200);
  static Response hang();
};

using Handler = std::function<Response(const Request&)>;

// A request as the host received it, for tests that compare method, target and body bytes.
struct SeenRequest {
  std::string method;
  std::string target;
  std::string body;
  std::string content_type;
};

struct FakeHostOptions {
  std::string id = "fake-host";
  std::string name = "Fake host";
  // When set, every "/api/" request other than "/api/server" and "/api/pair" needs
  // "authorization: Bearer <token>", else it is answered 401.
  std::optional<std::string> token;
  std::string shell = "/bin/sh";
  std::uint16_t port = 0;  // 0: a free port
  // Listens from the start but answers nothing until `serve`: a host seeded with many records
  // after it is made holds the requests that come meanwhile rather than answer them with none.
  bool serve_later = false;

  // Another computer's host: its own id and name, the rest as above.
  static FakeHostOptions named(std::string id, std::string name) {
    FakeHostOptions o;
    o.id = std::move(id);
    o.name = std::move(name);
    return o;
  }
};

class FakeHost {
 public:
  explicit FakeHost(FakeHostOptions options = {});
  ~FakeHost();
  // Starts answering, for a host made with `serve_later`; once.
  void serve();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  std::uint16_t port() const;
  std::string url() const;        // http://127.0.0.1:<port>
  std::string relay_url() const;  // ws://127.0.0.1:<port>
  // The host's relay key as a pairing link carries it: URL-safe Base64 without padding.
  std::string public_key() const;
  const FakeHostOptions& options() const;
  // TCP connections accepted so far (requests, streams, websockets).
  std::size_t connections_accepted() const;

  void route(std::string method, std::string pattern, Handler handler);
  // Makes chosen routes misbehave from now on (the syntax is in support/fake_host_faults.hpp);
  // an empty list makes them all answer as usual again. What is wrong with the list, in plain
  // words, or nothing when it reads (the faults are then in place).
  std::string set_faults(std::string_view rules);

  // Sends one event ("data: <json>" and a blank line) to every open "/api/events" stream.
  void publish_event(const std::string& json);
  // Open "/api/events" streams.
  std::size_t event_listeners() const;
  // Closes every open "/api/events" connection, as a host that restarts does.
  void drop_event_streams();
  // Closes every connection a "never" answer holds open, as a host that goes away does.
  void drop_unanswered();
  // Closes those connections and every one a later "never" answer would hold: a client that is
  // going away must not wait on a host that never answers to finish its last calls.
  void stop_holding();
  // Sends the answers a "held" fault kept back, as they would have gone; how many. The rule
  // stays: clear it (`set_faults("")`) for the next requests to be answered at once.
  std::size_t release_held();

  // Every request as "METHOD target" in arrival order ("WS target" for websockets, and a
  // "relay " prefix for requests that came through the relay).
  std::vector<std::string> requests() const;
  // Every request the route table answered (websockets aside), with its body, in arrival order.
  std::vector<SeenRequest> seen_requests() const;
  void clear_requests();

  // The records kept in memory: a collection answers GET "/api/<name>" unless a route says
  // otherwise. `seed` takes a JSON object of collections (a fixture file's text).
  void set_records(const std::string& name, std::string json);
  std::optional<std::string> records_text(const std::string& name) const;
  // The collection as stored, shared with its readers: it is never changed in place (a change
  // stores a new value), so a route reads a long one without writing and parsing it again.
  std::shared_ptr<const json::Value> records_value(const std::string& name) const;
  void put_records(const std::string& name, json::Value value);
  // `change` made where the collection is stored, when no reader holds it (its readers wait
  // meanwhile); false, nothing run, when the host has none or a reader holds it. `change` reads
  // no collection of the host itself.
  bool change_records_in_place(const std::string& name, const std::function<void(json::Value&)>& change);
  bool seed(std::string_view json_text);
  // A pairing code that POST "/api/pair" accepts once, giving `token`.
  void add_pairing_code(std::string code, std::string token);
  std::optional<std::string> claim_pairing_code(const std::string& code);

  // Relay behaviour: close every new client with this code before answering the handshake
  // (none: answer); or accept and never answer.
  void set_relay_refusal(std::optional<std::uint16_t> close_code);
  void set_relay_silent(bool silent);
  // For the client's limits, on every relay client that connects from now on: the handshake
  // answer carries `bytes` of payload (it is 48 + `bytes` long), and `message`, when not empty,
  // follows the answer as one binary websocket message sent as it is (a forged or oversized
  // transport message, or a frame over what a websocket frame may carry).
  void set_relay_answer_payload(std::size_t bytes);
  void set_relay_message_after_answer(std::string message);
  // Drops every open relay client connection (no close frame).
  void drop_relay_clients();
  // Tunnel messages received through the relay, as JSON texts.
  std::vector<std::string> relay_messages() const;

  // The pieces of the built-in "/api/events": each publish goes out as one chunk.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
