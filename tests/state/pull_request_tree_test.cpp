/*
 * Checks the model behind a pull request's file view: how names are ordered, how a flat list of
 * changed paths becomes a folder tree, and what stands in a file's diff area. The tree tests print
 * the nested result as one line of text, so a whole tree is compared at once. The ordering is also
 * run against a simple reference on random names. The diff tests pass a file, its folded state, an
 * optional cached diff and a layout, and compare the whole plan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "views/model/pull_request/pull_request.hpp"
#include "views/model/strings/name_order.hpp"

namespace {

namespace pr = state::pull_request;
using records::DiffLayout;
using records::FileChangeStatus;
using records::PullRequestFileEntry;

PullRequestFileEntry file(std::string path, std::uint32_t added = 0, std::uint32_t deleted = 0) {
  PullRequestFileEntry f;
  f.path = std::move(path);
  f.additions = added;
  f.deletions = deleted;
  return f;
}

// "name(path)[folders][files]" for a compact comparison.
std::string show(const std::vector<pr::TreeEntry>& entries, const std::string& name = "", const std::string& path = "") {
  std::string folders, files;
  // Each entry ends with a comma, also the last, which explains the trailing commas in the
  // expected strings. The number after "#" is the file's position in the input list, so it shows
  // that sorting the tree does not lose the link back to the flat list.
  for (const auto& e : entries) {
    if (const auto* f = e.folder()) folders += show(f->children, f->name, f->path) + ",";
    else files += e.file()->name + "=" + e.file()->path + "#" + std::to_string(e.file()->file) + ",";
  }
  return name + "(" + path + ")[" + folders + "][" + files + "]";
}

pr::TreeEntry named(std::string name) { return {pr::TreeEntry::File{std::move(name), "", 0}}; }

TEST(PullRequestFileTree, NamesSortIgnoringCaseWithCaseTwinsByBytes) {
  std::vector<pr::TreeEntry> entries;
  for (const char* n : {"b.txt", "zeta", "a.txt", "A.txt", "a", "Readme", "readme", "\u00C9t\u00E9", "\u00E9t\u00E9", "ab"})
    entries.push_back(named(n));
  // "a.txt" goes in before "A.txt" and must come out after it, so the bytes decide between case
  // twins and not the stability of the sort. The accented names follow "zeta" because their UTF-8
  // lead byte 0xC3 is above "z".
  std::ranges::stable_sort(entries, pr::is_tree_node_before);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "A.txt", "a.txt", "ab", "b.txt", "Readme", "readme", "zeta",
                                             "\u00C9t\u00E9", "\u00E9t\u00E9"}));
}

// ASCII names are compared in place, others lowered whole: both ways give one order, the order of
// the lowered names and then of the bytes.
TEST(PullRequestFileTree, TheInPlaceComparisonOfAsciiNamesAgreesWithTheFullLowering) {
  // The seed is fixed, and the standard fixes this generator's sequence, so a failing pair turns
  // up again on the next run.
  std::mt19937 rng(7);
  // "_" lies between "Z" and "a" in ASCII, so its place shows whether letters are folded down or
  // up. U+0130 and U+03A3 are letters whose Unicode lowering can change the length or depend on
  // the position in the word.
  const char* parts[] = {"a", "A", "b", "Z", "_", "~", "0", "9", ".", "-", "\u00C9", "\u00E9", "\u0130", "\u03A3"};
  const auto make = [&] {
    std::string n;
    for (std::size_t i = 0, k = rng() % 5; i < k; ++i) n += parts[rng() % std::size(parts)];
    return n;
  };
  for (int round = 0; round < 5000; ++round) {
    const std::string a = make(), b = make();
    const std::string la = ::strings::lower_full(a), lb = ::strings::lower_full(b);
    // For two identical names this gives false, as a strict order must.
    const bool expected = la != lb ? la < lb : a < b;
    EXPECT_EQ(pr::is_tree_node_before(named(a), named(b)), expected) << a << " / " << b;
  }
}

TEST(PullRequestFileTree, ChainsOfSingleFoldersMergeAndFoldersComeBeforeFiles) {
  struct Case {
    std::vector<std::string> paths;
    std::string tree;
  };
  // In the second case "docs" leads though its file came second, and a.txt keeps #2 although it is
  // listed before b.txt with #0. In the fourth, "a" also holds e.txt and stays alone, while "b"
  // holds just "c" and becomes "b/c" with the full path "a/b/c".
  const Case cases[] = {
      {{"src/app/a.txt", "src/app/b.txt"}, "()[src/app(src/app)[][a.txt=src/app/a.txt#0,b.txt=src/app/b.txt#1,],][]"},
      {{"src/app/b.txt", "docs/x.md", "src/app/a.txt"},
       "()[docs(docs)[][x.md=docs/x.md#1,],src/app(src/app)[][a.txt=src/app/a.txt#2,b.txt=src/app/b.txt#0,],][]"},
      // A folder holding a file and a sub-folder ends the chain.
      {{"src/main.c", "src/lib/util.c"}, "()[src(src)[lib(src/lib)[][util.c=src/lib/util.c#1,],][main.c=src/main.c#0,],][]"},
      // A chain below a folder with two sub-folders merges on its own, under the right prefix.
      {{"a/b/c/d.txt", "a/e.txt", "README"},
       "()[a(a)[b/c(a/b/c)[][d.txt=a/b/c/d.txt#0,],][e.txt=a/e.txt#1,],][README=README#2,]"},
      {{}, "()[][]"},
  };
  for (const auto& c : cases) {
    std::vector<PullRequestFileEntry> files;
    for (const auto& p : c.paths) files.push_back(file(p));
    EXPECT_EQ(show(pr::build_file_tree(files)), c.tree) << ::testing::PrintToString(c.paths);
  }
}

TEST(PullRequestFileTree, TheDiffAreaShowsFoldedMessagesCachedRowsOrAnEstimatedPlaceholder) {
  auto binary = file("logo.png", 5, 0);
  binary.binary = true;
  auto renamed = file("b.txt");
  renamed.status = FileChangeStatus::Renamed;
  // Three outcomes of a finished diff: it has rows, it has none, or it has none and carries an
  // error text. A null pointer in the cases stands for a diff that is not cached yet.
  const pr::CachedDiff rows{true, std::nullopt}, empty{false, std::nullopt}, failed{false, "diff too large"};
  struct Case {
    PullRequestFileEntry file;
    bool collapsed;
    const pr::CachedDiff* cached;
    DiffLayout layout;
    pr::DiffBodyPlan plan;
  };
  using K = pr::DiffBodyKind;
  // Folding wins over cached rows, and a binary file gets its message without a cached diff. The
  // expected estimates fit the larger side for Split and the sum for Unified, plus 7 rows up to 40
  // lines and 14 in the rows above that: 41 + 14 = 55, 41 + 3 + 14 = 58, 40 + 7 = 47. A file with
  // no counted lines still gets 7.
  const Case cases[] = {
      {file("a", 10, 0), true, &rows, DiffLayout::Split, {K::None, "", 0}},
      {binary, false, nullptr, DiffLayout::Split, {K::Message, "Binary file not shown.", 0}},
      {file("a", 3, 1), false, &rows, DiffLayout::Split, {K::Rows, "", 0}},
      {renamed, false, &empty, DiffLayout::Split, {K::Message, "Renamed without changes.", 0}},
      {file("a"), false, &empty, DiffLayout::Split, {K::Message, "No changes to show.", 0}},
      {file("a", 3, 1), false, &failed, DiffLayout::Split, {K::Message, "diff too large", 0}},
      {file("a", 10, 0), false, nullptr, DiffLayout::Split, {K::Pending, "", 17}},
      {file("a", 0, 0), false, nullptr, DiffLayout::Unified, {K::Pending, "", 7}},
      {file("a", 41, 3), false, nullptr, DiffLayout::Split, {K::Pending, "", 55}},
      {file("a", 41, 3), false, nullptr, DiffLayout::Unified, {K::Pending, "", 58}},
      {file("a", 40, 0), false, nullptr, DiffLayout::Unified, {K::Pending, "", 47}},
  };
  for (const auto& c : cases) {
    const auto got = pr::plan_file_body(c.file, c.collapsed, c.cached, c.layout);
    EXPECT_EQ(got, c.plan) << c.file.path << " +" << c.file.additions << " -" << c.file.deletions << " rows "
                           << got.estimated_rows << " " << got.message;
  }
}

}  // namespace
