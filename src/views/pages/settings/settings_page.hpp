#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/menu/popup.hpp"
#include "views/page_request.hpp"
#include "views/page_location.hpp"

// The workspace's settings page: how the workspace shows (its icon, its name, how many spaces it
// has) and, in its danger zone, its deletion behind a prompt that wants the name typed out.
namespace views::pages::settings {

// What the page asks of the root view: a page opened, the workspaces listed again (an icon
// changed), or the workspace deleted (the window moves to another one).
struct SettingsPageEvent {
  std::optional<PageLocation> open;
  bool workspaces_changed = false;
  std::optional<std::string> deleted_workspace;
};

inline constexpr std::string_view kNameMismatch = "Type the workspace name exactly to confirm.";
// The deletion's check: the typed text and the name, each trimmed, byte for byte.
core::Result<void> check_typed_name(std::string_view typed, std::string_view name);

class SettingsPage {
 public:
  static constexpr std::string_view kTypeName = "SettingsPage";

  SettingsPage(api::client::Client api, std::string workspace_id, ui::Context<SettingsPage>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<SettingsPage>& cx);

  // The host's workspaces as the sidebar lists them, and the workspace's custom picture.
  void set_workspaces(const std::vector<records::WorkspaceSummary>& workspaces,
                      std::shared_ptr<const ui::RenderImage> picture, ui::Context<SettingsPage>& cx);

  // "Change icon…" and, with a custom icon, "Reset icon", under the icon button; a second click
  // on the button closes the menu.
  void open_workspace_icon_menu(ui::Window& window, ui::Context<SettingsPage>& cx);
  // A picture chosen on this computer becomes the workspace's icon.
  void open_workspace_icon_picker(ui::Window& window, ui::Context<SettingsPage>& cx);
  void reset_workspace_icon(ui::Window& window, ui::Context<SettingsPage>& cx);
  // The prompt that deletes the workspace once its name is typed.
  void ask_delete_workspace(ui::Window& window, ui::Context<SettingsPage>& cx);
  // The prompt's submission (any thread): checks the name, then deletes on the host.
  static core::Result<void> confirm_delete_workspace(const api::client::Client& api, const std::string& workspace_id,
                                                     const std::string& name, std::string_view typed);

  const std::string& workspace_id() const { return workspace_id_; }
  const std::optional<records::WorkspaceSummary>& workspace() const { return workspace_; }
  const std::optional<std::string>& other_workspace_id() const { return other_workspace_id_; }
  bool has_custom_icon() const;
  bool busy() const { return busy_; }
  const std::optional<std::string>& icon_error() const { return icon_error_; }
  const menu::OpenMenu& menu_slot() const { return menu_; }

 private:
  void run_icon_change(std::function<core::Result<void>(const api::client::Client&)> call, ui::Window& window,
                       ui::Context<SettingsPage>& cx);

  api::client::Client api_;
  std::string workspace_id_;
  std::optional<records::WorkspaceSummary> workspace_;
  std::optional<std::string> other_workspace_id_;
  std::shared_ptr<const ui::RenderImage> picture_;
  bool workspaces_loaded_ = false;
  bool busy_ = false;
  std::optional<std::string> icon_error_;
  menu::OpenMenu menu_;
  std::shared_ptr<ui::Bounds> icon_box_ = std::make_shared<ui::Bounds>();
};

// The page factory's entry for a workspace settings location.
std::optional<ui::AnyView> build_settings_page(const PageRequest& request, ui::App& app);

}  // namespace views::pages::settings
