#pragma once

#include <optional>

#include "ui/ui.hpp"
#include "views/page_request.hpp"

// The page factory's one seam: each page view that exists is built here from what the root view
// asks for. A kind with no view yet answers none, and the root view shows an empty page with the
// page's title instead.
namespace views::sidebar {
class Sidebar;
}  // namespace views::sidebar

namespace views {

// `sidebar`: what the sidebar already holds, which a page may start from (the document page's
// vault tree and workspace names).
std::optional<ui::AnyView> build_page(PageKind kind, const PageRequest& request, const ui::View<sidebar::Sidebar>& sidebar,
                                      ui::Window& window, ui::App& app);

// A page shown again takes the window's keyboard focus; nothing when it has it already.
void focus_page(const ui::FocusHandle& handle, ui::Window& window);

}  // namespace views
