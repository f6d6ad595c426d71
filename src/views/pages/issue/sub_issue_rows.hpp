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

}  // namespace views::pages::issue
