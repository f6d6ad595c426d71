#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/enums_common.hpp"
#include "records/saved_page.hpp"

namespace state {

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

// The status whose word is exactly `word`.
std::optional<records::IssueStatus> parse_issue_status_word(std::string_view word);

}  // namespace state
