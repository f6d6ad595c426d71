#pragma once

// A view that keeps every event the sidebar emits, for the sidebar's tests to read.

#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/sidebar/sidebar.hpp"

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

}  // namespace views_test
