// The onboarding against the fake host seeded with the sample host: each step drawn (PNGs under
// the build folder, light and dark), the step machine's edge cases, what reaches the host, and
// the root view's side (the gate, the palette-only commands, the exits).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "records/pref_docs.hpp"
#include "state/page_prefs.hpp"
#include "state/paths.hpp"
#include "support/fake_host_api.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "root_harness.hpp"
#include "view_harness.hpp"
#include "views/drafts.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/onboarding/first_run.hpp"
#include "views/onboarding/onboarding.hpp"

namespace {

namespace fs = std::filesystem;
using views::onboarding::Onboarding;
using views::onboarding::OnboardingOutcome;
using Kind = OnboardingOutcome::Kind;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct OnboardingTest : ::testing::Test {
  // The marker, theme.json and mode.json go to a folder of the test's own.
  test_support::AppDataFolder data{"vasdel-onb"};
  const fs::path& dir = data.path;
  views_test::ViewHarness h;
  std::vector<OnboardingOutcome> events;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Onboarding> view;
  std::vector<std::string> pref_bodies;

  void SetUp() override {
    ASSERT_TRUE(test_support::seed_sample_host(h.host));
  }

  void watch_preferences() {
    h.host.route("PATCH", "/api/preferences", [this](const test_support::Request& r) {
      pref_bodies.push_back(r.body);
      return test_support::Response::json(R"({"tabNaming": "agent"})");
    });
  }

  void open(std::optional<std::string> workspace = std::nullopt, ui::Size size = {1200, 860}) {
    auto w = h.t.open_any(size, [&](ui::Window& win, ui::App& app) {
      view = app.new_view<Onboarding>(
          [&](ui::Context<Onboarding>& cx) { return Onboarding(views::host_api(app), workspace, win, cx); });
      return ui::AnyView(ui::kit::make_root(win, app, ui::AnyView(view)));
    });
    window.emplace(w);
    sub = h.app().add_subscriber(view.id(), typeid(OnboardingOutcome), [this](const void* e, ui::App&) {
      events.push_back(*static_cast<const OnboardingOutcome*>(e));
    });
  }
  std::optional<ui::Subscription> sub;

  const Onboarding& o() { return view.read(h.app()); }
  template <typename F>
  void act(F f) {
    h.app().update_in(view, &window->window(), [&](Onboarding& v, ui::Context<Onboarding>& cx) { f(v, window->window(), cx); });
    ASSERT_TRUE(h.run_until_started_work_done());
  }
  void go(std::uint8_t step) {
    act([step](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_to_stage(step, cx); });
  }
  void next() {
    act([](Onboarding& v, ui::Window& w, ui::Context<Onboarding>& cx) { v.continue_step(w, cx); });
  }
  bool loaded() {
    return h.run_until([&] {
      return o().setup_status().kind == views::onboarding::SetupState::Kind::Loaded && o().capacity() && o().workspace() &&
             !o().folder_suggestions().empty();
    });
  }
  void set_text(const ui::View<ui::kit::InputState>& input, std::string text) {
    (void)input.update(h.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.set_text(text, cx); });
    ASSERT_TRUE(h.run_until_started_work_done());
  }
  // Runs until the step is at rest: its entrance has played out (the window asks for no more
  // frames) and, on the machine step, every check row has been revealed.
  bool at_rest() {
    return h.run_until([&] { return o().step() != 2 || o().revealed_checks() >= 3; }) && h.run_until_still(*window);
  }
  bool drawn(const std::function<bool()>& done) { return h.run_until_drawn(*window, done); }
  void shot(const std::string& name) {
    window->draw();
    (void)window->save_png(fs::path(VASDEL_BINARY_DIR) / ("views-onboarding-" + name + ".png"));
  }
  void theme(bool dark) {
    theme::ThemeSetting s;
    s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
    theme::install_setting(h.app(), s, dark);
  }
};

TEST_F(OnboardingTest, EveryStepDrawsLightAndDark) {
  open("w-home");
  ASSERT_TRUE(loaded());
  for (bool dark : {true, false}) {
    theme(dark);
    const std::string tone = dark ? "dark" : "light";
    for (std::uint8_t step = 0; step <= 7; ++step) {
      go(step);
      if (step == 6) {
        ASSERT_TRUE(h.run_until([&] { return o().pairing_offer().kind == views::onboarding::PairingOfferState::Kind::Ready; }));
      }
      ASSERT_TRUE(at_rest()) << int(step);
      ASSERT_TRUE(window->find("onboarding")) << int(step);
      ASSERT_TRUE(window->find("onboarding-primary")) << int(step);
      shot(std::to_string(step) + "-" + tone);
      if (step == 5) {
        // The theme cards share the card's width in three equal columns, as in Settings.
        const auto system = window->bounds("theme-card-system");
        const auto light = window->bounds("theme-card-light");
        ASSERT_TRUE(system && light);
        EXPECT_NEAR(system->size.width, light->size.width, 1.0f);
        EXPECT_GT(light->right() - system->left(), 3 * system->size.width);
        EXPECT_GT(system->size.width, 160.0f);
      }
    }
  }
  // Texts of the steps, as drawn last (light).
  go(1);
  ASSERT_TRUE(at_rest());
  EXPECT_TRUE(window->find_text("How will you use vasdel?"));
  EXPECT_TRUE(window->find("mode-Dev") && window->find("mode-Studio"));
  {
    // A usage card stacks its icon tile over its texts: the title starts under the tile, at the
    // card's inner left edge.
    const auto card = window->bounds("mode-Dev");
    const auto title = window->find_text("I write code");
    ASSERT_TRUE(card && title);
    EXPECT_GE(title->bounds.top(), card->top() + 20 + 36);
    EXPECT_LT(title->bounds.left(), card->left() + 20 + 36);
  }
  EXPECT_TRUE(window->find("onboarding-skip"));
  EXPECT_FALSE(window->find("onboarding-add-host"));
  go(2);
  ASSERT_TRUE(at_rest());
  EXPECT_TRUE(window->find_text("Running on dana-laptop"));
  EXPECT_TRUE(window->find_text("All 3 ready. Agents can run on this computer."));
  EXPECT_TRUE(window->find_text("Connect to a remote host\u2026"));
  go(3);
  ASSERT_TRUE(at_rest());
  EXPECT_TRUE(window->find_text("Side projects") || o().name_text(h.app()) == "Side projects");
  EXPECT_TRUE(window->find("folder-0") && window->find("folder-2"));
  EXPECT_TRUE(h.run_until([&] { return window->find_text("Or pick a project").has_value(); }));
  EXPECT_TRUE(window->find("import-0"));
  go(4);
  ASSERT_TRUE(at_rest());
  EXPECT_TRUE(window->find_text("32.0 GB"));
  EXPECT_TRUE(window->find_text("14.0 GB free right now"));
  go(7);
  ASSERT_TRUE(at_rest());
  EXPECT_FALSE(window->find("onboarding-skip"));
  EXPECT_TRUE(window->find_text("None yet"));
  EXPECT_TRUE(window->find_text("Through seats"));
  EXPECT_TRUE(window->find_text("Opens an agent in Documents. This is what Enter does"));
  // Nothing leaves the window.
  for (const auto& e : window->all()) {
    if (e.culled) continue;
    EXPECT_LE(e.bounds.origin.x + e.bounds.size.width, 1200.5f);
  }
}

TEST_F(OnboardingTest, WorkspaceStepSendsOnlyWhatChanged) {
  open("w-home");
  ASSERT_TRUE(loaded());
  EXPECT_EQ(o().workspace()->name, "Side projects");  // the sidebar's current one, not the first
  go(3);
  // Both emptied: on without a request.
  set_text(o().workspace_name_input(), "   ");
  next();
  EXPECT_EQ(o().step(), 4);
  EXPECT_EQ(h.requests_to("PATCH /api/workspaces"), 0u);
  EXPECT_EQ(h.requests_to("POST /api/spaces"), 0u);

  // A new name and a folder: one rename, one space, even when Continue is pressed twice.
  go(3);
  set_text(o().workspace_name_input(), "  Weekend  ");
  set_text(o().project_folder_input(), " /home/dana/src/payments ");
  h.host.clear_requests();
  // Two presses before the host answers.
  act([](Onboarding& v, ui::Window& w, ui::Context<Onboarding>& cx) {
    v.continue_step(w, cx);
    EXPECT_TRUE(v.busy());
    v.continue_step(w, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return o().step() == 4; })) << o().creation_error().value_or("no error") << " busy "
                                                            << o().busy();
  EXPECT_EQ(h.requests_to("PATCH /api/workspaces/w-home"), 1u);
  EXPECT_EQ(h.requests_to("POST /api/spaces"), 1u);
  EXPECT_EQ(o().workspace()->name, "Weekend");
  ASSERT_TRUE(o().first_project());
  EXPECT_EQ(o().first_project()->folder, "/home/dana/src/payments");
  EXPECT_NE(h.host.records_text("workspaces")->find("Weekend"), std::string::npos);

  // Back and Continue with the same folder and name: nothing is sent again.
  go(3);
  h.host.clear_requests();
  next();
  EXPECT_EQ(o().step(), 4);
  EXPECT_EQ(h.requests_to("PATCH /api/workspaces"), 0u);
  EXPECT_EQ(h.requests_to("POST /api/spaces"), 0u);

  // A failed rename stays on the step with its text and adds no project.
  go(3);
  h.host.route("PATCH", "/api/workspaces/{id}", [](const test_support::Request&) {
    return test_support::Response::error(409, "a workspace of that name exists");
  });
  set_text(o().workspace_name_input(), "Acme");
  set_text(o().project_folder_input(), "/home/dana/notes");
  h.host.clear_requests();
  next();
  ASSERT_TRUE(h.run_until([&] { return o().creation_error().has_value(); }));
  EXPECT_EQ(o().step(), 3);
  EXPECT_FALSE(o().busy());
  EXPECT_EQ(h.requests_to("POST /api/spaces"), 0u);
  EXPECT_NE(o().creation_error()->find("a workspace of that name exists"), std::string::npos);
  shot("3-error");
  // The reason is brought into view, under the step's last card; the user scrolls back up to the
  // name, and typing in it, to change what it failed on, takes the line away.
  ASSERT_TRUE(drawn([&] { return window->bounds("onboarding-stage-area").has_value(); }));
  window->scroll_pixels(window->bounds("onboarding-stage-area")->center(), {0, 5000});
  ASSERT_TRUE(drawn([&] {
    const auto name = window->bounds("onboarding-name");
    const auto area = window->bounds("onboarding-stage-area");
    return name && area && name->top() >= area->top();
  }));
  ASSERT_TRUE(window->click("onboarding-name"));
  window->type(" Labs");
  ASSERT_TRUE(h.run_until([&] { return !o().creation_error().has_value(); }));
  EXPECT_EQ(o().step(), 3);
}

// A name typed while the step knows no workspace is never dropped: on a host that has none it is
// created (and the project goes into it); on a host whose list could not be had it may exist
// already, so the step stays and says why rather than moving on as if it had been saved.
TEST_F(OnboardingTest, ANameTypedWithoutAKnownWorkspaceIsCreatedOrHeldWithAReason) {
  struct Case {
    const char* name;
    test_support::Response listing;
    bool created;
  };
  const Case cases[] = {
      {"host with no workspace", test_support::Response::json("[]"), true},
      {"list refused", test_support::Response::error(503, "starting up"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.host.clear_requests();
    h.host.route("GET", "/api/workspaces", [r = c.listing](const test_support::Request&) { return r; });
    // A refusal is looked for in the smallest window, where it lies below the step's fold.
    open(std::nullopt, c.created ? ui::Size{1200, 1600} : ui::Size{760, 480});
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/workspaces") >= 1; }));
    ASSERT_TRUE(h.run_until_started_work_done());
    ASSERT_FALSE(o().workspace());
    go(3);
    set_text(o().workspace_name_input(), "  Clients \u03a9 ");
    set_text(o().project_folder_input(), "/home/dana/src/payments");
    next();
    if (c.created) {
      ASSERT_TRUE(h.run_until([&] { return o().step() == 4; })) << o().creation_error().value_or("no error");
      EXPECT_EQ(h.requests_to("POST /api/workspaces"), 1u);
      ASSERT_TRUE(o().workspace());
      EXPECT_EQ(o().workspace()->name, "Clients \u03a9");
      EXPECT_NE(h.host.records_text("workspaces")->find(o().workspace()->id), std::string::npos);
      EXPECT_NE(h.host.records_text("spaces")->find(o().workspace()->id), std::string::npos)
          << "the project goes into the workspace just made";
      go(7);
      ASSERT_TRUE(drawn([&] { return window->find_text("Clients \u03a9").has_value(); }));
    } else {
      ASSERT_TRUE(h.run_until([&] { return o().creation_error().has_value(); }));
      EXPECT_EQ(o().step(), 3);
      EXPECT_FALSE(o().busy());
      EXPECT_EQ(h.requests_to("POST /api/workspaces"), 0u);
      EXPECT_EQ(h.requests_to("PATCH /api/workspaces"), 0u);
      EXPECT_EQ(h.requests_to("POST /api/spaces"), 0u);
      EXPECT_EQ(o().name_text(h.app()), "Clients \u03a9");
      ASSERT_TRUE(drawn([&] { return window->find("create-error").has_value(); }));
      // In sight, so that Continue is not taken for a button that does nothing.
      ASSERT_TRUE(drawn([&] {
        const auto said = window->bounds("create-error");
        const auto area = window->bounds("onboarding-stage-area");
        return said && area && said->top() >= area->top() && said->bottom() <= area->bottom() + 0.5f;
      }));
    }
    window.reset();
  }
}

// The workspace step's name and folder, typed and refused, are kept on this computer: the steps
// opened again (as after a restart) show them in place of the host's name, and once the host
// took them nothing is kept.
TEST_F(OnboardingTest, ARefusedWorkspaceStepKeepsWhatWasTypedUntilTheHostTakesIt) {
  open("w-home", {1200, 1600});  // the folder field in sight
  ASSERT_TRUE(loaded());
  go(3);
  h.host.route("PATCH", "/api/workspaces/{id}", [](const test_support::Request&) {
    return test_support::Response::error(500, "the disk is full");
  });
  set_text(o().workspace_name_input(), "");
  ASSERT_TRUE(window->click("onboarding-name"));
  window->type("Weekend");
  ASSERT_TRUE(window->click("onboarding-folder"));
  window->type("/home/dana/src/payments");
  next();
  ASSERT_TRUE(h.run_until([&] { return o().creation_error().has_value(); }));
  EXPECT_EQ(*o().creation_error(), "the disk is full");
  const auto kept = [&](std::string_view key) -> std::string {
    const auto* d = views::drafts::Drafts::find(h.app(), key);
    return d && d->field("text") ? *d->field("text") : std::string();
  };
  EXPECT_EQ(kept("onboarding:workspace-name"), "Weekend");
  EXPECT_EQ(kept("onboarding:first-folder"), "/home/dana/src/payments");

  // The steps again, their fields filled from what was kept.
  window.reset();
  open("w-home", {1200, 1600});  // the folder field in sight
  ASSERT_TRUE(loaded());
  EXPECT_EQ(h.app().read(o().workspace_name_input()).text(), "Weekend") << "not the host's \"Side projects\"";
  EXPECT_EQ(h.app().read(o().project_folder_input()).text(), "/home/dana/src/payments");

  h.host.route("PATCH", "/api/workspaces/{id}", [](const test_support::Request&) {
    return test_support::Response::json(R"({"id": "w-home", "name": "Weekend"})");
  });
  go(3);
  next();
  ASSERT_TRUE(h.run_until([&] { return o().step() == 4; })) << o().creation_error().value_or("no error");
  EXPECT_TRUE(kept("onboarding:workspace-name").empty());
  EXPECT_TRUE(kept("onboarding:first-folder").empty());
}

TEST_F(OnboardingTest, AnImportedProjectIsTheFirstProject) {
  open("w-home");
  ASSERT_TRUE(loaded());
  go(3);
  ASSERT_TRUE(h.run_until([&] { return !o().imports().read(h.app()).rows().empty(); }));
  window->draw();
  EXPECT_TRUE(window->find_text("Skip"));
  h.host.clear_requests();
  // The panel's own button starts the import (it lies below the fold of this window).
  (void)o().imports().update(h.app(), [](views::imports_panel::ImportsPanel& p, auto& cx) { p.import_selected(cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/setup/imports") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return o().first_project().has_value(); }))
      << int(o().imports().read(h.app()).rows().front().state) << " " << o().imports().read(h.app()).rows().front().status_text;
  EXPECT_EQ(o().first_project()->folder, "/home/dana/src/analytics");
  window->draw();
  // The button's label follows the two fields alone (the folder field is still empty), and going
  // on keeps the imported project: the last step names it.
  EXPECT_TRUE(window->find_text("Skip"));
  go(7);
  window->draw();
  EXPECT_TRUE(window->find_text("analytics"));
  EXPECT_FALSE(window->find_text("None yet"));
}

TEST_F(OnboardingTest, SuggestionsToggleTheFolder) {
  open(std::nullopt, {1200, 1500});
  ASSERT_TRUE(loaded());
  go(3);
  ASSERT_TRUE(at_rest());
  ASSERT_TRUE(window->click("folder-1"));
  EXPECT_TRUE(h.run_until([&] { return o().folder_text(h.app()) == "/home/dana/src/design-system"; }))
      << o().folder_text(h.app());
  ASSERT_TRUE(window->click("folder-1"));
  EXPECT_TRUE(h.run_until([&] { return o().folder_text(h.app()).empty(); })) << o().folder_text(h.app());
  // Without a current workspace the first listed is named.
  EXPECT_EQ(o().workspace()->id, "w-acme");
}

TEST_F(OnboardingTest, AgentLimitIsSentAsNullForTheSuggestion) {
  watch_preferences();
  open();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(o().agent_limit(), 12u);  // no custom limit: the suggestion
  go(4);
  next();
  EXPECT_EQ(o().step(), 5);
  ASSERT_TRUE(h.run_until([&] { return pref_bodies.size() == 1; }));
  EXPECT_EQ(pref_bodies[0], R"({"agentLimit":null})");
  go(4);
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.step_agent_limit(1, v.capacity()->max_limit, cx); });
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.step_agent_limit(1, v.capacity()->max_limit, cx); });
  next();
  ASSERT_TRUE(h.run_until([&] { return pref_bodies.size() == 2; }));
  EXPECT_EQ(pref_bodies[1], R"({"agentLimit":14})");
  // The stepper stays within 1 and the machine's maximum.
  for (int i = 0; i < 20; ++i) act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.step_agent_limit(-1, v.capacity()->max_limit, cx); });
  EXPECT_EQ(o().agent_limit(), 1u);
}

// A large host's limit of five digits stays on one line between the stepper's buttons.
TEST_F(OnboardingTest, ALargeLimitStaysOnOneLineBetweenTheButtons) {
  h.host.route("GET", "/api/machine/capacity", [](const test_support::Request&) {
    return test_support::Response::json(
        R"({"cores":16000,"totalMemory":34359738368000,"availableMemory":15032385536000,"suggestedLimit":12000,)"
        R"("limitedBy":"cpu","warningAbove":14000,"dangerAbove":16000,"maxLimit":16000})");
  });
  open();
  ASSERT_TRUE(loaded());
  ASSERT_EQ(o().agent_limit(), 12000u);
  go(4);
  ASSERT_TRUE(drawn([&] { return window->find("limit-value").has_value(); }));
  const auto value = window->bounds("limit-value");
  const auto down = window->bounds("limit-down");
  const auto up = window->bounds("limit-up");
  const auto number = window->find_text("12000");
  ASSERT_TRUE(value && down && up && number);
  EXPECT_LE(number->bounds.size.height, down->size.height) << "the number wraps onto a second line";
  EXPECT_GE(number->bounds.left(), down->right());
  EXPECT_LE(number->bounds.right(), up->left());
}

TEST_F(OnboardingTest, WithoutTheCapacityNothingIsSaved) {
  watch_preferences();
  h.host.route("GET", "/api/machine/capacity", [](const test_support::Request&) {
    return test_support::Response::error(500, "busy");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return o().setup_status().kind != views::onboarding::SetupState::Kind::NotLoaded; }));
  // The preferences are asked for once the capacity has failed.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/preferences") >= 1; }));
  go(4);
  // The step says why it has no measure instead of loading rows that nothing would fill.
  EXPECT_TRUE(h.run_until_text_shown(*window, "Could not measure this host: the host ran into an error (busy)."));
  EXPECT_FALSE(window->find("limit-skeleton"));
  EXPECT_TRUE(window->find("capacity-retry"));
  next();
  EXPECT_EQ(o().step(), 5);
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_TRUE(pref_bodies.empty());
}

// An answer cut short is told in plain words, and Retry measures the host again.
TEST_F(OnboardingTest, AnUnreadableCapacityIsToldAndTriedAgain) {
  ASSERT_EQ(h.host.set_faults("GET /api/machine/capacity=truncated"), "");
  open();
  go(4);
  ASSERT_TRUE(h.run_until_text_shown(*window, "Could not measure this host: the host's answer could not be read."));
  EXPECT_FALSE(window->find("advice-skeleton-1"));
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("capacity-retry"));
  ASSERT_TRUE(h.run_until([&] { return o().capacity().has_value(); }));
  EXPECT_TRUE(drawn([&] { return window->find("limit-value").has_value(); }));
  EXPECT_FALSE(window->find("capacity-retry"));
  EXPECT_EQ(h.requests_to("GET /api/machine/capacity"), 2u);
}

TEST_F(OnboardingTest, LauncherInForceSendsNothing) {
  watch_preferences();
  open();
  ASSERT_TRUE(loaded());
  go(2);
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.choose_launcher(views::onboarding::kSeats, cx); });
  EXPECT_TRUE(pref_bodies.empty());
  ASSERT_TRUE(window->click("launcher-direct"));
  ASSERT_TRUE(h.run_until([&] { return pref_bodies.size() == 1; }));
  EXPECT_EQ(pref_bodies[0], R"({"agentLauncher":"direct"})");
  // The rows follow the new launcher without asking the host again: server and agent command.
  EXPECT_EQ(o().checks().size(), 2u);
  EXPECT_EQ(o().checks()[1].title, "Agent CLI");
}

TEST_F(OnboardingTest, OlderServerShowsOneRow) {
  h.host.route("GET", "/api/setup", [](const test_support::Request&) {
    return test_support::Response::error(404, "no route");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return o().setup_status().kind == views::onboarding::SetupState::Kind::Failed; }));
  go(2);
  EXPECT_TRUE(drawn([&] { return window->find("check-older").has_value(); }));
  EXPECT_FALSE(window->find("launcher-direct"));
  EXPECT_FALSE(window->find("check-again"));
}

TEST_F(OnboardingTest, UnreachableServerShowsTheStartCommand) {
  h.host.route("GET", "/api/setup", [](const test_support::Request&) {
    return test_support::Response::error(502, "bad gateway");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return o().setup_status().kind == views::onboarding::SetupState::Kind::Failed; }));
  go(2);
  // The skeleton shimmers on: the step is never at rest, the rows are all revealed.
  ASSERT_TRUE(drawn([&] { return o().revealed_checks() >= 3; }));
  EXPECT_FALSE(window->find("launcher-direct"));
  EXPECT_TRUE(window->find("fix-0"));
  EXPECT_TRUE(window->find("check-skeleton-1"));  // the rest waits for the host
  EXPECT_TRUE(window->find_text("0 of 1 ready. You can go on and fix the rest later."));
  shot("2-unreachable");
}

// What the setup script's run ends in is said under the check.
TEST_F(OnboardingTest, TheSetupScriptsOutcomeIsTold) {
  using views::onboarding::FixOutcome;
  open();
  ASSERT_TRUE(loaded());
  struct Case {
    FixOutcome outcome;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {{FixOutcome::Kind::StartFailed, "no such file"}, "Could not run it: no such file"},
      {{FixOutcome::Kind::Ok, ""}, std::nullopt},
      {{FixOutcome::Kind::Failed, "port 4780 is taken"}, "port 4780 is taken"},
      {{FixOutcome::Kind::Failed, ""}, "The script failed; see ~/Library/Logs/vasdel."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.value_or("none"));
    act([&](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) {
      v.apply_setup_script_outcome(c.outcome, cx);
    });
    EXPECT_EQ(o().fix_error(), c.message);
  }
}

// Folder suggestions the host cannot give leave none, and the list no longer waits.
TEST_F(OnboardingTest, AFailedFolderListingLeavesNoSuggestions) {
  h.host.route("GET", "/api/setup/folders", [](const test_support::Request&) {
    return test_support::Response::error(500, "disk asleep");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/setup/folders") >= 1; }));
  ASSERT_TRUE(h.run_until([&] { return !o().folders_loading(); }));
  EXPECT_TRUE(o().folder_suggestions().empty());
  EXPECT_FALSE(o().folders_loading());
}

TEST_F(OnboardingTest, PairingOfferIsKeptAndWithdrawnOnce) {
  open();
  ASSERT_TRUE(loaded());
  go(6);
  ASSERT_TRUE(h.run_until([&] { return o().pairing_offer().kind == views::onboarding::PairingOfferState::Kind::Ready; }));
  const std::string code = o().pairing_offer().offer.code;
  go(5);
  go(6);
  EXPECT_EQ(h.requests_to("POST /api/pairing-offers"), 1u);
  EXPECT_EQ(o().pairing_offer().offer.code, code);
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) {
    v.finish({Kind::Graph, std::nullopt}, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/pairing-offers/" + code) == 1; }));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Graph);
  EXPECT_EQ(read_file(o().marker()), "1\n");
}

// A refused offer says the failure's own words in the code's box, the code to type still waiting;
// there is no retry on the stage: going back and on again asks for a new offer.
TEST_F(OnboardingTest, ARefusedPairingOfferSaysWhyAndIsAskedAgainOnReentry) {
  ASSERT_EQ(h.host.set_faults("POST /api/pairing-offers=status:500"), "");
  open();
  ASSERT_TRUE(loaded());
  go(6);
  ASSERT_TRUE(h.run_until([&] { return o().pairing_offer().kind == views::onboarding::PairingOfferState::Kind::Failed; }));
  const std::string said = o().pairing_offer().error;
  EXPECT_FALSE(said.empty());
  EXPECT_TRUE(h.run_until_text_shown(*window, said));
  ASSERT_TRUE(window->find("qr-error"));
  EXPECT_TRUE(window->find("otp-skeleton")) << "the code line waits, as it does while loading";
  EXPECT_TRUE(window->find_text("Or type this code, valid for 10 minutes"));
  EXPECT_FALSE(window->find("pairing-retry"));
  EXPECT_FALSE(window->find_text("Retry"));
  ASSERT_EQ(h.host.set_faults(""), "");
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_back(cx); });
  ASSERT_EQ(o().step(), 5);
  next();
  ASSERT_EQ(o().step(), 6);
  ASSERT_TRUE(h.run_until([&] { return o().pairing_offer().kind == views::onboarding::PairingOfferState::Kind::Ready; }));
  EXPECT_TRUE(h.run_until_drawn(*window, [&] { return window->find("pairing-code").has_value(); }));
  EXPECT_EQ(h.requests_to("POST /api/pairing-offers"), 2u);
}

TEST_F(OnboardingTest, BackAndTheWelcomeFlight) {
  open();
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_back(cx); });
  EXPECT_EQ(o().step(), 0);
  EXPECT_EQ(o().step_counter(), 0u);  // Back on the welcome does nothing
  next();
  EXPECT_EQ(o().step(), 1);
  EXPECT_EQ(o().welcome_transition(), 1);
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_back(cx); });
  EXPECT_EQ(o().step(), 0);
  EXPECT_EQ(o().welcome_transition(), 0);
  EXPECT_TRUE(o().back_to_welcome());
  // Get started again before the backward flight lands: the new flight is not cut short.
  h.t.run_for(std::chrono::milliseconds(400));
  next();
  h.t.run_for(std::chrono::milliseconds(350));
  EXPECT_EQ(o().welcome_transition(), 1);
  EXPECT_TRUE(h.run_until([&] { return o().welcome_transition() == 2; }));
}

// In a low window a step scrolled down to its foot does not hand that scroll to the next step:
// going on, and going back, each step opens at its top with its title in sight.
TEST_F(OnboardingTest, EachStepOpensAtItsTop) {
  open(std::nullopt, {760, 600});
  ASSERT_TRUE(loaded());
  // How far the step's column starts below the top of the stage: less once scrolled down.
  const auto column_offset = [&] {
    window->draw();
    const auto stage = window->bounds("onboarding-stage");
    const auto column = window->bounds("onboarding-stage-column");
    return stage && column ? column->top() - stage->top() : -1.f;
  };
  go(2);
  ASSERT_TRUE(at_rest());
  const float at_top = column_offset();
  struct Case {
    const char* name;
    std::function<void()> move;
    std::uint8_t step;
  };
  const Case cases[] = {
      {"continue", [&] { next(); }, 3},
      {"back", [&] { act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_back(cx); }); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->scroll_pixels(window->bounds("onboarding-stage")->center(), {0, -400});
    ASSERT_TRUE(drawn([&] { return column_offset() < at_top - 40; })) << "the step did not scroll";
    c.move();
    ASSERT_EQ(o().step(), c.step);
    ASSERT_TRUE(at_rest());
    EXPECT_NEAR(column_offset(), at_top, 1.f);
  }
}

TEST_F(OnboardingTest, EnterContinuesOnlyWithoutModifiers) {
  open();
  ASSERT_TRUE(loaded());
  go(3);
  (void)o().workspace_name_input().update(h.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) {
    s.focus(window->window(), cx);
  });
  ASSERT_TRUE(h.run_until([&] { return o().workspace_name_input().read(h.app()).focus_handle().is_focused(window->window()); }));
  window->key("ctrl-enter");
  window->key("shift-enter");
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(o().step(), 3);
  // Escape leaves the field; Enter then continues from the view itself.
  window->key("escape");
  EXPECT_TRUE(h.run_until([&] { return o().focus_handle().is_focused(window->window()); }));
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return o().step() == 4; }));

  // Enter in the folder field continues, and Enter goes on continuing the steps after it.
  go(3);
  (void)o().project_folder_input().update(h.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) {
    s.focus(window->window(), cx);
  });
  ASSERT_TRUE(h.run_until([&] { return o().project_folder_input().read(h.app()).focus_handle().is_focused(window->window()); }));
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return o().step() == 4; }));
  for (const std::uint8_t step : {5, 6, 7}) {
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return o().focus_handle().is_focused(window->window());
    })) << int(step);
    window->key("enter");
    ASSERT_TRUE(h.run_until([&] { return o().step() == step; })) << int(step);
  }
}

TEST_F(OnboardingTest, AddHostKeepsOnboardingAndWritesNoMarker) {
  open();
  go(6);
  ASSERT_TRUE(window->click("onboarding-add-host"));
  ASSERT_TRUE(h.run_until([&] { return !events.empty(); }));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::AddHost);
  EXPECT_FALSE(fs::exists(o().marker()));
}

TEST_F(OnboardingTest, ThemeAndUsageChoicesAreSaved) {
  open();
  go(1);
  ASSERT_TRUE(at_rest());
  ASSERT_TRUE(window->click("mode-Studio"));
  EXPECT_TRUE(h.run_until([&] { return o().step() == 2; })) << int(o().step());  // the card moves on
  EXPECT_EQ(state::page_prefs::app_mode(), records::AppMode::Studio);
  EXPECT_EQ(state::page_prefs::read_app_mode_file(state::page_prefs::resolve_mode_file_path()), records::AppMode::Studio);
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  act([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) {
    v.choose_theme(records::ThemeMode{records::ThemeMode::Kind::Light, 0}, cx);
  });
  EXPECT_EQ(o().theme_setting().mode.kind, records::ThemeMode::Kind::Light);
  EXPECT_NE(read_file(::theme::resolve_theme_file_path()).find("light"), std::string::npos);
  EXPECT_FALSE(theme::get_or_build_current(h.app())->is_dark);
}

TEST_F(OnboardingTest, LogoFliesIntoTheHeaderAndStepsScaleWithTheZoom) {
  open();
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(at_rest());  // the welcome mark settles and its bounds are kept
  next();
  EXPECT_TRUE(drawn([&] { return window->find("logo-flight").has_value(); }));
  shot("flight");
  EXPECT_TRUE(drawn([&] { return !window->find("logo-flight"); }));
  // At 150 % the QR code is 252 wide.
  theme::set_ui_zoom_percent(h.app(), 150);
  go(6);
  ASSERT_TRUE(h.run_until([&] { return o().pairing_offer().kind == views::onboarding::PairingOfferState::Kind::Ready; }));
  ASSERT_TRUE(at_rest());
  const auto qr = window->bounds("qr");
  ASSERT_TRUE(qr);
  EXPECT_NEAR(qr->size.width, 252, 0.5);
  shot("6-zoom150");
  theme::set_ui_zoom_percent(h.app(), 100);
}

// ---- the root view ----

struct RootOnboarding : OnboardingTest {
  ui::View<views::VasdelApp> root;
  fs::path rdir = dir / "root";
  void open_root() {
    fs::create_directories(rdir);
    auto opened = views_test::open_root(h, views_test::root_paths(rdir), {1200, 860});
    window.emplace(opened.window);
    root = opened.view;
  }
  const views::VasdelApp& r() { return root.read(h.app()); }
  void command(std::string id) {
    h.app().update_in(root, &window->window(), [&](views::VasdelApp& a, ui::Context<views::VasdelApp>& cx) {
      a.run_command_id(id, window->window(), cx);
    });
    ASSERT_TRUE(h.run_until_step_done());
  }
};

TEST_F(RootOnboarding, FirstRunShowsItAndOnlyThePaletteKeyWorks) {
  views::onboarding::set_first_run_flag_for_tests(true);
  open_root();
  ASSERT_TRUE(r().onboarding());
  ASSERT_TRUE(h.run_until([&] { return window->find("onboarding").has_value(); }));
  command("nav.graph");
  EXPECT_EQ(r().page().kind, views::ActivePage::Home);
  command("app.palette");
  EXPECT_TRUE(r().palette());
  // The onboarding is drawn above the palette.
  command("app.palette");
  EXPECT_FALSE(r().palette());
  shot("root");
  // "Open graph" on the last step ends it and opens the graph.
  auto ob = *r().onboarding();
  (void)ob.update(h.app(), [](Onboarding& v, ui::Context<Onboarding>& cx) {
    v.finish({Kind::Graph, std::nullopt}, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return !r().onboarding() && r().page().kind == views::ActivePage::Graph; }));
  window->draw();
  EXPECT_FALSE(window->find("onboarding"));
  EXPECT_EQ(read_file(views::onboarding::marker_path(state::app_id())), "1\n");
}

TEST_F(RootOnboarding, NotShownWithoutTheFlagAndStartAgentUsesTheCreatedSpace) {
  views::onboarding::set_first_run_flag_for_tests(false);
  open_root();
  EXPECT_FALSE(r().onboarding());
  // A page asks for it again.
  h.app().update_in(root, &window->window(), [&](views::VasdelApp& a, ui::Context<views::VasdelApp>& cx) {
    a.on_page_event(views::PageEvent{views::page_event::ShowOnboarding{}}, window->window(), cx);
  });
  ASSERT_TRUE(r().onboarding());
  ASSERT_TRUE(h.run_until([&] { return r().sidebar().read(h.app()).has_space_listing(); }));
  h.host.clear_requests();
  auto ob = *r().onboarding();
  (void)ob.update(h.app(), [](Onboarding& v, ui::Context<Onboarding>& cx) {
    v.finish({Kind::StartAgent, std::string("w-acme-web")}, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/w-acme-web/tabs") == 1; }));
  EXPECT_FALSE(r().onboarding());
}

// A click that takes the keyboard from a field without giving it to anything else (a button of the
// imports panel, the page's empty part) leaves Enter working on this step and every later one.
TEST_F(RootOnboarding, EnterStillContinuesAfterAClickLeavesTheNameField) {
  views::onboarding::set_first_run_flag_for_tests(true);
  open_root();
  ASSERT_TRUE(r().onboarding());
  view = *r().onboarding();
  ASSERT_TRUE(loaded());
  h.app().update_in(view, &window->window(), [](Onboarding& v, ui::Context<Onboarding>& cx) { v.go_to_stage(3, cx); });
  ASSERT_TRUE(h.run_until([&] { return !o().imports().read(h.app()).rows().empty(); }));
  ASSERT_TRUE(at_rest());
  (void)o().workspace_name_input().update(h.app(), [](ui::kit::InputState& s, auto& cx) { s.set_text("", cx); });
  ASSERT_TRUE(window->click("onboarding-name"));
  window->type("Walkers");
  ASSERT_TRUE(h.run_until([&] { return o().name_text(h.app()) == "Walkers"; })) << o().name_text(h.app());
  // The panel's button lies below the fold.
  ASSERT_TRUE(drawn([&] {
    const auto area = window->bounds("onboarding-stage-area");
    const auto run = window->find("imports-run");
    if (!area || !run) return false;
    if (!run->culled && run->bounds.bottom() <= area->bottom()) return true;
    window->scroll_pixels(area->center(), {0, -200});
    return false;
  }));
  ASSERT_TRUE(window->click("imports-run"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/setup/imports") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return o().first_project().has_value(); }));
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return o().step() == 4; })) << o().creation_error().value_or("no error");
  EXPECT_EQ(h.requests_to("PATCH /api/workspaces/w-acme"), 1u);
  ASSERT_TRUE(at_rest());
  // A click on the step's empty part, then Enter.
  const auto stage = window->bounds("onboarding-stage");
  ASSERT_TRUE(stage);
  window->click(ui::Point{stage->left() + 4, stage->bottom() - 4});
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return o().step() == 5; }));
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return o().step() == 6; }));
}

// A first agent with no space to start in (a workspace made just now, with none yet): nothing is
// sent, the user is told so, and what they type next lands in Home's composer.
TEST_F(RootOnboarding, StartAgentWithNoSpaceSaysSoAndLeavesTheComposerFocused) {
  h.host.route("GET", "/api/spaces", [](const test_support::Request&) {
    return test_support::Response::json(R"({"groups":[],"ungrouped":[],"order":[]})");
  });
  views::onboarding::set_first_run_flag_for_tests(false);
  open_root();
  h.app().update_in(root, &window->window(), [&](views::VasdelApp& a, ui::Context<views::VasdelApp>& cx) {
    a.on_page_event(views::PageEvent{views::page_event::ShowOnboarding{}}, window->window(), cx);
  });
  ASSERT_TRUE(r().onboarding());
  ASSERT_TRUE(h.run_until([&] { return r().sidebar().read(h.app()).has_space_listing(); }));
  ASSERT_EQ(r().page().kind, views::ActivePage::Home);
  h.host.clear_requests();
  auto ob = *r().onboarding();
  (void)ob.update(h.app(), [](Onboarding& v, ui::Context<Onboarding>& cx) { v.finish({Kind::StartAgent, std::nullopt}, cx); });
  ASSERT_FALSE(r().onboarding());
  auto home = r().page().view.downcast<views::pages::home::HomePage>();
  ASSERT_TRUE(home);
  const auto composer = home->read(h.app()).composer();
  // Told once the workspace's next listing came without a space of its own.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("No agent was started: this workspace has no space to start one in yet.").has_value();
  }));
  EXPECT_TRUE(composer.read(h.app()).focus_handle().is_focused(window->window()));
  // No tab was asked for; the pages read their tabs meanwhile as they always do.
  for (const auto& r : h.host.seen_requests())
    EXPECT_FALSE(r.method == "POST" && r.target.ends_with("/tabs")) << r.method << " " << r.target;
}

// The guide's first workspace, made with no project: the last step says the first agent opens in
// the workspace's Documents, and that is where Enter starts it.
TEST_F(RootOnboarding, AFirstWorkspaceWithNoProjectStartsTheFirstAgentInItsDocuments) {
  ASSERT_TRUE(h.host.seed(R"({"workspaces": [], "spaces": {}})"));
  views::onboarding::set_first_run_flag_for_tests(true);
  open_root();
  ASSERT_TRUE(r().onboarding());
  auto ob = *r().onboarding();
  // The host's word that it has no workspace yet is in before the name is typed.
  ASSERT_TRUE(h.run_until([&] { return ob.read(h.app()).workspaces_listed(); }));
  const auto act_on = [&](auto f) {
    h.app().update_in(ob, &window->window(), [&](Onboarding& v, ui::Context<Onboarding>& cx) { f(v, window->window(), cx); });
  };
  act_on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_to_stage(3, cx); });
  (void)ob.read(h.app()).workspace_name_input().update(h.app(), [](ui::kit::InputState& s, auto& cx) { s.set_text("Personal", cx); });
  act_on([](Onboarding& v, ui::Window& w, ui::Context<Onboarding>& cx) { v.continue_step(w, cx); });
  ASSERT_TRUE(h.run_until([&] { return ob.read(h.app()).step() == 4; })) << ob.read(h.app()).creation_error().value_or("");
  act_on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& cx) { v.go_to_stage(7, cx); });
  ASSERT_TRUE(h.run_until_drawn(*window, [&] {
    return window->find_text("Opens an agent in Documents. This is what Enter does").has_value();
  }));
  h.host.clear_requests();
  act_on([](Onboarding& v, ui::Window& w, ui::Context<Onboarding>& cx) { v.continue_step(w, cx); });
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& seen : h.host.seen_requests())
      if (seen.method == "POST" && seen.target.starts_with("/api/spaces/") && seen.target.ends_with("/tabs")) return true;
    return false;
  })) << "no agent was started";
  EXPECT_FALSE(window->find_text("No agent was started: this workspace has no space to start one in yet."));
}

}  // namespace
