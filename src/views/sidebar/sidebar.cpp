#include "views/sidebar/sidebar.hpp"

#include <algorithm>

#include <boost/unordered/unordered_flat_map.hpp>

#include "api/client_dashboards.hpp"
#include "api/client_spaces.hpp"
#include "core/clock.hpp"
#include "state/page_prefs.hpp"
#include "state/changes/changes.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/model/spaces/workspace_names.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "theme/kit.hpp"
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
                 std::optional<sidebar::SpaceOpenRequest> pending_open, ui::Context<Sidebar>& cx)
    : api_(std::move(api)), workspace_(std::move(workspace)), all_workspaces_(all_workspaces) {
  // The home page is what a new window shows first.
  shown_ = page_location::Home{};
  // Held before the main loop starts: its first listing opens the space.
  pending_space_open_ = std::move(pending_open);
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
  return views::sidebar::collect_workspace_scope(all_workspaces_, workspaces_, workspace_ids_, workspace_);
}

void Sidebar::complete_host_call(const core::AppError* failure, ui::Window& window,
                                 ui::Context<Sidebar>& cx) {
  if (failure) notify_failure(window, "Not saved", *failure);
  state::changes::bump_topic(ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::RefreshWorkbench{}});
}

void Sidebar::close_tab(std::string tab_id, std::string label, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([tab_id = std::move(tab_id), label = std::move(label)](
                    const api::client::Client& api) { return sidebar::send_close_tab(api, tab_id, label); },
                window, cx);
}
void Sidebar::close_pane(std::string tab_id, std::string pane_id, ui::Window& window, ui::Context<Sidebar>& cx) {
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
    const auto path = sections_path_ ? *sections_path_ : shared::resolve_sections_path();
    sections_ = shared::load_json_map_file(path);
  }
  return *sections_;
}

ui::AnyElement Sidebar::render_workspace_header(const std::string& workspace_id, std::string key,
                                               ui::Context<Sidebar>& cx) {
  const bool open = !collapsed_.contains(key);
  boost::unordered_flat_map<std::string_view, std::string_view> names;
  state::extend_id_to_name_map(workspaces_, names);
  const auto found = names.find(workspace_id);
  const std::string name(found == names.end() ? std::string_view(workspace_id) : found->second);
  return sidebar::render_workspace_row(
      key, name, sidebar::describe_workspace_identity(workspaces_, icon_images_, workspace_id), open,
      [workspace_id](Sidebar& sb, const ui::Bounds& button, std::optional<ui::Point> press, ui::Window& w,
                     ui::Context<Sidebar>& scx) {
        sb.open_create_menu_below(SidebarRender::build_create_menu(sb, workspace_id, scx), button, press, w, scx);
      },
      cx);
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
    for (const auto& [workspace, listing] : all_workspace_spaces_) visit_listing(listing, visit, go_on);
    return;
  }
  if (space_listing_) visit_listing(*space_listing_, visit, go_on);
}

Sidebar::SpaceVisitor Sidebar::find_space_visitor(std::string id, std::optional<records::SpaceSummary>& slot) {
  return [id = std::move(id), &slot](const records::SpaceSummary& s) {
    if (slot || s.id != id) return !slot;
    slot = s;
    return false;
  };
}

Sidebar::SpaceVisitor Sidebar::collect_space_paths(std::vector<std::string>& paths) {
  return [&paths](const records::SpaceSummary& s) {
    paths.push_back(s.path);
    return true;
  };
}

std::optional<records::SpaceSummary> Sidebar::find_space(std::string_view id) const {
  const auto in_listing = [&](const records::SpaceListing& listing) -> std::optional<records::SpaceSummary> {
    for (const auto& group : listing.groups)
      for (const auto& space : group.spaces)
        if (auto found = state::space_tree::find_clone_by_id(space, id)) return found;
    for (const auto& space : listing.ungrouped)
      if (auto found = state::space_tree::find_clone_by_id(space, id)) return found;
    return std::nullopt;
  };
  if (space_listing_)
    if (auto found = in_listing(*space_listing_)) return found;
  // Then the workspaces listed beside the current one: all of them, or those the app tabs need.
  for (const auto* listings : {&all_workspace_spaces_, &listing_cache_})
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
  if (!all_workspaces_) return workspace_;
  const auto holds = [&](const std::vector<records::SpaceSummary>& spaces) {
    return std::ranges::any_of(spaces, [&](const records::SpaceSummary& s) { return state::space_tree::tree_contains(s, id); });
  };
  for (const auto& [workspace, listing] : all_workspace_spaces_) {
    for (const auto& g : listing.groups)
      if (g.id == id || holds(g.spaces)) return workspace;
    if (holds(listing.ungrouped)) return workspace;
  }
  return std::nullopt;
}

void Sidebar::publish_space_icons(ui::App& app) const {
  std::vector<std::pair<std::string, entity_icon::EntityIconEntry>> entries;
  bool go_on = true;
  const SpaceVisitor add = collect_space_entries(entries);
  if (space_listing_) visit_listing(*space_listing_, add, go_on);
  for (const auto* listings : {&all_workspace_spaces_, &listing_cache_})
    for (const auto& [workspace, l] : *listings) visit_listing(l, add, go_on);
  entity_icon::store_icon_entries(app, std::move(entries));
}

void Sidebar::set_tracked_workspaces(std::vector<std::string> ids) {
  if (ids == tracked_workspace_ids_) return;
  tracked_workspace_ids_ = std::move(ids);
  ++listings_replaced_;
  std::erase_if(listing_cache_, [&](const sidebar::WorkspaceListing& l) {
    return std::find(tracked_workspace_ids_.begin(), tracked_workspace_ids_.end(), l.first) == tracked_workspace_ids_.end();
  });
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
  shown_ = page_location::Space{space.id};
  current_tab_ = tab;
  current_pane_ = pane;
  cx.emit(SidebarEvent{sidebar::event::OpenSpace{space.id, std::move(tab), std::move(pane), std::move(conversation)}});
  cx.notify();
}

SidebarEvent Sidebar::open_event_from(const NavTarget& target) {
  if (const auto* page = std::get_if<NavTarget::Page>(&target.target))
    return SidebarEvent{sidebar::event::OpenPageInNewTab{page->location}};
  const auto& place = std::get<NavTarget::Space>(target.target);
  return SidebarEvent{sidebar::event::OpenSpaceInNewTab{place.space_id, place.tab_id, place.pane_id}};
}

void Sidebar::switch_workspace(std::string workspace, ui::Context<Sidebar>& cx) {
  // Choosing the workspace already shown reloads it: the same scope, fetched anew.
  const bool changed = all_workspaces_ || workspace_ != workspace;
  workspace_ = std::move(workspace);
  all_workspaces_ = false;
  space_listing_.reset();
  // What was gathered from the listings left (the shown spaces, their blocks) is not shown in the
  // new scope while its listing is on its way.
  ++listings_replaced_;
  // A space asked for in the scope left is not looked for in the new one.
  pending_space_open_.reset();
  lists_.forget_workspace_lists(true);
  if (changed) cx.emit(SidebarEvent{sidebar::event::SwitchWorkspace{workspace_}});
  state::changes::bump_topic(ChangeTopic::workspaces);
  sidebar::scope_moved().fire();
  refresh(cx);
  cx.notify();
}

void Sidebar::show_all_workspaces(ui::Context<Sidebar>& cx) {
  if (all_workspaces_) return;
  all_workspaces_ = true;
  workspace_.reset();
  space_listing_.reset();
  all_workspace_spaces_.clear();
  ++listings_replaced_;
  pending_space_open_.reset();
  lists_.forget_workspace_lists(false);
  cx.emit(SidebarEvent{sidebar::event::SwitchWorkspace{std::nullopt}});
  state::changes::bump_topic(ChangeTopic::workspaces);
  sidebar::scope_moved().fire();
  refresh(cx);
  cx.notify();
}

void Sidebar::set_shown_location(std::optional<PageLocation> location, ui::Context<Sidebar>& cx) {
  // No comparison first: a store always redraws, and an equal one keeps the tab (same space).
  const auto* was = shown_ ? std::get_if<page_location::Space>(&*shown_) : nullptr;
  const auto* now = location ? std::get_if<page_location::Space>(&*location) : nullptr;
  // Another space (or a page) forgets the tab the last one was on.
  if (!was || !now || was->space != now->space) current_tab_.reset(), current_pane_.reset();
  shown_ = std::move(location);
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
  if (current_tab_ == tab && current_pane_ == pane) return;
  current_tab_ = std::move(tab);
  current_pane_ = std::move(pane);
  cx.notify();
}

}  // namespace views::sidebar
