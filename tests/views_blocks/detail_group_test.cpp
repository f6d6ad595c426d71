// The agent details' labelled group: its label, then one label–value row per fact, at each zoom.
#include <gtest/gtest.h>

#include <vector>

#include "probe.hpp"
#include "views/workbench/detail/detail_group.hpp"

namespace {

using namespace views::workbench;
using blocks_test::Fixture;
using views::blocks::Look;

TEST(DetailGroup, TheLabelThenOneRowPerFactWithTheLabelAtTheStartAndTheValueAtTheEnd) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    // An entry holds the value first and its label second, the reverse of the order on screen.
    const std::vector<DetailEntry> facts{{"claude:work", "Seat"}, {"Acme", "Organization"}};
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().w(ui::px(300)).child(render_labelled_group(Look(app), "Account", facts).id("group"));
    });
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto label = w.find_text("Account");
    const auto seat = w.find_text("Seat");
    const auto value = w.find_text("claude:work");
    const auto org = w.find_text("Organization");
    ASSERT_TRUE(label && seat && value && org);
    EXPECT_LT(label->bounds.top(), seat->bounds.top());
    EXPECT_LT(seat->bounds.top(), org->bounds.top()) << "facts in the order given";
    // The gap between the rows follows the zoom: 4 px at 100 % and 6 px at 150 %.
    EXPECT_FLOAT_EQ(w.find("group")->style->gap_y.value, 4 * z);
    const auto group = w.bounds("group").value();
    // The group is 300 px wide, far more than these texts need, so a label at the left edge and a
    // value at the right edge show that the row spreads the two apart and does not pack them
    // together.
    EXPECT_NEAR(seat->bounds.left(), group.left(), 0.5f);
    EXPECT_NEAR(value->bounds.right(), group.right(), 1.0f) << "the value at the row's end";
  }
}

}  // namespace
