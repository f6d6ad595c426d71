/*
 * Works out what an issue's page shows and sends from the records passed in, keeping no state
 * between calls. IssueLink::label gathers the page's documents, spaces and app mode for
 * link_label, which picks the icon and words by the link's kind. timeline and sub_issues prepare
 * input for static helpers of IssuePage, and shown_identifier builds on listed_issue. The issue
 * and label lookups return pointers into the lists they were given, so those lists must outlive
 * the results and must not be reallocated while they are in use.
 */
#include "views/pages/issue/issue_rules.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>

#include "state/page_prefs.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/wording/wording.hpp"
#include "views/issues/issues_order.hpp"
#include "views/pages/issue/issue_page.hpp"

namespace views::pages::issue {

namespace {

// Searches depth first: a space is tested before its children, and its whole subtree before its
// next sibling. The result points into `list`, or is null when no level holds the id.
const records::SpaceSummary* find_space(const std::vector<records::SpaceSummary>& list, const std::string& id) {
  for (const auto& s : list) {
    if (s.id == id) return &s;
    if (const auto* inner = find_space(s.children, id)) return inner;
  }
  return nullptr;
}

// The name of the group or space with that id, groups and spaces searched together in the
// tree's order (each group before its spaces).
std::optional<std::string> tree_name(const records::SpaceListing& tree, const std::string& id) {
  for (const auto& g : tree.groups) {
    if (g.id == id) return g.name;
    if (const auto* s = find_space(g.spaces, id)) return s->name;
  }
  // Ungrouped spaces come last, so if an id occurs twice, a group or a space inside a group wins.
  if (const auto* s = find_space(tree.ungrouped, id)) return s->name;
  return std::nullopt;
}

// Each loop removes its prefix as often as it repeats at the front, the https ones before the http
// ones. The match is case-sensitive, and a url with neither prefix comes back unchanged.
std::string strip_scheme(std::string url) {
  while (url.starts_with("https://")) url.erase(0, 8);
  while (url.starts_with("http://")) url.erase(0, 7);
  return url;
}

}  // namespace

LinkLabel link_label(const records::IssueLink& link, const std::vector<records::DocumentEntry>& documents,
                     const records::SpaceListing& spaces, bool studio) {
  using L = records::IssueLink;
  // The link is cast to its variant base for the visit, and the branch is chosen at compile time
  // for each alternative. The final else takes every kind not named above it, so a new kind
  // without `title` and `url` needs its own branch.
  return std::visit(
      [&](const auto& l) -> LinkLabel {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, L::Document>) {
          for (const auto& d : documents)
            if (d.id == l.id) return {"document", d.title};
          return {"document", "A deleted document"};
        } else if constexpr (std::is_same_v<T, L::Group>) {
          // An id that the tree does not hold falls back to a plain word, so the label is still
          // readable when the group is missing from the listing.
          return {"space", tree_name(spaces, l.id).value_or("group")};
        } else if constexpr (std::is_same_v<T, L::Space>) {
          return {"space", tree_name(spaces, l.id).value_or("space")};
        } else if constexpr (std::is_same_v<T, L::Conversation>) {
          return {"terminal", "Agent conversation"};
        } else if constexpr (std::is_same_v<T, L::Branch>) {
          return {"branch", l.name};
        } else if constexpr (std::is_same_v<T, L::Pr>) {
          // The forge is told from the link's own url, and whatever is not GitLab counts as the
          // other kind, so exactly one of the two flags passed on is true.
          const bool merge = state::is_gitlab_url(l.url);
          return {"pull-request", wording::request_wording_of_forges(!merge, merge, studio).numbered_title(l.number)};
        } else {
          return {"link", l.title ? *l.title : strip_scheme(l.url)};
        }
      },
      static_cast<const L::variant&>(link));
}

}  // namespace views::pages::issue

namespace records {

views::pages::issue::LinkLabel IssueLink::label(const views::pages::issue::IssuePage& page, const IssueLink& link) {
  // The mode is read at each call, so a label made earlier does not follow a later change of mode.
  const bool studio = state::page_prefs::app_mode() == AppMode::Studio;
  return views::pages::issue::link_label(link, page.documents(), page.spaces(), studio);
}

}  // namespace records

namespace views::pages::issue {

std::string actor_name(std::string_view actor) {
  if (actor == "owner") return "You";
  if (actor == "system") return "vasdel";
  // The host writes "owner" for the user and "system" for itself; whatever else it writes is one
  // of the agents.
  return "An agent";
}

// Keeps the same cases as actor_name, differing only in capitals; a new kind of actor has to be
// added to both.
std::string creator_name(std::string_view created_by) {
  if (created_by == "owner") return "you";
  if (created_by == "system") return "vasdel";
  return "an agent";
}

std::vector<TimelineEntry> timeline(const records::IssueDetail& detail) {
  std::vector<TimelineEntry> out;
  std::size_t shown = 0;
  // The index counts only the activities kept, not their place in detail.activity. Types "status",
  // "content", "label" give indexes 0 and 1, so whoever resolves an index must skip "content"
  // entries in the same way.
  for (const auto& a : detail.activity)
    if (a.type != "content") out.push_back({false, shown++, a.at});
  for (std::size_t i = 0; i < detail.comments.size(); ++i) out.push_back({true, i, detail.comments[i].created_at});
  // Activities were appended before comments, and the promised order of equal times rests on that
  // and on the sort leaving ties as they stand.
  IssuePage::sort_timeline(out);
  return out;
}

SubIssues sub_issues(const std::string& issue_id, const std::vector<records::IssueEntry>& issues) {
  SubIssues out;
  // select_sub_issues reads nothing but the id of the shown issue, so an otherwise blank entry is
  // enough. If it came to read another field, this caller would have to fill it.
  records::IssueEntry shown;
  shown.id = issue_id;
  out.rows = IssuePage::select_sub_issues(issues, shown);
  for (const auto* e : out.rows)
    if (e->status == records::IssueStatus::Done || e->status == records::IssueStatus::Canceled) ++out.closed;
  return out;
}

// Comparison is exact, so a change of spacing alone counts. When both texts equal the saved ones
// the patch has no field set, which a caller can take as nothing to save.
records::IssuePatch text_patch(const std::string& title, const std::string& content, const std::string& saved_title,
                               const std::string& saved_content) {
  records::IssuePatch patch;
  if (title != saved_title) patch.title = title;
  if (content != saved_content) patch.content = content;
  return patch;
}

// A field the patch leaves unset passes, so an empty patch is held by any issue. The archived flag
// is compared with whether archived_at is set, not with its time: `archived = false` holds only
// while archived_at is empty.
bool holds_patch(const records::IssueEntry& issue, const records::IssuePatch& patch) {
  return (!patch.title || *patch.title == issue.title) && (!patch.status || *patch.status == issue.status) &&
         (!patch.priority || *patch.priority == issue.priority) &&
         (!patch.label_ids || *patch.label_ids == issue.label_ids) &&
         (!patch.parent_id || *patch.parent_id == issue.parent_id) && (!patch.links || *patch.links == issue.links) &&
         (!patch.due_date || *patch.due_date == issue.due_date) &&
         (!patch.archived || *patch.archived == issue.archived_at.has_value());
}

const records::IssueEntry* listed_issue(const std::string& issue_id, const std::vector<records::IssueEntry>& issues) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  // The casts to unsigned char keep negative char values out of std::tolower, where they would be
  // undefined behaviour.
  const auto same_ignoring_case = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& e : issues)
    if (e.id == issue_id || same_ignoring_case(e.identifier, issue_id)) return &e;
  return nullptr;
}

// Returns the identifier as the list spells it: asking for "ab-12" when "AB-12" is listed gives
// "AB-12".
std::string shown_identifier(const std::string& issue_id, const std::vector<records::IssueEntry>& issues) {
  const auto* listed = listed_issue(issue_id, issues);
  return listed ? listed->identifier : issue_id;
}

bool wants_review_mark(const records::IssueEntry& issue) {
  return issue.created_by.starts_with("agent:") && !issue.reviewed_at;
}

// Each test adds 0 or 1. One branch and one request make 2 and pass; one branch and a document
// make 1 and do not.
bool opens_links_together(const std::vector<records::IssueLink>& links) {
  std::size_t n = 0;
  for (const auto& l : links)
    n += std::holds_alternative<records::issue_link::Branch>(l) || std::holds_alternative<records::issue_link::Pr>(l);
  return n >= 2;
}

}  // namespace views::pages::issue

namespace views::pages::issue {

using order::issues::IssueRefs;
using records::IssueEntry;

// Takes direct children only, not deeper descendants. An issue without a parent is skipped before
// its parent id is read.
IssueRefs IssuePage::select_sub_issues(std::span<const IssueEntry> issues, const IssueEntry& shown) {
  IssueRefs out;
  for (const auto& i : issues)
    if (i.parent_id && *i.parent_id == shown.id) out.push_back(&i);
  return out;
}

std::vector<records::saved_page::PullRequest> IssuePage::collect_pull_request_pages(const records::PullRequestSet& set) {
  std::vector<records::saved_page::PullRequest> out;
  // `taken` is the only thing passed that can change between calls, so the loop's end rests on the
  // finder recording there each pair it returns.
  std::set<std::pair<std::string, std::uint32_t>> taken;
  while (const auto* pr = pages::issue::find_next_linked_pull_request(set, taken)) out.push_back({pr->space_id, pr->number});
  return out;
}

std::vector<const records::IssueLabel*> IssueProperties::resolve_labels(std::span<const std::string> label_ids,
                                                       std::span<const records::IssueLabel> labels) {
  // Maps each id to its first label, since try_emplace ignores later duplicates. The result
  // follows the order of `label_ids`, repeats included, and ids without a label are dropped. The
  // keys view the labels' own strings.
  std::unordered_map<std::string_view, const records::IssueLabel*> first;
  for (const auto& l : labels) first.try_emplace(l.id, &l);
  std::vector<const records::IssueLabel*> out;
  for (const auto& id : label_ids)
    if (const auto it = first.find(id); it != first.end()) out.push_back(it->second);
  return out;
}

}  // namespace views::pages::issue
