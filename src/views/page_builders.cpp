// One line per page kind whose view exists; the root view shows every other kind as an empty page.
#include "views/page_builders.hpp"

#include "views/free_terminal/free_terminal_page.hpp"
#include "views/host_session.hpp"

namespace views {

std::optional<ui::AnyView> build_page(PageKind kind, const PageRequest& request, ui::Window& window, ui::App& app) {
  (void)window;
  switch (kind) {
    case PageKind::FreeTerminal:
      if (const auto* t = std::get_if<page_location::Terminal>(&request.location))
        return ui::AnyView(app.new_view<free_terminal::FreeTerminalPage>(
            [&](auto& cx) { return free_terminal::FreeTerminalPage(host_api(app), t->id, cx); }));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace views
