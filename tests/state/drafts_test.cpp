#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "state/drafts_file.hpp"
#include "support/test_folder.hpp"

namespace drafts_test {

namespace fs = std::filesystem;
using state::Draft;
using state::DraftList;

// Drafts are one per host and key: a newer text replaces the older in its place, hosts never mix,
// and removing one leaves the others.
TEST(Drafts, OnePerHostAndKey) {
  DraftList list;
  list.put({"h1", "document:d1", "Roadmap", {{"content", "a"}}, 1});
  list.put({"h2", "document:d1", "Roadmap", {{"content", "other host"}}, 2});
  list.put({"h1", "issue:i1", "Bug", {{"title", "t"}}, 3});
  list.put({"h1", "document:d1", "Roadmap 2", {{"content", "b"}}, 4});
  ASSERT_EQ(list.drafts.size(), 3u);
  EXPECT_EQ(list.drafts[0].label, "Roadmap 2") << "replaced where it stood";
  EXPECT_EQ(*list.find("h1", "document:d1")->field("content"), "b");
  EXPECT_EQ(list.find("h1", "document:d1")->field("title"), nullptr);
  EXPECT_EQ(*list.find("h2", "document:d1")->field("content"), "other host");
  EXPECT_EQ(list.of_host("h1").size(), 2u);
  EXPECT_TRUE(list.remove("h1", "document:d1"));
  EXPECT_FALSE(list.remove("h1", "document:d1"));
  EXPECT_EQ(list.find("h1", "document:d1"), nullptr);
  EXPECT_NE(list.find("h2", "document:d1"), nullptr);
}

// The file holds only its owner's eyes, reads back as written (any text, line breaks and all),
// goes when no draft is left, and a broken file reads as no drafts.
TEST(Drafts, TheFileIsPrivateReadsBackAndGoesWhenEmpty) {
  const test_support::TestFolder folder("vasdel-drafts");
  const fs::path& dir = folder.path;
  const fs::path path = dir / "app.drafts.json";
  DraftList list;
  list.put({"h1", "document:d1", "Ro\"ad\nmap", {{"content", "# Goals\n\n- \u00e9t\u00e9 \"quoted\"\t\\\n"}}, 17});
  ASSERT_TRUE(state::drafts_file::write(list, path));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(state::drafts_file::read(path), list);
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path(), path) << "no temporary file is left";

  ASSERT_TRUE(state::drafts_file::write(DraftList{}, path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(state::drafts_file::write(DraftList{}, path)) << "nothing to remove is no failure";

  std::ofstream(path) << "{\"drafts\": [{\"host\": 5";
  EXPECT_TRUE(state::drafts_file::read(path).drafts.empty());
}

}  // namespace drafts_test
