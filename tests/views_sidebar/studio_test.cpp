// The sidebar in studio mode: its navigation rows, dashboards and chat conversations by day, the
// pins kept per host in their two files, the rows' menus, and what the menus ask of the host.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/test_folder.hpp"
#include "views_sidebar/sidebar_listener.hpp"
#include "core/fs.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/studio.hpp"
#include "views/blocks/embedded_assets.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using namespace std::chrono_literals;
using views::sidebar::Sidebar;
namespace studio = views::sidebar::studio;
namespace fs = std::filesystem;

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Chat conversations in the listed space a minute, a day and a month ago; beside them a terminal
// conversation, an archived chat and a chat in a space the sidebar does not list.
std::string seed(std::int64_t now) {
  const auto ago = [&](std::int64_t ms) { return std::to_string(now - ms); };
  const std::string day = std::to_string(86'400'000);
  auto conversation = [&](std::string id, std::string mode, std::string space, std::string title, std::string activity,
                          std::string steps, bool seen, std::string last, std::string extra) {
    return R"({"id": ")" + id + R"(", "seat": "claude", "agentSessionId": "sess-)" + id + R"(", "mode": ")" + mode +
           R"(", "spaceId": ")" + space + R"(", "title": ")" + title + R"(", "activity": ")" + activity +
           R"(", "steps": )" + steps + R"(, "seen": )" + (seen ? "true" : "false") +
           R"(, "terminalOpen": false, "lastActivityAt": )" + last + extra + "}";
  };
  const std::string done = R"([{"text": "Read", "done": true}, {"text": "Write", "done": true}])";
  return R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "notes", "path": "/home/dana/notes", "tabCount": 2, "customIcon": false,
     "children": [], "agents": {"working": 1, "idle": 1, "blocked": 0}}]}},
  "dashboards": {"w1": [
    {"id": "d1", "workspaceId": "w1", "title": "Release health", "createdAt": )" + ago(3 * 86'400'000LL) +
         R"(, "updatedAt": 1},
    {"id": "d/2 x", "workspaceId": "w1", "title": "Flaky \u201ctests\u201d this week", "icon": "\u2605", "createdAt": )" +
         ago(86'400'000LL) + R"(, "updatedAt": 1}]},
  "agent-options": {"providers": [{"tool": "claude", "name": "Claude", "available": true, "models": [], "efforts": [],
                                   "chat": {"modes": []}}], "seats": [], "defaultTool": "claude"},
  "conversations": [)" +
         conversation("c1", "chat", "s1", "Plan the garden", "idle", done, false, ago(60'000),
                      R"(, "tab": {"id": "t1", "number": 1, "label": "garden plan", "labelSource": "name", "pane": 1})") +
         ",\n" + conversation("c2", "chat", "s1", "Summarise the budget", "working", done, true, ago(86'400'000LL + 60'000), "") +
         ",\n" + conversation("c3", "chat", "s1", "Letters to the council", "idle", "[]", false, ago(40 * 86'400'000LL), "") +
         ",\n" + conversation("c4", "terminal", "s1", "A terminal session", "idle", "[]", true, ago(1000), "") +
         ",\n" + conversation("c5", "chat", "s1", "Old archived chat", "idle", "[]", true, ago(2000), R"(, "archived": true)") +
         ",\n" + conversation("c6", "chat", "gone", "In a space not listed", "idle", "[]", true, ago(3000), "") + R"(]
})";
}

using Listener = views_test::SidebarListener;

class StudioSidebar : public ::testing::Test {
 protected:
  StudioSidebar() {
    was_ = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  }
  ~StudioSidebar() override { (void)state::page_prefs::exchange_app_mode(was_); }

  // Waits for the spaces, the conversations and (unless `dashboards_come` is false) the dashboards.
  void open(const std::string& seed_text, std::function<void()> before = {}, bool dashboards_come = true) {
    EXPECT_TRUE(h.host.seed(seed_text));
    if (before) before();
    view = h.app().new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
      Sidebar s(views::host_api(h.app()), std::string("w1"), false, cx);
      s.set_pins_paths(dir / "dashboard-pins.json", dir / "pins.json");
      s.set_sections_path(dir / "sections.json");
      return s;
    });
    // The window's root container draws the prompts and notices above the sidebar.
    auto rooted = h.open_in_root(view, {280, 720});
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return sidebar().has_space_listing() && (!dashboards_come || sidebar().dashboards.has_value()) &&
             !sidebar().conversations().empty();
    }));
    EXPECT_TRUE(h.run_until_still(w()));
  }

  const Sidebar& sidebar() { return view.read(h.app()); }
  ui::harness::TestWindow& w() { return *window; }
  // Whether a menu is open: its rows are on screen.
  bool menu_open() {
    for (const auto& e : w().all())
      if (e.id.starts_with("menu-row-")) return true;
    return false;
  }
  bool shows(const std::string& id) { return views_test::shows(w(), id); }
  void right_click(const std::string& id) {
    auto b = w().bounds(id);
    ASSERT_TRUE(b) << id;
    views_test::let_menu_dismissal_pass(h.app());
    w().click(b->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); })) << id;
  }
  void click_text(const std::string& text) {
    auto found = w().find_text(text);
    ASSERT_TRUE(found) << text;
    w().click(found->bounds.center());
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !menu_open(); })) << text;
  }
  std::string file(const std::string& name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string host_key() { return h.host.options().id; }
  // The element ids under the section, in their order of drawing.
  bool in_section(const std::string& section, const std::string& row) {
    auto s = w().bounds("studio-section-" + section);
    auto r = w().bounds(row);
    return s && r && s->contains(r->center());
  }

  test_support::TestFolder folder{"vasdel-sidebar-studio"};
  const fs::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
  std::optional<ui::View<ui::kit::Root>> root;
  ui::View<Listener> listener;

 private:
  records::AppMode was_ = records::AppMode::Dev;
};

TEST_F(StudioSidebar, ListsDashboardsAndChatConversationsByDayInPlaceOfTheListTabs) {
  open(seed(wall_ms()));
  // Chats only, not archived, in a space the sidebar lists: not c4 (terminal), c5 (archived), c6.
  std::vector<std::string> chats;
  for (const auto& c : records::ConversationSummary::select_listed_chats(sidebar().conversations(), sidebar()))
    chats.push_back(c.id);
  EXPECT_EQ(chats, (std::vector<std::string>{"c1", "c2", "c3"}));
  for (const char* id : {"studio-home", "studio-conversations", "studio-issues", "studio-documents", "studio-shipping",
                         "studio-new", "studio-search"})
    EXPECT_TRUE(shows(id)) << id;
  EXPECT_FALSE(shows("sidebar-tabs"));
  // Newest dashboard first; the one with an icon text shows it.
  auto d1 = w().bounds("studio-dashboard.d1");
  auto d2 = w().bounds("studio-dashboard.d/2 x");
  ASSERT_TRUE(d1 && d2);
  EXPECT_LT(d2->top(), d1->top());
  EXPECT_TRUE(w().find_text("\u2605"));
  EXPECT_TRUE(in_section("studio-today", "studio-conversation.c1"));
  EXPECT_TRUE(in_section("studio-yesterday", "studio-conversation.c2"));
  EXPECT_TRUE(in_section("studio-older", "studio-conversation.c3"));
  EXPECT_TRUE(w().find_text("garden plan"));  // the tab's own name labels the row
  for (const char* id : {"c4", "c5", "c6"}) EXPECT_FALSE(shows(std::string("studio-conversation.") + id)) << id;
  EXPECT_FALSE(shows("studio-empty"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-dark.png");
  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(h.app(), light, false);
  ASSERT_TRUE(h.run_until_still(w()));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-light.png");

  // A row opens what it stands for: the dashboard's page (selected), the conversation's space at its tab.
  const auto& events = listener.read(h.app()).events;
  w().click(d1->center());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !events.empty(); }));
  ASSERT_EQ(events.size(), 1u);
  const auto* page = std::get_if<views::sidebar::event::OpenPage>(&events[0].event);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->location, views::PageLocation{views::page_location::Dashboard{"d1"}});
  EXPECT_EQ(sidebar().shown_location(), std::optional(views::PageLocation{views::page_location::Dashboard{"d1"}}));
  // A press armed with Ctrl just before the click is dropped: a dashboard row always opens its
  // page in place, never in a new app tab.
  w().mouse_down(d2->center(), ui::MouseButton::Left, 1, core::Modifiers{.control = true});
  w().mouse_up(d2->center());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return events.size() >= 2; }));
  ASSERT_EQ(events.size(), 2u);
  const auto* in_place = std::get_if<views::sidebar::event::OpenPage>(&events[1].event);
  ASSERT_TRUE(in_place);
  EXPECT_EQ(in_place->location, views::PageLocation{views::page_location::Dashboard{"d/2 x"}});
  EXPECT_EQ(sidebar().shown_location(), std::optional(views::PageLocation{views::page_location::Dashboard{"d/2 x"}}));
  listener.update(h.app(), [](auto& l, auto&) { l.events.clear(); });
  w().click(w().bounds("studio-conversation.c1")->center());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return events.size() >= 1; }));
  ASSERT_EQ(events.size(), 1u);
  const auto* space = std::get_if<views::sidebar::event::OpenSpace>(&events[0].event);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->space.id, "s1");
  EXPECT_EQ(space->tab, std::nullopt) << "the workbench finds the conversation's pane itself";
  EXPECT_EQ(space->conversation, std::optional<std::string>("c1"));
  // The Conversations row opens the newest listed chat.
  w().click(w().bounds("studio-conversations")->center());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return events.size() >= 2; }));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<views::sidebar::event::OpenSpace>(events[1].event).conversation,
            std::optional<std::string>("c1"));
}

// A dashboard's icon is its own picture (an emoji, a flag, a keycap, a joined sequence), drawn
// whole in the row's icon slot; any other text (a word an agent gave, a letter and an emoji)
// stands as the "dashboard" icon, never as letters squeezed into the slot and over the title.
TEST_F(StudioSidebar, ADashboardIconIsItsPictureElseTheDashboardIcon) {
  struct Case {
    const char* id;
    const char* icon;  // as JSON
    bool picture;
  };
  const std::vector<Case> cases = {
      {"word", R"("chart")", false},
      {"long-word", R"("flask-and-beaker")", false},
      {"letter-and-emoji", R"("a\ud83e\uddea")", false},
      {"two-emoji", R"("\ud83e\uddea\ud83d\udcca")", false},
      {"star", R"("\u2605")", true},
      {"emoji", R"("\ud83e\uddea")", true},
      {"flag", R"("\ud83c\uddf3\ud83c\uddf1")", true},
      {"joined", R"("\ud83d\udc69\u200d\ud83d\udd2c")", true},
      {"keycap", R"("1\ufe0f\u20e3")", true},
  };
  std::string rows;
  for (const auto& c : cases)
    rows += std::string(R"({"id": ")") + c.id + R"(", "workspaceId": "w1", "title": "Dashboard )" + c.id +
            R"(", "icon": )" + c.icon + R"(, "createdAt": 1, "updatedAt": 1},)";
  std::string text = seed(wall_ms());
  const std::string at = R"("dashboards": {"w1": [)";
  text.insert(text.find(at) + at.size(), rows);
  open(text);
  const std::string dashboard_svg = [] {
    for (std::size_t i = 0; i < views::ui::embedded::kFileCount; ++i)
      if (std::string(views::ui::embedded::kFiles[i].path).ends_with("dashboard.svg"))
        return std::string(reinterpret_cast<const char*>(views::ui::embedded::kFiles[i].bytes),
                           views::ui::embedded::kFiles[i].size);
    return std::string();
  }();
  ASSERT_FALSE(dashboard_svg.empty());
  w().draw();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto row = w().bounds(std::string("studio-dashboard.") + c.id);
    const auto title = w().find_text(std::string("Dashboard ") + c.id);
    ASSERT_TRUE(row && title);
    bool dashboard_icon = false;
    for (const auto& op : w().window().scene().ops()) {
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && svg->data && row->contains(svg->bounds.center()))
        dashboard_icon = dashboard_icon || *svg->data == dashboard_svg;
      const auto* t = std::get_if<ui::draw::Text>(&op);
      if (!t || !t->layout || !row->contains(t->origin) || t->layout->text == title->text) continue;
      // Whatever else the row draws is its picture: one line, inside the slot left of the title.
      EXPECT_TRUE(c.picture) << "drawn as text: " << t->layout->text;
      EXPECT_EQ(t->layout->lines.size(), 1u) << t->layout->text;
      EXPECT_LE(t->origin.x + t->layout->width, title->bounds.left() + 0.5f) << t->layout->text;
    }
    EXPECT_EQ(dashboard_icon, !c.picture);
  }
}

TEST_F(StudioSidebar, PinsAreKeptPerHostAndTheMenuSaysPinOrUnpinWhenItOpens) {
  // Another host's pins sit in the same file and stay there.
  core::write_atomic(dir / "dashboard-pins.json", R"({"hosts": {"other-host": ["d1"]}})").value();
  open(seed(wall_ms()));
  right_click("studio-dashboard.d1");
  EXPECT_TRUE(w().find_text("Pin"));
  EXPECT_FALSE(w().find_text("Unpin"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-dashboard-menu.png");
  click_text("Pin");
  EXPECT_EQ(sidebar().pinned_dashboards(), std::vector<std::string>{"d1"});
  EXPECT_EQ(views::tab_strip::load_pins(dir / "dashboard-pins.json").hosts,
            (std::map<std::string, std::vector<std::string>>{{"other-host", {"d1"}}, {host_key(), {"d1"}}}));
  // Pinned, the older dashboard moves ahead of the newer one.
  EXPECT_LT(w().bounds("studio-dashboard.d1")->top(), w().bounds("studio-dashboard.d/2 x")->top());
  right_click("studio-dashboard.d1");
  click_text("Unpin");
  // Unpinning the host's last pin drops its key.
  EXPECT_EQ(views::tab_strip::load_pins(dir / "dashboard-pins.json").hosts,
            (std::map<std::string, std::vector<std::string>>{{"other-host", {"d1"}}}));

  // Pin, unpin, pin: once, at the end; a pinned conversation shows under "Pinned" only.
  for (const char* id : {"c3", "c1", "c3", "c3"}) {
    right_click(std::string("studio-conversation.") + id);
    click_text(sidebar().pinned_conversations().end() !=
                       std::ranges::find(sidebar().pinned_conversations(), std::string(id))
                   ? "Unpin"
                   : "Pin");
  }
  EXPECT_EQ(sidebar().pinned_conversations(), (std::vector<std::string>{"c1", "c3"}));
  EXPECT_NE(file("pins.json").find("\"" + host_key() + "\": [\n      \"c1\",\n      \"c3\"\n    ]"), std::string::npos)
      << file("pins.json");
  EXPECT_TRUE(in_section("studio-pinned", "studio-conversation.c1"));
  EXPECT_FALSE(shows("studio-section-studio-today"));
  EXPECT_FALSE(in_section("studio-older", "studio-conversation.c3"));
}

TEST_F(StudioSidebar, APinFileIsOneRecordOrNoPins) {
  using Hosts = std::map<std::string, std::vector<std::string>>;
  const std::tuple<const char*, const char*, Hosts> files[] = {
      {"the host's pins in order", R"({"hosts": {"local": ["b", "a"]}})", Hosts{{"local", {"b", "a"}}}},
      {"not json", "{\"hosts\": {\"x\": [\"c1\"]}", Hosts{}},
      {"no hosts", "{\"pinned\": [\"c1\"]}", Hosts{}},
      {"hosts not an object", "{\"hosts\": [\"c1\"]}", Hosts{}},
      {"a second value after the first", R"({"hosts": {"local": ["a"]}} {"hosts": {}})", Hosts{}},
  };
  for (const auto& [name, text, hosts] : files) {
    core::write_atomic(dir / "pins.json", text).value();
    core::write_atomic(dir / "dashboard-pins.json", text).value();
    auto store = studio::PinStore::load(dir / "dashboard-pins.json", dir / "pins.json");
    EXPECT_EQ(store.pins.hosts, hosts) << name;
    EXPECT_EQ(store.dashboard_pins.hosts, hosts) << name;
    // Neither file there: no pins at all.
    auto none = studio::PinStore::load(dir / "none.json", dir / "none-either.json");
    EXPECT_TRUE(none.pins.hosts.empty() && none.dashboard_pins.hosts.empty()) << name;
  }
}

TEST_F(StudioSidebar, ArchiveGoesThroughTheHostAndAFailureShowsNotSaved) {
  open(seed(wall_ms()));
  right_click("studio-conversation.c2");
  EXPECT_TRUE(w().find_text("Open"));
  click_text("Archive");
  ASSERT_TRUE(h.run_until([&] { return !shows("studio-conversation.c2"); }));
  EXPECT_NE(h.host.records_text("conversations")->find(R"("id":"c2")"), std::string::npos);
  EXPECT_EQ(h.requests_to("DELETE /api/conversations/c2"), 1u);

  h.host.route("DELETE", "/api/conversations/{id}", [](auto&) { return test_support::Response::error(409, "disk full"); });
  right_click("studio-conversation.c3");
  click_text("Archive");
  auto& r = root->read(h.app());
  ASSERT_TRUE(h.run_until([&] { return !r.notifications().empty(); }));
  EXPECT_EQ(r.notifications()[0].message, "Not saved: disk full");
  EXPECT_TRUE(h.run_until_shown(w(), "studio-conversation.c3"));
}

// The studio's host-call runner reports a failure under the caller's text and moves no change
// counter of its own; only the calls that want lists fetched again move one.
TEST_F(StudioSidebar, TheStudioRunnerToldAFailureAndMovesNoCounter) {
  open(seed(wall_ms()));
  h.host.route("DELETE", "/api/dashboards/{id}", [](auto&) { return test_support::Response::error(409, "in use"); });
  auto counts = [] {
    std::vector<std::uint64_t> all;
    for (const auto& [topic, name] : state::changes::kTopicTable) all.push_back(state::changes::current_count(topic));
    return all;
  };
  const auto before = counts();
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.spawn_studio_host_call(
        "Could not do it",
        [](const api::client::Client& api) { return studio::send_delete_dashboard(api, "d1"); }, w().window(), cx);
  });
  auto& r = root->read(h.app());
  ASSERT_TRUE(h.run_until([&] { return !r.notifications().empty(); }));
  EXPECT_EQ(r.notifications()[0].message, "Could not do it: in use");
  EXPECT_EQ(h.requests_to("DELETE /api/dashboards/d1"), 1u);
  EXPECT_EQ(counts(), before);
}

TEST_F(StudioSidebar, DashboardsAreRenamedAndDeletedThroughTheHost) {
  open(seed(wall_ms()));
  right_click("studio-dashboard.d1");
  click_text("Rename");
  ASSERT_TRUE(shows("prompt-input"));
  EXPECT_TRUE(w().find_text("Rename dashboard"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-rename.png");
  w().type("Garden budget");  // the whole old title was selected
  // Like every other prompt of the sidebar, a rename has the sidebar's lists fetched again.
  const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] { return w().find_text("Garden budget").has_value() && shows("studio-dashboard.d1"); }));
  EXPECT_NE(h.host.records_text("dashboards")->find("Garden budget"), std::string::npos);
  EXPECT_TRUE(h.run_until([&] { return state::changes::current_count(state::changes::ChangeTopic::workspaces) > workspaces; }));

  // The id travels percent-encoded; the title keeps its own quotes.
  right_click("studio-dashboard.d/2 x");
  click_text("Delete");
  EXPECT_TRUE(w().find_text("Delete \u201c" "Flaky \u201ctests\u201d this week" "\u201d?"));
  EXPECT_TRUE(w().find_text(std::string(studio::kDeleteDashboardDetail)));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-delete.png");
  ASSERT_TRUE(w().click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return !shows("studio-dashboard.d/2 x"); }));
  EXPECT_EQ(h.requests_to("DELETE /api/dashboards/d%2F2%20x"), 1u);

  h.host.route("DELETE", "/api/dashboards/{id}", [](auto&) { return test_support::Response::error(409, "in use"); });
  const auto workspaces_before = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  const auto dashboards_before = state::changes::current_count(state::changes::ChangeTopic::dashboards);
  right_click("studio-dashboard.d1");
  click_text("Delete");
  ASSERT_TRUE(w().click("confirm-ok"));
  auto& r = root->read(h.app());
  ASSERT_TRUE(h.run_until([&] { return !r.notifications().empty(); }));
  EXPECT_EQ(r.notifications()[0].message, "Could not delete the dashboard: in use");
  EXPECT_TRUE(shows("studio-dashboard.d1"));
  // The studio's own completion: no "Not saved", and the spaces lists are not fetched again.
  EXPECT_EQ(r.notifications().size(), 1u);
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces_before);
  // A refused delete still has the dashboard lists fetched again.
  EXPECT_GT(state::changes::current_count(state::changes::ChangeTopic::dashboards), dashboards_before);
}

TEST_F(StudioSidebar, WithoutConversationsTheEmptyDashboardsSectionStartsClosedAndSearchFilters) {
  const auto now = wall_ms();
  open(seed(now), [&] {
    // No dashboards yet (the host answers 404) and only the one chat.
    h.host.route("GET", "/api/dashboards", [](auto&) { return test_support::Response::error(404, "none"); });
  });
  EXPECT_TRUE(shows("studio-section-studio-dashboards"));
  EXPECT_FALSE(shows("studio-dashboards-empty"));
  w().click(w().bounds("section.studio-dashboards")->center());
  EXPECT_TRUE(h.run_until_shown(w(), "studio-dashboards-empty"));

  // The search: a query that matches one conversation, then one that matches none.
  ASSERT_TRUE(w().click("studio-search"));
  ASSERT_TRUE(h.run_until_shown(w(), "studio-search-field"));
  w().type("grdn");
  EXPECT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("studio-conversation.c2"); }));
  EXPECT_TRUE(shows("studio-conversation.c1"));
  EXPECT_FALSE(shows("studio-conversation.c2"));
  EXPECT_FALSE(shows("studio-section-studio-dashboards"));  // hidden while searching with none
  w().type("zzz");
  EXPECT_TRUE(h.run_until_text_shown(w(), "No conversation matches."));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-search.png");
  w().key("escape");
  EXPECT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("studio-search-field"); }));
  EXPECT_TRUE(shows("studio-conversation.c2"));
}

// Dashboards the host cannot give are no "none": the section stays, says why and asks again on Retry.
TEST_F(StudioSidebar, DashboardsThatCannotBeLoadedSayWhyWithRetry) {
  open(seed(wall_ms()), [&] { ASSERT_EQ(h.host.set_faults("GET /api/dashboards*=status:503"), ""); }, false);
  const std::string why = "Could not load the dashboards: the host ran into an error (Service unavailable).";
  ASSERT_TRUE(h.run_until_text_shown(w(), why));
  EXPECT_TRUE(in_section("studio-dashboards", "studio-dashboards-error-retry"));
  EXPECT_FALSE(shows("studio-dashboards-empty"));
  EXPECT_TRUE(shows("studio-conversation.c1"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-studio-dashboards-failed.png");

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(w().click("studio-dashboards-error-retry"));
  ASSERT_TRUE(h.run_until_shown(w(), "studio-dashboard.d1"));
  EXPECT_FALSE(w().find_text(why));
}

TEST_F(StudioSidebar, ADaySectionFoldsFromItsTitleAndItsPlusOffersANewConversation) {
  open(seed(wall_ms()));
  ASSERT_TRUE(shows("studio-conversation.c1"));
  ASSERT_TRUE(w().click("section.studio-today"));
  EXPECT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("studio-conversation.c1"); }));
  EXPECT_TRUE(shows("studio-section-studio-today"));  // the title stays to unfold it
  EXPECT_FALSE(shows("studio-conversation.c1"));
  EXPECT_TRUE(shows("studio-conversation.c2"));  // the other days keep their rows
  EXPECT_TRUE(sidebar().is_key_collapsed("section.studio-today"));
  ASSERT_TRUE(w().click("section.studio-today"));
  EXPECT_TRUE(h.run_until_shown(w(), "studio-conversation.c1"));

  // The plus names the section it creates in, and opens its menu under the button; the click
  // folds nothing.
  w().mouse_move(w().bounds("create-in-studio-yesterday")->center());
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Create in Yesterday").has_value();
  }));
  ASSERT_TRUE(w().click("create-in-studio-yesterday"));
  ASSERT_TRUE(h.run_until_shown(w(), "menu-row-New conversation"));
  auto entry = w().bounds("menu-row-New conversation");
  ASSERT_TRUE(entry);
  EXPECT_GT(entry->top(), w().bounds("create-in-studio-yesterday")->bottom());
  EXPECT_TRUE(shows("studio-conversation.c2"));

  // Its entry starts the conversation by the sidebar's start mode: the one that first asks which
  // agent, with the options loaded afresh.
  bool asked = false;
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>&) {
    s.ask_which_agent = [&asked](records::AgentOptionsCatalog, ui::Window&, ui::App&) { asked = true; };
  });
  ASSERT_TRUE(w().click("menu-row-New conversation"));
  EXPECT_TRUE(h.run_until([&] { return asked; }));
}

// A section's "+" menu is chosen by its key: every studio section ("studio-" and its name) offers
// a new conversation alone; a key that only begins with "studio" is any other section.
TEST_F(StudioSidebar, AStudioSectionsPlusMenuIsChosenByItsKeyPrefix) {
  open(seed(wall_ms()));
  const auto labels = [&](std::string_view key) {
    std::vector<std::string> out;
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      for (const auto& e : s.build_section_menu(key, cx)) out.push_back(e.label);
    });
    return out;
  };
  const std::vector<std::string> one{"New conversation"};
  EXPECT_EQ(labels("studio-abc"), one);
  EXPECT_EQ(labels("studio-today"), one);
  EXPECT_EQ(labels("conversations"), one);
  EXPECT_NE(labels("studio"), one);
}

TEST(StudioRules, PureChoices) {
  namespace pl = views::page_location;
  using studio::NavRow;
  const std::pair<std::optional<views::PageLocation>, NavRow> rows[] = {
      {std::nullopt, NavRow::Conversations},
      {pl::Home{}, NavRow::Home},
      {pl::Issues{"active"}, NavRow::Requests},
      {pl::Issue{"i1"}, NavRow::Requests},
      {pl::Pipeline{}, NavRow::Progress},
      {pl::Graph{}, NavRow::Documents},
      {pl::Document{"x"}, NavRow::Documents},
      {pl::Folder{"f"}, NavRow::Documents},
      {pl::List{views::ListingKind::documents}, NavRow::Documents},
      {pl::List{views::ListingKind::agents}, NavRow::Conversations},
      {pl::Dashboard{"d1"}, NavRow::Conversations},
      {pl::Space{"s1"}, NavRow::Conversations},
  };
  for (const auto& [shown, row] : rows) EXPECT_EQ(studio::active_nav_row(shown), row);

  records::Host host;
  EXPECT_EQ(studio::host_key_of(host), "");
  host.urls = {"", "http://b"};
  EXPECT_EQ(studio::host_key_of(host), "");  // the first address, even empty
  host.urls = {"http://a", "http://b"};
  EXPECT_EQ(studio::host_key_of(host), "http://a");
  host.id = "h1";
  EXPECT_EQ(studio::host_key_of(host), "h1");

  // The newest listed chat wins; on equal times the later one; none without one.
  auto chat = [](std::string id, std::string space, std::int64_t at) {
    records::ConversationSummary c;
    c.id = std::move(id);
    c.space_id = std::move(space);
    c.mode = records::ConversationMode::Chat;
    c.last_activity_at = at;
    return c;
  };
  std::vector<records::ConversationSummary> list = {chat("a", "s1", 5), chat("b", "s1", 5), chat("c", "s1", 2)};
  EXPECT_EQ(studio::latest_conversation(list)->id, "b");
  list.erase(list.begin() + 1);
  EXPECT_EQ(studio::latest_conversation(list)->id, "a");
  EXPECT_FALSE(studio::latest_conversation({}));
}

}  // namespace
