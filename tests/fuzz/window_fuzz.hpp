#pragma once

// What the window fuzz targets share: a headless window whose page scrolls one element built
// from the fuzzed bytes, drawn narrow or wide.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace window_fuzz {

using Build = ui::AnyElement (*)(ui::App&, const std::string& text);

struct Page {
  std::string* text;
  Build build;
  ui::AnyElement render(ui::Window&, ui::Context<Page>& cx) {
    return ui::AnyElement(ui::div().id("page").size_full().overflow_y_scroll().child(build(cx.app(), *text)));
  }
};

struct Screen {
  std::string text;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> w;
  // `setup` installs what the element needs in the app beyond the kit (none when null).
  Screen(Build build, void (*setup)(ui::App&)) {
    ui::kit::init(t.app());
    if (setup) setup(t.app());
    w.emplace(t.open_any({760, 600}, [this, build](ui::Window& win, ui::App& app) {
      auto page = app.new_view<Page>([this, build](ui::Context<Page>&) { return Page{&text, build}; });
      return ui::AnyView(ui::kit::make_root(win, app, ui::AnyView(page)));
    }));
  }

  // Draws the bytes as the text; the first byte picks the width: the narrowest window or a wide one.
  void draw(const std::uint8_t* data, std::size_t size) {
    text.assign(reinterpret_cast<const char*>(data), size);
    w->resize({size > 0 && data[0] % 2 ? 1400.0f : 760.0f, 600});
    w->window().refresh();
    w->draw();
  }
};

}  // namespace window_fuzz
