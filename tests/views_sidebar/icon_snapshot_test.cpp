// Custom icon pictures (which the listings ask for, the cache, the picture that stands for a
// space) and the agents' status snapshot taken after each fetch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "records/record_walks.hpp"
#include "json/json.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/status_snapshot.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using namespace std::chrono_literals;
using records::AgentActivity;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;
namespace sb = views::sidebar;

// Tests the sidebar's icon and status helpers in two ways: as plain functions fed with hand-built
// records, and inside a sidebar that talks to a harness host. The JSON in kListing serves both:
// listing_from parses it for the direct calls, and seed_one_workspace puts the same text into the
// host's seed, so an edit to it moves expectations in both. Text that does not parse fails the
// test and yields an empty listing. Jobs collected from the listing decide which pictures are
// missing and which cache entries stay. The harness tests wait for a fetched picture before
// reading it.
records::SpaceListing listing_from(const std::string& text) {
  auto listing = json::read<records::SpaceListing>(std::string_view(text));
  EXPECT_TRUE(listing) << text;
  return listing ? *listing : records::SpaceListing{};
}

// Of the four spaces only repo has a custom icon. The worktree wt and the folder deep are nested
// below it and can borrow its picture, while web stands at the top level with nothing above it.
// Group g2 holds no spaces and still names a picture.
const char* kListing = R"({"groups": [{"id": "g1", "name": "Product",
    "appearance": {"source": "custom", "draw": {"type": "image", "url": "/api/groups/g1/icon"}},
    "spaces": [
      {"id": "repo", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": true,
       "icon": "/api/spaces/repo/icon", "agents": {"working": 0, "idle": 0, "blocked": 0},
       "children": [{"id": "wt", "kind": "worktree", "name": "fix", "path": "/src/api/.wt/fix", "tabCount": 0,
                     "customIcon": false, "agents": {"working": 0, "idle": 0, "blocked": 0},
                     "children": [{"id": "deep", "kind": "folder", "name": "deep", "path": "/src/api/.wt/fix/d",
                                   "tabCount": 0, "customIcon": false, "children": [],
                                   "agents": {"working": 0, "idle": 0, "blocked": 0}}]}]}]},
    {"id": "g2", "name": "Ops", "spaces": [],
     "appearance": {"source": "custom", "draw": {"type": "image", "url": "/api/groups/g2/icon"}}}],
  "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
                 "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
  "order": []})";

TEST(IconImages, JobsCacheAndTheNearestPicture) {
  const auto listing = listing_from(kListing);
  records::WorkspaceSummary main{"w1", "Main", 2, std::string("/api/workspaces/w1/icon"), std::nullopt};
  records::WorkspaceSummary plain{"w2", "Plain", 0, std::nullopt, std::nullopt};
  // Workspace w2 has neither icon text nor appearance, and wt, deep and web have customIcon false,
  // so two workspaces, two groups and four spaces come down to four jobs. Workspace and group keys
  // carry a prefix; a space's key is its bare id.
  const auto jobs = sb::collect_icon_jobs({main, plain}, {&listing});
  // The workspaces', then every group's, then the spaces'.
  const std::vector<sb::IconImageJob> expected = {{"workspace:w1", "/api/workspaces/w1/icon"},
                                                  {"group:g1", "/api/groups/g1/icon"},
                                                  {"group:g2", "/api/groups/g2/icon"},
                                                  {"repo", "/api/spaces/repo/icon"}};
  EXPECT_EQ(jobs, expected);

  // A workspace's own icon text before its appearance's picture; an empty text or a glyph is no picture.
  records::IconAppearance image_look;
  image_look.draw = records::icon_shape::Image{"/api/workspaces/w3/picture"};
  records::IconAppearance glyph_look;
  glyph_look.draw = records::icon_shape::Glyph{"star"};
  const std::vector<records::WorkspaceSummary> workspaces = {
      main, plain, {"w3", "Drawn", 0, std::nullopt, image_look}, {"w4", "Empty", 0, std::string(), glyph_look},
      {"w5", "Both", 0, std::string("/own"), image_look}};
  // w2 has nothing and w4 has an empty text with a glyph, so five workspaces give three jobs, in
  // the order of the input. For w5 the text "/own" wins over the picture its appearance also
  // names.
  EXPECT_EQ(sb::Sidebar::collect_workspace_icon_keys(workspaces),
            (std::vector<sb::IconImageJob>{{"workspace:w1", "/api/workspaces/w1/icon"},
                                           {"workspace:w3", "/api/workspaces/w3/picture"},
                                           {"workspace:w5", "/own"}}));

  // Each call makes a separate object, so comparing pointers further down tells which cache entry
  // answered.
  const auto picture = [] { return std::make_shared<const ui::RenderImage>(); };
  sb::IconImages images{{"repo", picture()}, {"gone", picture()}, {"group:g1", picture()}, {"group:g2", picture()}};
  // Three of the four jobs already have a picture in the cache, which leaves the workspace's. The
  // entry "gone", which no job names, does not matter here.
  EXPECT_EQ(sb::missing_icon_jobs(jobs, images), (std::vector<sb::IconImageJob>{expected[0]}));
  // Pruning goes by the jobs' keys: an entry that no job names is dropped.
  sb::prune_icon_images(images, jobs);
  EXPECT_FALSE(images.contains("gone"));

  // The ancestors run from the outermost inwards as pairs of id and name, without the space
  // itself.
  EXPECT_EQ(sb::space_ancestors({&listing}, "deep"),
            (std::vector<std::pair<std::string, std::string>>{{"repo", "api"}, {"wt", "fix"}}));
  // A top-level space and an unknown id both give an empty list, so a caller cannot tell the two
  // apart by it.
  EXPECT_TRUE(sb::space_ancestors({&listing}, "repo").empty());
  EXPECT_TRUE(sb::space_ancestors({&listing}, "nowhere").empty());
  struct Case {
    std::string id;
    std::string from;  // the key whose picture answers; empty: none
  };
  // These are added after the pruning, which would drop them because no job names them. The key
  // "wt-own" only begins like wt and must not answer for it: wt has to fall through to repo.
  images["wt-own"] = picture();
  images["deep"] = picture();
  for (const auto& c : std::vector<Case>{{"repo", "repo"},    // its own
                                          {"wt", "repo"},      // the worktree takes its repository's
                                          {"deep", "deep"},    // its own before an ancestor's
                                          {"web", ""},         // top level without one
                                          {"g1", ""},          // "group:" keys are not space ids
                                          {"nowhere", ""}}) {
    // The space's own key is tried first, then its ancestors. For wt the cache has no entry, so
    // its one ancestor repo answers; deep has its own picture and never gets as far as repo.
    const auto got = sb::find_space_icon_image(images, c.id, sb::space_ancestors({&listing}, c.id));
    // Looking up an empty key with at() would throw, so the cases that expect no picture need a
    // branch of their own.
    if (c.from.empty()) {
      EXPECT_EQ(got, nullptr) << c.id;
    } else {
      EXPECT_EQ(got, images.at(c.from)) << c.id;
    }
  }
  EXPECT_EQ(sb::find_space_icon_image({}, "repo", {}), nullptr);
}

TEST(StatusSnapshot, FirstLookRecordsThenChangesShow) {
  sb::StatusSnapshot snapshot;
  const std::vector<sb::StatusItem> first = {{"conversation:c1", AgentActivity::Working}, {"pane:p1", AgentActivity::Idle}};
  // The first look only fills the snapshot: two agents go in and none is reported as changed.
  EXPECT_TRUE(sb::diff_status_snapshot(snapshot, first).empty());
  const std::vector<sb::StatusItem> second = {{"conversation:c1", AgentActivity::Blocked},
                                              {"pane:p1", AgentActivity::Idle},
                                              {"conversation:c2", AgentActivity::Working}};
  // c1 went from Working to Blocked and c2 is new, so both are reported, in the order of the
  // input; p1 stayed Idle and is left out. The same call stores the second list, which is why
  // repeating it reports nothing.
  EXPECT_EQ(sb::diff_status_snapshot(snapshot, second),
            (std::vector<sb::StatusItem>{{"conversation:c1", AgentActivity::Blocked}, {"conversation:c2", AgentActivity::Working}}));
  EXPECT_TRUE(sb::diff_status_snapshot(snapshot, second).empty());
  // One that left and came back counts as new.
  (void)sb::diff_status_snapshot(snapshot, {});
  // The empty look cleared the items but still counted as a look. Were the snapshot back in its
  // first state, this call would report none instead of two.
  EXPECT_EQ(sb::diff_status_snapshot(snapshot, first).size(), 2u);

  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "open";
  conversations[0].space_id = "s1";
  conversations[0].terminal_open = true;
  conversations[1].id = "closed";
  conversations[1].space_id = "s1";
  conversations[2].id = "elsewhere";
  conversations[2].space_id = "s9";
  conversations[2].terminal_open = true;
  records::ShellAgent shell;
  shell.space_id = "s1";
  shell.pane_id = "p4";
  shell.activity = AgentActivity::Blocked;
  const std::vector<records::ShellAgent> shells = {shell};
  const std::unordered_set<std::string> shown = {"s1"};
  // One conversation passes both conditions: "closed" has no open terminal, and "elsewhere" has
  // one but lies in s9, which is not shown.
  const sb::AgentEntries entries{records::ConversationSummary::select_open_terminals(conversations, shown), records::ShellAgent::select_in_scope(shells, shown)};
  EXPECT_EQ(sb::collect_status_items(entries),
            (std::vector<sb::StatusItem>{{"conversation:open", AgentActivity::Idle}, {"pane:p4", AgentActivity::Blocked}}));
}

constexpr const char* kPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8" fill="#3a7"/></svg>)";

Response svg_icon_answer(const Request&) {
  Response r = Response::text(kPicture);
  r.content_type = "image/svg+xml";
  return r;
}

// The two braces after kListing close "spaces" and the whole object. The result has to be checked
// by the caller, since the tests depend on the seeded workspace.
bool seed_one_workspace(views_test::ViewHarness& h) {
  return h.host.seed(std::string(R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2}],
    "spaces": {"w1": )") + kListing + "}}");
}

TEST(IconImages, FetchedOnceThroughTheHostAndFoundForAWorktree) {
  views_test::ViewHarness h;
  ASSERT_TRUE(seed_one_workspace(h));
  h.host.route("GET", "/api/spaces/repo/icon", svg_icon_answer);
  // This route fails on purpose: the group's picture stays missing, so a later pass has something
  // to ask for again.
  h.host.route("GET", "/api/groups/g1/icon", [](const Request&) { return Response::error(404, "no such icon"); });
  auto [window, view] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
    return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).find_space_icon_image("wt") != nullptr; }));
  // Both lookups return the same pointer: the worktree shares its repository's picture and has no
  // copy of its own.
  EXPECT_EQ(view.read(h.app()).find_space_icon_image("wt"), view.read(h.app()).find_space_icon_image("repo"));
  EXPECT_EQ(view.read(h.app()).find_space_icon_image("web"), nullptr);
  EXPECT_TRUE(view.read(h.app()).status_snapshot().taken) << "every applied fetch looks at the agents' statuses";
  // Another pass asks again only for the picture that failed.
  const auto failed_before = h.requests_to("GET /api/groups/g1/icon");
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/groups/g1/icon") > failed_before; }));
  // Checked only after the failed picture was asked for again, which shows that the second pass
  // did send its requests. The repository's picture was in the cache and was not fetched a second
  // time.
  EXPECT_EQ(h.requests_to("GET /api/spaces/repo/icon"), 1u);
  EXPECT_FALSE(view.read(h.app()).icon_images().contains("group:g1"));
}

// "Change icon…" of a group or a space shows it in the picker as its row shows it: the picture the
// sidebar fetched stands as the current icon in the Image tab.
TEST(IconImages, ThePickerOpenedFromAMenuShowsTheFetchedPicture) {
  views_test::ViewHarness h;
  ASSERT_TRUE(seed_one_workspace(h));
  h.host.route("GET", "/api/groups/g1/icon", svg_icon_answer);
  auto sidebar = h.app().new_view<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_in_root(sidebar, {900, 700});
  root = rooted.root;
  auto w = std::move(rooted.window);
  // Draws before every check, so that a find in the condition looks at the sidebar's present state
  // and not at an earlier frame.
  const auto drawn_until = [&](const std::function<bool()>& done) {
    return h.run_until([&] {
      w.draw();
      return done();
    });
  };
  // Waits for the picture as well as the row: a picker opened before the fetch ended might have no
  // current icon to show.
  ASSERT_TRUE(drawn_until([&] { return sidebar.read(h.app()).icon_images().contains("group:g1") &&
                                       w.find("group-header:g1").has_value(); }));
  w.click(w.bounds("group-header:g1")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(drawn_until([&] { return w.find("menu-row-Change icon\u2026").has_value(); }));
  ASSERT_TRUE(w.click("menu-row-Change icon\u2026"));
  ASSERT_TRUE(drawn_until([&] { return w.find("icon-tab-Image").has_value(); }));
  ASSERT_TRUE(w.click("icon-tab-Image"));
  EXPECT_TRUE(drawn_until([&] { return w.find("image-current").has_value(); }));
}

}  // namespace
