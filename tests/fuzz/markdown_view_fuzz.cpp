// Fuzz target: arbitrary bytes as the text of the kit's markdown view, laid out and drawn in a
// headless window, narrow and wide. Whatever the nesting, the sizes or the bytes, the view must
// draw without a crash and without exhausting the stack.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/keys.hpp"
#include "ui/kit/markdown.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace markdown_view_fuzz {

namespace {

struct Page {
  std::string* text;
  ui::AnyElement render(ui::Window&, ui::Context<Page>&) {
    return ui::AnyElement(ui::div().id("page").size_full().overflow_y_scroll().child(ui::kit::markdown_view("text", *text)));
  }
};

struct Screen {
  std::string text;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> w;
  Screen() {
    ui::kit::init(t.app());
    w.emplace(t.open_any({760, 600}, [this](ui::Window& win, ui::App& app) {
      auto page = app.new_view<Page>([this](ui::Context<Page>&) { return Page{&text}; });
      return ui::AnyView(ui::kit::make_root(win, app, ui::AnyView(page)));
    }));
  }
};

}  // namespace

}  // namespace markdown_view_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: the app would go after the statics it uses at the process's exit.
  static markdown_view_fuzz::Screen& screen = *new markdown_view_fuzz::Screen;
  screen.text.assign(reinterpret_cast<const char*>(data), size);
  // The first byte picks the width: the narrowest window or a wide one.
  screen.w->resize({size > 0 && data[0] % 2 ? 1400.0f : 760.0f, 600});
  screen.w->window().refresh();
  screen.w->draw();
  return 0;
}
