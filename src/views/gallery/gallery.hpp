#pragma once

#include <cstddef>
#include <string>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

// Every building block in each of its states on one page, for development: the gallery test saves
// it as PNGs (light and dark, at 100 % and 150 %), and the program shows it instead of its window
// content when started with KT_GALLERY=1. Its own switch changes the theme between dark and light.
namespace views::gallery {

// What one painted frame of the gallery shows of its own health.
struct GalleryAudit {
  std::size_t texts = 0;
  std::size_t icons = 0;          // icon elements in the window's sight
  std::size_t icons_drawn = 0;    // icons that reached the frame (an asset that does not load draws nothing)
  std::size_t overflowing = 0;    // texts that run out of their box, or are painted past their own
  bool operator==(const GalleryAudit&) const = default;
};
// Looks over the window's last frame.
GalleryAudit audit_frame(ui::Window& window);

class Gallery {
 public:
  static constexpr std::string_view kTypeName = "Gallery";
  explicit Gallery(ui::Context<Gallery>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<Gallery>& cx);

  // The window's root for a gallery window (the kit's root container around a gallery).
  static ui::AnyView build_root(ui::Window& window, ui::App& app);

 private:
  ui::View<ui::kit::InputState> search_;
  // After the first frame in each theme, one line on standard error: "GALLERY theme=dark texts=…".
  bool report_ = false;
  std::string reported_;
};

}  // namespace views::gallery
