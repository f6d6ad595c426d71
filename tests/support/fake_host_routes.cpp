/*
 * Answers the default routes, keeps the JSON collections behind them and plays the host's end of a
 * relay tunnel. Each collection is a shared pointer in a map under the host's mutex: readers take
 * a snapshot, a put replaces the pointer, and an in-place change runs outside the lock while its
 * name in `changing` makes others wait. Relay requests are turned into a Request and go through
 * the host's dispatch, while event streams and sockets are handled by the peer itself. Event
 * listeners belong to the io thread, so the peer's methods have to run there.
 */
#include <map>
#include <stdexcept>

#include "core/base64.hpp"
#include "core/fs.hpp"
#include "remote/encoding.hpp"
#include "remote/http.hpp"
#include "remote/tunnel.hpp"
#include "support/fake_host_parts.hpp"

namespace test_support {

namespace {

std::string write(const json::Value& v) { return json::write_compact(v); }

// Put together for each request, so it gives the host's values as they stand at that moment.
json::Value server_info(FakeHost& host) {
  json::Object relay;
  relay.insert("url", host.relay_url());
  json::Object o;
  o.insert("id", host.options().id);
  o.insert("name", host.options().name);
  o.insert("publicKey", host.public_key());
  o.insert("relay", std::move(relay));
  return o;
}

}  // namespace

// Dispatch tries routes from the last added to the first. The general collection route therefore
// has to come first: added after "/api/server", it would take that path and look for a collection
// named "server". For the same reason routes a test adds later win over these.
void install_builtin_routes(FakeHost& host) {
  // Any collection the test put in the store answers at "/api/<name>".
  host.route("GET", "/api/{collection}", [&host](const Request& r) {
    auto value = host.records_text(r.params.at("collection"));
    if (!value) return Response::error(404, "no such records");
    return Response::json(*value);
  });
  host.route("GET", "/api/server", [&host](const Request&) { return Response::json(write(server_info(host))); });

  // Pairing: a code given with `add_pairing_code` is claimed once.
  host.route("POST", "/api/pair", [&host](const Request& r) {
    auto body = json::parse(r.body);
    const json::Value* code = body ? body->find("code") : nullptr;
    // Checked before claiming, so a malformed request does not use up a code.
    if (!code || !code->is_string()) return Response::error(400, "a pairing code is needed");
    auto token = host.claim_pairing_code(code->as_string());
    if (!token) return Response::error(403, "this pairing code is not valid");
    json::Object server;
    server.insert("id", host.options().id);
    server.insert("name", host.options().name);
    server.insert("publicKey", host.public_key());
    json::Object claimed;
    claimed.insert("token", *token);
    claimed.insert("server", std::move(server));
    return Response::json(write(json::Value(std::move(claimed))));
  });
}

// Text that is not JSON throws before the store is touched, so the collection keeps its earlier
// value.
void FakeHost::set_records(const std::string& name, std::string json_text) {
  auto v = json::parse(json_text);
  if (!v) throw std::invalid_argument("set_records: " + v.error().text());
  put_records(name, std::move(*v));
}

// The value is written out after the lock is released; the snapshot keeps it alive even if the
// collection is replaced meanwhile.
std::optional<std::string> FakeHost::records_text(const std::string& name) const {
  const auto v = records_value(name);
  if (!v) return std::nullopt;
  return json::write_compact(*v);
}

std::shared_ptr<const json::Value> FakeHost::records_value(const std::string& name) const {
  std::unique_lock lock(impl_->mutex);
  // Waits only for a change of this same collection; changes of others do not hold the reader up.
  impl_->records_idle.wait(lock, [&] { return !impl_->changing.contains(name); });
  const auto at = impl_->records.find(name);
  // The pointer handed out raises the use count, and that makes `change_records_in_place` refuse
  // while a reader still holds it.
  return at == impl_->records.end() ? nullptr : at->second;
}

void FakeHost::put_records(const std::string& name, json::Value value) {
  // Allocated before locking, to keep the time under the mutex short. Readers of the old value
  // keep their own pointer to it.
  auto shared = std::make_shared<json::Value>(std::move(value));
  std::unique_lock lock(impl_->mutex);
  impl_->records_idle.wait(lock, [&] { return !impl_->changing.contains(name); });
  impl_->records[name] = std::move(shared);
}

// Changes the stored value without copying it, which is possible only while no reader holds it.
// False means `change` was not called, because the collection is missing or in use, and the caller
// has to find another way. `change` must not read or put the same collection through the host:
// that call would wait for a change that cannot end before it returns.
bool FakeHost::change_records_in_place(const std::string& name, const std::function<void(json::Value&)>& change) {
  std::shared_ptr<json::Value> held;
  {
    std::unique_lock lock(impl_->mutex);
    impl_->records_idle.wait(lock, [&] { return !impl_->changing.contains(name); });
    const auto at = impl_->records.find(name);
    // Held by the list alone: no reader can take it again until the change ends.
    if (at == impl_->records.end() || at->second.use_count() != 1) return false;
    // Both steps happen under the lock that checked the count, so no reader can slip in between.
    // The second pointer also keeps the value alive while the lock is released.
    held = at->second;
    impl_->changing.insert(name);
  }
  // A destructor ends the change, so the name is released even when `change` throws; otherwise
  // later readers would wait forever. The lock is let go before notifying, so that woken readers
  // can take it.
  struct Done {
    Impl& impl;
    const std::string& name;
    ~Done() {
      {
        std::lock_guard lock(impl.mutex);
        impl.changing.erase(name);
      }
      impl.records_idle.notify_all();
    }
  } done{*impl_, name};
  change(*held);
  return true;
}

// Itself, the hub answers at the rest of the path. Another host of its list is asked at its
// addresses on this computer, the first that answers giving the answer; the sample's made-up
// addresses elsewhere are not tried (a test tool sends nothing out of this computer), so such a
// host is out of reach, which the hub says as a gateway does (502, "<name> is unreachable"). An
// id it does not list is not found. Streams are not carried through.
Response FakeHost::Impl::answer_for_listed_host(Request& req) {
  // Drops "/h/" and splits at the next slash: "/h/box%201/api/tabs" with query "a=1" gives id "box
  // 1" and target "/api/tabs?a=1". With nothing after the id the inner path is "/".
  const std::string_view rest = std::string_view(req.path).substr(3);
  const auto slash = rest.find('/');
  const std::string id = percent_decode(rest.substr(0, slash));
  const std::string inner = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
  const std::string inner_target = req.query.empty() ? inner : inner + "?" + req.query;
  // This pointer has to stay in scope to the end, since `listed` points into the value it holds.
  // While it is held, an in-place change of "hosts" is refused.
  std::shared_ptr<const json::Value> hosts;
  {
    // Dispatch has released this mutex before calling here; it is not recursive, so holding it
    // there would block.
    std::unique_lock lock(mutex);
    records_idle.wait(lock, [&] { return !changing.contains("hosts"); });
    if (const auto at = records.find("hosts"); at != records.end()) hosts = at->second;
  }
  const json::Value* listed = nullptr;
  if (hosts && hosts->is_array())
    for (const auto& h : hosts->as_array()) {
      const json::Value* own = h.is_object() ? h.find("id") : nullptr;
      if (own && own->is_string() && own->as_string() == id) {
        listed = &h;
        break;
      }
    }
  if (!listed) return Response::error(404, "no such host");
  auto text = [&](std::string_view key) {
    const json::Value* v = listed->find(key);
    return v && v->is_string() ? v->as_string() : std::string();
  };
  const json::Value* local = listed->find("local");
  // Sends the request through dispatch again with the prefix removed. It is logged a second time
  // under its inner target, and the token check, the contract and the faults apply to that inner
  // path.
  auto itself = [&] {
    req.path = inner;
    req.target = inner_target;
    return dispatch(req);
  };
  // Decided before the stream check below, so the hub's own event streams are not refused with a
  // 502.
  if (local && local->is_bool() && local->as_bool()) return itself();
  const std::string name = text("name").empty() ? id : text("name");
  if (req.header("accept").find("text/event-stream") != std::string::npos)
    return Response::error(502, fmt::format("{} is unreachable", name));
  std::vector<std::string> addresses;
  if (const json::Value* urls = listed->find("urls"); urls && urls->is_array())
    for (const auto& u : urls->as_array())
      if (u.is_string()) addresses.push_back(u.as_string());
  remote::http::Headers headers;
  // Only these two headers travel on; others, "authorization" among them, are left behind.
  for (const char* key : {"content-type", "accept"})
    if (auto v = req.header(key); !v.empty()) headers.emplace_back(key, std::move(v));
  const std::optional<std::string> body = req.body.empty() ? std::nullopt : std::optional<std::string>(req.body);
  remote::http::Agent agent(remote::http::Options{std::chrono::seconds(2), std::chrono::seconds(20)});
  // A copy, because trailing slashes are cut off it: the inner target already begins with one.
  for (std::string address : addresses) {
    while (address.ends_with('/')) address.pop_back();
    if (address == fmt::format("http://127.0.0.1:{}", acceptor.local_endpoint().port())) return itself();  // its one thread could not answer its own request
    if (!address.starts_with("http://127.0.0.1:") && !address.starts_with("http://localhost:") &&
        !address.starts_with("http://[::1]:"))
      continue;
    auto answer = agent.send(req.method, address + inner_target, headers, body);
    // Only a request that got no answer moves on to the next address. An error status from a host
    // is an answer, and is handed back as it is.
    if (!answer) continue;
    Response forwarded;
    forwarded.status = answer->status;
    forwarded.content_type = answer->content_type;
    forwarded.body = std::move(answer->body);
    return forwarded;
  }
  return Response::error(502, fmt::format("{} is unreachable", name));
}

// Each member of the object becomes a collection of its own, replacing one of the same name. Text
// that is not a JSON object changes nothing and gives false.
bool FakeHost::seed(std::string_view json_text) {
  auto v = json::parse(json_text);
  if (!v || !v->is_object()) return false;
  for (auto& m : v->as_object()) put_records(m.key, std::move(m.value));
  return true;
}

void FakeHost::add_pairing_code(std::string code, std::string token) {
  std::lock_guard lock(impl_->mutex);
  impl_->pairing_codes[std::move(code)] = std::move(token);
}

// Looked up and erased under one lock, so of two devices claiming the same code only one gets the
// token.
std::optional<std::string> FakeHost::claim_pairing_code(const std::string& code) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->pairing_codes.find(code);
  if (it == impl_->pairing_codes.end()) return std::nullopt;
  std::string token = std::move(it->second);
  impl_->pairing_codes.erase(it);
  return token;
}

// Nothing for whatever is not a complete command: text that is not an object, an unknown type,
// input without string data, or a resize lacking either size. Callers skip such a message and keep
// the connection.
std::optional<TerminalCommand> parse_terminal_message(std::string_view text) {
  auto v = json::parse(text);
  if (!v || !v->is_object()) return std::nullopt;
  const json::Value* type = v->find("type");
  if (!type || !type->is_string()) return std::nullopt;
  TerminalCommand cmd;
  if (type->as_string() == "input") {
    const json::Value* data = v->find("data");
    if (!data || !data->is_string()) return std::nullopt;
    cmd.input = data->as_string();
    return cmd;
  }
  if (type->as_string() == "resize") {
    const json::Value* cols = v->find("cols");
    const json::Value* rows = v->find("rows");
    // Only numbers parsed as unsigned pass; a size of any other kind rejects the whole message.
    if (!cols || !rows || cols->kind() != json::Value::Kind::Unsigned || rows->kind() != json::Value::Kind::Unsigned)
      return std::nullopt;
    cmd.resize = true;
    cmd.cols = static_cast<unsigned short>(cols->as_unsigned());
    cmd.rows = static_cast<unsigned short>(rows->as_unsigned());
    return cmd;
  }
  return std::nullopt;
}

// ---- The host behind the relay -----------------------------------------------------------------

struct RelayPeer::State {
  remote::tunnel::TunnelBuffer buffer;
  // Place of each open event stream's listener in the host's list, by request id. List iterators
  // stay valid while other listeners come and go.
  std::map<std::uint64_t, std::list<std::function<bool(const std::string&)>>::iterator> streams;
  std::map<std::uint64_t, std::shared_ptr<PtyShell>> shells;
  // Used as a set of the open echo sockets; the value is not read.
  std::map<std::uint64_t, bool> echoes;
  // Callbacks given to the host hold this weakly and do nothing once it is gone, so they never
  // reach into a tunnel that ended or a peer that was destroyed.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

RelayPeer::RelayPeer() : state_(std::make_unique<State>()) {}
RelayPeer::~RelayPeer() = default;

bool RelayPeer::tunnel_in(std::string_view plain) {
  using namespace remote::tunnel;
  auto messages = feed(state_->buffer, plain);
  if (!messages) return false;
  // A message that cannot be encoded is dropped without a word to the client.
  auto send = [this](const TunnelMessage& m) {
    if (auto frame = encode_message(m)) send_plain(*frame);
  };
  for (auto& message : *messages) {
    {
      auto frame = encode_message(message);
      // Held for the log entry alone. Dispatch and note below lock the same mutex and would block
      // if it were still held.
      std::lock_guard lock(host().mutex);
      host().relay_log.push_back(frame ? frame->substr(4) : "?");
    }
    if (auto* req = std::get_if<Req>(&message)) {
      Request r;
      r.method = req->method;
      r.target = req->path;
      const auto q = r.target.find('?');
      r.path = r.target.substr(0, q);
      if (q != std::string::npos) r.query = r.target.substr(q + 1);
      for (const auto& [k, v] : req->headers) r.headers[k] = v;
      // A body that is not valid base64 reaches the route as an empty one.
      if (req->body) r.body = core::base64_decode(*req->body).value_or("");
      r.via_relay = true;
      const std::uint64_t id = req->id;
      if (r.method == "GET" && r.path == "/api/events") {
        // This stream does not pass through dispatch, which logs other requests, so it is noted
        // here in the same form.
        host().note("relay GET " + r.target);
        // Goes out before the listener is added, so the stream's opening comes before any event.
        // The last member marks an answer whose body follows in pieces.
        send(Res{id, 200, {{"content-type", "text/event-stream"}}, std::nullopt, true});
        std::weak_ptr<bool> alive = state_->alive;
        state_->streams[id] = host().add_listener([this, alive, id, send](const std::string& data) {
          // Must come before `send`, which uses the peer. Answering false makes the host's publish
          // drop this listener.
          if (alive.expired()) return false;
          send(ResBody{id, core::base64_encode(data)});
          return true;
        });
        continue;
      }
      Response res = host().dispatch(r);
      // The client gets nothing at all for this request, while the tunnel goes on with the next
      // message.
      if (res.never) continue;
      AnswerHeaders headers;
      if (!res.content_type.empty()) headers.emplace("content-type", res.content_type);
      std::optional<std::string> body;
      if (!res.body.empty()) body = core::base64_encode(res.body);
      // A whole answer fits in one message. One with pieces or an ending error is opened instead,
      // followed by its pieces and closed: two pieces make four messages, Res, ResBody, ResBody
      // and ResEnd.
      if (res.pieces.empty() && !res.end_error) {
        send(Res{id, res.status, std::move(headers), std::move(body), std::nullopt});
        continue;
      }
      send(Res{id, res.status, std::move(headers), std::move(body), true});
      for (const auto& piece : res.pieces) send(ResBody{id, core::base64_encode(piece)});
      send(ResEnd{id, res.end_error});
    } else if (auto* cancel = std::get_if<ReqCancel>(&message)) {
      // Only event streams can still be open here, since other requests are answered before the
      // next message is read. A cancel for any other id is ignored.
      auto it = state_->streams.find(cancel->id);
      if (it != state_->streams.end()) {
        host().remove_listener(it->second);
        state_->streams.erase(it);
      }
    } else if (auto* open = std::get_if<WsOpen>(&message)) {
      Request r;
      r.target = open->path;
      const auto q = r.target.find('?');
      r.path = r.target.substr(0, q);
      if (q != std::string::npos) r.query = r.target.substr(q + 1);
      host().note("relay WS " + r.target);
      std::map<std::string, std::string> params;
      const auto& token = host().options.token;
      auto auth = open->headers.find("authorization");
      // Without a token in the options everyone is let in. The result is used for terminals only;
      // the test sockets below answer regardless.
      const bool authorised = !token || (auth != open->headers.end() && auth->second == "Bearer " + *token);
      const std::uint64_t id = open->id;
      if (r.path == "/ws/echo") {
        state_->echoes[id] = true;
        send(WsOpened{id});
      } else if (match_pattern("/ws/refuse/{status}", r.path, params)) {
        // Any answer status a test wants, 2xx included.
        send(WsError{id, static_cast<std::uint16_t>(std::stoi(params.at("status")))});
      } else if (r.path == "/ws/early") {
        // Output before the open answer, which a host must not send.
        send(WsMsg{id, std::string("too soon"), std::nullopt});
        // The id is entered in neither map, so what the client sends on this socket later gets no
        // reply.
        send(WsOpened{id});
      } else if (match_pattern("/api/panes/{pane}/shell", r.path, params) ||
                 match_pattern("/api/conversations/{id}/terminal", r.path, params)) {
        if (!authorised) {
          send(WsError{id, 401});
          continue;
        }
        // The terminal can outlast this tunnel, so its callbacks check that the tunnel still
        // stands before they send.
        std::weak_ptr<bool> alive = state_->alive;
        auto shell = attach_terminal(
            host(), r,
            [alive, id, send](std::string out) {
              if (!alive.expired()) send(WsMsg{id, std::nullopt, core::base64_encode(out)});
            },
            [this, alive, id, send] {
              if (alive.expired()) return;
              // Forgotten before the close is sent, so later input for this id finds no shell.
              state_->shells.erase(id);
              send(WsClose{id, 1000, std::string("the shell ended")});
            });
        if (!shell) {
          send(WsError{id, 500});
          continue;
        }
        state_->shells[id] = shell;
        send(WsOpened{id});
      } else {
        send(WsError{id, 404});
      }
    } else if (auto* msg = std::get_if<WsMsg>(&message)) {
      if (state_->echoes.contains(msg->id)) {
        // Lets a test see a close that the host begins, with a code of its own. The id is
        // forgotten, so later messages on it are not echoed.
        if (msg->data && *msg->data == "close-me") {
          state_->echoes.erase(msg->id);
          send(WsClose{msg->id, 4000, std::nullopt});
        } else {
          // Text comes back as text and binary as binary: the base64 member is filled only when
          // there is no text.
          send(WsMsg{msg->id, msg->data, msg->data ? std::nullopt : msg->b64});
        }
      } else if (auto it = state_->shells.find(msg->id); it != state_->shells.end() && msg->data) {
        // Terminal commands are read from text messages alone; binary ones do not get this far.
        if (auto cmd = parse_terminal_message(*msg->data)) {
          if (cmd->resize) {
            it->second->resize(cmd->cols, cmd->rows);
          } else {
            it->second->write(cmd->input);
          }
        }
      }
    } else if (auto* close = std::get_if<WsClose>(&message)) {
      state_->echoes.erase(close->id);
      if (auto it = state_->shells.find(close->id); it != state_->shells.end()) {
        // Detached before the pointer is dropped. No close is sent back to the client.
        it->second->stop();
        state_->shells.erase(it);
      }
    }
  }
  return true;
}

// Lets go of what the tunnel attached to the host: its listeners leave the host's list before
// their iterators are cleared, and each shell is stopped before its pointer goes.
void RelayPeer::end_tunnel() {
  for (auto& [id, it] : state_->streams) host().remove_listener(it);
  state_->streams.clear();
  for (auto& [id, shell] : state_->shells) shell->stop();
  state_->shells.clear();
  // Replacing the flag destroys the old one, so callbacks from the ended tunnel find theirs
  // expired, while a tunnel begun later on the same peer has a live one.
  state_->alive = std::make_shared<bool>(true);
}

}  // namespace test_support
