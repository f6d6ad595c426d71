// Counted tab strips (equal widths, counts, zoom, what a click hands to the owner) and the quiet
// link button.
#include <gtest/gtest.h>

#include <cmath>

#include "probe.hpp"
#include "views/blocks/ui/counted_tabs.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/link_button.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace {

using namespace views::ui;
using blocks_test::Fixture;

// Describes one strip to draw and collects what its clicks report. The fields are filled in order
// by the braces in the tests: counts, keys, then the selected index.
struct Strip {
  std::vector<std::uint64_t> counts;
  // Matched to the counts by index. The list may be shorter than the counts, which leaves the last
  // tabs without a key.
  std::vector<std::uint8_t> keys;
  std::size_t selected = 0;
  // Shared on purpose: build() copies the whole Strip, and the copy must record into the same list
  // that the test reads.
  std::shared_ptr<std::vector<std::uint8_t>> chosen = std::make_shared<std::vector<std::uint8_t>>();

  blocks_test::Build build() const {
    // The copy lets the returned builder run on its own, whatever happens to the Strip it was made
    // from.
    return [s = *this](ui::App& app) {
      auto clicks = std::make_shared<views::ui::CountedTabClicks>();
      clicks->keys = s.keys;
      clicks->choose = [chosen = s.chosen](std::uint8_t key, ui::Window&, ui::App&) { chosen->push_back(key); };
      views::ui::CountedTabStrip strip;
      strip.selected = s.selected;
      strip.clicks = clicks;
      auto row = ui::div().id("strip").flex_row().w(ui::px(300));
      for (std::size_t i = 0; i < s.counts.size(); ++i) {
        views::ui::CountedTab tab;
        tab.id = "tab-" + std::to_string(i);
        tab.tooltip = "Tab " + std::to_string(i);
        // Only the first tab gets an icon, so the strip mixes tabs with and without content and
        // their widths must still agree.
        if (i == 0) tab.content = ui::AnyElement(make_icon("library", 14, ui::black()));
        tab.count = s.counts[i];
        tab.count_color = ui::black();
        row = std::move(row).child(views::ui::render_counted_tab(app, strip, std::move(tab), i));
      }
      return ui::AnyElement(std::move(row));
    };
  }
};

TEST(CountedTabs, TabsShareTheWidthAndShowTheirCounts) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    Strip s{{7, 0, 1000000}, {4, 5, 6}, 1};
    auto [w, v] = f.open(s.build());
    const float z = static_cast<float>(zoom) / 100.0f;
    for (const char* id : {"tab-0", "tab-1", "tab-2"}) {
      const auto b = w.bounds(id);
      ASSERT_TRUE(b) << id;
      // Three tabs share 300 px, so each is 100 px wide at both zooms. The strip's width is fixed
      // by the test, and only the height follows the zoom.
      EXPECT_NEAR(b->size.width, 100.0f, 0.5f) << id;
      EXPECT_NEAR(b->size.height, 24.0f * z, 0.01f) << id;
    }
    EXPECT_TRUE(w.find_text("7"));
    EXPECT_TRUE(w.find_text("1000000"));  // no grouping separators
    // The lookup has to match a whole text here, because the zeros of 1000000 are in view at the
    // same time.
    EXPECT_FALSE(w.find_text("0"));      // a count of 0 shows nothing
    if (zoom == 100) (void)w.save_png(VASDEL_BINARY_DIR "/views-blocks-counted-tabs.png");
  }
  // One tab takes the whole strip.
  Fixture f;
  Strip one{{3}, {0}, 0};
  auto [w, v] = f.open(one.build());
  ASSERT_TRUE(w.bounds("tab-0"));
  EXPECT_NEAR(w.bounds("tab-0")->size.width, 300.0f, 0.5f);
}

TEST(CountedTabs, AClickHandsTheTabsKeyToTheOwner) {
  Fixture f;
  Strip s{{1, 2, 3}, {9, 8}, 0};  // the third tab has no key
  auto [w, v] = f.open(s.build());
  ASSERT_TRUE(w.click(std::string("tab-1")));
  ASSERT_TRUE(w.click(std::string("tab-0")));  // the selected one still reaches the owner, who decides
  ASSERT_TRUE(w.click(std::string("tab-2")));
  // The keys arrive in click order: tab-1 gives 8, then tab-0 gives 9. Index 2 lies past the two
  // keys, so the click on tab-2 hits the tab but adds nothing.
  EXPECT_EQ(*s.chosen, (std::vector<std::uint8_t>{8, 9}));
}

TEST(LinkButton, FollowsTheZoomAndCallsItsListener) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    auto clicks = std::make_shared<int>(0);
    auto [w, v] = f.open([clicks](ui::App& app) {
      return ui::AnyElement(render_link_button(app, "link", "search", "Search the library",
                                               [clicks](const ui::ClickEvent&, ui::Window&, ui::App&) { ++*clicks; }));
    });
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto b = w.bounds("link");
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->size.height, 24.0f * z, 0.01f);
    EXPECT_TRUE(w.find_text("Search the library"));
    ASSERT_TRUE(w.click(std::string("link")));
    // The window is opened anew for each zoom with its own counter, so exactly one call is
    // expected every time.
    EXPECT_EQ(*clicks, 1);
  }
}

}  // namespace
