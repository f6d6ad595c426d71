/*
 * Checks the vault's path and link rules and the document page built on them. The plain tests call
 * the pure functions directly: key splitting, tree building, link classification, crumbs, download
 * addresses and starting roots. The DocumentPageScreen tests run a real page in a headless window
 * against a seeded fake host, where open() seeds the host, builds the page and starts recording
 * its events. Most screen checks then poll with run_until, because file and tree arrive
 * asynchronously. A page does not navigate by itself here: a click or link becomes a recorded
 * event, which opened() reads back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "views/model/vault/vault.hpp"
#include "state/changes/changes.hpp"
#include "views/pages/document/document_page.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using state::vault::VaultLinkTarget;
using state::vault::VaultTreeNode;
using views::pages::document::DocumentPage;

// Builds a small vault with a folder inside a folder, both spellings of the Markdown extension and
// one file that is not Markdown. Tests index into it and compare whole key lists, so the order of
// entries matters as much as their names.
std::vector<records::VaultEntry> acme_entries() {
  using Folder = records::VaultEntry::Folder;
  using File = records::VaultEntry::File;
  return {Folder{"docs", "docs", {Folder{"docs/guides", "guides", {File{"docs/guides/deploy.md", "deploy.md"}}},
                                  File{"docs/a.md", "a.md"}, File{"docs/B.MD", "B.MD"}}},
          File{"README.md", "README.md"}, File{"notes.yml", "notes.yml"}};
}

TEST(VaultRules, KeysAndFolders) {
  struct Split {
    std::string key;
    std::optional<std::pair<std::string, std::string>> parts;
  };
  // A key belongs to a workspace only if it starts with "@"; the id runs to the first slash and
  // the rest is the path. "@w1" and "@w1/" therefore split alike, "@/x" has an empty id yet still
  // splits, and "w1/docs" gives no split at all.
  const std::vector<Split> splits = {
      {"@w1", std::pair<std::string, std::string>{"w1", ""}},
      {"@w1/docs/a.md", std::pair<std::string, std::string>{"w1", "docs/a.md"}},
      {"@w1/", std::pair<std::string, std::string>{"w1", ""}},
      {"@/x", std::pair<std::string, std::string>{"", "x"}},
      {"w1/docs", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& s : splits) {
    const auto got = VaultTreeNode::split_key(s.key);
    // Has to be a fatal check: the comparison below dereferences s.parts, which is only filled
    // when both sides agree that there is a split.
    ASSERT_EQ(got.has_value(), s.parts.has_value()) << s.key;
    if (got) {
      EXPECT_EQ((std::pair<std::string, std::string>{std::string(got->first), std::string(got->second)}), *s.parts);
    }
  }
  // The entries carry plain paths; building the root puts "@w1/" before each of them, so
  // "docs/guides" becomes "@w1/docs/guides" at every depth.
  const auto root = VaultTreeNode::make_workspace_root("w1", "Acme", acme_entries());
  EXPECT_EQ(root.key, "@w1");
  EXPECT_EQ(root.name, "Acme");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].children[0].key, "@w1/docs/guides");
  const std::vector<VaultTreeNode> top{root};
  // The lookup takes a path inside the workspace, without the "@w1/" that the nodes' keys carry,
  // and walks it folder by folder. The result is a pointer to the found folder's child list, null
  // when the path leads to no folder.
  const auto* guides = VaultTreeNode::find_children(root.children, "docs/guides");
  ASSERT_TRUE(guides);
  EXPECT_EQ((*guides)[0].key, "@w1/docs/guides/deploy.md");
  EXPECT_FALSE(VaultTreeNode::find_children(root.children, "docs/a.md")) << "a file is no folder";
  EXPECT_FALSE(VaultTreeNode::find_children(root.children, "docs/"));
  EXPECT_FALSE(VaultTreeNode::find_children(root.children, "Docs")) << "names match byte for byte";
  // An empty path names the list that was passed in, so the very same address comes back, not a
  // copy.
  EXPECT_EQ(VaultTreeNode::find_children(top, ""), &top);
  // Keys come depth first in tree order: a folder's contents, nested ones included, come before
  // its next sibling. The extension is matched without regard to case, so B.MD is kept while
  // notes.yml is dropped.
  EXPECT_EQ(state::vault::markdown_file_keys(top),
            (std::vector<std::string>{"@w1/docs/guides/deploy.md", "@w1/docs/a.md", "@w1/docs/B.MD", "@w1/README.md"}));
}

TEST(VaultRules, WikiLinksAndClickedLinks) {
  struct Rewrite {
    std::string text, markdown;
  };
  // The part before "|" is the target and the part after it the label. In "[[Team notes#Goals|our
  // goals]]" the "#Goals" is dropped and the space encoded, giving wiki:Team%20notes. A blank
  // label falls back to the trimmed target, and brackets that never close are left as typed.
  const std::vector<Rewrite> rewrites = {
      {"See [[Plan]].", "See [Plan](wiki:Plan)."},
      {"[[Team notes#Goals|our goals]]", "[our goals](wiki:Team%20notes)"},
      {"[[ Plan | ]]", "[Plan](wiki:Plan)"},
      {"[[]]", "[](wiki:)"},
      {"open [[ and more", "open [[ and more"},
  };
  for (const auto& r : rewrites) EXPECT_EQ(state::vault::wiki_links_to_markdown(r.text), r.markdown) << r.text;

  // Two workspaces each hold an a.md, so the cases can tell a link that stays in the reader's
  // workspace from one that names another with "@w2/".
  const std::vector<std::string> files = {"@w1/docs/guides/deploy.md", "@w1/docs/a.md", "@w2/a.md", "@w1/README.md"};
  const std::string here = "@w1/docs/guides/deploy.md";
  struct Click {
    std::string link;
    VaultLinkTarget target;
  };
  using File = VaultLinkTarget::File;
  using Outside = VaultLinkTarget::Outside;
  // Relative links start at the folder of the open file: from docs/guides, "../a.md" becomes
  // docs/a.md. Only wiki links may leave out the extension, so "../a" finds nothing. Climbing
  // above the workspace's root gives an empty target, as does a colon in an unrecognised scheme
  // such as "1:odd.md". An outside address keeps its spelling, while "deploy.md#checks" loses its
  // anchor and names the file.
  const std::vector<Click> clicks = {
      {"wiki:A", {File{"@w1/docs/a.md"}}},
      {"wiki:@w2/a", {File{"@w2/a.md"}}},
      {"wiki:readme.MD", {File{"@w1/README.md"}}},
      {"wiki:Nowhere", {}},
      {"HTTPS://example.com", {Outside{"HTTPS://example.com"}}},
      {"mailto:a@b.c", {Outside{"mailto:a@b.c"}}},
      {"#checks", {Outside{"#checks"}}},
      {"deploy.md#checks", {File{here}}},
      {"../a.md", {File{"@w1/docs/a.md"}}},
      {"../a", {}},
      {"../../../../x.md", {}},
      {"1:odd.md", {}},
      {":odd.md", {}},
  };
  for (const auto& c : clicks) EXPECT_EQ(state::vault::classify_link(c.link, here, files), c.target) << c.link;
  // "." and empty segments are skipped and ".." removes the segment before it, here b, leaving
  // a/c. With nothing to remove, as in the next check, there is no result rather than an empty
  // path.
  EXPECT_EQ(state::vault::normalize_path("a/./b//../c"), "a/c");
  EXPECT_EQ(state::vault::normalize_path(".."), std::nullopt);
  EXPECT_EQ(state::vault::strip_md_extension("Notes.MD"), "Notes");
}

TEST(DocumentPageRules, CrumbsAndDownloads) {
  using views::pages::document::DocumentCrumb;
  // Only w1 has a name, so the crumbs for w9 below must fall back to the bare id.
  const std::map<std::string, std::string> names{{"w1", "Acme"}};
  // Each crumb's key is the path up to and including that crumb, so clicking one opens that
  // folder; the first has an empty key, which stands for the list of workspaces.
  EXPECT_EQ(views::pages::document::document_crumbs("@w1/docs/a.md", names),
            (std::vector<DocumentCrumb>{{"Documents", ""}, {"Acme", "@w1"}, {"docs", "@w1/docs"}, {"a.md", "@w1/docs/a.md"}}));
  EXPECT_EQ(views::pages::document::document_crumbs("@w9", names),
            (std::vector<DocumentCrumb>{{"Documents", ""}, {"w9", "@w9"}}));
  EXPECT_EQ(views::pages::document::path_parts("/notes//2024/plan.md"),
            (std::vector<std::string>{"notes", "2024", "plan.md"}));
  EXPECT_TRUE(views::pages::document::path_parts("//").empty());
  // Crumb keys are rebuilt from the non-empty parts, so a doubled or trailing slash in the opened
  // path never reaches them.
  EXPECT_EQ(views::pages::document::document_crumbs("@w1//docs/", names),
            (std::vector<DocumentCrumb>{{"Documents", ""}, {"Acme", "@w1"}, {"docs", "@w1/docs"}}));
  // The key's "@w1/" is cut off and the workspace in the query comes from the third argument.
  // Slash, space, "&" and "#" in the path must all be encoded, since a bare "&" or "#" would end
  // the parameter early.
  EXPECT_EQ(views::pages::document::download_address("http://web/", "@w1/docs/a b&c#d.pdf", std::string("w 1")),
            "http://web//api/vault/raw?path=docs%2Fa%20b%26c%23d.pdf&workspace=w%201");
  // Without a workspace the parameter is left out altogether, not sent empty.
  EXPECT_EQ(views::pages::document::download_address("http://x", "plain.bin", std::nullopt), "http://x/api/vault/raw?path=plain.bin");
  EXPECT_TRUE(views::pages::document::has_listed_extension("c.YML", false));
  EXPECT_FALSE(views::pages::document::has_listed_extension("c.svg", true));
}

TEST(DocumentPageRules, ThePageStartsFromTheSidebarsTreeAndWorkspace) {
  using Folder = records::VaultEntry::Folder;
  using File = records::VaultEntry::File;
  namespace doc = views::pages::document;
  struct WorkspaceCase {
    const char* path;
    std::optional<std::string> current, expected;
  };
  // A workspace in the path wins over the current one, and only a path without "@" falls back to
  // it. "@" alone counts as naming one: the result is an empty id, not w9.
  const std::vector<WorkspaceCase> workspaces = {
      {"@w1/docs/a.md", std::string("w9"), std::string("w1")},
      {"@w1", std::nullopt, std::string("w1")},
      {"@", std::string("w9"), std::string("")},
      {"docs/a.md", std::string("w9"), std::string("w9")},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : workspaces) EXPECT_EQ(doc::page_workspace(c.path, c.current), c.expected) << c.path;

  // The copy is whole and its own: changing it leaves the sidebar's tree as it was.
  const std::vector<records::VaultEntry> one = {Folder{"docs", "docs", {File{"docs/a.md", "a.md"}}},
                                                File{"README.MD", "README.MD"}};
  auto copy = state::vault::clone_entry_tree(one);
  EXPECT_EQ(copy, one);
  std::get<Folder>(copy[0]).children.clear();
  EXPECT_EQ(std::get<Folder>(one[0]).children.size(), 1u);

  const std::map<std::string, std::string> names{{"w1", "Acme"}, {"w2", "Home"}};
  // One workspace's tree under plain paths: its root, named after it, keyed "@" + id.
  const auto single = doc::roots_from_entries(one, std::string("w1"), names);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].key, "@w1");
  EXPECT_EQ(single[0].name, "Acme");
  ASSERT_EQ(single[0].children.size(), 2u);
  // at() is used so that a missing child throws and fails the test instead of reading past the
  // end.
  EXPECT_EQ(single[0].children[0].children.at(0).key, "@w1/docs/a.md");
  // Every workspace's tree: the sidebar's folders already carry the "@" keys.
  const std::vector<records::VaultEntry> all = {
      Folder{"@w1", "Acme", {File{"@w1/README.MD", "README.MD"}}}, Folder{"@w2", "Home", {}}};
  // With no workspace given, the top folders themselves are taken as roots, which works only
  // because their keys start with "@".
  const auto several = doc::roots_from_entries(all, std::nullopt, names);
  ASSERT_EQ(several.size(), 2u);
  EXPECT_EQ(several[0].children.at(0).key, "@w1/README.MD");
  EXPECT_EQ(several[1].key, "@w2");
  // An empty vault of the one workspace still shows its root; without a workspace, nothing.
  EXPECT_EQ(doc::roots_from_entries({}, std::string("w3"), names).at(0).name, "w3");
  // The same entries that gave a root above have plain paths, so without a workspace nothing says
  // which root they belong under.
  EXPECT_TRUE(doc::roots_from_entries(one, std::nullopt, names).empty());
}

// Fixture for the screen tests. open() may be called several times in one test; each call replaces
// the window, page and recorder, and the helpers then speak of the newest page.
class DocumentPageScreen : public ::testing::Test {
 protected:
  // Pass false for wait_for_tree when the tree is meant to stall or fail, since the wait would
  // then fail the test. A failed assertion in here leaves only this function, not the calling
  // test.
  void open(const std::string& path, bool wait_for_tree = true) {
    // docs/team.md and docs/rule.md have contents but no place in the tree, so pages opened on
    // them show that a file loads without being listed. The workspace w2 is there with an empty
    // vault.
    h.host.seed(R"json({
      "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 0}, {"id": "w2", "name": "Home", "spaceCount": 0}],
      "vault": {"w1": [
        {"kind": "folder", "path": "docs", "name": "docs", "children": [
          {"kind": "file", "path": "docs/a.md", "name": "a.md"}, {"kind": "file", "path": "docs/b.yml", "name": "b.yml"}]},
        {"kind": "file", "path": "README.MD", "name": "README.MD"}, {"kind": "file", "path": "tool.bin", "name": "tool.bin"}],
        "w2": []},
      "vault-documents": {"docs/a.md": "# A\n\nSee [[README]] and [the site](https://example.com).\n",
                          "docs/b.yml": "key: value\n", "README.MD": "# Readme",
                          "docs/team.md": "---\ntitle: Team notes\nowners: [Dana, Sam]\n---\n# Notes\n\nSee [[README]].\n",
                          "docs/rule.md": "---\nNot front matter: the block never closes\n"}
    })json");
    auto [w, p] = h.open<DocumentPage>([&](auto& cx) { return DocumentPage(views::host_api(h.app()), path, cx); }, {800, 600});
    window.emplace(std::move(w));
    page = p;
    // The old recorder writes into the old event list, so it goes before that list is replaced.
    heard.reset();
    events = std::make_shared<std::vector<views::PageEvent>>();
    heard.emplace(h.app(), page, *events);
    if (!wait_for_tree) return;
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return !h.app().read(page).roots().empty();
    }));
  }
  bool shows(const std::string& id) { return h.run_until_shown(*window, id); }
  // Searches from the newest event back and skips those that do not open a vault document, so it
  // answers with the latest path asked for, or nothing.
  std::optional<std::string> opened() {
    for (auto it = events->rbegin(); it != events->rend(); ++it)
      if (const auto* o = std::get_if<views::page_event::Open>(&it->event))
        if (const auto* d = std::get_if<views::page_location::Doc>(&o->location)) return d->path;
    return std::nullopt;
  }

  // Members are destroyed in reverse order: the recorder goes before the event list it fills, and
  // the harness, which owns the app everything else lives in, goes last.
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<DocumentPage> page;
  std::shared_ptr<std::vector<views::PageEvent>> events;
  std::optional<views_test::PageEventRecorder> heard;
};

TEST_F(DocumentPageScreen, APageOpenedWithTheSidebarsTreeListsItBeforeItsOwnFetch) {
  // The host's own vault for w1 is empty, so plan.md can only have come from the tree handed over
  // at the start.
  h.host.seed(R"json({"workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 0}], "vault": {"w1": []}})json");
  views::pages::document::DocumentStart start;
  start.entries = std::vector<records::VaultEntry>{records::VaultEntry::File{"plan.md", "plan.md"}};
  start.entries_workspace = "w1";
  start.names = {{"w1", "Acme"}};
  start.workspace_id = "w1";
  auto [w, p] = h.open<DocumentPage>(
      [&](auto& cx) { return DocumentPage(views::host_api(h.app()), "@w1", std::move(start), cx); }, {800, 600});
  // Read before any frame is drawn or any waiting is done, so the roots are those the constructor
  // made.
  const auto& roots = h.app().read(p).roots();
  ASSERT_EQ(roots.size(), 1u);
  ASSERT_EQ(roots[0].children.size(), 1u);
  EXPECT_EQ(roots[0].children[0].key, "@w1/plan.md");
  w.draw();
  EXPECT_TRUE(w.find("listing-@w1/plan.md").has_value());
  EXPECT_TRUE(w.find("crumb-1-Acme").has_value());
}

TEST_F(DocumentPageScreen, APageLoadsItsFileAndTreeAsItIsBuiltNotAtItsFirstFrame) {
  // Never drawn: the load and the tree's fetch still run, so a page built off screen (a kept
  // page, a background tab) is ready when it is shown.
  open("", false);  // the seeded host; its own page is not the one watched
  auto kept = h.app().new_view<DocumentPage>(
      [&](auto& cx) { return DocumentPage(views::host_api(h.app()), "@w1/docs/a.md", cx); });
  ASSERT_TRUE(h.run_until([&] {
    return std::holds_alternative<views::tasks::document::DocumentContent::Text>(h.app().read(kept).content());
  }));
  ASSERT_TRUE(h.run_until([&] { return !h.app().read(kept).roots().empty(); }));
}

TEST_F(DocumentPageScreen, TheTopListsOneRowPerWorkspaceAndAFolderItsEntries) {
  open("");
  EXPECT_TRUE(window->find("listing-@w1").has_value());
  EXPECT_TRUE(window->find("listing-@w2").has_value());
  ASSERT_TRUE(window->click("listing-@w1"));
  EXPECT_EQ(opened(), "@w1");
}

TEST_F(DocumentPageScreen, AWorkspaceFolderListsItsEntriesWithCountsAndNames) {
  open("@w1");
  const auto folder_row = window->find("listing-@w1/docs");
  ASSERT_TRUE(folder_row.has_value());
  ASSERT_TRUE(folder_row->style && folder_row->style->text);
  EXPECT_EQ(folder_row->style->text->font_weight, ui::FontWeight{ui::FontWeight::kMedium}) << "the shared listing row";
  // The seeded docs folder holds a.md and b.yml, hence 2.
  EXPECT_TRUE(window->find_text("2").has_value()) << "the folder's direct children";
  EXPECT_TRUE(window->find_text("README.MD").has_value()) << "only a lower-case .md is left out";
  EXPECT_TRUE(window->find("crumb-1-Acme").has_value());
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-documents-vault-folder");
}

TEST_F(DocumentPageScreen, MarkdownIsDrawnAsForgeTextAndItsLinksStayInTheVault) {
  open("@w1/docs/a.md");
  // open() waits for the tree only; the file's text comes from a request of its own and needs this
  // second wait.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("A").has_value();
  }));
  h.app().update(page, [&](DocumentPage& p, auto& pcx) { p.follow_link("wiki:README", pcx); });
  EXPECT_EQ(opened(), "@w1/README.MD");
  h.app().update(page, [&](DocumentPage& p, auto& pcx) { p.follow_link("https://example.com", pcx); });
  // Held by reference, so the count checked after the anchor link is the live one. The cast relies
  // on the harness having installed a fake opener.
  const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, "https://example.com");
  h.app().update(page, [&](DocumentPage& p, auto& pcx) { p.follow_link("#top", pcx); });
  EXPECT_EQ(calls.size(), 1u) << "an anchor does nothing";
}

// A note's front matter is shown as a table of its keys above the text, never as text of the
// note (a rule and a heading made of its lines); a block that is not front matter stays text.
TEST_F(DocumentPageScreen, ANotesFrontMatterIsATableAboveItsText) {
  open("@w1/docs/team.md");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Notes").has_value();
  }));
  for (const char* cell : {"title", "owners", "Team notes", "Dana, Sam"})
    EXPECT_TRUE(window->find_text(cell).has_value()) << cell;
  // Looks through every drawn element, because front matter parsed as Markdown would leave the raw
  // "title:" inside some longer text.
  for (const auto& e : window->all()) EXPECT_EQ(e.text.find("title:"), std::string::npos) << e.text;
  const auto table = window->bounds("note-table-@w1/docs/team.md");
  const auto text = window->bounds("note-@w1/docs/team.md");
  ASSERT_TRUE(table && text);
  EXPECT_LE(table->bottom(), text->top()) << "the table stands above the text";
  h.app().update(page, [&](DocumentPage& p, auto& pcx) { p.follow_link("wiki:README", pcx); });
  EXPECT_EQ(opened(), "@w1/README.MD") << "the body's links still lead into the vault";

  open("@w1/docs/rule.md");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Not front matter: the block never closes").has_value();
  }));
  EXPECT_FALSE(window->find("note-table-@w1/docs/rule.md").has_value());
}

TEST_F(DocumentPageScreen, FilesShowByKindAndTheRestOffersADownload) {
  struct Case {
    std::string path, shown;
  };
  for (const auto& c : std::vector<Case>{{"@w1/docs/b.yml", "key: value\n"},
                                         {"@w1/gone.md", "This file no longer exists."},
                                         {"@w1/tool.bin", "No preview for this file."}}) {
    open(c.path);
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return window->find_text(c.shown).has_value();
    })) << c.path;
  }
  // The window still shows the loop's last case, tool.bin, the kind of file for which a download
  // would be offered.
  EXPECT_FALSE(window->find("download").has_value()) << "a host elsewhere has no download address here";
}

// A file the host fails to give, however it fails, says so with the error's words in brackets;
// the page's own reload shows it once the host mends. One on its way is an empty area.
TEST_F(DocumentPageScreen, AFileThatCouldNotLoadSaysWhyAndTheNextLoadShowsIt) {
  struct Case {
    const char* fault;
    const char* said;
  };
  // Three different kinds of broken answer share one message, as the user is told that the answer
  // could not be read and not how. The size text holds a non-breaking space between number and
  // unit, which the search must match exactly.
  const Case cases[] = {
      {"status:500", "Could not load this file (the host ran into an error (Internal server error))."},
      {"truncated", "Could not load this file (the host's answer could not be read)."},
      {"wrong-types", "Could not load this file (the host's answer could not be read)."},
      {"not-json", "Could not load this file (the host's answer could not be read)."},
      {"huge", "Could not load this file (the host's answer is larger than 32\u00a0MiB)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The fault covers the document request alone, so the tree still arrives and the wait inside
    // open() can succeed.
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/vault/document=") + c.fault), "");
    open("@w1/docs/b.yml");
    ASSERT_TRUE(shows("document-failed"));
    EXPECT_TRUE(window->find_text(c.said).has_value());
    EXPECT_FALSE(window->find_text("Retry").has_value());
    ASSERT_EQ(h.host.set_faults(""), "");
    // Announces a change of the vault, which makes the page load its file again. The fault has to
    // be lifted first, or the reload would fail the same way.
    state::changes::bump(state::changes::ChangeTopic::vault);
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return window->find_text("key: value\n").has_value();
    }));
  }
  ASSERT_EQ(h.host.set_faults("GET /api/vault/document=never"), "");
  open("@w1/docs/b.yml");
  ASSERT_TRUE(shows("document-loading"));
  EXPECT_FALSE(window->find_text("key: value\n").has_value());
  EXPECT_FALSE(window->find_text("Loading the file\u2026").has_value()) << "the area stays empty while it comes";
  // Lets go of the request the host has been holding, so that it does not stay pending past the
  // test.
  h.host.stop_holding();
}

// A folder is known from the tree: while it comes the page says so, not that the folder is empty;
// a tree that could not be listed says why, and Retry lists it.
TEST_F(DocumentPageScreen, AFolderWaitsForTheTreeAndATreeThatFailedSaysWhy) {
  // The tree's fetch needs the workspace list, so stalling that request alone keeps the whole tree
  // away.
  ASSERT_EQ(h.host.set_faults("GET /api/workspaces=never"), "");
  open("@w1", false);
  ASSERT_TRUE(shows("document-loading"));
  EXPECT_TRUE(window->find_text("Loading the documents\u2026").has_value());
  EXPECT_FALSE(window->find_text("This folder is empty.").has_value());
  h.host.stop_holding();

  ASSERT_EQ(h.host.set_faults("GET /api/workspaces=truncated"), "");
  open("@w1", false);
  ASSERT_TRUE(shows("document-tree-failed-retry"));
  EXPECT_TRUE(window->find_text("Could not load the documents: the host's answer could not be read.").has_value());
  // Lifted before the click, because Retry sends the request again at once; the row awaited
  // afterwards proves that the new tree reached the page.
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("document-tree-failed-retry"));
  ASSERT_TRUE(shows("listing-@w1/docs"));
}

}  // namespace
