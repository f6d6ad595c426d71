#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "records/documents.hpp"
#include "records/enums_common.hpp"
#include "records/issues.hpp"
#include "records/saved_page.hpp"
#include "records/workspaces.hpp"

namespace state::saved_page_check {

enum class Presence { gone, present, unknown };

// The outcome of asking the host whether a saved page's target still exists.
struct SavedPageCheck {
  // The current tabs of the page's space with their pane ids; none when not looked up.
  std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> tabs;
  Presence space = Presence::unknown;
  Presence item = Presence::unknown;
};

// The page to reopen, or none when what it shows is gone; a space page loses a tab or pane that
// no longer exists.
std::optional<records::SavedPage> keep_if_still_there(records::SavedPage page,
                                                           const SavedPageCheck& check);

// What a restore check makes of the host's answers, for a page kept for `workspace`. A document
// (or folder) is gone when the host knows it under another workspace or answers 400 or 404; an
// issue also when it is archived; a space when the workspace's listing lacks it. Any other failure
// says nothing, so the page is kept.
Presence document_presence(const core::Result<records::DocumentDetail>& answer, std::string_view workspace);
Presence issue_presence(const core::Result<records::IssueDetail>& answer, std::string_view workspace);
Presence space_presence(const core::Result<records::SpaceListing>& listing, std::string_view space);

}  // namespace state::saved_page_check
