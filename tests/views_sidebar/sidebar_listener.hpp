#pragma once

// A view that keeps every event the sidebar emits, for the sidebar's tests to read, and the sidebar
// opened in the window's root.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace views_test
