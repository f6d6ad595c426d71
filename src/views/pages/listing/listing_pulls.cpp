// The pull requests listing's render: its rows and their cells, grouped by state.
#include <algorithm>
#include <unordered_set>

#include "core/text.hpp"
#include "views/common/app/open_request.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/running_links/log_links.hpp"
#include "views/blocks/filter_bar.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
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
#include "views/pages/listing/listing_kinds.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

// Draws the pull requests listing as a header, an optional filter bar and a body that is either a
// virtual table or a message. Rendering the page picks the body from the counts of all rows and
// visible rows, then hands the list a builder that runs later for each range in sight. That
// builder steps a walk through the visible order, turns each index into a row, makes its cells and
// wraps them in a link to the request. The workspace flag must be the same for the columns and the
// cells, as the two are paired by position. Refreshing is only asked for through page events.
std::vector<ui::AnyElement> ListingPage::render_pull_row_cells(ui::App& app, const PullRow& row,
                                                             const std::vector<ListingColumn>& columns, bool with_workspace,
                                                             std::int64_t now, const PullAvatars& avatars) {
  const Look look(app);
  const auto& c = look.c();
  static constexpr std::string_view kLabels[] = {"Open", "Draft", "Merged", "Closed"};
  // Statuses 0, 1 and 2 have their own tone and anything else takes the closed one. The label
  // index below is capped at 3 to match, so a status of 7 reads "Closed" in the closed tone
  // instead of indexing past the four labels.
  const ui::Hsla tone = row.status == 0   ? hsla(c.done())
                        : row.status == 1 ? hsla(c.fg_subtle())
                        : row.status == 2 ? hsla(c.pull_merged())
                                          : hsla(c.pull_closed());
  // Rows are built as they scroll into sight: each is kept to few elements.
  std::vector<ui::AnyElement> cells;
  cells.push_back(ui::div()
                      .flex_row()
                      .items_center()
                      .gap(look.px(6))
                      .text_size(look.px(12))
                      .text_color(tone)
                      .child(ui::make_icon("pull-request", look.zoomed(14), tone))
                      .child(std::string(kLabels[std::min<std::uint8_t>(row.status, 3)])));
  cells.push_back(ui::text(std::string(row.title())).truncate().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg())));
  // A row without a workspace still pushes an empty cell. Leaving it out would move the repository
  // and every later cell one column to the left.
  if (with_workspace)
    cells.push_back(row.workspace() ? ui::make_icon_with_label(app, row.workspace_icon(), *row.workspace(), look.zoomed(13))
                                  : ui::AnyElement(ui::div()));
  auto repo = ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)).text_size(look.px(13));
  if (auto logo = ui::make_forge_logo(app, row.url(), look.zoomed(14))) repo = std::move(repo).child(std::move(*logo));
  // The repository text keeps its width, while the detail after it takes the remaining space and
  // is the part that shrinks and truncates in a narrow column.
  repo = std::move(repo)
             .child(ui::text(row.repository()).truncate().flex_none().text_color(hsla(c.fg_subtle())))
             .child(ui::text(row.repository_detail()).truncate().flex_1().min_w(ui::px(0)).text_color(hsla(c.fg_faint())));
  cells.push_back(std::move(repo));
  cells.push_back(ui::div()
                      .flex_row()
                      .items_center()
                      .gap(look.px(6))
                      .min_w(ui::px(0))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_faint()))
                      .child(ui::make_icon("branch", look.zoomed(12), hsla(c.fg_faint())))
                      .child(ui::text(std::string(row.branch())).truncate()));
  // The picture is optional at three steps: the row may carry no avatar address, the map may have
  // no entry for it, or the entry may hold no image. In each case the avatar is made from the
  // author's name with no picture. Nothing is loaded from here.
  if (const auto author = row.author()) {
    std::optional<ui::ImageSource> picture;
    if (const auto avatar = row.avatar_url())
      if (const auto it = avatars.find(std::string(*avatar)); it != avatars.end() && it->second)
        picture = ui::ImageSource::custom([image = it->second](ui::Window&, ui::App&) {
          return ui::ImageLoadResult{ui::ImageLoadResult::State::Ready, image, {}};
        });
    cells.push_back(ui::div()
                        .flex_row()
                        .items_center()
                        .gap(look.px(6))
                        .min_w(ui::px(0))
                        .text_size(look.px(12))
                        .text_color(hsla(c.fg_subtle()))
                        .child(ui::make_avatar(app, *author, std::move(picture)))
                        .child(ui::text(std::string(*author)).truncate()));
  } else {
    // An absent author needs a placeholder for the same reason as an absent workspace: the age
    // cell must stay under its own heading.
    cells.push_back(ui::div());
  }
  cells.push_back(ui::text(state::relative_time::format_ago(row.updated_at, now))
                      .truncate()
                      .min_w(ui::px(0))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_faint())));
  std::vector<ui::AnyElement> wrapped;
  // Cells meet columns by index, and the shorter of the two lists ends the loop. There are six
  // cells, or seven with the workspace one, so a new column needs its cell pushed at the same
  // position above.
  for (std::size_t k = 0; k < cells.size() && k < columns.size(); ++k)
    wrapped.push_back(build_table_cell(app, columns[k], std::move(cells[k])));
  return wrapped;
}

// Returns the next drawable row of the walk, or nothing once the range or the order is used up.
// The walk keeps its position between calls, so the caller just repeats the call until it gets
// nothing.
std::optional<ui::AnyElement> next_visible_row(VisibleRowWalk& walk, const std::vector<ListingColumn>& columns,
                                               bool with_workspace, std::int64_t now,
                                               const ui::WeakView<ListingPage>& page, ui::App& app) {
  while (walk.at < walk.end && walk.at < walk.order->size()) {
    // The position moves on before the index is checked, so a skipped entry cannot stall the loop.
    // With five rows and the order 4, 9, 2, the first call draws row 4, the second passes over 9
    // and draws row 2, and the third returns nothing.
    const std::size_t index = (*walk.order)[walk.at++];
    if (index >= walk.rows->size()) continue;
    const PullRow& row = (*walk.rows)[index];
    // The target is named by space and number, not by position in the list, so a click does not
    // depend on the order the rows had when drawn. The page is held weakly, so a row's handler
    // does not keep it alive.
    auto open = ListingPage::open_row_target_handler(
        std::make_shared<const PageLocation>(page_location::PullRequest{row.space_id(), row.number}), page);
    return render_pull_row(app, row, ListingPage::render_pull_row_cells(app, row, columns, with_workspace, now, *walk.avatars),
                           std::move(open));
  }
  return std::nullopt;
}

// The element ids come from the request's address, not its index, so a row keeps its identity when
// sorting or filtering moves it. The two prefixes keep the link apart from the row inside it. The
// saved page made here and the click handler passed in must name the same request.
ui::AnyElement render_pull_row(ui::App& app, const PullRow& row, std::vector<ui::AnyElement> cells,
                               std::function<void(ui::Window&, ui::App&)> open) {
  // A link to the request's page: it drags as that page, and its right click offers it in a new
  // tab.
  return page_link::make_page_link_with_action(
      "pulls-link-" + std::string(row.url()), build_table_row(app, "list-pr-" + std::string(row.url()), std::move(cells), nullptr, std::nullopt),
      records::SavedPage{records::saved_page::PullRequest{row.space_id(), row.number}}, std::string(row.title()), std::move(open));
}

// Both row lists are dereferenced at once, so they must be set before the page renders, even if
// empty. The total counts the rows before filtering and the shown count those left after it;
// nearly every choice below rests on these two numbers.
ui::AnyElement ListingPage::render_pulls(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  const auto wording = sidebar::choose_request_wording(&pull_groups());
  const std::string plural_lower = core::to_lower_ascii(wording.capital_many);
  const bool active = filters_active();
  const std::size_t shown = visible_pull_rows_->size(), total = shown_pull_rows_->size();

  // Requests that never loaded are no "none open": the page says why, and counts nothing.
  const bool failed = host_.pull_failure && total == 0;
  // Nor are requests the host has not answered for yet: they are coming.
  const bool coming = total == 0 && !host_.pulls_loaded && !failed;
  // The header: the subtitle, then the refresh strip.
  std::string subtitle = failed || coming ? host_.scope_label : host_.scope_label + " \u00b7 " + std::to_string(shown);
  // Only filters that really hide something change the subtitle: 3 of 12 rows reads "3 of 12",
  // while filters that let all 12 through leave the plain 12. With no rows at all both counts are
  // 0, so the bare label chosen above for a failed or coming list stays.
  if (active && shown != total) subtitle = host_.scope_label + " \u00b7 " + std::to_string(shown) + " of " + std::to_string(total);
  auto strip = ui::div().flex_row().items_center().gap(look.px(6)).text_size(look.px(12)).text_color(hsla(c.fg_faint()));
  const std::vector<std::string> failures = collect_refresh_errors(pull_groups());
  if (!failures.empty()) {
    const std::string text = failures.size() == 1 ? std::string("Could not refresh 1 repository")
                                                  : "Could not refresh " + std::to_string(failures.size()) + " repositories";
    std::string tip;
    // The line break goes before each message but the first, so the tip neither starts nor ends
    // with an empty line.
    for (const auto& f : failures) tip += (tip.empty() ? "" : "\n") + f;
    strip = std::move(strip).child(ui::set_text_tooltip(ui::div().id("pulls-failed").text_color(hsla(c.danger())).child(text),
                                                             "pulls-failed", tip));
  }
  // The age of the stalest list.
  if (const auto oldest = order::pulls::find_earliest_start(pull_groups())) {
    const std::string ago = state::relative_time::format_ago(*oldest, now_ms);
    // From 35 days on the age is a date: "Refreshed Mar 4 ago" would misread, so the date stands alone.
    constexpr std::int64_t kDatedAfter = 35LL * 24 * 3600 * 1000;
    // The exact word "now" is tested first because it takes no "ago". The limit is 3,024,000,000
    // milliseconds, too large for 32 bits, and has to agree with the age at which the formatter
    // turns to dates.
    const std::string text = ago == "now"                       ? std::string("Refreshed now")
                             : now_ms - *oldest >= kDatedAfter ? "Refreshed " + ago
                                                               : "Refreshed " + ago + " ago";
    strip = std::move(strip).child(ui::div().id("pulls-refreshed").child(text));
  }
  // The button is added outside the conditions above, so a refresh can be asked for whether or not
  // there are errors or a known age. It only emits an event and changes nothing on the page
  // itself.
  strip = std::move(strip).child(
      ui::set_text_tooltip(ui::make_icon_box(cx.app(), "pulls-page-refresh", "restart", look.zoomed(24))
                                    .p(look.px(6))
                                    .on_click(cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                      pcx.emit(ListingPageEvent{ListingPageEvent::RefreshPulls{}});
                                    })),
                                "pulls-page-refresh", "Refresh " + plural_lower));
  auto actions = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(look.px(12))
                     .child(ui::div().id("listing-subtitle").text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(subtitle))
                     .child(std::move(strip));

  ui::AnyElement body = ui::div();
  // The order of these branches matters. "No matches" needs rows that the filters hid, so an empty
  // list is never blamed on them. Rows in hand come next and win over rows still pending, and
  // pending wins over failure, which leaves the plain empty state for last.
  if (active && shown == 0 && total > 0) {
    body = ui::render_empty_state(cx.app(), "search", "No matches", {"Nothing listed matches these filters."}, {})
               .id("listing-empty")
               .flex_1();
  } else if (shown > 0) {
    const bool with_workspace = spans_all_workspaces();
    const auto columns = table_columns(with_workspace);
    // The order shown and the rows it was made from go together.
    auto rows = shown_pull_rows_;
    auto visible = visible_pull_rows_;
    // The list calls this builder after the function has returned, so everything it uses is
    // captured by value and the page only weakly. Locals such as the look must not be captured by
    // reference.
    auto list = ui::uniform_list(
                    "listing-pulls", visible->size(),
                    [rows, visible, columns, with_workspace, avatars = avatars_, weak = cx.weak_view()](ui::ItemRange range, ui::Window&, ui::App& app) {
                      // The time is read anew for each range, so rows scrolled into sight later
                      // show their age at that moment and not at the page's last render.
                      const std::int64_t now = std::max<std::int64_t>(0, state::relative_time::now_millis());
                      std::vector<ui::AnyElement> out;
                      // The range's end is exclusive: 20 to 30 draws positions 20 through 29 of
                      // the visible order, which are then mapped to row indexes.
                      VisibleRowWalk walk{rows, visible, range.start, range.end, avatars};
                      while (auto row = next_visible_row(walk, columns, with_workspace, now, weak, app))
                        out.push_back(std::move(*row));
                      return out;
                    })
                    .track_scroll(scroll_)
                    .flex_1()
                    .min_h(ui::px(0));
    // The table gets the same scroll handle that the list tracks, so both follow one vertical
    // position. The header is built from the same columns the row builder copied, which keeps
    // headings and cells aligned.
    body = render_scrolling_table("listing-pulls-table", look.px(table_min_width(columns)), render_table_header(sort(), columns, cx), std::move(list), scroll_, pulls_sideways_);
  } else if (pull_rows_pending() || coming) {
    // A long list's first rows are still being made: they are coming, not missing.
    body = render_rows_coming(cx.app(), "listing-pulls-loading");
  } else if (failed) {
    // Retry asks the sidebar for the requests again; the page shows whatever it then holds.
    body = ui::div().id("listing-pulls-failed").flex_1().min_h(ui::px(0)).child(ui::render_page_load_failed(
        cx.app(), plural_lower, *host_.pull_failure, cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          // This is the same event the header's refresh button emits, so both take one path.
          pcx.emit(ListingPageEvent{ListingPageEvent::RefreshPulls{}});
        })));
  } else {
    body = render_kind_empty_state(cx.app(), "pull-request", "No " + plural_lower,
                                   "Open " + plural_lower + " of this workspace's repositories show here.")
               .id("listing-empty")
               .flex_1();
  }
  std::optional<ui::AnyElement> bar;
  // The bar is chosen apart from the body, so it stays above "No matches" too, where the filters
  // can still be changed. Without a search input the frame gets no bar.
  if (search_input_) bar = render_filter_bar(cx);
  return render_page_frame(std::move(actions), std::move(bar), std::move(body), cx);
}

}  // namespace views::pages::listing
