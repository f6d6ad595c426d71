// The fake host's own state, kept in its record store:
//   "hosts"             hosts a hub keeps (GET /api/hosts)
//   "pairing-offers"    offers made to phones
//   "server-state"      {"restarts": n}
//   "runners"           the runners overview (GET /api/runners)
//   "updates"           the update status (GET /api/updates)
//   "writing"           the writing assistant's status (GET /api/writing)
//   "writing-replies"   what the assistant writes, by action (POST /api/writing/generate)
//   "machine-capacity"  the machine's capacity (GET /api/machine/capacity)
//   "host-icons"        the pictures given to hosts (PUT /api/hosts/{id}/icon), hex by host id
// Writes change the store, so a later read shows them.

#include <algorithm>
#include <atomic>

#include <expected>
#include <fmt/format.h>

#include "records/hosts.hpp"
#include "remote/http.hpp"
#include "remote/pair.hpp"
#include "support/fake_host_store.hpp"
#include "support/sample_diagrams.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

// Gives the overview's "hosts" list to change in place, putting an empty one there first when the
// member is missing or no array. The reference points into `overview` and holds only as long as
// that member is left alone.
json::Array& hosts_of(json::Value& overview) {
  json::Value* hosts = overview.as_object().find("hosts");
  if (!hosts || !hosts->is_array()) hosts = &overview.as_object().insert("hosts", json::Array{});
  return hosts->as_array();
}

// The runner host summary whose host has `id`.
json::Object* runner_host(json::Value& overview, const std::string& id) {
  // Entries without a "host" record are passed over. The pointer returned leads into the list, so
  // it must not be kept past a change to that list.
  for (auto& h : hosts_of(overview)) {
    const json::Value* ref = h.find("host");
    if (ref && text_member(*ref, "id") == id) return &h.as_object();
  }
  return nullptr;
}

// A missing member and one that is no number both read as 0, so a usage record that has never been
// written counts from zero.
double number_of(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  if (!v) return 0;
  switch (v->kind()) {
    case json::Value::Kind::Unsigned: return static_cast<double>(v->as_unsigned());
    case json::Value::Kind::Signed: return static_cast<double>(v->as_signed());
    case json::Value::Kind::Float: return v->as_float();
    default: return 0;
  }
}

// Dropping a member that is not there changes nothing, so callers need not look first.
void drop_member(json::Value& object, std::string_view key) {
  std::erase_if(object.as_object().members(), [&](const json::Member& m) { return m.key == key; });
}

// Each picture gets its own address, so that a client reading it again sees the new one.
std::atomic<unsigned> icon_version{0};

// The overview that the runner edits hand to the store as their fallback. Its host list is empty,
// so looking up a runner host in it ends in "not found", while adding a runner host has a list to
// add to.
json::Value overview_fallback() {
  json::Object gh;
  gh.insert("ok", true);
  gh.insert("user", nullptr);
  gh.insert("reason", nullptr);
  json::Object o;
  o.insert("manager", false);
  o.insert("managerId", "fake-host");
  o.insert("gh", std::move(gh));
  o.insert("hosts", json::Array{});
  return o;
}

// Finds the runner by the route's {host} and {name} and runs `change` on it within the store's
// edit. An unknown host, a host without a runner list and an unknown name each answer "not found"
// without calling `change`.
Response with_runner(const Store& store, const Request& r,
                     const std::function<Response(json::Array& runners, json::Array::iterator runner)>& change) {
  return store->edit("runners", overview_fallback(), [&](json::Value& overview) {
    json::Object* host = runner_host(overview, r.params.at("host"));
    if (!host) return not_found("runner host");
    json::Value* runners = host->find("runners");
    if (!runners || !runners->is_array()) return not_found("runner");
    auto& list = runners->as_array();
    // The search returns as soon as `change` has run, which is what lets `change` erase the
    // runner: the iterator is not used again.
    for (auto it = list.begin(); it != list.end(); ++it)
      if (text_member(*it, "name") == r.params.at("name")) return change(list, it);
    return not_found("runner");
  });
}


// The hub's side of a pairing: each address of the link is asked for the code, as the client
// would ask it directly, and the first that answers decides. The hub's own address takes the code
// itself (its one thread could not answer its own request). A refusal is (status, reason).
std::expected<records::Host, std::pair<int, std::string>> claim_through_hub(FakeHost& hub,
                                                                            const remote::pair::PairLink& link) {
  // The other computer is told the hub's name as the device, since it is the hub that gets paired.
  json::Object request;
  request.insert("code", link.code);
  request.insert("deviceName", hub.options().name);
  request.insert("platform", "desktop");
  const std::string body = compact(json::Value(std::move(request)));
  remote::http::Agent agent(remote::http::Options{std::chrono::seconds(3), std::chrono::seconds(10)});
  std::vector<std::string> attempts;
  for (const auto& address : link.urls) {
    records::Claimed claimed;
    // The hub recognises itself by its own URL and builds the same `Claimed` record that a remote
    // answer is read into, so the code after the branch need not know which way was taken.
    if (address == hub.url()) {
      auto token = hub.claim_pairing_code(link.code);
      if (!token) return std::unexpected(std::pair{400, std::string("this pairing code is not valid")});
      claimed.token = std::move(*token);
      claimed.server = {hub.options().id, hub.options().name, hub.public_key()};
    } else {
      auto answer = agent.send("POST", address + "/api/pair", {{"content-type", "application/json"}}, body);
      // Only an address that gives no answer at all lets the loop go on. If the first is silent
      // and the second answers with a refusal, that refusal is the result and a third is never
      // asked.
      if (!answer) {
        attempts.push_back(fmt::format("{}: {}", address, answer.error().message()));
        continue;
      }
      auto read = remote::pair::read_pair_answer(answer->status, answer->body);
      if (!read) return std::unexpected(std::pair{400, read.error().message()});
      claimed = std::move(*read);
    }
    // The address that answered goes in beside the link, so the host record can be made with the
    // way that worked.
    auto made = remote::pair::host_from_claim(link, std::move(claimed), link.relay, address);
    if (!made) return std::unexpected(std::pair{400, made.error().message()});
    return std::move(*made);
  }
  // Reached when every address stayed silent, and also when the link holds no address at all, as
  // with a code sent alone.
  return std::unexpected(std::pair{502, remote::pair::describe_unreachable(attempts)});
}

// Whether an address names this computer (loopback): the only other hosts a fake hub can reach.
bool on_this_computer(std::string_view address) {
  if (const auto at = address.find("://"); at != std::string_view::npos) address.remove_prefix(at + 3);
  // This has to come before the cut at ":", which would leave only "[" of an IPv6 address.
  if (address.starts_with("[::1]")) return true;
  address = address.substr(0, address.find_first_of(":/"));
  return address == "localhost" || address.starts_with("127.");
}

}  // namespace

// Registers the routes that read and change the state listed at the top. A handler that writes
// usually checks the request first and then does its work in one `store->edit`, whose callback
// changes the collection in place and returns the answer. Handlers share ownership of the store,
// but those that need the host hold a plain reference to it, so `host` must live as long as its
// routes can be called.
void install_host_routes(FakeHost& host, const Store& store) {
  // ---- Hosts and pairing
  // A host handed to the hub: listed as the client sent it, replacing an entry with its id.
  store_route(host, store, "POST", "/api/hosts", [store](const Request& r) {
    json::Value sent = parsed_body(r);
    const std::string id = text_member(sent, "id");
    if (id.empty()) return Response::error(400, "a host needs an id");
    return store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      // The old entry goes first, so a host sent twice is listed once, now at the end. The new
      // entry is built from scratch: an icon, appearance or public key the old one had is gone.
      erase_by(hosts, "id", id);
      json::Object entry;
      entry.insert("id", id);
      entry.insert("name", text_member(sent, "name"));
      entry.insert("local", false);
      const json::Value* urls = sent.find("urls");
      // The client can rely on "urls" being a list: anything else that was sent, or nothing,
      // becomes an empty one.
      entry.insert("urls", urls && urls->is_array() ? *urls : json::Value(json::Array{}));
      if (const json::Value* relay = sent.find("relayUrl"); relay && relay->is_string()) entry.insert("relayUrl", *relay);
      hosts.as_array().push_back(std::move(entry));
      return Response::empty();
    });
  });
  store_route(host, store, "PATCH", "/api/hosts/{id}", [store](const Request& r) {
    // The name is the one thing taken from the body; other members sent with it change nothing.
    const std::string name = text_member(parsed_body(r), "name");
    return store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      json::Value* h = find_by(hosts, "id", r.params.at("id"));
      if (!h) return not_found("host");
      h->as_object().insert("name", name);
      return Response::empty();
    });
  });
  store_route(host, store, "DELETE", "/api/hosts/{id}", [store](const Request& r) {
    return store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      // `erase_by` tells whether it removed an entry, and that decides between success and "not
      // found".
      return erase_by(hosts, "id", r.params.at("id")) ? Response::empty() : not_found("host");
    });
  });
  store_route(host, store, "DELETE", "/api/hosts/{id}/icon", [store](const Request& r) {
    return store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      json::Value* h = find_by(hosts, "id", r.params.at("id"));
      if (!h) return not_found("host");
      // The icon stays as a member with the value null, while the appearance is taken out
      // altogether.
      h->as_object().insert("icon", nullptr);
      // The custom icon goes with the picture: the host is drawn as the default again.
      drop_member(*h, "appearance");
      return Response::empty();
    });
  });
  // A glyph or initial in a colour: kept as the host's appearance, as a hub reports it.
  store_route(host, store, "PATCH", "/api/hosts/{id}/icon", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    // A body that is no object gives no shape either, so it meets the same refusal as a missing
    // shape or one without a type.
    const json::Value* shape = body.is_object() ? body.find("shape") : nullptr;
    if (!shape || !shape->is_object() || text_member(*shape, "type").empty())
      return Response::error(400, "a custom icon needs a shape");
    return store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      json::Value* h = find_by(hosts, "id", r.params.at("id"));
      if (!h) return not_found("host");
      // Writes the appearance alone; an "icon" address set earlier stays in the entry.
      h->as_object().insert("appearance", json::Value(custom_appearance(body, *shape)));
      return Response::empty();
    });
  });
  // A picture: the host's "icon" names where it is served, and the bytes are kept beside.
  store_route(host, store, "PUT", "/api/hosts/{id}/icon", [store](const Request& r) {
    const std::string id = r.params.at("id");
    if (r.body.empty()) return Response::error(400, "no picture");
    // The host is updated first and the bytes are stored in a second edit, so an upload for an
    // unknown host stores nothing.
    auto answer = store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      json::Value* h = find_by(hosts, "id", id);
      if (!h) return not_found("host");
      // The counter is shared by all hosts and goes up with each picture. The first upload gets
      // "?v=1", and the next, for whichever host, "?v=2".
      h->as_object().insert("icon", fmt::format("/api/hosts/{}/icon?v={}", id, ++icon_version));
      drop_member(*h, "appearance");
      return Response::empty();
    });
    // Passes on the "not found" from the edit above before any bytes are written.
    if (answer.status >= 300) return answer;
    std::string hex;
    // Hex lets the bytes sit in a JSON text. The loop variable must be unsigned: a byte of 255
    // then becomes "ff", where a signed char could come out as a negative number.
    for (unsigned char c : r.body) hex += fmt::format("{:02x}", c);
    return store->edit("host-icons", json::Object{}, [&](json::Value& icons) {
      icons.as_object().insert(id, hex);
      return Response::empty();
    });
  });
  store_route(host, store, "GET", "/api/hosts/{id}/icon", [store](const Request& r) {
    auto icons = store->get("host-icons");
    // The picture is looked up by host id alone. The "v" in the address is not read, so an old
    // address brings the newest picture.
    const json::Value* hex = icons && icons->is_object() ? icons->as_object().find(r.params.at("id")) : nullptr;
    if (!hex || !hex->is_string()) return not_found("icon");
    Response out;
    // Takes two digits at a time, so "8950" becomes the two bytes 0x89 and 0x50. The bound `i + 1`
    // keeps a lone last digit from being read as a byte.
    for (std::size_t i = 0; i + 1 < hex->as_string().size(); i += 2)
      out.body += static_cast<char>(std::stoi(hex->as_string().substr(i, 2), nullptr, 16));
    // Every upload is labelled an icon whatever its bytes are; the picture is served by what it is.
    out.content_type = out.body.starts_with(std::string_view("\0\0\1\0", 4)) ? "image/x-icon" : "image/png";
    return out;
  });
  // As a hub that tries each way, in the order it routes (the address that answered last first):
  // its own address answers it, an address on this computer is asked for its server as the hub
  // would ask it, and any other computer's address is one it has no route to. A host without a
  // relay has no relay to try.
  store_route(host, store, "POST", "/api/hosts/{id}/test", [store, &host](const Request& r) {
    // Works on a value read from the store and writes nothing back, so a test leaves the host's
    // entry as it was, "lastUrl" included.
    auto hosts = value_or(store->get("hosts"), json::Array{});
    json::Value* h = find_by(hosts, "id", r.params.at("id"));
    if (!h) return not_found("host");
    json::Array paths;
    std::vector<std::string> addresses;
    // Keeps the first mention of each address. With "lastUrl" B and "urls" A, B the order tried is
    // B, then A.
    const auto add_address = [&](const json::Value& url) {
      if (url.is_string() && std::ranges::find(addresses, url.as_string()) == addresses.end())
        addresses.push_back(url.as_string());
    };
    if (const json::Value* last = h->find("lastUrl")) add_address(*last);
    if (const json::Value* urls = h->find("urls"); urls && urls->is_array())
      for (const auto& url : urls->as_array()) add_address(url);
    for (const auto& url : addresses) {
      json::Object path;
      path.insert("kind", "lan");
      path.insert("target", url);
      if (url == host.url()) {
        // A fixed time, so that a test can compare the answer.
        path.insert("status", "ok");
        path.insert("ms", 3);
      } else if (on_this_computer(url)) {
        records::Host probed;
        probed.id = text_member(*h, "id");
        // One address goes in and so one report is expected, which `front()` takes. The probe host
        // carries nothing but its id.
        const auto report = records::HostConnectionReport::check_addresses(probed, {url}).front();
        path.insert("status", report.status);
        // The time and the failure are each written only when the probe gives one.
        if (report.ms) path.insert("ms", static_cast<int>(*report.ms));
        if (report.failure) {
          json::Object failure;
          failure.insert("summary", report.failure->summary);
          failure.insert("action", report.failure->action);
          path.insert("failure", std::move(failure));
        }
      } else {
        // As a hub says why: it answers at once, so the other computers' addresses are ones it
        // has no route to (a time-out would have taken the probe's whole wait).
        path.insert("status", "failed");
        json::Object failure;
        failure.insert("summary", url + " did not answer (No route to host).");
        failure.insert("action", "Check that the host is on, reachable on this network, and that vasdel listens on that address.");
        path.insert("failure", std::move(failure));
      }
      paths.push_back(std::move(path));
    }
    json::Object relay;
    relay.insert("kind", "relay");
    // It opens no relay session either, so a relay it holds is one it did not reach: saying "ok"
    // would tell the user a way in works that was never tried.
    if (const json::Value* url = h->find("relayUrl"); url && url->is_string()) {
      relay.insert("target", *url);
      relay.insert("status", "failed");
      json::Object failure;
      failure.insert("summary", url->as_string() + " could not be reached from this host.");
      failure.insert("action", "Check the relay address and that the relay is running, and that vasdel runs on the host.");
      relay.insert("failure", std::move(failure));
    } else {
      relay.insert("status", "not-set-up");
    }
    // The relay comes last and is in every report, so a host without addresses still gets one
    // path.
    paths.push_back(std::move(relay));
    json::Object report;
    report.insert("paths", std::move(paths));
    return Response::json(compact(json::Value(std::move(report))));
  });
  store_route(host, store, "POST", "/api/hosts/pair", [store, &host](const Request& r) {
    const json::Value b = parsed_body(r);
    remote::pair::PairLink link;
    // A link wins over the other members: when one is sent, "url" and "code" are not looked at.
    if (const std::string text = text_member(b, "link"); !text.empty()) {
      auto parsed = remote::pair::parse_pairing_link(text);
      if (!parsed) return Response::error(400, parsed.error().message());
      link = std::move(*parsed);
    } else {
      const std::string address = text_member(b, "url");
      const std::string code = text_member(b, "code");
      // Refuses only when both are missing. An address without a code goes on and is turned away
      // by the check below, because an empty code is not code-like.
      if (address.empty() && code.empty()) return Response::error(400, "a pairing link or address is needed");
      // Words that are no code pair nothing.
      const bool code_like = !code.empty() && std::all_of(code.begin(), code.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
      });
      if (!code_like)
        return Response::error(400, "\"" + code + "\" is not a pairing code: paste the link or the address and the code the other computer shows");
      // The code is brought to its canonical form before it is sent, so that it can be typed in
      // another accepted form.
      auto canonical = remote::pair::normalize_pairing_code(code);
      if (!canonical) return Response::error(400, canonical.error().message());
      link.code = std::move(*canonical);
      // Without an address the link's list stays empty, and the claim then ends with status 502.
      if (!address.empty()) link.urls.push_back(address);
    }
    // As a real hub: the other computer is asked for the pairing, and only a host that answered
    // and took the code is listed. One that does not answer, or refuses, says why.
    auto claimed = claim_through_hub(host, link);
    // The claim is over before the store is edited. No edit is held open while other computers are
    // asked, and a refused pairing leaves the list as it was.
    if (!claimed) return Response::error(claimed.error().first, claimed.error().second);
    return store->edit("hosts", json::Array{}, [&](json::Value& hosts) {
      json::Object paired;
      paired.insert("id", claimed->id);
      paired.insert("name", claimed->name);
      paired.insert("local", false);
      json::Array urls;
      for (const auto& u : claimed->urls) urls.push_back(u);
      paired.insert("urls", std::move(urls));
      // The key and the last address are optional, and a missing one leaves its member out rather
      // than writing null.
      if (claimed->public_key) paired.insert("publicKey", *claimed->public_key);
      if (claimed->last_url) paired.insert("lastUrl", *claimed->last_url);
      // The entry is moved into the list below, so the answer needs a copy of its own.
      json::Value copy = paired;
      // Pairing a host again replaces its entry.
      auto& list = hosts.as_array();
      std::erase_if(list, [&](const json::Value& h) {
        const json::Value* id = h.find("id");
        return id && id->is_string() && id->as_string() == claimed->id;
      });
      list.push_back(std::move(paired));
      return Response::json(compact(copy));
    });
  });
  store_route(host, store, "POST", "/api/pairing-offers", [store, &host](const Request&) {
    return store->edit("pairing-offers", json::Array{}, [&](json::Value& offers) {
      // The number is the count of open offers plus one: with none open the code is "ABCDE00001"
      // and its token "offer-token-1". Both are worked out before the offer joins the list, which
      // is why they carry the same number.
      const std::string code = fmt::format("ABCDE{:05}", offers.as_array().size() + 1);
      json::Object offer;
      offer.insert("code", code);
      offer.insert("link", fmt::format("vasdel://pair?v=1&code={}&url={}", code, host.url()));
      // The host offers its own URL as the one address, in the list as well as in the link.
      json::Array urls;
      urls.push_back(host.url());
      offer.insert("urls", std::move(urls));
      // The code is this host's to take once, until the offer is withdrawn.
      host.add_pairing_code(code, fmt::format("offer-token-{}", offers.as_array().size() + 1));
      json::Value copy = offer;
      offers.as_array().push_back(std::move(offer));
      return Response::json(compact(copy), 201);
    });
  });
  store_route(host, store, "DELETE", "/api/pairing-offers/{code}", [store, &host](const Request& r) {
    return store->edit("pairing-offers", json::Array{}, [&](json::Value& offers) {
      // Once the offer is off the list, its code is claimed here and the token thrown away, so
      // that a phone can no longer use it.
      if (!erase_by(offers, "code", r.params.at("code"))) return not_found("pairing offer");
      (void)host.claim_pairing_code(r.params.at("code"));
      return Response::empty();
    });
  });
  store_route(host, store, "POST", "/api/server/restart", [store](const Request&) {
    return store->edit("server-state", json::Object{}, [](json::Value& state) {
      // Nothing restarts; the request is counted so that a test can see it came. A missing count,
      // or one that is not an unsigned number, is taken as 0, so the first request writes 1.
      const json::Value* n = state.find("restarts");
      state.as_object().insert("restarts", (n && n->kind() == json::Value::Kind::Unsigned ? n->as_unsigned() : 0) + 1);
      return Response::json("{}", 202);
    });
  });

  // ---- Runners
  store_route(host, store, "POST", "/api/runners", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string host_id = text_member(b, "hostId");
    const std::string repo = text_member(b, "repo");
    if (repo.empty()) return Response::error(400, "a repository is needed");
    return store->edit("runners", overview_fallback(), [&](json::Value& overview) {
      // The runner host must exist already. Its runner list need not, and is made on the first
      // runner.
      json::Object* h = runner_host(overview, host_id);
      if (!h) return not_found("runner host");
      json::Value* runners = h->find("runners");
      if (!runners || !runners->is_array()) runners = &h->insert("runners", json::Array{});
      std::string name = text_member(b, "name");
      // A runner sent without a name gets one from its host and place: the first on "rh1" becomes
      // "rh1-runner-1".
      if (name.empty()) name = fmt::format("{}-runner-{}", host_id, runners->as_array().size() + 1);
      json::Array labels;
      for (const auto& part : [&] {
             std::vector<std::string> out;
             std::string cur;
             // The comma added at the end makes the loop close the last label like the others.
             // Spaces around a label go and those within it stay, and empty labels are dropped: "
             // gpu, big box,," gives "gpu" and "big box".
             for (char ch : text_member(b, "labels") + ",") {
               if (ch == ',') {
                 while (!cur.empty() && cur.back() == ' ') cur.pop_back();
                 if (!cur.empty()) out.push_back(cur);
                 cur.clear();
               } else if (ch != ' ' || !cur.empty()) {
                 cur.push_back(ch);
               }
             }
             return out;
           }())
        labels.push_back(part);
      json::Object runner;
      runner.insert("hostId", host_id);
      runner.insert("name", name);
      runner.insert("repo", repo);
      runner.insert("labels", std::move(labels));
      runner.insert("arch", "x64");
      const json::Value* ephemeral = b.find("ephemeral");
      // Only a JSON `true` counts; the text "true", a number or a missing member gives false.
      runner.insert("ephemeral", ephemeral && ephemeral->is_bool() && ephemeral->as_bool());
      runner.insert("state", "connecting");
      // The limits are kept as sent. Whether the member is there also decides the warning below,
      // so a "limits" of null counts as given.
      if (const json::Value* limits = b.find("limits")) runner.insert("limits", *limits);
      runners->as_array().push_back(std::move(runner));
      json::Object added;
      added.insert("name", name);
      json::Array warnings;
      if (!b.find("limits")) warnings.push_back("no resource limits: the runner may use the whole machine");
      added.insert("warnings", std::move(warnings));
      return Response::json(compact(json::Value(std::move(added))), 201);
    });
  });
  store_route(host, store, "POST", "/api/runners/{host}/{name}/{action}", [store](const Request& r) {
    const std::string action = r.params.at("action");
    // The action is checked before the store is touched, so an unknown one answers 400 even for a
    // runner that does not exist.
    if (action != "start" && action != "stop" && action != "take-over")
      return Response::error(400, "unknown runner action");
    return with_runner(store, r, [&](json::Array&, json::Array::iterator runner) {
      if (action == "take-over") {
        runner->as_object().insert("managedBy", "fake-host");
      } else {
        // The state changes at once: "start" goes straight to "idle" with no "connecting" in
        // between.
        runner->as_object().insert("state", action == "start" ? "idle" : "stopped");
      }
      return Response::empty();
    });
  });
  store_route(host, store, "DELETE", "/api/runners/{host}/{name}", [store](const Request& r) {
    return with_runner(store, r, [](json::Array& list, json::Array::iterator runner) {
      // Erasing ends the iterator's life, so this must be the last thing done with it.
      list.erase(runner);
      return Response::empty();
    });
  });
  // Registered after the runner routes so that "hosts" is never read as a runner host id.
  store_route(host, store, "POST", "/api/runners/hosts", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string transport = text_member(b, "transport");
    if (transport != "ssh" && transport != "local") return Response::error(400, "transport is ssh or local");
    return store->edit("runners", overview_fallback(), [&](json::Value& overview) {
      auto& hosts = hosts_of(overview);
      json::Object ref;
      const std::string ssh = text_member(b, "ssh");
      // Numbered from the length of the list: the first runner host is "rh1", the next "rh2".
      ref.insert("id", fmt::format("rh{}", hosts.size() + 1));
      // An ssh host is named after its ssh target. A local one gets a fixed name and a null "ssh".
      ref.insert("name", transport == "ssh" ? ssh : std::string("This machine"));
      ref.insert("transport", transport);
      ref.insert("ssh", transport == "ssh" ? json::Value(ssh) : json::Value(nullptr));
      ref.insert("runAs", b.find("runAs") ? *b.find("runAs") : json::Value(nullptr));
      json::Object summary;
      summary.insert("host", std::move(ref));
      // No status has been read for a new runner host, so it is null, and its runner list starts
      // empty.
      summary.insert("status", nullptr);
      summary.insert("runners", json::Array{});
      hosts.push_back(std::move(summary));
      return Response::empty(201);
    });
  });
  store_route(host, store, "DELETE", "/api/runners/hosts/{id}", [store](const Request& r) {
    return store->edit("runners", overview_fallback(), [&](json::Value& overview) {
      auto& hosts = hosts_of(overview);
      for (auto it = hosts.begin(); it != hosts.end(); ++it) {
        const json::Value* ref = it->find("host");
        if (ref && text_member(*ref, "id") == r.params.at("id")) {
          // `it` is no longer valid after this, so the handler returns instead of going on with
          // the loop.
          hosts.erase(it);
          return Response::empty();
        }
      }
      return not_found("runner host");
    });
  });
  store_route(host, store, "PUT", "/api/runners/manager", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const json::Value* manager = b.find("manager");
    // A missing flag and one of another type are both refused, so the overview's "manager" is
    // always written as a truth value here.
    if (!manager || !manager->is_bool()) return Response::error(400, "manager is a flag");
    return store->edit("runners", overview_fallback(), [&](json::Value& overview) {
      overview.as_object().insert("manager", manager->as_bool());
      return Response::empty();
    });
  });

  // ---- Updates, writing, rendering and capacity
  store_route(host, store, "POST", "/api/updates/install", [store](const Request& r) {
    const std::string version = text_member(parsed_body(r), "version");
    return store->edit("updates", json::Object{}, [&](json::Value& status) {
      const json::Value* latest = status.find("latest");
      // Only the version named under "latest" can be installed. With no update status in the store
      // there is no "latest", and every version is refused with 409.
      if (!latest || text_member(*latest, "version") != version)
        return Response::error(409, fmt::format("version {} is not available", version));
      auto& o = status.as_object();
      o.insert("installed", version);
      // The new version counts as installed while the restart is still due; "latest" stays as it
      // was.
      o.insert("restartRequired", true);
      o.insert("updateAvailable", false);
      return Response::json(compact(status));
    });
  });
  // One setting at a time, merged into the status's settings record; the answer is the whole status.
  store_route(host, store, "PATCH", "/api/writing", [store](const Request& r) {
    json::Value b = parsed_body(r);
    // Exactly one member is let through, so the loop below runs once and an answer stands for a
    // single setting.
    if (!b.is_object() || b.as_object().size() != 1) return Response::error(400, "one setting at a time");
    return store->edit("writing", json::Object{}, [&](json::Value& status) {
      auto& o = status.as_object();
      json::Value* settings = o.find("settings");
      if (!settings || !settings->is_object()) settings = &o.insert("settings", json::Object{});
      for (auto& member : b.as_object()) {
        const json::Value& v = member.value;
        // An unsigned number cannot be negative, so only the other two number kinds are tested. A
        // cap of 0 passes, while -1 and -0.5 answer 422.
        const bool negative = (v.kind() == json::Value::Kind::Signed && v.as_signed() < 0) ||
                              (v.kind() == json::Value::Kind::Float && v.as_float() < 0);
        if (member.key == "monthlyCapUsd" && negative)
          return Response::error(422, "the cap must be zero or more US dollars");
        // `v` refers to the value that is moved away here, so it must not be read after this line.
        settings->as_object().insert(member.key, std::move(member.value));
      }
      return Response::json(compact(status));
    });
  });
  store_route(host, store, "PUT", "/api/writing/key", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string provider = text_member(b, "provider");
    const json::Value* key = b.find("key");
    if (provider.empty() || !key) return Response::error(400, "provider and key are needed");
    return store->edit("writing", json::Object{}, [&](json::Value& status) {
      auto& o = status.as_object();
      json::Value* keys = o.find("keys");
      if (!keys || !keys->is_object()) keys = &o.insert("keys", json::Object{});
      json::Object entry;
      // An empty text or a value that is no text, such as null, takes the key away: the entry is
      // replaced by one with "configured" false and no hint.
      const bool set = key->is_string() && !key->as_string().empty();
      entry.insert("configured", set);
      if (set) {
        const std::string& k = key->as_string();
        // The hint is the last four characters: "abcdefgh" shows as "…efgh". The test on the size
        // keeps the subtraction from wrapping below zero for a shorter key.
        entry.insert("hint", "…" + k.substr(k.size() > 4 ? k.size() - 4 : 0));
      }
      keys->as_object().insert(provider, std::move(entry));
      // This top-level flag follows one provider only; keys of the others show up under "keys"
      // alone.
      if (provider == "anthropic") o.insert("keyConfigured", set);
      return Response::json(compact(status));
    });
  });
  // The answer streams as the host's writing assistant sends it: "start" with the provider and
  // model of the settings, the reply in pieces of a few words, then "done" with the tokens and
  // the cost, which this month's usage counts.
  store_route(host, store, "POST", "/api/writing/generate", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string action = text_member(b, "action");
    auto replies = store->get("writing-replies");
    const json::Value* reply = replies && replies->is_object() ? replies->find(action) : nullptr;
    // An action without a prepared reply is refused before the usage is touched, so it costs
    // nothing and is not counted.
    if (!reply || !reply->is_string()) return Response::error(422, fmt::format("unknown writing action {}", action));
    const std::string text = reply->as_string();
    // What the edit returns is not used. The callback passes its results out through `refused`,
    // `start` and `done`, which are read once the edit is over.
    std::optional<Response> refused;
    json::Object start, done;
    store->edit("writing", json::Object{}, [&](json::Value& status) {
      // A "blocked" text in the status refuses the request with that text as the reason, again
      // before anything is counted.
      if (const std::string blocked = text_member(status, "blocked"); !blocked.empty()) {
        refused = Response::error(403, blocked);
        return Response::empty();
      }
      json::Value* settings = status.as_object().find("settings");
      const std::string provider = settings ? text_member(*settings, "provider") : "agent";
      // The model is read from a member named after the provider: for "agent" that is
      // "agentModel". Without a settings record the provider is "agent" and the model empty.
      const std::string model = settings ? text_member(*settings, provider + "Model") : "";
      const bool local = provider == "ollama";
      const std::string billing = local ? "local" : provider == "agent" ? "subscription" : "api";
      // Token counts are estimated from bytes, about four to a token, with 40 added to the input.
      // A prompt of 400 bytes alone gives 400 / 4 + 40 = 140, and a reply of 99 bytes gives 99 / 4
      // + 1 = 25.
      const std::uint64_t in = (text_member(b, "prompt").size() + text_member(b, "selection").size() +
                                text_member(b, "context").size()) / 4 + 40;
      const std::uint64_t out = text.size() / 4 + 1;
      // Only "api" billing costs anything: 140 tokens in and 25 out come to (140 * 1 + 25 * 5) /
      // 1e6 = 0.000265 dollars.
      const double cost = billing == "api" ? (static_cast<double>(in) * 1.0 + static_cast<double>(out) * 5.0) / 1e6 : 0.0;
      json::Value* usage = status.as_object().find("usage");
      if (!usage || !usage->is_object()) usage = &status.as_object().insert("usage", json::Object{});
      // The new total is kept in the status and sent in "done" too, so the stream and a later read
      // of the status agree. The whole cost is booked before the first piece goes out.
      const double spent = number_of(*usage, "spentUsd") + cost;
      usage->as_object().insert("spentUsd", spent);
      usage->as_object().insert("requests", static_cast<std::uint64_t>(number_of(*usage, "requests")) + 1);
      start.insert("type", "start");
      start.insert("provider", provider);
      start.insert("model", model);
      start.insert("local", local);
      start.insert("billing", billing);
      done.insert("type", "done");
      done.insert("inputTokens", in);
      done.insert("outputTokens", out);
      done.insert("costUsd", cost);
      done.insert("spentUsd", spent);
      done.insert("billing", billing);
      return Response::empty();
    });
    if (refused) return *refused;
    Response res;
    res.content_type = "text/event-stream";
    res.pieces.push_back("data: " + compact(json::Value(std::move(start))) + "\n\n");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = at;
      // Each piece runs to the third space ahead. The search starts at `end + 1` to step over the
      // space the last piece stopped at, which then opens the next: "one two three four five" goes
      // out as "one two three" and " four five". Joined, the pieces are the exact text. `end`
      // grows on every pass, so the loop always gets on.
      for (int words = 0; words < 3 && end < text.size(); ++words) {
        const std::size_t space = text.find(' ', end + 1);
        end = space == std::string::npos ? text.size() : space;
      }
      json::Object piece;
      piece.insert("type", "text");
      piece.insert("text", text.substr(at, end - at));
      res.pieces.push_back("data: " + compact(json::Value(std::move(piece))) + "\n\n");
      at = end;
    }
    res.pieces.push_back("data: " + compact(json::Value(std::move(done))) + "\n\n");
    return res;
  });
  store_route(host, store, "POST", "/api/highlight", [](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string scheme = text_member(b, "scheme");
    // Any scheme but "light" gets the colour for a dark background.
    const std::string fg = scheme == "light" ? "#1f2328" : "#e6edf3";
    json::Array lines;
    std::string code = text_member(b, "code");
    std::size_t start = 0;
    // `<=` lets the empty line after a final newline count: "a\n" gives two lines, the second
    // without tokens, and an empty code gives one empty line.
    while (start <= code.size()) {
      const std::size_t end = code.find('\n', start);
      const std::string line = code.substr(start, end == std::string::npos ? std::string::npos : end - start);
      json::Array tokens;
      // A whole line is one token in the foreground colour, so the answer has the shape of
      // highlighted code but no colouring by syntax.
      if (!line.empty()) {
        json::Object token;
        token.insert("text", line);
        token.insert("color", fg);
        tokens.push_back(std::move(token));
      }
      lines.push_back(std::move(tokens));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    json::Object out;
    out.insert("foreground", fg);
    out.insert("lines", std::move(lines));
    return Response::json(compact(json::Value(std::move(out))));
  });
  store_route(host, store, "POST", "/api/diagrams/svg", [](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string source = text_member(b, "source");
    if (source.empty()) return Response::error(422, "the diagram is empty");
    DiagramPalette palette;
    if (const json::Value* given = b.find("palette"); given && given->is_object()) {
      // Pairs each member name with the palette field it fills. A missing or empty member leaves
      // the field at its default, so a client may send just a part of the palette.
      const std::pair<const char*, std::string*> fields[] = {
          {"fg", &palette.fg},         {"muted", &palette.muted},   {"line", &palette.line}, {"surface", &palette.surface},
          {"border", &palette.border}, {"accent", &palette.accent}, {"font", &palette.font}};
      for (auto [key, into] : fields)
        if (std::string value = text_member(*given, key); !value.empty()) *into = value;
    }
    const DrawnDiagram drawn = draw_sample_diagram(source, palette);
    json::Object out;
    out.insert("svg", drawn.svg);
    out.insert("width", drawn.width);
    out.insert("height", drawn.height);
    return Response::json(compact(json::Value(std::move(out))));
  });
  // Binds these paths to the collections the handlers above write, so that a read shows their
  // changes. The path and the collection's name can differ, as the last one does.
  serve_collection(host, store, "/api/hosts", "hosts");
  serve_collection(host, store, "/api/runners", "runners");
  serve_collection(host, store, "/api/updates", "updates");
  serve_collection(host, store, "/api/writing", "writing");
  serve_collection(host, store, "/api/machine/capacity", "machine-capacity");
}

}  // namespace test_support
