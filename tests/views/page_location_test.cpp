#include <gtest/gtest.h>

#include "views/page_location.hpp"

namespace page_location_test {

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
      {pl::AppSettings{AppSettingsSection::appearance_themes}, sp::AppSettings{"appearance/themes"}},
      {pl::Document{"d1"}, sp::Document{"d1"}},
      {pl::Canvas{}, sp::Canvas{}},
      {pl::List{ListingKind::pulls}, sp::List{"pulls"}},
      {pl::Folder{"f1"}, sp::Folder{"f1"}},
      {pl::Issues{"active"}, sp::Issues{"active"}},
      {pl::Issue{"i1"}, sp::Issue{"i1"}},
      {pl::Pipeline{}, sp::Pipeline{}},
      {pl::PullRequest{"s1", 7}, sp::PullRequest{"s1", 7}},
      {pl::Overview{"s1"}, sp::Overview{"s1"}},
  };
  for (const auto& [location, saved] : both_ways) {
    EXPECT_EQ(records::SavedPage::from_page_target(location), saved) << location.index();
    EXPECT_EQ(PageLocation::from_saved_page(saved), location) << location.index();
  }
}

TEST(PageLocation, OneWayForms) {
  // A space is stored with no tab and no pane, and opened back through the sidebar, not here.
  EXPECT_EQ(records::SavedPage::from_page_target(PageLocation(pl::Space{"s1"})), records::SavedPage(sp::Space{"s1", std::nullopt, std::nullopt}));
  EXPECT_EQ(PageLocation::from_saved_page(sp::Space{"s1", "t1", std::nullopt}), std::nullopt);
  // Terminals, conversations and dashboards are never stored.
  EXPECT_EQ(records::SavedPage::from_page_target(PageLocation(pl::FreeTerminal{"t"})), std::nullopt);
  EXPECT_EQ(records::SavedPage::from_page_target(PageLocation(pl::StudioConversation{"c"})), std::nullopt);
  EXPECT_EQ(records::SavedPage::from_page_target(PageLocation(pl::Dashboard{"d"})), std::nullopt);
  // An unknown list id opens nothing; an unknown section opens "general".
  EXPECT_EQ(PageLocation::from_saved_page(sp::List{"agent"}), std::nullopt);
  EXPECT_EQ(PageLocation::from_saved_page(sp::AppSettings{"nope"}), PageLocation(pl::AppSettings{AppSettingsSection::general}));
}

TEST(PageLocation, IdsReadLeniently) {
  const std::vector<std::pair<std::string_view, AppSettingsSection>> sections = {
      {"general", AppSettingsSection::general}, {"keyboard", AppSettingsSection::shortcuts},
      {"shortcuts", AppSettingsSection::shortcuts}, {"", AppSettingsSection::general},
      {"Hosts", AppSettingsSection::general}, {"import", AppSettingsSection::import},
  };
  for (const auto& [id, section] : sections) EXPECT_EQ(AppSettingsSection::from_id(id), section) << id;
}

// A saved list page names its kind by id: only the exact ids read, and each kind writes its own.
TEST(PageLocation, ListKindsOnlyTheExactIds) {
  const std::pair<const char*, std::optional<ListingKind>> cases[] = {
      {"agents", ListingKind::agents},       {"conversations", ListingKind::conversations},
      {"pulls", ListingKind::pulls},         {"documents", ListingKind::documents},
      {"processes", ListingKind::processes}, {"Agents", std::nullopt},
      {"agents ", std::nullopt},          {"", std::nullopt},
      {"pull", std::nullopt},             {"agent", std::nullopt},
  };
  for (const auto& [id, kind] : cases) {
    EXPECT_EQ(ListingKind::from_name(id), kind) << id;
    if (kind) {
      EXPECT_EQ(id_of(*kind), id);
    }
  }
}

}  // namespace

// Rows are drawn as selected when the page they lead to equals the one shown.
TEST(PageLocation, EqualsByKindAndPayload) {
  struct Case {
    PageLocation a, b;
    bool equal;
  };
  const Case cases[] = {
      {pl::Home{}, pl::Home{}, true},
      {pl::PullRequest{"s1", 7}, pl::PullRequest{"s1", 7}, true},
      {pl::PullRequest{"s1", 7}, pl::PullRequest{"s1", 8}, false},
      {pl::PullRequest{"s1", 7}, pl::PullRequest{"s2", 7}, false},
      {pl::List{ListingKind::agents}, pl::List{ListingKind::pulls}, false},
      {pl::AppSettings{AppSettingsSection::appearance}, pl::AppSettings{AppSettingsSection::appearance_themes}, false},
      {pl::Doc{"a"}, pl::Doc{"a"}, true},
      {pl::Doc{"a"}, pl::Doc{"A"}, false},
      // The same text under another kind is another page.
      {pl::Doc{"x"}, pl::Document{"x"}, false},
      {pl::Space{"x"}, pl::Overview{"x"}, false},
      {pl::FreeTerminal{"x"}, pl::StudioConversation{"x"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.index() << " " << c.b.index();
}

TEST(PageLocation, CopiesOwnTheirTexts) {
  const PageLocation source = pl::PullRequest{"s1", 42};
  PageLocation copy = source.duplicate();
  std::get<pl::PullRequest>(copy).space = "changed";
  EXPECT_EQ(std::get<pl::PullRequest>(source).space, "s1");
  EXPECT_EQ(std::get<pl::PullRequest>(source).number, 42u);
  EXPECT_EQ(records::SavedPage::from_page_target(PageLocation(pl::AppSettings{AppSettingsSection::appearance_themes}).duplicate()),
            records::SavedPage(sp::AppSettings{"appearance/themes"}));

  // An absent tab or pane stays absent; an empty one stays empty.
  const NavTarget bare{NavTarget::Space{"s", std::nullopt, std::nullopt}};
  const NavTarget bare_copy = bare.duplicate();
  EXPECT_FALSE(std::get<NavTarget::Space>(bare_copy.target).tab_id.has_value());
  EXPECT_FALSE(std::get<NavTarget::Space>(bare_copy.target).pane_id.has_value());
  const NavTarget empty_tab{NavTarget::Space{"s", std::string(), std::nullopt}};
  const auto empty_copy = empty_tab.duplicate();
  ASSERT_TRUE(std::get<NavTarget::Space>(empty_copy.target).tab_id.has_value());
  EXPECT_EQ(*std::get<NavTarget::Space>(empty_copy.target).tab_id, "");
}

// A row builder's target, released once the row holds its copies, gives back its texts and leaves
// the copies as they were; a page kind without a text stays that kind.
TEST(PageLocation, AReleasedTargetHoldsNoTextAndItsCopiesKeepTheirs) {
  const std::string long_id(64, 'x');  // past the small-text room, so the text has a buffer of its own
  struct Case {
    const char* name;
    NavTarget target;
    NavTarget released;
  };
  const Case cases[] = {
      {"a document", NavTarget{NavTarget::Page{pl::Document{long_id}}}, NavTarget{NavTarget::Page{pl::Document{}}}},
      {"a pull request", NavTarget{NavTarget::Page{pl::PullRequest{long_id, 7}}},
       NavTarget{NavTarget::Page{pl::PullRequest{}}}},
      {"the home page", NavTarget{NavTarget::Page{pl::Home{}}}, NavTarget{NavTarget::Page{pl::Home{}}}},
      {"a pane of a tab", NavTarget{NavTarget::Space{long_id, long_id, long_id}},
       NavTarget{NavTarget::Space{"", std::nullopt, std::nullopt}}},
      {"a space alone", NavTarget{NavTarget::Space{long_id, std::nullopt, std::nullopt}},
       NavTarget{NavTarget::Space{"", std::nullopt, std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NavTarget builder = c.target.duplicate();
    const NavTarget kept = builder.duplicate();
    builder.release_texts();
    EXPECT_EQ(builder, c.released);
    EXPECT_EQ(kept, c.target);
    // Each text's buffer is given back, not kept for a text that never comes.
    if (const auto* space = std::get_if<NavTarget::Space>(&builder.target)) {
      EXPECT_EQ(space->space_id.capacity(), std::string().capacity());
    } else if (const auto* document = std::get_if<pl::Document>(&std::get<NavTarget::Page>(builder.target).location)) {
      EXPECT_EQ(document->id.capacity(), std::string().capacity());
    }
  }
}

}  // namespace page_location_test
