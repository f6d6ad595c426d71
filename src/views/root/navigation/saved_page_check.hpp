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

using records::SavedPageCheck;
using Presence = records::SavedPageCheck::Presence;

// What a restore check makes of the host's answers, for a page kept for `workspace`. A document
// (or folder) is gone when the host knows it under another workspace or answers 400 or 404; an
// issue also when it is archived; a space when the workspace's listing lacks it. Any other failure
// says nothing, so the page is kept.
Presence document_presence(const core::Result<records::DocumentDetail>& answer, std::string_view workspace);
Presence issue_presence(const core::Result<records::IssueDetail>& answer, std::string_view workspace);
Presence space_presence(const core::Result<records::SpaceListing>& listing, std::string_view space);

}  // namespace state::saved_page_check
