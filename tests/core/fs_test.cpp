#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/file_calls.hpp"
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

// Records the file layer's calls in order ("open <name>", "fsync <name>", ...), naming a
// descriptor by the file it was opened for, and fails the first call of the kind it is told to.
class RecordingCalls : public core::FileCalls {
 public:
  std::vector<std::string> seen;
  std::string fail;  // "write", "fsync", "rename" or empty

  int open(const char* path, int flags, mode_t mode) override {
    const int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) names_[fd] = fs::path(path).filename().string();
    seen.push_back("open " + fs::path(path).filename().string());
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t size) override {
    seen.push_back("write " + names_[fd]);
    if (take("write")) return -1;
    return FileCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    seen.push_back("fsync " + names_[fd]);
    if (take("fsync")) return -1;
    return FileCalls::fsync(fd);
  }
  int close(int fd) override {
    seen.push_back("close " + names_[fd]);
    return FileCalls::close(fd);
  }
  int rename(const char* from, const char* to) override {
    seen.push_back("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string());
    if (take("rename")) return -1;
    return FileCalls::rename(from, to);
  }
  int unlink(const char* path) override {
    seen.push_back("unlink " + fs::path(path).filename().string());
    return FileCalls::unlink(path);
  }

 private:
  bool take(const std::string& call) {
    if (fail != call) return false;
    fail.clear();
    errno = EIO;
    return true;
  }
  std::map<int, std::string> names_;
};

TEST(WriteAtomic, TheTemporaryFileReachesTheDiskBeforeItIsRenamed) {
  TempDir dir;
  const auto file = dir.path / "layout.json";
  RecordingCalls calls;
  {
    core::ScopedFileCalls scoped(calls);
    ASSERT_TRUE(core::write_atomic(file, "{}"));
  }
  const std::vector<std::string> first{"open layout.json.tmp", "write layout.json.tmp", "fsync layout.json.tmp",
                                       "close layout.json.tmp", "rename layout.json.tmp layout.json"};
  ASSERT_GE(calls.seen.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(calls.seen.begin(), calls.seen.begin() + 5), first);
  // Mode bits: only the owner may read the user's state.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteAtomic, AFailedStepKeepsTheOldFileAndLeavesNoTemporary) {
  for (const std::string step : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(step);
    TempDir dir;
    const auto file = dir.path / "keys.json";
    ASSERT_TRUE(core::write_atomic(file, "old"));
    RecordingCalls calls;
    calls.fail = step;
    core::Result<void> r;
    {
      core::ScopedFileCalls scoped(calls);
      r = core::write_atomic(file, "new");
    }
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find(std::strerror(EIO)), std::string::npos) << r.error().message();
    EXPECT_EQ(core::read_file(file).value(), "old");
    EXPECT_FALSE(fs::exists(dir.path / "keys.json.tmp"));
  }
}

TEST(WriteAtomic, WhatLiesAtTheTemporaryNameIsReplacedNeverFollowed) {
  TempDir dir;
  const auto file = dir.path / "layout.json";
  const auto victim = dir.path / "victim.txt";
  ASSERT_TRUE(core::write_atomic(victim, "keep me"));
  // A link planted at the temporary name, one to a file that does not exist yet, and a file left
  // behind by a write that never finished.
  fs::create_symlink(victim, dir.path / "layout.json.tmp");
  ASSERT_TRUE(core::write_atomic(file, "one"));
  fs::create_symlink(dir.path / "made.txt", dir.path / "layout.json.tmp");
  ASSERT_TRUE(core::write_atomic(file, "two"));
  { std::ofstream(dir.path / "layout.json.tmp") << "half a"; }
  ASSERT_TRUE(core::write_atomic(file, "three"));

  EXPECT_EQ(core::read_file(victim).value(), "keep me");
  EXPECT_FALSE(fs::exists(dir.path / "made.txt"));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(core::read_file(file).value(), "three");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "layout.json.tmp")));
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
