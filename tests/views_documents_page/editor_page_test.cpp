#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "remote/http.hpp"
#include "theme/theme.hpp"
#include "support/answer_gate.hpp"
#include "ui/kit/root.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/dialogs.hpp"
#include "views/drafts.hpp"
#include "views/pages/editor/attachments/attachments.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

namespace fs = std::filesystem;
using views::pages::editor::classify_link;
using views::pages::editor::DocumentDetailsView;
using views::pages::editor::EditorPage;
using views::pages::editor::joined_title_text;
using views::pages::editor::LinkTarget;
using views::pages::editor::LoadState;
using views::pages::editor::PlaceContext;
using views::pages::editor::SaveState;
namespace attachments = views::pages::editor::attachments;

constexpr const char* kSeed = R"json({
  "documents": {"w1": [
    {"id": "f1", "workspaceId": "w1", "parentId": null, "kind": "folder", "title": "Root", "links": [],
     "position": 1.0, "createdAt": 1, "updatedAt": 2},
    {"id": "f2", "workspaceId": "w1", "parentId": "f1", "kind": "folder", "title": "A", "links": [],
     "position": 1.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d1", "workspaceId": "w1", "parentId": "f2", "kind": "document", "title": "Roadmap",
     "links": [{"kind": "group", "id": "gone"}], "position": 1.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d2", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Untitled", "links": [],
     "position": 2.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d3", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Files", "links": [],
     "position": 3.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d4", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Notes", "links": [],
     "position": 4.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d5", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Pictures", "links": [],
     "position": 5.0, "createdAt": 1, "updatedAt": 2}
  ]},
  "document-contents": {"d1": "# Goals\n\n- ship the editor, see [[Notes]] and [[Nowhere]] and [[roadmap]]\n\n```\n# not a heading words words\n```\n\n## Later\n",
                        "d3": "![Plan.pdf](attachment:a1)\n\n![Old.png](attachment:gone)\n",
                        "d4": "Back to [[Roadmap]].",
                        "d5": "The dashboard:\n\n![Shot.png](attachment:p1)\n"},
  "document-attachments": {"d3": [{"id": "a1", "documentId": "d3", "name": "Plan.pdf", "size": 8,
    "mime": "application/pdf", "kind": "file", "url": "/api/documents/d3/attachments/a1",
    "embed": "![Plan.pdf](attachment:a1)"}],
    "d5": [{"id": "p1", "documentId": "d5", "name": "Shot.png", "size": 70, "mime": "image/png", "kind": "image",
    "url": "/api/documents/d5/attachments/p1", "embed": "![Shot.png](attachment:p1)"}]},
  "document-attachment-files": {"a1": "%PDF-1.7"},
  "document-attachment-pictures": {"p1": "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII="},
  "issues": {"w1": [{"id": "i1", "identifier": "KT-7", "workspaceId": "w1", "number": 7, "title": "Write the roadmap",
    "status": "todo", "priority": "none", "labelIds": [], "parentId": null,
    "links": [{"kind": "document", "id": "d1"}], "position": 1.0, "createdBy": "owner", "createdAt": 1, "updatedAt": 2}]}
})json";

// The details view in a window of its own, as the context panel shows it.
struct DetailsHost {
  static constexpr std::string_view kTypeName = "DetailsHost";
  ui::AnyView details;
  ui::AnyElement render(ui::Window&, ui::Context<DetailsHost>&) { return ui::AnyElement(details); }
};

class EditorPageScreen : public ::testing::Test {
 protected:
  PlaceContext context_of_w1() {
    PlaceContext context;
    const auto all = h.host.records_text("documents").value_or("");
    for (const char* id : {"f1", "f2", "d1", "d2", "d3", "d4"}) {
      records::DocumentEntry d;
      d.id = id;
      d.workspace_id = "w1";
      d.kind = std::string_view(id).starts_with('f') ? records::DocumentKind::Folder : records::DocumentKind::Document;
      d.title = std::string_view(id) == "f1" ? "Root" : std::string_view(id) == "f2" ? "A" : std::string_view(id) == "d1" ? "Roadmap" : std::string_view(id) == "d4" ? "Notes" : "Untitled";
      if (std::string_view(id) == "f2") d.parent_id = "f1";
      if (std::string_view(id) == "d1") {
        d.parent_id = "f2";
        d.links = {{records::DocumentLinkKind::Group, "gone"}};
      }
      d.created_at = 1;
      d.updated_at = 2;
      context.documents.push_back(d);
    }
    context.groups = {{"g1", "Platform"}};
    context.spaces = {{"s1", "api"}};
    context.workspace_name = "Acme";
    return context;
  }
  void open(const std::string& id, std::optional<PlaceContext> context = std::nullopt, ui::Size size = {720, 560}) {
    views::app::bind_app_keys(h.app());
    h.host.seed(kSeed);
    PlaceContext given = context ? *context : PlaceContext{};
    auto rooted = h.open_in_root<EditorPage>(
        [&](auto& cx) { return EditorPage(views::host_api(h.app()), id, given, cx); }, size);
    page = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return read().detail().has_value();
    }));
  }
  // Document "d1" titled "Long" with `content`, on its own in a window 360 high, not waited for.
  void open_long(const std::string& content) {
    views::app::bind_app_keys(h.app());
    h.host.seed(kSeed);
    h.host.route("GET", "/api/documents/{id}", [content](auto&) {
      return test_support::Response::json(
          R"({"id":"d1","workspaceId":"w1","parentId":null,"kind":"document","title":"Long","links":[],)"
          R"("position":1,"createdAt":1,"updatedAt":2,"content":)" + json::write_compact(json::Value(content)) + "}");
    });
    auto [w, p] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", {}, cx); }, {720, 360});
    window.emplace(std::move(w));
    page = p;
  }
  // The same, waited for until the editor holds `blocks` blocks.
  bool open_long_with_blocks(const std::string& content, std::size_t blocks) {
    open_long(content);
    return h.run_until([&] {
      window->draw();
      return read().detail().has_value() && editor().blocks().size() == blocks;
    });
  }
  // Whether the caret comes to stand inside the document's scroll area.
  bool caret_in_sight() {
    const auto scroll = window->bounds("document-scroll");
    return scroll && h.run_until([&] {
      window->draw();
      const auto caret = editor().caret_in_frame(window->window());
      return caret && caret->top() >= scroll->top() && caret->bottom() <= scroll->bottom();
    });
  }
  const EditorPage& read() { return h.app().read(page); }
  const views::block_editor::BlockEditor& editor() { return h.app().read(read().editor()); }
  // Types "!" into the first block while the host refuses every save (the disk is full); true once
  // the page says the save failed.
  bool type_while_saves_fail() {
    h.host.route("PATCH", "/api/documents/{id}", [](auto&) { return test_support::Response::error(500, "disk full"); });
    type_in_block(0, "!");
    return h.run_until([&] {
      window->draw();
      return read().save_state() == SaveState::NotSaved;
    });
  }
  void type_in_block(std::size_t i, std::string_view text) {
    // Drawn first: a block gets its field when the editor first draws it after a load.
    window->draw();
    const auto field = editor().blocks()[i].field;
    h.app().update_in(field, &window->window(), [&](views::rich_text::RichField& f, auto& fcx) {
      f.focus_at(f.text().size(), window->window(), fcx);
    });
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return h.app().read(field).focus_handle().is_focused(window->window());
    }));
    // One burst of typing, as fast as the keys come: no frame waits between the keys.
    window->type(text);
  }
  std::string stored_content(const std::string& id) {
    const std::string all = h.host.records_text("document-contents").value_or("");
    const std::string key = "\"" + id + "\":";
    const auto at = all.find(key);
    return at == std::string::npos ? std::string() : all.substr(at + key.size());
  }
  std::vector<test_support::SeenRequest> seen(std::string_view method, std::string_view target_prefix) {
    std::vector<test_support::SeenRequest> out;
    for (auto& r : h.host.seen_requests())
      if (r.method == method && r.target.starts_with(target_prefix)) out.push_back(r);
    return out;
  }
  // The details panel, drawn in a window of its own.
  ui::harness::TestWindow open_details(float width = 320) {
    auto [w, v] = h.open<DetailsHost>([&](auto&) { return DetailsHost{ui::AnyView(read().details())}; }, {width, 900});
    (void)v;
    return std::move(w);
  }
  // The details panel's folder menu opened, and its row `row` chosen.
  void choose_folder(const std::string& row) {
    auto details = open_details();
    ASSERT_TRUE(h.run_until([&] {
      details.draw();
      return details.find("details-folder").has_value();
    }));
    ASSERT_TRUE(details.click("details-folder"));
    h.run_until([&] {
      window->draw();
      return window->find("menu-row-Top level").has_value();
    });
    ASSERT_TRUE(window->click("menu-row-" + row));
  }

  // GETs of the document itself (not of its backlinks or attachments).
  std::size_t loads_of(std::string_view id) {
    std::size_t n = 0;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "GET" && r.target == "/api/documents/" + std::string(id)) ++n;
    return n;
  }
  bool notified(std::string_view text) {
    for (const auto& n : root->read(h.app()).notifications())
      if (n.message.find(text) != std::string::npos) return true;
    return false;
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<EditorPage> page;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(EditorPageScreen, EditsSaveThemselvesOnceTheTypingStops) {
  open("d1", context_of_w1());
  EXPECT_EQ(h.app().read(read().title_field()).text(), "Roadmap");
  EXPECT_TRUE(window->find_text("Saved").has_value());
  // The crumbs: workspace, documents, the folders root first, the document.
  for (const char* crumb : {"crumb-0-Acme", "crumb-1-Documents", "crumb-2-Root", "crumb-3-A", "crumb-4-Roadmap"})
    EXPECT_TRUE(window->find(crumb).has_value()) << crumb;
  type_in_block(1, " today");
  EXPECT_EQ(read().save_state(), SaveState::Saving);
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().save_state() == SaveState::Saved && h.requests_to("PATCH /api/documents/d1") > 0;
  }));
  EXPECT_EQ(h.requests_to("PATCH /api/documents/d1"), 1u) << "one save for the run of typing";
  EXPECT_NE(stored_content("d1").find("- ship the editor, see [[Notes]] and [[Nowhere]] and [[roadmap]] today"),
            std::string::npos);
  // Only the changed part goes: the title was not touched.
  const auto patches = seen("PATCH", "/api/documents/d1");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].body.find("\"title\""), std::string::npos);
  EXPECT_NE(patches[0].body.find("\"content\""), std::string::npos);
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-documents-editor-page");
}

TEST_F(EditorPageScreen, ATitleChangeSendsTheTitleAloneAndEditsBackToTheSavedTextSendNothing) {
  open("d1", context_of_w1());
  h.app().update_in(read().title_field(), &window->window(), [&](ui::kit::InputState& s, auto& scx) {
    s.focus(window->window(), scx);
    s.move_to(s.text().size(), false, scx);
  });
  window->draw();  // the focused input takes typed text from its first paint on
  window->type(" 2027");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().save_state() == SaveState::Saved && h.requests_to("PATCH /api/documents/d1") > 0;
  }));
  const auto patches = seen("PATCH", "/api/documents/d1");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].body, R"({"title":"Roadmap 2027"})");
  // Typed and taken back within the delay: the save finds nothing to send.
  type_in_block(0, "!");
  window->key("backspace");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().save_state() == SaveState::Saved;
  }));
  EXPECT_EQ(h.requests_to("PATCH /api/documents/d1"), 1u);
}

// An edit made while a save is on its way is neither lost nor taken as saved: the page keeps
// saving after the first answer, and the next save carries the edit.
TEST_F(EditorPageScreen, AnEditMadeWhileASaveIsOnItsWayIsSavedNext) {
  ASSERT_TRUE(open_long_with_blocks("first\n\nsecond", 2));
  // The host holds its answer to the first save until the test lets it go.
  test_support::AnswerGate gate;
  const auto saves = std::make_shared<std::atomic<int>>(0);
  h.host.route("PATCH", "/api/documents/{id}", [held = gate.state(), saves](auto&) {
    if (saves->fetch_add(1) == 0) test_support::AnswerGate::wait(*held);
    return test_support::Response::json(
        R"({"id":"d1","workspaceId":"w1","parentId":null,"kind":"document","title":"Long","links":[],)"
        R"("position":1,"createdAt":1,"updatedAt":3,"content":""})");
  });
  type_in_block(0, "A");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return saves->load() == 1;
  }));
  type_in_block(1, "B");
  gate.release();
  bool saved_early = false;
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    if (read().save_state() == SaveState::Saved && saves->load() < 2) saved_early = true;
    return read().save_state() == SaveState::Saved && saves->load() == 2;
  }));
  EXPECT_FALSE(saved_early) << "the first answer does not cover the later edit";
  const auto patches = seen("PATCH", "/api/documents/d1");
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_NE(patches[0].body.find("firstA"), std::string::npos);
  EXPECT_EQ(patches[0].body.find("secondB"), std::string::npos);
  EXPECT_NE(patches[1].body.find("firstA\\n\\nsecondB"), std::string::npos) << patches[1].body;
  EXPECT_EQ(editor().export_markdown(h.app()), "firstA\n\nsecondB\n");
  EXPECT_FALSE(views::drafts::Drafts::any_unconfirmed(h.app()));
}

TEST_F(EditorPageScreen, AFailedSaveSaysSoAndKeepsWhatWasTyped) {
  open("d1", context_of_w1());
  ASSERT_TRUE(type_while_saves_fail());
  EXPECT_TRUE(window->find_text("Not saved: " + read().save_failure()).has_value());
  EXPECT_NE(read().save_failure().find("disk full"), std::string::npos);
  EXPECT_TRUE(editor().export_markdown(h.app()).starts_with("# Goals!\n")) << "nothing typed is lost";
  // The next edit tries again.
  type_in_block(0, "?");
  EXPECT_EQ(read().save_state(), SaveState::Saving);
}

// Short of room in the header a failed save gives way before the crumbs: it is cut with "…" on
// the right, apart from them, and the document's name and the crumbs before it keep their room;
// its tooltip gives it whole.
TEST_F(EditorPageScreen, ANarrowHeaderCutsTheSaveFailureBeforeTheCrumbs) {
  open("d1", context_of_w1(), {900, 560});
  ASSERT_TRUE(type_while_saves_fail());
  const std::vector<std::string> crumbs{"crumb-0-Acme", "crumb-1-Documents", "crumb-4-Roadmap"};
  std::map<std::string, float> wide;
  for (const auto& id : crumbs) {
    const auto b = window->bounds(id);
    ASSERT_TRUE(b) << id;
    wide[id] = b->size.width;
  }
  const auto wide_status = window->bounds("editor-save-state");
  ASSERT_TRUE(wide_status);
  window->resize(ui::Size{480, 560});
  window->draw();
  const auto status = window->bounds("editor-save-state");
  const auto name = window->bounds("crumb-4-Roadmap");
  ASSERT_TRUE(status && name);
  for (const auto& id : crumbs) {
    const auto b = window->bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_GE(b->size.width, wide[id] - 0.5f) << id << " is cut";
  }
  EXPECT_LT(status->size.width, wide_status->size.width) << "the failure keeps its whole width";
  EXPECT_GT(status->size.width, 0);
  EXPECT_GE(status->left(), name->right()) << "the failure stands apart, after the name";
  EXPECT_LE(status->right(), 480);
  // Cut, it still says why in full under the pointer (the tooltip is one more copy of the text).
  const std::string whole = "Not saved: " + read().save_failure();
  const auto before = window->find_all_text(whole).size();
  window->mouse_move(status->center());
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_all_text(whole).size() == before + 1;
  }));
}

// What the host refuses stays on this computer (owner-only), the window asks before closing it
// away, and the next start shows it again as unsaved until the host takes it.
TEST_F(EditorPageScreen, RefusedTextIsKeptAskedAboutAndOfferedAgainAfterARestart) {
  open("d1", context_of_w1());
  ASSERT_TRUE(type_while_saves_fail());
  EXPECT_FALSE(window->find_text("Saved").has_value());
  ASSERT_TRUE(h.run_until([&] { return fs::exists(h.drafts_file); }));
  views::drafts::Drafts::flush(h.app());
  EXPECT_EQ(fs::status(h.drafts_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(h.drafts_file);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find("# Goals!"), std::string::npos) << kept;
  EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app()));

  // Closing asks, naming the document; only the confirm closes.
  bool closed = false;
  EXPECT_FALSE(views::drafts::ask_before_closing(window->window(), h.app(), "Close window",
                                                 [&](ui::Window&, ui::App&) { closed = true; }));
  window->draw();
  EXPECT_TRUE(window->find_text("Close with unsaved text?").has_value());
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return closed; }));

  // The next start, against a host that takes it: the page opens with the kept text, says so
  // and never shows it as saved; "Save now" sends it and the draft goes.
  views_test::ViewHarness next;
  views::drafts::Drafts::use_file(next.app(), h.drafts_file);
  next.host.seed(kSeed);
  auto [w2, p2] = next.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(next.app()), "d1", {}, cx); },
                                        {720, 560});
  ASSERT_TRUE(next.run_until([&] {
    w2.draw();
    return p2.read(next.app()).restored_draft();
  }));
  EXPECT_TRUE(next.app().read(p2.read(next.app()).editor()).export_markdown(next.app()).starts_with("# Goals!\n"));
  EXPECT_TRUE(w2.find("draft-restored").has_value());
  EXPECT_FALSE(w2.find_text("Saved").has_value());
  EXPECT_EQ(next.requests_to("PATCH"), 0u) << "nothing is sent before the user says so";
  next.save_both_themes(w2, std::string(VASDEL_BINARY_DIR) + "/views-documents-editor-restored");
  ASSERT_TRUE(w2.click("draft-save"));
  ASSERT_TRUE(next.run_until([&] {
    w2.draw();
    return p2.read(next.app()).save_state() == SaveState::Saved;
  }));
  EXPECT_EQ(next.requests_to("PATCH /api/documents/d1"), 1u);
  EXPECT_FALSE(views::drafts::Drafts::any_unconfirmed(next.app()));
  views::drafts::Drafts::flush(next.app());
  ASSERT_TRUE(next.run_until([&] { return !fs::exists(h.drafts_file); }));
}

// A text kept from an earlier run and not yet sent is not sent by leaving its page: the host may
// hold a newer text by now, which the old one would silently replace. It stays offered.
TEST_F(EditorPageScreen, LeavingARestoredTextUnsentSendsNothingAndKeepsIt) {
  open("d1", context_of_w1());
  ASSERT_TRUE(type_while_saves_fail());
  views::drafts::Drafts::flush(h.app());

  views_test::ViewHarness next;
  views::drafts::Drafts::use_file(next.app(), h.drafts_file);
  next.host.seed(kSeed);
  auto [w2, p2] = next.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(next.app()), "d1", {}, cx); },
                                        {720, 560});
  ASSERT_TRUE(next.run_until([&] {
    w2.draw();
    return p2.read(next.app()).restored_draft();
  }));
  const auto handle = w2.handle();
  p2 = ui::View<EditorPage>();
  next.app().close_window(handle);
  ASSERT_TRUE(next.run_until_started_work_done());
  EXPECT_EQ(next.requests_to("PATCH"), 0u);
  const auto* kept = views::drafts::Drafts::find(next.app(), "document:d1");
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(kept->field("content"));
  EXPECT_NE(kept->field("content")->find("# Goals!"), std::string::npos);
}

TEST_F(EditorPageScreen, AnUntitledEmptyDocumentShowsThePlaceholderAndFocusesTheTitle) {
  open("d2");
  EXPECT_EQ(h.app().read(read().title_field()).text(), "");
  EXPECT_TRUE(h.app().read(read().title_field()).focus_handle().is_focused(window->window()));
  EXPECT_EQ(editor().blocks().size(), 1u);
  EXPECT_FALSE(read().has_unsaved_changes(h.app()));
  // Without a workspace: no workspace crumb, and the document's own crumb reads "Untitled".
  EXPECT_TRUE(window->find("crumb-0-Documents").has_value());
  EXPECT_TRUE(window->find("crumb-1-Untitled").has_value());
}

// Enter in the title moves on to the body: what is typed next is the document's first line, not
// more of its title.
TEST_F(EditorPageScreen, EnterInTheTitleMovesOnToTheBody) {
  open("d2");
  ASSERT_TRUE(h.app().read(read().title_field()).focus_handle().is_focused(window->window()));
  window->type("Walker notes");
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return !editor().blocks().empty() &&
           h.app().read(editor().blocks().front().field).focus_handle().is_focused(window->window());
  }));
  window->type("First line");
  window->draw();
  EXPECT_EQ(h.app().read(read().title_field()).text(), "Walker notes");
  EXPECT_EQ(h.app().read(editor().blocks().front().field).text(), "First line");
}

TEST_F(EditorPageScreen, LinksToggleFromTheMenuAndTheirChipsAndSaveAtOnce) {
  open("d1", context_of_w1());
  EXPECT_TRUE(window->find_text("Missing group").has_value());
  ASSERT_TRUE(window->click("link-add"));
  window->draw();
  ASSERT_TRUE(window->find_text("Platform").has_value());
  ASSERT_TRUE(window->find_text("api").has_value());
  ASSERT_TRUE(window->click("menu-row-api"));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.requests_to("PATCH /api/documents/d1") == 1;
  }));
  EXPECT_EQ(seen("PATCH", "/api/documents/d1")[0].body,
            R"({"links":[{"kind":"group","id":"gone"},{"kind":"space","id":"s1"}]})");
  ASSERT_TRUE(window->find("link-open-1").has_value());
  // The chip's cross takes the link away again, also for a group the workspace lost.
  ASSERT_TRUE(window->click("link-remove-0"));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.requests_to("PATCH /api/documents/d1") == 2;
  }));
  EXPECT_EQ(seen("PATCH", "/api/documents/d1")[1].body, R"({"links":[{"kind":"space","id":"s1"}]})");
  EXPECT_FALSE(window->find_text("Missing group").has_value());
  // A cross drawn before its link went (clicked once more) neither brings the link back nor saves.
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) {
    p.remove_link({records::DocumentLinkKind::Group, "gone"}, window->window(), pcx);
  });
  EXPECT_EQ(read().detail()->document.links, (std::vector<records::DocumentLink>{{records::DocumentLinkKind::Space, "s1"}}));
  EXPECT_EQ(h.requests_to("PATCH /api/documents/d1"), 2u);
}

// Chips are named by their place: a group and a space of one id are two chips, each named from
// its own table; only a space that is still there opens, and the cross says what it does.
TEST_F(EditorPageScreen, LinkChipsAreNamedByTheirPlaceAndOnlyAFoundSpaceOpens) {
  auto context = context_of_w1();
  context.spaces.push_back({"gone", "Gone as a space"});
  open("d1", context);
  auto events = std::make_shared<std::vector<views::PageEvent>>();
  views_test::PageEventRecorder heard(h.app(), page, *events);
  // The document links the group "gone"; link the space "gone" and the space "s1" beside it.
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) {
    p.toggle_link({records::DocumentLinkKind::Space, "gone"}, window->window(), pcx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.requests_to("PATCH /api/documents/d1") == 1 && !read().detail()->document.links.empty();
  }));
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) {
    p.toggle_link({records::DocumentLinkKind::Space, "s1"}, window->window(), pcx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.requests_to("PATCH /api/documents/d1") == 2 && window->find("link-2").has_value();
  }));
  EXPECT_EQ(seen("PATCH", "/api/documents/d1")[1].body,
            R"({"links":[{"kind":"group","id":"gone"},{"kind":"space","id":"gone"},{"kind":"space","id":"s1"}]})");
  struct Chip {
    const char* id;
    const char* label;
    bool opens;
  };
  const Chip chips[] = {{"0", "Missing group", false}, {"1", "Gone as a space", true}, {"2", "api", true}};
  for (const auto& chip : chips) {
    SCOPED_TRACE(chip.id);
    const auto label = window->find(std::string("link-open-") + chip.id);
    ASSERT_TRUE(label);
    const auto text = window->find_text(chip.label);
    ASSERT_TRUE(text);
    EXPECT_TRUE(label->bounds.contains(text->bounds.center()));
    events->clear();
    ASSERT_TRUE(window->click(std::string("link-open-") + chip.id));
    EXPECT_EQ(events->size(), chip.opens ? 1u : 0u);
  }
  // The second chip opens the space "gone", not the group.
  events->clear();
  ASSERT_TRUE(window->click("link-open-1"));
  ASSERT_EQ(events->size(), 1u);
  const auto* open_event = std::get_if<views::page_event::Open>(&events->front().event);
  ASSERT_TRUE(open_event);
  const auto* space = std::get_if<views::page_location::Space>(&open_event->location);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->space, "gone");
  const auto cross = window->bounds("link-remove-1");
  ASSERT_TRUE(cross);
  window->mouse_move(cross->center());
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Unlink").has_value();
  }));
}

// A link change the host did not take is told in the user's words (the host's own, else what
// kind of failure it was, never a request line or a parser's), and the host's links come back.
TEST_F(EditorPageScreen, ARefusedLinkChangeIsToldAndTheHostsLinksComeBack) {
  struct Case {
    const char* name;
    test_support::Response answer;
    const char* told;
    const char* never;  // what must not reach the window
  };
  const Case cases[] = {
      {"the host's refusal", test_support::Response::error(409, "links locked"), "links locked", "failed with"},
      {"an error without words", test_support::Response::text("oops", 500), "The host ran into an error (status 500).",
       "failed with"},
      {"an answer that does not read", test_support::Response::text("<html>"), "The host's answer could not be read.",
       "line 1 column"},
  };
  open("d1", context_of_w1());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loads = loads_of("d1");
    h.host.route("PATCH", "/api/documents/{id}", [answer = c.answer](auto&) { return answer; });
    h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) {
      p.toggle_link({records::DocumentLinkKind::Space, "s1"}, window->window(), pcx);
    });
    EXPECT_EQ(read().detail()->document.links.size(), 2u) << "shown at once";
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return loads_of("d1") > loads && read().detail()->document.links.size() == 1;
    }));
    EXPECT_TRUE(notified(c.told));
    EXPECT_FALSE(notified(c.never));
  }
}

TEST_F(EditorPageScreen, TheDetailsPanelTellsTheDocumentsFacts) {
  open("d1", context_of_w1());
  auto events = std::make_shared<std::vector<views::PageEvent>>();
  views_test::PageEventRecorder heard(h.app(), page, *events);
  auto details = open_details();
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return details.find("details-back-0").has_value() && details.find("details-issue-0").has_value();
  }));
  EXPECT_TRUE(details.find_text("Root / A").has_value());
  // Words outside code only, the title not counted: Goals ship the editor see Notes and Nowhere
  // and roadmap Later.
  EXPECT_TRUE(details.find_text("11").has_value());
  EXPECT_TRUE(details.find_text("1 min").has_value());
  EXPECT_TRUE(details.find_text("Missing group").has_value());
  // Outline rows indent by level below the shallowest.
  const auto goals = details.bounds("details-heading-0");
  const auto later = details.bounds("details-heading-1");
  ASSERT_TRUE(goals && later);
  const auto goals_text = details.find_text("Goals");
  const auto later_text = details.find_text("Later");
  ASSERT_TRUE(goals_text && later_text);
  EXPECT_NEAR(goals_text->bounds.left() - goals->left(), 8, 0.5) << "the shallowest level starts 8 in";
  EXPECT_NEAR(later_text->bounds.left() - later->left(), 20, 0.5) << "one level deeper, 12 further";
  // Links: Notes resolves, Nowhere is drawn faint, the link to the document itself is left out.
  EXPECT_TRUE(details.find("details-out-0").has_value());
  EXPECT_TRUE(details.find("details-out-1").has_value());
  EXPECT_FALSE(details.find("details-out-2").has_value());
  EXPECT_TRUE(details.find_text("Notes").has_value());
  EXPECT_TRUE(details.find_text("KT-7  Write the roadmap").has_value());
  h.save_both_themes(details, std::string(VASDEL_BINARY_DIR) + "/views-documents-details");

  // The unlink button keeps its square at every zoom.
  for (const int zoom : {100, 150}) {
    theme::set_ui_zoom_percent(h.app(), zoom);
    details.window().refresh();
    details.draw();
    const auto unlink = details.bounds("details-unlink-0");
    ASSERT_TRUE(unlink) << zoom;
    EXPECT_NEAR(unlink->size.width, 24.0f * zoom / 100, 0.5) << zoom;
    EXPECT_NEAR(unlink->size.height, 24.0f * zoom / 100, 0.5) << zoom;
  }
  theme::set_ui_zoom_percent(h.app(), 100);
  details.window().refresh();
  details.draw();
  // A space the workspace does not know still gets its row, which opens the space as stored; the
  // row shows at once, and the sidebar's next delivery, which carries the new link too, keeps it.
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) {
    p.toggle_link({records::DocumentLinkKind::Space, "gone"}, window->window(), pcx);
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/documents/d1") == 1; }));
  auto linked = context_of_w1();
  linked.documents[2].links.push_back({records::DocumentLinkKind::Space, "gone"});
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) { p.set_context(linked, pcx); });
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return details.find("details-link-1").has_value();
  }));
  EXPECT_TRUE(details.find_text("Missing space").has_value());
  // What each row's click opens: none for the group and the unresolved link.
  struct Click {
    const char* row;
    std::optional<views::PageLocation> opens;
  };
  const Click clicks[] = {{"details-link-0", std::nullopt},
                          {"details-link-1", views::PageLocation(views::page_location::Space{"gone"})},
                          {"details-out-0", views::PageLocation(views::page_location::Document{"d4"})},
                          {"details-out-1", std::nullopt}};
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.row);
    events->clear();
    ASSERT_TRUE(details.click(click.row));
    if (!click.opens) {
      EXPECT_TRUE(events->empty());
      continue;
    }
    ASSERT_EQ(events->size(), 1u);
    const auto* open_event = std::get_if<views::page_event::Open>(&events->front().event);
    ASSERT_TRUE(open_event);
    EXPECT_TRUE(open_event->location.equals(*click.opens));
  }
  // Unlinking the group saves the links without it and keeps the other.
  ASSERT_TRUE(details.click("details-unlink-0"));
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return h.requests_to("PATCH /api/documents/d1") == 2;
  }));
  EXPECT_EQ(seen("PATCH", "/api/documents/d1")[1].body, R"({"links":[{"kind":"space","id":"gone"}]})");
  // The unlinked row goes at once, before the sidebar's next delivery: a second click on the row
  // still shown would put the link back.
  details.draw();
  EXPECT_FALSE(details.find_text("Missing group").has_value());
  ASSERT_TRUE(details.find("details-link-0").has_value());
  EXPECT_FALSE(details.find("details-link-1").has_value());
}

// The side panel is drawn again by the save's answer, not only by a later edit: once the header
// says "Saved" the word count agrees with the text saved.
TEST_F(EditorPageScreen, TheDetailsAgreeWithTheTextOnceItIsSaved) {
  open("d1", context_of_w1());
  auto details = open_details();
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return details.find_text("11").has_value();
  }));
  type_in_block(1, " today and more");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().save_state() == SaveState::Saved && h.requests_to("PATCH /api/documents/d1") > 0;
  }));
  // Only what asked for a frame is drawn, as in the window.
  EXPECT_TRUE(h.run_until([&] {
    details.draw_if_dirty();
    return details.find_text("14").has_value();
  }, std::chrono::seconds(5))) << "the panel still counts the words from before the save";
}

// A body too long to read again at each frame: its details build the heading rows in sight only,
// and follow its edits and the workspace's documents as they change, short or long.
TEST_F(EditorPageScreen, TheDetailsOfALongDocumentFollowItsEditsAndBuildOnlyTheRowsInSight) {
  const std::size_t headings = EditorPage::kFactsInPlaceBlocks + 1000;
  std::string content = "See [[Notes]].";
  for (std::size_t i = 0; i < headings; ++i) content += "\n\n# H" + std::to_string(i);
  ASSERT_TRUE(open_long_with_blocks(content, headings + 1));
  auto details = open_details();
  const std::string words = std::to_string(headings + 2);  // "See", "Notes" and one a heading
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return details.find_text(words).has_value() && details.find("details-heading-0").has_value();
  }));
  EXPECT_FALSE(details.find("details-heading-" + std::to_string(headings - 1)).has_value()) << "far below the panel's foot";
  ASSERT_TRUE(details.find("details-outline-rows").has_value());
  EXPECT_NEAR(details.bounds("details-outline-rows")->size.height, 28.0f * static_cast<float>(headings), 0.5f)
      << "the list keeps the height of all its rows";
  // An unchanged frame shows the same; a typed word comes to the heading and to the count.
  details.draw();
  EXPECT_TRUE(details.find_text(words).has_value());
  type_in_block(1, " more");
  const std::string more = std::to_string(headings + 3);
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return details.find_text("H0 more").has_value() && details.find_text(more).has_value();
  }));
  // "[[Notes]]" names no document until the workspace has one of that title (its row is far below).
  auto notes = [&] {
    const auto* facts = read().details_facts(h.app());
    return facts && facts->links.size() == 1 ? facts->links[0].document_id : std::optional<std::string>("?");
  };
  EXPECT_EQ(notes(), std::nullopt);
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) { p.set_context(context_of_w1(), pcx); });
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return notes() == std::optional<std::string>("d4");
  }));
}

TEST_F(EditorPageScreen, BeforeTheBacklinksAnswerOnlyTheirTitlesShowAndAFailureKeepsThatQuiet) {
  h.host.route("GET", "/api/documents/{id}/backlinks", [](auto&) { return test_support::Response::error(500, "down"); });
  open("d2", context_of_w1());
  auto details = open_details();
  ASSERT_TRUE(h.run_until([&] {
    details.draw();
    return h.requests_to("GET /api/documents/d2/backlinks") > 0 && details.find("document-details").has_value();
  }));
  details.draw();
  EXPECT_TRUE(details.find_text("Backlinks").has_value());
  EXPECT_FALSE(details.find_text("Documents that link here with [[Title]] show here.").has_value());
  EXPECT_TRUE(details.find_text("Headings (# Title) show here, to jump between sections.").has_value());
  EXPECT_TRUE(details.find_text("\u2014").has_value()) << "no words, no reading time";
  EXPECT_TRUE(details.find_text("Top level").has_value());
}

TEST_F(EditorPageScreen, TheFolderMenuMovesTheDocument) {
  open("d1", context_of_w1());
  choose_folder("Root");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/documents/d1/move") == 1; }));
  EXPECT_EQ(seen("POST", "/api/documents/d1/move")[0].body, R"({"parentId":"f1","beforeId":null})");
}

// A move the host refuses is said in the window's notice, no dialog over the page; the document
// stays in its folder.
TEST_F(EditorPageScreen, AFailedFolderMoveIsToldInTheWindowsNotice) {
  h.host.route("POST", "/api/documents/{id}/move", [](auto&) { return test_support::Response::error(500, "disk full"); });
  open("d1", context_of_w1());
  choose_folder("Root");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("The host ran into an error (disk full).").has_value();
  }));
  EXPECT_FALSE(window->find("alert-ok").has_value());
}

// Escape on the page closes a writing prompt that holds nothing yet; one with a question typed
// stays until its own Escape.
TEST_F(EditorPageScreen, EscapeOnThePageClosesAnEmptyWritingPrompt) {
  open("d1", context_of_w1());
  auto open_prompt = [&] {
    h.app().update_in(read().editor(), &window->window(), [&](views::block_editor::BlockEditor& e, auto& ecx) {
      e.open_ai_prompt(0, window->window(), ecx);
    });
    window->draw();
    ASSERT_TRUE(editor().ai_prompt().has_value());
  };
  // The page's own place (its header) takes the focus from the prompt.
  auto focus_page = [&] {
    const auto header = window->find_text("Saved");
    ASSERT_TRUE(header);
    window->click(header->bounds.center());
    window->draw();
  };
  open_prompt();
  focus_page();
  ASSERT_TRUE(editor().ai_prompt().has_value()) << "a click beside it leaves the prompt open";
  (void)window->key("escape");  // a key the page takes without a binding
  window->draw();
  EXPECT_FALSE(editor().ai_prompt().has_value());

  open_prompt();
  h.app().update(editor().ai_prompt()->input, [](ui::kit::InputState& s, auto& icx) { s.set_text("shorter", icx); });
  focus_page();
  (void)window->key("escape");  // a key the page takes without a binding
  window->draw();
  EXPECT_TRUE(editor().ai_prompt().has_value()) << "a typed question is kept";
}

// Escape on the page while a block is being edited ends the editing, and the page takes the keys;
// with no block being edited it changes nothing.
TEST_F(EditorPageScreen, EscapeOnThePageEndsTheEditingOfABlock) {
  open("d1", context_of_w1());
  (void)window->key("escape");
  window->draw();
  EXPECT_FALSE(editor().focused_field().has_value());
  const auto field = editor().blocks()[0].field;
  h.app().update_in(field, &window->window(), [&](views::rich_text::RichField& f, auto& fcx) {
    f.focus_at(0, window->window(), fcx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return editor().focused_field().has_value();
  }));
  (void)window->key("escape");
  window->draw();
  EXPECT_FALSE(editor().focused_field().has_value());
  EXPECT_FALSE(h.app().read(field).focus_handle().is_focused(window->window())) << "the page has the keys";
}

TEST_F(EditorPageScreen, TheFolderAndAddLinkTriggersStayOneRowHigh) {
  // Wide enough for the path, and so narrow that the path is cut: the folder mark and the path
  // share one 28 px row either way. ("Add link" itself breaks into two lines when narrow.)
  open("d1", context_of_w1());
  for (float width : {320.0f, 150.0f}) {
    SCOPED_TRACE(width);
    auto details = open_details(width);
    ASSERT_TRUE(h.run_until([&] {
      details.draw();
      return details.find("details-folder").has_value() && details.find("details-link-add").has_value();
    }));
    EXPECT_EQ(details.bounds("details-folder")->size.height, 28);
    if (width == 320.0f) {
      EXPECT_EQ(details.bounds("details-link-add")->size.height, 28);
    }
    const auto folder = *details.bounds("details-folder");
    const auto path = details.find_text("Root / A");
    ASSERT_TRUE(path);
    EXPECT_TRUE(folder.contains(path->bounds.center()));
    if (width == 320.0f) h.save_both_themes(details, std::string(VASDEL_BINARY_DIR) + "/views-documents-details-triggers");
  }
}

TEST_F(EditorPageScreen, AnOutlineClickScrollsTheHeadingIntoView) {
  std::string content = "# Top\n\n";
  for (int i = 0; i < 6; ++i) content += "Paragraph " + std::to_string(i) + "\n\n";
  content += "## Far down\n\nend\n";
  open_long(content);
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().detail().has_value() && editor().nth_heading_bounds(1).has_value();
  }));
  const auto scroll = window->bounds("document-scroll");
  ASSERT_TRUE(scroll);
  const auto bar = window->bounds("document-scroll-scrollbar");
  ASSERT_TRUE(bar) << "the long document shows its scrollbar";
  EXPECT_NEAR(bar->right(), scroll->right(), 0.5);
  ASSERT_GT(editor().nth_heading_bounds(1)->origin.y - scroll->origin.y, 100.0f) << "starts out of the way";
  h.app().update_in(page, &window->window(), [&](EditorPage& pg, auto& pcx) { pg.scroll_to_heading(1, window->window(), pcx); });
  window->draw();
  window->draw();
  EXPECT_NEAR(editor().nth_heading_bounds(1)->origin.y - scroll->origin.y, 24.0f, 8.0f);
}

// Typing below the page's edge scrolls the page after the caret: new lines, a block made with
// Enter and the slash menu opened there all stay in sight, and the menu's pick lands where it was.
TEST_F(EditorPageScreen, TypingAtTheEndOfALongDocumentKeepsTheCaretAndTheSlashMenuInSight) {
  std::string content = "# Long\n\n";
  for (int i = 0; i < 14; ++i) content += "Paragraph " + std::to_string(i) + "\n\n";
  ASSERT_TRUE(open_long_with_blocks(content, 15));
  type_in_block(14, " and more");
  EXPECT_TRUE(caret_in_sight()) << "typing at the end of the last block";
  for (const char* step : {"one", "two", "three", "four"}) {
    ASSERT_TRUE(window->key("enter"));
    window->type(step);
    EXPECT_TRUE(caret_in_sight()) << step;
  }
  ASSERT_TRUE(window->key("enter"));
  window->type("/code");
  EXPECT_TRUE(caret_in_sight());
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    const auto list = window->bounds("slash-menu-list");
    return list && list->top() >= 0 && list->bottom() <= 360;
  })) << "the slash menu opens where it can be seen";
  ASSERT_TRUE(window->key("enter"));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return editor().slash_menu() && editor().slash_menu()->mode == views::block_editor::SlashMenuMode::CodeLanguage;
  }));
  window->type("rust");
  ASSERT_TRUE(window->key("enter"));
  window->type("let x = 1;");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return editor().export_markdown(h.app()).ends_with("four\n\n```rust\nlet x = 1;\n```\n");
  })) << editor().export_markdown(h.app());
  EXPECT_TRUE(caret_in_sight());
}

// A caret moved without typing follows too: walked down a code block's lines with the arrow key,
// and put at the end of a table's source, which a click on the table at the page's edge shows.
TEST_F(EditorPageScreen, ACaretMovedWithoutTypingStaysInSight) {
  std::string content = "# Long\n\n";
  for (int i = 0; i < 8; ++i) content += "Paragraph " + std::to_string(i) + "\n\n";
  content += "```\n";
  for (int i = 0; i < 14; ++i) content += "line " + std::to_string(i) + "\n";
  content += "```\n\n";
  for (int i = 0; i < 8; ++i) content += "After " + std::to_string(i) + "\n\n";
  content += "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n| 7 | 8 |\n";
  ASSERT_TRUE(open_long_with_blocks(content, 19));
  const auto scroll = window->bounds("document-scroll");
  ASSERT_TRUE(scroll);
  // Scrolls until only the top of the element with `id` shows at the page's bottom edge.
  auto bring_to_bottom_edge = [&](const std::string& id) {
    return h.run_until([&] {
      window->draw();
      const auto box = window->bounds(id);
      if (box && box->top() < scroll->bottom() - 30 && box->top() > scroll->bottom() - 60) return true;
      window->scroll_pixels(scroll->center(), {0, box ? scroll->bottom() - 45 - box->top() : -100});
      return false;
    });
  };
  const std::size_t code = 9;
  ASSERT_EQ(editor().blocks()[code].kind.tag, state::blocks::BlockKind::Tag::Code);
  const auto code_field = editor().blocks()[code].field;
  ASSERT_TRUE(bring_to_bottom_edge("block-" + std::to_string(code_field.id().value)));
  h.app().update_in(code_field, &window->window(), [&](views::rich_text::RichField& f, auto& fcx) {
    f.focus_at(0, window->window(), fcx);
  });
  ASSERT_TRUE(caret_in_sight()) << "the code block's first line";
  for (int i = 1; i < 14; ++i) {
    ASSERT_TRUE(window->key("down"));
    EXPECT_TRUE(caret_in_sight()) << "line " << i;
  }

  const std::size_t table = 18;
  ASSERT_EQ(editor().blocks()[table].kind.tag, state::blocks::BlockKind::Tag::Table);
  const std::string table_id = "table-" + std::to_string(editor().blocks()[table].field.id().value);
  ASSERT_TRUE(bring_to_bottom_edge(table_id));
  const auto box = window->bounds(table_id);
  window->click(ui::Point{box->origin.x + 20, box->top() + 10});
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return editor().focused_field() == editor().blocks()[table].field.id();
  }));
  EXPECT_TRUE(caret_in_sight()) << "the table's source, its caret in the clicked cell";
  const auto& source = h.app().read(editor().blocks()[table].field);
  const auto first_cell = state::blocks::find_table_cell(source.text(), 0, 0);
  ASSERT_TRUE(first_cell);
  EXPECT_EQ(source.caret(), first_cell->second) << "the click was on the header's first cell";
}

TEST_F(EditorPageScreen, ANewerHostVersionReloadsOnlyWhileNothingIsPending) {
  open("d1", context_of_w1());
  const auto loads = loads_of("d1");
  auto newer = context_of_w1();
  newer.documents[2].updated_at = 99;
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.set_context(newer, pcx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return loads_of("d1") == loads + 1;
  }));
  // While a block holds the caret, a newer version does not reload under it.
  const auto field = editor().blocks()[0].field;
  h.app().update_in(field, &window->window(), [&](views::rich_text::RichField& f, auto& fcx) {
    f.focus_at(0, window->window(), fcx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return editor().focused_field().has_value();
  }));
  newer.documents[2].updated_at = 110;
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.set_context(newer, pcx); });
  window->draw();
  window->draw();
  EXPECT_EQ(loads_of("d1"), loads + 1);
  // With an edit waiting, a newer version does not reload.
  type_in_block(0, "!");
  newer.documents[2].updated_at = 120;
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.set_context(newer, pcx); });
  window->draw();
  window->draw();
  EXPECT_EQ(loads_of("d1"), loads + 1);
}

TEST_F(EditorPageScreen, FreshDocumentsRenameTheLinkTitlesButKeepTheMentionsWorkspace) {
  open("d1", context_of_w1());
  ASSERT_EQ(editor().workspace_id(), std::optional<std::string>("w1"));
  auto moved = context_of_w1();
  for (auto& d : moved.documents) d.workspace_id = "w2";
  moved.documents[5].title = "Journal";
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.set_context(moved, pcx); });
  const auto& titles = editor().document_titles();
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Journal"), titles.end());
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "Notes"), titles.end());
  EXPECT_EQ(editor().workspace_id(), std::optional<std::string>("w1"));
  // Nor does a list that comes empty take it away.
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.set_context(PlaceContext{}, pcx); });
  EXPECT_TRUE(editor().document_titles().empty());
  EXPECT_EQ(editor().workspace_id(), std::optional<std::string>("w1"));
}

TEST_F(EditorPageScreen, ClosingThePageSendsItsLastEdit) {
  open("d1", context_of_w1());
  type_in_block(0, "!");
  EXPECT_EQ(h.requests_to("PATCH /api/documents/d1"), 0u);
  const auto handle = window->handle();
  window.reset();
  page = ui::View<EditorPage>();
  root.reset();
  h.app().close_window(handle);
  ASSERT_TRUE(h.run_until([&] { return stored_content("d1").find("# Goals!") != std::string::npos; }));
  EXPECT_EQ(h.requests_to("PATCH /api/documents/d1"), 1u);
  // What the host took is not kept on this computer.
  EXPECT_TRUE(h.run_until([&] { return views::drafts::Drafts::find(h.app(), "document:d1") == nullptr; }));
}

// A last edit the host refuses as the page closes stays on this computer for the next time.
TEST_F(EditorPageScreen, ALastEditTheHostRefusesAsThePageClosesIsKept) {
  open("d1", context_of_w1());
  h.host.route("PATCH", "/api/documents/{id}", [](auto&) { return test_support::Response::error(500, "disk full"); });
  type_in_block(0, "!");
  const auto handle = window->handle();
  window.reset();
  page = ui::View<EditorPage>();
  root.reset();
  h.app().close_window(handle);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/documents/d1") == 1u; }));
  ASSERT_TRUE(h.run_until_started_work_done());
  const auto* kept = views::drafts::Drafts::find(h.app(), "document:d1");
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(kept->field("content"));
  EXPECT_NE(kept->field("content")->find("# Goals!"), std::string::npos);
}

TEST_F(EditorPageScreen, AnAttachedFileReachesTheHostWithItsBytesAndBecomesABlock) {
  auto prompts = std::make_shared<ui::FakePathPrompts>();
  h.app().services().path_prompts = prompts;
  open("d3", context_of_w1());
  const fs::path dir = fs::path(VASDEL_BINARY_DIR) / "views-documents-attach";
  fs::create_directories(dir);
  const fs::path file = dir / "take 1.wav";
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  { std::ofstream(file, std::ios::binary) << bytes; }
  ASSERT_TRUE(window->click("attach-file"));
  ASSERT_EQ(prompts->requests().size(), 1u);
  EXPECT_EQ(prompts->requests()[0].options.prompt, "Attach");
  EXPECT_FALSE(prompts->requests()[0].options.multiple);
  ASSERT_TRUE(prompts->answer(std::vector<fs::path>{file}));
  // The status line tells what is being sent from the moment the file is chosen.
  ASSERT_TRUE(read().status().has_value());
  EXPECT_EQ(read().status()->first, "Attaching take 1.wav\u2026");
  EXPECT_FALSE(read().status()->second);
  window->draw();
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().attachments().size() == 2 && !read().status();
  })) << (read().status() ? read().status()->first : std::string("no status")) << " " << read().attachments().size();
  const auto posts = seen("POST", "/api/documents/d3/attachments?name=take%201.wav");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].content_type, "application/octet-stream");
  EXPECT_EQ(posts[0].body, bytes);
  EXPECT_NE(editor().export_markdown(h.app()).find("(attachment:" + read().attachments()[1].id + ")"), std::string::npos);
  // The body changed, so it saves as after any edit.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.requests_to("PATCH /api/documents/d3") == 1;
  }));
}

TEST_F(EditorPageScreen, AnImageAttachmentShowsItsPictureFetchedOnceFromTheHost) {
  open("d5");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find("image-frame-p1-inline").has_value();
  })) << "the page gives its editor the host's files and the document's attachments";
  EXPECT_TRUE(window->find_text("Shot.png \u00b7 " + views::ui::format_byte_size(70) + " \u00b7 1\u00d71").has_value());
  window->window().refresh();
  window->draw();
  h.run_until_idle();
  EXPECT_EQ(h.requests_to("GET /api/documents/d5/attachments/p1"), 1u);
}

// The attachments listed again replace those the page knew: one deleted on the host, or a list
// that failed, leaves no card that looks as it did.
TEST_F(EditorPageScreen, AttachmentsListedAgainReplaceThoseKnown) {
  open("d3");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().attachments().size() == 1;
  }));
  EXPECT_FALSE(window->find_text("Plan.pdf \u00b7 not found in this document").has_value());
  h.host.route("GET", "/api/documents/{id}/attachments", [](auto&) { return test_support::Response::error(500, "down"); });
  const auto asked = h.requests_to("GET /api/documents/d3/attachments");
  h.app().update_in(page, &window->window(), [&](EditorPage& p, auto& pcx) { p.load(false, pcx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.requests_to("GET /api/documents/d3/attachments") > asked && read().attachments().empty();
  })) << read().attachments().size();
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Plan.pdf \u00b7 not found in this document").has_value();
  })) << "the editor knows no attachment after a list that failed";
}

TEST_F(EditorPageScreen, ARefusedUploadSaysSoAndAddsNothing) {
  auto prompts = std::make_shared<ui::FakePathPrompts>();
  h.app().services().path_prompts = prompts;
  open("d3", context_of_w1());
  h.host.route("POST", "/api/documents/{id}/attachments", [](auto&) { return test_support::Response::error(413, "too big"); });
  const std::size_t blocks = editor().blocks().size();
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.attach_path(fs::path(VASDEL_BINARY_DIR) / "CMakeCache.txt", window->handle(), pcx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().status() && read().status()->second;
  }));
  EXPECT_EQ(read().status()->first, "Could not attach CMakeCache.txt: too big");
  EXPECT_TRUE(window->find_text("Could not attach CMakeCache.txt: too big").has_value());
  EXPECT_EQ(editor().blocks().size(), blocks);
  EXPECT_EQ(read().attachments().size(), 1u);
  // A proxy in front of the host refusing the upload with a page of its own: said in plain words,
  // not as the request line the log gets.
  h.host.route("POST", "/api/documents/{id}/attachments", [](auto&) {
    test_support::Response refusal;
    refusal.status = 413;
    refusal.content_type = "text/html";
    refusal.body = "<html><body>413 Request Entity Too Large</body></html>";
    return refusal;
  });
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.attach_path(fs::path(VASDEL_BINARY_DIR) / "CMakeCache.txt", window->handle(), pcx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().status() && read().status()->second && read().status()->first != "Could not attach CMakeCache.txt: too big";
  }));
  EXPECT_EQ(read().status()->first, "Could not attach CMakeCache.txt: the host refused the request");
  EXPECT_EQ(editor().blocks().size(), blocks);
  // A file that cannot be read is told the same way, and nothing is sent for it.
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.attach_path("/nonexistent/x.bin", window->handle(), pcx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().status() && read().status()->first.starts_with("Could not attach x.bin: ");
  }));
}

TEST_F(EditorPageScreen, DownloadsTakeFreeNamesAndOpensUseTheCachedCopy) {
  const fs::path root = fs::path(VASDEL_BINARY_DIR) / "views-documents-download";
  fs::remove_all(root);
  ::setenv("XDG_DOWNLOAD_DIR", (root / "Downloads").c_str(), 1);
  ::setenv("LOCALAPPDATA", (root / "cache").c_str(), 1);
  open("d3", context_of_w1());
  ASSERT_TRUE(h.run_until([&] { return read().attachments().size() == 1; }));
  for (int i = 0; i < 3; ++i) {
    h.app().update(page, [&](EditorPage& p, auto& pcx) { p.open_attachment("a1", false, pcx); });
    EXPECT_EQ(read().status()->first, "Downloading Plan.pdf\u2026");
    ASSERT_TRUE(h.run_until([&] { return !read().status(); }));
  }
  for (const char* name : {"Plan.pdf", "Plan (1).pdf", "Plan (2).pdf"}) {
    std::ifstream in(root / "Downloads" / name, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "%PDF-1.7") << name;
  }
  const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].kind, ui::FakeOpener::Call::Kind::Reveal);
  // Open: fetched once into the cache, then opened from there without asking the host again.
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.open_attachment("a1", true, pcx); });
  EXPECT_EQ(read().status()->first, "Fetching Plan.pdf\u2026");
  ASSERT_TRUE(h.run_until([&] { return !read().status(); }));
  const auto fetched = h.requests_to("GET /api/documents/d3/attachments/a1");
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.open_attachment("a1", true, pcx); });
  EXPECT_FALSE(read().status()) << "a cached copy opens at once";
  ASSERT_TRUE(h.run_until([&] { return calls.size() == 5; }));
  EXPECT_EQ(h.requests_to("GET /api/documents/d3/attachments/a1"), fetched);
  EXPECT_EQ(calls[4], (ui::FakeOpener::Call{ui::FakeOpener::Call::Kind::Path, (root / "cache" / "vasdel" / "attachments" / "d3" / "a1" / "Plan.pdf").string()}));
  // A failed fetch says so and leaves no file behind.
  h.host.route("GET", "/api/documents/{id}/attachments/{file}", [](auto&) { return test_support::Response::error(500, "gone"); });
  h.app().update(page, [&](EditorPage& p, auto& pcx) { p.open_attachment("a1", false, pcx); });
  ASSERT_TRUE(h.run_until([&] { return read().status() && read().status()->second; }));
  EXPECT_TRUE(read().status()->first.starts_with("Could not get Plan.pdf: "));
  EXPECT_FALSE(fs::exists(root / "Downloads" / "Plan (3).pdf"));
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(root / "Downloads")) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3u) << "no partial file stays";
  ::unsetenv("XDG_DOWNLOAD_DIR");
  ::unsetenv("LOCALAPPDATA");
}

TEST(EditorPageRules, LinksTitlesAndTheirLists) {
  const std::string id(36, 'a');
  struct Case {
    std::string target;
    LinkTarget link;
  };
  const std::vector<Case> cases = {
      {"doc:" + id, {LinkTarget::Kind::Document, id}},
      {"issue:" + std::string(35, 'A') + "-", {LinkTarget::Kind::Issue, std::string(35, 'A') + "-"}},
      {"doc:" + std::string(35, 'a'), {}},
      {"doc:" + std::string(37, 'a'), {}},
      {"doc:" + std::string(35, 'a') + "g", {}},
      {"wiki: Q1%20Goals ", {LinkTarget::Kind::Wiki, "q1 goals"}},
      {"mailto:a@b.c", {LinkTarget::Kind::Web, "mailto:a@b.c"}},
      {"Mailto:a@b.c", {}},
      {"https://x.io", {LinkTarget::Kind::Web, "https://x.io"}},
      {"ftp://x", {}},
      {"wik", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_link(c.target), c.link) << c.target;
  // Each run of line breaks is one space between words, none at either end or beside a space; the
  // caret keeps its place among the characters around it.
  struct Joined {
    const char* title;
    std::size_t caret;
    const char* joined;
    std::size_t caret_after;
  };
  for (const auto& c : {Joined{"two\r\nwords", 5, "two words", 4}, Joined{"two\n\n\nwords", 11, "two words", 9},
                        Joined{"two \r\nwords", 4, "two words", 4}, Joined{"two\r\n words", 0, "two words", 0},
                        Joined{"\ntwo\r", 4, "two", 3}, Joined{"\r\n", 2, "", 0}, Joined{"plain", 5, "plain", 5}}) {
    std::size_t caret = c.caret;
    EXPECT_EQ(joined_title_text(c.title, &caret), c.joined) << c.title;
    EXPECT_EQ(caret, c.caret_after) << c.title;
  }

  using records::DocumentLink;
  using records::DocumentLinkKind;
  const DocumentLink g{DocumentLinkKind::Group, "g"}, s{DocumentLinkKind::Space, "s"};
  EXPECT_EQ(views::pages::editor::toggled_links({g}, s), (std::vector<DocumentLink>{g, s}));
  EXPECT_EQ(views::pages::editor::toggled_links({g, s}, g), (std::vector<DocumentLink>{s}));
  // A link held twice: the first copy goes, so toggling twice moves it to the end.
  EXPECT_EQ(views::pages::editor::toggled_links({g, s, g}, g), (std::vector<DocumentLink>{s, g}));

  auto entry = [](std::string i, std::optional<std::string> parent) {
    records::DocumentEntry d;
    d.id = std::move(i);
    d.title = d.id;
    d.parent_id = std::move(parent);
    return d;
  };
  const std::vector<records::DocumentEntry> docs = {entry("root", std::nullopt), entry("a", "root"),
                                                    entry("doc", "a"), entry("lost", "nowhere"),
                                                    entry("loop1", "loop2"), entry("loop2", "loop1")};
  auto titles = [&](std::string_view of) {
    std::vector<std::string> out;
    for (const auto& d : records::DocumentEntry::collect_ancestors(docs, of)) out.push_back(d.id);
    return out;
  };
  EXPECT_EQ(titles("doc"), (std::vector<std::string>{"root", "a"}));
  EXPECT_EQ(titles("root"), std::vector<std::string>{});
  EXPECT_EQ(titles("lost"), std::vector<std::string>{});
  EXPECT_EQ(titles("loop1").size(), 65u) << "a looping chain ends after 65 steps";
}

TEST(EditorPageRules, TheSelectedIssuesAmongTheAttachments) {
  // Only issues (kind 1) that are selected, in attachment order; a selected document is no issue.
  EXPECT_EQ(EditorPage::collect_selected_issue_ids({{"i1", 1}, {"d1", 0}, {"i2", 1}, {"i3", 1}}, {"i1", "d1", "i3"}),
            (std::vector<std::string>{"i1", "i3"}));
  EXPECT_TRUE(EditorPage::collect_selected_issue_ids({}, {"i1"}).empty());
}

TEST(EditorPageRules, AttachmentPlaces) {
  struct Case {
    std::string given, component;
  };
  const std::vector<Case> cases = {
      {"report.pdf", "report.pdf"},     {"..\\x.exe", "x.exe"},       {"../../etc/passwd", "passwd"},
      {"C:evil.txt", "evil.txt"},       {"..", "attachment"},         {".", "attachment"},
      {"", "attachment"},               {"dir/", "attachment"},       {".env", ".env"},
  };
  for (const auto& c : cases) EXPECT_EQ(attachments::path_component(c.given), c.component) << c.given;

  const fs::path dir = fs::path(VASDEL_BINARY_DIR) / "views-documents-names";
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Name {
    std::string name, first_free;
  };
  for (const auto& n : std::vector<Name>{{"report.pdf", "report (1).pdf"}, {"archive.tar.gz", "archive.tar (1).gz"},
                                         {".env", ".env (1)"}, {"notes", "notes (1)"}}) {
    EXPECT_EQ(attachments::unique_download_path(dir, n.name), dir / n.name);
    { std::ofstream(dir / n.name) << "x"; }
    EXPECT_EQ(attachments::unique_download_path(dir, n.name), dir / n.first_free) << n.name;
  }

  ::setenv("XDG_DOWNLOAD_DIR", "/x/dl", 1);
  ::setenv("USERPROFILE", "/home/u", 1);
  EXPECT_EQ(attachments::downloads_folder(), fs::path("/x/dl"));
  ::unsetenv("XDG_DOWNLOAD_DIR");
  EXPECT_EQ(attachments::downloads_folder(), fs::path("/home/u/Downloads"));
  ::unsetenv("USERPROFILE");
  ::setenv("LOCALAPPDATA", "/l", 1);
  records::DocumentAttachment a;
  a.document_id = "../d";
  a.id = "a/1";
  a.name = "..\\x.exe";
  EXPECT_EQ(attachments::cached_copy_path(a), fs::path("/l/vasdel/attachments/d/1/x.exe"));
  ::unsetenv("LOCALAPPDATA");
}

TEST(EditorPageHost, AMalformedOrFailedLoadIsSaidAndAMissingDocumentTooWithoutRawErrorsAlone) {
  struct Case {
    const char* name;
    test_support::Response answer;
    std::string id, shown;
    LoadState state;
  };
  const std::vector<Case> cases = {
      // The host answered: what went wrong is its answer, not the connection.
      {"malformed", test_support::Response::json("{\"id\": 5"), "load-failed-retry",
       "Could not load this document: the host's answer could not be read.", LoadState::Failed},
      {"server error", test_support::Response::error(500, "database locked"), "load-failed-retry",
       "Could not load this document: the host ran into an error (database locked).", LoadState::Failed},
      {"missing", test_support::Response::error(404, "document not found"), "editor-missing",
       "This document no longer exists.", LoadState::Missing},
      // Only an answer saying "not found" tells the document is gone; anything else may pass.
      {"missing in other words", test_support::Response::error(404, "no such document"), "load-failed-retry",
       "Could not load this document: no such document.", LoadState::Failed},
      {"not found in capitals", test_support::Response::error(500, "Not Found upstream"), "load-failed-retry",
       "Could not load this document: the host ran into an error (Not Found upstream).", LoadState::Failed},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    h.host.route("GET", "/api/documents/{id}", [answer = c.answer](auto&) { return answer; });
    auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", {}, cx); });
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return window.find(c.id).has_value();
    })) << c.name;
    EXPECT_TRUE(window.find_text(c.shown).has_value()) << c.name;
    EXPECT_EQ(page.read(h.app()).load_state(), c.state) << c.name;
    EXPECT_FALSE(window.find("editor-save-state").has_value()) << c.name << ": no save status before a load";
    EXPECT_EQ(h.requests_to("PATCH"), 0u) << c.name;
    if (c.state == LoadState::Failed) {
      // Not loaded and not listed, the document still has its last crumb.
      EXPECT_TRUE(window.find("crumb-1-Untitled").has_value()) << c.name;
      // The notice reads from the start of the document's column, the button under its start.
      const auto line = window.find_text(c.shown);
      const auto retry = window.bounds("load-failed-retry");
      ASSERT_TRUE(line && retry) << c.name;
      EXPECT_FLOAT_EQ(retry->origin.x, line->bounds.origin.x) << c.name;
      EXPECT_LT(line->bounds.origin.y, retry->origin.y) << c.name;
      // The retry loads once, on the next frame.
      const auto before = h.requests_to("GET /api/documents/d1");
      ASSERT_TRUE(window.click("load-failed-retry"));
      window.draw();
      ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/documents/d1") == before + 1; })) << c.name;
      window.draw();
      EXPECT_EQ(h.requests_to("GET /api/documents/d1"), before + 1) << c.name;
    }
  }
}

// While the document's answer is on its way the body draws nothing (no title, no lines, no save
// state); the failure then takes its place.
TEST(EditorPageHost, AnAnswerOnItsWayDrawsNoBody) {
  views_test::ViewHarness h;
  std::atomic<bool> release{false};
  h.host.route("GET", "/api/documents/{id}", [&](auto&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test_support::Response::error(503, "starting up");
  });
  auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", {}, cx); });
  window.draw();
  EXPECT_EQ(page.read(h.app()).load_state(), LoadState::Loading);
  EXPECT_TRUE(window.find("editor-loading").has_value());
  EXPECT_EQ(views_test::text_within(window, "editor-loading"), "");
  EXPECT_FALSE(window.find("editor-title").has_value());
  EXPECT_FALSE(window.find("editor-save-state").has_value());
  release = true;
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("load-failed-retry").has_value();
  }));
  EXPECT_FALSE(window.find("editor-loading").has_value());
}

// The place of a page opened from a list that names document "d1" "Roadmap".
PlaceContext roadmap_listed() {
  PlaceContext context;
  records::DocumentEntry listed;
  listed.id = "d1";
  listed.workspace_id = "w1";
  listed.title = "Roadmap";
  context.documents.push_back(listed);
  return context;
}

// A document that could not load is still named in the crumbs as the list the user opened it
// from names it, not "Untitled" as if it were a new empty one; the notice says why.
TEST(EditorPageHost, ADocumentThatCouldNotLoadKeepsItsListedTitleInTheCrumbs) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/documents/d1=truncated"), "");
  const PlaceContext context = roadmap_listed();
  auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", context, cx); });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("load-failed-retry").has_value();
  }));
  EXPECT_TRUE(window.find("crumb-1-Roadmap").has_value());
  EXPECT_FALSE(window.find("crumb-1-Untitled").has_value());
  EXPECT_TRUE(window.find_text("Could not load this document: the host's answer could not be read.").has_value());
  EXPECT_FALSE(window.find("editor-save-state").has_value());
}

// A document the page has no name for yet (not listed where it was opened from, its answer still
// coming) keeps its last crumb, "Untitled"; its own name takes its place when it comes.
TEST(EditorPageHost, ADocumentNotYetNamedIsUntitledInTheCrumbsWhileItComes) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/documents/d1=held"), "");
  auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", {}, cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/documents/d1") > 0; }));
  window.draw();
  EXPECT_TRUE(window.find("crumb-0-Documents").has_value());
  EXPECT_TRUE(window.find("crumb-1-Untitled").has_value());
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_GT(h.host.release_held(), 0u);
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("crumb-1-Roadmap").has_value();
  }));
}

// Clicked into while it loads, the page takes the keys (none of them fires a one-key shortcut of
// the window) and what was typed lands at the end of the document once it is there, and is saved.
TEST(EditorPageHost, WhatIsTypedWhileTheDocumentLoadsIsKept) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/documents/d1=held"), "");
  const PlaceContext context = roadmap_listed();
  auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", context, cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/documents/d1") > 0; }));
  window.draw();
  ASSERT_TRUE(window.click("editor-loading"));
  window.type(" then c?");
  ASSERT_EQ(page.read(h.app()).load_state(), LoadState::Loading);
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_GT(h.host.release_held(), 0u);
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    const auto [title, content] = page.read(h.app()).current_title_and_content(h.app());
    return content.find("## Later then c?") != std::string::npos;
  }));
  EXPECT_EQ(page.read(h.app()).current_title_and_content(h.app()).first, "Roadmap");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/documents/d1") > 0; })) << "and saved";
}

// A dialog opened while the document comes keeps the caret when the document arrives behind it:
// what is typed next still goes into the dialog's field.
TEST(EditorPageHost, ADocumentArrivingBehindADialogLeavesItTheCaret) {
  views_test::ViewHarness h;
  views::app::bind_app_keys(h.app());
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/documents/d1=held"), "");
  const PlaceContext context = roadmap_listed();
  auto rooted = h.open_in_root<EditorPage>(
      [&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", context, cx); });
  auto& window = rooted.window;
  const auto typed_in_prompt = [&]() -> std::string {
    const state::Draft* d = views::drafts::Drafts::find(h.app(), "prompt:Name\n");
    const std::string* text = d ? d->field("text") : nullptr;
    return text ? *text : std::string();
  };
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/documents/d1") > 0; }));
  window.draw();
  ASSERT_TRUE(window.click("editor-loading"));
  views::dialogs::open_prompt(
      views::dialogs::PromptRequest::create("Name", [](std::string) -> core::Result<void> { return {}; }),
      window.window());
  window.draw();
  ASSERT_TRUE(window.click("prompt-input"));
  window.type("Plan");
  ASSERT_EQ(typed_in_prompt(), "Plan");
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_GT(h.host.release_held(), 0u);
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return rooted.view.read(h.app()).load_state() == LoadState::Loaded;
  }));
  window.draw();
  window.type(" B");
  EXPECT_EQ(typed_in_prompt(), "Plan B");
  EXPECT_EQ(rooted.view.read(h.app()).current_title_and_content(h.app()).first, "Roadmap") << "not typed behind it";
}

// A document the host is still sending, or still working on, is on its way for as long as its
// request runs, past the first seconds too: each page shows it coming at every frame, never that
// the host did not answer, and its answer fills it. One sent slowly and one answered late, side
// by side.
TEST(EditorPageHost, ADocumentIsOnItsWayForAsLongAsItsRequestRuns) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  remote::http::Agent agent;
  const auto whole = agent.send("GET", h.host.url() + "/api/documents/d1", {}, std::nullopt);
  ASSERT_TRUE(whole && whole->status == 200);
  // About twelve seconds for the whole answer, a few bytes at a time.
  const std::size_t per_second = std::max<std::size_t>(10, whole->body.size() / 12);
  ASSERT_EQ(h.host.set_faults(fmt::format("GET /api/documents/d1=slow:{},GET /api/documents/d4=delay:12000", per_second)), "");
  auto slow = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", {}, cx); });
  auto late = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d4", {}, cx); });
  bool failed = false;
  ASSERT_TRUE(h.run_until(
      [&] {
        bool loaded = true;
        for (auto* o : {&slow, &late}) {
          o->first.draw();
          failed = failed || o->first.find("load-failed-retry").has_value() ||
                   o->second.read(h.app()).load_state() == LoadState::Failed;
          loaded = loaded && o->second.read(h.app()).load_state() == LoadState::Loaded;
        }
        return loaded;
      },
      std::chrono::seconds(40)));
  EXPECT_FALSE(failed) << "a request still running was said to have failed";
}

// A document request the host takes and never answers fails the page once the request's time is
// up, in words that say so, with the Retry that loads it once the host mends.
TEST(EditorPageHost, ADocumentNeverAnsweredFailsWhenItsRequestsTimeIsUp) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  h.limit_requests(std::chrono::milliseconds(300));
  ASSERT_EQ(h.host.set_faults("GET /api/documents/d1=never"), "");
  auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", {}, cx); });
  ASSERT_TRUE(h.run_until_shown(window, "load-failed-retry"));
  EXPECT_TRUE(window.find_text("Could not load this document: the host did not answer in time.").has_value());
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window.click("load-failed-retry"));
  ASSERT_TRUE(h.run_until([&] { return page.read(h.app()).load_state() == LoadState::Loaded; }));
  window.draw();
  EXPECT_FALSE(window.find("load-failed-retry").has_value());
}

}  // namespace
