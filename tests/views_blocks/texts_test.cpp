// The pure functions of the building blocks: tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/writer.hpp"
#include "views/model/agent_board/agent_board.hpp"
#include "views/editor/blocks/blocks.hpp"
#include "views/canvas/canvas_provenance/canvas_provenance.hpp"
#include "views/codebase_graph/codebase_layout/codebase_layout.hpp"
#include "views/model/last_action/last_action.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "theme/colors.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/hints.hpp"
#include "views/blocks/document_rows.hpp"
#include "views/blocks/logos.hpp"
#include "views/blocks/measure.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/settings_rows.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/blocks/timeline.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/reconnecting.hpp"
#include "views/blocks/agent_row_lines.hpp"
#include "core/text.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"

namespace {

using namespace views::blocks;
using state::last_action::LastAction;
using state::last_action::LastActionKind;
using state::last_action::ToolKind;

TEST(LastAction, SplitsToolNameFromDetail) {
  struct Case {
    const char* line;
    LastAction want;
  };
  const Case cases[] = {
      {"Bash: make test -j4", {"make test -j4", "Bash", LastActionKind::Command}},
      {"Read: src/main.cpp", {"src/main.cpp", "Read", LastActionKind::File}},
      {"read: src/main.cpp", {"src/main.cpp", "read", LastActionKind::Other}},
      {"mcp__github__create_issue: title", {"title", "mcp__github__create_issue", LastActionKind::Other}},
      {"Looking at it: the build", {"Looking at it: the build", std::nullopt, LastActionKind::Other}},
      {"Bash:make", {"Bash:make", std::nullopt, LastActionKind::Other}},
      {": nothing before", {": nothing before", std::nullopt, LastActionKind::Other}},
      {"Write: ", {"", "Write", LastActionKind::File}},
      {"9lives: x", {"9lives: x", std::nullopt, LastActionKind::Other}},
      {"Edit: a: b", {"a: b", "Edit", LastActionKind::File}},
  };
  for (const auto& c : cases) EXPECT_EQ(state::last_action::parse_last_action(c.line), c.want) << c.line;
}

TEST(LastAction, ClassifiesAndShortensToolNames) {
  EXPECT_EQ(state::last_action::classify_tool("Task"), ToolKind::Agent);
  EXPECT_EQ(state::last_action::classify_tool("LS"), ToolKind::Search);
  EXPECT_EQ(state::last_action::classify_tool("BashOutput"), ToolKind::Shell);
  EXPECT_EQ(state::last_action::classify_tool("NotebookRead"), ToolKind::Read);
  EXPECT_EQ(state::last_action::classify_tool("WebSearch"), ToolKind::Web);
  EXPECT_EQ(state::last_action::classify_tool("grep"), ToolKind::Other);
  EXPECT_EQ(state::last_action::short_tool_name("mcp__github__create_issue"), "create_issue");
  EXPECT_EQ(state::last_action::short_tool_name("mcp__github__"), "mcp__github__");
  EXPECT_EQ(state::last_action::short_tool_name("mcp__github"), "mcp__github");
  EXPECT_EQ(state::last_action::short_tool_name("mcp___x"), "mcp___x");
  EXPECT_EQ(state::last_action::short_tool_name("Bash"), "Bash");
}

TEST(SmallTexts, ByteSizes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},          {999, "999 B"},      {1000, "1 KB"},          {1500, "1.5 KB"},
      {1234567, "1.23 MB"}, {999999, "1000 KB"}, {10'500'000, "10.5 MB"}, {1'000'000'000'000'000'000ull, "1000000 TB"},
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(format_byte_size(bytes), want) << bytes;
}

TEST(SmallTexts, RunnerFormChecks) {
  EXPECT_EQ(parse_positive_limit(" 42 ", 100), LimitInput(std::uint32_t{42}));
  EXPECT_EQ(parse_positive_limit("+7", 100), LimitInput(std::uint32_t{7}));
  EXPECT_EQ(parse_positive_limit("  ", 100), LimitInput(NoLimit{}));
  for (const char* bad : {"0", "101", "-1", "4.5", "+", "99999999999"})
    EXPECT_EQ(parse_positive_limit(bad, 100), LimitInput(InvalidLimit{})) << bad;
  EXPECT_TRUE(is_owner_repo(" octo/repo "));
  EXPECT_TRUE(is_owner_repo("a.b-c/d_e"));
  for (const char* bad : {"octo/", "/repo", "a/b/c", "octo/my repo", "octo"}) EXPECT_FALSE(is_owner_repo(bad)) << bad;
}

TEST(SmallTexts, RunnerWords) {
  records::RunnerJob job;
  job.refused = true;
  job.finished_at = 5;
  EXPECT_EQ(runner_job_outcome_label(job), "Refused (fork)");
  job.refused = false;
  job.finished_at.reset();
  EXPECT_EQ(runner_job_outcome_label(job), "Running");
  job.finished_at = 5;
  EXPECT_EQ(runner_job_outcome_label(job), "Done");
  for (auto [conclusion, want] : {std::pair{"cancelled", "Cancelled"}, {"success", "Succeeded"}, {"failure", "Failed"},
                                  {"timed_out", "Timed out"}, {"action_required", "Action required"}}) {
    job.conclusion = conclusion;
    EXPECT_EQ(runner_job_outcome_label(job), want);
  }
  EXPECT_EQ(runner_state_label(records::RunnerState::AwaitingToken, true), "Awaiting token (last seen)");
  EXPECT_EQ(runner_state_label(records::RunnerState::Unknown, false), "Unknown");

  records::RunnerHostSummary host;
  host.host.transport = "ssh";
  host.host.ssh = "ci@build-1";
  host.host.run_as = "runner";
  EXPECT_EQ(describe_runner_host(host), "ssh ci@build-1 as runner");
  host.host.transport = "local";
  host.host.run_as.reset();
  host.status = records::RunnerHostStatus{"0.9.1", "arm64", "me", std::nullopt, {true, true}};
  EXPECT_EQ(describe_runner_host(host),
            "This computer \u00b7 linux-arm64 \u00b7 vasdel-runner 0.9.1 \u00b7 actions/runner not downloaded \u00b7 Docker rootless");

  EXPECT_EQ(manager_summary(nullptr).size(), 131u);
  records::RunnersOverview overview;
  overview.manager = true;
  overview.manager_id = "m1";
  overview.gh = {true, "octo", std::nullopt};
  EXPECT_EQ(manager_summary(&overview), "Manager id m1 \u00b7 gh: logged in as octo");
  overview.gh = {false, std::nullopt, "not logged in"};
  EXPECT_EQ(manager_summary(&overview), "Manager id m1 \u00b7 gh: not logged in");
}

TEST(SmallTexts, LocalTimes) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(format_short_local_time(1'700'000'000'000), "Nov 14, 10:13 PM");
  EXPECT_EQ(format_short_local_time(std::numeric_limits<std::int64_t>::max()), "");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'030'000), "now");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 5 * 60'000), "5m");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 3 * 3'600'000), "3h");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 2 * 86'400'000), "2d");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 20ll * 86'400'000), "2w");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 40ll * 86'400'000), "Nov 14");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 60ll * 86'400'000), "Nov 14, 2023");
  using state::relative_time::CostKind;
  EXPECT_EQ(state::relative_time::format_cost(CostKind::Paid, 0.01234), "US$ 0.0123");
  EXPECT_EQ(state::relative_time::format_cost(CostKind::Paid, 2.5), "US$ 2.50");
  EXPECT_EQ(state::relative_time::format_cost(CostKind::Local, 2.5), "free, local");
}

TEST(SmallTexts, WritingUsage) {
  EXPECT_EQ(format_with_thousands(0), "0");
  EXPECT_EQ(format_with_thousands(999), "999");
  EXPECT_EQ(format_with_thousands(1234567), "1,234,567");
  records::WritingUsageEntry e;
  e.cost_usd = 3;
  e.provider = records::WritingProvider::Agent;
  EXPECT_EQ(writing_cost_text(e), "subscription");
  e.provider = records::WritingProvider::Ollama;
  EXPECT_EQ(writing_cost_text(e), "free, local");
  e.provider = records::WritingProvider::Openai;
  e.cost_usd = 0.01234;
  EXPECT_EQ(writing_cost_text(e), "US$ 0.0123");
}

TEST(BlockStyles, ByKindAndPayload) {
  using state::blocks::TextTone;
  using S = state::blocks::BlockTextStyle;
  EXPECT_EQ(state::blocks::block_text_style(1, 1), (S{30, 38, 600, TextTone::Fg, false}));
  EXPECT_EQ(state::blocks::block_text_style(1, 7), (S{14, 24, 600, TextTone::Fg, false}));
  EXPECT_EQ(state::blocks::block_text_style(4, 3), (S{15, 28, 400, TextTone::FgFaint, false}));
  EXPECT_EQ(state::blocks::block_text_style(4, 2), (S{15, 28, 400, TextTone::FgMuted, false}));
  EXPECT_EQ(state::blocks::block_text_style(5, 0), (S{15, 28, 400, TextTone::FgSubtle, false}));
  EXPECT_EQ(state::blocks::block_text_style(9, 0), (S{13, 24, 400, TextTone::FgMuted, true}));
  EXPECT_EQ(state::blocks::block_text_style(6, 0, 1.5f), (S{19.5f, 36, 400, TextTone::FgMuted, true}));
  EXPECT_TRUE(state::blocks::is_mermaid_language(6, "  Mermaid\n"));
  EXPECT_FALSE(state::blocks::is_mermaid_language(5, "mermaid"));
  EXPECT_FALSE(state::blocks::is_mermaid_language(6, "mermaidjs"));
}

TEST(BlockStyles, AlignmentRows) {
  using A = state::blocks::Alignment;
  EXPECT_EQ(state::blocks::parse_alignment_cells({"---", ":--", "--:", ":-:"}),
            (std::vector<A>{A::None, A::Left, A::Right, A::Center}));
  EXPECT_EQ(state::blocks::parse_alignment_cells({"---", ":"}), std::nullopt);
  EXPECT_EQ(state::blocks::parse_alignment_cells({""}), std::nullopt);
  EXPECT_EQ(state::blocks::parse_alignment_cells({"-x-"}), std::nullopt);
}

TEST(FileTypes, KindsByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"src/main.rs", "rust"},         {"a/b/.bashrc", "bash"},   {"Gemfile", "ruby"},
      {"docs/README.md", "markdown"},  {"x.d.ts", "typescript"},  {"page.mdx.tsx", "markdown"},
      {".env.local", "text"},          {"Makefile", "default"},   {"archive.tar.gz", "zip"},
      {"photo.JPG", "image"},          {".gitignore", "git"},     {"notes", "default"},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(views::code_view::file_icon_for_name(path).kind, kind) << path;
  EXPECT_EQ(views::code_view::file_icon_for_name("a.go").icon, "icons/file-types/go.svg");
  EXPECT_EQ(views::code_view::parse_file_type_color("#FFA359"), ui::rgb(0xffa359));
  EXPECT_FALSE(views::code_view::parse_file_type_color("#ffa35"));
  EXPECT_FALSE(views::code_view::parse_file_type_color("ffa3590"));
  EXPECT_FALSE(views::code_view::parse_file_type_color("#fff"));
  const auto blue = views::code_view::parse_file_type_color("#1a85d4");
  ASSERT_TRUE(blue);
  EXPECT_NEAR(blue->h, 0.571, 0.001);
  EXPECT_NEAR(blue->s, 0.782, 0.001);
  EXPECT_NEAR(blue->l, 0.467, 0.001);
  EXPECT_EQ(blue->a, 1.0f);
}

TEST(EntityIcons, InitialsGlyphsAndShapes) {
  EXPECT_EQ(views::entity_icon::initial_of_name("  docs "), "D");
  EXPECT_EQ(views::entity_icon::initial_of_name(" \t"), "W");
  EXPECT_EQ(views::entity_icon::initial_of_name("\u00dfe"), "SS");
  EXPECT_EQ(views::entity_icon::initial_of_name("\u00e9cole"), "\u00c9");
  EXPECT_EQ(views::entity_icon::initial_of_name("1st"), "1");
  EXPECT_EQ(views::entity_icon::default_glyph(0), "folder");
  EXPECT_EQ(views::entity_icon::default_glyph(1), "box");
  EXPECT_EQ(views::entity_icon::default_glyph(2), "git-branch");
  EXPECT_EQ(views::entity_icon::default_glyph(3), std::nullopt);
  EXPECT_EQ(views::entity_icon::default_glyph(4), "monitor");
  EXPECT_EQ(views::entity_icon::default_glyph(9), "box");
  using Shape = views::entity_icon::IconPickerShape;
  EXPECT_EQ(json::write_compact(Shape{Shape::Letter{}}.to_json()), R"({"type":"letter"})");
  EXPECT_EQ(json::write_compact(Shape{Shape::Glyph{"rocket"}}.to_json()), R"({"type":"glyph","glyph":"rocket"})");
  EXPECT_EQ(json::write_compact(Shape{Shape::Emoji{"\U0001F680"}}.to_json()), "{\"type\":\"emoji\",\"emoji\":\"\U0001F680\"}");
}

TEST(RowHelpers, HexColoursAndSpaceActions) {
  EXPECT_EQ(theme::normalize_hex_color("  ##F0A "), "#ff00aa");
  EXPECT_EQ(theme::normalize_hex_color("ABCDEF"), "#abcdef");
  for (const char* bad : {"#12g", "#1234", "#", ""}) EXPECT_EQ(theme::normalize_hex_color(bad), std::nullopt) << bad;
  using views::free_terminal::space_action_label;
  EXPECT_EQ(space_action_label("/src/api//", {"/src/web", "/src/api"}), "Open in space");
  EXPECT_EQ(space_action_label("C:\\src\\", {"C:\\src"}), "Make this folder a space");
  EXPECT_EQ(space_action_label("/src", {}), "Make this folder a space");
}

TEST(RowHelpers, SpaceLocationsFitTheirLine) {
  const std::optional<std::string> home = "C:\\Users\\dana";
  struct Case {
    const char* what;
    std::string path;
    std::optional<std::string> second;
    std::optional<std::string> home;
    std::string shown;
  };
  const std::string thirty = "feature/abcdefghijklmnopqrstuv";  // 30 characters
  const Case cases[] = {
      {"the home folder itself", "C:\\Users\\dana\\", std::nullopt, home, "~"},
      {"under the home folder", "C:\\Users\\dana\\src\\api", std::string("main"), home, "~/src/api \u00B7 main"},
      {"no home known", "/src/api/", std::nullopt, std::nullopt, "/src/api"},
      {"a long path alone keeps 46", "/" + std::string(60, 'a'), std::nullopt, std::nullopt,
       "/" + std::string(22, 'a') + "\u2026" + std::string(22, 'a')},
      {"a branch of 30 keeps 22 (11, the ellipsis, 10), the path then 21", "/" + std::string(40, 'p'), thirty,
       std::nullopt, "/" + std::string(9, 'p') + "\u2026" + std::string(10, 'p') + " \u00B7 feature/abc\u2026mnopqrstuv"},
      {"a short branch leaves the path the rest of 43", "/" + std::string(50, 'p'), std::string("dev"), std::nullopt,
       "/" + std::string(19, 'p') + "\u2026" + std::string(19, 'p') + " \u00B7 dev"},
  };
  for (const auto& c : cases) {
    const std::string shown = views::sidebar::format_space_location(c.path, c.second, c.home);
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_LE(core::utf8_char_count(shown), 46u) << c.what;
  }
}

TEST(Orders, BoardCardsAndLayoutNodes) {
  using namespace state::agent_board;
  EXPECT_EQ(status_counts_text(1, 3, 0, 2), "1 needs you \u00b7 3 working \u00b7 2 done");
  EXPECT_EQ(status_counts_text(2, 0, 1, 0), "2 need you \u00b7 1 idle");
  EXPECT_EQ(status_counts_text(0, 0, 0, 0), "");
  EXPECT_EQ(describe_agent_counts(1, 0, 3), "1 needs you \u00b7 3 idle");
  EXPECT_EQ(describe_agent_counts(2, 5, 0), "2 need you \u00b7 5 working");
  EXPECT_EQ(describe_agent_counts(0, 0, 0), "");
  const std::vector<BoardRow> rows{{-0.0}, {0.0}, {5.0}};
  const BoardCard g_neg = GroupCard{{4, 2}, 0}, g_pos = GroupCard{{2, 9}, 1}, g_late = GroupCard{{2}, 2};
  EXPECT_TRUE(card_sorts_before_twin(g_neg, g_pos, rows));
  EXPECT_FALSE(card_sorts_before_twin(g_pos, g_neg, rows));
  EXPECT_TRUE(card_sorts_before_twin(SingleCard{2}, g_late, rows));
  EXPECT_TRUE(card_sorts_before_twin(SingleCard{1}, g_neg, rows));
  EXPECT_TRUE(card_sorts_before_twin(SingleCard{1}, GroupCard{{}, 0}, rows));

  const state::codebase_layout::Positions pos{{1, 2.0}, {2, 2.0}, {3, std::nan("")}, {4, 1.0}};
  EXPECT_FALSE(state::codebase_layout::is_node_before(1, 2, pos));
  EXPECT_FALSE(state::codebase_layout::is_node_before(3, 1, pos));
  EXPECT_TRUE(state::codebase_layout::is_node_before(4, 1, pos));
}

TEST(Runs, SkeletonGeometry) {
  const float want[] = {0.82f, 0.9175f, 0.8331f, 0.9325f, 0.42f, 0.9456f, 0.8631f};
  for (std::uint64_t i = 0; i < 7; ++i) EXPECT_NEAR(skeleton_line_width(i), want[i], 1e-4) << i;
  const std::pair<int, float> heights[] = {{-7, 15}, {-3, 15}, {-1, 18}, {0, 20}, {3, 25}, {8, 33}, {12, 33}};
  for (auto [step, h] : heights) EXPECT_EQ(skeleton_diff_row_height(step), h) << step;
  const std::pair<float, float> placeholders[] = {{0.6f, 0.4625f}, {0.7896f, 0.3219f}, {0.6255f, 0.4875f}};
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(timeline_placeholder_widths(i).first, placeholders[i].first, 1e-4) << i;
    EXPECT_NEAR(timeline_placeholder_widths(i).second, placeholders[i].second, 1e-4) << i;
  }
}

TEST(Runs, TranscriptKeepsWhatHasSomethingToShow) {
  records::ChatMessage m;
  m.role = records::ChatRole::Assistant;
  EXPECT_FALSE(keep_transcript_message(m));  // started, nothing yet
  m.done = true;
  EXPECT_FALSE(keep_transcript_message(m));  // finished, blank
  m.cost_usd = 0.004;
  EXPECT_TRUE(keep_transcript_message(m));
  m.cost_usd = 0;
  m.usage = records::ChatUsage{};
  m.usage->output_tokens = 0;
  EXPECT_FALSE(keep_transcript_message(m));
  m.usage->output_tokens = 12;
  EXPECT_TRUE(keep_transcript_message(m));
  m.usage.reset();
  m.error = "overloaded";
  EXPECT_TRUE(keep_transcript_message(m));
  records::ChatMessage user;
  EXPECT_TRUE(keep_transcript_message(user));
}

TEST(Meters, LevelsAndPercentages) {
  struct Case {
    double percent;
    UsageLevel level;
    const char* text;
  };
  const Case cases[] = {{74.6, UsageLevel::Normal, "75%"}, {75, UsageLevel::Raised, "75%"},
                        {89.99, UsageLevel::Raised, "90%"}, {90, UsageLevel::High, "90%"},
                        {130, UsageLevel::High, "100%"},    {-5, UsageLevel::Normal, "0%"},
                        {std::nan(""), UsageLevel::Normal, "0%"}};
  for (const auto& c : cases) {
    EXPECT_EQ(usage_level(c.percent), c.level) << c.percent;
    EXPECT_EQ(usage_percent_text(c.percent), c.text) << c.percent;
  }
}

TEST(Names, IdsAndForges) {
  EXPECT_EQ(segment_element_id("agents-sort", "By state"), "agents-sort-by-state");
  EXPECT_EQ(segment_element_id("pr-tab", "Pull requests"), "pr-tab-pull-requests");
  EXPECT_EQ(segment_element_id("x", "\u00c9T\u00c9_1"), "x-\u00e9t\u00e9_1");
  const std::pair<const char*, Forge> forges[] = {
      {"https://github.com/o/r/pull/1", Forge::GitHub}, {"github.com/o/r", Forge::GitHub},
      {"https://api.GitHub.com/x", Forge::GitHub},      {"https://notgithub.com/x", Forge::None},
      {"https://git.GitLab.example/x", Forge::GitLab},  {"https://example.org/x", Forge::None},
      {"ssh://a://github.com/b", Forge::None},
  };
  for (const auto& [url, forge] : forges) EXPECT_EQ(forge_of_url(url), forge) << url;
  EXPECT_TRUE(tool_logo("codex")->tinted);
  EXPECT_FALSE(tool_logo("claude")->tinted);
  EXPECT_FALSE(tool_logo("Claude"));
  EXPECT_EQ(ai_actions_for("  \n").size(), 1u);
  EXPECT_EQ(ai_actions_for("some text").size(), 11u);
  EXPECT_EQ(listing_shown_name({"a/notes.md", "notes.md", std::nullopt}), "notes");
  EXPECT_EQ(listing_shown_name({"a/README.MD", "README.MD", std::nullopt}), "README.MD");
  EXPECT_EQ(listing_shown_name({"md", "md", std::nullopt}), "md");
  EXPECT_EQ(listing_shown_name({".md", ".md", std::nullopt}), "");
}

TEST(HeldMessages, RowsFromInboxMessages) {
  records::InboxMessage m;
  m.id = "m1";
  m.text = "\n  \n  please   look at\tthe build \nsecond line";
  m.created_at = 1000;
  auto row = views::sidebar::make_held_row(m, 0, 1);
  EXPECT_EQ(row.sender, "An agent");
  EXPECT_EQ(row.preview, "please look at the build");
  EXPECT_EQ(row.position, 1u);
  EXPECT_TRUE(row.last);
  m.from.name = "reviewer";
  m.text = std::string(100, 'x');
  row = views::sidebar::make_held_row(m, 1, 3);
  EXPECT_EQ(row.sender, "reviewer");
  EXPECT_EQ(row.preview, std::string(79, 'x') + "\u2026");
  EXPECT_EQ(row.position, 2u);
  EXPECT_FALSE(row.last);
}

TEST(Reconnecting, SinceTexts) {
  const core::Instant t0{};
  using namespace std::chrono_literals;
  EXPECT_EQ(views::format_since_answer(t0, t0 + 59s), "59 s");
  EXPECT_EQ(views::format_since_answer(t0, t0 + 60s), "1 min");
  EXPECT_EQ(views::format_since_answer(t0, t0 + 3599s), "59 min");
  EXPECT_EQ(views::format_since_answer(t0, t0 + 7300s), "2 h");
  EXPECT_EQ(views::format_since_answer(t0 + 5s, t0), "0 s");
}

TEST(ViewOperations, CandidatesAndTouchedFiles) {
  EXPECT_EQ(candidate_text(std::nullopt, "Heading"), "Heading");
  EXPECT_EQ(candidate_text("/", "Heading"), "/ Heading");
  records::ConversationSummary c;
  c.written_paths = {"src/a.rs"};
  c.writing = {"src/b.rs"};
  EXPECT_TRUE(views::file_view::touches_any_path(c, {"x", "src/b.rs"}));
  EXPECT_TRUE(views::file_view::touches_any_path(c, {"src/a.rs"}));
  EXPECT_FALSE(views::file_view::touches_any_path(c, {"src/A.rs", "./src/a.rs"}));
}

TEST(ViewOperations, SpaceSearchCandidatesDepthFirst) {
  records::SpaceSummary api;
  api.id = "api";
  api.name = "api";
  records::SpaceSummary wt;
  wt.id = "api-wt";
  wt.name = "api 2";
  wt.git = records::GitInfo{"fix/login", "api", false, true, std::nullopt};
  records::SpaceSummary nested;
  nested.id = "api-wt-2";
  nested.name = "deep";
  wt.children = {nested};
  api.children = {wt};
  records::SpaceSummary web;
  web.id = "web";
  web.name = "web";
  using C = views::sidebar::SpaceCandidate;
  EXPECT_EQ(views::sidebar::collect_space_search_candidates({api, web}),
            (std::vector<C>{{"api", "api"}, {"api-wt", "fix/login"}, {"api-wt-2", "deep"}, {"web", "web"}}));
}

TEST(ViewOperations, NearestProvenanceLink) {
  using namespace state::canvas_provenance;
  const Point q{3, 4};
  EXPECT_FLOAT_EQ(segment_distances({{0, 0}}, q).at(0), 5);
  EXPECT_FLOAT_EQ(segment_distances({{0, 0}, {0, 0}}, q).at(0), 5);  // a segment of one point
  EXPECT_FLOAT_EQ(segment_distances({{0, 0}, {10, 0}}, q).at(0), 4);  // onto the segment
  EXPECT_FLOAT_EQ(segment_distances({{-10, 0}, {-5, 0}}, {-1, 3}).at(0), 5);  // past its end
  const std::vector<Polyline> lines{{{0, 0}, {10, 0}, {10, 10}}, {{3, 5}}, {{std::nanf(""), 0}}};
  EXPECT_FLOAT_EQ(fold_nearest_distance(lines, q, std::numeric_limits<float>::infinity()), 1);
  EXPECT_FLOAT_EQ(fold_nearest_distance({}, q, 9), 9);
}

// A row's name is cut before it reaches the text system: no row shows 512 characters, and a
// host may send a name of any length.
TEST(TruncatedText, ALongNameIsCutToWhatARowCanShow) {
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\u00e9";
  const struct {
    std::string given;
    std::string shown;
  } cases[] = {
      {"service-12", "service-12"},
      {std::string(512, 'w'), std::string(512, 'w')},
      {std::string(1 << 20, 'w'), std::string(512, 'w')},
      {accents, accents.substr(0, 1024)},
  };
  for (const auto& c : cases) {
    auto text = make_truncated_text(c.given);
    EXPECT_TRUE(*text.shown_text() == c.shown) << c.given.size() << " bytes given, " << text.shown_text()->size() << " shown";
  }
}

}  // namespace

// The width probe keeps the laid-out width for the next frame, says whether that frame is out of
// date, and lets go of the owner's cell.
TEST(RecordWidth, StoresTheWidthReportsAChangeAndLetsGoOfTheCell) {
  struct Case {
    float before, width;
    bool changed;
  };
  for (const Case c : {Case{0, 240, true}, Case{240, 240.4f, false}, Case{240, 239.5f, true}, Case{300, 220, true}}) {
    auto owner = std::make_shared<float>(c.before);
    auto held = owner;
    EXPECT_EQ(views::blocks::record_width(held, ui::Bounds{{0, 0}, {c.width, 20}}), c.changed) << c.before << " " << c.width;
    EXPECT_EQ(*owner, c.width);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(owner.use_count(), 1);
  }
}
