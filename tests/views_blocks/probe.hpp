#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"

// A window that shows what a builder makes, on the panel colour of the installed theme, with the
// program's icons as its assets.
namespace blocks_test {

using Build = std::function<ui::AnyElement(ui::App&)>;

struct Probe {
  Build build;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    return ui::div()
        .id("probe")
        .size_full()
        .flex_col()
        .items_start()
        .p(ui::px(10))
        .bg(theme::to_ui(colors->panel()))
        .text_color(theme::to_ui(colors->fg()))
        .text_size(ui::px(13))
        .child(build(cx.app()));
  }
};

struct Fixture {
  ui::harness::TestApp t;
  Fixture() { views::ui::install_assets(t.app()); }
  ui::App& app() { return t.app(); }
  std::pair<ui::harness::TestWindow, ui::View<Probe>> open(Build build, ui::Size size = {640, 400}) {
    return t.open<Probe>(size, [&](ui::Context<Probe>&) { return Probe{std::move(build)}; });
  }
  // Runs the loop until `done` holds or `limit` passes; gives `done()`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return t.run_until(done, limit);
  }
  void zoom(int percent) { theme::set_ui_zoom_percent(app(), percent); }
  void light() {
    theme::ThemeSetting s;
    s.mode.kind = records::ThemeMode::Kind::Light;
    theme::install_setting(app(), s, false);
  }
  void dark() {
    theme::ThemeSetting s;
    s.mode.kind = records::ThemeMode::Kind::Dark;
    theme::install_setting(app(), s, true);
  }
};

// The elements directly inside `found` (an element of the last frame).
inline std::vector<ui::Element*> children_of(const ui::harness::FoundElement& found) {
  std::vector<ui::Element*> out;
  found.element->for_each_child([&](ui::AnyElement& c) { out.push_back(c.get()); });
  return out;
}

// The size of element `id` in the last frame, failing the test when it was not drawn.
inline ui::Size size_of(const ui::harness::TestWindow& w, const std::string& id) {
  auto b = w.bounds(id);
  EXPECT_TRUE(b) << id;
  return b ? b->size : ui::Size{};
}

}  // namespace blocks_test
