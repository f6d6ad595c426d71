#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "records/running.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/model/run_tree/run_tree.hpp"
#include "views/sidebar/detail/list_tabs.hpp"

// The Run tab's rows, made once per running listing and per grouping rather than in every frame:
// the things in listing order with their records, their rows "By space" or "By kind", and each
// group's count. A long listing's rows are made on the background pool from the listing the
// sidebar holds, which the rows keep alive (it is never changed once held, a change goes to a
// copy), so that they stay good to show until the rows of a newer listing are in.
namespace views::sidebar {

// One thing's record in the listing, and the id of the space it runs in.
struct RunThingRecord {
  const records::RunningProcess* process = nullptr;
  const records::RunningContainer* container = nullptr;
  const records::RunningBuild* build = nullptr;
  const std::string* space_id = nullptr;
};

// What the rows are made from besides the listing: the program's own processes shown or not,
// the grouping, the shown spaces' families and (by kind) their top spaces' names.
struct RunOrderKey {
  bool show_own = false;
  bool by_kind = false;
  std::vector<state::agent_tree::SpaceLabelList> families;
  std::vector<std::string> top_names;
  bool operator==(const RunOrderKey&) const = default;
};

struct RunOrder {
  std::shared_ptr<const records::RunningListing> source;
  RunOrderKey key;
  std::vector<state::run_tree::RunItem> items;
  std::vector<RunThingRecord> records;
  // The records as the row renderers take them (each points into `records`).
  std::vector<const void*> record_ptrs;
  // The program's own processes in the listing, shown or not.
  std::size_t own = 0;
  // "By space": per family with something running; "By kind": per kind with something in it.
  std::vector<state::run_tree::FamilyRows> by_space;
  std::vector<RunningKindGroup> by_kind;
  // Per group, in order: what a space's header counts (its live things), or a kind's (its rows).
  std::vector<std::size_t> counts;
};

// Up to this many things rows are made at once, in the frame that needs them; a longer listing's
// are made on the background pool.
inline constexpr std::size_t kRunThingsOrderedAtOnce = 2'000;

// How many things (processes, containers, builds) the listing holds.
std::size_t count_run_things(const records::RunningListing& listing);

// Whether a thing counts as live: every process (the program's own too), the running-like
// containers and the builds that do not wait.
bool is_live_thing(const RunThingRecord& r);
namespace running {
// How many of the leaf rows at `leaves` are live.
std::size_t count_running_in_rows(const std::vector<const void*>& records, const std::vector<std::size_t>& leaves);
}  // namespace running

std::shared_ptr<const RunOrder> make_run_order(std::shared_ptr<const records::RunningListing> source, RunOrderKey key);

}  // namespace views::sidebar
