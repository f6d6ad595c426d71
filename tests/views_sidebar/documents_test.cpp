// The sidebar's documents view: the agents of the brain spaces and the texts, link targets and
// drop rules of the tree as tables; then in a window over the fake host, the view opened from its
// row and left again, its create button and menus, the tree's folders, selection, drag and drop,
// and creating, renaming and deleting documents, each reaching the host's store.
#include <gtest/gtest.h>

#include <filesystem>

#include "views_sidebar/sidebar_listener.hpp"
#include "json/json.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/sidebar/detail/documents_rules.hpp"
#include "views/sidebar/detail/section_drag.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using namespace std::chrono_literals;
namespace docs = views::sidebar::documents;
using views::sidebar::Sidebar;

// The name is built from the id, so a test can foretell the label a view derives: space("api",
// ...) is called "name-api", the text the link targets are compared with. Fields not set here keep
// the record's defaults.
records::SpaceSummary space(std::string id, records::SpaceKind kind, std::vector<records::SpaceSummary> children = {}) {
  records::SpaceSummary s;
  s.id = id;
  s.name = "name-" + id;
  s.kind = kind;
  s.children = std::move(children);
  return s;
}

// Without a tab number the conversation keeps an empty tab and the pane argument is ignored. With
// one, the tab is named by its number: conversation("early", "b1", 1, 2) stands on tab 1, pane 2,
// while leaving the last argument out means pane 1.
records::ConversationSummary conversation(std::string id, std::string space_id, std::optional<std::uint32_t> tab,
                                          std::uint32_t pane = 1) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space_id);
  if (tab) c.tab = records::ConversationTab{"t", *tab, "", records::LabelSource::Number, pane};
  return c;
}

// Flattens the collected agents to one string each, in the order of the entries, so that order and
// membership are checked in a single comparison. Terminal agents have no conversation id; they
// show as their pane id behind "pane:", which keeps them apart from conversations.
std::vector<std::string> entry_ids(const docs::BrainAgents& agents) {
  std::vector<std::string> out;
  for (const auto& e : agents.entries)
    out.push_back(std::visit(
        [](const auto& r) {
          // The choice is made at compile time for each alternative of the variant, so the branch
          // reading pane_id is never built for a conversation. Both branches must yield
          // std::string, since std::visit wants one result type for all alternatives.
          if constexpr (std::is_same_v<std::decay_t<decltype(r)>, records::ShellAgent>) return "pane:" + r.pane_id;
          else return r.id;
        },
        e.agent));
  return out;
}

TEST(SidebarDocuments, BrainAgentsInViewOrderedByTabAndCounted) {
  records::SpaceListing current;
  // The folder stands before the brain spaces, so taking the first ungrouped space would be wrong:
  // the kind has to be looked at. b2 is a second brain space, and bg below is one inside a group.
  current.ungrouped = {space("f", records::SpaceKind::Folder), space("b1", records::SpaceKind::Brain),
                       space("b2", records::SpaceKind::Brain)};
  current.groups.push_back({"g", "G", std::nullopt, {space("bg", records::SpaceKind::Brain)}});

  auto untabbed_a = conversation("u1", "b1", std::nullopt);
  auto untabbed_b = conversation("u2", "b1", std::nullopt);
  auto late = conversation("late", "b1", 3);
  // Same tab and pane as the terminal agent below, tab 1 and pane 2, so these two tie on position
  // and only the rule for conversation against terminal agent decides between them.
  auto early = conversation("early", "b1", 1, 2);
  early.activity = records::AgentActivity::Working;
  auto finished = conversation("finished", "b1", 2);
  // The single step is done, which makes this conversation count as done. The two copies that
  // follow differ from it in one field each, seen and waiting, and either one is enough to turn
  // done into idle.
  finished.steps = {{"a", true, false}};
  auto seen = finished;
  seen.id = "seen", seen.seen = true;
  auto queued = finished;
  queued.id = "queued", queued.waiting = records::AgentWaiting{records::WaitingKind::Queued, "", std::nullopt, 0};
  auto other_space = conversation("b2-conv", "b2", 1);
  auto grouped = conversation("grouped", "bg", 1);
  auto elsewhere = conversation("b3-conv", "b3", 1);
  records::ShellAgent shell;
  shell.space_id = "b1", shell.pane_id = "p", shell.tab_number = 1, shell.pane = 2;
  shell.activity = records::AgentActivity::Blocked;
  // The input is not in the expected order: "late" on tab 3 comes before "early" on tab 1, and the
  // untabbed u1 leads the list. The three conversations on tab 2, pane 1 are equal in position and
  // must come out as they went in.
  const std::vector conversations{untabbed_a, late, early, finished, seen, queued, untabbed_b, other_space, grouped, elsewhere};

  docs::BrainScope scope;
  scope.current_listing = &current;
  // Of the ten conversations seven lie in b1, and the terminal agent makes eight entries. The
  // counts must add up to that: 1 working, 1 blocked, 1 done and 5 idle, the last being seen,
  // queued, late, u1 and u2.
  const auto single = docs::collect_brain_agents(scope, conversations, std::vector{shell});
  // Only the first ungrouped brain space; a conversation before a terminal agent on its pane;
  // untabbed ones last, in the host's order.
  EXPECT_EQ(entry_ids(single), (std::vector<std::string>{"early", "pane:p", "finished", "seen", "queued", "late", "u1", "u2"}));
  EXPECT_EQ(single.working, 1u);
  EXPECT_EQ(single.blocked, 1u);
  EXPECT_EQ(single.done, 1u) << "all steps done and not seen";
  EXPECT_EQ(single.idle, 5u) << "seen, queued, no steps";
  EXPECT_FALSE(single.entries[0].workspace_name);

  // All workspaces: every listing's ungrouped brain spaces, named by their workspace.
  std::vector<views::sidebar::WorkspaceListing> listings{{"w1", current}, {"w2", current}};
  // The second listing is a copy of the first with its ungrouped spaces replaced, so b3 belongs to
  // w2 alone. Its group still holds bg, and the conversation in bg must stay out of the result for
  // both workspaces.
  listings[1].second.ungrouped = {space("b3", records::SpaceKind::Brain)};
  std::vector<records::WorkspaceSummary> workspaces(1);
  workspaces[0].id = "w1", workspaces[0].name = "Main";
  // The flag turns on every workspace, and the listings then take the place of the current
  // listing, which is null here. Only w1 has a summary, so w2 supplies agents but no name.
  scope = {true, workspaces, listings, nullptr};
  const auto all = docs::collect_brain_agents(scope, conversations, {});
  // Order runs across workspaces by tab and pane, not workspace by workspace: b2-conv and b3-conv
  // share tab 1, pane 1 and keep their input order, then comes "early" on pane 2 of tab 1. No
  // terminal agents are passed, so no "pane:" entry appears.
  EXPECT_EQ(entry_ids(all), (std::vector<std::string>{"b2-conv", "b3-conv", "early", "finished", "seen", "queued", "late",
                                                      "u1", "u2"}));
  EXPECT_EQ(all.entries[0].workspace_name, std::optional<std::string>("Main"));
  EXPECT_FALSE(all.entries[1].workspace_name) << "w2 is not among the workspaces";

  // Neither the flag nor a current listing is set, so there is no brain space to collect from. The
  // result must equal a default BrainAgents, with no entries and all counts at their defaults,
  // although agents are passed in.
  scope = {false, {}, {}, nullptr};
  EXPECT_EQ(docs::collect_brain_agents(scope, conversations, std::vector{shell}), docs::BrainAgents{});
}

// Each entry belongs to w1. The title is "T" unless given, which is why the delete questions for
// untitled arguments read "T" below, and the position keeps its default until a test sets it.
records::DocumentEntry doc(std::string id, std::optional<std::string> parent, bool folder, std::string title = "T") {
  records::DocumentEntry d;
  d.id = std::move(id);
  d.workspace_id = "w1";
  d.parent_id = std::move(parent);
  d.kind = folder ? records::DocumentKind::Folder : records::DocumentKind::Document;
  d.title = std::move(title);
  return d;
}

TEST(SidebarDocuments, DeleteQuestionAndLinkTexts) {
  // Below "big" lie b1, b2, sub, s1, s2 and s3. That makes 6: a nested folder counts as an item
  // itself and its contents count too, while the folder being asked about does not. "one" holds a
  // single item and "empty" none.
  const std::vector<records::DocumentEntry> list{
      doc("empty", std::nullopt, true, "Plans"), doc("one", std::nullopt, true), doc("a", "one", false),
      doc("big", std::nullopt, true), doc("b1", "big", false), doc("b2", "big", false), doc("sub", "big", true),
      doc("s1", "sub", false), doc("s2", "sub", false), doc("s3", "sub", false)};
  struct Case {
    records::DocumentEntry entry;
    std::string title, detail;
  };
  const Case cases[] = {
      {doc("d", std::nullopt, false, "Notes"), "Delete \u201cNotes\u201d?", "This cannot be undone."},
      {doc("d", std::nullopt, false, ""), "Delete \u201c\u201d?", "This cannot be undone."},
      {list[0], "Delete the folder \u201cPlans\u201d?", "This cannot be undone."},
      {list[1], "Delete the folder \u201cT\u201d?", "The 1 item inside it goes too. This cannot be undone."},
      {list[3], "Delete the folder \u201cT\u201d?", "The 6 items inside it go too. This cannot be undone."},
  };
  for (const auto& c : cases) {
    // The first two cases use the id "d", which the list does not hold, so their count is 0. The
    // wording follows the entry's own kind and count: a document and an empty folder get only the
    // warning, and 1 and 6 items differ in "item ... goes" and "items ... go".
    const auto asked = docs::describe_document_delete(c.entry, docs::count_items_inside(list, c.entry.id));
    EXPECT_EQ(asked.title, c.title);
    EXPECT_EQ(asked.detail, c.detail) << c.entry.id;
    EXPECT_EQ(asked.confirm_label, "Delete");
  }
  EXPECT_EQ(docs::describe_link_count(1), "Linked to 1 group/space");
  EXPECT_EQ(docs::describe_link_count(3), "Linked to 3 groups/spaces");
  // Only an empty title is replaced for display. The delete question above does not go through
  // this and shows an empty title as empty quotation marks.
  EXPECT_EQ(docs::display_title(""), "Untitled");
}

// What a deletion takes along: the document and what lies below it, in the tree's order.
TEST(SidebarDocuments, ADeletionTakesTheSubtreeInTreeOrder) {
  // The entry is taken by value, so the position is set on a copy, which is then returned for use
  // inside the list's initializer.
  auto placed = [](records::DocumentEntry d, double position) {
    d.position = position;
    return d;
  };
  // The entries are shuffled on purpose of the check: a child precedes its parent, and s2 precedes
  // s1. An answer in tree order therefore has to come from the positions and parents, not from the
  // order of this list.
  const std::vector<records::DocumentEntry> list{
      placed(doc("s2", "sub", false), 2), placed(doc("top", std::nullopt, true), 0), placed(doc("sub", "top", true), 1),
      placed(doc("s1", "sub", false), 1), placed(doc("a", "top", false), 0), placed(doc("stray", "gone", false), 0),
      placed(doc("other", std::nullopt, false), 1)};
  // The index names an entry of the unsorted list above: 1 is "top", 2 is "sub", 3 is "s1" and 6
  // is "other". The entries are first put in tree order, and the subtree's ids are then gathered
  // from that sequence.
  auto gone = [&](std::size_t i) {
    return records::DocumentEntry::collect_subtree_ids(records::DocumentEntry::order_as_tree(list), list[i].id, list);
  };
  // Depth first, siblings by position: under "top" comes "a" at 0, then "sub" at 1, and below that
  // s1 at 1 before s2 at 2. The root of the deletion is always part of its own answer.
  EXPECT_EQ(gone(1), (std::vector<std::string>{"top", "a", "sub", "s1", "s2"}));
  EXPECT_EQ(gone(2), (std::vector<std::string>{"sub", "s1", "s2"}));
  EXPECT_EQ(gone(3), (std::vector<std::string>{"s1"})) << "a leaf takes only itself";
  // "stray" names a parent that is not listed: it stands at the top, below nothing removed.
  EXPECT_EQ(gone(6), (std::vector<std::string>{"other"}));
}

TEST(SidebarDocuments, LinkTargetsLeaveBrainSpacesOutAndLinksToggle) {
  records::SpaceListing listing;
  listing.groups.push_back({"g1", "Product", std::nullopt,
                            {space("api", records::SpaceKind::Folder, {space("fix", records::SpaceKind::Worktree)})}});
  listing.ungrouped = {space("notes", records::SpaceKind::Brain, {space("under-brain", records::SpaceKind::Folder)}),
                       space("web", records::SpaceKind::Folder)};
  const auto targets = docs::link_targets_of_listing(&listing);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(targets.groups, (Pairs{{"g1", "Product"}}));
  // Spaces in groups come first, a child right after its parent, then the ungrouped ones. "notes"
  // is a brain space and is left out together with the folder below it, so "name-under-brain" must
  // not turn up even though that space is a plain folder.
  EXPECT_EQ(targets.spaces, (Pairs{{"api", "name-api"}, {"fix", "name-fix"}, {"web", "name-web"}}));
  EXPECT_EQ(docs::link_targets_of_listing(nullptr), docs::LinkTargets{});

  // Both links carry the id "g1" and differ in kind alone, so a comparison by id only would take
  // one for the other and remove the wrong link.
  const records::DocumentLink group{records::DocumentLinkKind::Group, "g1"};
  const records::DocumentLink space_link{records::DocumentLinkKind::Space, "g1"};
  const std::vector<records::DocumentLink> first{space_link};
  // A link not in the list is added at its end, one that is there is removed, and the rest keep
  // their order. Toggling the same link twice therefore gives back the first list.
  const auto once = docs::toggle_link(first, group);
  EXPECT_EQ(once, (std::vector<records::DocumentLink>{space_link, group}));
  EXPECT_EQ(docs::toggle_link(once, group), first) << "same id, other kind: another link";
}

TEST(SidebarDocuments, WhereADraggedDocumentLandsOnARow) {
  const docs::DraggedDocument moved{"m", "w1"};
  const docs::DraggedDocument self{"row", "w1"};
  const docs::DraggedDocument foreign{"m", "w2"};
  struct Case {
    const docs::DraggedDocument* dragged;
    bool folder, inside;
    float y;  // the row spans 100 to 128
    std::optional<docs::DocumentDropPosition> drop;
  };
  // The row's middle is 100 + 28 / 2 = 114, and 114 itself belongs to the lower half: 113.9 gives
  // Before, 114 gives After on a document and Inside on a folder. The last four cases change one
  // condition each and give no drop: pointer outside the row, the row's own document, a document
  // of another workspace, and nothing dragged.
  const Case cases[] = {
      {&moved, false, true, 105, docs::DocumentDropPosition::Before},
      {&moved, false, true, 114, docs::DocumentDropPosition::After},
      {&moved, true, true, 113.9f, docs::DocumentDropPosition::Before},
      {&moved, true, true, 114, docs::DocumentDropPosition::Inside},
      {&moved, true, false, 114, std::nullopt},
      {&self, true, true, 120, std::nullopt},
      {&foreign, true, true, 120, std::nullopt},
      {nullptr, true, true, 120, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(docs::drop_position_on_row(c.dragged, "row", "w1", c.folder, c.inside, c.y, 100, 28), c.drop) << c.y;
}

TEST(SidebarDocuments, ChangeReadsReplaceOnlyLoadedWorkspaces) {
  std::vector<views::sidebar::WorkspaceDocuments> copy{{"w1", {doc("a", std::nullopt, false)}}};
  const std::vector<records::DocumentEntry> fresh{doc("b", std::nullopt, false)};
  // The return value tells whether the copy was changed. w2 has no entry in it, so the read is
  // dropped and false comes back.
  EXPECT_FALSE(docs::apply_change_read(copy, {std::nullopt, "w2", fresh}));
  EXPECT_EQ(copy.size(), 1u) << "no entry is added for a workspace not loaded";
  // The failure travels as std::unexpected in the place of the list, so it cannot be mistaken for
  // a workspace that has no documents. The next check shows that "a" is still there.
  EXPECT_FALSE(docs::apply_change_read(copy, {std::nullopt, "w1", std::unexpected(core::AppError("down"))}));
  EXPECT_EQ(copy[0].second[0].id, "a") << "a failed read keeps the list";
  EXPECT_TRUE(docs::apply_change_read(copy, {std::nullopt, "w1", fresh}));
  EXPECT_EQ(copy[0].second, fresh);
}

// Where a drag held over a section's row lands, by what is dragged, where the row's key and the
// dragged section stand in the order of sections, and where the pointer is.
TEST(SidebarSections, WhereADragOverASectionsRowLands) {
  using views::sidebar::DropPosition;
  namespace drag = views::sidebar::drag;
  // "conversations" is left out of the order on purpose of two cases below, which need a key that
  // is not in it, once as the dragged section and once as the row under the pointer.
  const std::vector<std::string> order = {"spaces", "documents"};
  const auto item = [](auto kind) { return views::sidebar::SidebarDrag{kind, nullptr}; };
  struct Case {
    const char* what;
    views::sidebar::SidebarDrag drag;
    const char* key;
    bool inside;
    bool upper;
    std::optional<DropPosition> expected;
  };
  // The half matters only for sections. A group is taken by the "spaces" row alone and lands
  // Before in either half; a document or folder is taken by the "documents" row alone and lands
  // Into in either half. The remaining kinds find no place on a section's row.
  const Case cases[] = {
      {"a section, lower half", item(drag::Section{"spaces"}), "documents", true, false, DropPosition::After},
      {"a section, upper half", item(drag::Section{"spaces"}), "documents", true, true, DropPosition::Before},
      {"a section outside the row", item(drag::Section{"spaces"}), "documents", false, false, std::nullopt},
      {"a section over itself", item(drag::Section{"documents"}), "documents", true, true, std::nullopt},
      {"a section not in the order", item(drag::Section{"conversations"}), "documents", true, true, std::nullopt},
      {"over a section not in the order", item(drag::Section{"spaces"}), "conversations", true, true, std::nullopt},
      {"a group, upper half", item(drag::Group{"g1"}), "spaces", true, true, DropPosition::Before},
      {"a group, lower half", item(drag::Group{"g1"}), "spaces", true, false, DropPosition::Before},
      {"a group elsewhere", item(drag::Group{"g1"}), "documents", true, true, std::nullopt},
      {"a document", item(drag::Document{"d1", "w1", records::DocumentKind::Document}), "documents", true, false, DropPosition::Into},
      {"a folder", item(drag::Document{"f1", "w1", records::DocumentKind::Folder}), "documents", true, true, DropPosition::Into},
      {"a document elsewhere", item(drag::Document{"d1", "w1", records::DocumentKind::Document}), "spaces", true, true, std::nullopt},
      {"a space", item(drag::Space{"s1"}), "spaces", true, true, std::nullopt},
      {"a worktree", item(drag::Worktree{"s1"}), "spaces", true, true, std::nullopt},
      {"a workspace", item(drag::Workspace{"w1"}), "spaces", true, true, std::nullopt},
      {"a tab", item(drag::Tab{"s1", "t1"}), "documents", true, false, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::sidebar::section_drop_position(order, c.key, c.drag, c.inside, c.upper), c.expected) << c.what;
}

TEST(SidebarSections, ADroppedSectionTakesItsPlaceInTheOrder) {
  using views::sidebar::DropPosition;
  using Order = std::vector<std::string>;
  struct Case {
    Order order;
    const char* dragged;
    const char* target;
    DropPosition position;
    Order expected;
  };
  // The dragged key leaves the order first and is then put back beside its target. With a, b, c
  // and "a" dropped before "c", the rest is b, c and the result b, a, c. A target that is not in
  // the order sends the key to the end: b, c, a.
  const Case cases[] = {
      {{"spaces", "documents"}, "spaces", "documents", DropPosition::After, {"documents", "spaces"}},
      {{"spaces", "documents"}, "documents", "spaces", DropPosition::Before, {"documents", "spaces"}},
      {{"a", "b", "c"}, "a", "c", DropPosition::Before, {"b", "a", "c"}},
      {{"a", "b", "c"}, "c", "a", DropPosition::After, {"a", "c", "b"}},
      {{"a", "b", "c"}, "a", "gone", DropPosition::Before, {"b", "c", "a"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::sidebar::move_section(c.order, c.dragged, c.target, c.position), c.expected)
        << c.dragged << " onto " << c.target;
}

// ---- In a window ----

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 3}],
  "spaces": {"w1": {"order": [], "groups": [{"id": "g1", "name": "Product", "spaces": [
      {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
       "agents": {"working": 0, "idle": 0, "blocked": 0}}]}],
    "ungrouped": [
      {"id": "b1", "kind": "brain", "name": "notes", "path": "/notes", "tabCount": 1, "customIcon": false, "children": [],
       "agents": {"working": 1, "idle": 0, "blocked": 0}},
      {"id": "s2", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
       "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "b1",
                     "title": "Sort the meeting notes", "activity": "working", "terminalOpen": false, "lastActivityAt": 1,
                     "tab": {"id": "t1", "number": 1, "label": "1", "labelSource": "number", "pane": 1},
                     "steps": [{"text": "Read the notes", "done": true}]}],
  "documents": {"w1": [
    {"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Roadmap",
     "links": [{"kind": "space", "id": "s1"}], "position": 1, "createdAt": 1, "updatedAt": 1},
    {"id": "f1", "workspaceId": "w1", "parentId": null, "kind": "folder", "title": "Notes", "links": [],
     "position": 2, "createdAt": 2, "updatedAt": 2},
    {"id": "d2", "workspaceId": "w1", "parentId": "f1", "kind": "document", "title": "Meeting 12 Dec", "links": [],
     "position": 1, "createdAt": 3, "updatedAt": 3},
    {"id": "d3", "workspaceId": "w1", "parentId": "f1", "kind": "document", "title": "", "links": [],
     "position": 2, "createdAt": 4, "updatedAt": 4},
    {"id": "d4", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Architecture", "links": [],
     "position": 3, "createdAt": 5, "updatedAt": 5}]}
})";

using Listener = views_test::SidebarListener;

// Each test calls open() first, since the listener and the loaded lists come from there. After
// that a test can look at three places: the drawn window, the events the listener recorded, and
// the fake host's own store, which shows whether a change really arrived.
class SidebarDocumentsView : public views_test::SidebarTest {
 protected:
  void open(const char* seed, bool all_workspaces = false) {
    // The host is filled before the sidebar exists, so the sidebar's first reads already find
    // these records.
    ASSERT_TRUE(h.host.seed(seed));
    open_sidebar_made({264, 720}, [&](ui::Context<Sidebar>& cx) {
      Sidebar s(views::host_api(h.app()), std::string("w1"), all_workspaces, cx);
      s.set_prefs_path(prefs_file());
      s.set_sections_path(folder / "sections.json");
      return s;
    });
    // The listener takes the view in its constructor, so it can only be made after the sidebar. It
    // must exist before a test clicks anything, or the events of that click would not be in its
    // record.
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      // Over every workspace the lists are each workspace's; the vault shows they came.
      if (all_workspaces) return !sidebar().vault_entries.empty();
      // All three lists must have arrived with something in them. A seed for a single workspace
      // therefore needs a space listing, at least one document and at least one conversation, or
      // this wait runs out and the test fails here; a test of empty lists has to empty them
      // afterwards.
      return sidebar().has_space_listing() && !sidebar().documents().empty() && !sidebar().conversations().empty();
    }));
    settle();
  }

  // Gives the ids of the documents opened, oldest first and with repeats. OpenPage events for
  // other places, such as home, the graph or a vault path, are skipped.
  std::vector<std::string> opened_pages() {
    std::vector<std::string> out;
    for (const auto& e : listener.read(h.app()).events)
      if (const auto* o = std::get_if<views::sidebar::event::OpenPage>(&e.event))
        if (const auto* d = std::get_if<views::page_location::Document>(&o->location)) out.push_back(d->id);
    return out;
  }
  // The host's documents of w1 as "id:parent:title" in store order.
  std::vector<std::string> stored() {
    // Missing or unreadable records, or no list for w1, give an empty result, so a comparison in a
    // test fails with a readable difference.
    std::vector<std::string> out;
    auto text = h.host.records_text("documents");
    if (!text) return out;
    auto all = json::parse(*text);
    const json::Value* list = all ? all->find("w1") : nullptr;
    if (!list || !list->is_array()) return out;
    for (const auto& d : list->as_array()) {
      // An absent parentId and a null one both leave the middle part empty. In the seed d1 reads
      // "d1::Roadmap" and d2 reads "d2:f1:Meeting 12 Dec".
      const json::Value* parent = d.find("parentId");
      out.push_back(d.find("id")->as_string() + ":" + (parent && parent->is_string() ? parent->as_string() : "") + ":" +
                    d.find("title")->as_string());
    }
    return out;
  }
  // The whole entry must match, so one call checks id, parent and title together. It reads the
  // host afresh each time, which lets it serve as the condition of a wait.
  bool stored_has(const std::string& entry) {
    const auto all = stored();
    return std::ranges::find(all, entry) != all.end();
  }

  ui::View<Listener> listener;
};

TEST_F(SidebarDocumentsView, OpensFromItsRowShowsTheBrainAndTheTreeAndGoesBack) {
  open(kSeed);
  ASSERT_TRUE(w().find("brain-view"));
  EXPECT_TRUE(w().find("home"));
  save_both("documents-nav");
  click("brain-view");
  EXPECT_TRUE(sidebar().documents_view_open());
  EXPECT_FALSE(w().find("home")) << "the navigation list gives way";
  EXPECT_FALSE(w().find_text("api")) << "and so do the spaces";
  for (const char* id : {"brain-back", "brain-create", "graph", "section-row-conversations", "section-row-documents"})
    EXPECT_TRUE(w().find(id)) << id;
  // c1 runs in b1, the first ungrouped brain space of the seed, which is why it is listed here.
  EXPECT_TRUE(w().find("conversation.c1"));
  // The folder is closed: its documents stay out of sight; the link badge counts the links.
  EXPECT_TRUE(w().find("doc-d1") && w().find("doc-f1") && w().find("doc-d4"));
  EXPECT_FALSE(w().find("doc-d2"));
  // The order on screen is compared by the rows' top edges: positions 1, 2 and 3 put d1, f1 and d4
  // below one another.
  EXPECT_LT(w().bounds("doc-d1")->top(), w().bounds("doc-f1")->top());
  EXPECT_LT(w().bounds("doc-f1")->top(), w().bounds("doc-d4")->top());

  // The create button shows only while the pointer is over the back row.
  EXPECT_EQ(w().find("brain-create")->style->rare.or_default().opacity, 0.0f);
  // The bounds are copied once, so both frames below cover the same rectangle and differ only in
  // what is painted there.
  const auto button = *w().bounds("brain-create");
  auto frame = [&] {
    std::vector<ui::Rgba> out;
    const auto px = w().pixels();
    for (int y = int(button.top()); y < int(button.bottom()); ++y)
      for (int x = int(button.left()); x < int(button.right()); ++x) out.push_back(px.at(x, y));
    return out;
  };
  // Must be taken before the pointer moves onto the back row, as it is the picture the later frame
  // is compared with.
  const auto hidden = frame();
  w().mouse_move(w().bounds("brain-back")->center());
  settle();
  EXPECT_NE(frame(), hidden) << "the plus shows over the back row";
  w().mouse_move(button.center());
  // The tooltip need not be there at the first draw after the move, so the window is drawn again
  // on every pass until its text turns up.
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Create in Documents").has_value();
  }));
  save_both("documents-view");

  // The graph row opens the graph; the back row brings the list back on the same tab.
  click("graph");
  // Guards the call to back() below. Only the last event is then looked at, so earlier ones do not
  // matter.
  ASSERT_FALSE(listener.read(h.app()).events.empty());
  const auto* graph = std::get_if<views::sidebar::event::OpenPage>(&listener.read(h.app()).events.back().event);
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->location, views::PageLocation(views::page_location::Graph{}));
  click_text("Documents");
  EXPECT_FALSE(sidebar().documents_view_open());
  EXPECT_TRUE(w().find("home"));
  EXPECT_EQ(sidebar().tab(), 0);
}

TEST_F(SidebarDocumentsView, AConversationIsLabelledAsItsTabNamesIt) {
  // c1 runs in the second pane of a tab named by its number: the row says so, as every other
  // list of conversations does, rather than giving the agent's own title.
  open(kSeed);
  click("brain-view");
  const auto row = w().bounds("conversation.c1");
  ASSERT_TRUE(row);
  // The seed's pane number is 1 and the label says 2: panes count from 0 in the record and from 1
  // on screen. The 1 before the separator is the tab's number as it stands.
  const auto label = w().find_text("Tab 1 \u203a 2");
  ASSERT_TRUE(label);
  // Finding the text somewhere in the window is not enough; its middle must lie within the row of
  // c1.
  EXPECT_TRUE(row->contains(label->bounds.center()));
  EXPECT_FALSE(w().find_text("Sort the meeting notes"));
}

TEST_F(SidebarDocumentsView, TheVaultsTopEntriesOpenTheDocumentPage) {
  std::string seed(kSeed);
  // The last closing brace in the seed ends the root object, so inserting in front of it adds
  // "vault" as one more key beside "documents". This needs the seed to end with that brace and the
  // inserted text to begin with a comma.
  seed.insert(seed.rfind('}'), R"(, "vault": {"w1": [
    {"kind": "folder", "path": "guides", "name": "guides", "children": [
      {"kind": "file", "path": "guides/setup.md", "name": "setup.md"}]},
    {"kind": "file", "path": "README.md", "name": "README.md"},
    {"kind": "file", "path": "notes.MD", "name": "notes.MD"}]})");
  open(seed.c_str());
  click("brain-view");
  // open() has waited for the spaces, documents and conversations only, so the vault's rows need a
  // wait of their own.
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("vault-@w1/guides").has_value();
  }));
  // Below the documents, in the host's order, a note without its ".md"; the vault takes no new
  // files from here, so its header has no plus.
  EXPECT_LT(w().bounds("section-row-documents")->top(), w().bounds("section-row-vault")->top());
  EXPECT_LT(w().bounds("vault-@w1/guides")->top(), w().bounds("vault-@w1/README.md")->top());
  EXPECT_LT(w().bounds("vault-@w1/README.md")->top(), w().bounds("vault-@w1/notes.MD")->top());
  EXPECT_FALSE(w().find("vault-@w1/guides/setup.md")) << "folders open in the page";
  EXPECT_TRUE(w().find_text("README"));
  EXPECT_FALSE(w().find_text("README.md"));
  // The ending is matched by case: "README.md" loses its ".md" and shows as "README", while
  // "notes.MD" is shown whole.
  EXPECT_TRUE(w().find_text("notes.MD"));
  EXPECT_FALSE(w().find("create-in-vault"));
  save_both("documents-vault");

  // Gives the vault path of the last event, or nothing if there is no event, it is not an OpenPage
  // or it leads elsewhere. Vault pages are the location Doc with a path; the documents of the tree
  // use the separate location Document with an id.
  auto last_doc = [&]() -> std::optional<std::string> {
    const auto& events = listener.read(h.app()).events;
    if (events.empty()) return std::nullopt;
    const auto* o = std::get_if<views::sidebar::event::OpenPage>(&events.back().event);
    const auto* d = o ? std::get_if<views::page_location::Doc>(&o->location) : nullptr;
    return d ? std::optional(d->path) : std::nullopt;
  };
  click("vault-@w1/guides");
  // The path opened is "@", the workspace's id, a slash and the entry's path in the vault, the
  // same text the row's id carries after "vault-".
  EXPECT_EQ(last_doc(), "@w1/guides");
  click("vault-@w1/README.md");
  EXPECT_EQ(last_doc(), "@w1/README.md");

  // Folded, the rows go; the fold is kept like the other sections'.
  click("section.vault");
  EXPECT_FALSE(w().find("vault-@w1/guides"));
  EXPECT_TRUE(w().find("section-row-vault"));
}

// Over every workspace the vault lists one folder per workspace, named after it, which opens the
// page at that workspace's top.
TEST_F(SidebarDocumentsView, OverEveryWorkspaceTheVaultListsEachWorkspace) {
  std::string seed(kSeed);
  // The text looked for must match the seed's workspaces line letter for letter. If it is not
  // found, find() returns npos and replace() throws, so a change to that line of the seed has to
  // be made here as well.
  seed.replace(seed.find(R"("workspaces": [{"id": "w1", "name": "Main", "spaceCount": 3}])"),
               std::string_view(R"("workspaces": [{"id": "w1", "name": "Main", "spaceCount": 3}])").size(),
               R"("workspaces": [{"id": "w1", "name": "Main", "spaceCount": 3}, {"id": "w2", "name": "Home", "spaceCount": 0}])");
  // w2 has an empty vault and still gets its row, as the rows here stand for workspaces and not
  // for files.
  seed.insert(seed.rfind('}'), R"(, "vault": {"w1": [{"kind": "file", "path": "README.md", "name": "README.md"}], "w2": []})");
  open(seed.c_str(), true);
  click("brain-view");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("vault-@w1").has_value() && w().find("vault-@w2").has_value();
  }));
  EXPECT_LT(w().bounds("vault-@w1")->top(), w().bounds("vault-@w2")->top());
  EXPECT_TRUE(w().find_text("Home"));
  click("vault-@w2");
  const auto& events = listener.read(h.app()).events;
  ASSERT_FALSE(events.empty());
  const auto* o = std::get_if<views::sidebar::event::OpenPage>(&events.back().event);
  ASSERT_TRUE(o);
  // A workspace's top is its id behind "@" with no slash and no path after it.
  EXPECT_EQ(o->location, views::PageLocation(views::page_location::Doc{"@w2"}));
}

// Each workspace's document folders as rows: "Documents" first with what lies at the top, then
// each folder's tree depth-first; a saved order shows only the groups and folders it names; the
// flat lists put the groups' folders first and name the workspace from the sidebar's list.
TEST_F(SidebarDocumentsView, WorkspaceFolderRowsFollowTheFoldersAndTheSavedOrder) {
  using views::sidebar::DocumentFolder;
  using views::sidebar::FolderCounts;
  using views::sidebar::FolderRow;
  open(kSeed);
  // Changes the sidebar's own copy of the documents and not the host's, so the folder rows can be
  // checked at once without waiting for a read. f2 goes inside f1, d9 inside f2, and f3 below d1,
  // which is a document.
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>&) {
    auto& w1 = s.document_groups.at(0).second;
    auto drafts = doc("f2", "f1", true, "Drafts");
    drafts.position = 9;
    w1.push_back(drafts);
    w1.push_back(doc("d9", "f2", false));
    w1.push_back(doc("f3", "d1", true, "Under a document"));
  });
  const auto& s = sidebar();
  const auto entries = s.workspace_folder_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "w1");
  auto shown = s.build_workspace_folder_rows(entries, {{"w1", "Main"}});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].display_name, "Main");
  // The counts are documents, then folders, directly inside. At the top are d1 and d4 and the
  // folder f1, so 2 and 1; f1 holds d2, d3 and f2, again 2 and 1; f2 holds d9 alone. d9 is not
  // added to f1's count, and f3 is counted nowhere.
  EXPECT_EQ(shown[0].rows, (std::vector<FolderRow>{{"documents@w1", "Documents", 0, FolderCounts{2, 1}},
                                                   {"f1", "Notes", 0, FolderCounts{2, 1}},
                                                   {"f2", "Drafts", 1, FolderCounts{1, 0}}}))
      << "a folder below a document stands in no folder tree";
  EXPECT_EQ(s.build_workspace_folder_rows(entries, {})[0].display_name, "w1") << "an unnamed workspace shows its id";

  // A saved order: its keys pick groups and named folders; an unknown key adds nothing, and what
  // it leaves out is not shown.
  views::sidebar::WorkspaceFolderEntry entry;
  entry.id = "w7";
  entry.folders = {{"documents@w7", "", false, {}},
                   {"a", "A", true, {{"a1", "A1", true, {}}}},
                   {"b", "B", true, {}}};
  entry.groups = {{"g1", {{"x", "X", true, {{"x1", "X1", true, {}}}}}}, {"g2", {{"y", "Y", true, {}}}}};
  // "b" names a folder, "g1" a group, and "gone" nothing. The folder "a" and the group "g2" are
  // not mentioned and so must be missing from the rows.
  entry.order = std::vector<std::string>{"b", "gone", "g1"};
  // Writes the rows of one entry as "label:depth". The entry is wrapped in a list of one because
  // the rows are built for a list of workspaces, and the names are left empty since only the rows
  // are read.
  auto labels = [&](const views::sidebar::WorkspaceFolderEntry& e) {
    std::vector<std::string> out;
    const std::vector<views::sidebar::WorkspaceFolderPair> pairs{{e.id, e}};
    for (const auto& row : s.build_workspace_folder_rows(pairs, {})[0].rows)
      out.push_back(row.label + ":" + std::to_string(row.depth));
    return out;
  };
  // "Documents" comes first though the saved order does not name it, and its label is supplied
  // although the entry's own is empty. Then follow "b" and the tree of g1, with X1 one level
  // deeper than X.
  EXPECT_EQ(labels(entry), (std::vector<std::string>{"Documents:0", "B:0", "X:0", "X1:1"}));
  entry.order.reset();
  EXPECT_EQ(labels(entry), (std::vector<std::string>{"Documents:0", "X:0", "X1:1", "Y:0", "A:0", "A1:1", "B:0"}))
      << "without a saved order: the groups, then the named folders";

  const std::vector<views::sidebar::WorkspaceFolderPair> both{entries[0], {"w7", entry}};
  const auto lists = s.collect_workspace_folders(both, s.workspaces());
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].workspace_id, "w1");
  EXPECT_EQ(lists[0].workspace_name, "Main");
  EXPECT_EQ(lists[1].workspace_name, "") << "a workspace the list does not hold has no name";
  std::vector<std::string> keys;
  for (const auto& f : lists[1].folders) keys.push_back(f.key);
  // Here the folders of the groups precede "documents@w7", whereas the rows above begin with
  // "Documents". The saved order was reset before this, so all folders are listed, each child
  // straight after its parent.
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "x1", "y", "documents@w7", "a", "a1", "b"}));
}

TEST_F(SidebarDocumentsView, EmptyBrainAndEmptyTree) {
  // The seed still holds one document and one conversation, because open() waits until both lists
  // have something in them. The conversation lies in a space other than b1, so the brain space has
  // none to show.
  open(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
    "spaces": {"w1": {"order": [], "groups": [], "ungrouped": [
      {"id": "b1", "kind": "brain", "name": "notes", "path": "/notes", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
    "conversations": [{"id": "c9", "seat": "s", "agentSessionId": "x", "spaceId": "elsewhere", "title": "Elsewhere",
                       "activity": "idle", "terminalOpen": false, "lastActivityAt": 1, "steps": []}],
    "documents": {"w1": [{"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "x",
                          "links": [], "position": 1, "createdAt": 1, "updatedAt": 1}]}
  })");
  // The host's list is emptied before the sidebar's, so a later read cannot bring d1 back. The
  // sidebar keeps an entry for w1 with no documents in it, which is a loaded and empty workspace.
  h.host.set_records("documents", R"({"w1": []})");
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.document_groups = {{"w1", {}}};
    s.open_documents_view(cx);
  });
  EXPECT_TRUE(h.run_until_text_shown(w(), "No conversations yet."));
  EXPECT_TRUE(w().find_text("No documents yet."));
  EXPECT_TRUE(w().find("section-row-documents"));
  EXPECT_FALSE(w().find("section-row-vault")) << "an empty vault lists nothing";
  save_both("documents-empty");
  // The placeholder is only words: the section's own "plus" makes the first document.
  EXPECT_FALSE(w().find("documents-empty-create"));
}

TEST_F(SidebarDocumentsView, FoldersOpenAndTheOpenDocumentStaysInSight) {
  open(kSeed);
  click("brain-view");
  click("doc-f1");
  EXPECT_TRUE(sidebar().is_folder_open("f1"));
  ASSERT_TRUE(w().find("doc-d2"));
  EXPECT_TRUE(w().find_text("Untitled"));
  EXPECT_LT(w().bounds("doc-d2")->top(), w().bounds("doc-d3")->top());
  bool folds_saved = false;
  // The event may stand anywhere among those recorded, so all of them are looked through.
  for (const auto& e : listener.read(h.app()).events)
    folds_saved |= std::holds_alternative<views::sidebar::event::FoldsChanged>(e.event);
  EXPECT_TRUE(folds_saved);

  // A document opens its page and is the selected row; closed, its folder still shows it alone.
  click("doc-d2");
  EXPECT_EQ(opened_pages(), std::vector<std::string>{"d2"});
  // The order of the clicks matters: d2 has to be the selected document before the folder is
  // closed. Then d2 stays in sight below the closed folder while d3, its neighbour, is hidden.
  click("doc-f1");
  EXPECT_FALSE(sidebar().is_folder_open("f1"));
  EXPECT_TRUE(w().find("doc-d2"));
  EXPECT_FALSE(w().find("doc-d3"));
  save_both("documents-tree");
}

TEST_F(SidebarDocumentsView, CreateFromTheButtonAndTheFolderMenu) {
  open(kSeed);
  click("brain-view");
  // The button shows only while the pointer is over the back row, so the pointer goes there before
  // the click.
  w().mouse_move(w().bounds("brain-back")->center());
  click("brain-create");
  for (const char* label : {"New conversation", "New terminal", "New document", "New folder"})
    EXPECT_TRUE(w().find_text(label)) << label;
  click_text("New document");
  // The untitled document is made, selected and opened, and the tree reads the host again.
  ASSERT_TRUE(h.run_until([&] { return opened_pages().size() == 1; }));
  // The host chooses the id of a new document, so it is taken from the event that opened the page.
  // With that id, "::" at the end of the stored entry means no parent and no title.
  const std::string made = opened_pages()[0];
  EXPECT_TRUE(stored_has(made + "::"));
  // Besides the row, no document change may still be under way, so that the steps with the folder
  // below start from a settled tree.
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("doc-" + made).has_value() && sidebar().document_changes_in_flight == 0;
  }));

  // "New folder" inside a folder asks the name and opens the folder at once.
  click("doc-f1");  // open
  click("doc-f1");  // and closed again
  click("doc-f1", ui::MouseButton::Right);
  click_text("New folder");
  // The folder was closed again just above, so it can only be open now because of "New folder",
  // and this before any name has been given.
  EXPECT_TRUE(sidebar().is_folder_open("f1"));
  ASSERT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(w().find_text("Create"));
  w().type("Plans");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Plans").has_value();
  }));
  const auto all = stored();
  // The new folder's id is not known here, so only the parent and the title at the end of the
  // entry are compared.
  EXPECT_TRUE(std::ranges::any_of(all, [](const std::string& d) { return d.ends_with(":f1:Plans"); }));
}

TEST_F(SidebarDocumentsView, RenameAndDeleteFromTheRowMenuReachTheHost) {
  open(kSeed);
  click("brain-view");
  // Each row's menu is named after the row.
  EXPECT_TRUE(shows("context-menu-doc-d4"));
  EXPECT_TRUE(shows("context-menu-doc-d1"));
  click("doc-d4", ui::MouseButton::Right);
  for (const char* label : {"Open", "Link to", "Rename\u2026", "Delete\u2026"}) EXPECT_TRUE(w().find_text(label)) << label;
  click_text("Rename\u2026");
  ASSERT_TRUE(w().find_text("Rename document"));
  // Selects whatever the prompt's input holds, so the typed word replaces it. Without this the new
  // title could end up joined to the old one, and "d4::Design" would not be found in the store.
  ASSERT_TRUE(w().key("ctrl-a"));
  w().type("Design");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Design").has_value();
  }));
  EXPECT_TRUE(stored_has("d4::Design"));

  // A refused rename keeps the prompt open with the host's word and reads nothing again.
  h.host.route("PATCH", "/api/documents/{id}", [](const test_support::Request&) {
    return test_support::Response::error(409, "the title is taken");
  });
  click("doc-d4", ui::MouseButton::Right);
  click_text("Rename\u2026");
  // Forgets the requests made so far, among them those of the rename that succeeded, so the count
  // of reads below covers the refused one alone.
  h.host.clear_requests();
  w().type("x");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("prompt-error").has_value();
  }));
  // The tree is read again after a change that was saved; a refusal has changed nothing at the
  // host, so no read may follow.
  EXPECT_EQ(h.requests_to("GET /api/documents?"), 0u);
  click("prompt-cancel");

  // Deleting the folder asks with its count; once confirmed, the folder and all inside it leave
  // the tree at once and the page of a document inside it gives way to home, before the host
  // answers; the host's answer then leaves it so.
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    // d3 lies inside the folder about to be deleted, so the page shown loses its document without
    // being deleted by name.
    s.select_and_open_page(views::page_location::Document{"d3"}, false, cx);
  });
  // Only events from here on are kept, so the number of times home was opened, counted further
  // down, belongs to this deletion.
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  click("doc-f1", ui::MouseButton::Right);
  click_text("Delete\u2026");
  ASSERT_TRUE(w().find_text("Delete the folder \u201cNotes\u201d?"));
  EXPECT_TRUE(w().find_text("The 2 items inside it go too. This cannot be undone."));
  // The host receives the deletion but holds back its answer, which leaves time to look at the
  // tree between the request and the reply.
  ASSERT_EQ(h.host.set_faults("DELETE /api/documents/*=held"), "");
  h.host.clear_requests();
  // The confirmation has to be drawn before its button has bounds to click on.
  w().draw();
  w().click(w().bounds("confirm-ok")->center());  // no settling: the host holds its answer
  // The request's arrival is the sign to go on: the checks that follow then surely run while the
  // answer is outstanding. It is a single request for the folder, and its contents are not asked
  // for one by one.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/documents/f1") == 1; }));
  w().draw();
  EXPECT_FALSE(w().find("doc-f1")) << "the folder goes before the host has answered";
  EXPECT_FALSE(w().find("doc-d3")) << "and what was inside it";
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::Home{}));
  // The hold is lifted before the waiting answer is let go, so that the later deletion of d1 gets
  // its reply straight away.
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("doc-f1").has_value();
  }));
  // Deleting f1 at the host has taken d2 and d3 with it. d1 is untouched, and d4 bears the title
  // from the rename at the start of this test.
  EXPECT_EQ(stored(), (std::vector<std::string>{"d1::Roadmap", "d4::Design"}));
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::Home{}));
  std::size_t home_opened = 0;
  // Each comparison adds 0 or 1. The sum must be exactly 1: home is opened when the folder leaves
  // the tree, and the host's answer does not open it a second time.
  for (const auto& e : listener.read(h.app()).events)
    if (const auto* o = std::get_if<views::sidebar::event::OpenPage>(&e.event))
      home_opened += o->location == views::PageLocation(views::page_location::Home{});
  EXPECT_EQ(home_opened, 1u);

  // A refused delete tells why, and the document stays.
  h.host.route("DELETE", "/api/documents/{id}", [](const test_support::Request&) {
    return test_support::Response::error(403, "the document is locked");
  });
  click("doc-d1", ui::MouseButton::Right);
  click_text("Delete\u2026");
  ASSERT_TRUE(w().find_text("Delete \u201cRoadmap\u201d?"));
  click("confirm-ok");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Document change not saved: the document is locked").has_value();
  }));
  EXPECT_TRUE(w().find("doc-d1"));
  // A refused change must be counted off as well as a saved one, or waits for zero changes under
  // way would never end.
  EXPECT_EQ(sidebar().document_changes_in_flight, 0u);
}

TEST_F(SidebarDocumentsView, LinksToggleAndDraggedDocumentsMove) {
  open(kSeed);
  click("brain-view");
  // Linking the group, then unlinking it: two changes, each with the whole list.
  auto link_group = [&] {
    // Opens the row's menu, rests the pointer on "Link to" until the submenu has drawn its row for
    // the group, then picks it. The same steps link and unlink, since picking a target toggles it.
    click("doc-d1", ui::MouseButton::Right);
    w().mouse_move(w().find_text("Link to")->bounds.center());
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return w().find("menu-row-Product").has_value();
    }));
    click_text("Product");
    // Waits until the change has been dealt with, so the links read from the host afterwards
    // include it.
    h.run_until([&] { return sidebar().document_changes_in_flight == 0; });
  };
  link_group();
  // Reads the links of the first document in the host's list, which is d1 as long as the store's
  // order begins with it. The compact form allows an exact comparison, including the order of the
  // links.
  auto links = [&] {
    auto all = json::parse(*h.host.records_text("documents"));
    return json::write_compact(*all->find("w1")->as_array()[0].find("links"));
  };
  // The space link from the seed is still there and comes first: the change carries the full list
  // with the group added at its end, so nothing linked before is lost.
  EXPECT_EQ(links(), R"([{"kind":"space","id":"s1"},{"kind":"group","id":"g1"}])");
  link_group();
  EXPECT_EQ(links(), R"([{"kind":"space","id":"s1"}])");

  // Architecture dragged into the lower half of the closed folder: last inside it, folder open.
  const auto target = *w().bounds("doc-f1");
  // Three quarters down the row lies in its lower half, where a folder takes a document inside. In
  // a row 28 high that is 21 from the top, past the middle at 14; in the upper half the document
  // would land before the folder instead.
  w().drag(w().bounds("doc-d4")->center(), {target.center().x, target.top() + target.size.height * 0.75f});
  settle();
  EXPECT_TRUE(sidebar().is_folder_open("f1"));
  ASSERT_TRUE(h.run_until([&] { return stored_has("d4:f1:Architecture"); }));
  EXPECT_FALSE(sidebar().drop_hover()) << "no indicator stays after the drop";
  // Roadmap dragged onto its own row goes nowhere.
  const auto before = stored();
  // The pointer is let go 4 below where it was pressed, still over d1, and a row does not accept
  // its own document.
  w().drag(w().bounds("doc-d1")->center(), w().bounds("doc-d1")->center() + ui::Point{0, 4});
  settle();
  EXPECT_EQ(stored(), before);
}


// The documents view's two sections: dragged by its header row, a section held over the other
// one's lower half would go after it, and dropped there it does; a document dropped on the
// documents' header leaves its folder for the top of the tree; over a section's own row, or
// while the order lacks a key, nothing lights.
TEST_F(SidebarDocumentsView, SectionsAndDocumentsDroppedOnASectionsHeader) {
  open(kSeed);
  click("brain-view");
  // Presses on the middle of the row named, moves a little with the button down and then on to the
  // given point. The button is still down on return, so the drop mark can be read; each call needs
  // a mouse_up after it to end the drag.
  const auto hold = [&](const std::string& from, ui::Point at) {
    const auto b = w().bounds(from);
    EXPECT_TRUE(b) << from;
    w().mouse_move(b->center());
    w().mouse_down(b->center());
    w().mouse_move({b->center().x, b->center().y + 6}, ui::MouseButton::Left);
    w().mouse_move(at, ui::MouseButton::Left);
    settle();
  };
  // Not const, as the headers change places during the test: the bounds have to be read again
  // after each change before they are used for aiming.
  auto onto = *w().bounds("section-row-documents");
  const ui::Point lower{onto.center().x, onto.bottom() - 4};

  // "conversations" is not in the order yet: nothing lights, and a drop changes nothing.
  hold("section-row-conversations", lower);
  EXPECT_FALSE(sidebar().drop_hover());
  w().mouse_up(lower);
  settle();
  // The order holds neither of the two sections' keys, so there is no place to work out, and the
  // drop must not add them.
  EXPECT_EQ(sidebar().section_order(), std::vector<std::string>{"spaces"});

  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    // With both keys in the order, each header can be placed relative to the other, and the same
    // drag as before now finds a target.
    s.set_section_order({"conversations", "documents"}, cx);
  });
  settle();
  // 4 below the header's top edge is in its upper half, so the section would go before
  // "documents".
  hold("section-row-conversations", {onto.center().x, onto.top() + 4});
  ASSERT_TRUE(sidebar().drop_hover());
  EXPECT_EQ(*sidebar().drop_hover(), (views::sidebar::DropHover{"section:documents", views::sidebar::DropPosition::Before}));
  // Moved within the same half, nothing changes; over its own row, the mark goes.
  w().mouse_move({onto.center().x, onto.top() + 6}, ui::MouseButton::Left);
  settle();
  EXPECT_EQ(sidebar().drop_hover()->position, views::sidebar::DropPosition::Before);
  w().mouse_move(lower, ui::MouseButton::Left);
  settle();
  ASSERT_TRUE(sidebar().drop_hover());
  EXPECT_EQ(*sidebar().drop_hover(), (views::sidebar::DropHover{"section:documents", views::sidebar::DropPosition::After}));
  save_both("section-drop-after");
  w().mouse_up(lower);
  // Moving "conversations" after "documents" turns the order conversations, documents into
  // documents, conversations. The window is drawn while waiting, so the headers stand in their new
  // places when their bounds are read next.
  EXPECT_TRUE(h.run_until_drawn(w(), [&] {
    return sidebar().section_order() == std::vector<std::string>{"documents", "conversations"};
  }));
  EXPECT_EQ(sidebar().section_order(), (std::vector<std::string>{"documents", "conversations"}));
  EXPECT_FALSE(sidebar().drop_hover()) << "no mark stays after the drop";

  onto = *w().bounds("section-row-conversations");
  hold("section-row-conversations", onto.center());
  EXPECT_FALSE(sidebar().drop_hover()) << "a section over its own row";
  w().mouse_up(onto.center());
  settle();

  // A document out of its folder, dropped on the documents' header: at the top of the tree.
  click("doc-f1");
  ASSERT_TRUE(w().find("doc-d2"));
  onto = *w().bounds("section-row-documents");
  // The middle of the header will do, since a document dropped on it goes Into in either half.
  hold("doc-d2", onto.center());
  ASSERT_TRUE(sidebar().drop_hover());
  EXPECT_EQ(*sidebar().drop_hover(), (views::sidebar::DropHover{"section:documents", views::sidebar::DropPosition::Into}));
  w().mouse_up(onto.center());
  // The part between the colons was "f1" and is now empty: the host has the document at the top of
  // the tree, with its title unchanged.
  ASSERT_TRUE(h.run_until([&] { return stored_has("d2::Meeting 12 Dec"); }));
  EXPECT_FALSE(sidebar().drop_hover());
}

}  // namespace
