/*
 * Picks the words for review requests and the default titles of saved pages. The sidebar functions
 * reduce what is shown to two flags, GitHub seen and GitLab seen, and `pick` turns these and the
 * app mode into one set of words. The mode is read from the page preferences at the time of the
 * call, except in the overloads that take it as an argument. Saved page titles don't go through
 * `pick`; they choose by page type and mode.
 */
#include "views/model/wording/wording.hpp"

#include <algorithm>

#include "state/page_prefs.hpp"
#include "views/model/forge/forge.hpp"

namespace views {

namespace wording {

namespace {

// The words are matched to RequestWording's fields by position, and all are of one type, so a
// swapped pair would still compile. Keep the order of the struct here and in the sets below.
constexpr RequestWording PULL_REQUEST_WORDING{"Pull request", "Pull requests", "pull request", "pull requests",
                               "PR",           "PRs",           "#",            "Has a pull request"};
constexpr RequestWording MERGE_REQUEST_WORDING{"Merge request", "Merge requests", "merge request", "merge requests",
                                "MR",            "MRs",            "!",             "Has a merge request"};
constexpr RequestWording MIXED_REQUEST_WORDING{"Pull or merge request", "Pull & merge requests", "pull or merge request",
                               "pull & merge requests", "PR/MR",                 "PRs/MRs",
                               "#",                     "Has a pull or merge request"};
// The number sign is left empty because `pick` fills it in from the forge's own set.
constexpr RequestWording UPDATE_WORDING{"Update to review", "Updates to review", "update to review", "updates to review",
                                 "Update",           "Updates",           "",                 "Has an update to review"};

bool studio() { return state::page_prefs::app_mode() == records::AppMode::Studio; }

// GitLab alone gives merge requests, both forges the mixed words, and GitHub alone or no forge at
// all pull requests.
RequestWording pick(bool github, bool gitlab, bool studio_mode) {
  const RequestWording& column = gitlab && !github ? MERGE_REQUEST_WORDING : (gitlab && github ? MIXED_REQUEST_WORDING : PULL_REQUEST_WORDING);
  if (!studio_mode) return column;
  // Studio mode changes the words but keeps the forge's sign: with GitLab alone, number 7 is
  // titled "Update to review !7", and with both forges the sign is "#".
  RequestWording out = UPDATE_WORDING;
  out.number_sign = column.number_sign;
  return out;
}

}  // namespace

std::string RequestWording::numbered_title(std::uint64_t number) const {
  return std::string(capital_one) + " " + std::string(number_sign) + std::to_string(number);
}

RequestWording request_wording_of_forges(bool github, bool gitlab) { return pick(github, gitlab, studio()); }
RequestWording request_wording_of_forges(bool github, bool gitlab, bool studio_mode) {
  return pick(github, gitlab, studio_mode);
}

}  // namespace wording

namespace sidebar {

// Null and an empty list both leave the two flags false and so end in the pull request words.
wording::RequestWording choose_request_wording(const std::vector<records::PullRequestGroup>* groups) {
  bool github = false, gitlab = false;
  if (groups)
    for (const auto& g : *groups) {
      github = github || g.forge == records::Forge::Github;
      gitlab = gitlab || g.forge == records::Forge::Gitlab;
    }
  return wording::pick(github, gitlab, wording::studio());
}

// The first matching group decides alone, so a match never gives the mixed words, even if a later
// group of the other forge holds the space too.
wording::RequestWording request_wording_for_space(const std::vector<records::PullRequestGroup>* groups, std::string_view space_id) {
  if (groups)
    for (const auto& g : *groups) {
      // A request may have no checkout, so that is tested before its space is read.
      const bool holds = g.space_id == space_id || std::ranges::any_of(g.pull_requests, [&](const auto& pr) {
                           return pr.checkout && pr.checkout->space_id == space_id;
                         });
      if (holds) return wording::pick(g.forge == records::Forge::Github, g.forge == records::Forge::Gitlab, wording::studio());
    }
  // Reached with null groups as well, which choose_request_wording accepts.
  return choose_request_wording(groups);
}

// Links of other kinds are skipped, so issues without a request link get the pull request words.
wording::RequestWording choose_issue_request_wording(const std::vector<records::IssueEntry>& issues) {
  bool github = false, gitlab = false;
  for (const auto& issue : issues)
    for (const auto& link : issue.links)
      if (const auto* pr = std::get_if<records::IssueLink::Pr>(&link)) {
        // GitHub is the fallback: an address that is not recognised as GitLab's counts as
        // GitHub's.
        if (state::is_gitlab_url(pr->url))
          gitlab = true;
        else
          github = true;
      }
  return wording::pick(github, gitlab, wording::studio());
}

}  // namespace sidebar

}  // namespace views

namespace records {

std::string SavedPage::default_title() const { return default_title(state::page_prefs::app_mode()); }

// Visit needs an overload for each page type of the variant; a new type that none of them accepts
// stops the build at std::visit.
std::string SavedPage::default_title(AppMode mode) const {
  namespace sp = records::saved_page;
  const bool s = mode == records::AppMode::Studio;
  struct Visit {
    // A local struct can't use the function's variables, so the mode is handed in as a member.
    bool s;
    std::string operator()(const sp::Home&) const { return "Home"; }
    std::string operator()(const sp::Graph&) const { return "Graph"; }
    // "notes/plan.md" is titled "plan.md", extension kept. An empty path, or one ending in "/",
    // leaves no last segment and gives "Brain".
    std::string operator()(const sp::Doc& d) const {
      const auto slash = d.path.rfind('/');
      auto last = slash == std::string::npos ? d.path : d.path.substr(slash + 1);
      return last.empty() ? "Brain" : last;
    }
    std::string operator()(const sp::Document&) const { return "Document"; }
    std::string operator()(const sp::Space&) const { return "Space"; }
    std::string operator()(const sp::Canvas&) const { return "Canvas"; }
    std::string operator()(const sp::List& l) const {
      if (l.list == "pulls") return s ? "Updates to review" : "Pull & merge requests";
      if (l.list == "agents") return "Agents";
      if (l.list == "processes") return "Processes";
      if (l.list == "conversations") return "Conversations";
      // Also the title for a list name that matches none of those above.
      return "Documents";
    }
    std::string operator()(const sp::Folder&) const { return "Document"; }
    std::string operator()(const sp::Settings&) const { return "Workspace settings"; }
    std::string operator()(const sp::AppSettings&) const { return "Settings"; }
    std::string operator()(const sp::Issues&) const { return s ? "Requests" : "Issues"; }
    std::string operator()(const sp::Issue& i) const { return i.id; }
    std::string operator()(const sp::PullRequest& p) const { return "#" + std::to_string(p.number); }
    std::string operator()(const sp::Overview&) const { return "Overview"; }
    std::string operator()(const sp::Pipeline&) const { return s ? "Progress" : "Shipping"; }
  };
  // The cast hands std::visit the variant itself rather than the SavedPage built on it.
  return std::visit(Visit{s}, static_cast<const SavedPage::variant&>(*this));
}

}  // namespace records
