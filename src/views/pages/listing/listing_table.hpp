#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/ui.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/row_motion/row_motion.hpp"

// The geometry every listing table shares: its columns, the cells sized by them, the rows that
// hold the cells, and the small icons of the header titles. The listing page decides what a cell
// holds and what a click does; these only lay out.
namespace views::pages::listing {

// A table column. Widths are pixels at 100 % zoom; a column without a width takes its share of
// the room the fixed columns leave.
struct ListingColumn {
  std::optional<float> width;
  std::optional<float> max_width;
  std::string_view title;
  std::optional<std::string_view> icon;  // shown alone in the header instead of the title
  bool align_end = false;
  bool sortable = false;
  // A column without a width is never squeezed below this (the last action needs room to be read).
  std::optional<float> min_width = std::nullopt;
  // Kept at the table's left while it scrolls sideways, drawn over the cells scrolled under it:
  // the columns that say which row is which, beside the far columns' buttons.
  bool stays_in_sight = false;
  bool operator==(const ListingColumn&) const = default;
};

// The hover group of a row whose cells stay in sight: such a cell stands on the page's colour
// and takes the row's hover colour with the rest of the row.
inline constexpr std::string_view kTableRowGroup = "table-row";

// The least width a table's own title column keeps however narrow the window: a title cut to a
// few letters names nothing, so a narrow table scrolls sideways instead.
inline constexpr float kTitleMinWidth = 220.f;

// The width a table needs to give every column its width or its minimum: narrower than this, it
// scrolls sideways.
float table_min_width(const std::vector<ListingColumn>& columns);


// A cell: its column's width (fixed, or a share of what is left), at least its minimum and at
// most its maximum, its content at the end for an align-end column, clipped at its edges. A fixed
// column's padding away from its content gives way before the content is cut.
ui::AnyElement build_table_cell(ui::App& app, const ListingColumn& column, ui::AnyElement content);
// That padding: 0.75 rem that shrinks to nothing before anything beside it does.
ui::AnyElement build_yielding_padding();

// What a row stands for when it can be opened as a page: it then drags as that page, a middle
// click opens it, and its right-click menu offers "Open in new tab".
struct RowLink {
  records::SavedPage page;
  std::string title;
};

// A row of cells, at least 40 px high at 100 %, a faint line under it, the hover colour under
// the pointer; a click anywhere runs `on_click`. With `whole_columns` the row is 40 px high and
// the cells that do not fit beside the ones before them are not shown at all rather than cut at
// the edge (see `keep_whole_columns`).
ui::AnyElement build_table_row(ui::App& app, std::string id, std::vector<ui::AnyElement> cells,
                               std::function<void(ui::Window&, ui::App&)> on_click, std::optional<RowLink> link,
                               bool whole_columns = false);

// One row of a listing table that can show its row's status change and slide in when it moved:
// its cells (already laid out for their columns), its key, the page it links to, its element id
// and its click.
struct ListRow {
  std::vector<ui::AnyElement> cells;
  std::optional<std::string> key;  // what the row's status change and move are recorded under
  std::optional<RowLink> page;
  std::string element_id;
  std::function<void(ui::Window&, ui::App&)> on_click;
};

// A table row as `build_table_row` makes it, with the status highlight of the row's key before
// the cells when `status` holds a change for it (fading when `live`, steady otherwise), and the
// finished row handed with the key's move in `motion` (or none) to the row slide.
ui::AnyElement build_status_row(ui::App& app, ListRow row,
                                const std::unordered_map<std::string, state::row_motion::StatusFlash>& status,
                                const std::unordered_map<std::string, state::row_motion::RowMove>& motion, bool live);

// Makes a table row of `height` keep its columns whole: the cells are laid out on lines, and the
// ones that do not fit beside those before them go to a second line that is clipped away. Every
// row of a table and its header have the same width and the same column widths, so the same
// trailing columns go from all of them; the flexible columns left take up the room they leave.
ui::Div keep_whole_columns(ui::Div row, ui::Length height);

// A list kind's empty state: its icon, its title and its one line of description, with the
// kind's actions below.
ui::Div render_kind_empty_state(ui::App& app, std::string_view icon, std::string title, std::string_view line,
                                std::vector<ui::AnyElement> actions = {});

}  // namespace views::pages::listing
