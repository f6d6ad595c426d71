/*
 * Drives the editor page through a test window and a host that holds seeded records, then checks
 * what the page shows and what reaches the host. The fixture binds the keys, seeds the host, opens
 * the page and draws until a document is loaded, so that order comes before any typing. Edits then
 * go in as window keystrokes, and the tests wait on the save state and count PATCH requests. The
 * link and title rules are plain functions checked without a window. The load failures build a
 * harness of their own for each case, because the answer must be in place before the page asks for
 * it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "views/app_keys.hpp"
#include "views/blocks/texts.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::pages::editor::classify_link;
using views::pages::editor::EditorPage;
using views::pages::editor::flatten_title;
using views::pages::editor::LinkTarget;
using views::pages::editor::SaveState;

// d1 has a title and text, d2 has the title "Untitled" and no entry under document-contents, and
// d3 embeds two attachments of which only a1 is listed. The tests lean on these gaps, so filling
// one in changes what they check.
constexpr const char* kSeed = R"json({
  "documents": {"w1": [
    {"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Roadmap", "links": [],
     "position": 1.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d2", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Untitled", "links": [],
     "position": 2.0, "createdAt": 1, "updatedAt": 2},
    {"id": "d3", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Files", "links": [],
     "position": 3.0, "createdAt": 1, "updatedAt": 2}
  ]},
  "document-contents": {"d1": "# Goals\n\n- ship the editor\n",
                        "d3": "![Plan.pdf](attachment:a1)\n\n![Old.png](attachment:gone)\n"},
  "document-attachments": {"d3": [{"id": "a1", "documentId": "d3", "name": "Plan.pdf", "size": 2048,
    "mime": "application/pdf", "kind": "file", "url": "/api/documents/d3/attachments/a1",
    "embed": "![Plan.pdf](attachment:a1)"}]}
})json";

class EditorPageScreen : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE needs it. The page loads over several turns of the harness,
  // so the wait draws each time and ends once loaded() holds a value; before that there are no
  // blocks to type in.
  void open(const std::string& id) {
    views::app::bind_app_keys(h.app());
    h.host.seed(kSeed);
    auto [w, p] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), id, cx); }, {720, 560});
    window.emplace(std::move(w));
    page = p;
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return read().loaded().has_value();
    }));
  }
  const EditorPage& read() { return h.app().read(page); }
  const views::block_editor::BlockEditor& editor() { return h.app().read(read().editor()); }
  // Puts the caret after the last character of block i, so the text is appended: " today" in block
  // 1 of d1 gives "ship the editor today". The index counts the editor's blocks, heading included.
  void type_in_block(std::size_t i, std::string_view text) {
    const auto field = editor().blocks()[i].field;
    h.app().update_in(field, &window->window(), [&](views::rich_text::RichField& f, auto& fcx) {
      f.place_caret_and_focus(f.text().size(), window->window(), fcx);
    });
    // Keys are typed at the window, not at the field, so the field has to hold the focus before
    // the first one is sent.
    h.run_until([&] {
      window->draw();
      return h.app().read(field).focus_handle().is_focused(window->window());
    });
    // One burst of typing, as fast as the keys come: no frame waits between the keys.
    window->type(text);
  }
  // Gives the stored text from just after the document's key to the end of all records, still in
  // JSON form. That suits a search for a phrase but not a comparison of the whole. It is empty
  // when the id has no entry.
  std::string stored_content(const std::string& id) {
    const std::string all = h.host.records_text("document-contents").value_or("");
    const std::string key = "\"" + id + "\":";
    const auto at = all.find(key);
    return at == std::string::npos ? std::string() : all.substr(at + key.size());
  }

  // Declared first, so it is destroyed last: the page handle and the window go while the app they
  // belong to still exists.
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<EditorPage> page;
};

TEST_F(EditorPageScreen, EditsSaveThemselvesOnceTheTypingStops) {
  open("d1");
  EXPECT_EQ(h.app().read(read().title_field()).text(), "Roadmap");
  EXPECT_EQ(editor().export_markdown(h.app()), "# Goals\n\n- ship the editor\n");
  EXPECT_TRUE(window->find_text("Saved").has_value());
  type_in_block(1, " today");
  // Checked before the harness runs again, so the state must change with the typing itself and not
  // when the request leaves.
  EXPECT_EQ(read().save_state(), SaveState::Saving);
  // Both conditions are needed: the page already said Saved when it opened, and the request count
  // shows that this Saved follows a real PATCH.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().save_state() == SaveState::Saved && h.requests_to("PATCH /api/documents/d1") > 0;
  }));
  EXPECT_EQ(h.requests_to("PATCH /api/documents/d1"), 1u) << "one save for the run of typing";
  EXPECT_NE(stored_content("d1").find("- ship the editor today"), std::string::npos);
  // Only the changed part goes: the title was not touched.
  bool title_sent = false;
  // The save's body is searched for the quoted key, since a title sent along unchanged would
  // otherwise go unnoticed.
  for (const auto& r : h.host.seen_requests())
    if (r.method == "PATCH" && r.body.find("\"title\"") != std::string::npos) title_sent = true;
  EXPECT_FALSE(title_sent);
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-page");
}

TEST_F(EditorPageScreen, AFailedSaveSaysSoAndKeepsWhatWasTyped) {
  open("d1");
  // Set after the page has loaded and before the first key, so loading works as usual and the
  // first save is the one that fails.
  h.host.route("PATCH", "/api/documents/{id}", [](auto&) { return test_support::Response::error(500, "disk full"); });
  type_in_block(0, "!");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return read().save_state() == SaveState::NotSaved;
  }));
  // Either wording passes: the host's own message, or whatever text the page keeps as its failure.
  EXPECT_TRUE(window->find_text("Not saved: disk full").has_value() ||
              window->find_text("Not saved: " + read().save_failure()).has_value());
  EXPECT_EQ(editor().export_markdown(h.app()), "# Goals!\n\n- ship the editor\n") << "nothing typed is lost";
}

// The stored title "Untitled" comes up as an empty field, and missing content as one block to type
// in. Neither difference from the record may count as an edit, or merely opening the document
// would save it.
TEST_F(EditorPageScreen, AnUntitledEmptyDocumentShowsThePlaceholder) {
  open("d2");
  EXPECT_EQ(h.app().read(read().title_field()).text(), "");
  EXPECT_EQ(editor().blocks().size(), 1u);
  EXPECT_FALSE(read().has_unsaved_changes(h.app()));
}

TEST_F(EditorPageScreen, AttachmentCardsNameWhatTheDocumentHolds) {
  open("d3");
  // The fixture waits only for the document, so this waits for the card itself before looking for
  // its buttons.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Plan.pdf").has_value();
  }));
  // A found document (not audio or video) is offered to open and download, with no size caption.
  EXPECT_TRUE(window->find("attachment-open-0").has_value());
  EXPECT_TRUE(window->find("attachment-download-0").has_value());
  // Cards are numbered in document order: 0 is Plan.pdf, whose id a1 is listed, and 1 is Old.png,
  // whose id is not.
  EXPECT_FALSE(window->find("attachment-download-1").has_value()) << "nothing to fetch for a missing one";
  EXPECT_TRUE(window->find_text("Old.png \u00b7 not found in this document").has_value());
}

TEST(EditorPageRules, LinksAndTitles) {
  const std::string id(36, 'a');
  struct Case {
    std::string target;
    LinkTarget link;
  };
  // A doc or issue id needs 36 characters: 35 are too few, and "g" fails as the 36th because it is
  // no hex digit. A wiki target is trimmed, percent-decoded and lowercased. Web schemes are
  // matched in lower case only, so "Mailto:" gives the empty target, as does a scheme that is not
  // accepted.
  const std::vector<Case> cases = {
      {"doc:" + id, {LinkTarget::Kind::Document, id}},
      {"issue:" + id, {LinkTarget::Kind::Issue, id}},
      {"doc:" + std::string(35, 'a'), {}},
      {"doc:" + std::string(35, 'a') + "g", {}},
      {"wiki: Q1%20Goals ", {LinkTarget::Kind::Wiki, "q1 goals"}},
      {"mailto:a@b.c", {LinkTarget::Kind::Web, "mailto:a@b.c"}},
      {"Mailto:a@b.c", {}},
      {"https://x.io", {LinkTarget::Kind::Web, "https://x.io"}},
      {"ftp://x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_link(c.target), c.link) << c.target;
  EXPECT_EQ(flatten_title("two\r\nwords"), "two words");
  // A line break and the blanks around it become one space together, so this does not come out
  // with two; breaks at either end vanish.
  EXPECT_EQ(flatten_title("two \r\nwords"), "two words");
  EXPECT_EQ(flatten_title("\ntwo\r\n"), "two");
  EXPECT_EQ(flatten_title("a\n b"), "a b");
}

}  // namespace

namespace {

TEST(EditorPageHost, AMalformedOrFailedLoadIsSaidAndAMissingDocumentTooWithoutRawErrorsAlone) {
  struct Case {
    const char* name;
    test_support::Response answer;
    std::string shown_prefix;
  };
  // The first answer arrives but is cut off in the middle of its JSON, the second fails in the
  // host, and the third says the document is gone, which gets a sentence of its own.
  const std::vector<Case> cases = {
      {"malformed", test_support::Response::json("{\"id\": 5"), "Could not open the document: "},
      {"server error", test_support::Response::error(500, "database locked"), "Could not open the document: "},
      {"missing", test_support::Response::error(404, "document not found"), "This document no longer exists"},
  };
  for (const auto& c : cases) {
    // A fresh harness for each case keeps the route and the request count of one from reaching the
    // next.
    views_test::ViewHarness h;
    h.host.route("GET", "/api/documents/{id}", [answer = c.answer](auto&) { return answer; });
    auto [window, page] = h.open<EditorPage>([&](auto& cx) { return EditorPage(views::host_api(h.app()), "d1", cx); });
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return window.find("editor-message").has_value();
    })) << c.name;
    bool found = false;
    // Only the start of the message is fixed; what follows the colon depends on the failure.
    for (const auto& e : window.all())
      if (e.text.starts_with(c.shown_prefix)) found = true;
    EXPECT_TRUE(found) << c.name;
    // A page that could not load must not save, or its empty editor would replace the stored text.
    EXPECT_EQ(h.requests_to("PATCH"), 0u) << c.name;
  }
}

}  // namespace
