#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/discovery.hpp"
#include "records/workspaces.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/drafts.hpp"
#include "views/menu/popup.hpp"
#include "views/page_request.hpp"
#include "views/page_location.hpp"

// The workspace's settings page: how the workspace shows (its icon, its name, how many spaces it
// has), the folders the host searches for repositories, and, in its danger zone, its deletion
// behind a prompt that wants the name typed out. The name is renamed on Enter or when the field is
// left; the folders are saved when their field is left, and the host searches them afresh.
namespace views::pages::settings {

// What the page asks of the root view: a page opened, the workspaces listed again (a rename, an
// icon reset or a discovery save answered, saved or not), or another workspace shown (this one
// was deleted).
namespace nav_request {
struct OpenPage {
  PageLocation location;
};
struct WorkspaceChanged {};
struct SwitchWorkspace {
  std::string workspace_id;
};
}  // namespace nav_request
struct NavRequest {
  std::variant<nav_request::OpenPage, nav_request::WorkspaceChanged, nav_request::SwitchWorkspace> request;
};

inline constexpr std::string_view kEmptyName = "Workspace names cannot be empty.";
// The folders typed, one a line: each trimmed of white space (every Unicode kind, such as a
// no-break space pasted with a path), empty lines dropped.
std::vector<std::string> read_root_lines(std::string_view text);
// Under the discovery rows: how many repositories were found (once folders are set), then each
// folder the host could not search in full, in its words or "<path>: the list may be incomplete.".
std::vector<std::string> discovery_status_lines(const records::DiscoveryListing& listing);

class SettingsPage {
 public:
  static constexpr std::string_view kTypeName = "SettingsPage";

  SettingsPage(api::client::Client api, std::string workspace_id, ui::Context<SettingsPage>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<SettingsPage>& cx);

  // The host's workspaces as the sidebar lists them, the workspace's custom picture, and whether
  // the sidebar holds its listing yet (before it does, a workspace missing from the list is one
  // still coming, not one gone).
  void set_workspaces(const std::vector<records::WorkspaceSummary>& workspaces,
                      std::shared_ptr<const ui::RenderImage> picture, bool listing_loaded,
                      ui::Context<SettingsPage>& cx);

  // "Change icon…" and, with a custom icon, "Reset icon", under the icon button; a second click
  // on the button closes the menu.
  // `press`: the press of the click that asked (none from the keyboard).
  void open_workspace_icon_menu(ui::Window& window, ui::Context<SettingsPage>& cx);
  // The icon menu's dismissal: drops the menu and its subscription and empties the slot.
  static void close_menu(SettingsPage& page);
  // The icon picker's done step: every window of the app draws again.
  static void on_icon_saved(ui::App& app);
  // The first crumb: the root view opens the workspace's home.
  void open_first_location(ui::Context<SettingsPage>& cx);
  // The icon picker on the workspace's icon: a glyph, the initial, an emoji or a picture, saved on
  // the host.
  void open_icon_picker(ui::Window& window, ui::Context<SettingsPage>& cx);
  void reset_icon(ui::Window& window, ui::Context<SettingsPage>& cx);
  // The prompt that deletes the workspace once its name is typed.
  void ask_delete_workspace(ui::Window& window, ui::Context<SettingsPage>& cx);
  // Renames the workspace to the name field's text (trimmed) unless it is the name already, a
  // rename or an icon change runs, or nothing is typed ("Workspace names cannot be empty.").
  void commit_name(ui::Window& window, ui::Context<SettingsPage>& cx);
  // Saves the folders field's lines as the discovery roots when they differ from the host's.
  void commit_folders(ui::Window& window, ui::Context<SettingsPage>& cx);
  // Sends one discovery change, then asks for a fresh search; the answer replaces the listing.
  void save_discovery(json::Value change, ui::Window& window, ui::Context<SettingsPage>& cx);
  // The discovery option rows: the chosen mode's word ("curated", "both" or "all"), or the depth.
  // A disabled option (the one chosen) is ignored.
  void on_discovery_mode_option(bool disabled, std::string_view mode, ui::Window& window, ui::Context<SettingsPage>& cx);
  void on_discovery_depth_option(bool disabled, std::uint32_t depth, ui::Window& window, ui::Context<SettingsPage>& cx);
  void apply_discovery(records::DiscoveryListing listing, ui::Context<SettingsPage>& cx);
  // The prompt's submission (any thread): checks the name, then deletes on the host.
  static core::Result<void> confirm_delete_workspace(const api::client::Client& api, const std::string& workspace_id,
                                                     const std::string& name, std::string_view typed);

  const std::string& workspace_id() const { return workspace_id_; }
  const std::optional<records::WorkspaceSummary>& workspace() const { return workspace_; }
  const std::optional<std::string>& other_workspace_id() const { return other_workspace_id_; }
  bool has_custom_icon() const;
  bool saving() const { return saving_; }
  const std::optional<std::string>& icon_error() const { return icon_error_; }
  const std::optional<menu::OpenMenu>& menu_slot() const { return icon_menu_; }
  const std::optional<std::string>& name_error() const { return name_error_; }
  const std::optional<records::DiscoveryListing>& discovery() const { return discovery_; }
  const std::optional<std::string>& discovery_error() const { return discovery_error_; }
  const ui::View<ui::kit::InputState>& name_input() const { return name_input_; }
  const ui::View<ui::kit::InputState>& folders_input() const { return folders_input_; }

 private:
  ui::AnyElement render_repositories(ui::Context<SettingsPage>& cx);
  void run_icon_change(std::function<core::Result<void>(const api::client::Client&)> call, ui::Window& window,
                       ui::Context<SettingsPage>& cx);

  api::client::Client api_client_;
  std::string workspace_id_;
  std::optional<records::WorkspaceSummary> workspace_;
  std::optional<std::string> other_workspace_id_;
  std::shared_ptr<const ui::RenderImage> icon_image_;
  bool workspaces_loaded_ = false;
  bool saving_ = false;
  std::optional<std::string> icon_error_;
  std::optional<menu::OpenMenu> icon_menu_;
  std::shared_ptr<ui::Bounds> icon_box_ = std::make_shared<ui::Bounds>();
  ui::ScrollHandle scroll_;  // a settings search's row is scrolled to the middle
  ui::View<ui::kit::InputState> name_input_;
  ui::View<ui::kit::InputState> folders_input_;
  std::vector<ui::Subscription> subscriptions_;
  // Texts the next render puts into the fields (the host's name or folders changed under them).
  std::optional<std::string> pending_name_;
  std::optional<std::string> pending_folders_;
  // What is typed in the two fields, kept until the host has it.
  drafts::FieldDraft name_draft_;
  drafts::FieldDraft roots_draft_;
  std::optional<std::string> name_error_;
  std::optional<records::DiscoveryListing> discovery_;
  std::optional<std::string> discovery_error_;
  // The window the page is drawn in: the fields' events act there.
  std::optional<ui::WindowHandle> window_;
};

// The page factory's entry for a workspace settings location.
std::optional<ui::AnyView> build_settings_page(const PageRequest& request, ui::App& app);

}  // namespace views::pages::settings
