#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/view_harness.hpp"
#include "views/pages/listing/filter_controls.hpp"

namespace {

namespace listing = views::pages::listing;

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
  views::menu::OpenMenu menu;
  ui::AnyElement render(ui::Window&, ui::Context<Bar>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    auto weak = cx.weak_view();
    auto redraw = [weak](ui::App& a) { (void)weak.update(a, [](Bar&, ui::Context<Bar>& c) { c.notify(); }); };
    auto select = listing::render_filter_select(
        cx.app(), states(state), menu, redraw, [weak](std::optional<std::string> v, ui::Window&, ui::App& a) {
          (void)weak.update(a, [&](Bar& b, ui::Context<Bar>& c) {
            b.state = v;
            c.notify();
          });
        });
    auto toggle = listing::render_filter_toggle(cx.app(), "pulls-mine", "Mine", "pull-request", mine,
                                               [weak](bool on, ui::Window&, ui::App& a) {
                                                 (void)weak.update(a, [&](Bar& b, ui::Context<Bar>& c) {
                                                   b.mine = on;
                                                   c.notify();
                                                 });
                                               });
    auto root = ui::div()
                    .size_full()
                    .flex_col()
                    .p(ui::px(12))
                    .bg(theme::to_ui(colors->panel()))
                    .child(ui::div().flex_row().items_center().gap(ui::px(8)).child(std::move(select)).child(std::move(toggle)));
    if (menu.is_open()) root = std::move(root).child(views::ui::render_open_menu(cx.app(), menu));
    return root;
  }
};

TEST(FilterControls, TheSelectShowsTheChosenLabelOrItsAllText) {
  struct Case {
    std::optional<std::string> selected;
    bool per_value_icon;
    std::string label, icon;
  };
  const Case cases[] = {
      {std::nullopt, false, "All states", "pull-request"},
      {"merged", false, "Merged", "pull-request"},
      {"gone", false, "All states", "pull-request"},  // a value no choice has
      {"merged", true, "Merged", "icon-merged"},
      {std::nullopt, true, "All states", "pull-request"},
  };
  for (const Case& c : cases) {
    auto s = states(c.selected);
    if (c.per_value_icon) s.icon_for = [](std::string_view v) { return "icon-" + std::string(v); };
    EXPECT_EQ(listing::filter_select_label(s), c.label);
    EXPECT_EQ(listing::filter_select_icon(s), c.icon);
  }
}

TEST(FilterControls, PickingAChoiceAndFlippingTheToggleReachTheirHandlers) {
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    views_test::ViewHarness h;
    theme::ThemeSetting setting;
    setting.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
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
    EXPECT_EQ(view.read(h.app()).state, "merged");
    EXPECT_TRUE(window.find_text("Merged"));
    EXPECT_FALSE(window.find("menu-row-Merged"));

    // "All states" clears the choice.
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(window.click("pulls-state"));
    h.run_until_idle();
    window.draw();
    ASSERT_TRUE(window.click("menu-row-All states"));
    h.run_until_idle();
    EXPECT_EQ(view.read(h.app()).state, std::nullopt);

    ASSERT_TRUE(window.click("pulls-mine"));
    h.run_until_idle();
    EXPECT_TRUE(view.read(h.app()).mine);
    window.draw();
    ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-filter-toggle-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
    ASSERT_TRUE(window.click("pulls-mine"));
    h.run_until_idle();
    EXPECT_FALSE(view.read(h.app()).mine);
  }
}

}  // namespace
