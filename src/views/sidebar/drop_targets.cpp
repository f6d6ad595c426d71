#include "views/sidebar/sidebar.hpp"

#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/row_actions.hpp"
#include "views/sidebar/detail/space_drops.hpp"

// The host calls that drops on the spaces list start. The lists are not changed here: the
// refresh after each call shows the host's new order.
namespace views {

namespace {

// Where a drop on a target among `siblings` lands: the target's place once the dragged one is
// taken out, one further down for its lower half; the end when the target is not among them.
std::uint64_t drop_index(const std::vector<std::string>& siblings, const std::string& dragged, const std::string& target,
                         DropPosition position) {
  return sidebar::tab_drop_index(siblings, dragged, target, space_drops::side_of(position));
}

}  // namespace

void Sidebar::drop_space_on_group(const std::string& group_id, const std::vector<std::string>& siblings,
                                  const SidebarDragItem& item, DropPosition position, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  const auto* sp = std::get_if<sidebar_drag::Space>(&item.item);
  if (!sp) return;
  // On the header itself: into the group. On either half: out of any group, just before this one.
  if (position == DropPosition::Into) return move_space(sp->space, MoveTarget{MoveTarget::Group{group_id}}, window, cx);
  move_space(sp->space, MoveTarget{MoveTarget::GroupAt{std::nullopt, drop_index(siblings, sp->space, group_id, DropPosition::Before)}},
             window, cx);
}

void Sidebar::drop_group_to_reorder(const std::string& group_id, const std::vector<std::string>& siblings,
                                    const SidebarDragItem& item, DropPosition position, ui::Window& window,
                                    ui::Context<Sidebar>& cx) {
  if (const auto* g = std::get_if<sidebar_drag::Group>(&item.item))
    reorder_group(g->group, drop_index(siblings, g->group, group_id, position), window, cx);
}

void Sidebar::drop_space_to_ungroup(const SidebarDragItem& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (const auto* sp = std::get_if<sidebar_drag::Space>(&item.item))
    spawn_host_call([id = sp->space](const api::client::Client& api) { return sidebar::send_ungroup_space(api, id); },
                    window, cx);
}

void Sidebar::drop_group_on_tree_row(const SidebarDragItem& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (const auto* g = std::get_if<sidebar_drag::Group>(&item.item))
    spawn_host_call([id = g->group](const api::client::Client& api) { return sidebar::send_move_group_to_top(api, id); },
                    window, cx);
}

void Sidebar::drop_on_space_row(const std::string& space_id, const std::optional<std::string>& group_id,
                                const std::vector<std::string>& siblings, const SidebarDragItem& item,
                                DropPosition position, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (const auto* sp = std::get_if<sidebar_drag::Space>(&item.item))
    return move_space(sp->space, MoveTarget{MoveTarget::GroupAt{group_id, drop_index(siblings, sp->space, space_id, position)}},
                      window, cx);
  // A group takes a place among the top-level entries only: a grouped row's siblings are spaces.
  if (const auto* g = std::get_if<sidebar_drag::Group>(&item.item); g && !group_id)
    reorder_group(g->group, drop_index(siblings, g->group, space_id, position), window, cx);
}

void Sidebar::drop_space_to_reorder(const std::string& space_id, const std::vector<std::string>& siblings,
                                    const SidebarDragItem& item, DropPosition position, ui::Window& window,
                                    ui::Context<Sidebar>& cx) {
  if (const auto* wt = std::get_if<sidebar_drag::Worktree>(&item.item))
    reorder_space(wt->space, drop_index(siblings, wt->space, space_id, position), window, cx);
}

void Sidebar::drop_workspace_to_reorder(const std::string& workspace_id, const std::vector<std::string>& siblings,
                                        const SidebarDragItem& item, DropPosition position, ui::Window& window,
                                        ui::Context<Sidebar>& cx) {
  const auto* ws = std::get_if<sidebar_drag::Workspace>(&item.item);
  if (!ws) return;
  spawn_host_call([dragged = ws->workspace, index = drop_index(siblings, ws->workspace, workspace_id, position)](
                      const api::client::Client& api) { return sidebar::send_reorder_workspace(api, dragged, index); },
                  window, cx);
}

void Sidebar::drop_workspace_in_switcher(const SidebarDragItem& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  const auto* ws = std::get_if<sidebar_drag::Workspace>(&item.item);
  if (!ws) return;
  // To the end: the count of workspaces, the dragged one included.
  spawn_host_call([dragged = ws->workspace, end = std::uint64_t(workspaces().size())](const api::client::Client& api) {
    return sidebar::send_reorder_workspace(api, dragged, end);
  }, window, cx);
}

}  // namespace views
