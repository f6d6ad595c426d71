#pragma once

#include <string>
#include <string_view>

// The spaces error of a host that answered with a listing it cannot have sent whole (a record
// in it broken): `spaces_error_text` (workspace_loop.hpp) then names the list rather than an
// unreachable host, starting with this text.
namespace views::sidebar {

inline constexpr std::string_view kSpacesUnreadable = "The host's list of spaces could not be read";
// The same when the workspace list could not be read and no workspace was known to list.
inline constexpr std::string_view kWorkspacesUnreadable = "The host's list of workspaces could not be read";

// How the spaces error of a host that kept the request past its time begins ("Could not load the
// spaces: the host did not answer in time."); the row shows it whole.
inline constexpr std::string_view kCouldNotLoad = "Could not load ";

// The row shown in place of the spaces for a spaces error text: "Server unreachable.", the
// unreadable list named, or the late list's sentence (a view into `error_text`).
std::string_view spaces_error_row(const std::string& error_text);

}  // namespace views::sidebar
