// The properties an issues view shows, in their code order.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "state/issue_view/issue_view.hpp"

namespace {

TEST(RecordLists, ViewPropertiesInCodeOrder) {
  namespace oi = state::issue_view;
  using P = state::issue_view::IssueProperty;
  // The input order does not matter: Branch before Priority comes out as Priority, Status, Branch.
  EXPECT_EQ(oi::add_property_in_order(std::vector<P>{P::Branch, P::Priority}, P::Status),
            (std::vector<P>{P::Priority, P::Status, P::Branch}));
  // Repeats already in the list collapse too, not just the one being added.
  EXPECT_EQ(oi::add_property_in_order(std::vector<P>{P::Pr, P::Pr, P::Id}, P::Pr), (std::vector<P>{P::Id, P::Pr}));
  EXPECT_EQ(oi::add_property_in_order({}, static_cast<P>(11)), std::vector<P>{});  // not a property
  // Wrong case, a number, an unknown name and a repeat are dropped without failing the rest.
  const auto values = json::parse(R"(["pr", "PR", 7, "status", "pr", "nope"])");
  ASSERT_TRUE(values);
  EXPECT_EQ(oi::read_property_list(values->as_array()), (std::vector<P>{P::Status, P::Pr}));
}

}  // namespace
