// The list steps over the host's spaces: their orders, the tabs selected, trees narrowed to a
// selection, and the workspaces, conversations and vault files they hold.
#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "json/json.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "records/workspaces.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using Texts = std::vector<std::string>;

// The kind defaults to Folder, so a test names it just where brain spaces or worktrees are to be
// treated differently.
records::SpaceSummary space(std::string id, records::SpaceKind kind = records::SpaceKind::Folder) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.kind = kind;
  return s;
}

// Both ids are given because a tab id alone does not identify a tab: the tests below list a "t1"
// under "s1" and another under "s2".
records::TabSummary tab(std::string space_id, std::string id) {
  records::TabSummary t;
  t.space_id = std::move(space_id);
  t.id = std::move(id);
  return t;
}

// Takes records of any type with an `id` field. Order and repeats are kept, so comparing the
// result checks the sequence as well as the membership.
template <typename T>
Texts ids_of(const std::vector<T>& items) {
  Texts out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

// Covers the order of top-level entries and the collections that keep or drop brain spaces.
TEST(SpaceLists, OrdersAndCuts) {
  records::SpaceListing listing;
  // One group mixes a folder with a brain space and the other is empty, so the expectations show
  // what each function does with both.
  listing.groups.push_back({.id = "g1", .name = "G", .appearance = {}, .spaces = {space("a"), space("brain-in-group", records::SpaceKind::Brain)}});
  listing.groups.push_back({.id = "g2", .name = "H", .appearance = {}, .spaces = {}});
  listing.ungrouped = {space("b"), space("notes", records::SpaceKind::Brain), space("c", records::SpaceKind::Worktree)};

  // With no stored order, the group ids come first, the empty "g2" included, then the ungrouped
  // spaces without the brain space "notes". Spaces inside a group get no entry of their own.
  EXPECT_EQ(records::SpaceListing::default_order(listing), (Texts{"g1", "g2", "b", "c"}));
  EXPECT_EQ(state::top_level_order(listing), (Texts{"g1", "g2", "b", "c"}));
  // This collection keeps brain spaces, unlike collect_non_brain below, and puts grouped spaces
  // before ungrouped ones.
  EXPECT_EQ(ids_of(records::SpaceListing::collect_all_spaces(listing)), (Texts{"a", "brain-in-group", "b", "notes", "c"}));
  EXPECT_EQ(ids_of(records::SpaceSummary::collect_non_brain(listing.groups[0].spaces)), (Texts{"a"}));

  // A stored order is returned as it stands: "g1" and "b", which it leaves out, are not added at
  // the end.
  listing.order = {"c", "g2"};
  EXPECT_EQ(state::top_level_order(listing), (Texts{"c", "g2"}));

  // An empty group still takes a place in the order, while a lone brain space takes none.
  records::SpaceListing only_brain;
  only_brain.groups.push_back({.id = "g", .name = "G", .appearance = {}, .spaces = {}});
  only_brain.ungrouped = {space("n", records::SpaceKind::Brain)};
  EXPECT_EQ(records::SpaceListing::default_order(only_brain), (Texts{"g"}));

  // Listing by listing, each one's grouped spaces before its ungrouped ones, brain spaces left
  // out; a space comes with its worktrees.
  records::SpaceListing second;
  second.ungrouped = {space("d")};
  second.ungrouped[0].children = {space("d-fix", records::SpaceKind::Worktree)};
  second.groups.push_back({.id = "g3", .name = "I", .appearance = {}, .spaces = {space("e")}});
  // The stored order {"c", "g2"} has no effect here: the first listing still gives a, b, c. The
  // second gives nothing, as its one space is a brain space, and the third gives its grouped "e"
  // before its ungrouped "d".
  const records::SpaceListing* both[] = {&listing, &only_brain, &second};
  const auto flagged = records::SpaceSummary::copy_flagged_of_listings(both);
  EXPECT_EQ(ids_of(flagged), (Texts{"a", "b", "c", "e", "d"}));
  // "d" comes last, and its worktree travels inside it instead of being an entry of the result.
  EXPECT_EQ(ids_of(flagged.back().children), (Texts{"d-fix"}));
  EXPECT_TRUE(records::SpaceSummary::copy_flagged_of_listings({}).empty());
}

// A tab is selected when its space id and tab id together equal the current pair or one of the
// listed pairs.
TEST(SpaceLists, SelectedTabs) {
  const std::vector<records::TabSummary> tabs = {tab("s1", "t1"), tab("s1", "t2"), tab("s2", "t1"), tab("s2", "t3")};
  struct Case {
    const char* name;
    // The tab half may be absent. Such a pair selects nothing: {"s1", nullopt} does not bring in
    // the tabs of "s1".
    state::SelectedTabPair current;
    std::vector<state::SelectedTabPair> listed;
    Texts want;  // "space/tab"
  };
  // The result follows the order of `tabs`, not of the selection. In the last case the current
  // s2/t1 and the listed s2/t3 and s1/t1 come out as s1/t1, s2/t1, s2/t3.
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"current only", {"s1", "t2"}, {}, {"s1/t2"}},
      {"current without tab uses the list", {"s1", std::nullopt}, {{"s2", "t3"}}, {"s2/t3"}},
      {"tab id matches but space does not", {}, {{"s9", "t1"}}, {}},
      {"list order does not matter", {"s2", "t1"}, {{"s2", "t3"}, {"s1", "t1"}}, {"s1/t1", "s2/t1", "s2/t3"}},
  };
  for (const auto& c : cases) {
    Texts got;
    // The space id is part of the text because "t1" occurs in two spaces and the tab id alone
    // could not show which one was picked.
    for (const auto& t : records::TabSummary::collect_selected(tabs, c.current, c.listed)) got.push_back(t.space_id + "/" + t.id);
    EXPECT_EQ(got, c.want) << c.name;
  }

  auto a = space("a");
  a.tabs = {tab("a", "1"), tab("a", "2")};
  auto b = space("b");
  b.tabs = {tab("b", "3")};
  // The order of the spaces passed decides: `b` is given first, so its tab "3" precedes the tabs
  // of `a`.
  EXPECT_EQ(ids_of(records::TabSummary::collect_from_spaces({&b, &a})), (Texts{"3", "1", "2"}));
}

// A tree as text: each space's id, its kept tabs in braces, its kept children in parentheses.
std::string outline(const std::vector<records::SpaceSummary>& spaces) {
  std::string out;
  for (const auto& s : spaces) {
    // The separator depends on whether text was already written at this level; each recursive call
    // starts with its own empty string.
    if (!out.empty()) out += ",";
    out += s.id;
    // Just the first tab's id is written, with "+" when there are more. Space "a" with both tabs
    // would read "a{1+}", so "a{2}" shows that tab 1 was removed.
    if (!s.tabs.empty()) out += "{" + ids_of(s.tabs).front() + (s.tabs.size() > 1 ? "+" : "") + "}";
    if (!s.children.empty()) out += "(" + outline(s.children) + ")";
  }
  return out;
}


// A space stays when it is the selected one or when a child of it stays; a tab stays when its pair
// is listed and its space stays.
TEST(SpaceLists, TreesNarrowedToASelection) {
  // a {1, 2} ( b {3}, c ( d {4} ) ), e {5}
  auto d = space("d");
  // The tree is built from the leaves up because each assignment to `children` copies the space as
  // it is at that moment. Tabs added to `d` after it went into `c` would not reach the tree.
  d.tabs = {tab("d", "4")};
  auto c = space("c");
  c.children = {d};
  auto b = space("b");
  b.tabs = {tab("b", "3")};
  auto a = space("a");
  a.tabs = {tab("a", "1"), tab("a", "2")};
  a.children = {b, c};
  auto e = space("e");
  e.tabs = {tab("e", "5")};
  const std::vector<records::SpaceSummary> tree = {a, e};
  struct Case {
    const char* name;
    state::SpaceSelection selection;
    const char* kept;
  };
  // Selecting "d" keeps "c" for its sake and "a" for the sake of "c", while "b" and "e" go.
  // Selecting "a" with the pair b/3 still drops "b", since a listed tab does not keep its space.
  const Case cases[] = {
      {"the selected space stays without children that stay", {"a", {}}, "a"},
      {"a deep space keeps the path to it", {"d", {}}, "a(c(d))"},
      {"a space whose only match is its tab is dropped", {"", {{"a", "1"}}}, ""},
      {"the selected space keeps its selected tabs only", {"a", {{"a", "2"}, {"b", "3"}}}, "a{2}"},
      {"a child kept with its tab", {"b", {{"b", "3"}}}, "a(b{3})"},
      {"nothing selected", {"zzz", {}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(outline(state::filter_tree_by_query(tree, c.selection)), c.kept) << c.name;

  // A workspace's section: its groups' spaces, then the ungrouped ones, brain spaces left out;
  // none when nothing stays.
  auto f = space("f");
  // A second "d", this one without tabs, lets one selection match in a grouped and in an ungrouped
  // tree.
  auto again = space("d");
  f.children = {again};
  records::SpaceListing listing;
  listing.ungrouped = {f, space("n", records::SpaceKind::Brain), e};
  listing.groups.push_back({.id = "g", .name = "G", .appearance = {}, .spaces = {a}});
  const auto deep = state::filter_workspace_section("w1", listing, {"d", {}});
  // Stops the test here if there is no section, before the next lines dereference it.
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->workspace_id, "w1");
  // "a" comes first because it is in a group, although the ungrouped "f" also holds a "d".
  EXPECT_EQ(outline(deep->spaces), "a(c(d)),f(d)");
  EXPECT_EQ(outline(state::filter_workspace_section("w1", listing, {"e", {}})->spaces), "e");
  // Selecting the brain space itself gives no section, because brain spaces are left out even when
  // their id matches.
  EXPECT_FALSE(state::filter_workspace_section("w1", listing, {"n", {}}));
  EXPECT_FALSE(state::filter_workspace_section("w1", listing, {"zzz", {{"e", "5"}}}));
}

TEST(SpaceLists, WorkspacesConversationsAndVault) {
  // Both occurrences of the current "w1" are dropped and the others keep their order. With no
  // current workspace, nothing is dropped.
  EXPECT_EQ(views::sidebar::Sidebar::collect_other_workspace_ids({"w1", "w2", "w1", "w3"}, std::string("w1")), (Texts{"w2", "w3"}));
  EXPECT_EQ(views::sidebar::Sidebar::collect_other_workspace_ids({"w1", "w2"}, std::nullopt), (Texts{"w1", "w2"}));

  // Names by id: a workspace listed again under an id already filed replaces the earlier name.
  std::vector<records::WorkspaceSummary> workspaces(3);
  workspaces[0].id = "w1", workspaces[0].name = "Acme";
  workspaces[1].id = "w2", workspaces[1].name = "Lab";
  workspaces[2].id = "w1", workspaces[2].name = "Acme (renamed)";
  // The map starts with an entry that no workspace has, to show that filing adds to the map and
  // does not clear it.
  std::map<std::string, std::string> names{{"w0", "Old"}};
  records::WorkspaceSummary::extend_id_to_name_map(workspaces, names);
  EXPECT_EQ(names, (std::map<std::string, std::string>{{"w0", "Old"}, {"w1", "Acme (renamed)"}, {"w2", "Lab"}}));
  // String views own no text, so whatever they refer to must outlive the map. `workspaces` is not
  // changed again in this test.
  std::map<std::string_view, std::string_view> views_of;
  records::WorkspaceSummary::extend_id_to_name_map(workspaces, views_of);
  EXPECT_EQ(views_of.at("w1"), "Acme (renamed)");

  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c1", conversations[0].space_id = "web";
  // Differs from "web" in case alone: space ids are compared exactly, so this conversation is not
  // collected.
  conversations[1].id = "c2", conversations[1].space_id = "Web";
  conversations[2].id = "c3", conversations[2].space_id = "web";
  EXPECT_EQ(ids_of(records::ConversationSummary::collect_for_space(conversations, "web")), (Texts{"c1", "c3"}));
  EXPECT_TRUE(records::ConversationSummary::collect_for_space(conversations, "api").empty());
  // The ids act as a set: the result keeps the order of the conversations and gives "c3" once,
  // although it is asked for twice.
  EXPECT_EQ(ids_of(records::ConversationSummary::collect_by_ids(conversations, Texts{"c3", "c1", "c3"})), (Texts{"c1", "c3"}));

  std::vector<records::ShellAgent> agents(2);
  agents[0].pane_id = "p1", agents[0].space_id = "web";
  agents[1].pane_id = "p2", agents[1].space_id = "api";
  // The size is asserted first because the next line indexes the result.
  ASSERT_EQ(records::ShellAgent::collect_for_space(agents, "api").size(), 1u);
  EXPECT_EQ(records::ShellAgent::collect_for_space(agents, "api")[0].pane_id, "p2");

  // The nested empty folders at the top contribute no path. "a/b/c/deep.md" comes before
  // "a/next.md" because folder "b" is listed before that file and is followed to its end first.
  auto vault = json::read<std::vector<records::VaultEntry>>(std::string_view(R"([
    {"kind": "folder", "path": "empty", "name": "empty", "children": [
      {"kind": "folder", "path": "empty/inner", "name": "inner", "children": []}]},
    {"kind": "file", "path": "top.md", "name": "top.md"},
    {"kind": "folder", "path": "a", "name": "a", "children": [
      {"kind": "folder", "path": "a/b", "name": "b", "children": [
        {"kind": "folder", "path": "a/b/c", "name": "c", "children": [
          {"kind": "file", "path": "a/b/c/deep.md", "name": "deep.md"}]}]},
      {"kind": "file", "path": "a/next.md", "name": "next.md"}]}])"));
  ASSERT_TRUE(vault) << vault.error().text();
  EXPECT_EQ(records::VaultEntry::collect_file_paths(*vault), (Texts{"top.md", "a/b/c/deep.md", "a/next.md"}));

  // Spaces flattened: a tree in pre-order.
  const auto space = [](std::string id, std::vector<records::SpaceSummary> children = {}) {
    // Within the rest of this test the lambda hides the file's `space` function and takes children
    // in place of a kind.
    records::SpaceSummary s;
    s.id = std::move(id);
    s.children = std::move(children);
    return s;
  };
  const auto space_ids = [](const std::vector<const records::SpaceSummary*>& refs) {
    Texts out;
    for (const auto* s : refs) out.push_back(s->id);
    return out;
  };
  const std::vector<records::SpaceSummary> trees = {space("A", {space("A1", {space("A1a")}), space("A2")}), space("B")};
  // The result points into `trees` and copies nothing, so `trees` must outlive it. "A1a" comes
  // before "A2" because a child's whole subtree is finished before its next sibling.
  EXPECT_EQ(space_ids(records::SpaceSummary::collect_tree_refs(trees)), (Texts{"A", "A1", "A1a", "A2", "B"}));
  EXPECT_TRUE(records::SpaceSummary::collect_tree_refs({}).empty());

  std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>> groups(3);
  // The middle group stays empty, so the result must run on from "d2" to "d3" without a gap.
  groups[0].second.resize(2), groups[0].second[0].id = "d1", groups[0].second[1].id = "d2";
  groups[2].second.resize(1), groups[2].second[0].id = "d3";
  EXPECT_EQ(ids_of(records::DocumentEntry::collect_from_groups(groups)), (Texts{"d1", "d2", "d3"}));
  EXPECT_TRUE(records::DocumentEntry::collect_from_groups({}).empty());
  // Issues come grouped by workspace the same way; a group's key is not a record of the result.
  std::vector<std::pair<std::string, std::vector<records::IssueEntry>>> issue_groups(3);
  issue_groups[0].first = "w1", issue_groups[1].first = "w2", issue_groups[2].first = "w3";
  // The ids are out of alphabetical order on purpose of the check: the order within a group is
  // kept, not sorted.
  issue_groups[1].second.resize(2), issue_groups[1].second[0].id = "i2", issue_groups[1].second[1].id = "i1";
  issue_groups[2].second.resize(1), issue_groups[2].second[0].id = "i3";
  EXPECT_EQ(ids_of(records::IssueEntry::collect_from_groups(issue_groups)), (Texts{"i2", "i1", "i3"}));

  std::vector<records::DocumentEntry> docs(3);
  docs[0].title = "Plan", docs[0].workspace_id = "w1";
  // The other two entries keep their default kind, which counts as a document; this folder's title
  // is left out of both title lists.
  docs[1].title = "Folder", docs[1].workspace_id = "w1", docs[1].kind = records::DocumentKind::Folder;
  docs[2].title = "Other", docs[2].workspace_id = "w2";
  EXPECT_EQ(records::DocumentEntry::collect_document_titles(docs), (Texts{"Plan", "Other"}));
  EXPECT_EQ(records::DocumentEntry::collect_workspace_document_titles(docs, std::string("w1")), (Texts{"Plan"}));
  // No workspace gives no titles, not the titles of every workspace.
  EXPECT_TRUE(records::DocumentEntry::collect_workspace_document_titles(docs, std::nullopt).empty());
}

}  // namespace
