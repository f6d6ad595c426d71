// Fuzz target: arbitrary bytes as a forge text (a request's or an issue's body, a comment) drawn
// as the pages draw it: converted, then laid out with its code blocks, details sections and
// diagrams in a headless window, narrow and wide, with no host to fetch pictures from. Whatever
// the text, it must draw without a crash and without exhausting the stack.

#include "views/blocks/assets.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "window_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: the app would go after the statics it uses at the process's exit.
  static window_fuzz::Screen& screen = *new window_fuzz::Screen(
      [](ui::App& app, const std::string& text) {
        return ui::AnyElement(views::forge_text::render_forge_text(app, "body", text));
      },
      [](ui::App& app) { views::ui::install_assets(app); });
  screen.draw(data, size);
  return 0;
}
