// The host switcher: one row per known host (this computer, paired or not, the current one
// checked), switching host, "Add host…" and removing a host.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "remote/registry.hpp"
#include "views/common/host_profile.hpp"
#include "views/host_session.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/detail/host_switcher.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views_sidebar/sidebar_listener.hpp"

namespace {

using namespace std::chrono_literals;
using records::Host;
using views::sidebar::Sidebar;
using views::sidebar::describe_host_row;
using views::sidebar::HostRow;

Host host(std::string id, std::string name, std::vector<std::string> urls = {}) {
  Host h;
  h.id = std::move(id);
  h.name = std::move(name);
  h.urls = std::move(urls);
  return h;
}

std::vector<HostRow> rows_of(const std::vector<Host>& hosts, const std::string& current) {
  std::vector<HostRow> rows;
  for (const auto& h : hosts) rows.push_back(describe_host_row(h, current));
  return rows;
}

TEST(HostRows, DetailNameAndCheckFollowTheHost) {
  Host local = host("local", "This Mac");
  Host hub = host("h1", "Build box");
  hub.via = "http://127.0.0.1:4780";
  Host unpaired = host("h2", "Old laptop");
  Host named = host("h3", "nas");
  named.token = "";
  named.custom_name = "Home server";
  Host no_id = host("", "Cloud", {"https://cloud.example:4780"});
  Host no_id_no_url = host("", "Nowhere");

  const auto rows = rows_of({local, hub, unpaired, named, no_id, no_id_no_url}, "h3");
  const std::vector<HostRow> expected = {
      {"local", "This Mac", "this computer", false},
      {"h1", "Build box", std::nullopt, false},        // reached through the hub: paired there
      {"h2", "Old laptop", "not paired", false},
      {"h3", "Home server", std::nullopt, true},      // an empty token still counts as a pairing
      {"https://cloud.example:4780", "Cloud", "not paired", false},
      {"", "Nowhere", "not paired", false},
  };
  EXPECT_EQ(rows, expected);

  // Hosts known by address alone: the one with the current address is checked, and two hosts
  // with the same id are both.
  const auto by_url = rows_of({no_id, no_id_no_url}, "https://cloud.example:4780");
  EXPECT_TRUE(by_url[0].checked);
  EXPECT_FALSE(by_url[1].checked);
  const auto twice = rows_of({unpaired, unpaired}, "h2");
  EXPECT_TRUE(twice[0].checked && twice[1].checked);
}

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 0}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": []}}
})";

// What the sidebar asked for, as its events said.
struct Heard {
  void hear(const views::sidebar::SidebarEvent& e) {
    if (const auto* s = std::get_if<views::sidebar::event::HostSelected>(&e.event)) switches.push_back(s->host);
  }
  std::vector<std::optional<std::string>> switches;
};

// The hosts go to the fixture's folder of the test's own: ctest runs this fixture's tests side by
// side, and one of them removes the host the other lists.
class HostSwitcher : public views_test::SidebarTest {
 protected:
  HostSwitcher() {
    auto registry = remote::registry::setup("vasdel-hosts-test", folder.path, std::nullopt);
    Host remote = host("h1", "Build box", {"http://10.0.0.7:4780"});
    remote.token = "sealed";
    EXPECT_TRUE(remote::registry::merge_paired_host(registry.hosts_file, remote));
    remote::registry::set_host_registry(registry);

    EXPECT_TRUE(h.host.seed(kSeed));
    // The window's root container draws the prompts above the sidebar.
    open_sidebar({264, 640});
    heard_events = {};
    heard.emplace(h.app(), view, [this](const views::sidebar::SidebarEvent& e) { heard_events.hear(e); });
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return view.read(h.app()).has_space_listing();
    }));
  }

  // Runs the loop, drawing, until `done` holds.
  bool drawn_until(const std::function<bool()>& done) {
    return h.run_until([&] {
      w().draw();
      return done();
    });
  }
  bool menu_shown() { return w().find_text("Add host\u2026").has_value(); }
  // Clicks the text, then waits until `done` holds.
  void click_text(const std::string& text, const std::function<bool()>& done) {
    auto found = w().find_text(text);
    ASSERT_TRUE(found) << text;
    w().click(found->bounds.center());
    ASSERT_TRUE(drawn_until(done)) << text;
  }
  // Presses the switcher and waits until its menu is open (with its host rows) or closed.
  void press_switcher(bool opens) {
    auto b = w().bounds("host-switcher");
    ASSERT_TRUE(b);
    views_test::let_menu_dismissal_pass(h.app());
    w().click(b->center());
    ASSERT_TRUE(drawn_until([&] { return opens ? menu_shown() && w().find_text("Build box").has_value() : !menu_shown(); }));
  }

  Heard heard_events;
  std::optional<test_support::EventRecorder<views::sidebar::SidebarEvent>> heard;
};

TEST_F(HostSwitcher, TheMenuListsTheHostsAndAChosenHostIsSwitchedTo) {
  press_switcher(true);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-host-menu.png");
  // This computer goes by the registry's "This computer" until its server names it, and its row
  // says "this computer" beside that as every local host's row does.
  for (const char* text : {"Settings", "This computer", "this computer", "Build box", "Add host\u2026", "Remove host"})
    EXPECT_TRUE(w().find_text(text)) << text;
  click_text("Build box", [&] { return !heard_events.switches.empty(); });
  ASSERT_EQ(heard_events.switches.size(), 1u);
  EXPECT_EQ(heard_events.switches[0], std::optional<std::string>("h1"));
  EXPECT_TRUE(drawn_until([&] { return !menu_shown(); }));

  // A press on the switcher while its menu is open leaves it closed.
  press_switcher(true);
  ASSERT_TRUE(w().find_text("Add host\u2026"));
  press_switcher(false);
  EXPECT_FALSE(w().find_text("Add host\u2026"));
}

TEST_F(HostSwitcher, AddHostAsksForTheLinkAndRemoveHostAsksFirst) {
  press_switcher(true);
  click_text("Add host\u2026", [&] { return w().find("prompt-input").has_value(); });
  ASSERT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(w().find_text("Pair"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-add-host.png");
  // Text that is neither a link nor an address with its code: the prompt says so and stays.
  w().type("not a link");
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(drawn_until([&] { return w().find("prompt-error").has_value(); }));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-add-host-error.png");
  EXPECT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(heard_events.switches.empty());

  // Removing asks first; confirmed, the host is gone from the list.
  ASSERT_TRUE(w().click("prompt-cancel"));
  ASSERT_TRUE(drawn_until([&] { return !w().find("prompt-input").has_value(); }));
  press_switcher(true);
  auto remove = w().find_text("Remove host");
  ASSERT_TRUE(remove);
  w().mouse_move(remove->bounds.center());
  ASSERT_TRUE(drawn_until([&] { return w().find_all_text("Build box").size() == 2; }));
  // The second "Build box" is the submenu's.
  w().click(w().find_all_text("Build box").back().bounds.center());
  EXPECT_TRUE(drawn_until([&] { return w().find_text("Remove Build box?").has_value(); }));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-remove-host.png");
  ASSERT_TRUE(w().click("confirm-ok"));
  const auto& registry = remote::registry::host_registry();
  ASSERT_TRUE(h.run_until([&] { return remote::registry::load_all_hosts(registry).size() == 1; }));
  // It was not the host shown: the window stays where it is.
  EXPECT_TRUE(heard_events.switches.empty());
}

// Removing the host the window shows takes the window back to this computer: it cannot stay on a
// host whose token is forgotten.
TEST_F(HostSwitcher, RemovingTheShownHostGoesBackToThisComputer) {
  auto shown = views::host_session(h.app());
  shown.host.id = "h1";
  // The window's connection is the one to that host.
  shown.api = remote::connection::build_api_client(remote::registry::host_registry(), shown.host);
  views::set_host_session(h.app(), shown);
  (void)view.update(h.app(), [&](Sidebar& sb, ui::Context<Sidebar>& cx) {
    sb.confirm_remove_host("h1", "Build box", false, w().window(), cx);
  });
  ASSERT_TRUE(drawn_until([&] { return w().find_text("Remove Build box?").has_value(); }));
  ASSERT_TRUE(w().click("confirm-ok"));
  ASSERT_TRUE(drawn_until([&] { return !heard_events.switches.empty(); }));
  EXPECT_EQ(heard_events.switches, (std::vector<std::optional<std::string>>{std::nullopt}));
  EXPECT_EQ(remote::registry::load_all_hosts(remote::registry::host_registry()).size(), 1u);
}

// The removal belongs to the app: confirmed after the sidebar that asked has gone, it still happens.
TEST_F(HostSwitcher, ARemovalGoesOnWithoutTheSidebarThatAsked) {
  {
    auto asking = h.app().new_view<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
    (void)asking.update(h.app(), [&](Sidebar& sb, ui::Context<Sidebar>& cx) {
      sb.confirm_remove_host("h1", "Build box", false, w().window(), cx);
    });
  }
  ASSERT_TRUE(drawn_until([&] { return w().find_text("Remove Build box?").has_value(); }));
  ASSERT_TRUE(w().click("confirm-ok"));
  const auto& registry = remote::registry::host_registry();
  EXPECT_TRUE(h.run_until([&] { return remote::registry::load_all_hosts(registry).size() == 1; }));
}

// A hub that does not give its list of hosts: the menu, opened again, says its list may lack the
// hosts the hub keeps, and why; the hosts it knows are still listed.
TEST_F(HostSwitcher, AHubThatGaveNoListIsSaidInTheMenu) {
  auto registry = remote::registry::host_registry();
  registry.local_address = h.host.url();
  remote::registry::set_host_registry(registry);
  h.host.route("GET", "/api/hosts", [](const test_support::Request&) {
    return test_support::Response::error(503, "the hub is starting");
  });
  press_switcher(true);
  ASSERT_TRUE(h.run_until([&] { return views::host_profile::read_sync_failure(h.app()).has_value(); }));
  press_switcher(false);
  press_switcher(true);
  const auto reason = views::host_profile::read_sync_failure(h.app());
  ASSERT_TRUE(reason);
  const auto said = w().find_text("Could not load the other hosts: " + *reason + ".");
  ASSERT_TRUE(said);
  const auto add = w().find_text("Add host\u2026");
  ASSERT_TRUE(add);
  EXPECT_LT(said->bounds.bottom(), add->bounds.top()) << "said under the hosts, above Add host";
  EXPECT_TRUE(w().find_text("This computer"));
  EXPECT_TRUE(w().find_text("Build box"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-host-menu-no-list.png");
}

// A host paired through the Add host prompt is switched to: the pairing goes through this
// computer's hub, and the sidebar asks for the paired host by its id.
TEST_F(HostSwitcher, APairedHostIsSwitchedTo) {
  auto registry = remote::registry::host_registry();
  registry.local_address = h.host.url();
  remote::registry::set_host_registry(registry);
  press_switcher(true);
  click_text("Add host\u2026", [&] { return w().find("prompt-input").has_value(); });
  // The other computer, which the hub asks for the code it issued.
  test_support::FakeHost other(test_support::FakeHostOptions::named("build-2", "Build two"));
  other.add_pairing_code("ABCDE12345", "token-1");
  w().type(other.url() + " ABCDE-12345");
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(drawn_until([&] { return !heard_events.switches.empty(); }));
  EXPECT_EQ(h.requests_to("POST /api/hosts/pair"), 1u);
  ASSERT_EQ(heard_events.switches.size(), 1u);
  EXPECT_TRUE(heard_events.switches.front().has_value());
}

// The hub pairs only with a host that answers and takes the code: its refusal is said in the
// prompt, which keeps what was typed, and the window stays where it is.
TEST_F(HostSwitcher, AHostTheHubCannotPairIsSaidInThePromptWithTheTextKept) {
  auto registry = remote::registry::host_registry();
  registry.local_address = h.host.url();
  remote::registry::set_host_registry(registry);
  const auto known = remote::registry::load_all_hosts(registry).size();
  // Another computer that issued no code.
  test_support::FakeHost other(test_support::FakeHostOptions::named("build-2", "Build two"));
  struct Case {
    std::string typed;
    std::string said;  // the start of the prompt's error
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:9 ABCDE-12345", "The host is unreachable (http://127.0.0.1:9: "},
      {other.url() + " ABCDE-12345", "this pairing code is not valid"},
  };
  // The texts drawn inside the element with this id.
  const auto text_in = [&](const std::string& id) -> std::string {
    const auto box = w().find(id);
    if (!box) return {};
    std::string text;
    for (const auto& e : w().all())
      if (!e.text.empty() && box->bounds.contains(e.bounds.center())) text += e.text;
    return text;
  };
  const auto last_pairing = [&] {
    std::string body;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "POST" && r.target == "/api/hosts/pair") body = r.body;
    return body;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    press_switcher(true);
    click_text("Add host\u2026", [&] { return w().find("prompt-input").has_value(); });
    const auto asked = h.requests_to("POST /api/hosts/pair");
    w().type(c.typed);
    ASSERT_TRUE(w().click("prompt-submit"));
    ASSERT_TRUE(drawn_until([&] { return text_in("prompt-error").starts_with(c.said); })) << text_in("prompt-error");
    EXPECT_EQ(h.requests_to("POST /api/hosts/pair"), asked + 1);
    EXPECT_TRUE(heard_events.switches.empty());
    // Pair again without typing: the prompt kept the text, and sends it as it was.
    const std::string sent = last_pairing();
    ASSERT_TRUE(w().click("prompt-submit"));
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/hosts/pair") == asked + 2; }));
    EXPECT_EQ(last_pairing(), sent);
    EXPECT_NE(sent.find(c.typed.substr(0, c.typed.find(' '))), std::string::npos) << sent;
    ASSERT_TRUE(drawn_until([&] { return text_in("prompt-error").starts_with(c.said); }));
    ASSERT_TRUE(w().click("prompt-cancel"));
    ASSERT_TRUE(drawn_until([&] { return !w().find("prompt-input").has_value(); }));
  }
  EXPECT_EQ(remote::registry::load_all_hosts(registry).size(), known);
}

// A host this computer's server holds is removed there first: when the server refuses, an alert
// says so in the server's words, and the host stays listed.
TEST_F(HostSwitcher, ARefusedRemovalSaysSoAndKeepsTheHost) {
  auto registry = remote::registry::host_registry();
  registry.local_address = h.host.url();
  Host lab = host("h9", "Lab box", {"http://10.0.0.9:4780"});
  lab.via = h.host.url();
  ASSERT_TRUE(remote::registry::store_hub_host(registry.hosts_file, lab));
  remote::registry::set_host_registry(registry);
  const auto before = remote::registry::load_all_hosts(registry).size();

  press_switcher(true);
  auto remove = w().find_text("Remove host");
  ASSERT_TRUE(remove);
  w().mouse_move(remove->bounds.center());
  ASSERT_TRUE(drawn_until([&] { return w().find_all_text("Lab box").size() == 2; }));
  w().click(w().find_all_text("Lab box").back().bounds.center());
  ASSERT_TRUE(drawn_until([&] { return w().find_text("Remove Lab box?").has_value(); }));
  h.host.route("DELETE", "/api/hosts/h9", [](const test_support::Request&) {
    return test_support::Response::error(409, "the host is still pairing it");
  });
  ASSERT_TRUE(w().click("confirm-ok"));
  ASSERT_TRUE(drawn_until([&] { return w().find("alert-ok").has_value(); }));
  EXPECT_TRUE(w().find_text("Could not remove the host: the host is still pairing it"));
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(remote::registry::load_all_hosts(registry).size(), before);
  ASSERT_TRUE(w().click("alert-ok"));
  EXPECT_TRUE(drawn_until([&] { return !w().find("alert-ok").has_value(); }));
}

}  // namespace

// The header shows the host as the host list holds it now: a name given in the host settings after
// the window connected shows without switching hosts, and a host the list does not hold shows as
// the window's own copy.
TEST_F(HostSwitcher, TheHeaderShowsTheHostAsTheListHoldsItNow) {
  const auto tooltip_shows = [&](const std::string& text) {
    auto b = w().bounds("host-switcher");
    if (!b) return false;
    w().mouse_move({b->right() + 200, b->bottom() + 200});
    w().draw();
    w().mouse_move(b->center());
    return h.run_until([&] {
      w().draw();
      return w().find_text(text).has_value();
    }, std::chrono::seconds(5));
  };
  struct Case {
    const char* id;
    const char* copy_name;  // the name of the window's own copy of the host
    const char* listed_as;  // the custom name given in the list afterwards; none: not listed
    const char* shown;
  };
  const Case cases[] = {
      {"h1", "Build box", "Lab box", "Lab box"},
      {"h9", "Old box", nullptr, "Old box"},
  };
  const auto& registry = remote::registry::host_registry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Host copy = host(c.id, c.copy_name, {"http://10.0.0.7:4780"});
    views::set_host_session(h.app(), {copy, views::host_api(h.app())});
    if (c.listed_as) {
      ASSERT_TRUE(remote::registry::update_host_appearance(registry.hosts_file, c.id,
                                                           records::TextChange::set(c.listed_as),
                                                           records::TextChange::keep()));
    }
    h.app().refresh_windows();
    EXPECT_TRUE(tooltip_shows(c.shown));
  }
}
