#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folders a test keeps its files in, so that no two tests (nor two runs of one at once) share a
// file and none reads the user's own:
//
//   test_support::TestFolder dir("vasdel-hosts");          // fresh, removed when the test ends
//   core::write_atomic(dir / "hosts.json", "...");
//
//   test_support::AppDataFolder data("vasdel-settings");   // the app's data files go there too
//   theme::write_setting(...);                             // lands in data.path / <app id> / ...
namespace test_support {

// A fresh, empty folder under the temporary folder named after `stem`, the process, the test that
// runs and how many were made before; it is left behind when the test ends (see TestFolder for one
// that goes).
std::filesystem::path test_folder(const std::string& stem);

// A fresh, empty folder of the running test's own (test_folder), removed when this goes.
struct TestFolder {
  explicit TestFolder(const std::string& stem);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::filesystem::path operator/(std::string_view name) const { return path / name; }

  std::filesystem::path path;
};

// A TestFolder that the app's data files (XDG_DATA_HOME) go to while this lives, under `app_id`
// (KT_APP_ID; none: the app's own name); what the two were before comes back after it, so that
// one made inside another (a screen's, then a test's) hands the app back to the outer one.
struct AppDataFolder : TestFolder {
  explicit AppDataFolder(const std::string& stem, std::optional<std::string> app_id = std::nullopt);
  ~AppDataFolder();

 private:
  std::optional<std::string> was_data_home_, was_app_id_;
};

}  // namespace test_support
