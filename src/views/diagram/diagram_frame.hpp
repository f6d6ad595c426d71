#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"

// One rendered diagram inside the page that holds it (a document, an issue, forge text): an
// inline frame as tall as the drawing needs within 96 to 480 px, which can be expanded over the
// whole window and left again with its close button or Escape.
namespace views {

// The expanded view's camera: how far the drawing is zoomed and moved.
struct DiagramCamera {
  float zoom = 1;
  ui::Point pan;
  bool operator==(const DiagramCamera&) const = default;
};

class DiagramFrame {
 public:
  static constexpr std::string_view kTypeName = "DiagramFrame";
  // Paints the drawing into the bounds: inline (no camera) or expanded (with its camera).
  using Painter = std::function<void(ui::Bounds, const DiagramCamera*, ui::Window&, ui::App&)>;

  DiagramFrame(std::string element_id, std::string title, ui::Size natural_size, Painter painter,
               ui::Context<DiagramFrame>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<DiagramFrame>& cx);

  // The drawing's size once it is known (0 × 0 until then).
  void set_natural_size(ui::Size size, ui::Context<DiagramFrame>& cx);
  // Full screen with a fresh camera, the focus on the expanded view so that Escape reaches it.
  void open_expanded_view(ui::Window& window, ui::Context<DiagramFrame>& cx);
  // Back inline: the camera is dropped and the window drawn again.
  void close_expanded_view(ui::Window& window, ui::Context<DiagramFrame>& cx);
  bool is_expanded() const { return expanded_.has_value(); }
  // The inline height for the width the frame had at its last layout.
  float inline_height() const;

 private:
  std::string element_id_;
  std::string title_;
  ui::Size natural_size_;
  Painter painter_;
  std::shared_ptr<float> measured_width_ = std::make_shared<float>(0.0f);
  std::optional<DiagramCamera> expanded_;
  ui::FocusHandle focus_;
};

}  // namespace views
