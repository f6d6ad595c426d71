/*
 * These tests fix where the program keeps its files and which installed copy of itself it resolves
 * to. Environment lookups are mostly passed in as maps together with an explicit platform rule, so
 * both the Windows and the XDG rules can run on one system. The install test works on real folders
 * instead, rewriting one version file between calls, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <unistd.h>

#include "state/paths.hpp"
#include "support/env_lookup.hpp"
#include "support/test_folder.hpp"

namespace fs = std::filesystem;

namespace {

using test_support::env_of;

TEST(DataFolder, WindowsRule) {
  using state::DataDirRule;
  struct Case {
    std::map<std::string, std::string> env;
    fs::path base;
  };
  // An empty LOCALAPPDATA counts as unset and falls back to the user profile. With neither
  // variable the result is a relative path. The expected values are joined with `/` on `fs::path`,
  // so they use the separator of the system that runs the test.
  const Case cases[] = {
      {{{"LOCALAPPDATA", "C:\\Users\\user\\AppData\\Local"}}, "C:\\Users\\user\\AppData\\Local"},
      {{{"LOCALAPPDATA", ""}, {"USERPROFILE", "C:\\Users\\user"}},
       fs::path("C:\\Users\\user") / "AppData" / "Local"},
      {{}, fs::path("AppData") / "Local"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::local_app_data_base(env_of(c.env), DataDirRule::windows), c.base);
  }
}

TEST(DataFolder, XdgRule) {
  using state::DataDirRule;
  EXPECT_EQ(state::local_app_data_base(env_of({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}),
                                       DataDirRule::xdg),
            fs::path("/x/data"));
  // A relative XDG_DATA_HOME is ignored just like an empty one, and HOME decides.
  for (const char* unusable : {"", "relative/data"}) {
    EXPECT_EQ(state::local_app_data_base(env_of({{"XDG_DATA_HOME", unusable}, {"HOME", "/h"}}),
                                         DataDirRule::xdg),
              fs::path("/h/.local/share"));
  }
}

TEST(DataFolder, FileNamesBeginWithTheAppId) {
  const auto env = env_of({{"XDG_DATA_HOME", "/d"}});
  const auto rule = state::DataDirRule::xdg;
  EXPECT_EQ(state::state_file_path("vasdel-desktop", env, rule), fs::path("/d/vasdel/vasdel-desktop.json"));
  struct Case {
    std::string app, file, expected;
  };
  // The name comes from replacing the extension of `<app>.json`, so a dot inside the app id
  // survives: `a.b.json` loses just `.json` and becomes `a.b.layout.json`.
  const Case cases[] = {
      {"vasdel-desktop", "layout.json", "/d/vasdel/vasdel-desktop.layout.json"},
      {"vasdel-desktop", "onboarded", "/d/vasdel/vasdel-desktop.onboarded"},
      {"demo", "theme.json", "/d/vasdel/demo.theme.json"},
      {"a.b", "layout.json", "/d/vasdel/a.b.layout.json"},
      {"my.app", "keys.json", "/d/vasdel/my.app.keys.json"},
      {"demo", "canvas.json", "/d/vasdel/demo.canvas.json"},
      // ".json" has no extension by the path rules, so the file's own name is appended.
      {"", "canvas.json", "/d/vasdel/.json.canvas.json"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::app_state_file(c.app, c.file, env, rule), fs::path(c.expected)) << c.file;
  }
  EXPECT_EQ(state::replace_extension(".hidden", "json"), fs::path(".hidden.json"));
  EXPECT_EQ(state::replace_extension("plain", "json"), fs::path("plain.json"));
}

TEST(DataFolder, AppIdFromEnvironment) {
  EXPECT_EQ(state::app_id(env_of({})), "vasdel-desktop");
  EXPECT_EQ(state::app_id(env_of({{"KT_APP_ID", "demo"}})), "demo");
  // A variable set to the empty string is kept as an empty id; the default is for an unset
  // variable or, as in the next line, one that is not valid UTF-8.
  EXPECT_EQ(state::app_id(env_of({{"KT_APP_ID", ""}})), "");
  EXPECT_EQ(state::app_id(env_of({{"KT_APP_ID", "bad\xff"}})), "vasdel-desktop");
}

TEST(DataFolder, HostKeysAndSessionFiles) {
  struct Case {
    std::string id;
    std::optional<std::string_view> url;
    std::string key;
  };
  // Replacement goes by character, not by byte: the four-byte emoji becomes one `_`. The url
  // stands in when the id is empty, and `://` turns into three underscores.
  const Case cases[] = {
      {"10.0.0.5:4780", std::nullopt, "10_0_0_5_4780"},
      {"\xc3\xa9", std::nullopt, "_"},
      {"\xf0\x9f\x9a\x80x", std::nullopt, "_x"},
      {"", "http://h:1", "http___h_1"},
      {"", std::nullopt, ""},
      {"Ab-9", "ignored", "Ab-9"},
  };
  for (const auto& c : cases) EXPECT_EQ(state::host_file_key(c.id, c.url), c.key) << c.id;

  // This part reads the real environment, so the expected folder is computed rather than written
  // out.
  const fs::path folder = state::state_file_path("x").parent_path();
  EXPECT_EQ(state::host_list_path("demo"), folder / "demo-hosts.json");
}

}  // namespace

namespace {

TEST(ProgramPath, FollowsTheCurrentVersionOfAnInstallRoot) {
  const test_support::TestFolder made("vasdel-install");
  const fs::path& root = made.path;
  fs::create_directories(root / "app-1.4.0");
  fs::create_directories(root / "app-1.5.0");
  fs::create_directories(root / "plain");
  const fs::path old_prog = root / "app-1.4.0" / "prog";
  const fs::path new_prog = root / "app-1.5.0" / "prog";
  std::ofstream(old_prog) << "x";
  std::ofstream(new_prog) << "x";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  auto current = [&](const std::string& text) { std::ofstream(root / "current.txt", std::ios::trunc) << text; };

  current("app-1.5.0\n");
  EXPECT_EQ(state::resolve_current_program_path(old_prog), new_prog);
  current("  app-1.5.0+build.7 ");
  EXPECT_EQ(state::resolve_current_program_path(old_prog), old_prog);  // no such folder
  // Names with a slash, without a version, with a parent step or with another prefix all leave the
  // given path unchanged.
  for (const char* bad : {"app-1.5.0/x", "app-", "../app-1.5.0", "release-1.5.0"}) {
    current(bad);
    EXPECT_EQ(state::resolve_current_program_path(old_prog), old_prog) << bad;
  }
  // A valid name is put back first; otherwise the next check would pass because of the bad text
  // and not because `plain` is no version folder.
  current("app-1.5.0");
  EXPECT_EQ(state::resolve_current_program_path(root / "plain" / "prog"), root / "plain" / "prog");
  fs::remove(root / "current.txt");
  EXPECT_EQ(state::resolve_current_program_path(old_prog), old_prog);
  EXPECT_EQ(state::resolve_current_program_path("prog"), fs::path("prog"));
}

}  // namespace
