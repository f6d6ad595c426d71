#pragma once

#include <optional>

#include "ui/ui.hpp"
#include "views/page_request.hpp"

namespace views::pages::space {

// The workbench of the requested space, on the tab, pane or conversation it names.
std::optional<ui::AnyView> build_workbench_page(const PageRequest& request, ui::App& app);

}  // namespace views::pages::space
