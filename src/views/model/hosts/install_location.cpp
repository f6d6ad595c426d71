/*
 * Works out from the program's path which kind of install is running and where its script lies.
 * The search for a checkout comes first and wins over the platform's install layouts; the answer
 * for the running program is kept for the life of the process.
 */
#include "views/model/hosts/install_location.hpp"

#include <system_error>

namespace views::hosts {

InstallLocation install_location::detect(Platform platform, const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  const fs::path folder = program.parent_path();
  std::error_code ec;
  // A relative path ends the climb by becoming empty, an absolute one at its root.
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    // With the error code, a folder that can't be examined counts as having no ".git" instead of
    // throwing.
    if (fs::exists(at / ".git", ec)) return {InstallLocation::SourceCheckout{}};
    // A root is its own parent, so without this the loop would never end.
    if (at == at.parent_path()) break;
  }
  switch (platform) {
    case Platform::Windows:
      // A version folder with nowhere above it to keep the script (a bare relative path) is no
      // install layout.
      if (folder.filename().string().starts_with("app-") && folder.has_parent_path())
        return {InstallLocation::Installed{(folder.parent_path() / "tasks.ps1").string()}};
      return {InstallLocation::Installed{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}};
    case Platform::MacOs:
      // Contents/MacOS/<program> inside "<name>.app": the bundle's resources hold the script;
      // outside a bundle, the one of the usual install.
      for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        // For "/Applications/X.app/Contents/MacOS/x" this matches at
        // "/Applications/X.app/Contents".
        if (at.filename() == "Contents" && at.parent_path().extension() == ".app")
          return {InstallLocation::BundleScript{(at / "Resources" / "vasdel" / "install.sh").string()}};
        if (at == at.parent_path()) break;
      }
      return {InstallLocation::BundleScript{"/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"}};
    case Platform::Other:
      break;
  }
  return {InstallLocation::None{}};
}

Platform install_location::running_platform() {
#if defined(_WIN32)
  return Platform::Windows;
#elif defined(__APPLE__)
  return Platform::MacOs;
#else
  return Platform::Other;
#endif
}

InstallLocation install_location::current() {
  // Initialised once, even with several threads calling. With an unknown program path, detection
  // gets an empty one, skips the climbs and gives the platform's fallback.
  static const InstallLocation found = detect(running_platform(), running_program_path().value_or(std::filesystem::path()));
  return found;
}

std::optional<std::filesystem::path> running_program_path() {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return std::nullopt;
  return program;
}

}  // namespace views::hosts
