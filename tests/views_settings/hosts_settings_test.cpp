#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "records/unreadable.hpp"
#include "remote/http.hpp"
#include "remote/registry.hpp"
#include "support/fake_host_api.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/services.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/host_session.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "state/icon_catalog.hpp"
#include "views/pages/hosts/host_icon.hpp"
#include "views/pages/hosts/hosts_settings.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::Request;
using test_support::Response;
using views::pages::hosts::HostsSettings;

// The letter of a host's own picture: its name's first character after the blanks, upper-cased
// in full ("ß" gives "SS"), "H" for a blank name, and ready for the picture's XML text.
TEST(HostsSettingsRules, AHostsInitialIsItsFirstLetterUpperCasedAndEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  bob", "B"}, {"\u00dfeta", "SS"}, {"   ", "H"}, {"", "H"},
      {"&co", "&#38;"}, {"<lab>", "&#60;"}, {"\"q", "&#34;"}, {"'s", "&#39;"},
  };
  for (const auto& [name, initial] : cases) EXPECT_EQ(views::host_profile::host_initial(name), initial) << name;
}

TEST(HostsSettingsRules, PathLinesNameTheWayAndWhatItGave) {
  struct Case {
    const char* kind;
    std::optional<std::string> target;
    const char* status;
    std::optional<std::uint64_t> ms;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"lan", "http://10.1.1.7:4780", "ok", 12, "LAN http://10.1.1.7:4780: 12 ms"},
      {"tailscale", "http://100.64.0.2:4780", "ok", std::nullopt, "Tailscale http://100.64.0.2:4780: 0 ms"},
      {"public", "https://box.example.com", "failed", std::nullopt, "Address https://box.example.com: Failed"},
      {"relay", std::nullopt, "not-set-up", std::nullopt, "Relay : Not set up"},
      {"relay", "wss://relay.example.com", "timeout", std::nullopt, "Relay wss://relay.example.com: Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(views::pages::hosts::path_line(records::HostPathReport{c.kind, c.target, c.status, c.ms, std::nullopt}), c.line);
  }
  EXPECT_EQ(views::pages::hosts::failure_line({"Nothing answered.", "Check the host is on."}), "Nothing answered. Check the host is on.");
}

struct Hosts : ::testing::Test {
  test_support::TestFolder folder{"vasdel-settings-hosts"};
  const fs::path& dir = folder.path;
  views_test::ViewHarness h;
  remote::registry::HostRegistry registry;
  std::optional<ui::harness::TestWindow> window;
  ui::View<HostsSettings> view;

  void SetUp() override {
    ASSERT_TRUE(test_support::seed_sample_host(h.host));
    registry = remote::registry::setup("vasdel-hosts-settings-test", dir, std::nullopt);
    records::Host box;
    box.id = "h1";
    box.name = "Build box";
    box.urls = {h.host.url(), "http://10.1.1.7:4780"};
    box.token = "sealed";
    ASSERT_TRUE(remote::registry::merge_paired_host(registry.hosts_file, box));
    theme::ThemeSetting s;
    s.mode.kind = records::ThemeMode::Kind::Dark;
    theme::install_setting(h.app(), s, true);
  }
  void TearDown() override {
    release();  // a profile load still held ends
    // A file that a writer is still replacing can vanish under the removal: no failure of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Fails with `failure` while it is set, then gives the profile; answers only once `held` is
  // false, as a server that is slow to list its hosts.
  std::shared_ptr<std::optional<core::AppError>> failure = std::make_shared<std::optional<core::AppError>>();
  std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);  // profile reads begun
  void release() {
    held->store(false);
    held->notify_all();
  }

  void open() {
    views::tasks::hosts::HostRoutes routes;
    routes.hosts_file = registry.hosts_file;
    routes.open_local_api = [api = views::host_api(h.app())] { return api; };  // the fake host stands for this computer's server
    auto rooted = h.open_in_root<HostsSettings>(
        [&](ui::Context<HostsSettings>& cx) {
          return HostsSettings(
              [r = registry] { return remote::registry::load_all_hosts(r); }, routes,
              [failure = failure, held = held, loads = loads]() -> core::Result<views::host_profile::HostProfile> {
                ++*loads;
                held->wait(true);
                if (*failure) return std::unexpected(**failure);
                views::host_profile::HostProfile p;
                p.id = "fake-host";
                p.name = "Dana's desk";
                p.default_name = "dana-desk";
                return core::Result<views::host_profile::HostProfile>(p);
              },
              cx);
        },
        {900, 1000});
    view = rooted.view;
    window.emplace(std::move(rooted.window));
  }
  const HostsSettings& page() { return view.read(h.app()); }
  bool settle(const std::function<bool()>& done) {
    return h.run_until_drawn(*window, done);
  }
  void commit(const std::string& key, const std::string& text) {
    h.app().update_in(view, &window->window(), [&](HostsSettings& p, ui::Context<HostsSettings>& cx) {
      for (const auto& host : remote::registry::load_all_hosts(registry))
        if (host.key() == key) p.rename_host(host, text, cx);
    });
  }
  std::optional<records::Host> stored(const std::string& key) {
    for (const auto& host : remote::registry::load_all_hosts(registry))
      if (host.key() == key) return host;
    return std::nullopt;
  }
};

TEST_F(Hosts, CardsShowEachHostsRowsAndTheLocalHostOnlyItsName) {
  open();
  ASSERT_TRUE(settle([&] { return page().profile().has_value() && window->find_text("Dana's desk").has_value(); }));
  EXPECT_TRUE(window->find_text("This computer"));
  EXPECT_TRUE(window->find("host-card-local"));
  EXPECT_TRUE(window->find("host-card-h1"));
  EXPECT_FALSE(window->find("host-test-local"));
  EXPECT_TRUE(window->find("host-test-h1"));
  EXPECT_TRUE(window->find_text("None"));  // no relay
  EXPECT_TRUE(window->find_text("http://10.1.1.7:4780"));
  EXPECT_TRUE(window->find_text("Shown in the sidebar, the host menu and this computer's pairing offers. Empty: dana-desk"));
  // Neither host has an icon of its own.
  EXPECT_FALSE(window->find("host-reset-h1"));
  ASSERT_TRUE(page().name_input("h1"));
  EXPECT_EQ(page().name_input("h1")->read(h.app()).text(), "Build box");
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-settings-hosts");
}

// While this computer's server is slow to give its profile, the name field waits as a loading
// bar: no stand-in sits in it to be taken, or saved, as the name. The field comes with the name.
TEST_F(Hosts, ThisComputersNameWaitsForItsProfileWithoutAStandIn) {
  held->store(true);
  open();
  ASSERT_TRUE(settle([&] { return window->find("host-name-local-loading").has_value(); }));
  EXPECT_FALSE(window->find("host-name-local"));
  EXPECT_FALSE(page().name_input("local"));
  EXPECT_TRUE(window->find("host-name-h1")) << "the other hosts' names are known already";
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-settings-hosts-name-loading");
  release();
  ASSERT_TRUE(settle([&] { return window->find("host-name-local").has_value(); }));
  EXPECT_FALSE(window->find("host-name-local-loading"));
  ASSERT_TRUE(page().name_input("local"));
  EXPECT_EQ(page().name_input("local")->read(h.app()).text(), "Dana's desk");
}

// A list of hosts the server could not give is said, never shown as this computer alone: what
// could not be loaded and why, with a Retry that reads it again; the name's help says nothing of
// what an empty field stands for while that is not known. This computer's name is not known then
// either: no field offers the registry's stand-in ("This computer") as a name to edit and save,
// and the host menu is told why its list may lack hosts. Nor is its icon: without the key the
// server knows it by there is nothing to save one under, so "Change icon…" is unavailable rather
// than live and doing nothing. The words stand in the page's column, in line with the cards'
// headings. The field and the icon's picker come with the profile.
TEST_F(Hosts, AHostListThatCouldNotBeReadIsSaidAndRetryReadsItAgain) {
  *failure = remote::http::too_large_error(std::size_t(32) << 20);
  open();
  ASSERT_TRUE(settle([&] { return page().profile_failure().has_value(); }));
  EXPECT_TRUE(window->find_text("Could not load the list of hosts: the host's answer is larger than 32\u00a0MiB."));
  EXPECT_TRUE(window->find("hosts-failed-retry"));
  EXPECT_TRUE(window->find_text("Shown in the sidebar, the host menu and this computer's pairing offers"));
  for (const auto& e : window->all()) EXPECT_FALSE(core::trim(e.text).ends_with("Empty:")) << e.text;
  EXPECT_TRUE(window->find("host-card-h1")) << "the hosts of this computer's file still show";
  EXPECT_FALSE(page().name_input("local"));
  EXPECT_FALSE(window->find("host-name-local"));
  EXPECT_TRUE(window->find("host-name-local-unknown"));
  EXPECT_EQ(views::host_profile::read_sync_failure(h.app()), "the host's answer is larger than 32\u00a0MiB");
  const auto words = window->find_text("Could not load the list of hosts: the host's answer is larger than 32\u00a0MiB.");
  const auto heading = window->bounds("host-header-icon-local");
  ASSERT_TRUE(words && heading);
  EXPECT_NEAR(words->bounds.left(), heading->left(), 0.5f);
  const auto pick = window->find("host-pick-local");
  ASSERT_TRUE(pick && pick->style);
  EXPECT_EQ(pick->style->cursor, ui::Cursor::NotAllowed) << "\"Change icon…\" is unavailable, not live";
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-settings-hosts-name-unknown");

  failure->reset();
  ASSERT_TRUE(window->click("hosts-failed-retry"));
  ASSERT_TRUE(settle([&] { return page().profile().has_value() && !window->find("hosts-failed"); }));
  EXPECT_FALSE(page().profile_failure());
  EXPECT_TRUE(window->find_text("Shown in the sidebar, the host menu and this computer's pairing offers. Empty: dana-desk"));
  EXPECT_FALSE(window->find("host-name-local-unknown"));
  ASSERT_TRUE(page().name_input("local"));
  EXPECT_EQ(page().name_input("local")->read(h.app()).text(), "Dana's desk");
  EXPECT_FALSE(views::host_profile::read_sync_failure(h.app()));
  ASSERT_TRUE(window->click("host-pick-local"));
  EXPECT_TRUE(settle([&] { return window->find_text("Icon for Dana's desk").has_value(); }));
}

TEST_F(Hosts, RenamesGoWhereTheHostKeepsItsName) {
  open();
  ASSERT_TRUE(settle([&] { return page().profile().has_value(); }));
  // A registry host: trimmed, inner blanks as one, in the hosts file.
  commit("h1", "  Build   box two ");
  ASSERT_TRUE(settle([&] { return stored("h1") && stored("h1")->custom_name == "Build box two"; }));
  // The name shown now sends nothing.
  h.host.clear_requests();
  commit("h1", "Build box two");
  h.run_until_idle();
  EXPECT_TRUE(h.host.seen_requests().empty());
  // Too long: refused under the field; 64 characters of several bytes each pass.
  commit("h1", std::string(65, 'x'));
  ASSERT_TRUE(settle([&] { return window->find_text("A host name has at most 64 characters.").has_value(); }));
  std::string wide;
  for (int i = 0; i < 64; ++i) wide += "\u00e9";
  commit("h1", wide);
  ASSERT_TRUE(settle([&] { return stored("h1") && stored("h1")->custom_name == wide; }));
  EXPECT_FALSE(window->find_text("A host name has at most 64 characters."));
  // Wide spaces around a pasted name go too.
  commit("h1", "\u00a0\u2003Build\u00a0\u00a0box three\u00a0");
  ASSERT_TRUE(settle([&] { return stored("h1") && stored("h1")->custom_name == "Build box three"; }));
  // Blanks only give the host its own name back.
  commit("h1", "   ");
  ASSERT_TRUE(settle([&] { return stored("h1") && !stored("h1")->custom_name; }));

  // This computer: renamed through its server, by the key its profile gives.
  commit("local", "Studio desk");
  ASSERT_TRUE(settle([&] {
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH" && r.target == "/api/hosts/fake-host") return r.body == R"({"name":"Studio desk"})";
    return false;
  }));
  // A server that refuses says why under the field.
  h.host.route("PATCH", "/api/hosts/{id}", [](const Request&) { return Response::error(503, "the hub is restarting"); });
  commit("local", "Another name");
  ASSERT_TRUE(settle([&] {
    return window->find_text("The host ran into an error (the hub is restarting).").has_value();
  }));
}

TEST(HostIconPictures, EachChoiceGivesThePictureTheHostsFileKeepsOrWhyNot) {
  using views::pages::hosts::HostIconChoice;
  using views::pages::hosts::host_icon_picture;
  const auto& glyph = state::icon_catalog::get_catalog().glyphs.front();
  const std::string paths = svg::join_path_elements(glyph.paths);
  const std::string open = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24")";
  auto custom = [](const char* json) { return HostIconChoice{HostIconChoice::Appearance{*json::parse(json)}}; };
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.resize(views::pages::hosts::kMaxHostIconBytes, '\0');
  struct Case {
    std::string what;
    std::string name;
    HostIconChoice choice;
    std::optional<std::string> picture;  // none with `error`: no picture at all
    std::string error;
  };
  const std::vector<Case> cases = {
      {"glyph strokes in the default grey", "Build box",
       custom((R"({"fill":"icon","shape":{"type":"glyph","glyph":")" + glyph.id + R"("}})").c_str()),
       open + R"( fill="none" stroke="#8b8d98" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)" + paths + "</svg>", ""},
      {"glyph in white on the default square", "Build box",
       custom((R"({"color":null,"shape":{"type":"glyph","glyph":")" + glyph.id + R"("}})").c_str()),
       open + R"~(><rect width="24" height="24" rx="6" fill="#db2777"/><g transform="translate(3.6 3.6) scale(0.7)" fill="none" )~"
              R"(stroke="#ffffff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round">)" + paths + "</g></svg>", ""},
      {"letter in its colour", "  \u00e9clair",
       custom(R"({"fill":"icon","color":"#22c55e","shape":{"type":"letter"}})"),
       open + R"(><text x="12" y="12" dominant-baseline="central" text-anchor="middle" font-family="Inter, system-ui, sans-serif" )"
              R"(font-size="17" font-weight="600" fill="#22c55e">)" "\u00c9</text></svg>", ""},
      {"letter on a square, blank name", "  ",
       custom(R"({"fill":"background","color":"#0ea5e9","shape":{"type":"letter"}})"),
       open + R"(><rect width="24" height="24" rx="6" fill="#0ea5e9"/><text x="12" y="12" dominant-baseline="central" )"
              R"(text-anchor="middle" font-family="Inter, system-ui, sans-serif" font-size="15" font-weight="600" fill="#ffffff">H</text></svg>)", ""},
      {"letter escaped, empty colour kept", "<lab>",
       custom(R"({"fill":"icon","color":"","shape":{"type":"letter"}})"),
       open + R"(><text x="12" y="12" dominant-baseline="central" text-anchor="middle" font-family="Inter, system-ui, sans-serif" )"
              R"(font-size="17" font-weight="600" fill="">&#60;</text></svg>)", ""},
      {"glyph not in the catalog", "Build box", custom(R"({"shape":{"type":"glyph","glyph":"no-such-glyph"}})"), std::nullopt,
       "Unknown icon."},
      {"emoji", "Build box", custom(R"({"shape":{"type":"emoji","emoji":"\ud83d\ude80"}})"), std::nullopt,
       "Emoji need this host in this computer's hub; pick an icon or upload a picture."},
      {"no shape", "Build box", custom(R"({"fill":"icon"})"), std::nullopt,
       "Emoji need this host in this computer's hub; pick an icon or upload a picture."},
      {"address", "Build box", HostIconChoice{HostIconChoice::Url{"https://acme.example/logo.png"}}, std::nullopt,
       "Add this host to this computer's hub to take its icon from a URL."},
      {"picture of the largest size", "Build box", HostIconChoice{HostIconChoice::Upload{png}},
       remote::registry::encode_host_picture(png), ""},
      {"picture one byte over", "Build box", HostIconChoice{HostIconChoice::Upload{png + "x"}}, std::nullopt,
       "Icons can be at most 512 KB."},
      {"no picture", "Build box", HostIconChoice{HostIconChoice::Upload{"not a picture"}}, std::nullopt,
       "Pick a PNG, JPEG, GIF, WebP or SVG image."},
      {"clear", "Build box", HostIconChoice{HostIconChoice::Clear{}}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = host_icon_picture(c.name, c.choice);
    if (!c.error.empty()) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.error);
    } else {
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_EQ(*got, c.picture);
    }
  }
}

// Hears what the page tells its listeners after the host list changed.
struct HostsListener {
  int heard = 0;
  ui::Subscription subscription;
  HostsListener(const ui::View<HostsSettings>& hosts, ui::Context<HostsListener>& cx)
      : subscription(cx.subscribe<views::pages::hosts::HostsChanged>(
            hosts, [](HostsListener& l, const auto&, const views::pages::hosts::HostsChanged&, ui::Context<HostsListener>&) {
              ++l.heard;
            })) {}
  ui::AnyElement render(ui::Window&, ui::Context<HostsListener>&) { return ui::AnyElement(ui::div()); }
};

TEST_F(Hosts, AChangedHostListRedrawsAnOpenPageAndReadsTheProfileOnlyWhenAsked) {
  open();
  ASSERT_TRUE(settle([&] { return page().profile().has_value(); }));
  ASSERT_EQ(loads->load(), 1);  // the page's own first read
  auto listener = h.app().new_view<HostsListener>([&](ui::Context<HostsListener>& cx) { return HostsListener(view, cx); });
  struct Case {
    bool refresh;
    int loads_after;
  };
  // A host of the hosts file changed: nothing of this computer's profile to read again. One the
  // local server keeps: its name and icon come with the profile.
  const std::vector<Case> cases = {{false, 1}, {true, 2}, {false, 2}};
  int heard = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refresh);
    views::pages::hosts::on_hosts_changed(c.refresh, view.downgrade(), h.app());
    ++heard;
    ASSERT_TRUE(settle([&] { return listener.read(h.app()).heard == heard && loads->load() == c.loads_after && page().profile(); }));
  }
  // A page closed before the change arrives is skipped.
  ui::WeakView<HostsSettings> gone;
  {
    auto closed = h.app().new_view<HostsSettings>([&](ui::Context<HostsSettings>& cx) {
      return HostsSettings([] { return std::vector<records::Host>{}; }, views::tasks::hosts::HostRoutes{}, nullptr, cx);
    });
    gone = closed.downgrade();
  }
  h.t.run_until_idle();
  ASSERT_TRUE(gone.is_released());
  views::pages::hosts::on_hosts_changed(true, gone, h.app());
  h.t.run_until_idle();
  EXPECT_EQ(listener.read(h.app()).heard, heard);
  EXPECT_EQ(loads->load(), 2);
}

TEST_F(Hosts, ChangeIconOpensThePickerAndSavesWhereTheHostKeepsItsIcon) {
  remote::registry::set_host_registry(registry);
  open();
  ASSERT_TRUE(settle([&] { return page().profile().has_value() && window->find("host-pick-h1").has_value(); }));
  // Every card offers it, beside the host's icon at 20 (16 in the header).
  EXPECT_TRUE(window->find("host-pick-local"));
  EXPECT_NEAR(window->bounds("host-icon-h1")->size.width, 20, 0.5f);
  EXPECT_NEAR(window->bounds("host-header-icon-h1")->size.width, 16, 0.5f);

  // A host of the hosts file: its initial on a colour becomes an SVG picture there, and the card
  // then offers "Reset".
  ASSERT_TRUE(window->click("host-pick-h1"));
  ASSERT_TRUE(settle([&] { return window->find("icon-letter").has_value(); }));
  ASSERT_TRUE(window->click("icon-letter"));
  ASSERT_TRUE(settle([] { return true; }));
  ASSERT_TRUE(window->click("icon-save"));
  ASSERT_TRUE(settle([&] { return stored("h1") && stored("h1")->icon && !window->find("icon-picker"); }));
  EXPECT_TRUE(stored("h1")->icon->starts_with("<svg "));
  EXPECT_NE(stored("h1")->icon->find(">B</text>"), std::string::npos);
  ASSERT_TRUE(settle([&] { return window->find("host-reset-h1").has_value(); }));
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-settings-hosts-icon");

  // A picture by address needs the hub: the picker says so and the icon stays.
  const auto kept = stored("h1")->icon;
  ASSERT_TRUE(window->click("host-pick-h1"));
  ASSERT_TRUE(settle([&] { return window->find("icon-tab-Image").has_value(); }));
  ASSERT_TRUE(window->click("icon-tab-Image"));
  ASSERT_TRUE(settle([&] { return window->find("icon-url-field").has_value(); }));
  ASSERT_TRUE(window->click("icon-url-field"));
  window->type("https://acme.example/logo.png");
  ASSERT_TRUE(window->click("icon-url"));
  ASSERT_TRUE(settle([] { return true; }));
  ASSERT_TRUE(window->click("icon-save"));
  ASSERT_TRUE(settle([&] {
    return window->find_text("Add this host to this computer's hub to take its icon from a URL.").has_value();
  }));
  EXPECT_EQ(stored("h1")->icon, kept);
  ASSERT_TRUE(window->click("icon-cancel"));
  ASSERT_TRUE(settle([&] { return !window->find("icon-picker"); }));

  // This computer's icon goes to its server, under the key its profile gives.
  ASSERT_TRUE(window->click("host-pick-local"));
  ASSERT_TRUE(settle([&] { return window->find("icon-letter").has_value(); }));
  ASSERT_TRUE(window->click("icon-letter"));
  ASSERT_TRUE(settle([] { return true; }));
  ASSERT_TRUE(window->click("icon-save"));
  ASSERT_TRUE(settle([&] { return h.requests_to("PATCH /api/hosts/fake-host/icon") == 1 && !window->find("icon-picker"); }))
      << [&] {
           std::string out;
           for (const auto& r : h.host.seen_requests()) out += r.method + " " + r.target + " " + r.body + "\n";
           if (auto m = window->find("icon-message")) out += "message shown\n";
           for (const auto& e : window->all()) if (!e.text.empty()) out += e.text + "|";
           return out;
         }();
}

TEST_F(Hosts, AConnectionTestShowsEachWay) {
  // The host the fake host is, so that its address answers as that host.
  records::Host same;
  same.id = h.host.options().id;
  same.name = "Fake host";
  same.urls = {h.host.url()};
  same.token = "sealed";
  ASSERT_TRUE(remote::registry::merge_paired_host(registry.hosts_file, same));
  open();
  ASSERT_TRUE(settle([&] { return window->find("host-test-fake-host").has_value(); }));
  ASSERT_TRUE(window->click("host-test-fake-host"));
  ASSERT_TRUE(settle([&] { return std::holds_alternative<views::tasks::hosts::HostTestState::Done>(page().state().host_tests.at("fake-host").state); }));
  const auto& ok = std::get<views::tasks::hosts::HostTestState::Done>(page().state().host_tests.at("fake-host").state).report;
  ASSERT_FALSE(ok.paths.empty());
  EXPECT_EQ(ok.paths.front().status, "ok") << views::pages::hosts::path_line(ok.paths.front())
                                           << (ok.paths.front().failure ? views::pages::hosts::failure_line(*ok.paths.front().failure) : "");
  EXPECT_TRUE(window->find_text(views::pages::hosts::path_line(ok.paths.front())));

  ASSERT_TRUE(settle([&] { return window->find("host-test-h1").has_value(); }));
  ASSERT_TRUE(window->click("host-test-h1"));
  EXPECT_TRUE(std::holds_alternative<views::tasks::hosts::HostTestState::Testing>(page().state().host_tests.at("h1").state));
  ASSERT_TRUE(settle([&] { return std::holds_alternative<views::tasks::hosts::HostTestState::Done>(page().state().host_tests.at("h1").state); }));
  // A host that answers as another one: each way is listed, the failures with what to do.
  const auto& report = std::get<views::tasks::hosts::HostTestState::Done>(page().state().host_tests.at("h1").state).report;
  ASSERT_EQ(report.paths.size(), 3u);
  for (const auto& path : report.paths) {
    EXPECT_TRUE(window->find_text(views::pages::hosts::path_line(path))) << views::pages::hosts::path_line(path);
    if (path.failure) {
      EXPECT_TRUE(window->find_text(views::pages::hosts::failure_line(*path.failure)));
    }
  }
  EXPECT_EQ(report.paths.back().kind, "relay");
  EXPECT_TRUE(window->find_text("Relay : Not set up"));

}

// In a narrow window the lines a test gives must not push the button off its place beside the
// row's description: they go under the row, at its right edge.
TEST_F(Hosts, ATestsLinesLeaveItsButtonWhereItWas) {
  open();
  window->resize({760, 1000});
  ASSERT_TRUE(settle([&] {
    return page().profile().has_value() && window->find_text("Dana's desk").has_value() && window->find("host-test-h1").has_value();
  }));
  const auto before = window->bounds("host-test-h1");
  ASSERT_TRUE(before);
  ASSERT_TRUE(window->click("host-test-h1"));
  ASSERT_TRUE(settle([&] {
    const auto it = page().state().host_tests.find("h1");
    return it != page().state().host_tests.end() && std::holds_alternative<views::tasks::hosts::HostTestState::Done>(it->second.state) &&
           window->find_text("Relay : Not set up").has_value();
  }));
  const auto after = window->bounds("host-test-h1");
  ASSERT_TRUE(after);
  EXPECT_FLOAT_EQ(after->origin.x, before->origin.x);
  EXPECT_FLOAT_EQ(after->origin.y, before->origin.y);
  const auto lines = window->bounds("host-test-result-h1");
  ASSERT_TRUE(lines);
  EXPECT_GE(lines->origin.y, after->origin.y + after->size.height);
  EXPECT_NEAR(lines->origin.x + lines->size.width, after->origin.x + after->size.width, 0.5f);
  // Every line of the result ends at that edge, the wrapped explanation's lines as well as the
  // path's: none starts mid-card and stops short of it.
  const auto& report = std::get<views::tasks::hosts::HostTestState::Done>(page().state().host_tests.at("h1").state).report;
  bool wrapped = false;
  for (const auto& path : report.paths) {
    for (const std::string& text : {views::pages::hosts::path_line(path),
                                    path.failure ? views::pages::hosts::failure_line(*path.failure) : std::string()}) {
      if (text.empty()) continue;
      SCOPED_TRACE(text);
      const auto shown = window->find_text(text);
      ASSERT_TRUE(shown);
      const auto* words = dynamic_cast<const ui::Text*>(shown->element);
      ASSERT_TRUE(words && words->text_layout());
      const auto& layout = *words->text_layout();
      wrapped = wrapped || layout.lines.size() > 1;
      for (const auto& line : layout.lines)
        EXPECT_NEAR(shown->bounds.origin.x + layout.position_for_index(line.start).x + line.width, lines->origin.x + lines->size.width, 1.0f)
            << text.substr(line.start, line.end - line.start);
    }
  }
  EXPECT_TRUE(wrapped) << "the explanation of a failed path takes more than one line";
}

// A test that fails is told in plain words; how long the program waited is its own figure, not the
// user's.
TEST(HostConnectionTest, AFailedTestSaysWhyInPlainWords) {
  struct Case {
    const char* name;
    core::AppError error;
    const char* said;
  };
  const Case cases[] = {
      {"kept past its time", records::unanswered_in_time("no answer within 45000 ms"),
       "The host did not answer in time."},
      {"a refusal in the host's words", core::AppError(core::HostApiError::status(404, "no such host")),
       "no such host"},
      {"no answer", core::AppError("Connection refused"), "The server did not answer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views::tasks::hosts::HostsSettingsState state;
    views::pages::hosts::take_test_result(state, "h1", std::unexpected(c.error));
    const auto* said = std::get_if<views::tasks::hosts::HostTestState::Failed>(&state.host_tests.at("h1").state);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->error, c.said);
  }
}

}  // namespace
