#include <gtest/gtest.h>

#include "views/menu/page_link.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "remote/registry.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "state/tab_naming.hpp"
#include "state/theme/theme_file.hpp"
#include "support/fake_host_api.hpp"
#include "support/test_folder.hpp"
#include "theme/colors.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/common/app_mode.hpp"
#include "views/host_session.hpp"
#include "views/page_event.hpp"
#include "views/model/settings/jump.hpp"
#include "views/model/settings/jump.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::Request;
using test_support::Response;
using views::AppSettingsSection;
using views::pages::app_settings::AppSettingsPage;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct Settings : ::testing::Test {
  // theme.json, mode.json and agent-ask.json go to a folder of the test's own.
  test_support::AppDataFolder data{"vasdel-settings"};
  const fs::path& dir = data.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<AppSettingsPage> view;
  std::shared_ptr<std::vector<views::PageEvent>> events = std::make_shared<std::vector<views::PageEvent>>();
  std::optional<views_test::PageEventRecorder> heard;

  void SetUp() override {
    ASSERT_TRUE(test_support::seed_sample_host(h.host));
    theme::ThemeSetting s;
    s.mode.kind = records::ThemeMode::Kind::Dark;
    theme::install_setting(h.app(), s, true);
  }

  // The themes section over a custom dark theme, whose base the page then turns light.
  void open_themes_turned_light() {
    {
      std::ofstream out(theme_file());
      out << R"({"mode": "custom", "custom": {"base": "dark", "colors": {}}, "accent": "vasdel"})";
    }
    open(AppSettingsSection::appearance_themes);
    ASSERT_TRUE(loaded());
    act([](AppSettingsPage& p, auto& cx) { p.start_custom_theme(false, cx); });
  }
  fs::path theme_file() {
    const fs::path p = ::theme::resolve_theme_file_path();
    fs::create_directories(p.parent_path());
    return p;
  }

  void open(AppSettingsSection section, ui::Size size = {1000, 900}) {
    auto rooted = h.open_in_root<AppSettingsPage>(
        [&](ui::Context<AppSettingsPage>& cx) {
          return AppSettingsPage(views::host_api(h.app()), section,
                                 state::page_prefs::resolve_agent_ask_path(), cx);
        },
        size);
    view = rooted.view;
    window.emplace(std::move(rooted.window));
    heard.emplace(h.app(), view, *events);
  }
  const AppSettingsPage& page() { return view.read(h.app()); }
  float page_scroll_offset() { return page().scroll_offset(); }
  bool settle(const std::function<bool()>& done) {
    return h.run_until_drawn(*window, done);
  }
  bool loaded() {
    return settle([&] { return page().app_settings().preferences.has_value() && page().app_settings().updates.update_status; });
  }
  template <typename F>
  void act(F f) {
    h.app().update_in(view, &window->window(), [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& cx) { f(p, cx); });
  }
  std::vector<std::string> patches() {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH" && r.target == "/api/preferences") out.push_back(r.body);
    return out;
  }
  void type_into(const ui::View<ui::kit::InputState>& input, const std::string& text) {
    (void)input.update(h.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) {
      s.select_all(cx);
      s.insert(text, cx);
    });
  }
  void shot(const std::string& name) {
    h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-settings-" + name);
  }
};

// Every section drawn here is headed by its catalogue page, scoped as the page says, and draws in
// both themes without a host value missing.
TEST_F(Settings, EverySectionHasItsHeadingScopeAndRows) {
  struct Case {
    AppSettingsSection section;
    const char* title;
    const char* scope;
    std::vector<const char*> texts;
  };
  const std::vector<Case> cases = {
      {AppSettingsSection::general, "Basics", "scope-On Fake host", {"Interface mode", "Storage folder", "Tab names", "First-run tour"}},
      {AppSettingsSection::agents, "Agents", "scope-On Fake host", {"Launch agents", "Agents at once", "Recommended"}},
      {AppSettingsSection::providers, "Providers", "scope-On Fake host", {"Default agent", "Ask which agent when starting one"}},
      {AppSettingsSection::vasdel, "Vasdel", "scope-On Fake host", {"Prefer vasdel's features", "Stop what a closed agent left running"}},
      {AppSettingsSection::optimization, "Optimization", "scope-On Fake host",
       {"Memory (ai-memory)", "Installed, not running", "RTK, input tokens", "Caveman mode, output tokens", "Bundled with vasdel"}},
      {AppSettingsSection::appearance, "Appearance", "scope-This computer", {"System", "Dark", "Light", "View all themes", "Zoom"}},
      {AppSettingsSection::appearance_themes, "Themes", "scope-This computer", {"Popular", "Brands", "Custom"}},
      {AppSettingsSection::updates, "Updates", "scope-On Fake host", {"vasdel 0.1.5-beta", "vasdel 1.5.0 is available", "Update now"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    open(c.section);
    ASSERT_TRUE(loaded());
    // The optimisation check answers on its own.
    ASSERT_TRUE(settle([&] { return page().app_settings().memory.has_value(); }));
    ASSERT_TRUE(settle([&] { return window->find_text(c.texts.back()).has_value(); }));
    const auto title = window->find("settings-title");
    ASSERT_TRUE(title);
    EXPECT_TRUE(window->find_text(c.title));
    EXPECT_TRUE(window->find(c.scope)) << c.scope;
    for (const char* t : c.texts) EXPECT_TRUE(window->find_text(t)) << t;
    EXPECT_FALSE(window->find_text("Not loaded"));
    shot(std::string(views::id_of(c.section) == "appearance/themes" ? "themes" : views::id_of(c.section)));
  }
}

TEST_F(Settings, BreadcrumbsOpenTheirSections) {
  open(AppSettingsSection::appearance_themes);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(window->find("crumb-0-Settings"));
  ASSERT_TRUE(window->find("crumb-2-Themes"));
  ASSERT_TRUE(window->click("crumb-1-Appearance"));
  ASSERT_TRUE(settle([&] { return !events->empty(); }));
  auto opened = [&](std::size_t i) -> std::optional<AppSettingsSection> {
    const auto* open = std::get_if<views::page_event::Open>(&(*events)[i].event);
    if (!open) return std::nullopt;
    const auto* s = std::get_if<views::page_location::AppSettings>(&open->location);
    if (!s) return std::nullopt;
    return s->section;
  };
  EXPECT_EQ(opened(0), AppSettingsSection::appearance);
  ASSERT_TRUE(window->click("crumb-0-Settings"));
  ASSERT_TRUE(settle([&] { return events->size() == 2; }));
  EXPECT_EQ(opened(1), AppSettingsSection::general);
  // The last crumb opens the section shown.
  ASSERT_TRUE(window->click("crumb-2-Themes"));
  ASSERT_TRUE(settle([&] { return events->size() == 3; }));
  EXPECT_EQ(opened(2), AppSettingsSection::appearance_themes);

  // The navigation moves the same page; the providers load again only when they come back.
  const auto before = h.requests_to("GET /api/providers");
  act([](AppSettingsPage& p, auto& cx) { p.open_section(AppSettingsSection::providers, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/providers") == before + 1; }));
  act([](AppSettingsPage& p, auto& cx) { p.open_section(AppSettingsSection::providers, cx); });
  h.run_until_idle();
  EXPECT_EQ(h.requests_to("GET /api/providers"), before + 1);
  EXPECT_EQ(page().section(), AppSettingsSection::providers);
}

// Moving to the imports refreshes their sources only when it comes from another section; the
// runners view is kept while it stays shown and released on leaving it.
TEST_F(Settings, SectionMovesRefreshTheImportsOnceAndReleaseTheRunners) {
  open(AppSettingsSection::import);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(settle([&] { return page().section_view(AppSettingsSection::import).has_value(); }));
  h.run_until_idle();
  const std::size_t first = h.requests_to("GET /api/setup/imports");
  ASSERT_GE(first, 1u);
  const auto to = [&](AppSettingsSection section) {
    act([section](AppSettingsPage& p, auto& cx) { p.open_section(section, cx); });
    h.run_until_idle();
    window->draw();
  };
  to(AppSettingsSection::import);
  EXPECT_EQ(h.requests_to("GET /api/setup/imports"), first);
  to(AppSettingsSection::general);
  to(AppSettingsSection::import);
  EXPECT_EQ(h.requests_to("GET /api/setup/imports"), first + 1);
  to(AppSettingsSection::import);
  EXPECT_EQ(h.requests_to("GET /api/setup/imports"), first + 1);

  to(AppSettingsSection::runners);
  const auto runners = page().section_view(AppSettingsSection::runners);
  ASSERT_TRUE(runners);
  to(AppSettingsSection::runners);
  EXPECT_EQ(page().section_view(AppSettingsSection::runners), runners);
  to(AppSettingsSection::general);
  EXPECT_FALSE(page().section_view(AppSettingsSection::runners));
  EXPECT_TRUE(page().section_view(AppSettingsSection::import)) << "the other sections' views are kept";
}

TEST_F(Settings, AFailedLoadSaysNotLoadedAndARemoteHostIsNamed) {
  h.host.route("GET", "/api/preferences", [](const Request&) { return Response::error(503, "the host is starting"); });
  auto session = views::host_session(h.app());
  session.host.id = "lab";
  session.host.name = "lab";
  views::set_host_session(h.app(), session);
  open(AppSettingsSection::agents);
  ASSERT_TRUE(settle([&] { return page().app_settings().storage_error.has_value(); }));
  EXPECT_EQ(window->find_all_text("Not loaded").size(), 2u);
  EXPECT_TRUE(window->find_text("the host is starting"));
  EXPECT_TRUE(window->find("scope-On lab"));
  EXPECT_TRUE(window->find_text("How new agents start on lab"));
}

// The storage folder's field keeps its width whatever the window; its description wraps beside it.
TEST_F(Settings, TheStorageFieldKeepsItsWidthInAnyWindow) {
  const std::string description_start = "New worktrees go in";
  for (const float width : {500.f, 1000.f}) {
    open(AppSettingsSection::general, {width, 900});
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(settle([&] { return window->find("storage-field").has_value(); }));
    std::optional<ui::harness::FoundElement> description;
    for (const auto& e : window->all())
      if (e.text.starts_with(description_start)) description = e;
    ASSERT_TRUE(description) << width;
    EXPECT_GT(description->bounds.size.width, 0.f) << width;
    EXPECT_FLOAT_EQ(window->bounds("storage-field")->size.width, 280.f) << width;
  }
}

// A host that fails the preferences in each way it can: the rows wait while the answer comes,
// then say what went wrong as the failure tells it (a parser's words only as "could not be read",
// never that a host which answered did not) under
// "Not loaded", with no button of their own; the page opened again asks once more and shows what
// the host has.
TEST_F(Settings, EachFailedLoadOfThePreferencesIsToldAndLoadedWhenOpenedAgain) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:500", "Internal server error"},
      {"status:503:the disk is full", "the disk is full"},
      {"truncated", "The host's answer could not be read."},
      {"cut", "The host's answer could not be read."},
      {"wrong-types", "The host's answer could not be read."},
      {"not-json", "The host's answer could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/preferences=") + c.fault), "");
    open(AppSettingsSection::agents);
    ASSERT_TRUE(settle([&] { return page().app_settings().storage_error.has_value(); }));
    EXPECT_EQ(page().app_settings().storage_error, c.said);
    EXPECT_EQ(window->find_all_text(c.said).size(), 2u);
    EXPECT_TRUE(window->find_all_text("not answering").empty());
    EXPECT_EQ(window->find_all_text("Not loaded").size(), 2u);
    EXPECT_FALSE(window->find("limit-retry"));
    EXPECT_FALSE(window->find("launcher-retry"));
    EXPECT_TRUE(window->find_all_text("Retry").empty());
    ASSERT_EQ(h.host.set_faults(""), "");
    open(AppSettingsSection::agents);
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(page().app_settings().storage_error);
    EXPECT_TRUE(window->find_all_text("Not loaded").empty());
  }
}

// The update status in each way a host can fail it: only a host without the route is an older
// server; an answer cut short or unreadable, or an error of the host's own, is said as it is
// over "Retry", which shows the version once the host mends; while the answer comes the
// row waits, blaming nothing.
TEST_F(Settings, EachFailedLoadOfTheUpdateStatusIsToldAsItIs) {
  constexpr const char* kOlder = "This host cannot say whether a newer version exists (an older server)";
  struct Case {
    const char* fault;
    const char* said;
    bool retried;
  };
  const Case cases[] = {
      {"status:404", kOlder, false},
      {"truncated", "The host's answer could not be read.", true},
      {"wrong-types", "The host's answer could not be read.", true},
      {"status:503:the disk is full", "The host ran into an error (the disk is full).", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/updates=") + c.fault), "");
    open(AppSettingsSection::updates);
    ASSERT_TRUE(settle([&] { return page().app_settings().updates_answered && window->find_text(c.said).has_value(); }));
    if (c.retried) {
      EXPECT_FALSE(window->find_text(kOlder));
    }
    EXPECT_EQ(window->find("updates-retry").has_value(), c.retried);
    if (!c.retried) continue;
    EXPECT_TRUE(window->find_text("Retry"));
    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(window->click("updates-retry"));
    ASSERT_TRUE(settle([&] { return window->find_text("vasdel 0.1.5-beta").has_value(); }));
    EXPECT_FALSE(window->find_text(c.said));
    EXPECT_FALSE(window->find("updates-retry"));
  }
  ASSERT_EQ(h.host.set_faults("GET /api/updates=never"), "");
  window.reset();
  open(AppSettingsSection::updates);
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/updates") > 0 && window->find("version-label").has_value(); }));
  EXPECT_FALSE(window->find_text(kOlder));
}

// A host slow to answer: the rows stand as placeholders until the answer is whole, and one that
// never answers leaves them waiting, with nothing said to have failed.
TEST_F(Settings, PreferencesOnTheirWayStandAsPlaceholders) {
  ASSERT_EQ(h.host.set_faults("GET /api/preferences=slow:400"), "");
  open(AppSettingsSection::agents);
  ASSERT_TRUE(settle([&] { return page().app_settings().updates.update_status.has_value(); }));
  if (!page().app_settings().preferences) {
    EXPECT_TRUE(window->find("limit"));
  }
  ASSERT_TRUE(loaded());
  EXPECT_FALSE(page().app_settings().storage_error);

  ASSERT_EQ(h.host.set_faults("GET /api/preferences=never"), "");
  window.reset();
  open(AppSettingsSection::agents);
  ASSERT_TRUE(settle([&] { return page().app_settings().updates.update_status.has_value() && h.requests_to("GET /api/preferences") >= 2; }));
  EXPECT_TRUE(window->find("limit"));
  EXPECT_TRUE(window->find_all_text("Not loaded").empty());
}

TEST_F(Settings, StorageFolderWaitsForTheFieldAndSendsOnlyAChange) {
  open(AppSettingsSection::general);
  ASSERT_TRUE(loaded());
  // The host's default is the placeholder; the field itself is empty (no folder of one's own).
  EXPECT_EQ(page().storage_input().read(h.app()).placeholder_text(), "/home/dana/.vasdel");
  EXPECT_EQ(page().storage_input().read(h.app()).text(), "");

  // Committing the empty field while the default is in use sends nothing.
  act([](AppSettingsPage& p, auto& cx) { p.commit_storage_folder(cx.app(), cx); });
  h.run_until_idle();
  EXPECT_TRUE(patches().empty());

  type_into(page().storage_input(), "  /srv/vasdel  ");
  act([](AppSettingsPage& p, auto& cx) { p.commit_storage_folder(cx.app(), cx); });
  ASSERT_TRUE(settle([&] { return patches().size() == 1 && !page().app_settings().saving_storage; }));
  EXPECT_EQ(patches()[0], R"({"storageDir":"/srv/vasdel"})");
  ASSERT_TRUE(settle([&] { return window->find("storage-default").has_value(); }));
  // The same text again sends nothing; emptying it asks for the default.
  act([](AppSettingsPage& p, auto& cx) { p.commit_storage_folder(cx.app(), cx); });
  h.run_until_idle();
  EXPECT_EQ(patches().size(), 1u);
  ASSERT_TRUE(window->click("storage-default"));
  ASSERT_TRUE(settle([&] { return patches().size() == 2 && !page().app_settings().saving_storage; }));
  EXPECT_EQ(patches()[1], R"({"storageDir":null})");
  ASSERT_TRUE(settle([&] { return page().storage_input().read(h.app()).text().empty(); }));

  // A refusal keeps what was typed and says why under the field; no other page is told.
  h.host.route("PATCH", "/api/preferences", [](const Request&) { return Response::error(422, "that folder is not writable"); });
  type_into(page().storage_input(), "/root/nope");
  const auto told = events->size();
  act([](AppSettingsPage& p, auto& cx) { p.commit_storage_folder(cx.app(), cx); });
  ASSERT_TRUE(settle([&] { return window->find_text("that folder is not writable").has_value(); }));
  EXPECT_EQ(page().storage_input().read(h.app()).text(), "/root/nope");
  EXPECT_EQ(events->size(), told);
  EXPECT_FALSE(window->find("storage-default"));
  // Typing clears the error.
  type_into(page().storage_input(), "/root/nope2");
  ASSERT_TRUE(settle([&] { return !window->find_text("that folder is not writable"); }));
}

// A folder the host refused comes back when Settings is opened again, kept so that nothing typed
// is lost, but marked as not saved beside the folder the host still uses; it never passes for the
// setting in force.
TEST_F(Settings, ARefusedFolderOpenedAgainShowsAsNotSaved) {
  h.host.route("PATCH", "/api/preferences", [](const Request&) { return Response::error(503, "Preferences are locked"); });
  open(AppSettingsSection::general);
  ASSERT_TRUE(loaded());
  type_into(page().storage_input(), "/srv/vasdel");
  act([](AppSettingsPage& p, auto& cx) { p.commit_storage_folder(cx.app(), cx); });
  ASSERT_TRUE(settle([&] { return window->find_text("Preferences are locked").has_value(); }));

  window.reset();
  open(AppSettingsSection::general);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(settle([&] { return page().storage_input().read(h.app()).text() == "/srv/vasdel"; }));
  ASSERT_TRUE(settle([&] { return window->find_text("Not saved: this host still uses /home/dana/.vasdel").has_value(); }));
  EXPECT_FALSE(window->find("storage-default"));
  // Typing the host's own folder back clears the mark.
  type_into(page().storage_input(), "");
  ASSERT_TRUE(settle([&] { return !window->find_text("Not saved: this host still uses /home/dana/.vasdel"); }));
}

// A host value that comes while the storage folder is being typed in leaves the typing alone: only
// the placeholder (the host's default folder) changes at once.
TEST_F(Settings, AFolderBeingTypedIsNotOverwrittenByTheHostsAnswer) {
  open(AppSettingsSection::general);
  ASSERT_TRUE(loaded());
  const auto& input = page().storage_input();
  h.app().update_in(input, &window->window(), [&](ui::kit::InputState& s, auto& scx) { s.focus(window->window(), scx); });
  ASSERT_TRUE(settle([&] { return h.app().read(input).focus_handle().is_focused(window->window()); }));
  type_into(input, "/srv/half-typed");

  auto prefs = *page().app_settings().preferences;
  prefs.storage_dir = "/srv/from-host";
  prefs.custom_storage_dir = true;
  prefs.default_storage_dir = "/home/dana/.other";
  act([&](AppSettingsPage& p, auto& cx) {
    views::pages::app_settings::tasks::apply_preferences(p.app_settings(), prefs);
    cx.notify();
  });
  ASSERT_TRUE(settle([&] { return h.app().read(input).placeholder_text() == "/home/dana/.other"; }));
  EXPECT_EQ(h.app().read(input).text(), "/srv/half-typed");
}

// The agent limit and the storage folder are saved apart: a folder committed while the limit's
// answer is still on its way goes out at once, the field is dimmed only for its own save, and
// whichever answer comes last leaves both as they were saved.
TEST_F(Settings, TheStorageFolderIsSavedWhileTheAgentLimitIsOnItsWay) {
  struct Case {
    const char* order;
    bool folder_held;  // the folder's answer kept back with the limit's
    std::uint32_t limit;
    const char* folder;
  };
  const Case cases[] = {
      {"the limit's answer last", false, 8, "/srv/vasdel"},
      {"the answers in the order sent", true, 9, "/srv/other"},
  };
  auto dimmed = [&] {
    const auto field = window->find("storage-field");
    return field && field->style && field->style->rare && (*field->style->rare).opacity == 0.6f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    window.reset();
    open(AppSettingsSection::general);
    ASSERT_TRUE(loaded());
    const auto sent = patches().size();
    ASSERT_EQ(h.host.set_faults("PATCH /api/preferences=held"), "");
    act([&](AppSettingsPage& p, auto& cx) { p.set_agent_limit(true, c.limit, cx); });
    ASSERT_TRUE(settle([&] { return patches().size() == sent + 1; }));
    EXPECT_FALSE(dimmed());
    if (!c.folder_held) {
      ASSERT_EQ(h.host.set_faults(""), "");
    }

    type_into(page().storage_input(), c.folder);
    act([](AppSettingsPage& p, auto& cx) { p.commit_storage_folder(cx.app(), cx); });
    ASSERT_TRUE(settle([&] { return patches().size() == sent + 2; }));
    EXPECT_EQ(patches()[sent + 1], std::string(R"({"storageDir":")") + c.folder + R"("})");
    if (c.folder_held) {
      EXPECT_TRUE(dimmed());
    } else {
      ASSERT_TRUE(settle([&] { return !page().app_settings().saving_storage && window->find("storage-default"); }));
      EXPECT_TRUE(page().app_settings().saving_preference);
      EXPECT_FALSE(dimmed());
    }

    ASSERT_EQ(h.host.set_faults(""), "");
    EXPECT_GT(h.host.release_held(), 0u);
    ASSERT_TRUE(settle([&] { return !page().app_settings().saving_preference && !page().app_settings().saving_storage; }));
    const auto& held = *page().app_settings().preferences;
    EXPECT_EQ(held.agent_limit, c.limit);
    EXPECT_EQ(held.storage_dir, c.folder);
    EXPECT_TRUE(held.custom_storage_dir);
    EXPECT_EQ(page().storage_input().read(h.app()).text(), c.folder);
    EXPECT_FALSE(dimmed());
  }
}

TEST_F(Settings, HostChoicesAreSentOneKeyAtATimeAndTellTheRootView) {
  struct Case {
    AppSettingsSection section;
    const char* click;
    const char* body;
  };
  const std::vector<Case> cases = {
      {AppSettingsSection::general, "tab-naming-Both", R"({"tabNaming":"both"})"},
      {AppSettingsSection::agents, "agent-launcher-Directly", R"({"agentLauncher":"direct"})"},
      {AppSettingsSection::vasdel, "agent-stop-jobs-On", R"({"agentStopJobs":true})"},
      {AppSettingsSection::vasdel, "agent-vasdel-first-Off", R"({"agentVasdelFirst":false})"},
      {AppSettingsSection::optimization, "agent-memory-Off", R"({"agentMemory":false})"},
      {AppSettingsSection::optimization, "agent-rtk-Off", R"({"agentRtk":{"claude":false}})"},
      {AppSettingsSection::optimization, "agent-caveman-Ultracave", R"({"agentCaveman":"ultracave"})"},
      {AppSettingsSection::providers, "agent-default-codex", R"({"agentDefault":"codex"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    h.host.clear_requests();
    events->clear();
    // Tall enough that every row is in sight, so the click lands on it.
    open(c.section, {1000, 1800});
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(settle([&] { return window->find(c.click).has_value(); }));
    ASSERT_TRUE(window->click(c.click));
    ASSERT_TRUE(settle([&] { return patches().size() == 1 && !events->empty(); }));
    EXPECT_EQ(patches()[0], c.body);
    EXPECT_TRUE(std::holds_alternative<views::page_event::TabsChanged>(events->back().event));
    // The chosen option is the selected one now: a second click sends nothing.
    ASSERT_TRUE(window->click(c.click));
    h.run_until_idle();
    EXPECT_EQ(patches().size(), 1u);
  }
  EXPECT_EQ(state::tab_naming(), records::TabNaming::Both);
}

// A tab naming the host refuses: a notification of the window says why in the host's own words
// (no dialog to dismiss), the root view is told all the same, and the naming the host holds is the
// selected one again.
TEST_F(Settings, ARefusedTabNamingSaysWhyAndGoesBackToWhatTheHostHolds) {
  open(AppSettingsSection::general, {1000, 1400});
  ASSERT_TRUE(loaded());
  h.host.route("PATCH", "/api/preferences", [](const Request&) { return Response::error(503, "preferences are read-only now"); });
  events->clear();
  ASSERT_TRUE(window->click("tab-naming-Both"));
  auto notified = [&] {
    for (const auto& e : window->all())
      if (e.text.find("preferences are read-only now") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(settle([&] { return !events->empty() && notified(); }));
  EXPECT_TRUE(std::holds_alternative<views::page_event::TabsChanged>(events->back().event));
  EXPECT_FALSE(window->find("alert-ok").has_value());
  ASSERT_TRUE(page().app_settings().preferences);
  EXPECT_EQ(page().app_settings().preferences->tab_naming, "agent");
}

// A refused choice of how new agents start goes back to what the host holds: the page must not
// show an agent or a launcher that new agents will not get. The refusal is still said, the host's
// choice is the selected one again (clicking it sends nothing) and the other can be tried again.
TEST_F(Settings, ARefusedLaunchChoiceGoesBackToWhatTheHostHolds) {
  struct Case {
    AppSettingsSection section;
    const char* chosen;
    const char* held;
    const char* held_text;
    std::function<std::optional<std::string>(const records::Preferences&)> value;
    std::string host_value;
  };
  const std::vector<Case> cases = {
      {AppSettingsSection::agents, "agent-launcher-Directly", "agent-launcher-Through seats",
       "Through seats (seats run), to keep several accounts of a tool signed in. Needs seats on the host",
       [](const records::Preferences& p) { return p.agent_launcher; }, "seats"},
      {AppSettingsSection::providers, "agent-default-codex", "agent-default-claude",
       "The host's own (VASDEL_SEAT). Applies to agents started from now on",
       [](const records::Preferences& p) { return p.agent_default; }, "claude"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    h.host.route("PATCH", "/api/preferences", [](const Request&) { return Response::error(500, "cannot write"); });
    h.host.clear_requests();
    events->clear();
    open(c.section, {1000, 1800});
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(settle([&] { return window->find(c.chosen).has_value(); }));
    ASSERT_TRUE(window->click(c.chosen));
    auto notified = [&] {
      for (const auto& e : window->all())
        if (e.text.find("cannot write") != std::string::npos) return true;
      return false;
    };
    ASSERT_TRUE(settle([&] { return !events->empty() && notified(); }));
    ASSERT_TRUE(page().app_settings().preferences);
    EXPECT_EQ(c.value(*page().app_settings().preferences), c.host_value);
    ASSERT_TRUE(settle([&] { return window->find_text(c.held_text).has_value(); }));
    ASSERT_TRUE(window->click(c.held));
    h.run_until_idle();
    EXPECT_EQ(patches().size(), 1u);
    ASSERT_TRUE(window->click(c.chosen));
    ASSERT_TRUE(settle([&] { return patches().size() == 2; }));
  }
}

// Before the host's preferences arrive the tab naming row is a placeholder with no pills to
// click (a click would overwrite the host's value unseen); once they arrive the host's choice
// is the selected pill.
TEST_F(Settings, TabNamingWaitsForThePreferencesBeforeOfferingItsPills) {
  open(AppSettingsSection::general, {1000, 1400});
  window->draw();
  ASSERT_FALSE(page().app_settings().preferences.has_value());
  EXPECT_TRUE(window->find("tab-names"));
  EXPECT_FALSE(window->find("tab-naming-Name"));
  EXPECT_FALSE(window->find("tab-naming-Both"));
  ASSERT_TRUE(loaded());
  window->draw();
  const auto name = window->find("tab-naming-Name");
  const auto both = window->find("tab-naming-Both");
  ASSERT_TRUE(name && both);
  EXPECT_EQ(name->style->box_shadows.size(), 2u);
  EXPECT_EQ(both->style->box_shadows.size(), 0u);
}

// The hosts page is the page's own from the start; what it tells reaches the root view, which
// then fetches its lists again, and "Add a host…" also asks for the pairing.
TEST_F(Settings, TheHostsPageIsMadeWithThePageAndItsEventsReachTheRootView) {
  open(AppSettingsSection::general);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(page().section_view(AppSettingsSection::hosts).has_value());
  const auto made = page().section_view(AppSettingsSection::hosts)->id();
  act([](AppSettingsPage& p, ui::Context<AppSettingsPage>& cx) { p.open_section(AppSettingsSection::hosts, cx); });
  ASSERT_TRUE(settle([&] { return window->find("add-host").has_value(); }));
  EXPECT_EQ(page().section_view(AppSettingsSection::hosts)->id(), made);
  events->clear();
  ASSERT_TRUE(window->click("add-host"));
  ASSERT_TRUE(settle([&] { return events->size() == 2; }));
  EXPECT_TRUE(std::holds_alternative<views::page_event::TabsChanged>((*events)[0].event));
  EXPECT_TRUE(std::holds_alternative<views::page_event::AddHost>((*events)[1].event));
}

TEST_F(Settings, TheNamingPreviewShowsTabChipsNamedTheChosenWay) {
  open(AppSettingsSection::general, {1000, 1400});
  ASSERT_TRUE(loaded());
  // What each example chip reads, and how many drawn pieces it holds besides its texts: the
  // tool's logo or the terminal icon, with the status dot on the first two.
  auto chip_texts = [&](int n) {
    std::string out;
    const auto box = window->bounds("tab-names-example-" + std::to_string(n));
    if (!box) return std::string("<not shown>");
    for (const auto& e : window->all())
      if (!e.text.empty() && box->contains(e.bounds.center())) out += (out.empty() ? "" : "|") + e.text;
    return out;
  };
  struct Case {
    const char* option;
    std::array<const char*, 3> texts;
  };
  const Case cases[] = {
      {"tab-naming-Number", {"1", "2", "3"}},
      {"tab-naming-Both", {"1|Fix login redirect", "2|Write release notes", "3"}},
      {"tab-naming-Name", {"Fix login redirect", "Write release notes", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(window->click(c.option));
    ASSERT_TRUE(settle([&] { return chip_texts(1) == c.texts[0]; })) << chip_texts(1);
    EXPECT_EQ(chip_texts(2), c.texts[1]);
    EXPECT_EQ(chip_texts(3), c.texts[2]);
  }
  // The chips are the tab strip's: 28 high, the selected first one on the active control colour.
  const auto first = window->find("tab-names-example-1");
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->bounds.size.height, 28, 0.5f);
  EXPECT_TRUE(first->style->background.has_value());
  EXPECT_FALSE(window->find("tab-names-example-2")->style->background.has_value());
  shot("tab-naming-preview");
}

TEST_F(Settings, AgentLimitIsReadCheckedAndSaved) {
  open(AppSettingsSection::agents);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(settle([&] { return page().app_settings().capacity && page().limit_input().read(h.app()).text() == "12"; }));
  EXPECT_TRUE(window->find_text("using the recommended 12"));
  EXPECT_FALSE(window->find("limit-recommended"));

  // Above the warning line: the rating in the warning colour; above the danger line: a danger border.
  type_into(page().limit_input(), "15");
  ASSERT_TRUE(settle([&] { return window->find("limit-rating").has_value(); }));
  EXPECT_TRUE(window->find_text("using your own 15 instead of 12"));
  EXPECT_TRUE(window->find("limit-recommended"));

  type_into(page().limit_input(), "17");
  act([](AppSettingsPage& p, auto& cx) { p.commit_agent_limit(cx.app(), cx); });
  ASSERT_TRUE(settle([&] { return window->find_text("A whole number from 1 to 16.").has_value(); }));
  EXPECT_TRUE(patches().empty());
  type_into(page().limit_input(), " +8 ");
  ASSERT_TRUE(settle([&] { return !window->find_text("A whole number from 1 to 16."); }));
  act([](AppSettingsPage& p, auto& cx) { p.commit_agent_limit(cx.app(), cx); });
  ASSERT_TRUE(settle([&] { return patches().size() == 1 && !page().app_settings().saving_preference; }));
  EXPECT_EQ(patches()[0], R"({"agentLimit":8})");
  ASSERT_TRUE(window->click("limit-recommended"));
  ASSERT_TRUE(settle([&] { return patches().size() == 2 && !page().app_settings().saving_preference; }));
  EXPECT_EQ(patches()[1], R"({"agentLimit":12})");
  shot("agents-limit");
}

// The interface mode is this computer's: saved beside the other local files, and a real change
// refetches the dashboards, whose choice depends on it; picking the mode already on changes nothing.
TEST_F(Settings, TheInterfaceModeIsSavedAndAChangeRefetchesTheDashboards) {
  using state::changes::ChangeTopic;
  ASSERT_EQ(state::page_prefs::app_mode(), records::AppMode::Dev);
  open(AppSettingsSection::general);
  ASSERT_TRUE(loaded());
  const auto before = state::changes::current_count(ChangeTopic::dashboards);
  ASSERT_TRUE(window->click("interface-mode-Studio"));
  EXPECT_EQ(state::page_prefs::app_mode(), records::AppMode::Studio);
  EXPECT_EQ(state::changes::current_count(ChangeTopic::dashboards), before + 1);
  EXPECT_EQ(read_text(state::page_prefs::resolve_mode_file_path()), "{\n  \"mode\": \"studio\"\n}");
  views::ui::set_app_mode(records::AppMode::Studio, h.app());
  EXPECT_EQ(state::changes::current_count(ChangeTopic::dashboards), before + 1);
  EXPECT_EQ(read_text(state::page_prefs::resolve_mode_file_path()), "{\n  \"mode\": \"studio\"\n}");
  ASSERT_TRUE(settle([&] { return window->find("interface-mode-Dev").has_value(); }));
  ASSERT_TRUE(window->click("interface-mode-Dev"));
  EXPECT_EQ(state::page_prefs::app_mode(), records::AppMode::Dev);
  EXPECT_EQ(state::changes::current_count(ChangeTopic::dashboards), before + 2);
  EXPECT_EQ(read_text(state::page_prefs::resolve_mode_file_path()), "{\n  \"mode\": \"dev\"\n}");
}

TEST_F(Settings, ThemeCardsApplyAndKeepTheChoice) {
  open(AppSettingsSection::appearance);
  ASSERT_TRUE(loaded());
  const auto dark_app = theme::get_or_build_current(h.app())->app();
  ASSERT_TRUE(window->click("theme-card-light"));
  ASSERT_TRUE(settle([&] { return page().theme_setting().mode.kind == records::ThemeMode::Kind::Light; }));
  EXPECT_NE(theme::get_or_build_current(h.app())->app(), dark_app);
  EXPECT_NE(read_text(theme_file()).find("\"mode\": \"light\""), std::string::npos) << read_text(theme_file());
  // The chosen card takes no click.
  ASSERT_TRUE(window->click("theme-card-light"));
  h.run_until_idle();
  EXPECT_EQ(page().theme_setting().mode.kind, records::ThemeMode::Kind::Light);

  ASSERT_TRUE(window->click("appearance-all-themes"));
  ASSERT_TRUE(settle([&] { return !events->empty(); }));
  const auto* open_page = std::get_if<views::page_event::Open>(&events->back().event);
  ASSERT_TRUE(open_page);
  EXPECT_EQ(std::get<views::page_location::AppSettings>(open_page->location).section, AppSettingsSection::appearance_themes);

  // It is a page link too: a middle click opens the themes in a new tab.
  std::vector<records::SavedPage> opened;
  views::page_link::register_page_opener(window->window(), [&](records::SavedPage p, ui::Window&, ui::App&) { opened.push_back(std::move(p)); });
  const auto at = window->bounds("appearance-all-themes")->center();
  window->mouse_move(at);
  window->mouse_down(at, ui::MouseButton::Middle);
  window->mouse_up(at, ui::MouseButton::Middle);
  ASSERT_TRUE(settle([&] { return !opened.empty(); }));
  const auto* target = std::get_if<records::saved_page::AppSettings>(&opened.back());
  ASSERT_TRUE(target);
  EXPECT_EQ(target->section, "appearance/themes");
}

TEST_F(Settings, GalleryFiltersByEveryWordOfATheme) {
  open(AppSettingsSection::appearance_themes);
  ASSERT_TRUE(loaded());
  type_into(page().theme_filter_input(), "brands");
  ASSERT_TRUE(settle([&] { return !window->find_text("Popular"); }));
  EXPECT_TRUE(window->find_text("Brands"));
  EXPECT_FALSE(window->find("theme-card-custom"));
  type_into(page().theme_filter_input(), "own colors");
  ASSERT_TRUE(settle([&] { return !window->find_text("Brands"); }));
  EXPECT_TRUE(window->find("theme-card-custom"));
  // Capitals beyond ASCII fold as the gallery's texts do: accented ones find their themes, and
  // the Kelvin sign is a "k" that finds the Custom card's "kept".
  type_into(page().theme_filter_input(), "ROS\u00c9 PINE");
  ASSERT_TRUE(settle([&] { return window->find_text("Ros\u00e9 Pine Dawn").has_value(); }));
  EXPECT_FALSE(window->find("theme-card-custom"));
  type_into(page().theme_filter_input(), "\u212aEPT ON THIS");
  ASSERT_TRUE(settle([&] { return window->find("theme-card-custom").has_value(); }));
  EXPECT_FALSE(window->find_text("Ros\u00e9 Pine Dawn"));
  type_into(page().theme_filter_input(), "  ZzZ ");
  ASSERT_TRUE(settle([&] { return window->find_text("No theme matches \u201cZzZ\u201d").has_value(); }));
}

TEST_F(Settings, CustomColoursAreStoredAppliedAndResetFromTheBase) {
  // A custom theme on the light base with only the accent set, in three digits.
  {
    std::ofstream out(theme_file());
    out << R"({"mode": "custom", "custom": {"base": "light", "colors": {"accent": "#0af", "nonsense": "#123456"}}, "accent": "vasdel"})";
  }
  open(AppSettingsSection::appearance_themes);
  ASSERT_TRUE(loaded());
  ASSERT_EQ(page().color_pickers().size(), theme::kTokenCount);
  auto picker_rgb = [&](std::size_t i) {
    const ui::Hsla c = page().color_pickers()[i].read(h.app()).color();
    return theme::parse_hex_color(ui::kit::to_hex(c)).value_or(0);
  };
  EXPECT_EQ(picker_rgb(0), theme::LIGHT_BASE[0]);
  EXPECT_EQ(picker_rgb(13), 0x00aaffu);
  ASSERT_TRUE(settle([&] { return window->find("theme-token-13").has_value(); }));
  // With the gallery filtered away the editor is in sight: its swatch opens the picker.
  type_into(page().theme_filter_input(), "no such theme");
  ASSERT_TRUE(settle([&] { return window->find("themes-no-match").has_value(); }));
  ASSERT_TRUE(window->click("theme-token-1-swatch"));
  ASSERT_TRUE(settle([&] { return page().open_picker() == std::optional<std::size_t>(1); }));
  EXPECT_TRUE(window->find("color-picker"));
  shot("custom-theme");

  // A pick through the picker: stored as six lower-case digits, the window re-tinted at once.
  (void)page().color_pickers()[13].update(h.app(), [](ui::kit::ColorPicker& p, auto& cx) {
    p.set_color(ui::kit::from_hex("#FF0000").value(), cx);
  });
  ASSERT_TRUE(settle([&] { return page().theme_setting().custom.colors.at("accent") == "#ff0000"; }));
  EXPECT_NE(read_text(theme_file()).find("\"accent\": \"#ff0000\""), std::string::npos) << read_text(theme_file());
  EXPECT_EQ(theme::hsla_to_rgba(theme::get_or_build_current(h.app())->accent()).x, 1.0f);

  // The dark base: all fourteen colours from its palette, the pickers follow.
  // The editor sits below the whole gallery, out of the window: its choice is made through the page.
  ASSERT_TRUE(window->find("theme-base-Dark"));
  act([](AppSettingsPage& p, auto& cx) { p.set_custom_base(false, cx); });
  ASSERT_TRUE(settle([&] { return picker_rgb(0) == theme::DARK_BASE[0]; }))
      << std::hex << picker_rgb(0) << " base " << static_cast<int>(page().theme_setting().custom.base);
  const auto saved = ::theme::read_theme_file(theme_file());
  EXPECT_EQ(saved.custom.base, records::ThemeBase::Dark);
  EXPECT_EQ(saved.custom.colors.size(), theme::kTokenCount);
  EXPECT_EQ(saved.custom.colors.at("accent"), "#db2777");
  EXPECT_TRUE(window->find_text("Put back the dark base's colors"));

  // Pointing at a row flashes its token; leaving puts the saved colours back.
  const auto before = *theme::get_or_build_current(h.app());
  act([](AppSettingsPage& p, auto& cx) { p.hover_token(0, true, cx); });
  EXPECT_NE(*theme::get_or_build_current(h.app()), before);
  act([](AppSettingsPage& p, auto& cx) { p.hover_token(0, false, cx); });
  EXPECT_EQ(*theme::get_or_build_current(h.app()), before);
  EXPECT_EQ(::theme::read_theme_file(theme_file()), saved);
}

// A colour typed into the open picker's hex form, over its old text, is stored and applied as a
// pick on the square is; a text that is no colour changes nothing and stays for the user to mend.
TEST_F(Settings, AColourTypedIntoThePickerIsStoredAndApplied) {
  {
    std::ofstream out(theme_file());
    out << R"({"mode": "custom", "custom": {"base": "dark", "colors": {}}, "accent": "vasdel"})";
  }
  open(AppSettingsSection::appearance_themes);
  ASSERT_TRUE(loaded());
  type_into(page().theme_filter_input(), "no such theme");
  ASSERT_TRUE(settle([&] { return window->find("theme-token-1-swatch").has_value(); }));
  ASSERT_TRUE(window->click("theme-token-1-swatch"));
  ASSERT_TRUE(settle([&] { return window->find("color-hex").has_value(); }));
  const auto& picker = page().color_pickers()[1];
  const auto field_text = [&] { return picker.read(h.app()).hex_input()->read(h.app()).text(); };
  const auto type_hex = [&](const char* text) {
    ASSERT_TRUE(window->click("color-hex"));
    window->key("ctrl-a");
    window->type(text);
    window->key("enter");
  };

  ASSERT_NO_FATAL_FAILURE(type_hex("#40204"));
  ASSERT_TRUE(settle([&] { return window->find("color-hex-error").has_value(); }));
  EXPECT_EQ(field_text(), "#40204");
  EXPECT_FALSE(page().theme_setting().custom.colors.contains("panel"));

  ASSERT_NO_FATAL_FAILURE(type_hex("#402040"));
  ASSERT_TRUE(settle([&] {
    const auto& colors = page().theme_setting().custom.colors;
    const auto panel = colors.find("panel");
    return panel != colors.end() && panel->second == "#402040";
  }));
  EXPECT_NE(read_text(theme_file()).find("\"panel\": \"#402040\""), std::string::npos) << read_text(theme_file());
  const auto panel = theme::hsla_to_rgba(theme::get_or_build_current(h.app())->panel());
  EXPECT_NEAR(panel.x, 0x40 / 255.0f, 0.01f);
  EXPECT_NEAR(panel.y, 0x20 / 255.0f, 0.01f);
  EXPECT_NEAR(panel.z, 0x40 / 255.0f, 0.01f);
  EXPECT_FALSE(window->find("color-hex-error"));
  EXPECT_EQ(field_text(), "#402040");
}

TEST_F(Settings, ReleasingThePageWhileATokenFlashesPutsTheThemeBack) {
  ASSERT_NO_FATAL_FAILURE(open_themes_turned_light());
  const auto saved = *theme::get_or_build_current(h.app());
  act([](AppSettingsPage& p, auto& cx) { p.hover_token(13, true, cx); });
  ASSERT_NE(*theme::get_or_build_current(h.app()), saved);
  heard.reset();
  view = {};
  h.app().close_window(window->handle());
  window.reset();
  h.run_until_idle();
  EXPECT_EQ(*theme::get_or_build_current(h.app()), saved);
}

TEST_F(Settings, LeavingTheSectionWhileATokenFlashesPutsTheThemeBack) {
  ASSERT_NO_FATAL_FAILURE(open_themes_turned_light());
  const auto saved = *theme::get_or_build_current(h.app());
  const auto file = read_text(theme_file());
  // Into another section, and back into the same one: either way the flash ends first.
  for (const auto section : {AppSettingsSection::general, AppSettingsSection::appearance_themes}) {
    act([](AppSettingsPage& p, auto& cx) { p.hover_token(13, true, cx); });
    ASSERT_NE(*theme::get_or_build_current(h.app()), saved);
    act([section](AppSettingsPage& p, auto& cx) { p.open_section(section, cx); });
    EXPECT_EQ(*theme::get_or_build_current(h.app()), saved) << static_cast<int>(section);
    EXPECT_FALSE(page().highlighted_color());
  }
  EXPECT_EQ(read_text(theme_file()), file) << "a flash is never written";
}

TEST_F(Settings, VersionSectionFollowsTheHostsStatus) {
  open(AppSettingsSection::updates);
  ASSERT_TRUE(loaded());
  // The first change is open until it is toggled; the others closed.
  ASSERT_TRUE(window->click("see-all-changes"));
  ASSERT_TRUE(settle([&] { return window->find("change-notes-1.5.0").has_value(); }));
  // The unfolded list starts at the toggle's left edge: only space above it.
  EXPECT_FLOAT_EQ(window->bounds("change-1.5.0")->origin.x, window->bounds("see-all-changes")->origin.x);
  EXPECT_FALSE(window->find("change-notes-1.4.1"));
  ASSERT_TRUE(window->click("change-1.4.1"));
  ASSERT_TRUE(settle([&] { return window->find("change-notes-1.4.1").has_value(); }));
  ASSERT_TRUE(window->click("change-1.5.0"));
  ASSERT_TRUE(settle([&] { return !window->find("change-notes-1.5.0"); }));
  shot("updates-changes");
  // A change's own link opens its page and leaves the change as it was.
  auto& opener = static_cast<ui::FakeOpener&>(*h.app().services().opener);
  ASSERT_TRUE(window->click("change-page-1.4.1"));
  ASSERT_TRUE(settle([&] { return !opener.calls().empty(); }));
  EXPECT_EQ(opener.calls().back().target, "https://example.com/releases/1.4.1");
  EXPECT_TRUE(window->find("change-notes-1.4.1"));
  EXPECT_EQ(page().opened_changes(), (std::set<std::string>{"1.4.1", "1.5.0"}));

  ASSERT_TRUE(window->click("check-updates"));
  EXPECT_TRUE(page().app_settings().updates.checking_updates);
  ASSERT_TRUE(settle([&] { return !page().app_settings().updates.checking_updates; }));
  EXPECT_EQ(h.requests_to("POST /api/updates/check"), 1u);
  for (const auto& r : h.host.seen_requests()) {
    if (r.target == "/api/updates/check") {
      EXPECT_EQ(r.body, "{}");
    }
  }

  // A source checkout updates by hand.
  h.host.set_records("updates", R"({"enabled": false, "current": "1.4.0", "installed": "1.4.0", "installMode": "checkout"})");
  open(AppSettingsSection::updates);
  ASSERT_TRUE(loaded());
  EXPECT_FALSE(window->find("check-updates"));
  EXPECT_TRUE(window->find_text("Source checkout \u00b7 update it with git"));
  EXPECT_TRUE(window->find_text("git pull"));
}

// A check the host answered shows its status and nothing more; one that failed keeps the status
// shown and says why under the button, since a failure shown as nothing would read as a check
// that found no newer release.
TEST_F(Settings, ACheckForUpdatesSaysWhyItFailed) {
  open(AppSettingsSection::updates);
  ASSERT_TRUE(loaded());
  EXPECT_FALSE(window->find("check-updates-note"));
  const auto checks = h.requests_to("POST /api/updates/check");
  ASSERT_TRUE(window->click("check-updates"));
  ASSERT_TRUE(settle([&] {
    return h.requests_to("POST /api/updates/check") > checks && !page().app_settings().updates.checking_updates;
  }));
  EXPECT_FALSE(page().app_settings().updates.check_note);
  EXPECT_FALSE(window->find("check-updates-note"));
  const auto shown = page().app_settings().updates.update_status;

  ASSERT_EQ(h.host.set_faults("POST /api/updates/check=status:503"), "");
  ASSERT_TRUE(window->click("check-updates"));
  const std::string failed = "Could not check for updates: the host ran into an error (Service unavailable).";
  ASSERT_TRUE(settle([&] { return window->find_text(failed).has_value(); }));
  EXPECT_EQ(page().app_settings().updates.update_status, shown);
  EXPECT_TRUE(window->find_text("vasdel 0.1.5-beta"));
  shot("updates-check-failed");
}

// Beside the version or, in a window too narrow for that, on a line of its own under it, the
// check button and what the check came to keep to the row's right edge.
TEST_F(Settings, TheCheckButtonKeepsToTheRightEdgeAtAnyWidth) {
  ASSERT_EQ(h.host.set_faults("POST /api/updates/check=status:503"), "");
  for (const float width : {1000.f, 480.f}) {
    SCOPED_TRACE(width);
    open(AppSettingsSection::updates, {width, 900});
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(window->click("check-updates"));
    ASSERT_TRUE(settle([&] { return window->find("check-updates-note").has_value() && !page().app_settings().updates.checking_updates; }));
    const auto row = window->bounds("version-row");
    const auto button = window->bounds("check-updates");
    const auto note = window->bounds("check-updates-note");
    const auto version = window->find_text("vasdel 0.1.5-beta");
    ASSERT_TRUE(row && button && note && version);
    EXPECT_GT(button->right(), row->right() - 1.f);
    EXPECT_GT(note->right(), row->right() - 1.f);
    EXPECT_LE(note->right(), row->right() + 0.5f);
    shot("updates-check-failed-" + std::to_string(int(width)));
  }
}

// In a narrow window every section stays inside the page's column: no text runs past its right edge.
TEST_F(Settings, ANarrowWindowKeepsEveryRowInsideThePage) {
  for (AppSettingsSection section : {AppSettingsSection::general, AppSettingsSection::agents, AppSettingsSection::optimization,
                                  AppSettingsSection::appearance, AppSettingsSection::updates}) {
    SCOPED_TRACE(std::string(views::id_of(section)));
    open(section, {520, 1400});
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(settle([&] { return page().app_settings().memory.has_value(); }));
    const auto scroll = window->bounds("app-settings-scroll");
    ASSERT_TRUE(scroll);
    for (const auto& e : window->all()) {
      if (e.culled || e.text.empty() || e.bounds.top() > scroll->bottom()) continue;
      EXPECT_LE(e.bounds.right(), scroll->right() + 0.5f) << e.text;
    }
    shot(std::string("narrow-") + std::string(views::id_of(section)));
  }
}

// Another section opens at its top, not where the last one was left.
TEST_F(Settings, AnotherSectionOpensAtItsTop) {
  open(AppSettingsSection::optimization, {900, 500});
  ASSERT_TRUE(loaded());
  const auto scroll = window->bounds("app-settings-scroll");
  ASSERT_TRUE(scroll);
  window->scroll_pixels(scroll->center(), {0, -4000});
  ASSERT_TRUE(settle([&] { return page_scroll_offset() < 0.0f; }));
  act([](AppSettingsPage& p, ui::Context<AppSettingsPage>& cx) { p.open_section(AppSettingsSection::general, cx); });
  window->draw();
  EXPECT_EQ(page_scroll_offset(), 0.0f);
  EXPECT_TRUE(settle([&] {
    const auto first = window->find_text("Interface mode");
    const auto box = window->bounds("app-settings-scroll");
    return first && box && !first->culled && first->bounds.top() >= box->top() && first->bounds.bottom() <= box->bottom();
  }));
}

// A setting picked in the settings search below the fold is scrolled into the page's middle.
TEST_F(Settings, ASearchedSettingIsScrolledToAndLit) {
  views::pages::settings::set_jump_target(h.app(), std::string("agent-caveman"));
  open(AppSettingsSection::optimization, {900, 600});
  ASSERT_TRUE(loaded());
  EXPECT_TRUE(settle([&] {
    const auto row = window->find_text("Caveman mode, output tokens");
    const auto scroll = window->bounds("app-settings-scroll");
    if (!row || !scroll || row->culled) return false;
    // In sight (it sits near the page's end, so it cannot always come to the middle).
    return row->bounds.top() > scroll->top() && row->bounds.bottom() < scroll->bottom();
  }));
  EXPECT_LT(page_scroll_offset(), 0.0f);
}

// A searched setting on a page drawn by a view of its own (the hosts), below the fold of a small
// window: its row is scrolled into sight, as on the pages drawn by the settings page itself.
TEST_F(Settings, ASearchedSettingOnTheHostsPageIsScrolledIntoSight) {
  auto registry = remote::registry::setup("vasdel-settings-jump-test", dir, std::nullopt);
  for (int i = 0; i < 3; ++i) {
    records::Host box;
    box.id = "h" + std::to_string(i);
    box.name = "Build box " + std::to_string(i);
    box.urls = {"http://10.1.1." + std::to_string(i + 7) + ":4780"};
    box.token = "sealed";
    ASSERT_TRUE(remote::registry::merge_paired_host(registry.hosts_file, box));
  }
  remote::registry::set_host_registry(registry);
  views::pages::settings::set_jump_target(h.app(), std::string("add-host"));
  open(AppSettingsSection::hosts, {760, 600});
  EXPECT_TRUE(settle([&] {
    const auto row = window->find("add-host");
    const auto scroll = window->bounds("app-settings-scroll");
    if (!row || !scroll || row->culled) return false;
    return row->bounds.top() > scroll->top() && row->bounds.bottom() < scroll->bottom();
  }));
  EXPECT_LT(page_scroll_offset(), 0.0f);
}

// The version row is titled by the version the host runs; a search for "Version" lights it.
TEST_F(Settings, ASearchForTheVersionLightsTheVersionRow) {
  views::pages::settings::set_jump_target(h.app(), std::string("check-updates"));
  open(AppSettingsSection::updates);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(settle([&] { return window->find_text("vasdel 0.1.5-beta").has_value(); }));
  const auto row = window->bounds("version-row");
  ASSERT_TRUE(row);
  const auto c = theme::get_or_build_current(h.app());
  const auto accent = theme::to_ui(c->accent());
  bool lit = false;
  for (const auto& op : window->window().scene().ops())
    if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->bounds == *row)
      lit = lit || (!q->background.is_transparent() && q->background.color.h == accent.h && q->background.color.s == accent.s);
  EXPECT_TRUE(lit);
}

}  // namespace


