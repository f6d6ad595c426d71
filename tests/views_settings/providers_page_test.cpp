/*
 * Drives the provider section of the app settings page in a test window against a fake host, from
 * clicks to requests, page events and the file on disk. A test seeds the host with JSON, calls
 * open() and then waits with settle() until the element it needs is drawn, because the page's data
 * arrives after the window opens. Clicks go by element id, and results are read from the drawn
 * window, the page object, the recorded events and the host's request count.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/fs.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/host_session.hpp"
#include "views/root/navigation/page_builders.hpp"
#include "views/page_event.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::Request;
using test_support::Response;
using views::pages::app_settings::AppSettingsPage;

// Three providers in three states: claude is signed in, codex is signed out, and gemini has no
// path and so counts as not installed. The launcher is "direct", so agents are not launched
// through seats. Codex carries a docs address so that the missing docs pill is down to its state
// and not to missing data.
constexpr const char* kHost = R"({
  "providers": [
    {"tool": "claude", "name": "Claude Code", "path": "/usr/local/bin/claude", "version": "2.1.0",
     "signIn": "signed-in", "account": "dev@acme.example", "hooks": true, "resume": true, "seats": true,
     "modelInput": "list", "models": [{"id": "opus", "label": "Opus 4"}, {"id": "sonnet", "label": "Sonnet 4"}],
     "efforts": [], "login": "claude login"},
    {"tool": "codex", "name": "Codex", "path": "/usr/local/bin/codex", "signIn": "signed-out", "hooks": false,
     "resume": true, "seats": false, "modelInput": "free", "models": [], "efforts": ["low", "high"],
     "install": "npm i -g @openai/codex", "login": "codex login", "docs": "https://codex.example/docs"},
    {"tool": "gemini", "name": "Gemini CLI", "signIn": "unknown", "modelInput": "none", "models": [], "efforts": [],
     "install": "npm i -g @google/gemini-cli", "docs": "https://gemini.example/docs"}],
  "agent-options": {"providers": [], "seats": []},
  "preferences": {"tabNaming": "agent", "agentLauncher": "direct", "agentDefault": "claude"}
})";

// Members are destroyed in reverse order: the recorder, the view and the window go before the
// harness that owns their app. Keep a new member that refers to the app below h.
struct Page : ::testing::Test {
  test_support::TestFolder folder{"vasdel-app-settings"};
  // A reference into folder, so it has to be declared after it.
  const fs::path& dir = folder.path;
  views_test::ViewHarness h;
  // Empty until open() runs, which lets a test seed the host and change its routes before the page
  // exists.
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<AppSettingsPage>> view;
  // Declared above the recorder, which is handed this vector, so the vector outlives it.
  std::shared_ptr<std::vector<views::PageEvent>> events = std::make_shared<std::vector<views::PageEvent>>();
  std::optional<views_test::PageEventRecorder> heard;

  // The page is given this path, and the ask test reads the same file back to see what was
  // written.
  fs::path ask_file() { return dir / "agent-ask.json"; }

  // Call it once the host is seeded and its routes are set, as the page may ask for its data from
  // the start. The theme is installed before the window opens, so the first frame is already drawn
  // in it.
  void open(bool dark = true) {
    theme::ThemeSetting s;
    s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
    theme::install_setting(h.app(), s, dark);
    auto rooted = h.open_in_root<AppSettingsPage>(
        [&](ui::Context<AppSettingsPage>& cx) {
          return AppSettingsPage(views::host_api(h.app()), views::AppSettingsSection::providers, ask_file(),
                                 cx);
        },
        {900, 900});
    view = rooted.view;
    window.emplace(std::move(rooted.window));
    // Comes last because it needs the view; an event sent before this point is not in the list.
    heard.emplace(h.app(), *view, *events);
  }
  const AppSettingsPage& page() { return view->read(h.app()); }
  // The result says whether the condition was met. Callers wrap it in ASSERT_TRUE because their
  // next lines rely on the state waited for.
  bool settle(const std::function<bool()>& done) {
    return h.run_until_drawn(*window, done);
  }
};

TEST_F(Page, ProviderRowsOpenOneAtATimeAndSignInOpensTheTerminal) {
  ASSERT_TRUE(h.host.seed(kHost));
  open();
  // Waits for the last provider in the seed, so the rows before it can be expected too.
  ASSERT_TRUE(settle([&] { return window->find("provider-gemini").has_value(); }));
  EXPECT_TRUE(window->find_text("Signed in \u00b7 dev@acme.example"));
  EXPECT_TRUE(window->find("provider-sign-in-codex"));      // signed out, launched directly
  EXPECT_TRUE(window->find("provider-copy-gemini"));        // not installed
  EXPECT_FALSE(window->find("provider-docs-codex"));        // installed and signed out: no docs

  ASSERT_TRUE(window->click("provider-claude"));
  ASSERT_TRUE(settle([&] { return page().expanded_provider() == "claude"; }));
  // The models text belongs to claude's open details. Finding it shows that they are drawn, and
  // missing it after the next click shows that they have gone.
  EXPECT_TRUE(window->find_text("Opus 4, Sonnet 4"));
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-app-settings-providers-dark.png");
  ASSERT_TRUE(window->click("provider-codex"));
  ASSERT_TRUE(settle([&] { return page().expanded_provider() == "codex"; }));
  EXPECT_FALSE(window->find_text("Opus 4, Sonnet 4"));
  // A click on the row that is already open closes it, which leaves no provider expanded.
  ASSERT_TRUE(window->click("provider-codex"));
  ASSERT_TRUE(settle([&] { return !page().expanded_provider(); }));

  ASSERT_TRUE(window->click("provider-sign-in-codex"));
  ASSERT_TRUE(settle([&] { return !events->empty(); }));
  // By the time the event arrives the request must have been made, and one click must make exactly
  // one.
  EXPECT_EQ(h.requests_to("POST /api/providers/codex/sign-in"), 1u);
  // The list is known not to be empty here, so back() is valid. get_if gives null for another kind
  // of event, hence the assertion before the location is read.
  const auto* open_page = std::get_if<views::page_event::Open>(&events->back().event);
  ASSERT_TRUE(open_page);
  const auto* terminal = std::get_if<views::page_location::FreeTerminal>(&open_page->location);
  ASSERT_TRUE(terminal);
  EXPECT_EQ(terminal->id, "sign-in-codex-1");
}

// Differs from kHost where the second test needs it: claude has efforts, so the Effort text can be
// looked for, and amp is the missing tool whose install command gets copied. Claude has a login
// command but is signed in, so it must show no sign-in pill.
constexpr const char* kRowsHost = R"({
  "providers": [
    {"tool": "claude", "name": "Claude Code", "path": "/usr/local/bin/claude", "version": "2.1.4",
     "signIn": "signed-in", "account": "dev@acme.example", "hooks": true, "resume": true, "seats": true,
     "modelInput": "list", "models": [{"id": "opus", "label": "Opus 4"}, {"id": "sonnet", "label": "Sonnet 4"}],
     "efforts": ["low", "medium", "high"], "login": "claude login"},
    {"tool": "codex", "name": "Codex", "path": "/usr/local/bin/codex", "signIn": "signed-out",
     "modelInput": "free", "models": [], "efforts": [], "login": "codex login"},
    {"tool": "amp", "name": "Amp", "signIn": "unknown", "modelInput": "list", "models": [], "efforts": [],
     "install": "npm install -g @sourcegraph/amp", "docs": "https://ampcode.com/manual"}],
  "agent-options": {"providers": [], "seats": []},
  "preferences": {"tabNaming": "agent", "agentLauncher": "direct", "agentDefault": "claude"}
})";

TEST_F(Page, TheOpenRowsDetailsSitUnderItsHeaderAndPillsLeaveTheRowsAlone) {
  ASSERT_TRUE(h.host.seed(kRowsHost));
  open();
  ASSERT_TRUE(settle([&] { return window->find("provider-amp").has_value(); }));
  EXPECT_FALSE(window->find("provider-sign-in-claude"));
  ASSERT_TRUE(window->find("provider-sign-in-codex"));
  // Fixes the starting state, so that finding the panel later is the work of the click.
  EXPECT_FALSE(window->find("provider-details-claude"));

  ASSERT_TRUE(window->click("provider-claude"));
  ASSERT_TRUE(settle([&] { return window->find("provider-details-claude").has_value(); }));
  EXPECT_TRUE(window->find_text("Low, Medium, High"));
  // The panel takes up room in the list: the next row's header starts below the panel's bottom
  // edge and is not covered by it.
  EXPECT_GT(window->bounds("provider-codex")->top(), window->bounds("provider-details-claude")->bottom());
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-provider-rows.png");

  // Another row's header moves the panel; the open row's header closes it.
  ASSERT_TRUE(window->click("provider-codex"));
  ASSERT_TRUE(settle([&] { return window->find("provider-details-codex").has_value(); }));
  EXPECT_FALSE(window->find("provider-details-claude"));
  EXPECT_TRUE(window->find_text("Any model the CLI takes, typed in the composer"));
  ASSERT_TRUE(window->click("provider-codex"));
  ASSERT_TRUE(settle([&] { return !page().expanded_provider(); }));

  // A pill does its own thing and leaves the rows as they are.
  ASSERT_TRUE(window->click("provider-sign-in-codex"));
  // Clicked without waiting for the sign-in to be answered, so the two pills are also shown not to
  // hold each other up.
  ASSERT_TRUE(window->click("provider-copy-amp"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/providers/codex/sign-in") == 1u; }));
  EXPECT_EQ(h.app().clipboard().read_text(), "npm install -g @sourcegraph/amp");
  // Had either click also counted as one on its row, that row would now be open.
  EXPECT_FALSE(page().expanded_provider());
}

TEST_F(Page, TheAskChoiceIsKeptOnThisComputerAndAFailedListSaysWhy) {
  ASSERT_TRUE(h.host.seed(kHost));
  // Set after the seed and before open(), so the page's first fetch of the list already fails
  // while the preferences still load.
  h.host.route("GET", "/api/providers", [](const Request&) { return Response::error(503, "the host is starting"); });
  open(false);
  // The providers fail on their own; the ask row waits for the preferences.
  ASSERT_TRUE(settle([&] { return window->find_text("Not loaded").has_value() && window->find("agent-ask-On").has_value(); }));
  EXPECT_TRUE(window->find_text("the host is starting")) << "the error's own text";
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-app-settings-providers-light.png");

  // No choice has been made yet and the page starts with off, which makes the click on On a real
  // change.
  EXPECT_FALSE(page().ask_agent());
  ASSERT_TRUE(window->click("agent-ask-On"));
  ASSERT_TRUE(settle([&] { return page().ask_agent(); }));
  // Read as soon as the page reports the new choice, so the write has to be finished by then.
  auto text = core::read_file(ask_file());
  ASSERT_TRUE(text);
  // The search text has a space after the colon, so it also depends on the file's layout: compact
  // JSON would not match.
  EXPECT_NE(text->find("\"ask\": true"), std::string::npos) << *text;
  ASSERT_TRUE(window->click("agent-ask-Off"));
  ASSERT_TRUE(settle([&] { return !page().ask_agent(); }));
  // The second choice has to replace the first on disk, not just in the page.
  EXPECT_NE(core::read_file(ask_file())->find("\"ask\": false"), std::string::npos);
}

}  // namespace
