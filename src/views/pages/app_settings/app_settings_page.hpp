#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "api/client.hpp"
#include "ui/ui.hpp"
#include "views/page_request.hpp"
#include "views/page_location.hpp"
#include "views/pages/app_settings/app_settings_tasks.hpp"

// The app settings page for the sections it draws so far: the Providers page, with whether new
// agents ask which agent to start and the agent CLIs the host can start. Other sections are shown
// by the root view as their title until their pages come.
namespace views::pages::app_settings {

class AppSettingsPage {
 public:
  AppSettingsPage(api::client::Client api, SettingsSection section, std::filesystem::path agent_ask_path,
                  ui::Context<AppSettingsPage>& cx);

  tasks::AppSettingsState& app_settings() { return settings_; }
  const tasks::AppSettingsState& app_settings() const { return settings_; }
  SettingsSection section() const { return section_; }
  const std::optional<std::string>& expanded_provider() const { return expanded_provider_; }
  bool ask_agent() const { return ask_agent_; }

  // Opens a tool's row, or closes it when it is the open one.
  void toggle_provider(const std::string& tool, ui::Context<AppSettingsPage>& cx);
  // Keeps the choice in "agent-ask.json" (a failed write is dropped; the page keeps the choice).
  void set_agent_ask(bool ask, ui::Context<AppSettingsPage>& cx);
  // Has the host open a terminal running the tool's login, and asks for that terminal's page.
  void start_provider_sign_in(const std::string& tool, ui::Window& window, ui::Context<AppSettingsPage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<AppSettingsPage>& cx);

 private:
  api::client::Client api_;
  SettingsSection section_;
  std::filesystem::path agent_ask_path_;
  tasks::AppSettingsState settings_;
  std::optional<std::string> expanded_provider_;
  bool ask_agent_ = false;
  ui::ScrollHandle scroll_;
  // The section's own view (shortcuts, notifications, writing), made when first drawn.
  std::optional<ui::AnyView> section_view_;
};

// Whether this page draws the section (else the root view shows the section's title alone).
bool draws_section(SettingsSection section);
// The page for an app settings location whose section it draws; none for the others.
std::optional<ui::AnyView> build_app_settings_page(const PageRequest& request, ui::App& app);

}  // namespace views::pages::app_settings
