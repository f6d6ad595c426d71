#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/diagram/diagram_camera.hpp"

// One picture inside the page that holds it (a diagram drawn from a document's text, an
// attached image): an inline frame as tall as the picture needs within 96 to 480 px, which can be
// zoomed and dragged, and expanded over the whole window and left again with its close button or
// Escape. The inline view and the expanded one each have a camera of their own.
namespace views::diagram_frame {

enum class DiagramView : std::uint8_t { Inline, Expanded };

// A press and release on the inline picture without a drag: what it does is the owner's choice.
enum class DiagramFrameEvent : std::uint8_t { Clicked };

class DiagramFrame {
 public:
  static constexpr std::string_view kTypeName = "DiagramFrame";
  using Cx = ui::Context<DiagramFrame>;

  // `element_id` names the frame's elements and its hover group; `title` heads the expanded view.
  DiagramFrame(std::string element_id, std::string title, Cx& cx);
  // A frame showing a rendered diagram ("Diagram" heads its expanded view).
  static DiagramFrame new_for_diagram(std::string element_id, std::shared_ptr<const std::string> svg, float width,
                                      float height, Cx& cx);
  // A frame showing a picture, its name heading the expanded view.
  static DiagramFrame new_for_image(std::string element_id, std::shared_ptr<const ui::RenderImage> image,
                                    std::string name, float width, float height, Cx& cx);

  ui::AnyElement render(ui::Window& window, Cx& cx);

  // Replaces the picture with an SVG text of that natural size; the same text again changes
  // nothing (its size and raster stay).
  void set_diagram(std::shared_ptr<const std::string> svg, float width, float height, Cx& cx);
  // Replaces the picture with a ready image of that natural size.
  void set_image(std::shared_ptr<const ui::RenderImage> image, float width, float height, Cx& cx);
  void set_title(std::string title, Cx& cx);

  // Zooms the view's camera by `factor` around a window point (the view's centre without one).
  void zoom_at(DiagramView view, float factor, std::optional<ui::Point> point, Cx& cx);
  // Pans the view's camera while the left button drags it.
  void drag_camera(DiagramView view, const ui::MouseMoveEvent& event, Cx& cx);
  // The "Fit to window" button and the "0" key: the camera fits the picture again.
  void fit_to_window(DiagramView view, Cx& cx);
  // Full screen: the focus is kept to be handed back, and a fresh camera fits the picture.
  void open_expanded_view(ui::Window& window, Cx& cx);
  // Back inline: the expanded camera goes and the keyboard returns to where it was.
  void close_expanded_view(ui::Window& window, Cx& cx);

  // The canvas of one view with its zoom toolbar.
  ui::AnyElement render_canvas(DiagramView view, float scale, ui::Window& window, Cx& cx);
  // What a toolbar button does on its view.
  using ToolbarAction = void (*)(DiagramFrame&, DiagramView, ui::Window&, Cx&);
  // One 28 × 28 toolbar button, "<frame>-<inline or full>-<button>".
  ui::AnyElement make_toolbar_button(DiagramView view, std::string_view button, std::string_view icon,
                                     std::string tooltip, ToolbarAction action, Cx& cx);

  // Input on a view's canvas.
  void on_key(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);
  void on_wheel(DiagramView view, const ui::ScrollWheelEvent& event, ui::Window& window, Cx& cx);
  void on_pinch(DiagramView view, const ui::PinchEvent& event, ui::Window& window, Cx& cx);
  void start_drag(DiagramView view, const ui::MouseDownEvent& event, ui::Window& window, Cx& cx);
  // A release on the frame ends the drag and, inline and never moved, is the frame's click; a
  // release elsewhere only ends it.
  void end_drag(DiagramView view, bool on_frame, Cx& cx);
  void on_pointer_move(DiagramView view, const ui::MouseMoveEvent& event, Cx& cx);

  bool is_expanded() const { return expanded_.has_value(); }
  const DiagramCamera& inline_camera() const { return inline_; }
  const DiagramCamera* expanded_camera() const { return expanded_ ? &*expanded_ : nullptr; }
  ui::Size natural_size() const { return natural_; }
  bool has_picture() const { return svg_ || image_; }
  // The inline height for the width the inline view had at its last paint.
  float inline_height() const;

 private:
  // A view's camera; the expanded one is made when missing.
  DiagramCamera& camera(DiagramView view);

  // The SVG scaled for one raster factor, made again only when the factor changes.
  struct Raster {
    std::uint32_t factor = 0;
    std::shared_ptr<const std::string> svg;
    std::uint64_t id = 0;
  };

  std::optional<ui::FocusHandle> saved_focus_;
  std::shared_ptr<const std::string> svg_;
  std::shared_ptr<const ui::RenderImage> image_;
  ui::Size natural_;
  std::shared_ptr<Raster> raster_ = std::make_shared<Raster>();
  std::optional<DiagramCamera> expanded_;  // present exactly while the expanded view is open
  std::string id_;
  DiagramCamera inline_;
  std::string title_;
  ui::FocusHandle focus_;  // the expanded view's, so that its keys reach the frame
};

}  // namespace views::diagram_frame
