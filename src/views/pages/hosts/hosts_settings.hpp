#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/hosts.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/drafts.hpp"
#include "theme/theme.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/common/host_profile.hpp"
#include "views/pages/settings/hosts_tasks.hpp"

// The hosts settings page: one card per host this computer knows, to rename it, take its icon
// back to the default and test how it is reached. The local host and the hosts reached through it
// keep their name and icon on this computer's server; every other host in the hosts file.
namespace views::pages::hosts {

// "LAN", "Tailscale", "Relay", else "Address".
std::string path_kind_label(const std::string& kind);
// "<kind> <target>: <status>" with the status "{} ms", "Not set up" or "Failed".
std::string path_line(const records::HostPathReport& path);
// "<summary> <action>".
std::string failure_line(const records::HostConnectionFailure& failure);

// The "Add a host…" button was clicked; the page that shows the section starts the pairing.
struct AddHostRequested {};
// A host's icon changed: what lists hosts elsewhere may draw it again.
struct HostsChanged {};

// A panel of the host editor's text: at most 360 wide, 12 text, in `color`.
ui::Div render_editor_panel(ui::App& app, const theme::Color& color, ui::AnyElement content);

class HostsSettings {
 public:
  static constexpr std::string_view kTypeName = "HostsSettings";
  using ListHosts = std::function<std::vector<records::Host>()>;

  using LoadProfile = std::function<core::Result<host_profile::HostProfile>()>;
  // `list_hosts` is read at every render; `routes` say where changes go; `load_profile` (background
  // only) reads this computer's own host profile, syncing the list of the hosts its server knows,
  // or says why it could not.
  HostsSettings(ListHosts list_hosts, tasks::hosts::HostRoutes routes, LoadProfile load_profile,
                ui::Context<HostsSettings>& cx);

  tasks::hosts::HostsSettingsState& hosts_settings() { return state_; }
  const tasks::hosts::HostsSettingsState& state() const { return state_; }
  const std::optional<host_profile::HostProfile>& profile() const { return profile_; }
  // Why the last read of the profile and the host list failed (`api::load_failure_reason`); an
  // answer clears it.
  const std::optional<std::string>& profile_failure() const { return profile_failure_; }
  // The host's name input, made on its card's first render.
  std::optional<ui::View<ui::kit::InputState>> name_input(const std::string& key) const;

  void rename_host(const records::Host& host, std::string text, ui::Context<HostsSettings>& cx);
  // A host's name field (by the host's key): typing keeps the text as a draft; Enter and leaving
  // the field rename the host to the field's text (`commit_host_name`).
  void on_host_name_event(const std::string& key, const ui::kit::InputChangeEvent& event, ui::Context<HostsSettings>& cx);
  void on_host_name_event(const std::string& key, const ui::kit::InputEnterEvent& event, ui::Context<HostsSettings>& cx);
  void on_host_name_event(const std::string& key, const ui::kit::InputBlurEvent& event, ui::Context<HostsSettings>& cx);
  // The host of that key, still listed, renamed to its field's text; nothing for one gone.
  void commit_host_name(const std::string& key, ui::Context<HostsSettings>& cx);
  void reset_host_icon(const records::Host& host, ui::Context<HostsSettings>& cx);
  // "Change icon…": the icon picker, starting from the host's identity. It saves through this
  // computer's server for the hosts the server keeps (nothing while the server's key for the host
  // is unknown), into the hosts file for the others.
  void open_host_picture_picker(const records::Host& host, ui::Window& window, ui::Context<HostsSettings>& cx);
  // The host as its icon is drawn: the local profile's appearance and picture, else the host's own.
  entity_icon::IconIdentity identity_of(const records::Host& host) const;
  void test_host_connection(records::Host host, ui::Context<HostsSettings>& cx);
  // The outcome of change number `serial` of a host (a rename or a picture cleared): its failure
  // text kept by the host, or cleared by a success; then the page and every window drawn again.
  void apply_change_result(const tasks::hosts::AppearanceChange& change, std::uint64_t serial,
                           const core::Result<void>& result, const std::function<void()>& refresh_profile,
                           ui::Context<HostsSettings>& cx);
  // A connection test's report, or why it could not run, as the host's test state.
  void apply_test_result(const std::string& key, core::Result<records::HostConnectionReport> result,
                         ui::Context<HostsSettings>& cx);
  void refresh_profile(ui::Context<HostsSettings>& cx);
  // After a pick in a host's icon picker: the page is drawn again and tells its listeners.
  void refresh(ui::Context<HostsSettings>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<HostsSettings>& cx);

 private:
  struct NameInput {
    ui::View<ui::kit::InputState> input;
    std::vector<ui::Subscription> subscriptions;
    drafts::FieldDraft draft;  // what is typed, kept until the name is saved
  };
  tasks::hosts::HostRoutes routes() const;
  std::string display_name(const records::Host& host) const;
  friend std::vector<ui::AnyElement> render_host_cards(HostsSettings& page, const std::vector<records::Host>& hosts,
                                                       ui::Window& window, ui::Context<HostsSettings>& cx);
  ui::AnyElement render_host_card(const records::Host& host, ui::Window& window, ui::Context<HostsSettings>& cx);
  // The host's name field (made once per host, with the name shown then) and its error line.
  ui::AnyElement render_name_field(const records::Host& host, const std::string& name, const std::string& fallback,
                                   ui::Context<HostsSettings>& cx);

  ListHosts list_hosts_;
  tasks::hosts::HostRoutes routes_;
  LoadProfile load_profile_;
  tasks::hosts::HostsSettingsState state_;
  std::map<std::string, NameInput> name_inputs_;
  std::optional<host_profile::HostProfile> profile_;
  std::optional<std::string> profile_failure_;
};

// One card per host entry, in order.
std::vector<ui::AnyElement> render_host_cards(HostsSettings& page, const std::vector<records::Host>& hosts, ui::Window& window,
                                              ui::Context<HostsSettings>& cx);

// After the host list changed under the page (an icon picked): with `refresh`, this computer's
// profile is read again; the page, when still open, is drawn again and tells its listeners; then
// every window is redrawn.
void on_hosts_changed(bool refresh, const ui::WeakView<HostsSettings>& weak, ui::App& app);

// The page over this process's host registry.
ui::AnyView build_hosts_settings(ui::App& app);

// One address of a host's profile, as a line of 12 × zoom text in fg-muted.
ui::AnyElement build_address_line(ui::App& app, std::string address);

}  // namespace views::pages::hosts
