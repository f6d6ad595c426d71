#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "records/updates.hpp"

// What the sidebar's footer says about new versions of the host program (and, for a host on this
// computer, of this client), chosen afresh from the last update status the sidebar holds.
namespace views::sidebar {

// This client's own version: a local host that runs another one asks for a restart of the app.
inline constexpr std::string_view kClientVersion = "0.1.5-beta";

struct UpdateNotice {
  // A newer release; `can_install`: the host installs it by itself.
  struct Available {
    std::string version;
    std::string url;
    bool can_install = false;
    bool operator==(const Available&) const = default;
  };
  // The host installs `version`; `waiting`: its installer waits for a command run on the host.
  struct Progress {
    std::string version;
    bool waiting = false;
    bool operator==(const Progress&) const = default;
  };
  // `version` is installed and runs once the host restarts.
  struct RestartHost {
    std::string version;
    bool operator==(const RestartHost&) const = default;
  };
  // The local host runs `version`, which this client is not.
  struct RestartApp {
    std::string version;
    bool operator==(const RestartApp&) const = default;
  };
  std::variant<Available, Progress, RestartHost, RestartApp> kind;
  bool operator==(const UpdateNotice&) const = default;

  // None when there is nothing to offer (updates off, nothing newer).
  static std::optional<UpdateNotice> choose(const records::UpdateStatus& status, std::string_view client_version,
                                            bool local_host);
  std::string label() const;
  std::string detail() const;
};

// The command the host's installer waits for, when the status holds one.
std::optional<std::string> waiting_update_command(const std::optional<records::UpdateStatus>& status);

// The text shown after copying that command.
std::string copied_update_command_text(std::string_view command);


}  // namespace views::sidebar
