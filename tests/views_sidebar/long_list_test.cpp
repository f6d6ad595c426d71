// A long spaces list (the stress host: 100 spaces and 667 tabs in the workspace shown, or five
// times that) builds only the blocks near sight, from its first frame on; scrolling, resizing and
// folding bring the others in before they can be seen, and the list keeps its full height
// throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "state/page_prefs.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "support/fake_host_stress.hpp"
#include "theme/theme.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::sidebar::Sidebar;

class SidebarOverStressHost : public ::testing::Test {
 protected:
  explicit SidebarOverStressHost(std::size_t scale) {
    EXPECT_TRUE(h.host.seed(test_support::make_stress_seed(scale)));
    sidebar = h.app().new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w0"), false, cx);
    });
    window.emplace(h.t.open_any({264, 640}, [&](ui::Window&, ui::App&) { return ui::AnyView(sidebar); }));
    EXPECT_TRUE(h.run_until([&] { return sidebar.read(h.app()).has_space_listing() && w().find("group-header:group-0-0"); }));
    // The first frame that shows the listing.
    for (const auto& e : w().all())
      if (e.id.starts_with("row.space-") || e.id.starts_with("group-header:")) ++first_frame_rows;
    settle();
  }
  // The blocks of the listing: its groups and its top-level spaces.
  std::size_t block_count() {
    return state::top_level_order(*sidebar.read(h.app()).space_listing()).size();
  }
  ui::harness::TestWindow& w() { return *window; }
  // The rows of the first and the last block of the list, in the host's order.
  std::string block_row(bool last) {
    const auto& listing = *sidebar.read(h.app()).space_listing();
    const auto order = state::top_level_order(listing);
    const std::string& id = last ? order.back() : order.front();
    for (const auto& g : listing.groups)
      if (g.id == id) return "group-header:" + id;
    return "row." + id;
  }
  std::string first_row() { return block_row(false); }
  std::string last_row() { return block_row(true); }
  void settle() { ASSERT_TRUE(h.run_until_step_drawn(w())); }
  // Whether the sidebar's scroll area shows rows all the way down, with no stand-in in sight.
  bool rows_in_sight() {
    const auto area = w().bounds("sidebar-scroll");
    if (!area) return false;
    std::vector<ui::Bounds> rows;
    for (const auto& e : w().all())  // rows, not the blocks holding them (stand-ins have no id)
      if (!e.culled && !e.id.empty() && e.bounds.size.height < 60) rows.push_back(e.bounds);
    for (float y = area->top() + 10; y < area->bottom() - 10; y += 20) {
      bool covered = false;
      for (const auto& b : rows) covered = covered || (b.top() <= y + 16 && b.bottom() >= y - 16);
      if (!covered) return false;
    }
    return true;
  }

  views_test::ViewHarness h;
  ui::View<Sidebar> sidebar;
  std::optional<ui::harness::TestWindow> window;
  std::size_t first_frame_rows = 0;
};

class LongSidebar : public SidebarOverStressHost {
 protected:
  LongSidebar() : SidebarOverStressHost(1) {}
};

class VeryLongSidebar : public SidebarOverStressHost {
 protected:
  VeryLongSidebar() : SidebarOverStressHost(5) {}
};

TEST_F(LongSidebar, BuildsWhatIsNearSightAndBringsTheRestInAsItComes) {
  // The top is built; the last block, thousands of pixels down, is not yet.
  EXPECT_TRUE(w().find(first_row()));
  EXPECT_FALSE(w().find(last_row()));
  const auto tail = w().bounds("spaces-tail");
  ASSERT_TRUE(tail);
  EXPECT_GT(tail->top(), 10000) << "the stand-ins keep the list's full height";

  // Scrolled to the end: the last block is there, the first no longer built.
  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  for (int i = 0; i < 200 && !w().find(last_row()); ++i) {
    w().scroll_pixels(area->center(), {0, -400});
    settle();
  }
  EXPECT_TRUE(w().find(last_row()));
  EXPECT_FALSE(w().find(first_row()));
  EXPECT_TRUE(rows_in_sight());
}

TEST_F(LongSidebar, FoldingScrollingBackAndAGrownWindowLeaveNoGapInSight) {
  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  // Part-way down, a group folded above what is shown pulls the blocks below up into sight.
  for (int i = 0; i < 6; ++i) {
    w().scroll_pixels(area->center(), {0, -400});
    settle();
  }
  EXPECT_TRUE(rows_in_sight());
  (void)sidebar.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_collapse_key("group.group-0-0", cx); });
  settle();
  EXPECT_TRUE(rows_in_sight());
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-long-folded.png");

  // Back at the top, and in a window three times as tall.
  for (int i = 0; i < 10; ++i) {
    w().scroll_pixels(area->center(), {0, 400});
    settle();
  }
  EXPECT_TRUE(w().find(first_row()));
  w().resize({264, 1900});
  settle();
  EXPECT_TRUE(rows_in_sight());
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-long-tall.png");
}

// The studio list and the list tabs scroll apart: the studio opens at its own top however far
// down the spaces list was left, and the spaces list is where it was on the way back.
TEST_F(LongSidebar, TheStudioListAndTheSpacesListEachKeepTheirOwnPlace) {
  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  for (int i = 0; i < 6; ++i) {
    w().scroll_pixels(area->center(), {0, -400});
    settle();
  }
  EXPECT_FALSE(w().find(first_row()));
  // A space row in sight part-way down, and where it shows.
  std::string row;
  float row_top = 0;
  for (const auto& e : w().all())
    if (!e.culled && e.id.starts_with("row.space-") && e.bounds.top() > area->top() + 40) {
      row = e.id;
      row_top = e.bounds.top();
      break;
    }
  ASSERT_FALSE(row.empty());

  struct ModeBack {
    records::AppMode was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
    ~ModeBack() { (void)state::page_prefs::exchange_app_mode(was); }
  } back;
  h.app().refresh_windows();
  settle();
  const auto studio_area = w().bounds("sidebar-scroll");
  const auto head = w().bounds("studio-head");
  ASSERT_TRUE(studio_area && head);
  EXPECT_GE(head->top(), studio_area->top()) << "the studio list opened scrolled";

  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  h.app().refresh_windows();
  settle();
  const auto again = w().bounds(row);
  ASSERT_TRUE(again) << "the spaces list lost its place";
  EXPECT_FLOAT_EQ(again->top(), row_top);
}

// The agents "By space": each space's header is an entry of the list as its rows are, so the tab
// builds the headers near sight only, and a jump to the list's foot builds what shows there, with
// no gap in sight.
TEST_F(LongSidebar, AgentsBySpaceBuildOnlyTheHeadersNearSight) {
  std::size_t spaces = 0;
  for (const auto& group : sidebar.read(h.app()).space_listing()->groups) spaces += group.spaces.size();
  spaces += sidebar.read(h.app()).space_listing()->ungrouped.size();
  ASSERT_TRUE(w().click(std::string("tab-Agents")));
  ASSERT_TRUE(h.run_until_shown(w(), "agents-sort-by-space"));
  ASSERT_TRUE(w().click(std::string("agents-sort-by-space")));
  const auto headers = [&] {
    std::set<std::string> out;
    for (const auto& e : w().all())
      if (e.id.starts_with("agents.group.") && !e.id.starts_with("agents.group.open.")) out.insert(e.id);
    return out;
  };
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !headers().empty(); }));
  ASSERT_TRUE(h.run_until_still(w()));
  const auto first = headers();
  EXPECT_LT(first.size(), spaces / 2) << "headers far out of sight were built";
  EXPECT_TRUE(rows_in_sight());

  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  w().scroll_pixels(area->center(), {0, -2'000'000});
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    const auto now = headers();
    return !now.empty() && std::ranges::none_of(now, [&](const std::string& id) { return first.contains(id); }) &&
           rows_in_sight();
  })) << "the foot of the list did not come in";
  EXPECT_LT(headers().size(), spaces / 2);
}

// Blocks never laid out build only as far as a screenful or two beyond sight, even in the first
// frame; the rest stand in at the height of those measured, and come in as they near sight.
TEST_F(VeryLongSidebar, AFirstFrameBuildsOnlyWhatIsNearSight) {
  const std::size_t blocks = block_count();
  ASSERT_GT(blocks, 300u);
  EXPECT_GT(first_frame_rows, 0u);
  EXPECT_LT(first_frame_rows, blocks / 2) << "the first frame built blocks far out of sight";
  const auto tail = w().bounds("spaces-tail");
  ASSERT_TRUE(tail);
  EXPECT_GT(tail->top(), 28.f * static_cast<float>(blocks)) << "the stand-ins keep about the list's height";

  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  for (int i = 0; i < 400 && !w().find(last_row()); ++i) {
    w().scroll_pixels(area->center(), {0, -1600});
    settle();
    ASSERT_TRUE(rows_in_sight()) << "a gap in sight after " << i + 1 << " steps";
  }
  EXPECT_TRUE(w().find(last_row()));
  EXPECT_FALSE(w().find(first_row()));
}

}  // namespace
