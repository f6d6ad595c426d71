// The code views' "View options": the round button and the entries over the app's one set of code
// view options, each showing its state as the menu is drawn and saving every click at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "state/code_view_prefs.hpp"
#include "support/test_folder.hpp"
#include "views/view_harness.hpp"
#include "views/common/view_options.hpp"
#include "views/menu/popup.hpp"

namespace {

namespace vc = views::ui;
using views::menu::MenuEntry;

struct Strip {
  std::shared_ptr<ui::Bounds> anchor = std::make_shared<ui::Bounds>();
  bool open = false;
  ui::AnyElement render(ui::Window&, ui::Context<Strip>& cx) {
    return ui::AnyElement(ui::div().p(ui::px(10)).child(
        ui::AnyElement(views::code_view::render_view_options_button(cx.app(), "view-options", open, anchor))));
  }
};

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ViewOptions, EntriesFollowTheSavedOptionsAndEveryClickIsWrittenAtOnce) {
  const test_support::AppDataFolder data("vasdel-view-options", "vasdel-view-options");
  views_test::ViewHarness h;
  auto [window, view] = h.open<Strip>([](auto&) { return Strip{}; }, {200, 60});
  window.draw();
  ui::Window& w = window.window();
  int after = 0;
  const auto count = [&](ui::App&) { ++after; };
  // Views follow the options through the global's observers.
  const auto observed = vc::observe_code_view(h.app(), count);
  auto sizes = vc::build_text_size_menu_items();
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0].label, "Larger text");
  EXPECT_EQ(sizes[1].label, "Smaller text");
  EXPECT_EQ(sizes[2].label, "Reset text size");
  auto disabled = [&](const MenuEntry& e) { return (*e.state_query)(w).disabled; };
  auto click = [&](const MenuEntry& e) { (*e.on_click)(w, h.app()); };
  // Before any code view has read the options nothing is known of the step: every entry is on.
  if (!state::code_view::loaded()) {
    EXPECT_FALSE(disabled(sizes[0]));
    EXPECT_FALSE(disabled(sizes[1]));
    EXPECT_FALSE(disabled(sizes[2]));
  }
  // No file: the defaults once read, so only the reset is off.
  (void)vc::CodeView::ensure_global(h.app());
  EXPECT_FALSE(disabled(sizes[0]));
  EXPECT_FALSE(disabled(sizes[1]));
  EXPECT_TRUE(disabled(sizes[2]));
  for (int i = 0; i < 8; ++i) click(sizes[0]);
  EXPECT_EQ(after, 8);
  EXPECT_EQ(vc::CodeView::ensure_global(h.app()).font_step, 8);
  EXPECT_TRUE(disabled(sizes[0]));
  EXPECT_FALSE(disabled(sizes[2]));
  const auto path = views::code_view::prefs_path();
  EXPECT_EQ(h.app().global<vc::CodeView>().path, path);
  EXPECT_NE(file_text(path).find("\"fontStep\": 8"), std::string::npos) << file_text(path);
  click(sizes[0]);  // at the limit it stays there
  EXPECT_EQ(vc::CodeView::ensure_global(h.app()).font_step, 8);
  for (int i = 0; i < 12; ++i) click(sizes[1]);
  EXPECT_EQ(vc::CodeView::ensure_global(h.app()).font_step, -3);
  EXPECT_TRUE(disabled(sizes[1]));
  click(sizes[2]);
  EXPECT_EQ(vc::CodeView::ensure_global(h.app()).font_step, 0);

  // A toggle shows the option as the menu is drawn; a disabled one stays off whatever it shows.
  auto numbers = views::menu::make_toggle_entry("Line numbers", [](const state::CodeViewPrefs& o) { return o.line_numbers; },
                                       [](state::CodeViewPrefs& o, bool on) { o.line_numbers = on; }, false);
  EXPECT_TRUE((*numbers.state_query)(w).checked);
  click(numbers);
  EXPECT_FALSE((*numbers.state_query)(w).checked);
  EXPECT_NE(file_text(path).find("\"lineNumbers\": false"), std::string::npos) << file_text(path);
  auto viewed = views::menu::make_toggle_entry("Hide viewed files", [](const state::CodeViewPrefs& o) { return o.hide_viewed; },
                                      [](state::CodeViewPrefs& o, bool on) { o.hide_viewed = on; }, true);
  EXPECT_TRUE((*viewed.state_query)(w).disabled);

  // The button: a 24 × zoom circle.
  auto b = window.bounds("view-options");
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->size.width, 24.f, 0.5f);
  EXPECT_NEAR(b->size.height, 24.f, 0.5f);
}

// A pane whose view options menu opens where it is right-clicked.
struct OptionsPane {
  std::optional<views::menu::OpenMenu> menu;
  ui::AnyElement render(ui::Window&, ui::Context<OptionsPane>& cx) {
    return ui::div()
        .id("pane")
        .size_full()
        .on_mouse_down(ui::MouseButton::Right, cx.listener([](OptionsPane& p, const ui::MouseDownEvent& ev,
                                                              ui::Window& w, ui::Context<OptionsPane>& pcx) {
          std::vector<MenuEntry> entries;
          entries.push_back(views::menu::make_toggle_entry(
              "Wrap lines", [](const state::CodeViewPrefs& o) { return o.wrap; },
              [](state::CodeViewPrefs& o, bool on) { o.wrap = on; }, false));
          for (auto& e : vc::build_text_size_menu_items()) entries.push_back(std::move(e));
          auto opened = views::menu::open_popup_menu(ev.position, std::nullopt, std::move(entries), w, pcx,
                                                     [](OptionsPane& o) { o.menu.reset(); });
          views::ui::close_menu_slot(p.menu);
          p.menu = std::move(opened);
          pcx.notify();
        }))
        .child(views::ui::render_open_menu(cx.app(), menu));
  }
};

// Every entry of the menu is a toggle: the menu stays open after a click and draws the new state,
// so the text can be stepped several times in a row and a check mark flips in place.
TEST(ViewOptions, ClicksLeaveTheMenuOpen) {
  const test_support::AppDataFolder data("vasdel-view-options-open", "vasdel-view-options");
  views_test::ViewHarness h;
  auto [window, view] = h.open<OptionsPane>([](auto&) { return OptionsPane{}; }, {600, 400});
  window.draw();
  window.mouse_down({40, 40}, ui::MouseButton::Right);
  window.mouse_up({40, 40}, ui::MouseButton::Right);
  h.run_until_idle();
  window.draw();
  ASSERT_TRUE(view.read(h.app()).menu.has_value());
  const auto before = vc::CodeView::ensure_global(h.app());
  struct Step {
    const char* row;
    std::int32_t font_step;
    bool wrap;
  };
  const Step steps[] = {
      {"menu-row-Larger text", std::min(before.font_step + 1, 8), before.wrap},
      {"menu-row-Larger text", std::min(before.font_step + 2, 8), before.wrap},
      {"menu-row-Wrap lines", std::min(before.font_step + 2, 8), !before.wrap},
      {"menu-row-Reset text size", 0, !before.wrap},
      {"menu-row-Wrap lines", 0, before.wrap},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(window.click(std::string(step.row))) << step.row;
    h.run_until_idle();
    window.draw();
    EXPECT_TRUE(view.read(h.app()).menu.has_value()) << step.row;
    EXPECT_EQ(vc::CodeView::ensure_global(h.app()).font_step, step.font_step) << step.row;
    EXPECT_EQ(vc::CodeView::ensure_global(h.app()).wrap, step.wrap) << step.row;
  }
}

}  // namespace
