// The command palette view: typing ranks, keys move and choose, the query comes back after a
// quick reopen, and the root view opens it from its command and runs what it chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "state/keymap/commands.hpp"
#include "state/page_prefs.hpp"
#include "state/palette_ranking.hpp"
#include "theme/kit.hpp"
#include "ui/kit/keys.hpp"
#include "theme/theme.hpp"
#include "view_harness.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/palette/palette.hpp"

namespace palette_test {

namespace {

using namespace std::chrono_literals;
using views::palette::Palette;
using views::palette::PaletteEvent;

constexpr std::int64_t kNow = 1'800'000'000'000;

views::palette::PaletteInputs sample_inputs() {
  views::palette::PaletteInputs in;
  in.command_for_id = &views::VasdelApp::command_for_id;
  records::SpaceSummary web;
  web.id = "web";
  web.name = "web";
  web.path = "/src/web";
  web.git = records::GitInfo{};
  web.git->branch = "main";
  records::SpaceSummary api = web;
  api.id = "api";
  api.name = "api-server";
  api.path = "/src/api";
  api.git->branch = "feature/login";
  api.kind = records::SpaceKind::Worktree;
  in.spaces = {web, api};
  in.shown_space_ids = {"web", "api"};
  records::ConversationSummary fix;
  fix.id = "c1";
  fix.space_id = "web";
  fix.title = "Fix the login redirect";
  fix.terminal_open = true;
  fix.activity = records::AgentActivity::Working;
  fix.last_action = "Reading src/auth/session.ts";
  fix.last_activity_at = kNow - 120'000;
  records::ConversationSummary old = fix;
  old.id = "c2";
  old.title = "Bump dependencies";
  old.terminal_open = false;
  old.activity = records::AgentActivity::Idle;
  old.last_activity_at = kNow - 3 * 86'400'000;
  in.conversations = {fix, old};
  records::IssueEntry issue;
  issue.id = "i1";
  issue.identifier = "WEB-12";
  issue.title = "Login fails on Safari";
  issue.status = records::IssueStatus::InProgress;
  issue.updated_at = kNow - 60'000;
  in.issues = {issue};
  in.documents = {{"d1", "Release plan", "Planning", kNow - 7'000}};
  in.now = kNow;
  return in;
}

// The sample with thirty more running conversations, more than the box holds.
views::palette::PaletteInputs inputs_with_many_running() {
  auto inputs = sample_inputs();
  const records::ConversationSummary base = inputs.conversations[0];
  for (int i = 0; i < 30; ++i) {
    records::ConversationSummary c = base;
    c.id = "many" + std::to_string(i);
    c.title = "Running task " + std::to_string(i);
    inputs.conversations.push_back(c);
  }
  return inputs;
}

// A window that shows a palette over its content and keeps what it emits.
struct PaletteHost {
  std::optional<ui::View<Palette>> palette;
  std::vector<PaletteEvent> events;
  ui::Subscription sub;

  void open(views::palette::PaletteInputs inputs, bool new_tab, ui::Window& w, ui::Context<PaletteHost>& cx) {
    sub.reset();
    palette.reset();
    auto v = cx.new_view<Palette>([&](ui::Context<Palette>& pcx) { return Palette(std::move(inputs), new_tab, w, pcx); });
    sub = cx.subscribe<PaletteEvent>(v, [](PaletteHost& h, ui::View<Palette>&, const PaletteEvent& ev, ui::Context<PaletteHost>&) {
      h.events.push_back(ev);
    });
    palette = v;
    cx.notify();
  }
  ui::AnyElement render(ui::Window&, ui::Context<PaletteHost>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    auto root = ui::div().id("host").relative().size_full().bg(theme::to_ui(colors->panel()));
    if (palette) root = std::move(root).child(ui::AnyView(*palette));
    return root;
  }
};

struct Fixture {
  views_test::ViewHarness h;
  ui::View<PaletteHost> host;
  ui::harness::TestWindow window;

  Fixture() : window(make()) {
    ui::kit::init(h.app());  // the text input's key bindings
    views::palette::forget_query();
  }
  ui::harness::TestWindow make() {
    auto [w, v] = h.open<PaletteHost>([](auto&) { return PaletteHost{}; }, ui::Size{900, 640});
    host = v;
    return w;
  }
  void open(bool new_tab = false, views::palette::PaletteInputs inputs = sample_inputs()) {
    (void)h.app().update_window(window.handle(), [&](ui::Window& w, ui::App& a) {
      a.update_in(host, &w, [&](PaletteHost& ph, ui::Context<PaletteHost>& cx) { ph.open(std::move(inputs), new_tab, w, cx); });
    });
    settle();
  }
  void close() {
    h.app().update(host, [](PaletteHost& ph, ui::Context<PaletteHost>& cx) {
      ph.sub.reset();
      ph.palette.reset();
      cx.notify();
    });
    settle();
  }
  const Palette& palette() { return host.read(h.app()).palette->read(h.app()); }
  const std::vector<PaletteEvent>& events() { return host.read(h.app()).events; }
  std::string row_title(std::size_t i) {
    const auto& p = palette();
    return p.entries()[p.rows()[i].index].key.title;
  }
  // Whether the palette has taken the last input: it is gone, or its query is its field's text.
  bool caught_up() {
    const auto& shown = host.read(h.app()).palette;
    if (!shown) return true;
    const Palette& p = shown->read(h.app());
    return p.query() == p.input().read(h.app()).text();
  }
  // Runs what the last input posted until the palette has taken it, then draws the window.
  void settle() { EXPECT_TRUE(h.run_until_drawn(window, [&] { return caught_up(); })); }
  void type(std::string_view text) {
    window.type(text);
    settle();
  }
};

TEST(Palette, OpensWithSectionsAndRanksAsTheUserTypes) {
  Fixture f;
  f.open();
  ASSERT_TRUE(f.window.find("palette"));
  EXPECT_TRUE(f.window.find_text(Palette::kPrefixLine));
  EXPECT_TRUE(f.window.find_text("This workspace"));
  // The running conversation leads, under its section, with its last action and location.
  EXPECT_EQ(f.row_title(0), "Fix the login redirect");
  EXPECT_TRUE(f.window.find("palette-section-Running"));
  EXPECT_TRUE(f.window.find("palette-section-Actions"));
  EXPECT_TRUE(f.window.find_text("Reading src/auth/session.ts"));
  EXPECT_TRUE(f.window.find_text("web \u00b7 main \u00b7 2m"));
  // The stopped conversation is not in the opening list.
  EXPECT_FALSE(f.window.find_text("Bump dependencies"));
  const auto box = *f.window.bounds("palette");
  EXPECT_LE(box.size.width, 640.5f);
  EXPECT_NEAR(box.top(), 640 * 0.14f, 1.0f);
  EXPECT_NEAR(f.window.bounds("command-0")->size.height, 36, 0.5f);
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-palette-dark.png");

  f.type("web-12");
  EXPECT_EQ(f.palette().query(), "web-12");
  EXPECT_EQ(f.row_title(0), "WEB-12 Login fails on Safari");
  EXPECT_FALSE(f.window.find("palette-section-Actions"));  // a query shows no headers

  // A prefix narrows to its kind.
  for (int i = 0; i < 6; ++i) f.window.key("backspace");
  f.settle();
  f.type("@bump");
  ASSERT_EQ(f.palette().rows().size(), 1u) << f.palette().query();
  EXPECT_TRUE(f.window.find_text("Stopped"));
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-palette-query-dark.png");

  for (int i = 0; i < 5; ++i) f.window.key("backspace");
  f.settle();
  f.type("zzzzqqq");
  EXPECT_TRUE(f.window.find_text("No results"));
  EXPECT_TRUE(f.palette().rows().empty());
  EXPECT_TRUE(f.window.key("enter"));  // nothing to run
  f.settle();
  EXPECT_TRUE(f.events().empty());

  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(f.h.app(), light, false);
  for (int i = 0; i < 7; ++i) f.window.key("backspace");
  f.settle();
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-palette-light.png");
}

// A list that could not be loaded is never answered "No results": the queries it could have
// answered say it could not be loaded, beside what the other lists matched.
TEST(Palette, AListThatFailedToLoadIsSaidNotAnsweredEmpty) {
  Fixture f;
  auto inputs = sample_inputs();
  inputs.unavailable.emplace_back(views::palette::EntryKind::Conversation,
                                  "Could not load conversations: the host's answer could not be read.");
  f.open(false, std::move(inputs));
  // The issues' own fetch, which fails after the palette opened.
  const std::string issues_failed = "Could not load issues: the host ran into an error (Internal server error).";
  f.h.app().update(*f.host.read(f.h.app()).palette, [&](Palette& p, ui::Context<Palette>& cx) {
    p.mark_unavailable(views::palette::EntryKind::Issue, issues_failed, cx);
  });
  const std::string conversations_failed = "Could not load conversations: the host's answer could not be read.";
  struct Case {
    std::string query;
    std::vector<std::string> said;
    bool rows;
  };
  const std::vector<Case> cases = {
      {"#", {issues_failed}, true},  // the issues that did come are still listed
      {"#zzzzqqq", {issues_failed}, false},
      {"@zzzzqqq", {conversations_failed}, false},
      {">zzzzqqq", {}, false},
      {"zzzzqqq", {conversations_failed, issues_failed}, false},
      {"web-12", {conversations_failed, issues_failed}, true},
  };
  for (const auto& c : cases) {
    f.type(c.query);
    EXPECT_EQ(f.palette().unavailable_notes(), c.said) << c.query;
    for (const auto& sentence : c.said) EXPECT_TRUE(f.window.find_text(sentence)) << c.query << ": " << sentence;
    EXPECT_EQ(!f.palette().rows().empty(), c.rows) << c.query;
    EXPECT_EQ(f.window.find_text("No results").has_value(), c.said.empty() && !c.rows) << c.query;
    for (std::size_t i = 0; i < c.query.size(); ++i) f.window.key("backspace");
    f.settle();
  }
}

// Names from the host cannot break or reorder a row: line breaks show as spaces, a directional
// override is inert, and a 1 MB name is cut to what a row shows, on rows of the usual height.
TEST(Palette, HostNamesShowOnOneLineInTheirWrittenOrder) {
  auto inputs = sample_inputs();
  inputs.spaces[0].name = "web\nfront \u202Eexe.LIVE";
  inputs.spaces[1].name = std::string(1 << 20, 'W');
  inputs.conversations[0].title = "Fix the\r\nlogin \u202Eexe.LIVE";
  inputs.conversations[0].last_action = "Reading\nsrc/auth/session.ts";
  Fixture f;
  f.open(false, inputs);
  auto no_breaks_or_overrides = [&] {
    for (const auto& e : f.window.all()) {
      EXPECT_EQ(e.text.find_first_of("\r\n"), std::string::npos) << e.id << ": " << e.text.substr(0, 80);
      EXPECT_EQ(e.text.find("\u202E"), std::string::npos) << e.id << ": " << e.text.substr(0, 80);
      EXPECT_LE(e.text.size(), 4096u) << e.id;
    }
  };
  EXPECT_TRUE(f.window.find_text("Fix the  login \u2060exe.LIVE"));
  EXPECT_TRUE(f.window.find_text("Reading src/auth/session.ts"));
  EXPECT_TRUE(f.window.find_text("web front \u2060exe.LIVE \u00b7 main \u00b7 2m"));
  EXPECT_NEAR(f.window.bounds("command-0")->size.height, 36, 0.5f);
  no_breaks_or_overrides();

  // The spaces, the 1 MB name among them.
  f.type(":");
  ASSERT_GE(f.palette().rows().size(), 2u);
  no_breaks_or_overrides();
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(f.window.bounds("command-" + std::to_string(i))->size.height, 36, 0.5f);
  EXPECT_TRUE(f.window.find_text("web front \u2060exe.LIVE"));
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-palette-host-names.png");
}

TEST(Palette, KeysMoveWrapAndChoose) {
  Fixture f;
  f.open();
  const std::size_t n = f.palette().rows().size();
  ASSERT_GT(n, 2u);
  f.window.key("up");
  f.settle();
  EXPECT_EQ(f.palette().selected(), n - 1);
  f.window.key("down");
  f.settle();
  EXPECT_EQ(f.palette().selected(), 0u);
  f.type(":api");
  ASSERT_FALSE(f.palette().rows().empty());
  EXPECT_EQ(f.row_title(0), "api-server");
  EXPECT_TRUE(f.window.key("enter"));
  f.settle();
  ASSERT_EQ(f.events().size(), 1u);
  EXPECT_EQ(f.events()[0].kind, PaletteEvent::Kind::Run);
  ASSERT_TRUE(f.events()[0].command);
  EXPECT_EQ(f.events()[0].command->kind, views::AppCommand::Kind::NewConversation);
  EXPECT_EQ(f.events()[0].command->space_id, "api");
  EXPECT_TRUE(f.window.key("escape"));
  f.settle();
  ASSERT_EQ(f.events().size(), 2u);
  EXPECT_EQ(f.events()[1].kind, PaletteEvent::Kind::Dismiss);
}

TEST(Palette, PointerSelectsAndClicksChoose) {
  Fixture f;
  f.open();
  const auto second = *f.window.bounds("command-1");
  f.window.mouse_move(second.center());
  f.settle();
  EXPECT_EQ(f.palette().selected(), 1u);
  ASSERT_TRUE(f.window.click(std::string("command-1")));
  f.settle();
  ASSERT_EQ(f.events().size(), 1u);
  EXPECT_EQ(f.events()[0].kind, PaletteEvent::Kind::Run);
  // A press on the backdrop dismisses; one inside the box does not.
  ASSERT_TRUE(f.window.click(std::string("palette-scope")));
  f.settle();
  EXPECT_TRUE(f.palette().all_workspaces());
  EXPECT_EQ(f.events().size(), 1u);
  f.window.click(ui::Point{10, 620});
  f.settle();
  ASSERT_EQ(f.events().size(), 2u);
  EXPECT_EQ(f.events()[1].kind, PaletteEvent::Kind::Dismiss);
}

// More results than the box holds: the list keeps its height and the bar stands beside it at its
// full height, so dragging its thumb down brings the later rows up.
TEST(Palette, ManyResultsScrollByTheBarBesideThem) {
  Fixture f;
  f.open(false, inputs_with_many_running());
  const auto box = f.window.bounds("palette");
  const auto list = f.window.bounds("palette-results");
  const auto bar = f.window.bounds("palette-scrollbar");
  ASSERT_TRUE(box && list && bar);
  EXPECT_GT(list->size.height, 36 * 4.0f) << "the rows keep the room the box has";
  EXPECT_NEAR(bar->size.height, list->size.height, 1.0f);
  EXPECT_GE(bar->left(), list->right() - 0.5f) << "the bar stands beside the rows, not under them";
  EXPECT_LE(bar->right(), box->right() + 0.5f);
  // Whether the first row is drawn inside the list.
  const auto first_shown = [&] {
    const auto shown = f.window.bounds("palette-results");
    for (const auto& hit : f.window.find_all_text("Fix the login redirect"))
      if (shown && shown->contains(hit.bounds.origin)) return true;
    return false;
  };
  ASSERT_TRUE(first_shown());
  f.window.drag(ui::Point{bar->center().x, bar->top() + 4}, ui::Point{bar->center().x, bar->bottom() - 2}, 4);
  EXPECT_TRUE(f.h.run_until_drawn(f.window, [&] { return !first_shown(); }));
}

// Moving with the keys keeps the highlighted row inside the list, also in lists whose sections
// open with a header: Enter must run a row the user can see.
TEST(Palette, KeysKeepTheSelectedRowInSightUnderSectionHeaders) {
  const auto running = inputs_with_many_running();
  const struct {
    const char* name;
    std::string query;
    views::palette::PaletteInputs inputs;
  } cases[] = {
      {"commands", ">", sample_inputs()},
      {"default list", "", running},
      {"default list under a failed list's note", "", [&] {
         auto in = running;
         in.unavailable.emplace_back(views::palette::EntryKind::Issue, "Could not load issues: the host ran into an error.");
         return in;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.open(false, c.inputs);
    if (!c.query.empty()) f.type(c.query);
    const std::size_t n = f.palette().rows().size();
    ASSERT_TRUE(std::any_of(f.palette().rows().begin(), f.palette().rows().end(),
                            [](const auto& r) { return !r.label.empty(); }))
        << "the list opens a section with a header";
    const auto list = f.window.bounds("palette-results");
    const auto first = f.window.bounds("command-0");
    ASSERT_TRUE(list && first);
    ASSERT_GT(first->size.height * static_cast<float>(n), list->size.height) << "more rows than fit";
    // Every row in turn, and round past the end back to the first.
    for (std::size_t press = 1; press <= n; ++press) {
      f.window.key("down");
      f.settle();
      const std::size_t at = f.palette().selected();
      ASSERT_EQ(at, press % n);
      const auto row = f.window.bounds("command-" + std::to_string(at));
      ASSERT_TRUE(row) << "row " << at;
      EXPECT_GE(row->top(), list->top() - 0.5f) << "row " << at;
      EXPECT_LE(row->bottom(), list->bottom() + 0.5f) << "row " << at;
    }
  }
}

// A conversation's icon tells, on hover, which agent it is; its last action reads as the activity
// line does elsewhere, the tool as a chip apart from what it did. Other rows carry no such glyph.
TEST(Palette, ConversationRowsNameTheirAgentAndShowTheirActivityLine) {
  auto inputs = sample_inputs();
  inputs.conversations[0].seat = "claude:work";
  inputs.conversations[0].last_action = "Bash: npm test";
  Fixture f;
  f.open(false, inputs);
  EXPECT_TRUE(f.window.find_text("npm test"));
  EXPECT_FALSE(f.window.find_text("Bash: npm test"));
  EXPECT_FALSE(f.window.find("palette-glyph-c2")) << "the stopped one is not listed";
  const auto glyph = f.window.bounds("palette-glyph-c1");
  ASSERT_TRUE(glyph);
  EXPECT_NEAR(glyph->center().y, f.window.bounds("command-0")->center().y, 1.0f);
  f.window.mouse_move(glyph->center());
  ASSERT_TRUE(f.h.run_until([&] {
    f.window.draw();
    return f.window.find_text("Claude Code \u00b7 claude:work").has_value();
  }));
  EXPECT_GT(f.window.find_text("Claude Code \u00b7 claude:work")->bounds.top(), glyph->bottom());
  f.type(">settings");
  ASSERT_FALSE(f.palette().rows().empty());
  EXPECT_FALSE(f.window.find("palette-glyph-c1")) << "an action row has no agent to describe";
}

// A conversation is found under the name its tab shows: the tab's own name, its number (and pane),
// or the agent's title; without a tab, or with nothing to show, as the sidebar names it.
TEST(Palette, ConversationsAreNamedAsTheirTabsNameThem) {
  using records::LabelSource;
  struct Case {
    std::optional<LabelSource> source;  // none: no tab
    std::uint32_t pane;
    std::string title;
    std::string expected;
  } cases[] = {
      {LabelSource::Name, 0, "Fix the login redirect", "login work"},
      {LabelSource::Number, 0, "Fix the login redirect", "Tab 4"},
      {LabelSource::Number, 1, "Fix the login redirect", "Tab 4 \u203a 2"},
      {LabelSource::Agent, 0, "Fix the login redirect", "Fix the login redirect"},
      {std::nullopt, 0, "Fix the login redirect", "Fix the login redirect"},
      {LabelSource::Agent, 0, "", "New conversation"},
  };
  for (const auto& c : cases) {
    auto inputs = sample_inputs();
    inputs.conversations[0].title = c.title;
    if (c.source) inputs.conversations[0].tab = records::ConversationTab{"t4", 4, "login work", *c.source, c.pane};
    views::palette::EntryContext context;
    context.command_for_id = &views::VasdelApp::command_for_id;
    const auto entries = views::palette::build_entries(inputs, context);
    const auto it = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.key.id == "conversation:c1"; });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->key.title, c.expected) << c.expected;
  }
}

// A command's glyph follows its registry icon: the zoom steps share the settings glyph, and every
// glyph a command names exists.
TEST(Palette, CommandIconsFollowTheirRegistryIcons) {
  Fixture f;
  f.open();
  std::map<std::string, std::string> glyphs;
  for (const auto& e : f.palette().entries())
    if (e.key.kind == views::palette::EntryKind::Action) glyphs[e.key.id] = e.icon.glyph;
  for (const char* id : {"settings.open", "view.zoom-in", "view.zoom-out", "view.zoom-reset"}) {
    ASSERT_TRUE(glyphs.contains(id)) << id;
    EXPECT_EQ(glyphs[id], "settings") << id;
  }
  EXPECT_EQ(glyphs["help.shortcuts"], "keyboard");
  for (const auto& [id, glyph] : glyphs) EXPECT_TRUE(f.h.app().load_asset("icons/" + glyph + ".svg")) << id << ": " << glyph;
}

// A space's row shows the branch glyph for a worktree and the space glyph for any other space,
// whatever icon the space was given.
TEST(Palette, SpacesShowTheBranchOrTheSpaceGlyph) {
  auto inputs = sample_inputs();
  records::IconAppearance rocket;
  rocket.source = records::IconSource::Custom;
  rocket.draw = records::IconShape::Glyph{"rocket"};
  rocket.color = "#e5484d";
  rocket.fill = records::IconFill::Icon;
  inputs.spaces[0].appearance = rocket;
  Fixture f;
  f.open(false, inputs);
  f.type(":");
  ASSERT_GE(f.palette().rows().size(), 2u);
  std::map<std::string, std::string> glyphs;
  for (const auto& e : f.palette().entries())
    if (e.key.kind == views::palette::EntryKind::Space) {
      EXPECT_EQ(e.icon.kind, views::palette::EntryIcon::Kind::Glyph) << e.key.id;
      glyphs[e.key.id] = e.icon.glyph;
    }
  EXPECT_EQ(glyphs, (std::map<std::string, std::string>{{"space:web", "space"}, {"space:api", "branch"}}));
}

TEST(Palette, ScopeKeysAndTheQueryComingBack) {
  Fixture f;
  f.open();
  f.window.key("tab");
  f.settle();
  EXPECT_TRUE(f.palette().all_workspaces());
  EXPECT_TRUE(f.window.find_text("All workspaces"));
  f.window.key("backspace");  // empty query: back to this workspace
  f.settle();
  EXPECT_FALSE(f.palette().all_workspaces());
  f.window.key("tab");
  f.type("plan");
  f.close();
  // Reopened at once: the same query and scope.
  f.open();
  EXPECT_EQ(f.palette().query(), "plan");
  EXPECT_TRUE(f.palette().all_workspaces());
  EXPECT_EQ(f.row_title(0), "Release plan");
  // A new-tab palette neither restores nor overwrites it, and lists pages, not commands.
  f.close();
  f.open(true);
  EXPECT_EQ(f.palette().query(), "");
  EXPECT_TRUE(f.window.find("palette-section-Pages"));
  for (const auto& e : f.palette().entries()) EXPECT_NE(e.key.id, "settings.open");
  f.close();
  f.open();
  EXPECT_EQ(f.palette().query(), "plan");
  f.type("road");
  EXPECT_EQ(f.palette().query(), "road") << "the query that came back is selected: a new word replaces it";
  // Older than 20 seconds (the monotonic clock started long before): forgotten.
  f.close();
  {
    std::lock_guard guard(views::palette::LAST_QUERY.lock);
    views::palette::LAST_QUERY.value = views::palette::RememberedQuery{"old", true, 0};
  }
  f.open();
  EXPECT_EQ(f.palette().query(), "");
}

}  // namespace

namespace {

// A query counts as recent below 20 whole seconds, and when its moment lies ahead of now.
TEST(Palette, ARememberedQueryIsRecentBelowTwentySeconds) {
  struct Case {
    std::int64_t now;
    bool recent;
  } cases[] = {{100'000 + 5'000, true}, {100'000 + 19'900, true}, {100'000 + 19'999, true},
               {100'000 + 20'000, false}, {100'000 + 25'000, false}, {100'000 - 3'000, true}};
  for (const auto& c : cases) {
    {
      std::lock_guard guard(views::palette::LAST_QUERY.lock);
      views::palette::LAST_QUERY.value = views::palette::RememberedQuery{"plan", true, 100'000};
    }
    auto got = views::palette::recall_query(c.now);
    EXPECT_EQ(got.has_value(), c.recent) << c.now;
    if (got) {
      EXPECT_EQ(got->query, "plan");
      EXPECT_TRUE(got->every_workspace);
    }
  }
  views::palette::forget_query();
  EXPECT_FALSE(views::palette::recall_query(100'000));
}

}  // namespace

namespace {

// The studio mode offers the chat side only: no spaces to start in, no terminal conversations,
// issues under its own word for them, and the pages it has.
TEST(Palette, StudioListsRequestsChatsAndItsOwnPages) {
  struct StudioMode {
    records::AppMode was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
    ~StudioMode() { (void)state::page_prefs::exchange_app_mode(was); }
  } studio;
  auto inputs = sample_inputs();
  inputs.conversations[1].mode = records::ConversationMode::Chat;
  inputs.conversations[1].terminal_open = true;
  inputs.conversations[1].activity = records::AgentActivity::Blocked;
  Fixture f;
  f.open(false, inputs);
  EXPECT_TRUE(f.window.find("palette-section-Requests"));
  EXPECT_FALSE(f.window.find("palette-section-Issues"));
  EXPECT_EQ(f.row_title(0), "Bump dependencies");
  EXPECT_FALSE(f.window.find_text("Fix the login redirect")) << "a terminal conversation";
  EXPECT_TRUE(f.window.find_text("web \u00b7 3d")) << "no branch in a studio location";
  std::set<std::string> ids;
  for (const auto& e : f.palette().entries()) ids.insert(e.key.id);
  for (const char* gone : {"space:web", "space.new", "terminal.new", "nav.graph", "group.new", "space.from-folder"})
    EXPECT_FALSE(ids.contains(gone)) << gone;
  EXPECT_TRUE(ids.contains("issue.new"));

  f.close();
  f.open(true, inputs);
  std::map<std::string, std::string> pages;
  for (const auto& e : f.palette().entries())
    if (e.key.id.starts_with("page:")) pages[e.key.id] = e.key.title;
  const std::map<std::string, std::string> expected = {{"page:home", "Home"},           {"page:issues", "Requests"},
                                                       {"page:shipping", "Progress"},   {"page:documents", "Documents"},
                                                       {"page:settings", "Settings"}};
  EXPECT_EQ(pages, expected);
}

// The registry's ids turn into the root view's commands by exact match only; every desktop
// command but the palette's own has one.
TEST(Palette, CommandIdsMapExactlyToTheirCommands) {
  using K = views::AppCommand::Kind;
  struct Case {
    const char* id;
    std::optional<K> kind;
    views::ZoomStep zoom;
  };
  for (const auto& c : std::vector<Case>{{"nav.home", K::GoHome, views::ZoomStep::In},
                                         {"Nav.home", std::nullopt, views::ZoomStep::In},
                                         {"nav.home ", std::nullopt, views::ZoomStep::In},
                                         {"nav", std::nullopt, views::ZoomStep::In},
                                         {"nav.issues", K::GoToIssues, views::ZoomStep::In},
                                         {"help.shortcuts", K::ShowShortcuts, views::ZoomStep::In},
                                         {"settings.open", K::OpenSettings, views::ZoomStep::In},
                                         {"view.zoom-in", K::Zoom, views::ZoomStep::In},
                                         {"view.zoom-out", K::Zoom, views::ZoomStep::Out},
                                         {"view.zoom-reset", K::Zoom, views::ZoomStep::Reset},
                                         {"space.open-folder", std::nullopt, views::ZoomStep::In},
                                         {"space.from-folder", K::NewSpaceFromFolder, views::ZoomStep::In},
                                         {"app.palette", std::nullopt, views::ZoomStep::In}}) {
    const auto command = views::VasdelApp::command_for_id(c.id);
    ASSERT_EQ(command.has_value(), c.kind.has_value()) << c.id;
    if (!command) continue;
    EXPECT_EQ(command->kind, *c.kind) << c.id;
    EXPECT_EQ(command->zoom, c.zoom) << c.id;
    EXPECT_FALSE(command->space_id) << c.id;  // a new conversation from an id has no preset
  }
  for (const auto& spec : state::vasdel_command::keep_desktop_commands(state::vasdel_command::read_registry()))
    EXPECT_EQ(views::VasdelApp::command_for_id(spec.id).has_value(), spec.id != "app.palette") << spec.id;
}

TEST(Palette, RankKeysAreCopiesOfTheEntriesKeysInEntryOrder) {
  std::vector<views::palette::PaletteEntry> entries;
  std::vector<state::palette_ranking::PaletteKey> keys;
  EXPECT_EQ(Palette::copy_rank_keys(entries, keys), 0u);
  EXPECT_TRUE(keys.empty());
  for (const char* id : {"e", "b", "d", "a", "c"}) {
    views::palette::PaletteEntry e;
    e.key.id = id;
    e.key.title = std::string("Title ") + id;
    e.key.keywords = {std::string("kw-") + id};
    e.key.time = static_cast<std::int64_t>(entries.size());
    entries.push_back(std::move(e));
  }
  EXPECT_EQ(Palette::copy_rank_keys(entries, keys), 5u);
  ASSERT_EQ(keys.size(), entries.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].id, entries[i].key.id);
    EXPECT_EQ(keys[i].title, entries[i].key.title);
    EXPECT_EQ(keys[i].keywords, entries[i].key.keywords);
    EXPECT_EQ(keys[i].time, entries[i].key.time);
  }
  // A copy: changing an entry afterwards leaves its key as it was taken.
  entries[0].key.title = "Changed";
  EXPECT_EQ(keys[0].title, "Title e");
}

}  // namespace

}  // namespace palette_test
