#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

// How this client was installed, which the hints about starting the local host depend on: from a
// source checkout, or as an installed program with its tasks script.
namespace views::hosts {

enum class Platform : std::uint8_t { Windows, MacOs, Other };

struct InstallLocation {
  // The program's folder, or one above it, holds ".git".
  struct SourceCheckout {
    bool operator==(const SourceCheckout&) const = default;
  };
  // The tasks script of an installed client (a path, or the text with "%LOCALAPPDATA%" unexpanded).
  struct Installed {
    std::string path;
    bool operator==(const Installed&) const = default;
  };
  // A macOS bundle's "install.sh".
  struct BundleScript {
    std::string path;
    bool operator==(const BundleScript&) const = default;
  };
  // Nothing installed that the hints can name.
  struct None {
    bool operator==(const None&) const = default;
  };
  std::variant<SourceCheckout, Installed, BundleScript, None> kind;
  bool operator==(const InstallLocation&) const = default;
};

// From the program's path: a source checkout when its folder or an ancestor holds ".git"; else on
// Windows "tasks.ps1" beside a folder named "app-…" (its parent's), or the usual install's
// "%LOCALAPPDATA%\Programs\vasdel\tasks.ps1"; on macOS the bundle's "install.sh" (the usual
// bundle's outside one); else none.
namespace install_location {
InstallLocation detect(Platform platform, const std::filesystem::path& program);
// The system this program was built for.
Platform running_platform();
// Where this program lies, worked out once per process (from the running program's own path, an
// empty one when the system does not tell it) and handed out as copies.
InstallLocation current();
}  // namespace install_location

// The running program's own path; none when the system does not tell it.
std::optional<std::filesystem::path> running_program_path();

}  // namespace views::hosts
