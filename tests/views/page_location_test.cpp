#include <gtest/gtest.h>

#include "views/page_location.hpp"

namespace {

using namespace views;
namespace pl = views::page_location;
namespace sp = records::saved_page;

TEST(PageLocation, StoredFormsGoBothWays) {
  const std::vector<std::pair<PageLocation, records::SavedPage>> both_ways = {
      {pl::Home{}, sp::Home{}},
      {pl::Graph{}, sp::Graph{}},
      {pl::Doc{"@w/notes.md"}, sp::Doc{"@w/notes.md"}},
      {pl::Settings{"w1"}, sp::Settings{"w1"}},
      {pl::AppSettings{SettingsSection::appearance_themes}, sp::AppSettings{"appearance/themes"}},
      {pl::Document{"d1"}, sp::Document{"d1"}},
      {pl::Canvas{}, sp::Canvas{}},
      {pl::List{ListKind::pulls}, sp::List{"pulls"}},
      {pl::Folder{"f1"}, sp::Folder{"f1"}},
      {pl::Issues{"active"}, sp::Issues{"active"}},
      {pl::Issue{"i1"}, sp::Issue{"i1"}},
      {pl::Pipeline{}, sp::Pipeline{}},
      {pl::PullRequest{"s1", 7}, sp::PullRequest{"s1", 7}},
      {pl::Overview{"s1"}, sp::Overview{"s1"}},
  };
  for (const auto& [location, saved] : both_ways) {
    EXPECT_EQ(location.to_saved_page(), saved) << location.index();
    EXPECT_EQ(PageLocation::from_saved_page(saved), location) << location.index();
  }
}

TEST(PageLocation, OneWayForms) {
  // A space is stored with no tab and no pane, and opened back through the sidebar, not here.
  EXPECT_EQ(PageLocation(pl::Space{"s1"}).to_saved_page(), records::SavedPage(sp::Space{"s1", std::nullopt, std::nullopt}));
  EXPECT_EQ(PageLocation::from_saved_page(sp::Space{"s1", "t1", std::nullopt}), std::nullopt);
  // Terminals, conversations and dashboards are never stored.
  EXPECT_EQ(PageLocation(pl::Terminal{"t"}).to_saved_page(), std::nullopt);
  EXPECT_EQ(PageLocation(pl::Conversation{"c"}).to_saved_page(), std::nullopt);
  EXPECT_EQ(PageLocation(pl::Dashboard{"d"}).to_saved_page(), std::nullopt);
  // An unknown list id opens nothing; an unknown section opens "general".
  EXPECT_EQ(PageLocation::from_saved_page(sp::List{"agent"}), std::nullopt);
  EXPECT_EQ(PageLocation::from_saved_page(sp::AppSettings{"nope"}), PageLocation(pl::AppSettings{SettingsSection::general}));
}

TEST(PageLocation, IdsReadLeniently) {
  const std::vector<std::pair<std::string_view, SettingsSection>> sections = {
      {"general", SettingsSection::general}, {"keyboard", SettingsSection::shortcuts},
      {"shortcuts", SettingsSection::shortcuts}, {"", SettingsSection::general},
      {"Hosts", SettingsSection::general}, {"import", SettingsSection::import},
  };
  for (const auto& [id, section] : sections) EXPECT_EQ(settings_section_from_id(id), section) << id;
}

// A saved list page names its kind by id: only the exact ids read, and each kind writes its own.
TEST(PageLocation, ListKindsOnlyTheExactIds) {
  const std::pair<const char*, std::optional<ListKind>> cases[] = {
      {"agents", ListKind::agents},       {"conversations", ListKind::conversations},
      {"pulls", ListKind::pulls},         {"documents", ListKind::documents},
      {"processes", ListKind::processes}, {"Agents", std::nullopt},
      {"agents ", std::nullopt},          {"", std::nullopt},
      {"pull", std::nullopt},             {"agent", std::nullopt},
  };
  for (const auto& [id, kind] : cases) {
    EXPECT_EQ(list_kind_from_id(id), kind) << id;
    if (kind) {
      EXPECT_EQ(id_of(*kind), id);
    }
  }
}

}  // namespace
