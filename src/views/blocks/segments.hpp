#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The segmented control: a small row of mutually exclusive choices (sort orders, layouts, the
// tabs of a page), each an icon, a label, a count, a "more" button and a menu.
namespace views::ui {

// Opens a segment's menu at a window point; the press of the click that asked (none from the
// keyboard) lets the menu's opener tell the press that has just closed it.
using SegmentMenu = std::function<void(ui::Point, std::optional<ui::Point>, ui::Window&, ui::App&)>;
using SegmentSelect = std::function<void(std::size_t, ui::Window&, ui::App&)>;

struct SegmentItem {
  std::optional<std::uint64_t> count;
  std::string label;
  std::optional<std::string_view> icon;
  // Opens the segment's own menu at a window point; none: no menu.
  std::shared_ptr<const SegmentMenu> menu;
  // The selected segment shows a "more" button that opens its menu.
  bool show_more = false;
};

struct SegmentContext {
  std::string id_prefix;
  std::size_t selected = 0;  // past the end: none
  bool fill = false;
  std::shared_ptr<const SegmentSelect> on_select;
};

// "<prefix>-" and the label in lower case with its spaces as "-" ("agents-sort-by-state").
std::string segment_element_id(std::string_view prefix, std::string_view label);

// The click of a segment's "more" button: it goes no further, and the menu opens 8 × zoom below
// the pointer (below the button's bottom edge for a keyboard click, which carries that corner).
void on_more_menu_click(const std::shared_ptr<const SegmentMenu>& menu, float zoom, const ui::ClickEvent& event,
                        ui::Window& window, ui::App& app);

// A click a row hands on, whole, to the callback it stored; `stop_first` keeps it from the rows
// under it first (a button drawn on a row that has a click of its own).
using StoredClick = std::function<void(const ui::ClickEvent&, ui::Window&, ui::App&)>;
void forward_click(const StoredClick& stored, const ui::ClickEvent& event, ui::Window& window, ui::App& app,
                   bool stop_first = false);

// One segment: 24 × zoom high, selected on `control` in `fg` with a small shadow, else in
// `fg-subtle` (`fg-muted` under the pointer). A click on an unselected segment calls `on_select`
// with its index; a right press opens its menu.
ui::AnyElement render_segment(ui::App& app, const SegmentContext& context, std::size_t index, SegmentItem item);

// The bordered row around the segments, full width when `fill`.
ui::Div render_segmented_control(ui::App& app, std::string id_prefix, std::vector<SegmentItem> items,
                                 std::size_t selected, bool fill, SegmentSelect on_select);

}  // namespace views::ui
