/*
 * Checks that the local preference files survive killed writers, bad content and failed writes.
 * The tests use real files in a temporary folder: a child process is killed while saving, each
 * loader reads the same set of broken files, and each saver is pointed at a path that cannot
 * exist. After each failure they look at what is left in the folder as well as at the returned
 * values, since a stray temporary file or a changed neighbour counts as a failure too.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "core/file_calls.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "state/code_view_prefs.hpp"
#include "state/details_prefs.hpp"
#include "state/home_prefs.hpp"
#include "state/layout.hpp"
#include "state/listing_filters.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "state/session.hpp"
#include "state/theme/theme_file.hpp"
#include "views/pages/graph/graph_page.hpp"
#include "state_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using state_test::TempDir;

// Each record is filled with its own letter, so a file mixing parts of two writes would equal
// neither.
state::HomePrefs record_of(char fill) {
  state::HomePrefs p;
  // Large enough that a write takes a while, so kills land inside it.
  p.draft.assign(64 * 1024, fill);
  p.attachments = {fs::path(std::string("/tmp/") + fill)};
  return p;
}

// A child rewrites the file with two records in turn until it is killed at a random moment;
// afterwards the file must read as one of the two, whole.
TEST(Durability, KilledWriterLeavesOldOrNewRecord) {
  TempDir dir;
  const auto path = dir / "a.home.json";
  const state::HomePrefs a = record_of('a');
  const state::HomePrefs b = record_of('b');
  // The file has to exist before the first kill. Otherwise a child killed early would leave none,
  // and the loaded record would be neither of the two.
  ASSERT_TRUE(a.save_to(path));
  // The fixed seed repeats the same delays on every run, though where a kill lands still depends
  // on scheduling.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> delay_us(0, 8000);
  for (int round = 0; round < 200; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot return into the test runner it was forked
      // from. It starts with b, which differs from the record saved before the first round.
      for (bool flip = true;; flip = !flip) (void)(flip ? b : a).save_to(path);
    }
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have ended by the signal and not by itself. As waitpid has returned, no
    // writer is left running when the file is read.
    ASSERT_TRUE(WIFSIGNALED(status));
    const state::HomePrefs read = state::HomePrefs::load(path);
    ASSERT_TRUE(read == a || read == b) << "round " << round;
  }
  // The killed writers' temporary files go with the next write: nothing but the file is left.
  ASSERT_TRUE(a.save_to(path));
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(dir.path)) entries.push_back(e.path());
  EXPECT_EQ(entries, std::vector<fs::path>{path});
}

// Every loader meets truncated, binary, wrong-typed and huge files: each gives its default, and
// neither the bad file nor the user's other files change.
TEST(Durability, BadFilesReadAsDefaults) {
  TempDir dir;
  const auto other = dir / "a.keys.json";
  state_test::put(other, "{\"overrides\": {}}");

  // 50 MiB of blanks between two braces: valid JSON for an empty object, so the size is the only
  // unusual thing about it.
  std::string huge(50u << 20, ' ');
  huge.front() = '{';
  huge.back() = '}';
  std::string binary;
  // 131 is odd, so the product modulo 256 runs through all byte values, including NUL, and repeats
  // after 256 steps.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131) & 0xff));
  // The wrong-typed object puts bad values under the keys of several loaders at once, so one file
  // serves them all. The deep one nests 200,000 arrays, which would exhaust the stack of a parser
  // that recurses without a limit.
  const std::vector<std::pair<std::string, std::string>> bad_files = {
      {"truncated", "{\"draft\": \"abc"},
      {"binary", binary},
      {"wrong-typed", "{\"draft\": 5, \"workspace\": 7, \"sidebar_width\": \"x\", \"font_points\": "
                      "[], \"mode\": {\"a\": 1}, \"accent\": 3, \"hidden_tabs\": {}, \"on\": 1, "
                      "\"finished\": [], \"processes\": 1, \"layout\": 2, \"expert\": \"\"}"},
      {"deep", std::string(200000, '[')},
      {"huge", huge},
  };
  for (const auto& [what, text] : bad_files) {
    const auto f = dir / "a.bad.json";
    {
      // The stream closes at the end of this block, so its content is flushed before the first
      // loader opens the file.
      std::ofstream out(f, std::ios::binary);
      out << text;
    }
    EXPECT_EQ(state::HomePrefs::load(f), state::HomePrefs{}) << what;
    EXPECT_EQ(state::Session::load(f), state::Session{}) << what;
    EXPECT_EQ(records::SoundPrefs::load(f), state::alerts::SoundPrefs{}) << what;
    // A bad notifications file reads as no file at all (which leaves the owner gates quiet).
    EXPECT_EQ(state::alerts::NotifyPrefs::load(f), state::alerts::NotifyPrefs::load(dir / "a.none.json")) << what;
    EXPECT_EQ(::theme::read_theme_file(f), state::theme::ThemeSetting{}) << what;
    EXPECT_EQ(views::pages::listing::load_list_filters(f), state::ListingFilters{}) << what;
    EXPECT_EQ(state::details_prefs::load_details_prefs(f), state::details_prefs::DetailsPrefs{}) << what;
    EXPECT_EQ(state::TerminalPrefs::load_font_points(f), 11.0f) << what;
    EXPECT_EQ(state::CodeViewPrefs::load(f), state::CodeViewPrefs{}) << what;
    EXPECT_TRUE(state::SidebarPrefs::load_hidden_sidebar_tabs(f).empty()) << what;
    EXPECT_EQ(state::canvas::CanvasPrefs::load(f), state::canvas::CanvasPrefs{}) << what;
    EXPECT_EQ(state::page_prefs::load_overview_prefs(f), state::page_prefs::OverviewPrefs{}) << what;
    // This loader also takes a second path, so the neighbour file is compared after each round
    // too.
    EXPECT_EQ(records::ClientLayout::load_or_migrate(f, other), state::layout::ClientLayout{}) << what;
    EXPECT_EQ(fs::file_size(f), text.size()) << what;  // left as it was
    EXPECT_EQ(state_test::get(other), "{\"overrides\": {}}") << what;
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
  // The bad file and its neighbour: no loader left a backup, a repaired copy or a temporary file.
  EXPECT_EQ(entries, 2u);
}

TEST(Durability, SaveCreatesFolderAndSurvivesLockedTarget) {
  TempDir dir;
  // The subfolder does not exist yet, so the first save has to create it.
  const auto path = dir.path / "vasdel" / "a.terminal.json";
  ASSERT_TRUE(state::TerminalPrefs::save(12.0f, path));
  EXPECT_EQ(state::TerminalPrefs::load_font_points(path), 12.0f);
  // A disk that refuses the write fails the save; the old file stays whole.
  struct FullDisk : core::FileCalls {
    // Only the write call is replaced. Returning -1 with errno set is how the system call reports
    // a failure, here a full disk.
    ssize_t write(int, const void*, std::size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  core::Result<void> failed;
  {
    // The replacement lasts for this block only, so the check of the old file afterwards goes
    // through the usual calls.
    core::ScopedFileCalls scoped(full);
    failed = state::TerminalPrefs::save(20.0f, path);
  }
  ASSERT_FALSE(failed);
  // The error names the temporary file because that is where the write failed. The target was not
  // touched, which is why 12 can still be read below.
  EXPECT_NE(failed.error().message().find("a.terminal.json.tmp"), std::string::npos)
      << failed.error().message();
  EXPECT_EQ(state::TerminalPrefs::load_font_points(path), 12.0f);
}

// Every writer of a local file says when the file cannot be written (here its folder cannot be
// made: a file stands in its place), naming the file, and leaves nothing behind.
TEST(Durability, EverySaveSaysWhenItsFileCannotBeWritten) {
  using Save = std::function<core::Result<void>(const fs::path&)>;
  namespace pp = state::page_prefs;
  // Savers differ in their arguments and in whether they are members, so each is wrapped into one
  // signature that takes just the path.
  const std::vector<std::pair<const char*, Save>> saves = {
      {"session", [](const fs::path& p) { return state::Session{}.save_to(p); }},
      {"layout", [](const fs::path& p) { return records::ClientLayout{}.save(p); }},
      {"sounds", [](const fs::path& p) { return state::alerts::SoundPrefs{}.save_to(p); }},
      {"notifications", [](const fs::path& p) { return state::alerts::NotifyPrefs{}.save_to(p); }},
      {"theme", [](const fs::path& p) { return state::theme::save_theme_file({}, p); }},
      {"home", [](const fs::path& p) { return state::HomePrefs{}.save_to(p); }},
      {"filters",
       [](const fs::path& p) { return views::pages::listing::save_list_filters(p, state::PullFilter{}); }},
      {"details", [](const fs::path& p) { return state::details_prefs::save_details_prefs({}, p); }},
      {"terminal", [](const fs::path& p) { return state::TerminalPrefs::save(12.0f, p); }},
      {"code-view", [](const fs::path& p) { return state::CodeViewPrefs{}.save(p); }},
      {"sidebar", [](const fs::path& p) { return state::SidebarPrefs::save_sidebar_prefs({"agents"}, p); }},
      {"pull-request", [](const fs::path& p) { return pp::save_diff_layout(pp::DiffLayout::Unified, p); }},
      {"overview", [](const fs::path& p) { return pp::save_overview_prefs({}, p); }},
      {"graph", [](const fs::path& p) { return views::pages::graph::save_graph_prefs({"document"}, p); }},
      {"codebase-graph", [](const fs::path& p) { return pp::save_codebase_graph_prefs({}, p); }},
      {"canvas", [](const fs::path& p) { return state::canvas::set_space_canvas_mode("s1", true, p); }},
      {"mode", [](const fs::path& p) { return pp::save_app_mode(pp::AppMode::Studio, p); }},
      {"agent-ask", [](const fs::path& p) { return pp::save_agent_ask(true, p); }},
      {"pins",
       [](const fs::path& p) {
         return views::tab_strip::save_pins(pp::ConversationPins{{{"h", {"c"}}}}, p);
       }},
  };
  TempDir dir;
  state_test::put(dir / "blocker", "x");
  for (const auto& [name, save] : saves) {
    // The parent of the path is a regular file, so no folder can be made there. Unlike removed
    // permissions, this also stops a process running as root.
    const auto path = dir / "blocker" / (std::string("a.") + name + ".json");
    const auto saved = save(path);
    ASSERT_FALSE(saved) << name;
    EXPECT_NE(saved.error().message().find(std::string("a.") + name), std::string::npos)
        << name << ": " << saved.error().message();
  }
  EXPECT_EQ(state_test::get(dir / "blocker"), "x");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
  // Only the blocker remains, with its content unchanged, so no saver replaced it with a folder or
  // left a temporary file beside it.
  EXPECT_EQ(entries, 1u);
}

}  // namespace
