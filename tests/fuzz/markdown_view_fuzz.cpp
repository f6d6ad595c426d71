// Fuzz target: arbitrary bytes as the text of the kit's markdown view, laid out and drawn in a
// headless window, narrow and wide. Whatever the nesting, the sizes or the bytes, the view must
// draw without a crash and without exhausting the stack.

#include "ui/kit/markdown.hpp"
#include "window_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: the app would go after the statics it uses at the process's exit.
  static window_fuzz::Screen& screen = *new window_fuzz::Screen(
      [](ui::App&, const std::string& text) { return ui::AnyElement(ui::kit::markdown_view("text", text)); }, nullptr);
  screen.draw(data, size);
  return 0;
}
