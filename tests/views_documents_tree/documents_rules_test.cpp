// What the sidebar's copy of the documents gives other views (the documents that link a space, the
// palette's entries with where each document sits), as tables.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "views/sidebar/detail/documents_rules.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace documents_rules_test {

namespace {

namespace docs = views::sidebar::documents;
using records::DocumentEntry;
using records::DocumentKind;
using records::DocumentLink;
using records::DocumentLinkKind;

DocumentEntry entry(std::string id, std::optional<std::string> parent, DocumentKind kind, std::string title,
                    double position, std::vector<DocumentLink> links = {}) {
  DocumentEntry d;
  d.id = std::move(id);
  d.workspace_id = "w";
  d.parent_id = std::move(parent);
  d.kind = kind;
  d.title = std::move(title);
  d.position = position;
  d.created_at = static_cast<std::int64_t>(position);
  d.updated_at = static_cast<std::int64_t>(position) * 10;
  d.links = std::move(links);
  return d;
}

const DocumentLink kApi{DocumentLinkKind::Space, "s-api"};
const DocumentLink kGroupApi{DocumentLinkKind::Group, "s-api"};  // same id, another kind

std::vector<views::sidebar::WorkspaceDocuments> sample() {
  using enum DocumentKind;
  return {{"w1",
           {entry("q3", "plans", Folder, "Q3", 1), entry("brief", "q3", Document, "Launch brief", 1, {kApi}),
            entry("plans", std::nullopt, Folder, "Plans", 2, {kApi}), entry("top", std::nullopt, Document, "", 1),
            entry("group-only", std::nullopt, Document, "Group", 3, {kGroupApi})}},
          {"w2", {entry("other", std::nullopt, Document, "Elsewhere", 1, {kApi})}}};
}

TEST(DocumentsCopy, DocumentsLinkedToASpaceInScopeInTreeOrder) {
  const auto groups = sample();
  struct Case {
    const char* name;
    std::vector<std::string> scope;
    std::vector<docs::LinkedDocument> expected;
  };
  const std::vector<Case> cases = {
      // The folder before what is inside it; a link of another kind with the same id does not count.
      {"one workspace", {"w1"}, {{"plans", "Plans"}, {"brief", "Launch brief"}}},
      {"every workspace", {"w1", "w2"}, {{"plans", "Plans"}, {"brief", "Launch brief"}, {"other", "Elsewhere"}}},
      {"nothing in scope", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(docs::documents_linked_to_space(groups, c.scope, "s-api"), c.expected) << c.name;

  auto untitled = groups;
  untitled[0].second[3].links = {kApi};
  const auto found = docs::documents_linked_to_space(untitled, std::vector<std::string>{"w1"}, "s-api");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], (docs::LinkedDocument{"top", "Untitled"}));
}

TEST(DocumentsCopy, PaletteEntriesSayWhereEachDocumentSits) {
  const auto groups = sample();
  const std::vector<records::WorkspaceSummary> workspaces = {{"w1", "Main", 3, std::nullopt, std::nullopt}};
  struct Case {
    bool all_workspaces;
    std::vector<std::string> expected;  // "id|title|location|updated"
  };
  const std::vector<Case> cases = {
      {false,
       {"brief|Launch brief|Plans / Q3|10", "top|Untitled|Documents|10", "group-only|Group|Documents|30",
        "other|Elsewhere|Documents|10"}},
      // The workspace before the place; one missing from the workspace list goes by its id.
      {true,
       {"brief|Launch brief|Main \u203a Plans / Q3|10", "top|Untitled|Main \u203a Documents|10",
        "group-only|Group|Main \u203a Documents|30", "other|Elsewhere|w2 \u203a Documents|10"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& e : docs::document_palette_entries(groups, workspaces, c.all_workspaces))
      got.push_back(e.id + "|" + e.title + "|" + e.location + "|" + std::to_string(e.updated_at));
    EXPECT_EQ(got, c.expected) << (c.all_workspaces ? "all workspaces" : "one workspace");
  }
  // A folder without a title still stands in the path: its separator stays.
  auto untitled = groups;
  untitled[0].second[2].title = "";
  const auto entries = docs::document_palette_entries(untitled, workspaces, false);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].id, "brief");
  EXPECT_EQ(entries[0].location, " / Q3");
}

}  // namespace

namespace {

// The documents loop's answers against the changes made here: an answer whose fetch began before
// the last change is old even when it lands after the change's own read; one that began after it
// is applied once no change is on its way.
TEST(DocumentsLoop, AnswersOlderThanTheLastChangeAreNotApplied) {
  using views::sidebar::DocumentsAnswer;
  using views::sidebar::Sidebar;
  const std::vector<views::sidebar::WorkspaceDocuments> host_before = {{"w1", {entry("a", std::nullopt, DocumentKind::Document, "A", 1)}}};
  const std::vector<views::sidebar::WorkspaceDocuments> after_move = {
      {"w1", {entry("a", "f", DocumentKind::Document, "A", 1)}}};
  const core::Instant t0 = core::now();
  struct Case {
    const char* what;
    std::chrono::milliseconds fetch_began;  // against the change at t0
    std::uint32_t in_flight;
    bool applied;
  };
  using namespace std::chrono_literals;
  const std::vector<Case> cases = {
      {"began before the change, landed after its read", -5ms, 0, false},
      {"began after the change, nothing on its way", 5ms, 0, true},
      {"began after the change, another on its way", 5ms, 1, false},
  };
  // Each case's own sidebar, opened on a host it never hears from: nothing runs the app's loop
  // while the case runs, so only the case's steps change its documents.
  const auto with_fresh_sidebar = [](const std::function<void(Sidebar&)>& step) {
    views_test::ViewHarness h;
    auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    v.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>&) { step(s); });
  };
  for (const auto& c : cases) {
    with_fresh_sidebar([&](Sidebar& lists) {
      lists.documents_loaded = true;
      lists.document_groups = after_move;
      lists.documents_changed_at = t0;
      lists.document_changes_in_flight = c.in_flight;
      (void)Sidebar::apply_documents_since(lists, {}, DocumentsAnswer{t0 + c.fetch_began, host_before});
      EXPECT_EQ(lists.document_groups == host_before, c.applied) << c.what;
    });
  }
  with_fresh_sidebar([&](Sidebar& fresh) {
    EXPECT_TRUE(Sidebar::apply_documents_since(fresh, {}, DocumentsAnswer{core::now(), host_before}))
        << "the first answer of a sidebar without changes";
    EXPECT_EQ(fresh.document_groups, host_before);
  });
}

}  // namespace

}  // namespace documents_rules_test
