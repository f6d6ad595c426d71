#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/fs.hpp"

namespace state_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() /
           ("vasdel-state-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
            info->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path operator/(std::string_view name) const { return path / name; }
};

inline void put(const fs::path& p, std::string_view text) {
  ASSERT_TRUE(core::write_atomic(p, text));
}

inline std::string get(const fs::path& p) {
  auto text = core::read_file(p);
  return text ? *text : std::string("<missing>");
}

}  // namespace state_test
