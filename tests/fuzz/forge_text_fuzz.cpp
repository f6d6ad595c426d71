// Fuzz target: arbitrary bytes as a forge text (a request's or an issue's body, a comment) drawn
// as the pages draw it: converted, then laid out with its code blocks, details sections and
// diagrams in a headless window, narrow and wide, with no host to fetch pictures from. Whatever
// the text, it must draw without a crash and without exhausting the stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/forge_text/forge_text.hpp"

namespace forge_text_fuzz {

namespace {

struct Page {
  std::string* text;
  ui::AnyElement render(ui::Window&, ui::Context<Page>& cx) {
    return ui::AnyElement(ui::div().id("page").size_full().overflow_y_scroll().child(
        views::forge_text::render_forge_text(cx.app(), "body", *text)));
  }
};

struct Screen {
  std::string text;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> w;
  Screen() {
    ui::kit::init(t.app());
    views::blocks::install_assets(t.app());
    w.emplace(t.open_any({760, 600}, [this](ui::Window& win, ui::App& app) {
      auto page = app.new_view<Page>([this](ui::Context<Page>&) { return Page{&text}; });
      return ui::AnyView(ui::kit::make_root(win, app, ui::AnyView(page)));
    }));
  }
};

}  // namespace

}  // namespace forge_text_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: the app would go after the statics it uses at the process's exit.
  static forge_text_fuzz::Screen& screen = *new forge_text_fuzz::Screen;
  screen.text.assign(reinterpret_cast<const char*>(data), size);
  screen.w->resize({size > 0 && data[0] % 2 ? 1400.0f : 760.0f, 600});
  screen.w->window().refresh();
  screen.w->draw();
  return 0;
}
