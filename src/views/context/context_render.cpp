// What the context panel draws: the empty hints, the tab bar of the context mode, the Codebase
// view, the Library view, the agent details with their command card, and the written-files list.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <variant>

#include "views/model/forge/forge.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/vasdel_command/agent_command.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/last_action/last_action.hpp"
#include "state/page_prefs.hpp"
#include "state/written_files.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/lists/lists.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "ui/list.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/ui/counted_tabs.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/tree_row.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/link_button.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/pr_cards.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/group_header.hpp"
#include "views/context/detail/library_search.hpp"
#include "views/model/library/library.hpp"
#include "views/context/detail/panel.hpp"
#include "views/context/sentence_part.hpp"
#include "views/dialogs.hpp"
#include "views/last_action_block.hpp"
#include "views/blocks/library/item_row.hpp"
#include "views/blocks/runs.hpp"
#include "views/menu/popup.hpp"

namespace views::context {

using state::details_prefs::DetailsSection;
using ui::hsla;

namespace {

// Read afresh on each call, so labels follow a change of the app mode at the next render.
// library_view reads it once and hands the value on, so its empty text and its sections agree
// within one render.
bool studio_mode() { return state::page_prefs::app_mode() == records::AppMode::Studio; }

// The id part of a view's tab. Any value but Codebase gives "library", ContextView::None included;
// the only caller, view_tab_specs, passes views from collect_available_views, which lists just the
// two real ones.
std::string_view view_key(ContextView v) { return v == ContextView::Codebase ? "codebase" : "library"; }

}  // namespace

}  // namespace views::context

namespace views::context_panel {

using context::ContextPanel;


// The panel's placeholder when there is nothing to show: the terminal icon over the text.
ui::Div render_empty_message(ui::App& app, std::string_view text) {
  // look.px scales a length with the app's zoom, while make_icon takes a plain number, so icon
  // sizes are multiplied by look.z by hand: 18 at a zoom of 1.5 is drawn at 27.
  const ui::Look look(app);
  return ui::div()
      .id("context-empty")
      .flex_col()
      .items_center()
      .pt(ui::rems(2))
      .gap(ui::rems(0.5f))
      .text_size(look.px(12))
      .text_color(ui::hsla(look.c().fg_faint()))
      .child(ui::make_icon("terminal", 18 * look.z, ui::hsla(look.c().fg_faint())))
      .child(ui::text(std::string(text)).whitespace_normal());
}

// Builds one row of a written-files list, on demand, from the list closure in
// render_written_files. A file entry carries only its position in `tree.files`, so `entry` and
// `tree` must come from the same build; an entry used with another tree would show and open a
// different file.
ui::AnyElement build_written_file_row(const context::WrittenFileTreeEntry& entry, const context::WrittenTree& tree,
                                      const ui::WeakView<ContextPanel>& weak, ui::App& app) {
  const ui::Look look(app);
  // Each level indents by 12 after a base of 8, so a row at depth 2 starts its content at 32. The
  // base 8 offsets the list's own margin of -8: top-level text lines up with the section while the
  // row's rounded box reaches out past it.
  auto style = [&](ui::Div row, std::uint64_t depth) {
    return std::move(row).pl(look.px(static_cast<float>(depth) * 12 + 8)).pr(ui::rems(0.5f)).rounded(look.px(6));
  };
  if (const auto* folder = std::get_if<context::WrittenFolderEntry>(&entry)) {
    // This key must be composed exactly as render_written_files composes it when it asks whether a
    // folder is folded: list key, colon, folder path. With the list key in front, a folder of the
    // same name in another list folds on its own.
    std::string key = tree.key + ":" + folder->path;
    auto row = style(ui::render_tree_row(app, "written-folder-" + key, ui::make_filling_text(folder->name),
                                           folder->depth, ui::FolderMark{folder->open}),
                     folder->depth);
    // The click can come long after this call, so the handler owns copies of the weak view and the
    // key and no reference to `entry` or `tree`. When the panel is gone the update fails and its
    // result is dropped, so the click does nothing.
    return ui::AnyElement(std::move(row).on_click([weak, key](const ui::ClickEvent&, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.toggle_written_folder(key, pcx); });
    }));
  }
  // The folder case has returned above, so the entry holds a file here; std::get would throw on
  // anything else.
  const auto& leaf = std::get<context::WrittenFileEntry>(entry);
  const context::WrittenFile& file = tree.files[leaf.index];
  const auto state = ContextPanel::make_written_file_row(file, std::nullopt, leaf.name, weak);
  // The list's key goes into the id because the same file can stand in two lists at once, for
  // example among an agent's written files and in the library. The tooltip's id is derived from
  // the row's.
  const std::string id = "written-file-" + tree.key + ":" + file.id_name;
  auto row = style(ui::render_tree_row(app, id, ui::make_filling_text(state.display), leaf.depth,
                                       ui::FileMark{state.path}),
                   leaf.depth)
                 .on_click(file.on_open);
  // The row shows only the file's name in the tree; the tip carries the whole path, which tells
  // files of the same name apart.
  return ui::set_text_tooltip(std::move(row), id + "-tip", state.path);
}

}  // namespace views::context_panel

namespace views::context {

// A label given by the caller wins over the item's own; without one the item's label is copied.
// build_written_file_row passes none and supplies the leaf's name as the text to display.
WrittenFileRowState ContextPanel::make_written_file_row(const WrittenFile& item, std::optional<std::string> label,
                                                        std::string display, const ui::WeakView<ContextPanel>& view) {
  return WrittenFileRowState{item.path, label ? std::move(label) : item.label, std::move(display), view};
}

// Makes the click that opens a written file in the conversation that wrote it. Everything the
// handler needs is captured by value, since `subject` belongs to the render in progress and the
// click comes later; the panel is held weakly, so a kept handler does not keep it alive.
ui::Handler<ui::ClickEvent> ContextPanel::make_file_open_handler(const FocusedAgentContext& subject,
                                                                 std::optional<std::string> conversation_id,
                                                                 std::string path, ui::Context<ContextPanel>& cx) {
  // A file without a known writer opens with the agent shown. The subject may lack a conversation
  // too, in which case the event carries none.
  if (!conversation_id) conversation_id = subject.conversation_id;
  return [panel = cx.weak_view(), space = subject.space_id, conversation = std::move(conversation_id),
          full = std::move(path)](const ui::ClickEvent&, ui::Window&, ui::App& a) {
    (void)panel.update(a, [&](ContextPanel& p, ui::Context<ContextPanel>& pcx) {
      // The click goes through the panel's own method and not straight to an event, because
      // emitting needs the panel's context, which exists only inside the update.
      p.on_written_file_click(full, space, conversation, pcx);
    });
  };
}

void ContextPanel::on_written_file_click(const std::string& path, const std::string& space_id,
                                         const std::optional<std::string>& conversation_id,
                                         ui::Context<ContextPanel>& cx) {
  // The panel opens nothing itself: it reports the wish as an event. The event's fields come in
  // another order than this method's parameters, conversation first and path last, so keep that in
  // mind when changing either.
  emit_open_file(context_panel_event::ShowFile{conversation_id, space_id, path}, cx);
}

// Draws the written files as up to two lists: those inside the agent's root as a folding tree,
// then those outside it as folders one level deep. `prefix` names the elements and also keys the
// folding, so each place that shows such a list needs its own; "written" and "lib" are in use.
// With no paths the column comes back empty.
ui::AnyElement ContextPanel::render_written_files(const std::string& prefix, const std::vector<std::string>& paths,
                                                  const FocusedAgentContext& subject,
                                                  const std::map<std::string, std::string>& conversations,
                                                  ui::Context<ContextPanel>& cx) const {
  const ui::Look look(cx.app());
  const auto px = [&](float v) { return look.px(v); };
  // The split gives inside files as pairs of relative and full path, and outside files as groups
  // of one folder each. It is a local copy, so the loops below may sort and read it freely.
  auto split = state::written_files::split_written_files(paths, subject.written_root, second_root_, home_dir());
  // The folders outside are read by the names they show, whatever their letter case.
  state::written_files::sort_groups(split.outside);
  auto result = ui::div().id(prefix + "-files").flex_col().gap(px(10));
  // The library names its paths as the host wrote them, with either slash and sometimes a
  // trailing one; the rows carry the split's cleaned paths, so the writers are looked up by the
  // cleaned form too, or such a file would open with the subject's agent instead of its writer.
  std::map<std::string, std::string> writer_of;
  // Two spellings of one file end as a single key here, and the one later in the map's order
  // decides the writer.
  for (const auto& [path, conversation] : conversations) writer_of.insert_or_assign(state::written_files::normalise_written_path(path), conversation);
  // Looks up the writer by the full cleaned path. A miss leaves the conversation empty, which
  // make_file_open_handler turns into the subject's own. The lambda refers to this call's locals
  // and is used only within it; the handlers it returns own their data.
  auto open_of = [&](const std::string& path) {
    std::optional<std::string> conversation;
    if (auto it = writer_of.find(path); it != writer_of.end()) conversation = it->second;
    return ContextPanel::make_file_open_handler(subject, std::move(conversation), path, cx);
  };
  // Both lists are flat runs of the file tree's 28 px rows; only the rows in sight are built, so
  // an agent that wrote hundreds of files costs what the panel shows.
  auto rows_list = [&](std::string id, WrittenTree tree,
                       std::vector<WrittenFileTreeEntry> entries) {
    // Taken before `entries` is moved into the shared pair below; afterwards the vector no longer
    // holds the rows, and both the list's length and its height depend on this number.
    const std::size_t count = entries.size();
    // The list calls back for rows after this function has returned, so the data lives in a shared
    // block that the closure owns. Tree and entries travel together because the entries index into
    // the tree's files, and const keeps either from changing alone.
    auto shared = std::make_shared<const std::pair<WrittenTree, std::vector<WrittenFileTreeEntry>>>(
        std::move(tree), std::move(entries));
    // The list stands in the flow at its full height, 28 for each row, so ten rows take 280 and
    // the panel's own scroll area moves them. The height must follow the tree row's height:
    // another row height would leave a gap or cut off the last rows.
    return ui::uniform_list(std::move(id), count,
                            [shared, weak = cx.weak_view()](
                                ui::ItemRange range, ui::Window&, ui::App& app) {
                              const auto& [tree, entries] = *shared;
                              std::vector<ui::AnyElement> out;
                              out.reserve(range.size());
                              // The range's end is exclusive. The second bound keeps the index
                              // inside the entries even if the list asks for more rows than were
                              // counted.
                              for (std::size_t i = range.start; i < range.end && i < entries.size(); ++i)
                                out.push_back(context_panel::build_written_file_row(entries[i], tree, weak, app));
                              return out;
                            })
        .in_flow()
        .h(px(28 * static_cast<float>(count)))
        .mx(px(-8));
  };
  // Used only when both lists are present: with a single list there is nothing to tell apart, so
  // it stands without a heading.
  auto heading = [&](std::string text) {
    return ui::div().text_size(px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::move(text)));
  };
  if (!split.inside.empty()) {
    auto part = ui::div().flex_col().gap(px(8));
    if (!split.outside.empty()) part = std::move(part).child(heading("In " + subject.place_name));
    std::vector<std::string> relative;
    std::map<std::string, std::string> full_of;
    // `rel` is what the tree is built from and what its rows report back; `full` is what a click
    // must open. The map leads from the one to the other, and for a relative path given twice it
    // keeps the first full path.
    for (auto& [rel, full] : split.inside) {
      relative.push_back(rel);
      full_of.emplace(rel, full);
    }
    // The list's key, such as "written-in" or "lib-in". Folding a folder under the agent's details
    // therefore leaves the same folder in the library as it was.
    WrittenTree written{prefix + "-in", {}};
    // The colon ends the list's key, so stripping this prefix leaves the bare folder path:
    // "written-in:src/ui" becomes "src/ui", which is the form the tree uses.
    const std::string in_key = written.key + ":";
    const auto tree = build_file_tree(relative);
    // Folders are open until the user folds them.
    const auto folded = collect_prefixed_paths(collapsed_written_folders_, in_key);
    // Only folded folders are remembered, and the open ones are derived from the tree on each
    // render. A folder that appears because the agent just wrote into it is thus open without any
    // bookkeeping. The empty path, the tree's root, has no row of its own and is left out.
    state::codebase_tree::OpenSet open;
    for (const auto& [folder, entry] : tree)
      if (!folder.empty() && !folded.contains(folder)) open.insert(folder);
    const auto rows = tree_rows(tree, open);
    std::vector<WrittenFileTreeEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows) {
      if (row.folder) {
        entries.emplace_back(WrittenFolderEntry{row.name, row.path, row.depth, row.open});
      } else {
        // Tree rows know relative paths only. Should a row have no counterpart in the map, its
        // relative path is used as it is, so the row still appears.
        auto it = full_of.find(row.path);
        std::string full = it == full_of.end() ? row.path : it->second;
        // Made before `full` is moved into the file record two lines on; it needs the text for
        // both the writer lookup and the handler.
        auto on_open = open_of(full);
        // The index is the size before the push below, so the first file gets 0 and the next 1.
        // The entry must be added first: swapping these two lines would shift every index by one,
        // and the last would point past the end.
        entries.emplace_back(WrittenFileEntry{row.name, written.files.size(), row.depth});
        written.files.push_back({row.path, std::move(full), std::move(on_open), std::nullopt});
      }
    }
    // Done last, since it moves the tree and the entries away. The list's id shares the prefix
    // with its key, so the lists of two sections keep apart.
    result = std::move(result).child(std::move(part).child(rows_list(prefix + "-in-rows", std::move(written), std::move(entries))));
  }
  if (!split.outside.empty()) {
    auto part = ui::div().flex_col().gap(px(8));
    if (!split.inside.empty()) part = std::move(part).child(heading("Outside " + subject.place_name));
    // The counterpart of the inside tree, with "-out" in its key so that folders inside and
    // outside fold separately.
    WrittenTree written{prefix + "-out", {}};
    std::vector<WrittenFileTreeEntry> entries;
    for (const auto& group : split.outside) {
      // Folding is stored under the group's real folder, while the row shows `display`. The lookup
      // has to use the same path as the WrittenFolderEntry below, because build_written_file_row
      // makes the toggle's key from that entry.
      const bool open = !collapsed_written_folders_.contains(written.key + ":" + group.folder);
      entries.emplace_back(WrittenFolderEntry{group.display, group.folder, 0, open});
      // A folded group keeps its folder row, or there would be nothing to click to open it again.
      // Its files are added to neither list, so the indexes of the files that follow stay in step.
      if (!open) continue;
      for (const auto& f : group.files) {
        entries.emplace_back(WrittenFileEntry{f.name, written.files.size(), 1});
        // Outside the root there is no relative path to name the file by, so the full path serves
        // both as the row's identity and as what a click opens. The depth of 1 above puts the
        // files one step under their folder.
        written.files.push_back({f.path, f.path, open_of(f.path), std::nullopt});
      }
    }
    result = std::move(result).child(std::move(part).child(rows_list(prefix + "-out-rows", std::move(written), std::move(entries))));
  }
  return result;
}

}  // namespace views::context

namespace views::ui {

// Supplies the badge with a way to open a pull request through the context panel. It returns
// whatever render_pull_request_badge gives, which may be nothing, so the caller must be ready for
// an absent badge.
std::optional<::ui::AnyElement> render_pull_request_badge_twin(::ui::App& app,
                                                               const std::vector<records::PullRequestBadge>& rows,
                                                               const std::string& card_text,
                                                               ::ui::WeakView<views::context::ContextPanel> panel,
                                                               const std::string& space_id) {
  // The space comes from the badge at the time of the click and not from this function's
  // `space_id`. The panel is held weakly: a click after it has gone is dropped.
  OpenPullRequest open = [panel = std::move(panel)](const std::string& sid, std::uint32_t number, ::ui::Window&,
                                                    ::ui::App& a) {
    (void)panel.update(a, [&](views::context::ContextPanel& p, ::ui::Context<views::context::ContextPanel>& pcx) {
      p.on_pull_row_click(sid, number, pcx);
    });
  };
  return render_pull_request_badge(app, rows, card_text, "details", space_id, std::move(open));
}

}  // namespace views::ui

namespace views::context {

// Like the file clicks, this only reports the wish as an event; opening the page is left to
// whoever listens to the panel.
void ContextPanel::on_pull_row_click(const std::string& space_id, std::uint32_t number, ui::Context<ContextPanel>& cx) {
  emit_event(context_panel_event::OpenPullRequest{space_id, number}, cx);
}

// Selects the paths of one list from a set shared by several and strips the list's prefix. From
// "lib-in:src", "written-in:src" and "written-out:/etc", the prefix "written-in:" yields just
// "src".
std::unordered_set<std::string> ContextPanel::collect_prefixed_paths(const std::unordered_set<std::string>& paths,
                                                                     std::string_view prefix) {
  std::unordered_set<std::string> out;
  for (const auto& p : paths)
    if (std::string_view(p).starts_with(prefix)) out.insert(p.substr(prefix.size()));
  return out;
}

// Drops the groups without steps and keeps the order of the rest, so steps_section draws no
// heading with a count of 0.
std::vector<StepGroupSteps> ContextPanel::collect_step_groups(std::vector<StepGroupSteps> candidates) {
  std::erase_if(candidates, [](const StepGroupSteps& group) { return group.second.empty(); });
  return candidates;
}

// The order of the pushes is the order of the tabs and of their Alt numbers. The library needs a
// conversation; the codebase needs its flag set and no veto. The list is empty without a subject
// and may also be empty with one.
std::vector<ContextView> ContextPanel::collect_available_views(const std::optional<FocusedAgentContext>& subject) {
  std::vector<ContextView> views;
  if (!subject) return views;
  if (subject->conversation_id) views.push_back(ContextView::Library);
  if (subject->codebase_flag && !subject->codebase_veto) views.push_back(ContextView::Codebase);
  return views;
}

// Appends one tab for each available view to `out` without clearing it; `start` says how many tabs
// stand before these. The tabs must stay in the order of `available`, since tab_bar builds its
// click keys by the same positions.
void ContextPanel::view_tab_specs(const std::vector<ContextView>& available, std::size_t start, ContextView current,
                                  const ContextPanel& panel, const theme::ThemeColors& colors, float zoom,
                                  std::vector<ui::CountedTab>& out) {
  for (std::size_t i = 0; i < available.size(); ++i) {
    const ContextView v = available[i];
    const bool library = v == ContextView::Library;
    ui::CountedTab tab;
    tab.id = "panel-tab-" + std::string(view_key(v));
    // The number counts positions and not views: with start 0 and both views the tips end in Alt+1
    // and Alt+2, but where only the codebase is offered it is the one with Alt+1.
    tab.tooltip = std::string(library ? "Library" : "Codebase") + " \u00b7 Alt+" + std::to_string(start + i + 1);
    tab.content = ui::AnyElement(
        ui::make_icon(library ? "library" : "repo", 14 * zoom, hsla(v == current ? colors.fg() : colors.fg_subtle())));
    // Only the library has a count to show; the codebase tab is left without one. The count covers
    // the items now held, so it reads 0 while none have arrived.
    if (library) tab.count = panel.library_items_.size();
    tab.count_color = hsla(colors.fg_subtle());
    out.push_back(std::move(tab));
  }
}

// Turns the codebase's visible rows into elements. Clicks hold the panel weakly and own their path
// and space, since the rows and the listing they came from can be replaced before a click.
std::vector<ui::AnyElement> ContextPanel::render_file_rows(const std::vector<FileRow>& rows,
                                                           const std::string& space_id, const std::string& folder,
                                                           const ui::WeakView<ContextPanel>& weak, ui::App& app) {
  const ui::Look look(app);
  // Trailing slashes go because each file path is joined with one below: "/work/app/" and
  // "src/a.cpp" give "/work/app/src/a.cpp". A root of "/" becomes empty, and the join still yields
  // "/src/a.cpp".
  std::string root = folder;
  while (!root.empty() && root.back() == '/') root.pop_back();
  std::vector<ui::AnyElement> out;
  out.reserve(rows.size());
  for (const auto& entry : rows) {
    // The first branch names TreeRowIcon outright because the two marks are different types, and
    // the conditional needs one type both sides convert to.
    const ui::TreeRowIcon mark = entry.folder ? ui::TreeRowIcon(ui::FolderMark{entry.open}) : ui::FileMark{entry.path};
    // The listing's relative path is the id, so a row keeps its identity while folders above it
    // open and close. The indent follows the same rule as the written files: 8 plus 12 a level.
    auto row = ui::render_tree_row(app, "codebase-" + entry.path, ui::make_filling_text(entry.name), entry.depth, mark)
                   .pl(look.px(12 * static_cast<float>(entry.depth) + 8))
                   .pr(ui::rems(0.5f))
                   .rounded(look.px(6));
    // A folder opens and closes while filtering too: the filtered tree shows every folder on the
    // way to a match, and the choice holds once the filter is cleared.
    if (entry.folder)
      row = std::move(row).on_click([weak, path = entry.path](const ui::ClickEvent&, ui::Window&, ui::App& a) {
        (void)weak.update(a, [&](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.toggle_folder(path, pcx); });
      });
    else
      row = std::move(row).on_click([weak, full = root + "/" + entry.path, space_id](const ui::ClickEvent& e, ui::Window&,
                                                                                     ui::App& a) {
        (void)weak.update(a, [&](ContextPanel& panel, ui::Context<ContextPanel>& pcx) {
          // The last field is true from the second click of a quick series on. The listener to the
          // event can thus tell a double click from a single one.
          panel.emit_open_file(context_panel_event::OpenSpaceFileTab{space_id, full, e.click_count() > 1}, pcx);
        });
      });
    out.push_back(ui::AnyElement(std::move(row)));
  }
  return out;
}

// A helper that lives for one drawing call and gathers the panel, window, context and look so that
// the small builders need not pass them on. It holds references, so no click handler may capture
// it; handlers reach the panel through cx.listener or a weak view instead. One render makes
// several of these, because the panel's render methods each build their own.
struct PanelRender {
  ContextPanel& p;
  ui::Window& window;
  ui::Context<ContextPanel>& cx;
  ui::Look look;

  PanelRender(ContextPanel& panel, ui::Window& w, ui::Context<ContextPanel>& c)
      : p(panel), window(w), cx(c), look(c.app()) {}

  const theme::ThemeColors& c() const { return look.c(); }
  ui::Length px(float v) const { return look.px(v); }
  float z() const { return look.z; }

  // ---- small pieces

  using SectionToggle = std::function<void(ContextPanel&, ui::Context<ContextPanel>&)>;
  // A collapsible section's header: caret and title; a click runs `toggle`.
  ui::AnyElement render_section_header(std::string id, std::string title, bool open, SectionToggle toggle) {
    return with_toggle(views::ui::render_section_header(cx.app(), std::move(id), std::move(title), open), std::move(toggle));
  }
  // The same header with the section's item count after the title.
  ui::AnyElement render_counted_section(std::string id, std::string title, std::size_t count, bool open,
                                        SectionToggle toggle) {
    return with_toggle(views::ui::render_counted_section(cx.app(), std::move(id), std::move(title), count, open),
                       std::move(toggle));
  }
  // The listener receives the live panel when the click comes, which is why `toggle` takes the
  // panel as an argument and does not use this helper's `p`.
  ui::AnyElement with_toggle(ui::Div header, SectionToggle toggle) {
    return std::move(header).on_click(cx.listener(
        [toggle = std::move(toggle)](ContextPanel& panel, const ui::ClickEvent&, ui::Window&, ui::Context<ContextPanel>& pcx) {
          toggle(panel, pcx);
        }));
  }

  ui::Div tag(std::optional<ui::AnyElement> icon, std::string text) {
    // A name from the host, of any length: cut to what the widest column can show.
    return views::ui::render_tag(cx.app(), std::move(icon), ui::shown_name(std::move(text)));
  }

  // The value's box may shrink to nothing (min width 0), so a long branch or space name is
  // confined to its row and does not push the panel's contents wider.
  ui::Div detail_row(std::string id, std::string label, ui::AnyElement value) {
    return ui::render_labelled_row(
               cx.app(), std::move(label),
               ui::div().flex_row().items_center().min_w(px(0)).flex_grow(1).child(std::move(value)))
        .id(std::move(id))
        .text_size(px(12));
  }

  // ---- the whole panel

  ui::AnyElement render() {
    // Runs before either mode is drawn. command_card only reads the tab and issue caches and asks
    // for nothing itself, so names it can show have to be requested here.
    p.prefetch_command_targets(cx);
    // Adds the scope menu as the root's last child, so it is drawn over the rest. Only the context
    // mode passes through here; the details mode returns earlier and has no scope pill to open the
    // menu from.
    auto with_menu = [&](ui::Div root) -> ui::AnyElement {
      if (!p.scope_menu_.has_value()) return root;
      return std::move(root).child(views::ui::render_open_menu(cx.app(), p.scope_menu_));
    };
    auto root = ui::div().id(p.details_mode_ ? "details-panel" : "context-panel").size_full().flex_col().min_h(px(0));
    if (p.details_mode_) {
      // Its own copy of the panel surface it stands on: an opaque box under everything it shows
      // lets the window keep the unchanged panel as one picture instead of painting every line.
      if (const auto& surface = c().panel(); surface.a >= 1) root = std::move(root).bg(hsla(surface));
      // A flex basis of 0 with a minimum height of 0 makes this box take exactly the height left
      // over and scroll inside it. Without them it would grow with its contents and never need to
      // scroll.
      auto body = ui::div()
                      .id("details-scroll")
                      .flex_col()
                      .flex_grow(1)
                      .flex_shrink(1)
                      .flex_basis(ui::relative(0))
                      .min_h(px(0))
                      .p(ui::rems(1))
                      .gap(px(24))
                      .text_size(px(12))
                      .text_color(hsla(c().fg()))
                      .overflow_y_scroll();
      // An agent is known by its conversation: a focused pane without one, such as a plain space,
      // gets the hint. The else branch relies on this test when it dereferences the subject.
      if (!p.subject_ || !p.subject_->conversation_id)
        body = std::move(body).child(context_panel::render_empty_message(cx.app(), "No agent in this pane."));
      else
        for (auto& block : p.render_agent_details(*p.subject_, window, cx)) body = std::move(body).child(std::move(block));
      // The details mode ends here: it has no tabs, no focus of its own and no key handling.
      return std::move(root).child(std::move(body));
    }

    // Worked out once per render and used for the shown view, the tab bar and the key handler
    // alike, so the Alt numbers in the tips match what the keys are offered.
    const auto available = ContextPanel::collect_available_views(p.subject_);
    // The remembered view is a wish and not a fact: it may not be available for the subject now
    // focused, so the choice is made against the list and not stored back here.
    const ContextView shown = shown_view(available, p.remembered_view_);
    root = std::move(root)
               .pt(ui::rems(0.5f))
               .pr(ui::rems(0.5f))
               .pb(ui::rems(0.5f))
               .pl(ui::rems(0.25f))
               .track_focus(p.focus_)
               .on_mouse_down(ui::MouseButton::Left,
                              cx.listener([](ContextPanel& panel, const ui::MouseDownEvent&, ui::Window& w,
                                             ui::Context<ContextPanel>& pcx) {
                                // A press in the filter field leaves the keyboard with the field.
                                if (panel.focus_.contains_focused(w)) return;
                                // The field exists only once the codebase view has been drawn,
                                // hence the test before reading it.
                                if (panel.filter_input_ && pcx.app().read(*panel.filter_input_).focus_handle().is_focused(w))
                                  return;
                                panel.focus_.focus(w);
                              }))
               .on_key_down(cx.listener([available](ContextPanel& panel, const ui::KeyDownEvent& e, ui::Window& w,
                                                    ui::Context<ContextPanel>& pcx) {
                 // `available` was captured by value, so a key picks among the tabs that were on
                 // screen when this handler was made. The panel makes a new handler, with a new
                 // list, at each render.
                 panel.select_view_by_key(available, e, w, pcx);
               }));
    // A page's own details (an issue's properties, a document's details) take the place of the
    // views: no tab bar above them.
    if (!p.page_details_ && shown != ContextView::None && p.subject_) root = std::move(root).child(tab_bar(available, shown));
    auto body = ui::div()
                    .id("context-scroll")
                    .flex_col()
                    .flex_grow(1)
                    .flex_shrink(1)
                    .flex_basis(ui::relative(0))
                    .min_h(px(0))
                    .gap(ui::rems(1.25f))
                    .pt(ui::rems(0.75f))
                    .pr(ui::rems(0.75f))
                    .pl(ui::rems(0.75f))
                    .pb(ui::rems(1))
                    .text_size(px(12))
                    .text_color(hsla(c().fg()))
                    .overflow_y_scroll();
    // The order of the branches matters. A page's own details win even without a subject or a
    // view, and the second branch catches a missing subject, which lets the two after it
    // dereference `subject_` without asking again.
    if (p.page_details_)
      body = std::move(body).child(*p.page_details_);
    else if (shown == ContextView::None || !p.subject_)
      body = std::move(body).child(context_panel::render_empty_message(cx.app(), "Open a space to see the context of the focused pane."));
    else if (shown == ContextView::Codebase)
      body = std::move(body).child(codebase_view(p.subject_->space_id));
    else
      body = std::move(body).child(p.render_library(*p.subject_, window, cx));
    return with_menu(std::move(root).child(std::move(body)));
  }

  // The views offered as counted tabs sharing the bar's width equally; the bar keeps the width its
  // tabs need rather than stretching across the panel. A click chooses the tab's view (choosing
  // the shown one again changes nothing).
  ui::AnyElement tab_bar(const std::vector<ContextView>& available, ContextView shown) {
    // The strip reports a tab by a byte, so `keys` has to run parallel to the tabs: position i
    // holds the value of available[i]. The handler holds the panel weakly, since the strip shares
    // this object beyond the present call.
    auto clicks = std::make_shared<ui::CountedTabClicks>();
    clicks->choose = [weak = cx.weak_view()](std::uint8_t key, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.choose_option_byte(key, pcx); });
    };
    ui::CountedTabStrip strip;
    // One past the last tab means that none is selected; the loop replaces it when it meets the
    // shown view.
    strip.selected = available.size();
    for (std::size_t i = 0; i < available.size(); ++i) {
      clicks->keys.push_back(static_cast<std::uint8_t>(available[i]));
      if (available[i] == shown) strip.selected = i;
    }
    strip.clicks = clicks;
    std::vector<ui::CountedTab> tabs;
    // The start of 0 makes the first tab Alt+1, as nothing stands before these tabs in the bar.
    ContextPanel::view_tab_specs(available, 0, shown, p, c(), z(), tabs);
    auto bar = ui::render_segmented_tabs(cx.app(), "agent-panel-tabs", strip, std::move(tabs));
    return ui::div()
        .flex_row()
        .flex_none()
        .h(px(44))
        .mt(px(1))
        .items_center()
        .px(ui::rems(0.75f))
        .child(std::move(bar));
  }

  // ---- Codebase

  ui::AnyElement codebase_view(const std::string& sid) {
    // Called before `listing_` is read below, so the states tested there are those of the space
    // being drawn.
    p.ensure_listing(sid, cx);
    // The field is created the first time the codebase is shown and then kept by the panel, so its
    // text and focus outlast the redraws. Both subscriptions are made in the same block; made
    // outside it, each render would replace them needlessly.
    if (!p.filter_input_) {
      p.filter_input_ = cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
        ui::kit::InputState s;
        s.placeholder("Filter files");
        return s;
      });
      p.filter_changes_ = cx.template subscribe<ui::kit::InputChangeEvent>(
          *p.filter_input_, [](ContextPanel& panel, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& ev,
                               ui::Context<ContextPanel>& pcx) { panel.on_filter_event(ev, pcx); });
      p.filter_enters_ = cx.template subscribe<ui::kit::InputEnterEvent>(
          *p.filter_input_, [](ContextPanel& panel, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& ev,
                               ui::Context<ContextPanel>& pcx) { panel.on_filter_event(ev, pcx); });
    }
    // A press in the field leaves the keyboard with the field, not with the panel around it.
    auto column = ui::div().flex_col().gap(ui::rems(0.75f)).child(
        ui::div()
            .id("codebase-filter")
            .w_full()
            .on_mouse_down(ui::MouseButton::Left,
                           [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
            .child(ui::render_search_field(cx.app(), *p.filter_input_).w_full()));
    // The filter field is already in the column, so a user can type while the files are still
    // loading. The running number only gives the four bars distinct ids.
    if (std::holds_alternative<file_listing::NotLoaded>(p.listing_)) {
      auto bars = ui::div().id("codebase-loading").flex_col().gap(px(8));
      int n = 0;
      for (auto& bar : views::ui::render_loading_bars(cx.app(), {120.f, 170.f, 90.f, 150.f}))
        bars = std::move(bars).child(std::move(bar).id("codebase-loading-" + std::to_string(n++)));
      return std::move(column).child(std::move(bars));
    }
    // NotLoaded has been dealt with above; whatever else is not Loaded is taken as a failure. A
    // new state added to the listing would therefore show the failure text until it gets a branch
    // here.
    const auto* loaded = std::get_if<file_listing::Loaded>(&p.listing_);
    if (!loaded)
      return std::move(column).child(ContextPanel::render_caption(cx.app(), "Could not list the files of this space.").id("codebase-failed"));
    const auto& listing = loaded->listing;
    const auto rows = p.codebase_rows(sid);
    // A blank filter counts as none: the plain tree is drawn, and neither the no-match text nor
    // the note on the best matches appears.
    const bool filtering = !is_blank(p.filter_text_);
    // An empty space is tested first, so it says that it has no files even while a filter is
    // typed, and does not blame the filter.
    if (listing.files.empty())
      column = std::move(column).child(ContextPanel::render_caption(cx.app(), "No files in this space.").id("codebase-empty"));
    else if (filtering && rows.empty())
      column = std::move(column).child(ContextPanel::render_caption(cx.app(), "No file matches.").id("codebase-no-match"));
    auto list = ui::div().id("codebase-rows").flex_col().mx(px(-8));
    // Folders are left out because the filtered tree also lists those on the way to a match. Three
    // matches in two folders are five rows but count as 3 against the match limit.
    const auto file_rows = static_cast<std::size_t>(std::ranges::count_if(rows, [](const FileRow& r) { return !r.folder; }));
    for (auto& row : ContextPanel::render_file_rows(rows, sid, listing.folder, cx.weak_view(), cx.app()))
      list = std::move(list).child(std::move(row));
    column = std::move(column).child(std::move(list));
    // Both sentences can apply at once: the filter's best matches may themselves come from a
    // capped listing. The first ends in a space so that the second can follow it directly.
    std::string note;
    if (filtering && file_rows >= ContextPanel::kMatchLimit)
      note += "Showing the best " + std::to_string(ContextPanel::kMatchLimit) + " matches. ";
    if (listing.capped) note += "Only the first " + std::to_string(listing.files.size()) + " files are listed.";
    if (!note.empty()) column = std::move(column).child(note_line("codebase-note", note, c().fg_faint()));
    return column;
  }

  // A line that wraps at the panel's width; the caller picks the colour, and the id comes back on
  // the element for later lookups.
  ui::Div note_line(std::string id, std::string text, const theme::Color& color) {
    return ui::div().id(std::move(id)).text_size(px(12)).text_color(hsla(color)).child(ui::text(std::move(text)).whitespace_normal());
  }

  // ---- Library

  ui::AnyElement library_view(const FocusedAgentContext& subject) {
    // The same value words the empty text and splits the sections, so the two cannot disagree if
    // the mode changes during a render.
    const bool studio = studio_mode();
    auto launcher = ui::render_link_button(
        cx.app(), "library-search", "search", "Search the library",
        cx.listener([](ContextPanel& panel, const ui::ClickEvent&, ui::Window& w, ui::Context<ContextPanel>& pcx) {
          panel.open_library_search(w, pcx);
        }))
        // The scope is what the list shows: a long one ("This workspace") keeps its one line and
        // the launcher's words give way.
        .flex_shrink()
        .min_w(ui::px(0));
    // The menu opens where the press began (`e.down`), not where the button was let go, so a small
    // slip of the pointer does not move it.
    auto pill = ui::render_dropdown_pill(cx.app(), "library-scope", std::string(scope_label(p.shown_scope())))
                    .on_click(cx.listener([](ContextPanel& panel, const ui::ClickEvent& e, ui::Window& w,
                                             ui::Context<ContextPanel>& pcx) { panel.open_scope_menu(e.down.position, w, pcx); }));
    auto top = ui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .gap(ui::rems(0.5f))
                   .mt(px(-3))
                   .ml(px(-6))
                   .child(std::move(launcher))
                   .child(std::move(pill));
    auto column = ui::div().id("library").flex_col().gap(ui::rems(0.75f)).child(std::move(top));
    // The error takes over only while nothing has been loaded. If an error arrives after the
    // library was loaded once, the items stay on screen and this branch is passed by.
    if (!p.library_loaded() && p.library_error_) {
      return std::move(column)
          .child(ui::div()
                     .id("library-error")
                     .text_color(hsla(c().danger()))
                     .child(ui::text("Could not load the library: " + *p.library_error_ + ".").whitespace_normal()))
          .child(ui::div().flex_row().child(
              ui::render_button(cx.app(), "library-retry", std::nullopt, "Retry", ui::ButtonStyle::Control)
                  .on_click(cx.listener([](ContextPanel& panel, const ui::ClickEvent&, ui::Window&, ui::Context<ContextPanel>& pcx) {
                    panel.retry_library(pcx);
                  }))));
    }
    // Neither loaded nor failed, so the library is still on its way: three bars of different
    // widths stand in for the list, under the search and scope line, which stay usable.
    if (!p.library_loaded()) {
      std::vector<ui::AnyElement> bars;
      for (float w : {150.f, 100.f, 130.f}) bars.emplace_back(ui::render_placeholder_block(cx.app(), w));
      return std::move(column).children(ContextPanel::render_stack(std::move(bars)));
    }
    // Reached only once the library is loaded, so an empty list really means that there is nothing
    // yet and cannot be mistaken for loading.
    if (p.library_items_.empty()) {
      return std::move(column).child(
          ui::div()
              .id("library-empty")
              .text_color(hsla(c().fg_subtle()))
              .child(ui::text("Nothing yet. " + std::string(requests_title(studio)) +
                              ", pages it fetches, files and images it writes, and documents and issues it changes "
                              "show up here as the agent works. Links in its messages appear only for agents whose "
                              "hooks hand the message over.")
                         .whitespace_normal()));
    }
    auto groups = ui::div().id("library-groups").flex_col().gap(px(24));
    for (const auto& g : library::LibrarySearch::collect_sections(p.library_items_, studio)) groups = std::move(groups).child(library_group(g, subject));
    return std::move(column).child(std::move(groups));
  }

  ui::AnyElement library_group(const LibrarySection& g, const FocusedAgentContext& subject) {
    // The preferences list the kinds the user has closed, so a kind that was never touched, or
    // that turns up for the first time, is open.
    const auto& closed = p.prefs_.library_closed;
    const bool open = std::find(closed.begin(), closed.end(), g.kind) == closed.end();
    // The id and the toggle go by the kind and not by the label, which is only words for the
    // reader; a label that changes leaves the group's open state alone.
    auto section = ui::div().flex_col().gap(px(8)).ml(px(-8)).child(render_counted_section(
        "library-group-" + g.kind, g.label, g.items.size(), open,
        [kind = g.kind](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.toggle_library_group(kind, pcx); }));
    // A closed group stops at its header, which still shows the count. No file tree is built and
    // no picture is asked for until it is opened.
    if (!open) return section;
    if (g.kind == "file") {
      // Library paths may be relative, while the split works against the root. With the root
      // "/work/app", "docs/a.md" becomes "/work/app/docs/a.md"; a path that starts with a slash,
      // or a subject without a root, leaves the path as it is.
      auto rooted = [&](std::string path) {
        if (!path.starts_with('/') && !subject.written_root.empty()) path = subject.written_root + "/" + path;
        return path;
      };
      std::vector<std::string> paths = state::library::item_paths(g.items);
      for (auto& path : paths) path = rooted(std::move(path));
      std::map<std::string, std::string> conversations;
      // The writers' keys get the same treatment as the paths above, or the lookup by path in
      // render_written_files would miss them. Where two entries end as the same path, the first is
      // kept.
      for (auto& [path, conversation] : library::LibrarySearch::map_path_conversations(g.items)) conversations.emplace(rooted(path), std::move(conversation));
      return std::move(section).child(p.render_written_files("lib", paths, subject, conversations, cx));
    }
    // Pictures become tiles and files became the tree above; the remaining kinds are plain rows.
    if (g.kind == "image") return std::move(section).child(thumbnail_grid(g));
    return std::move(section).child(p.render_library_rows(g.items, window, cx));
  }

  // The rows of a group that is neither pictures nor files, in the group's order.
  ui::AnyElement library_rows(const std::vector<const records::LibraryItem*>& items) {
    // The negative margin cancels the rows' own inner margin, as in the file lists, so texts line
    // up with the headers.
    auto rows = ui::div().flex_col().mx(px(-8));
    for (const auto* item : items) rows = std::move(rows).child(library_row(*item));
    return rows;
  }

  // Four square tiles a row across the panel's width; the last row keeps the others' tile width.
  ui::AnyElement thumbnail_grid(const LibrarySection& g) {
    // Tiles in a line share its width equally, so a short last line has to be filled up. Six
    // pictures give one line of four tiles and one of two tiles and two fillers; without the
    // fillers those two would be twice as wide or more.
    constexpr std::size_t kColumns = 4;
    auto grid = ui::div().id("library-thumbnails").flex_col().w_full().gap(ui::rems(0.375f));
    for (std::size_t start = 0; start < g.items.size(); start += kColumns) {
      auto line = ui::div().flex_row().w_full().gap(ui::rems(0.375f));
      // Always runs four times, past the end of the items on a short last line; the test inside
      // decides between a tile and a filler before the item is touched.
      for (std::size_t i = start; i < start + kColumns; ++i)
        line = std::move(line).child(i < g.items.size() ? thumbnail_tile(*g.items[i])
                                                         : ui::render_grid_filler());
      grid = std::move(grid).child(std::move(line));
    }
    return grid;
  }

  // Draws a square for one picture, whatever the state of its data. The click owns a copy of the
  // item and of the handler, so it does not depend on the list it was drawn from.
  ui::AnyElement thumbnail_tile(const records::LibraryItem& item) {
    // The image key may be absent, in which case the item's own key names the tile; the tile needs
    // an id either way for its click and its tip.
    const auto key = p.library_image_key(item);
    const std::string id = "thumb-" + key.value_or(item.key);
    auto tile = ui::div()
                    .id(id)
                    .flex_1()
                    .min_w(ui::px(0))
                    .aspect_square()
                    .rounded(px(6))
                    .border_1()
                    .border_color(hsla(c().line()))
                    .bg(hsla(c().control()))
                    .overflow_hidden()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .cursor_pointer()
                    .on_click([open = library_open(), item](const ui::ClickEvent&, ui::Window& w, ui::App& a) { open(item, w, a); });
    // Three outcomes leave different tiles: data at hand is drawn to cover the square, a failed
    // lookup shows the picture icon, and anything else leaves the bare square. The data is tested
    // before the state, so a picture already held is shown whatever the state says.
    if (const auto* picture = p.ensure_library_image(item, cx)) {
      if (picture->value)
        tile = std::move(tile).child(ui::img(ui::ImageSource::from_data(*picture->value))
                                         .id(id + "-picture")
                                         .size_full()
                                         .object_fit(ui::ObjectFit::Cover));
      else if (picture->state == LookupState<ui::ImageData>::State::Failed)
        tile = std::move(tile).child(ui::make_icon("image", 16 * z(), hsla(c().fg_faint())));
    }
    return ui::set_text_tooltip(std::move(tile), id + "-tip", item.title);
  }

  // The rows' and tiles' click, made once per render from the subject shown.
  const LibraryOpen& library_open() {
    // Dereferences the subject, so it may be used only while one is shown; render makes sure of
    // that before it asks for the library. The rows copy the handler out of the returned
    // reference, because this helper is gone when the click comes.
    if (!library_open_)
      library_open_ = ContextPanel::open_library_item_handler(cx.weak_view(), p.subject_->space_id, p.subject_->conversation_id);
    return *library_open_;
  }
  std::optional<LibraryOpen> library_open_;

  ui::AnyElement library_row(const records::LibraryItem& item) {
    // The conversation is part of the id because a wider scope can list the same kind and key from
    // several agents. An item without a conversation puts an empty text in its place.
    const std::string id = "library-" + item.conversation_id.value_or("") + "-" + item.kind + "-" + item.key;
    auto row = views::library::render_item_row(cx.app(), id, item, p.describe_agent_in_space(item), state::relative_time::now_millis(), false,
                                               hsla(c().panel()))
                   .on_click([open = library_open(), item](const ui::ClickEvent&, ui::Window& w, ui::App& a) { open(item, w, a); });
    // The tip names the item where it lives: its address, else its file as the host gave it.
    const std::string& tip = item.url ? *item.url : item.path ? *item.path : item.title;
    return ui::set_text_tooltip(std::move(row), id + "-tip", tip);
  }

  // ---- Written files

  // ---- Agent details

  std::vector<ui::AnyElement> agent_details(const FocusedAgentContext& s) {
    // The blocks are returned one by one and not in a box of their own, so the scrolling body
    // spaces them with its own gap. A block with nothing to say is left out, which keeps the
    // spacing even.
    std::vector<ui::AnyElement> parts;
    parts.push_back(facts_grid(s));
    if (auto provider = provider_grid(s)) parts.push_back(std::move(*provider));
    // Blank lines are removed before the test, so a summary made of nothing else gets no section
    // at all and not a header over an empty body.
    auto summary = ::strings::collect_non_blank(s.summary);
    if (!summary.empty()) {
      // The header is always drawn so that the section can be opened again; the lines are built
      // only while it is open.
      const bool open = state::details_prefs::is_section_open(p.prefs_, DetailsSection::summary);
      auto section = ui::div().id("summary-section").flex_col().gap(px(8)).child(render_section_header(
          "summary", "Summary", open,
          [](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.toggle_detail_section(DetailsSection::summary, pcx); }));
      if (open) {
        ui::Children lines;
        ContextPanel::push_plain_lines(lines, std::move(summary));
        section = std::move(section).child(ui::div()
                                               .flex_col()
                                               .gap(px(10))
                                               .text_size(px(12))
                                               .line_height(px(12 * 1.6f))
                                               .text_color(hsla(c().fg_muted()))
                                               .whitespace_normal()
                                               .children(std::move(lines)));
      }
      parts.push_back(std::move(section));
    }
    // last_action_block dereferences the last action, so this test is its precondition as well as
    // the choice whether to show the block.
    if (s.last_action && !s.last_action->empty()) parts.push_back(last_action_block(s));
    if (!s.steps.empty()) parts.push_back(steps_section(s));
    if (!s.files_written.empty()) {
      const bool open = state::details_prefs::is_section_open(p.prefs_, DetailsSection::files_written);
      auto section = ui::div().id("files-written").flex_col().gap(px(8)).child(render_section_header(
          "files-section", "Files written", open,
          [](ContextPanel& panel, ui::Context<ContextPanel>& pcx) {
            panel.toggle_detail_section(DetailsSection::files_written, pcx);
          }));
      // No writers are passed: these files are all the subject's own, so each click falls back to
      // the subject's conversation. The library passes a map because its list can mix several
      // agents.
      if (open) section = std::move(section).child(p.render_written_files("written", s.files_written, s, {}, cx));
      parts.push_back(std::move(section));
    }
    return parts;
  }

  ui::AnyElement facts_grid(const FocusedAgentContext& s) {
    auto grid = ui::render_gap_column(cx.app(), {}).id("details-facts");
    // Status
    const bool queued = s.queue_state && s.queue_state->kind != records::WaitingKind::Other && !s.ended;
    // A waiting agent shows what it waits for, but only if it has not ended and the kind is more
    // telling than Other. Otherwise the icon follows the pane's state, with Idle for a pane that
    // reports none.
    ui::AnyElement icon = queued ? ui::render_agent_status_icon(cx.app(), s.queue_state->kind, 12 * z())
                                 : ui::make_agent_status_icon(
                                       cx.app(), s.pane_state.value_or(records::AgentActivity::Idle), 12 * z());
    auto chip = views::ui::render_tag_chip(cx.app(), std::move(icon), status_text(s)).id("details-status");
    grid = std::move(grid).child(detail_row("details-row-status", "Status", std::move(chip)));
    // Space
    const auto space_kind = s.space_kind == records::SpaceKind::Brain      ? entity_icon::IconKind::Brain
                            : s.space_kind == records::SpaceKind::Worktree ? entity_icon::IconKind::Worktree
                                                                           : entity_icon::IconKind::Space;
    // The sidebar's icon of a space it lists: every other row of that space shows it. A space it
    // does not list shows its kind: a worktree the branch, a space the picture the root view
    // handed over for it, else the space icon.
    const auto listed = s.space_kind == records::SpaceKind::Brain ? std::nullopt : entity_icon::lookup_icon_entry(cx.app(), s.icon_key);
    // An entry from the lookup is used whole, with its own picture and kind. The substitute built
    // here starts without a picture and gets one just below if there is one to use.
    auto identity = listed ? *listed : entity_icon::IconIdentity{std::nullopt, s.space_label, std::nullopt, space_kind};
    // Only an unlisted plain space takes the picture: a worktree or a Brain keeps the icon of its
    // kind even when a picture was handed over.
    if (!listed && identity.kind == entity_icon::IconKind::Space && s.space_picture)
      identity.picture = entity_icon::picture_of(s.space_picture);
    ui::AnyElement space_icon = entity_icon::render_icon(cx.app(), identity, 12 * z());
    grid = std::move(grid).child(detail_row("details-row-space", "Space", tag(std::move(space_icon), s.space_label)));
    if (s.branch)
      grid = std::move(grid).child(detail_row(
          "details-row-branch", "Branch", tag(ui::AnyElement(ui::make_icon("branch", 12 * z(), hsla(c().fg_subtle()))), *s.branch)));
    if (!s.pull_requests.empty()) {
      // The badge may be absent although there are pull requests. An empty box then takes its
      // place, so the row still stands with its label.
      auto badge = ui::render_pull_request_badge_twin(cx.app(), s.pull_requests, s.space_id, cx.weak_view(), s.space_id);
      grid = std::move(grid).child(detail_row("details-row-pulls", pull_request_label(s.pull_requests, studio_mode()),
                                              badge ? std::move(*badge) : ui::AnyElement(ui::div())));
    }
    if (!s.steps.empty()) {
      // The ring and the words use one count, so they agree: two done of five reads "2 of 5
      // steps". The Steps section counts the same way and shows 2/5.
      const auto done = done_count(s.steps);
      grid = std::move(grid).child(detail_row(
          "details-row-progress", "Progress",
          tag(ui::make_progress_ring(cx.app(), done, s.steps.size(), 12 * z()),
              std::to_string(done) + " of " + std::to_string(s.steps.size()) + " steps")));
    }
    return grid;
  }

  std::optional<ui::AnyElement> provider_grid(const FocusedAgentContext& s) {
    // The seat tells more than the tool and wins whenever it is set. An empty key yields no grid,
    // as there would be nothing to parse a provider from.
    const auto key = s.seat ? s.seat : s.tool;
    if (!key || key->empty()) return std::nullopt;
    // The catalogue's name ("Claude Code"), not the id the host stores.
    const state::AgentSeat seat = state::parse_agent_seat(*key);
    return ui::AnyElement(ui::div()
                              .id("details-provider")
                              .flex_col()
                              .gap(px(10))
                              .child(detail_row("details-row-provider", "Provider",
                                                tag(ui::make_agent_tool_logo(cx.app(), seat.tool_id, 12 * z()),
                                                    seat.display_name)))
                              .child(detail_row("details-row-seat", "Seat", tag(std::nullopt, seat.seat_label))));
  }

  ui::AnyElement last_action_block(const FocusedAgentContext& s) {
    // The card is tried first, since it answers whether the last action is one it can put into a
    // sentence. Without a card the raw command is shown instead, so this block always has a body.
    auto card = p.render_command_card(s, window, cx);
    auto header = ui::div()
                      .flex_row()
                      .h(px(24))
                      .items_center()
                      .justify_between()
                      .gap(ui::rems(0.5f))
                      .text_size(px(12))
                      .font_weight(500)
                      .text_color(hsla(c().fg_subtle()))
                      .child(ui::text("Last action"));
    ui::AnyElement body;
    std::optional<ui::AnyElement> control;
    if (card) {
      body = std::move(*card);
      // The card replaces the command's text with a sentence, so this link is the way back to the
      // exact command. It owns copies of the action and the command, as the subject may have
      // changed by the time it is clicked.
      control = ui::AnyElement(
          ui::div()
              .id("last-action-show-command")
              .cursor_pointer()
              .text_size(px(12))
              .font_weight(400)
              .text_color(hsla(c().fg_faint()))
              .hover(ui::HoverStyle().text_color(hsla(c().fg())))
              .child(ui::text("Show command"))
              .on_click([text = *s.last_action, command = s.command](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                last_action::show_full_last_action(text, command, w, a);
              }));
    } else {
      // A command block cut to two lines; "View more" once it was painted taller.
      body = last_action::render_clamped_last_action(*s.last_action, s.command, window, cx.app());
      control = last_action::render_view_more_link(*s.last_action, s.command, cx.app());
    }
    // The control may be missing, when there is nothing more to view; the header then holds the
    // title alone.
    if (control) header = std::move(header).child(std::move(*control));
    return ui::div()
        .id("last-action")
        .flex_col()
        .gap(px(8))
        .child(std::move(header))
        .child(ui::div().flex_col().gap(px(10)).child(std::move(body)));
  }

  // Turns a recognised command into a card: a small picture, a sentence and, where there is a
  // text, a quote that folds. The action is read first, then the names it mentions are taken from
  // the caches, then both make the sentence. An action that is not recognised gives nothing, and
  // last_action_block falls back to the plain command.
  std::optional<ui::AnyElement> command_card(const FocusedAgentContext& s) {
    namespace vc = state::vasdel_command;
    auto action = vc::describe_agent_command(s.last_action, s.command);
    if (!action) return std::nullopt;
    vc::ActionContext context;
    // Maps a cache entry to what the sentence may say. Loading is tested before the value, so an
    // entry being loaded counts as pending even if it holds one. An id that is a variable
    // reference, is not in the cache, or was looked up without a result is Missing; only a
    // finished lookup with a value is Known.
    auto from_cache = [](const auto& cache, const std::string& id, auto name_of) -> vc::NameState {
      if (vc::variable_reference(id)) return vc::Missing{};
      auto it = cache.find(id);
      if (it == cache.end()) return vc::Missing{};
      if (it->second.state == std::decay_t<decltype(it->second)>::State::Loading) return vc::Pending{};
      if (!it->second.value) return vc::Missing{};
      return vc::Known{name_of(*it->second.value)};
    };
    auto issue_title = [](const std::string& title) { return title; };
    // A tab is named by its name, else its label.
    auto tab_name = [](const records::TabTarget& target) {
      // An empty name counts as none: a tab with the name "" and the label "Tab 2" is called "Tab
      // 2".
      const auto& tab = target.tab;
      return tab.name && !tab.name->empty() ? *tab.name : tab.label;
    };
    // These defaults stand for any action the visitor has no branch for: the bot icon and no chip.
    // `envelope` and `chip` together choose the picture further down.
    std::string_view icon = "bot";
    std::string chip;
    bool envelope = false;
    std::optional<std::string> tab_id;
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          // For a message the tab that matters is the one it is sent to; for the new-tab and
          // new-agent actions below it is the tab they start from. Both go into `tab_id`, so one
          // lookup serves them all.
          if constexpr (std::is_same_v<A, vc::Send>) {
            envelope = true;
            tab_id = a.target;
          } else if constexpr (std::is_same_v<A, vc::NewTab>) {
            // The presence of an agent decides icon, chip and wording together. They must change
            // as a set, because the drawing code below tests the icon "plus" to tell an agent's
            // tab from a terminal's.
            icon = a.agent ? "plus" : "terminal";
            chip = a.agent ? "New agent" : "New terminal";
            context.target_is_terminal = !a.agent;
            tab_id = a.origin;
          } else if constexpr (std::is_same_v<A, vc::NewAgent>) {
            icon = "plus";
            chip = "New agent";
            tab_id = a.origin;
          } else if constexpr (std::is_same_v<A, vc::Document>) {
            icon = "document";
          } else if constexpr (std::is_same_v<A, vc::Issue>) {
            icon = "issues";
            // An issue action without a key, such as one that names no single issue, leaves the
            // title unset.
            if (a.key) context.issue_title = from_cache(p.issue_cache_, *a.key, issue_title);
          }
        },
        *action);
    // Has to come before phrase_action, which words the sentence from this context. Without a tab
    // id the name keeps its initial value.
    if (tab_id && !tab_id->empty()) context.target_name = from_cache(p.tab_cache_, *tab_id, tab_name);
    const auto parts = vc::phrase_action(*action, context);
    auto sentence = ui::div()
                        .id("vasdel-sentence")
                        .min_w(ui::px(0))
                        .text_color(hsla(c().fg_subtle()))
                        .child(render_sentence_text(cx.app(), parts).whitespace_normal());
    // While the agent works its picture moves once as it appears, then holds still: a window left
    // alone beside a working agent draws no further frames.
    const bool moving = s.pane_state == records::AgentActivity::Working && !cx.app().reduced_motion();
    // Filled by exactly one of three branches: the envelope for a message, the logo with its trail
    // and chip for a new tab or agent, and a single icon for the rest.
    ui::AnyElement picture;
    if (envelope) {
      // The general words stand in whenever the name is Missing. A pending name shows a bar
      // instead, so the text does not change from "an agent" to a name before the reader's eyes.
      ui::AnyElement recipient = ui::div().min_w(ui::px(0)).child(ui::text("an agent").truncate());
      if (tab_id) {
        const auto name = from_cache(p.tab_cache_, *tab_id, tab_name);
        if (std::holds_alternative<vc::Pending>(name)) recipient = ui::render_placeholder_bar(cx.app(), 64 * z());
        else if (auto* known = std::get_if<vc::Known>(&name))
          recipient = ui::div().min_w(ui::px(0)).child(ui::text(known->text).truncate());
      }
      auto envelope_box = ui::div()
                              .id("vasdel-envelope")
                              .flex_row()
                              .flex_none()
                              .max_w(px(160))
                              .items_center()
                              .justify_between()
                              .gap(px(7))
                              .px(px(8))
                              .py(px(4))
                              .border(1)
                              .border_color(hsla(c().line()))
                              .rounded(px(1.5f))
                              .font_weight(500)
                              .whitespace_nowrap()
                              .text_color(hsla(c().fg_muted()))
                              .child(ui::make_icon("comment", 12 * z(), hsla(c().fg_faint())))
                              .child(std::move(recipient));
      // t runs from 0 to 1. At 0 the box sits 6 to the left at opacity 0.4, at 0.5 it is 3 to the
      // left at 0.7, and at 1 it is in place and fully drawn. The offset is relative, so nothing
      // around the box moves, and the zoom is copied because later frames call the lambda.
      if (moving)
        // Sent: the envelope slides in from the left as it fades up.
        picture = ui::AnyElement(ui::with_animation<ui::Div>(
            std::move(envelope_box).relative(), "vasdel-envelope",
            ui::Animation{std::chrono::milliseconds(600), false, ui::easing::ease_out_cubic},
            [z = z()](ui::Div d, float t) { return std::move(d).left(ui::px((t - 1) * 6 * z)).opacity(0.4f + 0.6f * t); }));
      else
        picture = std::move(envelope_box);
    } else if (!chip.empty()) {
      ui::AnyElement logo = ui::AnyElement(ui::make_icon("terminal", 10 * z(), hsla(c().fg_muted())));
      // Replaces the terminal icon with the logo of the shown agent's tool, or a default one when
      // the tool is not known. The badge is placed against the relative box around the logo, so it
      // overlaps the corner and takes no room in the row.
      if (icon == "plus") {
        // The plus over the logo's corner tells a new agent from a message to one.
        logo = ui::AnyElement(ui::div()
                                  .relative()
                                  .flex_none()
                                  .child(ui::make_agent_tool_logo(cx.app(), s.tool.value_or("claude"), 10 * z()))
                                  .child(ui::div()
                                             .id("vasdel-new-agent-badge")
                                             .absolute()
                                             .top(px(-4))
                                             .right(px(-3))
                                             .size(px(9))
                                             .rounded_full()
                                             .bg(hsla(c().accent()))
                                             .flex()
                                             .items_center()
                                             .justify_center()
                                             .child(ui::make_icon("plus", 7 * z(), hsla(c().on_accent())))));
      }
      // From the logo a dotted trail leads to the new tab; a terminal's trail ends in a typed line.
      ui::Children dots, dashes;
      // The picture is 48 wide; the logo takes 10 and the gap 4, which leaves 34 for the trail.
      // Ten dots of 2 use 20 of it, and the rest is spread between them.
      ContextPanel::push_dot_run(cx.app(), dots, 0, 10);
      auto trail = ui::div()
                       .id("vasdel-new-tab-trail")
                       .flex_col()
                       .flex_1()
                       .min_w(ui::px(0))
                       .gap(px(2))
                       .child(ui::div().flex_row().items_center().justify_between().children(std::move(dots)));
      // Six dashes of 5 use 30 of the trail's 34, so they nearly touch and read as a typed line
      // under the dots. An agent's tab gets the dots only.
      if (icon != "plus") {
        ContextPanel::push_dash_run(cx.app(), dashes, 0, 6);
        trail = std::move(trail).child(ui::div().flex_row().items_center().justify_between().children(std::move(dashes)));
      }
      picture = ui::div()
                    .id("vasdel-new-tab")
                    .flex_row()
                    .flex_none()
                    .items_center()
                    .gap(px(6))
                    .child(ui::div()
                               .id("vasdel-new-tab-picture")
                               .flex_row()
                               .flex_none()
                               .w(px(48))
                               .items_center()
                               .justify_between()
                               .gap(px(4))
                               .child(std::move(logo))
                               .child(std::move(trail)))
                    // The chip keeps its words on one line; the sentence beside it wraps instead.
                    .child(ui::div()
                               .id("vasdel-new-tab-chip")
                               .flex_none()
                               .whitespace_nowrap()
                               .px(px(6))
                               .border(1)
                               .border_color(hsla(c().line()))
                               .rounded(px(2))
                               .text_size(px(11))
                               .child(ui::text(chip)));
    } else {
      auto subject = ui::div().id("vasdel-subject").flex_row().flex_none().items_center().h(px(16)).child(
          ui::make_icon(icon, 14 * z(), hsla(c().fg_faint())));
      // The same fade as the envelope's but upwards: the icon starts 3 below its place at opacity
      // 0.4, is 1.5 below at 0.7 halfway, and ends in place. Without motion the icon is simply put
      // in.
      if (moving)
        // Worked on: the icon rises into place as it fades up.
        picture = ui::AnyElement(ui::with_animation<ui::Div>(
            std::move(subject).relative(), "vasdel-subject",
            ui::Animation{std::chrono::milliseconds(400), false, ui::easing::ease_out_cubic},
            [z = z()](ui::Div d, float t) { return std::move(d).top(ui::px((1 - t) * 3 * z)).opacity(0.4f + 0.6f * t); }));
      else
        picture = std::move(subject);
    }
    // The sentence goes under its picture: beside a long recipient's name it would be left a
    // column a word wide in the narrow panel.
    auto card = ui::div()
                    .id("vasdel-card")
                    .flex_col()
                    .gap(px(8))
                    .child(ui::div().flex_row().child(std::move(picture)))
                    .child(std::move(sentence));
    // The pair holds the title of the quote and its text. Actions that carry no text, or none
    // worth quoting, have no body and end with the sentence.
    if (auto body = vc::action_body(*action)) {
      // Read straight from the preferences, while the toggle goes through the same method as the
      // other sections with DetailsSection::quote; the two must keep meaning the same flag.
      const bool open = p.prefs_.quote_open;
      auto quote = ui::div().flex_col().gap(px(6)).child(render_section_header(
          "vasdel-quote", body->first, open,
          [](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.toggle_detail_section(DetailsSection::quote, pcx); }));
      if (open)
        quote = std::move(quote).child(ui::div()
                                           .id("vasdel-quote-text")
                                           .border_l(2)
                                           .border_color(hsla(c().fg_faint()))
                                           .pl(px(8))
                                           .text_color(hsla(c().fg_muted()))
                                           .child(ui::text(body->second).whitespace_normal()));
      card = std::move(card).child(std::move(quote));
    }
    return ui::AnyElement(std::move(card));
  }

  // ---- Steps

  ui::AnyElement steps_section(const FocusedAgentContext& s) {
    const bool open = state::details_prefs::is_section_open(p.prefs_, DetailsSection::steps);
    // Counted over all steps before they are split, so the header's figure holds whichever groups
    // are open.
    const auto done = done_count(s.steps);
    auto header = ui::div()
                      .flex_row()
                      .items_center()
                      .justify_between()
                      .gap(ui::rems(0.75f))
                      .child(render_section_header("steps-section", "Steps", open,
                                            [](ContextPanel& panel, ui::Context<ContextPanel>& pcx) {
                                              panel.toggle_detail_section(DetailsSection::steps, pcx);
                                            }))
                      .child(ui::div()
                                 .id("steps-count")
                                 .flex_none()
                                 .text_size(px(12))
                                 .text_color(hsla(c().fg_faint()))
                                 .child(ui::text(std::to_string(done) + "/" + std::to_string(s.steps.size()))));
    auto section = ui::div().id("steps").flex_col().gap(px(8)).child(std::move(header));
    // A closed section still tells the progress through the count in its header; the groups are
    // not worked out at all.
    if (!open) return section;
    auto groups = split_steps(s.steps, s.pane_state);
    // At most one step is in progress. Putting it into a list gives the three groups the same
    // shape, and an empty list lets collect_step_groups drop the group like any other.
    std::vector<AgentStep> current;
    if (groups.in_progress) current.push_back(*groups.in_progress);
    // Each group's key, title and the flag that keeps it open, by its number.
    struct GroupLook {
      std::string_view key;
      std::string_view title;
      DetailsSection flag;
    };
    // Indexed by the number of the StepGroup, so the order here has to be that of the enum.
    // step_row reads the same numbers: 0 in progress, 1 to do, 2 done.
    static constexpr GroupLook kLooks[] = {{"progress", "In progress", DetailsSection::in_progress},
                                           {"todo", "To do", DetailsSection::todo},
                                           {"done", "Done", DetailsSection::done}};
    auto body = ui::div().flex_col().gap(px(10));
    // The groups come back by value, so the loop keeps them alive while it runs. They are drawn in
    // the order given here, less the empty ones: with nothing in progress the list begins with "To
    // do".
    for (const auto& [group, steps] : ContextPanel::collect_step_groups({{StepGroup::in_progress, std::move(current)},
                                                           {StepGroup::todo, std::move(groups.todo)},
                                                           {StepGroup::done, std::move(groups.done)}})) {
      const int kind = static_cast<int>(group);
      const GroupLook& shown = kLooks[kind];
      const bool gopen = state::details_prefs::is_section_open(p.prefs_, shown.flag);
      // The flag is copied into the toggle, since the click comes after this loop and its locals
      // have ended.
      auto col = ui::div().flex_col().child(render_counted_section(
          "steps-" + std::string(shown.key), std::string(shown.title), steps.size(), gopen,
          [flag = shown.flag](ContextPanel& panel, ui::Context<ContextPanel>& pcx) { panel.toggle_detail_section(flag, pcx); }));
      if (gopen) {
        auto items = ui::div().flex_col().gap(px(10)).pt(px(8));
        for (const auto& step : steps) items = std::move(items).child(step_row(step, kind, s.pane_state));
        col = std::move(col).child(std::move(items));
      }
      body = std::move(body).child(std::move(col));
    }
    return std::move(section).child(std::move(body));
  }

  // A step in progress comes only from a pane that works or waits for the user (`split_steps`).
  ui::AnyElement step_row(const AgentStep& step, int kind, std::optional<records::AgentActivity> pane_state) {
    ui::AnyElement icon = kind == 0   ? ui::make_agent_status_icon(
                                          cx.app(), pane_state.value_or(records::AgentActivity::Blocked), 14 * z())
                          : kind == 1 ? ui::AnyElement(ui::make_icon("issue-todo", 14 * z(), hsla(c().status_todo())))
                                      : ui::AnyElement(ui::make_icon("issue-done", 14 * z(), hsla(c().status_done())));
    auto text = ui::div().flex_grow(1).flex_shrink(1).flex_basis(ui::relative(0)).min_w(px(0));
    // Exactly one of these three applies, by the group's number: the current step stands out,
    // those to come are muted, and those done are struck through.
    if (kind == 0) text = std::move(text).text_color(hsla(c().fg())).font_weight(500);
    if (kind == 1) text = std::move(text).text_color(hsla(c().fg_muted()));
    if (kind == 2) text = std::move(text).text_color(hsla(c().fg_subtle())).line_through();
    // The icon's box is as high as a line of text, 18, and the row aligns at the top. The icon
    // thus sits centred on the first line of a step that wraps over several.
    return ui::div()
        .flex_row()
        .items_start()
        .gap(px(8))
        .line_height(px(18))
        .child(ui::div().w(px(14)).h(px(18)).flex_none().flex().items_center().justify_center().child(std::move(icon)))
        .child(std::move(text).child(ui::text(step.text).whitespace_normal()));
  }
};

// The entry for the details mode's blocks. It builds a helper of its own for the call; the
// returned elements hold nothing of it, so they may outlive it.
std::vector<ui::AnyElement> ContextPanel::render_agent_details(const FocusedAgentContext& subject, ui::Window& window,
                                                               ui::Context<ContextPanel>& cx) {
  return PanelRender(*this, window, cx).agent_details(subject);
}

// Passes on the absent card when the command is not recognised, which last_action_block takes as
// the sign to show the command itself.
std::optional<ui::AnyElement> ContextPanel::render_command_card(const FocusedAgentContext& subject, ui::Window& window,
                                                                ui::Context<ContextPanel>& cx) {
  return PanelRender(*this, window, cx).command_card(subject);
}

// Needs a subject in the panel as well as in the argument: the click handler of the rows is made
// from `subject_`.
ui::AnyElement ContextPanel::render_library(const FocusedAgentContext& subject, ui::Window& window,
                                            ui::Context<ContextPanel>& cx) {
  return PanelRender(*this, window, cx).library_view(subject);
}

// Rows drawn here come from a fresh helper, so their click handler is made anew for the call and
// then shared by the rows of that group.
ui::AnyElement ContextPanel::render_library_rows(const std::vector<const records::LibraryItem*>& items, ui::Window& window,
                                                 ui::Context<ContextPanel>& cx) {
  return PanelRender(*this, window, cx).library_rows(items);
}

// Returned as a Div and not as a finished element, so that callers can still give it an id, as the
// codebase view does for each of its hints.
ui::Div ContextPanel::render_caption(ui::App& app, std::string text) {
  const ui::Look look(app);
  return ui::div().text_size(look.px(12)).text_color(hsla(look.c().fg_subtle())).child(ui::text(std::move(text)).whitespace_normal());
}

void ContextPanel::push_dot_run(ui::App& app, std::vector<ui::AnyElement>& out, std::int32_t first, std::int32_t end) {
  const ui::Look look(app);
  // The test comes before the cast: a negative difference turned into an unsigned size would ask
  // for an enormous reserve. With `end` at or below `first` nothing is reserved and the loop adds
  // nothing.
  if (end > first) out.reserve(out.size() + static_cast<std::size_t>(end - first));
  for (std::int32_t i = first; i < end; ++i)
    out.push_back(ui::div().w(ui::px(2 * look.z)).h(ui::px(2 * look.z)).flex_none().rounded_full().bg(hsla(look.c().line())));
}

// The dashes' twin of push_dot_run, with the same half-open range: 0 and 6 append six dashes. Both
// add to what `out` already holds.
void ContextPanel::push_dash_run(ui::App& app, std::vector<ui::AnyElement>& out, std::int32_t first, std::int32_t end) {
  const ui::Look look(app);
  if (end > first) out.reserve(out.size() + static_cast<std::size_t>(end - first));
  for (std::int32_t i = first; i < end; ++i)
    out.push_back(ui::div().w(ui::px(5 * look.z)).h(ui::px(1 * look.z)).flex_none().bg(hsla(look.c().fg_faint())));
}

// Uses the settings page's way of drawing lines of text, so a change there shows in the agent's
// summary too.
void ContextPanel::push_plain_lines(std::vector<ui::AnyElement>& out, std::vector<std::string> lines) {
  pages::app_settings::AppSettingsPage::push_text_lines(out, lines);
}

// Wraps the children in one column and returns it as a list of a single element, the form that
// `children` takes. The gap between them is the column's, whatever the spacing of the parent.
std::vector<ui::AnyElement> ContextPanel::render_stack(std::vector<ui::AnyElement> children) {
  std::vector<ui::AnyElement> out;
  out.emplace_back(ui::div().flex_col().gap(ui::rems(0.75f)).children(std::move(children)));
  return out;
}

// The framework's way in. The helper lasts until the element tree has been returned, which is why
// nothing in that tree may refer back to it.
ui::AnyElement ContextPanel::render(ui::Window& window, ui::Context<ContextPanel>& cx) {
  return PanelRender(*this, window, cx).render();
}

}  // namespace views::context
