/*
 * Tests hand KitScreen a builder function; it opens the window and routes each render of the inner
 * Panel back to that builder.
 */
#pragma once

// A headless window whose root is the kit's root container around content built each frame.

#include <functional>
#include <optional>
#include <utility>

#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace kit_test {

struct Panel {
  std::function<ui::AnyElement(ui::Window&, ui::App&)> fn;
  ui::AnyElement render(ui::Window& w, ui::Context<Panel>&) { return fn(w, w.app()); }
};

struct KitScreen {
  ui::harness::TestApp t;
  // Declared after the app, so the window is destroyed before it.
  std::optional<ui::harness::TestWindow> w;
  std::function<ui::AnyElement(ui::Window&, ui::App&)> content;
  explicit KitScreen(std::function<ui::AnyElement(ui::Window&, ui::App&)> c, ui::Size size = {400, 300})
      : content(std::move(c)) {
    ui::kit::init(t.app());
    w.emplace(t.open_any(size, [this](ui::Window& win, ui::App& app) {
      auto inner = app.new_view<Panel>([this](ui::Context<Panel>&) {
        // Looks up the member on each call, so a reassigned content shows at the next render; the
        // captured this requires the KitScreen to stay at its address.
        return Panel{[this](ui::Window& ww, ui::App& aa) { return content(ww, aa); }};
      });
      return ui::AnyView(ui::kit::make_root(win, app, ui::AnyView(inner)));
    }));
  }
};

}  // namespace kit_test
