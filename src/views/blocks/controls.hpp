#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/tooltip.hpp"
#include "views/blocks/tips.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Controls several views build with: loading placeholders, the labelled rows and column of a
// details block, the program's own mark beside a text, a round icon button, the switcher of
// equal-width tabs, the trigger areas of select menus and property rows, the tile look and a text
// that fills its row.
namespace views::ui {

// A loading bar `width` pixels wide as given (the caller measured it already), 10 × zoom high,
// rounded 2 × zoom, on `control`.
ui::Div render_placeholder_bar(ui::App& app, float width);
// Four of those bars, `widths` zoomed, in order.
std::vector<ui::Div> render_loading_bars(ui::App& app, const std::array<float, 4>& widths);
// The same bar with its width zoomed too, rounded 4 × zoom.
ui::Div render_placeholder_block(ui::App& app, float width);

// What stands in for a reading page's title (an issue's, a document's) while the page loads, or
// after it could not: the title the list it was opened from knows, at the size and weight the
// title will have (`size` and `line_height` zoomed already), else a bar in the title's line. So
// that the page says what is coming, and nothing moves when it comes.
ui::Div render_title_standin(ui::App& app, std::string_view known, float size, float line_height);
// The lines that stand in for a reading page's text while it comes, 14 × zoom apart, each cut at
// the column's edge rather than running under what is beside it.
ui::Div render_text_placeholder(ui::App& app);

// A label cell 52 × zoom wide (12, medium, `fg-subtle`) and then the value, 16 × zoom apart.
ui::Div render_labelled_row(ui::App& app, std::string label, ui::AnyElement value);
// The elements one under the other, 10 × zoom apart.
ui::Div render_gap_column(ui::App& app, std::vector<ui::AnyElement> elements);

// The program's mark, `size` square: its shape in `accent` with its face in `panel` over it;
// then the text, a quarter of the size away.
ui::Div render_brand_mark_label(ui::App& app, float size, std::string text);

// A round 28 × zoom button centring `icon`, `control-active` under the pointer (it stands on rows
// that are themselves on `hover` while pointed at or selected), naming itself in a tooltip. The
// caller adds the click.
TipDiv render_round_icon_button(ui::App& app, std::string id, ui::AnyElement icon, std::string tooltip);

// One tab of a tab switcher; `count_color` paints the count.
struct SwitcherTab {
  std::string id;
  std::string label;
  std::optional<std::uint64_t> count;
  ui::Hsla count_color;
};
using SwitcherSelect = std::function<void(std::size_t, ui::Window&, ui::App&)>;

// One tab, `tab_height` × zoom high, sharing the switcher's width with the others: raised on
// `control-active` when it is the selected one; a click calls `on_select` with its index.
ui::Div render_switcher_tab(ui::App& app, SwitcherTab tab, std::size_t index, std::size_t selected, float tab_height,
                            std::shared_ptr<const SwitcherSelect> on_select);
// The tabs in a `control` trough; `selected` past the end raises none.
ui::Div render_tab_switcher(ui::App& app, std::string id, std::vector<SwitcherTab> tabs, std::size_t selected,
                            float tab_height, SwitcherSelect on_select);

// Where a trigger was last drawn, so that its popup menu opens at it.
using AnchorCell = std::shared_ptr<ui::Bounds>;
// An invisible canvas over the whole of its parent (positioned absolutely at its top left) that
// writes its bounds into `cell` each time it is drawn.
ui::AnyElement make_shared_cell_canvas(AnchorCell cell);

// A select menu's trigger, 28 × zoom high: the leading element when there is one, the label cut
// to one line with "…" in the room left, then the "chevron-down"; `hover` under the pointer.
ui::Div make_select_button(ui::App& app, std::string id, std::optional<ui::AnyElement> leading, ui::AnyElement label);
ui::Div make_select_button(ui::App& app, std::string id, std::optional<ui::AnyElement> leading, std::string label);
// The menu button of a select menu, on `hover` while its menu is `open`, writing its bounds into
// `anchor` each time it is drawn.
ui::Div render_select_trigger(ui::App& app, std::string id, ui::AnyElement leading, std::string label, bool open,
                              AnchorCell anchor);
// The clickable area of a property row (13, `fg-muted`; `fg` on `hover` under the pointer),
// writing its bounds into `anchor`; the caller adds the value and the click.
ui::Div render_property_trigger(ui::App& app, std::string id, AnchorCell anchor);

// The tile look of a small block: `control`, rounded 6, padded 0.5 rem by 0.75 rem.
ui::Div apply_tile_style(ui::App& app, ui::Div container);
// A text on one line filling the room its row leaves, cut with "…".
ui::Div make_filling_text(std::string text);

}  // namespace views::ui
