/*
 * Draws one scrolling page of the app's building blocks from fixed sample data, and can report
 * what was painted. Gallery::render takes a Look from the app, has the section functions fill
 * three columns, and, when report_ is set, adds a tiny last canvas whose paint step runs
 * audit_frame over the frame. The switch at the top installs another theme, and the report is
 * written again once the theme differs from the last one reported. The section functions keep no
 * view state of their own: the search field's state lives in Gallery and is passed in.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/gallery/gallery.hpp"

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/group_header.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/board_header.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/drag_chip.hpp"
#include "views/blocks/hints.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/document_rows.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/settings_rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/blocks/theme_cards.hpp"
#include "views/blocks/timeline.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/library/item_row.hpp"
#include "views/editor/block_editor.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/pages/writing_settings/writing_settings.hpp"
#include "views/gallery/samples.hpp"
#include "views/icon_picker/icon_picker.hpp"
#include "views/chat/chat_view.hpp"
#include "views/sidebar/agent_row_lines.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/tree_row.hpp"
#include "views/workbench/context_bar_hints.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/common/page_header.hpp"

namespace views::gallery {

// The gallery shows the building blocks: their names read as they do among them.
using namespace views::ui;

using ui::AnyElement;
using ui::Div;

namespace {

// The unit is milliseconds. Sample times are written as distances back from it, so kNow - 7 *
// 60'000 is seven minutes earlier, and renderers that take a "now" are given the same value, which
// keeps the ages from drifting.
constexpr std::int64_t kNow = 1'765'000'000'000;  // a fixed "now" keeps the page the same run to run

// Turns "icons/plus.svg" into "plus": the slash is at 5, the name is "plus.svg", and its last four
// characters go. A path without a slash works too, because npos + 1 wraps to 0. The ending is cut
// without a look at it, so it must be a dot and three letters.
std::string file_stem(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto name = path.substr(slash + 1);
  return name.substr(0, name.size() - 4);
}

// The frame the sections share: a small title over the content, in a bordered panel. The content
// is taken by value and moved in, so a caller gives up the element it built.
Div section(const Look& look, std::string title, AnyElement content) {
  return ui::div()
      .flex_col()
      .gap(look.px(8))
      .p(look.px(12))
      .rounded(look.px(10))
      .border_1()
      .border_color(hsla(look.c().panel_line()))
      .bg(hsla(look.c().panel()))
      .child(ui::div()
                 .text_size(look.px(11))
                 .font_weight(600)
                 .text_color(hsla(look.c().fg_faint()))
                 .child(ui::text(std::move(title))))
      .child(std::move(content));
}

// Wraps, so a long run of samples goes on in a new line instead of running out of its column. col
// below doesn't wrap.
Div row(const Look& look, float gap = 8) { return ui::div().flex_row().flex_wrap().items_center().gap(look.px(gap)); }
Div col(const Look& look, float gap = 6) { return ui::div().flex_col().gap(look.px(gap)); }

// The cell is 68 wide and the mark's box 24 high whatever is put in, so marks and labels line up
// across a grid. The zero minimum width lets the label's box get narrower than its text, which
// truncate needs to cut a long name inside the cell.
Div labelled(const Look& look, AnyElement el, std::string label) {
  return ui::div()
      .flex_col()
      .items_center()
      .gap(look.px(4))
      .w(look.px(68))
      .child(ui::div().h(look.px(24)).flex_row().items_center().child(std::move(el)))
      .child(ui::div()
                 .w_full()
                 .flex_row()
                 .justify_center()
                 .text_size(look.px(10))
                 .text_color(hsla(look.c().fg_subtle()))
                 .child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(std::move(label)))));
}

AnyElement icons_section(ui::App& app, const Look& look) {
  auto grid = row(look, 4);
  // The grid follows the asset paths and not a list kept here, so an icon added under "icons/"
  // shows up without a change to this function.
  for (const auto& path : assets::collect_paths_with_prefix("icons/")) {
    // The prefix matches this subfolder as well. Its icons are left to the next section, which
    // picks them by file name.
    if (path.starts_with("icons/file-types/")) continue;
    const auto name = file_stem(path);
    // The grid is moved into the builder call and the result stored back. Loops in this file add
    // children this way, and dropping the assignment would leave a moved-from element behind.
    grid = std::move(grid).child(labelled(look, make_icon(name, look.zoomed(16), hsla(look.c().fg_muted())), name));
  }
  (void)app;
  return section(look, "ICONS", std::move(grid));
}

AnyElement file_types_section(ui::App& app, const Look& look) {
  auto grid = row(look, 4);
  for (const char* name : {"run.sh", "main.c", "main.cpp", "site.css", "data.sqlite", "inter.otf", ".gitignore", "main.go",
                           "index.html", "photo.png", "app.js", "package.json", "README.md", "server.mcp", "tool.py",
                           "Gemfile", "lib.rs", "App.swift", "sheet.csv", "notes.txt", "app.ts", "dist.tar.gz", "Makefile"}) {
    // The label is the name of the icon that file_icon_for_name picks, not the sample's file name,
    // so a file mapped to an unexpected icon can be read off the page.
    grid = std::move(grid).child(labelled(look, views::code_view::make_file_type_icon(app, name, look.zoomed(16)),
                                          std::string(state::code_view::file_icon_for_name(name).name)));
  }
  return section(look, "FILE TYPES", std::move(grid));
}

AnyElement logos_section(ui::App& app, const Look& look) {
  auto grid = row(look, 4);
  for (const char* tool : {"claude", "codex", "gemini", "cursor", "copilot", "opencode", "qwen", "kimi", "grok", "kilo",
                           "antigravity", "aider", "unknown"}) {
    grid = std::move(grid).child(labelled(look, ui::make_agent_tool_logo(app, tool, look.zoomed(20)), tool));
  }
  for (const char* url : {"https://github.com/o/r/pull/1", "https://gitlab.com/o/r/-/merge_requests/2"}) {
    // The logo is optional, and a URL without one adds no cell. The label has just two outcomes,
    // GitHub or "gitlab", which is enough for the two URLs above; a third forge in the list would
    // need its own word.
    if (auto logo = ui::make_forge_logo(app, url, look.zoomed(20)))
      grid = std::move(grid).child(labelled(look, std::move(*logo), ui::forge_of_url(url) == ui::Forge::GitHub ? "github" : "gitlab"));
  }
  return section(look, "TOOLS AND FORGES", std::move(grid));
}

AnyElement status_section(ui::App& app, const Look& look) {
  const float s = look.zoomed(14);
  auto marks = row(look, 4)
                   .child(labelled(look, make_agent_status_icon(app, records::AgentActivity::Idle, s), "idle"))
                   .child(labelled(look, make_agent_status_icon(app, records::AgentActivity::Working, s), "working"))
                   .child(labelled(look, make_agent_status_icon(app, records::AgentActivity::Blocked, s), "blocked"))
                   .child(labelled(look, render_agent_status_icon(app, records::WaitingKind::Queued, s), "queued"))
                   .child(labelled(look, render_agent_status_icon(app, records::WaitingKind::Background, s), "background"))
                   .child(labelled(look, make_row_state_icon(app, AgentRowState::Done, s), "done"));
  // The same number, 0 to 5, goes to the icon and the title, so an icon stands over the title of
  // its own column.
  for (std::uint8_t c = 0; c < 6; ++c)
    marks = std::move(marks).child(labelled(look, make_board_column_icon(app, c), std::string(board_column_title(c))));
  auto markers = row(look, 14);
  // The sets run from one nonzero count to four, and the last has a zero in first place. The
  // marker is optional: a set that yields none leaves no gap in the row.
  for (AgentCounts counts : {AgentCounts{1, 0, 0, 0}, AgentCounts{5, 0, 2, 0}, AgentCounts{1, 1, 1, 1}, AgentCounts{0, 2, 0, 3}})
    if (auto m = render_agent_marker(app, counts)) markers = std::move(markers).child(std::move(*m));
  auto rings = row(look, 10);
  // The pairs give the ring nothing done (0 of 4), part done (1 of 3, 2 of 3) and a first number
  // above the second (5 of 4), the case where a plain fraction would pass 1.
  for (auto [d, t] : {std::pair{0, 4}, {1, 3}, {2, 3}, {5, 4}}) rings = std::move(rings).child(make_progress_ring(app, d, t, look.zoomed(18)));
  auto flashes = row(look, 6);
  for (std::uint8_t k = 0; k < 10; ++k) {
    // An overlay gets a relative box of its own that hides overflow, so ten of them can stand side
    // by side without covering their neighbours.
    flashes = std::move(flashes).child(ui::div()
                                           .relative()
                                           .size(look.px(22))
                                           .rounded(look.px(4))
                                           .overflow_hidden()
                                           .border_1()
                                           .border_color(hsla(look.c().line()))
                                           .child(render_flash_overlay(app, "gallery", Flash{1, k}, true)));
  }
  auto carets = row(look, 10)
                    .child(make_caret_icon(app, true))
                    .child(make_caret_icon(app, false))
                    .child(ui::div().h(look.px(20)).child(make_disclosure_caret(app, false)))
                    .child(make_icon_with_badge(app, make_icon("folder", look.zoomed(14), hsla(look.c().fg_subtle())),
                                                ui::div().size(look.px(5)).rounded_full().bg(hsla(look.c().on_accent())),
                                                hsla(look.c().accent()), std::nullopt, 1))
                    .child(views::entity_icon::render_icon(
                        app, {std::nullopt, "docs", std::nullopt, views::entity_icon::IconKind::Workspace}, look.zoomed(20)))
                    .child(views::entity_icon::render_icon(
                        app, {std::nullopt, "\u00dfeta", std::nullopt, views::entity_icon::IconKind::Workspace}, look.zoomed(20)))
                    .child(make_avatar(app, "octocat", std::nullopt, look.zoomed(20)));
  return section(look, "STATUS MARKS", col(look, 10).child(std::move(marks)).child(std::move(markers)).child(std::move(rings))
                                            .child(std::move(flashes)).child(std::move(carets)));
}

// The search state comes from the caller because a render builds its elements anew: a state made
// here would be replaced on the next draw and lose the typed text.
AnyElement chrome_section(ui::App& app, const Look& look, const ui::View<ui::kit::InputState>& search) {
  auto buttons = row(look, 6)
                     .child(render_icon_button(app, "g-btn-1", "sidebar", false, true, "Show sidebar"))
                     .child(render_icon_button(app, "g-btn-2", "sidebar", true, true, "Hide sidebar"))
                     .child(render_icon_button(app, "g-btn-3", "plus", false, false, "New tab"))
                     .child(render_icon_button(app, "g-btn-4", "refresh", true, false, "Reload"));
  auto drag_chips = row(look, 6)
                        .child(render_drag_chip(app, "Deploy notes", {DragChipKind::Menu, "g-drag-menu", true}))
                        .child(render_drag_chip(app, "api-server", {DragChipKind::Row, "g-drag-row", false}));
  // The first two crumbs have handlers that do nothing, while the last has an empty one. Its title
  // is long, so the header has to share its width between the crumbs, the chip and the two
  // buttons.
  std::vector<views::ui::BreadcrumbItem> crumbs{{"Workspace", [](ui::Window&, ui::App&) {}}, {"Issues", [](ui::Window&, ui::App&) {}},
                            {"ENG-142 Sessions expire while an agent is still writing", {}}};
  auto header = views::ui::render_page_header(app, std::move(crumbs),
                                   ui::render_pull_request_number_chip(app, ui::PullRequestChipData{"u", "OPEN", 142, false, ""}),
                                   row(look, 4).child(render_icon_button(app, "g-h-1", "external-link", false, true, "Open"))
                                       .child(render_icon_button(app, "g-h-2", "more", false, true, "More")));
  // Rows are emplaced one at a time, because a vector made from a braced list would have to copy
  // its elements rather than move them.
  std::vector<AnyElement> rows;
  rows.emplace_back(ui::div().px(look.px(10)).py(look.px(8)).child(render_pair_line("Default agent", "claude")));
  rows.emplace_back(ui::div().px(look.px(10)).py(look.px(8)).child(render_pair_line("Attachments", format_byte_size(1234567))));
  rows.emplace_back(ui::div().px(look.px(10)).py(look.px(8)).child(render_pair_line("Started", format_local_time_ms(kNow))));
  // The two group headers show opposite cases: open with a count of 12 and a trailing icon, and
  // closed with a count of 0 and nothing trailing. Fixed widths of 420 and 320 keep these blocks
  // from stretching over the column.
  return section(look, "PAGE CHROME",
                 col(look, 10)
                     .child(std::move(buttons))
                     .child(std::move(drag_chips))
                     .child(ui::div().w_full().bg(hsla(look.c().app())).rounded(look.px(6)).child(std::move(header)))
                     .child(render_search_field_240(app, search))
                     .child(ui::div().w(look.px(420)).child(views::ui::render_group_header(
                         app, "g-group-open", make_icon("issues", look.zoomed(14), hsla(look.c().fg_subtle())), "In review", 12,
                         true, ui::AnyElement(make_icon("plus", look.zoomed(14), hsla(look.c().fg_subtle()))), {})))
                     .child(ui::div().w(look.px(420)).child(views::ui::render_group_header(
                         app, "g-group-closed", make_icon("link", look.zoomed(14), hsla(look.c().fg_subtle())), "No label", 0,
                         false, {}, {})))
                     .child(render_card(app, std::move(rows)).w(look.px(320))));
}

AnyElement buttons_section(ui::App& app, const Look& look) {
  // The last button isn't a style of its own: it is ControlBordered drawn at half opacity, which
  // the caller sets on the returned element.
  auto buttons = row(look, 8).flex_wrap()
                     .child(render_button(app, "g-b-accent", "open", "Open in browser", ButtonStyle::Accent))
                     .child(render_button(app, "g-b-control", std::nullopt, "Deny", ButtonStyle::Control))
                     .child(render_button(app, "g-b-bordered", std::nullopt, "Refresh", ButtonStyle::ControlBordered))
                     .child(render_button(app, "g-b-selected", "restart", "Restart", ButtonStyle::Selected))
                     .child(render_button(app, "g-b-ghost", std::nullopt, "Clear", ButtonStyle::Ghost))
                     .child(render_button(app, "g-b-off", std::nullopt, "Open conversation", ButtonStyle::ControlBordered)
                                .opacity(0.5f));
  std::vector<AnyElement> actions;
  actions.emplace_back(render_button(app, "g-b-empty", "plus", "New document", ButtonStyle::Accent));
  return section(look, "BUTTONS AND EMPTY STATES",
                 col(look, 10)
                     .child(std::move(buttons))
                     .child(ui::div().w_full().h(look.px(300)).child(render_empty_state(
                         app, "dashboard", "Dashboard not found", {"It may have been deleted."}, std::move(actions)))));
}

AnyElement segments_section(ui::App& app, const Look& look) {
  // One shared handler object that does nothing. The items that carry it hold a pointer to the
  // same object, and an item with nullptr has no menu.
  auto menu = std::make_shared<const SegmentMenu>([](ui::Point, std::optional<ui::Point>, ui::Window&, ui::App&) {});
  // A lambda, so that the two controls below are given separate but equal lists. The third item
  // has no count at all, which is not the same as a count of 0.
  auto items = [&] {
    std::vector<SegmentItem> v;
    v.push_back({12, "By state", "status-working", nullptr, false});
    v.push_back({4, "Recent", "status-queued", menu, true});
    v.push_back({std::nullopt, "Name", std::nullopt, menu, false});
    return v;
  };
  auto select = [](std::size_t, ui::Window&, ui::App&) {};
  // The selected index is written into the calls, 1 and then 0, and select ignores what it is
  // given, so a click leaves the selection where it is.
  return section(look, "SEGMENTED CONTROLS",
                 col(look, 8)
                     .child(ui::div().flex_row().child(render_segmented_control(app, "g-sort", items(), 1, false, select)))
                     .child(ui::div().w(look.px(360)).child(render_segmented_control(app, "g-fill", items(), 0, true, select))));
}

AnyElement tree_rows_section(ui::App& app, const Look& look) {
  using views::sidebar::TreeRow;
  // The handler is a real function object with an empty body, not a null pointer. The icon name is
  // passed along as a string_view, so its text must live long enough; the literals used below last
  // for the whole run.
  auto action = [](const char* label, std::string_view icon, bool danger = false) {
    return views::sidebar::TreeRowAction{
        label, icon,
        std::make_shared<const views::sidebar::TreeRowHandler>(
            [](views::sidebar::Sidebar&, ui::Window&, ui::Context<views::sidebar::Sidebar>&) {}),
        danger};
  };
  auto list = col(look, 1).w(look.px(300));
  {
    // The samples sit in blocks of their own, so a row starts from the defaults and nothing set
    // for one, such as selected or dim, carries over to the next. The row is moved into the
    // renderer and is spent after that.
    TreeRow r;
    r.id = "g-row-1";
    r.label = "Sessions expire while an agent is still writing";
    r.icon = make_icon("pull-request", look.zoomed(14), ui::pull_request_state_color(app, "open"));
    r.detail = "#142";
    r.actions = {action("Open in the browser", "external-link"), action("Copy", "copy"), action("Close", "trash", true)};
    list = std::move(list).child(views::sidebar::Sidebar::render_tree_row(app, std::move(r)));
  }
  {
    TreeRow r;
    r.id = "g-row-2";
    r.label = "api";
    r.icon = make_icon("folder", look.zoomed(14), hsla(look.c().fg_subtle()));
    r.selected = true;
    r.trailing.emplace_back(render_check_count(app, CheckState::Failed, 2, false));
    list = std::move(list).child(views::sidebar::Sidebar::render_tree_row(app, std::move(r)));
  }
  {
    TreeRow r;
    r.id = "g-row-3";
    r.label = "postgres";
    r.icon = make_icon("box", look.zoomed(14), hsla(look.c().fg_subtle()));
    r.detail = "stopped 5432";
    r.dim = true;
    r.badge = ui::render_pull_request_number_chip(app, ui::PullRequestChipData{"u", "", 9, true, ""});
    list = std::move(list).child(views::sidebar::Sidebar::render_tree_row(app, std::move(r)));
  }
  {
    TreeRow r;
    r.id = "g-row-4";
    r.label = "vite dev server with a label that is far too long for the sidebar";
    r.icon = make_icon("terminal", look.zoomed(14), hsla(look.c().fg_subtle()));
    // Label and detail together are far wider than the 300 of the list, so this row shows which of
    // them gives way first.
    r.detail = "port 5173 and a very long detail that shrinks first";
    list = std::move(list).child(views::sidebar::Sidebar::render_tree_row(app, std::move(r)));
  }
  // The branch rows are gathered first because wrap_children takes a nested level as one list and
  // gives back a single element for it.
  std::vector<AnyElement> children;
  for (const char* name : {"feature/login", "fix/flaky-test", "main"}) {
    TreeRow r;
    r.id = std::string("g-branch-") + name;
    r.label = name;
    r.icon = make_icon("git-branch", look.zoomed(14), hsla(look.c().fg_subtle()));
    children.emplace_back(views::sidebar::Sidebar::render_tree_row(app, std::move(r)));
  }
  list = std::move(list).child(ui::wrap_children(app, std::move(children)));

  records::ConversationSummary conv;
  // The lines below go through these four steps in order: the first two together as done steps,
  // then 2 and 3 one by one. A step added or removed here has to be matched there.
  conv.steps = {{"Read the failing test", true, false}, {"Find the cause", true, false},
                {"Fix the session refresh", false, true}, {"Run the whole suite", false, false}};
  // Static, so the map is built at the first render and reused. "m1" has a tool name, while "m2"
  // is present without a value, which a lookup has to tell apart from an id that is missing.
  static const std::unordered_map<std::string, std::optional<std::string>> senders{{"m1", "codex"}, {"m2", std::nullopt}};
  views::sidebar::AgentLineContext cx{conv, records::AgentActivity::Working, kNow, senders};
  auto lines = col(look, 4).w(look.px(300)).pl(look.px(28)).text_size(look.px(12));
  lines = std::move(lines).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::DoneSteps{{conv.steps[0], conv.steps[1]}}));
  lines = std::move(lines).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::Step{2, true}));
  lines = std::move(lines).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::Step{3, false}));
  lines = std::move(lines).child(views::sidebar::render_agent_row_line(
      app, cx, views::sidebar::HeldMessageRow{"m1", "reviewer", "Please also cover the refresh path", double(kNow - 7 * 60'000), 1, false}));
  // This message is two hours old, against seven minutes for the one above, and its text is empty.
  // The cast to double loses nothing: kNow is about 1.8e12, far below 2^53, up to which a double
  // holds whole numbers exactly.
  lines = std::move(lines).child(views::sidebar::render_agent_row_line(
      app, cx, views::sidebar::HeldMessageRow{"m2", "An agent", "", double(kNow - 2 * 3'600'000), 2, true}));
  return section(look, "SIDEBAR ROWS", col(look, 10).child(std::move(list)).child(std::move(lines)));
}

AnyElement chips_section(ui::App& app, const Look& look) {
  auto filters = row(look, 6);
  for (auto [label, key] : {std::pair{"Status: Working", "status"}, {"Space: api", "space"}, {"Label: a very long label name here", "label"}})
    filters = std::move(filters).child(views::listing::render_filter_chip(app, "g-filter", FilterChip{label, key, nullptr}));
  auto pills = row(look, 6);
  // The three calls get the same "codex" next to their own choice, so the two agree for the middle
  // pill alone.
  for (auto [tool, label] : {std::pair{"claude", "Claude"}, {"codex", "Codex"}, {"gemini", "Gemini"}})
    pills = std::move(pills).child(views::app_settings::render_default_agent_pill(app, "codex", AgentChoice{tool, label}, {}));
  auto checks = row(look, 12);
  // The last argument is true for the failed state only. Skipped comes with a count of 0, so the
  // row includes a zero.
  for (auto [state, n] : {std::pair{CheckState::Passed, 12u}, {CheckState::Failed, 2u}, {CheckState::Running, 3u}, {CheckState::Skipped, 0u}})
    checks = std::move(checks).child(render_check_count(app, state, n, state == CheckState::Failed));
  auto prs = row(look, 6);
  // "MERGED" and "merged" are both here, so a chip that minds the case of the state would differ
  // between them. "OPEN" comes twice, plain and as a draft.
  for (auto [state, draft] : {std::pair{"OPEN", false}, {"MERGED", false}, {"CLOSED", false}, {"OPEN", true}, {"merged", false}})
    prs = std::move(prs).child(ui::render_pull_request_number_chip(app, ui::PullRequestChipData{"u", state, 1204, draft, ""}));
  auto ai = row(look, 6);
  // The row shows what offered_actions returns for a text that isn't empty, so it follows that
  // function and needs no list here.
  for (const auto& a : views::block_editor::ai::offered_actions("some text"))
    ai = std::move(ai).child(views::block_editor::render_ai_chip(app, a, {}));
  auto code = row(look, 6).children(render_pairing_code(app, "K7Q2M-X9ZP4"));
  auto heavy = col(look, 4)
                   .w(look.px(320))
                   .text_size(look.px(12))
                   .child(sidebar::heavy::render_detail_row(app, "Folder", "/home/me/src/api"))
                   .child(sidebar::heavy::render_detail_row(app, "Priority", "high"))
                   .child(sidebar::heavy::render_detail_row(app, "PID", "48213"));
  return section(look, "CHIPS AND PILLS",
                 col(look, 10).child(std::move(filters)).child(std::move(pills)).child(std::move(checks)).child(std::move(prs))
                     .child(std::move(ai)).child(std::move(code)).child(std::move(heavy)));
}

AnyElement canvas_section(ui::App& app, const Look& look) {
  // Makes a new empty container on each call, since the layouts and the modes both move theirs
  // into the page.
  auto group = [&] {
    return ui::div().flex_row().items_center().gap(ui::px(2)).rounded(ui::px(8)).bg(hsla(look.c().control())).p(ui::px(2));
  };
  auto layouts = group();
  // Tree is passed as the current layout in all four calls and l is the choice being drawn, so the
  // second button is the one where they match.
  for (auto l : {CanvasLayoutKind::Grid, CanvasLayoutKind::Tree, CanvasLayoutKind::Columns, CanvasLayoutKind::Free})
    layouts = std::move(layouts).child(render_layout_choice(app, CanvasLayoutKind::Tree, l, {}));
  auto modes = group()
                   .child(render_mode_choice(app, CanvasMode::Simple, CanvasMode::Simple, {}))
                   .child(render_mode_choice(app, CanvasMode::Simple, CanvasMode::Expert, {}));
  auto tools = make_framed_bar(app)
                   .relative()
                   .bottom(ui::auto_length())  // in the header's line, not floating
                   .gap(ui::px(2))
                   .child(render_tool_button(app, CanvasTool::Grab, "hand", CanvasTool::Grab, "Grab (H)", {}))
                   .child(render_tool_button(app, CanvasTool::Grab, "cursor", CanvasTool::Select, "Select (V)", {}));
  auto headers = ui::div().flex_row().flex_wrap().gap(ui::rems(0.5f));
  // Steps over every second column: c is 0, 2 and 4, and c * 3 gives counts of 0, 6 and 12, so one
  // of the headers stands over an empty column.
  for (std::uint8_t c = 0; c < 6; c += 2) headers = std::move(headers).child(render_column_header(app, c, c * 3u, std::nullopt));
  return section(look, "CANVAS AND BOARD",
                 col(look, 10).child(row(look, 10).child(std::move(tools)).child(std::move(layouts)).child(std::move(modes)))
                     .child(std::move(headers)));
}

AnyElement timeline_section(ui::App& app, const Look& look) {
  records::PullRequestTimelineEntry review;
  review.id = "r1";
  review.kind = "review";
  review.author = records::ForgeUser{"marta", std::nullopt};
  review.state = "APPROVED";
  review.body = "Looks good. The refresh now **waits** for the write to finish.";
  review.created_at = kNow - 3 * 3'600'000;
  // Copied after the review is filled in, so kind and author carry over and only the id, state,
  // body and time are replaced. A field set on review further down wouldn't reach this entry.
  records::PullRequestTimelineEntry changes = review;
  changes.id = "r2";
  changes.state = "CHANGES_REQUESTED";
  changes.body = "Please keep the old token until the new one is stored.";
  // 26 hours, just past a day, where the first review is 3 hours old and the comment below a
  // minute and a half.
  changes.created_at = kNow - 26 * 3'600'000;
  records::PullRequestTimelineEntry comment;
  comment.id = "c1";
  comment.kind = "comment";
  // White space only, and the author is left at its default: the entry with the least to show.
  comment.body = "   ";
  comment.created_at = kNow - 90'000;
  return section(look, "PULL REQUEST TIMELINE",
                 col(look, 12)
                     .w(look.px(460))
                     .child(pages::pull_request::PullRequestPage::render_timeline_entry(app, review, kNow))
                     .child(pages::pull_request::PullRequestPage::render_timeline_entry(app, changes, kNow))
                     .child(pages::pull_request::PullRequestPage::render_timeline_entry(app, comment, kNow))
                     .child(pages::pull_request::PullRequestPage::render_timeline_placeholder(app, 0))
                     .child(pages::pull_request::PullRequestPage::render_timeline_placeholder(app, 1)));
}

AnyElement hints_section(ui::App& app, const Look& look) {
  // The hint renderers are put on a menu surface made here, with the menu's own background and
  // line colours, so that their text is seen against the colours of a menu and not of the panel.
  auto card = ui::div()
                  .p(look.px(10))
                  .rounded(look.px(8))
                  .bg(hsla(look.c().menu()))
                  .border_1()
                  .border_color(hsla(look.c().menu_line()))
                  .child(render_hint_card(app, HintCard{"Waiting for you", "The agent asked to run a migration.", "api \u00b7 tab 3"}));
  auto text = ui::div()
                  .px(look.px(10))
                  .rounded(look.px(8))
                  .bg(hsla(look.c().menu()))
                  .border_1()
                  .border_color(hsla(look.c().menu_line()))
                  .child(render_hint_text_narrow(app, HintText{"Splits the pane to the right and starts a new agent in the same space."}));
  auto launch = col(look, 8)
                    .w(look.px(240))
                    .child(workbench::render_labelled_group(app, "Launched with", {{"claude --model opus", "Command"}, {"/home/me/src/api-with-a-long-path", "Folder"}}))
                    .child(workbench::render_labelled_group(app, "Tokens so far", {{"1,234,567", "Input"}, {"89,012", "Output"}}));
  auto meters = col(look, 8).w(look.px(240));
  // The tuple holds detail as a const char*, so *detail is its first character. For the empty
  // string of "Week" that is the terminating zero, and the row gets no detail instead of an empty
  // one. The first row agrees with itself: 84k of 200k is 42 percent.
  for (auto [p, label, detail] : {std::tuple{42.0, "Context", "84k of 200k"}, {80.0, "Session", "resets 4 pm"}, {96.0, "Week", ""}})
    meters = std::move(meters).child(workbench::ContextHint::render_usage_row(
        app, HintUsageRow{*detail ? std::optional<std::string>(detail) : std::nullopt, label, p}));
  return section(look, "HINTS", col(look, 10).child(row(look, 10).items_start().child(std::move(card)).child(std::move(text)))
                                    .child(row(look, 24).items_start().child(std::move(launch)).child(std::move(meters))));
}

AnyElement settings_section(ui::App& app, const Look& look) {
  auto tiles = ui::div().flex_row().flex_wrap().items_stretch().gap(look.px(6));
  for (auto [value, label, lit] : {std::tuple{"16", "Cores", false}, {"31.2 GB", "Memory", true}, {"12.8 GB", "Free now", false}})
    tiles = std::move(tiles).child(pages::app_settings::AppSettingsPage::render_capacity_tile(app, CapacityTile{value, label, lit}));
  auto usage = col(look, 0).w(look.px(460));
  records::WritingUsageEntry e;
  e.at = double(kNow - 5 * 60'000);
  e.provider = records::WritingProvider::Openai;
  e.model = "gpt-writing-large-2025-preview-with-a-long-name";
  e.action = "Improve";
  e.input_tokens = 1234567;
  e.output_tokens = 89;
  e.cost_usd = 0.01234;
  usage = std::move(usage).child(pages::writing_settings::WritingSettings::render_usage_row(app, e, kNow));
  // The second row reuses the entry. Provider, model, action and time are replaced, while the
  // token counts and the cost stay as they were, so both rows show the same numbers.
  e.provider = records::WritingProvider::Agent;
  e.model = "opus";
  e.action = "Shorten";
  e.at = double(kNow - 2 * 86'400'000);
  usage = std::move(usage).child(pages::writing_settings::WritingSettings::render_usage_row(app, e, kNow));
  return section(look, "SETTINGS", col(look, 10).child(std::move(tiles)).child(std::move(usage)));
}

AnyElement listing_section(ui::App& app, const Look& look) {
  records::VaultEntry folder = records::VaultEntry::Folder{"docs/plans", "plans", {}};
  // std::get throws if the variant holds something else; here the folder was put in one line
  // earlier. resize fills the empty list with twelve copies of one file, which gives the folder
  // row a number of children without naming them.
  std::get<records::VaultEntry::Folder>(folder).children.resize(12, records::VaultEntry::File{"x", "x"});
  // The folder goes through ListingEntry::of, while the two files are written out directly with no
  // third value. One has its extension in lower case and the other in upper case.
  auto list = col(look, 1)
                  .w(look.px(300))
                  .child(render_listing_row(app, ListingEntry::of(folder), {}))
                  .child(render_listing_row(app, {"docs/notes.md", "notes.md", std::nullopt}, {}))
                  .child(render_listing_row(app, {"docs/README.MD", "README.MD", std::nullopt}, {}));
  auto tabs = ui::div().flex_row().gap(ui::rems(0.25f));
  const std::pair<icon_picker::PickerTab, const char*> kTabs[] = {{icon_picker::PickerTab::Icons, "Icons"},
                                                                  {icon_picker::PickerTab::Emoji, "Emoji"},
                                                                  {icon_picker::PickerTab::Image, "Image"}};
  // Icons is passed as the chosen tab each time, so the first button is the one drawn as chosen.
  for (const auto& [tab, label] : kTabs)
    tabs = std::move(tabs).child(icon_picker::Picker::render_tab_button(tab, label, icon_picker::PickerTab::Icons, app, {}));
  auto files = col(look, 2)
                   .w(look.px(300))
                   .child(dialogs::render_written_file_line(app, "src/auth/session.rs"))
                   .child(dialogs::render_written_file_line(app, "tests/auth/refresh_while_writing_test.rs"));
  return section(look, "DOCUMENTS", col(look, 10).child(std::move(list)).child(std::move(tabs)).child(std::move(files)));
}

AnyElement library_section(ui::App& app, const Look& look) {
  // Fills the fields the samples share and dates them 42 minutes back. Link, status, detail and
  // pull request stay at their defaults, and the callers that need them set them afterwards.
  auto lib = [](std::string kind, std::string key, std::string title) {
    records::LibraryItem i;
    i.kind = std::move(kind);
    i.key = std::move(key);
    i.title = std::move(title);
    i.last_at = static_cast<double>(kNow - 42 * 60'000);
    return i;
  };
  auto pr = lib("pull-request", "pr-81", "Refresh the session while a request is in flight");
  pr.url = "https://github.com/acme/api/pull/81";
  pr.status = "open";
  pr.detail = "open";
  auto commit = lib("commit", "3f9c2e1a7b5d", "Keep the refresh token across restarts");
  commit.detail = "api";
  auto branch = lib("branch", "feature/login", "feature/login");
  branch.pull_request = records::BranchPullRequest{81, "https://github.com/acme/api/pull/81", "merged", std::nullopt};
  auto rows = col(look, 0).w(look.px(470));
  int n = 0;
  // The braced list copies pr, commit and branch and holds the other five as temporaries. It lives
  // until the loop is over, so a reference to its items is enough.
  for (const auto& item : {pr, commit, branch, lib("issue", "ENG-12", "Login loops on expired tokens"),
                           lib("link", "l", "OAuth 2.0 refresh token rotation"), lib("image", "i", "login-screen.png"),
                           lib("artifact", "a", "Coverage report"), lib("document", "d", "Session design notes")})
  {
    // The second row shows the keyboard highlight.
    rows = std::move(rows).child(views::library::render_item_row(app, "g-lib-" + std::to_string(n), item,
                                                                 std::string("Ada in api"), kNow, n == 1,
                                                                 hsla(look.c().panel())));
    // Numbers the eight rows, which gives them the distinct ids g-lib-0 to g-lib-7 and also picks
    // the highlighted one.
    ++n;
  }
  auto statuses = row(look, 4);
  using S = records::IssueStatus;
  const std::pair<S, const char*> kinds[] = {{S::Backlog, "backlog"}, {S::Todo, "todo"}, {S::InProgress, "in progress"},
                                             {S::InReview, "in review"}, {S::Done, "done"}, {S::Canceled, "canceled"}};
  for (const auto& [status, label] : kinds)
    statuses = std::move(statuses).child(labelled(look, views::issues::render_issue_status_icon(app, status, look.zoomed(14)), label));
  std::vector<records::IssueEntry> subs(2);
  subs[0].id = "g1", subs[0].identifier = "ENG-13", subs[0].title = "Retry the refresh once", subs[0].status = S::InReview;
  subs[1].id = "g2", subs[1].identifier = "ENG-14", subs[1].title = "Drop the old cookie", subs[1].status = S::Canceled;
  std::vector<AnyElement> sub_rows;
  // These point into subs, so the vector must not grow or be destroyed before build_sub_issue_rows
  // has run. It has its two elements from the start for that reason as well: growing could move
  // them.
  const records::IssueEntry* const shown[] = {&subs[0], &subs[1]};
  // The rows are appended to sub_rows instead of being returned. The loop below then moves them
  // out one by one, and sub_rows isn't used again.
  views::pages::issue::IssuePage::build_sub_issue_rows(app, shown, {}, sub_rows);
  auto sub_list = col(look, 0).w(look.px(470));
  for (auto& r : sub_rows) sub_list = std::move(sub_list).child(std::move(r));
  return section(look, "LIBRARY AND ISSUES",
                 col(look, 10).child(std::move(rows)).child(std::move(statuses)).child(std::move(sub_list)));
}

AnyElement runs_section(ui::App& app, const Look& look) {
  // The calls below push their elements into a list owned by the caller. Three separate lists are
  // needed because they end up in three containers with different gaps and text styles.
  Children lines;
  pages::pull_request::PullRequestPage::push_skeleton_lines(app, lines, 0, 5);
  Children working, bars;
  chat::ChatView::push_working_dots(app, working, 0, 3);
  onboarding::render_step_bars(app, bars, 1, 7, 3);
  return section(look, "LOADING AND RUNS",
                 col(look, 10)
                     .child(ui::div().w(look.px(300)).flex_col().gap(look.px(6)).children(std::move(lines)))
                     .child(row(look, 14)
                                .child(ui::div().flex_row().items_center().gap(look.px(4)).text_size(look.px(12))
                                           .text_color(hsla(look.c().fg_faint())).children(std::move(working)).child(ui::text("Thinking\u2026")))
                                .child(ui::div().flex_row().items_center().gap(look.px(6)).children(std::move(bars)))));
}

AnyElement themes_section(ui::App& app, const Look& look) {
  std::vector<ThemeCardEntry> entries{
      {records::ThemeMode{records::ThemeMode::Kind::System, 0}, "System", "Follows your computer's light or dark mode"},
      {records::ThemeMode{records::ThemeMode::Kind::Dark, 0}, "Dark", "Always dark"},
      {records::ThemeMode{records::ThemeMode::Kind::Light, 0}, "Light", "Always light"},
  };
  // The chosen mode is fixed to Dark and the handler is null, so this grid doesn't follow the
  // theme the page is drawn in. The switch at the top of the page is what changes it.
  return section(look, "THEMES",
                 ui::div().w(look.px(460)).child(views::ui::render_theme_card_grid(app, records::ThemeMode{records::ThemeMode::Kind::Dark, 0},
                                                                        entries, 3, nullptr)));
}

// Visits an element and then its children, adding to the counts in out. An empty or culled element
// ends its branch, so nothing below it is counted. The parent's bounds are handed down because a
// text is measured against the box around it.
void walk(ui::AnyElement& e, ui::Element* parent, ui::Bounds parent_bounds, ui::Bounds view, GalleryAudit& out) {
  if (!e || e.culled()) return;
  ui::Element* el = e.get();
  // Icons count only where their bounds meet the window, which lets the number be compared with
  // the icons the scene holds. Texts have no such test, so those scrolled out of view count unless
  // they were culled.
  if (dynamic_cast<ui::Svg*>(el) && e.bounds().intersects(view)) ++out.icons;
  // A lone no-break space is treated like an empty text: it shows nothing, so it is left out.
  if (const std::string* t = el->shown_text(); t && !t->empty() && *t != "\u00a0") {
    ++out.texts;
    // Half a unit of slack absorbs rounding. With a parent whose right edge is at 100, a text
    // ending at 100.4 passes and one ending at 100.6 counts. Only left and right are compared, and
    // the root, which has no parent, is passed over.
    bool over = parent && (e.bounds().right() > parent_bounds.right() + 0.5f || e.bounds().left() < parent_bounds.left() - 0.5f);
    // A text can also be wider than its own box while that box fits the parent. A layout 121.5
    // wide in a box of 120 counts, with one unit of slack. The result is or-ed with the first
    // test, so a text that fails both still counts once.
    if (auto* te = dynamic_cast<ui::Text*>(el); te && te->text_layout())
      over = over || te->text_layout()->width > e.bounds().size.width + 1.0f;
    out.overflowing += over ? 1 : 0;
  }
  el->for_each_child([&](ui::AnyElement& c) { walk(c, el, e.bounds(), view, out); });
}

}  // namespace

// Needs a window whose current frame is laid out and painted, since it reads element bounds and
// the scene. The walk starts at the root without a parent, with the window's area from 0,0 as the
// view.
GalleryAudit audit_frame(ui::Window& window) {
  GalleryAudit out;
  walk(window.root_element(), nullptr, {}, ui::Bounds{{0, 0}, window.viewport_size()}, out);
  // Counted from the drawing operations and not from the tree, so an icon that has an element but
  // was never drawn shows as a gap between icons and icons_drawn.
  for (const auto& op : window.scene().ops()) out.icons_drawn += std::holds_alternative<ui::draw::Svg>(op) ? 1 : 0;
  return out;
}

// The search field's state is made once, together with the gallery, and held as a view, so what is
// typed outlives the redraws.
Gallery::Gallery(ui::Context<Gallery>& cx)
    : search_(cx.new_view<ui::kit::InputState>([](auto&) {
        ui::kit::InputState s;
        s.placeholder("Search settings");
        return s;
      })) {}

ui::AnyView Gallery::build_root(ui::Window& window, ui::App& app) {
  // report_ is set before the gallery is moved into its view, so the first render already adds the
  // reporting canvas. The view is then wrapped in the kit's root, which becomes the window's
  // content.
  auto gallery = app.new_view<Gallery>([](ui::Context<Gallery>& cx) {
    Gallery g(cx);
    g.report_ = true;
    return g;
  });
  return ui::AnyView(ui::kit::make_root(window, app, ui::AnyView(gallery)));
}

ui::AnyElement Gallery::render(ui::Window&, ui::Context<Gallery>& cx) {
  ui::App& app = cx.app();
  // Built anew on each render, so a theme installed by the switch shows on the next draw.
  const Look look(app);
  // flex_none keeps a column at its 500 width when the window is narrower than the three together;
  // shrinking would change the wrapping and the overflow count.
  auto column = [&] { return ui::div().flex_col().gap(look.px(12)).flex_none(); };
  const bool dark = look.c().is_dark;
  // The items' order carries the meaning: index 0 is dark and 1 is light, both in the selected
  // index and in the handler. Swapping them means changing both places.
  auto theme_switch = render_segmented_control(
      app, "gallery-theme", {SegmentItem{std::nullopt, "Dark", std::nullopt, nullptr, false}, SegmentItem{std::nullopt, "Light", std::nullopt, nullptr, false}},
      dark ? 0 : 1, false, [](std::size_t i, ui::Window&, ui::App& a) {
        theme::ThemeSetting setting;
        setting.mode.kind = i == 0 ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
        // The mode and the last argument come from the same index and have to agree. The rest of
        // the setting is left at its defaults.
        theme::install_setting(a, setting, i == 0);
      });
  auto page = ui::div()
                  .id("gallery")
                  .size_full()
                  .flex_col()
                  .gap(look.px(12))
                  .p(look.px(12))
                  .bg(hsla(look.c().app()))
                  .text_color(hsla(look.c().fg()))
                  .text_size(look.px(13))
                  .overflow_y_scroll()
                  .child(ui::div().flex_row().items_center().child(std::move(theme_switch)))
                  .child(ui::div()
                             .flex_row()
                             .items_start()
                             .gap(look.px(12))
                             .child(column()
                                        .w(look.px(500))
                                        .child(icons_section(app, look))
                                        .child(file_types_section(app, look))
                                        .child(logos_section(app, look))
                                        .child(status_section(app, look))
                                        .child(themes_section(app, look)))
                             .child(column()
                                        .w(look.px(500))
                                        .child(chrome_section(app, look, search_))
                                        .child(buttons_section(app, look))
                                        .child(segments_section(app, look))
                                        .child(tree_rows_section(app, look))
                                        .child(chips_section(app, look))
                                        .child(section(look, "SHARED PIECES", gallery_samples(app))))
                             .child(column()
                                        .w(look.px(500))
                                        .child(canvas_section(app, look))
                                        .child(timeline_section(app, look))
                                        .child(hints_section(app, look))
                                        .child(settings_section(app, look))
                                        .child(listing_section(app, look))
                                        .child(library_section(app, look))
                                        .child(runs_section(app, look))));
  // Without the report the page is returned as it is, with no canvas in it.
  if (!report_) return page;
  // Painted last of the page: the frame is whole (but for popovers) when it looks over it.
  const std::string key = dark ? "dark" : "light";
  // The canvas keeps its closure for the paint step. A weak handle lets it reach the gallery
  // without keeping it alive.
  auto weak = cx.weak_view();
  // Added as the last child, so the siblings before it are already in the scene when it paints.
  // The absolute position keeps its single pixel from taking up a gap in the page's column.
  return std::move(page).child(ui::canvas([weak, key](ui::Bounds, ui::Window& w, ui::App& a) {
                                 auto view = weak.upgrade();
                                 // Stops when the gallery is gone or this theme was the last one
                                 // reported, so redraws don't repeat the line. Going from dark to
                                 // light and back to dark writes three lines, as only the latest
                                 // key is remembered.
                                 if (!view || a.read(*view).reported_ == key) return;
                                 const GalleryAudit r = audit_frame(w);
                                 // One line on stderr per report, with fixed field names, for
                                 // example "GALLERY theme=dark texts=", followed by the four
                                 // counts.
                                 std::fprintf(stderr, "GALLERY theme=%s texts=%zu icons=%zu drawn=%zu overflowing=%zu\n",
                                              key.c_str(), r.texts, r.icons, r.icons_drawn, r.overflowing);
                                 // Remembering the key changes the view, so it is put off until
                                 // after the paint instead of being done in the middle of it. The
                                 // gallery may be gone by then, which is why the weak handle is
                                 // captured again and the result ignored.
                                 a.defer([weak, key](ui::App& app) {
                                   (void)weak.update(app, [&](Gallery& g, ui::Context<Gallery>&) { g.reported_ = key; });
                                 });
                               })
                                   .absolute()
                                   .size(ui::px(1)));
}

}  // namespace views::gallery
