// The sidebar core.
//
// `sidebar/` holds the `Sidebar` view (`views::sidebar::Sidebar`, its events in `sidebar::event`, a
// dragged row's payload in `sidebar::drag`) and what its rows build on:
//
// - Fetch scope (`sidebar/detail/scope.hpp`): a refresh loop takes `collect_workspace_scope()` and its
//   `SidebarScopeKey` before fetching, and applies the answer only when `read_scope_key()` is still
//   equal (else it fetches again at once); workspace names never take part in the key.
// - The workspace loop (`sidebar/workspace_loop.hpp`): each pass lists the workspaces (every
//   fifth pass), the current workspace's spaces and the app tabs' workspaces' in one background job
//   and shows them as soon as they come; the conversations are one call of their own beside it
//   (`Sidebar::ask_conversations`: one at a time, an ask while it runs makes one more after it), so a
//   host that lists them late or never holds back nothing else. A list of tens of thousands of
//   conversations is made ready on the background pool beside what the sidebar held when it asked
//   (`prepare_conversations` over `Sidebar::conversations_base`: the list, its done marks, the ids
//   of the spaces shown, each shared and never changed): there it is compared with the list held, its
//   table by id, the spaces whose done counts change, the open conversations of the spaces shown, the
//   blocked conversations' rows and whether it shows the same agents are made, so that the frame that
//   takes it only hands them over (what the spaces shown moved past since the ask is made again on the
//   UI thread). A listings pass that lists the same spaces keeps their set of ids, and so the agents
//   picked by it. A pass waits for its calls 10 s at
//   most; the next pass waits for calls still out instead of sending them again. The Agents tab
//   says when the conversations' call has been out that long, and when it failed (with Retry). The
//   terminal agents come by a loop of their own: a failed list keeps the agents shown and is said
//   with Retry on the Agents tab, on home and over each view of the agents page
//   (`Sidebar::shell_agents_failure`).
// - The issues (`sidebar/detail/host_lists.hpp`, `SidebarIssues`): one list of the issues of the
//   workspaces in view, each workspace's a run of it (`workspaces`), held as a shared pointer and
//   never changed while shared. Its loop flattens the host's answer by move and compares it with the
//   list held when the fetch began, both on the background pool (`answer_issues`; the loop's fetch is
//   given that list, `run_refresh_loop` with `held_issues`): the same list again comes back as the
//   one held, so applying it is a pointer's comparison. A change a page makes (`upsert_issue`, through
//   `upsert_listed_issue`) goes into its workspace's run, in place while nothing else holds the list,
//   else in a copy, made on the background pool over `kIssuesCopiedAtOnce` issues
//   (`copy_issues_with_changes`; changes told meanwhile wait in `issue_changes_waiting` and follow
//   it); `issues_revision` moves at every change. The pages take the pointer
//   (`shared_issue_list`), not a copy: the issues page, the page of one issue, the listing page and
//   its agents board; one that changes an issue itself (a status set on the issues page, a card
//   moved on the board) does so in a copy of its own until the list is handed over again.
// - Host changes (`sidebar/detail/host_requests.hpp`): every change made from the sidebar is one
//   `views::sidebar::send_*` body run through `Sidebar::spawn_host_call`, never awaited; the one
//   shared completion shows "Not saved: ..." on failure, then bumps the "workspaces" counter, fetches
//   the lists again and emits `sidebar::event::TabsChanged`, failure or not.
// - Row and button steps (`sidebar/row_handlers.cpp`): what a click on a row, a caret, a header or
//   a create button does is a named `Sidebar` step (`open_tab_row`, `toggle_tree_row`,
//   `open_top_create_menu`, ...); the rows' listeners only call them.
// - Closed tabs and terminals go into the process-wide channel of `api/client_close_tab.hpp`
//   (`closed_entry_receiver()` is its one receiving end, shared by the root views in turn).
// - Sections (`common/shared/section_folds.hpp`, shared with the listing and issues pages): the open/closed flags of
//   collapsible sections, kept in "sections.json"; wording (`model/wording/wording.hpp`, `views::wording`): the review-request words and default page
//   titles, read from the app mode at each call; row targets (`sidebar/detail/nav_target.hpp`).
// - Rows under a space (`sidebar/detail/tab_rows.hpp` for what they show, `tab_rows_render.cpp` for the
//   elements): tabs by number, a tab with one pane as one row (the conversation's row when the sidebar
//   knows the conversation), a split tab with a caret whose pane rows unfold (its key "tab." + id in
//   the saved `open_folders`); a tab's row is the element "tab." + id, like the tab bar's box of
//   the same tab in the workbench's view; each row has its "Open in new tab" menu, its middle-button press and its
//   tab drag. Agent rows show their card after the pointer rests on them (`agent_hover_card.cpp`). A
//   conversation's menu ends with its tab's section (`sidebar/detail/tab_section.hpp`: "Keep open" or
//   the splits, "Rename tab…" through `last_action::open_rename_tab_prompt` (`common/last_action/tab_rename.hpp`), "Copy tab ID", "Close tab").
// - Hosts (`sidebar/detail/host_switcher.cpp`): the host switcher's menu (one row per known host,
//   `build_host_rows`), the "Add host" prompt (pairing runs in the background; its own messages show
//   in the prompt) and host removal. A chosen or just paired host is a `HostSelected` event: the root
//   view selects it in the host registry and builds the window's root anew for it.
// - The pull requests and Run tabs (`run_pulls_render.cpp`, `running_render.cpp`, their pieces in
//   `sidebar/detail/run_pulls_parts.hpp`): request rows and the rows of what runs are tree rows
//   (`sidebar/tree_row.hpp`, element ids "tree-row." + "pr-row.{url}", "run-p-{pid}", "run-c-{id}",
//   "run-b-{id}"); what they say is pure (`sidebar/detail/running_texts.hpp`: commands, load, places,
//   details, the actions' questions and paths; `sidebar/pull_tree/pull_links.hpp`: what an opened request
//   lists; `sidebar/pulls_badges.hpp`: the checks ring before a request's title and the checks and
//   review pills after it, absent for merged and closed requests). A stop, start or restart is a `RunningAction`: asked first when it stops something, sent,
//   and on success applied to the sidebar's copy of the listing at once; a refusal is a window
//   notification with the host's reason. Folds closed by default keep "open:" + their key in the folds.
// - Menus are `views::menu` entry lists opened in the sidebar's one `menu::OpenMenu` slot
//   (`Sidebar::open_context_menu`), or `menu::with_context_menu` on a row.
// - Drops (`drop_targets.cpp`): a row that takes a drop binds its drag-move rule (`track_*_drag`),
//   which keeps the one current target in `Sidebar::drop_hover` (its key and before, after or into),
//   draws the accent bar or tint (`with_drop_mark`), and registers its drop under its key
//   (`Sidebar::register_drop`; the registry starts afresh on every render). No row has a drop
//   listener of its own: the sidebar's root takes every drop (`Sidebar::handle_drop`) and runs the
//   current target's registered drop, so a drop lands where the bar shows even over a row nested in
//   the target (a group's block holds its header and spaces). A space or group dropped on a target
//   of another workspace moves to that workspace instead. A titled section's header row drags as the section and takes
//   another section (placed before or after it in `Sidebar::section_order`, when both are in it), a
//   group (first among the groups, on the "spaces" header) or a document (to the top of the
//   documents, on the "documents" header): `sidebar/detail/section_drag.hpp`.
// - Documents (`documents_tree.cpp`, `documents_actions.cpp`, `sidebar/detail/documents_rules.hpp`,
//   `model/document_tree/document_tree.hpp`): the sidebar's copy of each workspace's documents; the tree
//   picks from its ordered rows what its open folders show (`shown_rows`), and every change (link, move, delete, and
//   the reload after a rename, a new folder or a new document) shows in the copy at once where it
//   can, goes to the host and then reads the workspace's list again, counted in flight so that the
//   documents loop leaves the copy alone meanwhile. Pages and the palette read copies of it
//   (`workspace_document_context`, `documents_linked_to_space`, `document_palette_entries`); the
//   studio's Documents row shows the same tree.
// - Long lists (`blocks/lazy_list.hpp`, `ui::LazyPass`): a long list builds only the entries within
//   a screenful of what its scroll area shows; each run of the others is one empty box of their last
//   laid-out heights, whose probe asks for a render as it nears sight (within half of what the pass
//   builds beyond sight: a pass with a short reach, as the board's while a card is dragged, would
//   otherwise ask for a frame every frame). The sidebar's spaces list (its
//   blocks: a group, or a top-level space with its tabs) and each column of the board use it. The sidebar is a cached view and renders again when it is notified, when the inbox changes
//   and every half minute (for "ago" words).
// - The list operations that views everywhere share live beside their records: `model/spaces/space_lists.hpp`,
//   `model/strings/text_lists.hpp`, `model/terminal_pool/pane_keys.hpp`.

#include "views/sidebar/sidebar.hpp"

#include <algorithm>

#include <boost/unordered/unordered_flat_map.hpp>

#include "api/client_dashboards.hpp"
#include "api/client_spaces.hpp"
#include "core/clock.hpp"
#include "state/page_prefs.hpp"
#include "state/changes/changes.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "records/workspaces.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "theme/kit.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/nav_target.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "theme/theme.hpp"
#include "views/change_counters.hpp"
#include "views/common/host_profile.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"

namespace views::sidebar {

using namespace std::chrono_literals;
using change_counters::ChangeTopic;

namespace {

void visit_tree(const records::SpaceSummary& space, const std::function<bool(const records::SpaceSummary&)>& visit,
                bool& go_on) {
  if (!go_on) return;
  go_on = visit(space);
  for (const auto& child : space.children) visit_tree(child, visit, go_on);
}

// Every space of a listing, its groups' first, each before its children.
void visit_listing(const records::SpaceListing& listing,
                   const std::function<bool(const records::SpaceSummary&)>& visit, bool& go_on) {
  for (const auto& group : listing.groups)
    for (const auto& space : group.spaces) visit_tree(space, visit, go_on);
  for (const auto& space : listing.ungrouped) visit_tree(space, visit, go_on);
}

}  // namespace

Sidebar::Sidebar(api::client::Client api, std::optional<std::string> workspace, bool all_workspaces,
                 std::optional<sidebar::PendingSpaceOpen> pending_open, ui::Context<Sidebar>& cx)
    : api_(std::move(api)), current_workspace_(std::move(workspace)), all_workspaces_(all_workspaces) {
  // The home page is what a new window shows first.
  selection_ = page_location::Home{};
  // Held before the main loop starts: its first listing opens the space.
  pending_open_ = std::move(pending_open);
  host_profile::refresh_profile(cx.app());
  sounds_observer_ = cx.app().observe_global<sounds::Sounds>([weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](Sidebar&, ui::Context<Sidebar>& scx) { scx.notify(); });
  });
  start_workspace_loop(cx);
  start_refresh_loops(cx);
  // The list tabs the user hid ("sidebar.json") and the studio's pins, from the data folder.
  (void)hidden_tabs();
  (void)studio_state();
}

SidebarWorkspaceScope Sidebar::collect_workspace_scope() const {
  return views::sidebar::collect_workspace_scope(all_workspaces_, workspaces_, workspace_ids_, current_workspace_);
}

void Sidebar::complete_host_call(const core::AppError* failure, ui::Window& window,
                                 ui::Context<Sidebar>& cx) {
  if (failure) {
    // The widget kit's default kind: the words say it failed.
    ui::kit::Notification n;
    n.message = format_failure_text("Not saved", *failure);
    ui::kit::push_notification(window, std::move(n));
  }
  state::changes::bump(ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
}

void Sidebar::close_tab_on_host(std::string tab_id, std::string label, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([tab_id = std::move(tab_id), label = std::move(label)](
                    const api::client::Client& api) { return sidebar::send_close_tab(api, tab_id, label); },
                window, cx);
}
void Sidebar::close_pane_on_host(std::string tab_id, std::string pane_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call(
      [tab_id = std::move(tab_id), pane_id = std::move(pane_id)](const api::client::Client& api) {
        return sidebar::send_close_pane(api, tab_id, pane_id);
      },
      window, cx);
}
void Sidebar::delete_group(std::string group_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([group_id = std::move(group_id)](
                    const api::client::Client& api) { return sidebar::send_delete_group(api, group_id); },
                window, cx);
}
void Sidebar::remove_space(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([space_id = std::move(space_id)](
                    const api::client::Client& api) { return sidebar::send_remove_space(api, space_id); },
                window, cx);
}
void Sidebar::move_group_to_workspace(std::string group_id, std::string workspace_id, ui::Window& window,
                                      ui::Context<Sidebar>& cx) {
  spawn_host_call([id = std::move(group_id), to = std::move(workspace_id)](const api::client::Client& api) {
    return sidebar::send_move_group_to_workspace(api, id, to);
  },
                  window, cx);
}
void Sidebar::reset_icon(std::uint8_t owner_kind, std::string id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([owner_kind, id = std::move(id)](const api::client::Client& api) {
    return sidebar::send_reset_icon(api, owner_kind, id);
  },
                  window, cx);
}
void Sidebar::archive_conversation(std::string conversation_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([id = std::move(conversation_id)](const api::client::Client& api) {
    return sidebar::send_archive_conversation(api, id);
  },
                  window, cx);
}
void Sidebar::discard_draft(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([space_id = std::move(space_id)](
                    const api::client::Client& api) { return sidebar::send_discard_draft(api, space_id); },
                window, cx);
}
void Sidebar::move_space(std::string space_id, MoveTarget target, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call(
      [space_id = std::move(space_id), target = std::move(target)](const api::client::Client& api) {
        return sidebar::send_move_space(api, space_id, target);
      },
      window, cx);
}
void Sidebar::reorder_space(std::string space_id, std::uint64_t index, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call(
      [space_id = std::move(space_id), index](const api::client::Client& api) {
        return sidebar::send_reorder_space(api, space_id, index);
      },
      window, cx);
}
void Sidebar::reorder_group(std::string group_id, std::uint64_t index, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call(
      [group_id = std::move(group_id), index](const api::client::Client& api) {
        return sidebar::send_reorder_group(api, group_id, index);
      },
      window, cx);
}
void Sidebar::move_tab(std::string tab_id, std::uint64_t index, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([tab_id = std::move(tab_id), index](
                    const api::client::Client& api) { return sidebar::send_move_tab(api, tab_id, index); },
                window, cx);
}

shared::SectionsState& Sidebar::sections() {
  if (!sections_) {
    const auto path = sections_path_ ? *sections_path_ : sidebar::resolve_sections_path();
    sections_ = ::shared::load_json_map_file(path);
  }
  return *sections_;
}

ui::AnyElement Sidebar::render_workspace_header(const std::string& workspace_id, std::string key,
                                               ui::Context<Sidebar>& cx) {
  const bool open = !collapsed_.contains(key);
  boost::unordered_flat_map<std::string_view, std::string_view> names;
  records::WorkspaceSummary::extend_id_to_name_map(workspaces_, names);
  const auto found = names.find(workspace_id);
  const std::string name(found == names.end() ? std::string_view(workspace_id) : found->second);
  return sidebar::render_workspace_row(
      key, name, describe_workspace_identity(workspace_id), open,
      [workspace_id](Sidebar& sb, const ui::Bounds& button, ui::Window& w,
                     ui::Context<Sidebar>& scx) {
        sb.open_create_menu_below(sb.build_create_menu(workspace_id, scx), button, w, scx);
      },
      cx);
}

std::vector<ui::SegmentItem> Sidebar::make_sort_options(const std::vector<std::string_view>& labels) {
  std::vector<ui::SegmentItem> out;
  out.reserve(labels.size());
  for (auto label : labels) {
    ui::SegmentItem option;
    option.label = std::string(label);
    out.push_back(std::move(option));
  }
  return out;
}

bool Sidebar::is_section_open(std::string_view key) { return sections().is_open(key); }

void Sidebar::toggle_section(const std::string& key, ui::Context<Sidebar>& cx) {
  shared::toggle_section(sections(), key);
  cx.notify();
}

void Sidebar::visit_spaces(const std::function<bool(const records::SpaceSummary&)>& visit) const {
  bool go_on = true;
  // All workspaces at once show every workspace's listing, in the workspaces' order.
  if (all_workspaces_) {
    for (const auto& [workspace, listing] : workspace_listings_) visit_listing(listing, visit, go_on);
    return;
  }
  if (current_listing_) visit_listing(*current_listing_, visit, go_on);
}

Sidebar::SpaceVisitor Sidebar::find_space_visitor(std::string id, std::optional<records::SpaceSummary>& slot) {
  return [id = std::move(id), &slot](const records::SpaceSummary& s) {
    if (slot || s.id != id) return !slot;
    slot = s;
    return false;
  };
}

const records::SpaceSummary* Sidebar::find_listed_space(std::string_view id) const {
  const records::SpaceSummary* found = nullptr;
  visit_spaces([&](const records::SpaceSummary& s) {
    if (s.id != id) return true;
    found = &s;
    return false;
  });
  return found;
}

Sidebar::SpaceVisitor Sidebar::collect_spaces(std::vector<records::SpaceSummary>& spaces) {
  return [&spaces](const records::SpaceSummary& s) {
    spaces.push_back(s);
    return true;
  };
}

Sidebar::SpaceVisitor Sidebar::collect_space_paths(std::vector<std::string>& paths) {
  return [&paths](const records::SpaceSummary& s) {
    paths.push_back(s.path);
    return true;
  };
}

Sidebar::SpaceVisitor Sidebar::collect_ids_and_drafts(std::set<std::string>& ids, std::vector<records::SpaceSummary>& drafts) {
  return [&ids, &drafts](const records::SpaceSummary& s) {
    ids.insert(s.id);
    if (s.draft) drafts.push_back(s);
    return true;
  };
}

bool Sidebar::folder_holds(std::string_view folder, std::string_view path) {
  const auto trimmed = [](std::string_view p) {
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.remove_suffix(1);
    return p;
  };
  folder = trimmed(folder);
  path = trimmed(path);
  if (folder.empty() || !path.starts_with(folder)) return false;
  return path.size() == folder.size() || folder.back() == '/' || folder.back() == '\\' || path[folder.size()] == '/' ||
         path[folder.size()] == '\\';
}

std::optional<records::SpaceSummary> Sidebar::space_for_folder(std::string_view path) const {
  // Copied once at the end: a space carries its whole subtree, and many may hold the folder.
  const records::SpaceSummary* found = nullptr;
  visit_spaces([&](const records::SpaceSummary& space) {
    if (folder_holds(space.path, path) && (!found || space.path.size() > found->path.size())) found = &space;
    return true;
  });
  if (!found) return std::nullopt;
  return *found;
}

std::optional<records::SpaceSummary> Sidebar::find_space(std::string_view id) const {
  const auto in_listing = [&](const records::SpaceListing& listing) -> std::optional<records::SpaceSummary> {
    for (const auto& group : listing.groups)
      for (const auto& space : group.spaces)
        if (auto found = space.find_clone_by_id(id)) return found;
    for (const auto& space : listing.ungrouped)
      if (auto found = space.find_clone_by_id(id)) return found;
    return std::nullopt;
  };
  if (current_listing_)
    if (auto found = in_listing(*current_listing_)) return found;
  // Then the workspaces listed beside the current one: all of them, those the app tabs need, and
  // the other workspaces the sidebar shows.
  for (const auto* listings : {&workspace_listings_, &listing_cache_, &other_workspace_spaces})
    for (const auto& [workspace, listing] : *listings)
      if (auto found = in_listing(listing)) return found;
  return std::nullopt;
}

const sidebar::ListingBlocks& Sidebar::listing_blocks(const records::SpaceListing& listing) const {
  if (blocks_made_after_ != listings_replaced_) {
    listing_blocks_.clear();
    blocks_made_after_ = listings_replaced_;
  }
  for (const auto& [of, blocks] : listing_blocks_)
    if (of == &listing) return blocks;
  return listing_blocks_.emplace_back(&listing, sidebar::collect_listing_blocks(listing)).second;
}

std::optional<std::string> Sidebar::workspace_of_space(std::string_view id) const {
  if (!all_workspaces_) return current_workspace_;
  const auto holds = [&](const std::vector<records::SpaceSummary>& spaces) {
    return std::ranges::any_of(spaces, [&](const records::SpaceSummary& s) { return s.contains_id(id); });
  };
  for (const auto& [workspace, listing] : workspace_listings_) {
    for (const auto& g : listing.groups)
      if (g.id == id || holds(g.spaces)) return workspace;
    if (holds(listing.ungrouped)) return workspace;
  }
  return std::nullopt;
}

std::vector<Sidebar::ListedWorkspaceSummary> Sidebar::summarise_listed_workspaces() const {
  const auto name_of = [this](std::string_view id) {
    for (const auto& w : workspaces_)
      if (w.id == id) return w.name;
    return std::string();
  };
  std::vector<ListedWorkspaceSummary> out;
  if (all_workspaces_) {
    out.reserve(workspace_listings_.size());
    for (const auto& [workspace, listing] : workspace_listings_) out.push_back({workspace, name_of(workspace), &listing});
  } else if (current_listing_) {
    const std::string id = current_workspace_.value_or(std::string());
    out.push_back({id, name_of(id), &*current_listing_});
  }
  return out;
}

std::vector<const records::SpaceSummary*> Sidebar::collect_workspace_spaces(std::string_view workspace_id) const {
  const records::SpaceListing* listing = nullptr;
  if (all_workspaces_) {
    for (const auto& [workspace, l] : workspace_listings_)
      if (workspace == workspace_id) {
        listing = &l;
        break;
      }
  } else if (current_workspace_ == workspace_id && current_listing_) {
    listing = &*current_listing_;
  }
  std::vector<const records::SpaceSummary*> out;
  if (!listing) return out;
  for (const auto& group : listing->groups)
    for (const auto& space : group.spaces) out.push_back(&space);
  for (const auto& space : listing->ungrouped) out.push_back(&space);
  return out;
}

void Sidebar::publish_space_icons(ui::App& app) const {
  std::vector<std::pair<std::string, entity_icon::EntityIconEntry>> entries;
  bool go_on = true;
  const SpaceVisitor add = collect_space_entries(entries);
  if (current_listing_) visit_listing(*current_listing_, add, go_on);
  for (const auto* listings : {&workspace_listings_, &listing_cache_})
    for (const auto& [workspace, l] : *listings) visit_listing(l, add, go_on);
  entity_icon::store_icon_entries(app, std::move(entries));
}

void Sidebar::set_tracked_workspaces(std::vector<std::string> ids) {
  if (ids == tracked_workspace_ids_) return;
  tracked_workspace_ids_ = std::move(ids);
}

bool Sidebar::take_new_tab_click() {
  const auto armed = std::exchange(new_tab_armed_at_, std::nullopt);
  // A clock that reads earlier than the press still counts as within the window.
  return armed && core::now() - *armed < kNewTabClickWindow;
}

void Sidebar::arm_new_tab_click(bool control) {
  if (control)
    new_tab_armed_at_ = core::now();
  else
    new_tab_armed_at_.reset();
}

void Sidebar::click_space_row(const records::SpaceSummary& space, std::optional<std::string> tab,
                              std::optional<std::string> pane, std::optional<std::string> conversation,
                              ui::Context<Sidebar>& cx) {
  // Opening a conversation's own place never goes to a new tab, and leaves the press armed.
  if (!conversation && take_new_tab_click()) {
    cx.emit(SidebarEvent{sidebar::event::OpenSpaceInNewTab{space.id, std::move(tab), std::move(pane)}});
    return;
  }
  selection_ = page_location::Space{space.id};
  active_tab_ = tab;
  active_pane_ = pane;
  cx.emit(SidebarEvent{sidebar::event::OpenSpace{space, std::move(tab), std::move(pane), std::move(conversation)}});
  cx.notify();
}

SidebarEvent Sidebar::open_event_from(const NavTarget& target) {
  if (const auto* page = std::get_if<NavTarget::Page>(&target.target))
    return SidebarEvent{sidebar::event::OpenPageInNewTab{page->location}};
  const auto& place = std::get<NavTarget::Space>(target.target);
  return SidebarEvent{sidebar::event::OpenSpaceInNewTab{place.space_id, place.tab_id, place.pane_id}};
}

void Sidebar::remember_shown_listings() {
  std::vector<sidebar::WorkspaceListing> shown;
  if (all_workspaces_) shown = workspace_listings_;
  else if (current_workspace_ && current_listing_) shown.emplace_back(*current_workspace_, *current_listing_);
  bool stored = false;
  for (auto& entry : shown) stored = sidebar::store_by_workspace(listing_cache_, std::move(entry)) || stored;
  if (stored) ++listings_replaced_;
  for (const auto& entry : document_groups) sidebar::store_by_workspace(documents_cache, entry);
}

void Sidebar::switch_workspace(std::string workspace, ui::Context<Sidebar>& cx) {
  remember_shown_listings();
  // Choosing the workspace already shown reloads it: the same scope, fetched anew.
  if (all_workspaces_ || current_workspace_ != workspace)
    cx.emit(SidebarEvent{sidebar::event::WorkspaceChanged{workspace}});
  current_workspace_ = std::move(workspace);
  all_workspaces_ = false;
  current_listing_.reset();
  // Every workspace's listings belong to the scope left; the cache keeps them for lookups.
  ui::release_in_background(std::exchange(workspace_listings_, {}));
  // What was gathered from the listings left (the shown spaces, their blocks) is not shown in the
  // new scope while its listing is on its way.
  ++listings_replaced_;
  // A space asked for in the scope left is not looked for in the new one.
  pending_open_.reset();
  forget_workspace_lists(true);
  // The drafts of the workspace left are still on the host, listed in their own workspace: none of
  // them is closed because the next listing lacks it.
  draft_paths_.clear();
  state::changes::bump(ChangeTopic::workspaces);
  refresh(cx);
  cx.notify();
}

void Sidebar::show_all_workspaces(ui::Context<Sidebar>& cx) {
  remember_shown_listings();
  // Asked again while every workspace is shown, it is a reload: no change to tell the root view
  // of, but the listings are fetched anew.
  if (!all_workspaces_) cx.emit(SidebarEvent{sidebar::event::WorkspaceChanged{std::string("general")}});
  all_workspaces_ = true;
  pending_open_.reset();
  forget_workspace_lists(false);
  ++listings_replaced_;
  // The workspace and the listings shown stay until the next pass brings every workspace's, so
  // the sidebar is not emptied while they come.
  state::changes::bump(ChangeTopic::workspaces);
  refresh(cx);
  cx.notify();
}

void Sidebar::set_shown_location(std::optional<PageLocation> location, ui::Context<Sidebar>& cx) {
  // No comparison first: a store always redraws, and an equal one keeps the tab (same space).
  const auto* was = selection_ ? std::get_if<page_location::Space>(&*selection_) : nullptr;
  const auto* now = location ? std::get_if<page_location::Space>(&*location) : nullptr;
  // Another space (or a page) forgets the tab the last one was on.
  if (!was || !now || was->space != now->space) active_tab_.reset(), active_pane_.reset();
  selection_ = std::move(location);
  cx.notify();
}

void Sidebar::show_tab_of(const PageLocation& location, ui::Context<Sidebar>& cx) {
  const auto* list = std::get_if<page_location::List>(&location);
  if (!list) return;
  switch (list->kind) {
    case ListingKind::agents: SidebarRender::set_current_tab(*this, 1, cx); break;
    case ListingKind::pulls: SidebarRender::set_current_tab(*this, 2, cx); break;
    case ListingKind::processes: SidebarRender::set_current_tab(*this, 3, cx); break;
    default: break;
  }
}

void Sidebar::set_active_tab(std::optional<std::string> tab, std::optional<std::string> pane, ui::Context<Sidebar>& cx) {
  if (active_tab_ == tab && active_pane_ == pane) return;
  active_tab_ = std::move(tab);
  active_pane_ = std::move(pane);
  cx.notify();
}

}  // namespace views::sidebar
