// The processes listing's render: the host's runners block and the process rows with their ports
// and actions.
#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/duration_text/duration_text.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/strings/text_lists.hpp"
#include "remote/connection.hpp"
#include "remote/process_log.hpp"
#include "views/blocks/filter_bar.hpp"
#include "views/pages/listing/process_menu.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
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
#include "views/model/held_messages/held_messages.hpp"
#include "views/common/texts.hpp"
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
#include "views/sidebar/runner_pairs.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

namespace {

// A handler that reaches the page through its weak handle, as the page's own listeners do: rows
// drawn as they come into sight are made outside the page's render.
template <class F>
auto page_listener(const ui::WeakView<ListingPage>& weak, F f) {
  // The weak handle is copied into each handler, so a row keeps no hold on the page. The result of
  // the update is dropped: a click that can no longer reach the page does nothing. The event type
  // is left generic, so one wrapper serves every kind of handler made here.
  return [weak, f = std::move(f)](const auto& event, ui::Window& window, ui::App& app) mutable {
    (void)weak.update_in(app, window, [&](ListingPage& p, Cx& pcx) { std::invoke(f, p, event, window, pcx); });
  };
}

// A process row's height, the same whatever it shows.
constexpr float kProcessRowHeight = 40.f;
// The column titles' height, which the pinned group titles keep under.
constexpr float kTableHeadHeight = 36.f;
// A window at least this tall (× zoom) leaves the processes table room under half a page of runners.
constexpr float kTallPage = 800.f;

// The processes table's columns. A row's state and name stay at the table's left while it
// scrolls sideways to the far columns, so the stop and restart buttons there still say whose
// they are.
std::vector<ListingColumn> process_columns() {
  // render_process_row pushes its cells in exactly this order and pairs them with the columns by
  // position alone, so a column added, removed or moved here needs the same change there. The
  // fixed widths add up to 1186; Name has no width of its own, only the minimum kTitleMinWidth, so
  // it is the column that can take up what a wider page leaves over.
  return {
      {36.f, std::nullopt, "Status", "status-idle", false, true, std::nullopt, true},
      {std::nullopt, std::nullopt, "Name", std::nullopt, false, true, kTitleMinWidth, true},
      {110.f, std::nullopt, "Kind", std::nullopt, false, true},
      {150.f, std::nullopt, "Space", std::nullopt, false, true},
      {160.f, std::nullopt, "Branch", std::nullopt, false, true},
      {160.f, std::nullopt, "Started by", std::nullopt, false, true},
      {140.f, std::nullopt, "State", std::nullopt, false, true},
      {130.f, std::nullopt, "Ports", std::nullopt, false, true},
      {64.f, std::nullopt, "CPU", std::nullopt, true, true},
      {80.f, std::nullopt, "Memory", std::nullopt, true, true},
      {80.f, std::nullopt, "Uptime", std::nullopt, true, true},
      {76.f, std::nullopt, "Actions", "more", true, false},
  };
}

}  // namespace

// The host's self-hosted runners (when it manages them) with their last five jobs each, under one
// fold ("processes.runners"); a runner row opens its log on the host, a job row its log when it has
// finished, else its page on GitHub.
std::optional<ui::AnyElement> ListingPage::render_runners_block(ui::Length tallest, Cx& cx) {
  // No block at all, rather than an empty one, when the runners are not known, the host does not
  // manage them, or the list turns out to hold none. The caller adds a child only when it gets a
  // value.
  if (!runners_ || !runners_->manager) return std::nullopt;
  // The pairs are pointers into *runners_ and are used only while this render runs. What the click
  // handlers need later (log, link, job URL) is therefore copied into them as strings.
  const auto pairs = sidebar::collect_runner_pairs(*runners_);
  if (pairs.empty()) return std::nullopt;
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string key = "processes.runners";
  const bool open = is_section_open(key);
  const auto& session = host_session(cx.app());
  // The host is copied out only when the session has an API. Without it no runner row gets a log
  // address, and runner_job_link is handed an empty host to choose a job's link with.
  const std::optional<records::Host> host = session.api ? std::optional(session.host) : std::nullopt;
  const auto one_line = [&](std::string text, float size, ui::Hsla color) {
    return ui::build_sized_text_owned(std::move(text), look.zoomed(size), color);
  };
  const auto list_row = [&](std::string id, bool indent) {
    return ui::build_section_row(cx.app(), std::move(id), look.zoomed(8), indent);
  };
  auto fold = ui::div()
                  .id("runners-fold")
                  .size(look.px(20))
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .justify_center()
                  .rounded(look.px(4))
                  .cursor_pointer()
                  .hover(ui::HoverStyle().bg(hsla(c.control_active())))
                  .child(ui::make_caret_icon(cx.app(), open))
                  .on_click(cx.listener([key, open](ListingPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                    // The value saved is the opposite of the state this caret was drawn with, not
                    // of the state at the time of the click: two clicks handled before a redraw
                    // save the same value, they do not cancel out.
                    p.save_section_open_state(key, !open, pcx);
                  }));
  auto header = ui::div()
                    .id("runners-header")
                    .flex_row()
                    .flex_none()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .h(look.px(32))
                    .px(look.px(8))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::set_text_tooltip(std::move(fold), "runners-fold", open ? "Collapse runners" : "Expand runners"))
                    .child(ui::make_icon("play", look.zoomed(14), hsla(c.fg_subtle())))
                    .child(ui::text("Runners"))
                    .child(ui::div().font_weight(400).text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(pairs.size()))));
  auto block = ui::div().id("runners-panel").flex_col().flex_none().child(std::move(header));
  // Folded, the header goes out alone: no border, no height cap and no runner rows built. Its
  // count still covers all the pairs.
  if (!open) return ui::AnyElement(std::move(block));
  // A host with hundreds of runners would otherwise fill the page and leave the processes table no
  // height: the open block takes at most `tallest`, its rows scrolling under its headers.
  // It stands in a box of its own, inset from the page's edges: its bar and the table's below it
  // would otherwise meet at the page's right edge and read as one bar broken in two.
  block = std::move(block).min_h(ui::px(0)).flex_shrink();
  // The minimum height of zero lets the list shrink below its content, which is what makes it
  // scroll instead of pushing the box past its cap. The scroll handle belongs to the page, so the
  // position outlives this render, and the scrollbar drawn further down is given the same handle.
  auto rows = ui::div().id("runners-scroll").flex_col().flex_shrink().min_h(ui::px(0)).overflow_y_scroll().track_scroll(
      runners_scroll_);
  for (const auto& [runner, summary] : pairs) {
    // This key makes the row's element ids and also names the runner's log on the host, as
    // "runner:" followed by the key. It has to tell the runners of different entries apart, or
    // their rows would share ids.
    const std::string rkey = listing::runner_key(*runner);
    // The dot tells the state only. Whether the summary is stale goes into the label beside it and
    // into the tooltip, so a stale runner keeps the colour of its last known state.
    const ui::Hsla dot = runner->state == records::RunnerState::Busy   ? hsla(c.status_in_progress())
                         : runner->state == records::RunnerState::Idle ? hsla(c.done())
                         : runner->state == records::RunnerState::Failed ? hsla(c.danger())
                                                                         : hsla(c.fg_faint());
    const std::string state_label = runners::runner_state_label(runner->state, summary->stale);
    std::string current = std::string(listing::kDash);
    if (runner->current_job) current = listing::runner_job_title(*runner->current_job);
    auto status = ui::div()
                      .id("runner-status-" + rkey)
                      .size(look.px(14))
                      .flex_none()
                      .flex_row()
                      .items_center()
                      .justify_center()
                      .child(ui::div().size(look.px(8)).rounded_full().bg(dot));
    // Stays empty without a host. The row is drawn all the same and its click then does nothing.
    std::optional<std::string> log;
    if (host) log = remote::connection::host_process_log_url(*host, "runner:" + rkey);
    // After the stretching middle, the cells follow the job rows' measure: two of 128 and one of
    // 14. The last is an empty box here, standing where a job row has its GitHub icon, so that the
    // texts of both kinds of row line up.
    auto row = list_row("list-runner-" + rkey, false)
                   .child(ui::set_text_tooltip(std::move(status), "runner-status-" + rkey, state_label))
                   .child(ui::text(runner->name).flex_none().whitespace_nowrap().font_weight(500).text_color(hsla(c.fg())))
                   .child(ui::div().flex_1().min_w(ui::px(0)).child(
                       one_line(listing::runner_detail_line(*runner, summary->host.name), 12, hsla(c.fg_faint()))))
                   .child(ui::div().w(look.px(128)).flex_none().child(one_line(state_label, 12, hsla(c.fg_subtle()))))
                   .child(ui::div().w(look.px(128)).flex_none().child(one_line(current, 12, hsla(c.fg_faint()))))
                   .child(ui::div().size(look.px(14)).flex_none())
                   .on_click([log](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                     if (!log) return;
                     if (auto opener = app.services().opener) (void)opener->open_url(*log);
                   });
    rows = std::move(rows).child(std::move(row));
    // The first five jobs in the order the runner lists them, with no sorting here: a runner with
    // 2 jobs shows 2, one with 12 shows jobs 0 to 4, one with none shows just its own row.
    const std::size_t shown = std::min<std::size_t>(runner->jobs.size(), 5);
    for (std::size_t j = 0; j < shown; ++j) {
      const auto& job = runner->jobs[j];
      const std::string jkey = listing::runner_job_key(*runner, job);
      // The address is settled while drawing, from the job as it is now. A job that finishes later
      // gets its new link with the next render, since the handler below holds a copy of this
      // string.
      const std::string link = listing::runner_job_link(*runner, job, host);
      const std::string github_id = "runner-job-github-" + jkey;
      auto github = ui::div()
                        .id(github_id)
                        .group("runner-job-github")
                        .size(look.px(14))
                        .flex_none()
                        .flex_row()
                        .items_center()
                        .justify_center()
                        .child(ui::tint_on_group_hover(ui::make_icon("open", look.zoomed(14), hsla(c.fg_faint())),
                                                           "runner-job-github", c))
                        .on_click([url = job.url](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                          // The icon lies inside the job row, whose own click opens `link`.
                          // Without this, one click on the icon would open both the job's page and
                          // whatever the row leads to.
                          w.stop_propagation();
                          if (auto opener = app.services().opener) (void)opener->open_url(url);
                        });
      auto job_row = list_row("list-runner-job-" + jkey, true)
                         .child(ui::div().flex_1().min_w(ui::px(0)).child(
                             one_line(listing::runner_job_title(job), 13, hsla(c.fg_subtle()))))
                         .child(ui::div().w(look.px(128)).flex_none().child(
                             one_line(runners::job_state_label(job), 12, hsla(c.fg_subtle()))))
                         .child(ui::div().w(look.px(128)).flex_none().child(
                             one_line(ui::format_local_time_ms(job.started_at), 12, hsla(c.fg_faint()))))
                         .child(ui::set_text_tooltip(std::move(github), github_id, "Open on GitHub"))
                         .on_click([link](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                           if (auto opener = app.services().opener) (void)opener->open_url(link);
                         });
      rows = std::move(rows).child(std::move(job_row));
    }
  }
  // The kit's bar over the rows' right edge says there are more than in sight and drags them.
  block = std::move(block).child(ui::div().relative().flex_col().flex_shrink().min_h(ui::px(0)).child(
      std::move(rows)).child(ui::render_overlay_scrollbar("runners-scrollbar", runners_scroll_)));
  // The cap is a maximum, not a height: a few runners take only the room they need, and the rows
  // begin to scroll once the header and rows together pass `tallest`. Clipping the overflow keeps
  // the rows within the rounded corners.
  return ui::AnyElement(ui::div()
                            .id("runners-box")
                            .flex_col()
                            .flex_none()
                            .max_h(tallest)
                            .m(look.px(8))
                            .rounded(look.px(8))
                            .border_1()
                            .border_color(hsla(c.panel_line()))
                            .overflow_hidden()
                            .child(std::move(block)));
}

// The id joins the row's key and the port, so key "web" with port 3000 gives
// "process-port-web-3000". Two rows listening on the same port still get separate pills and
// tooltips, and so do two ports of one row.
ui::AnyElement build_port_pill(ui::App& app, std::uint16_t port, std::string_view key, std::string_view host) {
  const Look look(app);
  const auto& c = look.c();
  const std::string address = port_address(host, port);
  const std::string id = "process-port-" + std::string(key) + "-" + std::to_string(port);
  auto pill = ui::div()
                  .id(id)
                  .flex_row()
                  .items_center()
                  .flex_none()
                  .h(look.px(20))
                  .px(look.px(6))
                  .rounded(ui::px(9999))
                  .border_1()
                  .border_color(hsla(c.line()))
                  .cursor_pointer()
                  .text_size(look.px(11))
                  .text_color(hsla(c.fg_subtle()))
                  .hover(ui::HoverStyle().text_color(hsla(c.fg())).border_color(hsla(c.accent()).scale_alpha(0.6f)))
                  .child(ui::text(":" + std::to_string(port)))
                  .on_click([address](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                    // The pill sits in a process row whose click opens the space; stopping the
                    // event here leaves the page where it is while the browser opens.
                    w.stop_propagation();
                    if (auto opener = a.services().opener) (void)opener->open_url(address);
                  });
  // Its own tooltip, over the row's: the address it opens.
  return ui::attach_element_tooltip(ui::AnyElement(std::move(pill)), id + "-tip", ui::kit::text_tooltip("Open " + address));
}

// The caller passes one error per call and gives the line its id; the text is taken over and shown
// as it comes, in the danger colour.
ui::AnyElement build_problem_line(ui::App& app, std::string text) {
  const Look look(app);
  return ui::AnyElement(ui::div()
                            .pt(look.px(6))
                            .pb(look.px(6))
                            .pl(look.px(8))
                            .pr(look.px(8))
                            .border_b(1)
                            .border_color(hsla(look.c().line()).scale_alpha(0.6f))
                            .text_size(look.px(12))
                            .text_color(hsla(look.c().danger()))
                            .child(ui::text(std::move(text))));
}


// Runs when a row comes into sight, not during the page's render, so there is no page context at
// hand: it only reads the page, and every handler goes through `weak`. The cells are collected
// first, in the order of process_columns(), and put into their columns near the end. Whatever a
// handler or the menu needs is copied, because they outlive this call.
ui::AnyElement ListingPage::render_process_row(const ProcessRow& row, const std::vector<ListingColumn>& columns,
                                               const std::optional<std::string>& agent_label, std::int64_t now_ms,
                                               ui::App& app, const ui::WeakView<ListingPage>& weak) const {
  const Look look(app);
  const auto& c = look.c();
  const std::string& key = row.key;
  // Null when the row's space is not among the host's spaces. The row is still drawn: the space
  // cell is handed the null, and the branch chip gets an empty path.
  const auto* space = find_space_in(host_.spaces, row.space_id());
  const std::string title = row.title();
  const std::string status = row.status();
  const std::string& detail = row.detail();
  const ui::Hsla amber = ui::Hsla{0.1326f, 1.0f, 0.4706f, 1.0f};
  ui::Hsla dot = hsla(c.fg_faint());
  // Tone 0 is drawn as done, except in the builds group, where it takes the same amber as tone 1.
  // So a build and a dev server, both at tone 0, get different dots. Only tone 2 is red, and the
  // State cell's text turns red on that same value.
  switch (row.tone) {
    case 0: dot = row.group == state::running_rows::RunningGroupKind::Builds ? amber : hsla(c.done()); break;
    case 1: dot = amber; break;
    case 2: dot = hsla(c.danger()); break;
    // Anything else (a container that exited, say) is at rest: faint, as the sidebar draws it.
    default: break;
  }
  std::vector<ui::AnyElement> cells;
  cells.push_back(ui::set_text_tooltip(ui::div()
                                                .id("process-status-" + key)
                                                .size(look.px(14))
                                                .flex_row()
                                                .items_center()
                                                .justify_center()
                                                .child(ui::div().size(look.px(8)).rounded_full().bg(dot)),
                                            "process-status-" + key, status));
  auto name = ui::div()
                  .id("process-name-" + key)
                  .w_full()
                  .flex_row()
                  .items_baseline()
                  .gap(ui::rems(0.5f))
                  .min_w(ui::px(0))
                  .overflow_hidden()
                  .child(ui::div()
                             .flex_none()
                             .max_w(ui::relative(0.6f))
                             .text_size(look.px(13))
                             .font_weight(500)
                             .text_color(hsla(c.fg()))
                             .child(ui::text(title).truncate()));
  // When the two are equal, the second text would only say the title again, so the name stands
  // alone.
  if (detail != title) {
    // The whole command, its program's folder too: the name beside it is often the short form.
    std::string shortened = state::held_messages::one_line_preview(detail);
    name = std::move(name).child(
        ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(std::move(shortened)).truncate()));
  }
  // The tooltip carries the full detail, since the text in the cell is made into one line and may
  // be cut off as well.
  cells.push_back(ui::set_text_tooltip(std::move(name), "process-name-" + key, detail));
  cells.push_back(ui::div()
                      .flex_row()
                      .items_center()
                      .gap(look.px(6))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_subtle()))
                      .child(ui::make_icon(process_kind_icon_name(row), look.zoomed(14), hsla(c.fg_subtle())))
                      .child(ui::text(std::string(process_kind_name(row))).truncate()));
  cells.push_back(render_space_cell(space, "process-" + key, app));
  // The row's own branch, so the cell shows what the details say and the column sorts by.
  std::optional<ui::BranchRef> branch;
  // A row without a branch passes an empty value on, so that the cell is still pushed and the
  // later cells keep their columns.
  if (row.branch()) branch = ui::BranchRef{*row.branch(), space ? space->path : std::string()};
  cells.push_back(ui::render_branch_chip(app, branch, "process-" + key, look.zoomed(13), false));
  // The id is copied into a string of its own because the click handler may run long after this
  // row reference is gone. The label comes from the table and can be missing even when the agent
  // is known; the cell then reads "Agent".
  if (const auto started_by = row.agent()) {
    const std::string space_id = row.space_id();
    const std::string agent(*started_by);
    cells.push_back(ui::div()
                        .id("process-agent-" + key)
                        .flex_row()
                        .items_center()
                        .gap(look.px(6))
                        .min_w(ui::px(0))
                        .cursor_pointer()
                        .text_size(look.px(12))
                        .text_color(hsla(c.fg_subtle()))
                        .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                        .child(ui::make_icon("bot", look.zoomed(12), hsla(c.fg_subtle())))
                        .child(ui::text(agent_label.value_or("Agent")).truncate())
                        .on_click(page_listener(weak, [space_id, agent](ListingPage&, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                          // The row's own click emits this same OpenSpace event, agent included.
                          // Without the stop, a click on the agent's name would send it twice.
                          w.stop_propagation();
                          pcx.emit(PageEvent{page_event::OpenSpace{space_id, std::nullopt, agent}});
                        })));
  } else {
    // A dash instead of nothing: a skipped cell would move State, Ports and all that follow one
    // column to the left.
    cells.push_back(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child("\u2014"));
  }
  // Red wins over the rest: a row at tone 2 is red whether or not it is active. Otherwise an
  // active row is a shade stronger than one at rest.
  cells.push_back(ui::div()
                      .min_w(ui::px(0))
                      .text_size(look.px(12))
                      .text_color(hsla(row.tone == 2 ? c.danger() : row.active ? c.fg_subtle() : c.fg_faint()))
                      .child(ui::text(status).truncate()));
  auto ports = ui::div().flex_row().items_center().gap(ui::rems(0.25f));
  // One pill for each port, in the row's order. A row with no ports still gets its empty box,
  // which holds the column's place.
  views::ui::extend_children_from_items(ports.child_elements(), row.ports(),
                                        [&](std::uint16_t port, std::size_t) { return build_port_pill(app, port, key, host_name_); });
  cells.push_back(std::move(ports));
  // A figure that is not known becomes an empty text, not a zero, and its cell is still pushed.
  auto faint = [&](std::optional<std::string> text) {
    return ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(text.value_or("")));
  };
  cells.push_back(faint(format_cpu(row.cpu())));
  cells.push_back(faint(format_memory(row.memory())));
  // Uptime is measured against the `now_ms` handed in, which is the same for all rows of one
  // render, so two processes started together show the same span even when their rows are made at
  // different moments of a scroll.
  const auto since = row.since();
  cells.push_back(faint(since ? std::optional(::duration_text::format_span(*since, now_ms)) : std::nullopt));
  auto buttons = ui::div().flex_row().items_center().gap(look.px(2));
  // The button does nothing to the process itself: it emits the action for whoever listens to the
  // page. The stopped event keeps the click from also opening the row's space. The id is used
  // twice, for the icon box and for its tooltip.
  auto action_button = [&](std::string id, std::string_view icon, std::string tip, ProcessAction action) {
    return ui::set_text_tooltip(ui::make_icon_box(app, id, icon, look.zoomed(24))
                                         .on_click(page_listener(weak, [action](ListingPage&, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                           w.stop_propagation();
                                           pcx.emit(ListingPageEvent{action});
                                         })),
                                     id, std::move(tip));
  };
  // An action other than "restart" is drawn as a start. The action's name is part of the id, as in
  // "process-restart-" plus the key, so the button gets a new id when a container goes from one
  // offer to the other.
  if (auto act = container_action(row)) {
    const bool restart = act->action == "restart";
    buttons = std::move(buttons).child(action_button("process-" + act->action + "-" + key, restart ? "restart" : "play",
                                                     restart ? "Restart container" : "Start container", *act));
  }
  // The button stands when the row offers a stop; its click asks for the row's stop action.
  if (make_stop_action(row))
    if (auto stop = row.stop_action())
      buttons = std::move(buttons).child(action_button("process-stop-" + key, "stop", tasks::listing::stop_tooltip(row), *stop));
  // The last cell is pushed even when neither button applies, so there are always twelve, one for
  // each column.
  cells.push_back(std::move(buttons));

  const std::string id = "list-process-" + key;
  // The list that holds the rows is told the zoomed kProcessRowHeight for each of them and works
  // out from it which are in sight. Content that made a row taller than this would put the rows
  // after it out of step with the scroll, which is why the texts in the cells are cut to one line.
  auto element = ui::div()
                     .id(id)
                     .flex_row()
                     .flex_none()
                     .items_center()
                     .min_h(look.px(kProcessRowHeight))
                     .w_full()
                     .min_w(look.px(table_min_width(columns)))
                     .border_b(1)
                     .border_color(hsla(c.line()).scale_alpha(0.6f))
                     .cursor_pointer()
                     .group(std::string(kTableRowGroup))
                     .hover(ui::HoverStyle().bg(hsla(c.hover())));
  // Cell i goes into column i, and the loop ends at the shorter of the two, so a mismatch loses
  // the last cells instead of reading past the end.
  for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
    element = std::move(element).child(build_table_cell(app, columns[i], std::move(cells[i])));
  const std::string space_id = row.space_id();
  const std::optional<std::string> agent = row.agent() ? std::optional<std::string>(*row.agent()) : std::nullopt;
  // The whole row opens its space, with the agent that started the process when there is one.
  // Clicks on the agent's name, the ports and the action buttons are stopped before they get here.
  element = std::move(element).on_click(page_listener(weak, [space_id, agent](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
    pcx.emit(PageEvent{page_event::OpenSpace{space_id, std::nullopt, agent}});
  }));
  // The menu's entries and the details are made with the row, before any right click.
  const auto details = process_details(row, host_name_, agent_label, now_ms);
  const std::string details_text = process_details_text(row, details);
  // Shared, so that copies of the menu's builder point at one list of entries instead of each
  // carrying its own.
  auto entries = std::make_shared<const std::vector<ProcessMenuEntry>>(
      process_menu_entries(row, host_name_, agent_label, details_text));
  return menu::with_context_menu(
      id, std::move(element),
      [entries, details, title, space_id, agent, host = host_name_, ports = row.ports(),
       weak](ui::Window&, ui::App&) {
        using Does = ProcessMenuEntry::Does;
        // The ports' entries come first, then the row's own in the order they were made. The
        // builder holds the values from when the row was drawn: an open menu does not follow later
        // changes of the process.
        std::vector<menu::MenuEntry> out = make_port_entries(host, ports);
        for (const auto& e : *entries) {
          switch (e.does) {
            case Does::Separator: out.push_back(menu::MenuEntry::separator()); break;
            case Does::Copy: out.push_back(views::ui::make_copy_text_entry(e.label, e.text)); break;
            case Does::OpenAgent:
              out.push_back(views::ui::make_open_entry(e.label, e.icon, weak, PageEvent{page_event::OpenSpace{space_id, std::nullopt, agent}}));
              break;
            case Does::ShowDetails: out.push_back(views::ui::make_details_entry(e.label, e.icon, title, details, e.text)); break;
            case Does::OpenSpace:
              out.push_back(views::ui::make_open_entry(e.label, e.icon, weak, PageEvent{page_event::OpenSpace{space_id, std::nullopt, std::nullopt}}));
              break;
            // The action is read without a test, so each entry made with Does::Act must carry one.
            case Does::Act: out.push_back(views::ui::make_process_action_entry(e.label, e.icon, weak, ListingPageEvent{*e.action})); break;
          }
        }
        return out;
      });
}

// Looked up by the row's key, not by the agent's id. No value means the row has no label, and
// render_process_row then chooses the words.
std::optional<std::string> ListingPage::ProcessTable::agent_label(const ProcessRow& row) const {
  const auto it = agent_labels.find(row.key);
  return it == agent_labels.end() ? std::nullopt : std::optional(it->second);
}

// Works from `ask` alone and touches no page, which is what allows refresh_process_table to call
// it either directly or from a task. The steps run in a fixed order: filter, sort, then group, so
// the groups are formed from rows that are already in order.
std::shared_ptr<const ListingPage::ProcessTable> ListingPage::make_process_table(ProcessTableAsk ask) {
  auto out = std::make_shared<ProcessTable>();
  // The table keeps a share of the rows because its groups hold references into them, not copies.
  // As long as someone holds the table the references stay good, even after the page has moved on
  // to a newer listing.
  out->rows = std::move(ask.rows);
  out->agent_labels = std::move(ask.agent_labels);
  const std::vector<ProcessRow>& all = *out->rows;
  auto filter = std::move(ask.filter);
  // A top space that no row belongs to any more is cleared before filtering. If the filter names
  // space "a" and the last process of "a" has ended, the filter runs as though no top space had
  // been set. Only this copy of the filter changes; the page's own keeps its choice.
  const bool has_top = filter.top_id && std::ranges::any_of(all, [&](const auto& r) { return r.space_id() == *filter.top_id; });
  if (!has_top) filter.top_id.reset();
  auto kept = state::running_rows::filter_rows(all, filter);
  // With no sort direction the rows stay in the order filter_rows gave them.
  if (ask.sort.direction != SortDirection::None) {
    // The clock is read once, so that all rows are compared against the same moment.
    const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
    std::vector<CellValue> values;
    values.reserve(kept.size());
    for (const auto& r : kept) values.push_back(process_sort_values(r.get(), ask.sort.column, out->agent_label(r.get()), now_ms));
    // These point into `values`, which is complete by now. Adding to `values` after this could
    // move its elements and leave the pointers dangling.
    std::vector<const CellValue*> cells;
    cells.reserve(kept.size());
    for (const auto& value : values) cells.push_back(&value);
    // The result lists positions in `kept`, not rows: an order of 2, 0, 1 puts the third kept row
    // first, then the first, then the second.
    const auto order = ListingPage::order_rows_by_column(cells, ask.sort);
    std::vector<std::reference_wrapper<const ProcessRow>> sorted;
    sorted.reserve(order.size());
    for (auto i : order) sorted.push_back(kept[i]);
    kept = std::move(sorted);
  }
  // Grouping 1 is the second segment of the page's switch, "By kind"; any other value groups by
  // space.
  out->groups = state::running_rows::group_rows(kept, ask.grouping == 1);
  return out;
}

// Called at the start of each render, and cheap when nothing changed. kept_processes_ is the table
// on show together with what it was made from; asked_process_table_ says what a running task is
// making. While a task runs the old table stays on show, so a change of filter over a long listing
// does not blank the page.
void ListingPage::refresh_process_table(Cx& cx) {
  // All that the table depends on, with no table yet: it is compared first and gets its table only
  // once one is made. Anything new that affects the table has to be part of this as well, or a
  // change of it would go unnoticed.
  KeptProcessTable now{process_rows_, host_generation_, filters_.processes, sort(), process_grouping_, nullptr};
  if (kept_processes_ && kept_processes_->same_ask(now)) {
    // Back to what is shown: a table still being made for something else is no longer wanted.
    if (asked_process_table_) {
      asked_process_table_.reset();
      process_table_task_.reset();
    }
    return;
  }
  // The same table is already being made. Without this return, every render in the meantime would
  // start the work over.
  if (asked_process_table_ && asked_process_table_->same_ask(now)) return;
  // The agents that started processes, named as their tabs name them: read here, where the
  // conversations are, and only when a row has one.
  ProcessTableAsk ask{process_rows_, filters_.processes, sort(), process_grouping_, {}};
  // The labels travel inside the ask because make_process_table cannot see the conversations.
  if (std::ranges::any_of(*process_rows_, [](const ProcessRow& r) { return r.agent().has_value(); }))
    ask.agent_labels = label_conversation_items(*process_rows_, host_.conversations);
  // A listing this short is made on the spot, so this very render shows it. Any task still at work
  // on a longer listing is let go first, so that its result cannot replace this one.
  if (process_rows_->size() <= kRowsMadeAtOnce) {
    asked_process_table_.reset();
    process_table_task_.reset();
    now.table = make_process_table(std::move(ask));
    kept_processes_ = std::move(now);
    return;
  }
  // Filtering, sorting and grouping tens of thousands of rows takes longer than a frame.
  asked_process_table_ = now;
  // The rows are shared with the task and the filter is copied, so the page can change its own
  // while the work goes on. Assigning here also replaces the handle of a task started for an
  // earlier ask.
  process_table_task_ = tasks::start_view_task(
      cx, [ask = std::move(ask)]() mutable { return make_process_table(std::move(ask)); },
      [now](ListingPage& page, std::shared_ptr<const ProcessTable> made, Cx& pcx) mutable {
        // Only the latest ask may land. If the filter goes from A to B while A's table is being
        // made, A's result finds B asked for and is dropped; if the page went back to what it
        // already shows, nothing is asked for and the result is dropped too.
        if (!page.asked_process_table_ || !page.asked_process_table_->same_ask(now)) return;
        page.asked_process_table_.reset();
        now.table = std::move(made);
        page.kept_processes_ = std::move(now);
        // The redraw runs refresh_process_table again, which now finds the kept table matching and
        // returns early.
        pcx.notify();
      });
}

// One entry for each port, in the given order: port 3000 on host "box" reads "Open box:3000 in
// browser". With no ports the list is empty, and the row's menu starts with its own entries.
std::vector<menu::MenuEntry> ListingPage::make_port_entries(std::string_view host, const std::vector<std::uint16_t>& ports) {
  std::vector<menu::MenuEntry> out;
  out.reserve(ports.size());
  for (const auto port : ports)
    out.push_back(menu::MenuEntry::item(fmt::format("Open {}:{} in browser", host, port))
                      .with_icon(menu::MenuIcon::named("open"))
                      .on_select([url = port_address(host, port)](ui::Window&, ui::App& app) {
                        (void)app.services().opener->open_url(url);
                      }));
  return out;
}

ui::AnyElement ListingPage::render_processes(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Held at zero or above, and handed on to the lists below, so that rows made later by a scroll
  // count their uptime from the same moment as those already drawn.
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  // The rows the filter keeps, sorted, then grouped: made again only when what they are made from
  // changed, so that a scroll or a hover costs what is in sight.
  refresh_process_table(cx);
  // A long listing's first rows, or a table for them, still being made over a table that shows
  // none: they are coming, not missing ("Nothing running" or "No matches" would be a guess).
  const bool coming = (process_rows_pending_ && process_rows_->empty()) || !kept_processes_ ||
                      (asked_process_table_ && kept_processes_->table->groups.empty());
  // The order matters: a segment's index is stored as the grouping, and make_process_table takes
  // index 1 to mean by kind.
  const std::vector<ui::SegmentItem> segments = {{std::nullopt, "By space", std::nullopt, nullptr, false},
                                                     {std::nullopt, "By kind", std::nullopt, nullptr, false}};
  auto actions = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(look.px(12))
                     .child(ui::div()
                                .id("listing-subtitle")
                                .text_size(look.px(12))
                                .text_color(hsla(c.fg_subtle()))
                                .child(host_.scope_label + " \u00b7 " + std::to_string(running_count_) + " running"))
                     .child(ui::render_segmented_control(
                                cx.app(), "processes-group", segments, process_grouping_, false,
                                [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
                                  (void)weak.update(app, [&](ListingPage& p, Cx& pcx) {
                                    p.choose_process_grouping(static_cast<std::uint8_t>(index), pcx);
                                  });
                                })
                                .id("processes-group"));

  // The listing's own errors, one line each.
  std::array<std::optional<std::string>, 5> error_slots;
  // `running` holds one alternative at a time, so a failure of the whole listing never stands
  // beside the errors of its parts. The parts fail separately: with Docker's listing in error, the
  // processes and builds are still shown under its line.
  if (const auto* failed = std::get_if<RunningFailed>(&host_.running))
    error_slots[0] = "Could not load what is running: " + failed->message;
  if (const auto* listing = std::get_if<records::RunningListing>(&host_.running)) {
    const auto line = [](std::string_view source, const std::optional<std::string>& error) {
      return error ? std::optional<std::string>(std::string(source) + *error) : std::nullopt;
    };
    error_slots[1] = line("Processes: ", listing->process_error);
    error_slots[2] = line("Docker: ", listing->container_error);
    error_slots[3] = line("Builds: ", listing->build_error);
  }
  // The empty slots drop out and the rest keep their order, so the lines always read processes,
  // Docker, builds.
  const std::vector<std::string> errors = collect_present_strings_of_five(std::move(error_slots));

  // A share of the table, not a reference to the kept one: the row lists below capture it, and
  // refresh_process_table may replace kept_processes_ while they are still in use.
  const std::shared_ptr<const ProcessTable> shown = kept_processes_ ? kept_processes_->table : nullptr;

  ui::AnyElement body = ui::div().flex_1();
  // A table with rows comes before all the other cases, so what was there stays readable while a
  // newer table is being made. The cases after it apply only when there is nothing to show, and
  // "still coming" is tested before the two empty states because those state something as a fact.
  if (shown && !shown->groups.empty()) {
    const auto columns = process_columns();
    const float min_width = table_min_width(columns);
    // Every row is one height: each open group's rows are a list in the table's flow of that many
    // rows' height, of which only the rows in sight are made.
    const float row_height = look.zoomed(kProcessRowHeight);
    // The column titles stay at the top while the rows scroll up under them (and move sideways
    // with their columns): deep in the list they still say which column is which.
    auto table = ui::div().flex_col().w_full().min_w(look.px(min_width)).child(
        ui::div().id("list-head-pinned").flex_none().stays_in_sight_y().bg(hsla(c.app())).child(render_table_header(sort(), columns, cx)));
    // Picked by the group's kind: kind 1 shows "build", kind 2 "container". A kind of 4 or more
    // falls outside the table and takes the space icon, so a new icon here needs the bound in the
    // loop raised too.
    static constexpr std::string_view kIcons[] = {"terminal", "build", "container", "host"};
    for (std::size_t g = 0; g < shown->groups.size(); ++g) {
      const auto& group = shown->groups[g];
      const std::string section = "processes." + group.key;
      const bool open = is_section_open(section);
      const std::string_view icon = group.kind < 4 ? kIcons[group.kind] : std::string_view("space");
      // Each group's title stays under the column titles while its rows scroll under it, and
      // goes up with its last row: mid-list the rows in sight still say whose they are.
      // It stands on the page's colour, as it does where it is laid out: the rows under it do not
      // show through its own fill.
      auto section_box = ui::div().id("list-group-" + group.key).flex_col().flex_none().child(
          ui::div()
              .flex_none()
              .bg(hsla(c.app()))
              .stays_in_sight_y_in_parent(look.zoomed(kTableHeadHeight))
              .child(render_group_header_owned(
                  cx.app(), "list-section-" + group.key, ui::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle())),
                  group.label, group.rows.size(), open, ui::AnyElement(), section, cx.weak_view())));
      // A folded group adds its title and nothing else. The title still gives the number of rows,
      // so folding does not hide how many there are.
      if (!open || group.rows.empty()) {
        table = std::move(table).child(std::move(section_box));
        continue;
      }
      const std::size_t count = group.rows.size();
      // The list is given only a count and a height, and asks for rows by range when they come
      // into sight. The builder therefore runs after this render has returned and captures all it
      // needs by value: the shared table, which keeps the rows alive, the group's index, the
      // columns and the clock.
      section_box = std::move(section_box).child(render_section_rows(
          "list-rows-" + group.key, count, row_height,
          [shown, g, columns, now_ms, weak = cx.weak_view()](ui::ItemRange range, ui::Window&, ui::App& app) {
            std::vector<ui::AnyElement> out;
            const auto page = weak.upgrade();
            // The page can be gone by the time a range is asked for; the answer is then no rows.
            if (!page) return out;
            const ListingPage& p = page->read(app);
            const auto& rows = shown->groups[g].rows;
            out.reserve(range.size());
            // The range is also checked against the rows themselves, so a request reaching past
            // the group's end yields fewer rows instead of an invalid read.
            for (std::size_t i = range.start; i < range.end && i < rows.size(); ++i) {
              const ProcessRow& row = rows[i].get();
              out.push_back(p.render_process_row(row, columns, shown->agent_label(row), now_ms, app, weak));
            }
            return out;
          }));
      table = std::move(table).child(std::move(section_box));
    }
    body = render_scroll_body(listing_scroll_, ui::AnyElement(std::move(table).flex_none()));
  } else if (std::holds_alternative<RunningNotLoaded>(host_.running)) {
    // The host has not answered yet: nothing is said about what runs.
    body = ui::div().id("listing-processes-waiting").flex_1();
  } else if (coming) {
    // A long listing's rows still being made: they are coming, not missing.
    body = render_rows_coming(cx.app(), "listing-processes-loading");
  } else if (!filters_active() || process_rows_->empty()) {
    // With filters set but no rows at all, this is still the text shown: the filters are not what
    // leaves the table empty. "No matches" below needs both: 12 rows listed and all of them
    // filtered out, for instance.
    body = ui::render_empty_state(cx.app(), "container", "Nothing running",
                                      {"Dev servers, builds and Docker containers of this workspace's spaces show here."}, {})
               .id("listing-empty")
               .flex_1();
  } else {
    body = ui::render_empty_state(cx.app(), "search", "No matches", {"Nothing listed matches these filters."}, {})
               .id("listing-empty")
               .flex_1();
  }
  // From top to bottom: the errors, the runners, then the table or the text in its place. The
  // minimum height of zero lets the column stay within the page, so the scrolling happens inside
  // the body.
  auto column = ui::div().flex_1().min_h(ui::px(0)).flex_col();
  views::ui::extend_children_from_items(column.child_elements(), errors, [&](const std::string& error, std::size_t i) {
    return ui::AnyElement(ui::div().id("processes-error-" + std::to_string(i)).child(build_problem_line(cx.app(), error)));
  });
  // The runners take at most half of the page; in a short window, whose half leaves the table a
  // few rows, at most a third of the window.
  const float window_height = window.viewport_size().height;
  // The limit grows with the zoom. At zoom 1 a window 700 high is short, and the runners get at
  // most 210; at zoom 1.5 the limit is 1200, so a window 1000 high counts as short too and gives
  // them 300. From the limit up, the cap is half of the space they stand in.
  const ui::Length runners_tallest =
      window_height < look.zoomed(kTallPage) ? ui::px(window_height * 0.3f) : ui::relative(0.5f);
  if (auto runners = render_runners_block(runners_tallest, cx)) column = std::move(column).child(std::move(*runners));
  column = std::move(column).child(std::move(body));
  return render_page_frame(std::move(actions), render_filter_bar(cx), std::move(column), cx);
}

}  // namespace views::pages::listing
