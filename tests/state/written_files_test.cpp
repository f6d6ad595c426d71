#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/written_files.hpp"

namespace written_files_test {

namespace {

namespace wf = state::written_files;
using Opt = std::optional<std::string>;

TEST(WrittenFiles, PathsBelowARootAndBesideTheHomeFolder) {
  struct Relative {
    const char* root;
    const char* path;
    Opt want;
  };
  const std::vector<Relative> relative = {
      {"C:\\work\\app\\", "C:/work/app/src/main.rs", "src/main.rs"},
      {"/work/app", "/work/app//src/x/", "src/x"},
      {"/work/app", "/work/application/x", std::nullopt},
      {"/work/app", "/work/app", std::nullopt},
      {"/work/app", "/work/app///", std::nullopt},
      {"/", "/etc/hosts", std::nullopt},  // a root of slashes only contains nothing
      {"", "/etc/hosts", std::nullopt},
  };
  for (const auto& c : relative) EXPECT_EQ(wf::relative_to(c.root, c.path), c.want) << c.root << " " << c.path;

  struct Shown {
    const char* path;
    Opt home;
    const char* want;
  };
  const std::vector<Shown> shown = {
      {"/home/ana/proj/", "/home/ana", "~/proj"},
      {"/home/ana", "/home/ana/", "~"},
      {"/home/anabel/x", "/home/ana", "/home/anabel/x"},
      {"D:\\data", std::nullopt, "D:/data"},
      {"///", std::nullopt, "/"},
  };
  for (const auto& c : shown) EXPECT_EQ(wf::display_path(c.path, c.home), c.want) << c.path;
}

TEST(WrittenFiles, GroupsTheOutsideFilesByFolderWithoutCase) {
  // One file inside the root; the others by folder, the groups and their files ordered without
  // case, the paths kept as given; repeats in other spellings count once; bare names go under an
  // empty heading.
  const auto got = wf::group_paths({"/w/b.txt", "/tmp/x/Z.md", "", "src\\a.rs", "/tmp/x/a.md", "src/a.rs/",
                                    "/home/ana/notes/B.txt", "notes.txt", "/tmp/x/Z.md", "/top"},
                                   std::string("/w"), std::string("/home/ana"));
  const std::vector<std::pair<std::string, std::string>> inside = {{"b.txt", "/w/b.txt"}};
  EXPECT_EQ(got.inside, inside);
  const std::vector<wf::FolderGroup> groups = {
      {"", "", {{"notes.txt", "notes.txt"}}},
      {"/", "/", {{"top", "/top"}}},
      {"/tmp/x", "/tmp/x", {{"a.md", "/tmp/x/a.md"}, {"Z.md", "/tmp/x/Z.md"}}},
      {"src", "src", {{"a.rs", "src\\a.rs"}}},
      {"~/notes", "/home/ana/notes", {{"B.txt", "/home/ana/notes/B.txt"}}},
  };
  EXPECT_EQ(got.groups, groups);

  // Without a root everything is grouped; nothing at all gives nothing.
  EXPECT_TRUE(wf::group_paths({"/w/b.txt"}, std::nullopt, std::nullopt).inside.empty());
  EXPECT_EQ(wf::group_paths({}, std::string("/w"), std::nullopt), wf::WrittenFiles{});
}

}  // namespace

}  // namespace written_files_test
