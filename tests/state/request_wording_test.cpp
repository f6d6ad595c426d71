// The words for a forge's requests, in dev and studio mode, and for one space.
#include <gtest/gtest.h>

#include "state/page_prefs.hpp"
#include "views/model/wording/wording.hpp"

namespace {

namespace sb = views::sidebar;

// The app mode is shared by the whole process and the wording reads it, so each part sets the mode
// before it asks for words. The test ends in Dev mode, so what runs later does not meet studio
// words.
TEST(SidebarWording, ForgesAndStudioMode) {
  auto group = [](records::Forge f) {
    records::PullRequestGroup g;
    g.forge = f;
    return g;
  };
  using F = records::Forge;
  const std::vector<records::PullRequestGroup> gitlab = {group(F::Gitlab)};
  const std::vector<records::PullRequestGroup> both = {group(F::Github), group(F::Gitlab)};

  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  // No group list at all falls back to the pull request words and the # sign.
  EXPECT_EQ(sb::choose_request_wording(nullptr).capital_many, "Pull requests");
  EXPECT_EQ(sb::choose_request_wording(nullptr).number_sign, "#");
  EXPECT_EQ(sb::choose_request_wording(&gitlab).short_many, "MRs");
  EXPECT_EQ(sb::choose_request_wording(&gitlab).number_sign, "!");
  // Once both forges are present the short form names both.
  EXPECT_EQ(sb::choose_request_wording(&both).short_many, "PRs/MRs");
  EXPECT_EQ(sb::choose_request_wording(&both).has_label, "Has a pull or merge request");

  records::IssueEntry issue;
  // The first link is a request with a GitLab address, the second a plain address on GitHub. The
  // second does not turn the words into a mix of both forges.
  issue.links = {records::IssueLink{records::IssueLink::Pr{"s", 3, "https://gitlab.example.com/a/-/merge_requests/3"}},
                 records::IssueLink{records::IssueLink::Url{"https://github.com/a/b/pull/1", std::nullopt}}};
  EXPECT_EQ(sb::choose_issue_request_wording({issue}).lower_one, "merge request");

  using SP = records::SavedPage;
  // A document is titled by the part of its path after the last slash, so "notes/plan.md" gives
  // "plan.md" and a path without a slash gives itself. "notes/" has nothing after the slash and
  // gets "Brain". A list with an unknown name gets "Documents", and an issue with an empty id
  // keeps an empty title.
  const std::pair<SP, const char*> dev_titles[] = {
      {SP::Doc{"notes/plan.md"}, "plan.md"}, {SP::Doc{"notes/"}, "Brain"}, {SP::Doc{"plan"}, "plan"},
      {SP::PullRequest{"s", 42}, "#42"},      {SP::List{"pulls"}, "Pull & merge requests"},
      {SP::List{"x"}, "Documents"},           {SP::Issues{"v"}, "Issues"}, {SP::Pipeline{}, "Shipping"},
      {SP::Issue{""}, ""},
  };
  for (const auto& [page, title] : dev_titles) EXPECT_EQ(page.default_title(), title);

  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // Studio mode replaces the nouns but not the number sign, which still follows the forge: a
  // GitLab group keeps "!".
  const auto studio = sb::choose_request_wording(&gitlab);
  EXPECT_EQ(studio.capital_many, "Updates to review");
  EXPECT_EQ(studio.short_one, "Update");
  EXPECT_EQ(studio.number_sign, "!");
  EXPECT_EQ(records::SavedPage(SP::List{"pulls"}).default_title(), "Updates to review");
  EXPECT_EQ(records::SavedPage(SP::Issues{"v"}).default_title(), "Requests");
  EXPECT_EQ(records::SavedPage(SP::Pipeline{}).default_title(), "Progress");
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
}

// A space's words come from the first listed group that is the space's own or holds a request
// checked out in it; a space no group names takes the words of all the groups shown.
TEST(SidebarWording, ForOneSpace) {
  // Builds a group owned by space. When checked_out_in is given, the group also holds one request
  // whose checkout names that space, which is the second way a group can match.
  auto group = [](std::string space, records::Forge f, std::optional<std::string> checked_out_in = std::nullopt) {
    records::PullRequestGroup g;
    g.space_id = std::move(space);
    g.forge = f;
    if (checked_out_in) {
      records::PullRequestSummary pr;
      pr.checkout = records::PullRequestCheckout{*checked_out_in, "feature"};
      g.pull_requests.push_back(pr);
    }
    return g;
  };
  using F = records::Forge;
  // The order matters here: "worktree" is matched by the first group through its checkout and by
  // the third as its owner, and the two have different forges.
  const std::vector<records::PullRequestGroup> groups = {group("repo", F::Gitlab, "worktree"), group("other", F::Github),
                                                         group("worktree", F::Github)};
  struct Case {
    const char* space;
    const std::vector<records::PullRequestGroup>* groups;
    const char* title;
    const char* prefix;
  };
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  // For "worktree" the first group wins, so the words are GitLab's although its own group is on
  // GitHub. "unlisted" matches nothing, so both forges count and the sign is "#".
  const Case dev[] = {
      {"worktree", &groups, "Merge request", "!"},          // through the checkout, before its own group
      {"other", &groups, "Pull request", "#"},              // its own group
      {"unlisted", &groups, "Pull or merge request", "#"},  // the words of all groups
      {"worktree", nullptr, "Pull request", "#"},           // not loaded yet: no groups at all
  };
  for (const auto& c : dev) {
    // Adds the space to any failure message, since the checks below run on the same lines for
    // every case.
    SCOPED_TRACE(c.space);
    const auto w = sb::request_wording_for_space(c.groups, c.space);
    EXPECT_EQ(w.capital_one, c.title);
    EXPECT_EQ(w.number_sign, c.prefix);
  }
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // "repo" owns the first group, which is on GitLab: the nouns come from studio mode and the sign
  // from that forge.
  const auto studio = sb::request_wording_for_space(&groups, "repo");
  EXPECT_EQ(studio.capital_one, "Update to review");
  EXPECT_EQ(studio.has_label, "Has an update to review");
  EXPECT_EQ(studio.number_sign, "!");
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
}

}  // namespace
