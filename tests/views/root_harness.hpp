#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "records/saved_page.hpp"
#include "support/test_folder.hpp"
#include "ui/testing.hpp"
#include "view_harness.hpp"
#include "views/root/vasdel_app.hpp"

// The root view opened over the views' harness, its files in a folder of the test's own:
//
//   fs::path dir = views_test::test_folder("vasdel-root");
//   views::VasdelApp::Paths paths = views_test::root_paths(dir);
//   auto opened = views_test::open_root(h, paths, {1200, 800});
namespace views_test {

// A fresh, empty folder of the running test's own (tests/support/test_folder.hpp).
using test_support::test_folder;
// The root view's session, layout and app state files in `dir`.
views::VasdelApp::Paths root_paths(const std::filesystem::path& dir);

struct OpenedRoot {
  ui::harness::TestWindow window;
  ui::View<views::VasdelApp> view;
};
// Opens the root view in a window of `size`; `in_kit_root`: inside the kit's root, as the program
// shows it, so that notifications and dialogs open over it.
OpenedRoot open_root(ViewHarness& h, const views::VasdelApp::Paths& paths, ui::Size size,
                     views::VasdelApp::StartValues start = {}, bool in_kit_root = true);
// Opens `page` in a new app tab of the root view, as the command does.
void open_in_new_tab(ViewHarness& h, ui::harness::TestWindow& window, const ui::View<views::VasdelApp>& view,
                     records::SavedPage page);
// Opens `space` on a tab and a pane (none: the space's own choice) inside the window's update, as a
// sidebar row or a link does.
void open_space(ViewHarness& h, ui::harness::TestWindow& window, const ui::View<views::VasdelApp>& view,
                std::string space, std::optional<std::string> tab, std::optional<std::string> pane);

}  // namespace views_test
