#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/fs.hpp"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("vasdel-fs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(WriteAtomic, ReplacesWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  const auto file = dir.path / "layout.json";
  ASSERT_TRUE(core::write_atomic(file, "{\"a\":1}"));
  ASSERT_TRUE(core::write_atomic(file, "{}"));
  EXPECT_EQ(core::read_file(file).value(), "{}");
  EXPECT_FALSE(fs::exists(dir.path / "layout.json.tmp"));

  ASSERT_TRUE(core::write_atomic(file, "named", "custom.tmp"));
  EXPECT_EQ(core::read_file(file).value(), "named");
  EXPECT_FALSE(fs::exists(dir.path / "custom.tmp"));
}

TEST(WriteAtomic, FailureKeepsOldFile) {
  TempDir dir;
  const auto file = dir.path / "keys.json";
  ASSERT_TRUE(core::write_atomic(file, "old"));
  // A directory where the temporary file must go makes the first step fail.
  fs::create_directories(dir.path / "keys.json.tmp");
  auto r = core::write_atomic(file, "new");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("keys.json.tmp"), std::string::npos);
  EXPECT_EQ(core::read_file(file).value(), "old");
  EXPECT_TRUE(fs::is_directory(dir.path / "keys.json.tmp"));
}

TEST(WriteAtomic, FailsWhenTargetIsADirectory) {
  TempDir dir;
  fs::create_directories(dir.path / "taken.json");
  auto r = core::write_atomic(dir.path / "taken.json", "x");
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_directory(dir.path / "taken.json"));
  EXPECT_FALSE(fs::exists(dir.path / "taken.json.tmp"));
}

TEST(ReadFile, ErrorsNameThePathAndRespectTheLimit) {
  TempDir dir;
  auto missing = core::read_file(dir.path / "nope.json");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("nope.json"), std::string::npos);
  ASSERT_TRUE(core::write_atomic(dir.path / "big", std::string(100, 'x')));
  EXPECT_FALSE(core::read_file(dir.path / "big", 99));
  EXPECT_EQ(core::read_file(dir.path / "big", 100).value().size(), 100u);
}

}  // namespace
