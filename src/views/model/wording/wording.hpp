#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/issues.hpp"
#include "records/pref_docs.hpp"
#include "records/pulls.hpp"
#include "records/saved_page.hpp"

// The words for review requests: GitHub's pull requests ("#"), GitLab's merge requests ("!"),
// both when both forges are on screen, and updates to review in studio mode. Chosen anew at each
// call from what is shown and the app mode; never cached.
namespace views {

namespace wording {

struct RequestWording {
  std::string_view capital_one;   // a heading for one
  std::string_view capital_many;  // a heading for many
  std::string_view lower_one;     // inside a sentence
  std::string_view lower_many;
  std::string_view short_one;  // "PR", "MR"
  std::string_view short_many;
  std::string_view number_sign;  // before a request's number
  std::string_view has_label;    // the filter that keeps what has a request
  // The singular title, a space, the number sign and the number: "Pull request #42",
  // "Merge request !7".
  std::string numbered_title(std::uint64_t number) const;
  bool operator==(const RequestWording&) const = default;
};

// The words for what is shown: merge requests when only GitLab is, both forges' when both are,
// else pull requests; the studio's words (with the forge's number sign) in studio mode.
RequestWording request_wording_of_forges(bool github, bool gitlab);
// The same for a given mode rather than the app's current one.
RequestWording request_wording_of_forges(bool github, bool gitlab, bool studio);

}  // namespace wording

namespace sidebar {

// From the pull-request groups shown (none while they load).
wording::RequestWording choose_request_wording(const std::vector<records::PullRequestGroup>* groups);
// For one space: the forge of the first loaded group of that space (or holding a request checked
// out in it); without one, as for all the groups shown.
wording::RequestWording request_wording_for_space(const std::vector<records::PullRequestGroup>* groups, std::string_view space_id);
// From the "pr" links of the issues shown.
wording::RequestWording choose_issue_request_wording(const std::vector<records::IssueEntry>& issues);

}  // namespace sidebar

}  // namespace views
