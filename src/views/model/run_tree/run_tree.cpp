/*
 * Turns a flat list of running items into rows, either a tree per family of spaces or a list per
 * class. Both builders work on positions into `items`: small filters narrow a position list, and
 * `build_rows` turns what is left into leaves and compose rows. A leaf carries a position rather
 * than the item, so rows mean something only beside the list they were built from.
 * `collect_leaf_rows` later flattens a tree back into those positions, in display order.
 */
#include "views/model/run_tree/run_tree.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>

#include "views/model/order/names.hpp"

namespace state::run_tree {

using views::order::missing_key;

namespace {

// Holds views into the items' own strings, so a key must not outlive the items. The space is part
// of the key, which keeps projects of the same name in two spaces apart.
struct ComposeKey {
  std::string_view space;
  std::string_view project;
  bool operator==(const ComposeKey&) const = default;
};
struct ComposeKeyHash {
  std::size_t operator()(const ComposeKey& k) const {
    // The second hash is mixed with the first before the xor. With a plain xor, a key whose space
    // and project are the same text would hash to 0, and swapping the two would change nothing.
    const std::size_t a = std::hash<std::string_view>{}(k.space);
    return a ^ (std::hash<std::string_view>{}(k.project) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// Marks the end of a chain of listings; it can't be an index into the list.
constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

// The function object is static, so the returned reference stays valid after the call.
const RunLabelFn& no_label() {
  static const RunLabelFn fn = [](std::size_t) { return std::optional<std::string>(); };
  return fn;
}

// The `item` of a row that is not a leaf is just its default 0, so such a row adds its children's
// positions and nothing of its own.
void collect_leaves(const RunRow& row, std::vector<std::size_t>& out) {
  if (row.kind == RunRow::Kind::Leaf) {
    out.push_back(row.item);
    return;
  }
  for (const auto& child : row.children) collect_leaves(child, out);
}

}  // namespace

RunClass class_of(const RunItem& item) {
  // Ports count for processes alone: a container or build with `has_ports` set still gets its own
  // class, because those cases return before the ports are looked at.
  switch (item.kind) {
    case RunItemKind::Build: return RunClass::Build;
    case RunItemKind::Container: return RunClass::Container;
    case RunItemKind::Process: break;
  }
  return item.has_ports ? RunClass::WithPorts : RunClass::WithoutPorts;
}

RunRow RunRow::leaf(std::size_t item, std::optional<std::string> label) {
  RunRow r;
  r.kind = Kind::Leaf;
  r.item = item;
  r.label = std::move(label);
  return r;
}

RunRow RunRow::compose(std::string space_id, std::string project, std::vector<RunRow> children) {
  RunRow r;
  r.kind = Kind::Compose;
  r.space_id = std::move(space_id);
  r.compose_project = std::move(project);
  r.children = std::move(children);
  return r;
}

RunRow RunRow::child_space(std::string space_id, std::string label, std::vector<RunRow> children) {
  RunRow r;
  r.kind = Kind::ChildSpace;
  r.space_id = std::move(space_id);
  r.label = std::move(label);
  r.children = std::move(children);
  return r;
}

RunRow RunRow::builds(std::string space_id, std::vector<RunRow> children) {
  RunRow r;
  r.kind = Kind::Builds;
  r.space_id = std::move(space_id);
  r.children = std::move(children);
  return r;
}

std::vector<std::size_t> order_processes_first(std::span<const std::size_t> positions, std::span<const RunItem> items) {
  std::vector<std::size_t> ordered;
  ordered.reserve(positions.size());
  // Two passes keep the given order within both halves. Positions {0, 1, 2} holding a container, a
  // process and a build come out as {1, 0, 2}.
  for (std::size_t i : positions)
    if (items[i].kind == RunItemKind::Process) ordered.push_back(i);
  for (std::size_t i : positions)
    if (items[i].kind != RunItemKind::Process) ordered.push_back(i);
  return ordered;
}

std::vector<std::size_t> positions_in_kind_group(std::span<const std::size_t> positions, std::span<const RunItem> items,
                                                 std::uint8_t group) {
  std::vector<std::size_t> out;
  // `group` counts in `RunClass` order, where Build is 1 and Container is 2; `RunItemKind` numbers
  // them the other way round, so the two must not be mixed.
  for (std::size_t i : positions)
    if (static_cast<std::uint8_t>(class_of(items[i])) == group) out.push_back(i);
  return out;
}

std::vector<std::size_t> positions_with_lookup(std::size_t begin, std::size_t end, std::span<const RunItem> items,
                                               const SpaceLabelFn& lookup) {
  std::vector<std::size_t> out;
  // `end` is clipped to the list, and a `begin` past it gives an empty result. The lookup runs
  // once per position, even for a space already seen, so a costly one should remember its answers.
  for (std::size_t i = begin; i < std::min(end, items.size()); ++i)
    if (lookup(items[i].space_id)) out.push_back(i);
  return out;
}

std::vector<std::size_t> positions_with_key(std::span<const std::size_t> positions, std::span<const RunItem> items,
                                            std::string_view key) {
  std::vector<std::size_t> out;
  // Builds are left out because `build_group_rows` lists them under a row of their own; kept here,
  // they would show up twice.
  for (std::size_t i : positions)
    if (items[i].kind != RunItemKind::Build && items[i].space_id == key) out.push_back(i);
  return out;
}

std::vector<std::size_t> positions_with_key_in_set(std::size_t begin, std::size_t end, std::span<const RunItem> items,
                                                   const boost::unordered_flat_set<std::string_view>& keys) {
  std::vector<std::size_t> out;
  if (keys.empty()) return out;
  for (std::size_t i = begin; i < std::min(end, items.size()); ++i)
    if (keys.contains(items[i].space_id)) out.push_back(i);
  return out;
}

std::vector<RunRow> build_rows(std::span<const RunItem> items, std::span<const std::size_t> selection,
                               const RunLabelFn& label) {
  // The first pass counts the containers of each compose key and the second places the rows, since
  // the first container must already know whether another follows. For a selection of container A
  // (project web), process P and container B (web) in one space, the order becomes P, A, B and the
  // rows are P and one compose row holding A and B.
  const std::vector<std::size_t> ordered = order_processes_first(selection, items);

  const auto grouped = [](const RunItem& item) {
    return item.kind == RunItemKind::Container && item.compose_project.has_value();
  };
  // Each compose key's count and its row's place, one entry per key in a flat list, each grouped
  // item's entry kept, so that an item's key is hashed once and no node is allocated per key.
  struct Compose {
    std::size_t count = 0;
    std::size_t at = static_cast<std::size_t>(-1);
  };
  constexpr std::uint32_t kUngrouped = ~std::uint32_t{0};
  boost::unordered_flat_map<ComposeKey, std::uint32_t, ComposeKeyHash> compose_index;
  std::vector<Compose> composes;
  std::vector<std::uint32_t> compose_of(ordered.size(), kUngrouped);
  for (std::size_t k = 0; k < ordered.size(); ++k) {
    const RunItem& item = items[ordered[k]];
    if (!grouped(item)) continue;
    // The size of `composes` is offered as the new key's index and an entry is appended only when
    // the key was new, which keeps the map's numbers and the list in step.
    const auto [it, fresh] =
        compose_index.try_emplace(ComposeKey{item.space_id, *item.compose_project}, static_cast<std::uint32_t>(composes.size()));
    if (fresh) composes.emplace_back();
    compose_of[k] = it->second;
    ++composes[it->second].count;
  }

  std::vector<RunRow> rows;
  rows.reserve(ordered.size());
  for (std::size_t k = 0; k < ordered.size(); ++k) {
    const std::size_t i = ordered[k];
    RunRow leaf = RunRow::leaf(i, label(i));
    // The pointer holds through the iteration because `composes` no longer grows in this loop.
    Compose* compose = compose_of[k] == kUngrouped ? nullptr : &composes[compose_of[k]];
    if (compose && compose->count > 1) {
      // The first container of a project opens the compose row at the current end. Rows are only
      // appended, so the remembered index keeps pointing at it for the later ones.
      if (compose->at == static_cast<std::size_t>(-1)) {
        compose->at = rows.size();
        rows.push_back(RunRow::compose(items[i].space_id, *items[i].compose_project));
        rows.back().children.reserve(compose->count);
      }
      rows[compose->at].children.push_back(std::move(leaf));
    } else {
      rows.push_back(std::move(leaf));
    }
  }
  return rows;
}

bool item_in_family(const RunItem& item, const SpaceFamily& family) {
  for (const auto& [id, label] : family.members)
    if (id == item.space_id) return true;
  return false;
}

std::optional<std::string> child_space_label(const RunItem& item, const SpaceFamily& family) {
  // The item must belong to a space of the family: any other space runs through the members and
  // ends in `missing_key`.
  if (item.space_id == family.id) return std::nullopt;
  for (const auto& [id, label] : family.members)
    if (id == item.space_id) return label;
  missing_key();
}

std::optional<RunRow> next_loose_item_row(LooseItemRows& walk) {
  while (walk.next < walk.positions.size()) {
    // The position is advanced before the kind is tested, so a skipped item is not looked at again
    // and the next call resumes behind the returned one.
    const std::size_t i = walk.positions[walk.next++];
    if (walk.items[i].kind != RunItemKind::Build) continue;
    return RunRow::leaf(i, child_space_label(walk.items[i], *walk.family));
  }
  return std::nullopt;
}

std::vector<FamilyRows> build_group_rows(std::span<const RunItem> items, std::span<const SpaceFamily> families) {
  // Every (family, member) that lists a space, so the listed items are dealt out to their families
  // in one pass rather than the whole list scanned once per family. A space that two families list
  // runs in both.
  // The listings of a space chain from its first one, in family and member order, in one flat
  // list: no list allocated per space.
  struct Listing {
    std::size_t family;
    std::size_t next = kEnd;
  };
  struct Chain {
    std::size_t first, last;
  };
  std::vector<Listing> listings;
  boost::unordered_flat_map<std::string_view, Chain> listed_by;
  boost::unordered_flat_set<std::string_view> member_keys;
  for (std::size_t f = 0; f < families.size(); ++f)
    for (const auto& member : families[f].members) {
      // Taken before the push, so it is the new listing's own index. If a space is listed at 0 and
      // again at 5, its chain is {0, 5}, listing 0 points to 5 and listing 5 keeps `kEnd`.
      const std::size_t at = listings.size();
      listings.push_back({f});
      member_keys.insert(member.first);
      const auto [it, fresh] = listed_by.try_emplace(member.first, Chain{at, at});
      if (!fresh) {
        listings[it->second.last].next = at;
        it->second.last = at;
      }
    }

  // Each family's items, in item order, each once however many of its members list its space.
  std::vector<std::vector<std::size_t>> in_family(families.size());
  for (std::size_t i : positions_with_key_in_set(0, items.size(), items, member_keys)) {
    // Starts at a number that is no family, so the first listing passes. Chains run in family
    // order, so repeats of one family are neighbours and comparing with the last one is enough to
    // add the item once.
    std::size_t last_family = families.size();
    // The positions were filtered by `member_keys`, which got the same ids as `listed_by`, so the
    // lookup finds an entry.
    for (std::size_t l = listed_by.find(items[i].space_id)->second.first; l != kEnd; l = listings[l].next) {
      const std::size_t f = listings[l].family;
      // The index names the families that may hold the item; `item_in_family` decides.
      if (f != last_family && item_in_family(items[i], families[f])) in_family[f].push_back(i);
      last_family = f;
    }
  }

  std::vector<FamilyRows> out;
  for (std::size_t f = 0; f < families.size(); ++f) {
    const SpaceFamily& family = families[f];
    const auto& listed = in_family[f];
    // Families without items are left out, which is why an element stores the family's index
    // instead of relying on its place in the result.
    if (listed.empty()) continue;
    FamilyRows element{f, {}};
    for (const auto& [id, label] : family.members) {
      const auto things = positions_with_key(listed, items, id);
      if (things.empty()) continue;
      std::vector<RunRow> rows;
      // Things of the family's own space need no label. A lone thing in a child space carries the
      // label itself, while for two or more the ChildSpace row carries it and the leaves go
      // without.
      if (id == family.id) {
        rows = build_rows(items, things, no_label());
      } else if (things.size() == 1) {
        rows = build_rows(items, things, [&](std::size_t i) { return child_space_label(items[i], family); });
      } else {
        rows.push_back(RunRow::child_space(id, label, build_rows(items, things, no_label())));
      }
      for (auto& r : rows) element.rows.push_back(std::move(r));
    }
    RunRow builds = RunRow::builds(family.id);
    // The walk looks at all the family's items, across its spaces, so builds of child spaces land
    // in the same row as the family's own.
    LooseItemRows loose{listed, items, &family};
    while (auto row = next_loose_item_row(loose)) builds.children.push_back(std::move(*row));
    if (!builds.children.empty()) element.rows.push_back(std::move(builds));
    if (!element.rows.empty()) out.push_back(std::move(element));
  }
  return out;
}

std::vector<ClassRows> build_kind_rows(std::span<const RunItem> items, const SpaceLabelFn& space_label) {
  // Each space's label asked once, however many things run in it: the lookup remembers them by
  // space, and the rows' labels are read back from it.
  boost::unordered_flat_map<std::string, std::optional<std::string>> labels;
  const SpaceLabelFn remembered = [&](const std::string& space) -> std::optional<std::string> {
    // An absent label is stored as well, so an unknown space is not asked about again.
    auto it = labels.find(space);
    if (it == labels.end()) it = labels.emplace(space, space_label(space)).first;
    return it->second;
  };
  // Must run before the rows are built: it fills `labels`, and `label` below reads an entry
  // without checking that it exists.
  const auto known = positions_with_lookup(0, items.size(), items, remembered);
  std::vector<ClassRows> out;
  const RunLabelFn label = [&](std::size_t i) { return labels.find(items[i].space_id)->second; };
  constexpr std::array kClasses = {RunClass::WithPorts, RunClass::Build, RunClass::Container, RunClass::WithoutPorts};
  for (const RunClass c : kClasses) {
    auto rows = build_rows(items, positions_in_kind_group(known, items, static_cast<std::uint8_t>(c)), label);
    if (!rows.empty()) out.push_back({c, std::move(rows)});
  }
  return out;
}

}  // namespace state::run_tree

namespace state::process_rows {

std::vector<std::size_t> collect_leaf_rows(std::span<const state::run_tree::RunRow> rows) {
  std::vector<std::size_t> out;
  for (const auto& row : rows) state::run_tree::collect_leaves(row, out);
  return out;
}

}  // namespace state::process_rows
