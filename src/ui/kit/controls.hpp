#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/component.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/list.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

enum class SliderScale : std::uint8_t { Linear, Logarithmic };

// Maps a value to 0..1 along the track and back, with the step applied (steps count from min).
float slider_fraction(float value, float min, float max, SliderScale scale);
float slider_value(float fraction, float min, float max, float step, SliderScale scale);

// A horizontal slider. `on_move` runs while the thumb moves, `on_release` once when it is let go.
class Slider : public Component {
 public:
  explicit Slider(std::string id) : id_(std::move(id)) {}
  Slider&& range(float min, float max) { min_ = min; max_ = max; return std::move(*this); }
  Slider&& step(float s) { step_ = s; return std::move(*this); }
  Slider&& value(float v) { value_ = v; return std::move(*this); }
  // Logarithmic scales need a positive minimum.
  Slider&& scale(SliderScale s) { scale_ = s; return std::move(*this); }
  Slider&& disabled(bool d = true) { disabled_ = d; return std::move(*this); }
  Slider&& on_move(std::function<void(float, Window&, App&)> f) { on_move_ = std::move(f); return std::move(*this); }
  Slider&& on_release(std::function<void(float, Window&, App&)> f) { on_release_ = std::move(f); return std::move(*this); }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_;
  float min_ = 0, max_ = 1, step_ = 0, value_ = 0;
  SliderScale scale_ = SliderScale::Linear;
  bool disabled_ = false;
  std::function<void(float, Window&, App&)> on_move_, on_release_;
};
inline Slider slider(std::string id) { return Slider(std::move(id)); }

// One of a few choices side by side; the handler gets the chosen index. Segment ids are the
// control's id + "-" + index.
class SegmentedChoice : public Component {
 public:
  SegmentedChoice(std::string id, std::vector<std::string> labels, std::size_t selected)
      : id_(std::move(id)), labels_(std::move(labels)), selected_(selected) {}
  SegmentedChoice&& on_select(std::function<void(std::size_t, Window&, App&)> f) { on_select_ = std::move(f); return std::move(*this); }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_;
  std::vector<std::string> labels_;
  std::size_t selected_;
  std::function<void(std::size_t, Window&, App&)> on_select_;
};

// What a scrollbar reads and moves: a scroll handle, or a list's state through the same calls.
struct ScrollSource {
  std::function<float()> offset;       // >= 0: how far the content has moved
  std::function<float()> max_offset;   // >= 0
  std::function<float()> viewport;     // visible length
  std::function<void(float)> set_offset;
  static ScrollSource vertical(const ScrollHandle& handle);
  static ScrollSource horizontal(const ScrollHandle& handle);
  // The framework's virtual lists: rows of one height, or rows measured as they are shown.
  static ScrollSource uniform_list(const UniformListScrollHandle& handle);
  static ScrollSource list(const ListState& state);
};

// How thick a scrollbar is: what a bar across the other one's end keeps clear of.
float scrollbar_thickness(App& app);

// A thin bar with a thumb; dragging the thumb or pressing the track moves the content.
class Scrollbar : public Component {
 public:
  Scrollbar(std::string id, ScrollSource source, bool vertical = true)
      : id_(std::move(id)), source_(std::move(source)), vertical_(vertical) {}

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_;
  ScrollSource source_;
  bool vertical_;
};

// Content that scrolls vertically with a kit scrollbar beside it; the position survives redraws
// when the handle is kept by the caller.
AnyElement scroll_area(std::string id, const ScrollHandle& handle, AnyElement content);

// Colour picker: saturation/lightness field, hue and alpha bars, and the hex form, a field that
// takes a typed colour on Enter or when it loses the focus.
std::string to_hex(Hsla c);  // "#RRGGBB", or "#RRGGBBAA" when not opaque
std::optional<Hsla> from_hex(std::string_view text);

struct ColorChangeEvent {
  Hsla color;
};

class ColorPicker {
 public:
  explicit ColorPicker(Hsla color = {0, 0, 0.5f, 1}) : color_(color) {}
  Hsla color() const { return color_; }
  void set_color(Hsla c, Context<ColorPicker>& cx);
  void set_rgb(Rgba c, Context<ColorPicker>& cx) { set_color(to_hsla(c), cx); }
  AnyElement render(Window& window, Context<ColorPicker>& cx);

  // The hex form's field (made at the first render) and whether its text, last taken, was no
  // colour: that text stays for the user to mend, and the form says what it wants.
  const std::optional<View<InputState>>& hex_input() const { return hex_input_; }
  bool hex_invalid() const { return hex_invalid_; }
  // Takes the field's text, white space around it ignored, as the colour.
  void apply_hex_text(Context<ColorPicker>& cx);

 private:
  Hsla at(Point pos, int which) const;
  // The field shows the colour as it is now.
  void show_hex(Context<ColorPicker>& cx);
  Hsla color_;
  std::optional<View<InputState>> hex_input_;
  std::vector<Subscription> hex_subscriptions_;
  bool hex_invalid_ = false;
  std::shared_ptr<Bounds> field_ = std::make_shared<Bounds>();
  std::shared_ptr<Bounds> hue_ = std::make_shared<Bounds>();
  std::shared_ptr<Bounds> alpha_ = std::make_shared<Bounds>();
  int dragging_ = 0;  // 1 field, 2 hue, 3 alpha
};

}  // namespace ui::kit
