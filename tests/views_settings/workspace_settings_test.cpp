// The workspace settings page's own fields: the name renamed on Enter or when left, and the
// folders searched for repositories saved when left, then searched afresh.
#include <gtest/gtest.h>

#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/host_session.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views_settings/workspace_settings_fixture.hpp"

namespace workspace_settings_test {

namespace {

using namespace std::chrono;
using views::pages::settings::SettingsPage;
using views::pages::settings::NavRequest;

TEST(WorkspaceRoots, LinesAreTrimmedAndEmptyOnesDropped) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  for (const auto& c : {Case{"", {}}, Case{"  \n\n ", {}}, Case{"~/src", {"~/src"}},
                        Case{" ~/src \r\n\r\n/work/repos\n", {"~/src", "/work/repos"}},
                        Case{"a\nb\na", {"a", "b", "a"}},
                        Case{"\u00a0~/src\u3000\n\u2028\n/a b\u00a0", {"~/src", "/a b"}}, Case{"\r\n", {}}})
    EXPECT_EQ(views::pages::settings::read_root_lines(c.text), c.lines) << c.text;
}

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 0}, {"id": "w2", "name": "Home", "spaceCount": 3}],
  "discovery": {"w1": {"config": {"roots": ["/src"], "depth": 2, "mode": "curated", "hidden": []},
    "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 1}],
    "repositories": [{"name": "api", "path": "/src/api", "root": "/src", "hidden": false, "worktrees": []}]}}
})";

class WorkspaceSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.host.seed(kSeed));
    auto rooted = views_test::open_workspace_settings(
        h, {900, 800}, {views_test::workspace_summary("w1", "Acme"), views_test::workspace_summary("w2", "Home")});
    page = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    heard.emplace(h.app(), page, [&](const NavRequest& e) { changed += std::holds_alternative<views::pages::settings::nav_request::WorkspaceChanged>(e.request); });
    ASSERT_TRUE(h.run_until([&] {
      draw();
      return p().discovery().has_value() && text(p().folders_input()) == "/src" && text(p().name_input()) == "Acme";
    }));
  }
  const SettingsPage& p() { return page.read(h.app()); }
  std::string text(const ui::View<ui::kit::InputState>& input) { return h.app().read(input).text(); }
  void draw() {
    h.t.run_until_idle(milliseconds(0));
    window->draw();
  }
  void focus(const ui::View<ui::kit::InputState>& input) {
    h.app().update_in(input, &window->window(), [&](ui::kit::InputState& s, auto& scx) {
      s.focus(window->window(), scx);
      s.select_all(scx);
    });
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return h.app().read(input).focus_handle().is_focused(window->window());
    }));
  }
  void set_text(const ui::View<ui::kit::InputState>& input, const std::string& t) {
    focus(input);
    window->type(t);
    draw();
  }
  // Several lines at once, as a paste brings them.
  void paste(const ui::View<ui::kit::InputState>& input, const std::string& t) {
    focus(input);
    h.app().update_in(input, &window->window(), [&](ui::kit::InputState& s, auto& scx) { s.insert(t, scx); });
    draw();
  }
  // A press outside the focused field leaves it.
  void leave() {
    window->click(ui::Point{10, 400});
    draw();
  }
  std::vector<std::string> bodies(std::string_view method, std::string_view path) {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == method && r.target.substr(0, r.target.find('?')) == path) out.push_back(r.body);
    return out;
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<SettingsPage> page;
  std::optional<ui::View<ui::kit::Root>> root;
  int changed = 0;
  std::optional<test_support::EventRecorder<NavRequest>> heard;
};

TEST_F(WorkspaceSettings, TheNameIsRenamedOnEnterOnlyWhenItChanged) {
  set_text(p().name_input(), "  Acme  ");
  window->key("enter");
  draw();
  EXPECT_TRUE(bodies("PATCH", "/api/workspaces/w1").empty()) << "the same name with blanks around it";

  set_text(p().name_input(), "   ");
  window->key("enter");
  draw();
  EXPECT_EQ(p().name_error(), std::string(views::pages::settings::kEmptyName));
  ASSERT_TRUE(window->find_text(std::string(views::pages::settings::kEmptyName)));
  window->type("A");  // typing again takes the message away
  draw();
  EXPECT_FALSE(p().name_error());

  set_text(p().name_input(), " Acme Labs ");
  window->key("enter");
  window->key("enter");  // a second Enter while the first runs sends nothing more
  ASSERT_TRUE(h.run_until([&] { return !p().saving() && changed == 1; }));
  EXPECT_EQ(bodies("PATCH", "/api/workspaces/w1"), (std::vector<std::string>{R"({"name":"Acme Labs"})"}));
  // Leaving the field commits it as Enter does.
  set_text(p().name_input(), "Acme Co");
  leave();
  ASSERT_TRUE(h.run_until([&] { return bodies("PATCH", "/api/workspaces/w1").size() == 2; }));
  EXPECT_EQ(bodies("PATCH", "/api/workspaces/w1")[1], R"({"name":"Acme Co"})");
  h.save_both_themes(*window, VASDEL_BINARY_DIR "/views-issue-workspace-settings");
}

TEST_F(WorkspaceSettings, TheFoldersAreSavedWhenLeftAndSearchedAfresh) {
  // Left unchanged, or changed only in blanks: nothing is sent.
  paste(p().folders_input(), "  /src \n\n");
  leave();
  EXPECT_TRUE(bodies("PUT", "/api/discovery").empty());

  paste(p().folders_input(), "/work\n /src ");
  leave();
  ASSERT_TRUE(h.run_until([&] { return p().discovery() && p().discovery()->config.roots.size() == 2; }))
      << testing::PrintToString(bodies("PUT", "/api/discovery")) << p().discovery_error().value_or("-") << text(p().folders_input());
  EXPECT_EQ(bodies("PUT", "/api/discovery"), (std::vector<std::string>{R"({"roots":["/work","/src"]})"}))
      << "another order is another setting";
  EXPECT_GE(h.requests_to("GET /api/discovery?workspace=w1&fresh=1"), 1u);

  // A refused save says why and keeps the field as the user left it.
  h.host.route("PUT", "/api/discovery", [](const test_support::Request&) { return test_support::Response::error(400, "no such folder"); });
  set_text(p().folders_input(), "/nowhere");
  leave();
  ASSERT_TRUE(h.run_until([&] { return p().discovery_error().has_value(); }));
  EXPECT_EQ(text(p().folders_input()), "/nowhere");
  draw();
  EXPECT_TRUE(window->find_text(*p().discovery_error()));
}

}  // namespace

// The page's body scrolls under the header with the kit's scrollbar along its right edge, top to
// bottom, so that a long page shows how far down it is.
TEST_F(WorkspaceSettings, TheBodyScrollsWithAScrollbarAlongItsRightEdge) {
  const auto box = window->bounds("settings-scroll");
  const auto bar = window->bounds("settings-scroll-scrollbar");
  ASSERT_TRUE(box);
  ASSERT_TRUE(bar);
  EXPECT_NEAR(bar->right(), box->right(), 0.5);
  EXPECT_NEAR(bar->top(), box->top(), 0.5);
  EXPECT_NEAR(bar->bottom(), box->bottom(), 0.5);
  EXPECT_GT(bar->size.width, 0.0f);
  EXPECT_LT(bar->size.width, 16.0f) << "a thin bar, not a column of its own";
}

}  // namespace workspace_settings_test
