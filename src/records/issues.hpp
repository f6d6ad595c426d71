#pragma once

// A workspace's issues as the host keeps them: the issue, what it links to, its comments and
// history, labels, search hits and the bodies the client sends to change issues.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace ui {
class App;
class Window;
class Div;
struct Hsla;
}  // namespace ui
namespace views::menu {
struct MenuEntry;
}  // namespace views::menu
namespace views::pages::issue {
class IssuePage;
struct LinkLabel;
}  // namespace views::pages::issue
namespace views::issues {
struct LinkedSpace;
}  // namespace views::issues

namespace records {

struct SpaceListing;
struct SpaceSummary;

namespace issue_link {
struct Document {
  std::string id;
  bool operator==(const Document&) const = default;
};
struct Group {
  std::string id;
  bool operator==(const Group&) const = default;
};
struct Space {
  std::string id;
  bool operator==(const Space&) const = default;
};
struct Conversation {
  std::string id;
  bool operator==(const Conversation&) const = default;
};
struct Branch {
  std::string space_id;
  std::string name;
  bool operator==(const Branch&) const = default;
};
struct Pr {
  std::string space_id;
  std::uint64_t number = 0;
  std::string url;
  bool operator==(const Pr&) const = default;
};
struct Url {
  std::string url;
  std::optional<std::string> title;
  bool operator==(const Url&) const = default;
};
}  // namespace issue_link

// One link of an issue, tagged by "kind".
struct IssueLink : std::variant<issue_link::Document, issue_link::Group, issue_link::Space, issue_link::Conversation,
                                issue_link::Branch, issue_link::Pr, issue_link::Url> {
  using variant::variant;
  using Document = issue_link::Document;
  using Group = issue_link::Group;
  using Space = issue_link::Space;
  using Conversation = issue_link::Conversation;
  using Branch = issue_link::Branch;
  using Pr = issue_link::Pr;
  using Url = issue_link::Url;
  // The icon name and one-line label the issue page shows for a link, its ids resolved through the
  // page's documents and spaces, its request words following the app mode. Defined beside the
  // issue page's rules (views/pages/issue/issue_rules.cpp).
  static views::pages::issue::LinkLabel label(const views::pages::issue::IssuePage& page, const IssueLink& link);
  // The link as a JSON object, its "kind" first: how an issue's links go to the host.
  json::Value to_json_value() const;
};

struct IssueEntry {
  std::string id;
  std::string identifier;
  std::string workspace_id;
  std::uint64_t number = 0;
  std::string title;
  IssueStatus status = IssueStatus::Backlog;
  IssuePriority priority = IssuePriority::None;
  std::vector<std::string> label_ids;
  std::optional<std::string> parent_id;
  std::vector<IssueLink> links;
  // The first pull-request link among the links of the issues, in the order given.
  static std::optional<IssueLink::Pr> next_pr_link(std::span<const IssueEntry> first,
                                                   std::span<const IssueEntry> middle,
                                                   std::span<const IssueEntry> last);
  double position = 0;
  std::optional<std::string> due_date;
  std::optional<double> estimate;
  // "owner" (the user), "system" (the program) or an agent.
  std::string created_by;
  std::optional<std::int64_t> reviewed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> completed_at;
  std::optional<std::int64_t> archived_at;
  bool operator==(const IssueEntry&) const = default;
  // The issue's own members among the entries of a detail's object that the detail did not take
  // (`IssueDetail`), read by the entry's table: other keys dropped, a key given twice or a
  // required one missing fails the read.
  static bool read_flattened(json::detail::ValueIn& in, json::Value& kept, IssueEntry& out);
  // Manual position ascending, in the total order of doubles; equal positions keep their order.
  // Defined with the issue views' orders (views/issues).
  static bool is_before_by_position(const IssueEntry& a, const IssueEntry& b);
  // A copy of its own.
  IssueEntry clone_record() const { return *this; }
  // A copy of every issue of lists grouped under a key (one group per workspace), group by group,
  // each in its own order; the keys are not kept.
  static std::vector<IssueEntry> collect_from_groups(
      const std::vector<std::pair<std::string, std::vector<IssueEntry>>>& groups);
  // What the start form offers for the issue: the repository roots of the listing's trees
  // (`SpaceSummary::collect_start_candidates`), the one preselected for the space of its branch
  // link, else of its space link, and the proposed branch. Defined with the issue views
  // (views/issues), whose form it fills.
  static views::issues::LinkedSpace find_linked_space(const SpaceListing& listing, const IssueEntry& issue);
  // Of `spaces`, the first that one of `listed` names (by its id) and that is `target` or holds it
  // among the spaces below it; none when no listed space does.
  static const SpaceSummary* find_listed_space_step(std::span<const SpaceSummary* const> spaces,
                                                    std::span<const std::pair<std::string, std::string>> listed,
                                                    std::string_view target);
};

struct IssueComment {
  std::string id;
  std::string issue_id;
  std::string author;
  std::string content;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> edited_at;
  bool operator==(const IssueComment&) const = default;
};

// One change in an issue's history; `type` is any word ("status", "link-added", ...).
struct IssueActivity {
  std::string id;
  std::string issue_id;
  std::string actor;
  std::string type;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::int64_t at = 0;
  bool operator==(const IssueActivity&) const = default;
};

struct IssueLabel {
  std::string id;
  std::string workspace_id;
  std::string name;
  std::string color;
  bool is_group = false;
  std::optional<std::string> group_id;
  bool operator==(const IssueLabel&) const = default;
  // Names in natural order, equal names by id in byte order. Defined with the issue views'
  // orders (views/issues).
  static bool is_before_by_name(const IssueLabel& a, const IssueLabel& b);
  // What choosing a label's entry of the label menu hands on: the label's id.
  using ChooseLabel = std::function<void(const std::string&, ui::Window&, ui::App&)>;
  // One label of the label menu: its name, checked when its id is selected, its colour as the
  // mark (a colour that is not a hex colour marks it in the theme's subtle text colour, so every
  // label keeps its dot); choosing it hands its id to `choose`. Defined with the issue views
  // (views/issues), which draw the menu.
  static views::menu::MenuEntry make_menu_entry(ui::App& app, const IssueLabel& label,
                                                std::span<const std::string> selected_ids, ChooseLabel choose);
  // The entries of the top-level labels (neither a group nor inside one), in list order.
  // The label's display colour: its hex colour ("#abc" or "#aabbcc") with alpha 1, else the
  // theme's default label colour. Defined with the issue views, which know the theme.
  static ui::Hsla color_hsla(ui::App& app, const IssueLabel& label);
  // The label's pill, the same in every issue view: 20 × zoom high, a dot of its colour, its name
  // in fg-muted at 11 × zoom, medium, inside a 1-pixel line-coloured border.
  static ui::Div render_chip(ui::App& app, const IssueLabel& label);
  static std::vector<views::menu::MenuEntry> collect_plain_labels(ui::App& app, std::span<const IssueLabel> labels,
                                                                  std::span<const std::string> selected_ids,
                                                                  const ChooseLabel& choose);
};

struct IssueSearchHit {
  std::string id;
  bool operator==(const IssueSearchHit&) const = default;
};

// One issue with its description, comments and history; the issue's own keys stand at the
// detail's level.
struct IssueDetail {
  IssueEntry issue;
  std::string content;
  std::vector<IssueComment> comments;
  std::vector<IssueActivity> activity;
  bool operator==(const IssueDetail&) const = default;
};

// The answer to starting agent work on an issue.
struct StartedIssue {
  IssueEntry issue;
  std::string space_id;
  std::string tab_id;
  std::string conversation_id;
  bool operator==(const StartedIssue&) const = default;
};

// The changes to one issue; members left empty are unchanged and not sent.
struct IssuePatch {
  std::optional<std::string> title;
  std::optional<std::string> content;
  std::optional<IssueStatus> status;
  std::optional<IssuePriority> priority;
  std::optional<std::vector<std::string>> label_ids;
  // Outer none: unchanged; inner none: cleared (sent as null).
  std::optional<std::optional<std::string>> parent_id;
  std::optional<std::vector<IssueLink>> links;
  std::optional<std::optional<std::string>> due_date;
  std::optional<bool> archived;
  bool operator==(const IssuePatch&) const = default;
  // The change as the update request's body: only the fields that are set, null for a cleared one.
  json::Value to_json_value() const;
};

// The issue to create.
struct NewIssue {
  std::string workspace_id;
  std::string title;
  IssueStatus status = IssueStatus::Backlog;
  IssuePriority priority = IssuePriority::None;
  std::optional<std::string> content;
  std::optional<std::string> parent_id;
  bool operator==(const NewIssue&) const = default;
  // The creation request's body: workspace, title, status and priority always; the content and
  // the parent only when given, never as null.
  json::Value to_json_value() const;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::issue_link::Document> = json::record(
    "Document",
    json::required("id", &records::issue_link::Document::id));
JSON_COMPILED_ONCE(records::issue_link::Document);

template <>
inline constexpr auto json::description<records::issue_link::Group> = json::record(
    "Group",
    json::required("id", &records::issue_link::Group::id));
JSON_COMPILED_ONCE(records::issue_link::Group);

template <>
inline constexpr auto json::description<records::issue_link::Space> = json::record(
    "Space",
    json::required("id", &records::issue_link::Space::id));
JSON_COMPILED_ONCE(records::issue_link::Space);

template <>
inline constexpr auto json::description<records::issue_link::Conversation> = json::record(
    "Conversation",
    json::required("id", &records::issue_link::Conversation::id));
JSON_COMPILED_ONCE(records::issue_link::Conversation);

template <>
inline constexpr auto json::description<records::issue_link::Branch> = json::record(
    "Branch",
    json::required("spaceId", &records::issue_link::Branch::space_id),
    json::required("name", &records::issue_link::Branch::name));
JSON_COMPILED_ONCE(records::issue_link::Branch);

template <>
inline constexpr auto json::description<records::issue_link::Pr> = json::record(
    "Pr",
    json::required("spaceId", &records::issue_link::Pr::space_id),
    json::required("number", &records::issue_link::Pr::number),
    json::required("url", &records::issue_link::Pr::url));
JSON_COMPILED_ONCE(records::issue_link::Pr);

template <>
inline constexpr auto json::description<records::issue_link::Url> = json::record(
    "Url",
    json::required("url", &records::issue_link::Url::url),
    json::defaulted("title", &records::issue_link::Url::title).omit_none());
JSON_COMPILED_ONCE(records::issue_link::Url);

template <>
inline constexpr auto json::description<records::IssueEntry> = json::record(
    "IssueEntry",
    json::required("id", &records::IssueEntry::id),
    json::required("identifier", &records::IssueEntry::identifier),
    json::required("workspaceId", &records::IssueEntry::workspace_id),
    json::required("number", &records::IssueEntry::number),
    json::required("title", &records::IssueEntry::title),
    json::required("status", &records::IssueEntry::status),
    json::required("priority", &records::IssueEntry::priority),
    json::required("labelIds", &records::IssueEntry::label_ids),
    json::optional("parentId", &records::IssueEntry::parent_id),
    json::required("links", &records::IssueEntry::links),
    json::required("position", &records::IssueEntry::position),
    json::optional("dueDate", &records::IssueEntry::due_date),
    json::optional("estimate", &records::IssueEntry::estimate),
    json::required("createdBy", &records::IssueEntry::created_by),
    json::optional("reviewedAt", &records::IssueEntry::reviewed_at),
    json::required("createdAt", &records::IssueEntry::created_at),
    json::required("updatedAt", &records::IssueEntry::updated_at),
    json::optional("completedAt", &records::IssueEntry::completed_at),
    json::optional("archivedAt", &records::IssueEntry::archived_at));
JSON_COMPILED_ONCE(records::IssueEntry);

template <>
inline constexpr auto json::description<records::IssueComment> = json::record(
    "IssueComment",
    json::required("id", &records::IssueComment::id),
    json::required("issueId", &records::IssueComment::issue_id),
    json::required("author", &records::IssueComment::author),
    json::required("content", &records::IssueComment::content),
    json::required("createdAt", &records::IssueComment::created_at),
    json::optional("editedAt", &records::IssueComment::edited_at));
JSON_COMPILED_ONCE(records::IssueComment);

template <>
inline constexpr auto json::description<records::IssueActivity> = json::record(
    "IssueActivity",
    json::required("id", &records::IssueActivity::id),
    json::required("issueId", &records::IssueActivity::issue_id),
    json::required("actor", &records::IssueActivity::actor),
    json::required("type", &records::IssueActivity::type),
    json::optional("from", &records::IssueActivity::from),
    json::optional("to", &records::IssueActivity::to),
    json::required("at", &records::IssueActivity::at));
JSON_COMPILED_ONCE(records::IssueActivity);

template <>
inline constexpr auto json::description<records::IssueLabel> = json::record(
    "IssueLabel",
    json::required("id", &records::IssueLabel::id),
    json::required("workspaceId", &records::IssueLabel::workspace_id),
    json::required("name", &records::IssueLabel::name),
    json::required("color", &records::IssueLabel::color),
    json::required("isGroup", &records::IssueLabel::is_group),
    json::optional("groupId", &records::IssueLabel::group_id));
JSON_COMPILED_ONCE(records::IssueLabel);

template <>
inline constexpr auto json::description<records::IssueSearchHit> = json::record(
    "IssueSearchHit",
    json::required("id", &records::IssueSearchHit::id));
JSON_COMPILED_ONCE(records::IssueSearchHit);

template <>
inline constexpr auto json::description<records::StartedIssue> = json::record(
    "StartedIssue",
    json::required("issue", &records::StartedIssue::issue),
    json::required("spaceId", &records::StartedIssue::space_id),
    json::required("tabId", &records::StartedIssue::tab_id),
    json::required("conversationId", &records::StartedIssue::conversation_id));
JSON_COMPILED_ONCE(records::StartedIssue);

template <>
inline constexpr auto json::description<records::IssueLink> = json::tagged<records::IssueLink>(
    "IssueLink", "kind", "document", "group", "space", "conversation", "branch", "pr", "url");
JSON_COMPILED_ONCE(records::IssueLink);

template <>
inline constexpr auto json::description<records::IssueDetail> = json::record(
    "IssueDetail",
    json::flatten(&records::IssueDetail::issue),
    json::required("content", &records::IssueDetail::content),
    json::required("comments", &records::IssueDetail::comments),
    json::required("activity", &records::IssueDetail::activity));
JSON_COMPILED_ONCE(records::IssueDetail);

template <>
inline constexpr auto json::description<records::IssuePatch> = json::record(
    "IssuePatch",
    json::optional("title", &records::IssuePatch::title).omit_none(),
    json::optional("content", &records::IssuePatch::content).omit_none(),
    json::optional("status", &records::IssuePatch::status).omit_none(),
    json::optional("priority", &records::IssuePatch::priority).omit_none(),
    json::optional("labelIds", &records::IssuePatch::label_ids).omit_none(),
    json::optional("parentId", &records::IssuePatch::parent_id).omit_none(),
    json::optional("links", &records::IssuePatch::links).omit_none(),
    json::optional("dueDate", &records::IssuePatch::due_date).omit_none(),
    json::optional("archived", &records::IssuePatch::archived).omit_none());
JSON_COMPILED_ONCE(records::IssuePatch);

template <>
inline constexpr auto json::description<records::NewIssue> = json::record(
    "NewIssue",
    json::required("workspaceId", &records::NewIssue::workspace_id),
    json::required("title", &records::NewIssue::title),
    json::required("status", &records::NewIssue::status),
    json::required("priority", &records::NewIssue::priority),
    json::optional("content", &records::NewIssue::content).omit_none(),
    json::optional("parentId", &records::NewIssue::parent_id).omit_none());
JSON_COMPILED_ONCE(records::NewIssue);
