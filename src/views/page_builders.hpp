#pragma once

#include <optional>
#include <string>

#include "ui/ui.hpp"
#include "views/page_location.hpp"

// The page factory's one seam: each page view that exists is built here from what the root view
// asks for. A kind with no view yet answers none, and the root view shows an empty page with the
// page's title instead.
namespace views {

// What the root view asks a page for: its location and, for a space, the tab, pane or
// conversation to show first.
struct PageRequest {
  PageLocation location;
  std::optional<std::string> tab = {};
  std::optional<std::string> pane = {};
  std::optional<std::string> conversation = {};
  bool new_tab = false;
};

std::optional<ui::AnyView> build_page(PageKind kind, const PageRequest& request, ui::Window& window, ui::App& app);

}  // namespace views
