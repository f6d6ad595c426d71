#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// A strip of equal-width tabs, each an optional icon, an optional count and a tooltip, as narrow
// views show their few views side by side. A click hands the tab's key byte to the owning view.
namespace views::ui {

struct CountedTab {
  std::string id;
  std::string tooltip;
  std::optional<ui::AnyElement> content;
  std::uint64_t count = 0;  // 0 shows no number
  ui::Hsla count_color;
};

// What every tab of one strip shares: one key byte per tab, in tab order, and the owner's step that
// takes a key (it reaches the owner through a weak handle and does nothing once it is gone).
struct CountedTabClicks {
  std::vector<std::uint8_t> keys;
  std::function<void(std::uint8_t key, ui::Window&, ui::App&)> choose;
};

struct CountedTabStrip {
  std::size_t selected = 0;  // past the last tab: none is selected
  float tab_height = 24;     // before the zoom
  std::shared_ptr<const CountedTabClicks> clicks;
};

// One tab at `position`: it shares the strip's width with its siblings; selected on
// `control-active` in `fg` with the small shadow, else `fg-subtle` (`fg-muted` on half-strength
// `control-active` under the pointer).
ui::AnyElement render_counted_tab(ui::App& app, const CountedTabStrip& strip, CountedTab tab, std::size_t position);

// The segmented control of a strip: `id`, neither growing nor shrinking, 0.25 rem between the
// tabs, corners of 8 × zoom on `control`, 2 × zoom of padding, holding the tabs in order.
ui::Div render_segmented_tabs(ui::App& app, std::string id, const CountedTabStrip& strip, std::vector<CountedTab> tabs);

// A click on the tab at `position`: its key byte to the owner's step; nothing when the strip holds
// no key for that position.
void click_counted_tab(const CountedTabClicks& clicks, std::size_t position, ui::Window& window, ui::App& app);

}  // namespace views::ui
