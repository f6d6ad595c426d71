/*
 * Pins the contents of the embedded catalogs and the rules for reading their records, then tests
 * the two users of saved state: key overrides and the check of a saved page. The catalog counts
 * are exact, so adding or removing an entry means changing the number here. The key tests pass one
 * KeyState through load, save and the building of bindings; loading must come first, since it ties
 * the state to its file. The page tests feed keep_if_still_there with what is known of tabs, space
 * and item, and expect the page back whole, cut down or not at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "state/keymap/commands.hpp"
#include "state/embedded.hpp"
#include "state/icon_catalog.hpp"
#include "views/root/navigation/saved_page_check.hpp"
#include "state/settings_nav.hpp"
#include "state/theme/theme_file.hpp"
#include "state_test_support.hpp"
#include "theme/colors.hpp"

namespace {

TEST(Catalogs, EveryEmbeddedCatalogReads) {
  const auto& icons = state::icon_catalog::get_catalog();
  EXPECT_EQ(icons.glyphs.size(), 47u);
  EXPECT_EQ(icons.colors.size(), 11u);
  EXPECT_EQ(icons.emoji.size(), 112u);
  EXPECT_EQ(icons.glyphs.front().id, "box");
  EXPECT_EQ(icons.glyphs.back().id, "palette");
  EXPECT_EQ(icons.emoji.front().emoji, "\U0001F680");
  EXPECT_EQ(icons.emoji.back().emoji, "\U0001F44B");
  ASSERT_TRUE(icons.find_glyph("zap"));
  EXPECT_EQ(icons.find_glyph("zap")->label, "Bolt");
  EXPECT_EQ(icons.find_glyph("zap")->paths, std::vector<std::string>{"M13 2 3 14h9l-1 8 10-12h-9l1-8z"});
  // Lookup goes by the exact id: "Zap" differs in case, and "bolt" is close to the label of "zap",
  // not an id.
  EXPECT_FALSE(icons.find_glyph("Zap") || icons.find_glyph("bolt"));
  // The emoji is stored with its variation selector U+FE0F, and the bare U+2699 does not match it.
  EXPECT_TRUE(icons.find_emoji("\u2699\uFE0F"));
  EXPECT_FALSE(icons.find_emoji("\u2699"));
  EXPECT_EQ(state::icon_catalog::glyph_svg(*icons.find_glyph("terminal")),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 "
            "24\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" stroke-linecap=\"round\" "
            "stroke-linejoin=\"round\"><path d=\"m4 17 6-6-6-6\"/><path d=\"M12 19h8\"/></svg>");

  const auto& nav = state::settings_nav::get_nav();
  EXPECT_EQ(nav.groups.size(), 4u);
  EXPECT_EQ(nav.pages.size(), 18u);
  EXPECT_EQ(nav.settings.size(), 39u);
  std::size_t desktop_pages = 0, desktop_settings = 0, targets = 0;
  // offered_to gives a bool, which adds 0 or 1 to the count.
  for (const auto& p : nav.pages) desktop_pages += p.offered_to("desktop");
  for (const auto& s : nav.settings) {
    desktop_settings += s.offered_to("desktop");
    targets += s.target.has_value();
  }
  EXPECT_EQ(desktop_pages, 14u);
  EXPECT_EQ(desktop_settings, 34u);
  EXPECT_EQ(targets, 5u);
  std::vector<std::string> host;
  for (const auto& g : state::settings_nav::group_pages_for_client(nav, "desktop")) {
    if (g.group->id != "host") continue;
    for (const auto* p : g.pages) host.push_back(p->label);
  }
  EXPECT_EQ(host, (std::vector<std::string>{"Basics", "Updates", "Hosts", "Runners", "Import"}));
  EXPECT_EQ(nav.groups.front().id, "host");

  const auto& gallery = ::theme::gallery_file();
  ASSERT_EQ(gallery.themes.size(), 106u);
  // A set holds each id once, so a size of 106 for 106 themes shows that no id repeats.
  std::set<std::string> ids;
  for (const auto& t : gallery.themes) {
    ids.insert(t.id);
    EXPECT_EQ(t.colors.size(), 14u) << t.id;
    EXPECT_EQ(t.extras.size(), 10u) << t.id;
    EXPECT_EQ(t.terminal.ansi.size(), 16u) << t.id;
    // These five words must stay free: a gallery theme may not take one as its id.
    for (auto fixed : {"dark", "light", "system", "custom", "default"}) EXPECT_NE(t.id, fixed);
  }
  EXPECT_EQ(ids.size(), 106u);
  EXPECT_EQ(gallery.themes.front().id, "andromeda");
  EXPECT_EQ(gallery.themes.front().colors.at("accent"), "#00e8c6");
  ASSERT_EQ(gallery.sections.size(), 2u);
  EXPECT_EQ(state::theme::themes_in(gallery.sections[0], gallery.sections[0].groups[0]).size(), 45u);
  EXPECT_EQ(state::theme::themes_in(gallery.sections[1], gallery.sections[1].groups[1]).size(), 21u);

  const auto commands = state::vasdel_command::read_registry();
  ASSERT_EQ(commands.size(), 21u);
  // All 21 commands pass the desktop filter, so it drops none of them.
  EXPECT_EQ(state::vasdel_command::keep_desktop_commands(commands).size(), 21u);
  EXPECT_FALSE(commands.front().palette);
  // The registry keeps keys as they were written, "mod" included; the normal form with "ctrl"
  // appears in the effective bindings.
  EXPECT_EQ(commands.front().keys, (std::vector<std::string>{"mod+k", "ctrl+shift+k"}));
  EXPECT_TRUE(commands[1].palette);
  // The exact size is pinned too, so an edit that alters the registry's length has to be followed
  // here.
  EXPECT_EQ(state::embedded::command_registry().size(), 3851u);
}

// WCAG contrast of two colours written "#rrggbb"; 0 when either is not a colour.
double contrast(const std::string& a, const std::string& b) {
  const auto la = theme::parse_hex_color(a), lb = theme::parse_hex_color(b);
  // A real ratio is at least 1, so 0 makes an unreadable colour fail the 4.5 checks below.
  if (!la || !lb) return 0;
  const auto luminance = [](theme::Rgb rgb) {
    double sum = 0;
    // Each shift brings one channel of 0xrrggbb down to the low byte: 16 red, 8 green, 0 blue. The
    // weights add up to 1, so white has luminance 1 and black 0.
    constexpr std::pair<int, double> channels[] = {{16, 0.2126}, {8, 0.7152}, {0, 0.0722}};
    for (const auto& [shift, weight] : channels) {
      const double v = ((rgb >> shift) & 0xff) / 255.0;
      // Undoes the sRGB curve before weighting: dark values are on its straight part, the rest on
      // the power part. For 0x80, v is about 0.502 and the linear value about 0.216.
      sum += weight * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  // The lighter colour goes on top whichever argument it was, so the order of a and b does not
  // matter. White on black gives 1.05 / 0.05 = 21, and the 0.05 keeps black from dividing by zero.
  const double x = luminance(*la), y = luminance(*lb);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A gallery theme's palette is typed in by hand: the window's text and the text on its accent
// must stay readable in every one of them.
TEST(Catalogs, EveryGalleryThemeReadsOnItsWindowAndAccent) {
  for (const auto& t : ::theme::gallery_file().themes) {
    SCOPED_TRACE(t.id);
    // 4.5 is the WCAG AA minimum for text of normal size. A theme without one of these keys makes
    // at() throw, which fails the test as well.
    EXPECT_GE(contrast(t.colors.at("fg"), t.colors.at("app")), 4.5);
    EXPECT_GE(contrast(t.extras.at("--color-on-accent"), t.colors.at("accent")), 4.5);
  }
}

TEST(Catalogs, RecordRulesOfTheCatalogs) {
  using state::icon_catalog::CatalogGlyph;
  // A glyph has to be an object; its values listed in an array are refused.
  EXPECT_FALSE(json::read<CatalogGlyph>(R"(["a", "A"])"));
  EXPECT_EQ(json::read<CatalogGlyph>(R"({"id": "a", "paths": []})").error().message,
            "missing field `label`");
  // An unknown field such as "version" is passed over, while a missing label above is an error.
  EXPECT_TRUE(json::read<CatalogGlyph>(R"({"id": "a", "label": "A", "paths": [], "version": 2})"));

  using state::settings_nav::Entry;
  using state::settings_nav::Page;
  // "planet" is not a known scope and fails the whole page; the same record with "computer" reads.
  EXPECT_FALSE(json::read<Page>(R"({"id": "p", "group": "g", "label": "l", "icon": "i",
      "scope": "planet", "description": "d", "keywords": "", "clients": []})"));
  EXPECT_TRUE(json::read<Page>(R"({"id": "p", "group": "g", "label": "l", "icon": "i",
      "scope": "computer", "description": "d", "keywords": "", "clients": []})"));
  // The description is required: this is the accepted page without it.
  EXPECT_FALSE(json::read<Page>(R"({"id": "p", "group": "g", "label": "l", "icon": "i",
      "scope": "computer", "keywords": "", "clients": []})"));
  // A null target is accepted and reads as no target.
  auto entry = json::read<Entry>(R"({"id": "e", "page": "p", "section": "s", "label": "l",
      "target": null, "keywords": "", "clients": []})");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->target, std::nullopt);

  auto spec = json::read<state::CommandSpec>(R"({"id": "x", "title": "X", "group": "G", "icon": "i"})");
  ASSERT_FALSE(spec);
  EXPECT_EQ(spec.error().message, "missing field `context`");
  spec = json::read<state::CommandSpec>(R"({"id": "x", "title": "X", "group": "G", "icon": "i", "context": "global"})");
  ASSERT_TRUE(spec);
  // Keys, clients and palette may be left out: the lists are then empty and the palette flag is
  // true, so a command has to opt out of the palette.
  EXPECT_TRUE(spec->keys.empty() && spec->clients.empty() && spec->palette);
}

TEST(KeyOverrides, LoadFilterSave) {
  state_test::TempDir dir;
  const auto path = dir / "a.keys.json";
  state::keymap::KeyState keys;
  // Before start-up loads them, saving drops the map.
  ASSERT_TRUE(state::keymap::save_overrides(keys, {{"nav.home", {}}}));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(state::keymap::current_overrides(keys).empty());

  // Unknown ids and texts that do not parse are dropped; the rest are kept in their normal form.
  state_test::put(path, R"({"overrides": {"space.new": ["ctrl+alt+s"], "nav.home": [],
      "no.such": ["x"], "settings.open": ["mod+k", "a b c"], "nav.home": ["g  x"]}})");
  // Loading also gives the state its path, which the later saves write to.
  state::keymap::load_key_overrides(keys, path);
  const auto overrides = state::keymap::current_overrides(keys);
  // Of the five entries in the file, "no.such" is dropped and the second "nav.home" replaces the
  // first, which leaves three.
  EXPECT_EQ(overrides.size(), 3u);
  EXPECT_EQ(overrides.at("nav.home"), std::vector<std::string>{"g x"});
  // One bad text does not cost the entry its others: "a b c" goes and "mod+k" stays as "ctrl+k".
  EXPECT_EQ(overrides.at("settings.open"), std::vector<std::string>{"ctrl+k"});

  const auto bindings = state::keymap::build_effective_bindings(keys);
  // There is one binding for each of the 21 registry commands, overridden or not.
  EXPECT_EQ(bindings.size(), 21u);
  EXPECT_EQ(bindings.at("space.new").keys, std::vector<std::string>{"ctrl+alt+s"});
  EXPECT_EQ(bindings.at("help.shortcuts").keys, std::vector<std::string>{"?"});
  EXPECT_EQ(bindings.at("help.shortcuts").context, "global");
  // The defaults in their normal form, "mod" read as Ctrl.
  EXPECT_EQ(bindings.at("app.palette").keys, (std::vector<std::string>{"ctrl+k", "ctrl+shift+k"}));
  EXPECT_EQ(bindings.at("view.zoom-in").keys, (std::vector<std::string>{"ctrl+=", "ctrl++"}));
  // A command with no keys still has an entry, so at() finds it and the list is empty.
  EXPECT_TRUE(bindings.at("terminal.new").keys.empty());

  // A save replaces the whole map: nothing of the loaded overrides is left in the file. Ids are
  // written in sorted order, and an empty list is kept as [].
  ASSERT_TRUE(state::keymap::save_overrides(keys, {{"z.last", {}}, {"a.first", {"g s"}}}));
  EXPECT_EQ(state_test::get(path),
            "{\n  \"overrides\": {\n    \"a.first\": [\n      \"g s\"\n    ],\n    \"z.last\": []\n  }\n}");
  // Saving no overrides writes an empty map and leaves the file in place.
  ASSERT_TRUE(state::keymap::save_overrides(keys, {}));
  EXPECT_EQ(state_test::get(path), "{\n  \"overrides\": {}\n}");
}

TEST(KeyOverrides, AFailedSaveSaysSoAndKeepsTheChangeInMemory) {
  state_test::TempDir dir;
  // The file's folder cannot be made: its parent is a file.
  state_test::put(dir / "blocker", "x");
  const auto path = dir / "blocker" / "a.keys.json";
  state::keymap::KeyState keys;
  // Nothing can be read at this path, yet the state counts as loaded, so the save below does try
  // to write.
  state::keymap::load_key_overrides(keys, path);
  const auto saved = state::keymap::save_overrides(keys, {{"nav.home", {"g x"}}});
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message().find("a.keys.json"), std::string::npos) << saved.error().message();
  // The change is made in memory even though the write failed, and the effective bindings follow
  // it.
  EXPECT_EQ(state::keymap::current_overrides(keys).at("nav.home"), std::vector<std::string>{"g x"});
  EXPECT_EQ(state::keymap::build_effective_bindings(keys).at("nav.home").keys, std::vector<std::string>{"g x"});
}

TEST(SavedPageCheck, KeepsWhatIsStillThere) {
  using records::SavedPage;
  using state::saved_page_check::Presence;
  using state::saved_page_check::SavedPageCheck;
  const SavedPage issue = SavedPage::Issue{"i"};
  // For an issue the third value decides: gone drops the page though the space is present. Below,
  // unknown is enough to keep it, and a gone space does not matter.
  EXPECT_FALSE(SavedPage::keep_if_still_there(issue, {std::nullopt, Presence::present, Presence::gone}));
  EXPECT_TRUE(SavedPage::keep_if_still_there(issue, {std::nullopt, Presence::gone, Presence::unknown}));
  const SavedPage pr = SavedPage::PullRequest{"s", 3};
  // A pull request goes with its space, whatever the third value says.
  EXPECT_FALSE(SavedPage::keep_if_still_there(pr, {std::nullopt, Presence::gone, Presence::present}));
  for (SavedPage page : {SavedPage(SavedPage::Home{}), SavedPage(SavedPage::Graph{}),
                         SavedPage(SavedPage::Canvas{}), SavedPage(SavedPage::Settings{"w"})}) {
    // These pages depend on neither value and come back unchanged when both are gone.
    EXPECT_EQ(SavedPage::keep_if_still_there(page, {std::nullopt, Presence::gone, Presence::gone}), page);
  }

  const SavedPage space = SavedPage::Space{"s", "T", "P"};
  using Tabs = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // Tab "T" exists but lists only pane "Q", so the page keeps its tab and loses pane "P".
  SavedPageCheck check{Tabs{{"T", {"Q"}}}, Presence::present, Presence::unknown};
  EXPECT_EQ(SavedPage::keep_if_still_there(space, check), SavedPage(SavedPage::Space{"s", "T", std::nullopt}));
  check.tabs = Tabs{{"T", {"P"}}};
  EXPECT_EQ(SavedPage::keep_if_still_there(space, check), space);
  // Without tab "T" the pane goes too, although another tab has a pane "P".
  check.tabs = Tabs{{"U", {"P"}}};
  EXPECT_EQ(SavedPage::keep_if_still_there(space, check),
            SavedPage(SavedPage::Space{"s", std::nullopt, std::nullopt}));
  // No tab list means the tabs are not known, which is different from a list that lacks the tab:
  // the page stays whole.
  check.tabs.reset();
  EXPECT_EQ(SavedPage::keep_if_still_there(space, check), space);
  // A gone space drops the page altogether instead of cutting it down.
  check.space = Presence::gone;
  EXPECT_FALSE(SavedPage::keep_if_still_there(space, check));
}

// Whether a tab still shows the page it kept a state for: the kind and its target decide, a space
// page's tab and pane each counting.
TEST(SavedPageCheck, TwoLocationsAreTheSamePageWhenKindAndTargetAgree) {
  using records::SavedPage;
  struct Case {
    const char* name;
    SavedPage a, b;
    bool same;
  };
  const Case cases[] = {
      {"kinds without data", SavedPage::Home{}, SavedPage::Home{}, true},
      {"different kinds", SavedPage::Home{}, SavedPage::Graph{}, false},
      {"an issue and a document of one id", SavedPage::Issue{"x"}, SavedPage::Document{"x"}, false},
      {"the same issue", SavedPage::Issue{"x"}, SavedPage::Issue{"x"}, true},
      {"another issue", SavedPage::Issue{"x"}, SavedPage::Issue{"y"}, false},
      {"a space with and without a tab", SavedPage::Space{"s", "t", std::nullopt},
       SavedPage::Space{"s", std::nullopt, std::nullopt}, false},
      {"a space in the same tab and pane", SavedPage::Space{"s", "t", "p"}, SavedPage::Space{"s", "t", "p"}, true},
      {"a space in another pane", SavedPage::Space{"s", "t", "p"}, SavedPage::Space{"s", "t", "q"}, false},
      {"one pull request number in two spaces", SavedPage::PullRequest{"s", 3}, SavedPage::PullRequest{"r", 3},
       false},
      {"the same pull request", SavedPage::PullRequest{"s", 3}, SavedPage::PullRequest{"s", 3}, true},
  };
  for (const auto& c : cases) {
    // Both orders are compared, so the answer may not depend on which page comes first.
    EXPECT_EQ(SavedPage::equals(c.a, c.b), c.same) << c.name;
    EXPECT_EQ(SavedPage::equals(c.b, c.a), c.same) << c.name;
  }
}

TEST(SavedPageCheck, IssueStatusWords) {
  using records::IssueStatus;
  EXPECT_EQ(records::IssueStatus::parse_word("in_review"), IssueStatus::InReview);
  EXPECT_EQ(records::IssueStatus::parse_word("canceled"), IssueStatus::Canceled);
  // Words match exactly: capitals, a hyphen for the underscore, a leading blank or an empty text
  // give no status.
  for (const char* bad : {"In review", "in-review", "", " todo"}) {
    EXPECT_EQ(records::IssueStatus::parse_word(bad), std::nullopt) << bad;
  }
}

}  // namespace
