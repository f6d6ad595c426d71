#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "state/code_view_prefs.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/drafts.hpp"
#include "views/file_view/file_view.hpp"

namespace file_view_test {

namespace {

namespace fv = views::file_view;
using state::file_drafts::FileDrafts;

TEST(FileViewRules, SizesPathsColoursAndMetrics) {
  EXPECT_EQ(fv::too_large_size(10485760.0), "10 MB");
  EXPECT_EQ(fv::too_large_size(10485759.0), "10.0 MB");
  EXPECT_EQ(fv::too_large_size(2.5 * 1048576.0), "2.5 MB");
  EXPECT_EQ(fv::too_large_size(12.4 * 1048576.0), "12 MB");

  struct PathCase {
    std::string path;
    std::optional<std::string> root;
    std::optional<std::string> want;
  };
  const std::vector<PathCase> paths = {
      {"/home/dana/api/src/main.rs", "/home/dana/api", "src/main.rs"},
      {"/home/dana/api/src/main.rs", "/home/dana/api/", "src/main.rs"},
      {"C:\\work\\api\\src\\main.rs", "C:/work/api", "src\\main.rs"},
      {"/home/dana/api2/x.rs", "/home/dana/api", std::nullopt},
      {"/home/dana/api", "/home/dana/api", std::nullopt},
      {"/elsewhere/x.rs", std::nullopt, std::nullopt},
      {"/elsewhere/x.rs", "/", std::nullopt},
  };
  for (const auto& c : paths) EXPECT_EQ(state::code_view::relative_display_path(c.path, c.root), c.want) << c.path;

  EXPECT_EQ(fv::preview_foreground("#e6EDf3"), 0xe6edf3u);
  for (const char* bad : {"#fff", "", "e6edf3x", "#e6edfz"}) EXPECT_EQ(fv::preview_foreground(bad), 0x888888u) << bad;

  for (auto [step, size, height] : std::vector<std::tuple<int, float, float>>{{0, 12, 20}, {1, 13, 22}, {-10, 9, 15}, {30, 20, 33}}) {
    EXPECT_EQ(fv::code_font_size(step), size) << step;
    EXPECT_EQ(fv::code_line_height(step), height) << step;
  }

  // Blanks become markers in the marks' own colour when whitespace shows; tabs are four wide.
  records::FilePreview p;
  p.lines = {{{"\tint x = 1;", "#ff0000"}}};
  const auto plain = fv::build_display_lines(p, {}, std::nullopt);
  ASSERT_EQ(plain.lines->size(), 1u);
  EXPECT_EQ(*(*plain.lines)[0].text, "    int x = 1;");
  EXPECT_EQ((*plain.lines)[0].runs, (std::vector<views::code_view::ColorRun>{{0, 14, 0xff0000}}));
  const auto marked = fv::build_display_lines(p, {}, "#444444");
  const auto& line = (*marked.lines)[0];
  EXPECT_EQ(*line.text, "\u2192   int\u00b7x\u00b7=\u00b71;");
  ASSERT_EQ(line.runs.size(), 8u);
  EXPECT_EQ(line.runs[0].rgb, 0x444444u);
  EXPECT_EQ(line.runs[1].rgb, 0xff0000u);
  EXPECT_EQ(line.runs[2].rgb, 0x444444u);

  // A shown tab is an arrow padded to the tab's width; any other blank a middle dot.
  const std::vector<std::tuple<char32_t, std::size_t, std::string>> blanks = {
      {U'\t', 4, "\u2192   "}, {U'\t', 2, "\u2192 "}, {U'\t', 1, "\u2192"}, {U'\t', 0, "\u2192"},
      {U' ', 4, "\u00b7"},       {U'\u00a0', 4, "\u00b7"}};
  for (const auto& [c, width, shown] : blanks)
    EXPECT_EQ(state::code_view::visible_whitespace(c, width), shown) << static_cast<std::uint32_t>(c) << " " << width;
  // A run is shown character by character: a no-break space counts once, not once per byte.
  const std::vector<std::tuple<std::string_view, std::size_t, std::string>> runs = {
      {"\t ", 4, "\u2192   \u00b7"}, {"\u00a0\t", 0, "\u00b7\u2192"}, {"", 4, ""}};
  for (const auto& [run, width, shown] : runs) EXPECT_EQ(views::code_view::visible_whitespace(run, width), shown) << width;

  // Marking cuts each run at the edges of its blanks (spaces and tabs only) and gives the blanks
  // the marks' colour; the rest keeps its run's colour and the order stays.
  using Runs = std::vector<records::DiffToken>;
  const std::vector<std::tuple<const char*, Runs, std::size_t, Runs>> marking = {
      {"blanks inside a run", {{"a \tb", "#111111"}}, 4, {{"a", "#111111"}, {"\u00b7\u2192   ", "#999999"}, {"b", "#111111"}}},
      {"runs stay apart", {{"x ", "#111111"}, {" y", "#222222"}}, 4,
       {{"x", "#111111"}, {"\u00b7", "#999999"}, {"\u00b7", "#999999"}, {"y", "#222222"}}},
      {"a narrow tab is the arrow alone", {{"\t", ""}}, 1, {{"\u2192", "#999999"}}},
      {"no-break space is not a blank here", {{"a\u00a0b", "#111111"}}, 4, {{"a\u00a0b", "#111111"}}},
      {"an empty run leaves nothing", {{"", "#111111"}}, 4, {}},
  };
  for (const auto& [what, runs, width, want] : marking)
    EXPECT_EQ(state::code_view::mark_whitespace(runs, width, "#999999"), want) << what;
}

// The sample file: three highlighted lines, editable, last written at 1000.
std::string pane_files(double mtime, const std::string& text, const char* kind = "code") {
  return fmt::format(R"J({{"pane-files": {{"p1": {{
    "preview": {{"path": "/home/dana/api/src/limits.rs", "name": "limits.rs", "kind": "{2}", "foreground": "#e6edf3",
                "highlighted": true, "mtimeMs": {0}, "size": 40, "text": "{3}",
                "lines": [[{{"text": "pub const TIMEOUT", "color": "#ff7b72"}}, {{"text": ": u64 = 30;", "color": "#e6edf3"}}],
                          [{{"text": "", "color": "#e6edf3"}}], [{{"text": "// the end", "color": "#8b949e"}}]]}},
    "source": {{"path": "/home/dana/api/src/limits.rs", "editable": true, "text": "{1}", "mtimeMs": {0}, "size": 40}}}}}}}})J",
                     mtime, text, kind, "# Limits\\n\\nThe timeout.");
}

struct Opened {
  views_test::ViewHarness& h;
  ui::harness::TestWindow window;
  ui::View<fv::FileView> view;
  const fv::FileView& v() { return h.app().read(view); }
  bool shows(const std::string& id) {
    return h.run_until_shown(window, id);
  }
  // Code row `i` while the list stands at its top: the rows carry no ids of their own, so a row
  // is the list's width and one line (20 px at 100 %) high, under the rows before it.
  std::optional<ui::Bounds> row(std::size_t i) const {
    const auto list = window.bounds("file-lines");
    if (!list) return std::nullopt;
    return ui::Bounds{{list->left(), list->top() + 20.0f * static_cast<float>(i)}, {list->size.width, 20.0f}};
  }
};

Opened open_file(views_test::ViewHarness& h, const std::string& seed) {
  EXPECT_TRUE(h.host.seed(seed));
  ui::kit::init(h.app());
  std::optional<ui::View<fv::FileView>> view;
  auto rooted = h.open_in_root<fv::FileView>(
      [&](ui::Context<fv::FileView>& cx) {
        return fv::FileView(views::host_api(h.app()), "p1", {"/home/dana/api/src/limits.rs", "limits.rs"},
                            true, "/home/dana/api", false, cx);
      },
      {900, 600});
  view = rooted.view;
  auto window = std::move(rooted.window);
  return {h, std::move(window), *view};
}

TEST(FileViewPane, ShowsCodeEditsSavesAndWarnsOfAChangeOnDisk) {
  views_test::ViewHarness h;
  auto o = open_file(h, pane_files(1000, "pub const TIMEOUT: u64 = 30;\\n"));
  ASSERT_TRUE(o.shows("file-lines"));
  for (const char* text : {"src/", "limits.rs", "Edit", "pub const TIMEOUT: u64 = 30;", "// the end", "1", "3"})
    EXPECT_TRUE(o.window.find_text(text).has_value()) << text;
  EXPECT_FALSE(o.window.find("file-plain-note").has_value());
  // Unwrapped rows are one line high, the empty one too; the numbers from 1 end 1 rem before the
  // code (two digits of 7.3 px and the padding make the gutter).
  std::optional<float> last_middle;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto row = o.row(i);
    ASSERT_TRUE(row) << i;
    const auto number = o.window.find_all_text(std::to_string(i + 1));
    const auto in_row = std::ranges::find_if(number, [&](const auto& e) { return row->contains(e.bounds.center()); });
    ASSERT_NE(in_row, number.end()) << i;
    EXPECT_NEAR(in_row->bounds.right(), row->left() + 14.6f, 1.0f) << i;
    EXPECT_NEAR(in_row->bounds.center().y, row->center().y, 0.5f) << i;
    if (last_middle) {
      EXPECT_NEAR(in_row->bounds.center().y - *last_middle, 20.0f, 0.5f) << i;
    }
    last_middle = in_row->bounds.center().y;
  }
  EXPECT_FALSE(o.window.find("file-line-0")) << "the rows carry no ids";
  h.save_both_themes(o.window, std::string(VASDEL_BINARY_DIR) + "/views-checks-file-code");

  // Edit: the source arrives in the editor; typing makes it dirty; ctrl-s saves it.
  ASSERT_TRUE(o.window.click("file-edit"));
  ASSERT_TRUE(o.shows("file-editor"));
  EXPECT_TRUE(o.window.find_text("Editing").has_value());
  o.window.type("// longer ");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Edited, not saved").has_value();
  }));
  o.window.key("ctrl-s");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PUT /api/panes/p1/file") == 1; }));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Editing").has_value();
  }));
  const auto stored = h.host.records_text("pane-files");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find(R"("text":"// longer pub const TIMEOUT)"), std::string::npos) << *stored;

  // The file changes on disk (just after the saved version) while the user types: a reload shows
  // the banner; saving asks first.
  const auto base_time = [&] {
    const auto* d = FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs");
    return d ? d->base_mtime : 0.0;
  };
  ASSERT_TRUE(h.run_until([&] { return !o.v().state().saving && !o.v().state().loading; }));
  o.window.type("x");
  ASSERT_TRUE(h.host.seed(pane_files(base_time() + 1, "changed by an agent\\n")));
  o.view.update(h.app(), [](fv::FileView& v, ui::Context<fv::FileView>& cx) { v.start_background_load(cx); });
  ASSERT_TRUE(o.shows("file-conflict"));
  EXPECT_TRUE(o.window.find_text("The file changed on disk. Your changes are not saved.").has_value());
  h.save_both_themes(o.window, std::string(VASDEL_BINARY_DIR) + "/views-checks-file-conflict");
  ASSERT_TRUE(o.window.click("file-save"));
  ASSERT_TRUE(o.shows("confirm-ok"));
  EXPECT_TRUE(o.window.find_text("Overwrite the file?").has_value());
  ASSERT_TRUE(o.window.click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PUT /api/panes/p1/file") == 3; }));
  std::string last_put;
  for (const auto& r : h.host.seen_requests())
    if (r.method == "PUT") last_put = r.body;
  EXPECT_NE(last_put.find(R"("force":true)"), std::string::npos) << last_put;

  // "Keep mine" hides the banner until the disk moves again. The forced save is applied first,
  // and the typing goes to the editor (the closed question gives the focus back to it).
  ASSERT_TRUE(h.run_until([&] { return !o.v().state().saving && !o.v().state().loading; }));
  ASSERT_TRUE(o.window.click("file-editor"));
  o.window.type("y");
  ASSERT_TRUE(h.run_until([&] {
    const auto* d = FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs");
    return d && d->dirty;
  }));
  ASSERT_TRUE(h.host.seed(pane_files(base_time() + 1, "changed again\\n")));
  o.view.update(h.app(), [](fv::FileView& v, ui::Context<fv::FileView>& cx) { v.start_background_load(cx); });
  ASSERT_TRUE(o.shows("file-conflict"));
  ASSERT_TRUE(o.window.click("file-compare-on-disk"));
  o.window.draw();
  EXPECT_FALSE(o.window.find("file-editor").has_value());
  ASSERT_EQ(o.v().compare_choice(), 1);
  // "Discard mine" takes the disk's text; the view is back on the user's side for the next change.
  const auto sources = h.requests_to("GET /api/panes/p1/file/source");
  ASSERT_TRUE(o.window.click("file-discard-mine"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return h.requests_to("GET /api/panes/p1/file/source") > sources && !o.v().state().loading_source &&
           o.window.find("file-editor").has_value();
  }));
  EXPECT_EQ(o.v().compare_choice(), 0);
  EXPECT_EQ(FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs")->editor.read(h.app()).rope().to_string(),
            "changed again\n");
  ASSERT_TRUE(o.window.click("file-editor"));
  o.window.type("y");
  ASSERT_TRUE(h.run_until([&] {
    const auto* d = FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs");
    return d && d->dirty;
  }));
  ASSERT_TRUE(h.host.seed(pane_files(base_time() + 1, "changed a third time\\n")));
  o.view.update(h.app(), [](fv::FileView& v, ui::Context<fv::FileView>& cx) { v.start_background_load(cx); });
  ASSERT_TRUE(o.shows("file-conflict"));
  EXPECT_TRUE(o.window.find("file-editor").has_value());
  ASSERT_TRUE(o.window.click("file-keep-mine"));
  o.window.draw();
  EXPECT_TRUE(o.v().acknowledged_mtime().has_value());
  EXPECT_FALSE(o.window.find("file-conflict").has_value());
  EXPECT_TRUE(o.window.find("file-editor").has_value());

  // Done with unsaved text asks first.
  ASSERT_TRUE(o.window.click("file-done"));
  ASSERT_TRUE(o.shows("confirm-ok"));
  EXPECT_TRUE(o.window.find_text("Discard your changes?").has_value());
  ASSERT_TRUE(o.window.click("confirm-ok"));
  ASSERT_TRUE(o.shows("file-edit"));
  EXPECT_FALSE(FileDrafts::find_draft(h.app(), "p1", "/home/dana/api/src/limits.rs").has_value());

  // Editing again starts from the file as it is on disk: the discarded text is gone for good.
  ASSERT_TRUE(o.window.click("file-edit"));
  ASSERT_TRUE(h.run_until([&] {
    const auto* d = FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs");
    return d && d->base_text == "changed a third time\n";
  }));
  const auto* again = FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs");
  EXPECT_FALSE(again->dirty);
  EXPECT_EQ(again->editor.read(h.app()).rope().to_string(), "changed a third time\n");
  // The time accepted with "Keep mine" went with the source it was kept over.
  EXPECT_FALSE(o.v().acknowledged_mtime().has_value());
}

// In the editor, ctrl-end and ctrl-home take the caret to the end and the start of the whole file,
// so what is typed next goes there; with shift they select up to there; plain end and home stay
// on the caret's line.
TEST(FileViewPane, CtrlEndAndCtrlHomeReachTheEndsOfTheFile) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // pressed once the editor opened
    const char* typed;
    const char* after;  // the editor's text after the typing
  };
  const Case cases[] = {
      {"ctrl-end", {"ctrl-end"}, "Z", "one\ntwo\nthree\nZ"},
      {"ctrl-home after ctrl-end", {"ctrl-end", "ctrl-home"}, "Z", "Zone\ntwo\nthree\n"},
      {"end stays on the line", {"end"}, "Z", "oneZ\ntwo\nthree\n"},
      {"ctrl-shift-end selects to the end", {"down", "ctrl-shift-end"}, "Z", "one\nZ"},
      {"ctrl-shift-home selects to the start", {"down", "end", "ctrl-shift-home"}, "Z", "Z\nthree\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    auto o = open_file(h, pane_files(1000, "one\\ntwo\\nthree\\n"));
    ASSERT_TRUE(o.shows("file-edit"));
    ASSERT_TRUE(o.window.click("file-edit"));
    ASSERT_TRUE(o.shows("file-editor"));
    const auto editor = [&]() -> const ui::kit::CodeEditor* {
      const auto* d = FileDrafts::draft_entry(h.app(), "p1", "/home/dana/api/src/limits.rs");
      return d ? &d->editor.read(h.app()) : nullptr;
    };
    ASSERT_TRUE(h.run_until([&] { return editor() && editor()->text() == "one\ntwo\nthree\n"; }));
    // The editor opens with the caret at the start and the keys going to it.
    ASSERT_EQ(editor()->cursor(), 0u);
    for (const char* key : c.keys) o.window.key(key);
    o.window.type(c.typed);
    ASSERT_TRUE(h.run_until([&] { return editor()->text() != "one\ntwo\nthree\n"; }));
    EXPECT_EQ(editor()->text(), c.after);
  }
}

// Text typed in a pane and never saved is kept on disk a moment after the typing pauses, and the
// next start (a closed window, a crash) opens the pane's editor with it, says so and sends
// nothing until asked; saving it takes it off the disk.
TEST(FileViewPane, UnsavedTextIsKeptOnDiskAndComesBackAfterARestart) {
  const std::string seed = pane_files(1000, "pub const TIMEOUT: u64 = 30;\\n");
  views_test::ViewHarness h;
  {
    auto o = open_file(h, seed);
    ASSERT_TRUE(o.shows("file-lines"));
    ASSERT_TRUE(o.window.click("file-edit"));
    ASSERT_TRUE(o.shows("file-editor"));
    o.window.type("// mine ");
    ASSERT_TRUE(h.run_until([&] {
      const state::Draft* d = views::drafts::Drafts::find(h.app(), "file:p1");
      return d && d->field("text") && d->field("text")->starts_with("// mine pub const");
    }));
    EXPECT_EQ(*views::drafts::Drafts::find(h.app(), "file:p1")->field("path"), "/home/dana/api/src/limits.rs");
    EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app()));
    views::drafts::Drafts::flush(h.app());
    std::ifstream in(h.drafts_file);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("// mine pub const"), std::string::npos) << kept;
  }

  views_test::ViewHarness next;
  views::drafts::Drafts::use_file(next.app(), h.drafts_file);
  auto o = open_file(next, seed);
  ASSERT_TRUE(o.shows("draft-restored"));
  const auto* d = FileDrafts::draft_entry(next.app(), "p1", "/home/dana/api/src/limits.rs");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->dirty);
  EXPECT_TRUE(next.app().read(d->editor).text().starts_with("// mine pub const"));
  EXPECT_EQ(next.requests_to("PUT /api/panes/p1/file"), 0u) << "nothing is sent before the user says so";
  next.save_both_themes(o.window, std::string(VASDEL_BINARY_DIR) + "/views-checks-file-restored");
  ASSERT_TRUE(o.window.click("draft-save"));
  ASSERT_TRUE(next.run_until([&] { return next.requests_to("PUT /api/panes/p1/file") == 1; }));
  ASSERT_TRUE(next.run_until([&] { return !views::drafts::Drafts::find(next.app(), "file:p1"); }));
  ASSERT_TRUE(next.run_until([&] {
    o.window.draw();
    return !o.window.find("draft-restored").has_value();
  }));
}

// Numbers of two digits and more stay on one line, inside the gutter and clear of the code.
TEST(FileViewPane, LineNumbersFitTheirGutter) {
  views_test::ViewHarness h;
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += fmt::format(R"J({}[{{"text": "line {}", "color": "#e6edf3"}}])J", i > 1 ? "," : "", i);
  auto o = open_file(h, fmt::format(R"J({{"pane-files": {{"p1": {{"preview": {{"path": "/home/dana/api/src/limits.rs",
      "name": "limits.rs", "kind": "code", "foreground": "#e6edf3", "highlighted": true, "mtimeMs": 1000, "size": 40,
      "lines": [{}]}}}}}}}})J", lines));
  ASSERT_TRUE(o.shows("file-lines"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find_text("line 12").has_value(); }));
  for (int i = 1; i <= 12; ++i) {
    const auto row = o.row(static_cast<std::size_t>(i - 1));
    ASSERT_TRUE(row) << i;
    const auto numbers = o.window.find_all_text(std::to_string(i));
    const auto number = std::ranges::find_if(numbers, [&](const auto& e) { return row->contains(e.bounds.center()); });
    ASSERT_NE(number, numbers.end()) << i;
    const auto code = o.window.find_text(fmt::format("line {}", i));
    ASSERT_TRUE(code) << i;
    EXPECT_LE(number->bounds.size.height, 20.5f) << i;
    EXPECT_GE(number->bounds.left(), row->left()) << i;
    EXPECT_LE(number->bounds.right() + 8.0f, code->bounds.left()) << i;
  }
  h.save_both_themes(o.window, std::string(VASDEL_BINARY_DIR) + "/views-checks-file-gutter");
}

// A code file of these lines (JSON-escaped texts), one colour each.
std::string code_file(const std::vector<std::string>& lines) {
  std::string rows;
  for (const auto& line : lines) rows += fmt::format(R"J({}[{{"text": "{}", "color": "#e6edf3"}}])J", rows.empty() ? "" : ",", line);
  return fmt::format(R"J({{"pane-files": {{"p1": {{"preview": {{"path": "/home/dana/api/src/limits.rs",
      "name": "limits.rs", "kind": "code", "foreground": "#e6edf3", "highlighted": true, "mtimeMs": 1000, "size": 40,
      "lines": [{}]}}}}}}}})J", rows);
}

// Unwrapped code scrolls sideways until the end of its widest drawn row shows at the rows' right
// padding, and not at all when every row fits; a pane made wider brings scrolled code back so no
// blank opens after that end.
TEST(FileViewPane, SidewaysScrollingReachesTheEndOfTheWidestRowAndNoFurther) {
  const std::string wide(70, 'w');
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\u754c";
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // as the host sends them
    std::vector<std::string> drawn;  // as the rows draw them
    float room_past_widest;          // the rows' room minus the widest row's width, in pixels
  };
  const std::vector<Case> cases = {
      {"every row fits", {"short", wide}, {"short", wide}, 150},
      {"the widest row is a little longer", {"short", wide}, {"short", wide}, -6},
      {"one row is far longer than the pane", {"short", std::string(400, 'x')}, {"short", std::string(400, 'x')}, -1},
      {"a row of wide glyphs is wider than one of more letters", {std::string(150, 'a'), cjk}, {std::string(150, 'a'), cjk}, -1},
      {"tabs are four columns", {"\\t\\t\\t" + std::string(150, 't')}, {std::string(12, ' ') + std::string(150, 't')}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    views_test::ViewHarness h;
    auto o = open_file(h, code_file(c.lines));
    ASSERT_TRUE(o.shows("file-lines"));
    const float rem = o.window.window().rem_size();
    // Where each drawn row's text is, and the widest one.
    const auto text_of = [&](const std::string& drawn) {
      o.window.draw();
      const auto found = o.window.find_text(drawn);
      EXPECT_TRUE(found && !found->culled);
      return found ? found->bounds : ui::Bounds{};
    };
    const auto row = [&] { return *o.row(0); };
    std::string widest;
    float widest_w = 0;
    for (const auto& d : c.drawn)
      if (const float w = text_of(d).size.width; w > widest_w) widest = d, widest_w = w;
    const float start = text_of(widest).left();
    const auto room = [&] { return row().right() - rem - start; };
    if (c.room_past_widest != -1) {
      o.window.resize({900 + widest_w + c.room_past_widest - room(), 600});
      o.window.draw();
      ASSERT_NEAR(room() - widest_w, c.room_past_widest, 0.5f);
    } else {
      ASSERT_GT(widest_w, room() + 100);
    }
    const auto far = [&](float dx) {
      o.window.scroll_pixels(row().center(), {dx, 0});
      o.window.draw();
    };
    far(-1e6f);
    if (widest_w <= room()) {
      for (const auto& d : c.drawn) EXPECT_NEAR(text_of(d).left(), start, 0.5f) << d;
    } else {
      EXPECT_NEAR(text_of(widest).right(), row().right() - rem, 0.5f);
    }
    far(1e6f);
    EXPECT_NEAR(text_of(widest).left(), start, 0.5f);
    if (widest_w <= room()) continue;

    // Wider by less than what was out of sight: the end stays at the padding; wider than the
    // row: the code is back at its start.
    far(-1e6f);
    const auto size = o.window.window().viewport_size();
    o.window.resize({size.width + 4, size.height});
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] {
      return std::abs(text_of(widest).right() - (row().right() - rem)) < 0.5f;
    }));
    o.window.resize({size.width + widest_w, size.height});
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return std::abs(text_of(widest).left() - start) < 0.5f; }));
  }
}

// A rendered file taller than the pane scrolls: what is at its end comes into sight.
TEST(FileViewPane, ALongRenderedFileScrollsToItsEnd) {
  views_test::ViewHarness h;
  std::string seed = pane_files(1000, "x", "markdown");
  std::string paragraphs;
  for (int i = 0; i < 80; ++i) paragraphs += fmt::format("Paragraph {} of the limits.\\n\\n", i);
  seed.replace(seed.find("The timeout."), 12, paragraphs + "The last limit.");
  auto o = open_file(h, seed);
  ASSERT_TRUE(o.shows("file-markdown"));
  const auto box = o.window.bounds("file-markdown");
  ASSERT_TRUE(box);
  auto last = o.window.find_text("The last limit.");
  ASSERT_TRUE(last);
  ASSERT_GT(last->bounds.top(), box->bottom()) << "the file is taller than the pane";
  o.window.scroll_pixels(box->center(), {0, -1e6f});
  o.window.draw();
  last = o.window.find_text("The last limit.");
  ASSERT_TRUE(last);
  EXPECT_LE(last->bounds.bottom(), box->bottom() + 0.5f);
  EXPECT_GE(last->bounds.top(), box->top());
}

TEST(FileViewPane, KindsThatAreNotCodeSayWhatTheyAre) {
  struct Case {
    const char* kind;
    const char* id;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"binary", "file-binary", "Binary file \u2014 not shown"},
      {"missing", "file-missing", "File not found"},
      {"too-large", "file-too-large", "File too large to preview (0.0 MB)"},
      {"markdown", "file-markdown", "Limits"},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    auto o = open_file(h, pane_files(1000, "x", c.kind));
    ASSERT_TRUE(o.shows(c.id)) << c.kind;
    EXPECT_TRUE(o.window.find_text(c.text).has_value()) << c.kind;
    const bool editable = std::string(c.kind) == "markdown";
    EXPECT_EQ(o.window.find("file-edit").has_value(), editable) << c.kind;
    if (editable) {
      ASSERT_TRUE(o.window.click("file-show-source"));
      ASSERT_TRUE(o.shows("file-lines"));
    }
  }
  // A host that cannot give the file: its reason.
  views_test::ViewHarness h;
  h.host.route("GET", "/api/panes/{pane}/file", [](const test_support::Request&) {
    return test_support::Response::error(404, "the pane shows no file");
  });
  auto o = open_file(h, "{}");
  ASSERT_TRUE(o.shows("file-cannot-show"));
  EXPECT_TRUE(o.window.find_text("This file cannot be shown: the pane shows no file").has_value());

  // A host that ran into an error gives its own words, and Retry shows the file once the host
  // gives it.
  views_test::ViewHarness failing;
  ASSERT_EQ(failing.host.set_faults("GET /api/panes/*/file=status:500"), "");
  auto f = open_file(failing, pane_files(1000, "x"));
  ASSERT_TRUE(f.shows("file-cannot-show"));
  EXPECT_TRUE(f.window.find_text("This file cannot be shown: Internal server error").has_value());
  failing.save_both_themes(f.window, std::string(VASDEL_BINARY_DIR) + "/views-checks-file-failed");
  ASSERT_EQ(failing.host.set_faults(""), "");
  ASSERT_TRUE(f.window.click("file-cannot-show-retry"));
  ASSERT_TRUE(f.shows("file-lines"));

  // A file on its way leaves the body an empty area, with no message in it, until it arrives.
  views_test::ViewHarness slow;
  ASSERT_EQ(slow.host.set_faults("GET /api/panes/*/file=delay:3000"), "");
  auto s = open_file(slow, pane_files(1000, "x"));
  ASSERT_TRUE(s.shows("file-loading"));
  if (const auto body = s.window.bounds("file-loading")) {
    for (const auto& e : s.window.all()) {
      EXPECT_FALSE(!e.text.empty() && body->contains(e.bounds.origin)) << e.text;
    }
  }
  ASSERT_TRUE(s.shows("file-lines"));
  EXPECT_FALSE(s.window.find("file-loading").has_value());

  // A text to edit whose answer broke says so in the user's words, not its parser's.
  for (const char* fault : {"truncated", "wrong-types"}) {
    SCOPED_TRACE(fault);
    views_test::ViewHarness broken;
    ASSERT_EQ(broken.host.set_faults(std::string("GET /api/panes/*/file/source=") + fault), "");
    auto e = open_file(broken, pane_files(1000, "x", "markdown"));
    ASSERT_TRUE(e.shows("file-edit"));
    ASSERT_TRUE(e.window.click("file-edit"));
    ASSERT_TRUE(e.shows("file-cannot-edit"));
    EXPECT_TRUE(e.window.find_text("This file cannot be edited: the host's answer could not be read").has_value());
  }
}

TEST(ViewOperations, TouchedFiles) {
  records::ConversationSummary c;
  c.written_paths = {"src/a.rs"};
  c.writing = {"src/b.rs"};
  EXPECT_TRUE(views::file_view::touches_any_path(c, {"x", "src/b.rs"}));
  EXPECT_TRUE(views::file_view::touches_any_path(c, {"src/a.rs"}));
  EXPECT_FALSE(views::file_view::touches_any_path(c, {"src/A.rs", "./src/a.rs"}));
}

}  // namespace

}  // namespace file_view_test
