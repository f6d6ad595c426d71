#pragma once

// The workspace settings page a test of a workspace's settings starts from.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/workspaces.hpp"
#include "support/view_fixtures.hpp"
#include "ui/kit/keys.hpp"
#include "views/host_session.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views/view_harness.hpp"

namespace views_test {

// A workspace as the app lists it.
inline records::WorkspaceSummary workspace_summary(std::string id, std::string name, std::uint32_t spaces = 0) {
  records::WorkspaceSummary w;
  w.id = std::move(id);
  w.name = std::move(name);
  w.space_count = spaces;
  return w;
}

// The settings page of workspace "w1" in a window of `size`, inside the window's root (which draws
// its prompts), given the workspaces the app lists; its inputs take their keys.
inline test_support::RootedView<views::pages::settings::SettingsPage> open_workspace_settings(
    ViewHarness& h, ui::Size size, std::vector<records::WorkspaceSummary> workspaces) {
  using views::pages::settings::SettingsPage;
  ui::kit::init(h.app());
  auto rooted = h.open_in_root<SettingsPage>(
      [&](ui::Context<SettingsPage>& cx) { return SettingsPage(views::host_api(h.app()), "w1", cx); }, size);
  rooted.view.update(h.app(), [&](SettingsPage& p, ui::Context<SettingsPage>& cx) {
    p.set_workspaces(workspaces, nullptr, true, cx);
  });
  return rooted;
}

}  // namespace views_test
