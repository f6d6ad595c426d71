/*
 * Lays out listing tables: column widths, the cells cut to them, and the rows that hold the cells.
 * A caller sizes each cell with `build_table_cell` from its column, then hands the cells in column
 * order to `build_table_row` or `build_status_row`. Both start from `table_row_box`, add cells and
 * click in `finish_table_row`, and wrap the result in a page link when there is one. Nothing here
 * keeps state between calls; elements and strings are moved along, so the order of the steps
 * matters.
 */
#include "views/pages/listing/listing_table.hpp"
#include "views/pages/listing/listing_page.hpp"

#include <array>
#include <utility>

#include "views/blocks/buttons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/common/row_slide.hpp"

namespace views::pages::listing {

namespace {

using ui::hsla;
using ui::Look;

}  // namespace

// The workspace column shifts those after it: Repository is at index 2 without it and 3 with it,
// so a column index means something only together with the same flag.
std::vector<ListingColumn> ListingPage::table_columns(bool with_workspace) {
  std::vector<ListingColumn> columns;
  columns.reserve(7);
  columns.push_back({96.f, std::nullopt, "Status", std::nullopt, false, true});
  // The one column without a width: it takes the room the others leave, but not less than
  // `kTitleMinWidth`.
  columns.push_back({std::nullopt, std::nullopt, "Title", std::nullopt, false, true, kTitleMinWidth});
  if (with_workspace) columns.push_back({140.f, std::nullopt, "Workspace", std::nullopt, false, true});
  columns.push_back({170.f, std::nullopt, "Repository", std::nullopt, false, true});
  columns.push_back({200.f, std::nullopt, "Branch", std::nullopt, false, true});
  columns.push_back({140.f, std::nullopt, "Author", std::nullopt, false, true});
  // The two flags are `align_end` and `sortable`; this is the only column here aligned to the end.
  columns.push_back({80.f, std::nullopt, "Updated", std::nullopt, true, true});
  return columns;
}

float table_min_width(const std::vector<ListingColumn>& columns) {
  float width = 0;
  // A fixed width counts before a minimum, and a column with neither adds 0. The columns of
  // `table_columns` come to 906, or 1046 with the workspace. The sum is in pixels before zoom.
  for (const auto& column : columns) width += column.width.value_or(column.min_width.value_or(0.f));
  return width;
}

ui::Div render_kind_empty_state(ui::App& app, std::string_view icon, std::string title, std::string_view line,
                                std::vector<ui::AnyElement> actions) {
  ::ui::ElementList description;
  description.push_back(views::ui::render_description_line(line));
  return views::ui::render_empty_state_with_elements(app, icon, std::move(title), std::move(description), std::move(actions));
}

// Call this before the cells are added, since the strut has to be the first child to set the
// height of the first line. Its zero width takes no room from the cells, and the clipping hides
// the lines below.
ui::Div keep_whole_columns(ui::Div row, ui::Length height) {
  // The first line is the row's full height (the strut), so the cells on it are centred in the
  // row as without wrapping, and the second line starts below what the row shows.
  return std::move(row)
      .h(height)
      .flex_wrap()
      .content_start()
      .overflow_hidden()
      .child(ui::div().flex_none().w(ui::px(0)).h(height));
}

std::optional<std::string_view> ListingPage::column_icon(std::string_view title) {
  // Titles match exactly, case included. The array's size is spelled out, so a new pair needs a
  // higher count; a count too high would leave empty pairs that match an empty title.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kIcons = {{
      {"Name", "text"},
      {"Title", "text"},
      {"Kind", "container"},
      {"Space", "space"},
      {"Steps", "check"},
      {"Ports", "open"},
      {"Status", "pull-request"},
      {"Branch", "branch"},
      {"Author", "user"},
      {"Folder", "folder"},
      {"Uptime", "clock"},
      {"Updated", "clock"},
      {"Created", "clock"},
      {"Workspace", "general"},
      {"Repository", "repo"},
      {"Started by", "bot"},
      {"Last action", "terminal"},
  }};
  for (const auto& [t, icon] : kIcons)
    if (t == title) return icon;
  return std::nullopt;
}

std::string_view ListingPage::process_kind_icon(std::string_view kind) {
  if (kind == "servers") return "terminal";
  if (kind == "builds") return "build";
  if (kind == "other") return "host";
  // Every other kind, an empty one included, gets the container icon.
  return "container";
}

ui::AnyElement build_yielding_padding() {
  // Flexbox shares out missing room by shrink factor times basis: against a padding of the same
  // basis and factor 1, this one gives up 1000 parts of every 1001. The zero minimum lets it
  // vanish entirely.
  return ui::div().flex_basis(ui::rems(0.75f)).flex_shrink(1000.f).min_w(ui::px(0));
}

ui::AnyElement build_table_cell(ui::App& app, const ListingColumn& column, ui::AnyElement content) {
  const Look look(app);
  // The zero minimum lets a cell become narrower than its content, which is then clipped instead
  // of widening the row.
  auto cell = ui::div().flex_row().items_center().min_w(ui::px(0)).overflow_hidden();
  if (column.width) {
    // A narrow fixed column ("Dec 16, 2025" in 80 px) keeps its padding on the side its content
    // is aligned to, so the content lines up with the header, and lets the other side's padding
    // give way before the content is cut: with 0.75 rem on both sides a dated time loses its
    // year (ListingPageTest.NarrowTablesKeepTheirTitlesWholeAndTheirNameColumnReadable).
    cell = std::move(cell).w(look.px(*column.width)).flex_none();
    // What stands at the end (a time, a count, a size) is short and never cut: once the padding
    // before it is gone, the padding after it gives way too.
    if (column.align_end)
      cell = std::move(cell)
                 .justify_end()
                 .child(build_yielding_padding())
                 .child(ui::div().flex_none().flex_row().items_center().child(std::move(content)))
                 .child(ui::div().flex_basis(ui::rems(0.75f)).flex_shrink(1.f).min_w(ui::px(0)));
    else
      cell = std::move(cell).pl(ui::rems(0.75f)).child(std::move(content)).child(build_yielding_padding());
  } else {
    // A flexible cell keeps its padding on both sides, unlike a fixed one, and shares the leftover
    // room.
    cell = std::move(cell).flex_1().px(ui::rems(0.75f));
    if (column.align_end) cell = std::move(cell).justify_end();
    cell = std::move(cell).child(std::move(content));
  }
  // Set after the zero minimum above, so that the column's own minimum is the one that holds.
  if (column.min_width) cell = std::move(cell).min_w(look.px(*column.min_width));
  if (column.max_width) cell = std::move(cell).max_w(look.px(*column.max_width));
  // The cell needs a background of its own to cover what scrolls beneath it. That also covers the
  // row's hover colour, so the cell takes the colour itself, through an enclosing element in the
  // `kTableRowGroup` group.
  if (column.stays_in_sight)
    cell = std::move(cell)
               .stays_in_sight_x()
               .bg(hsla(look.c().app()))
               .group_hover(std::string(kTableRowGroup), ui::HoverStyle().bg(hsla(look.c().hover())));
  return cell;
}

namespace {

// The box every listing row shares: at least 40 high, a faint line under it, the hover colour.
ui::Div table_row_box(const Look& look, const std::string& id) {
  // A minimum height, not a fixed one, so taller content can grow the row unless
  // `keep_whole_columns` then fixes it.
  return ui::div()
      .id(id)
      .flex_row()
      .items_center()
      .flex_none()
      .w_full()
      .min_h(look.px(40))
      .border_b()
      .border_color(hsla(look.c().line()).scale_alpha(0.6f))
      .cursor_pointer()
      .hover(ui::HoverStyle{}.bg(hsla(look.c().hover())));
}

ui::Div finish_table_row(ui::Div row, std::vector<ui::AnyElement> cells, std::function<void(ui::Window&, ui::App&)> on_click) {
  for (auto& cell : cells) row = std::move(row).child(std::move(cell));
  // An empty `on_click` gets no handler, as calling an empty `std::function` throws.
  if (on_click)
    row = std::move(row).on_click(
        [on_click = std::move(on_click)](const ui::ClickEvent&, ui::Window& window, ui::App& a) { on_click(window, a); });
  return row;
}

}  // namespace

ui::AnyElement build_table_row(ui::App& app, std::string id, std::vector<ui::AnyElement> cells,
                               std::function<void(ui::Window&, ui::App&)> on_click, std::optional<RowLink> link,
                               bool whole_columns) {
  const Look look(app);
  // The id is only lent here, because the page link below still needs it.
  auto row = table_row_box(look, id);
  // Comes before the cells go in, so that the strut stands ahead of them.
  if (whole_columns) row = keep_whole_columns(std::move(row), look.px(40));
  row = finish_table_row(std::move(row), std::move(cells), std::move(on_click));
  if (!link) return row;
  return page_link::make_page_link(std::move(id), std::move(row), std::move(link->page), std::move(link->title));
}

ui::AnyElement build_status_row(ui::App& app, ListRow row,
                                const std::unordered_map<std::string, state::row_motion::StatusFlash>& status,
                                const std::unordered_map<std::string, state::row_motion::RowMove>& motion, bool live) {
  const Look look(app);
  auto box = table_row_box(look, row.element_id);
  // The highlight goes in before `finish_table_row` adds the cells. A row without a key shows
  // neither highlight nor move.
  if (row.key)
    if (const auto change = status.find(*row.key); change != status.end())
      box = std::move(box).relative().child(ui::render_flash_overlay(
          app, "list-flash-" + *row.key,
          ui::Flash{change->second.generation, state::row_motion::flash_color_kind(change->second.kind)}, !live));
  // Takes only the cells and the click out of `row`; its key, page and element id are still used
  // below.
  box = finish_table_row(std::move(box), std::move(row.cells), std::move(row.on_click));
  // Points into `motion` and stays null when the key has no move; the slide is applied either way.
  const state::row_motion::RowMove* move = nullptr;
  if (row.key)
    if (const auto it = motion.find(*row.key); it != motion.end()) move = &it->second;
  // A row without a key slides under its element id, which is copied here and moved only into the
  // link below.
  auto slid = ui::apply_row_slide(app, row.key.value_or(row.element_id), std::move(box), move);
  if (!row.page) return slid;
  // The link goes around the slid row, so it is made last.
  return page_link::make_page_link(std::move(row.element_id), std::move(slid), std::move(row.page->page),
                                   std::move(row.page->title));
}

}  // namespace views::pages::listing
