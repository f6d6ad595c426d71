#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "json/describe.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "state/listing_filters.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/model/dialogs/confirm_request.hpp"

// What the listing page's running view shows of the host's running listing: one uniform row per
// process, container or build, their groups (by kind or by space) and the query that filters them.
namespace state::running_rows {

enum class RunningGroupKind : std::uint8_t { Servers = 0, Builds = 1, Containers = 2, Other = 3 };
inline constexpr std::uint8_t kSpaceGroup = 255;

// What the stop action needs.
struct StopProcess {
  std::uint32_t pid = 0;
  bool operator==(const StopProcess&) const = default;
};
struct StopContainer {
  std::string id;
  bool operator==(const StopContainer&) const = default;
};
struct StopBuild {
  std::uint32_t pid = 0;
  bool queued = false;
  bool operator==(const StopBuild&) const = default;
};
using RunningRef = std::variant<StopProcess, StopContainer, StopBuild>;

// What a stop, restart or start of a row asks the host for (the listing page and the sidebar send
// it the same way).
struct ProcessAction {
  RunningRef target;
  std::uint32_t processes = 0;  // a build's processes, for the confirmation's wording
  std::string name;
  std::string action;  // "stop", "restart" or "start"
  bool operator==(const ProcessAction&) const = default;
};

// What a stop asks before it is sent: "Stop {}?" with its effect and its button; none when it goes
// ahead at once (a container action other than "stop").
std::optional<ConfirmRequest> process_stop_confirmation(const ProcessAction& action);

// The space a row is listed under, and the git branch of the space its item runs in.
struct SpaceRef {
  std::string id;
  std::string name;
  std::optional<std::string> branch;
};

// One running item of a space, by reference.
using RunningItemRef =
    std::variant<const records::RunningProcess*, const records::RunningContainer*, const records::RunningBuild*>;

// A row's space, held once for all the rows of a space (tens of thousands of rows over a few dozen
// spaces), or made for a row of its own; an empty one names no space (its texts are empty).
class SharedSpace {
 public:
  SharedSpace() = default;
  SharedSpace(std::shared_ptr<const SpaceRef> space) : space_(std::move(space)) {}  // NOLINT
  SharedSpace(const SpaceRef& space) : space_(std::make_shared<const SpaceRef>(space)) {}  // NOLINT
  SharedSpace(std::string id, std::string name) : SharedSpace(SpaceRef{std::move(id), std::move(name), std::nullopt}) {}
  const SpaceRef& get() const;

 private:
  std::shared_ptr<const SpaceRef> space_;
};

// One row per process, container or build. The row points to the host's record it shows and reads
// its texts, times and measures there: the record must outlive the row (the listing keeps the
// records its rows point into until the rows are gone). It keeps only what it works out itself.
struct RunningRow {
  RunningItemRef item;
  SharedSpace space;
  std::string key;
  json::OptionalBox<std::string> note;
  // The flags last, side by side: tens of thousands of rows pay for no gaps between them.
  bool active = false;
  bool stoppable = false;
  // The title is the command's short text (`command_text`), every word of which is in the detail.
  bool command_title = false;
  RunningGroupKind group = RunningGroupKind::Other;
  std::uint8_t tone = 0;  // 0 fine, 1 attention, 2 unhealthy, 3 waiting, 4 stopped

  std::optional<std::int64_t> since() const;
  std::optional<double> cpu() const;
  std::optional<std::uint64_t> memory() const;
  std::string id() const;  // "p<pid>", "c<id>", "b<id>"
  std::string title() const;
  const std::string& detail() const;
  const std::string& space_id() const { return space.get().id; }
  const std::string& space_name() const { return space.get().name; }
  std::string status() const;
  std::optional<std::string_view> agent() const;
  std::optional<std::string_view> cwd() const;
  const std::optional<std::string>& branch() const { return space.get().branch; }  // of the space it runs in
  RunningRef stop() const;
  std::uint32_t processes() const;  // a build's: the processes in its tree
  // What the row's stop asks for: "stop" with its target, its processes and its title; none when
  // the row cannot be stopped.
  std::optional<ProcessAction> stop_action() const;
  // A process's own ports; a running container's TCP host ports, each once; none for the rest.
  std::vector<std::uint16_t> ports() const;

  // The row every item starts from: active, not stoppable, and the group of the item's
  // kind (a process with ports serves; one without is other). `from_item` fills in and overwrites
  // the rest.
  template <class Item>
  static RunningRow new_default(const Item& item, std::string key, SharedSpace space, std::optional<std::string> note);

  static RunningRow from_item(const records::RunningProcess& p, std::string key, SharedSpace space,
                              std::optional<std::string> note = std::nullopt);
  static RunningRow from_item(const records::RunningContainer& c, std::string key, SharedSpace space,
                              std::optional<std::string> note = std::nullopt);
  static RunningRow from_item(const records::RunningBuild& b, std::string key, SharedSpace space,
                              std::optional<std::string> note = std::nullopt);
  // A row of a record about to go would point to nothing.
  template <class Item>
    requires(!std::is_lvalue_reference_v<Item>)
  static RunningRow from_item(Item&&, std::string, SharedSpace, std::optional<std::string> = std::nullopt) = delete;
};

// What the run tree groups an item by, before its row is made: its key, a container's compose
// project, its kind (process 0, container 1, build 2) and whether a process listens on ports.
struct RunningItemKey {
  std::string key;
  std::optional<std::string> compose_project;
  std::uint8_t kind = 0;
  bool has_ports = false;
  bool operator==(const RunningItemKey&) const = default;

  // The item's grouping key under `key`: a process gives whether it listens on ports, a
  // container its compose project, a build neither.
  static RunningItemKey of(std::string key, const RunningItemRef& item);
};

// One row per process, container and build that runs in the listed spaces (and the spaces nested
// in them), in the run tree's order: per top-level space its own things, then each nested
// space's, then the builds, containers of one compose project side by side. The program's own
// processes only with `show_own`. Each row names its top-level space and carries the branch of
// the space it runs in; an item of a space that is not listed has no row.
std::vector<RunningRow> collect_rows(std::span<const records::SpaceRunning> running, bool show_own,
                                     std::span<const records::SpaceSummary> spaces);

// The first word after its last "/", then the other words, single-spaced.
std::string command_text(std::string_view command);

struct RunningGroup {
  std::string key;    // "kind.servers", ..., or "space.<id>"
  std::string label;  // "Servers", ..., or the space's name
  std::uint8_t kind = 0;  // a RunningGroupKind, or kSpaceGroup
  std::vector<std::reference_wrapper<const RunningRow>> rows;
  std::size_t running = 0;
};
using RunningRowRefs = std::vector<std::reference_wrapper<const RunningRow>>;
// The rows of one class, in their order.
RunningRowRefs select_class_rows(std::span<const std::reference_wrapper<const RunningRow>> rows, RunningGroupKind kind);
// By kind: a group per class that has rows, in class order. By space: a group per space, in the
// order the spaces first come.
std::vector<RunningGroup> group_rows(std::span<const std::reference_wrapper<const RunningRow>> rows, bool by_kind);

// The rows the filter keeps, in their order: of its kind and top space when chosen, active when
// only running ones are asked for, and holding every word of the query in their texts.
// Whether the row holds every one of the lower-cased words: its title, detail, status, folder,
// space, kind word and ports, read as one lower-cased text. No words: every row.
bool process_row_matches(const RunningRow& row, const std::vector<std::string_view>& words);
RunningRowRefs filter_rows(const std::vector<RunningRow>& rows, const ProcessFilter& filter);

std::string_view kind_word(RunningGroupKind kind);

}  // namespace state::running_rows

// The rows of one group of the running section by space, made leaf by leaf.
namespace state::process_rows {

// A leaf of a group: the name it goes by in its group (the id of the space it runs in), its row
// key and what runs.
struct ProcessLeaf {
  const std::string* name = nullptr;
  const std::string* key = nullptr;
  running_rows::RunningItemRef record;
};

// A group's entry: its top-level space and its named items (the spaces of its tree, each with the
// branch its rows show). The rows of one name share one space, made with the first of them.
struct ProcessGroupEntry {
  const records::SpaceSummary* top = nullptr;
  std::span<const records::SpaceRow> items;
  std::unordered_map<std::string_view, running_rows::SharedSpace> shared;
};

// The row of `leaf` under the group's space, `text` the branch it shows.
running_rows::RunningRow make_row(const ProcessLeaf& leaf, const std::string& name, ProcessGroupEntry& group,
                                  std::optional<std::string> text);
// One row per index (consumed), in index order; each leaf's text is that of the first named item
// of the group whose name is the leaf's, none when no item has it.
std::vector<running_rows::RunningRow> make_leaf_rows(std::vector<std::size_t> indices,
                                                     std::span<const ProcessLeaf> leaves, ProcessGroupEntry& group);

}  // namespace state::process_rows

namespace views::pages::listing {

// A top-level space handed to the running view, with the rows of its tree (the space first).
struct RowGroup {
  std::string id;
  std::vector<records::SpaceRow> rows;
  bool operator==(const RowGroup&) const = default;
};

// What the run tree groups the running view's items by: per group its id and each of its rows'
// (id, label), in their order.
std::vector<state::agent_tree::SpaceFamily> copy_row_groups(std::span<const RowGroup> groups);

// The grouping key of each (key text, item) pair, one per pair in their order, made by
// `RunningItemKey::of`.
std::vector<state::running_rows::RunningItemKey> collect_state_entries(
    std::span<const std::pair<std::string, state::running_rows::RunningItemRef>> items);

}  // namespace views::pages::listing

namespace state::run_tree {
struct FamilyRows;
}

namespace state::process_rows {

// The running section's rows, group after group: `items` pairs a group's place among `spaces` /
// `group_rows` with its process tree, each tree flattened into its leaves as its group is reached.
struct GroupRowWalk {
  std::span<const records::SpaceSummary> spaces;
  std::span<const views::pages::listing::RowGroup> group_rows;
  std::span<const ProcessLeaf> leaves;
  std::vector<state::run_tree::FamilyRows>* items = nullptr;  // each tree let go once flattened
  std::size_t next_item = 0;
  std::optional<ProcessGroupEntry> group;
  std::vector<std::size_t> current;  // the current group's leaf indices
  std::size_t next_leaf = 0;
};
// The next row of the walk, none when every group is done; a group whose tree has no leaves
// gives no row.
std::optional<running_rows::RunningRow> next_group_row(GroupRowWalk& walk);

}  // namespace state::process_rows
