#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.hpp"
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
  struct InProgress {
    std::string version;
    bool waiting = false;
    bool operator==(const InProgress&) const = default;
  };
  // `installed` is installed and runs once the host restarts.
  struct RestartRequired {
    std::string installed;
    bool operator==(const RestartRequired&) const = default;
  };
  // The local host runs `current`, which this client is not.
  struct ClientBehind {
    std::string current;
    bool operator==(const ClientBehind&) const = default;
  };
  std::variant<Available, InProgress, RestartRequired, ClientBehind> kind;
  bool operator==(const UpdateNotice&) const = default;

  std::string title() const;
  std::string detail() const;
};

// A restart of the app asked for while the local host ran `server` and this client was `client`.
// Reopened and still `client`, the app has nothing newer to start: the notice that asked for it is
// not offered again for the same two versions.
struct Reopened {
  std::string server;
  std::string client;
  bool operator==(const Reopened&) const = default;
};
// Whether `notice` asks for the restart `reopened` already made.
bool already_reopened(const UpdateNotice& notice, const std::optional<Reopened>& reopened, std::string_view client_version);
// The file's two lines (server, client); none when it is missing or not two lines.
std::optional<Reopened> read_reopened(const std::filesystem::path& file);
core::Result<void> write_reopened(const std::filesystem::path& file, const Reopened& reopened);
// The app's own record of its last such restart (its state folder's "reopened.txt"), read once.
const std::optional<Reopened>& reopened_record();
core::Result<void> remember_reopened(const Reopened& reopened);

// The command the host's installer waits for, when the status holds one.
std::optional<std::string> waiting_update_command(const std::optional<records::UpdateStatus>& status);

// The text shown after copying that command.
std::string copied_update_command_text(std::string_view command);

}  // namespace views::sidebar
