/*
 * Checks the client's operations on hosts, pairing, runners, updates, the writing assistant and
 * drawing in two ways. Most run against a fake host that keeps records, seeded with the JSON
 * below, so a change made by one request is seen by a later one and the order of rows matters.
 * Answers such a store would not give, such as an empty or unreadable body, are scripted in the
 * last test. Small formatters turn each result into one line of text, so that a table row can
 * compare it.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <variant>

#include "api/client_host.hpp"
#include "store_test_support.hpp"

namespace {

using namespace api::client;
using api_test::StoreCase;
using api_test::StoreFixture;
using api_test::op;
using api_test::view;
using test_support::Response;

// A hub that knows one other host, a runner host with one runner, an update waiting and the
// writing assistant without keys.
constexpr std::string_view kSeed = R"({
  "hosts": [
    {"id": "local", "name": "Hub", "local": true, "urls": []},
    {"id": "x 1", "name": "Build box", "urls": ["http://10.0.0.5:4780"], "icon": "/api/hosts/x%201/icon"}
  ],
  "runners": {"manager": false, "managerId": "fake-host", "gh": {"ok": true, "user": "dev", "reason": null},
    "hosts": [{"host": {"id": "rh1", "name": "This machine", "transport": "local", "ssh": null, "runAs": null},
               "runners": [{"hostId": "rh1", "name": "r 1", "repo": "acme/api", "labels": ["linux"], "arch": "x64",
                            "ephemeral": false, "state": "idle"}]}]},
  "updates": {"enabled": true, "current": "1.4.0", "installed": "1.4.0", "updateAvailable": true,
              "latest": {"version": "1.5.0", "url": "https://example.com/1.5.0"}},
  "writing": {"settings": {"provider": "anthropic"}, "usage": {"month": "2026-12", "spentUsd": 0, "requests": 0}},
  "writing-replies": {"improve": "The export is fast now."},
  "machine-capacity": {"cores": 8, "totalMemory": 17179869184, "availableMemory": 8589934592, "suggestedLimit": 4,
                       "limitedBy": "memory", "warningAbove": 6, "dangerAbove": 8, "maxLimit": 12}
})";

// Gives operations without a value the same "ok" or "error: message" text that the rows with
// values use for their failures.
std::string ok(const core::Result<void>& r) { return r ? "ok" : "error: " + r.error().message(); }
// Wraps an operation that returns no value, so that it fits the same table column as one made by
// view.
template <typename F>
std::function<std::string(const Client&)> done(F f) {
  // The operation is copied into the returned function, but what it captured by reference is not.
  // Rows that capture bare or relayed therefore have to run while the test's locals are alive, as
  // they do here.
  return [f](const Client& c) { return ok(f(c)); };
}

// Every host ends with a blank, so expected texts end with one too: two hosts read "local=Hub x
// 1=Builder ". The "+icon" mark shows whether a picture is recorded; the seed gives "x 1" one, and
// its absence from the first listing proves the icon's removal.
std::string hosts_text(const std::vector<HubHost>& hosts) {
  std::string out;
  for (const auto& h : hosts) out += fmt::format("{}={}{} ", h.id, h.name, h.icon ? "+icon" : "");
  return out;
}

// Here the blank comes before each host, so there is none at the end. With the seed it gives:
// manager false: rh1 [r 1 "idle"].
std::string runners_text(const RunnersOverview& o) {
  std::string out = fmt::format("manager {}:", o.manager);
  for (const auto& h : o.hosts) {
    out += " " + h.host.id;
    // The state is written as JSON, which is why it stands in quotes in the expected texts.
    for (const auto& r : h.runners) out += fmt::format(" [{} {}]", r.name, json::write_compact(r.state));
  }
  return out;
}

using HostOperations = StoreFixture;

// The rows form one story and cannot be reordered freely. For example, the local runner host is
// added as rh2 and the ssh one as rh3; then rh2 is removed and the manager switched on, which is
// why the last listing reads "manager true: rh1 rh3". Adding a row that changes hosts or runners
// changes every listing after it.
TEST_F(HostOperations, EveryOperationAgainstTheStore) {
  start(kSeed);
  // Used by three rows, after the rename, after the hand-over and after the pairings, so each
  // listing confirms what the requests before it left behind.
  auto list_hosts = view([](auto& c) { return list_hub_hosts(c); }, hosts_text);
  // A saved host handed to the hub with nothing but its name and addresses.
  records::Host bare;
  // The slash tells body and path apart: the id travels as it is in the JSON, but as lab%2F2 in
  // the path of the delete.
  bare.id = "lab/2";
  bare.name = "Lab";
  // The token, public key and relay address stay unset and must be sent as null, not left out.
  bare.urls = {"http://10.0.0.9:4780"};
  records::Host relayed;
  relayed.id = "far";
  relayed.name = "Far";
  // With a relay and no addresses, this host's test reports a single path, the relay, and no "lan"
  // entry.
  relayed.relay_url = "wss://relay.example.com";
  auto runners = view([](auto& c) { return get_runners(c); }, runners_text);
  json::Object palette;
  // Only "fg" gets a recognisable colour, so finding #101010 in the drawing shows that the palette
  // sent was used. The order of this list is also the order of the members in the expected request
  // body, which is compared as text.
  for (const char* role : {"bg", "fg", "muted", "line", "surface", "surface-alt", "border", "accent", "font", "font-mono"})
    palette.insert(role, std::string(role) == "fg" ? "#101010" : "x");
  const json::Value theme = palette;
  // The other computer the hub pairs with: each code it issued is taken once.
  test_support::FakeHost other(test_support::FakeHostOptions::named("build-2", "Build two"));
  // The link below uses up the first code; pairing the same computer again by address and code
  // needs the second. The later row with ABCDE55555 uses a code never added here, so the hub
  // answers that it is not valid.
  other.add_pairing_code("ABCDE12345", "token-1");
  other.add_pairing_code("ABCDE67890", "token-2");
  // The link spells the code with a dash and the other computer holds it without, so pairing has
  // to treat both spellings as one code. The address is known only once the fake host runs, so the
  // rows that mention it build their expected text from it.
  const std::string link = "vasdel://pair?v=1&code=ABCDE-12345&url=" + other.url();
  // Some rows check a pair of near-equal requests. Removing a runner without a repository sends no
  // query, and with one adds ?github=acme%2Fweb. An empty writing key is sent as "" and a missing
  // one as null, and after the null the key no longer counts as configured. A pairing offer can be
  // withdrawn once; the second try is an error.
  run_store({
      {"rename", done([](auto& c) { return rename_host(c, "x 1", "Builder"); }), "PATCH", "/api/hosts/x%201",
       R"({"name":"Builder"})", "ok"},
      {"remove icon", done([](auto& c) { return delete_host_icon(c, "x 1"); }), "DELETE", "/api/hosts/x%201/icon",
       std::nullopt, "ok"},
      {"hosts show it", list_hosts, "GET", "/api/hosts", std::nullopt, "local=Hub x 1=Builder "},
      {"hand a host over", done([&](auto& c) { return add_hub_host(c, bare); }), "POST", "/api/hosts",
       R"({"id":"lab/2","name":"Lab","urls":["http://10.0.0.9:4780"],"token":null,"publicKey":null,"relayUrl":null})",
       "ok"},
      {"hosts show it", list_hosts, "GET", "/api/hosts", std::nullopt, "local=Hub x 1=Builder lab/2=Lab "},
      {"forget it", done([](auto& c) { return delete_host(c, "lab/2"); }), "DELETE", "/api/hosts/lab%2F2",
       std::nullopt, "ok"},
      {"test", view([](auto& c) { return test_host(c, "x 1"); },
                    [](const HostConnectionReport& r) {
                      // Writes each path as kind, colon, status and a blank. The seeded address
                      // does not answer and no relay is set, which gives "lan:failed
                      // relay:not-set-up ".
                      std::string out;
                      for (const auto& p : r.paths) out += p.kind + ":" + p.status + " ";
                      return out;
                    }),
       "POST", "/api/hosts/x%201/test", std::nullopt, "lan:failed relay:not-set-up "},
      // A hub that routes to no other computer cannot have reached that host's relay either.
      {"hand over a host with a relay", done([&](auto& c) { return add_hub_host(c, relayed); }), "POST", "/api/hosts",
       R"({"id":"far","name":"Far","urls":[],"token":null,"publicKey":null,"relayUrl":"wss://relay.example.com"})",
       "ok"},
      {"test its relay", view([](auto& c) { return test_host(c, "far"); },
                              [](const HostConnectionReport& r) {
                                std::string out;
                                for (const auto& p : r.paths)
                                  out += p.kind + " " + p.target.value_or("-") + ":" + p.status + (p.failure ? "!" : "") + " ";
                                return out;
                              }),
       "POST", "/api/hosts/far/test", std::nullopt, "relay wss://relay.example.com:failed! "},
      {"forget the relayed host", done([](auto& c) { return delete_host(c, "far"); }), "DELETE", "/api/hosts/far",
       std::nullopt, "ok"},
      {"pair through a link",
       view([&](auto& c) { return pair_host(c, api::client::body({{"link", link}})); },
            [](const HubHost& h) { return h.id + " " + h.name; }),
       "POST", "/api/hosts/pair", json::write_compact(api::client::body({{"link", link}})), "build-2 Build two"},
      {"pairing the same host again replaces it",
       view([&](auto& c) { return pair_host(c, api::client::body({{"url", other.url()}, {"code", "ABCDE67890"}})); },
            [](const HubHost& h) { return h.id + " " + h.urls.at(0); }),
       "POST", "/api/hosts/pair", fmt::format(R"({{"url":"{}","code":"ABCDE67890"}})", other.url()),
       "build-2 " + other.url()},
      {"hosts show it once", list_hosts, "GET", "/api/hosts", std::nullopt, "local=Hub x 1=Builder build-2=Build two "},
      // The paired host runs on this computer and answers: its test says so rather than calling
      // its address unreachable.
      {"test the paired host", view([](auto& c) { return test_host(c, "build-2"); },
                                    [](const HostConnectionReport& r) {
                                      std::string out;
                                      // Keeps the form of the first test's text, so that "lan:ok"
                                      // here stands against "lan:failed" there.
                                      for (const auto& p : r.paths) out += p.kind + ":" + p.status + " ";
                                      return out;
                                    }),
       "POST", "/api/hosts/build-2/test", std::nullopt, "lan:ok relay:not-set-up "},
      {"a code the other computer never issued pairs nothing",
       view([&](auto& c) { return pair_host(c, api::client::body({{"url", other.url()}, {"code", "ABCDE55555"}})); },
            [](const HubHost& h) { return h.id; }),
       "POST", "/api/hosts/pair", fmt::format(R"({{"url":"{}","code":"ABCDE55555"}})", other.url()),
       "error: this pairing code is not valid"},
      {"an address that does not answer pairs nothing",
       [](const Client& c) -> std::string {
         // Written out without view because the end of the message is the transport's own and can
         // differ between systems; only its start can be compared.
         auto r = pair_host(c, api::client::body({{"url", "http://127.0.0.1:9"}, {"code", "ABCDE12345"}}));
         // An unexpected success is turned into text too, so the row fails showing which host was
         // paired.
         if (r) return "paired " + r->id;
         // The transport's own words follow the address.
         const std::string said = r.error().message();
         // Any other message is returned whole, so that a mismatch shows what was really said.
         return said.starts_with("The host is unreachable (http://127.0.0.1:9: ") ? "unreachable" : said;
       },
       "POST", "/api/hosts/pair", R"({"url":"http://127.0.0.1:9","code":"ABCDE12345"})", "unreachable"},
      {"words that are no pairing code pair nothing",
       view([](auto& c) { return pair_host(c, api::client::body({{"url", "http://not"}, {"code", "a link at all"}})); },
            [](const HubHost& h) { return h.id; }),
       "POST", "/api/hosts/pair", R"({"url":"http://not","code":"a link at all"})",
       "error: \"a link at all\" is not a pairing code: paste the link or the address and the code the other computer shows"},
      {"forget", done([](auto& c) { return delete_host(c, "build-2"); }), "DELETE", "/api/hosts/build-2",
       std::nullopt, "ok"},
      {"offer", view([](auto& c) { return create_pairing_offer(c); }, [](const PairingOffer& o) { return o.code; }),
       "POST", "/api/pairing-offers", "{}", "ABCDE00001"},
      {"withdraw", done([](auto& c) { return delete_pairing_offer(c, "ABCDE00001"); }), "DELETE",
       "/api/pairing-offers/ABCDE00001", std::nullopt, "ok"},
      {"withdraw again", done([](auto& c) { return delete_pairing_offer(c, "ABCDE00001"); }), "DELETE",
       "/api/pairing-offers/ABCDE00001", std::nullopt, "error: no such pairing offer"},
      {"restart", done([](auto& c) { return restart_server(c); }), "POST", "/api/server/restart", "{}", "ok"},

      {"runners", runners, "GET", "/api/runners", std::nullopt, R"(manager false: rh1 [r 1 "idle"])"},
      {"stop keeps the action word", done([](auto& c) { return run_runner_action(c, "rh1", "r 1", "stop"); }), "POST",
       "/api/runners/rh1/r%201/stop", std::nullopt, "ok"},
      {"take over", done([](auto& c) { return run_runner_action(c, "rh1", "r 1", "take-over"); }), "POST",
       "/api/runners/rh1/r%201/take-over", std::nullopt, "ok"},
      {"add",
       view([](auto& c) {
              // The null pointer becomes a JSON null: a limit that is not set is still named in
              // the request, as "memoryMaxPercent":null.
              json::Value limits = api::client::body({{"cpuQuotaPercent", 50}, {"memoryMaxPercent", nullptr}});
              // The name is null as well, and the answer shows the host choosing one:
              // rh1-runner-2, with no warnings. The members are listed in the order the expected
              // body has them.
              return add_runner(c, api::client::body({{"hostId", "rh1"}, {"repo", "acme/web"}, {"name", nullptr},
                                                      {"labels", "linux, gpu"}, {"ephemeral", true},
                                                      {"limits", std::move(limits)}}));
            },
            [](const AddedRunner& a) { return fmt::format("{} {}", a.name, a.warnings.size()); }),
       "POST", "/api/runners",
       R"({"hostId":"rh1","repo":"acme/web","name":null,"labels":"linux, gpu","ephemeral":true,"limits":{"cpuQuotaPercent":50,"memoryMaxPercent":null}})",
       "rh1-runner-2 0"},
      {"runners show it", runners, "GET", "/api/runners", std::nullopt,
       R"(manager false: rh1 [r 1 "stopped"] [rh1-runner-2 "connecting"])"},
      {"remove without GitHub", done([](auto& c) { return remove_runner(c, "rh1", "r 1", std::nullopt); }), "DELETE",
       "/api/runners/rh1/r%201", std::nullopt, "ok"},
      {"remove with GitHub", done([](auto& c) { return remove_runner(c, "rh1", "rh1-runner-2", "acme/web"); }),
       "DELETE", "/api/runners/rh1/rh1-runner-2?github=acme%2Fweb", std::nullopt, "ok"},
      {"local runner host", done([](auto& c) { return add_runner_host(c, std::nullopt, std::nullopt); }), "POST",
       "/api/runners/hosts", R"({"transport":"local","runAs":null})", "ok"},
      {"ssh runner host", done([](auto& c) { return add_runner_host(c, "ci@10.0.0.7", "runner"); }), "POST",
       "/api/runners/hosts", R"({"transport":"ssh","ssh":"ci@10.0.0.7","runAs":"runner"})", "ok"},
      {"remove runner host", done([](auto& c) { return remove_runner_host(c, "rh2"); }), "DELETE",
       "/api/runners/hosts/rh2", std::nullopt, "ok"},
      {"manager", done([](auto& c) { return set_runner_manager(c, true); }), "PUT", "/api/runners/manager",
       R"({"manager":true})", "ok"},
      {"runner hosts show", runners, "GET", "/api/runners", std::nullopt, "manager true: rh1 rh3"},

      {"updates", view([](auto& c) { return get_updates(c); }, [](const UpdateStatus& u) { return u.installed; }),
       "GET", "/api/updates", std::nullopt, "1.4.0"},
      {"install", view([](auto& c) { return install_update(c, "1.5.0"); },
                       [](const UpdateStatus& u) { return fmt::format("{} {}", u.installed, u.restart_required); }),
       "POST", "/api/updates/install", R"({"version":"1.5.0"})", "1.5.0 true"},
      {"install an unknown version", view([](auto& c) { return install_update(c, "9"); },
                                          [](const UpdateStatus& u) { return u.installed; }),
       "POST", "/api/updates/install", R"({"version":"9"})", "error: version 9 is not available"},
      {"writing", view([](auto& c) { return get_writing(c); }, [](const WritingStatus& w) { return json::write_compact(w.settings.provider); }),
       "GET", "/api/writing", std::nullopt, R"("anthropic")"},
      {"key", view([](auto& c) { return set_writing_key(c, "anthropic", "sk-12345678"); },
                   [](const WritingStatus& w) { return fmt::format("{}", w.key_configured); }),
       "PUT", "/api/writing/key", R"({"provider":"anthropic","key":"sk-12345678"})", "true"},
      {"empty key", view([](auto& c) { return set_writing_key(c, "openai", ""); },
                         [](const WritingStatus& w) { return fmt::format("{}", w.keys->size()); }),
       "PUT", "/api/writing/key", R"({"provider":"openai","key":""})", "2"},
      {"no key", view([](auto& c) { return set_writing_key(c, "anthropic", std::nullopt); },
                      [](const WritingStatus& w) { return fmt::format("{}", w.key_configured); }),
       "PUT", "/api/writing/key", R"({"provider":"anthropic","key":null})", "false"},
      {"highlight", view([](auto& c) { return highlight_code(c, "ls -la\necho hi", "command.sh", "dark"); },
                         [](const HighlightedCode& h) { return fmt::format("{} {}", h.foreground, h.lines.size()); }),
       "POST", "/api/highlight", R"({"code":"ls -la\necho hi","fileName":"command.sh","scheme":"dark"})",
       "#e6edf3 2"},
      {"diagram with a copied palette", view([&](auto& c) { return render_diagram(c, "graph TD; a-->b", theme); },
                                             [](const RenderedDiagram& d) {
                                               // Compares the size and whether the one recognisable
                                               // colour occurs, not the whole drawing, so other
                                               // details of the SVG may change freely.
                                               return fmt::format("{}x{} {}", d.width, d.height,
                                                                  d.svg.find("#101010") != std::string::npos);
                                             }),
       "POST", "/api/diagrams/svg", R"({"source":"graph TD; a-->b","palette":{"bg":"x","fg":"#101010","muted":"x","line":"x","surface":"x",)"
       R"("surface-alt":"x","border":"x","accent":"x","font":"x","font-mono":"x"}})",
       "84x140 true"},
      {"capacity", view([](auto& c) { return get_machine_capacity(c); },
                        [](const MachineCapacity& m) { return fmt::format("{} {}", m.cores, m.suggested_limit); }),
       "GET", "/api/machine/capacity", std::nullopt, "8 4"},
  });
}

using FailingHostAnswers = api_test::HostFixture;

// The hub takes any picture labelled an icon, under the host's id as one path segment.
TEST_F(HostOperations, AHostsPictureGoesUnderItsEncodedIdAsAnIcon) {
  start(kSeed);
  // One id has a blank and the other a slash. The seed already holds "x 1", so adding it again
  // replaces the name "Build box" with "Lab"; "lab/2" is new.
  for (const std::string id : {"x 1", "lab/2"}) {
    SCOPED_TRACE(id);
    records::Host h;
    h.id = id;
    h.name = "Lab";
    ASSERT_TRUE(add_hub_host(client, h));
    // Drops the request that added the host, so that the count below is of the upload alone.
    log->clear();
    // The bytes are not a real icon: they must arrive unchanged and be labelled image/x-icon all
    // the same.
    ASSERT_TRUE(upload_host_icon(client, id, "picture"));
    const auto seen = log->all();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    // The slash must not open a further path segment: "lab/2" is expected as
    // /api/hosts/lab%2F2/icon.
    EXPECT_EQ(seen[0].target, "/api/hosts/" + percent_encode(id) + "/icon");
    EXPECT_EQ(seen[0].body, "picture");
    EXPECT_EQ(seen[0].content_type, "image/x-icon");
  }
  auto hosts = list_hub_hosts(client);
  ASSERT_TRUE(hosts) << hosts.error().message();
  // Two hosts beside the hub, not three, show that adding "x 1" again made no second record, and
  // both marks show that the uploads were kept.
  EXPECT_EQ(hosts_text(*hosts), "local=Hub x 1=Lab+icon lab/2=Lab+icon ");
}

// Follows one writing request from the body sent, through the events as they arrive, to the usage
// the host counts, and then one the host refuses.
TEST_F(HostOperations, TheWritingAnswerStreamsAsEvents) {
  start(kSeed);
  std::vector<WritingEvent> events;
  auto never = [] { return false; };
  // The prompt is empty yet must appear in the body as "prompt":"". The last value is empty too,
  // but the expected body has no member for it.
  const WritingRequest request{"improve", "", "is slow", "# Plan\n\nThe export is slow.\n", ""};
  ASSERT_TRUE(generate_writing(client, request, never, [&](WritingEvent e) { events.push_back(std::move(e)); }));
  // Checked before the usage is asked for below, since that request would be logged as well.
  ASSERT_EQ(log->all().size(), 1u);
  EXPECT_EQ(log->all()[0].method, "POST");
  EXPECT_EQ(log->all()[0].target, "/api/writing/generate");
  EXPECT_EQ(log->all()[0].body,
            R"({"action":"improve","prompt":"","selection":"is slow","context":"# Plan\n\nThe export is slow.\n"})")
      << "four members in their order, empty ones too";
  // The least there can be is a start, one piece of text and the end. More pieces are allowed,
  // since how the answer is cut up is not fixed.
  ASSERT_GE(events.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<WritingEvent::Start>(events.front()));
  // The pieces are joined in the order they came and only the whole is compared, with the reply
  // the seed holds for "improve".
  std::string text;
  for (const auto& e : events)
    if (const auto* t = std::get_if<WritingEvent::Text>(&e)) text += t->text;
  EXPECT_EQ(text, "The export is fast now.");
  // This points into the list of events, so it must not be used after the list is cleared further
  // down.
  const auto* done = std::get_if<WritingEvent::Done>(&events.back());
  ASSERT_NE(done, nullptr);
  EXPECT_GT(done->cost_usd, 0);
  EXPECT_EQ(done->billing, records::WritingBilling::Api);
  auto status = get_writing(client);
  ASSERT_TRUE(status);
  // The seed starts the month at 0 requests, so 1 means that this request was counted exactly
  // once.
  EXPECT_EQ(status->usage.requests, 1u) << "the month's usage counts the request";

  // Emptied so that the last check speaks of the refused request alone.
  events.clear();
  // The seed has no reply for "sing" and the host refuses it with 422. The refusal comes back as
  // the call's error and not as an event, so the callback must not run.
  auto refused = generate_writing(client, WritingRequest{"sing", "", "", "", ""}, never,
                                  [&](WritingEvent e) { events.push_back(std::move(e)); });
  ASSERT_FALSE(refused);
  // The host's part of the error is a pointer that may be null, so it is checked before its status
  // is read.
  ASSERT_NE(refused.error().host_error(), nullptr);
  EXPECT_EQ(refused.error().host_error()->http_status(), 422);
  EXPECT_TRUE(events.empty());
}

// Of five lines two are kept. An unknown type, text that is not JSON and a "text" event without
// its text are skipped without ending the reading. An "error" event is passed on like any other,
// for the receiver to deal with.
TEST(WritingEventLines, OnlyLinesThatReadAsEventsArePassedOn) {
  std::vector<std::string> seen;
  // Each event is written back as JSON, so one comparison covers its kind, its content and the
  // order of arrival.
  auto keep = [&](WritingEvent e) { seen.push_back(json::write_compact(e)); };
  for (std::string_view line : {R"({"type":"text","text":"Hi"})", R"({"type":"sing"})", "not json",
                                R"({"type":"error","message":"cap reached"})", R"({"type":"text"})"})
    decode_writing_event_line(line, keep);
  EXPECT_EQ(seen, (std::vector<std::string>{R"({"type":"text","text":"Hi"})", R"({"type":"error","message":"cap reached"})"}));
}

// Uses scripted answers in place of the store, to show how the client reads replies that are
// empty, malformed or refused.
TEST_F(FailingHostAnswers, NothingReadsA404AsEmpty) {
  // Answers the pairing and the runners rows: both must report the host's message, not an empty
  // host or list.
  const Response gone = Response::error(404, "gone");
  // An empty body counts as no answer even when labelled JSON. A restart accepts any JSON, here
  // [1,2], but not plain text. The last two rows concern the error member: a number is no message,
  // so the client names the request and its status, "failed with 500", while an empty text is kept
  // as it is and leaves just "error: ".
  run({
      {"test answered nothing", op([](auto& c) { return test_host(c, "x1"); }), "POST", "/api/hosts/x1/test",
       std::nullopt, Response::empty(), "error: POST /api/hosts/x1/test answered nothing"},
      {"offer answered nothing", op([](auto& c) { return create_pairing_offer(c); }), "POST", "/api/pairing-offers",
       "{}", Response::json(""), "error: POST /api/pairing-offers answered nothing"},
      {"pair 404 means no hub", op([](auto& c) { return pair_host(c, api::client::body({{"link", "x"}})); }), "POST",
       "/api/hosts/pair", R"({"link":"x"})", gone, "error: gone"},
      {"runners 404", op([](auto& c) { return get_runners(c); }), "GET", "/api/runners", std::nullopt, gone,
       "error: gone"},
      {"server plain value", op([](auto& c) { return get_server(c); }), "GET", "/api/server", std::nullopt,
       Response::json(R"({"id":"h","extra":[1]})"), ""},
      {"server that is no JSON", op([](auto& c) { return get_server(c); }), "GET", "/api/server", std::nullopt,
       Response::text("<html>"), "error: expected value at line 1 column 1"},
      {"restart with any JSON", op([](auto& c) { return restart_server(c); }), "POST", "/api/server/restart", "{}",
       Response::json(R"([1,2])"), "ok"},
      {"restart with no JSON", op([](auto& c) { return restart_server(c); }), "POST", "/api/server/restart", "{}",
       Response::text("restarting"), "error: expected value at line 1 column 1"},
      {"manager 500 without a message", op([](auto& c) { return set_runner_manager(c, false); }), "PUT",
       "/api/runners/manager", R"({"manager":false})", Response::json(R"({"error":7})", 500),
       "error: PUT /api/runners/manager failed with 500"},
      {"key with an empty error", op([](auto& c) { return set_writing_key(c, "x", std::nullopt); }), "PUT",
       "/api/writing/key", R"({"provider":"x","key":null})", Response::error(400, ""), "error: "},
  });
}

}  // namespace
