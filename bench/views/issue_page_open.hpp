#pragma once

// The issue page of one issue ("ACM-1", id "i1") over a fake host, opened in a test window and
// drawn until its record has come: what the issue page's benches measure from.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/error.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/keys.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/drafts.hpp"
#include "views/host_session.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "fake_host_session.hpp"

namespace bench_issue_page {

// The host's seed: the issue and its description, `content` already written as a JSON string's
// inside (line breaks as "\n").
inline std::string issue_seed(const std::string& content) {
  return R"({"issues": {"w1": [{"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1,
    "title": "Retry webhooks with backoff", "status": "todo", "priority": "high", "labelIds": [], "links": [],
    "position": 1, "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000}]},
    "issue-details": {"i1": {"content": ")" + content + R"(", "comments": [], "activity": []}}})";
}

// A drafts file of one fixture's own, removed with it: the text a bench typed and left unsaved is
// kept as a draft when its page goes, and the next bench to open "i1" in the same process would
// otherwise open that text instead of its own.
struct OwnDrafts {
  std::filesystem::path folder;
  OwnDrafts() {
    std::error_code ec;
    std::string t = (std::filesystem::temp_directory_path(ec) / "vasdel-bench-issue-XXXXXX").string();
    if (!::mkdtemp(t.data())) core::fatal("could not make a drafts folder for the bench in " + t);
    folder = t;
  }
  ~OwnDrafts() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  OwnDrafts(const OwnDrafts&) = delete;
  OwnDrafts& operator=(const OwnDrafts&) = delete;
};

// The app of a bench page: its drafts in the bench's own folder, the kit and the built-in assets,
// and the fake host as the host on screen.
inline void use_fake_host(ui::harness::TestApp& t, test_support::FakeHost& host, const OwnDrafts& drafts) {
  views::drafts::Drafts::use_file(t.app(), drafts.folder / "drafts.json");
  views::ui::install_assets(t.app());
  ui::kit::init(t.app());
  bench_views::connect_to_host(t.app(), host);
}

struct OpenIssuePage {
  OwnDrafts drafts;  // first, so that it goes last: the app writes its drafts as it ends
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<views::pages::issue::IssuePage> page;
  explicit OpenIssuePage(const std::string& seed) {
    use_fake_host(t, host, drafts);
    (void)host.seed(seed);
    auto [w, p] = t.open<views::pages::issue::IssuePage>({1200, 900}, [&](ui::Window& win, ui::Context<views::pages::issue::IssuePage>& cx) {
      return views::pages::issue::IssuePage(views::host_api(t.app()), "i1", win, cx);
    });
    window.emplace(w);
    page = p;
    (void)t.run_until([&] {
      window->draw();
      return t.app().read(page).detail().has_value();
    });
  }
};

}  // namespace bench_issue_page
