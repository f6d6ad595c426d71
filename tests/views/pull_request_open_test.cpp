// Where a pull request's page is asked for when a row of a worktree names the request.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fs.hpp"
#include "root_harness.hpp"
#include "view_harness.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

namespace fs = std::filesystem;
namespace pl = views::page_location;
using views::pages::pull_request::PullRequestPage;

// The sample host lists request #100 under the repository's space (w-acme-api); its worktree
// login-fix, whose agent opened it, names it from its own space. The page opens the request the
// host has, under the repository's space, wherever it is named from.
TEST(PullRequestOpen, AWorktreesRequestOpensUnderItsRepositorysSpace) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-pr-open");
  auto sample = core::read_file(VASDEL_FIXTURES_DIR "/remote/sample-host.json");
  ASSERT_TRUE(sample);
  ASSERT_TRUE(h.host.seed(*sample));
  auto o = views_test::open_root(h, views_test::root_paths(dir), {1400, 900}, {}, false);
  const auto& root = [&]() -> const views::VasdelApp& { return o.view.read(h.app()); };
  // The hover card hangs from the worktree's row, so the request is named once the row is listed
  // as well as the requests: the spaces' listing may come after the requests' one.
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    const auto& sidebar = root().sidebar().read(h.app());
    return sidebar.pull_request_groups.value() != nullptr && sidebar.find_space("w-acme-api-login-fix");
  }));
  // As the hover card of the agent's requests does.
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::OpenPullRequest{"w-acme-api-login-fix", 100}));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    const auto page = root().page().view.downcast<PullRequestPage>();
    return page && page->read(h.app()).loaded_request();
  }));
  EXPECT_EQ(root().page().location, views::PageLocation(pl::PullRequest{"w-acme-api", 100}));
  // The page opened takes the keyboard, so its file and thread keys work without a click.
  EXPECT_TRUE(root().page().view.downcast<PullRequestPage>()->read(h.app()).focus_handle().is_focused(o.window.window()));
  EXPECT_TRUE(h.run_until_text_shown(o.window, "Upgrade the cluster to 1.31 #100"));
  EXPECT_FALSE(o.window.find("pr-failure"));
  EXPECT_EQ(h.requests_to("GET /api/spaces/w-acme-api-login-fix/pull-requests/100"), 0u);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
