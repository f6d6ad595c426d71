/*
 * Tests how running processes, containers and builds become the rows of a tree, grouped by space
 * family or by class. The builders get a flat list of RunItem and answer with RunRow trees whose
 * leaves hold positions in that list, which collect_leaf_rows reads back out. Fixed cases pin the
 * special rules; a random test then compares both groupings with slow reference versions written
 * out here. The last test covers the labels that spaces get from their records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "views/model/run_tree/run_tree.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/sidebar.hpp"

namespace run_tree_test {

namespace {

using namespace state::run_tree;
using state::process_rows::collect_leaf_rows;

RunItem process(const char* space, bool ports = false) { return {space, std::nullopt, ports, RunItemKind::Process}; }
RunItem container(const char* space, std::optional<std::string> project) {
  return {space, std::move(project), false, RunItemKind::Container};
}
RunItem build(const char* space) { return {space, std::nullopt, false, RunItemKind::Build}; }

// For rows that need no label; the position is ignored.
std::optional<std::string> none(std::size_t) { return std::nullopt; }

TEST(RunTree, BuildRowsPutsProcessesFirstAndGathersComposeProjects) {
  struct Case {
    const char* what;
    std::vector<RunItem> items;
    std::vector<RunRow> expected;
  };
  const std::vector<Case> cases = {
      {"a project met twice is one row where its first container stands",
       {container("A", "p"), process("A"), container("A", "p"), build("A")},
       {RunRow::leaf(1), RunRow::compose("A", "p", {RunRow::leaf(0), RunRow::leaf(2)}), RunRow::leaf(3)}},
      {"one project in two spaces is two plain leaves",
       {container("A", "web"), container("B", "web")},
       {RunRow::leaf(0), RunRow::leaf(1)}},
      {"containers without a project stay leaves",
       {container("A", std::nullopt), container("A", std::nullopt)},
       {RunRow::leaf(0), RunRow::leaf(1)}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < c.items.size(); ++i) all.push_back(i);
    EXPECT_EQ(build_rows(c.items, all, none), c.expected);
  }
}

TEST(RunTree, ByFamilyLabelsChildSpacesAndGathersBuildsLast) {
  const std::vector<SpaceFamily> families = {
      {"E", {{"E", "empty"}}},
      {"S", {{"S", "main"}, {"W", "feat"}, {"V", "docs"}}},
  };
  const std::vector<RunItem> items = {
      build("W"),          // 0
      process("W", true),  // 1
      process("S"),        // 2
      process("V"),        // 3
      process("V"),        // 4
      build("S"),          // 5
      process("X"),        // 6: no family lists it
      container("S", "p"), // 7
      container("S", "p"), // 8
  };
  // W has one thing besides its build, so it becomes a single labelled leaf; V has two and gets a
  // child row with plain leaves. Builds of the whole family wait for the last row, in item order,
  // and only the one from child space W carries a label.
  const auto rows = build_group_rows(items, families);
  ASSERT_EQ(rows.size(), 1u);
  // E has no items and yields no entry, yet S keeps its place 1 in the families.
  EXPECT_EQ(rows[0].family, 1u);
  const std::vector<RunRow> expected = {
      RunRow::leaf(2),
      RunRow::compose("S", "p", {RunRow::leaf(7), RunRow::leaf(8)}),
      RunRow::leaf(1, "feat"),
      RunRow::child_space("V", "docs", {RunRow::leaf(3), RunRow::leaf(4)}),
      RunRow::builds("S", {RunRow::leaf(0, "feat"), RunRow::leaf(5)}),
  };
  EXPECT_EQ(rows[0].rows, expected);
  EXPECT_EQ(collect_leaf_rows(rows[0].rows), (std::vector<std::size_t>{2, 7, 8, 1, 3, 4, 0, 5}));
}

TEST(RunTree, ByKindKeepsListedSpacesAndNonEmptyClassesInOrder) {
  const std::vector<RunItem> items = {
      process("S"), container("S", "web"), process("S", true), build("W"), process("X", true), container("W", "web"),
  };
  // A space without a label counts as unlisted, which is how process 4 in X drops out.
  const auto label = [](const std::string& id) -> std::optional<std::string> {
    if (id == "S") return "main";
    if (id == "W") return "feat";
    return std::nullopt;
  };
  const auto rows = build_kind_rows(items, label);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].run_class, RunClass::WithPorts);
  EXPECT_EQ(rows[0].rows, (std::vector<RunRow>{RunRow::leaf(2, "main")}));  // X is listed by no family
  EXPECT_EQ(rows[1].run_class, RunClass::Build);
  EXPECT_EQ(rows[2].run_class, RunClass::Container);
  // Both containers belong to a project called web, but in different spaces, so neither finds a
  // partner and both stay leaves.
  EXPECT_EQ(rows[2].rows, (std::vector<RunRow>{RunRow::leaf(1, "main"), RunRow::leaf(5, "feat")}));
  EXPECT_EQ(rows[3].run_class, RunClass::WithoutPorts);

  EXPECT_TRUE(build_kind_rows({}, label).empty());
}

// The rows as first built, with plain scans: processes first, then the rest; a compose key met
// twice or more is one row where its first container stands.
std::vector<RunRow> reference_rows(const std::vector<RunItem>& items, const std::vector<std::size_t>& selection,
                                   const RunLabelFn& label) {
  std::vector<std::size_t> ordered;
  for (std::size_t i : selection)
    if (items[i].kind == RunItemKind::Process) ordered.push_back(i);
  for (std::size_t i : selection)
    if (items[i].kind != RunItemKind::Process) ordered.push_back(i);
  const auto grouped = [&](std::size_t i) { return items[i].kind == RunItemKind::Container && items[i].compose_project; };
  // Reads both projects without a check, so callers must first know that both items are grouped;
  // an empty optional may not be read.
  const auto same_key = [&](std::size_t a, std::size_t b) {
    return items[a].space_id == items[b].space_id && *items[a].compose_project == *items[b].compose_project;
  };
  std::vector<RunRow> rows;
  std::vector<std::pair<std::size_t, std::size_t>> compose_rows;  // (an item of the key, its row)
  for (std::size_t i : ordered) {
    // The item counts itself, so a key met once gives 1 and stays a leaf. In the sum, grouped(j)
    // has to stand before same_key.
    std::size_t count = 0;
    if (grouped(i))
      for (std::size_t j : ordered) count += grouped(j) && same_key(i, j);
    if (count < 2) {
      rows.push_back(RunRow::leaf(i, label(i)));
      continue;
    }
    auto at = std::find_if(compose_rows.begin(), compose_rows.end(), [&](const auto& c) { return same_key(c.first, i); });
    if (at == compose_rows.end()) {
      // rows.size() is the index the next push_back fills. An index stays right when rows grows,
      // where a pointer to the row might not.
      compose_rows.emplace_back(i, rows.size());
      rows.push_back(RunRow::compose(items[i].space_id, *items[i].compose_project));
      // emplace_back may have moved the storage and ended the old iterator, so it is set anew to
      // the entry just added.
      at = compose_rows.end() - 1;
    }
    rows[at->second].children.push_back(RunRow::leaf(i, label(i)));
  }
  return rows;
}

// Rescans all items for each member. A member listed twice therefore gives its rows twice, and an
// item whose space is in two families shows in both.
std::vector<FamilyRows> reference_group_rows(const std::vector<RunItem>& items, const std::vector<SpaceFamily>& families) {
  std::vector<FamilyRows> out;
  for (std::size_t f = 0; f < families.size(); ++f) {
    const SpaceFamily& family = families[f];
    FamilyRows element{f, {}};
    for (const auto& [id, label] : family.members) {
      // Builds are left out of the count, so a child space with one process and one build still
      // gives a single labelled leaf.
      std::vector<std::size_t> things;
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].space_id == id && items[i].kind != RunItemKind::Build) things.push_back(i);
      if (things.empty()) continue;
      if (id == family.id) {
        for (auto& r : reference_rows(items, things, none)) element.rows.push_back(std::move(r));
      } else if (things.size() == 1) {
        for (auto& r : reference_rows(items, things, [&](std::size_t i) { return child_space_label(items[i], family); }))
          element.rows.push_back(std::move(r));
      } else {
        // From two things on, the child space gets its own row, which carries the label, so the
        // leaves below go without.
        element.rows.push_back(RunRow::child_space(id, label, reference_rows(items, things, none)));
      }
    }
    RunRow builds = RunRow::builds(family.id);
    // Scans the items, not the members, so builds follow item order and a member listed twice does
    // not repeat them.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].kind == RunItemKind::Build && item_in_family(items[i], family))
        builds.children.push_back(RunRow::leaf(i, child_space_label(items[i], family)));
    if (!builds.children.empty()) element.rows.push_back(std::move(builds));
    // The element already holds f, so skipping an empty family does not shift the places of later
    // ones.
    if (!element.rows.empty()) out.push_back(std::move(element));
  }
  return out;
}

// Random running lists: spaces listed by two families or twice in one, things in spaces no family
// lists, compose projects shared across spaces and containers without one; space labels for some
// spaces only.
TEST(RunTree, GroupAndKindRowsAgreeWithPlainScans) {
  // The fixed seed gives the same numbers each time, so a failing run can be repeated by its
  // number.
  std::mt19937 rng(77);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int run = 0; run < 2000; ++run) {
    const std::size_t spaces = 1 + pick(8);
    // Ids come from a small pool, at most s0 to s9, so repeats and shared spaces turn up often.
    const auto space = [&] { return "s" + std::to_string(pick(spaces + 2)); };
    std::vector<SpaceFamily> families(pick(4));
    for (std::size_t f = 0; f < families.size(); ++f) {
      families[f].id = space();
      families[f].members.emplace_back(families[f].id, "top" + std::to_string(f));
      for (std::size_t m = pick(4); m > 0; --m) families[f].members.emplace_back(space(), "label" + std::to_string(pick(3)));
    }
    std::vector<RunItem> items(pick(24));
    for (auto& item : items) {
      item.space_id = space();
      item.kind = static_cast<RunItemKind>(pick(3));
      if (item.kind == RunItemKind::Process) item.has_ports = pick(2);
      if (item.kind == RunItemKind::Container && pick(4)) item.compose_project = "p" + std::to_string(pick(3));
    }
    ASSERT_EQ(build_group_rows(items, families), reference_group_rows(items, families)) << "run " << run;

    // One flag for each id that space() can draw, so the lookup by the number after the s stays in
    // range.
    std::vector<bool> labelled(spaces + 2);
    for (std::size_t k = 0; k < labelled.size(); ++k) labelled[k] = pick(3) != 0;
    const auto space_label = [&](const std::string& id) -> std::optional<std::string> {
      const std::size_t k = std::stoul(id.substr(1));
      if (!labelled[k]) return std::nullopt;
      return "name of " + id;
    };
    std::vector<ClassRows> expected;
    // The order of this list is the order in which the classes are expected; empty ones leave no
    // entry.
    for (RunClass c : {RunClass::WithPorts, RunClass::Build, RunClass::Container, RunClass::WithoutPorts}) {
      std::vector<std::size_t> of_class;
      for (std::size_t i = 0; i < items.size(); ++i)
        if (space_label(items[i].space_id) && class_of(items[i]) == c) of_class.push_back(i);
      // Grouping runs within one class, after unlabelled spaces are filtered out, so a compose row
      // gathers only containers that passed both tests.
      auto rows = reference_rows(items, of_class, [&](std::size_t i) { return space_label(items[i].space_id); });
      if (!rows.empty()) expected.push_back({c, std::move(rows)});
    }
    ASSERT_EQ(build_kind_rows(items, space_label), expected) << "run " << run;
  }
}

TEST(RunTree, PositionBuildersKeepInputOrderAndPickByKind) {
  // container, process, build, process, build and process of space A, container of B
  const std::vector<RunItem> items = {container("A", std::nullopt), process("A"), build("A"), process("A", true),
                                      build("B"), container("B", "p")};
  const std::vector<std::size_t> all = {0, 1, 2, 3, 4, 5};
  // Positions 0 to 3 are container, process, build, process: the processes 1 and 3 move up, and 0
  // and 2 follow as they were.
  EXPECT_EQ(order_processes_first(std::span(all).first(4), items), (std::vector<std::size_t>{1, 3, 0, 2}));

  struct KeyCase {
    const char* key;
    std::vector<std::size_t> positions;
    std::vector<std::size_t> want;
  };
  const KeyCase key_cases[] = {
      {"A", all, {0, 1, 3}},        // the build of A matches the key and is still left out
      {"B", all, {5}},              // likewise the build of B
      {"B", {5, 4, 0}, {5}},        // only the given positions, in their order
      {"a", all, {}},               // an exact match only
      {"A", {3, 0, 2, 1}, {3, 0, 1}},
  };
  for (const auto& c : key_cases)
    EXPECT_EQ(positions_with_key(c.positions, items, c.key), c.want) << c.key;

  struct SetCase {
    const char* what;
    std::vector<std::string_view> keys;
    std::size_t begin, end;
    std::vector<std::size_t> want;
  };
  // The range runs from begin up to but not including end: 2 to 5 covers items 2, 3 and 4.
  const SetCase set_cases[] = {
      {"no keys keep nothing", {}, 0, 6, {}},
      {"builds are kept by the set", {"B"}, 0, 6, {4, 5}},
      {"within the range only", {"A", "B"}, 2, 5, {2, 3, 4}},
      {"an unknown key", {"C"}, 0, 6, {}},
  };
  // Gives the loose cases their labels: build 4 in child space B gets feat, build 2 in the
  // family's own space A none.
  const SpaceFamily family{"A", {{"A", "top"}, {"B", "feat"}}};
  struct LooseCase {
    const char* what;
    std::vector<std::size_t> positions;
    std::vector<RunRow> want;
  };
  const LooseCase loose_cases[] = {
      {"builds only, the own space's without a label", all, {RunRow::leaf(2), RunRow::leaf(4, "feat")}},
      {"in the given order", {4, 2}, {RunRow::leaf(4, "feat"), RunRow::leaf(2)}},
      {"no build among them gives no row", {0, 1, 3, 5}, {}},
  };
  for (const auto& c : loose_cases) {
    // The walk keeps its own place and hands out one row per call until it answers with nothing,
    // so each case starts a new one.
    LooseItemRows walk{c.positions, items, &family};
    std::vector<RunRow> got;
    while (auto row = next_loose_item_row(walk)) got.push_back(std::move(*row));
    EXPECT_EQ(got, c.want) << c.what;
  }

  for (const auto& c : set_cases) {
    const boost::unordered_flat_set<std::string_view> keys(c.keys.begin(), c.keys.end());
    // Unlike positions_with_key, the set version does not leave builds out: B alone gives build 4
    // and container 5.
    EXPECT_EQ(positions_with_key_in_set(c.begin, c.end, items, keys), c.want) << c.what;
  }
}

// A group row has no position of its own; its leaves come out where the group stands, 2 and 7
// between 4 and 9.
TEST(RunTree, CollectLeafRowsWalksGroupsInPlace) {
  const std::vector<RunRow> rows = {RunRow::leaf(4), RunRow::compose("A", "p", {RunRow::leaf(2), RunRow::leaf(7)}),
                                    RunRow::builds("A", {RunRow::leaf(9)})};
  EXPECT_EQ(collect_leaf_rows(rows), (std::vector<std::size_t>{4, 2, 7, 9}));
}

// The top-level space is labelled by its name, not its branch trunk; the child by its branch feat,
// not its name wt.
TEST(RunTree, SpaceLabelsNameTopLevelSpacesAndChildSpacesByBranch) {
  records::SpaceSummary child;
  child.id = "W";
  child.name = "wt";
  child.git = records::GitInfo{};
  child.git->branch = "feat";
  records::SpaceSummary top;
  top.id = "S";
  top.name = "main";
  top.git = records::GitInfo{};
  top.git->branch = "trunk";
  // Copies child, so its fields have to be set before this; the same goes for top when listing
  // takes it over.
  top.children = {child};
  records::SpaceListing listing;
  listing.ungrouped = {top};
  const records::SpaceListing* listed[] = {&listing};
  const auto families = views::sidebar::Sidebar::collect_space_label_lists(views::sidebar::Sidebar::collect_listing_spaces(listed));
  // Points into listing, which must outlive these pointers and not grow.
  const std::vector<const records::SpaceSummary*> tops = {&listing.ungrouped[0]};
  const auto label = [&](std::string_view id) { return state::agent_tree::SpaceLabelList::find_label(tops, families, id); };
  EXPECT_EQ(label("S"), "main");
  EXPECT_EQ(label("W"), "feat");
  EXPECT_EQ(label("nope"), std::nullopt);
  // A family past the end of the shown spaces is not searched.
  auto more = families;
  more.push_back({"T", {{"T", "other"}, {"X", "fix"}}});
  const auto shorter = [&](std::string_view id) { return state::agent_tree::SpaceLabelList::find_label(tops, more, id); };
  // W sits in the first family, which is still searched because one top space is shown; X and T
  // are only in the second.
  EXPECT_EQ(shorter("W"), "feat");
  EXPECT_EQ(shorter("X"), std::nullopt);
  EXPECT_EQ(shorter("T"), std::nullopt);
}

}  // namespace

}  // namespace run_tree_test
