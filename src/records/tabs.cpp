/*
 * Answers questions about spaces, tabs and panes held in memory and makes small edits to them.
 * Space and tab lookups walk the space tree depth-first, testing a space before its children, so
 * the first match wins. A tab's layout is a separate binary tree whose leaves hold pane ids; the
 * layout functions work on those ids and never consult the tab's pane records. Many results are
 * pointers or string views into the records passed in, so the caller must keep those records alive
 * and unmoved while using them. Reordering tabs changes the space in place, while setting a
 * split's ratio works on a copy.
 */
#include "records/tabs.hpp"

#include <algorithm>

#include "records/record_walks.hpp"
#include "records/session.hpp"
#include "records/workspaces.hpp"

namespace records {

std::string FreeTerminal::folder_name() const {
  std::string_view rest = folder;
  while (rest.ends_with('/')) rest.remove_suffix(1);
  // Both an empty folder and one made of slashes alone end here.
  if (rest.empty()) return "/";
  // Without any "/" rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
  // "/a/b//" is first trimmed to "/a/b", then cut after index 2 to "b".
  return std::string(rest.substr(rest.rfind('/') + 1));
}

namespace {
void collect_panes(const PaneLayout& layout, std::vector<std::string>& out) {
  if (const auto* pane = std::get_if<PaneLayout::Pane>(&layout)) {
    out.push_back(pane->pane_id);
    return;
  }
  const auto& split = std::get<PaneLayout::Split>(layout);
  collect_panes(*split.first, out);
  collect_panes(*split.second, out);
}
}  // namespace

// Builds a space from the draft's answer alone. The tab count is set by hand and has to agree with
// the one-element tab list. Engaging `draft`, even with a default value, is what makes
// index_draft_paths pick the space up.
SpaceSummary SpaceSummary::placeholder_for_draft(const DraftStarted& started) {
  SpaceSummary space;
  space.id = started.id;
  space.name = "New space";
  space.kind = SpaceKind::Folder;
  space.tabs = {started.tab};
  space.tab_count = 1;
  space.draft = DraftInfo{};
  return space;
}

// Appends one row per space, parent before its children, and leaves rows already in `rows` alone.
// The rows carry no depth, so nesting shows only in their order.
void SpaceSummary::collect_rows(const SpaceSummary& space, std::vector<SpaceRow>& rows) {
  SpaceRow row{space.id, {}, space.git ? space.git->branch : std::nullopt};
  // A branch names the row even when it is empty: the space is on that branch.
  row.label = row.branch ? *row.branch : space.name;
  rows.push_back(std::move(row));
  for (const auto& child : space.children) collect_rows(child, rows);
}

// Looks at this space's own tabs, not those of its children. A pin is matched against the space id
// stored in the tab, together with the tab's id; an absent selection equals no id.
bool SpaceSummary::holds_selection_or_pin(const std::optional<std::string>& selected_space,
                                          std::span<const Pin> pins) const {
  if (selected_space == id) return true;
  return std::ranges::any_of(tabs, [&](const TabSummary& tab) {
    return std::ranges::any_of(pins, [&](const Pin& p) { return p.space_id == tab.space_id && p.tab_id == tab.id; });
  });
}

// The search starts at this space, so its own id is found as well as a descendant's.
std::optional<SpaceSummary> SpaceSummary::find_clone_by_id(std::string_view id) const {
  if (const auto* found = find_in_tree(id, *this)) return found->clone_record();
  return std::nullopt;
}

bool SpaceSummary::contains_id(std::string_view id) const { return tree_contains(*this, id); }

const SpaceSummary* SpaceSummary::find_in_tree(std::string_view id, const SpaceSummary& root) {
  if (root.id == id) return &root;
  for (const auto& child : root.children)
    if (const auto* found = find_in_tree(id, child)) return found;
  return nullptr;
}

namespace {

// The tab `find_tab_in_tree` answers for, as the tree holds it.
const TabSummary* find_tab_record(const std::string& space_id, std::string_view tab_id, const SpaceSummary& root) {
  // The space and the tab's own space id must both match, so a tab listed here under another
  // space's id is passed over. When no tab fits, the search still goes on into the children.
  if (space_id == root.id)
    for (const auto& tab : root.tabs)
      if (tab.space_id == space_id && tab.id == tab_id) return &tab;
  for (const auto& child : root.children)
    if (const auto* found = find_tab_record(space_id, tab_id, child)) return found;
  return nullptr;
}

}  // namespace

// Returns copies of the two ids, which stay usable after the tree changes, unlike the pointer the
// overload over several roots gives.
std::optional<std::pair<std::string, std::string>> SpaceSummary::find_tab_in_tree(
    const std::optional<std::string>& space_id, std::string_view tab_id, const SpaceSummary& root) {
  if (!space_id) return std::nullopt;
  if (const auto* tab = find_tab_record(*space_id, tab_id, root)) return std::pair{tab->space_id, tab->id};
  return std::nullopt;
}

const TabSummary* SpaceSummary::find_tab_in_tree(const std::optional<std::string>& space_id, std::string_view tab_id,
                                                 std::span<const SpaceSummary> roots) {
  if (!space_id) return nullptr;
  for (const auto& root : roots)
    if (const auto* tab = find_tab_record(*space_id, tab_id, root)) return tab;
  return nullptr;
}

bool TabSummary::is_before_by_number(const TabSummary& a, const TabSummary& b) { return a.number < b.number; }

bool TabSummary::number_sorts_before(const TabSummary& a, const TabSummary& b) { return a.number < b.number; }

void TabSummary::sort_by_number(std::vector<TabSummary>& tabs) { std::ranges::stable_sort(tabs, is_before_by_number); }

std::optional<std::string> PaneSummary::choose_display_name(const PaneSummary& pane, bool hide_agent_titles) {
  // Presence decides, not content: a name that is set but empty is returned and hides the title
  // and the file.
  if (pane.name) return *pane.name;
  if (!hide_agent_titles && pane.title) return *pane.title;
  if (pane.file) return pane.file->name;
  return std::nullopt;
}

std::vector<const PaneSummary*> PaneSummary::select_panes_with_agents(std::span<const PaneSummary> panes) {
  std::vector<const PaneSummary*> out;
  for (const auto& p : panes)
    if (p.activity) out.push_back(&p);
  return out;
}

// The views point into the panes' own strings, so they must not outlive `panes` or a change to it.
std::vector<std::string_view> PaneSummary::collect_conversation_ids(std::span<const PaneSummary> panes) {
  std::vector<std::string_view> out;
  for (const auto& p : panes)
    if (p.conversation_id) out.push_back(*p.conversation_id);
  return out;
}

std::vector<std::string_view> PaneSummary::collect_file_paths(std::span<const PaneSummary> panes) {
  std::vector<std::string_view> out;
  for (const auto& p : panes)
    if (p.file) out.push_back(p.file->path);
  return out;
}

namespace {
void append_tree(const SpaceSummary& space, std::vector<const SpaceSummary*>& out) {
  out.push_back(&space);
  for (const auto& child : space.children) append_tree(child, out);
}
}  // namespace

// Reads just the listed spaces, not their children. Entries for other ids stay in the map, and an
// id already there is overwritten, so the last space with a given id decides.
void SpaceSummary::extend_label_map(const std::vector<SpaceSummary>& spaces,
                      std::unordered_map<std::string, std::string>& labels) {
  // A checkout whose repository the host could not name reads by the space's name, not as a blank.
  for (const auto& space : spaces)
    labels.insert_or_assign(space.id, space.git && !space.git->repo_name.empty() ? space.git->repo_name : space.name);
}

void SpaceSummary::index_draft_paths(const std::vector<SpaceSummary>& spaces, std::unordered_map<std::string, std::string>& out) {
  for (const auto& space : spaces)
    if (space.draft) out.insert_or_assign(space.id, space.path);
}

// Every brain space in the list gets the same value. An absent value is still stored as an entry,
// which a reader can tell from a space that has no entry.
void SpaceSummary::index_brain_spaces_by_id(const std::vector<SpaceSummary>& spaces, const std::optional<std::string>& value,
                                            std::unordered_map<std::string, std::optional<std::string>>& out) {
  for (const auto& space : spaces)
    if (space.kind == SpaceKind::Brain) out.insert_or_assign(space.id, value);
}

std::vector<const SpaceSummary*> SpaceSummary::flatten_tree(const SpaceSummary& space) {
  std::vector<const SpaceSummary*> out;
  append_tree(space, out);
  return out;
}

// The owner is a top-level space, not necessarily the direct parent, and defaults to the space
// itself. For a worktree W listed both as a root and inside repository R's tree, `space` may be
// the root entry W while `owner` becomes R. If no other kind of root contains W, it remains its
// own owner. Both pointers refer into `spaces`.
std::optional<SpaceWithParent> SpaceSummary::find_with_parent(const std::vector<SpaceSummary>& spaces, std::string_view id) {
  const SpaceSummary* found = nullptr;
  for (const auto& s : spaces)
    if ((found = SpaceSummary::find_in_tree(id, s))) break;
  if (!found) return std::nullopt;
  SpaceWithParent out;
  out.space = found;
  out.owner = found;
  if (found->kind == SpaceKind::Worktree) {
    for (const auto& s : spaces) {
      // Worktree roots are skipped because a worktree listed at the top would otherwise match its
      // own id and be taken for its owner.
      if (s.kind == SpaceKind::Worktree) continue;
      const auto tree = flatten_tree(s);
      if (std::ranges::any_of(tree, [&](const SpaceSummary* t) { return t->id == id; })) {
        out.owner = &s;
        break;
      }
    }
  }
  if (found->git && found->git->branch) out.branch = *found->git->branch;
  return out;
}

// `position` is a zero-based index into the list with the moved tab already taken out. With A1,
// B2, C3, moving A to 1 leaves B, C and inserts between them, giving B1, A2, C3. An unknown id
// changes no number, though the list has been sorted by then.
void SpaceSummary::move_tab_to(std::string_view id, std::uint64_t position) {
  // Sorting first makes the position count in number order, whatever order the tabs were stored
  // in.
  if (tabs.size() > 1) TabSummary::sort_by_number(tabs);
  const auto it = std::ranges::find_if(tabs, [&](const TabSummary& t) { return t.id == id; });
  if (it == tabs.end()) return;
  TabSummary tab = std::move(*it);
  tabs.erase(it);
  // The clamp runs on the unsigned 64-bit value before the cast, so a huge position lands at the
  // end instead of turning negative.
  const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, tabs.size()));
  tabs.insert(tabs.begin() + at, std::move(tab));
  // Numbers become 1..n without gaps. A label follows its number only if it came from the number;
  // names and agent titles stay as they are.
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const auto number = static_cast<std::uint32_t>(i + 1);
    if (tabs[i].number == number) continue;
    tabs[i].number = number;
    if (tabs[i].label_source == LabelSource::Number) tabs[i].label = std::to_string(number);
  }
}

namespace {

// Descends through first children, which reaches the pane that comes first in reading order. The
// reference belongs to the layout.
const std::string& first_pane_of(const PaneLayout& layout) {
  if (const auto* pane = std::get_if<PaneLayout::Pane>(&layout)) return pane->pane_id;
  return first_pane_of(*std::get<PaneLayout::Split>(layout).first);
}

bool holds_directly(const PaneLayout& layout, std::string_view pane_id) {
  const auto* pane = std::get_if<PaneLayout::Pane>(&layout);
  return pane && pane->pane_id == pane_id;
}

bool contains_pane(const PaneLayout& layout, std::string_view pane_id) {
  if (const auto* pane = std::get_if<PaneLayout::Pane>(&layout)) return pane->pane_id == pane_id;
  const auto& split = std::get<PaneLayout::Split>(layout);
  return contains_pane(*split.first, pane_id) || contains_pane(*split.second, pane_id);
}

}  // namespace

// Each split checks its direct children before descending. In split(A, split(B, C)), A gives B,
// the first pane of the other side; B gives C, and C gives B.
std::optional<std::string> PaneLayout::sibling_pane_of(std::string_view pane_id) const {
  const auto* split = std::get_if<PaneLayout::Split>(this);
  if (!split) return std::nullopt;
  if (holds_directly(*split->first, pane_id)) return first_pane_of(*split->second);
  if (holds_directly(*split->second, pane_id)) return first_pane_of(*split->first);
  if (auto found = split->first->sibling_pane_of(pane_id)) return found;
  return split->second->sibling_pane_of(pane_id);
}

namespace {
void set_ratio_of(PaneLayout& layout, std::string_view split_id, float ratio) {
  auto* split = std::get_if<PaneLayout::Split>(&layout);
  if (!split) return;
  // The walk continues below a match, so further splits with the same id are set too.
  if (split->id == split_id) split->ratio = ratio;
  set_ratio_of(*split->first, split_id, ratio);
  set_ratio_of(*split->second, split_id, ratio);
}
}  // namespace

PaneLayout PaneLayout::with_split_ratio(std::string_view split_id, float ratio) const {
  PaneLayout copy = *this;
  set_ratio_of(copy, split_id, ratio);
  return copy;
}

// The second child gets what the first leaves over rather than its own product, so the two meet
// without a gap. A width of 100 with ratio 0.3 to the right gives the first x 0, width 30, and the
// second x 30, width 70.
void PaneLayout::collect_geometry(Rect area, std::vector<PanePlacement>& panes,
                                  std::vector<SplitPlacement>& splits) const {
  if (const auto* pane = std::get_if<Pane>(this)) {
    panes.push_back({pane->pane_id, area});
    return;
  }
  const auto& split = std::get<Split>(*this);
  Rect first = area, second = area;
  if (split.direction == SplitDirection::Right) {
    first.w = area.w * split.ratio;
    second.x = area.x + first.w;
    second.w = area.w - first.w;
  } else {
    first.h = area.h * split.ratio;
    second.y = area.y + first.h;
    second.h = area.h - first.h;
  }
  split.first->collect_geometry(first, panes, splits);
  split.second->collect_geometry(second, panes, splits);
  // Added after both children, so the outermost split comes last. Its rectangle is the whole area
  // it divides, not the line between the children.
  splits.push_back({split.id, area, split.ratio, split.direction});
}

std::optional<PaneLayout::EnclosingSplit> PaneLayout::enclosing_split(std::string_view pane_id,
                                                                          SplitDirection direction) const {
  // The walk below takes the second child whenever the first lacks the pane, so an unknown id
  // would reach some unrelated leaf and report a split around it.
  if (!contains_pane(*this, pane_id)) return std::nullopt;
  std::optional<EnclosingSplit> found;
  const PaneLayout* node = this;
  // Walk down towards the pane; the last split of the direction passed is the innermost.
  while (const auto* split = std::get_if<PaneLayout::Split>(node)) {
    // Overwritten on the way down. With a right split s1 holding A and a down split s2, which
    // holds B and a right split s3 of C and D, asking for C and right finds s1, then s3, and
    // returns s3; for B it stays s1.
    if (split->direction == direction) found = EnclosingSplit{split->id, split->ratio};
    node = contains_pane(*split->first, pane_id) ? &*split->first : &*split->second;
  }
  return found;
}

std::vector<std::string> PaneLayout::panes_in_order() const {
  std::vector<std::string> out;
  collect_panes(*this, out);
  return out;
}

}  // namespace records
