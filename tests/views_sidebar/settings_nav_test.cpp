// The sidebar's settings mode: which page a settings id opens, the hits that can open, their
// texts and the keyboard highlight; and the mode itself over the fake host (groups, search,
// keys, folds kept in "sections.json", back to the app).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/detail/settings_nav_mode.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace settings_nav_test {

namespace {

using namespace std::chrono_literals;
using views::PageLocation;
using views::sidebar::Sidebar;
namespace pl = views::page_location;
namespace nav = views::sidebar::settings_nav;
using views::AppSettingsSection;

// Runs a table through for_settings_page, then checks the highlight, mode and key-movement helpers
// on plain values, so no window or host is needed. Ids match by exact case: "hosts" has a page
// while "Hosts" gives none.
TEST(SettingsNav, PagesOfSettingsIds) {
  struct Case {
    std::string id;
    // The workspace the settings link names, if it names one. "workspace" needs it and gives no
    // page without it; "appearance" and "runners" open the same app page whether or not it is
    // there.
    std::optional<std::string> target;
    std::optional<PageLocation> page;
  };
  const std::vector<Case> cases = {
      {"hosts", std::nullopt, PageLocation{pl::AppSettings{AppSettingsSection::hosts}}},
      {"appearance", "w1", PageLocation{pl::AppSettings{AppSettingsSection::appearance}}},
      {"import", std::nullopt, PageLocation{pl::AppSettings{AppSettingsSection::import}}},
      {"workspace", "w1", PageLocation{pl::Settings{"w1"}}},
      {"workspace", std::nullopt, std::nullopt},
      // The themes section has no id of its own here.
      {"appearance/themes", std::nullopt, std::nullopt},
      {"appearance/themes", "w1", PageLocation{pl::Settings{"w1"}}},
      {"general", std::nullopt, PageLocation{pl::AppSettings{AppSettingsSection::general}}},
      {"vasdel", std::nullopt, PageLocation{pl::AppSettings{AppSettingsSection::vasdel}}},
      {"shortcuts", std::nullopt, PageLocation{pl::AppSettings{AppSettingsSection::shortcuts}}},
      {"runners", "w1", PageLocation{pl::AppSettings{AppSettingsSection::runners}}},
      {"Hosts", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PageLocation::for_settings_page(c.id, c.target), c.page) << c.id;

  // The themes section lights the row of the appearance page. Other locations, like the workspace
  // settings below, come back unchanged, with their workspace id.
  EXPECT_EQ(nav::highlighted_location(PageLocation{pl::AppSettings{AppSettingsSection::appearance_themes}}),
            (PageLocation{pl::AppSettings{AppSettingsSection::appearance}}));
  EXPECT_EQ(nav::highlighted_location(PageLocation{pl::Settings{"w2"}}), (PageLocation{pl::Settings{"w2"}}));
  EXPECT_TRUE(nav::is_settings_mode(PageLocation{pl::Settings{"w2"}}));
  EXPECT_FALSE(nav::is_settings_mode(PageLocation{pl::Home{}}));
  // Having no location yet counts as outside the settings, so the usual regions show.
  EXPECT_FALSE(nav::is_settings_mode(std::nullopt));

  struct Move {
    std::size_t index, count;
    bool down;
    std::size_t expected;
  };
  // Movement wraps at both ends: up from 0 of 3 gives 2, and down from 2 of 3 gives 0. With a
  // count of 0 the index comes back as it was (4 stays 4), so an empty result list needs no
  // special step before a key is handled.
  for (const auto& m : std::vector<Move>{{0, 3, false, 2}, {2, 3, true, 0}, {1, 3, true, 2}, {4, 0, true, 4}})
    EXPECT_EQ(nav::move_highlight(m.index, m.count, m.down), m.expected) << m.index << "/" << m.count;
}

TEST(SettingsNav, OpenableHitsAndTheirTexts) {
  const auto& catalog = state::settings_nav::get_nav();
  const auto* workspace_page = catalog.find_page("workspace");
  const auto* hosts_page = catalog.find_page("hosts");
  // Both pages are dereferenced below for their labels, so the test stops here if the catalog has
  // lost either id.
  ASSERT_TRUE(workspace_page && hosts_page);
  // The hits below hold pointers to these groups, to the entry and to the catalog's pages, so all
  // of them have to outlive the hits and the filtered copy.
  const state::settings_nav::Group workspace_group{"workspace", "Workspace"};
  const state::settings_nav::Group host_group{"host", "General"};
  state::settings_nav::Entry entry;
  entry.id = "hosts.pairing";
  entry.label = "Pair a device";
  // A hit is a page, its group and an entry; a null entry means that the page itself was found,
  // not one setting on it.
  const std::vector<nav::SettingsHit> hits = {{workspace_page, &workspace_group, nullptr},
                                              {hosts_page, &host_group, &entry},
                                              {hosts_page, &host_group, nullptr}};
  // Without a workspace the workspace page cannot open; order is kept.
  const auto kept = nav::keep_openable_hits(hits, std::nullopt);
  ASSERT_EQ(kept.size(), 2u);
  // The workspace hit was first and is dropped, so the pairing entry moves to the front. Comparing
  // addresses shows that the kept hit still points at the caller's entry.
  EXPECT_EQ(kept[0].entry, &entry);
  EXPECT_EQ(nav::keep_openable_hits(hits, "w1").size(), 3u);

  // A page hit reads as the page's label over its group. For the workspace group the workspace's
  // own name replaces the group label, which comes back when there is no name.
  EXPECT_EQ(nav::hit_texts(hits[0], "Main"), (nav::HitTexts{workspace_page->label, "Main", "page:workspace"}));
  EXPECT_EQ(nav::hit_texts(hits[0], std::nullopt), (nav::HitTexts{workspace_page->label, "Workspace", "page:workspace"}));
  // A setting's second line is its group and page joined by the arrow. The host group keeps its
  // label "General" even though a workspace name is passed, and the key takes the entry's id after
  // "setting:".
  EXPECT_EQ(nav::hit_texts(hits[1], "Main"),
            (nav::HitTexts{"Pair a device", "General \u203a " + hosts_page->label, "setting:hosts.pairing"}));
}

// One workspace without spaces is enough here: its id is the target of the workspace page and its
// name titles the workspace group.
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 0}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": []}}
})";

// What the sidebar asked for, as its events said.
struct Heard {
  // Only these two kinds of event are kept, so others the sidebar emits while loading do not
  // disturb the exact counts the tests expect.
  void hear(const views::sidebar::SidebarEvent& e) {
    if (std::holds_alternative<views::sidebar::event::LeaveSettings>(e.event)) ++leaves;
    if (const auto* o = std::get_if<views::sidebar::event::OpenPage>(&e.event)) opened.push_back(o->location);
  }
  int leaves = 0;
  std::vector<PageLocation> opened;
};

// Each test calls open first, which gives it a sidebar with its own folds file and a fresh record
// of events. The steps after it go through the base fixture's click and shows, which work on the
// current window.
class SidebarSettingsMode : public views_test::SidebarTest {
 protected:
  void open(PageLocation shown) {
    // The host is filled before the sidebar is made, because the sidebar sends its first calls
    // while it is being built.
    EXPECT_TRUE(h.host.seed(kSeed));
    open_sidebar_made({280, 720}, [&](ui::Context<Sidebar>& cx) {
      Sidebar s(views::host_api(h.app()), std::string("w1"), false, cx);
      // Set while the sidebar is being made, so the one placed in the window already keeps its
      // folds in the test's folder.
      s.set_sections_path(folder / "sections.json");
      return s;
    });
    // Cleared for a test that opens a second sidebar: its counts then start from zero again.
    // Assigning keeps the same object, which the recorder's callback writes to through the
    // fixture.
    heard_events = {};
    heard.emplace(h.app(), view, [this](const views::sidebar::SidebarEvent& e) { heard_events.hear(e); });
    // The workspace list has to be in before the settings are shown, since the workspace group's
    // name comes from it.
    EXPECT_TRUE(h.run_until([&] { return !view.read(h.app()).workspaces().empty(); }));
    // The shown location alone decides whether the settings mode is on, so passing a page outside
    // the settings opens the usual sidebar instead.
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.set_shown_location(shown, cx); });
    w().draw();
  }
  const Heard& events() { return heard_events; }
  // The click gives the field the keyboard. Text already there is not removed, so a test empties
  // the field itself between two searches.
  void type(const std::string& text) {
    click("settings-search-input");
    w().type(text);
    ASSERT_TRUE(h.run_until_step_drawn(w()));
  }
  // Hides the base fixture's function of the same name. The first picture is taken in the theme in
  // force, the second after switching to light.
  void save_both(const std::string& name) {
    w().draw();
    (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-" + name + "-dark.png");
    h.show_theme(w(), records::ThemeMode::Kind::Light);
    (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-" + name + "-light.png");
    // Puts the default theme setting back, so the steps after the pictures do not run on in the
    // light theme.
    theme::install_setting(h.app(), theme::ThemeSetting{}, false);
    w().window().refresh();
  }

  // Declared before the recorder, so it is destroyed after it: the recorder's callback writes here
  // for as long as it lives.
  Heard heard_events;
  std::optional<test_support::EventRecorder<views::sidebar::SidebarEvent>> heard;
};

TEST_F(SidebarSettingsMode, GroupsWithTheShownPageHighlighted) {
  open(PageLocation{pl::AppSettings{AppSettingsSection::appearance_themes}});
  ASSERT_TRUE(shows("settings-back"));
  EXPECT_FALSE(shows("sidebar-tabs"));  // the usual regions give way
  for (const char* id : {"settings-group-host", "settings-group-agents", "settings-group-computer",
                         "settings-group-workspace", "settings-appearance", "settings-hosts"})
    EXPECT_TRUE(shows(id)) << id;
  EXPECT_TRUE(shows_text("Main"));  // the workspace group takes the workspace's name
  EXPECT_FALSE(shows("settings-skills"));  // not a desktop page
  // The themes section lights its appearance page.
  const auto lit = w().find("settings-appearance");
  const auto plain = w().find("settings-hosts");
  ASSERT_TRUE(lit && plain);
  // Samples the same spot in both rows, 4 in from the left edge at mid height. Comparing the rows
  // with each other shows the highlight without tying the test to a colour of the theme.
  EXPECT_NE(w().pixels().at(int(lit->bounds.left() + 4), int(lit->bounds.center().y)),
            w().pixels().at(int(plain->bounds.left() + 4), int(plain->bounds.center().y)));
  save_both("settings-nav");

  click("settings-hosts");
  ASSERT_EQ(events().opened.size(), 1u);
  EXPECT_EQ(events().opened[0], (PageLocation{pl::AppSettings{AppSettingsSection::hosts}}));
  click("settings-workspace");
  // The workspace row opens the settings of the workspace the sidebar was made for, here "w1".
  EXPECT_EQ(events().opened.back(), (PageLocation{pl::Settings{"w1"}}));

  click("settings-back");
  EXPECT_EQ(events().leaves, 1);
  // Back only emits an event; choosing where to go is left to whoever listens. The test plays that
  // part by setting Home, and only then are the usual tabs expected.
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.set_shown_location(PageLocation{pl::Home{}}, cx); });
  EXPECT_TRUE(shows("sidebar-tabs"));
}

TEST_F(SidebarSettingsMode, SearchFiltersAndKeysMoveAndOpen) {
  open(PageLocation{pl::AppSettings{AppSettingsSection::general}});
  type("zzqx");
  ASSERT_TRUE(shows_text("No setting matches \u201czzqx\u201d."));
  // One backspace for each of the four letters; with the field empty the groups come back.
  for (int i = 0; i < 4; ++i) w().key("backspace");
  EXPECT_TRUE(shows("settings-group-host"));
  // Blanks around the word filter like the word alone.
  type("  hosts ");
  // A result's element id is "settings-found-" followed by the hit's key, as in "page:hosts".
  ASSERT_TRUE(shows("settings-found-page:hosts"));
  EXPECT_FALSE(shows("settings-group-host"));
  save_both("settings-search");
  std::vector<std::string> found;
  for (const auto& e : w().all())
    if (e.id.starts_with("settings-found-")) found.push_back(e.id);
  ASSERT_FALSE(found.empty());
  // Down then up comes back to the first hit; up from the first wraps to the last.
  w().key("down");
  w().key("up");
  w().key("up");
  w().key("enter");
  // Enter opens one page, through the same event as a click. Only the count is checked, since
  // which hit comes last depends on the catalog.
  ASSERT_EQ(events().opened.size(), 1u);
  // Escape empties the field first, then leaves the settings.
  w().key("escape");
  EXPECT_TRUE(shows("settings-group-host"));
  EXPECT_EQ(events().leaves, 0);
  w().key("escape");
  // Nobody answers the leave event here, so the settings stay shown and the field can be typed in
  // again below.
  EXPECT_EQ(events().leaves, 1);
  // Blanks alone filter nothing: Escape leaves at once.
  type("  ");
  w().key("escape");
  EXPECT_EQ(events().leaves, 2);
}

TEST_F(SidebarSettingsMode, GroupFoldsOutliveTheSidebar) {
  open(PageLocation{pl::AppSettings{AppSettingsSection::general}});
  ASSERT_TRUE(shows("settings-agents"));
  click("settings-group-agents");
  EXPECT_FALSE(shows("settings-agents"));
  EXPECT_TRUE(std::filesystem::exists(folder / "sections.json"));
  // A new sidebar reads the same file.
  window.reset();
  // Window and root are let go so that open can build new ones; the folder belongs to the fixture
  // and keeps the file in between.
  root.reset();
  open(PageLocation{pl::AppSettings{AppSettingsSection::general}});
  EXPECT_FALSE(shows("settings-agents"));
  // The same click unfolds the group, so the header toggles from the state read back from the
  // file.
  click("settings-group-agents");
  EXPECT_TRUE(shows("settings-agents"));
}

}  // namespace

namespace {

TEST_F(SidebarSettingsMode, TheFooterButtonEntersTheMode) {
  open(PageLocation{pl::Home{}});
  ASSERT_TRUE(shows("app-settings"));
  click("app-settings");
  ASSERT_EQ(events().opened.size(), 1u);
  EXPECT_EQ(events().opened[0], (PageLocation{pl::AppSettings{AppSettingsSection::general}}));
  // No location is set by the test after the click: the sidebar enters the mode by itself as well
  // as emitting the event.
  EXPECT_TRUE(shows("settings-back"));
}

}  // namespace

}  // namespace settings_nav_test
