/*
 * Chooses the icon, colour and words that stand for a pull or merge request's state, and the icon
 * and colour for an issue's status or priority. The request mark is put together from the address,
 * which decides the logo and the noun, and the state word, which decides the colour and the
 * adjective; its tooltip is attached last, around the finished box. The issue icons are plain
 * lookups from enum value to icon name and theme colour.
 */
#include "views/blocks/request_mark.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/model/forge/forge.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::ui {

// The comparison is exact, so "MERGED" in capitals falls through to "Open" as well.
std::string title_case_state(std::string_view state) {
  if (state == "draft") return "Draft";
  if (state == "merged") return "Merged";
  if (state == "closed") return "Closed";
  // A state word the forge adds later reads as the request being open.
  return "Open";
}

std::string request_mark_tooltip(std::string_view url, std::string_view state) {
  std::string_view kind = state::is_gitlab_url(url) ? "merge request" : "pull request";
  // Studio mode replaces the noun whatever the forge: a merged GitLab request reads "Merged merge
  // request" outside it and "Merged update to review" in it.
  if (state::page_prefs::app_mode() == records::AppMode::Studio) kind = "update to review";
  std::string out = title_case_state(state);
  out += ' ';
  out += kind;
  return out;
}

ui::AnyElement render_pull_request_state_icon(ui::App& app, std::string id, std::string_view url, std::string_view state,
                                        ui::Hsla backdrop, std::optional<BadgeHover> hover) {
  const Look look(app);
  const ui::Hsla color = ui::pull_request_state_color(app, state);
  // `id` is copied here, not moved, because the tooltip takes the same id at the end.
  auto box = ui::div().id(id).flex_none().flex_row().items_center();
  // The badged logo keeps its own 3 px margin; the plain icon gets the same one here.
  if (auto logo = ui::make_forge_logo(app, url, look.zoomed(14)))
    box = std::move(box).child(make_icon_with_badge(app, std::move(*logo),
                                                    make_icon("pull-request", look.zoomed(9), color), backdrop,
                                                    std::move(hover), 1.0f));
  else
    box = std::move(box).mr(look.px(3)).child(make_icon("pull-request", look.zoomed(14), color));
  const std::string tip = request_mark_tooltip(url, state);
  return attach_element_tooltip(ui::AnyElement(std::move(box)), std::move(id), ui::kit::text_tooltip(tip));
}

}  // namespace views::ui

namespace views::issues {

// `size` goes to the icon as given, with no zoom applied here, whereas the request mark scales its
// own sizes first.
ui::Svg render_issue_status_icon(ui::App& app, records::IssueStatus status, float size) {
  const ui::Look look(app);
  const auto& c = look.c();
  switch (status) {
    case records::IssueStatus::Backlog: return ui::make_icon("issue-backlog", size, ui::hsla(c.status_backlog()));
    case records::IssueStatus::Todo: return ui::make_icon("issue-todo", size, ui::hsla(c.status_todo()));
    case records::IssueStatus::InProgress: return ui::make_icon("issue-in-progress", size, ui::hsla(c.status_in_progress()));
    case records::IssueStatus::InReview: return ui::make_icon("issue-in-review", size, ui::hsla(c.status_in_review()));
    case records::IssueStatus::Done: return ui::make_icon("issue-done", size, ui::hsla(c.status_done()));
    case records::IssueStatus::Canceled: return ui::make_icon("issue-canceled", size, ui::hsla(c.status_canceled()));
  }
  // Reached only by a value outside the listed ones. With no default label in the switch, compiler
  // warnings can point out a status added to the enum but not here.
  return ui::make_icon("issue-backlog", size, ui::hsla(c.status_backlog()));
}

ui::Svg render_issue_priority_icon(ui::App& app, records::IssuePriority priority, float size) {
  const ui::Look look(app);
  const auto& c = look.c();
  switch (priority) {
    case records::IssuePriority::None: return ui::make_icon("priority-none", size, ui::hsla(c.fg_subtle()));
    case records::IssuePriority::Urgent: return ui::make_icon("priority-urgent", size, ui::hsla(c.priority_urgent()));
    case records::IssuePriority::High: return ui::make_icon("priority-high", size, ui::hsla(c.priority()));
    case records::IssuePriority::Medium: return ui::make_icon("priority-medium", size, ui::hsla(c.priority()));
    case records::IssuePriority::Low: return ui::make_icon("priority-low", size, ui::hsla(c.priority()));
  }
  // As with the status, a value outside the enum's listed ones is drawn like the "none" case.
  return ui::make_icon("priority-none", size, ui::hsla(c.fg_subtle()));
}

}  // namespace views::issues
