#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "probe.hpp"

// The rows that stand in for a tree while it loads (the checks' runs tree, the pull request's file
// tree), drawn at 100 % and 150 %: each row's indent, 28 high, its icon square 14 wide and its name
// bar, all times the zoom.
namespace blocks_test {

struct SkeletonRowCase {
  std::size_t index;
  float indent;
  float bar;
};

// `build(app, index)` makes the row of `index`; `bar_boxed`: the name bar sits in a box of its own.
inline void expect_skeleton_rows(const std::function<ui::AnyElement(ui::App&, std::size_t)>& build,
                                 const std::vector<SkeletonRowCase>& cases, bool bar_boxed) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open(
        [&](ui::App& app) {
          auto column = ui::div().id("rows").w(ui::px(600)).flex_col();
          for (const auto& c : cases)
            column = std::move(column).child(ui::div().id("row-" + std::to_string(c.index)).child(build(app, c.index)));
          return column;
        },
        {700, 800});
    const float z = static_cast<float>(zoom) / 100.0f;
    for (const auto& c : cases) {
      const std::string id = "row-" + std::to_string(c.index);
      SCOPED_TRACE(id);
      const auto found = w.find(id);
      ASSERT_TRUE(found);
      const auto holder = children_of(*found);
      ASSERT_EQ(holder.size(), 1u);
      const auto& row = static_cast<ui::Div*>(holder[0])->style();
      EXPECT_FLOAT_EQ(row.padding.left.value, c.indent * z);
      EXPECT_FLOAT_EQ(row.height.value, 28 * z);
      std::vector<ui::Element*> parts;
      holder[0]->for_each_child([&](ui::AnyElement& e) { parts.push_back(e.get()); });
      ASSERT_EQ(parts.size(), 2u);
      EXPECT_FLOAT_EQ(static_cast<ui::Div*>(parts[0])->style().width.value, 14 * z);
      ui::Element* bar = parts[1];
      if (bar_boxed) {
        std::vector<ui::Element*> inside;
        parts[1]->for_each_child([&](ui::AnyElement& e) { inside.push_back(e.get()); });
        ASSERT_EQ(inside.size(), 1u);
        bar = inside[0];
      }
      EXPECT_NEAR(static_cast<ui::Div*>(bar)->style().width.value, c.bar * z, 1e-3);
    }
  }
}

}  // namespace blocks_test
