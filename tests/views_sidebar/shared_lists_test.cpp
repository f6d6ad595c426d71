// Attention entries, finished conversations, pasted file references
// and the diagram frame's height.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/paths.hpp"
#include "views/model/attention/attention.hpp"
#include "views/pages/home/draft_attachments/pasted_files.hpp"
#include "views/diagram/frame_height.hpp"

namespace {

namespace att = state::attention;
namespace vn = views::notifications;
using records::AgentActivity;

TEST(AttentionEntries, ReportsMergeWithWhatIsStillPending) {
  const vn::ActivityList activity = {
      {"idle0", AgentActivity::Idle},       {"idle1", AgentActivity::Idle}, {"busy", AgentActivity::Working},
      {"blocked1", AgentActivity::Blocked}, {"again", AgentActivity::Idle}};
  const std::vector<vn::AttentionEntry> current = {
      {"idle0", 1, 0}, {"idle1", 1, 1}, {"busy", 2, 0}, {"blocked1", 2, 1}, {"gone", 2, 0}, {"again", 2, 0}};

  // Kept: an idle agent of kind 0 and a blocked one of kind 1; dropped: kind 1 gone idle, a
  // working agent, an agent no longer known, and the re-reported one (now at the front).
  const auto next = vn::merge_attention_entries({{"again", 1}, {"new", 0}}, 3, current, activity);
  const std::vector<vn::AttentionEntry> want = {{"again", 3, 1}, {"new", 3, 0}, {"idle0", 1, 0}, {"blocked1", 2, 1}};
  EXPECT_EQ(next, want);
  EXPECT_EQ(vn::collect_removed_keys(current, next), (std::vector<std::string>{"idle1", "busy", "gone"}));

  // A report without entries: the kind-1 entry of an idle agent goes, and so does an unknown one.
  EXPECT_EQ(vn::merge_attention_entries({}, 4, want, activity),
            (std::vector<vn::AttentionEntry>{{"idle0", 1, 0}, {"blocked1", 2, 1}}));
  EXPECT_TRUE(vn::collect_removed_keys(want, want).empty());
  EXPECT_EQ(vn::collect_removed_keys(want, {}).size(), want.size());
}

TEST(AttentionEntries, FinishedConversationsAreReportedOnce) {
  auto conversation = [](std::string id, AgentActivity activity, std::vector<bool> steps,
                         std::optional<records::WaitingKind> waiting = std::nullopt) {
    records::ConversationSummary c;
    c.id = std::move(id);
    c.activity = activity;
    for (bool done : steps) c.steps.push_back(records::ConversationStep{"s", done, false});
    if (waiting) {
      c.waiting.emplace();
      c.waiting->kind = *waiting;
    }
    return c;
  };
  std::vector<records::ConversationSummary> list = {
      conversation("done", AgentActivity::Idle, {true, true}),
      conversation("nosteps", AgentActivity::Idle, {}),
      conversation("partial", AgentActivity::Idle, {true, false}),
      conversation("queued", AgentActivity::Idle, {true}, records::WaitingKind::Queued),
      conversation("other-wait", AgentActivity::Idle, {true}, records::WaitingKind::Other),
      conversation("working", AgentActivity::Working, {true}),
      conversation("elsewhere", AgentActivity::Idle, {true}),
  };
  const std::vector<std::string> panes = {"done", "nosteps", "partial", "queued", "other-wait", "working"};
  EXPECT_EQ(att::take_newly_finished_ids(list, panes), (std::vector<std::string>{"done", "other-wait"}));
  EXPECT_TRUE(list[0].seen);
  EXPECT_FALSE(list[6].seen);
  EXPECT_TRUE(att::take_newly_finished_ids(list, panes).empty());
}

TEST(PastedFiles, EveryLineAnExistingFileOrNothing) {
  namespace da = state::draft_attachments;
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "pasted files";
  std::filesystem::create_directories(dir);
  const auto a = (dir / "a b.txt").string();
  const auto b = (dir / "b.png").string();
  for (const auto& f : {a, b}) std::ofstream(f) << "x";
  const auto link = (dir / "to a.txt").string();
  std::filesystem::remove(link);
  std::filesystem::create_symlink(a, link);
  const std::string dir_url = "file://" + std::string(VASDEL_BINARY_DIR) + "/pasted%20files";

  using Files = std::vector<da::PastedFile>;
  struct Case {
    std::vector<std::string> lines;
    std::optional<Files> files;
  };
  const Case cases[] = {
      {{a, b}, Files{{a, false}, {b, false}}},
      {{dir_url + "/a%20b.txt"}, Files{{a, true}}},
      {{"file://localhost" + std::string(VASDEL_BINARY_DIR) + "/pasted%20files/b.png"}, Files{{b, true}}},
      {{}, Files{}},
      {{"file://localhost"}, std::nullopt},
      {{dir.string()}, std::nullopt},                 // a folder
      {{a, "notes.txt"}, std::nullopt},               // relative
      {{a, b, (dir / "missing").string()}, std::nullopt},
      {{b + " "}, std::nullopt},                      // taken as written
      {{a, link}, std::nullopt},                      // a link, though it leads to a file
      {{dir_url + "/to%20a.txt"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(da::collect_pasted_files(c.lines), c.files) << ::testing::PrintToString(c.lines);

  EXPECT_EQ(paths::percent_decode("a%20b%2"), "a b%2");
  EXPECT_EQ(paths::percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(paths::percent_decode("%C3%A9%FF"), "\xC3\xA9\xEF\xBF\xBD");
}

TEST(DiagramFrame, InlineHeight) {
  struct Case {
    float w, h, measured, height;
  };
  const Case cases[] = {
      {0, 300, 632, 96},        // not known yet
      {400, 300, 632, 332},     // room enough: natural size
      {1200, 900, 632, 480},    // half size, 482 clamped
      {1000, 100, 532, 96},     // half size, 82 raised
      {200, 400, 20, 96},       // narrower than the room: scale 1/w, then raised
      {100, 600, 82, 332},      // 50/100 of 600 plus the room
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::diagram::inline_frame_height(c.w, c.h, c.measured), c.height) << c.w << "x" << c.h;
}

}  // namespace

#include "state/keymap/key_conflicts.hpp"

namespace {

TEST(KeyConflicts, OtherCommandsInAnOverlappingContextWithACollidingKey) {
  auto command = [](std::string id, std::string context) {
    state::CommandSpec c;
    c.id = std::move(id);
    c.context = std::move(context);
    return c;
  };
  const std::vector<state::CommandSpec> commands = {
      command("edited", "editor"),  command("same-ctx", "editor"), command("global", "global"),
      command("other-ctx", "terminal"), command("chord", "editor"),  command("unbound", "editor"),
      command("prefix", "editor")};
  const std::map<std::string, std::vector<std::string>> keys = {
      {"edited", {"ctrl+k"}},    {"same-ctx", {"ctrl+j", "ctrl+k"}}, {"global", {"ctrl+k"}},
      {"other-ctx", {"ctrl+k"}}, {"chord", {"ctrl+k ctrl+s"}},       {"prefix", {"ctrl+kk"}}};
  // The edited command never conflicts with itself; "ctrl+kk" is another key, not a chord start.
  EXPECT_EQ(state::keymap::collect_conflicting_commands(commands, commands[0], keys, "ctrl+k"),
            (std::vector<std::string>{"same-ctx", "global", "chord"}));
  // A chord conflicts with a command bound to its first keystroke alone.
  EXPECT_EQ(state::keymap::collect_conflicting_commands(commands, commands[0], keys, "ctrl+j ctrl+x"),
            (std::vector<std::string>{"same-ctx"}));
  // A global command being edited meets every context.
  EXPECT_EQ(state::keymap::collect_conflicting_commands(commands, commands[2], keys, "ctrl+k"),
            (std::vector<std::string>{"edited", "same-ctx", "other-ctx", "chord"}));
}

}  // namespace

#include "views/editor/slash_menu/slash_matches.hpp"

namespace {

namespace sm = state::slash_menu;

TEST(SlashMatches, RanksOfALabel) {
  struct Case {
    std::string query;
    std::string label;
    std::vector<std::string> keywords;
    std::optional<std::uint8_t> rank;
  };
  const Case cases[] = {
      {"  ", "Heading 1", {}, 0},       {"HEA", "Heading 1", {}, 0},   {"1", "Heading 1", {}, 1},
      {"ead", "Heading 1", {}, 3},      {"hd", "Heading 1", {}, 4},    {"xyz", "Heading 1", {}, std::nullopt},
      {"list", "to-do list", {}, 1},    {"do", "to-do", {}, 1},        {"chart", "Flow", {"flowchart", "chart"}, 2},
      {"cafe", "Café", {}, 0},          {" café ", "CAFE au lait", {}, 0},
      // A word is a piece between separators: a query that runs on past one is only contained.
      {"b-c", "a-b-c", {}, 3},          {"b", "a-b-c", {}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(sm::rank_match(c.query, c.label, c.keywords), c.rank) << c.query << " / " << c.label;
}

TEST(SlashMatches, CollectedAndOrderedByRankRecentUseAndPlace) {
  const std::vector<std::string> texts = {"Alpha", "Beta", "Gamma", "Alphabet"};
  constexpr auto kNone = std::numeric_limits<std::uint64_t>::max();
  // Indices count every candidate looked at, matched or not.
  EXPECT_EQ(sm::collect_text_matches(texts, 0, "bet", {}), (std::vector<sm::SlashMatch>{{0, kNone, 1}, {3, kNone, 3}}));
  EXPECT_EQ(sm::collect_text_matches(texts, 10, "gam", {}), (std::vector<sm::SlashMatch>{{0, kNone, 12}}));
  EXPECT_TRUE(sm::collect_text_matches({}, 0, "a", {}).empty());

  // An empty query: recent choices first, most recent first, then the rest in list order.
  EXPECT_EQ(sm::sort_matches(sm::collect_text_matches(texts, 0, "", {"Gamma", "Beta"})),
            (std::vector<std::uint64_t>{2, 1, 0, 3}));
  // Same rank: the remembered one first; else list order.
  EXPECT_EQ(sm::sort_matches(sm::collect_text_matches(texts, 0, "alp", {"Alphabet"})),
            (std::vector<std::uint64_t>{3, 0}));

  // Class first, then the recent place, then the index, all compared unsigned.
  EXPECT_EQ(sm::sort_matches({{1, kNone, 0}, {0, kNone, 1}, {0, 2, 2}, {0, 0, 3}, {4, 0, 4}}),
            (std::vector<std::uint64_t>{3, 2, 1, 0, 4}));

  // Records walk their labels from `start` until the shorter list ends.
  EXPECT_EQ(sm::collect_record_matches({"k0", "k1", "k2"}, {"zero", "one"}, 1, 0, "", {"k1"}),
            (std::vector<sm::SlashMatch>{{0, 0, 0}}));
  const std::vector<sm::LabeledRow> languages = {{"", "Plain text"}, {"json", "JSON"}, {"md", "Markdown"}};
  EXPECT_EQ(sm::sort_matches(sm::collect_language_matches(languages, 0, "text", {})), (std::vector<std::uint64_t>{0}));
}

}  // namespace

#include "core/clock.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/codebase_graph/codebase_layout/codebase_model.hpp"
#include "views/codebase_graph/graph_paint.hpp"
#include "views/model/lists/geometry_lists.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "state/palette_ranking.hpp"

namespace {

namespace wl = state::word_lists;
using Texts = std::vector<std::string>;

TEST(WordLists, OneTextPerValue) {
  EXPECT_EQ(wl::format_effort_labels({"xhigh", "high", "low", "", "étendu", "ßig", "\ufb01ne"}),
            (Texts{"Extra high", "High", "Low", "", "Étendu", "SSig", "FIne"}));
  state::CommandSpec open;
  open.id = "file.open";
  open.title = "Open file";
  EXPECT_EQ(views::pages::shortcuts_settings::command_titles({"file.open", "nope"}, {open}), (Texts{"Open file", "nope"}));
  EXPECT_EQ(strings::replace_line_feeds({"a\r\nb\n"}), (Texts{"a\r b "}));
  EXPECT_EQ(state::palette_ranking::lowercase_all({"ÀB", "Straße"}), (Texts{"àb", "straße"}));
  EXPECT_EQ(strings::bullet_lines({"one", ""}), (Texts{"- one", "- "}));
  EXPECT_EQ(strings::prefixed_numbers({0, 42}, "#"), (Texts{"#0", "#42"}));
  EXPECT_EQ(strings::text_colon_numbers({3000, 8080}, "localhost"), (Texts{"localhost:3000", "localhost:8080"}));
  EXPECT_EQ(strings::colon_numbers({65535}), (Texts{":65535"}));
  EXPECT_EQ(wl::activity_debug_word(records::AgentActivity::Blocked), "Blocked");
  std::string summary = "fix:";
  wl::write_debug_word(records::AgentActivity::Working, summary);
  EXPECT_EQ(summary, "fix:Working");
  using S = records::IssueStatus;
  using P = records::IssuePriority;
  // The order the issues page groups by status and by priority.
  EXPECT_EQ(wl::words_of(std::vector<S>{S::InReview, S::InProgress, S::Todo, S::Backlog, S::Done, S::Canceled}),
            (Texts{"in_review", "in_progress", "todo", "backlog", "done", "canceled"}));
  EXPECT_EQ(wl::words_of(std::vector<P>{P::Urgent, P::High, P::Medium, P::Low, P::None}),
            (Texts{"urgent", "high", "medium", "low", "none"}));
  EXPECT_TRUE(wl::words_of(std::vector<S>{}).empty());
  EXPECT_EQ(wl::string_values({"a", ""}), (std::vector<json::Value>{json::Value("a"), json::Value("")}));
  EXPECT_EQ(strings::into_owned_list({"x", "y z"}), (Texts{"x", "y z"}));
  const std::vector<std::pair<int, std::string>> ranked = {{9, "a"}, {5, "b"}, {1, "c"}};
  auto text = [](const std::string& s) { return s; };
  EXPECT_EQ(views::palette::take_top_texts(ranked, 5, text), (Texts{"a", "b", "c"}));
  EXPECT_EQ(views::palette::take_top_texts(ranked, 2, text), (Texts{"a", "b"}));
  EXPECT_TRUE(views::palette::take_top_texts(ranked, 0, text).empty());
}

TEST(GeometryLists, RingCurvesAndTheCodebaseGraphsNumbers) {
  const auto ring = views::last_action::compute_ring_points(1, 48, {10, 20}, 5, 0, 48);
  ASSERT_EQ(ring.size(), 49u);
  EXPECT_FLOAT_EQ(ring.front().x, 10);
  EXPECT_FLOAT_EQ(ring.front().y, 15);
  EXPECT_NEAR(ring.back().x, ring.front().x, 1e-4);
  EXPECT_NEAR(ring.back().y, ring.front().y, 1e-4);
  EXPECT_NEAR(ring[12].x, 15, 1e-4);  // a quarter on: clockwise, to the right
  EXPECT_TRUE(views::last_action::compute_ring_points(1, 48, {0, 0}, 5, 3, 2).empty());

  // The canvas's link curves as they run: gone at 1.4 s, one added after now not begun.
  const auto now = core::now();
  using std::chrono::milliseconds;
  std::vector<views::canvas::LinkCurve> curves;
  for (int age : {0, 700, 1399, 1400, -50}) curves.push_back({{1, 2}, {}, {}, {}, now - milliseconds(age)});
  const auto drawn = views::canvas::AgentCanvas::compute_curve_progress(curves, now);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(curves.size(), 4u);
  EXPECT_FLOAT_EQ(drawn[0].second, 0);
  EXPECT_NEAR(drawn[1].second, 0.5, 1e-4);
  EXPECT_LT(drawn[2].second, 1);
  EXPECT_FLOAT_EQ(drawn[3].second, 0);  // added after now
  EXPECT_EQ(drawn[0].first.from, (state::canvas::CanvasPoint{1, 2}));

  EXPECT_EQ(views::codebase_graph::estimate_label_widths({"abc", "\xC3\xA9\xC3\xA9\xC3\xA9", ""}),
            (std::vector<double>{3 * 6.1 + 16, 3 * 6.1 + 16, 16}));
  const auto strengths = state::codebase_layout::compute_edge_strengths({{0, 1, 0}, {0, 2, 100}}, {7, 7, 8});
  EXPECT_DOUBLE_EQ(strengths[0], 0.02);
  EXPECT_NEAR(strengths[1], 0.035, 1e-12);
  EXPECT_EQ(state::codebase_layout::scale_values({1, 2.5}, 2), (std::vector<double>{2, 5}));
  // Agents 0 and 1 wrote file 2, agent 0 file 0; the index lists each file's writers once.
  const state::codebase_layout::FileAgents written = {{0, {0}}, {2, {0, 1}}, {7, {}}};
  EXPECT_EQ(views::codebase_graph::count_writers_per_file(written, 0, 3), (std::vector<std::uint64_t>{1, 0, 2}));
  EXPECT_EQ(views::codebase_graph::count_writers_per_file(written, 7, 8), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(views::codebase_graph::count_writers_per_file(written, 2, 2).empty());
  // x and y both count 2 in the first group: x was met first, at member 3.
  const std::vector<std::string> texts = {"x", "y", "y", "x", "z"};
  EXPECT_EQ(views::codebase_graph::pick_dominant_members({{3, 1, 2, 0}, {4, 1, 2}, {}}, texts),
            (std::vector<std::size_t>{3, 1, 0}));
}

}  // namespace

#include "views/sidebar/detail/agent_refs.hpp"

namespace {

TEST(AgentRefs, ConversationsFirstThenTerminalAgentsAndTheBlockedOnes) {
  auto conversation = [](std::string id, AgentActivity activity, std::optional<std::string> summary) {
    records::ConversationSummary c;
    c.id = id;
    c.title = "Task " + id;
    c.activity = activity;
    c.summary = std::move(summary);
    return c;
  };
  auto shell = [](std::string pane, AgentActivity activity, std::optional<std::string> title) {
    records::ShellAgent a;
    a.pane_id = std::move(pane);
    a.tool = "coder";
    a.location = "2 › 1";
    a.activity = activity;
    a.title = std::move(title);
    return a;
  };
  const std::vector<records::ConversationSummary> conversations = {
      conversation("c1", AgentActivity::Working, std::nullopt), conversation("c2", AgentActivity::Blocked, "Asks to push"),
      conversation("c3", AgentActivity::Blocked, std::nullopt)};
  const std::vector<records::ShellAgent> agents = {shell("p1", AgentActivity::Blocked, std::nullopt),
                                                   shell("p2", AgentActivity::Idle, "idle one"),
                                                   shell("p3", AgentActivity::Blocked, "Deploy")};

  const auto refs = views::sidebar::collect_agent_refs(conversations, agents);
  ASSERT_EQ(refs.size(), 6u);
  EXPECT_EQ(std::get<const records::ConversationSummary*>(refs[0]), &conversations[0]);
  EXPECT_EQ(std::get<const records::ShellAgent*>(refs[3]), &agents[0]);
  EXPECT_TRUE(views::sidebar::collect_agent_refs({}, {}).empty());

  using Row = views::sidebar::BlockedAgentRow;
  std::vector<Row> walked;
  views::sidebar::BlockedAgentRows all(conversations, agents);
  while (auto row = all.next_blocked_agent_row()) walked.push_back(std::move(*row));
  EXPECT_EQ(walked,
            (std::vector<Row>{{"conversation:c2", "Task c2", "Asks to push"},
                              {"conversation:c3", "Task c3", std::nullopt},
                              {"pane:p1", "coder", "In a terminal, tab 2 › 1"},
                              {"pane:p3", "Deploy", "In a terminal, tab 2 › 1"}}));
  const std::vector<records::ShellAgent> no_agents;
  views::sidebar::BlockedAgentRows none(conversations, no_agents);
  ASSERT_TRUE(none.next_blocked_agent_row());
  ASSERT_TRUE(none.next_blocked_agent_row());
  EXPECT_FALSE(none.next_blocked_agent_row());
  EXPECT_FALSE(none.next_blocked_agent_row());  // stays ended
}

}  // namespace
