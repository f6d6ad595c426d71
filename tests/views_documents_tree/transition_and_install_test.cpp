// The eased value of a transition at an instant, and where this client was installed, as tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "views/common/transition.hpp"
#include "views/model/hosts/install_location.hpp"

namespace {

using namespace std::chrono_literals;
using views::Transition;

// Every instant is an offset from one captured t0 and is passed to value_at, so the test never
// sleeps and its results do not depend on how fast it runs.
TEST(Transition, ValueAtAnInstant) {
  const core::Instant t0 = core::now();
  // The four curve numbers come first, then the two end values, then the duration. The linear row,
  // for example, goes from 10 to 20 over 1 s and reads 15 at 500 ms.
  auto make = [&](float x1, float y1, float x2, float y2, float from, float to, core::MonoClock::duration d) {
    Transition t;
    t.start = t0;
    t.duration = d;
    t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
    t.from = from, t.to = to;
    return t;
  };
  // Running from 0 to 1 makes the expected value the eased fraction itself; the downwards row
  // swaps the ends and so expects 1 - 0.8024 = 0.1976.
  const auto ease = make(0.25f, 0.1f, 0.25f, 1.0f, 0, 1, 1s);
  struct Case {
    const char* what;
    Transition t;
    core::Instant at;
    float expected;
    // Zero demands the exact end value, as in the rows at or outside the ends of the run; rows
    // inside it allow for rounding and the numeric solving of the curve.
    float tolerance;
  };
  const std::vector<Case> cases = {
      {"zero duration: the target at once", make(0.25f, 0.1f, 0.25f, 1, 3, 9, 0s), t0, 9, 0},
      {"before the start: where it starts", make(0.25f, 0.1f, 0.25f, 1, 3, 9, 1s), t0 - 5ms, 3, 0},
      {"at the end", ease, t0 + 1s, 1, 0},
      {"after the end", ease, t0 + 3s, 1, 0},
      {"linear, halfway", make(0, 0, 1, 1, 10, 20, 1s), t0 + 500ms, 15, 0.001f},
      {"ease, halfway (CSS: 0.8024)", ease, t0 + 500ms, 0.8024f, 0.001f},
      {"ease, a tenth in", ease, t0 + 100ms, 0.0948f, 0.001f},
      {"downwards along the same curve", make(0.25f, 0.1f, 0.25f, 1, 1, 0, 1s), t0 + 500ms, 1 - 0.8024f, 0.001f},
      // x = u³: the slope vanishes where Newton starts, and bisection finds u = 0.0464 instead.
      {"flat start, bisected", make(0, 0.5f, 0.0f, 0.5f, 0, 1, 1s), t0 + 100us, 0.0665f, 0.002f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.t.value_at(c.at), c.expected, c.tolerance) << c.what;
}

// The platform is an argument, so the Windows and macOS rows run on any system. Only folders are
// created: no row relies on its program or script file existing.
TEST(InstallLocation, FromTheProgramsPath) {
  namespace fs = std::filesystem;
  using views::hosts::InstallLocation;
  using views::hosts::Platform;
  // Outside the build folder, which lies inside this repository's checkout.
  const fs::path root = fs::temp_directory_path() / ("vasdel-install-location-" + std::to_string(::getpid()));
  // The process id keeps concurrent runs apart; this clears what an earlier run with the same id
  // may have left, and an absent folder is no error.
  fs::remove_all(root);
  // An empty .git folder is all that marks repo as a checkout; the rows look for it from directly
  // inside repo and from build/bin below.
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
  // The Windows script is expected beside the version folder, not in it:
  // Programs/vasdel/app-0.1.5/vasdel.exe gives Programs/vasdel/tasks.ps1. The fallback rows expect
  // %LOCALAPPDATA% unexpanded.
  const std::vector<Case> cases = {
      {"a build folder inside a repository", Platform::Windows, root / "repo/build/bin/vasdel.exe",
       {InstallLocation::SourceCheckout{}}},
      {"an installed version folder", Platform::Windows, root / "Programs/vasdel/app-0.1.5/vasdel.exe",
       {InstallLocation::InstalledScript{(root / "Programs/vasdel/tasks.ps1").string()}}},
      {"anywhere else", Platform::Windows, root / "elsewhere/vasdel.exe",
       {InstallLocation::InstalledScript{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a version folder with no folder above it", Platform::Windows, fs::path("app-0.1.5/vasdel.exe"),
       {InstallLocation::InstalledScript{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a version folder named with a capital", Platform::Windows, root / "Programs/vasdel/App-0.1.5/vasdel.exe",
       {InstallLocation::InstalledScript{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a path that could not be read", Platform::Windows, fs::path(),
       {InstallLocation::InstalledScript{"%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}}},
      {"a source checkout on another system", Platform::Other, root / "repo/vasdel", {InstallLocation::SourceCheckout{}}},
      {"a macOS bundle", Platform::MacOs, root / "Apps/Vasdel.app/Contents/MacOS/vasdel",
       {InstallLocation::BundleScript{(root / "Apps/Vasdel.app/Contents/Resources/vasdel/install.sh").string()}}},
      {"a macOS program outside a bundle", Platform::MacOs, root / "elsewhere/vasdel",
       {InstallLocation::BundleScript{"/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"}}},
      {"nothing installed on another system", Platform::Other, root / "elsewhere/vasdel", {InstallLocation::None{}}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(views::hosts::detect_install_location(c.platform, c.program) == c.expected) << c.what;
  // Worked out once: every call gives the same copy.
  EXPECT_TRUE(views::hosts::install_location() == views::hosts::install_location());
  // Reached even when a row fails, because EXPECT checks do not end the test; an ASSERT above
  // would leave the folders behind.
  fs::remove_all(root);
}

}  // namespace
