#pragma once

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

// Every building block in each of its states on one page, for looking at (the gallery test saves
// it as a PNG, light and dark, at 100 % and 150 %) and for checks over all of them at once.
namespace blocks_test {

class Gallery {
 public:
  static constexpr std::string_view kTypeName = "Gallery";
  explicit Gallery(ui::Context<Gallery>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<Gallery>& cx);

 private:
  ui::View<ui::kit::InputState> search_;
  std::size_t segment_ = 1;
};

}  // namespace blocks_test
