/*
 * Turns pointer moves over sidebar targets into drop positions, and a release into a call to the
 * host. Each track method decides whether its target takes the dragged kind and passes the
 * position, or none, to track_drop_hover under a key such as "space:" plus the id. On release
 * handle_drop takes the target from drop_target_ and either moves the item to another workspace or
 * runs the callback that register_drop stored under the same key. The drop methods then work out
 * an index among the siblings and send the change. Keys must therefore agree between tracking,
 * registration and workspace_of_drop_key, which reads the prefixes.
 */
#include "views/sidebar/sidebar.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/row_actions.hpp"
#include "views/sidebar/detail/space_drops.hpp"

// The sidebar's drags: where a dragged row would land on the target under the pointer, and what
// a drop there asks of the host. The lists are not changed here: the refresh after each call
// shows the host's new order.
namespace views::sidebar {

namespace space_drops {

// Outside the bounds there is no half at all. The comparison is strict, so the exact middle counts
// as the lower half: on a row with top 100 and height 20, y 109 gives Before and y 110 gives
// After.
std::optional<DropPosition> half_of(const ui::DragMoveEvent<SidebarDrag>& e) {
  if (!e.bounds.contains(e.position)) return std::nullopt;
  return e.position.y < e.bounds.top() + e.bounds.size.height / 2 ? DropPosition::Before : DropPosition::After;
}

// The number tab_drop_index takes for a position: 0 for Before, 1 for After, and 2 for what is
// left, Into.
std::uint8_t side_of(DropPosition p) { return p == DropPosition::Before ? 0 : p == DropPosition::After ? 1 : 2; }

}  // namespace space_drops

using space_drops::half_of;

namespace {

// Where a drop on a target among `siblings` lands: the target's place once the dragged one is
// taken out, one further down for its lower half; the end when the target is not among them.
std::uint64_t drop_index(const std::vector<std::string>& siblings, const std::string& dragged, const std::string& target,
                         DropPosition position) {
  return sidebar::tab_drop_index(siblings, dragged, target, space_drops::side_of(position));
}

// Scans the groups of each listing and answers with the first workspace that has the id. A group
// in none of the listings gives nullopt, which handle_drop takes as no move between workspaces.
std::optional<std::string> workspace_of_group(const std::vector<sidebar::WorkspaceListing>& listings, std::string_view id) {
  for (const auto& [workspace, listing] : listings)
    if (std::ranges::any_of(listing.groups, [&](const records::GroupListing& g) { return g.id == id; })) return workspace;
  return std::nullopt;
}

// The id a dragged row carries: its space, group, workspace, document or section; a tab row
// carries its space.
std::optional<std::string> dragged_id(const SidebarDrag& item) {
  // The last branch reads d.key without testing the type, so a new kind of drag that has no key
  // member fails to compile here until it gets a branch of its own.
  return std::visit(
      [](const auto& d) -> std::optional<std::string> {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, sidebar::drag::Space> || std::is_same_v<T, sidebar::drag::Tab> ||
                      std::is_same_v<T, sidebar::drag::Worktree>)
          return d.space;
        else if constexpr (std::is_same_v<T, sidebar::drag::Group>) return d.group;
        else if constexpr (std::is_same_v<T, sidebar::drag::Workspace>) return d.workspace;
        else if constexpr (std::is_same_v<T, sidebar::drag::Document>) return d.id;
        else return d.key;
      },
      item.item);
}

}  // namespace

// Registering a key again replaces its callback; a plain insert would keep the older one, with
// whatever it had captured.
void Sidebar::register_drop(std::string key, DropCallback callback) {
  drop_registry_.insert_or_assign(std::move(key), std::move(callback));
}

// Reads the workspace out of a target's key: "group-header:g1" splits into the prefix
// "group-header" and the id "g1", whose group is then looked up in the listings. Keys without a
// colon, such as "ungroup" and "workspace-tail", and unknown prefixes give nullopt, so handle_drop
// goes on to the registered callback. A new kind of target that belongs to a workspace needs its
// prefix here to take drops from other workspaces.
std::optional<std::string> Sidebar::workspace_of_drop_key(std::string_view key) const {
  const auto colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto prefix = key.substr(0, colon);
  // Only the first colon splits the key, so an id that contains colons stays whole.
  const auto rest = key.substr(colon + 1);
  if (prefix == "space" || prefix == "worktree") return workspace_of_space(rest);
  if (prefix == "workspace") return std::string(rest);
  if (prefix == "group-header" || prefix == "group-block") return workspace_of_group(workspace_listings_, rest);
  return std::nullopt;
}

// Ends a drag in a fixed order: take the target, check the pointer, try a move between workspaces,
// then the target's own callback. Every way out calls notify, so the view is drawn again without
// the drop mark even when nothing was sent.
void Sidebar::handle_drop(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Taken and cleared in one step, so no path below can leave an old target behind for the next
  // release.
  auto target = std::exchange(drop_target_, std::nullopt);
  // A target counts only while the pointer is over it: a release that no move brought there (the
  // pointer came back from outside the window) lands nowhere.
  if (target && !drop_hover_bounds_.contains(window.mouse_position())) target.reset();
  if (!target) return cx.notify();
  // The move between workspaces comes before the callback, whose index is counted among the
  // target's siblings. With space s1 of workspace w1 released on "space:s9" of w2, s1 is sent to
  // w2 and the position is not used.
  if (all_workspaces_) {
    if (const auto to = workspace_of_drop_key(target->key)) {
      // Stays empty for a dragged document, section, workspace or tab, so those always reach the
      // registered callback.
      std::optional<std::string> from;
      if (const auto* sp = std::get_if<sidebar::drag::Space>(&item.item)) from = workspace_of_space(sp->space);
      else if (const auto* wt = std::get_if<sidebar::drag::Worktree>(&item.item)) from = workspace_of_space(wt->space);
      else if (const auto* g = std::get_if<sidebar::drag::Group>(&item.item)) from = workspace_of_group(workspace_listings_, g->group);
      // Into another workspace, wherever on the target: a worktree stays with its repository.
      if (from && *from != *to) {
        // A dragged worktree matches neither branch: nothing is sent, and the return below also
        // keeps it from the target's callback.
        if (const auto* sp = std::get_if<sidebar::drag::Space>(&item.item)) move_dropped_space_to_workspace(sp->space, *to, window, cx);
        else if (const auto* g = std::get_if<sidebar::drag::Group>(&item.item)) move_dropped_group_to_workspace(g->group, *to, window, cx);
        return cx.notify();
      }
    }
  }
  // A copy: the callback may start a render that refills the registry.
  if (const auto found = drop_registry_.find(target->key); found != drop_registry_.end()) {
    const DropCallback callback = found->second;
    // The position is the one recorded while hovering, not worked out again from the release
    // point. A key with no callback does nothing.
    callback(*this, item, target->position, window, cx);
  }
  cx.notify();
}

void Sidebar::track_group_header_drag(const std::string& group_id, const ui::DragMoveEvent<SidebarDrag>& e,
                                      ui::Context<Sidebar>& cx) {
  // A space over the header's upper half leaves any group for the place just before this one;
  // over its lower half it goes into the group.
  std::optional<DropPosition> position;
  // The payload is tested before e.drag() reads it, here and in the other track methods. For a
  // header with top 40 and height 24, a space at y 51 gives Before and at y 52 gives Into.
  if (e.payload && std::holds_alternative<sidebar::drag::Space>(e.drag().item))
    if (const auto half = half_of(e)) position = *half == DropPosition::Before ? DropPosition::Before : DropPosition::Into;
  track_drop_hover("group-header:" + group_id, position, e.bounds, cx);
}

// Leaves the choice of place to drop_position_on_row and translates its answer into the sidebar's
// own DropPosition. Any payload other than a document is passed on as null.
void Sidebar::track_document_drag_over(const std::string& row_id, const std::string& workspace_id, bool folder,
                                       const std::string& drop_key, const ui::DragMoveEvent<SidebarDrag>& e,
                                       ui::Context<Sidebar>& cx) {
  const auto* dragged = e.payload ? std::get_if<DocumentDrag>(&e.drag().item) : nullptr;
  // Kept as a local because the call below takes a pointer to it; it carries only the id and the
  // workspace, not the document's kind.
  const sidebar::documents::DraggedDocument d =
      dragged ? sidebar::documents::DraggedDocument{dragged->id, dragged->workspace_id} : sidebar::documents::DraggedDocument{};
  const auto at = sidebar::documents::drop_position_on_row(dragged ? &d : nullptr, row_id, workspace_id, folder,
                                                           e.bounds.contains(e.position), e.position.y, e.bounds.top(),
                                                           e.bounds.size.height);
  std::optional<DropPosition> position;
  if (at) {
    switch (*at) {
      case sidebar::documents::DocumentDropPosition::Before: position = DropPosition::Before; break;
      case sidebar::documents::DocumentDropPosition::After: position = DropPosition::After; break;
      case sidebar::documents::DocumentDropPosition::Inside: position = DropPosition::Into; break;
    }
  }
  track_drop_hover(drop_key, position, e.bounds, cx);
}

// Accepts only a different group, to be placed before or after this one; over its own block a
// group gets no position. The prefix differs from the header's, so a block and its header can have
// separate callbacks for the same group id.
void Sidebar::track_group_block_drag(const std::string& group_id, const ui::DragMoveEvent<SidebarDrag>& e,
                                     ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  if (e.payload)
    if (const auto* g = std::get_if<sidebar::drag::Group>(&e.drag().item); g && g->group != group_id) position = half_of(e);
  track_drop_hover("group-block:" + group_id, position, e.bounds, cx);
}

// The zone has no halves: a space anywhere inside it means Into. Its key names no workspace, so
// handle_drop runs the zone's callback even in the all-workspaces mode.
void Sidebar::track_ungroup_zone_drag(const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  if (e.payload && e.bounds.contains(e.position) && std::holds_alternative<sidebar::drag::Space>(e.drag().item))
    position = DropPosition::Into;
  track_drop_hover("ungroup", position, e.bounds, cx);
}

// Takes another space on any row, but a group only on a top-level row, since a group is not placed
// inside another group's list. A space over its own row gets no position.
void Sidebar::track_space_row_drag(const std::string& space_id, bool top_level,
                                   const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  if (e.payload) {
    const auto* sp = std::get_if<sidebar::drag::Space>(&e.drag().item);
    const bool group = top_level && std::holds_alternative<sidebar::drag::Group>(e.drag().item);
    if ((sp && sp->space != space_id) || group) position = half_of(e);
  }
  track_drop_hover("space:" + space_id, position, e.bounds, cx);
}

// Accepts a worktree only when it is another member of the given siblings, so one from a different
// repository finds no place here.
void Sidebar::track_worktree_row_drag(const std::string& space_id, const std::vector<std::string>& siblings,
                                      const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  if (e.payload)
    if (const auto* wt = std::get_if<sidebar::drag::Worktree>(&e.drag().item);
        wt && wt->space != space_id && std::ranges::find(siblings, wt->space) != siblings.end())
      position = half_of(e);
  track_drop_hover("worktree:" + space_id, position, e.bounds, cx);
}

void Sidebar::track_workspace_header_drag(const std::string& workspace_id, const ui::DragMoveEvent<SidebarDrag>& e,
                                          ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  if (e.payload) {
    // A workspace over its own header fails this test and, being neither a space nor a group, the
    // next one too, so it gets no position.
    if (const auto* ws = std::get_if<sidebar::drag::Workspace>(&e.drag().item); ws && ws->workspace != workspace_id) {
      position = half_of(e);
    } else if (e.bounds.contains(e.position) && (std::holds_alternative<sidebar::drag::Space>(e.drag().item) ||
                                                 std::holds_alternative<sidebar::drag::Group>(e.drag().item))) {
      // A space or a group lights any workspace's header as a place to go into.
      position = DropPosition::Into;
    }
  }
  track_drop_hover("workspace:" + workspace_id, position, e.bounds, cx);
}

// Gives Before wherever the pointer is in the tail, without regard to halves, and takes workspaces
// only.
void Sidebar::track_workspace_tail_drag(const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  if (e.payload && e.bounds.contains(e.position) && std::holds_alternative<sidebar::drag::Workspace>(e.drag().item))
    position = DropPosition::Before;
  track_drop_hover("workspace-tail", position, e.bounds, cx);
}

void Sidebar::drop_space_on_group(const std::string& group_id, const std::vector<std::string>& siblings,
                                  const SidebarDrag& item, DropPosition position, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  const auto dragged = dragged_id(item);
  if (!dragged) return;
  // Into the group, or out of any group just before this one.
  if (position == DropPosition::Into) return move_space(*dragged, MoveTarget{MoveTarget::Group{group_id}}, window, cx);
  // Before is fixed here whatever position came in, and the empty group in GroupAt means the top
  // level. The siblings must be the list in which the group itself stands, because the index is
  // counted in it.
  move_space(*dragged, MoveTarget{MoveTarget::GroupAt{std::nullopt, drop_index(siblings, *dragged, group_id, DropPosition::Before)}},
             window, cx);
}

void Sidebar::drop_group_to_reorder(const std::string& group_id, const std::vector<std::string>& siblings,
                                    const SidebarDrag& item, DropPosition position, ui::Window& window,
                                    ui::Context<Sidebar>& cx) {
  if (const auto dragged = dragged_id(item)) reorder_group(*dragged, drop_index(siblings, *dragged, group_id, position), window, cx);
}

void Sidebar::drop_space_to_ungroup(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (const auto dragged = dragged_id(item))
    spawn_host_call(
        [id = *dragged](const api::client::Client& api) { return sidebar::send_ungroup_space(api, id); },
        window, cx);
}

// Ignores everything but a group and sends only its id, with no index. The lambda holds a copy of
// the id, so it does not depend on the drag item staying alive.
void Sidebar::drop_group_on_tree_row(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (const auto* g = std::get_if<sidebar::drag::Group>(&item.item))
    spawn_host_call(
        [id = g->group](const api::client::Client& api) { return sidebar::send_move_group_to_top(api, id); },
        window, cx);
}

// One index among the siblings serves three outcomes: a group is reordered, a space on a row
// without a group goes to that place at the top level, and a space on a grouped row goes into that
// group at that place.
void Sidebar::drop_on_space_row(const std::string& space_id, const std::optional<std::string>& group_id,
                                const std::vector<std::string>& siblings, const SidebarDrag& item,
                                DropPosition position, ui::Window& window, ui::Context<Sidebar>& cx) {
  const auto dragged = dragged_id(item);
  if (!dragged) return;
  const std::uint64_t index = drop_index(siblings, *dragged, space_id, position);
  // Tested before group_id is looked at: dragged_id has dropped the kind, so further down a
  // group's id would be sent as a space's.
  if (std::holds_alternative<sidebar::drag::Group>(item.item)) return reorder_group(*dragged, index, window, cx);
  if (!group_id) return move_space(*dragged, MoveTarget{MoveTarget::GroupAt{std::nullopt, index}}, window, cx);
  spawn_host_call(
      [space = *dragged, group = *group_id, index](const api::client::Client& api) {
        return sidebar::send_move_space_into_group_at(api, space, group, index);
      },
      window, cx);
}

void Sidebar::drop_space_to_reorder(const std::string& space_id, const std::vector<std::string>& siblings,
                                    const SidebarDrag& item, DropPosition position, ui::Window& window,
                                    ui::Context<Sidebar>& cx) {
  if (const auto dragged = dragged_id(item)) reorder_space(*dragged, drop_index(siblings, *dragged, space_id, position), window, cx);
}

void Sidebar::drop_workspace_to_reorder(const std::string& workspace_id, const std::vector<std::string>& siblings,
                                        const SidebarDrag& item, DropPosition position, ui::Window& window,
                                        ui::Context<Sidebar>& cx) {
  // Spaces and groups can light a workspace header too, and one dropped on its own workspace's
  // header gets past the move in handle_drop. Reading the workspace payload directly, instead of
  // using dragged_id, keeps their ids out of this call.
  const auto* ws = std::get_if<sidebar::drag::Workspace>(&item.item);
  if (!ws) return;
  spawn_host_call(
      [dragged = ws->workspace, index = drop_index(siblings, ws->workspace, workspace_id, position)](
          const api::client::Client& api) { return sidebar::send_reorder_workspace(api, dragged, index); },
      window, cx);
}

void Sidebar::move_workspace_to_end(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  const auto* ws = std::get_if<sidebar::drag::Workspace>(&item.item);
  if (!ws) return;
  const std::uint64_t count = workspaces().size();
  // The index of the last place counted from zero, so four workspaces give 3. The test for zero
  // keeps the unsigned subtraction from wrapping round to a huge index.
  spawn_host_call(
      [dragged = ws->workspace, last = count > 0 ? count - 1 : 0](const api::client::Client& api) {
        return sidebar::send_reorder_workspace(api, dragged, last);
      },
      window, cx);
}

void Sidebar::move_dropped_space_to_workspace(std::string space_id, std::string workspace_id, ui::Window& window,
                                              ui::Context<Sidebar>& cx) {
  move_space_to_workspace(std::move(space_id), std::move(workspace_id), window, cx);
}

// Names only the space and the workspace; no place within the workspace is sent. Both strings are
// taken by value and moved into the lambda, which then owns them.
void Sidebar::move_space_to_workspace(std::string space_id, std::string workspace_id, ui::Window& window,
                                      ui::Context<Sidebar>& cx) {
  spawn_host_call(
      [id = std::move(space_id), to = std::move(workspace_id)](const api::client::Client& api) {
        return sidebar::send_move_space_to_workspace(api, id, to);
      },
      window, cx);
}

// Reached from handle_drop when the group's workspace differs from the target's; like the space's
// move, it passes on no position.
void Sidebar::move_dropped_group_to_workspace(std::string group_id, std::string workspace_id, ui::Window& window,
                                              ui::Context<Sidebar>& cx) {
  move_group_to_workspace(std::move(group_id), std::move(workspace_id), window, cx);
}

// A payload other than a workspace sends nothing. The workspaces are counted here, while the
// sidebar is at hand, because the lambda is given only the client.
void Sidebar::drop_workspace_in_switcher(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx) {
  const auto* ws = std::get_if<sidebar::drag::Workspace>(&item.item);
  if (!ws) return;
  // To the end: the count of workspaces, the dragged one included.
  spawn_host_call(
      [dragged = ws->workspace, end = std::uint64_t(workspaces().size())](const api::client::Client& api) {
        return sidebar::send_reorder_workspace(api, dragged, end);
      },
      window, cx);
}

}  // namespace views::sidebar
