// The sidebar footer's update notice and heavy queue indicator, and the heavy queue dialog it
// opens: which notice the host's status calls for, the dialog's rows built from the sidebar's
// lists, and both driven over the fake host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <filesystem>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <tuple>
#include <vector>

#include "support/test_folder.hpp"
#include "views_sidebar/sidebar_listener.hpp"
#include "core/fs.hpp"
#include "core/shown_text.hpp"
#include "json/json.hpp"
#include "records/updates.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/platform/headless.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/model/duration_text/duration_text.hpp"
#include "views/sidebar/detail/footer_notices.hpp"
#include "views/sidebar/detail/heavy_dialog.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/update_notice.hpp"
#include "views/sidebar/updates_install.hpp"
#include "views/host_session.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;
using views::sidebar::HeavyCommandRow;
using views::sidebar::UpdateNotice;

records::UpdateStatus status_from(const std::string& text) {
  auto status = json::read<records::UpdateStatus>(std::string_view(text));
  EXPECT_TRUE(status) << text;
  return status ? *status : records::UpdateStatus{};
}

TEST(UpdateNoticeChoice, FirstRuleThatAppliesWins) {
  struct Case {
    const char* name;
    std::string status;
    bool local;
    std::optional<UpdateNotice> notice;
    std::string label;
  };
  const std::string latest = R"("latest": {"version": "2.0.0", "url": "https://example.com/r/2.0.0"}, "updateAvailable": true)";
  const std::vector<Case> cases = {
      {"updates off", R"({"enabled": false, "restartRequired": true})", false, std::nullopt, ""},
      {"nothing newer", R"({"enabled": true, "current": "1.0.0"})", false, std::nullopt, ""},
      {"installer at work",
       R"({"enabled": true, "restartRequired": true, "selfUpdate": {"available": true, "progress": {"version": "2.0.0", "phase": "downloading"}}})",
       false, UpdateNotice{UpdateNotice::InProgress{"2.0.0", false}}, "Updating to 2.0.0\u2026"},
      {"installer waits for the user",
       R"({"enabled": true, "selfUpdate": {"progress": {"version": "2.0.0", "phase": "waiting", "command": "sudo x"}}})",
       false, UpdateNotice{UpdateNotice::InProgress{"2.0.0", true}}, "Updating to 2.0.0: needs you"},
      {"a failed install falls through to the restart",
       R"({"enabled": true, "installed": "2.0.0", "restartRequired": true, "selfUpdate": {"progress": {"version": "2.0.0", "phase": "failed"}}})",
       false, UpdateNotice{UpdateNotice::RestartRequired{"2.0.0"}}, "Restart to update"},
      {"a local host on another version", R"({"enabled": true, "current": "0.1.6"})", true,
       UpdateNotice{UpdateNotice::ClientBehind{"0.1.6"}}, "Restart the app"},
      {"a remote host on another version is no reason", R"({"enabled": true, "current": "0.1.6"})", false,
       std::nullopt, ""},
      {"the host installs it itself",
       R"({"enabled": true, "current": "0.1.5-beta", "selfUpdate": {"available": true}, )" + latest + "}", true,
       UpdateNotice{UpdateNotice::Available{"2.0.0", "https://example.com/r/2.0.0", true}}, "Update to 2.0.0"},
      {"only the release page", R"({"enabled": true, )" + latest + "}", false,
       UpdateNotice{UpdateNotice::Available{"2.0.0", "https://example.com/r/2.0.0", false}},
       "vasdel 2.0.0 is available"},
  };
  for (const auto& c : cases) {
    const auto got = status_from(c.status).choose_sidebar_notice(views::sidebar::kClientVersion, c.local);
    EXPECT_EQ(got, c.notice) << c.name;
    if (got) {
      EXPECT_EQ(got->title(), c.label) << c.name;
    }
  }
  EXPECT_EQ(UpdateNotice{UpdateNotice::RestartRequired{"2.0.0"}}.detail(),
            "2.0.0 is installed: restart the server to run it (terminals and agents keep running)");
  EXPECT_EQ(views::sidebar::copied_update_command_text("sudo x"),
            "Copied. Run it in a terminal on the host; the update goes on once it has run:\n\nsudo x");
}

TEST(UpdateNoticeChoice, ARestartIntoTheSameBuildIsNotOfferedAgain) {
  using views::sidebar::Reopened;
  const std::string client(views::sidebar::kClientVersion);
  const UpdateNotice reopen{UpdateNotice::ClientBehind{"1.4.0"}};
  struct Case {
    const char* name;
    UpdateNotice notice;
    std::optional<Reopened> reopened;
    bool answered;
  };
  const std::vector<Case> cases = {
      {"never restarted", reopen, std::nullopt, false},
      {"restarted for this server, still this client", reopen, Reopened{"1.4.0", client}, true},
      {"the server moved on since", reopen, Reopened{"1.3.0", client}, false},
      {"restarted as another client", reopen, Reopened{"1.4.0", "0.1.4"}, false},
      {"other notices are not restarts of the app", UpdateNotice{UpdateNotice::RestartRequired{"1.4.0"}},
       Reopened{"1.4.0", client}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::sidebar::already_reopened(c.notice, c.reopened, client), c.answered) << c.name;

  // The record survives the restart in a file of two lines; anything else reads as none.
  const test_support::TestFolder dir("vasdel-reopened");
  const auto file = dir / "reopened.txt";
  EXPECT_EQ(views::sidebar::read_reopened(file), std::nullopt);
  ASSERT_TRUE(views::sidebar::write_reopened(file, Reopened{"1.4.0", client}));
  EXPECT_EQ(views::sidebar::read_reopened(file), (Reopened{"1.4.0", client}));
  ASSERT_TRUE(core::write_atomic(file, "1.4.0\n"));
  EXPECT_EQ(views::sidebar::read_reopened(file), std::nullopt);
}

records::HeavyCommand command(std::string id, std::string state, std::int64_t queued, std::string cwd,
                              std::optional<std::string> conversation = std::nullopt) {
  records::HeavyCommand c;
  c.id = std::move(id);
  c.pid = 40;
  c.command = "cd /src/api && cargo build --release 2>&1 | tail -40";
  c.cwd = std::move(cwd);
  c.state = std::move(state);
  c.queued_at = queued;
  c.conversation_id = std::move(conversation);
  return c;
}

TEST(HeavyCommandRows, WhoStartedItWhereAndWhatOpens) {
  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c-tab";
  conversations[0].seat = "codex:2";
  conversations[0].space_id = "s1";
  conversations[0].title = "Fix the login";
  conversations[0].tab = records::ConversationTab{};
  conversations[0].tab->id = "t1";
  conversations[0].tab->label = "login agent";
  conversations[0].tab->label_source = records::LabelSource::Name;
  // A tab named by its number is named so here too, whatever its label holds.
  conversations[2] = conversations[0];
  conversations[2].id = "c-numbered";
  conversations[2].tab->id = "t3";
  conversations[2].tab->number = 3;
  conversations[2].tab->pane = 1;
  conversations[2].tab->label_source = records::LabelSource::Number;
  conversations[1].id = "c-untabbed";
  conversations[1].seat = "claude";
  conversations[1].space_id = "s1";
  conversations[1].title = "Background review";
  records::SpaceSummary api;
  api.id = "s1";
  api.name = "api";
  api.path = "/home/ana/src/api";
  const views::sidebar::HeavyRowSources sources{
      [&](std::string_view id) -> const records::ConversationSummary* {
        for (const auto& c : conversations)
          if (c.id == id) return &c;
        return nullptr;
      },
      [&](std::string_view id) { return id == "s1" ? std::optional(api) : std::nullopt; }, "/home/ana"};
  struct Case {
    const char* name;
    records::HeavyCommand command;
    std::string label;
    bool found;
    std::optional<std::string> tool_name, tool_id, space, location, conversation;
    bool opens_tab;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"by hand under home", command("h1", "running", 1, "/home/ana/tmp/x"), "Started by hand", false, {}, {}, {},
       "~/tmp/x", {}, false, "~/tmp/x"},
      {"an agent the sidebar does not list", command("h2", "queued", 1, "/opt/build", "gone"), "Unknown agent", false,
       {}, {}, {}, "/opt/build", {}, false, "/opt/build"},
      {"in its space's own folder", command("h3", "running", 1, "/home/ana/src/api/", "c-tab"), "login agent", true,
       "Codex", "codex", "api", std::nullopt, "c-tab", true, "~/src/api"},
      {"in a subfolder, without a tab", command("h4", "queued", 1, "/home/ana/src/api/crates/db", "c-untabbed"),
       "Background review", true, "Claude Code", "claude", "api", "crates/db", "c-untabbed", false,
       "~/src/api/crates/db"},
      {"in a numbered tab's second pane", command("h6", "running", 1, "/home/ana/src/api", "c-numbered"),
       "Tab 3 \u203a 2", true, "Codex", "codex", "api", std::nullopt, "c-numbered", true, "~/src/api"},
      // Outside the space and the home folder the path shows as the host gave it.
      {"backslashes", command("h5", "queued", 1, "C:\\work\\repo"), "Started by hand", false, {}, {}, {},
       "C:\\work\\repo", {}, false, "C:/work/repo"},
  };
  for (const auto& c : cases) {
    const HeavyCommandRow row = views::sidebar::HeavyQueueDialog::make_command_row(sources, c.command, true, 4);
    EXPECT_EQ(row.command, c.command) << c.name;
    EXPECT_TRUE(row.waiting) << c.name;
    EXPECT_EQ(row.position, 4u) << c.name;
    EXPECT_EQ(row.started_by, c.label) << c.name;
    EXPECT_EQ(row.label_from_conversation, c.found) << c.name;
    EXPECT_EQ(row.tool_name, c.tool_name) << c.name;
    EXPECT_EQ(row.tool_id, c.tool_id) << c.name;
    EXPECT_EQ(row.space_name, c.space) << c.name;
    EXPECT_EQ(row.cwd_text, c.location) << c.name;
    EXPECT_EQ(row.conversation_id, c.conversation) << c.name;
    EXPECT_EQ(row.opens_tab, c.opens_tab) << c.name;
    EXPECT_EQ(row.folder, c.folder) << c.name;
  }
}

TEST(HeavyCommandRows, WaitingCommandsTakeTheirPlaceRunningOnesNone) {
  std::vector<records::HeavyCommand> running(2), waiting(3);
  for (std::size_t i = 0; i < 3; ++i) waiting[i].id = std::string(1, static_cast<char>('a' + i));
  const views::sidebar::HeavyRowSources none{};
  const auto run = views::sidebar::heavy::make_running_rows(running, none);
  ASSERT_EQ(run.size(), 2u);
  for (const auto& r : run) {
    EXPECT_FALSE(r.waiting);
    EXPECT_EQ(r.position, 0u);
  }
  const auto wait = views::sidebar::heavy::make_waiting_rows(waiting, 0, none);
  ASSERT_EQ(wait.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(wait[i].command.id, waiting[i].id);
    EXPECT_TRUE(wait[i].waiting);
    EXPECT_EQ(wait[i].position, i + 1);
  }
  EXPECT_EQ(views::sidebar::heavy::make_waiting_rows(waiting, 4, none)[0].position, 5u);
  EXPECT_TRUE(views::sidebar::heavy::make_waiting_rows({}, 0, none).empty());
  EXPECT_TRUE(views::sidebar::heavy::make_running_rows({}, none).empty());
}

TEST(HeavyCommandRows, SplitNumberedAndCounted) {
  records::HeavyQueue queue;
  queue.slots = 2;
  // Equal queue times go by id; any state but exactly "running" waits.
  queue.commands = {command("b", "Running", 10, "/x"), command("a", "queued", 10, "/x"), command("r", "running", 5, "/x"),
                    command("c", "", 3, "/x")};
  const views::sidebar::HeavyRowSources none{};
  const auto rows = views::sidebar::build_heavy_dialog_rows(queue, none);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->running.size(), 1u);
  EXPECT_EQ(rows->running[0].command.id, "r");
  std::vector<std::pair<std::string, std::uint32_t>> waiting;
  for (const auto& r : rows->waiting) waiting.emplace_back(r.command.id, r.position);
  EXPECT_EQ(waiting, (std::vector<std::pair<std::string, std::uint32_t>>{{"c", 1}, {"a", 2}, {"b", 3}}));
  EXPECT_FALSE(views::sidebar::build_heavy_dialog_rows(records::HeavyQueue{1, {}}, none));
  EXPECT_FALSE(views::sidebar::build_heavy_dialog_rows(std::nullopt, none));

  for (auto [running, slots, text] : std::vector<std::tuple<std::size_t, std::uint32_t, std::string>>{
           {1, 1, "1 of 1 slot"}, {0, 2, "0 of 2 slots"}, {3, 2, "3 of 2 slots"}, {0, 1, "0 of 1 slot"}})
    EXPECT_EQ(views::sidebar::running_count_text(running, slots), text);
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(views::sidebar::local_clock_time(3'723'999), "01:02:03");
}

// Where a command runs: the space that holds its folder (either separator, trailing ones not
// counted, a sibling with a longer name not held), else the last segment of its folder.
TEST(HeavyCommandRows, FooterTooltipLines) {
  using views::sidebar::Sidebar;
  for (const auto& [folder, path, held] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"/home/ana/src/api", "/home/ana/src/api", true},
           {"/home/ana/src/api", "/home/ana/src/api/", true},
           {"/home/ana/src/api/", "/home/ana/src/api/crates", true},
           {"/home/ana/src/api", "/home/ana/src/apiary", false},
           {"/home/ana/src/api", "/home/ana/src", false},
           {"D:\\work\\site\\", "D:\\work\\site\\pages", true},
           {"/", "/srv", true},
           {"", "/srv", false}}) {
    SCOPED_TRACE(folder + " holding " + path);
    EXPECT_EQ(Sidebar::folder_holds(folder, path), held);
  }
  const views::sidebar::SpaceNameForFolder api = [](std::string_view folder) -> std::optional<std::string> {
    if (Sidebar::folder_holds("/home/ana/src/api", folder)) return "api";
    return std::nullopt;
  };
  auto running = command("r", "running", 0, "/home/ana/src/api/crates", "c1");
  running.started_at = 60'000;
  auto loose = command("r2", "running", 0, "D:\\builds\\nightly\\", "gone");
  loose.command = std::string(80, 'x');
  auto by_hand = command("r3", "running", 125'000, "/home/ana/src/web");
  // A queued command that says when it would start still counts from its queueing.
  auto queued = command("q", "queued", 65'000, "/home/ana/src/web");
  queued.started_at = 180'000;
  EXPECT_EQ(views::sidebar::Sidebar::describe_heavy_commands({running, loose, by_hand, queued}, api, 185'000),
            (std::vector<std::string>{"cd /src/api && cargo build --release 2>&1 | tail -40 \u00b7 api \u00b7 2m 05s",
                                      std::string(59, 'x') + "\u2026 \u00b7 nightly \u00b7 3m 05s",
                                      "cd /src/api && cargo build --release 2>&1 | tail -40 \u00b7 web \u00b7 1m 00s",
                                      "cd /src/api && cargo build --release 2>&1 | tail -40 \u00b7 web \u00b7 2m 00s"}));
}

// ---- Over the fake host ----

std::string seed(std::int64_t now, const std::string& space_name = "api") {
  const auto at = [&](std::int64_t ago) { return std::to_string(now - ago); };
  return R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": ")" + space_name + R"(", "path": "/src/api", "tabCount": 1, "customIcon": false, "children": [],
     "agents": {"working": 1, "idle": 0, "blocked": 0}}]}},
  "conversations": [{"id": "c1", "seat": "claude", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Fix the login",
                     "activity": "working", "terminalOpen": true, "lastActivityAt": 1, "steps": [],
                     "tab": {"id": "t1", "number": 1, "label": "login agent", "labelSource": "name", "pane": 1}}],
  "updates": {"enabled": true, "current": "0.1.5-beta", "installed": "0.1.5-beta", "restartRequired": false,
              "latest": {"version": "0.2.0", "url": "https://example.com/releases/0.2.0"}, "updateAvailable": true,
              "selfUpdate": {"available": true}},
  "heavy": {"slots": 1, "commands": [
    {"id": "h-run", "pid": 31, "command": "cd /src/api && cargo build --release 2>&1 | tail -40", "cwd": "/src/api/crates/db",
     "conversationId": "c1", "queuedAt": )" +
         at(200'000) + R"(, "startedAt": )" + at(125'000) + R"(, "state": "running", "priority": "nice 10"},
    {"id": "h-w1", "pid": 32, "command": "npm run test:e2e", "cwd": "/src/web", "queuedAt": )" +
         at(90'000) + R"(, "state": "queued"},
    {"id": "h-w2", "pid": 33, "command": "make docs", "cwd": "/src/api", "conversationId": "gone", "queuedAt": )" +
         at(30'000) + R"(, "state": "queued"}]}
})";
}

using Listener = views_test::SidebarListener;

// Its parts are open to the tests that make one a case at a time.
struct SidebarFooter : views_test::SidebarTest {
  // `queue_comes`: wait for the heavy queue too (a test that holds it back waits for what it shows).
  void open(const std::string& space_name = "api", bool queue_comes = true) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    seeded_at = now;
    EXPECT_TRUE(h.host.seed(seed(now, space_name)));
    open_sidebar({300, 640});
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      return sidebar().has_space_listing() && (sidebar().heavy_queue || !queue_comes) &&
             sidebar().update_status && !sidebar().conversations().empty();
    }));
  }
  // What the sidebar asked to open, each as "<space> at <tab>" (the tab "-" when none: a
  // conversation opened names none, its pane is found by the workbench).
  std::vector<std::string> opened_spaces(const ui::View<views_test::SidebarListener>& listener) {
    std::vector<std::string> out;
    for (const auto& e : listener.read(h.app()).events)
      if (const auto* o = std::get_if<views::sidebar::event::OpenSpace>(&e.event))
        out.push_back(o->space.id + " at " + o->tab.value_or("-"));
    return out;
  }

  std::int64_t seeded_at = 0;  // the moment the seed's times count back from
};

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The tooltip's lines name a running command's place by the listed space holding its folder, not
// by the agent that started it; without running commands they say so, then count the waiting.
TEST_F(SidebarFooter, TheTooltipLinesPlaceACommandInTheListedSpaceHoldingItsFolder) {
  open("api");
  const auto& split = sidebar().heavy_split;
  ASSERT_TRUE(split);
  const auto lines = views::sidebar::heavy_queue_lines(*split, sidebar(), seeded_at);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "cd /src/api && cargo build --release 2>&1 | tail -40 \u00b7 api \u00b7 2m 05s");
  EXPECT_EQ(lines[1], "2 waiting");
  ASSERT_TRUE(sidebar().space_for_folder("/src/api/crates/db"));
  EXPECT_EQ(sidebar().space_for_folder("/src/api/crates/db")->id, "s1");
  EXPECT_FALSE(sidebar().space_for_folder("/src/web"));
  state::heavy_queue::QueueSplit waiting_only;
  waiting_only.waiting = split->waiting;
  waiting_only.waiting.push_back(split->waiting.front());
  EXPECT_EQ(views::sidebar::heavy_queue_lines(waiting_only, sidebar(), seeded_at),
            (std::vector<std::string>{"Nothing running yet", "3 waiting"}));
  EXPECT_EQ(views::sidebar::heavy_queue_lines({}, sidebar(), seeded_at),
            (std::vector<std::string>{"Nothing running yet", "Nothing waiting"}));
}

// The mute button turns the app's one sound setting, the one the alerts play by, and shows what
// the sound settings changed elsewhere.
TEST_F(SidebarFooter, TheMuteButtonTurnsTheSoundsTheAlertsPlayBy) {
  const auto& dir = folder.path;
  views::sounds::Sounds sounds;
  sounds.prefs_path = dir / "sounds.json";
  h.app().set_global(std::move(sounds));
  open();
  const auto tip = [&](const std::string& text) {
    w().mouse_move({2, 300});
    w().draw();
    const auto b = w().bounds("mute-sounds");
    EXPECT_TRUE(b);
    if (!b) return false;
    w().mouse_move(b->center());
    const bool shown = h.run_until_text_shown(w(), text);
    w().mouse_move({2, 300});
    w().draw();
    return shown;
  };
  EXPECT_TRUE(tip("Mute sounds"));
  ASSERT_TRUE(w().click("mute-sounds"));
  EXPECT_TRUE(views::sounds::Sounds::copy_settings(h.app()).muted);
  EXPECT_TRUE(records::SoundPrefs::load(dir / "sounds.json").muted);
  EXPECT_TRUE(tip("Unmute sounds"));
  // Unmuted from the sound settings: the change alone asks for the frame that shows it.
  h.run_until([&] { return !w().draw_if_dirty(); });
  views::sounds::Sounds::set_muted(h.app(), false);
  EXPECT_TRUE(w().draw_if_dirty());
  EXPECT_TRUE(tip("Mute sounds"));
  EXPECT_FALSE(records::SoundPrefs::load(dir / "sounds.json").muted);
}

// Each pulse frame turns the arc by repainting its own square: the sidebar does not render again.
TEST_F(SidebarFooter, TheHeavyQueueArcTurnsByRepaintingItsOwnSquare) {
  open();
  w().draw();
  auto& headless = static_cast<ui::platform::HeadlessWindow&>(w().window().platform_window());
  (void)headless.take_area_requests();
  const auto arc = w().bounds("heavy-queue-arc");
  ASSERT_TRUE(arc);
  const auto first = sidebar().heavy_frame();
  std::vector<ui::Bounds> areas;
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& a : headless.take_area_requests()) areas.push_back(a);
    return areas.size() >= 3;
  }));
  EXPECT_NE(sidebar().heavy_frame(), first);
  EXPECT_FLOAT_EQ(sidebar().heavy_turn()->radians(),
                  sidebar().heavy_pulse_turn());
  for (const auto& a : areas) {
    EXPECT_TRUE(a.intersects(*arc));
    EXPECT_LE(a.size.width, arc->size.width * 1.5f);
  }
}

// A command of a space with a long name (a worktree goes by its branch): the row keeps its title
// whole and its one line, the space's name cut instead.
TEST_F(SidebarFooter, ALongSpaceNameIsCutBesideTheCommandsTitle) {
  open("experiment-very-long-branch-name-for-the-new-onboarding-checklist");
  w().resize({720, 640});
  click("heavy-queue");
  ASSERT_TRUE(shows_text("Heavy commands"));
  const auto running = w().bounds("heavy-toggle-h-run");
  const auto waiting = w().bounds("heavy-toggle-h-w1");
  ASSERT_TRUE(running && waiting);
  EXPECT_NEAR(running->size.height, waiting->size.height, 0.5f) << "the long name took a second line";
  bool title_cut = true, name_cut = false;
  for (const auto& op : w().window().scene().ops())
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout) {
      bool cut = false;
      for (const auto& line : t->layout->lines) cut = cut || line.ellipsis;
      if (t->layout->text == "login agent") title_cut = cut;
      if (t->layout->text.starts_with("experiment-very-long")) name_cut = cut;
    }
  EXPECT_FALSE(title_cut) << "the command's title was cut";
  EXPECT_TRUE(name_cut) << "the space's name was not cut";
}

// Hundreds of waiting commands run past the dialog's foot: its list carries the kit's bar, and
// dragging the bar to its foot brings the last command into sight.
TEST_F(SidebarFooter, ALongQueueIsCrossedByTheDialogsScrollbar) {
  open();
  const auto now = seeded_at;
  std::string commands;
  for (int i = 0; i < 200; ++i)
    commands += (i ? "," : "") + std::string(R"({"id": "q)") + std::to_string(i) + R"(", "pid": )" + std::to_string(100 + i) +
                R"(, "command": "make test", "cwd": "/src/api", "queuedAt": )" + std::to_string(now - 200'000 + i) +
                R"(, "state": "queued"})";
  ASSERT_TRUE(h.host.seed(R"({"heavy": {"slots": 1, "commands": [)" + commands + "]}}"));
  state::changes::bump(state::changes::ChangeTopic::heavy);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    const auto& q = sidebar().heavy_queue;
    return q && q->commands.size() == 200;
  }));
  w().resize({720, 900});
  click("heavy-queue");
  ASSERT_TRUE(shows("heavy-toggle-q0"));
  const auto list = w().bounds("heavy-queue-list");
  const auto bar = w().bounds("heavy-queue-list-scrollbar");
  ASSERT_TRUE(list && bar);
  EXPECT_NEAR(bar->right(), list->right(), 0.5f);
  EXPECT_FALSE(shows("heavy-toggle-q199"));
  w().drag({bar->center().x, bar->top() + 2}, {bar->center().x, bar->bottom() + 300});
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return shows("heavy-toggle-q199");
  })) << "the bar took the list to its last command";
  // In a window lower than the list would be, the list is as low as the dialog leaves it room:
  // its rows stay inside the dialog's edge (scrolling there), none drawn over what lies beneath.
  w().resize({760, 600});
  w().draw();
  w().draw();
  const auto dialog = w().bounds("dialog-0");
  const auto low = w().bounds("heavy-queue-list");
  ASSERT_TRUE(dialog && low);
  EXPECT_LE(dialog->bottom(), 600.5f);
  EXPECT_LE(low->bottom(), dialog->bottom() + 0.5f) << "the list runs past the dialog's foot";
  EXPECT_GT(low->size.height, 100.f) << "the list keeps a useful height";
}

TEST_F(SidebarFooter, HeavyQueueIndicatorOpensTheDialog) {
  open();
  EXPECT_TRUE(shows("heavy-queue"));
  EXPECT_TRUE(shows_text("2"));  // two commands wait
  // The indicator sits at the footer's right end.
  const auto footer_right = w().bounds("sidebar")->right();
  EXPECT_NEAR(w().bounds("heavy-queue")->right(), footer_right - 0.75f * 16, 2.0f);
  save_both("footer-heavy");
  // Its tooltip sums the queue up as the pointer reaches it: what runs, then how many wait.
  const auto indicator = *w().bounds("heavy-queue");
  w().mouse_move({indicator.right() + 200, indicator.top() - 200});
  w().draw();
  w().mouse_move(indicator.center());
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    std::string tip = views::sidebar::heavy_queue_tip(sidebar());
    const bool sums_up = tip.ends_with("\n2 waiting");
    core::make_one_line(tip);  // a text tooltip shows one line
    return sums_up && w().find_text(tip).has_value();
  })) << "the indicator's tooltip did not sum the queue up";
  w().mouse_move({10, 10});
  w().resize({720, 640});  // room for the 600-wide dialog
  click("heavy-queue");
  ASSERT_TRUE(shows_text("Heavy commands"));
  EXPECT_TRUE(shows_text("Builds run through vasdel heavy, 1 at a time at low priority; the rest wait their turn."));
  EXPECT_TRUE(shows_text("1 of 1 slot"));
  // The running command's time moves while the dialog is open, with no word from the host.
  const std::int64_t opened = wall_ms();
  const std::int64_t started = seeded_at - 125'000;
  EXPECT_TRUE(h.run_until([&] {
    const std::int64_t now = wall_ms();
    return now - opened >= 1500 && shows_text(::duration_text::format_elapsed(now - started));
  }));
  // Who started each command: the agent's tab, a command by hand, one whose agent is gone.
  EXPECT_TRUE(shows_text("login agent"));
  EXPECT_TRUE(shows_text("Started by hand"));
  EXPECT_TRUE(shows_text("Unknown agent"));
  EXPECT_TRUE(shows_text("crates/db"));  // relative to its space's folder
  EXPECT_TRUE(shows("heavy-open-h-run"));
  EXPECT_FALSE(shows("heavy-open-h-w1"));
  EXPECT_FALSE(shows("heavy-details-h-run"));
  click("heavy-toggle-h-run");
  ASSERT_TRUE(shows("heavy-details-h-run"));
  EXPECT_TRUE(shows_text("nice 10"));
  EXPECT_TRUE(shows_text("Started"));
  EXPECT_TRUE(shows_text("31"));
  save_both("heavy-dialog");
  click("heavy-toggle-h-run");
  EXPECT_FALSE(shows("heavy-details-h-run"));

  // Taking a waiting command out of the queue: asked first, then sent; its row goes.
  click("heavy-stop-h-w1");
  ASSERT_TRUE(shows_text("Take it out of the queue?"));
  click("confirm-ok");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/heavy/h-w1/stop") == 1; }));
  EXPECT_TRUE(h.run_until([&] { return !shows("heavy-toggle-h-w1"); }));
  EXPECT_TRUE(shows("heavy-toggle-h-w2"));

  // The open button closes the dialog and opens the agent's space, which shows the agent.
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
  click("heavy-open-h-run");
  EXPECT_FALSE(shows_text("Heavy commands"));
  EXPECT_EQ(opened_spaces(listener), (std::vector<std::string>{"s1 at -"}));
}

// A heavy command's agent is opened by its exact id only: a near id, or one the sidebar does not
// list, opens nothing.
TEST_F(SidebarFooter, AHeavyCommandsAgentOpensByItsExactIdOnly) {
  open();
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
  for (const std::string id : {"", "c", "c1 ", "C1", "c10", "gone"}) {
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_record_by_id(id, cx); });
    EXPECT_TRUE(opened_spaces(listener).empty()) << '"' << id << '"';
  }
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_record_by_id("c1", cx); });
  EXPECT_EQ(opened_spaces(listener), (std::vector<std::string>{"s1 at -"}));
}

TEST_F(SidebarFooter, AnEmptyQueueShowsNoIndicatorAndTheDialogSaysSo) {
  open();
  h.host.route("GET", "/api/heavy", [](const Request&) { return Response::json(R"({"slots": 2, "commands": []})"); });
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.heavy_queue = records::HeavyQueue{2, {}};
    cx.notify();
  });
  EXPECT_FALSE(shows("heavy-queue"));
  h.app().update_window(w().handle(), [&](ui::Window& win, ui::App& app) {
    app.update_in(view, &win, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_heavy_queue_dialog(win, cx); });
  });
  EXPECT_TRUE(shows_text("Builds run through vasdel heavy, 2 at a time at low priority; the rest wait their turn."));
  EXPECT_TRUE(shows_text("Nothing running or waiting"));
}

// A queue the host did not give is not an empty queue: the indicator stays, marked, the dialog
// says why, and its Retry brings the queue once the host gives it again.
TEST_F(SidebarFooter, AQueueTheHostCouldNotGiveKeepsItsIndicatorAndSaysWhy) {
  open();
  w().resize({720, 640});
  struct Case {
    const char* name;
    Response answer;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"refused", Response::error(500, "Internal server error"),
       "Could not load the heavy commands: the host ran into an error (Internal server error)."},
      {"wrong types", Response::json(R"({"slots": "one", "commands": 7})"),
       "Could not load the heavy commands: the host's answer could not be read."},
  };
  const std::string healthy = R"({"slots": 1, "commands": [{"id": "h-back", "pid": 9, "command": "make", "cwd": "/src/api",
                                  "queuedAt": 1, "state": "queued"}]})";
  for (const auto& c : cases) {
    // The host answers on its own thread, and may be asked again after the case is done.
    auto broken = std::make_shared<std::atomic<bool>>(true);
    h.host.route("GET", "/api/heavy", [broken, answer = c.answer, healthy](const Request&) {
      return *broken ? answer : Response::json(healthy);
    });
    state::changes::bump(state::changes::ChangeTopic::heavy);
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return shows("heavy-queue-failed");
    })) << c.name;
    EXPECT_TRUE(shows("heavy-queue")) << c.name;
    EXPECT_FALSE(shows("heavy-queue-waiting")) << c.name << ": a count of a queue not read";
    click("heavy-queue");
    ASSERT_TRUE(shows_text("Heavy commands")) << c.name;
    EXPECT_TRUE(shows_text(c.said)) << c.name;
    EXPECT_FALSE(shows_text("Nothing running or waiting")) << c.name;
    *broken = false;
    click("heavy-queue-retry");
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      return shows("heavy-toggle-h-back");
    })) << c.name << ": the retry brought the queue into the open dialog";
    EXPECT_FALSE(shows_text(c.said)) << c.name;
    w().key("escape");
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      return !shows_text("Heavy commands") && shows("heavy-queue-waiting") && !shows("heavy-queue-failed");
    })) << c.name;
  }
}

// A queue still on its way is no empty queue: its button is there from the start, faint and
// without a count, and the dialog it opens says the queue is coming; once the host answers, the
// footer shows what the queue holds (nothing at all for an empty one) and the open dialog its rows.
TEST(SidebarFooterQueueComing, TheButtonWaitsForTheQueueThenShowsWhatItHolds) {
  struct Case {
    const char* name;
    std::optional<std::string> queue;  // none: the seed's, with a running and two waiting commands
    const char* dialog_shows;          // once the queue came
    bool button_stays;
  };
  const Case cases[] = {
      {"commands queued", std::nullopt, "heavy-toggle-h-run", true},
      {"nothing queued", R"({"slots": 1, "commands": []})", "heavy-queue-empty", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct Footer : SidebarFooter {
      void TestBody() override {}
    } f;
    if (c.queue)
      f.h.host.route("GET", "/api/heavy", [queue = *c.queue](const Request&) { return Response::json(queue); });
    ASSERT_EQ(f.h.host.set_faults("GET /api/heavy=held"), "");
    f.open("api", false);
    ASSERT_TRUE(f.h.run_until([&] { return f.shows("heavy-queue-loading"); }));
    EXPECT_FALSE(f.sidebar().heavy_queue) << "the queue is still on its way";
    EXPECT_TRUE(f.shows("heavy-queue"));
    EXPECT_FALSE(f.shows("heavy-queue-waiting")) << "a count of a queue not come";
    EXPECT_FALSE(f.shows("heavy-queue-failed"));
    if (!c.queue) f.save_both("footer-heavy-coming");
    // The queue's call is still out: the click's own frame is waited for, not every task's end.
    ASSERT_TRUE(f.w().click("heavy-queue"));
    ASSERT_TRUE(f.h.run_until([&] { return f.shows_text("Heavy commands"); }));
    EXPECT_TRUE(f.shows_text(std::string(views::sidebar::kHeavyQueueLoading)));
    EXPECT_FALSE(f.shows_text("Nothing running or waiting"));
    EXPECT_FALSE(f.shows("heavy-queue-retry"));

    ASSERT_EQ(f.h.host.set_faults(""), "");
    EXPECT_GT(f.h.host.release_held(), 0u);
    EXPECT_TRUE(f.h.run_until([&] { return f.shows(c.dialog_shows); })) << "the queue came into the open dialog";
    EXPECT_FALSE(f.shows_text(std::string(views::sidebar::kHeavyQueueLoading)));
    f.w().key("escape");
    EXPECT_TRUE(f.h.run_until([&] { return !f.shows_text("Heavy commands") && !f.shows("heavy-queue-loading"); }));
    EXPECT_EQ(f.shows("heavy-queue"), c.button_stays);
    EXPECT_EQ(f.shows("heavy-queue-waiting"), c.button_stays);
  }
}

TEST_F(SidebarFooter, InstallThenRestartTheHostFromTheNotice) {
  open();
  ASSERT_TRUE(shows_text("Update to 0.2.0"));
  // The notice is one line, its label; what it means is its tooltip, shown as the pointer reaches it.
  const std::string detail = "Download, check and install 0.2.0, then restart into it (terminals and agents keep running)";
  EXPECT_FALSE(shows_text(detail)) << "the explanation is drawn in the footer, not only in the tooltip";
  EXPECT_LT(w().bounds("update-notice")->size.height, 12.0f * 2 + 8) << "the notice takes more than one line";
  const auto notice = *w().bounds("update-notice");
  w().mouse_move({notice.right() + 200, notice.top() - 200});
  w().draw();
  w().mouse_move(notice.center());
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text(detail).has_value();
  })) << "the notice's tooltip did not explain it";
  w().mouse_move({10, 10});
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find_text(detail).has_value();
  }));
  save_both("footer-update");
  // The host installs and then runs the new version at the first poll.
  h.host.route("GET", "/api/updates", [](const Request&) {
    return Response::json(R"({"enabled": true, "current": "0.2.0", "installed": "0.2.0", "restartRequired": true})");
  });
  click("update-notice");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/updates/install") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return shows_text("Restart to update"); }));
  EXPECT_TRUE(h.run_until([&] { return sidebar().update_status->current == "0.2.0"; }));

  // The restart: "Restarting…" until the host answers without a pending restart; a second click
  // while it runs sends nothing more.
  click("update-notice");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/server/restart") == 1; }));
  EXPECT_TRUE(shows_text("Restarting\u2026"));
  click("update-notice");
  h.host.route("GET", "/api/updates", [](const Request&) {
    return Response::json(R"({"enabled": true, "current": "0.2.0", "installed": "0.2.0", "restartRequired": false})");
  });
  EXPECT_TRUE(h.run_until([&] { return !shows("update-notice"); }));
  EXPECT_EQ(h.requests_to("POST /api/server/restart"), 1u);
}

// A restart whose end the polls never see (the host still waits for it, or never answers again)
// is said in a notice in plain words, and the notice turns back to "Restart to update".
TEST_F(SidebarFooter, ARestartTheHostNeverTookIsSaid) {
  open();
  struct Case {
    const char* name;
    std::function<Response()> updates;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"still waiting",
       [] {
         return Response::json(
             R"({"enabled": true, "current": "0.1.5-beta", "installed": "0.2.0", "restartRequired": true})");
       },
       "The host did not restart: it still runs 0.1.5-beta. \"Restart to update\" tries again."},
      {"no answer", [] { return Response::error(502, "Bad gateway"); },
       "The host did not answer again after it was asked to restart; it may still be starting."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.update_status->restart_required = true;
      s.update_status->installed = "0.2.0";
      cx.notify();
    });
    h.host.route("GET", "/api/updates", [&](const Request&) { return c.updates(); });
    const std::size_t before = root->read(h.app()).notifications().size();
    // The footer's own restart, with polls a few milliseconds apart.
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.update_restarting = true;
      views::tasks::spawn_view_task(cx, w().handle(), [api = views::host_api(h.app())](views::tasks::ViewTask<Sidebar> task) {
        return views::sidebar::updates::restart_and_follow(task, api, std::chrono::milliseconds(1), 3);
      }).detach();
    });
    ASSERT_TRUE(h.run_until([&] { return root->read(h.app()).notifications().size() == before + 1; }));
    EXPECT_EQ(root->read(h.app()).notifications().back().message, c.said);
    EXPECT_FALSE(sidebar().update_restarting);
    EXPECT_TRUE(shows_text("Restart to update"));
  }
}

// A refused install or restart is told in a window notice in the host's words (no dialog), and the
// status loop's answers are stored again.
TEST_F(SidebarFooter, ARefusedUpdateActionSaysWhyInANoticeAndClearsTheWait) {
  open();
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.update_status->restart_required = true;
    s.update_status->installed = "0.2.0";
    cx.notify();
  });
  h.host.route("POST", "/api/server/restart", [](const Request&) { return Response::error(403, "restarts are off"); });
  ASSERT_TRUE(shows_text("Restart to update"));
  click("update-notice");
  EXPECT_TRUE(h.run_until([&] { return root->read(h.app()).notifications().size() == 1; }));
  EXPECT_NE(root->read(h.app()).notifications().front().message.find("restarts are off"), std::string::npos);
  EXPECT_FALSE(shows("alert-ok"));
  EXPECT_TRUE(shows_text("Restart to update"));
  EXPECT_FALSE(sidebar().update_restarting);
  EXPECT_FALSE(sidebar().update_action_running);
}

TEST_F(SidebarFooter, ARefusedInstallSaysWhyInANoticeAndClearsTheWait) {
  open();
  h.host.route("POST", "/api/updates/install", [](const Request&) { return Response::error(409, "an install runs already"); });
  ASSERT_TRUE(shows_text("Update to 0.2.0"));
  click("update-notice");
  EXPECT_TRUE(h.run_until([&] { return root->read(h.app()).notifications().size() == 1; }));
  EXPECT_NE(root->read(h.app()).notifications().front().message.find("an install runs already"), std::string::npos);
  EXPECT_FALSE(shows("alert-ok"));
  EXPECT_FALSE(sidebar().update_action_running);
}

}  // namespace
