#pragma once

// A view that keeps every event the sidebar emits, for the sidebar's tests to read, and the sidebar
// opened in the window's root.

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

// The sidebar of `workspace` in a window of `size`, inside the window's root, which draws the
// sidebar's dialogs, menus and notices.
inline test_support::RootedView<views::sidebar::Sidebar> open_sidebar_in_root(ViewHarness& h, ui::Size size,
                                                                              std::string workspace = "w1") {
  return h.open_in_root<views::sidebar::Sidebar>(
      [&](ui::Context<views::sidebar::Sidebar>& cx) {
        return views::sidebar::Sidebar(views::host_api(h.app()), workspace, false, cx);
      },
      size);
}

}  // namespace views_test
