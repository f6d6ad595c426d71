#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "ui/kit/component.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

using TooltipBuilder = std::function<AnyView(Window&, App&)>;

// The kit's text tooltip: a title and an optional second, quieter line.
TooltipBuilder text_tooltip(std::string title, std::optional<std::string> meta = {});

// Shows a view beside an element once the pointer has rested on it for the hover delay, until
// the pointer leaves. The builder runs once each time the tooltip opens; a builder that returns
// no view shows nothing. A hoverable tooltip stays open while the pointer is over it (hover
// cards with rows and buttons), with a short grace period to cross the gap.
class Tooltip : public Component {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};
  static constexpr std::chrono::milliseconds kGrace{250};

  Tooltip(std::string id, AnyElement child, TooltipBuilder build)
      : id_(std::move(id)), child_el_(std::move(child)), build_(std::move(build)) {}
  Tooltip&& hoverable(bool h = true) { hoverable_ = h; return std::move(*this); }
  Tooltip&& delay(std::chrono::milliseconds d) { delay_ = d; return std::move(*this); }
  const std::string* element_id() const override { return &id_; }
  // Sized as its child: the child's style until it is built, then its box's.
  const Style* own_style() const override {
    if (child_) return child_.get()->own_style();
    return child_el_ ? child_el_.get()->own_style() : nullptr;
  }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_;
  AnyElement child_el_;
  TooltipBuilder build_;
  bool hoverable_ = false;
  std::chrono::milliseconds delay_ = kDelay;
};

inline Tooltip with_tooltip(std::string id, AnyElement child, TooltipBuilder build) {
  return Tooltip(std::move(id), std::move(child), std::move(build));
}
// The tooltip of `id` is open (for tests and for callers that hide other hints meanwhile).
bool tooltip_open(Window& window, const std::string& id);

}  // namespace ui::kit
