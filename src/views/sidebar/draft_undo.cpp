#include "views/sidebar/draft_undo.hpp"

#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

ui::kit::NotificationAction undo_closed_draft_action(ui::WeakView<Sidebar> sidebar, std::string path) {
  return {"undo-draft", "Undo", [sidebar = std::move(sidebar), path = std::move(path)](ui::Window& w, ui::App& app) {
            (void)sidebar.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
              s.start_draft_space(std::nullopt, path, w, cx);
            });
          }};
}

}  // namespace views::sidebar
