// The sidebar's documents tree in a window over the fake host: one group per workspace in the
// all-workspaces view, the drop marks a drag draws, refused changes that come back as the host
// keeps them, and the tree in the studio's Documents view.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "json/json.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}, {"id": "w2", "name": "Side", "spaceCount": 1},
                 {"id": "w3", "name": "Empty", "spaceCount": 0}],
  "spaces": {
    "w1": {"order": [], "groups": [], "ungrouped": [
      {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]},
    "w2": {"order": [], "groups": [], "ungrouped": [
      {"id": "s2", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]},
    "w3": {"order": [], "groups": [], "ungrouped": []}},
  "conversations": [],
  "documents": {
    "w1": [
      {"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Roadmap", "links": [],
       "position": 1, "createdAt": 1, "updatedAt": 1},
      {"id": "f1", "workspaceId": "w1", "parentId": null, "kind": "folder", "title": "Notes", "links": [],
       "position": 2, "createdAt": 2, "updatedAt": 2},
      {"id": "d2", "workspaceId": "w1", "parentId": "f1", "kind": "document", "title": "Meeting 12 Dec", "links": [],
       "position": 1, "createdAt": 3, "updatedAt": 3},
      {"id": "d4", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Architecture", "links": [],
       "position": 3, "createdAt": 5, "updatedAt": 5}],
    "w2": [
      {"id": "e1", "workspaceId": "w2", "parentId": null, "kind": "document", "title": "Launch plan", "links": [],
       "position": 1, "createdAt": 1, "updatedAt": 1}],
    "w3": []}
})";

using Listener = views_test::SidebarListener;

class DocumentsTree : public views_test::SidebarTest {
 protected:
  void open(std::optional<std::string> workspace, bool all_workspaces) {
    open_window(workspace, all_workspaces);
    const std::size_t loaded = all_workspaces ? 2 : 1;
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      std::size_t with_documents = 0;
      for (const auto& [id, list] : sidebar().documents()) with_documents += !list.empty();
      return sidebar().has_space_listing() == !all_workspaces && with_documents >= loaded &&
             (!all_workspaces || sidebar().workspace_listings().size() == 3);
    }));
    settle();
  }
  // The sidebar in its window, its lists on their way.
  void open_window(std::optional<std::string> workspace, bool all_workspaces) {
    ASSERT_TRUE(h.host.seed(kSeed));
    open_sidebar_made({280, 720}, [&](ui::Context<Sidebar>& cx) {
      Sidebar s(views::host_api(h.app()), workspace, all_workspaces, cx);
      s.set_prefs_path(prefs_file());
      s.set_sections_path(folder / "sections.json");
      s.set_pins_paths(folder / "dashboard-pins.json", folder / "pins.json");
      return s;
    });
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
  }
  void open_documents_view() {
    view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_documents_view(cx); });
    settle();
  }

  void save_both(const std::string& name) { h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-documents-" + name); }
  std::size_t folds_events() {
    std::size_t n = 0;
    for (const auto& e : listener.read(h.app()).events)
      n += std::holds_alternative<views::sidebar::event::FoldsChanged>(e.event);
    return n;
  }
  // The host's documents of w1 as "id:parent" in store order.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    auto all = json::parse(*h.host.records_text("documents"));
    for (const auto& d : all->find("w1")->as_array()) {
      const json::Value* parent = d.find("parentId");
      out.push_back(d.find("id")->as_string() + ":" + (parent && parent->is_string() ? parent->as_string() : ""));
    }
    return out;
  }
  // The pixels of a band of the window, to see whether something was drawn there.
  std::vector<ui::Rgba> band(float top, float bottom, float left, float right) {
    std::vector<ui::Rgba> out;
    w().draw();
    const auto px = w().pixels();
    for (int y = int(top); y < int(bottom); ++y)
      for (int x = int(left); x < int(right); ++x) out.push_back(px.at(x, y));
    return out;
  }

  ui::View<Listener> listener;
};

TEST_F(DocumentsTree, EveryWorkspaceWithDocumentsHasItsFoldableGroup) {
  open(std::nullopt, true);
  open_documents_view();
  // A workspace without documents gets no header.
  ASSERT_TRUE(shows("row-docs.workspace.w1"));
  ASSERT_TRUE(shows("row-docs.workspace.w2"));
  EXPECT_FALSE(shows("row-docs.workspace.w3"));
  EXPECT_FALSE(shows("documents-empty"));
  EXPECT_LT(w().bounds("row-docs.workspace.w1")->top(), w().bounds("doc-d1")->top());
  EXPECT_LT(w().bounds("doc-d4")->top(), w().bounds("row-docs.workspace.w2")->top());
  EXPECT_TRUE(shows("doc-e1"));
  save_both("all-workspaces");

  // The plus shows over the header and names the workspace; its menu creates there.
  w().mouse_move(w().bounds("row-docs.workspace.w2")->center());
  settle();
  w().mouse_move(w().bounds("create-docs.workspace.w2")->center());
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Create in Side").has_value();
  }));
  click("create-docs.workspace.w2");
  ASSERT_TRUE(w().find_text("New document"));
  EXPECT_TRUE(w().find_text("New folder"));
  EXPECT_TRUE(sidebar().documents()[0].first == "w1" || sidebar().documents()[1].first == "w1");
  EXPECT_FALSE(sidebar().is_key_collapsed("docs.workspace.w2")) << "the plus does not fold the group";
  w().key("escape");
  settle();

  // Folded: the header alone, the key saved with the folds; opened again: the rows come back.
  const auto before = folds_events();
  click("docs.workspace.w1");
  EXPECT_TRUE(sidebar().is_key_collapsed("docs.workspace.w1"));
  const auto folds = sidebar().folds();
  EXPECT_NE(std::ranges::find(folds.collapsed, "docs.workspace.w1"), folds.collapsed.end());
  EXPECT_EQ(folds_events(), before + 1);
  EXPECT_FALSE(shows("doc-d1"));
  EXPECT_TRUE(shows("doc-e1"));

  // A folded group still shows the document open in the window, alone and at its top level.
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.set_shown_location(views::PageLocation{views::page_location::Document{"d2"}}, cx);
  });
  ASSERT_TRUE(h.run_until_shown(w(), "doc-d2"));
  EXPECT_FALSE(shows("doc-f1"));
  EXPECT_FALSE(shows("doc-d1"));
  EXPECT_LT(w().bounds("doc-d2")->top(), w().bounds("row-docs.workspace.w2")->top());
  save_both("all-workspaces-folded");
  click("docs.workspace.w1");
  EXPECT_FALSE(sidebar().is_key_collapsed("docs.workspace.w1"));
  EXPECT_TRUE(shows("doc-d1"));
}

// Documents the host could not give are not "none yet": the section shows them coming while
// the answer is on its way, then says what could not be loaded and why in the user's words,
// whatever the fault; each Retry asks again, and the tree comes once the host mends.
TEST_F(DocumentsTree, DocumentsThatCouldNotLoadSayWhyAndRetryBringsThem) {
  struct Case {
    const char* fault;
    const char* said;  // the start of the section's sentence
  };
  const Case cases[] = {
      {"wrong-types", "Could not load documents: the host's answer could not be read."},
      {"truncated", "Could not load documents: the host's answer could not be read."},
      {"not-json", "Could not load documents: the host's answer could not be read."},
      {"status:503:the disk is full", "Could not load documents: the host ran into an error (the disk is full)."},
      {"huge", "Could not load documents: the host's answer is larger than"},
  };
  // An answer still on its way shows the documents coming.
  ASSERT_EQ(h.host.set_faults("GET /api/documents=never"), "");
  open_window("w1", false);
  // The sidebar lists the other workspaces' documents beside the shown one's, once it knows the
  // workspaces: those calls are held as well, and the step begins when both are on their way.
  ASSERT_TRUE(h.run_until([&] {
    return h.requests_to("GET /api/documents?workspace=w1") > 0 && h.requests_to("GET /api/documents?workspace=w2") > 0;
  }));
  h.begin_step();  // the calls the host never answers are not the steps' to wait for
  open_documents_view();
  ASSERT_TRUE(h.run_until_shown(w(), "documents-loading"));
  EXPECT_FALSE(shows("documents-empty"));
  ASSERT_EQ(h.host.set_faults(std::string("GET /api/documents=") + cases[0].fault), "");
  h.host.drop_unanswered();
  ASSERT_TRUE(h.run_until_shown(w(), "documents-error-retry"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/documents=") + c.fault), "");
    const auto asked = h.requests_to("GET /api/documents");
    click("documents-error-retry");
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/documents") > asked; }));
    ASSERT_TRUE(h.run_until([&] { return views_test::text_within(w(), "documents-error").starts_with(c.said); }))
        << views_test::text_within(w(), "documents-error");
    EXPECT_FALSE(shows("documents-empty")) << "nothing says there are none";
    EXPECT_TRUE(shows("documents-error-retry"));
  }
  save_both("failed");
  ASSERT_EQ(h.host.set_faults(""), "");
  click("documents-error-retry");
  ASSERT_TRUE(h.run_until_shown(w(), "doc-d1"));
  EXPECT_FALSE(shows("documents-error"));
}

// The view's conversations that the host could not give are no "none yet": the section says why
// with a Retry, and they come once the host mends.
TEST_F(DocumentsTree, ConversationsThatCouldNotLoadSayWhyAndRetryBringsThem) {
  ASSERT_EQ(h.host.set_faults("GET /api/conversations=status:503:the disk is full"), "");
  open_window("w1", false);
  open_documents_view();
  ASSERT_TRUE(h.run_until_shown(w(), "conversations-error-retry"));
  EXPECT_EQ(views_test::text_within(w(), "conversations-error"),
            "Could not load conversations: the host ran into an error (the disk is full).");
  EXPECT_FALSE(shows("conversations-empty"));
  save_both("conversations-failed");

  ASSERT_EQ(h.host.set_faults(""), "");
  click("conversations-error-retry");
  ASSERT_TRUE(h.run_until_shown(w(), "conversations-empty"));
  EXPECT_FALSE(shows("conversations-error"));
}

// Just after a switch of workspace the view's lists are picked from spaces still on their way:
// they show coming, never "none yet", until the new scope's spaces come and its lists with them.
TEST_F(DocumentsTree, ListsOfAWorkspaceSwitchedToShowComingUntilItsSpacesCome) {
  struct Case {
    const char* name;
    std::optional<std::string> workspace;  // none: every workspace
  };
  const Case cases[] = {
      {"to every workspace", std::nullopt},
      {"back to one workspace", std::string("w2")},
  };
  open(std::string("w1"), false);
  open_documents_view();
  ASSERT_TRUE(shows("conversations-empty"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(h.host.set_faults("GET /api/spaces=held"), "");
    const auto asked = h.requests_to("GET /api/spaces");
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      if (c.workspace) s.switch_workspace(*c.workspace, cx);
      else s.show_all_workspaces(cx);
    });
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") > asked; }));
    h.begin_step();  // the held call is not the step's to wait for
    settle();
    EXPECT_TRUE(shows("conversations-loading"));
    EXPECT_FALSE(shows("conversations-empty")) << "nothing says there are none";
    if (!c.workspace) {
      EXPECT_TRUE(shows("documents-loading"));
    }
    EXPECT_FALSE(w().find_text("No documents yet."));

    ASSERT_EQ(h.host.set_faults(""), "");
    (void)h.host.release_held();
    ASSERT_TRUE(h.run_until_shown(w(), "conversations-empty"));
    EXPECT_FALSE(shows("conversations-loading"));
    if (!c.workspace) {
      ASSERT_TRUE(h.run_until_shown(w(), "doc-d1"));
    }
    EXPECT_FALSE(shows("documents-loading"));
  }
}

TEST_F(DocumentsTree, TheDropMarkFollowsThePointerAndGoesWithTheDrag) {
  open(std::string("w1"), false);
  open_documents_view();
  const auto folder = *w().bounds("doc-f1");
  const auto roadmap = *w().bounds("doc-d1");
  const auto inset = 6.0f;
  // Just above the folder's row (where the bar before it reaches), inside it, just under Roadmap.
  auto above_folder = [&] { return band(folder.top() - 1, folder.top(), folder.left() + inset, folder.right() - inset); };
  auto in_folder = [&] { return band(folder.top() + 4, folder.bottom() - 4, folder.right() - 30, folder.right() - inset); };
  auto below_roadmap = [&] {
    return band(roadmap.bottom(), roadmap.bottom() + 1, roadmap.left() + inset, roadmap.right() - inset);
  };
  const auto plain_above = above_folder(), plain_in = in_folder(), plain_below = below_roadmap();
  using views::sidebar::DropPosition;
  auto hover_is = [&](const char* key, DropPosition at) {
    return sidebar().drop_hover() == std::optional<views::sidebar::DropHover>(views::sidebar::DropHover{key, at});
  };

  const auto start = w().bounds("doc-d4")->center();
  w().mouse_down(start);
  auto move_to = [&](ui::Point p) {
    // Two steps: the drag starts once the pointer has moved away from the press.
    w().mouse_move({p.x, p.y - 2}, ui::MouseButton::Left);
    w().mouse_move(p, ui::MouseButton::Left);
    settle();
  };
  // The upper half of a folder: the bar above it.
  move_to({folder.center().x, folder.top() + folder.size.height * 0.25f});
  EXPECT_TRUE(hover_is("doc:f1", DropPosition::Before));
  EXPECT_TRUE(above_folder() != plain_above) << "no bar above the folder";
  save_both("drop-before");
  // Its lower half: the folder itself tinted, no bar.
  move_to({folder.center().x, folder.top() + folder.size.height * 0.75f});
  EXPECT_TRUE(hover_is("doc:f1", DropPosition::Into));
  EXPECT_TRUE(in_folder() != plain_in) << "the folder is not tinted";
  EXPECT_TRUE(above_folder() == plain_above) << "the bar stays";
  save_both("drop-inside");
  // The lower half of a document: the bar under it; the folder's mark is gone.
  move_to({roadmap.center().x, roadmap.top() + roadmap.size.height * 0.75f});
  EXPECT_TRUE(hover_is("doc:d1", DropPosition::After));
  EXPECT_TRUE(below_roadmap() != plain_below) << "no bar under the document";
  EXPECT_TRUE(in_folder() == plain_in) << "the tint stays";
  // Over the dragged document's own row: no mark at all.
  move_to({start.x, start.y + 3});
  EXPECT_FALSE(sidebar().drop_hover());
  // Let go over empty space: nothing moves, and no mark stays.
  const auto before = stored();
  const ui::Point empty{folder.center().x, 700};
  move_to(empty);
  w().mouse_up(empty);
  settle();
  EXPECT_FALSE(sidebar().drop_hover());
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(h.requests_to("POST /api/documents/"), 0u);
}

TEST_F(DocumentsTree, ARefusedChangeSaysWhyAndTheHostsTreeComesBack) {
  open(std::string("w1"), false);
  open_documents_view();
  h.host.route("POST", "/api/documents/{id}/move", [](const Request&) {
    return Response::error(409, "the folder is archived");
  });
  const auto target = *w().bounds("doc-f1");
  w().drag(w().bounds("doc-d4")->center(), {target.center().x, target.top() + target.size.height * 0.75f});
  settle();
  // At once: the folder opens and holds the document.
  EXPECT_TRUE(sidebar().is_folder_open("f1"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Document change not saved: the folder is archived").has_value();
  }));
  EXPECT_EQ(sidebar().document_changes_in_flight, 0u);
  // The list read after the refusal puts the document back at the top level.
  const auto* list = &sidebar().documents()[0].second;
  const auto d4 = std::ranges::find(*list, std::string("d4"), &records::DocumentEntry::id);
  ASSERT_NE(d4, list->end());
  EXPECT_FALSE(d4->parent_id);
  EXPECT_GT(w().bounds("doc-d4")->top(), w().bounds("doc-d2")->top());

  // A failed create shows the error's own words alone, and the tree stays as it was.
  h.host.route("POST", "/api/documents", [](const Request&) {
    return Response::error(403, "this workspace is read-only");
  });
  h.host.clear_requests();
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    h.app().update_window(w().handle(), [&](ui::Window& win, ui::App&) {
      s.create_document_or_folder("w1", std::nullopt, false, win, cx);
    });
  });
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("this workspace is read-only").has_value();
  }));
  EXPECT_FALSE(w().find_text("Document change not saved: this workspace is read-only"));
  EXPECT_EQ(h.requests_to("GET /api/documents?"), 0u) << "no reload after a failed create";
  EXPECT_EQ(sidebar().documents()[0].second.size(), 4u);
}

TEST_F(DocumentsTree, ALongTreeBuildsWhatIsNearSightAndTheRestAsItComes) {
  // 300 top-level documents (the last of them a folder holding one), far taller than the window.
  std::string docs;
  for (int i = 0; i < 300; ++i)
    docs += (i ? "," : "") + fmt::format(R"({{"id": "n{}", "workspaceId": "w1", "parentId": null, "kind": "{}",
      "title": "Note {}", "links": [], "position": {}, "createdAt": {}, "updatedAt": 1}})",
                                         i, i == 299 ? "folder" : "document", i, i, i);
  docs += R"(, {"id": "inner", "workspaceId": "w1", "parentId": "n299", "kind": "document", "title": "Inner",
      "links": [], "position": 1, "createdAt": 1, "updatedAt": 1})";
  open(std::string("w1"), false);
  h.host.set_records("documents", R"({"w1": [)" + docs + "]}");
  state::changes::bump(state::changes::ChangeTopic::documents);
  ASSERT_TRUE(h.run_until([&] { return sidebar().documents()[0].second.size() == 301; }));
  open_documents_view();
  EXPECT_TRUE(h.run_until_shown(w(), "doc-n0"));
  EXPECT_FALSE(shows("doc-n299")) << "thousands of pixels down: not built";
  // Scrolled down, the last rows come in; the folder opens and shows its document.
  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  auto in_sight = [&] {
    // A row the last frame skipped as out of sight has no bounds kept up to date.
    const auto row = w().find("doc-n299");
    return row && !row->culled && row->bounds.bottom() <= area->bottom();
  };
  for (int i = 0; i < 100 && !in_sight(); ++i) {
    w().scroll_pixels(area->center(), {0, -400});
    settle();
  }
  ASSERT_TRUE(shows("doc-n299"));
  EXPECT_FALSE(shows("doc-n0"));
  click("doc-n299");
  EXPECT_TRUE(sidebar().is_folder_open("n299"));
  EXPECT_TRUE(shows("doc-inner"));
  EXPECT_GT(w().bounds("doc-inner")->top(), w().bounds("doc-n299")->top());
}

TEST_F(DocumentsTree, AnOpenFolderOfHundredsBuildsWhatIsNearSight) {
  std::string docs = R"({"id": "big", "workspaceId": "w1", "parentId": null, "kind": "folder", "title": "Archive",
    "links": [], "position": 1, "createdAt": 1, "updatedAt": 1})";
  for (int i = 0; i < 300; ++i)
    docs += fmt::format(R"(, {{"id": "c{}", "workspaceId": "w1", "parentId": "big", "kind": "document",
      "title": "Old note {}", "links": [], "position": {}, "createdAt": {}, "updatedAt": 1}})",
                        i, i, i, i);
  open(std::string("w1"), false);
  h.host.set_records("documents", R"({"w1": [)" + docs + "]}");
  state::changes::bump(state::changes::ChangeTopic::documents);
  ASSERT_TRUE(h.run_until([&] { return sidebar().documents()[0].second.size() == 301; }));
  open_documents_view();
  click("doc-big");
  EXPECT_TRUE(h.run_until_shown(w(), "doc-c0"));
  EXPECT_FALSE(shows("doc-c299")) << "far down inside the folder: not built";
  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  auto in_sight = [&] {
    // A row the last frame skipped as out of sight has no bounds kept up to date.
    const auto row = w().find("doc-c299");
    return row && !row->culled && row->bounds.bottom() <= area->bottom();
  };
  for (int i = 0; i < 100 && !in_sight(); ++i) {
    w().scroll_pixels(area->center(), {0, -400});
    settle();
  }
  EXPECT_TRUE(in_sight());
  EXPECT_FALSE(shows("doc-c0")) << "the folder's first rows, far above now";
}

class StudioDocuments : public DocumentsTree {
 protected:
  StudioDocuments() { was_ = state::page_prefs::exchange_app_mode(records::AppMode::Studio); }
  ~StudioDocuments() override { (void)state::page_prefs::exchange_app_mode(was_); }

 private:
  records::AppMode was_ = records::AppMode::Dev;
};

TEST_F(StudioDocuments, TheDocumentsRowShowsTheTreeWithItsCreateMenus) {
  open(std::string("w1"), false);
  EXPECT_FALSE(shows("doc-d1")) << "the conversation area first";
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.set_shown_location(views::PageLocation{views::page_location::List{views::ListingKind::documents}}, cx);
  });
  ASSERT_TRUE(h.run_until_shown(w(), "doc-d1"));
  EXPECT_TRUE(shows("doc-f1"));
  EXPECT_TRUE(shows("studio-documents-tail"));
  EXPECT_FALSE(shows("studio-new"));
  save_both("studio");

  // The free space under the tree and the section's plus both offer the documents' entries.
  click("studio-documents-tail", ui::MouseButton::Right);
  ASSERT_TRUE(w().find_text("New document"));
  EXPECT_TRUE(w().find_text("New folder"));
  EXPECT_FALSE(w().find_text("New conversation"));
  w().key("escape");
  settle();
  w().mouse_move(w().bounds("section-row-documents")->center());
  settle();
  click("create-in-documents");
  ASSERT_TRUE(w().find_text("New folder"));
  click_text("New document");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/documents") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return stored().size() == 5; }));
}

}  // namespace
