/*
 * Checks the listing page's filter select and toggle, first through the label and icon helpers
 * alone, then by clicking in a harness window. Two small views hold the filter state and one
 * optional open menu. Each render passes that state into the controls, and their handlers write
 * new values back through a weak view handle. The window tests click, run until idle and draw
 * before they look up rows or text, since a lookup reads what was last drawn.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/view_harness.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_page.hpp"

namespace {

namespace listing = views::pages::listing;

// Builds the select that both views and the label test share. Clicks find its button by the id,
// while menu rows are found by label, so renaming a choice here also changes the row names the
// tests look up.
listing::FilterSelect states(std::optional<std::string> selected) {
  listing::FilterSelect s;
  s.id = "pulls-state";
  s.icon = "pull-request";
  s.all_text = "All states";
  s.selected = std::move(selected);
  s.choices = {{"open", "Open"}, {"draft", "Draft"}, {"merged", "Merged"}};
  return s;
}

// A filter bar of one select and one toggle over the page's own filter.
struct Bar {
  std::optional<std::string> state;
  bool mine = false;
  // Empty while no menu is open. The select's handler fills it through the member pointer given to
  // filter_menu_in, and render draws from it.
  std::optional<views::menu::OpenMenu> menu;
  ui::AnyElement render(ui::Window&, ui::Context<Bar>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    // The handlers below are kept past this render call, so they capture the weak handle by value
    // and reach the view through update rather than through this.
    auto weak = cx.weak_view();
    auto select =
        listing::ListingPage::render_filter_select(cx.app(), states(state), listing::filter_menu_in<Bar, &Bar::menu>(weak),
                                      [weak](std::optional<std::string> v, ui::Window&, ui::App& a) {
                                        (void)weak.update(a, [&](Bar& b, ui::Context<Bar>& c) {
                                          // Only the stored value changes here. The button's label
                                          // follows when render runs again and passes state to
                                          // states().
                                          b.state = v;
                                          c.notify();
                                        });
                                      });
    auto toggle = listing::ListingPage::render_filter_toggle(cx.app(), "pulls-mine", "Mine", "pull-request", mine,
                                               [weak](bool on, ui::Window&, ui::App& a) {
                                                 (void)weak.update(a, [&](Bar& b, ui::Context<Bar>& c) {
                                                   // The handler receives the new position, not a
                                                   // request to flip, so it is stored as it comes.
                                                   b.mine = on;
                                                   c.notify();
                                                 });
                                               });
    auto root = ui::div()
                    .size_full()
                    .flex_col()
                    .p(ui::px(12))
                    .bg(theme::to_ui(colors->panel()))
                    .child(ui::div()
                               .flex_row()
                               .items_center()
                               .gap(ui::px(8))
                               .child(std::move(select))
                               .child(std::move(toggle)));
    // The menu is added to the root after the row, not inside it, so it takes no place in the
    // row's layout.
    if (menu.has_value()) root = std::move(root).child(views::ui::render_open_menu(cx.app(), menu));
    return root;
  }
};

TEST(FilterControls, TheSelectShowsTheChosenLabelOrItsAllText) {
  struct Case {
    std::optional<std::string> selected;
    bool per_value_icon;
    std::string label, icon;
  };
  // The choice is matched by value and shown by label: "merged" gives "Merged". With no match the
  // select falls back to all_text and its own icon.
  const Case cases[] = {
      {std::nullopt, false, "All states", "pull-request"},
      {"merged", false, "Merged", "pull-request"},
      {"gone", false, "All states", "pull-request"},  // a value no choice has
      {"merged", true, "Merged", "icon-merged"},
      {std::nullopt, true, "All states", "pull-request"},
  };
  for (const Case& c : cases) {
    auto s = states(c.selected);
    // icon_for applies to a chosen value: "merged" becomes "icon-merged". The last case sets it
    // with nothing selected and still expects "pull-request".
    if (c.per_value_icon) s.icon_for = [](std::string_view v) { return "icon-" + std::string(v); };
    EXPECT_EQ(listing::filter_select_label(s), c.label);
    EXPECT_EQ(listing::filter_select_icon(s), c.icon);
  }
}

TEST(FilterControls, PickingAChoiceAndFlippingTheToggleReachTheirHandlers) {
  // Each pass builds its own harness and view, so the filter starts empty both times. The theme
  // name in the image paths keeps the second pass from overwriting the first.
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    views_test::ViewHarness h;
    theme::ThemeSetting setting;
    setting.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
    // Installed before the window opens, because Bar::render reads the current theme's colors.
    theme::install_setting(h.app(), setting, dark);
    auto [window, view] = h.open<Bar>([](auto&) { return Bar{}; }, {520, 320});
    EXPECT_TRUE(window.find_text("All states"));

    ASSERT_TRUE(window.click("pulls-state"));
    h.run_until_idle();
    window.draw();
    ASSERT_TRUE(window.find("menu-row-All states"));
    ASSERT_TRUE(window.find("menu-row-Merged"));
    // The menu opens below its button.
    EXPECT_GE(window.bounds("menu-row-All states")->top(), window.bounds("pulls-state")->bottom());
    ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-filter-select-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
    ASSERT_TRUE(window.click("menu-row-Merged"));
    h.run_until_idle();
    window.draw();
    // The row is clicked by its label, "Merged", but the handler must receive the choice's value,
    // "merged".
    EXPECT_EQ(view.read(h.app()).state, "merged");
    EXPECT_TRUE(window.find_text("Merged"));
    // The button now shows "Merged" as well, so only the row's id can tell that the menu has
    // closed.
    EXPECT_FALSE(window.find("menu-row-Merged"));

    // "All states" clears the choice.
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(window.click("pulls-state"));
    h.run_until_idle();
    window.draw();
    ASSERT_TRUE(window.click("menu-row-All states"));
    h.run_until_idle();
    // Clearing must give an empty optional, not the text "All states" or an empty string.
    EXPECT_EQ(view.read(h.app()).state, std::nullopt);

    ASSERT_TRUE(window.click("pulls-mine"));
    h.run_until_idle();
    EXPECT_TRUE(view.read(h.app()).mine);
    // Redraws with mine set, so the image shows the toggle on and the next click acts on a control
    // built from the new value.
    window.draw();
    ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-filter-toggle-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
    ASSERT_TRUE(window.click("pulls-mine"));
    h.run_until_idle();
    EXPECT_FALSE(view.read(h.app()).mine);
  }
}

// Two selects of one bar open in the bar's one slot: the bar draws whichever menu is open, one at
// a time, and a second press on a select's button closes its menu.
struct TwoSelects {
  std::optional<std::string> state, space;
  std::optional<views::menu::OpenMenu> menu;
  ui::AnyElement render(ui::Window&, ui::Context<TwoSelects>& cx) {
    auto weak = cx.weak_view();
    // Both selects get this one handler, bound to the single menu member, so they cannot have
    // separate menus open.
    const auto toggle = listing::filter_menu_in<TwoSelects, &TwoSelects::menu>(weak);
    listing::FilterSelect spaces;
    spaces.id = "pulls-space";
    spaces.icon = "space";
    spaces.all_text = "All spaces";
    spaces.selected = space;
    spaces.choices = {{"s1", "Kitchen"}, {"s2", "Garden"}};
    // Makes a pick handler for one field, so each select writes only its own choice. The field
    // pointer is captured by value because the handler outlives this call.
    auto pick = [weak](std::optional<std::string> TwoSelects::*field) {
      return [weak, field](std::optional<std::string> v, ui::Window&, ui::App& a) {
        (void)weak.update(a, [&](TwoSelects& t, ui::Context<TwoSelects>& c) {
          t.*field = v;
          c.notify();
        });
      };
    };
    auto root = ui::div()
                    .size_full()
                    .p(ui::px(12))
                    .child(ui::div()
                               .flex_row()
                               .gap(ui::px(8))
                               .child(listing::ListingPage::render_filter_select(cx.app(), states(state), toggle, pick(&TwoSelects::state)))
                               .child(listing::ListingPage::render_filter_select(cx.app(), spaces, toggle, pick(&TwoSelects::space))));
    // Called on every render, including while the slot is empty.
    return std::move(root).child(views::ui::render_open_menu(cx.app(), menu));
  }
};

TEST(FilterControls, TheSelectsOfABarShareItsOneMenu) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<TwoSelects>([](auto&) { return TwoSelects{}; }, {520, 320});
  // A failed ASSERT inside this lambda leaves only the lambda, and the test itself goes on to its
  // next check.
  const auto open = [&](const char* id) {
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(window.click(id));
    h.run_until_idle();
    window.draw();
  };
  open("pulls-state");
  ASSERT_TRUE(window.find("menu-row-Merged"));
  ASSERT_TRUE(window.click("menu-row-Merged"));
  h.run_until_idle();
  window.draw();
  EXPECT_EQ(view.read(h.app()).state, "merged");
  EXPECT_FALSE(view.read(h.app()).menu.has_value()) << "a pick empties the slot";

  open("pulls-space");
  EXPECT_TRUE(window.find("menu-row-Garden"));
  // The state select still has "merged" chosen, but its rows must be gone, since the slot now
  // holds the other select's menu.
  EXPECT_FALSE(window.find("menu-row-Merged"));
  ASSERT_TRUE(window.click("menu-row-Garden"));
  h.run_until_idle();
  EXPECT_EQ(view.read(h.app()).space, "s2");
  EXPECT_EQ(view.read(h.app()).state, "merged") << "the other select's choice stays";

  // The helper only presses the button. The first call fills the slot, and the second, with the
  // same id, empties it.
  open("pulls-space");
  ASSERT_TRUE(view.read(h.app()).menu.has_value());
  open("pulls-space");
  EXPECT_FALSE(view.read(h.app()).menu.has_value()) << "the second press on the button closes its menu";
  window.draw();
  EXPECT_FALSE(window.find("menu-row-Garden"));
}

}  // namespace
