// The tabs a folded container keeps in sight, as a table over one listing.
#include <gtest/gtest.h>

#include "views/sidebar/detail/tab_pins.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using views::sidebar::TabPins;

// Builds a listing node by hand. The id is copied into each tab's space_id, so a pin written as
// {space id, tab id} can be matched against the tree; children nest worktrees under their space.
records::SpaceSummary space(std::string id, std::vector<std::string> tabs, std::vector<records::SpaceSummary> children = {}) {
  records::SpaceSummary s;
  // Copied rather than moved, because the loop below still needs id for each tab.
  s.id = id;
  for (auto& t : tabs) {
    records::TabSummary tab;
    tab.id = std::move(t);
    tab.space_id = id;
    s.tabs.push_back(std::move(tab));
  }
  s.children = std::move(children);
  return s;
}

TEST(SidebarTabPins, FoldedContainersKeepTheTabShownAndTheirPins) {
  records::SpaceListing listing;
  listing.groups.push_back({"g1", "Product", std::nullopt, {space("api", {"a1", "a2"}, {space("fix", {"f1"})})}});
  listing.ungrouped = {space("web", {"w1"})};
  // The entry points at the local listing, which must outlive the calls below. Its "ws" is the
  // suffix of the key "section.workspace.ws".
  const std::vector<views::sidebar::PinScopeEntry> entries{{"ws", &listing}};
  // gone names a listed space that lacks the tab, while moved names a space absent from the
  // listing; only the first is expected to be dropped.
  const records::Pin a1{"api", "a1"}, f1{"fix", "f1"}, gone{"api", "closed"}, moved{"elsewhere", "x1"}, w1{"web", "w1"};
  struct Case {
    std::string name;
    TabPins stored;
    std::set<std::string> collapsed;
    // False passes an empty span instead of entries, so even gone has to survive.
    bool loaded;
    std::optional<records::Pin> selected;
    TabPins expected;
  };
  // The key decides how far a container reaches. With f1 selected, "group.g1" and "space.api" gain
  // it because fix is nested below them, but "branch.api" stays empty. "odd" matches no container,
  // so it keeps a1 and does not gain the selected w1.
  const Case cases[] = {
      {"folding pins the tab shown", {}, {"group.g1"}, true, a1, {{"group.g1", {a1}}}},
      {"a worktree's tab under its group", {}, {"group.g1"}, true, f1, {{"group.g1", {f1}}}},
      {"not twice", {{"group.g1", {a1}}}, {"group.g1"}, true, a1, {{"group.g1", {a1}}}},
      {"an open container loses its pins", {{"group.g1", {a1}}}, {}, true, a1, {}},
      {"a closed tab goes, a moved space's stays", {{"group.g1", {gone, moved}}}, {"group.g1"}, true, std::nullopt,
       {{"group.g1", {moved}}}},
      {"nothing loaded: kept as stored", {{"group.g1", {gone}}}, {"group.g1"}, false, a1, {{"group.g1", {gone}}}},
      {"a branch holds its own tabs only", {}, {"branch.api"}, true, f1, {}},
      {"a space holds its worktrees'", {}, {"space.api"}, true, f1, {{"space.api", {f1}}}},
      {"the section holds every space", {}, {"section.spaces", "section.workspace.ws"}, true, w1,
       {{"section.spaces", {w1}}, {"section.workspace.ws", {w1}}}},
      {"an unknown key keeps its pins", {{"odd", {a1}}}, {"odd"}, true, w1, {{"odd", {a1}}}},
  };
  for (const auto& c : cases) {
    const auto got = views::sidebar::Sidebar::refresh_tab_pins(
        c.stored, c.collapsed, c.loaded ? std::span(entries) : std::span<const views::sidebar::PinScopeEntry>(), c.selected);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(SidebarTabPins, ReferencesStayWhileTheirListedSpaceHoldsTheTab) {
  // "api" is listed twice: the first found, depth first, decides (the one under "web" is reached
  // only after the top-level "api" and its children).
  const std::vector<records::SpaceSummary> listed{space("api", {"a1"}, {space("fix", {"f1"})}),
                                                  space("web", {"w1"}, {space("api", {"a2"})})};
  // a2 exists only in the nested second "api", f9 in no listed tab, and away in no listed space.
  const records::Pin a1{"api", "a1"}, a2{"api", "a2"}, f1{"fix", "f1"}, f9{"fix", "f9"}, w1{"web", "w1"},
      away{"other", "x"};
  struct Case {
    std::string name;
    std::vector<records::Pin> refs;
    std::vector<records::SpaceSummary> listed;
    std::vector<records::Pin> expected;
  };
  // For a2 the first "api" holds just a1, so the reference goes although the later "api" has that
  // tab. With an empty listing the same a2 stays, since no space is found to contradict it. Kept
  // references stay in their input order.
  const Case cases[] = {
      {"a listed space with the tab", {a1, w1}, listed, {a1, w1}},
      {"a worktree's tab, found under its space", {f1}, listed, {f1}},
      {"a listed space without the tab", {f9, a1}, listed, {a1}},
      {"the first space of an id decides", {a2}, listed, {}},
      {"a space not listed", {away}, listed, {away}},
      {"nothing listed keeps every one", {a2, f9, away}, {}, {a2, f9, away}},
      {"no references", {}, listed, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(views::sidebar::Sidebar::keep_live_tab_refs(c.refs, c.listed), c.expected) << c.name;
}

}  // namespace
