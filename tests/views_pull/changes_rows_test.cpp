/*
 * Checks the data steps behind the pull request pages: folding white space changes, preparing diff
 * text, laying out rows, building the file tree, and choosing wording, files and threads. The
 * tests call functions directly on records built in memory, without opening a window. Small
 * helpers make single diff lines and wrap them in a hunk whose header numbers are fixed, and some
 * expectations rest on those numbers. Rows, trees and filters refer to lines, threads and files by
 * their position in the given list, so many expected values are indices and not line numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>

#include "views/pages/pull_request/changes_rows.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "views/model/pulls/pulls_order.hpp"

namespace {

namespace sp = state::pull_request;
using records::DiffHunk;
using records::DiffLine;
using records::DiffLineKind;
using records::DiffSide;

// Builds one diff line whose text is a single coloured token. A side the line does not exist on
// has no number: additions have no old one, deletions no new one.
DiffLine line(DiffLineKind kind, std::optional<std::uint32_t> old_line, std::optional<std::uint32_t> new_line,
              std::string text, bool no_newline = false) {
  DiffLine l;
  l.kind = kind;
  l.old_line = old_line;
  l.new_line = new_line;
  l.no_newline = no_newline;
  l.tokens = {{std::move(text), "#112233"}};
  return l;
}
DiffLine ctx(std::uint32_t o, std::uint32_t n, std::string t = "x") { return line(DiffLineKind::Context, o, n, std::move(t)); }
DiffLine del(std::uint32_t o, std::string t = "old") { return line(DiffLineKind::Deletion, o, std::nullopt, std::move(t)); }
DiffLine add(std::uint32_t n, std::string t = "new", bool nn = false) {
  return line(DiffLineKind::Addition, std::nullopt, n, std::move(t), nn);
}
// The header is always 1,4,1,5, whatever lines are passed. Tests that check a label or the header
// fields count on that, so changing it here changes their expected values.
DiffHunk hunk(std::vector<DiffLine> lines, std::string section = "") {
  return DiffHunk{1, 4, 1, 5, std::move(section), std::move(lines)};
}

// Reduces a hunk to the kinds of its lines, which is enough to see what was folded.
std::vector<DiffLineKind> kinds(const DiffHunk& h) {
  std::vector<DiffLineKind> out;
  for (const auto& l : h.lines) out.push_back(l.kind);
  return out;
}

// A run of deletions followed by as many additions becomes context when the paired lines are equal
// apart from white space. Tabs and no-break spaces count as white space, and "a b" equals "ab", so
// it is left out of the comparison altogether and not just shortened. With unequal counts nothing
// is folded, even if the first pair matches, and a missing newline on one side alone keeps the
// pair as a change.
TEST(PullRequestRendering, FoldsOnlyWholeRunsThatDifferInWhiteSpace) {
  using K = DiffLineKind;
  struct Case {
    const char* name;
    std::vector<DiffLine> lines;
    std::vector<K> expected;
  };
  const Case cases[] = {
      {"indentation only", {del(3, "  let a = 1;"), add(3, "\tlet a =\u00a01;")}, {K::Context}},
      {"different code", {del(3, "let a = 1;"), add(3, "let a = 2;")}, {K::Deletion, K::Addition}},
      {"two against one", {del(3, "a"), del(4, "b"), add(3, "a")}, {K::Deletion, K::Deletion, K::Addition}},
      {"no newline mark", {del(3, "a"), add(3, " a", true)}, {K::Deletion, K::Addition}},
      {"deletions then context", {del(3, "a"), ctx(4, 3)}, {K::Deletion, K::Context}},
      {"two folded pairs", {ctx(1, 1), del(2, "a b"), del(3, "c"), add(2, "ab"), add(3, " c ")},
       {K::Context, K::Context, K::Context}},
  };
  for (const auto& c : cases) {
    const auto folded = views::pages::pull_request::fold_whitespace_changes({hunk(c.lines)});
    // Checked first, because the lines below read `folded[0]`.
    ASSERT_EQ(folded.size(), 1u) << c.name;
    EXPECT_EQ(kinds(folded[0]), c.expected) << c.name;
    // Folding changes the lines but keeps the hunk's header; 1 and 5 are the values set by hunk().
    EXPECT_EQ(folded[0].old_start, 1u) << c.name;
    EXPECT_EQ(folded[0].new_lines, 5u) << c.name;
  }
  // A folded pair keeps the addition's text and new number and the deletion's old number.
  const auto folded = views::pages::pull_request::fold_whitespace_changes({hunk({del(7, "  a"), add(9, "a")})});
  EXPECT_EQ(folded[0].lines[0].old_line, 7u);
  EXPECT_EQ(folded[0].lines[0].new_line, 9u);
  EXPECT_EQ(folded[0].lines[0].text(), "a");
}

TEST(PullRequestRendering, PreparesLinesLabelsAndGutter) {
  EXPECT_EQ(sp::parse_default_color("#1E1E1E"), 0x1E1E1Eu);
  EXPECT_EQ(sp::parse_default_color("#1e1e1e"), 0x1E1E1Eu);
  // The plus sign takes one of the six places after "#" and the remaining five digits give the
  // value, so this is read as 0x012345 and not refused.
  EXPECT_EQ(sp::parse_default_color("#+12345"), 0x012345u);
  // Text that is not a colour gives the grey 0x888888, for example five digits instead of six, or
  // a G among the digits.
  for (const char* bad : {"", "red", "#12345", "#12345G"}) EXPECT_EQ(sp::parse_default_color(bad), 0x888888u) << bad;

  records::PullRequestDiffLines diff;
  diff.path = "src/a.rs";
  diff.foreground = "#ABCDEF";
  // The line number 1000 is there to make the gutter four digits wide.
  auto tabbed = add(1000, "a");
  // One token has a valid colour, one an invalid colour and one none; the second is also a tab, to
  // be widened.
  tabbed.tokens = {{"a", "#ff0000"}, {"\t", "bad"}, {"b", ""}};
  diff.hunks = {hunk({ctx(9, 9, "\u00e9"), tabbed}), DiffHunk{10, 2, 12, 3, "  fn main() \t", {}},
                DiffHunk{3, 1, 3, 1, "impl A\u00a0\u3000", {}}};
  const auto r = views::pages::pull_request::prepare_file_rendering(diff, false);
  ASSERT_EQ(r.lines.size(), 2u);
  // The tab becomes four spaces although it starts after one character, so the text is 1 + 4 + 1 =
  // 6 wide, which is also the widest line below.
  EXPECT_EQ(*r.lines[1].text, "a    b");
  EXPECT_EQ(r.widest_line, 6u);
  EXPECT_EQ(r.gutter_digits, 4u);
  EXPECT_EQ(r.default_color, 0xABCDEFu);
  ASSERT_EQ(r.lines[1].spans.size(), 3u);
  EXPECT_EQ(r.lines[1].spans[0].rgb, 0xFF0000u);
  // A token whose colour cannot be read takes the diff's own foreground, not the general grey.
  EXPECT_EQ(r.lines[1].spans[1].rgb, 0xABCDEFu);
  ASSERT_EQ(r.hunk_labels.size(), 3u);
  // A hunk without a section ends at the second "@@", with no space after it.
  EXPECT_EQ(*r.hunk_labels[0], "@@ -1,4 +1,5 @@");
  // White space is cut only at the end of the section. Its two leading spaces stay and follow the
  // separating one, which makes three. The next label shows that wide Unicode spaces at the end
  // are cut too.
  EXPECT_EQ(*r.hunk_labels[1], "@@ -10,2 +12,3 @@   fn main()");
  EXPECT_EQ(*r.hunk_labels[2], "@@ -3,1 +3,1 @@ impl A");
  // The source stays as it was given, with the tab and the unreadable colour still in it.
  EXPECT_EQ(r.source, diff);

  records::PullRequestDiffLines plain;
  // A line with no number on either side still leaves a gutter of one digit, and a diff without a
  // readable foreground falls back to grey.
  plain.hunks = {hunk({line(DiffLineKind::Context, std::nullopt, std::nullopt, "x")})};
  EXPECT_EQ(views::pages::pull_request::prepare_file_rendering(plain, false).gutter_digits, 1u);
  EXPECT_EQ(views::pages::pull_request::prepare_file_rendering(plain, false).default_color, 0x888888u);
}

TEST(PullRequestRows, SplitPairsRunsAndPlacesThreadsUnderTheirLines) {
  // Three deletions against one addition, so two of the pairs have an empty new side. Positions in
  // the hunk: 0 context, 1 to 3 deletions, 4 addition, 5 context.
  const std::vector<DiffHunk> hunks = {hunk({ctx(1, 1), del(2), del(3), del(4), add(2), ctx(5, 3)})};
  const auto split = sp::build_diff_rows(hunks, {}, false);
  ASSERT_EQ(split.size(), 6u);  // hunk, context, three pairs, context
  EXPECT_EQ(split[0].kind, sp::DiffRowKind::Hunk);
  // `old_line` and `new_line` of a row are positions in the hunk's lines, not line numbers of the
  // file: the context line is position 0 on both sides.
  EXPECT_EQ(split[1].old_line, 0u);
  EXPECT_EQ(split[1].new_line, 0u);
  // The first pair joins the first deletion, position 1, with the addition, position 4.
  EXPECT_EQ(split[2].old_line, 1u);
  EXPECT_EQ(split[2].new_line, 4u);
  EXPECT_EQ(split[3].old_line, 2u);
  EXPECT_FALSE(split[3].new_line.has_value());
  EXPECT_FALSE(split[4].new_line.has_value());

  const auto unified = sp::build_diff_rows(hunks, {}, true);
  // Unified gives each of the six lines a row of its own, plus one for the hunk.
  ASSERT_EQ(unified.size(), 7u);
  EXPECT_EQ(unified[6].index, 5u);

  // Two threads on new line 2 come, in order, after the row holding it; one on a line outside the
  // hunks is not shown; the old side looks at old numbers.
  const std::vector<sp::ThreadAnchor> anchors = {
      {DiffSide::New, 2, 0}, {DiffSide::New, 2, 1}, {DiffSide::New, 99, 2}, {DiffSide::Old, 3, 3}};
  const auto placed = sp::build_diff_rows(hunks, anchors, true);
  std::vector<std::uint64_t> thread_rows;
  // Packs the row and the thread into one number, row times ten plus thread, which is readable
  // while thread indices stay below ten.
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (placed[i].kind == sp::DiffRowKind::PlacedThread) thread_rows.push_back(i * 10 + placed[i].index);
  // Unified rows: 0 hunk, 1 ctx, 2 del(2), 3 del(3) + thread 3, 5 del(4), 6 add(2) + threads 0, 1.
  EXPECT_EQ(thread_rows, (std::vector<std::uint64_t>{43, 70, 81}));
}

TEST(PullRequestRows, FileRowsByBody) {
  records::PullRequestThread unplaced;
  unplaced.placed = false;
  records::PullRequestThread placed;
  placed.placed = true;
  // The only line of the rendering is number 1 on both sides, so the thread finds it whichever
  // side it belongs to.
  placed.line = 1;
  sp::FileRendering rendering;
  rendering.shown.hunks = {hunk({ctx(1, 1)})};
  using K = sp::RowKind;
  auto row_kinds = [](const std::vector<sp::ChangesRow>& rows) {
    std::vector<K> out;
    for (const auto& r : rows) out.push_back(r.kind);
    return out;
  };
  // A collapsed file is its header alone, without the footer that the other bodies end with.
  EXPECT_EQ(row_kinds(sp::build_file_rows({"a", sp::Collapsed{}, 3}, nullptr, {})), (std::vector<K>{K::FileHeader}));
  // The number in NotLoaded is the count of pending rows held in place of the diff, here 2.
  EXPECT_EQ(row_kinds(sp::build_file_rows({"a", sp::NotLoaded{2}, 3}, nullptr, {})),
            (std::vector<K>{K::FileHeader, K::Pending, K::Pending, K::Footer}));
  EXPECT_EQ(row_kinds(sp::build_file_rows({"a", sp::Note{"Binary file not shown."}, 3}, nullptr, {})),
            (std::vector<K>{K::FileHeader, K::Message, K::Footer}));
  // Threads without a place come before the diff. Then follow the hunk row, the context line and
  // the thread placed under that line.
  const auto loaded = sp::build_file_rows({"a", sp::Loaded{}, 3}, &rendering, {placed, unplaced});
  EXPECT_EQ(row_kinds(loaded), (std::vector<K>{K::FileHeader, K::UnplacedThread, K::Diff, K::Diff, K::Diff, K::Footer}));
  // The index is the thread's position in the list passed in, where the unplaced one is second;
  // the placed one, checked below, is 0.
  EXPECT_EQ(loaded[1].index, 1u);
  EXPECT_EQ(loaded[4].diff.kind, sp::DiffRowKind::PlacedThread);
  EXPECT_EQ(loaded[4].diff.index, 0u);
  for (const auto& r : loaded) EXPECT_EQ(r.file, 3u);
  // A loaded body whose rendering is null gives no diff rows and still keeps header and footer.
  EXPECT_EQ(row_kinds(sp::build_file_rows({"a", sp::Loaded{}, 3}, nullptr, {})), (std::vector<K>{K::FileHeader, K::Footer}));

  records::PullRequestFileEntry f;
  f.additions = 0;
  f.deletions = 0;
  // A file without changes is estimated at 7 rows, less than the 14 added to the changes in the
  // cases below.
  EXPECT_EQ(sp::estimate_diff_rows(f, records::DiffLayout::Unified), 7u);
  f.additions = 30;
  f.deletions = 50;
  EXPECT_EQ(sp::estimate_diff_rows(f, records::DiffLayout::Unified), 80u + 14u);
  // Split sets additions and deletions side by side, so only the larger count matters: 50 of 30
  // and 50, where unified adds them up to 80.
  EXPECT_EQ(sp::estimate_diff_rows(f, records::DiffLayout::Split), 50u + 14u);
  f.additions = 41;
  f.deletions = 3;
  EXPECT_EQ(sp::estimate_diff_rows(f, records::DiffLayout::Split), 41u + 14u);
  EXPECT_EQ(sp::estimate_diff_rows(f, records::DiffLayout::Unified), 44u + 14u);
  f.additions = 4294967295u;
  f.deletions = 3;
  // The sum stops at the largest 32-bit value; wrapping around would give 2.
  EXPECT_EQ(sp::saturating_changes(f), 4294967295u);

  // The list holds the first row of each file. Row 8 lies between 5 and 9 and so belongs to file
  // 1, a row beyond the last start belongs to the last file, and without files there is no answer.
  EXPECT_EQ(sp::file_at_row({0, 5, 9}, 0), 0u);
  EXPECT_EQ(sp::file_at_row({0, 5, 9}, 8), 1u);
  EXPECT_EQ(sp::file_at_row({0, 5, 9}, 40), 2u);
  EXPECT_FALSE(sp::file_at_row({}, 0).has_value());
}

// The walk gives one position per call, a folder's files before the next node, and then stops
// for good.
TEST(PullRequestTree, FileTreeWalkYieldsPositionsOneByOneThenEnds) {
  using Entry = sp::TreeEntry;
  const std::vector<Entry> tree = {
      {Entry::Folder{"src", "src", {{Entry::File{"b.rs", "src/b.rs", 3}}, {Entry::File{"c.rs", "src/c.rs", 0}}}}},
      {Entry::Folder{"empty", "empty", {}}},
      {Entry::File{"a.md", "a.md", 1}},
  };
  sp::FileTreeCursor cursor(tree);
  std::vector<std::uint64_t> got;
  while (const auto p = sp::next_file_tree_position(cursor)) got.push_back(*p);
  // The folder "src" gives its files 3 and 0 in order, the empty folder gives nothing, and "a.md"
  // gives 1.
  EXPECT_EQ(got, (std::vector<std::uint64_t>{3, 0, 1}));
  // The loop has already met the end once, so this shows that asking again does not start over.
  EXPECT_EQ(sp::next_file_tree_position(cursor), std::nullopt);
}

TEST(PullRequestTree, FoldersFirstNamesWithoutCaseAndCollapsedFolders) {
  // Makes entries that have only a path. Their positions in the list are the numbers after "#" in
  // the expected rows.
  const auto files_at = [](const std::vector<std::string>& paths) {
    std::vector<records::PullRequestFileEntry> files;
    for (const auto& p : paths) {
      records::PullRequestFileEntry f;
      f.path = p;
      files.push_back(std::move(f));
    }
    return files;
  };
  const auto files = files_at({"b.txt", "x/y.rs", "src/app/B.rs", "src/app/a.rs", "A.md", "src/main.rs"});
  const auto tree = sp::build_file_tree(files);
  std::vector<sp::TreeRow> rows;
  // Adds to `rows` without emptying it, which is why the test clears the vector before each
  // further use.
  sp::flatten_tree(tree, 0, {}, rows);
  std::vector<std::string> shown;
  // "..name/" for a folder row, "..name#index" for a file row.
  const auto show_rows = [](const std::vector<sp::TreeRow>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) {
      if (const auto* folder = std::get_if<sp::TreeRow::Folder>(&r.row))
        out.push_back(std::string(folder->depth, '.') + folder->name + "/");
      else {
        const auto& file = std::get<sp::TreeRow::File>(r.row);
        out.push_back(std::string(file.depth, '.') + file.name + "#" + std::to_string(file.file));
      }
    }
    return out;
  };
  shown = show_rows(rows);
  // Folders come before files on each level. Case does not count: "a.rs" stands before "B.rs",
  // although a plain comparison of bytes would put the capital first.
  EXPECT_EQ(shown, (std::vector<std::string>{"src/", ".app/", "..a.rs#3", "..B.rs#2", ".main.rs#5", "x/", ".y.rs#1",
                                             "A.md#4", "b.txt#0"}));
  // The same order as the file rows above, reduced to positions in `files`.
  EXPECT_EQ(sp::collect_tree_positions(tree), (std::vector<std::uint64_t>{3, 2, 5, 1, 4, 0}));

  rows.clear();
  // Folders are collapsed by their full path, not by their name. "src/app" keeps its own row and
  // loses its two files, so nine rows become seven.
  sp::flatten_tree(tree, 0, {"src/app"}, rows);
  ASSERT_EQ(rows.size(), 7u);
  ASSERT_TRUE(std::holds_alternative<sp::TreeRow::Folder>(rows[1].row));
  // The last two values are the depth, 1 below "src", and the open state, false for a collapsed
  // folder.
  EXPECT_EQ(std::get<sp::TreeRow::Folder>(rows[1].row), (sp::TreeRow::Folder{"app", "src/app", 1, false}));
  EXPECT_EQ(show_rows(rows), (std::vector<std::string>{"src/", ".app/", ".main.rs#5", "x/", ".y.rs#1", "A.md#4", "b.txt#0"}));

  // Only the shown files make the tree, each row still naming its file in the whole list: here
  // "src/app/B.rs" and "A.md" are hidden, so "src/app" holding one file stays a folder of its own.
  const std::vector<std::size_t> visible{0, 3, 5, 1};
  rows.clear();
  sp::flatten_tree(sp::build_file_tree(files, std::span<const std::size_t>(visible)), 0, {}, rows);
  shown = show_rows(rows);
  EXPECT_EQ(shown, (std::vector<std::string>{"src/", ".app/", "..a.rs#3", ".main.rs#5", "x/", ".y.rs#1", "b.txt#0"}));

  // A chain of single folders is one entry.
  const auto chain = sp::build_file_tree(files_at({"a/b/c/d.rs"}));
  ASSERT_EQ(chain.size(), 1u);
  ASSERT_NE(chain[0].folder(), nullptr);
  // "a", "b" and "c" each hold a single folder or the one file and merge into one name. In the
  // trees above "src" also holds "main.rs", so "src" and "app" stay apart.
  EXPECT_EQ(chain[0].folder()->name, "a/b/c");
  EXPECT_EQ(chain[0].folder()->path, "a/b/c");
  EXPECT_TRUE(sp::build_file_tree(files_at({})).empty());
  rows.clear();
  sp::flatten_tree({}, 0, {}, rows);
  EXPECT_TRUE(rows.empty());
}

// On random names (case twins, accents, prefixes) every level holds its folders, then its files,
// each run in the order of the entries' comparison.
TEST(PullRequestTree, EveryLevelInTheOrderOfTheNodeComparison) {
  // A fixed seed makes the same names in every run, so a failure can be repeated.
  std::mt19937 rng(3);
  const char* parts[] = {"a", "A", "b", "É", "é", "e", "readme", "Readme", "a.txt", "A.txt", "ab", "_x", "10", "9"};
  // A std::function, because the check calls itself for the children of each folder.
  std::function<void(const std::vector<sp::TreeEntry>&)> check = [&](const std::vector<sp::TreeEntry>& entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const bool prev_folder = entries[i - 1].folder() != nullptr, folder = entries[i].folder() != nullptr;
      // Fails only for a folder that follows a file; the other three combinations are in order.
      EXPECT_TRUE(prev_folder || !folder) << "file " << entries[i - 1].name() << " before folder " << entries[i].name();
      if (prev_folder == folder) {
        // Asks that the later entry does not belong before the earlier one, and not that the
        // earlier one does belong first, because random paths can repeat and equal names have no
        // order between them.
        EXPECT_FALSE(sp::is_tree_node_before(entries[i], entries[i - 1]))
            << entries[i - 1].name() << " before " << entries[i].name();
      }
    }
    for (const auto& e : entries)
      if (const auto* f = e.folder()) check(f->children);
  };
  for (int round = 0; round < 100; ++round) {
    // One to thirty files a round, each path one to three parts deep. With so few parts, names
    // often meet on the same level.
    std::vector<records::PullRequestFileEntry> files(1 + rng() % 30);
    for (auto& f : files) {
      const std::size_t depth = 1 + rng() % 3;
      for (std::size_t d = 0; d < depth; ++d) f.path += (d ? "/" : "") + std::string(parts[rng() % std::size(parts)]);
    }
    check(sp::build_file_tree(files));
  }
}

TEST(PullRequestWords, WordingBarsTimesAndMetrics) {
  // The flag changes the words but not the sign: with it GitLab's list is called "Updates to
  // review" and the sign stays "!". Without a forge the sign is "#" and the words are those of
  // pull requests.
  EXPECT_EQ(views::pages::pull_request::request_wording(false, records::Forge::Gitlab).capital_many, "Merge requests");
  EXPECT_EQ(views::pages::pull_request::request_wording(false, records::Forge::Gitlab).number_sign, "!");
  EXPECT_EQ(views::pages::pull_request::request_wording(true, records::Forge::Gitlab).capital_many, "Updates to review");
  EXPECT_EQ(views::pages::pull_request::request_wording(true, records::Forge::Gitlab).number_sign, "!");
  EXPECT_EQ(views::pages::pull_request::request_wording(true, std::nullopt).number_sign, "#");
  EXPECT_EQ(views::pages::pull_request::request_wording(false, std::nullopt).capital_many, "Pull requests");

  struct Bar {
    std::uint32_t a, d;
    std::pair<int, int> squares;
  };
  // Five squares are shared out by proportion: 3 and 1 give 3.75, rounded to 4, and leave 1; 1 and
  // 1 give 2.5, rounded up to 3, and leave 2. Without changes no square is filled.
  for (const auto& c : {Bar{3, 1, {4, 1}}, Bar{1, 1, {3, 2}}, Bar{0, 0, {0, 0}}, Bar{0, 9, {0, 5}}, Bar{10, 0, {5, 0}}})
    EXPECT_EQ(sp::diff_bar_squares(c.a, c.d), c.squares) << c.a << "/" << c.d;

  // "ago" is added to a short age like "5m", but neither to "now" nor to a date.
  EXPECT_EQ(sp::commit_time_text("5m"), "5m ago");
  EXPECT_EQ(sp::commit_time_text("now"), "now");
  EXPECT_EQ(sp::commit_time_text("Jan 3, 2024"), "Jan 3, 2024");

  EXPECT_EQ(sp::text_metrics(0).row_height, 20.0f);
  EXPECT_EQ(sp::text_metrics(-9).font_size, 9.0f);
  EXPECT_EQ(sp::text_metrics(20).font_size, 20.0f);
  EXPECT_EQ(sp::text_metrics(20).row_height, 33.0f);
  // The step stays below 97 for each seed tried, and the same seed gives the same step again.
  for (std::uint64_t seed = 0; seed < 300; ++seed) EXPECT_LT(sp::placeholder_step(seed), 97u);
  EXPECT_EQ(sp::placeholder_step(5), sp::placeholder_step(5));

  // One person per e-mail, the first commit's first: the e-mails are compared lower-cased in full.
  records::PullRequestCommitEntry one, two;
  one.authors = {{"Ann", "ann@x", std::string("ann"), std::nullopt}};
  // "ANN@x" is the address of "Ann" once lower-cased, and "ÉMILE@x" matches "émile@x" because
  // accented letters are lowered too. "emile@x" has no accent, so it remains a person of its own.
  two.authors = {{"Ann B", "ann@x", std::nullopt, std::nullopt}, {"Bo", "bo@x", std::nullopt, std::nullopt},
                 {"Ann C", "ANN@x", std::nullopt, std::nullopt}, {"Bo", "bo@x", std::nullopt, std::nullopt},
                 {"Émile", "ÉMILE@x", std::nullopt, std::nullopt}, {"Emile", "émile@x", std::nullopt, std::nullopt},
                 {"Emile E", "emile@x", std::nullopt, std::nullopt}};
  const std::vector<records::PullRequestCommitEntry> commits = {one, two};
  std::vector<std::string> people;
  // The result holds pointers to authors, so the names are copied out to be compared.
  for (const auto* p : views::pages::pull_request::PullRequestPage::collect_commit_authors(commits)) people.push_back(p->name);
  EXPECT_EQ(people, (std::vector<std::string>{"Ann", "Bo", "Émile", "Emile E"}));
}

// The file tree's files: hiding viewed files and the filters, from a first position on; and the
// threads placed on a line within a range.
TEST(PullRequestLists, ShownFilesAndPlacedThreads) {
  namespace vp = views::pages::pull_request;
  using vp::FileFilter;
  auto file = [](std::string path, bool viewed) {
    records::PullRequestFileEntry f;
    f.path = std::move(path);
    f.viewed = viewed;
    return f;
  };
  // The viewed files are 0 and 2, which is why hiding viewed files and the Unviewed filter leave
  // the same positions, 1 and 3.
  const vp::FileList files = {file("a.cpp", true), file("b.cpp", false), file("c.cpp", true), file("d.cpp", false)};
  auto thread = [](std::string path, bool placed) {
    records::PullRequestThread t;
    t.path = std::move(path);
    t.placed = placed;
    return t;
  };
  // "c.cpp" has a placed and an unplaced thread, "d.cpp" only an unplaced one, and "x.cpp" is not
  // among the files.
  const std::vector<records::PullRequestThread> threads = {thread("c.cpp", true), thread("d.cpp", false),
                                                           thread("c.cpp", false), thread("x.cpp", true)};
  struct Case {
    std::size_t first;
    bool hide_viewed;
    FileFilter filter;
    bool with_threads;
    std::vector<std::size_t> want;
  };
  // The results are positions in the whole list, also when the search starts later: from 2 on they
  // are 2 and 3. Commented counts unplaced threads as well, so "d.cpp" is in; hiding viewed files
  // then removes "c.cpp" and leaves 3. A start equal to the list's size gives an empty result.
  const std::vector<Case> cases = {
      {0, false, FileFilter::All, true, {0, 1, 2, 3}},
      {2, false, FileFilter::All, true, {2, 3}},
      {0, true, FileFilter::All, true, {1, 3}},
      {0, false, FileFilter::Unviewed, true, {1, 3}},
      {0, true, FileFilter::Unviewed, true, {1, 3}},
      {0, false, FileFilter::Commented, true, {2, 3}},
      {0, true, FileFilter::Commented, true, {3}},
      {0, false, FileFilter::Commented, false, {}},
      {4, false, FileFilter::All, true, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vp::shown_file_positions(files, c.first, c.hide_viewed, c.filter,
                                       c.with_threads ? std::span<const records::PullRequestThread>(threads)
                                                      : std::span<const records::PullRequestThread>()),
              c.want)
        << c.first << " " << c.hide_viewed << " " << static_cast<int>(c.filter);

  // The end of the range is not included: 1 to 3 covers threads 1 and 2, both unplaced, and so
  // finds nothing, although thread 3 is placed.
  EXPECT_EQ(vp::placed_thread_positions(threads, 0, threads.size()), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(vp::placed_thread_positions(threads, 1, 3), (std::vector<std::size_t>{}));
  EXPECT_TRUE(vp::placed_thread_positions(threads, threads.size(), threads.size()).empty());
}

}  // namespace
