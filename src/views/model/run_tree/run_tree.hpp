#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "records/running.hpp"
#include "views/model/agent_tree/agent_tree.hpp"

// The running section's rows: processes, containers and builds per top-level space ("By space") or
// per class ("By kind"), containers of one compose project under one row.
namespace state::run_tree {

using state::agent_tree::SpaceFamily;

enum class RunItemKind : std::uint8_t { Process, Container, Build };

struct RunItem {
  std::string space_id;
  std::optional<std::string> compose_project;  // containers only
  bool has_ports = false;                      // processes only
  RunItemKind kind = RunItemKind::Process;
  bool operator==(const RunItem&) const = default;
};

// The classes of "By kind", in their order of display.
enum class RunClass : std::uint8_t { WithPorts, Build, Container, WithoutPorts };
RunClass class_of(const RunItem& item);

struct RunRow {
  enum class Kind : std::uint8_t { Leaf, Compose, ChildSpace, Builds };
  Kind kind = Kind::Leaf;
  std::size_t item = 0;               // Leaf: into the items
  std::optional<std::string> label;   // Leaf: optional; ChildSpace: its member label
  std::string space_id;               // Compose, ChildSpace, Builds
  std::string compose_project;        // Compose
  std::vector<RunRow> children;

  static RunRow leaf(std::size_t item, std::optional<std::string> label = std::nullopt);
  static RunRow compose(std::string space_id, std::string project, std::vector<RunRow> children = {});
  static RunRow child_space(std::string space_id, std::string label, std::vector<RunRow> children = {});
  static RunRow builds(std::string space_id, std::vector<RunRow> children = {});
  bool operator==(const RunRow&) const = default;
};

using RunLabelFn = std::function<std::optional<std::string>(std::size_t item)>;
using SpaceLabelFn = std::function<std::optional<std::string>(const std::string& space_id)>;

// The steps the tree builders walk the items with; each keeps the order it was given.
// The processes among `positions`, then all the others.
std::vector<std::size_t> order_processes_first(std::span<const std::size_t> positions, std::span<const RunItem> items);
// The positions whose item is of the given class of "By kind" (its number in `RunClass`'s order).
std::vector<std::size_t> positions_in_kind_group(std::span<const std::size_t> positions, std::span<const RunItem> items,
                                                 std::uint8_t group);
// The positions in [begin, end) whose item's space the lookup gives a label.
std::vector<std::size_t> positions_with_lookup(std::size_t begin, std::size_t end, std::span<const RunItem> items,
                                               const SpaceLabelFn& lookup);
// The positions whose item is not a build and whose space is exactly `key`.
std::vector<std::size_t> positions_with_key(std::span<const std::size_t> positions, std::span<const RunItem> items,
                                            std::string_view key);
// The positions in [begin, end) whose item's space is in `keys`; an empty set keeps none.
std::vector<std::size_t> positions_with_key_in_set(std::size_t begin, std::size_t end, std::span<const RunItem> items,
                                                   const boost::unordered_flat_set<std::string_view>& keys);

// The rows of one selection: processes first, then the rest, each in selection order; containers
// of a compose project that occurs twice or more gather under one row where the first one stands.
std::vector<RunRow> build_rows(std::span<const RunItem> items, std::span<const std::size_t> selection,
                               const RunLabelFn& label);

struct FamilyRows {
  std::size_t family = 0;
  std::vector<RunRow> rows;
  bool operator==(const FamilyRows&) const = default;
};
struct ClassRows {
  RunClass run_class = RunClass::WithPorts;
  std::vector<RunRow> rows;
  bool operator==(const ClassRows&) const = default;
};

bool item_in_family(const RunItem& item, const SpaceFamily& family);
// Absent for the family's own space, else the member label of the item's space.
std::optional<std::string> child_space_label(const RunItem& item, const SpaceFamily& family);

// Where a walk over the loose rows of a family stands: the given positions, the next one to look
// at, and the family whose own space gives rows without a label.
struct LooseItemRows {
  std::span<const std::size_t> positions;
  std::span<const RunItem> items;
  const SpaceFamily* family = nullptr;
  std::size_t next = 0;
};
// The next build among the positions as a leaf row: no label in the family's own space, else the
// member label of its space. None after the last.
std::optional<RunRow> next_loose_item_row(LooseItemRows& walk);

// "By space": per family with anything running, its own space's things, then each child space's
// (a lone thing labelled with the space, two or more under a ChildSpace row), then its builds.
std::vector<FamilyRows> build_group_rows(std::span<const RunItem> items, std::span<const SpaceFamily> families);

// "By kind": per class with anything in it, the things of the spaces that `space_label` knows,
// each labelled with its space.
std::vector<ClassRows> build_kind_rows(std::span<const RunItem> items, const SpaceLabelFn& space_label);

}  // namespace state::run_tree

namespace state::process_rows {

// The item indices of every leaf, depth first in row order.
std::vector<std::size_t> collect_leaf_rows(std::span<const state::run_tree::RunRow> rows);

}  // namespace state::process_rows
