/*
 * Turns the place this program was installed into the command that starts the local server, and a
 * server status into rows for the setup list. Finding the place is left to
 * hosts::install_location; install_kind maps its answer and a platform to a LocalServerInstall,
 * and server_start_command makes the text. local_server_checks puts that text into its row when
 * there is no status. classify_install takes the same route for a given program path and platform
 * instead of the running ones.
 */
#include "views/onboarding/detail/machine_check.hpp"

#include <fmt/format.h>

#include <variant>

#include "views/model/startup/startup.hpp"

namespace views::onboarding {

namespace fs = std::filesystem;

// A source checkout wins on all three platforms. Otherwise the platform decides which alternative
// of the location is looked at: Installed on Windows, BundleScript on macOS, none on Linux. An
// alternative that does not belong to the platform is ignored, and the fixed default path is used
// instead, so `location` should have been detected for the same `platform`.
LocalServerInstall install_kind(const hosts::InstallLocation& location, Platform platform) {
  using K = LocalServerInstall::Kind;
  // No default label in the switch, so a compiler can warn when a platform is added. A value
  // outside the enumeration drops through to the empty result at the end.
  if (std::holds_alternative<hosts::InstallLocation::SourceCheckout>(location.kind)) {
    switch (platform) {
      case Platform::windows: return {K::windows_source_script, {}};
      case Platform::linux: return {K::systemd_script, {}};
      case Platform::macos: return {K::macos_script, {}};
    }
  }
  switch (platform) {
    case Platform::windows:
      if (const auto* script = std::get_if<hosts::InstallLocation::Installed>(&location.kind))
        return {K::windows_script_at, script->path};
      return {K::windows_script_at, "%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"};
    case Platform::linux: return {K::systemd_sockets, {}};
    case Platform::macos:
      if (const auto* script = std::get_if<hosts::InstallLocation::BundleScript>(&location.kind))
        return {K::start_command, script->path};
      return {K::start_command, "/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"};
  }
  return {};
}

// The install lookup already knows which system this program was built for.
Platform current_platform() {
  switch (hosts::install_location::running_platform()) {
    case hosts::Platform::Windows: return Platform::windows;
    case hosts::Platform::MacOs: return Platform::macos;
    case hosts::Platform::Other: break;
  }
  // Other covers whatever is neither Windows nor macOS, and such systems get the systemd commands.
  return Platform::linux;
}

// Returns a copy, so a caller may change or keep its own without touching the cached value.
LocalServerInstall current_install() {
  // Worked out once per process from where this program itself lies.
  static const LocalServerInstall kind = views::onboarding::install_kind(hosts::install_location::current(), current_platform());
  return kind;
}


// A kind that carries no path has its whole command here; the other two depend on install_kind
// having filled `path`. The Windows path is put in quotes so that spaces in a folder name do not
// split the argument.
std::string server_start_command(const LocalServerInstall& install) {
  using K = LocalServerInstall::Kind;
  switch (install.kind) {
    case K::windows_source_script: return "powershell -ExecutionPolicy Bypass -File deploy\\windows\\install.ps1";
    case K::windows_script_at: return fmt::format("powershell -ExecutionPolicy Bypass -File \"{}\" -Install", install.path);
    case K::systemd_script: return "deploy/systemd/install.sh";
    case K::systemd_sockets: return "systemctl --user enable --now vasdel-pty-host.socket vasdel.socket";
    case K::macos_script: return "deploy/macos/install.sh";
    case K::start_command: return install.path;
  }
  return {};
}

// A row holds a title, a detail, a list of items, an optional command to offer and whether the
// check passed. The server row comes first, then either the agent CLI row alone or, in seats mode,
// the seats row and the account row.
std::vector<SetupCheckRow> local_server_checks(const std::optional<records::SetupStatus>& status,
                                               const LocalServerInstall& install, bool seats_mode) {
  std::vector<SetupCheckRow> rows;
  if (!status) {
    rows.push_back({"vasdel server", "Not answering on this computer. Start it, then check again.", {},
                    server_start_command(install), false});
    return rows;
  }
  const auto& s = *status;
  rows.push_back({"vasdel server", fmt::format("Running on {}", s.server_name), {}, std::nullopt, true});
  // Without seats the server runs the agent's CLI directly, so its place on the server's PATH is
  // what matters and the accounts are not looked at.
  if (!seats_mode) {
    if (s.agent_cli)
      rows.push_back({"Agent CLI", fmt::format("{} found at {}", s.default_tool, *s.agent_cli), {}, std::nullopt, true});
    else
      rows.push_back({"Agent CLI",
                      fmt::format("{} is not on the server's PATH. Install it and sign in, then check again.", s.default_tool),
                      {}, std::nullopt, false});
    return rows;
  }
  if (s.seats)
    rows.push_back({"seats", fmt::format("Found at {}", *s.seats), {}, std::nullopt, true});
  else
    rows.push_back({"seats", fmt::format("Not on the server's PATH. Install it ({}), or run agents directly.", kSeatsRepository),
                    {}, std::nullopt, false});
  std::vector<std::string> items;
  // The labels arrive as string views, and each is copied into a string because the row keeps them
  // beyond this call.
  for (const std::string_view label : records::SetupStatus::collect_account_labels(s)) items.emplace_back(label);
  if (items.empty()) {
    // The one failed row with a status that offers a command: for a default tool named x it is
    // "seats add x".
    rows.push_back({"Agent account", fmt::format("No {} account is signed in yet.", s.default_tool), {},
                    fmt::format("seats add {}", s.default_tool), false});
  } else {
    // Taken while `items` is still full, as the row below moves it away. The plural depends on it:
    // 1 gives "account", 2 gives "accounts".
    const std::size_t n = items.size();
    rows.push_back({"Agent account", fmt::format("{} {} account{} signed in", n, s.default_tool, n == 1 ? "" : "s"),
                    std::move(items), std::nullopt, true});
  }
  return rows;
}

// The separator goes before every item but the first, so a single item gives "detail: a" with no
// trailing comma.
std::string describe_check(const SetupCheckRow& row) {
  if (row.items.empty()) return row.detail;
  std::string out = row.detail + ": ";
  for (std::size_t i = 0; i < row.items.size(); ++i) out += (i ? ", " : "") + row.items[i];
  return out;
}

}  // namespace views::onboarding

namespace runners {

// Linux becomes Other for the detection, which has no value of its own for it. The caller's
// `platform` is still handed to install_kind unchanged, so nothing is lost on the way. A missing
// program path is passed to the detection as an empty path.
views::onboarding::LocalServerInstall classify_install(const std::optional<std::filesystem::path>& program,
                                                views::onboarding::Platform platform) {
  using views::onboarding::Platform;
  namespace hosts = views::hosts;
  const auto as = platform == Platform::windows ? hosts::Platform::Windows
                  : platform == Platform::macos ? hosts::Platform::MacOs
                                                : hosts::Platform::Other;
  return views::onboarding::install_kind(hosts::install_location::detect(as, program.value_or(std::filesystem::path())),
                                         platform);
}

}  // namespace runners
