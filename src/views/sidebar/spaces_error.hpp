#pragma once

#include <string>
#include <string_view>

// What the sidebar says of spaces it could not list.
namespace views::sidebar {

// The connection note for a host whose spaces came but whose list of workspaces could not be read. for a host whose spaces came but whose list of workspaces could not be read.
inline constexpr std::string_view kWorkspacesUnreadable = "The host's list of workspaces could not be read";
// How the spaces error begins when it is the list of workspaces that could not be had, with no
// workspace known to list the spaces of.
inline constexpr std::string_view kWorkspacesNotLoaded = "Could not load the workspaces: ";

// How the spaces error of a host that answered but gave no list begins ("Could not load the
// spaces: the host did not answer in time."); the row shows it whole.
inline constexpr std::string_view kCouldNotLoad = "Could not load ";

// The row shown in place of the spaces for a spaces error text: "Server unreachable.", or the
// sentence of a host that answered but gave no list (a view into `error_text`).
std::string_view spaces_error_row(const std::string& error_text);

}  // namespace views::sidebar
