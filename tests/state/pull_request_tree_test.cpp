#include <gtest/gtest.h>

#include "views/model/pull_request/pull_request.hpp"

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
std::string show(const pr::FolderNode& n) {
  std::string out = n.name + "(" + n.path + ")[";
  for (const auto& f : n.folders) out += show(f) + ",";
  out += "][";
  for (const auto& f : n.files) out += f.name + "=" + f.path + "#" + std::to_string(f.index) + ",";
  return out + "]";
}

TEST(PullRequestFileTree, ChainsOfSingleFoldersMergeAndFoldersComeBeforeFiles) {
  struct Case {
    std::vector<std::string> paths;
    std::string tree;
  };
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
  const pr::CachedDiff rows{true, std::nullopt}, empty{false, std::nullopt}, failed{false, "diff too large"};
  struct Case {
    PullRequestFileEntry file;
    bool collapsed;
    const pr::CachedDiff* cached;
    DiffLayout layout;
    pr::DiffBodyPlan plan;
  };
  using K = pr::DiffBodyKind;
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
