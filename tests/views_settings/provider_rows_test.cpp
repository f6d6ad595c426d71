/*
 * Checks the plain functions behind the provider rows of the app settings: a ProviderStatus record
 * goes in, and status lines, pills and a detail table come out as values, with no window or host.
 * The first test runs a table whose entries pair a record and a launch mode with both expected
 * outputs. The second compares whole detail lists, so order and wording count as much as content.
 * Records start from tool() and become installed ones through installed().
 */
#include <gtest/gtest.h>

#include "views/pages/app_settings/provider_rows.hpp"

namespace provider_rows_test {

namespace {

using namespace views::pages::app_settings;
using records::ProviderStatus;

// Sets the id and the name and nothing else; a record without a path is what the rows show as "Not
// installed".
ProviderStatus tool(std::string id, std::string name) {
  ProviderStatus p;
  p.tool = std::move(id);
  p.name = std::move(name);
  return p;
}

// Takes and returns the record by value, so calls can nest inside a table entry. The path comes
// from the tool id: "claude" gives /usr/local/bin/claude, which the details test expects back as
// its Binary line.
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
    // Goes to provider_pills alone; the status lines do not depend on it.
    bool through_seats;
    std::vector<ProviderStatusLine> status;
    // Read in order as install, sign in and docs: {true, false, true} belongs to a missing tool
    // that has an install command and a docs page.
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
         // Docs are set as well, yet no pill is expected: among the installed tools here, the docs
         // pill goes to the one whose sign-in word is exactly "unknown".
         p.seats = true;
         p.login = "codex login";
         p.docs = "https://codex.example";
       }),
       true, {{"on", "Installed"}, {"off", "Signed out"}}, {}},
      {"signed out, launched directly", with(installed(tool("codex", "Codex"), "signed-out"), [](auto& p) {
         // The tool has seats in this case too, so the sign-in pill is due to the direct launch
         // and not to a tool without seats.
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
  // A missing tool still gets the first four lines, with a dash for the binary and an empty models
  // text. Effort, Install and Sign in are left out when they have nothing to show.
  EXPECT_EQ(provider_details(missing),
            (Lines{{"Version", "Not installed"},
                   {"Binary", "\u2014"},
                   {"vasdel gets", "\u2717 Status through hooks   \u2717 Resume   \u2717 Accounts through seats"},
                   {"Models", ""}}));

  auto claude = installed(tool("claude", "Claude"), "signed-in");
  // Resume keeps its default, so its cross stands between two ticks. The version is not set
  // either, which reads "It did not say" once there is a path.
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
    // Index 3 is the Models line, so a line put before it in provider_details would shift what is
    // read here.
    EXPECT_EQ(provider_details(claude)[3].second, text) << input;
  }
}

}  // namespace

}  // namespace provider_rows_test
