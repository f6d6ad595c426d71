/*
 * Works out how this copy of the program was installed, and from that which command starts the
 * local server, then lists the setup checks for the onboarding. classify_install looks at the
 * folders above the program and picks a kind, with a script path where the kind needs one.
 * server_start_command turns the kind into text, which local_server_checks offers when the server
 * gave no status. describe_check reduces a row to a single line of text.
 */
#include "views/onboarding/detail/checks.hpp"

#include <fmt/format.h>

#include <system_error>

#include "views/common/restart.hpp"

namespace views::runners {

namespace fs = std::filesystem;

namespace {

// Walks from the program's folder towards the root, and a .git at any level counts. It may be a
// folder or a file, since a Git worktree has a file there. With the error code overload a folder
// that can't be read does not throw; it counts as having no .git and the walk goes on.
bool in_source_checkout(const fs::path& program) {
  std::error_code ec;
  for (fs::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / ".git", ec)) return true;
    // The parent of a root is the root itself, so without this the loop would never end. A
    // relative path ends through the empty test instead.
    if (dir == dir.parent_path()) break;
  }
  return false;
}

// The "<name>.app" folder that holds the program, when it lies inside a bundle's Contents.
std::optional<fs::path> bundle_of(const fs::path& program) {
  // For "/Applications/Vasdel.app/Contents/MacOS/vasdel" the first step sees MacOS, the second
  // sees Contents under a ".app" folder and returns "/Applications/Vasdel.app". A Contents folder
  // under anything else is passed over.
  for (fs::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (dir.filename() == "Contents" && dir.parent_path().extension() == ".app") return dir.parent_path();
    if (dir == dir.parent_path()) break;
  }
  return std::nullopt;
}

}  // namespace

// The source checkout is tested first, so a build inside a checkout gets the checkout's script
// even when its folders also look like an installed copy. Without a program path the platform's
// default location is used.
InstallKind classify_install(const std::optional<fs::path>& program, Platform platform) {
  using K = InstallKind::Kind;
  if (program && in_source_checkout(*program)) {
    switch (platform) {
      case Platform::windows: return {K::windows_source_script, {}};
      case Platform::linux: return {K::systemd_script, {}};
      case Platform::macos: return {K::macos_script, {}};
    }
  }
  switch (platform) {
    case Platform::windows: {
      // An installed copy lives in "<root>/app-<version>/", with the task script in <root>.
      if (program) {
        // "C:\Apps\vasdel\app-1.2.0\vasdel.exe" has the folder "app-1.2.0", which gives
        // "C:\Apps\vasdel\tasks.ps1". The version folder is left out of the result.
        const fs::path folder = program->parent_path();
        if (folder.filename().string().starts_with("app-"))
          return {K::windows_script_at, (folder.parent_path() / "tasks.ps1").string()};
      }
      return {K::windows_script_at, "%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"};
    }
    case Platform::linux: return {K::systemd_sockets, {}};
    case Platform::macos:
      if (program)
        if (auto bundle = bundle_of(*program))
          return {K::start_command, (*bundle / "Contents" / "Resources" / "vasdel" / "install.sh").string()};
      return {K::start_command, "/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"};
  }
  // Reached only with a value outside the enumeration.
  return {};
}

Platform current_platform() {
#if defined(_WIN32)
  return Platform::windows;
#elif defined(__APPLE__)
  return Platform::macos;
#else
  return Platform::linux;
#endif
}

// The static is filled on the first call and kept for the life of the process, so the returned
// reference stays valid. An unknown program path is passed on as empty and falls to the defaults.
const InstallKind& current_install() {
  static const InstallKind kind = [] {
    std::optional<fs::path> program;
    if (auto p = views::app::running_program_path()) program = *p;
    return classify_install(program, current_platform());
  }();
  return kind;
}

}  // namespace views::runners

namespace views::onboarding {

// `path` is read for windows_script_at and start_command only. The deploy scripts are relative
// paths, so those commands have to be run from the checkout's root.
std::string server_start_command(const runners::InstallKind& install) {
  using K = runners::InstallKind::Kind;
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

std::vector<SetupCheckRow> local_server_checks(const std::optional<records::SetupStatus>& status,
                                               const runners::InstallKind& install, bool seats_mode) {
  std::vector<SetupCheckRow> rows;
  // The later rows are read from the status, so without one the list ends after the server row.
  if (!status) {
    rows.push_back({"vasdel server", "Not answering on this computer. Start it, then check again.", {},
                    server_start_command(install), false});
    return rows;
  }
  const auto& s = *status;
  rows.push_back({"vasdel server", fmt::format("Running on {}", s.server_name), {}, std::nullopt, true});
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
  for (const auto& account : s.accounts) {
    // Accounts of other tools are skipped, so they can't satisfy this check. A missing or empty
    // email falls back to the seat's name.
    if (account.tool != s.default_tool) continue;
    items.push_back(account.email && !account.email->empty() ? *account.email : account.seat);
  }
  if (items.empty()) {
    rows.push_back({"Agent account", fmt::format("No {} account is signed in yet.", s.default_tool), {},
                    fmt::format("seats add {}", s.default_tool), false});
  } else {
    // Counted before `items` is moved into the row.
    const std::size_t n = items.size();
    rows.push_back({"Agent account", fmt::format("{} {} account{} signed in", n, s.default_tool, n == 1 ? "" : "s"),
                    std::move(items), std::nullopt, true});
  }
  return rows;
}

// Detail "2 x accounts signed in" with items a and b gives "2 x accounts signed in: a, b"; without
// items the detail stands alone.
std::string describe_check(const SetupCheckRow& row) {
  if (row.items.empty()) return row.detail;
  std::string out = row.detail + ": ";
  for (std::size_t i = 0; i < row.items.size(); ++i) out += (i ? ", " : "") + row.items[i];
  return out;
}

}  // namespace views::onboarding
