#include <gtest/gtest.h>

#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/app_settings/provider_rows.hpp"

namespace provider_rows_test {

namespace {

using namespace views::pages::app_settings;
using records::ProviderStatus;

ProviderStatus tool(std::string id, std::string name) {
  ProviderStatus p;
  p.tool = std::move(id);
  p.name = std::move(name);
  return p;
}

ProviderStatus installed(ProviderStatus p, std::string sign_in) {
  p.path = "/usr/local/bin/" + p.tool;
  p.sign_in = std::move(sign_in);
  return p;
}

TEST(ProviderRows, StatusAndPillsFollowInstallSignInAndSeats) {
  auto with = [](ProviderStatus p, auto change) {
    change(p);
    return p;
  };
  struct Case {
    const char* name;
    ProviderStatus provider;
    bool through_seats;
    std::vector<ProviderStatusLine> status;
    ProviderPills pills;
  };
  const std::vector<Case> cases = {
      {"not installed, nothing offered", tool("amp", "Amp"), true, {{"off", "Not installed"}}, {}},
      {"not installed, install and docs",
       with(tool("amp", "Amp"), [](auto& p) { p.install = "npm i -g amp"; p.docs = "https://amp.example/docs"; }), true,
       {{"off", "Not installed"}}, {true, false, true}},
      {"signed in with an account, login present",
       with(installed(tool("claude", "Claude"), "signed-in"), [](auto& p) { p.account = "dev@acme.example"; p.login = "claude login"; }),
       false, {{"on", "Installed"}, {"on", "Signed in \u00b7 dev@acme.example"}}, {}},
      {"signed in without an account", installed(tool("claude", "Claude"), "signed-in"), false,
       {{"on", "Installed"}, {"on", "Signed in"}}, {}},
      {"signed out through seats", with(installed(tool("codex", "Codex"), "signed-out"), [](auto& p) {
         p.seats = true;
         p.login = "codex login";
         p.docs = "https://codex.example";
       }),
       true, {{"on", "Installed"}, {"off", "Signed out"}}, {}},
      {"signed out, launched directly", with(installed(tool("codex", "Codex"), "signed-out"), [](auto& p) {
         p.seats = true;
         p.login = "codex login";
       }),
       false, {{"on", "Installed"}, {"off", "Signed out"}}, {false, true, false}},
      {"unknown state with docs", with(installed(tool("gemini", "Gemini"), "unknown"), [](auto& p) { p.docs = "https://g.example"; }),
       true, {{"on", "Installed"}, {"unknown", "Unknown (the CLI can't tell)"}}, {false, false, true}},
      {"another word: unknown, but no docs pill",
       with(installed(tool("gemini", "Gemini"), "expired"), [](auto& p) { p.docs = "https://g.example"; }), true,
       {{"on", "Installed"}, {"unknown", "Unknown (the CLI can't tell)"}}, {}},
      {"docs that are no web page are not offered",
       with(tool("amp", "Amp"), [](auto& p) { p.docs = "file:///etc/passwd"; }), true, {{"off", "Not installed"}}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(provider_status_lines(c.provider), c.status) << c.name;
    EXPECT_EQ(provider_pills(c.provider, c.through_seats), c.pills) << c.name;
  }

  // Seats are how the host launches unless its preferences say "direct"; unknown before they load.
  records::Preferences prefs;
  EXPECT_FALSE(launches_through_seats(std::nullopt));
  EXPECT_TRUE(launches_through_seats(prefs));
  prefs.agent_launcher = "direct";
  EXPECT_FALSE(launches_through_seats(prefs));
  prefs.agent_launcher = "seats";
  EXPECT_TRUE(launches_through_seats(prefs));
}

TEST(ProviderRows, DetailsSayWhatTheToolGives) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  auto missing = tool("amp", "Amp");
  EXPECT_EQ(provider_details(missing),
            (Lines{{"Version", "Not installed"},
                   {"Binary", "\u2014"},
                   {"vasdel gets", "\u2717 Status through hooks   \u2717 Resume   \u2717 Accounts through seats"},
                   {"Models", ""}}));

  auto claude = installed(tool("claude", "Claude"), "signed-in");
  claude.hooks = claude.seats = true;
  claude.model_input = "list";
  claude.models = {{"opus", "Opus 4"}, {"sonnet", "Sonnet 4"}};
  claude.efforts = {"low", "xhigh"};
  claude.install = "npm i -g claude";
  claude.login = "claude login";
  EXPECT_EQ(provider_details(claude),
            (Lines{{"Version", "It did not say"},
                   {"Binary", "/usr/local/bin/claude"},
                   {"vasdel gets", "\u2713 Status through hooks   \u2717 Resume   \u2713 Accounts through seats"},
                   {"Models", "Opus 4, Sonnet 4"},
                   {"Effort", "Low, Extra high"},
                   {"Install", "npm i -g claude"},
                   {"Sign in", "claude login"}}));

  // "free" and "none" ignore the list.
  for (const auto& [input, text] : std::vector<std::pair<std::string, std::string>>{
           {"free", "Any model the CLI takes, typed in the composer"}, {"none", "None to pick (set in its own config)"}}) {
    claude.model_input = input;
    EXPECT_EQ(provider_details(claude)[3].second, text) << input;
  }
}

// The card as a page would hold it: the tools, the open row, and the sign-ins asked for.
struct ProviderCard {
  static constexpr std::string_view kTypeName = "ProviderCard";
  std::vector<ProviderStatus> providers;
  std::optional<std::string> expanded;
  std::vector<std::string> sign_ins;

  ui::AnyElement render(ui::Window&, ui::Context<ProviderCard>& cx) {
    ProviderRowsContext context;
    context.expanded_provider = expanded;
    context.launches_through_seats = false;
    context.toggle_provider = [weak = cx.weak_view()](const std::string& tool, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ProviderCard& card, ui::Context<ProviderCard>& c) {
        card.expanded = card.expanded == tool ? std::nullopt : std::optional(tool);
        c.notify();
      });
    };
    context.start_provider_sign_in = [weak = cx.weak_view()](const std::string& tool, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ProviderCard& card, ui::Context<ProviderCard>&) { card.sign_ins.push_back(tool); });
    };
    const views::ui::Look look(cx.app());
    auto card = ui::div().id("providers").size_full().flex_col().px(ui::px(24)).py(ui::px(12)).bg(
        views::ui::hsla(look.c().app()));
    for (auto& row : render_provider_rows(cx.app(), providers, context)) card = std::move(card).child(std::move(row));
    return card;
  }
};

TEST(ProviderRows, OneRowOpensAtATimeAndPillsDoTheirOwnThing) {
  ui::harness::TestApp t;
  auto claude = installed(tool("claude", "Claude Code"), "signed-in");
  claude.account = "dev@acme.example";
  claude.version = "2.1.4";
  claude.hooks = claude.resume = claude.seats = true;
  claude.models = {{"opus", "Opus 4"}, {"sonnet", "Sonnet 4"}};
  claude.efforts = {"low", "medium", "high"};
  claude.login = "claude login";
  auto codex = installed(tool("codex", "Codex"), "signed-out");
  codex.login = "codex login";
  codex.model_input = "free";
  auto amp = tool("amp", "Amp");
  amp.install = "npm install -g @sourcegraph/amp";
  amp.docs = "https://ampcode.com/manual";
  auto [window, view] = t.open<ProviderCard>({760, 420}, [&](auto&) {
    ProviderCard card;
    card.providers = {claude, codex, amp};
    return card;
  });
  auto expanded = [&] { return view.read(t.app()).expanded; };
  auto draw = [&] {
    t.run_until_idle();
    window.draw();
  };

  EXPECT_TRUE(window.find_text("Signed in \u00b7 dev@acme.example"));
  EXPECT_FALSE(window.find("provider-sign-in-claude"));
  ASSERT_TRUE(window.find("provider-sign-in-codex"));
  EXPECT_FALSE(window.find("provider-details-claude"));

  ASSERT_TRUE(window.click("provider-claude"));
  draw();
  EXPECT_EQ(expanded(), "claude");
  ASSERT_TRUE(window.find("provider-details-claude"));
  EXPECT_TRUE(window.find_text("Low, Medium, High"));
  EXPECT_GT(window.bounds("provider-codex")->top(), window.bounds("provider-details-claude")->bottom());
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-provider-rows.png");

  // Another row's header moves the panel; the open row's header closes it.
  ASSERT_TRUE(window.click("provider-codex"));
  draw();
  EXPECT_EQ(expanded(), "codex");
  EXPECT_FALSE(window.find("provider-details-claude"));
  EXPECT_TRUE(window.find_text("Any model the CLI takes, typed in the composer"));
  ASSERT_TRUE(window.click("provider-codex"));
  draw();
  EXPECT_FALSE(expanded());

  // A pill does its own thing and leaves the rows as they are.
  ASSERT_TRUE(window.click("provider-sign-in-codex"));
  ASSERT_TRUE(window.click("provider-copy-amp"));
  draw();
  EXPECT_EQ(view.read(t.app()).sign_ins, std::vector<std::string>{"codex"});
  EXPECT_EQ(t.app().clipboard().read_text(), "npm install -g @sourcegraph/amp");
  EXPECT_FALSE(expanded());

  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(t.app(), light, false);
  ASSERT_TRUE(window.click("provider-amp"));
  window.window().refresh();
  draw();
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-provider-rows-light.png");
}

}  // namespace

}  // namespace provider_rows_test
