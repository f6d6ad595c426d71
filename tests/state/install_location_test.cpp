// Where this client was installed, from the program's path, as a table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/test_folder.hpp"
#include "views/model/hosts/install_location.hpp"

namespace install_location_test {

namespace {

// Only folders are created, never the program files, so detection has to work from the path and
// the folders around it.
TEST(InstallLocation, FromTheProgramsPath) {
  namespace fs = std::filesystem;
  using views::hosts::InstallLocation;
  using views::hosts::Platform;
  // Outside the build folder, which lies inside this repository's checkout.
  const test_support::TestFolder made("vasdel-install-location");
  // A reference into the test folder object, which therefore has to live until the end of the
  // test.
  const fs::path& root = made.path;
  // The .git folder is what makes "repo" a checkout. The program sits in build/bin below it, so
  // the search must go up past the program's own folder.
  fs::create_directories(root / "repo/.git");
  fs::create_directories(root / "repo/build/bin");
  fs::create_directories(root / "Programs/vasdel/app-0.1.5");
  fs::create_directories(root / "elsewhere");
  fs::create_directories(root / "Apps/Vasdel.app/Contents/MacOS");
  struct Case {
    const char* what;
    Platform platform;
    fs::path program;
    InstallLocation expected;
  };
  // On Windows the script is looked for beside the version folder:
  // Programs/vasdel/app-0.1.5/vasdel.exe gives Programs/vasdel/tasks.ps1. Without a lower-case
  // "app-" folder that has a named parent, the answer is the fixed text with %LOCALAPPDATA% left
  // unexpanded. On macOS the script is found under the bundle's Contents/Resources, or at a fixed
  // path in /Applications when the program is outside a bundle. Elsewhere, a program outside a
  // checkout gives None.
  const std::vector<Case> cases = {
      {"a build folder inside a repository", Platform::Windows, root / "repo/build/bin/vasdel.exe",
       {InstallLocation::SourceCheckout{}}},
      {"an installed version folder", Platform::Windows, root / "Programs/vasdel/app-0.1.5/vasdel.exe",
       {InstallLocation::Installed{(root / "Programs/vasdel/tasks.ps1").string()}}},
      {"anywhere else", Platform::Windows, root / "elsewhere/vasdel.exe",
       {InstallLocation::Installed{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a version folder with no folder above it", Platform::Windows, fs::path("app-0.1.5/vasdel.exe"),
       {InstallLocation::Installed{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a version folder named with a capital", Platform::Windows, root / "Programs/vasdel/App-0.1.5/vasdel.exe",
       {InstallLocation::Installed{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a path that could not be read", Platform::Windows, fs::path(),
       {InstallLocation::Installed{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a source checkout on another system", Platform::Other, root / "repo/vasdel", {InstallLocation::SourceCheckout{}}},
      {"a macOS bundle", Platform::MacOs, root / "Apps/Vasdel.app/Contents/MacOS/vasdel",
       {InstallLocation::BundleScript{(root / "Apps/Vasdel.app/Contents/Resources/vasdel/install.sh").string()}}},
      {"a macOS program outside a bundle", Platform::MacOs, root / "elsewhere/vasdel",
       {InstallLocation::BundleScript{"/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"}}},
      {"nothing installed on another system", Platform::Other, root / "elsewhere/vasdel", {InstallLocation::None{}}},
  };
  // Compares with == inside EXPECT_TRUE, so a failure names the case but does not print the two
  // locations.
  for (const auto& c : cases)
    EXPECT_TRUE(views::hosts::install_location::detect(c.platform, c.program) == c.expected) << c.what;
}

TEST(InstallLocation, TheRunningProgramIsPlacedOnceAndHandedOutAsCopies) {
  namespace fs = std::filesystem;
  using views::hosts::InstallLocation;
  using views::hosts::install_location::current;
  // The path may be missing; an empty one then stands in for it, the same input as the unreadable
  // path in the table above.
  const auto program = views::hosts::running_program_path();
  // Works the answer out afresh from the same platform and path, so the test holds wherever the
  // test program itself is run from.
  const InstallLocation expected = views::hosts::install_location::detect(
      views::hosts::install_location::running_platform(), program.value_or(fs::path()));
  EXPECT_TRUE(current() == expected);
  // Changing this copy must not reach the stored value, which is why current() is asked again
  // afterwards.
  InstallLocation copy = current();
  copy.kind = InstallLocation::None{};
  EXPECT_TRUE(current() == expected) << "a changed copy leaves the process's value as it was";
}

}  // namespace

}  // namespace install_location_test
