// The shared list operations over host and local records: one field of each record, picked texts,
// lists made from optional values and copies.
#include "views/model/lists/record_lists.hpp"
#include "views/model/strings/text_lists.hpp"

#include <gtest/gtest.h>

namespace {

// Panes p1 and p3 name a tool and p2 names none, so the collected tools hold nullopt in the second
// place. One element per record, in record order, means an index into either list still finds its
// pane.
TEST(RecordLists, OneFieldOfEachRecordAndPickedTexts) {
  std::vector<records::PaneSummary> panes(3);
  panes[0].id = "p1", panes[0].tool = "A";
  panes[1].id = "p2";
  panes[2].id = "p3", panes[2].tool = "B";
  EXPECT_EQ(records::PaneSummary::collect_ids(panes), (std::vector<std::string>{"p1", "p2", "p3"}));
  EXPECT_EQ(records::PaneSummary::collect_tools(panes), (std::vector<std::optional<std::string>>{"A", std::nullopt, "B"}));

  std::vector<records::DocumentEntry> ancestors(2);
  ancestors[0].title = "Notes", ancestors[1].title = "2026";
  // Titles are joined with " / " in list order. No ancestors at all gives the words "Top level"
  // rather than an empty text.
  EXPECT_EQ(state::describe_document_location(ancestors), "Notes / 2026");
  EXPECT_EQ(state::describe_document_location({}), "Top level");
  ancestors[0].title.clear();
  EXPECT_EQ(state::describe_document_location(ancestors), " / 2026") << "a folder without a title keeps its step";
  EXPECT_TRUE(records::DocumentEntry::collect_titles({}).empty());

  state::AppTabs strip;
  strip.tabs.resize(3);
  strip.tabs[0].id = "a", strip.tabs[0].pinned = true;
  strip.tabs[1].id = "b";
  strip.tabs[2].id = "c";
  // Tab a is pinned and so stays out of both results. Naming b leaves only c; naming zz, which
  // matches no tab, leaves out nothing more and gives b and c.
  EXPECT_EQ(strip.collect_other_unpinned_ids("b"), std::vector<std::string>{"c"});
  EXPECT_EQ(strip.collect_other_unpinned_ids("zz"), (std::vector<std::string>{"b", "c"}));

  // Only the count 1 is checked with the singular noun.
  EXPECT_EQ(state::integrate_title(1), "Integrate 1 issue");
  EXPECT_EQ(state::integrate_title(2), "Integrate 2 issues");

  struct Entry {
    std::optional<std::string> text;
  };
  // Entries without a text add nothing to the list. The accessor spells out a reference return
  // type, since a plain lambda would return a copy of the optional.
  EXPECT_TRUE(state::collect_entry_optional_texts(std::vector<Entry>{{}, {}}, [](const Entry& e) -> const auto& { return e.text; })
                  .empty());
}

// An absent value takes no place in these lists: nullopt beside "B" gives one element, not an
// empty string and "B". This differs from the collected tools above, where a gap is kept.
TEST(RecordLists, ListsFromOptionalValuesAndCopies) {
  namespace s = ::strings;
  using Opt = std::optional<std::string>;
  EXPECT_EQ(::collect_two_present_strings(std::nullopt, "B"), std::vector<std::string>{"B"});
  EXPECT_EQ(::collect_two_present_strings("A", std::nullopt), std::vector<std::string>{"A"});
  EXPECT_TRUE(::collect_two_present_strings(std::nullopt, std::nullopt).empty());
  EXPECT_EQ(s::collect_three_present({Opt("A"), std::nullopt, Opt("C")}), (std::vector<std::string>{"A", "C"}));
  // With no head the pair lines come first, each written as name, colon, space and value.
  EXPECT_EQ(s::collect_head_and_pair_lines(std::nullopt, {{"PID", "42"}, {"Port", "3000"}}),
            (std::vector<std::string>{"PID: 42", "Port: 3000"}));
  EXPECT_EQ(s::collect_head_and_pair_lines("web", {}), std::vector<std::string>{"web"});
  EXPECT_EQ(s::owned_then_optional({}, "X"), std::vector<std::string>{"X"});
  EXPECT_EQ(s::copies_then_owned({"a"}, {"b", "c"}), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s::fixed_then_copies({"x"}, {"y"}), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(s::make_list_from_optional(Opt("t")), std::vector<std::string>{"t"});
  EXPECT_TRUE(s::make_list_from_optional_copy(std::nullopt).empty());
  EXPECT_TRUE(records::PullRequestBadge::make_list_from_optional(std::nullopt).empty());

  // A copy keeps what the record held when it was made.
  records::SpaceSummary space;
  space.id = "s1", space.name = "api";
  const auto copies = records::SpaceSummary::clone_all_referenced(std::vector<const records::SpaceSummary*>{&space});
  // Overwriting the source before the checks tells a copy from a list that still refers to space.
  space = records::SpaceSummary{};
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].name, "api");
}

}  // namespace
