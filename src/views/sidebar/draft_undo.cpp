/*
 * Builds a notification action whose click handler holds the sidebar weakly and owns its copy of
 * the path, from which it starts a draft space.
 */
#include "views/sidebar/draft_undo.hpp"

#include "views/sidebar/sidebar.hpp"

namespace views::ui {

::ui::kit::NotificationAction render_undo_button(::ui::WeakView<sidebar::Sidebar> view, std::string path) {
  return {"undo-draft", "Undo", [view = std::move(view), path = std::move(path)](::ui::Window& w, ::ui::App& app) {
            (void)view.update_in(app, w, [&](sidebar::Sidebar& s, ::ui::Context<sidebar::Sidebar>& cx) {
              s.start_draft_space(std::nullopt, path, w, cx);
            });
          }};
}

}  // namespace views::ui
