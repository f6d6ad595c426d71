// The last action's command block: the host's highlight asked for once per code and scheme, the
// token colours as text runs, the block measured tall after it is painted and then cut with
// "View more", in the context panel's agent details.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "remote/connection.hpp"
#include "support/test_folder.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/context/detail/panel.hpp"
#include "views/blocks/file_view/highlight_runs.hpp"
#include "views/host_session.hpp"
#include "views/last_action_block.hpp"
#include "../views/rooted_test.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"

namespace last_action_test {

namespace {

using namespace views::last_action;
using views::context::ContextPanel;
using views::context::ContextView;
using views::context::FocusedAgentContext;

// The line of a command that calls the program itself, in a row too narrow for it: what follows
// the program's mark is cut within the row (with "…"), not drawn on past its end.
struct NarrowLine {
  static constexpr std::string_view kTypeName = "NarrowLine";
  ui::AnyElement render(ui::Window&, ui::Context<NarrowLine>& cx) {
    return ui::div().w(ui::px(200)).flex_row().child(ui::div().id("line").w_full().min_w(ui::px(0)).flex_row().child(
        render_last_action_line(cx.app(), "Bash: vasdel send w-acme-api-login-fix-t1 \"Rate limits land after your fix\"",
                                12, ui::black())));
  }
};

TEST(LastActionLine, TheTextAfterTheMarkIsCutWithinTheRow) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<NarrowLine>([](auto&) { return NarrowLine{}; }, {400, 100});
  window.draw();
  const auto line = window.bounds("line");
  ASSERT_TRUE(line);
  bool found = false;
  for (const auto& e : window.all()) {
    if (e.text.find("w-acme-api-login-fix-t1") == std::string::npos) continue;
    found = true;
    EXPECT_LE(e.bounds.right(), line->right() + 0.5f);
  }
  EXPECT_TRUE(found);
}

TEST(CodeRuns, TokensLieEndToEndInTheirColours) {
  struct Case {
    const char* color;
    float h, s, l;
  };
  // Red; yellow (red and green both the maximum: the red branch); a grey; #336699; cyan (the
  // green branch) and blue.
  const std::vector<Case> cases = {{"#ff0000", 0, 1, 0.5f},          {"#ffff00", 1.0f / 6, 1, 0.5f},
                                   {"#808080", 0, 0, 128.0f / 255},  {"#336699", 210.0f / 360, 0.5f, 0.4f},
                                   {"#00ffff", 0.5f, 1, 0.5f},       {"#0000ff", 2.0f / 3, 1, 0.5f}};
  std::vector<views::code_view::ColorRun> tokens;
  for (std::size_t i = 0; i < cases.size(); ++i)
    tokens.push_back({2 * i, 2 * i + 2, *records::read_hex_color_number(cases[i].color)});
  std::vector<HighlightRun> runs;
  make_code_runs(tokens, 10, runs);
  ASSERT_EQ(runs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(runs[i].start, 10 + 2 * i) << i;
    EXPECT_EQ(runs[i].end, 12 + 2 * i) << i;
    EXPECT_NEAR(runs[i].color.h, cases[i].h, 1e-3) << cases[i].color;
    EXPECT_NEAR(runs[i].color.s, cases[i].s, 1e-3) << cases[i].color;
    EXPECT_NEAR(runs[i].color.l, cases[i].l, 1e-3) << cases[i].color;
    EXPECT_EQ(runs[i].color.a, 1.0f);
  }
}

TEST(CodeRuns, TheAnswerBecomesOneTextWithRunsAcrossItsLines) {
  records::HighlightedCode code{"#e6edf3", {{{"npm", "#ff0000"}, {" test", "#e6edf3"}}, {}, {{"ls", "#00ff00"}}}};
  const auto [text, runs] = highlighted_text(code);
  EXPECT_EQ(text, "npm test\n\nls");
  ASSERT_EQ(runs.size(), 3u);
  using Range = std::pair<std::size_t, std::size_t>;
  EXPECT_EQ(Range(runs[0].start, runs[0].end), Range(0, 3));
  EXPECT_EQ(Range(runs[1].start, runs[1].end), Range(3, 8));
  EXPECT_EQ(Range(runs[2].start, runs[2].end), Range(10, 12));
}

// The answer's colours read as the code view reads them: "#" and six hex digits, a leading "+"
// among them as a sign; a tab is four spaces; an empty token leaves no run; a foreground that is
// no colour gives the mid grey.
TEST(CodeRuns, TheAnswersColoursAndTabsReadAsTheCodeViewReadsThem) {
  records::HighlightedCode code{"nope", {{{"\tx", "#+0ff00"}, {"", "#ff0000"}, {"y", "#12345g"}}}};
  const auto [text, runs] = highlighted_text(code);
  EXPECT_EQ(text, "    xy");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].start, 0u);
  EXPECT_EQ(runs[0].end, 5u);
  EXPECT_EQ(runs[0].color, views::file_view::hsla_of_rgb(0x00ff00));
  EXPECT_EQ(runs[1].start, 5u);
  EXPECT_EQ(runs[1].end, 6u);
  EXPECT_EQ(runs[1].color, views::file_view::hsla_of_rgb(0x888888));
}

TEST(CodeRuns, TheBlockShowsThreeLinesCutAtACharacterAndItsRunsFollowThem) {
  // A first line longer than the block shows, a second one after it, an accented letter where the
  // third is cut, and a fourth line the block never shows.
  records::HighlightedCode code{"#e6edf3",
                                {{{std::string(600, 'a'), "#ff0000"}, {std::string(400, 'b'), "#0000ff"}},
                                 {{"ls", "#00ff00"}},
                                 {{std::string(399, 'c') + "\u00e9x", "#ff0000"}},
                                 {{"never", "#ff0000"}}}};
  const auto [text, runs] = shown_highlighted_text(code);
  EXPECT_EQ(text, std::string(400, 'a') + "\nls\n" + std::string(399, 'c'));
  using Range = std::pair<std::size_t, std::size_t>;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(Range(runs[0].start, runs[0].end), Range(0, 400));
  EXPECT_EQ(Range(runs[1].start, runs[1].end), Range(401, 403));
  EXPECT_NEAR(runs[1].color.h, 1.0f / 3, 1e-3);
  EXPECT_EQ(Range(runs[2].start, runs[2].end), Range(404, 803));
}

TEST(CodeRuns, MarkedRangesReplaceTheRunsTheyOverlap) {
  using Range = std::pair<std::size_t, std::size_t>;
  const ui::Hsla plain{0, 0, 0.5f, 1}, accent{0.6f, 1, 0.5f, 1};
  auto ranges = [](const std::vector<HighlightRun>& runs) {
    std::vector<Range> out;
    for (const auto& r : runs) out.emplace_back(r.start, r.end);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<Range> runs, marks, want;
  };
  const std::vector<Case> cases = {
      {"overlapping runs go, touching ones stay", {{0, 6}, {0, 5}, {9, 12}, {10, 12}}, {{5, 10}}, {{0, 5}, {5, 10}, {10, 12}}},
      {"a mark that covers a run exactly replaces it", {{0, 3}, {3, 9}, {9, 12}}, {{3, 9}}, {{0, 3}, {3, 9}, {9, 12}}},
      {"marks in text order, each in its place", {{0, 4}, {4, 8}, {8, 20}}, {{2, 3}, {10, 16}}, {{2, 3}, {4, 8}, {10, 16}}},
      {"nothing to mark keeps the runs", {{0, 4}, {4, 8}}, {}, {{0, 4}, {4, 8}}},
  };
  for (const auto& c : cases) {
    std::vector<HighlightRun> runs;
    for (const auto& [a, b] : c.runs) runs.push_back({a, b, plain});
    mark_cli_invocations(runs, c.marks, accent);
    EXPECT_EQ(ranges(runs), c.want) << c.what;
    for (const auto& r : runs) {
      const bool marked = std::ranges::find(c.marks, Range(r.start, r.end)) != c.marks.end();
      EXPECT_EQ(r.color, marked ? accent : plain) << c.what << " at " << r.start;
    }
  }
  // Runs that start together keep the order they had.
  std::vector<HighlightRun> same = {{4, 6, accent}, {4, 5, plain}, {0, 4, plain}};
  std::stable_sort(same.begin(), same.end(), run_sorts_before);
  EXPECT_EQ(ranges(same), (std::vector<Range>{{0, 4}, {4, 6}, {4, 5}}));
}

TEST(BlockMeasure, TallMeansMoreThanTwoLinesAtAnyZoom) {
  EXPECT_FALSE(measured_tall(36.5f, 1));
  EXPECT_TRUE(measured_tall(36.6f, 1));
  EXPECT_TRUE(measured_tall(60, 1.5f));  // 40 logical pixels
  EXPECT_FALSE(measured_tall(54, 1.5f));  // 36

  ui::harness::TestApp t;
  EXPECT_FALSE(is_block_tall(t.app(), "a"));
  EXPECT_EQ(record_block_tall(t.app(), "a", true), std::nullopt);
  EXPECT_TRUE(is_block_tall(t.app(), "a"));
  EXPECT_EQ(record_block_tall(t.app(), "a", false), std::optional<bool>(true));
  EXPECT_FALSE(is_block_tall(t.app(), "a"));
}

TEST(BlockContent, AShellCommandIsAScriptAndOtherToolsShowTheirDetail) {
  EXPECT_EQ(block_content("Bash: npm test", std::string("npm test -- --grep x")),
            (BlockContent{"Bash", "npm test -- --grep x", true, "command.sh"}));
  EXPECT_EQ(block_content("Bash: npm test", std::nullopt), (BlockContent{"Bash", "npm test", true, "command.sh"}));
  EXPECT_EQ(block_content("Read: src/main.ts", std::string("cat x")), (BlockContent{"Read", "src/main.ts", false, ""}));
  EXPECT_EQ(block_content("thinking it over", std::nullopt), (BlockContent{std::nullopt, "thinking it over", false, ""}));
  EXPECT_NE(block_key("Bash: a", std::nullopt), block_key("Bash: a", std::string("a")));
}

TEST(HighlightCache, AskedOncePerCodeAndSchemeAndOnlyWithAConnection) {
  views_test::ViewHarness h;
  ui::App& app = h.app();
  const HighlightKey dark{1, "make test"};
  // No connection yet: nothing is asked and the key stays free for later.
  EXPECT_FALSE(begin_highlight_request(app, dark));
  records::Host host;
  host.id = "h";
  host.urls = {h.host.url()};
  set_highlight_connection(app, remote::connection::build_api_client({}, host));
  EXPECT_TRUE(begin_highlight_request(app, dark));
  EXPECT_FALSE(begin_highlight_request(app, dark));
  EXPECT_TRUE(begin_highlight_request(app, HighlightKey{0, "make test"}));
  // Asked for, not answered: nothing to show yet.
  EXPECT_EQ(cached_highlighted_code(app, "make test"), nullptr);
  store_highlighted_code(app, dark, {"#e6edf3", {{{"make test", "#e6edf3"}}}});
  ASSERT_NE(cached_highlighted_code(app, "make test"), nullptr);
  EXPECT_EQ(cached_highlighted_code(app, "make test")->lines.size(), 1u);
  // The light theme reads the other scheme's key.
  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(app, light, false);
  EXPECT_EQ(cached_highlighted_code(app, "make test"), nullptr);
}

// A block asks for its highlight once it is laid out: a block built and dropped before any
// frame asks for nothing, and of the blocks drawn only the shell command is asked for.
struct BlockHost {
  static constexpr std::string_view kTypeName = "BlockHost";
  ui::AnyElement render(ui::Window& window, ui::Context<BlockHost>& cx) {
    (void)render_last_action(cx.app(), "Bash: never drawn", std::nullopt, false);
    return ui::AnyElement(ui::div()
                              .flex_col()
                              .child(render_last_action(cx.app(), "Bash: ls -la", std::nullopt, false))
                              .child(render_last_action(cx.app(), "Read: notes.txt", std::nullopt, true))
                              .child(render_clamped_last_action("Bash: ls -la", std::nullopt, window, cx.app())));
  }
};

TEST(HighlightCache, ABlockAsksOnceItIsLaidOutAndOnlyForAShellCommand) {
  views_test::ViewHarness h;
  h.host.route("POST", "/api/highlight", [](const test_support::Request&) {
    return test_support::Response::json(R"({"foreground":"#e6edf3","lines":[[{"text":"ls -la","color":"#ff7b72"}]]})");
  });
  set_highlight_connection(h.app(), views::host_api(h.app()));
  auto [window, view] = h.open<BlockHost>([](auto&) { return BlockHost{}; });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return cached_highlighted_code(h.app(), "ls -la") != nullptr;
  }));
  window.draw();
  EXPECT_EQ(h.requests_to("POST /api/highlight"), 1u) << "two blocks of one command, one request";
  bool only_drawn = true;
  for (const auto& r : h.host.seen_requests())
    if (r.target == "/api/highlight") only_drawn = only_drawn && r.body.find("ls -la") != std::string::npos;
  EXPECT_TRUE(only_drawn) << "the block never laid out and the file block are not asked for";
}

FocusedAgentContext subject_with(std::string command) {
  FocusedAgentContext s;
  s.space_id = "s1";
  s.icon_key = "s1";
  s.space_label = "login-fix";
  s.space_kind = records::SpaceKind::Worktree;
  s.conversation_id = "c1";
  s.pane_state = records::AgentActivity::Working;
  s.last_action = "Bash: " + command;
  s.command = command;
  return s;
}

class Block : public views_test::RootedTest<ContextPanel> {
 protected:
  void open(FocusedAgentContext s) {
    open_rooted({360, 700}, [&](ui::Context<ContextPanel>& cx) {
      ContextPanel p({true, ContextView::Library, 0, prefs}, cx);
      p.set_subject(s, cx);
      return p;
    });
    window->draw();
  }
  bool settle(const std::function<bool()>& done) {
    return h.run_until([&] {
      window->draw();
      return done();
    });
  }
  void save(const std::string& name) {
    (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-" + name + "-dark.png");
    theme::ThemeSetting light;
    light.mode.kind = records::ThemeMode::Kind::Light;
    theme::install_setting(h.app(), light, false);
    // The light scheme is highlighted anew.
    (void)settle([&] { return h.requests_to("POST /api/highlight") >= 2; });
    for (int i = 0; i < 4; ++i) {
      h.run_until_idle();
      window->draw();
    }
    (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-" + name + "-light.png");
    theme::install_setting(h.app(), theme::ThemeSetting{}, true);
  }

  // The tile look: `control`, rounded 6, padded 0.5 rem by 0.75 rem.
  void expect_tile(const std::string& id) {
    SCOPED_TRACE(id);
    const auto tile = window->find(id);
    ASSERT_TRUE(tile && tile->style);
    const auto colors = theme::get_or_build_current(h.app());
    ASSERT_TRUE(tile->style->background);
    EXPECT_EQ(tile->style->background->color, theme::to_ui(colors->control()));
    EXPECT_EQ(tile->style->corner_radii.top_left, ui::px(6));
    EXPECT_EQ(tile->style->padding.top, ui::rems(0.5f));
    EXPECT_EQ(tile->style->padding.bottom, ui::rems(0.5f));
    EXPECT_EQ(tile->style->padding.left, ui::rems(0.75f));
    EXPECT_EQ(tile->style->padding.right, ui::rems(0.75f));
  }

  std::filesystem::path prefs = folder / "context.json";
};

TEST_F(Block, ALongCommandIsCutToTwoLinesWithViewMore) {
  std::string command;
  for (int i = 0; i < 2000; ++i) command += "echo line " + std::to_string(i) + " of the build\n";
  open(subject_with(command));
  ASSERT_TRUE(settle([&] { return window->find("last-action-more").has_value(); }));
  const auto area = window->bounds("last-action-area");
  ASSERT_TRUE(area);
  EXPECT_LE(area->size.height, 36.5f);
  EXPECT_TRUE(window->find("last-action-fade"));
  // The lines sit in the shared tile, 0.5 rem from its top and 0.75 rem from its left.
  expect_tile("last-action-code");
  const auto code = window->bounds("last-action-code");
  ASSERT_TRUE(code);
  EXPECT_EQ(area->origin.x - code->origin.x, 12);
  EXPECT_EQ(area->origin.y - code->origin.y, 8);
  // Highlighted once, however many frames follow.
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/highlight") == 1; }));
  for (int i = 0; i < 5; ++i) {
    h.run_until_idle();
    window->draw();
  }
  EXPECT_EQ(h.requests_to("POST /api/highlight"), 1u);
  // "View more" shows the whole of it, as often as it is clicked.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(window->click("last-action-more")) << i;
    window->draw();
    EXPECT_TRUE(window->find("last-action-full")) << i;
    expect_tile("last-action-tile");
    if (i == 0) (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-last-action-dialog.png");
    ASSERT_TRUE(window->click("last-action-close")) << i;
    window->draw();
    EXPECT_FALSE(window->find("last-action-full")) << i;
  }
  save("last-action-tall");
}

TEST_F(Block, AShortCommandShowsWholeAndAFailedHighlightIsNotAskedAgain) {
  h.host.route("POST", "/api/highlight", [](const test_support::Request&) { return test_support::Response::error(500, "no"); });
  open(subject_with("npm test -- --grep timeout"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/highlight") == 1; }));
  for (int i = 0; i < 5; ++i) {
    h.run_until_idle();
    window->draw();
  }
  EXPECT_EQ(h.requests_to("POST /api/highlight"), 1u);
  // Shown plain, after the spaces that leave room for the tool's chip over its first line.
  bool shown = false;
  for (const auto& el : window->all())
    shown = shown || (el.text.ends_with("npm test -- --grep timeout") &&
                      el.text.find_first_not_of(' ') == el.text.size() - std::string_view("npm test -- --grep timeout").size());
  EXPECT_TRUE(shown);
  EXPECT_TRUE(window->find("last-action-chip"));
  EXPECT_FALSE(window->find("last-action-more"));
  EXPECT_FALSE(window->find("last-action-fade"));
  const auto area = window->bounds("last-action-area");
  ASSERT_TRUE(area);
  EXPECT_GT(area->size.height, 10.0f);
}

TEST(PreparedText, PathsInTheForegroundCommandsHighlightedOnceAnsweredWithTheToolsOwnCallsMarked) {
  using Kind = state::last_action::LastActionKind;
  using Range = std::pair<std::size_t, std::size_t>;
  ui::harness::TestApp t;
  ui::App& app = t.app();
  const auto colors = theme::get_or_build_current(app);
  const auto fg = theme::to_ui(colors->fg()), accent = theme::to_ui(colors->accent());
  const std::uint8_t scheme = colors->is_dark ? 1 : 0;
  // The host's answers for two commands: one with a tab, one shorter than the command it answers.
  store_highlighted_code(app, {scheme, "a\tb"}, {"#e6edf3", {{{"a\t", "#ff0000"}, {"b", "#00ff00"}}}});
  store_highlighted_code(app, {scheme, "ls && vasdel list"}, {"#e6edf3", {{{"ls", "#ff0000"}}}});
  struct Case {
    const char* what;
    const char* shown;
    Kind kind;
    std::string want_text;
    std::vector<Range> want_runs;
    std::vector<Range> accented;
  };
  const std::vector<Case> cases = {
      {"a path", "/tmp/a.txt", Kind::File, "/tmp/a.txt", {{0, 10}}, {}},
      {"other text has no colours", "thinking it over", Kind::Other, "thinking it over", {}, {}},
      {"an unanswered command marks its calls", "cd a && vasdel list", Kind::Command, "cd a && vasdel list", {{8, 14}}, {{8, 14}}},
      {"a tab reads as four spaces", "a\tb", Kind::Command, "a    b", {{0, 5}, {5, 6}}, {}},
      {"a call past the highlighted text is not marked", "ls && vasdel list", Kind::Command, "ls", {{0, 2}}, {}},
  };
  for (const auto& c : cases) {
    auto prepared = prepare_action_text(app, c.shown, c.kind, highlight_file_name(c.kind));
    // The marks are the calls found, applied over the colours as the blocks do.
    EXPECT_EQ(prepared.marks, c.accented) << c.what;
    mark_cli_invocations(prepared.runs, prepared.marks, accent);
    EXPECT_EQ(prepared.text, c.want_text) << c.what;
    std::vector<Range> runs;
    for (const auto& r : prepared.runs) {
      runs.emplace_back(r.start, r.end);
      const bool marked = std::ranges::find(c.accented, Range(r.start, r.end)) != c.accented.end();
      if (marked) {
        EXPECT_EQ(r.color, accent) << c.what;
      }
      if (c.kind == Kind::File) {
        EXPECT_EQ(r.color, fg) << c.what;
      }
    }
    EXPECT_EQ(runs, c.want_runs) << c.what;
  }
}

TEST(InlineChip, TheCodeIsIndentedPastTheChipAndAGap) {
  struct Case {
    float label, advance, zoom;
    std::size_t want;
  };
  const std::vector<Case> cases = {
      {200, 7.2f, 1, 19},  // the chip stops at 128: (128 + 8) / 7.2, up
      {20, 7.2f, 1, 5},    // exactly (20 + 8 + 8) / 7.2
      {21, 7.2f, 1, 6},
      {20, 0, 1, 5},       // a font without an advance counts 7.2
      {40, 14.4f, 2, 5},   // all of it twice as large: (40 + 16 + 16) / 14.4
      {20, 0.5f, 1, 36},   // an advance counts at least one pixel
  };
  for (const auto& c : cases)
    EXPECT_EQ(inline_chip_indent(c.label, c.advance, c.zoom), c.want) << c.label << " / " << c.advance << " at " << c.zoom;
}

TEST(LastActionDialogText, TheWholeCommandLineOfAShellActionElseItsDetail) {
  struct Case {
    const char* what;
    const char* action;
    std::optional<std::string> command;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"shell with its command", "Bash: npm test", "npm test -- --grep timeout", "npm test -- --grep timeout"},
      {"shell with an empty command", "Bash: npm test", "", "npm test"},
      {"shell without a command", "Bash: npm test", std::nullopt, "npm test"},
      {"a file action ignores the command", "Read: src/a.ts", "cat src/a.ts", "src/a.ts"},
      {"no tool word: all of it", "thinking it over", "x", "thinking it over"},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog_shown_text(c.action, c.command), c.want) << c.what;
}

TEST(LastActionDialog, OneScrollingTileUnderItsChipThatCopiesWhatItShowsAndStaysOpen) {
  views_test::ViewHarness h;
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_blank_root({1100, 800});
  root = rooted.root;
  auto window = std::move(rooted.window);
  std::string command;
  for (int i = 0; i < 200; ++i) command += "echo step " + std::to_string(i) + " of the release build\n";
  command += "make release";
  open_last_action_dialog(window.window(), "Bash: echo step 0 of the release build", command);
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("last-action-full").has_value();
  }));
  window.draw();
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-last-action-dialog-long.png");
  // 760 wide, the corner close kept, one tile.
  ASSERT_TRUE(window.bounds("dialog-0"));
  EXPECT_EQ(window.bounds("dialog-0")->size.width, 760);
  EXPECT_TRUE(window.find("dialog-0-close"));
  EXPECT_FALSE(window.find("last-action-command"));
  // The long command scrolls inside its block; the buttons stay in the window.
  const auto full = window.bounds("last-action-full");
  ASSERT_TRUE(full);
  EXPECT_LE(full->size.height, 440);
  EXPECT_GT(full->size.height, 300);
  const auto close = window.bounds("last-action-close");
  ASSERT_TRUE(close);
  EXPECT_LE(close->origin.y + close->size.height, 800);
  // The chip sits over the first line, and the code starts past it.
  const auto tile = window.find("last-action-tile");
  const auto chip = window.bounds("last-action-chip");
  ASSERT_TRUE(tile && chip);
  EXPECT_TRUE(window.find_text("Bash"));
  EXPECT_EQ(chip->origin.y - tile->bounds.origin.y, 8);
  EXPECT_EQ(chip->size.height, 18);
  std::optional<ui::harness::FoundElement> code;
  for (const auto& el : window.all())
    if (el.text.ends_with("make release")) code = el;
  ASSERT_TRUE(code);
  const std::size_t indent = code->text.find_first_not_of(' ');
  EXPECT_EQ(code->text.substr(indent), command);
  ui::Font mono;
  mono.family = "JetBrainsMono Nerd Font";
  const float advance = h.app().text_system().metrics(mono, 12).em_advance;
  EXPECT_GE(static_cast<float>(indent) * advance, chip->size.width + 8);
  // Copy writes the whole command and leaves the dialog open; Close closes it.
  ASSERT_TRUE(window.click("last-action-copy"));
  window.draw();
  EXPECT_EQ(h.app().clipboard().read_text(), command);
  EXPECT_TRUE(window.find("last-action-full"));
  ASSERT_TRUE(window.click("last-action-close"));
  window.draw();
  EXPECT_FALSE(window.find("last-action-full"));
}

}  // namespace

}  // namespace last_action_test
