// The issues list's groups: closed ones leave their issues out, expanded sub-issues fold in, and
// the label menu.
#include <gtest/gtest.h>

#include <map>

#include "ui/testing.hpp"
#include "views/blocks/look.hpp"
#include "views/common/shared/section_folds.hpp"
#include "views/issues/issues_order.hpp"

namespace {

records::IssueEntry issue(std::string id) {
  records::IssueEntry e;
  e.id = std::move(id);
  return e;
}

// A group's open state is kept under its view and its key; one ending in ".ended" is closed until
// the user opens it, any other open until closed.
TEST(RecordLists, AnIssueGroupIsRememberedUnderItsViewAndItsKey) {
  namespace oi = views::order::issues;
  EXPECT_EQ(oi::group_open_key("v", "ended"), "issues.v.ended");
  // With no stored choice the answer rests on the ending of the key alone.
  const views::shared::SectionsState none;
  EXPECT_TRUE(none.is_open("end"));  // shorter than ".ended"
  EXPECT_FALSE(none.is_open("issues.v.ended"));
  const views::shared::SectionsState chosen{std::nullopt, {{"issues.v.ended", true}, {"issues.v.todo", false}}};
  EXPECT_TRUE(chosen.is_open("issues.v.ended"));
  EXPECT_FALSE(chosen.is_open("issues.v.todo"));
}

TEST(RecordLists, IssueGroupsFoldTheirExpandedSubIssuesIn) {
  namespace oi = views::order::issues;
  // The map and the groups below hold pointers to these locals, which therefore have to outlive
  // both.
  const auto A = issue("A"), A1 = issue("A1"), A2 = issue("A2"), A21 = issue("A21"), B = issue("B"), B1 = issue("B1"),
             C = issue("C");
  const oi::SubIssueMap subs = {{"A", {&A1, &A2}}, {"A2", {&A21}}, {"B", {&B1}}};
  const std::vector<oi::IssueGroup> groups = {{"todo", {&A, &B, &C}}};
  // The last argument names the expanded issues. A and A2 are in it, so A21 shows two levels down.
  // B is not, so it counts one sub-issue but gives no row for B1. C is in it but has no
  // sub-issues, so its row still reports expanded as false.
  auto nested = state::issue_view::build_issue_groups(groups, state::issue_view::IssueGrouping::Status, subs, {"A", "A2", "C"});
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].id, "status:todo");
  // Counts the group's own issues A, B and C, not the six rows that the folding produces.
  EXPECT_EQ(nested[0].issue_count, 3u);
  struct Row {
    std::string key;
    std::uint32_t depth, count;
    bool expanded;
  };
  // A row's key is its parent row's key plus its own id, so an issue placed under two parents
  // would get two distinct keys. Rows run depth first, with sub-issues right after their parent.
  const Row want[] = {{"status:todo/A", 0, 2, true},           {"status:todo/A/A1", 1, 0, false},
                      {"status:todo/A/A2", 1, 1, true},        {"status:todo/A/A2/A21", 2, 0, false},
                      {"status:todo/B", 0, 1, false},          {"status:todo/C", 0, 0, false}};
  ASSERT_EQ(nested[0].rows.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(nested[0].rows[i].key, want[i].key);
    EXPECT_EQ(nested[0].rows[i].depth, want[i].depth) << want[i].key;
    EXPECT_EQ(nested[0].rows[i].sub_issue_count, want[i].count) << want[i].key;
    EXPECT_EQ(nested[0].rows[i].expanded, want[i].expanded) << want[i].key;
  }
  // The prefix comes from the grouping, so one group key gives different ids under different
  // groupings.
  EXPECT_EQ(state::issue_view::build_issue_groups(groups, state::issue_view::IssueGrouping::None, subs, {})[0].id, "none:todo");
}

TEST(RecordLists, LabelMenuShowsTopLevelLabelsCheckedBySelection) {
  namespace oi = views::order::issues;
  // l2 has the group flag set and l3 names l2 as its parent; both are left out, which leaves l1
  // and l4 for the menu.
  std::vector<records::IssueLabel> labels = {{"l1", "w1", "Bug", "#e11d48", false, std::nullopt},
                                             {"l2", "w1", "Area", "#000000", true, std::nullopt},
                                             {"l3", "w1", "Front", "#22c55e", false, std::string("l2")},
                                             {"l4", "w1", "Docs", "not a colour", false, std::nullopt}};
  std::vector<std::string> chosen;
  // The repeated id must still give a single checked entry.
  const std::vector<std::string> selected = {"l1", "l1"};
  ui::harness::TestApp t;
  auto entries = records::IssueLabel::collect_plain_labels(t.app(), labels, selected, [&](const std::string& id, ui::Window&, ui::App&) {
    chosen.push_back(id);
  });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Bug");
  EXPECT_EQ(entries[0].check_state, views::menu::Check::Checked);
  EXPECT_TRUE(entries[0].icon.has_value());
  EXPECT_EQ(entries[1].label, "Docs");
  EXPECT_EQ(entries[1].check_state, views::menu::Check::Unchecked);
  // A colour that cannot be read still gives the label its dot, in the subtle text colour.
  ASSERT_TRUE(entries[1].icon.has_value());
  const auto* dot = std::get_if<views::menu::MenuIcon::Dot>(&entries[1].icon->kind);
  // get_if gives null when the icon is of another kind, so this has to stop the test before the
  // dereference.
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->color, views::ui::hsla(views::ui::Look(t.app()).c().fg_subtle()));
}

}  // namespace
