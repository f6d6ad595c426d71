#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/setup.hpp"
#include "views/model/hosts/install_location.hpp"

// How the server on this computer is installed, and the machine check's rows built from what the
// server reported about its set-up.
namespace views::onboarding {

enum class Platform : std::uint8_t { windows, linux, macos };

struct LocalServerInstall {
  enum class Kind : std::uint8_t {
    windows_source_script,  // the source tree's PowerShell install script (the default)
    windows_script_at,      // an installed copy's "tasks.ps1" at `path`
    systemd_script,         // the source tree's systemd install script
    systemd_sockets,        // an installed Linux copy: the systemd socket units
    macos_script,           // the source tree's macOS install script
    start_command,          // an installed macOS copy: the start command at `path`
  };
  Kind kind = Kind::windows_source_script;
  std::string path;
  bool operator==(const LocalServerInstall&) const = default;
};

// What installs the server for a client found at `location`: from a source checkout, the
// platform's install script of the source tree; else what an installed copy keeps beside it.
LocalServerInstall install_kind(const hosts::InstallLocation& location, Platform platform);
}  // namespace views::onboarding

namespace runners {
// From the program's own path (the one detection of where a client lies, applied to it).
views::onboarding::LocalServerInstall classify_install(const std::optional<std::filesystem::path>& program,
                                                views::onboarding::Platform platform);
}  // namespace runners

namespace views::onboarding {

// This program's kind: its own path classified for the system it runs on, once per process.
LocalServerInstall current_install();
Platform current_platform();


// Where the seats launcher's source is published; named in the "seats" row when it is missing.
inline constexpr std::string_view kSeatsRepository = "https://github.com/vasdel/seats";

// One line of the machine check.
struct SetupCheckRow {
  std::string title;
  std::string detail;
  std::vector<std::string> items;
  std::optional<std::string> command;  // what fixes it, for the user to copy
  bool ok = false;
  bool operator==(const SetupCheckRow&) const = default;
};

// The command that starts the server for an install kind.
std::string server_start_command(const LocalServerInstall& install);

// One row without an answer from the server; with one, the server row and then the two rows of
// seats mode (launcher found, accounts of the default tool) or the agent command's row.
std::vector<SetupCheckRow> local_server_checks(const std::optional<records::SetupStatus>& status,
                                               const LocalServerInstall& install, bool seats_mode);

// The row's description: the detail, then ": " and the items joined with ", " when there are any.
std::string describe_check(const SetupCheckRow& row);

}  // namespace views::onboarding
