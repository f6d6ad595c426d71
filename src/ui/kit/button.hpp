/*
 * Declares the kit's clickable controls as components that are set up by chained setters and
 * turned into elements by build. The setters return an rvalue reference to the object they were
 * called on, so a chain on a temporary has to be used or moved into a value within the same full
 * expression. Everything but the id has a default.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/kit/component.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

enum class ButtonVariant : std::uint8_t {
  Default, Primary, Secondary, Danger, Info, Success, Warning, Ghost, Link, Text
};
// Heights are 1.25, 1.5, 2 and 2.5 rem in this order; padding and text size grow along with them.
enum class ButtonSize : std::uint8_t { XSmall, Small, Medium, Large };

// button_look fills this by position, so the order of the fields must match its initialisers.
struct ButtonLook {
  Hsla bg, hover_bg, active_bg, fg, border;
};
ButtonLook button_look(const Theme& theme, ButtonVariant variant);

class Button : public Component {
 public:
  // The id becomes the element's id and the stem of the tooltip's id.
  explicit Button(std::string id) : id_(std::move(id)) {}
  Button&& label(std::string s) { label_ = std::move(s); return std::move(*this); }
  // An icon asset (SVG) before the label.
  Button&& icon(std::string asset_path) { icon_ = std::move(asset_path); return std::move(*this); }
  Button&& variant(ButtonVariant v) { variant_ = v; return std::move(*this); }
  Button&& primary() { return variant(ButtonVariant::Primary); }
  Button&& danger() { return variant(ButtonVariant::Danger); }
  Button&& ghost() { return variant(ButtonVariant::Ghost); }
  Button&& size(ButtonSize s) { size_ = s; return std::move(*this); }
  Button&& disabled(bool d = true) { disabled_ = d; return std::move(*this); }
  // Busy: a spinner before the label and no clicks.
  Button&& loading(bool l = true) { loading_ = l; return std::move(*this); }
  Button&& tooltip(std::string text) { tooltip_ = std::move(text); return std::move(*this); }
  // A second call replaces the first handler; a disabled or loading button keeps it but does not
  // attach it.
  Button&& on_click(Handler<ClickEvent> f) { on_click_ = std::move(f); return std::move(*this); }
  Button&& full_width() { full_width_ = true; return std::move(*this); }
  // The pointer over a clickable button (a pointing hand unless told otherwise).
  Button&& cursor(Cursor c) { cursor_ = c; return std::move(*this); }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_, label_;
  // Being unset, not being empty, is what means no icon or no tooltip.
  std::optional<std::string> icon_, tooltip_;
  ButtonVariant variant_ = ButtonVariant::Default;
  ButtonSize size_ = ButtonSize::Medium;
  bool disabled_ = false, loading_ = false, full_width_ = false;
  Cursor cursor_ = Cursor::PointingHand;
  Handler<ClickEvent> on_click_;
};

// Returns by value: the chain's temporary is moved into the result before it dies, so nothing
// dangles.
inline Button button(std::string id, std::string label = {}) { return Button(std::move(id)).label(std::move(label)); }

// A spinning arc, for busy states.
AnyElement spinner(float size, Hsla color);

// An on/off switch; the handler gets the new state.
class Switch : public Component {
 public:
  explicit Switch(std::string id) : id_(std::move(id)) {}
  Switch&& checked(bool on) { on_ = on; return std::move(*this); }
  Switch&& disabled(bool d = true) { disabled_ = d; return std::move(*this); }
  Switch&& label(std::string s) { label_ = std::move(s); return std::move(*this); }
  // Called with the negated checked value; an empty function is allowed and makes clicks do
  // nothing.
  Switch&& on_toggle(std::function<void(bool, Window&, App&)> f) { on_toggle_ = std::move(f); return std::move(*this); }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_, label_;
  // The state as the caller gave it; a click leaves it as it is.
  bool on_ = false, disabled_ = false;
  std::function<void(bool, Window&, App&)> on_toggle_;
};
inline Switch switch_control(std::string id) { return Switch(std::move(id)); }

// Works like Switch: the handler gets the new state, and the owner stores it and passes it to
// checked when it builds the box again.
class Checkbox : public Component {
 public:
  explicit Checkbox(std::string id) : id_(std::move(id)) {}
  Checkbox&& checked(bool on) { on_ = on; return std::move(*this); }
  Checkbox&& disabled(bool d = true) { disabled_ = d; return std::move(*this); }
  Checkbox&& label(std::string s) { label_ = std::move(s); return std::move(*this); }
  Checkbox&& on_change(std::function<void(bool, Window&, App&)> f) { on_change_ = std::move(f); return std::move(*this); }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_, label_;
  bool on_ = false, disabled_ = false;
  std::function<void(bool, Window&, App&)> on_change_;
};
inline Checkbox checkbox(std::string id) { return Checkbox(std::move(id)); }

// Draws a check mark inside `b`.
void paint_check_mark(Bounds b, Hsla color, Window& window);

}  // namespace ui::kit
