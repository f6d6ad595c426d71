// Pasted lines read as file references: every line an existing file, or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/paths.hpp"
#include "views/pages/home/draft_attachments/pasted_files.hpp"

namespace pasted_files_test {

namespace {

TEST(PastedFiles, EveryLineAnExistingFileOrNothing) {
  namespace da = ::draft_attachments;
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "pasted files";
  std::filesystem::create_directories(dir);
  const auto a = (dir / "a b.txt").string();
  const auto b = (dir / "b.png").string();
  for (const auto& f : {a, b}) std::ofstream(f) << "x";
  const auto link = (dir / "to a.txt").string();
  const auto folder_link = (dir / "to here").string();
  const auto dangling = (dir / "to nothing").string();
  for (const auto& l : {link, folder_link, dangling}) std::filesystem::remove(l);
  std::filesystem::create_symlink(a, link);
  std::filesystem::create_directory_symlink(dir, folder_link);
  std::filesystem::create_symlink(dir / "gone.txt", dangling);
  const std::string dir_url = "file://" + std::string(VASDEL_BINARY_DIR) + "/pasted%20files";

  using Files = std::vector<da::PastedFile>;
  struct Case {
    std::vector<std::string> lines;
    std::optional<Files> files;
  };
  const Case cases[] = {
      {{a, b}, Files{{a, false}, {b, false}}},
      {{dir_url + "/a%20b.txt"}, Files{{a, true}}},
      {{"file://localhost" + std::string(VASDEL_BINARY_DIR) + "/pasted%20files/b.png"}, Files{{b, true}}},
      {{}, Files{}},
      {{"file://localhost"}, std::nullopt},
      {{dir.string()}, std::nullopt},                 // a folder
      {{a, "notes.txt"}, std::nullopt},               // relative
      {{a, b, (dir / "missing").string()}, std::nullopt},
      {{b + " "}, std::nullopt},                      // taken as written
      {{a, link}, Files{{a, false}, {link, false}}},  // a link to a file is that file
      {{dir_url + "/to%20a.txt"}, Files{{link, true}}},
      {{a, folder_link}, std::nullopt},               // a link to a folder
      {{dangling}, std::nullopt},                     // a link to nothing
  };
  for (const auto& c : cases) EXPECT_EQ(da::collect_pasted_files(c.lines), c.files) << ::testing::PrintToString(c.lines);

  EXPECT_EQ(paths::percent_decode("a%20b%2"), "a b%2");
  EXPECT_EQ(paths::percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(paths::percent_decode("%C3%A9%FF"), "\xC3\xA9\xEF\xBF\xBD");
}

// Dropped, pasted or picked paths: the path's own entry decides, so a link (to a file or a folder)
// is left out like a folder, and a file already attached is not attached twice.
TEST(PastedFiles, AddedPathsLeaveOutFoldersLinksAndRepeats) {
  namespace da = ::draft_attachments;
  namespace fs = std::filesystem;
  const auto dir = fs::path(VASDEL_BINARY_DIR) / "added paths";
  fs::create_directories(dir);
  const auto a = dir / "a.txt", b = dir / "b.txt";
  for (const auto& f : {a, b}) std::ofstream(f) << "x";
  const auto link = dir / "to a.txt", folder_link = dir / "to here";
  for (const auto& l : {link, folder_link}) fs::remove(l);
  fs::create_symlink(a, link);
  fs::create_directory_symlink(dir, folder_link);

  using Paths = std::vector<fs::path>;
  struct Case {
    Paths held, incoming, after;
  };
  const Case cases[] = {
      {{}, {dir, a}, {a}},                // a folder and a file: the file only
      {{}, {a, a}, {a}},                  // the same file twice: once
      {{a}, {b, a}, {a, b}},              // kept in order, the held one not repeated
      {{}, {link, b}, {b}},               // a link to a file
      {{}, {folder_link}, {}},            // a link to a folder
      {{}, {dir / "missing.txt", b}, {b}},
  };
  for (const auto& c : cases) {
    Paths attachments = c.held;
    da::add_paths(attachments, c.incoming);
    EXPECT_EQ(attachments, c.after) << ::testing::PrintToString(c.incoming);
  }
#ifndef _WIN32
  // A named pipe is neither a folder nor a link, but reading it for the upload would never end.
  const auto pipe = dir / "a pipe";
  fs::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Paths attachments;
  da::add_paths(attachments, {pipe, b});
  EXPECT_EQ(attachments, Paths{b});
#endif
}

}  // namespace

}  // namespace pasted_files_test
