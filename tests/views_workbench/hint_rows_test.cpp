// The rows of the workbench's hover cards: a titled section of label–value rows, at each zoom.
#include <gtest/gtest.h>

#include <vector>

#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "views/blocks/hints.hpp"
#include "views/blocks/tips.hpp"
#include "views/workbench/context_bar_hints.hpp"

namespace hint_rows_test {

namespace {

using blocks_test::Fixture;
using views::ui::HintDetailRow;

// HintDetailRow holds the value first and the label second, so "Seat" is the text expected at the
// row's start and "claude:work" the one at its end.
TEST(HintRows, TheTitleThenOneRowPerFactWithTheLabelAtTheStartAndTheValueAtTheEnd) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    const float z = static_cast<float>(zoom) / 100.0f;
    const std::vector<HintDetailRow> facts{{"claude:work", "Seat"}, {"Acme", "Organization"}};
    auto [w, v] = f.open([&](ui::App& app) {
      // The fixed 300 px gives the rows spare width, so a value that merely followed its label
      // would miss the right edge. The id is what lets the test look the group up by name.
      return ui::div().w(ui::px(300)).child(views::workbench::render_labelled_group(app, "Account", facts).id("group"));
    });
    const auto label = w.find_text("Account");
    const auto seat = w.find_text("Seat");
    const auto value = w.find_text("claude:work");
    const auto org = w.find_text("Organization");
    ASSERT_TRUE(label && seat && value && org);
    EXPECT_LT(label->bounds.top(), seat->bounds.top());
    EXPECT_LT(seat->bounds.top(), org->bounds.top()) << "facts in the order given";
    // The gap follows the zoom: 4 at 100 and 6 at 150.
    EXPECT_FLOAT_EQ(w.find("group")->style->gap_y.value, 4 * z);
    const auto group = w.bounds("group").value();
    EXPECT_NEAR(seat->bounds.left(), group.left(), 0.5f);
    EXPECT_NEAR(value->bounds.right(), group.right(), 1.0f) << "the value at the row's end";
  }
}

// The launch hint's card draws its rows with the shared ones.
TEST(HintRows, ALongValueIsCutTwelveZoomedPixelsAfterItsWholeLabel) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    const float z = static_cast<float>(zoom) / 100.0f;
    // The name has to be too long for the card at both zooms. A short value sits at the row's end,
    // which would leave more than the minimum gap after the label.
    const std::string long_name = "On \u00b7 a-compression-profile-with-a-rather-long-name-that-cannot-fit";
    views::workbench::LaunchHint hint;
    hint.launched_with.push_back({long_name, "RTK"});
    auto [w, v] = f.open([&](ui::App& app) {
      // The card's width grows with the zoom (400, then 600), so the value is equally short of
      // room in both rounds.
      return ui::div().w(ui::px(400 * z)).child(ui::AnyElement(views::workbench::make_launch_hint_view(hint, app)));
    });
    const auto label = w.find_text("RTK");
    const auto value = w.find_text(long_name);
    ASSERT_TRUE(label && value);
    // 12 pixels at zoom 100, 18 at 150. Measuring from the label's right edge also shows that the
    // value does not overlap the label.
    EXPECT_NEAR(value->bounds.left() - label->bounds.right(), 12 * z, 0.5f);
  }
}


// The readouts card: a rule between each two sections it has, none before the first or after
// the last, as thick as the zoom makes one pixel.
TEST(HintRows, TheReadoutsCardRulesOffItsSectionsAtTheZoom) {
  // With n sections the card has n sections plus n - 1 rules as children, hence 1, 3 and 5.
  struct Case {
    const char* name;
    bool header;
    bool account;
    std::size_t children;
  };
  const Case cases[] = {
      {"meters only", false, false, 1},
      {"header and meters", true, false, 3},
      {"meters and account", false, true, 3},
      {"all three", true, true, 5},
  };
  for (const int zoom : {100, 150}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(zoom) + " " + c.name);
      Fixture f;
      f.zoom(zoom);
      const float z = static_cast<float>(zoom) / 100.0f;
      views::workbench::ContextHint hint;
      hint.tool = "claude";
      // Each case has this meter, so the card always has at least one section. The tool is set in
      // each case too, yet "meters only" expects a single child: a tool alone makes no header.
      hint.meters.push_back({std::nullopt, "Context", 40});
      if (c.header) hint.model = "Opus";
      if (c.account) hint.account = "me@example.com";
      auto [w, v] = f.open([&](ui::App& app) {
        return ui::div().w(ui::px(400 * z)).child(ui::AnyElement(views::workbench::make_context_hint_view(hint, app)));
      });
      const auto card = w.find("context-hint");
      ASSERT_TRUE(card);
      const auto kids = blocks_test::children_of(*card);
      ASSERT_EQ(kids.size(), c.children);
      // Sections and rules alternate, so the rules are at the odd indices: 1 and 3 of five
      // children, none of one. The cast is unchecked and relies on each rule being a ui::Div.
      for (std::size_t i = 1; i < kids.size(); i += 2) {
        const auto& rule = static_cast<ui::Div*>(kids[i])->style();
        EXPECT_FLOAT_EQ(rule.height.value, 1 * z) << i;
        // The negative margin starts the rule to the left of its normal place, by 8 pixels at zoom
        // 100 and 12 at 150.
        EXPECT_FLOAT_EQ(rule.rare.or_default().margin.left.value, -8 * z) << i;
      }
    }
  }
}

// An open menu silences both of the bar's cards; they come back once the menu closes.
TEST(HintRows, BothCardsRenderEmptyWhileAMenuIsOpen) {
  // Both hints are given content, so an empty card can only come from the open menu.
  views::workbench::ContextHint context;
  context.tool = "claude";
  context.meters.push_back({std::nullopt, "Context", 40});
  views::workbench::LaunchHint launch;
  launch.tokens.push_back({"1.5k", "Input"});
  for (const bool menu_open : {true, false}) {
    SCOPED_TRACE(menu_open);
    // A new fixture for each round: nothing here closes the menu noted in the first one.
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      if (menu_open) views::ui::note_popup_menu_opened(app);
      return ui::div()
          .w(ui::px(600))
          .flex_row()
          .child(ui::AnyElement(views::workbench::make_context_hint_view(context, app)))
          .child(ui::AnyElement(views::workbench::make_launch_hint_view(launch, app)));
    });
    // Each card is looked for by its id and by a text inside it, so neither an empty shell nor
    // stray content passes while the menu is open.
    EXPECT_EQ(static_cast<bool>(w.find("context-hint")), !menu_open);
    EXPECT_EQ(static_cast<bool>(w.find_text("Context")), !menu_open);
    EXPECT_EQ(static_cast<bool>(w.find("launch-hint")), !menu_open);
    EXPECT_EQ(static_cast<bool>(w.find_text("Tokens so far")), !menu_open);
  }
}

}  // namespace

}  // namespace hint_rows_test
