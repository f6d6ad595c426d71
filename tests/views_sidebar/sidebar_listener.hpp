#pragma once

// A view that keeps every event the sidebar emits, for the sidebar's tests to read, the sidebar
// opened in the window's root, and the fixture a sidebar test starts from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_folder.hpp"
#include "ui/kit/root.hpp"
#include "ui/ui.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/view_harness.hpp"

namespace views_test {

class SidebarListener {
 public:
  static constexpr std::string_view kTypeName = "SidebarListener";
  SidebarListener(ui::View<views::sidebar::Sidebar> sidebar, ui::Context<SidebarListener>& cx) {
    sub_ = cx.template subscribe<views::sidebar::SidebarEvent>(
        sidebar, [](SidebarListener& l, ui::View<views::sidebar::Sidebar>&, const views::sidebar::SidebarEvent& e,
                    ui::Context<SidebarListener>&) { l.events.push_back(e); });
  }
  ui::AnyElement render(ui::Window&, ui::Context<SidebarListener>&) { return ui::div(); }
  std::vector<views::sidebar::SidebarEvent> events;

 private:
  ui::Subscription sub_;
};

// The sidebar of workspace "w1" in a window of `size`, inside the window's root, which draws the
// sidebar's dialogs, menus and notices; `prefs`: the sidebar's preferences file, when the test
// keeps one of its own.
inline test_support::RootedView<views::sidebar::Sidebar> open_sidebar_in_root(
    ViewHarness& h, ui::Size size, std::optional<std::filesystem::path> prefs = std::nullopt) {
  return h.open_in_root<views::sidebar::Sidebar>(
      [&](ui::Context<views::sidebar::Sidebar>& cx) {
        views::sidebar::Sidebar s(views::host_api(h.app()), std::string("w1"), false, cx);
        if (prefs) s.set_prefs_path(*prefs);
        return s;
      },
      size);
}

// The sidebar test's fixture: the harness, a folder of the test's own for the sidebar's files, and
// the sidebar of workspace "w1" opened inside the window's root (`open_sidebar`), with the reads
// and steps most of its tests take; open to a test that makes one a case at a time.
class SidebarTest : public ::testing::Test {
 public:
  // Opens the sidebar in a window of `size`; `prefs`: its preferences file (`prefs_file()` for one
  // in the test's folder).
  void open_sidebar(ui::Size size, std::optional<std::filesystem::path> prefs = std::nullopt) {
    keep(open_sidebar_in_root(h, size, std::move(prefs)));
  }
  // The same for the sidebar `make` builds from its context (of another workspace, over every
  // workspace, with files of its own).
  template <typename F>
  void open_sidebar_made(ui::Size size, F&& make) {
    keep(h.open_in_root<views::sidebar::Sidebar>(std::forward<F>(make), size));
  }
  std::filesystem::path prefs_file() const { return folder / "sidebar.json"; }
  const views::sidebar::Sidebar& sidebar() { return view.read(h.app()); }
  ui::harness::TestWindow& w() { return *window; }
  // Runs what the last step set going and draws what it led to.
  void settle() { ASSERT_TRUE(h.run_until_step_drawn(w())); }
  // Draws the window, clicks the middle of the element `id` and settles.
  void click(const std::string& id, ui::MouseButton button = ui::MouseButton::Left) {
    w().draw();
    auto b = w().bounds(id);
    ASSERT_TRUE(b) << id;
    views_test::let_menu_dismissal_pass(h.app());
    w().click(b->center(), button);
    settle();
  }
  // Clicks the middle of the text `text` and settles.
  void click_text(const std::string& text) {
    auto found = w().find_text(text);
    ASSERT_TRUE(found) << text;
    w().click(found->bounds.center());
    settle();
  }
  bool shows(const std::string& id) { return views_test::shows(w(), id); }
  bool shows_text(const std::string& text) { return views_test::shows_text(w(), text); }
  std::vector<std::string> notices() { return notice_messages(root->read(h.app())); }
  void save_both(const std::string& name) { h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-sidebar-" + name); }

  // Declared before the harness, so that the folder goes only once the app has let go of its files.
  test_support::TestFolder folder{"vasdel-sidebar"};
  ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<views::sidebar::Sidebar> view;
  std::optional<ui::View<ui::kit::Root>> root;

 private:
  void keep(test_support::RootedView<views::sidebar::Sidebar> rooted) {
    view = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
  }
};

}  // namespace views_test
