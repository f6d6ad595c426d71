/*
 * Drives the theme through its life: loading at start, following the system's appearance, saving a
 * setting and previewing a single colour. The theme functions share state across the whole
 * process, so the fixture resets it before and after each test and points the data folder at a
 * temporary one. Effects on the outside go through the callbacks in ThemeHost, which here only
 * count calls or report a chosen dark state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/theme.hpp"
#include "core/fs.hpp"

namespace {

namespace fs = std::filesystem;
using records::ThemeMode;

struct ThemeEnv : ::testing::Test {
  fs::path dir;
  int kit_calls = 0;
  int refreshes = 0;
  // Read each time the host callback runs, so a test can change it after SetUp.
  bool system_dark = false;
  theme::ThemeHost host;

  void SetUp() override {
    // The process id keeps test processes apart, and the removal below clears what an aborted run
    // with the same id left.
    dir = fs::temp_directory_path() / ("vasdel-theme-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ::setenv("KT_APP_ID", "theme-test", 1);
    theme::reset_for_tests();
    // The callbacks capture this, so the host must not be used after the fixture is gone.
    host.system_is_dark = [this] { return system_dark; };
    host.apply_to_kit = [this](const theme::ThemeColors&) { ++kit_calls; };
    host.refresh_windows = [this] { ++refreshes; };
  }
  void TearDown() override {
    ::unsetenv("KT_APP_ID");
    ::unsetenv("XDG_DATA_HOME");
    theme::reset_for_tests();
    fs::remove_all(dir);
  }
  bool current_dark() { return theme::get_or_build_current()->is_dark; }
};

TEST_F(ThemeEnv, SystemModeFollowsTheAppearanceOnce) {
  theme::load_at_start(host);  // no file: system mode on a light system
  EXPECT_FALSE(current_dark());
  EXPECT_EQ(kit_calls, 1);
  // VibrantDark counts as dark, so light turns to dark and the kit is updated a second time.
  theme::on_appearance_changed(theme::Appearance::VibrantDark, host);
  EXPECT_TRUE(current_dark());
  EXPECT_EQ(kit_calls, 2);
  theme::on_appearance_changed(theme::Appearance::Dark, host);  // same dark state: nothing
  EXPECT_EQ(kit_calls, 2);

  theme::ThemeSetting dark;
  dark.mode.kind = ThemeMode::Kind::Dark;
  theme::install_setting(dark, true, host);
  theme::on_appearance_changed(theme::Appearance::Light, host);  // a fixed theme ignores it
  EXPECT_TRUE(current_dark());
}

TEST_F(ThemeEnv, AppearanceBeforeInstallDoesNothing) {
  theme::on_appearance_changed(theme::Appearance::Light, host);
  theme::flash_token(true, 13, host);
  EXPECT_EQ(kit_calls, 0);
  EXPECT_FALSE(theme::installed());
  EXPECT_TRUE(current_dark());  // the dark default
}

TEST_F(ThemeEnv, SaveWritesTheFileAndInstalls) {
  theme::ThemeSetting s;
  s.mode = ThemeMode::of_gallery(0);
  theme::save_theme_file(s, host);
  const auto text = core::read_file(state::theme::resolve_theme_file_path());
  ASSERT_TRUE(text);
  // The file names the gallery theme by its id, not by the index 0 used to choose it.
  EXPECT_NE(text->find(state::theme::gallery_ids()[0]), std::string::npos);
  EXPECT_EQ(theme::installed()->setting, s);
  EXPECT_EQ(state::theme::load_theme_file(state::theme::resolve_theme_file_path()), s);
}

TEST_F(ThemeEnv, FlashTokenPreviewsAndRestores) {
  theme::ThemeSetting s;
  s.mode.kind = ThemeMode::Kind::Custom;
  theme::install_setting(s, true, host);
  // A copy, not a pointer, so the flashes below cannot alter what is compared at the end.
  const auto before = *theme::get_or_build_current();

  theme::flash_token(true, 13, host);  // accent #db2777 lies near magenta
  // Flashed colours are normally magenta, as for the panel below. The accent is already close to
  // that, so it gets cyan instead.
  EXPECT_EQ(theme::get_or_build_current()->accent(), theme::rgb_to_hsla(0x00e5ff));
  theme::flash_token(true, 1, host);  // panel #121213
  EXPECT_EQ(theme::get_or_build_current()->panel(), theme::rgb_to_hsla(0xff00ff));
  theme::flash_token(false, 1, host);
  // Turning off entry 1 brings back the whole theme, including the accent flashed earlier as entry
  // 13.
  EXPECT_EQ(*theme::get_or_build_current(), before);
  EXPECT_EQ(theme::installed()->setting, s);  // the stored setting never changed
}

TEST(Theme, BaseColorsMap) {
  // True selects the light set and false the dark one.
  const auto light = theme::base_colors_map(true);
  EXPECT_EQ(light.size(), 14u);
  EXPECT_EQ(light.at("panel"), "#f9f9fa");
  EXPECT_EQ(theme::base_colors_map(false).at("fg-faint"), "#5e5e60");
}

}  // namespace
