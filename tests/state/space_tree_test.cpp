/*
 * Checks how the tree functions of SpaceSummary search, walk and change nested spaces. Two
 * hand-built trees feed the tests: sample(), where one id occurs twice so that the search order
 * shows, and places(), which mixes brain spaces, folders and worktrees. Many lookups return
 * pointers into the tree they were given; comparing addresses tells which of two equal ids was
 * met, and the tree must stay in place while such a pointer is used. Tests that alter a tree work
 * on their own fresh one.
 */
#include <gtest/gtest.h>

#include "views/model/space_tree/space_tree.hpp"

namespace space_tree_test {

namespace {

using namespace state::space_tree;
using records::SpaceSummary;

// Each tab is a pair of its own id and the space id it names, which may differ from the space that
// holds it.
records::SpaceSummary space(std::string id, std::vector<records::SpaceSummary> children = {},
                            std::vector<std::pair<std::string, std::string>> tabs = {}) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.children = std::move(children);
  for (auto& [tab, listed_under] : tabs) {
    records::TabSummary t;
    t.id = tab;
    t.space_id = listed_under;
    s.tabs.push_back(std::move(t));
  }
  return s;
}

// root > (api > (login, dup), dup > (deep)), with "dup" twice.
records::SpaceSummary sample() {
  auto login = space("login", {}, {{"t-login", "login"}});
  auto first_dup = space("dup", {}, {{"t-first", "dup"}});
  // "t-stray" sits among the tabs of "api" but names another space, so a lookup that trusted
  // position alone would find it.
  auto api = space("api", {login, first_dup}, {{"t-api", "api"}, {"t-stray", "elsewhere"}});
  // Has a child and a different tab, which tell it apart from the first "dup".
  auto second_dup = space("dup", {space("deep")}, {{"t-second", "dup"}});
  return space("root", {api, second_dup});
}

TEST(SpaceTree, FindsSpacesDepthFirst) {
  const auto root = sample();
  // Compares addresses: the search returns the given root itself, not a copy.
  EXPECT_EQ(SpaceSummary::find_in_tree("root", root), &root);
  EXPECT_EQ(SpaceSummary::find_in_tree("login", root)->id, "login");
  EXPECT_EQ(SpaceSummary::find_in_tree("dup", root), &root.children[0].children[1]);  // met first
  // The space where the search starts is examined too, so starting at the second "dup" finds that
  // one.
  EXPECT_EQ(SpaceSummary::find_in_tree("dup", root.children[1]), &root.children[1]);
  EXPECT_EQ(SpaceSummary::find_in_tree("deep", root)->id, "deep");
  // Ids are matched exactly, case included; a miss gives a null pointer.
  EXPECT_EQ(SpaceSummary::find_in_tree("Deep", root), nullptr);
  EXPECT_EQ(SpaceSummary::find_in_tree("", root), nullptr);
  // The copy is of the grandchild met first, with its own children; a miss is none.
  EXPECT_EQ(root.find_clone_by_id("login"), root.children[0].children[0]);
  // The whole subtree of "api" is searched before the root's second child, so the copy is of the
  // "dup" inside "api".
  EXPECT_EQ(root.find_clone_by_id("dup")->tabs[0].id, "t-first");
  EXPECT_EQ(root.children[1].find_clone_by_id("dup")->children.size(), 1u);
  EXPECT_EQ(root.find_clone_by_id("Deep"), std::nullopt);
  EXPECT_TRUE(root.contains_id("deep"));
  EXPECT_TRUE(root.contains_id("root"));
  EXPECT_FALSE(root.children[0].contains_id("deep"));
  EXPECT_TRUE(SpaceSummary::tree_contains(root, "login"));
  EXPECT_FALSE(SpaceSummary::tree_contains(root, "Deep"));
  EXPECT_FALSE(SpaceSummary::tree_contains(root.children[1], "api"));
  // Every id of the tree once, the space's own included; a subtree's only.
  using Ids = std::unordered_set<std::string>;
  // The tree has six spaces but five ids, since the two "dup" spaces share one entry in the set.
  EXPECT_EQ(SpaceSummary::collect_tree_ids(root), (Ids{"root", "api", "login", "dup", "deep"}));
  EXPECT_EQ(SpaceSummary::collect_tree_ids(root.children[0]), (Ids{"api", "login", "dup"}));
  EXPECT_EQ(SpaceSummary::collect_tree_ids(space("alone")), Ids{"alone"});
}

TEST(SpaceTree, FindsTabsUnderTheirOwnSpace) {
  const auto root = sample();
  using Hit = std::optional<std::pair<std::string, std::string>>;
  // A hit needs the tab id and the space id the tab names to match both arguments.
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("login", "t-login", root), (Hit{{"login", "t-login"}}));
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("api", "t-api", root), (Hit{{"api", "t-api"}}));
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("api", "t-stray", root), std::nullopt);  // it names another space
  // The search does not stop at the first "dup", which holds just "t-first"; it goes on to the
  // second one.
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("dup", "t-second", root), (Hit{{"dup", "t-second"}}));
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("api", "t-login", root), std::nullopt);
  // Without a space id nothing is found, even though the tab exists.
  EXPECT_EQ(SpaceSummary::find_tab_in_tree(std::nullopt, "t-login", root), std::nullopt);

  // Over several trees, the record itself, from the first tree that has it under that space.
  const std::vector<records::SpaceSummary> roots = {space("other", {}, {{"t-login", "other"}}), root};
  // Both trees have a "t-login", but the first one names "other" and is passed over. The address
  // is inside `roots`, which holds a copy of `root`.
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("login", "t-login", roots), &roots[1].children[0].children[0].tabs[0]);
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("other", "t-login", roots), &roots[0].tabs[0]);
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("dup", "t-second", roots), &roots[1].children[1].tabs[0]);  // the second "dup"
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("api", "t-stray", roots), nullptr);
  EXPECT_EQ(SpaceSummary::find_tab_in_tree(std::nullopt, "t-login", roots), nullptr);
  // Naming the span type selects the form that takes several trees; with no trees the result is
  // null.
  EXPECT_EQ(SpaceSummary::find_tab_in_tree("login", "t-login", std::span<const records::SpaceSummary>()), nullptr);
}

}  // namespace

namespace {

records::SpaceSummary place(std::string id, records::SpaceKind kind, std::string name,
                            std::vector<records::SpaceSummary> children = {}) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.kind = kind;
  s.name = std::move(name);
  s.children = std::move(children);
  return s;
}

using K = records::SpaceKind;

// brain "b" > (folder "x"); folder "f" > (worktree "w1", worktree "w2" > (folder "deep")).
std::vector<records::SpaceSummary> places() {
  return {place("b", K::Brain, "Docs", {place("x", K::Folder, "inside")}),
          place("f", K::Folder, "web",
                {place("w1", K::Worktree, "w-one"), place("w2", K::Worktree, "w-two", {place("deep", K::Folder, "deep")})})};
}

TEST(SpaceTreeWalks, PreOrderVisitsAndDepths) {
  const auto spaces = places();
  std::vector<std::string> order;
  SpaceSummary::walk(spaces, [&](const records::SpaceSummary& s) { order.push_back(s.id); });
  EXPECT_EQ(order, (std::vector<std::string>{"b", "x", "f", "w1", "w2", "deep"}));
  std::vector<std::pair<std::string, std::size_t>> depths;
  // The second argument is the depth given to the top space, and each level below adds one: "f" is
  // 3, its worktrees 4 and "deep" 5.
  SpaceSummary::walk_with_depth(spaces[1], 3, [&](const records::SpaceSummary& s, std::size_t d) { depths.emplace_back(s.id, d); });
  EXPECT_EQ(depths, (std::vector<std::pair<std::string, std::size_t>>{{"f", 3}, {"w1", 4}, {"w2", 4}, {"deep", 5}}));

  std::vector<std::string> flat;
  for (const auto& top : spaces)
    for (const auto* s : records::SpaceSummary::flatten_tree(top)) flat.push_back(s->id);
  // Flattening each top space in turn and joining the results gives the same order as one walk
  // over all of them.
  EXPECT_EQ(flat, order);
}

TEST(SpaceTreeWalks, LabelsPlacesAndAncestors) {
  auto spaces = places();
  // Just "f" gets a branch, so the labels of the other spaces fall back to their names.
  spaces[1].git = records::GitInfo{};
  spaces[1].git->branch = "main";
  std::vector<IdName> labels;
  SpaceSummary::collect_labels(spaces, labels);
  // Labels are in walk order and include the brain space and its child, so "f" is the third entry.
  EXPECT_EQ(labels[0], (IdName{"b", "Docs"}));
  EXPECT_EQ(labels[2], (IdName{"f", "main"}));  // the branch before the name
  EXPECT_EQ(labels.size(), 6u);

  // A brain space and what is under it are no place; a folder lists its worktrees and below.
  std::vector<IdName> named;
  SpaceSummary::collect_named_places(spaces, named);
  // Places go by name: "f" is "web" here although its label above is its branch "main".
  EXPECT_EQ(named, (std::vector<IdName>{{"f", "web"}, {"w1", "w-one"}, {"w2", "w-two"}, {"deep", "deep"}}));

  std::vector<IdName> up = {{"kept", "as it was"}};
  // Ancestors are appended after what the list already holds, outermost first, and the found space
  // is not among them.
  EXPECT_TRUE(SpaceSummary::find_ancestors(spaces, "deep", up));
  EXPECT_EQ(up, (std::vector<IdName>{{"kept", "as it was"}, {"f", "web"}, {"w2", "w-two"}}));
  std::vector<IdName> top;
  // A top-level space is found but has no ancestors, so the return value, not the list, tells a
  // hit from a miss.
  EXPECT_TRUE(SpaceSummary::find_ancestors(spaces, "f", top));
  EXPECT_TRUE(top.empty());
  std::vector<IdName> missing = {{"kept", "as it was"}};
  // A miss leaves the list as it was passed in, with no trace of the spaces visited on the way.
  EXPECT_FALSE(SpaceSummary::find_ancestors(spaces, "nope", missing));
  EXPECT_EQ(missing, (std::vector<IdName>{{"kept", "as it was"}}));
}

TEST(SpaceTreeWalks, RenameReachesEveryDepth) {
  auto spaces = places();
  spaces[1].children[1].children[0].id = "w1";  // the same id twice, at two depths
  // The rename does not stop at the first match, and it goes by id: "w2", which lies between the
  // two matches, keeps its name.
  SpaceSummary::rename_in_tree(spaces, "w1", "renamed");
  EXPECT_EQ(spaces[1].children[0].name, "renamed");
  EXPECT_EQ(spaces[1].children[1].children[0].name, "renamed");
  EXPECT_EQ(spaces[1].children[1].name, "w-two");
  EXPECT_EQ(spaces[0].name, "Docs");
}

// Idle and done are added and split again: done becomes the smaller of the unseen count and that
// sum, and idle gets the rest.
TEST(SpaceTreeWalks, UnseenDoneCountsKeepAtMostTheUnseenAsDone) {
  auto agents = [](records::SpaceSummary s, std::uint32_t working, std::uint32_t idle, std::uint32_t done) {
    s.agents.working = working;
    s.agents.idle = idle;
    s.agents.done = done;
    return s;
  };
  std::vector<records::SpaceSummary> spaces = {agents(place("A", K::Folder, "a"), 1, 2, 3),
                                               agents(place("B", K::Folder, "b", {agents(place("C", K::Worktree, "c"), 0, 0, 2)}), 0, 2, 3)};
  // "A" has 2 + 3 = 5 with 1 unseen, so 4 idle and 1 done. "B" has no entry, so all 5 become idle.
  // "C" has 0 + 2 = 2 with 5 unseen, so done is capped at 2. The result is true because "A" and
  // "B" changed.
  EXPECT_TRUE(SpaceSummary::apply_unseen_done_counts(spaces, {{"A", 1}, {"C", 5}}));
  EXPECT_EQ(spaces[0].agents.idle, 4u);
  EXPECT_EQ(spaces[0].agents.done, 1u);
  EXPECT_EQ(spaces[0].agents.working, 1u);  // left alone
  EXPECT_EQ(spaces[1].agents.idle, 5u);      // not in the map: nothing stays done
  EXPECT_EQ(spaces[1].agents.done, 0u);
  EXPECT_EQ(spaces[1].children[0].agents.done, 2u);  // at most its idle and done together
  // Splitting the same sums by the same map gives the same numbers, so a second call reports no
  // change.
  EXPECT_FALSE(SpaceSummary::apply_unseen_done_counts(spaces, {{"A", 1}, {"C", 5}}));  // nothing left to change
  // An empty map still acts: every remaining done count moves to idle.
  EXPECT_TRUE(SpaceSummary::apply_unseen_done_counts(spaces, {}));
  EXPECT_EQ(spaces[0].agents.done, 0u);
  EXPECT_EQ(spaces[1].children[0].agents.done, 0u);
}

}  // namespace

}  // namespace space_tree_test
