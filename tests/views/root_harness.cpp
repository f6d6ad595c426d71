/*
 * Builds the app's root view in a test window and drives it from outside. The handle and window
 * that open_root returns are what the two other helpers take, and both of those go through
 * update_in_window because run_command and open_space_by_id need the window and the view's own
 * context.
 */
#include "root_harness.hpp"

#include "ui/kit/root.hpp"
#include "views/palette/palette.hpp"

namespace views_test {

views::VasdelApp::Paths root_paths(const std::filesystem::path& dir) {
  return {dir / "app-host-x.json", dir / "app.layout.json", dir / "app.json"};
}

OpenedRoot open_root(ViewHarness& h, const views::VasdelApp::Paths& paths, ui::Size size,
                     views::VasdelApp::StartValues start, bool in_kit_root) {
  // Filled by the builder that open_any runs, so it is set by the time it is returned below.
  ui::View<views::VasdelApp> view;
  auto window = h.t.open_any(size, [&](ui::Window& w, ui::App& app) {
    // The builder moves the start values out, so they serve a single build.
    view = app.new_view<views::VasdelApp>([&](ui::Context<views::VasdelApp>& cx) {
      return views::VasdelApp(views::host_api(app), std::move(start), paths, w, cx);
    });
    // The returned handle is the app view in both cases; the kit's root only wraps what the window
    // shows.
    return in_kit_root ? ui::AnyView(ui::kit::make_root(w, app, ui::AnyView(view))) : ui::AnyView(view);
  });
  return {window, view};
}

void open_in_new_tab(ViewHarness& h, ui::harness::TestWindow& window, const ui::View<views::VasdelApp>& view,
                     records::SavedPage page) {
  views::AppCommand command;
  command.kind = views::AppCommand::Kind::OpenInNewTab;
  command.page = std::move(page);
  h.update_in_window(window, view, [&](views::VasdelApp& root, ui::Window& w, ui::Context<views::VasdelApp>& cx) {
    root.run_command(command, w, cx);
  });
}

void open_space(ViewHarness& h, ui::harness::TestWindow& window, const ui::View<views::VasdelApp>& view,
                std::string space, std::optional<std::string> tab, std::optional<std::string> pane) {
  h.update_in_window(window, view, [&](views::VasdelApp& root, ui::Window& w, ui::Context<views::VasdelApp>& cx) {
    root.open_space_by_id(std::move(space), std::move(tab), std::move(pane), std::nullopt, w, cx);
  });
}

}  // namespace views_test
