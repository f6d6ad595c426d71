/*
 * Turns issue records into lists of menu entries, and pairs each choosable row with a callback
 * that runs only when the row is picked. The builders change no issue themselves: a choice goes
 * out through the function the caller passed in. Because the entries outlive the call that builds
 * them, their closures hold copies of callbacks, ids and link lists, not references. Link menus
 * are filled by pulling one entry at a time through a cursor until none is left. The parent search
 * at the end works on plain issue records and yields candidates that can be shown as picker rows.
 */
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issue/issue_page.hpp"

#include "views/model/spaces/space_lists.hpp"

#include <array>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "theme/colors.hpp"

#include "views/blocks/look.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/issues/issues_order.hpp"
#include "views/model/spaces/space_lists.hpp"

namespace views::pages::issue {

using menu::MenuEntry;
using menu::MenuIcon;

namespace {

using core::trim;

}  // namespace



// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. The return after it serves values outside the six cases and falls back to the subtle text
// colour.
ui::Hsla status_color(ui::App& app, records::IssueStatus s) {
  const ui::Look look(app);
  const auto& c = look.c();
  using S = records::IssueStatus;
  switch (s) {
    case S::Backlog: return ui::hsla(c.status_backlog());
    case S::Todo: return ui::hsla(c.status_todo());
    case S::InProgress: return ui::hsla(c.status_in_progress());
    case S::InReview: return ui::hsla(c.status_in_review());
    case S::Done: return ui::hsla(c.status_done());
    case S::Canceled: return ui::hsla(c.status_canceled());
  }
  return ui::hsla(c.fg_subtle());
}

// Only None and Urgent have a colour of their own; the priorities between them share one and are
// told apart by icon and label.
ui::Hsla priority_color(ui::App& app, records::IssuePriority p) {
  const ui::Look look(app);
  if (p == records::IssuePriority::None) return ui::hsla(look.c().fg_subtle());
  return ui::hsla(p == records::IssuePriority::Urgent ? look.c().priority_urgent() : look.c().priority());
}

std::vector<MenuEntry> label_entries(ui::App& app, const std::vector<records::IssueLabel>& labels,
                                     const std::vector<std::string>& chosen, Choose<std::string> toggle,
                                     Action new_label) {
  // `toggle` takes its string by value while the label helpers get a function taking a const
  // reference, so it is wrapped here. An empty `toggle` gives an empty `choose`, which can still
  // be tested for being empty.
  const std::function<void(const std::string&, ui::Window&, ui::App&)> choose =
      toggle ? decltype(choose)(toggle) : decltype(choose)();
  std::vector<MenuEntry> out = records::IssueLabel::collect_plain_labels(app, labels, chosen, choose);
  // Groups are records in the same list as the labels, marked by `is_group`, so each group scans
  // the whole list for its members. With a group Type (id g1), Bug (group g1) and a plain Docs,
  // the menu reads Docs, separator, Type, Bug, separator, "New label…". A group without members
  // still shows its heading.
  for (const auto& group : labels) {
    if (!group.is_group) continue;
    out.push_back(MenuEntry::separator());
    out.push_back(MenuEntry::heading_item(group.name));
    for (const auto& l : labels)
      if (l.group_id == group.id) out.push_back(records::IssueLabel::make_menu_entry(app, l, chosen, choose));
  }
  out.push_back(MenuEntry::separator());
  out.push_back(MenuEntry::item("New label\u2026").with_icon(MenuIcon::named("plus")).on_select(std::move(new_label)));
  return out;
}

// Takes the menu by value and hands it back longer, so a caller moves its list in and assigns the
// result.
std::vector<MenuEntry> IssuePage::make_due_shortcut_entry(std::vector<MenuEntry> menu, std::string label, int days,
                                                          Day today, DueDateSetter set) {
  // This text only feeds the detail shown beside the label; the closure below keeps `days`, not
  // this day.
  const std::string day = day_text(today, days);
  // The day is worked out again when chosen: a menu left open past midnight sets the days
  // after the day of the choice.
  menu.push_back(MenuEntry::item(std::move(label)).with_detail(format_due_date(day)).on_select(
      [set = std::move(set), days](ui::Window& w, ui::App& a) { views::issues::pick_due_date_shortcut(days, set, w, a); }));
  return menu;
}

std::vector<MenuEntry> due_entries(Day today, bool has_due, DueDateSetter set, Action custom) {
  std::vector<MenuEntry> out;
  // `set` is copied on each round, since the following rounds and the "Clear" entry still need it.
  // The offset counts plain days: opened on a Monday, "Next week" shows the Monday after.
  for (const auto& [label, days] : {std::pair{"Today", 0}, std::pair{"Tomorrow", 1}, std::pair{"Next week", 7}})
    out = IssuePage::make_due_shortcut_entry(std::move(out), label, days, today, set);
  out.push_back(MenuEntry::item("Custom\u2026").with_icon(MenuIcon::named("pencil")).on_select(std::move(custom)));
  if (has_due)
    out.push_back(MenuEntry::item("Clear").with_icon(MenuIcon::named("close")).on_select(
        [set](ui::Window& w, ui::App& a) { views::issues::clear_due_date(set, w, a); }));
  return out;
}

// The caller owns both cursors, starts them at 0 and passes the same variables to every call. For
// a folder, document A, a document of another workspace and document B, the first call returns A
// with `position` 2 and `given` 1, the second returns B with 4 and 2, and the third returns none.
std::optional<MenuEntry> next_link_document_entry(const std::vector<records::DocumentEntry>& documents,
                                                  std::size_t& position, std::size_t& given,
                                                  const std::string& workspace_id,
                                                  const std::vector<records::IssueLink>& links, const LinkChange& add_link) {
  while (given < kMaxLinkDocuments && position < documents.size()) {
    // The position moves on before the filter, so a skipped document is not met again and the loop
    // always ends. Skipped ones do not count towards the limit.
    const auto& d = documents[position++];
    if (d.workspace_id != workspace_id || d.kind == records::DocumentKind::Folder) continue;
    ++given;
    // Every entry carries its own copy of `links`, so the choice passes on the list as it was at
    // build time, whatever happens to the caller's vector later.
    return MenuEntry::item(d.title.empty() ? "Untitled" : d.title).on_select(
        [add_link, links, id = d.id](ui::Window& w, ui::App& a) { add_link(records::IssueLink::Document{id}, links, w, a); });
  }
  return std::nullopt;
}

// Unlike the document variant there is no upper limit, so one cursor is enough. The pointers must
// not be null and need to stay valid only during the call, as name and id are copied out.
std::optional<MenuEntry> next_link_space_entry(const std::vector<const records::SpaceSummary*>& spaces,
                                               std::size_t& position, const std::vector<records::IssueLink>& links,
                                               const LinkChange& add_link) {
  while (position < spaces.size()) {
    const auto* s = spaces[position++];
    // The brain space holds no code: nothing to link to.
    if (s->kind == records::SpaceKind::Brain) continue;
    return MenuEntry::item(s->name).on_select(
        [add_link, links, id = s->id](ui::Window& w, ui::App& a) { add_link(records::IssueLink::Space{id}, links, w, a); });
  }
  return std::nullopt;
}

std::vector<MenuEntry> link_entries(const std::string& workspace_id, const std::vector<records::DocumentEntry>& documents,
                                    const std::vector<records::SpaceSummary>& spaces,
                                    const std::vector<records::IssueLink>& links, Action add_url, LinkChange add_link) {
  std::vector<MenuEntry> docs = records::DocumentEntry::collect_link_entries(documents, workspace_id, links, add_link);
  // Also reached when the documents are all folders or belong to other workspaces. The disabled
  // row keeps the submenu from opening empty.
  if (docs.empty()) docs.push_back(MenuEntry::item("No documents yet").as_disabled());
  std::vector<MenuEntry> space_rows =
      records::SpaceSummary::collect_link_entries(records::SpaceSummary::collect_tree_refs(spaces), links, add_link);
  // A list holding nothing but brain spaces ends up here too, since those are skipped.
  if (space_rows.empty()) space_rows.push_back(MenuEntry::item("No spaces yet").as_disabled());

  std::vector<MenuEntry> out;
  out.push_back(MenuEntry::item("URL\u2026").with_icon(MenuIcon::named("link")).on_select(std::move(add_url)));
  out.push_back(MenuEntry::item("Document").with_icon(MenuIcon::named("document")).with_children(std::move(docs)));
  out.push_back(MenuEntry::item("Space").with_icon(MenuIcon::named("space")).with_children(std::move(space_rows)));
  return out;
}

}  // namespace views::pages::issue

std::vector<views::menu::MenuEntry> records::DocumentEntry::collect_link_entries(
    const std::vector<DocumentEntry>& documents, const std::string& workspace_id, const std::vector<IssueLink>& links,
    const std::function<void(IssueLink, std::vector<IssueLink>, ui::Window&, ui::App&)>& add_link) {
  std::vector<views::menu::MenuEntry> docs;
  // Both counters live outside the loop because each call continues where the last one stopped;
  // reset inside it, the first document would come back forever.
  std::size_t position = 0, given = 0;
  while (auto entry = views::pages::issue::next_link_document_entry(documents, position, given, workspace_id, links, add_link))
    docs.push_back(std::move(*entry));
  return docs;
}

std::vector<views::menu::MenuEntry> records::SpaceSummary::collect_link_entries(
    const std::vector<const SpaceSummary*>& spaces, const std::vector<IssueLink>& links,
    const std::function<void(IssueLink, std::vector<IssueLink>, ui::Window&, ui::App&)>& add_link) {
  std::vector<views::menu::MenuEntry> space_rows;
  std::size_t position = 0;
  while (auto entry = views::pages::issue::next_link_space_entry(spaces, position, links, add_link))
    space_rows.push_back(std::move(*entry));
  return space_rows;
}

namespace views::issues {

// `choose` arrives by reference and is copied into each entry, so the menu may outlive the
// caller's function. If `current` is not among `values`, no entry is checked.
std::vector<menu::MenuEntry> fill_status_menu(ui::App& app, std::span<const records::IssueStatus> values,
                                              records::IssueStatus current,
                                              const pages::issue::Choose<records::IssueStatus>& choose) {
  std::vector<menu::MenuEntry> out;
  for (auto s : values)
    out.push_back(menu::MenuEntry::item(std::string(views::issues::status_label(s)))
                      .with_icon(menu::MenuIcon::colored(std::string(views::issues::status_icon(s)), pages::issue::status_color(app, s)))
                      .with_check(s == current)
                      .on_select([choose, s](ui::Window& w, ui::App& a) { choose(s, w, a); }));
  return out;
}

// Follows the same pattern as the status menu, with the order of `values` deciding the order of
// the rows.
std::vector<menu::MenuEntry> fill_priority_menu(ui::App& app, std::span<const records::IssuePriority> values,
                                                records::IssuePriority current,
                                                const pages::issue::Choose<records::IssuePriority>& choose) {
  std::vector<menu::MenuEntry> out;
  for (auto p : values)
    out.push_back(menu::MenuEntry::item(std::string(views::issues::priority_label(p)))
                      .with_icon(menu::MenuIcon::colored(std::string(views::issues::priority_icon(p)), pages::issue::priority_color(app, p)))
                      .with_check(p == current)
                      .on_select([choose, p](ui::Window& w, ui::App& a) { choose(p, w, a); }));
  return out;
}

std::vector<menu::MenuEntry> build_status_menu_entries(ui::App& app, records::IssueStatus current,
                                                       pages::issue::Choose<records::IssueStatus> choose) {
  return fill_status_menu(app, views::issues::kStatuses, current, choose);
}

std::vector<menu::MenuEntry> build_priority_menu_entries(ui::App& app, records::IssuePriority current,
                                                         pages::issue::Choose<records::IssuePriority> choose) {
  return fill_priority_menu(app, views::issues::kPriorities, current, choose);
}

// Works from the day offset rather than a finished date, so the date is formed when this runs.
// `set` must hold a function, as calling an empty std::function throws.
void pick_due_date_shortcut(int days, const pages::issue::DueDateSetter& set, ui::Window& window, ui::App& app) {
  set(state::issues::format_date_in_days(days), window, app);
}

// No date is passed as nullopt, which a setter can tell apart from any string.
void clear_due_date(const pages::issue::DueDateSetter& set, ui::Window& window, ui::App& app) {
  set(std::nullopt, window, app);
}

std::vector<menu::MenuEntry> render_issue_picker_entries(ui::App& app, const std::vector<records::IssueEntry>& candidates,
                                                         const pages::issue::Choose<std::string>& choose) {
  std::vector<menu::MenuEntry> out;
  for (const auto& c : candidates)
    out.push_back(menu::MenuEntry::item(c.identifier + " " + c.title)
                      .with_icon(menu::MenuIcon::colored(std::string(views::issues::status_icon(c.status)), pages::issue::status_color(app, c.status)))
                      .on_select([choose, id = c.id](ui::Window& w, ui::App& a) { choose(id, w, a); }));
  // Keeps the picker from being empty; the row has no callback and cannot be chosen.
  if (out.empty()) out.push_back(menu::MenuEntry::item("No open issues to pick").as_disabled());
  return out;
}

}  // namespace views::issues

namespace state::issues {
namespace {

// The candidates among `scope` (the whole list, or the part of it a search kept). Neither the
// issue nor anything below it can become its parent, which only the whole list tells.
std::vector<records::IssueEntry> parent_candidates_among(const std::vector<records::IssueEntry>& scope,
                                                         const records::IssueEntry& issue,
                                                         const std::vector<records::IssueEntry>& issues) {
  // Descent is read from `issues`, not `scope`. If A has child B and B has child C, a search that
  // kept only C would lose the link through B, and C could be offered as A's parent.
  const auto excluded = views::order::issues::collect_excluded_ids(issues, issue);
  std::vector<records::IssueEntry> out;
  // The selected issues come as pointers, so they are copied into the result: in a search, `scope`
  // is a local vector that is gone once the caller returns.
  for (const auto* other : state::issues::select_parent_candidates(scope, issue, excluded,
                                                                         views::pages::issue::kMaxParentCandidates))
    out.push_back(*other);
  return out;
}

}  // namespace

std::vector<records::IssueEntry> parent_candidates(const records::IssueEntry& issue,
                                                   const std::vector<records::IssueEntry>& issues) {
  return parent_candidates_among(issues, issue, issues);
}

std::vector<records::IssueEntry> find_parent_candidates(const records::IssueEntry& issue,
                                                        const std::vector<records::IssueEntry>& issues,
                                                        std::string_view query) {
  // Only a query of length zero takes this path; blanks are not trimmed and are searched for as
  // typed.
  if (query.empty()) return parent_candidates(issue, issues);
  // The first 30 open issues leave the rest of a large workspace out of the menu; a typed text
  // searches the whole list, under the same rules of which issue may become the parent.
  const std::string folded = core::to_lower_unicode(query);
  std::vector<records::IssueEntry> matching;
  // Identifier and title are tested separately, so "LOG" finds "Fix login", but a text running
  // from the end of the identifier into the title finds nothing.
  for (const auto& other : issues)
    if (core::to_lower_unicode(other.identifier).find(folded) != std::string::npos ||
        core::to_lower_unicode(other.title).find(folded) != std::string::npos)
      matching.push_back(other);
  // The limit applies after the text filter, so a match far down the list can still be offered.
  return parent_candidates_among(matching, issue, issues);
}

}  // namespace state::issues
