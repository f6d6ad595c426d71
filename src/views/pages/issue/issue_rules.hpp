#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"
#include "records/workspaces.hpp"

// The issue page's rules that need no view: the icon and words of an issue link, who an actor
// is, the order of the timeline, which issues are sub-issues, the fields that an issue's text
// patch carries, and the reading of a failed load.
namespace views::pages::issue {

// A link's icon name and one-line label; ids are resolved through the page's documents and its
// spaces tree (groups and nested spaces included).
struct LinkLabel {
  std::string icon;
  std::string text;
  bool operator==(const LinkLabel&) const = default;
};
LinkLabel link_label(const records::IssueLink& link, const std::vector<records::DocumentEntry>& documents,
                     const records::SpaceListing& spaces, bool studio);

// "You" for the owner, the product's name for the system, "An agent" for anything else.
std::string actor_name(std::string_view actor);
// The same within a sentence ("Created by you", "… by an agent").
std::string creator_name(std::string_view created_by);

// One entry of the timeline: an activity (its place among the activities shown) or a comment
// (its index), at a time.
struct TimelineEntry {
  bool comment = false;
  std::size_t index = 0;
  std::int64_t time = 0;
  bool operator==(const TimelineEntry&) const = default;
};
// The activities other than description edits, then the comments, ordered by time, oldest first;
// equal times keep activities before comments and each in its list's order.
std::vector<TimelineEntry> timeline(const records::IssueDetail& detail);

// The entries of `issues` whose parent is `issue_id`, in list order, and how many are closed.
struct SubIssues {
  std::vector<const records::IssueEntry*> rows;
  std::size_t closed = 0;
};
SubIssues sub_issues(const std::string& issue_id, const std::vector<records::IssueEntry>& issues);

// A text patch: the title when it differs from the saved one, the description when it does.
records::IssuePatch text_patch(const std::string& title, const std::string& content, const std::string& saved_title,
                               const std::string& saved_content);

// Whether `issue` already has every property `patch` sets (its title, status, priority, labels,
// parent, links, due date and archived state; the description is not in an `IssueEntry`): how a
// change whose answer could not be read is told taken or not from the issue the host gives next.
bool holds_patch(const records::IssueEntry& issue, const records::IssuePatch& patch);

// The listed issue an issue page stands for before its own answer comes: the one whose id is
// `issue_id`, or whose identifier is it ignoring case; none when the list does not hold it.
const records::IssueEntry* listed_issue(const std::string& issue_id, const std::vector<records::IssueEntry>& issues);

// The id an issue page shows before its issue is loaded: the listed issue's identifier, else
// `issue_id` itself.
std::string shown_identifier(const std::string& issue_id, const std::vector<records::IssueEntry>& issues);

// Whether an agent made the issue and nobody has reviewed it yet.
bool wants_review_mark(const records::IssueEntry& issue);

// Whether the "Open together" control shows: two or more branch or request links.
bool opens_links_together(const std::vector<records::IssueLink>& links);


}  // namespace views::pages::issue
