// The app tab strip names a tab by what its page shows, as far as the sidebar has loaded it: an
// issue by its key and title, a document by its title, a pull request by its number and title.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "records/saved_page.hpp"
#include "state/session.hpp"
#include "ui/kit/root.hpp"
#include "root_harness.hpp"
#include "view_harness.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/root/vasdel_app.hpp"

namespace {

namespace fs = std::filesystem;
using views::VasdelApp;

// Fills the host with one workspace, w1, holding one space, one issue, one document and one pull
// request. The ids web, i2, d1 and the number 7 are the ones the test opens, so they must change
// together.
std::string host_seed() {
  // The current time in milliseconds, as text. It is spliced between the raw string pieces without
  // quotes, so the JSON reads it as a number.
  const auto now = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
  return R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [{"id": "web", "kind": "folder", "name": "web",
     "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "issues": {"w1": [
    {"id": "i2", "identifier": "ACM-2", "workspaceId": "w1", "number": 2, "title": "Flaky checkout test",
     "status": "todo", "priority": "high", "labelIds": [], "links": [], "position": 1, "createdBy": "owner",
     "createdAt": 1765000000000, "updatedAt": 1765900000000}]},
  "documents": {"w1": [
    {"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Runbook",
     "links": [], "position": 1, "createdAt": 1, "updatedAt": 1}]},
  "pull-requests": {"w1": [{"spaceId": "web", "refreshedAt": )" +
         now + R"(, "forge": "github", "pullRequests": [
    {"number": 7, "title": "Retry webhooks", "url": "https://github.com/acme/web/pull/7", "status": "open",
     "branch": "retry", "baseBranch": "main", "updatedAt": )" +
         now + R"(, "mine": true, "reviewRequested": false, "checks": "passing"}]}]}
})";
}

struct AppTabLabels : ::testing::Test {
  views_test::ViewHarness h;
  fs::path dir = views_test::test_folder("vasdel-tab-labels");
  // Built from `dir`, so it must stay declared after it: members are initialised in declaration
  // order.
  VasdelApp::Paths paths = views_test::root_paths(dir);
  // Empty until SetUp has opened the root view, which supplies the window to wrap.
  std::optional<ui::harness::TestWindow> window;
  ui::View<VasdelApp> view;

  void SetUp() override {
    ASSERT_TRUE(h.host.seed(host_seed()));
    auto opened = views_test::open_root(h, paths, {1400, 700});
    window.emplace(opened.window);
    view = opened.view;
    // Waits for the space listing only. Issues, documents and pull requests may still be loading
    // when a test starts, which is why chip_shows polls.
    ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).sidebar().read(h.app()).has_space_listing(); }));
  }
  void TearDown() override {
    // Session writes must finish before the folder goes, or a late one could still be using it
    // during the removal.
    VasdelApp::wait_for_session_writes();
    fs::remove_all(dir);
  }
  void open_tab(records::SavedPage page) {
    views_test::open_in_new_tab(h, *window, view, std::move(page));
  }
  // The text drawn inside the chip of app tab `i`, once it shows `text`.
  bool chip_shows(std::size_t i, const std::string& text) {
    // Each pass draws again and reads the tabs afresh, so a label that arrives late is still seen.
    // The text's centre must lie inside the chip: the same title drawn elsewhere in the window
    // does not count.
    return h.run_until([&] {
      window->draw();
      const auto& tabs = view.read(h.app()).session().app_tabs.tabs;
      // A tab not opened yet means another pass, not an out-of-range read.
      if (i >= tabs.size()) return false;
      const auto chip = window->bounds("app-tab-" + tabs[i].id);
      const auto drawn = window->find_text(text);
      return chip && drawn && chip->contains(drawn->bounds.center());
    });
  }
};

TEST_F(AppTabLabels, PagesAreNamedByWhatTheSidebarLoaded) {
  // The pages carry only ids or a number, so the titles expected below can come only from the
  // loaded lists.
  open_tab(records::saved_page::Issue{"i2"});
  open_tab(records::saved_page::Document{"d1"});
  open_tab(records::saved_page::PullRequest{"web", 7});
  // Counting starts at 1 because the root already has a tab of its own at index 0.
  EXPECT_TRUE(chip_shows(1, "ACM-2 Flaky checkout test"));
  EXPECT_TRUE(chip_shows(2, "Runbook"));
  EXPECT_TRUE(chip_shows(3, "#7 Retry webhooks"));
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-app-tab-labels.png");
}

// The window's own workspaces are looked through before the other workspaces' lists.
TEST(DocumentLookup, FirstListsGroupsBeforeTheSecondsAndNoneWhenAbsent) {
  auto document = [](std::string id, std::string title) {
    records::DocumentEntry d;
    d.id = std::move(id);
    d.title = std::move(title);
    return d;
  };
  using Group = state::document_lookup::DocumentGroup;
  // The id "b" is in both lists under different titles, so the title found tells which list won.
  const std::vector<Group> own{{"w1", {document("a", "A")}}, {"w2", {document("b", "B in w2")}}};
  const std::vector<Group> other{{"w3", {document("b", "B in w3"), document("c", "C")}}};
  struct Case {
    const char* id;
    const char* title;  // none: not found
  };
  for (const Case& c : std::initializer_list<Case>{{"a", "A"}, {"b", "B in w2"}, {"c", "C"}, {"z", nullptr}}) {
    const auto* found = state::document_lookup::find_document_by_id(own, other, c.id);
    if (!c.title) {
      EXPECT_EQ(found, nullptr) << c.id;
      // An absent id ends its case here, before the checks that need an entry.
      continue;
    }
    // Must be an assertion that stops the test, since the next line dereferences the pointer.
    ASSERT_NE(found, nullptr) << c.id;
    EXPECT_EQ(found->title, c.title) << c.id;
  }
}

}  // namespace
