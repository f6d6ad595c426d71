// Lists of words and numbers several views share, the geometry lists (the last action's ring, the
// canvas's link curves, the codebase graph's numbers) and the agents a conversation refers to.
#include <gtest/gtest.h>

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
  // "xhigh" has wording of its own; the others get their first letter in upper case by Unicode
  // rules, where one character may become two: "ß" gives "SS" and the "fi" ligature gives "FI".
  // Empty text stays empty.
  EXPECT_EQ(wl::format_effort_labels({"xhigh", "high", "low", "", "étendu", "ßig", "\ufb01ne"}),
            (Texts{"Extra high", "High", "Low", "", "Étendu", "SSig", "FIne"}));
  state::CommandSpec open;
  open.id = "file.open";
  open.title = "Open file";
  // An id without a command stands for itself, so the result has one text for each id asked for.
  EXPECT_EQ(views::pages::shortcuts_settings::command_titles({"file.open", "nope"}, {open}), (Texts{"Open file", "nope"}));
  // Only the line feed becomes a space; the carriage return before it stays.
  EXPECT_EQ(strings::replace_line_feeds({"a\r\nb\n"}), (Texts{"a\r b "}));
  EXPECT_EQ(state::palette_ranking::lowercase_all({"ÀB", "Straße"}), (Texts{"àb", "straße"}));
  EXPECT_EQ(strings::bullet_lines({"one", ""}), (Texts{"- one", "- "}));
  EXPECT_EQ(strings::prefixed_numbers({0, 42}, "#"), (Texts{"#0", "#42"}));
  EXPECT_EQ(strings::text_colon_numbers({3000, 8080}, "localhost"), (Texts{"localhost:3000", "localhost:8080"}));
  EXPECT_EQ(strings::colon_numbers({65535}), (Texts{":65535"}));
  EXPECT_EQ(wl::activity_debug_word(records::AgentActivity::Blocked), "Blocked");
  std::string summary = "fix:";
  // Appends to the text it is given, so the "fix:" already there is kept.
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
  // Empty text becomes an empty JSON string, not null.
  EXPECT_EQ(wl::string_values({"a", ""}), (std::vector<json::Value>{json::Value("a"), json::Value("")}));
  EXPECT_EQ(strings::into_owned_list({"x", "y z"}), (Texts{"x", "y z"}));
  const std::vector<std::pair<int, std::string>> ranked = {{9, "a"}, {5, "b"}, {1, "c"}};
  auto text = [](const std::string& s) { return s; };
  // The count is an upper limit: 5 asked of 3 gives all 3. The list is taken in the order it has,
  // best score first here.
  EXPECT_EQ(views::palette::take_top_texts(ranked, 5, text), (Texts{"a", "b", "c"}));
  EXPECT_EQ(views::palette::take_top_texts(ranked, 2, text), (Texts{"a", "b"}));
  EXPECT_TRUE(views::palette::take_top_texts(ranked, 0, text).empty());
}

TEST(GeometryLists, RingCurvesAndTheCodebaseGraphsNumbers) {
  const auto ring = views::last_action::compute_ring_points(1, 48, {10, 20}, 5, 0, 48);
  // Steps 0 to 48 count both ends, hence 49 points. The first lies straight above the centre by
  // the radius, at (10, 20 - 5), and the last closes the ring on it, within rounding.
  ASSERT_EQ(ring.size(), 49u);
  EXPECT_FLOAT_EQ(ring.front().x, 10);
  EXPECT_FLOAT_EQ(ring.front().y, 15);
  EXPECT_NEAR(ring.back().x, ring.front().x, 1e-4);
  EXPECT_NEAR(ring.back().y, ring.front().y, 1e-4);
  EXPECT_NEAR(ring[12].x, 15, 1e-4);  // a quarter on: clockwise, to the right
  // A first step after the last one, 3 and 2, gives no points.
  EXPECT_TRUE(views::last_action::compute_ring_points(1, 48, {0, 0}, 5, 3, 2).empty());

  // The canvas's link curves as they run: gone at 1.4 s, one added after now not begun.
  const auto now = core::now();
  using std::chrono::milliseconds;
  std::vector<views::canvas::LinkCurve> curves;
  // Ages in milliseconds before now; -50 puts the start 50 ms ahead.
  for (int age : {0, 700, 1399, 1400, -50}) curves.push_back({{1, 2}, {}, {}, {}, now - milliseconds(age)});
  const auto drawn = views::canvas::AgentCanvas::compute_curve_progress(curves, now);
  ASSERT_EQ(drawn.size(), 4u);
  // Five curves went in: the call also removes the finished one, aged 1400, from the caller's
  // list, so a list drawn repeatedly does not keep ended curves.
  EXPECT_EQ(curves.size(), 4u);
  EXPECT_FLOAT_EQ(drawn[0].second, 0);
  // Progress is the age over the full run: 700 / 1400 = 0.5. At 1399 it is just under 1, and the
  // curve is still drawn.
  EXPECT_NEAR(drawn[1].second, 0.5, 1e-4);
  EXPECT_LT(drawn[2].second, 1);
  // The curve aged -50 was fifth and moves to index 3 once the finished one is gone. Its progress
  // is held at 0 and does not go negative.
  EXPECT_FLOAT_EQ(drawn[3].second, 0);  // added after now
  EXPECT_EQ(drawn[0].first.from, (state::canvas::CanvasPoint{1, 2}));

  // Width is 6.1 for each character plus 16 of fixed room. Characters are counted, not bytes: the
  // three accented letters take six bytes in UTF-8 yet measure the same 34.3 as "abc".
  EXPECT_EQ(views::codebase_graph::estimate_label_widths({"abc", "\xC3\xA9\xC3\xA9\xC3\xA9", ""}),
            (std::vector<double>{3 * 6.1 + 16, 3 * 6.1 + 16, 16}));
  const auto strengths = state::codebase_layout::compute_edge_strengths({{0, 1, 0}, {0, 2, 100}}, {7, 7, 8});
  EXPECT_DOUBLE_EQ(strengths[0], 0.02);
  // Strengths come back in the order of the edges; this one is compared with a tolerance because
  // its arithmetic need not land on the exact double.
  EXPECT_NEAR(strengths[1], 0.035, 1e-12);
  EXPECT_EQ(state::codebase_layout::scale_values({1, 2.5}, 2), (std::vector<double>{2, 5}));
  // Agents 0 and 1 wrote file 2, agent 0 file 0; the index lists each file's writers once.
  const state::codebase_layout::FileAgents written = {{0, {0}}, {2, {0, 1}}, {7, {}}};
  // Counts files 0 up to but not including 3. File 1 is absent from the index and still gets its
  // place, with 0, so the position in the result is the file number less the start.
  EXPECT_EQ(views::codebase_graph::count_writers_per_file(written, 0, 3), (std::vector<std::uint64_t>{1, 0, 2}));
  // File 7 is in the index with nobody listed, which counts the same as being absent.
  EXPECT_EQ(views::codebase_graph::count_writers_per_file(written, 7, 8), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(views::codebase_graph::count_writers_per_file(written, 2, 2).empty());
  // x and y both count 2 in the first group: x was met first, at member 3.
  const std::vector<std::string> texts = {"x", "y", "y", "x", "z"};
  // The answer is a member, not a text: the first one met that carries the commonest text. In the
  // second group "z" at 4 comes first but counts once, while "y" counts twice and was met at 1. An
  // empty group gives 0.
  EXPECT_EQ(views::codebase_graph::pick_dominant_members({{3, 1, 2, 0}, {4, 1, 2}, {}}, texts),
            (std::vector<std::size_t>{3, 1, 0}));
}

}  // namespace

#include "views/sidebar/detail/agent_refs.hpp"

namespace {

using records::AgentActivity;

// Both helpers read the two source lists in the same order, conversations before terminal agents.
// The first returns references to all of them, the second walks only the blocked ones and builds a
// row for each.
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
  // Both lists are named because the references collected below point into them, and the checks
  // compare those addresses.
  const std::vector<records::ConversationSummary> conversations = {
      conversation("c1", AgentActivity::Working, std::nullopt), conversation("c2", AgentActivity::Blocked, "Asks to push"),
      conversation("c3", AgentActivity::Blocked, std::nullopt)};
  const std::vector<records::ShellAgent> agents = {shell("p1", AgentActivity::Blocked, std::nullopt),
                                                   shell("p2", AgentActivity::Idle, "idle one"),
                                                   shell("p3", AgentActivity::Blocked, "Deploy")};

  const auto refs = views::sidebar::collect_agent_refs(conversations, agents);
  // Three conversations and three terminal agents, whatever their activity, so the first terminal
  // agent sits at index 3.
  ASSERT_EQ(refs.size(), 6u);
  EXPECT_EQ(std::get<const records::ConversationSummary*>(refs[0]), &conversations[0]);
  EXPECT_EQ(std::get<const records::ShellAgent*>(refs[3]), &agents[0]);
  EXPECT_TRUE(views::sidebar::collect_agent_refs({}, {}).empty());

  using Row = views::sidebar::BlockedAgentRow;
  std::vector<Row> walked;
  // A cursor: each call gives the next blocked agent and an empty optional marks the end. "c1" is
  // working and "p2" idle, so four of the six agents remain.
  views::sidebar::BlockedAgentRows all(conversations, agents);
  while (auto row = all.next_blocked_agent_row()) walked.push_back(std::move(*row));
  // A conversation's detail is its summary, or nothing when it has none. A terminal agent is named
  // by its title, else by its tool, as "p1" shows with "coder", and its detail is made from its
  // location.
  EXPECT_EQ(walked,
            (std::vector<Row>{{"conversation:c2", "Task c2", "Asks to push"},
                              {"conversation:c3", "Task c3", std::nullopt},
                              {"pane:p1", "coder", "In a terminal, tab 2 › 1"},
                              {"pane:p3", "Deploy", "In a terminal, tab 2 › 1"}}));
  const std::vector<records::ShellAgent> no_agents;
  views::sidebar::BlockedAgentRows none(conversations, no_agents);
  // With no terminal agents the walk ends after the two blocked conversations, "c2" and "c3".
  ASSERT_TRUE(none.next_blocked_agent_row());
  ASSERT_TRUE(none.next_blocked_agent_row());
  EXPECT_FALSE(none.next_blocked_agent_row());
  EXPECT_FALSE(none.next_blocked_agent_row());  // stays ended
}

}  // namespace
