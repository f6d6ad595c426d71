// The machine check's rows, the install kinds they name, and the first-run gate.
#include <gtest/gtest.h>

#include "state/paths.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/test_folder.hpp"
#include "views/onboarding/detail/machine_check.hpp"
#include "views/onboarding/first_run.hpp"
#include "views/onboarding/onboarding.hpp"
#include "views/onboarding/detail/pairing_qr.hpp"

namespace {

namespace fs = std::filesystem;
using views::onboarding::local_server_checks;
using views::onboarding::SetupCheckRow;
using views::onboarding::LocalServerInstall;
using views::onboarding::Platform;
using K = LocalServerInstall::Kind;

// Builds the host's answer that most of the table rows start from. The tool is fixed to "claude",
// so an account counts in a row only when its tool is "claude" too. A path left unset by
// seats_found or cli_found stands for a command the server did not find, which turns the matching
// row to not ok.
records::SetupStatus status_with(std::vector<records::SeatAccount> accounts, bool seats_found, bool cli_found) {
  records::SetupStatus s;
  s.server_name = "dana-laptop";
  s.default_tool = "claude";
  if (seats_found) s.seats = "/usr/local/bin/seats";
  if (cli_found) s.agent_cli = "/usr/local/bin/claude";
  s.accounts = std::move(accounts);
  return s;
}

TEST(LocalServerChecks, Table) {
  const records::SeatAccount work{"claude", "claude-work", "dev@acme.example", {}, {}, {}};
  // Without an email the row falls back to the account's name, "claude-home". The later case with
  // an email of "" shows that an empty email is still an email: its detail stays empty and no name
  // takes its place.
  const records::SeatAccount home{"claude", "claude-home", std::nullopt, {}, {}, {}};
  // Belongs to another tool but shares its email with the first account. In the case that holds
  // all three, a count that ignored the tool would say 3 accounts instead of 2.
  const records::SeatAccount other{"codex", "codex-work", "dev@acme.example", {}, {}, {}};
  const LocalServerInstall windows_default{K::windows_source_script, {}};
  struct Case {
    const char* name;
    std::optional<records::SetupStatus> status;
    LocalServerInstall install;
    // Picks the rows that follow the server row: true expects "seats" and "Agent account", false
    // expects the single "Agent CLI" row. With no status it makes no difference, and the server
    // row stands alone.
    bool seats;
    std::vector<SetupCheckRow> rows;
  };
  // The values of a row are its label, its text, a list of details, an optional command to run,
  // and whether the check passed. The install kind matters just where there is no answer, because
  // it picks the command that starts the server; once a status is there, that command is gone. The
  // path with a space must come out in quotes, or the shell would cut it at "Program".
  const std::vector<Case> cases = {
      {"no answer, default kind", std::nullopt, windows_default, true,
       {{"vasdel server", "Not answering on this computer. Start it, then check again.", {},
         "powershell -ExecutionPolicy Bypass -File deploy\\windows\\install.ps1", false}}},
      {"no answer, installed script with spaces", std::nullopt, {K::windows_script_at, "C:\\Program Files\\vasdel\\tasks.ps1"},
       false,
       {{"vasdel server", "Not answering on this computer. Start it, then check again.", {},
         "powershell -ExecutionPolicy Bypass -File \"C:\\Program Files\\vasdel\\tasks.ps1\" -Install", false}}},
      {"no answer, systemd units", std::nullopt, {K::systemd_sockets, {}}, true,
       {{"vasdel server", "Not answering on this computer. Start it, then check again.", {},
         "systemctl --user enable --now vasdel-pty-host.socket vasdel.socket", false}}},
      {"no answer, bundle command", std::nullopt, {K::start_command, "/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"},
       true,
       {{"vasdel server", "Not answering on this computer. Start it, then check again.", {},
         "/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh", false}}},
      {"seats, two accounts of the tool and one of another", status_with({work, home, other}, true, true), windows_default,
       true,
       {{"vasdel server", "Running on dana-laptop", {}, std::nullopt, true},
        {"seats", "Found at /usr/local/bin/seats", {}, std::nullopt, true},
        {"Agent account", "2 claude accounts signed in", {"dev@acme.example", "claude-home"}, std::nullopt, true}}},
      {"seats, an account whose email the host sent empty", status_with({{"claude", "claude-spare", "", {}, {}, {}}}, true, true),
       windows_default, true,
       {{"vasdel server", "Running on dana-laptop", {}, std::nullopt, true},
        {"seats", "Found at /usr/local/bin/seats", {}, std::nullopt, true},
        {"Agent account", "1 claude account signed in", {""}, std::nullopt, true}}},
      {"seats, exactly one account", status_with({home}, true, true), windows_default, true,
       {{"vasdel server", "Running on dana-laptop", {}, std::nullopt, true},
        {"seats", "Found at /usr/local/bin/seats", {}, std::nullopt, true},
        {"Agent account", "1 claude account signed in", {"claude-home"}, std::nullopt, true}}},
      {"seats missing, no account of the tool", status_with({other}, false, true), windows_default, true,
       {{"vasdel server", "Running on dana-laptop", {}, std::nullopt, true},
        {"seats",
         std::string("Not on the server's PATH. Install it (") + std::string(views::onboarding::kSeatsRepository) +
             "), or run agents directly.",
         {}, std::nullopt, false},
        {"Agent account", "No claude account is signed in yet.", {}, "seats add claude", false}}},
      {"direct, agent command found", status_with({}, false, true), windows_default, false,
       {{"vasdel server", "Running on dana-laptop", {}, std::nullopt, true},
        {"Agent CLI", "claude found at /usr/local/bin/claude", {}, std::nullopt, true}}},
      {"direct, agent command missing", status_with({}, true, false), windows_default, false,
       {{"vasdel server", "Running on dana-laptop", {}, std::nullopt, true},
        {"Agent CLI", "claude is not on the server's PATH. Install it and sign in, then check again.", {}, std::nullopt,
         false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(local_server_checks(c.status, c.install, c.seats), c.rows) << c.name;
  // Index 4 is the case with two accounts of the tool and index 2 its "Agent account" row, so a
  // case added above it shifts this check to another row. The one-line form joins the text and the
  // details with ": " and the details with ", ".
  EXPECT_EQ(views::onboarding::describe_check(cases[4].rows[2]), "2 claude accounts signed in: dev@acme.example, claude-home");
}

// A folder tree with the places a program can run from: a source checkout, a versioned install
// folder and a macOS bundle. It makes folders alone; the programs named in the tests are never
// created, so classifying works without a file at that path.
struct Tree {
  test_support::TestFolder folder{"vasdel-install"};
  // Refers into folder, so folder has to stay declared above it, since members are initialized in
  // the order of declaration. A copied Tree would still refer to the path of the one it was copied
  // from.
  const fs::path& root = folder.path;
  Tree() {
    fs::create_directories(root / "src" / "vasdel" / "build" / "bin");
    fs::create_directories(root / "src" / "vasdel" / ".git");
    fs::create_directories(root / "opt" / "vasdel" / "app-1.4.0");
    fs::create_directories(root / "Apps" / "Vasdel.app" / "Contents" / "MacOS");
  }
};

TEST(ClassifyInstall, Table) {
  Tree t;
  const fs::path checkout = t.root / "src" / "vasdel" / "build" / "bin" / "vasdel";
  // The program lies in a versioned folder, and the script is expected one level above it:
  // opt/vasdel/app-1.4.0/vasdel.exe gives opt/vasdel/tasks.ps1.
  const fs::path installed = t.root / "opt" / "vasdel" / "app-1.4.0" / "vasdel.exe";
  // The same install folder without the versioned level. On Windows it gets the same default
  // script path as a program whose path is unknown, not the tasks.ps1 beside it.
  const fs::path plain = t.root / "opt" / "vasdel" / "vasdel.exe";
  const fs::path bundled = t.root / "Apps" / "Vasdel.app" / "Contents" / "MacOS" / "vasdel";
  struct Case {
    std::optional<fs::path> program;
    Platform platform;
    LocalServerInstall kind;
  };
  // The platform is an argument and not taken from the build, so one run covers all three systems.
  // The same path can mean different things: the installed one names its own script on Windows but
  // gives the systemd units on Linux. On macOS a program inside a bundle points at that bundle's
  // install.sh, and one outside it at the bundle in /Applications.
  const std::vector<Case> cases = {
      {checkout, Platform::windows, {K::windows_source_script, {}}},
      {checkout, Platform::linux, {K::systemd_script, {}}},
      {checkout, Platform::macos, {K::macos_script, {}}},
      {installed, Platform::windows, {K::windows_script_at, (t.root / "opt" / "vasdel" / "tasks.ps1").string()}},
      {plain, Platform::windows, {K::windows_script_at, "%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}},
      {std::nullopt, Platform::windows, {K::windows_script_at, "%LOCALAPPDATA%\\Programs\\vasdel\\tasks.ps1"}},
      {installed, Platform::linux, {K::systemd_sockets, {}}},
      {std::nullopt, Platform::linux, {K::systemd_sockets, {}}},
      {bundled, Platform::macos,
       {K::start_command, (t.root / "Apps" / "Vasdel.app" / "Contents" / "Resources" / "vasdel" / "install.sh").string()}},
      {plain, Platform::macos, {K::start_command, "/Applications/Vasdel.app/Contents/Resources/vasdel/install.sh"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(runners::classify_install(c.program, c.platform), c.kind)
        << (c.program ? c.program->string() : "none") << " on " << int(c.platform);
  // The onboarding's kind is this program's own path classified for the system it runs on,
  // worked out once.
  const auto self = views::hosts::running_program_path();
  // A missing path would still classify, as the table's nullopt cases show, and the next line
  // would then compare two fallbacks. Stopping here keeps that comparison about a real path.
  ASSERT_TRUE(self);
  // The platform is fixed to Linux, so this holds when the tests run there.
  EXPECT_EQ(views::onboarding::current_install(), runners::classify_install(self, Platform::linux));
  EXPECT_EQ(views::onboarding::current_install(), views::onboarding::current_install());
}

// The gate takes both paths as arguments, so this test needs no environment variable. It walks
// through the states in order on one folder: nothing at all, files of other names, the state file
// alone, the marker alone.
TEST(FirstRun, MarkerAndStateFileGate) {
  Tree t;
  const fs::path data = t.root / "data";
  const fs::path marker = data / "app.onboarded";
  const fs::path state = data / "app.json";
  EXPECT_TRUE(views::onboarding::first_run_for(marker, state));
  // The data folder, shared by every app id, or another app id's files in it, are no use of this
  // one: the onboarding still comes.
  fs::create_directories(data);
  // The stream is a temporary, closed at the end of the statement, so the file is on disk before
  // the next check looks.
  std::ofstream(data / "other-app.json") << "{}";
  std::ofstream(data / "app.sounds.json") << "{}";
  EXPECT_TRUE(views::onboarding::first_run_for(marker, state));
  // The state file without the marker is someone who used the program before: no onboarding.
  std::ofstream(state) << "{}";
  EXPECT_FALSE(views::onboarding::first_run_for(marker, state));
  // Clears the state file, so that the later answer can come from the marker alone. It removes the
  // folder as well, which means write_marker has to create it.
  fs::remove_all(data);
  views::onboarding::write_marker(marker);
  std::ifstream in(marker, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, "1\n");
  // The state path given here does not exist, so the marker is enough by itself to end the first
  // run.
  EXPECT_FALSE(views::onboarding::first_run_for(marker, t.root / "elsewhere.json"));

  // A link planted at the marker's name is replaced by the marker, and what it points at is kept.
  const fs::path victim = t.root / "victim.txt";
  // The text differs from the marker's "1\n", so a write that went through the link would show up
  // in the last check.
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, t.root / "planted.onboarded");
  views::onboarding::write_marker(t.root / "planted.onboarded");
  // is_symlink looks at the name itself and does not follow it. Reading the content alone could
  // not tell a new file from a link that was written through.
  EXPECT_FALSE(fs::is_symlink(t.root / "planted.onboarded"));
  std::ifstream kept(victim, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "keep");
}

// The start-up check looks at the data folder of the app id: a folder that holds anything at
// all (here only another file of the program) means the program was used before.
TEST(FirstRun, AFolderWithoutTheMarkerOrTheStateFileIsAFirstStart) {
  Tree t;
  const char* was = std::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv
  // changes the variable. Keeping nullopt apart from an empty value lets the end of the test tell
  // "unset it" from "set it back".
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("XDG_DATA_HOME", t.root.c_str(), 1);
  struct Case {
    const char* name;
    bool make_folder;
    bool make_state;
    bool make_marker;
    bool first;
  };
  // Each case names what is on disk and whether the onboarding is due. Files of other names do not
  // end the first run; the state file or the marker does, each without the other.
  for (const Case& c : {Case{"no data folder", false, false, false, true},
                        Case{"data folder with other files", true, false, false, true},
                        Case{"state file", true, true, false, false}, Case{"marker", true, false, true, false}}) {
    const fs::path data = t.root / "vasdel";
    // Every case starts from no folder, or the state file of the third case would answer for the
    // marker case after it.
    fs::remove_all(data);
    if (c.make_folder) {
      fs::create_directories(data);
      // Begins with the app id but is not its state file, so a match on the start of the name
      // would give the wrong answer for the second case.
      std::ofstream(data / "first-run-test.sounds.json") << "{}";
      std::ofstream(data / "another-app.json") << "{}";
    }
    // The path is asked for after XDG_DATA_HOME was changed, which is what puts the file in the
    // test's folder. An ofstream creates no folders, so a case with make_state also sets
    // make_folder.
    if (c.make_state) std::ofstream(state::state_file_path("first-run-test")) << "{}";
    if (c.make_marker) views::onboarding::write_marker(views::onboarding::marker_path("first-run-test"));
    // Looks at the disk and keeps the answer for the whole process; the call below then takes it.
    // It has to run again in each turn, after the files are in place.
    views::onboarding::set_first_run_flag("first-run-test");
    // An EXPECT lets the loop go on to the lines that restore XDG_DATA_HOME. An ASSERT would leave
    // the test on failure with the variable still pointing at its folder, for whatever test runs
    // next.
    EXPECT_EQ(views::onboarding::take_onboarding_due(std::nullopt), c.first) << c.name;
  }
  if (saved) ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

TEST(FirstRun, TakenOnceAndTheVariableCountsOncePerProcess) {
  using views::onboarding::take_onboarding_due;
  // The memory that the variable was already used belongs to the process. Left over from an
  // earlier test, it would make the first "1" below come back false.
  views::onboarding::reset_env_onboarding_for_tests();
  views::onboarding::set_first_run_flag_for_tests(true);
  EXPECT_TRUE(take_onboarding_due(std::nullopt));
  EXPECT_FALSE(take_onboarding_due(std::nullopt));  // the next root view does not see it
  // The value has to be exactly "1": a space on either side already spoils it. These refusals do
  // not use up the single time either, as the next line still gets true.
  for (const char* other : {"true", "0", " 1", "1 ", ""}) EXPECT_FALSE(take_onboarding_due(std::string(other))) << other;
  EXPECT_TRUE(take_onboarding_due(std::string("1")));
  EXPECT_FALSE(take_onboarding_due(std::string("1")));
  views::onboarding::reset_env_onboarding_for_tests();
}

// The arguments of primary_label are the step's index, the name and the folder as typed, the
// workspace there is, and the folder already added. Most steps have a fixed label; step 3 compares
// what was typed with what exists.
TEST(OnboardingTexts, LabelsAndNames) {
  using views::onboarding::AddedFolder;
  using views::onboarding::primary_label;
  using views::onboarding::WorkspaceChoice;
  const std::optional<WorkspaceChoice> ws = WorkspaceChoice{"w1", "Acme"};
  const std::optional<AddedFolder> made = AddedFolder{"/src/api", "s1"};
  EXPECT_EQ(primary_label(0, "", "", ws, std::nullopt), "Get started");
  EXPECT_EQ(primary_label(7, "", "", ws, std::nullopt), "Start my first agent");
  EXPECT_EQ(primary_label(4, "", "", ws, std::nullopt), "Continue");
  // The name still equals the workspace's "Acme" and no folder is given, so there is nothing to do
  // but skip.
  EXPECT_EQ(primary_label(3, "Acme", "", ws, std::nullopt), "Skip");
  // The typed /src/web is not the added /src/api, so the button offers to add it. With /src/api
  // typed, the next line has nothing left to add and continues.
  EXPECT_EQ(primary_label(3, "Acme", "/src/web", ws, made), "Add project");
  EXPECT_EQ(primary_label(3, "Acme", "/src/api", ws, made), "Continue");
  EXPECT_EQ(primary_label(3, "", "", ws, std::nullopt), "Continue");  // both emptied
  EXPECT_EQ(primary_label(3, "Personal", "", std::nullopt, std::nullopt), "Continue");
  EXPECT_EQ(views::onboarding::folder_name("/home/dana/src/api/"), "api");
  EXPECT_EQ(views::onboarding::folder_name("C:\\code\\web"), "web");
  // Trailing slashes are normally dropped to find the last name, but here nothing would remain, so
  // the text comes back whole.
  EXPECT_EQ(views::onboarding::folder_name("///"), "///");
  // A gigabyte here is 1024 to the third, 1073741824 bytes. 17179869184 is exactly 16 of them, and
  // 7838315315 is just under 7.3, which rounds to 7.3; counted in thousands it would read 7.8.
  EXPECT_EQ(views::onboarding::gigabytes_one_decimal(17179869184ull), "16.0 GB");
  EXPECT_EQ(views::onboarding::gigabytes_one_decimal(7838315315ull), "7.3 GB");
}

TEST(PairingQr, EncodesTheLinkAtLevelM) {
  auto qr = views::onboarding::encode_qr("vasdel://pair?v=1&code=ABCDE-12345&url=http://127.0.0.1:4788");
  ASSERT_TRUE(qr);
  // 21 modules a side is the smallest standard QR code. The modules are a flat list with one entry
  // per square, hence width times width entries.
  EXPECT_GE(qr->width, 21u);
  EXPECT_EQ(qr->modules.size(), std::size_t(qr->width) * qr->width);
  // The finder pattern's corner is dark in a standard code.
  EXPECT_EQ(qr->modules[0], 1);
  // Even the largest QR code holds fewer than 3000 bytes, so 4000 letters fit at no level and must
  // come back as an error, not as a cut-off code.
  auto too_long = views::onboarding::encode_qr(std::string(4000, 'x'));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message(), "data too long");
}

// A local program's check: whether it ran to 0 and the first line it printed, from scripts
// written for each case.
TEST(ProgramCheck, ExitAndFirstLineOfTheOutput) {
  const fs::path dir = fs::path(VASDEL_BINARY_DIR) / "views-onboarding-program-check";
  // Scripts from an earlier run may still lie in the build folder, so it is emptied first. That
  // also makes sure "missing" is missing.
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* name;
    const char* script;
    views::onboarding::ProgramCheck expected;
  };
  // The first line that is not blank counts, without its line end: "\n\nv2.0.1\r\n" gives
  // "v2.0.1". An exit code of 3 gives false but keeps the text. Octal 351 is the byte E9, not
  // valid UTF-8 by itself, so U+FFFD takes its place, the bytes EF BF BD.
  const std::vector<Case> cases = {
      {"version", "printf 'seats 1.4.2\\nbuilt today\\n'", {true, "seats 1.4.2"}},
      {"blank lines first", "printf '\\n\\nv2.0.1\\r\\n'", {true, "v2.0.1"}},
      {"nothing printed", "exit 0", {true, ""}},
      {"failure keeps its line", "echo 'no account'; echo 'hidden' >&2; exit 3", {false, "no account"}},
      {"invalid bytes replaced", "printf 'caf\\351\\n'", {true, "caf\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some names hold spaces, and so do the paths, so the path must be run as one program and not
    // split into words.
    const fs::path program = dir / (std::string(c.name) + ".sh");
    // The temporary stream closes the file here. Linux refuses to run a file that is still open
    // for writing.
    std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
    fs::permissions(program, fs::perms::owner_all);
    const auto got = views::onboarding::check_program_step(program.string());
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(*got, c.expected);
  }
  // A program that is not there fails to start: an error, not a failed check.
  EXPECT_FALSE(views::onboarding::check_program_step((dir / "missing").string()));
}

}  // namespace
