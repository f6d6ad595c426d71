// One line per page kind whose view exists; the root view shows every other kind as an empty page.
#include "views/page_builders.hpp"

namespace views {

std::optional<ui::AnyView> build_page(PageKind kind, const PageRequest& request, ui::Window& window, ui::App& app) {
  (void)request;
  (void)window;
  (void)app;
  switch (kind) {
    default:
      return std::nullopt;
  }
}

}  // namespace views
