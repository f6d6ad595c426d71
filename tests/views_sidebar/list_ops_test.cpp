/*
 * Feeds small hand-built texts and records to the list functions behind the sidebar and its pages,
 * and compares the whole ordered result. Records are often reduced to their ids, so a wrong order,
 * a duplicate or an omission shows in a single comparison. Two parts work differently: top-level
 * blocks are checked on random listings against a plain lookup written here, and pane keys are
 * checked against their own texts. The tests share only the builders at the top and no state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string_view>

#include "api/shell_socket.hpp"
#include "json/json.hpp"
#include "json/string_items.hpp"
#include "views/model/discovery/problem_notes.hpp"
#include "views/model/terminal_pool/pane_keys.hpp"
#include "views/sidebar/pull_tree/pull_tree.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/model/spaces/workspace_names.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/pages/home/composer_attachments.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/spaces_list.hpp"

namespace {

using Texts = std::vector<std::string>;

// Sets the id and the kind and leaves the rest at its defaults. Brain spaces have to be asked for,
// because many of the functions under test leave them out.
records::SpaceSummary space(std::string id, records::SpaceKind kind = records::SpaceKind::Folder) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.kind = kind;
  return s;
}

// The space's id comes first, then the tab's. Both are strings, so swapped arguments would still
// compile.
records::TabSummary tab(std::string space_id, std::string id) {
  records::TabSummary t;
  t.space_id = std::move(space_id);
  t.id = std::move(id);
  return t;
}

// Works for any record with an id member, here spaces, tabs, conversations and documents. Order
// and duplicates are kept, so the comparisons see both.
template <typename T>
Texts ids_of(const std::vector<T>& items) {
  Texts out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

TEST(TextLists, SplittingAtUnicodeWhiteSpace) {
  struct Case {
    std::string text;
    Texts words;
    Texts lowered;
  };
  // The first text is written in two pieces because a hex escape takes in every hex digit after
  // it, and the letter c is one. The bytes C2 A0 are a no-break space and E3 80 80 an ideographic
  // space in UTF-8; both must split words as a plain space does.
  const Case cases[] = {
      {"  a\tb \xC2\xA0" "c  ", {"a", "b", "c"}, {"a", "b", "c"}},
      {" \t\xE3\x80\x80 ", {}, {}},
      {"", {}, {}},
      {"Caf\xC3\x89 BAR", {"Caf\xC3\x89", "BAR"}, {"caf\xC3\xA9", "bar"}},
      // A capital sigma that ends a word takes the final form; inside a word the ordinary one.
      {"\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91", {"\xCE\x9F\xCE\xA3", "\xCE\xA3\xCE\x91"}, {"\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xB1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::strings::split_into_strings(c.text), c.words) << c.text;
    EXPECT_EQ(state::strings::split_words_lowercase(c.text), c.lowered) << c.text;
  }
}

TEST(TextLists, KeepingPresentAndNonBlankTexts) {
  struct Case {
    Texts texts;
    Texts kept;
  };
  // A kept text is not trimmed: "  x " comes back with its spaces, and only texts made of nothing
  // but white space fall out.
  const Case blank_cases[] = {
      {{"  x ", "   ", "", "y"}, {"  x ", "y"}},
      {{"one", "   ", "", "two"}, {"one", "two"}},
      {{" \t", ""}, {}},
      // No-break and ideographic spaces are white space too; a text with more keeps them.
      {{"\u00a0\u00a0", "\u3000", "\u00a0kept\u00a0"}, {"\u00a0kept\u00a0"}},
  };
  for (const auto& c : blank_cases) EXPECT_EQ(state::strings::collect_non_blank(c.texts), c.kept);
  EXPECT_EQ(state::strings::collect_non_empty({"", "a", ""}), (Texts{"a"}));
  // An empty text that is present differs from an absent one. For the pair of an empty text and
  // nullopt, this function returns one empty text, while the non-empty variant below returns
  // nothing.
  EXPECT_EQ(state::strings::collect_present(std::array<std::optional<std::string>, 2>{std::string(), std::nullopt}),
            (Texts{""}));
  EXPECT_TRUE(state::strings::collect_present_non_empty(
                  std::array<std::optional<std::string>, 2>{std::string(), std::nullopt})
                  .empty());
  EXPECT_EQ(state::strings::collect_present(std::array<std::optional<std::string>, 3>{"b", std::nullopt, "a"}),
            (Texts{"b", "a"}));
  // The five-slot and request-row variants keep a present empty text too, and skip absent slots
  // wherever they stand.
  EXPECT_EQ(collect_present_strings_of_five({std::nullopt, "Processes: x", std::string(), std::nullopt, "Builds: y"}),
            (Texts{"Processes: x", "", "Builds: y"}));
  // Empty braces leave all five slots absent, so the result is empty and not five empty texts.
  EXPECT_TRUE(collect_present_strings_of_five({}).empty());
  EXPECT_EQ(state::strings::collect_present_flattened(std::array<std::optional<std::string>, 3>{std::nullopt, "", "c"}),
            (Texts{"", "c"}));
  EXPECT_EQ(state::strings::collect_set_members({"only"}), (Texts{"only"}));
  EXPECT_TRUE(state::strings::drain_set_members({}).empty());
  // Each phrase is the number, a space and the label as given, with no change for singular or
  // plural. Zero counts drop out and the others keep their order.
  EXPECT_EQ(state::strings::format_nonzero_counts({{3, "need you"}, {1, "working"}, {0, "idle"}}),
            (Texts{"3 need you", "1 working"}));
  EXPECT_TRUE(state::strings::format_nonzero_counts({{0, "a"}, {0, "b"}}).empty());
}

TEST(TextLists, TrimmedLinesAndJsonStrings) {
  EXPECT_TRUE(state::strings::collect_trimmed_lines("\r\n").empty());
  // Duplicates stay, the carriage return goes with the trimming, and the space inside "/b c" is
  // kept. Lines that are empty after trimming are dropped.
  EXPECT_EQ(state::strings::collect_trimmed_lines("/a\n/a\r\n  /b c \n\n"), (Texts{"/a", "/a", "/b c"}));
  // Items that are not strings are skipped, not turned into text: the 1 and the null leave no
  // trace.
  EXPECT_EQ(state::json_value::collect_string_items(json::parse(R"([1, "x", null, "y"])")->as_array()),
            (Texts{"x", "y"}));
  // Every value paired with the key is returned, not just the first: "k" gives 1 and 3.
  EXPECT_EQ(state::strings::collect_texts_paired_with_key({{"k", "1"}, {"j", "2"}, {"k", "3"}}, "k"),
            (Texts{"1", "3"}));
}

TEST(SpaceLists, OrdersAndCuts) {
  records::SpaceListing listing;
  listing.groups.push_back({.id = "g1", .name = "G", .appearance = {}, .spaces = {space("a"), space("brain-in-group", records::SpaceKind::Brain)}});
  listing.groups.push_back({.id = "g2", .name = "H", .appearance = {}, .spaces = {}});
  listing.ungrouped = {space("b"), space("notes", records::SpaceKind::Brain), space("c", records::SpaceKind::Worktree)};

  // Groups come first, even the empty g2, then the ungrouped spaces without the brain space
  // "notes". The spaces inside a group are no entries of the top level.
  EXPECT_EQ(state::default_order(listing), (Texts{"g1", "g2", "b", "c"}));
  // The listing has no order of its own yet, so the top level falls back to the default order.
  EXPECT_EQ(state::top_level_order(listing), (Texts{"g1", "g2", "b", "c"}));
  // Unlike the orders above, this one keeps brain spaces, both in a group and outside.
  EXPECT_EQ(ids_of(state::collect_all_spaces(listing)), (Texts{"a", "brain-in-group", "b", "notes", "c"}));
  EXPECT_EQ(ids_of(state::collect_non_brain(listing.groups[0].spaces)), (Texts{"a"}));

  listing.order = {"c", "g2"};
  // Once an order is set it is taken as it stands: g1 and b, which it does not name, are not added
  // at the end.
  EXPECT_EQ(state::top_level_order(listing), (Texts{"c", "g2"}));

  records::SpaceListing only_brain;
  only_brain.groups.push_back({.id = "g", .name = "G", .appearance = {}, .spaces = {}});
  only_brain.ungrouped = {space("n", records::SpaceKind::Brain)};
  EXPECT_EQ(state::default_order(only_brain), (Texts{"g"}));

  // Listing by listing, each one's grouped spaces before its ungrouped ones, brain spaces left
  // out; a space comes with its worktrees.
  records::SpaceListing second;
  second.ungrouped = {space("d")};
  second.ungrouped[0].children = {space("d-fix", records::SpaceKind::Worktree)};
  second.groups.push_back({.id = "g3", .name = "I", .appearance = {}, .spaces = {space("e")}});
  const records::SpaceListing* both[] = {&listing, &only_brain, &second};
  // The first listing still has the order c, g2 from above, yet a, b, c come out, so the set order
  // plays no part here. The listing with only a brain space adds nothing, and e precedes d because
  // it is grouped, although d was filled in first.
  const auto flagged = state::copy_flagged_of_listings(both);
  EXPECT_EQ(ids_of(flagged), (Texts{"a", "b", "c", "e", "d"}));
  EXPECT_EQ(ids_of(flagged.back().children), (Texts{"d-fix"}));
  EXPECT_TRUE(state::copy_flagged_of_listings({}).empty());
}

TEST(SpaceLists, SelectedTabs) {
  // The id t1 occurs in both s1 and s2, so a tab can be told only by its space and its own id
  // together.
  const std::vector<records::TabSummary> tabs = {tab("s1", "t1"), tab("s1", "t2"), tab("s2", "t1"), tab("s2", "t3")};
  struct Case {
    const char* name;
    state::SelectedTabPair current;
    std::vector<state::SelectedTabPair> listed;
    Texts want;  // "space/tab"
  };
  // A current pair without a tab selects nothing by itself: for s1 with no tab, neither t1 nor t2
  // of s1 is taken. In the last case the selection names s2/t1, s2/t3 and s1/t1, and the result
  // follows the order of the tabs instead.
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"current only", {"s1", "t2"}, {}, {"s1/t2"}},
      {"current without tab uses the list", {"s1", std::nullopt}, {{"s2", "t3"}}, {"s2/t3"}},
      {"tab id matches but space does not", {}, {{"s9", "t1"}}, {}},
      {"list order does not matter", {"s2", "t1"}, {{"s2", "t3"}, {"s1", "t1"}}, {"s1/t1", "s2/t1", "s2/t3"}},
  };
  for (const auto& c : cases) {
    Texts got;
    for (const auto& t : state::collect_selected(tabs, c.current, c.listed)) got.push_back(t.space_id + "/" + t.id);
    EXPECT_EQ(got, c.want) << c.name;
  }

  auto a = space("a");
  a.tabs = {tab("a", "1"), tab("a", "2")};
  auto b = space("b");
  b.tabs = {tab("b", "3")};
  // The tabs follow the order of the pointers passed in, so b's tab 3 comes before a's 1 and 2.
  EXPECT_EQ(ids_of(state::collect_from_spaces({&b, &a})), (Texts{"3", "1", "2"}));
}

// A tree as text: each space's id, its kept tabs in braces, its kept children in parentheses.
std::string outline(const std::vector<records::SpaceSummary>& spaces) {
  std::string out;
  for (const auto& s : spaces) {
    if (!out.empty()) out += ",";
    out += s.id;
    // Only the first tab is named and a plus stands for any others: tabs 1 and 2 give {1+}. An
    // expectation with a plus would not tell which further tabs stayed.
    if (!s.tabs.empty()) out += "{" + ids_of(s.tabs).front() + (s.tabs.size() > 1 ? "+" : "") + "}";
    if (!s.children.empty()) out += "(" + outline(s.children) + ")";
  }
  return out;
}

TEST(SpaceLists, TreesNarrowedToASelection) {
  // a {1, 2} ( b {3}, c ( d {4} ) ), e {5}
  auto d = space("d");
  // The tree is built from the leaves up because children are held by value. A tab given to d
  // after it was copied into c would be missing from the tree.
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
  // A space stays if it is the selected one or lies on the path to it; a selected tab alone never
  // holds its space. With d selected, a and c stay as the path and b goes. With a selected, b goes
  // too, although its tab 3 is among the selected ones, and of a's tabs only 2 is left.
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
  // A second space with the id d, under the ungrouped f. Selecting d must then keep both paths,
  // which shows that the search does not stop at the first hit.
  auto again = space("d");
  f.children = {again};
  records::SpaceListing listing;
  listing.ungrouped = {f, space("n", records::SpaceKind::Brain), e};
  listing.groups.push_back({.id = "g", .name = "G", .appearance = {}, .spaces = {a}});
  // The listing's ungrouped spaces were filled in before its group, but the group's tree still
  // comes first in the section.
  const auto deep = state::filter_workspace_section("w1", listing, {"d", {}});
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->workspace_id, "w1");
  EXPECT_EQ(outline(deep->spaces), "a(c(d)),f(d)");
  EXPECT_EQ(outline(state::filter_workspace_section("w1", listing, {"e", {}})->spaces), "e");
  // The brain space n is left out before the selection is applied, so selecting it leaves no
  // section at all. The next check does the same with a selected tab whose space is not selected.
  EXPECT_FALSE(state::filter_workspace_section("w1", listing, {"n", {}}));
  EXPECT_FALSE(state::filter_workspace_section("w1", listing, {"zzz", {{"e", "5"}}}));
}

TEST(SpaceLists, WorkspacesConversationsAndVault) {
  // The id to leave out stands twice in the list and both go. With no current workspace the whole
  // list is returned.
  EXPECT_EQ(state::collect_other_workspace_ids({"w1", "w2", "w1", "w3"}, std::string("w1")), (Texts{"w2", "w3"}));
  EXPECT_EQ(state::collect_other_workspace_ids({"w1", "w2"}, std::nullopt), (Texts{"w1", "w2"}));

  // Names by id: a workspace listed again under an id already filed replaces the earlier name.
  std::vector<records::WorkspaceSummary> workspaces(3);
  workspaces[0].id = "w1", workspaces[0].name = "Acme";
  workspaces[1].id = "w2", workspaces[1].name = "Lab";
  workspaces[2].id = "w1", workspaces[2].name = "Acme (renamed)";
  // The map starts with an entry that no workspace has: extending must leave w0 in place and not
  // start afresh.
  std::map<std::string, std::string> names{{"w0", "Old"}};
  state::extend_id_to_name_map(workspaces, names);
  EXPECT_EQ(names, (std::map<std::string, std::string>{{"w0", "Old"}, {"w1", "Acme (renamed)"}, {"w2", "Lab"}}));
  // A string_view owns no text, so a map of this form must not be used longer than the texts it
  // was filled from.
  std::map<std::string_view, std::string_view> views_of;
  state::extend_id_to_name_map(workspaces, views_of);
  EXPECT_EQ(views_of.at("w1"), "Acme (renamed)");

  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c1", conversations[0].space_id = "web";
  // Differs from "web" only in its capital letter, to show that space ids are compared exactly.
  conversations[1].id = "c2", conversations[1].space_id = "Web";
  conversations[2].id = "c3", conversations[2].space_id = "web";
  EXPECT_EQ(ids_of(state::collect_for_space(conversations, "web")), (Texts{"c1", "c3"}));
  EXPECT_TRUE(state::collect_for_space(conversations, "api").empty());
  // The ids act as a set: c3 is asked for twice and comes once, and the result follows the order
  // of the conversations and not of the ids.
  EXPECT_EQ(ids_of(state::collect_by_ids(conversations, {"c3", "c1", "c3"})), (Texts{"c1", "c3"}));

  std::vector<records::ShellAgent> agents(2);
  agents[0].pane_id = "p1", agents[0].space_id = "web";
  agents[1].pane_id = "p2", agents[1].space_id = "api";
  // Has to stop the test on failure, because the next line reads the first element.
  ASSERT_EQ(state::collect_for_space(agents, "api").size(), 1u);
  EXPECT_EQ(state::collect_for_space(agents, "api")[0].pane_id, "p2");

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
  // Folders give no path of their own, so "empty" and the folder inside it leave nothing. Files
  // come depth first in listed order: a/b/c/deep.md stands before a/next.md because folder b is
  // listed before that file.
  EXPECT_EQ(state::collect_file_paths(*vault), (Texts{"top.md", "a/b/c/deep.md", "a/next.md"}));

  // Spaces flattened: a tree in pre-order; listings group by group, then ungrouped, children not
  // visited.
  const auto space = [](std::string id, std::vector<records::SpaceSummary> children = {}) {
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
  EXPECT_EQ(space_ids(state::collect_tree_refs(trees)), (Texts{"A", "A1", "A1a", "A2", "B"}));
  EXPECT_TRUE(state::collect_tree_refs({}).empty());
  records::SpaceListing one, two;
  one.groups.resize(2);
  one.groups[0].spaces = {space("s1", {space("s1-child")}), space("s2")};
  one.ungrouped = {space("u1")};
  two.ungrouped = {space("u2")};
  const records::SpaceListing* listings[] = {&one, &two};
  // s1-child does not appear: only the spaces directly in a group or ungrouped are returned,
  // whereas the tree walk above goes into children.
  EXPECT_EQ(space_ids(views::sidebar::collect_listing_spaces(listings)), (Texts{"s1", "s2", "u1", "u2"}));

  std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>> groups(3);
  // The middle group stays empty, to show that it neither ends the walk nor leaves a gap.
  groups[0].second.resize(2), groups[0].second[0].id = "d1", groups[0].second[1].id = "d2";
  groups[2].second.resize(1), groups[2].second[0].id = "d3";
  EXPECT_EQ(ids_of(state::collect_from_groups(groups)), (Texts{"d1", "d2", "d3"}));

  std::vector<records::DocumentEntry> docs(3);
  docs[0].title = "Plan", docs[0].workspace_id = "w1";
  docs[1].title = "Folder", docs[1].workspace_id = "w1", docs[1].kind = records::DocumentKind::Folder;
  docs[2].title = "Other", docs[2].workspace_id = "w2";
  // The document of kind Folder is left out of the titles; the other two keep their order.
  EXPECT_EQ(state::collect_document_titles(docs), (Texts{"Plan", "Other"}));
  EXPECT_EQ(state::collect_workspace_document_titles(docs, std::string("w1")), (Texts{"Plan"}));
  // Without a workspace there are no titles at all, not the titles of every workspace.
  EXPECT_TRUE(state::collect_workspace_document_titles(docs, std::nullopt).empty());
}

// The spaces section's top level as it was resolved on every render: ordered maps of the groups
// and the spaces that are not brain spaces (the first of an id kept), each id of the order looked
// up among the groups first, and taken off once shown.
std::vector<views::sidebar::ListingBlock> blocks_by_lookup(const records::SpaceListing& listing) {
  const auto order = state::top_level_order(listing);
  std::map<std::string_view, const records::GroupListing*, std::less<>> groups;
  // emplace does nothing when the key is already there, so the first group of a repeated id is the
  // one that counts.
  for (const auto& group : listing.groups) groups.emplace(group.id, &group);
  std::map<std::string_view, const records::SpaceSummary*, std::less<>> spaces;
  for (const auto& sp : listing.ungrouped)
    if (sp.kind != records::SpaceKind::Brain) spaces.emplace(sp.id, &sp);
  std::vector<views::sidebar::ListingBlock> out;
  for (const auto& id : order) {
    const auto g = groups.find(id);
    // Spaces are searched only when no group has the id, so a group wins over a space with the
    // same id.
    const auto sp = g == groups.end() ? spaces.find(id) : spaces.end();
    // Reached by an id that names nothing, names a brain space, or has already been used up by
    // earlier entries of the order.
    if (g == groups.end() && sp == spaces.end()) continue;
    if (g != groups.end()) out.push_back({g->second, nullptr, "group-block:" + id});
    else out.push_back({nullptr, sp->second, "space-block:" + id});
    // Taking the shown entry off makes a repeated id move on to the next match. If a group and a
    // space are both called a and the order is a, a, a, the first gives the group's block, the
    // second the space's, and the third nothing.
    if (g != groups.end()) groups.erase(g);
    else spaces.erase(sp);
  }
  return out;
}

TEST(SpaceLists, TopLevelBlocksMadeOnceAreTheBlocksEachRenderLookedUp) {
  // Ids drawn from a small pool, so that groups and spaces share ids, an id is listed twice, the
  // order names ids that are not there, and brain spaces are named by it.
  std::mt19937 rng(50);
  // Returns a number from 0 to n - 1. n must be at least 1, as 0 would wrap around to the largest
  // value.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const Texts pool = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (int round = 0; round < 2000; ++round) {
    records::SpaceListing listing;
    // Up to three groups and, below, up to six ungrouped spaces share a pool of eight ids, which
    // makes clashes frequent.
    for (std::size_t i = pick(4); i > 0; --i) {
      records::GroupListing g;
      g.id = pool[pick(pool.size())];
      g.spaces.push_back(space(pool[pick(pool.size())]));
      listing.groups.push_back(std::move(g));
    }
    for (std::size_t i = pick(7); i > 0; --i)
      listing.ungrouped.push_back(space(pool[pick(pool.size())], pick(4) == 0 ? records::SpaceKind::Brain
                                                                               : records::SpaceKind::Folder));
    // About half the rounds leave the order empty, so the fallback to the default order is tested
    // as well as an order with repeated and unknown ids.
    if (pick(2) == 0)
      for (std::size_t i = pick(9); i > 0; --i) listing.order.push_back(pool[pick(pool.size())]);
    const auto made = views::sidebar::collect_listing_blocks(listing);
    ASSERT_EQ(*made.order, state::top_level_order(listing)) << "round " << round;
    const auto looked_up = blocks_by_lookup(listing);
    // Sizes are checked with ASSERT because the loop below indexes both lists with one counter.
    ASSERT_EQ(made.blocks.size(), looked_up.size()) << "round " << round;
    for (std::size_t i = 0; i < looked_up.size(); ++i) {
      // Compares addresses, not ids: where two records share an id, the block must point at the
      // same one of them that the lookup chose.
      EXPECT_EQ(made.blocks[i].group, looked_up[i].group) << "round " << round << " block " << i;
      EXPECT_EQ(made.blocks[i].space, looked_up[i].space) << "round " << round << " block " << i;
      EXPECT_EQ(made.blocks[i].key, looked_up[i].key) << "round " << round << " block " << i;
    }
  }
}

TEST(PaneKeys, WorkbenchAndCanvasForms) {
  records::TabSummary t = tab("s", "t");
  t.panes.resize(3);
  t.panes[0].id = "p1";
  // A pane that shows a file has no terminal key, so three panes give two keys.
  t.panes[1].id = "p2", t.panes[1].file = records::PaneFileRef{"/a.txt", "a.txt"};
  t.panes[2].id = "p3", t.panes[2].conversation_id = "c3", t.panes[2].mode = records::ConversationMode::Chat;
  using state::terminal_pool::collect_tab_pane_keys, state::terminal_pool::key_texts;
  EXPECT_EQ(key_texts(collect_tab_pane_keys(&t)), (Texts{"shell:p1", "chat:c3"}));
  // The canvas form ignores the chat mode: the same pane is chat:c3 in the workbench and agent:c3
  // here.
  EXPECT_EQ(state::terminal_pool::collect_canvas_pane_keys(t.panes), (Texts{"shell:p1", "agent:c3"}));
  EXPECT_TRUE(collect_tab_pane_keys(nullptr).empty());
  // With no mode set, a pane with a conversation counts as an agent and not as a chat.
  t.panes[2].mode.reset();
  EXPECT_EQ(key_texts(collect_tab_pane_keys(&t)), (Texts{"shell:p1", "agent:c3"}));
}

// A tab's keys are held in place up to a few and on the heap past them: every count keeps every
// key, in order.
TEST(PaneKeys, AnyNumberOfPanes) {
  // The counts are panes, not keys: panes that show a file drop out, so 5 panes give 4 keys, 6
  // give 5, 9 give 7 and 17 give 14.
  for (const std::size_t n : {0, 1, 3, 4, 5, 6, 9, 17}) {
    records::TabSummary t = tab("s", "t");
    Texts want;
    for (std::size_t i = 0; i < n; ++i) {
      records::PaneSummary pane;
      pane.id = "pane-with-a-long-id-" + std::to_string(i);
      if (i % 3 == 1) pane.conversation_id = "c" + std::to_string(i);
      if (i % 5 == 2) pane.file = records::PaneFileRef{"/a.txt", "a.txt"};
      // The file is checked first. Pane 7 has both a conversation and a file (7 % 3 is 1, 7 % 5 is
      // 2) and must give no key.
      if (!pane.file) want.push_back(pane.conversation_id ? "agent:" + *pane.conversation_id : "shell:" + pane.id);
      t.panes.push_back(std::move(pane));
    }
    const auto keys = state::terminal_pool::collect_tab_pane_keys(&t);
    EXPECT_EQ(keys.size(), want.size()) << n;
    EXPECT_EQ(state::terminal_pool::key_texts(keys), want) << n;
    EXPECT_TRUE(state::terminal_pool::same_keys(keys, want)) << n;
    // A copy has to carry its keys in both ways of holding them, so it is read for every count.
    const auto copy = keys;
    EXPECT_EQ(state::terminal_pool::key_texts(copy), want) << n;
  }
}

// Keys are compared and sorted without their texts: two keys, and a key and a text, must agree
// exactly when the texts do, also where one form's prefix and id spell another key's text.
TEST(PaneKeys, CompareAsTheirTexts) {
  using state::terminal_pool::PaneKey;
  using Form = PaneKey::Form;
  // Chosen to trip a comparison by parts: p is the beginning of p1 and p1x, two ids are empty, and
  // the shell key with the id chat:p1 has the text shell:chat:p1, which contains the text of the
  // chat key p1 without being equal to it.
  const std::vector<PaneKey> keys{{Form::Shell, "p1"}, {Form::Shell, "p"},        {Form::Shell, "p1x"},
                                  {Form::Chat, "p1"},  {Form::Agent, "p1"},       {Form::Shell, ""},
                                  {Form::Chat, ""},    {Form::Shell, "chat:p1"},  {Form::Agent, "shell:p1"}};
  for (const auto& a : keys) {
    for (const auto& b : keys) {
      const bool same = a.text() == b.text();
      EXPECT_EQ(a == b, same) << a.text() << " / " << b.text();
      EXPECT_EQ(a == b.text(), same) << a.text() << " / " << b.text();
      // Two keys are equal for sorting when neither is less than the other. This has to hold for
      // the same pairs as ==, or a sorted list could treat different keys as one. Which key comes
      // first is not laid down here.
      EXPECT_EQ(!(a < b) && !(b < a), same) << a.text() << " / " << b.text();
      EXPECT_TRUE(state::terminal_pool::same_keys(std::vector{a, b}, {a.text(), b.text()})) << a.text() << " / " << b.text();
      EXPECT_EQ(state::terminal_pool::same_keys(std::vector{a}, {b.text()}), same) << a.text() << " / " << b.text();
    }
  }
  // Lists of different length are never the same, whichever of the two is the empty one.
  EXPECT_FALSE(state::terminal_pool::same_keys(keys, {}));
  EXPECT_FALSE(state::terminal_pool::same_keys(std::vector<PaneKey>{}, {"shell:p1"}));
  EXPECT_EQ(keys[1].text(), "shell:p");
  EXPECT_EQ(keys[3].text(), "chat:p1");
  EXPECT_EQ(keys[4].text(), "agent:p1");
}

TEST(PaneKeys, SummaryAndDiscoveryNotes) {
  EXPECT_EQ(state::pull_tree::collect_count_phrases({{0, "to review"}, {2, "failing"}, {0, "ready"}}),
            (Texts{"2 failing"}));
  EXPECT_EQ(state::pull_tree::summarize_needs({0, 0, 0}), "");
  // The three numbers are those to review, failing and ready, in that order. Zeros are left out
  // together with their separator, the middle dot (C2 B7 in UTF-8), so 1, 0, 4 gives two phrases
  // with one dot between them; all zeros give an empty text.
  EXPECT_EQ(state::pull_tree::summarize_needs({1, 0, 4}), "1 to review \xC2\xB7 4 ready");
  EXPECT_EQ(state::pull_tree::summarize_needs({2, 1, 0}), "2 to review \xC2\xB7 1 failing");
  EXPECT_EQ(state::pull_tree::summarize_needs({0, 0, 3}), "3 ready");

  std::vector<records::DiscoveryRoot> roots(4);
  roots[0] = {.path = "/ok", .real_path = {}, .status = "ok", .detail = {}, .truncated = false, .repositories = 1};
  roots[1] = {.path = "/cut", .real_path = {}, .status = "ok", .detail = {}, .truncated = true, .repositories = 1};
  roots[2] = {.path = "/bad", .real_path = {}, .status = "error", .detail = "no access", .truncated = false, .repositories = 0};
  // The status is compared exactly, so "OK" in capitals does not count as ok and the root gets a
  // note although it is not truncated.
  roots[3] = {.path = "/case", .real_path = {}, .status = "OK", .detail = {}, .truncated = false, .repositories = 0};
  // A detail is used as the whole note, without the path: /bad gives just "no access". Without a
  // detail the note is the path and a fixed sentence, and /ok, complete and with the status ok,
  // gives none.
  EXPECT_EQ(state::discovery::collect_problem_notes(roots),
            (Texts{"/cut: the list may be incomplete.", "no access", "/case: the list may be incomplete."}));
}

}  // namespace

namespace {

TEST(TextLists, WordMatchingAndWhiteSpace) {
  // Case and the double space do not matter, and the words need not stand next to each other. In
  // the next check "arrow" is found but "up" is not, and one missing word is enough to fail.
  EXPECT_TRUE(state::strings::matches_all_words("Arrow  DOWN", "an arrow pointing down"));
  EXPECT_FALSE(state::strings::matches_all_words("arrow up", "an arrow pointing down"));
  // A query without words asks for nothing, so any text matches.
  EXPECT_TRUE(state::strings::matches_all_words("", "anything"));
  EXPECT_EQ(state::strings::remove_white_space(" a\tb\xC2\xA0" "c\xE3\x80\x80 "), "abc");

  std::unordered_set<std::string> target = {"x"};
  // Three outcomes in turn: "no" is excluded, "x" is already in the set and changes nothing, and
  // "y" is added.
  state::strings::insert_unless_excluded({"no"}, target, "no");
  state::strings::insert_unless_excluded({"no"}, target, "x");
  state::strings::insert_unless_excluded({"no"}, target, "y");
  EXPECT_EQ(target, (std::unordered_set<std::string>{"x", "y"}));
}

TEST(LineLists, PastedLinesAndTheTerminalsAuthHeader) {
  using Views = std::vector<std::string_view>;
  // The lines "copy" and "cut" in small letters are dropped, "Copy" is kept as an ordinary line.
  // Lines are trimmed of Unicode white space at both ends, blank ones fall out, and the space
  // inside "b c.txt" stays.
  const std::pair<const char*, Views> pasted[] = {
      {"copy\n/home/dana/a.png\n\n  /home/dana/b c.txt \r\n", {"/home/dana/a.png", "/home/dana/b c.txt"}},
      {" \t\n\u00a0\n", {}},
      {"Copy\ncut", {"Copy"}},
      {"\u2003/x\u3000", {"/x"}},
  };
  for (const auto& [text, lines] : pasted) EXPECT_EQ(views::pages::home::collect_pasted_lines(text), lines) << text;

  // Without a token there is no header at all, not one with an empty value. A given token becomes
  // the header's value unchanged, with the space in it kept and no scheme word put before it.
  EXPECT_TRUE(api::shell_socket::make_auth_headers(std::nullopt).empty());
  EXPECT_EQ(api::shell_socket::make_auth_headers("tok en"),
            (remote::ws::Headers{{"authorization", "tok en"}}));
}

}  // namespace
