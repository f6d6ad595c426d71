#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "records/issues.hpp"
#include "ui/ui.hpp"

// The sub-issue list of an issue's page.
namespace views::pages::issue {

// What a click on a sub-issue does: open that issue's own page.
using OpenIssue = std::function<void(const std::string& issue_id, ui::Window&, ui::App&)>;

// Appends one row per issue, in order: "sub-issue-" + id, its status icon, its identifier and its
// title (subtle once done or canceled); a click hands the issue's id to `open`. Each row is also a
// link to the issue's page, titled with its identifier.
void build_sub_issue_rows(ui::App& app, std::span<const records::IssueEntry* const> issues, const OpenIssue& open,
                          std::vector<ui::AnyElement>& rows);

}  // namespace views::pages::issue
