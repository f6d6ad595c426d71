#pragma once

// Workspaces, the groups of spaces in them and the spaces themselves, as the sidebar's
// workspace switcher and spaces list show them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/enums_common.hpp"
#include "records/icons.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "json/json.hpp"

namespace ui {
class App;
class Window;
}  // namespace ui
namespace views::menu {
struct MenuEntry;
}  // namespace views::menu
namespace views::sidebar {
class Sidebar;
struct WorkspaceWithIcon;
}  // namespace views::sidebar

namespace records {

struct IssueLink;
struct Pin;
struct SpaceSummary;
struct SpaceListing;

// Where a space sits among the listed spaces: the space itself, the space that holds it when it
// is a worktree, and its branch.
struct SpaceWithParent {
  const SpaceSummary* owner = nullptr;  // the holding space; the space itself unless a worktree
  const SpaceSummary* space = nullptr;
  std::optional<std::string> branch;
};

struct WorkspaceSummary {
  std::string id;
  std::string name;
  std::uint32_t space_count = 0;
  std::optional<std::string> icon;
  std::optional<IconAppearance> appearance;
  bool operator==(const WorkspaceSummary&) const = default;

  // Files each workspace's name under its id; a later workspace with the same id replaces the
  // earlier name. `Map` is any map from text (or text view) to text (or text view); views keep
  // pointing into `workspaces`.
  template <class Map>
  static void extend_id_to_name_map(std::span<const WorkspaceSummary> workspaces, Map& names) {
    for (const auto& w : workspaces)
      names.insert_or_assign(typename Map::key_type(w.id), typename Map::mapped_type(w.name));
  }
  // One entry per workspace, in the order given, with the custom icon picture the sidebar fetched
  // for it. Defined beside the sidebar's icon pictures (views/sidebar/detail/icon_images.cpp).
  static std::vector<views::sidebar::WorkspaceWithIcon> collect_with_icons(std::span<const WorkspaceSummary> workspaces,
                                                                           const views::sidebar::Sidebar& sidebar);
};

// The draft state of a space that is still a draft.
struct DraftInfo {
  bool follows_name = false;
  std::optional<std::string> existing_space_id;
  bool operator==(const DraftInfo&) const = default;
};

// One space of a tree as a list shows it: a space in git reads by its branch, any other by its
// name.
struct SpaceRow {
  std::string id;
  std::string label;
  std::optional<std::string> branch;
  bool operator==(const SpaceRow&) const = default;
};

struct TreeRefWalk;
struct ListedSpaceWalk;

// A space owns the spaces below it; a tree is owned top-down, with no links back to a parent.
struct SpaceSummary {
  // What a walk over every space reads (its id and kind, its tabs, whether it is a draft) comes
  // first, side by side.
  std::string id;
  SpaceKind kind = SpaceKind::Folder;
  std::uint32_t tab_count = 0;
  std::vector<TabSummary> tabs;
  // The parts below that the host may leave out are held on the heap: a long host lists tens of
  // thousands of spaces, and these are most of a space's size.
  json::OptionalBox<DraftInfo> draft;
  std::vector<SpaceSummary> children;
  std::string name;
  std::string path;
  json::OptionalBox<GitInfo> git;
  AgentCounts agents;
  std::optional<std::string> icon;
  bool custom_icon = false;
  json::OptionalBox<IconAppearance> appearance;
  json::OptionalBox<Creator> created_by;
  bool operator==(const SpaceSummary&) const = default;
  // The tabs ordered by number (equal numbers keep their order), the tab of `id` then put at
  // `position` (the end when past it) and every tab numbered 1.. in that order; a tab labelled by
  // its number takes its new one. No tab of that id: the tabs are only ordered.
  void move_tab_to(std::string_view id, std::uint64_t position);
  // The space a just-started draft shows as until the host lists it: the draft's id, "New space",
  // a folder marked as a draft, with the started tab as its only tab.
  static SpaceSummary placeholder_for_draft(const DraftStarted& started);
  // The spaces' ids, in order.
  static std::vector<std::string> collect_ids(std::span<const SpaceSummary> spaces);
  // The link menu's spaces, in the given order, but the brain space (it holds no code); a choice
  // hands the new link and `links` on to `add_link`.
  static std::vector<views::menu::MenuEntry> collect_link_entries(
      const std::vector<const SpaceSummary*>& spaces, const std::vector<IssueLink>& links,
      const std::function<void(IssueLink, std::vector<IssueLink>, ui::Window&, ui::App&)>& add_link);
  // The ids of the first run's tabs, then of every listed space's own tabs, then of the last run's.
  static void insert_tab_ids(std::span<const TabSummary> first, std::span<const SpaceSummary> spaces,
                             std::span<const TabSummary> last, std::set<std::string>& ids);
  // The space's id beside the text, both copied: one entry of a map from space to text.
  static std::pair<std::string, std::string> pair_with_text(const SpaceSummary& space, const std::string& text);
  // The id of every tab of every space of the trees, each space before its children.
  static void insert_tree_tab_ids(std::span<const SpaceSummary> trees, std::set<std::string>& ids);
  // Whether the space or any space below it has exactly that id; depth first, a space before its
  // children, stopping at the first match.
  static bool has_id_in_tree(const SpaceSummary& space, std::string_view id);
  // Appends the row of `space` and then, depth first, those of all its descendants, each parent
  // before its children.
  static void collect_rows(const SpaceSummary& space, std::vector<SpaceRow>& rows);
  // A full independent copy: every field, its tabs and its children's trees.
  SpaceSummary clone_record() const { return *this; }
  // A copy (with its children) of the first space of this space's tree whose id is `id`, depth
  // first, each space before its children; none when no space of the tree has it.
  std::optional<SpaceSummary> find_clone_by_id(std::string_view id) const;
  // Whether this space or one of its descendants has the id `id`.
  bool contains_id(std::string_view id) const;
  // Whether this space is the selected tab's space, or one of its own tabs (by space id and tab
  // id) is one of `pins`; its children are not looked at.
  bool holds_selection_or_pin(const std::optional<std::string>& selected_space, std::span<const Pin> pins) const;
  // The first space of `root`'s tree with that id, depth first, a parent before its children;
  // none when no space of the tree has it.
  static const SpaceSummary* find_in_tree(std::string_view id, const SpaceSummary& root);
  // The space with that id among `spaces` and the spaces under them (each before its children);
  // a worktree's owner is the first listed space that is no worktree and holds it, or the
  // worktree itself when none does. None when no space has the id.
  // The space and every space under it, each before its children, children in their order.
  static std::vector<const SpaceSummary*> flatten_tree(const SpaceSummary& space);

  // The walks over a tree of spaces: every walk is pre-order, a space, then its children in list
  // order, each child's subtree before the next child. Ids compare byte for byte.
  using IdName = std::pair<std::string, std::string>;
  // Every space of the list and of every subtree.
  static void walk(std::span<const SpaceSummary> spaces, const std::function<void(const SpaceSummary&)>& visit);
  // The space at `depth`, then each child's subtree at depth + 1.
  static void walk_with_depth(const SpaceSummary& space, std::size_t depth,
                              const std::function<void(const SpaceSummary&, std::size_t)>& visit);
  // Appends (id, label) for every space: its git branch when it has one, else its name.
  static void collect_labels(std::span<const SpaceSummary> spaces, std::vector<IdName>& out);
  // Appends (id, name) for every space that is not a brain space; a brain space's children are
  // not visited.
  static void collect_named_places(std::span<const SpaceSummary> spaces, std::vector<IdName>& out);
  // True when a space with `id` is in the tree; `out` then ends with (id, name) of its ancestors,
  // outermost first, the space itself left out. Not found: `out` is left as it was.
  static bool find_ancestors(std::span<const SpaceSummary> spaces, std::string_view id, std::vector<IdName>& out);
  // Every space with `id`, at any depth, takes `name`.
  static void rename_in_tree(std::span<SpaceSummary> spaces, std::string_view id, const std::string& name);
  // Per space: of its idle and done agents together, `unseen[id]` (0 when absent) at most stay
  // done, the rest count as idle; working and blocked are left alone. True when a count changed.
  // With `named_only`, only the spaces `unseen` names are counted again, the rest left as they are.
  using UnseenDoneCounts = std::map<std::string, std::uint32_t, std::less<>>;
  static bool apply_unseen_done_counts(std::span<SpaceSummary> spaces, const UnseenDoneCounts& unseen,
                                       bool named_only = false);
  // A space's label in the request rows: the repository's name when the space is a git checkout
  // whose repository the host names, else the space's name; one entry per listed space (not their
  // nested ones).
  static void extend_label_map(const std::vector<SpaceSummary>& spaces, std::unordered_map<std::string, std::string>& labels);
  // The folder of every draft space, by space id (a later space of the same id wins).
  static void index_draft_paths(const std::vector<SpaceSummary>& spaces, std::unordered_map<std::string, std::string>& out);
  // Every space of kind "brain", by id, each with its own copy of `value`.
  static void index_brain_spaces_by_id(const std::vector<SpaceSummary>& spaces, const std::optional<std::string>& value,
                                       std::unordered_map<std::string, std::optional<std::string>>& out);
  static std::optional<SpaceWithParent> find_with_parent(const std::vector<SpaceSummary>& spaces, std::string_view id);
  // (space id, tab id) when the space with `space_id` somewhere in `root`'s tree lists the tab and
  // the tab names that space; none without a space id.
  static std::optional<std::pair<std::string, std::string>> find_tab_in_tree(const std::optional<std::string>& space_id,
                                                                             std::string_view tab_id,
                                                                             const SpaceSummary& root);
  // The same search over several trees, for a caller that reads the tab itself: its record, in the
  // first of `roots` whose tree lists it under that space. A tab id is unique only within its
  // space, so the space is asked for even where only the tab's id is known to match.
  static const TabSummary* find_tab_in_tree(const std::optional<std::string>& space_id, std::string_view tab_id,
                                            std::span<const SpaceSummary> roots);
  // The next space in pre-order: a space, then every space of its children's trees, then the next.
  static std::optional<const SpaceSummary*> next_tree_ref(TreeRefWalk& walk);
  // Every space and then its children's trees, in pre-order.
  static std::vector<const SpaceSummary*> collect_tree_refs(std::span<const SpaceSummary> spaces);
  // A copy of each space the flagged-spaces pick of the sidebar's lists takes from each listing,
  // listing by listing. Defined with the space lists (views/model/spaces), which hold that pick.
  static std::vector<SpaceSummary> copy_flagged_of_listings(std::span<const SpaceListing* const> listings);
  // Copies of the spaces that are not brain spaces, in their order.
  static std::vector<SpaceSummary> collect_non_brain(const std::vector<SpaceSummary>& spaces);
  // Full copies of the referenced spaces, in order. Defined with the record lists (views/model/lists).
  static std::vector<SpaceSummary> clone_all_referenced(const std::vector<const SpaceSummary*>& spaces);
  // The ids of the spaces of `flatten_tree(space)`, in a hash set.
  static std::unordered_set<std::string> collect_tree_ids(const SpaceSummary& space);
  // Whether the space's own id or one of its descendants' equals `id`: the same depth-first
  // order, stopping at the first match.
  static bool tree_contains(const SpaceSummary& space, std::string_view id);
  // Of those spaces, in their order, the repository roots as (id, name): no brain space, and a
  // git checkout that is its repository's root and no linked worktree.
  static std::vector<IdName> select_repository_roots(std::span<const SpaceSummary* const> spaces);
  // What a new agent for an issue may start in: the repository roots of the listing's trees
  // (the groups' spaces, then the ungrouped ones), each space before its children.
  static std::vector<IdName> collect_start_candidates(const SpaceListing& listing);
  // Made, copied, moved and destroyed out of line (records/record_members.cpp): the host's lists
  // hold many, and every unit copying one would compile its member-by-member copy again. As the
  // constructor is out of line, `T{}` no longer zeroes a member: every member keeps an initialiser.
  SpaceSummary();
  SpaceSummary(const SpaceSummary&);
  SpaceSummary(SpaceSummary&&) noexcept;
  SpaceSummary& operator=(const SpaceSummary&);
  SpaceSummary& operator=(SpaceSummary&&) noexcept;
  ~SpaceSummary();
};

struct GroupListing {
  std::string id;
  std::string name;
  std::optional<IconAppearance> appearance;
  std::vector<SpaceSummary> spaces;
  bool operator==(const GroupListing&) const = default;
};

// The answer of GET "/api/spaces?workspace=".
struct SpaceListing {
  std::vector<GroupListing> groups;
  std::vector<SpaceSummary> ungrouped;
  std::vector<std::string> order;
  bool operator==(const SpaceListing&) const = default;
  // The next top-level space, listing by listing: the spaces of its groups in order, then its
  // ungrouped ones; child spaces are not given. None at the end.
  static std::optional<const SpaceSummary*> next_listed_space(ListedSpaceWalk& walk);
  // The top-level order of a listing that carries none: its group ids, then its ungrouped spaces
  // that are not brain spaces. Defined with the space lists (views/model/spaces), as the two below.
  static std::vector<std::string> default_order(const SpaceListing& listing);
  // Copies of every space of the groups, group by group, then of the ungrouped ones (top level
  // only).
  static std::vector<SpaceSummary> collect_all_spaces(const SpaceListing& listing);
};

// Where a walk over space trees stands: the next top space and the refs of the tree being
// drained (the children's trees of the space given last).
struct TreeRefWalk {
  std::span<const SpaceSummary> spaces;
  std::size_t next = 0;
  std::vector<const SpaceSummary*> sub{};
  std::size_t sub_at = 0;
};

// Where a walk over space listings stands: the listing, its group (its group count for the
// ungrouped spaces) and the space in it to give next.
struct ListedSpaceWalk {
  std::span<const SpaceListing* const> listings;
  std::size_t listing = 0;
  std::size_t group = 0;
  std::size_t space = 0;
};

// The answer of GET "/api/locate/{kind}/{id}".
struct Located {
  std::string workspace_id;
  bool operator==(const Located&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::WorkspaceSummary> = json::record(
    "WorkspaceSummary",
    json::required("id", &records::WorkspaceSummary::id),
    json::required("name", &records::WorkspaceSummary::name),
    json::required("spaceCount", &records::WorkspaceSummary::space_count),
    json::optional("icon", &records::WorkspaceSummary::icon),
    json::defaulted("appearance", &records::WorkspaceSummary::appearance));
JSON_COMPILED_ONCE(records::WorkspaceSummary);

template <>
inline constexpr auto json::description<records::DraftInfo> = json::record(
    "DraftInfo",
    json::defaulted("followsName", &records::DraftInfo::follows_name),
    json::defaulted("existingSpaceId", &records::DraftInfo::existing_space_id));
JSON_COMPILED_ONCE(records::DraftInfo);

template <>
inline constexpr auto json::description<records::SpaceSummary> = json::record(
    "SpaceSummary",
    json::required("id", &records::SpaceSummary::id),
    json::required("kind", &records::SpaceSummary::kind),
    json::required("name", &records::SpaceSummary::name),
    json::required("path", &records::SpaceSummary::path),
    json::optional("git", &records::SpaceSummary::git),
    json::required("agents", &records::SpaceSummary::agents),
    json::required("tabCount", &records::SpaceSummary::tab_count),
    json::defaulted("tabs", &records::SpaceSummary::tabs),
    json::optional("icon", &records::SpaceSummary::icon),
    json::required("customIcon", &records::SpaceSummary::custom_icon),
    json::defaulted("appearance", &records::SpaceSummary::appearance),
    json::required("children", &records::SpaceSummary::children),
    json::defaulted("createdBy", &records::SpaceSummary::created_by),
    json::defaulted("draft", &records::SpaceSummary::draft));
JSON_COMPILED_ONCE(records::SpaceSummary);

template <>
inline constexpr auto json::description<records::GroupListing> = json::record(
    "GroupListing",
    json::required("id", &records::GroupListing::id),
    json::required("name", &records::GroupListing::name),
    json::defaulted("appearance", &records::GroupListing::appearance),
    json::required("spaces", &records::GroupListing::spaces));
JSON_COMPILED_ONCE(records::GroupListing);

template <>
inline constexpr auto json::description<records::SpaceListing> = json::record(
    "SpaceListing",
    json::required("groups", &records::SpaceListing::groups),
    json::required("ungrouped", &records::SpaceListing::ungrouped),
    json::defaulted("order", &records::SpaceListing::order));
JSON_COMPILED_ONCE(records::SpaceListing);

template <>
inline constexpr auto json::description<records::Located> = json::record(
    "Located",
    json::required("workspaceId", &records::Located::workspace_id));
JSON_COMPILED_ONCE(records::Located);
