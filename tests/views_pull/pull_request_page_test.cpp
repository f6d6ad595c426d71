#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "../views/load_failure_look.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "state/page_prefs.hpp"
#include "support/test_folder.hpp"
#include "ui/image.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/common/view_options.hpp"
#include "views/pages/pull_checks/checks_pane.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "api/client_pulls.hpp"
#include "core/fs.hpp"
#include "support/fake_host_api.hpp"
#include "theme/colors.hpp"
#include "theme/theme.hpp"
#include "views/host_session.hpp"

namespace {

namespace pr = views::pages::pull_request;
using test_support::Request;
using test_support::Response;
using Page = pr::PullRequestPage;

std::string diff_of(const std::string& path, int first) {
  return fmt::format(
      R"J({{"path": "{0}", "foreground": "#e6edf3", "hunks": [{{"oldStart": {1}, "oldLines": 4, "newStart": {1}, "newLines": 4,
 "section": "fn run()", "lines": [
  {{"kind": "context", "oldLine": {1}, "newLine": {1}, "noNewline": false, "tokens": [{{"text": "fn run() {{", "color": "#ff7b72"}}]}},
  {{"kind": "deletion", "oldLine": {2}, "noNewline": false, "tokens": [{{"text": "    let t = 5;", "color": "#e6edf3"}}]}},
  {{"kind": "addition", "newLine": {2}, "noNewline": false, "tokens": [{{"text": "    let t = config.timeout();", "color": "#e6edf3"}}]}},
  {{"kind": "context", "oldLine": {3}, "newLine": {3}, "noNewline": false, "tokens": [{{"text": "}}", "color": "#e6edf3"}}]}}]}}]}})J",
      path, first, first + 1, first + 2);
}

// The request the page shows, as the host answers it.
std::string view_json() {
  return R"J({"spaceId": "s1", "forge": "github", "number": 42, "title": "Read the timeout from the config",
   "body": "Moves the fixed timeout into the config.", "url": "https://github.com/acme/api/pull/42", "status": "open",
   "author": {"login": "dana"}, "baseBranch": "main", "headBranch": "fix/login-timeout", "baseSha": "b0", "headSha": "h1",
   "createdAt": 1765000000000, "updatedAt": 1765900000000, "checks": {"passed": 3, "failed": 1, "pending": 0, "skipped": 0},
   "timeline": [{"id": "e1", "kind": "review", "author": {"login": "sam"}, "state": "APPROVED", "body": "Looks good.",
                 "createdAt": 1765900000000}],
   "checkout": {"spaceId": "s1-login", "name": "login-fix"}})J";
}

std::string seed_text() {
  return R"({
 "pull-request-views": {"s1/42": )" + view_json() + R"(},
 "pull-request-files": {
   "s1/42": {"baseSha": "b0", "headSha": "h1", "files": [
     {"path": "src/limits.rs", "status": "modified", "binary": false, "additions": 1, "deletions": 1, "viewed": false},
     {"path": "src/client.rs", "status": "modified", "binary": false, "additions": 1, "deletions": 1, "viewed": false},
     {"path": "docs/logo.png", "status": "added", "binary": true, "additions": 0, "deletions": 0, "viewed": false},
     {"path": "README.md", "oldPath": "OLD.md", "status": "renamed", "binary": false, "additions": 0, "deletions": 0, "viewed": false}]},
   "s1/42@c2": {"baseSha": "b0", "headSha": "h1", "commit": "c2", "files": [
     {"path": "src/client.rs", "status": "modified", "binary": false, "additions": 1, "deletions": 1, "viewed": false}]}},
 "pull-request-lines": {
   "s1/42": {"src/limits.rs": )" + diff_of("src/limits.rs", 10) + R"(, "src/client.rs": )" + diff_of("src/client.rs", 20) + R"(,
             "README.md": {"path": "README.md", "foreground": "#e6edf3", "hunks": []}},
   "s1/42@c2": {"src/client.rs": )" + diff_of("src/client.rs", 20) + R"(}},
 "pull-request-commits": {"s1/42": [
   {"sha": "c1aaaaaaaaaa", "title": "Read the timeout", "authors": [{"name": "Dana", "email": "dana@x", "login": "dana"}],
    "authoredAt": 1765800000000, "additions": 2, "deletions": 1, "files": 1, "body": "Details of the change."},
   {"sha": "c2", "title": "Tidy the client", "authors": [{"name": "Dana D", "email": "dana@x"}],
    "authoredAt": 1765850000000, "additions": 1, "deletions": 1, "files": 1}]},
 "pull-request-threads": {"s1/42": [
   {"id": "t1", "path": "src/client.rs", "side": "new", "line": 21, "resolved": false, "outdated": false, "placed": true,
    "comments": [{"id": "k1", "author": {"login": "sam"}, "body": "Should this come from the config?", "createdAt": 1765900000000}]},
   {"id": "t2", "path": "src/limits.rs", "side": "old", "line": 3, "resolved": true, "outdated": true, "placed": false,
    "comments": [{"id": "k2", "author": {"login": "lee"}, "body": "Was this removed?", "createdAt": 1765900000000}]},
   {"id": "t3", "path": "src/client.rs", "side": "new", "line": 20, "resolved": false, "outdated": false, "placed": true,
    "comments": []}]}
})";
}

struct Opened {
  views_test::ViewHarness& h;
  ui::harness::TestWindow window;
  ui::View<Page> view;
  const Page& page() const { return h.app().read(view); }
};

Opened open_page(views_test::ViewHarness& h, ui::Size size = {1200, 800}, const std::string& seed = seed_text()) {
  EXPECT_TRUE(h.host.seed(seed));
  views::app::bind_app_keys(h.app());
  auto [window, view] = h.open<Page>([&](auto& cx) { return Page(views::host_api(h.app()), "s1", 42, cx); }, size);
  return {h, std::move(window), std::move(view)};
}

std::string build_png(const std::string& stem) { return std::string(VASDEL_BINARY_DIR) + "/views-pull-" + stem; }

// Every GET of `path` waits unanswered until this is dropped: declared after the harness, it lets
// the held requests go before the harness ends (a held request would keep the app's background
// work from ending).
struct HeldAnswers {
  HeldAnswers(views_test::ViewHarness& h, const char* path) {
    h.host.route("GET", path, [release = release](const Request&) {
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return Response::error(503, "the test is over");
    });
  }
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;
  ~HeldAnswers() { *release = true; }
  std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
};

// Which diffs load for a scroll position: the files still a placeholder that have a row from 40
// rows above the first visible one to 160 below it; a loaded file never, however close.
TEST(PullRequestPage, DiffsLoadForPlaceholderFilesNearTheFirstVisibleRow) {
  namespace sp = state::pull_request;
  const auto placeholder = [](std::string path) { return sp::FileRowKey{std::move(path), sp::NotLoaded{10}, 0}; };
  const auto loaded = [](std::string path) { return sp::FileRowKey{std::move(path), sp::Loaded{}, 0}; };
  struct Case {
    const char* name;
    std::vector<sp::FileRowKey> files;
    std::vector<std::uint64_t> starts;
    std::uint64_t total, top;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"top 10: rows 0..169; a file from 165 is taken, one from 170 is not",
       {placeholder("a"), placeholder("b"), placeholder("c"), placeholder("d")}, {0, 165, 170, 200}, 400, 10,
       {"a", "b"}},
      {"a file ending where the window begins is left", {placeholder("a"), placeholder("b")}, {0, 60}, 300, 100, {"b"}},
      {"the last file ends at the total row count", {placeholder("a"), placeholder("b")}, {0, 10}, 20, 0, {"a", "b"}},
      {"a loaded diff is never taken", {loaded("a"), placeholder("b")}, {0, 5}, 50, 0, {"b"}},
      {"file order is kept", {placeholder("z"), placeholder("a")}, {0, 1}, 2, 0, {"z", "a"}},
      {"no files, nothing", {}, {}, 0, 0, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::pages::pull_request::PullRequestPage::collect_files_to_load(c.files, c.starts, c.total, c.top), c.paths)
        << c.name;
}

TEST(PullRequestPage, ShowsTheRequestItsTreeAndDiffs) {
  test_support::AppDataFolder data("vasdel-pr-page-shows", "pr-page-shows");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-header-src/limits.rs").has_value() &&
                                       o.window.find_text("    let t = config.timeout();").has_value() &&
                                       o.window.find_text("Outdated threads").has_value() &&
                                       o.window.find_text("Should this come from the config?").has_value(); }));
  // The header: crumbs, title with its number, status, branches, the two buttons.
  for (const char* text : {"Home", "Pull requests", "#42", "Open", "fix/login-timeout", "main", "Open login-fix",
                           "Open on GitHub", "0 / 4 files viewed"})
    EXPECT_TRUE(o.window.find_text(text).has_value()) << text;
  // The crumbs of the other pages are links to them (dragged as them, opened in a new tab by a
  // middle click); the request's own crumb is none.
  for (const auto& [label, link] : {std::pair{"Home", true}, std::pair{"Pull requests", true}, std::pair{"#42", false}})
    EXPECT_EQ(o.window.find(std::string("crumb-link-") + label + "-page").has_value(), link) << label;
  // The tree lists folders first; the binary file is a note; the renamed one has no changes.
  const auto docs = o.window.bounds("pr-folder-docs");
  const auto src = o.window.bounds("pr-folder-src");
  const auto readme = o.window.bounds("pr-file-README.md");
  ASSERT_TRUE(docs && src && readme);
  EXPECT_LT(docs->origin.y, src->origin.y);
  EXPECT_LT(src->origin.y, readme->origin.y);
  EXPECT_TRUE(o.window.find_text("Binary").has_value());
  EXPECT_TRUE(o.window.find_text("OLD.md → README.md").has_value());
  EXPECT_TRUE(o.window.find_text("@@ -20,4 +20,4 @@ fn run()").has_value());
  // Two-digit line numbers stay on one line inside their gutter, clear of the code beside them.
  const auto code = o.window.find_text("    let t = config.timeout();");
  ASSERT_TRUE(code);
  for (const char* n : {"20", "21"}) {
    const auto numbers = o.window.find_all_text(n);
    ASSERT_FALSE(numbers.empty()) << n;
    for (const auto& e : numbers) {
      EXPECT_LE(e.bounds.size.height, 20.5f) << n;
      if (std::abs(e.bounds.center().y - code->bounds.center().y) < 10) {
        EXPECT_LE(e.bounds.right() + 4, code->bounds.left()) << n;
      }
    }
  }
  // The thread placed on new line 21 sits under it; the unplaced one heads its file; the one the
  // host sent without a comment is listed as the host sent it.
  EXPECT_TRUE(o.window.find_text("Should this come from the config?").has_value());
  EXPECT_TRUE(o.window.find_text("Outdated threads").has_value());
  EXPECT_TRUE(o.window.find("pr-thread-t3").has_value());
  EXPECT_TRUE(o.window.find("pr-thread-t1").has_value());
  // Each file's diff was asked once, with the theme's scheme.
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/lines?path=src%2Fclient.rs&scheme=dark"), 1u);
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/lines?path=docs"), 0u);
  // Tabs carry their counts.
  EXPECT_TRUE(o.window.find_text("Conversation").has_value());
  h.save_both_themes(o.window, build_png("changes"));
}

// A last line without its newline says so beside its code, and under it once lines wrap, so the
// note never reads as the code's own last word.
TEST(PullRequestPage, ALineWithoutItsNewlineSaysSoBesideOrUnderItsCode) {
  test_support::AppDataFolder data("vasdel-pr-page-no-newline", "pr-page-no-newline");
  views_test::ViewHarness h;
  std::string seed = seed_text();
  const std::string line = R"("noNewline": false, "tokens": [{"text": "    let t = config.timeout();")";
  seed.replace(seed.find(line), line.size(), R"("noNewline": true, "tokens": [{"text": "    let t = config.timeout();")");
  auto o = open_page(h, {1200, 800}, seed);
  constexpr const char* kNote = "⏎̸ no newline";
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text(kNote).has_value(); }));
  auto code_and_note = [&] {
    const auto note = o.window.find_text(kNote);
    std::optional<ui::Bounds> code;
    for (const auto& e : o.window.find_all_text("    let t = config.timeout();"))
      if (note && std::abs(e.bounds.left() - note->bounds.left()) < 400 && (!code || std::abs(e.bounds.center().y - note->bounds.center().y) < std::abs(code->center().y - note->bounds.center().y)))
        code = e.bounds;
    return std::pair(code, note ? std::optional(note->bounds) : std::nullopt);
  };
  EXPECT_EQ(o.window.find_all_text(kNote).size(), 1u);
  auto [code, note] = code_and_note();
  ASSERT_TRUE(code && note);
  EXPECT_NEAR(note->center().y, code->center().y, 2.0f);
  EXPECT_GE(note->left(), code->right() + 4);
  const auto wrap = views::menu::make_toggle_entry(
      "Wrap lines", [](const state::CodeViewPrefs& p) { return p.wrap; }, [](state::CodeViewPrefs& o, bool on) { o.wrap = on; }, false);
  const bool wrapped = o.page().code_view().wrap;
  (*wrap.on_click)(o.window.window(), h.app());
  ASSERT_TRUE(h.run_until([&] {
    if (o.page().code_view().wrap == wrapped) return false;
    const auto [c, n] = code_and_note();
    return c && n && n->top() >= c->bottom() - 0.5f;
  }));
  std::tie(code, note) = code_and_note();
  EXPECT_LE(std::abs(note->left() - code->left()), 1.0f);
  // Back as it was for the tests that follow in this process.
  (*wrap.on_click)(o.window.window(), h.app());
  EXPECT_TRUE(h.run_until([&] { return o.page().code_view().wrap == wrapped; }));
}

// Two files of one deep folder in a narrow window, one of a long name: each header shows its path
// from its first folder on, cut at its end with "…" short of the "Viewed" toggle, never with its
// folders dropped (which would read as another path, an absolute one: "/refresh-token-ro…").
TEST(PullRequestPage, ALongPathInAFileHeaderIsCutAtItsEnd) {
  test_support::AppDataFolder data("vasdel-pr-page-long-path", "pr-page-long-path");
  views_test::ViewHarness h;
  const std::string folder = "config/handlers/services/gateway/internal/rate_limits/per_key/windows";
  std::string seed = seed_text();
  const std::string long_name = "/refresh-token-rotation-with-a-grace-window-and-revocation-of-old-keys.toml";
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"src/limits.rs", folder + "/handlers_00.toml"},
                                 {"src/client.rs", folder + long_name}})
    for (auto at = seed.find(from); at != std::string::npos; at = seed.find(from, at + to.size())) seed.replace(at, from.size(), to);
  auto o = open_page(h, {760, 800}, seed);
  for (const std::string& name : {std::string("/handlers_00.toml"), long_name}) {
    const std::string path = folder + name;
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find("pr-header-viewed-" + path).has_value(); })) << name;
    const auto row = *o.window.bounds("pr-header-" + path);
    const auto toggle = *o.window.bounds("pr-header-viewed-" + path);
    bool drawn = false;
    for (const auto& op : o.window.window().scene().ops()) {
      const auto* t = std::get_if<ui::draw::Text>(&op);
      if (!t || !t->layout || !row.contains(t->origin) || !t->layout->text.starts_with("config/")) continue;
      drawn = true;
      // What is drawn is the path's beginning and then "…".
      const std::string& shown = t->layout->text;
      ASSERT_TRUE(shown.ends_with("\u2026")) << shown;
      const std::string kept = shown.substr(0, shown.size() - std::string("\u2026").size());
      EXPECT_GT(kept.size(), 20u) << shown;
      EXPECT_TRUE(path.starts_with(kept)) << shown << ": the path from its first folder on";
      EXPECT_LE(t->origin.x + t->layout->width, toggle.left() + 0.5f) << shown << ": short of the toggle";
    }
    EXPECT_TRUE(drawn) << name;
  }
}

// At the narrowest page the diff beside the changed-files panel is narrower than a file header's
// fixed pieces: the "Viewed" toggle gives up its label first, and the path still shows its first
// characters, so each header says which file it is and its toggle stays whole inside the row.
TEST(PullRequestPage, AFileHeaderInANarrowDiffKeepsTheStartOfItsPath) {
  test_support::AppDataFolder data("vasdel-pr-page-narrow-header", "pr-page-narrow-header");
  views_test::ViewHarness h;
  const std::string path = "config/handlers/handlers_01.toml";
  std::string seed = seed_text();
  const std::string from = "src/limits.rs";
  for (auto at = seed.find(from); at != std::string::npos; at = seed.find(from, at + path.size())) seed.replace(at, from.size(), path);
  auto o = open_page(h, {490, 700}, seed);
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find("pr-header-viewed-" + path).has_value(); }));
  const auto row = *o.window.bounds("pr-header-" + path);
  const auto toggle = *o.window.bounds("pr-header-viewed-" + path);
  EXPECT_LE(toggle.right(), row.right() + 0.5f) << "the toggle ends inside the row";
  EXPECT_GE(toggle.size.width, 30.0f) << "the toggle keeps its check";
  std::optional<std::string> shown;
  for (const auto& op : o.window.window().scene().ops()) {
    const auto* t = std::get_if<ui::draw::Text>(&op);
    if (t && t->layout && row.contains(t->origin) && t->layout->text.starts_with("c")) shown = t->layout->text;
  }
  ASSERT_TRUE(shown.has_value()) << "no path drawn in the header";
  const std::string kept = shown->ends_with("\u2026") ? shown->substr(0, shown->size() - std::string("\u2026").size()) : *shown;
  EXPECT_GE(kept.size(), 8u) << *shown;
  EXPECT_TRUE(path.starts_with(kept)) << *shown;
}

// A diff line longer than the list is wide scrolls sideways until its end is in sight, however
// narrow the window, split into two sides or unified.
TEST(PullRequestPage, ALongDiffLineScrollsSidewaysUntilItsEndShows) {
  const std::string long_text = "    let t = " + std::string(260, 'x') + ";";
  for (const ui::Size size : {ui::Size{490, 700}, ui::Size{1440, 800}}) {
    SCOPED_TRACE(size.width);
    test_support::AppDataFolder data("vasdel-pr-page-long-line", "pr-page-long-line");
    views_test::ViewHarness h;
    std::string seed = seed_text();
    const std::string from = "    let t = config.timeout();";
    for (auto at = seed.find(from); at != std::string::npos; at = seed.find(from, at + long_text.size()))
      seed.replace(at, from.size(), long_text);
    auto o = open_page(h, size, seed);
    const auto painted_end = [&]() -> std::optional<float> {
      for (const auto& op : o.window.window().scene().ops())
        if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text == long_text)
          return t->origin.x + t->layout->width;
      return std::nullopt;
    };
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find_text("fn run() {").has_value() && painted_end().has_value() && o.window.find("pr-diff-list");
    }));
    const auto list = *o.window.bounds("pr-diff-list");
    EXPECT_GT(*painted_end(), list.right()) << "the line runs past the list before it scrolls";
    // The bar along the list's foot says the lines go on; dragged to its end, it shows the line's end.
    o.window.draw();
    const auto bar = o.window.bounds("pr-diff-hscrollbar");
    ASSERT_TRUE(bar) << "no sideways bar";
    EXPECT_NEAR(bar->bottom(), list.bottom(), 1.0f);
    o.window.drag({bar->left() + 2, bar->center().y}, {bar->right() + 400, bar->center().y});
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] {
      const auto end = painted_end();
      return end && *end <= list.right();
    })) << "the bar took the line to " << painted_end().value_or(-1) << ", the list ends at " << list.right();
    o.window.drag({bar->right() - 2, bar->center().y}, {bar->left() - 400, bar->center().y});
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return painted_end() && *painted_end() > list.right(); }))
        << "the bar took the line back to its start";
    const auto over = o.window.find_text("fn run() {")->bounds.center();
    // Each wheel turn stops at the end; a few turns reach it.
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] {
      o.window.scroll_pixels(over, {-100000, 0});
      const auto end = painted_end();
      return end && *end <= list.right();
    })) << "the line ends at " << painted_end().value_or(-1) << ", the list at " << list.right();
  }
}

TEST(PullRequestPage, KeysMoveThroughFilesAndMarkThemViewed) {
  test_support::AppDataFolder data("vasdel-pr-page-keys", "pr-page-keys");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-header-src/limits.rs").has_value(); }));
  ASSERT_TRUE(o.window.click("pr-title"));
  // Display order: docs/logo.png, src/client.rs, src/limits.rs, README.md.
  ASSERT_TRUE(o.window.key("j"));
  ASSERT_TRUE(h.run_until([&] { return o.page().current_file() == std::optional<std::string>("src/client.rs"); }));
  ASSERT_TRUE(o.window.key("j"));
  ASSERT_TRUE(h.run_until([&] { return o.page().current_file() == std::optional<std::string>("src/limits.rs"); }));
  ASSERT_TRUE(o.window.key("v"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PUT /api/spaces/s1/pull-requests/42/viewed") == 1; }));
  bool sent = false;
  for (const auto& r : h.host.seen_requests())
    if (r.method == "PUT") sent = r.body == R"({"path":"src/limits.rs","viewed":true})";
  EXPECT_TRUE(sent);
  // Viewed collapses the file; the host keeps the mark.
  EXPECT_TRUE(o.page().collapsed().at("src/limits.rs"));
  EXPECT_TRUE(h.run_until([&] { return o.window.find_text("1 / 4 files viewed").has_value(); }));
  const auto stored = h.host.records_text("pull-request-files");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find(R"("path":"src/limits.rs","status":"modified","binary":false,"additions":1,"deletions":1,"viewed":true)"),
            std::string::npos);
  // n goes through the placed threads by line (t3 on line 20, then t1 on 21), wrapping round.
  ASSERT_TRUE(o.window.key("n"));
  ASSERT_TRUE(h.run_until([&] { return o.page().current_thread() == std::optional<std::string>("t3"); }));
  ASSERT_TRUE(o.window.key("n"));
  EXPECT_EQ(o.page().current_thread(), std::optional<std::string>("t1"));
  ASSERT_TRUE(o.window.key("n"));
  EXPECT_EQ(o.page().current_thread(), std::optional<std::string>("t3"));
}

// The page has the keyboard as it opens: its keys work before any click.
// Thousands of files have their tree and rows made on another thread: the page shows them
// loading rather than missing, and ends showing the list as the filter set last leaves it.
TEST(PullRequestPage, ALongFileListIsMadeOnAnotherThreadForTheFilterAsItIs) {
  test_support::AppDataFolder data("vasdel-pr-page-long", "pr-page-long");
  views_test::ViewHarness h;
  // The page's own ask for the list goes unanswered: the test hands the long list over.
  h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/files", [](const Request&) { return Response::hang(); });
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.page().loaded_request() != nullptr; }));
  records::PullRequestFileList list;
  list.head_sha = "h1";
  const std::size_t count = Page::kFilesMadeAtOnce + 500;
  std::size_t unviewed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto& f = list.files.emplace_back();
    f.path = fmt::format("dir{}/file{}.rs", i % 40, i);
    f.status = records::FileChangeStatus::Modified;
    f.additions = 40;
    f.deletions = 40;
    f.viewed = i % 3 == 0;
    unviewed += f.viewed ? 0 : 1;
  }
  o.view.update(h.app(), [&](Page& p, ui::Context<Page>& cx) { p.apply_all_files_result(list, cx); });
  o.window.draw();
  EXPECT_TRUE(o.page().files_pending());
  EXPECT_TRUE(o.window.find("pr-changes-loading").has_value());
  EXPECT_FALSE(o.window.find("pr-no-files").has_value());

  // The filter changes before the tree is in: the tree and rows shown are those it leaves.
  o.view.update(h.app(), [](Page& p, ui::Context<Page>& cx) { p.set_filter(pr::FileFilter::Unviewed, cx); });
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return !o.page().files_pending() && !o.page().rows_pending(); }));
  ASSERT_EQ(o.page().row_keys().size(), unviewed);
  for (const auto& key : o.page().row_keys()) {
    const auto at = std::ranges::find(list.files, key.path, &records::PullRequestFileEntry::path);
    ASSERT_NE(at, list.files.end());
    EXPECT_FALSE(at->viewed) << key.path;
  }
  EXPECT_GT(o.page().list_rows()->size(), Page::kRowsMadeAtOnce);
  EXPECT_TRUE(o.window.find("pr-folder-dir0").has_value());
  EXPECT_TRUE(o.window.find("pr-header-" + o.page().row_keys().front().path).has_value());
}

TEST(PullRequestPage, TheKeysWorkAsThePageOpens) {
  test_support::AppDataFolder data("vasdel-pr-page-opens", "pr-page-opens");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-header-src/limits.rs").has_value(); }));
  ASSERT_TRUE(o.window.key("j"));
  EXPECT_TRUE(h.run_until([&] { return o.page().current_file() == std::optional<std::string>("src/client.rs"); }));
}

TEST(PullRequestPage, ARefusedViewedMarkComesBackWithTheHostsWords) {
  test_support::AppDataFolder data("vasdel-pr-page-refused", "pr-page-refused");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-header-viewed-src/limits.rs").has_value(); }));
  h.host.route("PUT", "/api/spaces/{space}/pull-requests/{number}/viewed",
               [](const Request&) { return Response::error(503, "the forge is not answering"); });
  ASSERT_TRUE(o.window.click("pr-header-viewed-src/limits.rs"));
  ASSERT_TRUE(h.run_until([&] { return o.page().viewed_error().has_value(); }));
  // The mark flips back and the host's words say why.
  EXPECT_EQ(*o.page().viewed_error(), "the forge is not answering");
  EXPECT_FALSE(o.page().collapsed().at("src/limits.rs"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-viewed-error").has_value(); }));
  EXPECT_TRUE(o.window.find_text("0 / 4 files viewed").has_value());

  // A filter that leaves the refused file out does not hide the refusal: the line stays over
  // the diffs, and is still there when the file is back.
  o.view.update(h.app(), [](Page& p, ui::Context<Page>& cx) { p.set_file_viewed("README.md", true, cx); });
  EXPECT_FALSE(o.page().viewed_error().has_value());
  ASSERT_TRUE(h.run_until([&] { return o.page().viewed_error().has_value(); }));
  EXPECT_FALSE(o.page().collapsed().at("README.md"));
  ASSERT_TRUE(o.window.click("pr-filter-Commented"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find("pr-header-src/client.rs").has_value() &&
                                                       !o.window.find("pr-header-README.md").has_value(); }));
  EXPECT_TRUE(o.window.find("pr-viewed-error").has_value());
  ASSERT_TRUE(o.window.click("pr-filter-All"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-header-README.md").has_value(); }));
  EXPECT_TRUE(o.window.find("pr-viewed-error").has_value());
}

TEST(PullRequestPage, LayoutIsKeptForTheNextPage) {
  test_support::AppDataFolder data("vasdel-pr-page-layout", "pr-page-layout");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-layout-unified").has_value(); }));
  EXPECT_EQ(o.page().layout(), pr::DiffLayout::Split);
  ASSERT_TRUE(o.window.click("pr-layout-unified"));
  ASSERT_TRUE(h.run_until([&] { return o.page().layout() == pr::DiffLayout::Unified; }));
  std::ifstream in(state::page_prefs::pull_request_path());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "{\n  \"layout\": \"unified\"\n}");
  auto [window2, view2] = h.open<Page>([&](auto& cx) { return Page(views::host_api(h.app()), "s1", 42, cx); });
  EXPECT_EQ(h.app().read(view2).layout(), pr::DiffLayout::Unified);
  // The same layout chosen again writes nothing.
  std::filesystem::remove(state::page_prefs::pull_request_path());
  o.view.update(h.app(), [](Page& p, auto& cx) { p.choose_diff_layout(pr::DiffLayout::Unified, cx); });
  EXPECT_FALSE(std::filesystem::exists(state::page_prefs::pull_request_path()));
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("    let t = config.timeout();").has_value(); }));
  h.save_both_themes(o.window, build_png("unified"));
}

// A narrow window draws the diffs in the chosen layout beside the 264 px file list, the Viewed
// buttons with their word; the list's filters, key hints and the count of files viewed stay
// inside it. Each switch of the layout redraws the loaded diffs.
TEST(PullRequestPage, ANarrowWindowKeepsTheChosenLayoutAndTheFileList) {
  test_support::AppDataFolder data("vasdel-pr-page-narrow", "pr-page-narrow");
  views_test::ViewHarness h;
  auto o = open_page(h, {800, 700});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-header-viewed-src/client.rs").has_value();
  }));
  EXPECT_EQ(o.page().layout(), pr::DiffLayout::Split);
  EXPECT_TRUE(o.window.find_text("Viewed").has_value());
  const auto panel = o.window.bounds("pr-files-panel");
  ASSERT_TRUE(panel);
  EXPECT_FLOAT_EQ(panel->size.width, 264);
  // The key hints under the file list keep to one line inside the panel, each hint whole: the
  // first ones shown on it, one that does not fit left out (below the line, clipped away).
  const auto hints = o.window.bounds("pr-key-hints");
  ASSERT_TRUE(hints);
  EXPECT_LE(hints->right(), panel->right() + 0.5f);
  // A border, the padding, one line of badges and the padding again.
  EXPECT_LT(hints->size.height, 1 + 8 + 18 + 8 + 0.5f) << "the hints run onto a second line";
  for (const char* words : {"files \u00b7", "threads", "viewed"}) {
    const auto text = o.window.find_text(words);
    ASSERT_TRUE(text) << words;
    EXPECT_LT(text->bounds.size.height, 11 * 2.0f) << words << " runs onto a second line";
    if (text->bounds.top() >= hints->top() + 1 + 8 + 18 - 0.5f) continue;
    EXPECT_LE(text->bounds.right(), hints->right()) << words;
  }
  for (const char* id : {"pr-filter-All", "pr-filter-Unviewed", "pr-filter-Commented"}) {
    const auto pill = o.window.bounds(id);
    ASSERT_TRUE(pill) << id;
    EXPECT_LE(pill->right(), panel->right()) << id;
  }
  // The count of files viewed stands whole over the list rather than beside the diff's controls,
  // where it would push the line totals under them.
  const auto count = o.window.find_text("0 / 4 files viewed");
  ASSERT_TRUE(count);
  EXPECT_LE(count->bounds.right(), panel->right());
  EXPECT_GE(count->bounds.left(), panel->left());
  h.save_both_themes(o.window, build_png("narrow"));

  // The loaded diffs' rows follow the chosen layout each way.
  const auto rows_drawn_unified = [&](bool unified) {
    bool any = false;
    for (const auto& key : o.page().row_keys())
      if (const auto* loaded = std::get_if<state::pull_request::Loaded>(&key.body)) {
        any = true;
        if (loaded->unified != unified) return false;
      }
    return any;
  };
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return rows_drawn_unified(false); }));
  ASSERT_TRUE(o.window.click("pr-layout-unified"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return rows_drawn_unified(true); }));
  EXPECT_EQ(o.page().layout(), pr::DiffLayout::Unified);

  // A wider window keeps the choice.
  o.window.resize({1200, 800});
  o.window.draw();
  EXPECT_EQ(o.page().layout(), pr::DiffLayout::Unified);
  ASSERT_TRUE(o.window.click("pr-layout-split"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return rows_drawn_unified(false); }));
}

// The section control picks by position; a position past the third changes nothing.
TEST(PullRequestPage, TheSectionControlPicksByPosition) {
  test_support::AppDataFolder data("vasdel-pr-page-sections", "pr-page-sections");
  views_test::ViewHarness h;
  auto o = open_page(h);
  const std::pair<std::size_t, pr::PageView> cases[] = {
      {2, pr::PageView::Commits}, {0, pr::PageView::Conversation}, {1, pr::PageView::Changes}, {3, pr::PageView::Changes}};
  for (const auto& [index, view] : cases) {
    SCOPED_TRACE(index);
    o.view.update(h.app(), [index = index](Page& p, auto& cx) { p.choose_section(index, cx); });
    EXPECT_EQ(o.page().view(), view);
  }
}

// A request the host fails says what could not be loaded, with the host's words, under the page's
// header bar and nothing else of the page; Retry asks again at once and brings the request once
// the host answers.
TEST(PullRequestPage, AFailedRequestSaysWhatFailedAndRetryBringsIt) {
  struct Case {
    int status;
    const char* words;
    const char* shown;
  };
  const Case cases[] = {
      {500, "Internal error", "Could not load this pull request: the host ran into an error (Internal error)."},
      {403, "the forge token has expired", "Could not load this pull request: the forge token has expired."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    test_support::AppDataFolder data("vasdel-pr-page-failed", "pr-page-failed");
    views_test::ViewHarness h;
    auto mended = std::make_shared<std::atomic<bool>>(false);
    h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}", [c, mended](const Request&) {
      return *mended ? Response::json(view_json()) : Response::error(c.status, c.words);
    });
    auto o = open_page(h);
    ASSERT_TRUE(h.run_until_shown(o.window, "pr-failure-retry"));
    const auto* failure = std::get_if<std::string>(&o.page().pull_request());
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, c.words);
    EXPECT_TRUE(o.window.find_text(c.shown).has_value());
    EXPECT_FALSE(o.window.find("pr-tab-bar").has_value());
    EXPECT_TRUE(o.window.find_text("Pull requests").has_value());
    EXPECT_FALSE(o.window.find("pr-open-forge").has_value());
    *mended = true;
    ASSERT_TRUE(o.window.click("pr-failure-retry"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.page().loaded_request() && o.window.find("pr-tab-bar").has_value();
    }));
    EXPECT_FALSE(o.window.find("pr-failure").has_value());
  }
}

// An answer cut short or of the wrong types says so in words (the parser's own are no help to the
// user); the failure stays shown, never back to loading, until the refresh brings the request.
TEST(PullRequestPage, AnAnswerThatCannotBeReadIsNamedSoUntilTheRefreshBringsIt) {
  const std::pair<const char*, const char*> answers[] = {
      {"cut short", R"({"number": 42, "title": "Fix the lo)"},
      {"wrong types", R"({"number": "forty-two", "title": 7})"},
  };
  for (const auto& [name, body] : answers) {
    SCOPED_TRACE(name);
    test_support::AppDataFolder data("vasdel-pr-page-unreadable", "pr-page-unreadable");
    views_test::ViewHarness h;
    auto mended = std::make_shared<std::atomic<bool>>(false);
    h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}", [body = std::string(body), mended](const Request&) {
      return Response::json(*mended ? view_json() : body);
    });
    auto o = open_page(h);
    ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-failure").has_value(); }));
    const auto* failure = std::get_if<std::string>(&o.page().pull_request());
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "The host's answer could not be read.");
    EXPECT_TRUE(o.window.find_text("Could not load this pull request: the host's answer could not be read.").has_value());
    *mended = true;
    o.view.update(h.app(), [](Page& p, auto& cx) { p.refresh_tick(cx); });
    EXPECT_TRUE(std::holds_alternative<std::string>(o.page().pull_request())) << "a failure never goes back to loading";
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.page().loaded_request() && o.window.find("pr-tab-bar").has_value();
    }));
    EXPECT_FALSE(o.window.find("pr-failure").has_value());
  }
}

// Each way the sample host's faults misbehave on the request's own answer: one that fails shows
// the failure's own text (the host's words, never a parser's, never that a host which answered
// did not), and the refresh that follows the host's mending brings the request; a slow one shows the page
// coming until it is whole, and one that never comes shows it coming, saying after a while that it
// still waits, for as long as its request runs (once its time is up the page says the host did
// not answer, below).
TEST(PullRequestPage, EachFaultOfTheHostIsToldOrWaitedFor) {
  struct Case {
    const char* fault;
    const char* said;  // the start of what the page says; nothing when the request comes or stays coming
  };
  const Case cases[] = {
      {"status:503:the forge is down", "the forge is down"},
      {"status:404:no such pull-request-views", "no such pull-request-views"},
      {"status:403:the forge token has expired", "the forge token has expired"},
      {"truncated", "The host's answer could not be read."},
      {"cut", "The host's answer could not be read."},
      {"wrong-types", "The host's answer could not be read."},
      {"not-json", "The host's answer could not be read."},
      {"huge", "the host's answer is larger than"},
      {"slow:4000", nullptr},
      {"never", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    test_support::AppDataFolder data("vasdel-pr-page-faults", "pr-page-faults");
    views_test::ViewHarness h;
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/pull-requests/42=") + c.fault), "");
    auto o = open_page(h);
    if (!c.said) {
      ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-changes-loading").has_value(); }));
      if (std::string_view(c.fault) == "never") {
        // The tree and the diffs answer; the request itself stays on its way, and after a while
        // the page says it is still waiting rather than only showing the page coming.
        ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/pull-requests/42/") > 0; }));
        EXPECT_FALSE(o.window.find("pr-failure").has_value());
        ASSERT_TRUE(h.run_until_shown(o.window, "pr-waiting"));
        EXPECT_TRUE(o.window.find_text("Still waiting for the host to send this pull request\u2026").has_value());
        EXPECT_TRUE(o.window.find("pr-changes-loading").has_value());
        continue;
      }
      ASSERT_TRUE(h.run_until([&] { return o.page().loaded_request() && o.window.find("pr-tab-bar").has_value(); }));
      continue;
    }
    ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-failure").has_value(); }));
    const auto* failure = std::get_if<std::string>(&o.page().pull_request());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with(c.said)) << *failure;
    EXPECT_EQ(failure->find("not answer"), std::string::npos) << *failure;
    const auto all = o.window.all();
    EXPECT_TRUE(std::ranges::any_of(all, [&](const auto& e) {
      return e.text.starts_with("Could not load this pull request: ");
    }));
    EXPECT_TRUE(o.window.find("pr-failure-retry").has_value());
    ASSERT_EQ(h.host.set_faults(""), "");
    o.view.update(h.app(), [](Page& p, auto& cx) { p.refresh_tick(cx); });
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.page().loaded_request() && o.window.find("pr-tab-bar").has_value();
    }));
    EXPECT_FALSE(o.window.find("pr-failure").has_value());
  }
}

// A request the host keeps past the request's time is said not to have come, until the refresh
// brings it once the host mends; it is no page coming for ever. The request's time is made short.
TEST(PullRequestPage, ARequestTheHostKeepsIsSaidNotToHaveComeUntilTheRefreshBringsIt) {
  struct Case {
    const char* path;
    const char* tab;  // the tab that shows it, none for the page itself
    const char* failed;
    const char* said;
    const char* loaded_id;    // shown once it came
    const char* loaded_text;  // or this text
  };
  const Case cases[] = {
      {"/api/spaces/s1/pull-requests/42", nullptr, "pr-failure",
       "Could not load this pull request: the host did not answer in time.", "pr-tab-bar", nullptr},
      {"/api/spaces/s1/pull-requests/42/threads", "pr-tab-conversation", "pr-threads-failed",
       "The host did not answer in time.", nullptr, "Threads not on the current diff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    test_support::AppDataFolder data("vasdel-pr-page-never", "pr-page-never");
    views_test::ViewHarness h;
    h.limit_requests(std::chrono::milliseconds(300));
    ASSERT_EQ(h.host.set_faults(std::string("GET ") + c.path + "=never"), "");
    auto o = open_page(h, {900, 700});
    if (c.tab) {
      ASSERT_TRUE(h.run_until_shown(o.window, c.tab));
      ASSERT_TRUE(o.window.click(c.tab));
    }
    ASSERT_TRUE(h.run_until_shown(o.window, c.failed));
    EXPECT_TRUE(o.window.find_text(c.said).has_value());
    ASSERT_EQ(h.host.set_faults(""), "");
    o.view.update(h.app(), [](Page& p, auto& cx) { p.refresh_tick(cx); });
    if (c.loaded_id) ASSERT_TRUE(h.run_until_shown(o.window, c.loaded_id));
    else ASSERT_TRUE(h.run_until_text_shown(o.window, c.loaded_text));
  }
}

// A list of changed files the host fails shows the failure's own text in place of the files,
// under the request's own page; the list is not asked for again while the request's head stays,
// not even by the refresh, until the user presses Retry, which brings the files.
TEST(PullRequestPage, AFileListThatFailsShowsItsTextAndIsNotAskedAgain) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"truncated", "The host's answer could not be read."},
      {"wrong-types", "The host's answer could not be read."},
      {"status:503:the forge is down", "the forge is down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    test_support::AppDataFolder data("vasdel-pr-page-files-faults", "pr-page-files-faults");
    views_test::ViewHarness h;
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/pull-requests/42/files=") + c.fault), "");
    auto o = open_page(h);
    ASSERT_TRUE(h.run_until_shown(o.window, "pr-files-failure"));
    EXPECT_TRUE(o.window.find_text(c.said).has_value());
    EXPECT_TRUE(o.window.find("pr-tab-bar").has_value());
    const auto asked = h.requests_to("GET /api/spaces/s1/pull-requests/42/files");
    ASSERT_EQ(h.host.set_faults(""), "");
    o.view.update(h.app(), [](Page& p, auto& cx) { p.refresh_tick(cx); });
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/pull-requests/42/threads") >= 2; }));
    h.run_until_idle();
    o.window.draw();
    EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/files"), asked);
    EXPECT_TRUE(o.window.find_text(c.said).has_value());
    ASSERT_TRUE(o.window.click("pr-files-retry"));
    ASSERT_TRUE(h.run_until_shown(o.window, "pr-files-panel"));
    EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/files"), asked + 1);
    EXPECT_FALSE(o.window.find("pr-files-failure").has_value());
  }
}

// A file's changes or the commits the host fails show the failure's own text in their place,
// while what did load stays; neither is asked for again by the refresh of an unchanged head,
// and the commits come once the user presses Retry.
TEST(PullRequestPage, ChangesAndCommitsThatFailShowTheirText) {
  test_support::AppDataFolder data("vasdel-pr-page-parts-failed", "pr-page-parts-failed");
  views_test::ViewHarness h;
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/s1/pull-requests/42/lines=status:500:the diff is too large,"
                              "GET /api/spaces/s1/pull-requests/42/commits=status:503:the forge is down"),
            "");
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_all_text("the diff is too large").size() >= 2;
  }));
  EXPECT_FALSE(o.window.find_text("Retry").has_value());

  ASSERT_TRUE(o.window.click("pr-tab-commits"));
  ASSERT_TRUE(h.run_until_shown(o.window, "pr-commits-failed"));
  // It stands centred in the page.
  const auto page = o.window.bounds("pr-page");
  const auto words = o.window.find_text("the forge is down");
  ASSERT_TRUE(page && words);
  EXPECT_NEAR(words->bounds.center().x, page->center().x, 2.0f);
  const auto diffs = h.requests_to("GET /api/spaces/s1/pull-requests/42/lines");
  const auto commits = h.requests_to("GET /api/spaces/s1/pull-requests/42/commits");
  ASSERT_EQ(h.host.set_faults(""), "");
  o.view.update(h.app(), [](Page& p, auto& cx) { p.refresh_tick(cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/pull-requests/42/threads") >= 2; }));
  h.run_until_idle();
  o.window.draw();
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/lines"), diffs);
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/commits"), commits);
  EXPECT_TRUE(o.window.find("pr-commits-failed").has_value());
  ASSERT_TRUE(o.window.click("pr-commits-retry"));
  ASSERT_TRUE(h.run_until_shown(o.window, "pr-commits"));
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/commits"), commits + 1);
  EXPECT_FALSE(o.window.find("pr-commits-failed").has_value());
}

TEST(PullRequestPage, CommitsAndConversation) {
  test_support::AppDataFolder data("vasdel-pr-page-commits", "pr-page-commits");
  views_test::ViewHarness h;
  auto o = open_page(h, {900, 700});
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-tab-commits").has_value() && o.page().loaded_commits(); }));
  ASSERT_TRUE(o.window.click("pr-tab-commits"));
  // Two commits by one author (the same e-mail).
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("2 commits · 1 author").has_value(); }));
  ASSERT_TRUE(o.window.find("pr-commit-body-c1aaaaaaaaaa").has_value());
  ASSERT_TRUE(o.window.click("pr-commit-body-c1aaaaaaaaaa"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("Details of the change.").has_value(); }));
  EXPECT_EQ(o.page().view(), pr::PageView::Commits);
  h.save_both_themes(o.window, build_png("commits"));
  // A commit's card shows its changes alone.
  ASSERT_TRUE(o.window.click("pr-commit-c2"));
  ASSERT_TRUE(h.run_until([&] { return o.page().selected_commit() == std::optional<std::string>("c2"); }));
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("1 files in this commit").has_value(); }));
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/files?commit=c2"), 1u);
  EXPECT_TRUE(o.window.find_text("Commit c2 Tidy the client").has_value());
  ASSERT_TRUE(o.window.click("pr-all-changes"));
  ASSERT_TRUE(h.run_until([&] { return !o.page().selected_commit().has_value(); }));
  // The conversation: the description, the review and the thread that is not on the diff.
  ASSERT_TRUE(o.window.click("pr-tab-conversation"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("Threads not on the current diff").has_value(); }));
  EXPECT_TRUE(o.window.find_text("Moves the fixed timeout into the config.").has_value());
  EXPECT_TRUE(o.window.find_text("approved").has_value());
  EXPECT_TRUE(o.window.find_text("src/limits.rs · old line 3").has_value());
  h.save_both_themes(o.window, build_png("conversation"));
}

// Threads the host could not give are not "no threads": the conversation, and the files'
// Commented filter, show the failure's own text beside the description and the reviews, and the
// refresh brings the threads once the host mends.
TEST(PullRequestPage, ThreadsThatCouldNotLoadAreSaidOnTheConversationUntilTheRefreshBringsThem) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:500:the forge is down", "the forge is down"},
      {"truncated", "The host's answer could not be read."},
      {"wrong-types", "The host's answer could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    test_support::AppDataFolder data("vasdel-pr-page-threads-failed", "pr-page-threads-failed");
    views_test::ViewHarness h;
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/pull-requests/42/threads=") + c.fault), "");
    auto o = open_page(h, {900, 700});
    // The files commented on are told by the threads: the Commented filter says why it cannot.
    ASSERT_TRUE(h.run_until_shown(o.window, "pr-filter-Commented"));
    ASSERT_TRUE(o.window.click("pr-filter-Commented"));
    ASSERT_TRUE(h.run_until_shown(o.window, "pr-files-threads-failed"));
    EXPECT_TRUE(o.window.find_text(c.said).has_value());
    EXPECT_FALSE(o.window.find_text("No changed files.").has_value());
    ASSERT_TRUE(o.window.click("pr-filter-All"));
    ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-tab-conversation").has_value(); }));
    ASSERT_TRUE(o.window.click("pr-tab-conversation"));
    ASSERT_TRUE(h.run_until_shown(o.window, "pr-threads-failed"));
    const auto said = o.window.find_text(c.said);
    const auto description = o.window.find_text("Moves the fixed timeout into the config.");
    ASSERT_TRUE(said && description);
    EXPECT_TRUE(o.window.find_text("approved").has_value());
    // In the threads' place in the column.
    const auto failed = o.window.bounds("pr-threads-failed");
    ASSERT_TRUE(failed);
    EXPECT_LE(failed->left(), description->bounds.left() + 0.5f);
    EXPECT_GT(said->bounds.top(), o.window.find_text("approved")->bounds.bottom());
    ASSERT_EQ(h.host.set_faults(""), "");
    o.view.update(h.app(), [](Page& p, auto& cx) { p.refresh_tick(cx); });
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find_text("Threads not on the current diff").has_value();
    }));
    EXPECT_FALSE(o.window.find("pr-threads-failed").has_value());
  }
}

// Files that could not load and commits that could not load each show the failure's own text
// centred across the tab's body, at the same height; the checks say theirs with a Retry.
TEST(PullRequestPage, EveryTabThatCouldNotLoadSaysItAlike) {
  test_support::AppDataFolder data("vasdel-pr-page-tabs-failed", "pr-page-tabs-failed");
  views_test::ViewHarness h;
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/s1/pull-requests/42/files=truncated,"
                              "GET /api/spaces/s1/pull-requests/42/checks=status:500:the forge is down,"
                              "GET /api/spaces/s1/pull-requests/42/commits=status:503:the forge is down"),
            "");
  auto o = open_page(h, {1440, 900});
  struct Tab {
    const char* tab;
    const char* words;
    const char* shown;
  };
  const Tab tabs[] = {
      {"pr-tab-files", "The host's answer could not be read.", "pr-files-failure"},
      {"pr-tab-commits", "the forge is down", "pr-commits-failed"},
  };
  std::optional<float> top;
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.tab);
    ASSERT_TRUE(h.run_until_shown(o.window, t.tab));
    ASSERT_TRUE(o.window.click(t.tab));
    ASSERT_TRUE(h.run_until_shown(o.window, t.shown));
    const auto page = o.window.bounds("pr-page");
    const auto words = o.window.find_text(t.words);
    ASSERT_TRUE(page && words);
    EXPECT_NEAR(words->bounds.center().x, page->center().x, 2.0f);
    const float at = words->bounds.top();
    if (top) {
      EXPECT_NEAR(at, *top, 1.0f) << "the words stand at another height than on the first tab";
    }
    top = at;
    h.save_both_themes(o.window, build_png(std::string("tab-failed-") + t.tab));
  }
  ASSERT_TRUE(o.window.click("pr-checks-indicator"));
  ASSERT_TRUE(h.run_until_shown(o.window, "pr-checks-retry"));
  const auto page = o.window.bounds("pr-page");
  const auto bar = o.window.bounds("pr-tab-bar");
  ASSERT_TRUE(page && bar);
  const ui::Bounds body{{page->left(), bar->bottom()}, {page->size.width, page->bottom() - bar->bottom()}};
  EXPECT_TRUE(views_test::said_like_a_load_failure(
      o.window, "the forge is down", "pr-checks-retry", body));
}

// Threads on their way are no failure: the conversation shows no thread section and no failure for
// as long as the host keeps them, and the Commented filter keeps no file; the answer that comes in
// the end fills both.
TEST(PullRequestPage, ThreadsOnTheirWayShowNothingUntilTheyCome) {
  test_support::AppDataFolder data("vasdel-pr-page-threads-slow", "pr-page-threads-slow");
  views_test::ViewHarness h;
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/s1/pull-requests/42/threads=held"), "");
  auto o = open_page(h, {900, 700});
  ASSERT_TRUE(h.run_until_shown(o.window, "pr-filter-Commented"));
  ASSERT_TRUE(o.window.click("pr-filter-Commented"));
  ASSERT_TRUE(h.run_until_shown(o.window, "pr-no-files"));
  EXPECT_TRUE(o.window.find_text("No files match.").has_value());
  EXPECT_FALSE(o.window.find("pr-files-threads-failed").has_value());
  ASSERT_TRUE(o.window.click("pr-filter-All"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-tab-conversation").has_value(); }));
  ASSERT_TRUE(o.window.click("pr-tab-conversation"));
  ASSERT_TRUE(h.run_until_text_shown(o.window, "Moves the fixed timeout into the config."));
  EXPECT_FALSE(o.window.find("pr-threads-failed").has_value());
  EXPECT_FALSE(o.window.find_text("Threads not on the current diff").has_value());
  std::size_t released = 0;
  ASSERT_TRUE(h.run_until([&] { return (released += h.host.release_held()) > 0; }));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Threads not on the current diff").has_value();
  }));
  EXPECT_FALSE(o.window.find("pr-threads-failed").has_value());
}

// A description that holds only white space, of any script, is no description.
TEST(PullRequestPage, ADescriptionOfOnlyWhiteSpaceSaysThereIsNone) {
  struct Case {
    const char* body;  // as JSON text
    bool none;
  };
  for (const auto& c : {Case{R"( \n\t )", true}, Case{R"(\u00a0\u2003\u3000)", true}, Case{R"(\u00a0ok)", false}}) {
    test_support::AppDataFolder data("vasdel-pr-page-blank", "pr-page-blank");
    views_test::ViewHarness h;
    std::string seed = seed_text();
    const std::string body = R"("body": "Moves the fixed timeout into the config.")";
    ASSERT_NE(seed.find(body), std::string::npos);
    seed.replace(seed.find(body), body.size(), std::string(R"("body": ")") + c.body + "\"");
    ASSERT_TRUE(h.host.seed(seed));
    views::app::bind_app_keys(h.app());
    auto [window, view] = h.open<Page>([&](auto& cx) { return Page(views::host_api(h.app()), "s1", 42, cx); }, {900, 700});
    ASSERT_TRUE(h.run_until([&] { return window.find("pr-tab-conversation").has_value(); }));
    ASSERT_TRUE(window.click("pr-tab-conversation"));
    ASSERT_TRUE(h.run_until([&] { return window.find_text("Threads not on the current diff").has_value(); })) << c.body;
    EXPECT_EQ(window.find_text("No description.").has_value(), c.none) << c.body;
  }
}

// Whatever element a test draws from the page, in a window of its own.
struct Stage {
  static constexpr std::string_view kTypeName = "Stage";
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Stage>& cx) {
    return ui::AnyElement(ui::div().id("stage").size_full().flex_row().items_start().child(build(cx.app())));
  }
};

TEST(PullRequestPage, AvatarStacksOverlapAndCountTheRest) {
  test_support::AppDataFolder data("vasdel-pr-page-avatars", "pr-page-avatars");
  views_test::ViewHarness h;
  auto o = open_page(h);
  struct Case {
    std::size_t people, most;
    float width;
    std::optional<std::string> rest;
  };
  const std::vector<Case> cases = {{9, 5, 76, "+4"}, {2, 3, 34, std::nullopt}, {4, 3, 48, "+1"}, {0, 5, 0, std::nullopt}};
  for (const auto& c : cases) {
    std::vector<records::CommitPerson> people;
    for (std::size_t i = 0; i < c.people; ++i)
      people.push_back({"Person " + std::to_string(i), fmt::format("p{}@x", i), fmt::format("p{}", i), std::nullopt});
    auto [window, view] = h.open<Stage>(
        [&](auto&) {
          return Stage{[&h, &o, people, most = c.most](ui::App& app) {
            return h.app().read(o.view).render_avatar_stack(people, most, app);
          }};
        },
        {300, 60});
    window.draw();
    const auto stage = window.bounds("stage");
    ASSERT_TRUE(stage);
    // The stack box is the first child of the stack's row: its width is that of the avatars.
    bool found_width = false;
    for (const auto& e : window.all())
      if (e.bounds.origin.x == stage->origin.x && std::abs(e.bounds.size.height - 20) < 0.5f &&
          std::abs(e.bounds.size.width - c.width) < 0.5f)
        found_width = true;
    EXPECT_TRUE(found_width || c.people == 0) << c.people << " people";
    EXPECT_EQ(window.find_text("+" + std::to_string(c.people > c.most ? c.people - c.most : 0)).has_value(), c.rest.has_value())
        << c.people << " people";
  }
}

// The letter of each avatar: the login's, a bot's "app/" left out; the name's without a login.
TEST(PullRequestPage, AvatarStackLettersFollowTheAvatarRule) {
  test_support::AppDataFolder data("vasdel-pr-page-avatar-letters", "pr-page-avatar-letters");
  views_test::ViewHarness h;
  auto o = open_page(h);
  const std::vector<records::CommitPerson> people = {
      {"Renovate Bot", "bot@x", "app/renovate", std::nullopt},
      {"zoe quinn", "zoe@x", std::nullopt, std::nullopt},
  };
  auto [window, view] = h.open<Stage>(
      [&](auto&) {
        return Stage{[&h, &o, people](ui::App& app) { return h.app().read(o.view).render_avatar_stack(people, 5, app); }};
      },
      {300, 60});
  window.draw();
  EXPECT_TRUE(window.find_text("R").has_value());
  EXPECT_FALSE(window.find_text("A").has_value());
  EXPECT_TRUE(window.find_text("Z").has_value());
}

// A thread's comments: author (or "ghost"), age and text, a line between comments, none above the
// first.
TEST(PullRequestPage, ThreadCommentsAreSeparatedByALine) {
  test_support::AppDataFolder data("vasdel-pr-page-thread-comments", "pr-page-thread-comments");
  views_test::ViewHarness h;
  constexpr std::int64_t kNow = 1765900000000;
  std::vector<records::ThreadComment> comments(2);
  comments[0].id = "c1";
  comments[0].author = records::ForgeUser{"sam", std::nullopt};
  comments[0].body = "Should this come from the config?";
  comments[0].created_at = kNow - 3 * 3'600'000;
  comments[1].id = "c2";
  comments[1].body = "It does now.";
  comments[1].created_at = kNow;
  auto [window, view] = h.open<Stage>(
      [&](auto&) {
        return Stage{[comments](ui::App& app) {
          auto column = ui::div().w(ui::px(400)).flex_col();
          for (std::size_t i = 0; i < comments.size(); ++i)
            column = std::move(column).child(pr::render_thread_comment(comments[i], i, kNow, ui::AnyElement(ui::div()), app));
          return ui::AnyElement(std::move(column));
        }};
      },
      {420, 200});
  window.draw();
  EXPECT_TRUE(window.find_text("sam"));
  EXPECT_TRUE(window.find_text("3h"));
  EXPECT_TRUE(window.find_text("ghost"));
  EXPECT_TRUE(window.find_text("now"));
  const auto first = window.find("pr-thread-comment-c1"), second = window.find("pr-thread-comment-c2");
  ASSERT_TRUE(first && second && first->style && second->style);
  EXPECT_EQ(first->style->border_widths.top, 0.0f);
  EXPECT_EQ(second->style->border_widths.top, 1.0f);
  EXPECT_FLOAT_EQ(second->bounds.top(), first->bounds.bottom());
  // 10 px above the header (under the line), 6 px between header and text, 10 px under the text.
  for (const auto& [outer, body, header, line] :
       {std::tuple{*first, "pr-comment-c1", "sam", 0.0f}, std::tuple{*second, "pr-comment-c2", "ghost", 1.0f}}) {
    const auto text = window.bounds(body);
    const auto name = window.find_text(header);
    ASSERT_TRUE(text && name) << body;
    EXPECT_NEAR(name->bounds.top(), outer.bounds.top() + line + 10, 2.5f) << body;
    EXPECT_NEAR(text->top() - name->bounds.bottom(), 6.0f, 1.5f) << body;
    EXPECT_NEAR(outer.bounds.bottom() - text->bottom(), 10.0f, 0.5f) << body;
    EXPECT_NEAR(text->left() - outer.bounds.left(), 12.0f, 0.5f) << body;
  }
  h.save_both_themes(window, build_png("thread-comments"));
}

TEST(PullRequestPage, ChecksViewAndEscape) {
  test_support::AppDataFolder data("vasdel-pr-page-checks", "pr-page-checks");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-checks-indicator").has_value(); }));
  ASSERT_TRUE(o.window.click("pr-tab-commits"));
  ASSERT_TRUE(h.run_until([&] { return o.page().view() == pr::PageView::Commits; }));
  ASSERT_TRUE(o.window.click("pr-checks-indicator"));
  ASSERT_TRUE(h.run_until([&] { return o.page().view() == pr::PageView::Checks; }));
  EXPECT_EQ(o.page().previous_view(), pr::PageView::Commits);
  ASSERT_TRUE(o.window.click("pr-title"));
  ASSERT_TRUE(o.window.key("escape"));
  ASSERT_TRUE(h.run_until([&] { return o.page().view() == pr::PageView::Commits; }));
}

// A check picked from outside waits for the checks to load; a new pick replaces it, and showing
// the checks again without one before they have loaded keeps it waiting.
TEST(PullRequestPage, TheCheckAskedForLastIsTheOneWaitingForTheChecks) {
  test_support::AppDataFolder data("vasdel-pr-page-checks-target", "pr-page-checks-target");
  views_test::ViewHarness h;
  // The checks do not answer until the test ends.
  const HeldAnswers held(h, "/api/spaces/{space}/pull-requests/{number}/checks");
  auto o = open_page(h);
  auto show = [&](std::optional<records::CheckSelection> selection) {
    o.view.update(h.app(), [&](Page& p, ui::Context<Page>& cx) { p.show_checks(cx, selection); });
  };
  auto waiting = [&] { return o.page().checks_pane()->read(h.app()).state().pending_selection; };
  const records::CheckSelection first{7, 70}, second{8, std::nullopt};
  show(first);
  EXPECT_EQ(waiting(), first);
  show(second);
  EXPECT_EQ(waiting(), second);
  show(std::nullopt);
  EXPECT_EQ(waiting(), second);
  EXPECT_EQ(o.page().view(), pr::PageView::Checks);
}

TEST(PullRequestPage, LoadingAndNarrowWindow) {
  test_support::AppDataFolder data("vasdel-pr-page-loading", "pr-page-loading");
  views_test::ViewHarness h;
  // The request does not answer until the test ends.
  const HeldAnswers held(h, "/api/spaces/{space}/pull-requests/{number}");
  auto o = open_page(h, {640, 520});
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-changes-loading").has_value(); }));
  EXPECT_TRUE(o.window.find_text("#42").has_value());
  EXPECT_TRUE(o.window.find("pr-filter-All").has_value());
  h.save_both_themes(o.window, build_png("loading-narrow"));
  // The conversation waits behind its placeholder.
  ASSERT_TRUE(o.window.click("pr-tab-conversation"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-loading").has_value(); }));
  h.save_both_themes(o.window, build_png("loading-conversation"));
  // Its five text lines: the skeleton widths, the fifth a short last line, 13 px text.
  const auto lines = o.window.find("pr-loading-lines");
  ASSERT_TRUE(lines);
  std::vector<ui::Element*> bars;
  lines->element->for_each_child([&](ui::AnyElement& c) { bars.push_back(c.get()); });
  const float widths[] = {0.82f, 0.9175f, 0.8331f, 0.9325f, 0.42f};
  ASSERT_EQ(bars.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const ui::Style* style = bars[i]->own_style();
    ASSERT_TRUE(style && style->text && style->text->font_size) << i;
    EXPECT_EQ(style->width.kind, ui::Length::Kind::Fraction) << i;
    EXPECT_NEAR(style->width.value, widths[i], 1e-4) << i;
    EXPECT_EQ(*style->text->font_size, ui::px(13)) << i;
  }
}

}  // namespace

namespace {

TEST(PullRequestPage, OnePictureFetchPerAddressAndTheInitialWhenItFails) {
  test_support::AppDataFolder data("vasdel-pr-page-avatars", "pr-page-avatars");
  views_test::ViewHarness h;
  std::string seed = seed_text();
  const std::string picture = R"({"login": "sam", "avatarUrl": ")" + h.host.url() + R"(/u/sam.png"})";
  for (auto at = seed.find(R"({"login": "sam"})"); at != std::string::npos; at = seed.find(R"({"login": "sam"})"))
    seed.replace(at, std::string_view(R"({"login": "sam"})").size(), picture);
  ASSERT_TRUE(h.host.seed(seed));
  auto [window, view] = h.open<Page>([&](auto& cx) { return Page(views::host_api(h.app()), "s1", 42, cx); }, {1200, 800});
  const auto& page = [&]() -> const Page& { return h.app().read(view); };
  ASSERT_TRUE(h.run_until([&] { return page().loaded_request() && page().loaded_threads() && page().loaded_commits(); }));
  EXPECT_EQ(page().avatar_fetches(), 1u);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /u/sam.png") == 1; }));
  // The picture is not there (404): the comment keeps sam's initial.
  ASSERT_TRUE(h.run_until([&] { return window.find_text("Should this come from the config?").has_value(); }));
  EXPECT_TRUE(window.find_text("S").has_value());
  h.app().update(view, [](Page& p, ui::Context<Page>& cx) { p.refresh_tick(cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/pull-requests/42/threads") == 2; }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(h.requests_to("GET /u/sam.png"), 1u);
}

}  // namespace

namespace {

// A review's author is pictured like a comment's: once the page has the picture, the timeline card
// shows it instead of the initial.
TEST(PullRequestPage, ATimelineCardShowsItsAuthorsPicture) {
  test_support::AppDataFolder data("vasdel-pr-page-timeline-avatar", "pr-page-timeline-avatar");
  views_test::ViewHarness h;
  const auto red = ui::decode_image(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#ff0000"/></svg>)",
      "svg");
  ASSERT_TRUE(red);
  const auto png = ui::encode_png(**red);
  ASSERT_TRUE(png);
  h.host.route("GET", "/u/sam.png", [bytes = *png](const test_support::Request&) {
    test_support::Response r;
    r.content_type = "image/png";
    r.body = bytes;
    return r;
  });
  std::string seed = seed_text();
  const std::string picture = R"({"login": "sam", "avatarUrl": ")" + h.host.url() + R"(/u/sam.png"})";
  for (auto at = seed.find(R"({"login": "sam"})"); at != std::string::npos; at = seed.find(R"({"login": "sam"})"))
    seed.replace(at, std::string_view(R"({"login": "sam"})").size(), picture);
  ASSERT_TRUE(h.host.seed(seed));
  auto [window, view] = h.open<Page>([&](auto& cx) { return Page(views::host_api(h.app()), "s1", 42, cx); }, {1200, 800});
  ASSERT_TRUE(h.run_until([&] { return window.find("pr-tab-conversation").has_value(); }));
  ASSERT_TRUE(window.click("pr-tab-conversation"));
  // The review's card: "sam" beside its verdict, the avatar 0.5 rem before the name.
  const auto avatar_pixel = [&]() -> std::optional<ui::Rgba> {
    const auto verdict = window.find_text("approved");
    if (!verdict) return std::nullopt;
    for (const auto& name : window.find_all_text("sam"))
      if (std::abs(name.bounds.center().y - verdict->bounds.center().y) < 2)
        return window.pixels().at(static_cast<int>(name.bounds.left() - 8 - 10), static_cast<int>(name.bounds.center().y));
    return std::nullopt;
  };
  const bool pictured = h.run_until([&] {
    window.draw();
    const auto p = avatar_pixel();
    return p && p->r > 0.8f && p->g < 0.25f && p->b < 0.25f;
  }, std::chrono::seconds(5));
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-pull-timeline-avatar.png");
  EXPECT_TRUE(pictured) << "the review's avatar is not the author's picture";
}

TEST(PullRequestPage, AtMostSixDiffLoadsRunAtOnce) {
  test_support::AppDataFolder data("vasdel-pr-page-six", "pr-page-six");
  views_test::ViewHarness h;
  std::string files, lines;
  for (int i = 0; i < 8; ++i) {
    const std::string path = fmt::format("src/f{}.rs", i);
    files += fmt::format(R"({}{{"path": "{}", "status": "modified", "binary": false, "additions": 1, "deletions": 1, "viewed": false}})",
                         i ? "," : "", path);
    lines += fmt::format(R"({}"{}": {})", i ? "," : "", path, diff_of(path, 10));
  }
  std::string seed = seed_text();
  seed.replace(seed.find(R"("pull-request-files": {)"), std::string_view(R"("pull-request-files": {)").size(),
               R"("pull-request-files": {"s1/43": {"baseSha": "b0", "headSha": "h1", "files": [)" + files + "]},");
  seed.replace(seed.find(R"("pull-request-lines": {)"), std::string_view(R"("pull-request-lines": {)").size(),
               R"("pull-request-lines": {"s1/43": {)" + lines + "},");
  seed.replace(seed.find(R"("pull-request-views": {"s1/42": {"spaceId": "s1", "forge": "github", "number": 42,)"),
               std::string_view(R"("pull-request-views": {"s1/42": {"spaceId": "s1", "forge": "github", "number": 42,)").size(),
               R"("pull-request-views": {"s1/43": {"spaceId": "s1", "forge": "github", "number": 43,)");
  ASSERT_TRUE(h.host.seed(seed));
  // Each diff answers only once the test lets it go, so that the page has to wait for a free load.
  auto slow = std::make_shared<std::atomic<int>>(0);
  h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/lines", [slow](const Request& r) {
    ++*slow;
    const auto path = r.query_value("path").value_or("");
    Response diff = Response::json(diff_of(path, 10));
    diff.held = true;
    return diff;
  });
  auto [window, view] = h.open<Page>([&](auto& cx) { return Page(views::host_api(h.app()), "s1", 43, cx); }, {1200, 900});
  const auto& page = [&]() -> const Page& { return h.app().read(view); };
  ASSERT_TRUE(h.run_until([&] { return page().diff_loads_running() > 0; }));
  EXPECT_LE(page().diff_loads_running(), Page::kDiffLoads);
  EXPECT_EQ(page().diff_loads_running(), 6u);
  ASSERT_TRUE(h.run_until([&] {
    (void)h.host.release_held();
    return page().file_diffs().size() == 8;
  }));
  EXPECT_EQ(slow->load(), 8);
  EXPECT_EQ(page().diff_loads_running(), 0u);
}

}  // namespace

namespace {

TEST(PullRequestPage, ANarrowWindowKeepsTheControlsInside) {
  test_support::AppDataFolder data("vasdel-pr-page-narrow", "pr-page-narrow");
  views_test::ViewHarness h;
  auto o = open_page(h, {720, 560});
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("    let t = config.timeout();").has_value(); }));
  for (const char* id : {"pr-header-viewed-src/client.rs", "pr-view-options", "pr-layout-unified", "pr-checks-indicator"}) {
    const auto b = o.window.bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_LE(b->origin.x + b->size.width, 720.0f) << id;
    EXPECT_GT(b->size.width, 0.0f) << id;
  }
  h.save_both_themes(o.window, build_png("narrow"));
  // Narrower still, the diff header cuts its count text and keeps the line counts on one line.
  views_test::ViewHarness h2;
  auto o2 = open_page(h2, {540, 560});
  ASSERT_TRUE(h2.run_until([&] { return o2.window.find_text("+2").has_value(); }));
  const auto added = o2.window.find_text("+2"), removed = o2.window.find_text("\u22122");
  const auto summary = o2.window.bounds("pr-diff-summary");
  ASSERT_TRUE(added && removed && summary);
  EXPECT_NEAR(added->bounds.origin.y, removed->bounds.origin.y, 0.5);
  EXPECT_LT(added->bounds.size.height, 20.0f);
  EXPECT_LE(removed->bounds.origin.x + removed->bounds.size.width, summary->origin.x + summary->size.width + 0.5f);
  h2.save_both_themes(o2.window, build_png("narrower"));
}

// At a larger interface zoom the narrow file list keeps each filter's word on one line inside
// the panel, and the diff's totals give way rather than run under the layout switch.
TEST(PullRequestPage, ALargerZoomKeepsTheFiltersWholeAndTheTotalsBesideTheSwitch) {
  test_support::AppDataFolder data("vasdel-pr-page-zoomed", "pr-page-zoomed");
  for (const int zoom : {100, 110, 125}) {
    SCOPED_TRACE(zoom);
    views_test::ViewHarness h;
    theme::set_ui_zoom_percent(h.app(), zoom);
    auto o = open_page(h, {420, 700});  // the page beside the sidebar of a 760 window
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("pr-header-viewed-src/client.rs").has_value();
    }));
    const auto panel = o.window.bounds("pr-files-panel");
    ASSERT_TRUE(panel);
    const float line = 12.f * static_cast<float>(zoom) / 100.f * 2.f;
    for (const char* label : {"All", "Unviewed", "Commented"}) {
      const auto pill = o.window.bounds(std::string("pr-filter-") + label);
      const auto text = o.window.find_text(label);
      ASSERT_TRUE(pill && text) << label;
      EXPECT_LT(text->bounds.size.height, line) << label << " splits onto a second line";
      EXPECT_LE(pill->right(), panel->right()) << label;
    }
    const auto layout = o.window.bounds("pr-layout-split");
    ASSERT_TRUE(layout);
    for (const char* total : {"+2", "\u22122"})
      if (const auto shown = o.window.find_text(total); shown && !shown->culled) {
        EXPECT_LE(shown->bounds.right(), layout->left()) << total;
      }
    theme::set_ui_zoom_percent(h.app(), 100);
  }
}

TEST(PullRequestPage, TheViewOptionsMenuOpensAtItsButtonWithItsOwnWidth) {
  test_support::AppDataFolder data("vasdel-pr-page-view-options", "pr-page-view-options");
  views_test::ViewHarness h;
  auto o = open_page(h, {1200, 900});
  ASSERT_TRUE(h.run_until([&] { return o.window.bounds("pr-view-options").has_value(); }));
  const auto button = *o.window.bounds("pr-view-options");
  o.window.click(button.center());
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Wrap lines").has_value();
  }));
  const auto menu = *o.window.bounds("popup-menu");
  EXPECT_NEAR(menu.size.width, 240, 0.5);
  // Its top right corner stands 4 below the button's bottom right corner.
  EXPECT_NEAR(menu.origin.x + menu.size.width, button.origin.x + button.size.width, 1);
  EXPECT_NEAR(menu.origin.y, button.origin.y + button.size.height + 4, 1);
}

// "Show whitespace changes" is checked while whitespace changes are not hidden; each click on it
// turns the stored option round.
TEST(PullRequestPage, ShowWhitespaceChangesFlipsTheHiddenOptionOnEachClick) {
  test_support::AppDataFolder data("vasdel-pr-page-show-whitespace", "pr-page-show-whitespace");
  views_test::ViewHarness h;
  auto o = open_page(h, {1200, 900});
  ASSERT_TRUE(h.run_until([&] { return o.window.bounds("pr-view-options").has_value(); }));
  o.window.click(o.window.bounds("pr-view-options")->center());
  const std::string row = "menu-row-Show whitespace changes";
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.bounds(row).has_value();
  }));
  const bool before = o.page().code_view().hide_whitespace_changes;
  for (const bool hidden : {!before, before}) {
    ASSERT_TRUE(o.window.click(row));
    EXPECT_TRUE(h.run_until([&] { return o.page().code_view().hide_whitespace_changes == hidden; })) << hidden;
    EXPECT_EQ(state::code_view::loaded()->hide_whitespace_changes, hidden);
  }
}

TEST(PullRequestPage, FollowsCodeViewOptionsChangedFromAnotherPane) {
  test_support::AppDataFolder data("vasdel-pr-page-code-view", "pr-page-code-view");
  views_test::ViewHarness h;
  auto o = open_page(h);
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("    let t = config.timeout();").has_value(); }));
  // The entries a file pane's view options menu offers; the page is not drawn in between.
  auto click = [&](const views::menu::MenuEntry& entry) { (*entry.on_click)(o.window.window(), h.app()); };
  const auto before = o.page().code_view();
  const auto wrap = views::menu::make_toggle_entry(
      "Wrap lines", [](const state::CodeViewPrefs& p) { return p.wrap; }, [](state::CodeViewPrefs& o, bool on) { o.wrap = on; }, false);
  click(wrap);
  EXPECT_TRUE(h.run_until([&] { return o.page().code_view().wrap != before.wrap; }));
  const auto larger = views::ui::build_text_size_menu_items().front();
  click(larger);
  EXPECT_TRUE(h.run_until([&] { return o.page().code_view().font_step == std::min(before.font_step + 1, 8); }));
  // Back as they were for the tests that follow in this process.
  click(wrap);
  click(views::ui::build_text_size_menu_items().back());
  EXPECT_TRUE(h.run_until([&] { return o.page().code_view().wrap == before.wrap && o.page().code_view().font_step == 0; }));
}

}  // namespace

namespace pull_request_page_test {

// WCAG relative luminance of a colour given as red, green and blue in 0..1.
double luminance(const theme::Color& rgb) {
  const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(rgb.x) + 0.7152 * lin(rgb.y) + 0.0722 * lin(rgb.z);
}

double contrast(const theme::Color& a, const theme::Color& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `tint` laid over `below` with the alpha the diff line tints use.
theme::Color over(const theme::Color& tint_hsla, float alpha, const theme::Color& below) {
  const auto t = theme::hsla_to_rgba(tint_hsla);
  const float a = tint_hsla.a * alpha;
  return {t.x * a + below.x * (1 - a), t.y * a + below.y * (1 - a), t.z * a + below.z * (1 - a), 1};
}

// The sample host's diff of a request, asked in each theme's scheme, reads on that theme's line
// backgrounds: every token's colour and the foreground stand out from the panel under a context
// line and from the added and deleted lines' tints.
TEST(PullRequestDiffColours, EveryLineReadsOnItsBackgroundInBothThemes) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(core::read_file(test_support::sample_host_path()).value_or("")));
  const auto client = views::host_api(h.app());
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const theme::ThemeColors c = theme::colors_for_setting(theme::ThemeSetting{}, dark);
    const auto panel = theme::hsla_to_rgba(c.panel());
    std::size_t checked = 0;
    for (const char* path : {"src/client.rs", "src/limits.rs", "docs/client.md"}) {
      SCOPED_TRACE(path);
      const auto diff =
          api::client::get_pull_request_diff_lines(client, "w-acme-api", 90, path, dark ? "dark" : "light", std::nullopt);
      ASSERT_TRUE(diff) << diff.error().message();
      const auto readable = [&](std::string_view hex, records::DiffLineKind kind) {
        const auto rgb = theme::parse_hex_color(hex);
        ASSERT_TRUE(rgb) << hex;
        const auto text = theme::rgb_to_rgba(*rgb);
        const auto below = kind == records::DiffLineKind::Context ? panel
                           : over(kind == records::DiffLineKind::Addition ? c.done() : c.danger(), 0.10f, panel);
        EXPECT_GE(contrast(text, below), 4.0) << hex;
        ++checked;
      };
      readable(diff->foreground, records::DiffLineKind::Context);
      for (const auto& hunk : diff->hunks)
        for (const auto& line : hunk.lines)
          for (const auto& token : line.tokens) readable(token.color, line.kind);
    }
    EXPECT_GT(checked, 20u);
  }
}

}  // namespace pull_request_page_test

namespace {

// A request of `count` files in one folder, each with its small diff.
std::string many_files_seed(int count) {
  std::string files, lines;
  for (int i = 0; i < count; ++i) {
    const std::string path = fmt::format("src/storage{:03}.ts", i);
    files += fmt::format(R"({}{{"path": "{}", "status": "modified", "binary": false, "additions": 1, "deletions": 1, "viewed": false}})",
                         i ? "," : "", path);
    lines += fmt::format(R"({}"{}": {})", i ? "," : "", path, diff_of(path, 10));
  }
  return R"({"pull-request-views": {"s1/42": )" + view_json() + R"(},
 "pull-request-files": {"s1/42": {"baseSha": "b0", "headSha": "h1", "files": [)" + files + R"(]}},
 "pull-request-lines": {"s1/42": {)" + lines + R"(}},
 "pull-request-commits": {"s1/42": []}, "pull-request-threads": {"s1/42": []}})";
}

}  // namespace

// The file list dragged to its foot by its bar: a click on one of the last files makes it the
// current one and shows its diff, and the list stays where it was.
TEST(PullRequestPage, AFileNearTheEndOfALongListOpensWhereTheBarLeftIt) {
  test_support::AppDataFolder data("vasdel-pr-page-long-tree", "pr-page-long-tree");
  views_test::ViewHarness h;
  constexpr int kFiles = 500;
  auto o = open_page(h, {1440, 900}, many_files_seed(kFiles));
  ASSERT_TRUE(h.run_until([&] { return o.window.find("pr-file-src/storage000.ts").has_value(); }));
  const auto bar = o.window.bounds("pr-tree-scrollbar");
  ASSERT_TRUE(bar);
  const float x = bar->center().x;
  o.window.drag({x, bar->top() + 2}, {x, bar->bottom() + 300});
  const std::string target = fmt::format("pr-file-src/storage{:03}.ts", kFiles - 3);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find(target).has_value();
  })) << "the bar took the list to its last files";
  const auto before = o.window.bounds(target);
  ASSERT_TRUE(before);
  (void)o.window.save_png(build_png("long-tree-foot.png"));
  o.window.click(before->center());
  const std::string path = fmt::format("src/storage{:03}.ts", kFiles - 3);
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.page().current_file() == path;
  })) << "current: " << o.page().current_file().value_or("none");
  for (int i = 0; i < 5; ++i) o.window.draw();
  (void)o.window.save_png(build_png("long-tree-clicked.png"));
  EXPECT_EQ(o.page().current_file(), path) << "the diff's scroll took the current file elsewhere";
  const auto after = o.window.bounds(target);
  ASSERT_TRUE(after) << "the list jumped away from the clicked file";
  EXPECT_NEAR(after->top(), before->top(), 1.0f) << "the list moved under the pointer";
  EXPECT_TRUE(o.window.find("pr-header-" + path).has_value()) << "the diff shows the clicked file";
}
