#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/file_calls.hpp"
#include "core/fs.hpp"
#include "support/test_folder.hpp"

namespace fs = std::filesystem;

namespace {

// The names in `dir` other than the ones given.
std::vector<std::string> others_in(const fs::path& dir, std::initializer_list<std::string> known) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
  }
  return out;
}

TEST(WriteAtomic, ReplacesWholeFileAndLeavesNoTemporary) {
  test_support::TestFolder dir{"vasdel-fs"};
  const auto file = dir.path / "layout.json";
  ASSERT_TRUE(core::write_atomic(file, "{\"a\":1}"));
  ASSERT_TRUE(core::write_atomic(file, "{}"));
  EXPECT_EQ(core::read_file(file).value(), "{}");

  ASSERT_TRUE(core::write_atomic(file, "named", "custom.tmp"));
  EXPECT_EQ(core::read_file(file).value(), "named");
  EXPECT_EQ(others_in(dir.path, {"layout.json"}), std::vector<std::string>{});
}

TEST(WriteAtomic, FailsWhenTargetIsADirectory) {
  test_support::TestFolder dir{"vasdel-fs"};
  fs::create_directories(dir.path / "taken.json");
  auto r = core::write_atomic(dir.path / "taken.json", "x");
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_directory(dir.path / "taken.json"));
  EXPECT_EQ(others_in(dir.path, {"taken.json"}), std::vector<std::string>{});
}

// Records the file layer's calls in order ("open <name>", "fsync <name>", ...), naming a
// descriptor by the file it was opened for, and fails the first call of the kind it is told to.
// A temporary file's name, whatever its random part, reads "<tmp>"; the opens of files are kept
// with their flags and modes.
class RecordingCalls : public core::FileCalls {
 public:
  std::vector<std::string> seen;
  std::string fail;  // "open", "write", "fsync", "rename" or empty
  std::vector<std::string> temp_names;
  struct Open {
    int flags;
    mode_t mode;
  };
  std::vector<Open> temp_opens;

  int open(const char* path, int flags, mode_t mode) override {
    std::string name = fs::path(path).filename().string();
    if (name.find(".tmp.") != std::string::npos) {
      temp_names.push_back(name);
      temp_opens.push_back({flags, mode});
      name = "<tmp>";
      if (take("open")) return -1;
    }
    const int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) names_[fd] = name;
    seen.push_back("open " + name);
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
    const std::string name = fs::path(from).filename().string();
    seen.push_back("rename " + (name.find(".tmp.") != std::string::npos ? "<tmp>" : name) + " " +
                   fs::path(to).filename().string());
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

// The temporary file is one of its own beside the file, made new (never an existing file or a
// link), owner-only whatever the umask, and on disk before it takes the file's name.
TEST(WriteAtomic, TheTemporaryFileIsItsOwnAndReachesTheDiskBeforeItIsRenamed) {
  test_support::TestFolder dir{"vasdel-fs"};
  const auto file = dir.path / "layout.json";
  RecordingCalls calls;
  const mode_t umask_before = ::umask(0);
  {
    core::ScopedFileCalls scoped(calls);
    ASSERT_TRUE(core::write_atomic(file, "{}"));
    ASSERT_TRUE(core::write_atomic(file, "{}"));
    ASSERT_TRUE(core::write_atomic(file, "{}", "layout.tmp"));
  }
  ::umask(umask_before);
  const std::vector<std::string> first{"open <tmp>", "write <tmp>", "fsync <tmp>", "close <tmp>",
                                       "rename <tmp> layout.json"};
  ASSERT_GE(calls.seen.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(calls.seen.begin(), calls.seen.begin() + 5), first);

  ASSERT_EQ(calls.temp_names.size(), 3u);
  const std::regex named(fmt::format(R"(layout\.json\.tmp\.{}\.[0-9a-f]{{16}})", ::getpid()));
  EXPECT_TRUE(std::regex_match(calls.temp_names[0], named)) << calls.temp_names[0];
  EXPECT_NE(calls.temp_names[0], calls.temp_names[1]);
  const std::regex given(fmt::format(R"(layout\.tmp\.{}\.[0-9a-f]{{16}})", ::getpid()));
  EXPECT_TRUE(std::regex_match(calls.temp_names[2], given)) << calls.temp_names[2];
  for (const auto& open : calls.temp_opens) {
    EXPECT_EQ(open.flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
    EXPECT_EQ(open.mode, 0600u);
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteAtomic, AFailedStepKeepsTheOldFileAndLeavesNoTemporary) {
  for (const std::string step : {"open", "write", "fsync", "rename"}) {
    SCOPED_TRACE(step);
    test_support::TestFolder dir{"vasdel-fs"};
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
    EXPECT_NE(r.error().message().find("keys.json"), std::string::npos) << r.error().message();
    EXPECT_EQ(core::read_file(file).value(), "old");
    EXPECT_EQ(others_in(dir.path, {"keys.json"}), std::vector<std::string>{});
  }
}

// What dead writers left beside the file goes with the next write, each name unlinked so a
// planted link goes and what it points at stays: the bare name earlier versions used (a link to
// another file, a link to a file that does not exist yet, a half-written file) and names of
// writers that no longer run, this process's own included. A live writer's file, another file's
// temporary and a folder stay.
TEST(WriteAtomic, StaleTemporaryFilesAndPlantedLinksGoAndNothingIsFollowed) {
  test_support::TestFolder dir{"vasdel-fs"};
  const auto file = dir.path / "layout.json";
  const auto victim = dir.path / "victim.txt";
  ASSERT_TRUE(core::write_atomic(victim, "keep me"));

  // A process id that no longer runs: a child that has ended.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const auto temp_of = [&](pid_t pid, std::string_view hex) {
    return dir.path / fmt::format("layout.json.tmp.{}.{}", pid, hex);
  };
  struct Case {
    const char* what;
    fs::path at;
    enum { link_to_victim, link_to_nothing, half_file, folder } kind;
    bool stays;
  };
  const std::vector<Case> cases = {
      {"bare name, link to a file", dir.path / "layout.json.tmp", Case::link_to_victim, false},
      {"dead writer, link to a file", temp_of(child, "0123456789abcdef"), Case::link_to_victim, false},
      {"dead writer, link to nothing", temp_of(child, "00000000000000aa"), Case::link_to_nothing, false},
      {"dead writer, half a file", temp_of(child, "fedcba9876543210"), Case::half_file, false},
      {"this process, not writing", temp_of(::getpid(), "1111111111111111"), Case::half_file, false},
      {"a live writer", temp_of(1, "2222222222222222"), Case::half_file, true},
      {"another file's", dir.path / fmt::format("keys.json.tmp.{}.3333333333333333", child), Case::half_file, true},
      {"not a temporary name", dir.path / fmt::format("layout.json.tmp.{}.xyz", child), Case::half_file, true},
      {"a folder", temp_of(child, "4444444444444444"), Case::folder, true},
  };
  for (const auto& c : cases) {
    switch (c.kind) {
      case Case::link_to_victim: fs::create_symlink(victim, c.at); break;
      case Case::link_to_nothing: fs::create_symlink(dir.path / "made.txt", c.at); break;
      case Case::half_file: std::ofstream(c.at) << "half a"; break;
      case Case::folder: fs::create_directories(c.at); break;
    }
  }
  ASSERT_TRUE(core::write_atomic(file, "one"));
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(c.at)), c.stays) << c.what;
  EXPECT_EQ(core::read_file(victim).value(), "keep me");
  EXPECT_FALSE(fs::exists(dir.path / "made.txt"));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(core::read_file(file).value(), "one");
}

// Writers of one file on several threads never clear each other's temporary file: every write
// succeeds and the file holds one of them whole.
TEST(WriteAtomic, ConcurrentWritersOfOneFileEachSucceed) {
  test_support::TestFolder dir{"vasdel-fs"};
  const auto file = dir.path / "palette.json";
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string text(4096, static_cast<char>('a' + t));
      for (int i = 0; i < 50; ++i)
        if (!core::write_atomic(file, text)) ++failed;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  const std::string read = core::read_file(file).value();
  ASSERT_EQ(read.size(), 4096u);
  EXPECT_EQ(read, std::string(4096, read.front()));
  EXPECT_EQ(others_in(dir.path, {"palette.json"}), std::vector<std::string>{});
}

TEST(CreatePrivateDirectories, MakesOnlyTheMissingFoldersEachTheOwnersAlone) {
  test_support::TestFolder dir{"vasdel-fs"};
  fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const mode_t was = ::umask(0);
  EXPECT_TRUE(core::create_private_directories(dir.path / "a" / "b" / "c"));
  // Again, and with a trailing separator: nothing to make.
  EXPECT_TRUE(core::create_private_directories((dir.path / "a" / "b" / "c").string() + "/"));
  ::umask(was);
  for (const auto& folder : {dir.path / "a", dir.path / "a" / "b", dir.path / "a" / "b" / "c"})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  EXPECT_EQ(fs::status(dir.path).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
      << "a folder already there keeps its mode";
  // A file in the way is named.
  std::ofstream(dir.path / "a" / "file") << "x";
  const auto blocked = core::create_private_directories(dir.path / "a" / "file" / "d");
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().message().find((dir.path / "a" / "file").string()), std::string::npos) << blocked.error().message();
}

// A data folder left open to others is the owner's alone after the start, with everything of its
// owner's inside; links are neither followed nor changed, pipes are not opened to wait on.
TEST(TightenPrivateTree, TakesGroupAndOtherAccessAwayFromTheFolderAndWhatItHolds) {
  test_support::TestFolder dir{"vasdel-fs"};
  const fs::path data = dir.path / "vasdel";
  const fs::path outside = dir.path / "outside.json";
  fs::create_directories(data / "pasted" / "deep");
  std::ofstream(outside) << "{}";
  struct Entry {
    fs::path path;
    mode_t before;
    mode_t after;
  };
  const Entry entries[] = {
      {data / "vasdel-desktop.json", 0644, 0600},
      {data / "vasdel-desktop-hosts.json", 0600, 0600},
      {data / "hook.sh", 0755, 0700},
      {data / "pasted" / "deep" / "image.png", 0666, 0600},
      {data / "pasted" / "deep", 0777, 0700},
      {data / "pasted", 0755, 0700},
      {data, 0755, 0700},
      {outside, 0644, 0644},
  };
  for (const auto& e : entries) {
    if (!fs::is_directory(e.path)) std::ofstream(e.path) << "x";
  }
  fs::create_symlink(outside, data / "link.json");
  ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0666), 0);
  ::chmod((data / "pipe").c_str(), 0666);
  for (const auto& e : entries) ASSERT_EQ(::chmod(e.path.c_str(), e.before), 0) << e.path;

  const auto tightened = core::tighten_private_tree(data);
  EXPECT_TRUE(tightened) << tightened.error().message();
  const auto mode_of = [](const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  for (const auto& e : entries) EXPECT_EQ(mode_of(e.path), e.after) << e.path;
  EXPECT_EQ(mode_of(data / "pipe"), 0666u) << "not a file of the client's";
  EXPECT_TRUE(fs::is_symlink(data / "link.json"));
  EXPECT_TRUE(core::tighten_private_tree(dir.path / "missing")) << "no folder yet: nothing to do";
}

TEST(ReadFile, ErrorsNameThePathAndRespectTheLimit) {
  test_support::TestFolder dir{"vasdel-fs"};
  auto missing = core::read_file(dir.path / "nope.json");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("nope.json"), std::string::npos);
  ASSERT_TRUE(core::write_atomic(dir.path / "big", std::string(100, 'x')));
  EXPECT_FALSE(core::read_file(dir.path / "big", 99));
  EXPECT_EQ(core::read_file(dir.path / "big", 100).value().size(), 100u);
}

}  // namespace

namespace {

// A file that takes no more bytes, as a full pipe or a device at its end answers.
struct TakesNothing final : core::FileCalls {
  ssize_t write(int, const void*, std::size_t) override { return 0; }
};

TEST(WriteAll, AWriteThatTakesNothingFailsInsteadOfTryingForever) {
  test_support::TestFolder dir{"vasdel-fs"};
  TakesNothing calls;
  core::ScopedFileCalls scoped(calls);
  const auto written = core::write_atomic(dir.path / "layout.json", "{}");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message().find("failed to write whole buffer"), std::string::npos) << written.error().message();
  EXPECT_TRUE(file_io::write_all(-1, ""));
}

}  // namespace
