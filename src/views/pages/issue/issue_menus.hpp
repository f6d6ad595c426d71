#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"
#include "views/model/issues/due_dates.hpp"

namespace state::issues {
// The issues that may become the issue's parent: same workspace, still open, neither the issue
// nor one of its descendants, the first 30 in list order.
std::vector<records::IssueEntry> parent_candidates(const records::IssueEntry& issue,
                                                   const std::vector<records::IssueEntry>& issues);
// As `parent_candidates` for an empty `query`; else the first 30 issues of the whole list that
// may become the parent and whose identifier or title holds the query, case aside.
std::vector<records::IssueEntry> find_parent_candidates(const records::IssueEntry& issue,
                                                        const std::vector<records::IssueEntry>& issues,
                                                        std::string_view query);
}  // namespace state::issues

// What the issue page's property menus offer and the texts around them, apart from the page so
// that each rule can be checked on its own: the priority, status, label, due-date, parent and
// add-link entries, the short form of a due date, the reading of a typed one, and the colour a
// new label gets.
namespace views::pages::issue {

using state::issues::Day;
using state::issues::day_text;
using state::issues::local_today;
using state::issues::format_due_date;
using state::issues::kDueDateError;
using state::issues::parse_due_date;

using state::issues::parent_candidates;
using state::issues::find_parent_candidates;
inline constexpr std::size_t kMaxParentCandidates = 30;
inline constexpr std::size_t kMaxLinkDocuments = 40;

// The colours a status and a priority are drawn in.
ui::Hsla status_color(ui::App& app, records::IssueStatus status);
ui::Hsla priority_color(ui::App& app, records::IssuePriority priority);

// The entries of each property menu; a choice runs its callback with the value.
template <typename T>
using Choose = std::function<void(T, ui::Window&, ui::App&)>;
using Action = std::function<void(ui::Window&, ui::App&)>;
// The due-date menu's setter: a day "%Y-%m-%d", or none to clear the date.
using DueDateSetter = Choose<std::optional<std::string>>;
// A link menu choice: the new link and the issue's links as they were when the menu was built.
using LinkChange = std::function<void(records::IssueLink, std::vector<records::IssueLink>, ui::Window&, ui::App&)>;

// Ungrouped labels first, then per group a separator, its name and its labels; last "New label…".
std::vector<menu::MenuEntry> label_entries(ui::App& app, const std::vector<records::IssueLabel>& labels,
                                           const std::vector<std::string>& chosen, Choose<std::string> toggle,
                                           Action new_label);
// "Today", "Tomorrow", "Next week" with their short days, "Custom…", and "Clear" when `has_due`.
std::vector<menu::MenuEntry> due_entries(Day today, bool has_due, DueDateSetter set,
                                         Action custom);
// The entry of the next document from `position` on (moved past it) that belongs to the
// workspace and is no folder, "Untitled" for a blank title; none at the end or once `given`
// (counted up here) reaches 40.
std::optional<menu::MenuEntry> next_link_document_entry(const std::vector<records::DocumentEntry>& documents,
                                                        std::size_t& position, std::size_t& given,
                                                        const std::string& workspace_id,
                                                        const std::vector<records::IssueLink>& links,
                                                        const LinkChange& add_link);
// The entry of the next space from `position` on (moved past it) that is not the brain space (it
// holds no code); none at the end. A choice hands the new link and `links` on.
std::optional<menu::MenuEntry> next_link_space_entry(const std::vector<const records::SpaceSummary*>& spaces,
                                                     std::size_t& position, const std::vector<records::IssueLink>& links,
                                                     const LinkChange& add_link);
// "URL…", then the "Document" and "Space" submenus.
std::vector<menu::MenuEntry> link_entries(const std::string& workspace_id,
                                          const std::vector<records::DocumentEntry>& documents,
                                          const std::vector<records::SpaceSummary>& spaces,
                                          const std::vector<records::IssueLink>& links, Action add_url,
                                          LinkChange add_link);

}  // namespace views::pages::issue

namespace views::issues {

// The six statuses and the five priorities, each with its label and its icon in its colour, the
// current one checked; a choice hands `choose` its value.
std::vector<menu::MenuEntry> build_status_menu_entries(ui::App& app, records::IssueStatus current,
                                                       pages::issue::Choose<records::IssueStatus> choose);
// One entry per value in the given order: its label and its icon in its colour, checked when it
// is `current`; a click hands `choose` the value.
std::vector<menu::MenuEntry> fill_status_menu(ui::App& app, std::span<const records::IssueStatus> values,
                                              records::IssueStatus current,
                                              const pages::issue::Choose<records::IssueStatus>& choose);
std::vector<menu::MenuEntry> fill_priority_menu(ui::App& app, std::span<const records::IssuePriority> values,
                                                records::IssuePriority current,
                                                const pages::issue::Choose<records::IssuePriority>& choose);
std::vector<menu::MenuEntry> build_priority_menu_entries(ui::App& app, records::IssuePriority current,
                                                         pages::issue::Choose<records::IssuePriority> choose);

// "Today", "Tomorrow" (1) and "Next week" (7): hands the setter today's local date plus `days`,
// as it is at the click.
void pick_due_date_shortcut(int days, const pages::issue::DueDateSetter& set, ui::Window& window, ui::App& app);
// "Clear": hands the setter no date.
void clear_due_date(const pages::issue::DueDateSetter& set, ui::Window& window, ui::App& app);
// The issue picker's entries: per issue its identifier, a space and its title, with its status
// icon in the status's colour; a click hands `choose` the issue's id. "No open issues to pick"
// (disabled) when there is none.
std::vector<menu::MenuEntry> render_issue_picker_entries(ui::App& app, const std::vector<records::IssueEntry>& candidates,
                                                         const pages::issue::Choose<std::string>& choose);

}  // namespace views::issues
