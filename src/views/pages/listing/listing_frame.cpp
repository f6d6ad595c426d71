// The listing page's frame around its lists: the header cells with their sort, the breadcrumbs,
// the filter bar and the search bar.
#include <algorithm>
#include <unordered_set>

#include "core/unicode_case.hpp"
#include "core/text.hpp"
#include "views/common/app/open_request.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/document_tree/document_tree.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/running_links/log_links.hpp"
#include "views/blocks/filter_bar.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/common/texts.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/labels.hpp"
#include "views/pages/listing/listing_table.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/pr_cards.hpp"
#include "views/dialogs.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/agent_cells.hpp"
#include "views/blocks/group_header.hpp"
#include "state/page_prefs.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/process_kinds.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/rich_text/format_runs.hpp"
#include "views/pages/listing/listing_kinds.hpp"
#include "views/common/page_header.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

namespace {

// How wide `title` is drawn in a header: 12 × zoom, weight 500, in the kit's face, as one plain
// formatted span on that font.
float header_title_width(ui::App& app, std::string_view title, float size, ui::Hsla color) {
  // The title is laid out for real just to read its width. `size` arrives already zoomed, so the
  // result can be compared directly with a zoomed column width. The single span must cover the
  // whole text in bytes, which is why its length is the string's size.
  ui::TextLayoutRequest request;
  request.text = std::string(title);
  const ui::Font base{ui::kit::theme(app).font_family, ui::FontWeight{500}, ui::FontStyle::Normal};
  rich_text::make_format_runs({rich_text::FormatSpan{.color = color, .len = request.text.size()}}, base,
                              Look(app).z, request.runs);
  request.font_size = size;
  request.line_height = size * 1.25f;
  return app.text_system().layout(request)->width;
}

}  // namespace

// Builds one header cell in one of two layouts: a column without a width grows and shrinks with
// the table, one with a width keeps it and squeezes its own content. `position` serves as the
// element id, as the column compared with the sort, and as what a click reports, so it must be the
// column's index in the list being drawn. The page is held weakly, so a click handler does not
// keep it alive.
ui::AnyElement render_header_cell(ui::App& app, const ListingColumn& column, std::size_t position,
                                  const order::listing::ListSort& sort, ui::WeakView<ListingPage> page) {
  const Look look(app);
  const auto& c = look.c();
  // A direction of None means unsorted, whatever `sort.column` holds; without this test the column
  // it names would be highlighted.
  const bool active = sort.direction != SortDirection::None && sort.column == position;
  const ui::Hsla color = hsla(active ? c.fg() : c.fg_subtle());
  // A column with its own icon shows that icon in place of its title, so the small icon that goes
  // beside a title is looked up just for the others.
  const std::optional<std::string_view> title_icon = column.icon ? std::nullopt : ListingPage::column_icon(column.title);
  // A lambda, so the icon is built just for a cell that needs it. It is called under `active`
  // alone, where the direction is not None, so the second icon stands for descending.
  auto arrow = [&] {
    return ui::make_icon(sort.direction == SortDirection::Ascending ? "arrow-up" : "arrow-down", look.zoomed(12),
                             hsla(c.fg()));
  };
  auto cell = ui::div()
                  .id("list-head-" + std::to_string(position))
                  .flex_row()
                  .items_center()
                  .h_full()
                  .min_w(ui::px(0));
  if (!column.width) {
    // A column that takes the rest pads both sides; its title gives way when it must.
    cell = std::move(cell).px(ui::rems(0.75f)).flex_grow().flex_shrink().flex_basis(ui::px(0));
    if (column.icon) {
      cell = std::move(cell).child(ui::make_icon(*column.icon, look.zoomed(14), color));
      if (active) cell = std::move(cell).child(ui::div().flex_none().ml(look.px(6)).flex_row().items_center().child(arrow()));
    } else {
      // The icon and title sit in a box that may shrink to nothing, while the arrow added after it
      // is flex_none: in a tight column the title is cut and the arrow stays whole.
      auto inner = ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)).flex_shrink();
      if (title_icon) inner = std::move(inner).child(ui::make_icon(*title_icon, look.zoomed(12), color));
      cell = std::move(cell).child(std::move(inner).child(
          ui::build_sized_text(column.title, look.zoomed(12), color).min_w(ui::px(0)).font_weight(500)));
      if (active) cell = std::move(cell).child(ui::div().flex_none().ml(look.px(6)).flex_row().items_center().child(arrow()));
    }
    if (column.align_end) cell = std::move(cell).justify_end();
  } else {
    // A narrow fixed column ("Updated" is 80 and sorted holds the clock, the title and the arrow)
    // gives up room in this order: the padding away from its content, the padding beside it, the
    // gaps between icon, title and arrow; the title is cut only when the icons and the title alone
    // are wider than the column.
    const auto spacer = [](auto basis, float yield) {
      // `yield` is the flex shrink factor. Flexbox shares a shortage by factor times basis, so for
      // the same basis a spacer with 10 gives up ten times as much as one with 1. That is how the
      // padding goes before the gaps. The basis is `auto` because callers pass both rems and
      // pixels.
      return ui::div().flex_basis(basis).flex_shrink(yield).min_w(ui::px(0));
    };
    std::vector<ui::AnyElement> content;
    if (column.icon) {
      content.push_back(ui::make_icon(*column.icon, look.zoomed(14), color));
      if (active) content.push_back(ui::div().flex_none().ml(look.px(6)).flex_row().items_center().child(arrow()));
    } else {
      // The least width counts what cannot shrink away: the title and up to two 12-wide icons,
      // without gaps or padding. At zoom 1, a sorted 80-wide column with a title icon has 80 - 24
      // = 56 left for its title.
      float least = header_title_width(app, column.title, look.zoomed(12), color);
      if (title_icon) least += look.zoomed(12);
      if (active) least += look.zoomed(12);
      auto title = ui::build_sized_text(column.title, look.zoomed(12), color).min_w(ui::px(0)).font_weight(500);
      // With factor 0 the title refuses to shrink and the spacers take the whole shortage. In the
      // 80-wide case above, a title of 50 gives 74 and stays whole, while one of 60 gives 84, more
      // than the column, and may be cut.
      title = std::move(title).flex_shrink(least > look.zoomed(*column.width) ? 1.f : 0.f);
      if (title_icon) {
        content.push_back(ui::div().flex_none().flex_row().items_center().child(
            ui::make_icon(*title_icon, look.zoomed(12), color)));
        content.push_back(spacer(look.px(6), 1.f));
      }
      content.push_back(std::move(title));
      if (active) {
        content.push_back(spacer(look.px(6), 1.f));
        content.push_back(ui::div().flex_none().flex_row().items_center().child(arrow()));
      }
    }
    // Rows pad their cells 0.75 rem on both sides: the header keeps the padding on the side its
    // content is aligned to, so the title lines up with the cells below.
    if (column.align_end) {
      // The two branches mirror each other: the yielding padding goes on the side away from the
      // content, the 0.75 rem spacer on the side the content is aligned to. The parts are moved
      // into the cell, so `content` must not be used after either loop.
      cell = std::move(cell).justify_end().child(build_yielding_padding());
      for (auto& part : content) cell = std::move(cell).child(std::move(part));
      cell = std::move(cell).child(spacer(ui::rems(0.75f), 10.f));
    } else {
      cell = std::move(cell).child(spacer(ui::rems(0.75f), 10.f));
      for (auto& part : content) cell = std::move(cell).child(std::move(part));
      cell = std::move(cell).child(build_yielding_padding());
    }
    // flex_none keeps the outer width fixed, so a shortage in the table is not passed on to this
    // cell; it is settled among the spacers inside.
    cell = std::move(cell).w(look.px(*column.width)).flex_none();
  }
  if (column.min_width) cell = std::move(cell).min_w(look.px(*column.min_width));
  if (column.max_width) cell = std::move(cell).max_w(look.px(*column.max_width));
  // A column that stays put while the table scrolls sideways needs a background of its own, or the
  // cells passing beneath it would show through.
  if (column.stays_in_sight) cell = std::move(cell).stays_in_sight_x().bg(hsla(c.app()));
  // Set after the page colour above, so a column that is both kept in sight and sorted ends with
  // the highlight.
  if (active) cell = std::move(cell).bg(hsla(c.hover()));
  if (column.sortable) {
    // `page` and `position` are captured by value because the handler runs long after this call
    // has returned. If the page is gone by then, the update's failure is ignored and the click
    // does nothing.
    cell = std::move(cell).cursor_pointer().on_click([page, position](const ui::ClickEvent&, ui::Window&, ui::App& a) {
      (void)page.update(a, [&](ListingPage& p, Cx& pcx) { p.on_column_header_click(position, pcx); });
    });
    // The sorted cell already wears the hover colour, so a hover style would add nothing there.
    if (!active) cell = std::move(cell).hover(ui::HoverStyle().bg(hsla(c.hover())));
  }
  return ui::AnyElement(std::move(cell));
}

// Draws the header row from the column list. The index handed to each cell is its place in
// `columns`, so `sort.column` has to count in this same list: reordering or leaving out columns
// without adjusting the sort moves the highlight to another title.
ui::AnyElement ListingPage::render_table_header(const order::listing::ListSort& sort, const std::vector<ListingColumn>& columns,
                                                Cx& cx, bool whole_columns) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto row = ui::div()
                 .id("list-head")
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .h(look.px(36))
                 .border_b(1)
                 .border_color(hsla(c.line()).scale_alpha(0.6f));
  // The height passed here repeats the row's own 36; change both together.
  if (whole_columns) row = keep_whole_columns(std::move(row), look.px(36));
  views::ui::extend_children_from_items(row.child_elements(), columns, [&](const ListingColumn& column, std::size_t i) {
    return render_header_cell(cx.app(), column, i, sort, cx.weak_view());
  });
  return row;
}

// Builds one of two trails: Home and the list's title for a plain listing, or workspace, Documents
// and the chain of folders when a folder is shown. A click on a crumb does not navigate by itself;
// it emits an Open event from the page, and whoever listens to the page acts on it.
std::vector<ui::BreadcrumbItem> ListingPage::build_breadcrumbs(Cx& cx) const {
  const auto open = [weak = cx.weak_view()](ui::Window&, ui::App& app, const PageLocation& target) {
    (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{views::app::clone_open_request(target)}}); });
  };
  const auto crumb = [&](std::string label, PageLocation target) {
    return views::ui::make_breadcrumb(std::move(label), std::move(target), open);
  };
  std::vector<ui::BreadcrumbItem> crumbs;
  if (!folder_id_) {
    crumbs.push_back(crumb("Home", page_location::Home{}));
    crumbs.push_back(crumb(list_title(kind_, pull_groups()), page_location::List{kind_}));
    return crumbs;
  }
  // The folders' titles by id; the folder shown and its parents are named by them.
  std::unordered_map<std::string_view, std::string_view> titles;
  const records::DocumentEntry* folder = nullptr;
  // One pass collects the folder titles and finds the folder shown. The map holds views into
  // `host_.documents`, so it is valid just as long as that list is left alone, which holds within
  // this call. For a repeated id the first entry wins, both in the map and for `folder`.
  for (const auto& d : host_.documents) {
    if (d.kind == records::DocumentKind::Folder) titles.emplace(d.id, d.title);
    if (!folder && d.id == *folder_id_) folder = &d;
  }
  // The workspace crumb needs the folder, the loaded names and a name for this workspace. If one
  // is missing the trail simply starts at "Documents".
  if (folder && host_.workspace_names)
    if (const auto ws = host_.workspace_names->find(folder->workspace_id); ws != host_.workspace_names->end())
      crumbs.push_back(crumb(ws->second, page_location::Home{}));
  crumbs.push_back(crumb("Documents", page_location::List{ListingKind::documents}));
  // Its parents, the root first (a parent that is not listed ends the walk), then the folder: one
  // the host has not listed yet is just "Folder".
  std::vector<std::pair<std::string, std::string>> chain;
  // An unlisted folder has no known parents, so the chain is then the folder alone. For a folder C
  // in B in A the chain becomes A, B, C, and the trail ends in "Documents", A, B, C.
  if (folder)
    for (auto& ancestor : records::DocumentEntry::collect_ancestors(host_.documents, *folder_id_))
      chain.emplace_back(std::move(ancestor.id), "Folder");
  chain.emplace_back(*folder_id_, "Folder");
  for (auto& entry : attach_folder_titles(std::move(chain), titles)) {
    // Three cases: no title found keeps the fallback label "Folder", a title that is found but
    // empty reads "Untitled", and otherwise the title itself is used. Keeping the title optional
    // is what tells the first two apart.
    std::string label = !entry.title ? std::move(entry.label) : entry.title->empty() ? std::string("Untitled") : std::move(*entry.title);
    crumbs.push_back(crumb(std::move(label), page_location::Folder{std::move(entry.key)}));
  }
  return crumbs;
}

// Pairs each entry with its title, keeping order and count; an entry without a title stays in the
// result with an empty optional.
std::vector<ListingPage::FolderEntry> ListingPage::attach_folder_titles(
    std::vector<std::pair<std::string, std::string>> entries,
    const std::unordered_map<std::string_view, std::string_view>& titles) {
  std::vector<FolderEntry> out;
  out.reserve(entries.size());
  for (auto& [key, label] : entries) {
    std::optional<std::string> title;
    // The title is copied out of the view, so the result does not depend on the documents list.
    // The lookup has to come before the next line, which moves the key away.
    if (const auto found = titles.find(key); found != titles.end()) title = std::string(found->second);
    out.push_back({std::move(key), std::move(label), std::move(title)});
  }
  return out;
}

// Gives a section's list its full height up front, so the section does not scroll by itself but
// takes its place in the page's scrolling. 40 rows of 36 make 1440; no rows make a height of 0.
// Each row must really be `row_height` tall, in pixels with the zoom already applied, since the
// value goes into ui::px unscaled.
ui::AnyElement ListingPage::render_section_rows(std::string id, std::size_t count, float row_height,
                                                ui::UniformList::RenderFn render) {
  return ui::AnyElement(ui::uniform_list(std::move(id), count, std::move(render))
                            .in_flow()
                            .flex_none()
                            .h(ui::px(row_height * static_cast<float>(count))));
}

namespace {
// A long listing shows where in it one is and can be dragged to any point: the bar sits over the
// body's right edge, where a table wider than the page scrolling sideways does not carry it off.
ui::AnyElement with_scrollbar(std::string bar_id, ui::kit::ScrollSource source, ui::AnyElement body) {
  // Positioned absolutely against the relative box below, the bar takes no width from the body,
  // and being the later child it lies over it.
  auto bar = ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).flex_row().child(
      ui::kit::Scrollbar(std::move(bar_id), std::move(source)));
  return ui::AnyElement(
      ui::div().relative().flex_1().min_h(ui::px(0)).flex_col().child(std::move(body)).child(std::move(bar)));
}
}  // namespace

// Splits the two directions of scrolling between two handles: `scroll` belongs to the row list,
// `sideways` to the box around header and rows. The header therefore moves sideways together with
// the rows but stays in place while they scroll up and down. `min_width` is what makes the box
// overflow, and so scroll sideways, in a narrow window.
ui::AnyElement ListingPage::render_scrolling_table(std::string id, ui::Length min_width, ui::AnyElement header,
                                                   ui::AnyElement rows, const ui::UniformListScrollHandle& scroll,
                                                   const ui::ScrollHandle& sideways) {
  // Both bar ids are derived from `id` here, before `id` is moved into the scrolling box further
  // down.
  std::string bar_id = id + "-scrollbar";
  auto sideways_bar = ui::div().flex_none().flex_col().child(
      ui::kit::Scrollbar(id + "-hscrollbar", ui::kit::ScrollSource::horizontal(sideways), false));
  return with_scrollbar(std::move(bar_id), ui::kit::ScrollSource::uniform_list(scroll),
                        ui::AnyElement(ui::div()
                                           .flex_1()
                                           .min_h(ui::px(0))
                                           .flex_col()
                                           .child(ui::div()
                                                      .id(std::move(id))
                                                      .flex_1()
                                                      .min_h(ui::px(0))
                                                      .flex_col()
                                                      .overflow_x_scroll()
                                                      .track_scroll(sideways)
                                                      .child(ui::div()
                                                                 .flex_1()
                                                                 .min_h(ui::px(0))
                                                                 .flex_col()
                                                                 .w_full()
                                                                 .min_w(min_width)
                                                                 .child(std::move(header))
                                                                 .child(std::move(rows))))
                                           .child(std::move(sideways_bar))));
}

// Unlike render_scrolling_table, one box scrolls in both directions, so a single handle feeds both
// bars and whatever is in `table`, header included, moves with it.
ui::AnyElement ListingPage::render_scroll_body(const ui::ScrollHandle& scroll, ui::AnyElement table) {
  // These tables keep their columns' widths: in a narrow window the last columns (a process row's
  // stop and restart buttons among them) lie past the edge, and the bar under the table says so.
  // The rows take the height they need and no more, so the bar sits right under a short table's
  // last row, and at the body's foot once the rows fill it.
  auto sideways = ui::div().id("listing-scroll-hbar").flex_none().flex_col().child(
      ui::kit::Scrollbar("listing-scroll-hscrollbar", ui::kit::ScrollSource::horizontal(scroll), false));
  return with_scrollbar("listing-scroll-scrollbar", ui::kit::ScrollSource::vertical(scroll),
                        ui::AnyElement(ui::div()
                                           .flex_1()
                                           .min_h(ui::px(0))
                                           .flex_col()
                                           .child(ui::div()
                                                      .id("listing-scroll")
                                                      .flex_shrink()
                                                      .min_h(ui::px(0))
                                                      .overflow_scroll()
                                                      .track_scroll(scroll)
                                                      .flex_col()
                                                      .child(std::move(table)))
                                           .child(std::move(sideways))));
}

// Stacks the page header, the optional filter bar and the body. Without a filter bar nothing is
// put in its place, so the body follows the header directly.
ui::AnyElement ListingPage::render_page_frame(ui::AnyElement actions, std::optional<ui::AnyElement> filter_bar,
                                              ui::AnyElement body, Cx& cx) {
  const Look look(cx.app());
  auto crumbs = build_breadcrumbs(cx);
  auto root = ui::div().id("listing-page").size_full().flex_col().min_h(ui::px(0)).bg(hsla(look.c().app()));
  root = std::move(root).child(ui::render_page_header(cx.app(), std::move(crumbs), {}, std::move(actions)));
  if (filter_bar) root = std::move(root).child(std::move(*filter_bar));
  // A minimum height of zero lets the body become shorter than its content, so the overflow is
  // scrolled inside the body instead of stretching the page.
  return std::move(root).child(ui::div().flex_1().min_h(ui::px(0)).flex_col().child(std::move(body)));
}

// Builds the controls for the current kind and a chip for each filter in force, from the page's
// state at this moment. Nothing is changed while drawing: handlers reach the page later through a
// weak view. Chip keys must match the words that clear_chip_filter tests for, or removing a chip
// would have no effect there; a new filter needs its control, its chip and its branch in that
// function.
ui::AnyElement ListingPage::render_filter_bar(Cx& cx) {
  std::vector<ui::AnyElement> controls;
  if (search_input_)
    controls.push_back(ui::div()
                           .id("listing-search")
                           .flex_none()
                           .child(ui::render_search_field_240(cx.app(), *search_input_)));
  // The selects share the page's single `filter_menu_`, which is why the open menu is drawn once,
  // after the controls of whichever kind is shown.
  const auto filter_menu = filter_menu_in<ListingPage, &ListingPage::filter_menu_>(cx.weak_view());
  // A setter runs inside an update of the page and then the change steps.
  auto setter = [weak = cx.weak_view()](std::function<void(state::ListingFilters&, std::optional<std::string>)> set) {
    // `set` is copied into the handler because it runs after this function has returned. An absent
    // value reaches the setter as it is and unsets the filter.
    return [weak, set](std::optional<std::string> value, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) { p.apply_filter_choice(set, std::move(value), pcx); });
    };
  };
  auto toggle = [weak = cx.weak_view()](std::function<void(state::ListingFilters&, bool)> set) {
    return [weak, set](bool on, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) { p.apply_filter_toggle(set, on, pcx); });
    };
  };
  struct Chip {
    std::string key;
    std::string value;
  };
  std::vector<Chip> chips;
  // A search of nothing but spaces gets no chip, and the chip shows the trimmed text: " fix "
  // appears as “fix”.
  const std::string query(core::trim_unicode(kind_query()));
  if (!query.empty()) chips.push_back({"query", "\u201c" + query + "\u201d"});
  const auto to_filter_choices = [](const std::vector<ListingChoice>& in) {
    std::vector<FilterChoice> out;
    for (const auto& ch : in) out.push_back({ch.key, ch.label});
    return out;
  };
  if (kind_ == ListingKind::agents) {
    // What is shown is read from this state, while the setters write into the `ListingFilters`
    // record they are given.
    const auto eff = agent_filter_state();
    std::vector<FilterChoice> states;
    constexpr std::uint8_t kAgentStates[] = {0, 1, 2, 3};
    agent_state_choices(kAgentStates, states);
    std::optional<std::string> state_sel;
    // The stored state goes through its lane and back to a word instead of being shown directly.
    // One that matches no lane leaves `state_sel` empty, so the select reads "All states" and no
    // chip appears.
    if (auto lane = state::agent_status::rank_of_code(read_agent_state_filter(eff)))
      state_sel = std::string(lane_word(*lane));
    controls.push_back(
        ListingPage::render_filter_select(cx.app(), {"agents-state", "status-idle", {}, "All states", state_sel, states},
                             filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
                               f.agents.state = std::move(v);
                             })));
    const bool workspaces = spans_all_workspaces();
    if (workspaces)
      controls.push_back(ListingPage::render_filter_select(
          cx.app(),
          {"agents-workspace",
           "general",
           {},
           "All workspaces",
           eff.workspace_id,
           to_filter_choices(workspace_choices_)},
          filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
            f.agents.workspace_id = std::move(v);
          })));
    // With every workspace shown, the spaces offered are the chosen workspace's (all of them, with
    // or without agents), or every workspace's, each named with its workspace, while none is chosen.
    const auto& space_choices = collect_workspace_space_choices(eff.workspace_id);
    controls.push_back(ListingPage::render_filter_select(
        cx.app(), {"agents-space", "space", {}, "All spaces", eff.space_id, to_filter_choices(space_choices)},
        filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
          f.agents.space_id = std::move(v);
        })));
    controls.push_back(ListingPage::render_filter_select(
        cx.app(),
        {"agents-provider", "bot", {}, "All providers", eff.provider, to_filter_choices(provider_choices_)},
        filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
          f.agents.provider = std::move(v);
        })));
    // The wording depends on the page's pull groups, so the label is worked out once and shared by
    // the toggle and its chip.
    const std::string pr_label(sidebar::choose_request_wording(&pull_groups()).has_label);
    controls.push_back(ListingPage::render_filter_toggle(cx.app(), "agents-with-pr", pr_label, "pull-request", eff.with_pr,
                                                    toggle([](state::ListingFilters& f, bool on) { f.agents.with_pr = on; })));
    // Falls back to the key when the chosen value is no longer among the choices, so a filter in
    // force still gets a chip by which it can be removed.
    const auto label_in = [](const std::vector<ListingChoice>& choices, const std::string& key) {
      for (const auto& ch : choices)
        if (ch.key == key) return ch.label;
      return key;
    };
    // Both dereferences rest on `state_sel` holding a word made by `lane_word`, which must read
    // back as a lane. A lane whose word read_agent_state_filter does not know would break this
    // line.
    if (state_sel) chips.push_back({"state", std::string(lane_label(*state::agent_status::rank_of_code(read_agent_state_filter(state_sel))))});
    if (eff.workspace_id) chips.push_back({"workspace", label_in(workspace_choices_, *eff.workspace_id)});
    if (eff.space_id) chips.push_back({"space", label_in(space_choices, *eff.space_id)});
    if (eff.provider) chips.push_back({"provider", label_in(provider_choices_, *eff.provider)});
    if (eff.with_pr) chips.push_back({"pr", pr_label});
  } else if (kind_ == ListingKind::pulls) {
    const auto eff = pull_filter_state();
    std::vector<FilterChoice> states;
    constexpr std::uint8_t kPullStates[] = {0, 1, 2, 3, 4, 5, 6};
    pull_state_choices(kPullStates, states);
    std::optional<std::string> state_sel;
    // The code read here indexes `kPullStateWords`, and the chip below indexes `kPullStateLabels`
    // by the code read back from that word. The two tables must keep the same order and length.
    if (eff.state)
      if (auto code = read_pull_state_filter(eff)) state_sel = std::string(kPullStateWords[*code]);
    controls.push_back(
        ListingPage::render_filter_select(cx.app(), {"pulls-state", "pull-request", {}, "All states", state_sel, states},
                             filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
                               f.pulls.state = std::move(v);
                             })));
    controls.push_back(ListingPage::render_filter_select(
        cx.app(),
        {"pulls-repo", "repo", {}, "All repositories", eff.space_id, to_filter_choices(pull_space_choices_)},
        filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
          f.pulls.space_id = std::move(v);
        })));
    controls.push_back(ListingPage::render_filter_select(
        cx.app(),
        {"pulls-author", "user", {}, "All authors", eff.author, to_filter_choices(pull_author_choices_)},
        filter_menu, setter([](state::ListingFilters& f, std::optional<std::string> v) {
          f.pulls.author = std::move(v);
        })));
    if (mine_available_)
      controls.push_back(ListingPage::render_filter_toggle(cx.app(), "pulls-mine", "Mine", "user", eff.mine,
                                                      toggle([](state::ListingFilters& f, bool on) { f.pulls.mine = on; })));
    controls.push_back(ListingPage::render_filter_toggle(cx.app(), "pulls-with-agents", "With agents", "bot", eff.with_agents,
                                                    toggle([](state::ListingFilters& f, bool on) { f.pulls.with_agents = on; })));
    if (state_sel) chips.push_back({"state", std::string(kPullStateLabels[*read_pull_state_filter(state_sel)])});
    if (eff.space_id) {
      // Starts from a general word instead of the key, so a repository missing from the choices
      // shows as "Repository" and not as a bare id.
      std::string label = "Repository";
      for (const auto& ch : pull_space_choices_) if (ch.key == *eff.space_id) label = ch.label;
      chips.push_back({"repo", label});
    }
    if (eff.author) chips.push_back({"author", *eff.author});
    if (eff.mine) chips.push_back({"mine", "Mine"});
    if (eff.with_agents) chips.push_back({"agents", "With agents"});
  } else if (kind_ == ListingKind::processes) {
    // The conversations and documents listings search with the processes' record too, but their
    // rows have no process kind, no process space and nothing running: a kind, space or running
    // chip there would look applied over rows it leaves as they are, so they get the search alone.
    const auto& f = filters_.processes;
    std::vector<FilterChoice> kinds;
    constexpr std::uint8_t kKinds[] = {0, 1, 2, 3};
    std::vector<std::pair<std::string, std::string>> options;
    process_kind_options(kKinds, options);
    for (auto& [value, label] : options) kinds.push_back({std::move(value), std::move(label)});
    controls.push_back(ListingPage::render_filter_select(
        cx.app(),
        {"processes-kind", "container", [](std::string_view k) { return std::string(ListingPage::process_kind_icon(k)); },
         "All kinds", f.kind, kinds},
        filter_menu, setter([](state::ListingFilters& fl, std::optional<std::string> v) {
          // Just a word that names a process kind is stored: "servers" is kept, while an unknown
          // word, like no choice at all, unsets the filter.
          fl.processes.kind = views::pages::listing::process_kind_from_word(v) ? v : std::nullopt;
        })));
    const auto& space_choices = process_space_choices_;
    const auto spaces = to_filter_choices(space_choices);
    // A stored space that is not among the current choices is treated as unset for display: the
    // select shows "All spaces" and there is no chip. The stored value itself is left alone, so it
    // shows again once its space is back in the list.
    const std::optional<std::string> top =
        f.top_id &&
                std::ranges::any_of(space_choices, [&](const ListingChoice& ch) { return ch.key == *f.top_id; })
            ? f.top_id
            : std::nullopt;
    controls.push_back(
        ListingPage::render_filter_select(cx.app(), {"processes-space", "space", {}, "All spaces", top, spaces},
                             filter_menu, setter([](state::ListingFilters& fl, std::optional<std::string> v) {
                               fl.processes.top_id = std::move(v);
                             })));
    controls.push_back(ListingPage::render_filter_toggle(
        cx.app(), "processes-running-only", "Running only", "play", f.only_running,
        toggle([](state::ListingFilters& fl, bool on) { fl.processes.only_running = on; })));
    // The chip takes its label from the select's own options, so a stored kind that is not among
    // them gets no chip.
    if (f.kind)
      for (const auto& k : kinds)
        if (k.value == *f.kind) chips.push_back({"kind", k.label});
    if (top) {
      // `top` was checked against the same choices that `spaces` was made from, so the loop finds
      // its label and replaces this word.
      std::string label = "Space";
      for (const auto& s : spaces) if (s.value == *top) label = s.label;
      chips.push_back({"space", label});
    }
    if (f.only_running) chips.push_back({"running", "Running only"});
  }
  const std::string bar_id = std::string(id_of(filter_kind(kind_))) + "-filters";
  std::vector<ui::FilterChip> filter_chips;
  filter_chips.reserve(chips.size());
  for (auto& chip : chips) {
    // The key is copied because `chips` is gone by the time the chip is clicked; the handler
    // captures its own copy.
    const std::string key = chip.key;
    auto remove = [weak = cx.weak_view(), key](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
      // Keeps the click on a chip from also reaching handlers of the elements around it.
      w.stop_propagation();
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) {
        // The search goes a separate way that is given the window as well; the other keys need
        // just the filter record changed.
        if (key == "query") p.clear_search(w, pcx);
        else p.clear_filter_chip(key, pcx);
      });
    };
    filter_chips.push_back({std::move(chip.value), key, std::make_shared<const ui::Handler<ui::ClickEvent>>(std::move(remove))});
  }
  controls.push_back(ui::AnyElement(views::ui::render_open_menu(cx.app(), filter_menu_)));
  // Clearing everything is one page call, not a loop over the chips, so it does not depend on
  // which filters got a chip here.
  auto clear = [weak = cx.weak_view()](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
    (void)weak.update(app, [&](ListingPage& p, Cx& pcx) { p.on_clear_filters_click(w, pcx); });
  };
  return views::ui::render_filter_bar(cx.app(), bar_id, std::move(controls), std::move(filter_chips),
                                      std::make_shared<const ui::Handler<ui::ClickEvent>>(std::move(clear)));
}

}  // namespace views::pages::listing
