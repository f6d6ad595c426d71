/*
 * Tests how a flat list of file paths becomes the rows of a folder tree. build_folder_map groups
 * the paths into a map from folder path to its subfolders and files, with the root under the empty
 * string, and collect_rows walks that map, going into a folder only if its path is in the open
 * set. ancestor_folders supplies such a set for search results. The order of rows comes from
 * compare_by_file_name, which is also tested alone.
 */
#include <gtest/gtest.h>

#include "views/model/codebase_tree/codebase_tree.hpp"

namespace codebase_tree_test {

namespace {

namespace ct = state::codebase_tree;

// Rows as "  name/" lines, two blanks a level, folders marked by a slash.
std::string rows_text(const ct::FolderMap& map, const ct::OpenSet& open) {
  std::vector<ct::TreeRow> rows;
  ct::collect_rows(map, open, "", 0, rows);
  std::string out;
  // A row shows its name, not its path: "src/ui/list.rs" at depth 2 becomes four blanks and
  // "list.rs".
  for (const auto& r : rows) out += std::string(r.depth * 2, ' ') + r.name + (r.is_folder ? "/" : "") + "\n";
  return out;
}

TEST(CodebaseTree, FoldersAndFilesInFileNameOrderOpenFoldersFollowedByTheirContents) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    ct::OpenSet open;
    const char* rows;
  };
  // Folders come before files at each level, so "src/" stands above "README". Where names match in
  // lower case, bytes decide: "A" (0x41) precedes "a" (0x61).
  const Case cases[] = {
      {"equal in lower case, then by bytes", {"b.txt", "a/x.txt", "A/y.txt"}, {}, "A/\na/\nb.txt\n"},
      {"nothing open: the root's own entries", {"src/ui/list.rs", "src/main.rs", "README"}, {}, "src/\nREADME\n"},
      {"one level open", {"src/ui/list.rs", "src/main.rs", "README"}, {"src"}, "src/\n  ui/\n  main.rs\nREADME\n"},
      {"an open folder inside a shut one shows nothing", {"src/ui/list.rs"}, {"src/ui"}, "src/\n"},
      {"names by their last part, case aside", {"z/B.md", "z/a.md", "z/C.md"}, {"z"}, "z/\n  a.md\n  B.md\n  C.md\n"},
      {"a path ending in a slash has no name", {"a/"}, {"a"}, "a/\n  \n"},
      {"a leading slash lies in the root", {"/top.txt"}, {}, "top.txt\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(rows_text(ct::build_folder_map(c.paths), c.open), c.rows) << c.what;
}

TEST(CodebaseTree, EachFolderIsListedOnceAndSearchesOpenTheWayToTheirResults) {
  const auto map = ct::build_folder_map({"a/b/c.txt", "a/b/d.txt", "a/e.txt"});
  // The three keys are "", "a" and "a/b"; the two files in "a/b" do not list it twice.
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("").subfolders, std::vector<std::string>{"a"});
  EXPECT_EQ(map.at("a").subfolders, std::vector<std::string>{"a/b"});
  EXPECT_EQ(map.at("a").files, std::vector<std::string>{"a/e.txt"});
  EXPECT_EQ(map.at("a/b").files, (std::vector<std::string>{"a/b/c.txt", "a/b/d.txt"}));
  std::vector<ct::TreeRow> rows;
  ct::collect_rows(map, {"a"}, "", 0, rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (ct::TreeRow{"a", "a", 0, true, true}));
  // Folder "a/b" has a row because "a" is open, but is itself shut, so "c.txt" and "d.txt" give
  // none.
  EXPECT_EQ(rows[1], (ct::TreeRow{"a/b", "b", 1, true, false}));
  EXPECT_EQ(rows[2], (ct::TreeRow{"a/e.txt", "e.txt", 1, false, false}));
  rows.clear();
  ct::collect_rows({}, {}, "", 0, rows);
  // A start folder that the map lacks yields no rows.
  ct::collect_rows(map, {}, "nowhere", 0, rows);
  EXPECT_TRUE(rows.empty());

  EXPECT_EQ(ct::ancestor_folders({"src/ui/list.rs"}), (ct::OpenSet{"src", "src/ui"}));
  // A file in the root has no folder to open, and "docs" appears once for both its files.
  EXPECT_EQ(ct::ancestor_folders({"README", "docs/a.md", "docs/b.md"}), ct::OpenSet{"docs"});
  EXPECT_EQ(rows_text(ct::build_folder_map({"src/ui/list.rs", "lib/x.rs"}), ct::ancestor_folders({"src/ui/list.rs"})),
            "lib/\nsrc/\n  ui/\n    list.rs\n");
}

TEST(CodebaseTree, FileNameOrderGoesByTheLastComponentCaseAsideThenBytes) {
  // Case is set aside first; plain bytes would put "Z" before "a".
  EXPECT_EQ(ct::compare_by_file_name("src/Zeta.rs", "lib/alpha.rs"), std::strong_ordering::greater);
  EXPECT_EQ(ct::compare_by_file_name("Readme", "readme"), std::strong_ordering::less);
  // Equal means the same last component, not the same path.
  EXPECT_EQ(ct::compare_by_file_name("a/x.rs", "b/x.rs"), std::strong_ordering::equal);
  // In UTF-8 the capital is C3 89 and the small letter C3 A9, so the capital sorts first.
  EXPECT_EQ(ct::compare_by_file_name("\u00c9t\u00e9.md", "\u00e9t\u00e9.md"), std::strong_ordering::less);

  ct::FolderMap map;
  // The lists are filled by hand, out of order and with paths from other folders, to test the sort
  // without build_folder_map.
  map["f"] = {{"src/zeta", "src/Alpha"}, {"f/b.txt", "f/a.txt", "f/A.txt", "g/C.txt"}, false};
  map[""] = {{}, {"readme.md", "x/Readme.md"}, false};
  ct::sort_folder_lists(map);
  EXPECT_EQ(map["f"].subfolders, (std::vector<std::string>{"src/Alpha", "src/zeta"}));
  // The folder part plays no role: "g/C.txt" stands by "c.txt".
  EXPECT_EQ(map["f"].files, (std::vector<std::string>{"f/A.txt", "f/a.txt", "f/b.txt", "g/C.txt"}));
  // Whole paths would put "readme.md" first; by last component the two tie in lower case, and the
  // capital wins.
  EXPECT_EQ(map[""].files, (std::vector<std::string>{"x/Readme.md", "readme.md"}));
}

}  // namespace

}  // namespace codebase_tree_test
