#include "support/test_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace test_support {

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value) ::setenv(name, value->c_str(), 1);
  else ::unsetenv(name);
}

}  // namespace

std::filesystem::path test_folder(const std::string& stem) {
  // The count keeps two folders of one test apart (one made inside another, or two side by side).
  static std::atomic<unsigned> made{0};
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = stem + "-" + std::to_string(::getpid());
  if (test) name += std::string("-") + test->test_suite_name() + "-" + test->name();
  name += "-" + std::to_string(made++);
  // A parameterised test's name holds a slash: the folder stays one level down.
  for (char& c : name)
    if (c == '/') c = '_';
  auto dir = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  return dir;
}

TestFolder::TestFolder(const std::string& stem) : path(test_folder(stem)) {}

TestFolder::~TestFolder() {
  // A file a writer is still replacing can vanish under the removal: no failure of the test.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

AppDataFolder::AppDataFolder(const std::string& stem, std::optional<std::string> app_id)
    : TestFolder(stem), was_data_home_(env("XDG_DATA_HOME")), was_app_id_(env("KT_APP_ID")) {
  ::setenv("XDG_DATA_HOME", path.c_str(), 1);
  if (app_id) ::setenv("KT_APP_ID", app_id->c_str(), 1);
  else ::unsetenv("KT_APP_ID");
}

AppDataFolder::~AppDataFolder() {
  restore("KT_APP_ID", was_app_id_);
  restore("XDG_DATA_HOME", was_data_home_);
}

}  // namespace test_support
