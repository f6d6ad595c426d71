#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/issues.hpp"
#include "ui/ui.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The marks of work items that several lists share: a pull or merge request's state mark and an
// issue's status icon.
namespace views::ui {

// "Draft", "Merged", "Closed" for those lower-case state words; "Open" for any other.
std::string title_case_state(std::string_view state);

// "{state} {kind}": the state in title case and the request kind of the address ("pull
// request", "merge request", "update to review" in studio mode).
std::string request_mark_tooltip(std::string_view url, std::string_view state);

// A request's state mark: on a GitHub or GitLab address, the forge logo in a 14 px box with a
// round badge (filled `backdrop`, or `hover`'s colour while its group is hovered) holding the
// request icon in the state colour; elsewhere the request icon itself in the state colour, with
// a 3 px right margin. Hovering it names the state and kind.
ui::AnyElement render_pull_request_state_icon(ui::App& app, std::string id, std::string_view url, std::string_view state,
                                        ui::Hsla backdrop, std::optional<BadgeHover> hover);

}  // namespace views::ui

namespace views::issues {
// The icon of an issue's status, in that status's colour.
ui::Svg render_issue_status_icon(ui::App& app, records::IssueStatus status, float size);
// The icon of an issue's priority: "No priority" in fg-subtle, "Urgent" in its own colour, the
// other three in the priority colour.
ui::Svg render_issue_priority_icon(ui::App& app, records::IssuePriority priority, float size);
}  // namespace views::issues
