#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/fs.hpp"
#include "support/test_folder.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "ui/testing.hpp"

namespace {

namespace fs = std::filesystem;
using records::ThemeMode;

struct ThemeEnv : ::testing::Test {
  test_support::AppDataFolder data{"vasdel-theme", "theme-test"};
  int kit_calls = 0;
  int refreshes = 0;
  bool system_dark = false;
  ui::harness::TestApp t;
  ui::App& app = t.app();

  void SetUp() override {
    theme::ThemeHost host;
    host.system_is_dark = [this] { return system_dark; };
    host.apply_to_kit = [this](const theme::ThemeColors&, float) { ++kit_calls; };
    host.refresh_windows = [this] { ++refreshes; };
    theme::set_theme_host(app, std::move(host));
  }
  bool current_dark() { return theme::get_or_build_current(app)->is_dark; }
};

TEST_F(ThemeEnv, SystemModeFollowsTheAppearanceOnce) {
  theme::load_at_start(app);  // no file: system mode on a light system
  EXPECT_FALSE(current_dark());
  EXPECT_EQ(kit_calls, 1);
  theme::on_appearance_changed(app, theme::Appearance::VibrantDark);
  EXPECT_TRUE(current_dark());
  EXPECT_EQ(kit_calls, 2);
  theme::on_appearance_changed(app, theme::Appearance::Dark);  // same dark state: nothing
  EXPECT_EQ(kit_calls, 2);

  theme::ThemeSetting dark;
  dark.mode.kind = ThemeMode::Kind::Dark;
  theme::install_setting(app, dark, true);
  theme::on_appearance_changed(app, theme::Appearance::Light);  // a fixed theme ignores it
  EXPECT_TRUE(current_dark());
}

TEST_F(ThemeEnv, AppearanceBeforeInstallDoesNothing) {
  theme::on_appearance_changed(app, theme::Appearance::Light);
  theme::flash_token(app, true, 13);
  EXPECT_EQ(kit_calls, 0);
  EXPECT_FALSE(theme::installed(app));
  EXPECT_TRUE(current_dark());  // the dark default
}

TEST_F(ThemeEnv, SaveWritesTheFileAndInstalls) {
  theme::ThemeSetting s;
  s.mode = ThemeMode::of_gallery(0);
  ASSERT_TRUE(theme::save_theme_file(app, s));
  const auto text = core::read_file(::theme::resolve_theme_file_path());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(state::theme::gallery_ids()[0]), std::string::npos);
  EXPECT_EQ(theme::installed(app)->setting, s);
  EXPECT_EQ(::theme::read_theme_file(::theme::resolve_theme_file_path()), s);
}

TEST_F(ThemeEnv, FlashTokenPreviewsAndRestores) {
  theme::ThemeSetting s;
  s.mode.kind = ThemeMode::Kind::Custom;
  theme::install_setting(app, s, true);
  const auto before = *theme::get_or_build_current(app);

  theme::flash_token(app, true, 13);  // accent #db2777 lies near magenta
  EXPECT_EQ(theme::get_or_build_current(app)->accent(), theme::rgb_to_hsla(0x00e5ff));
  theme::flash_token(app, true, 1);  // panel #121213
  EXPECT_EQ(theme::get_or_build_current(app)->panel(), theme::rgb_to_hsla(0xff00ff));
  theme::flash_token(app, false, 1);
  EXPECT_EQ(*theme::get_or_build_current(app), before);
  EXPECT_EQ(theme::installed(app)->setting, s);  // the stored setting never changed
}

TEST(Theme, ZoomScalesTheKitTheme) {
  ui::harness::TestApp t;
  ui::App& app = t.app();
  EXPECT_EQ(theme::ui_zoom_percent(app), 100);
  EXPECT_EQ(theme::set_ui_zoom_percent(app, 150), 100);
  theme::apply_ui_zoom(app);
  EXPECT_FLOAT_EQ(theme::ui_zoom_factor(app), 1.5f);
  EXPECT_FLOAT_EQ(ui::kit::theme(app).text_size, 24);
  EXPECT_TRUE(ui::kit::theme(app).dark);  // the dark default, installed on first use
}

TEST(Theme, ColoursReachTheKitSlots) {
  const auto colors = theme::derive_theme_colors(theme::LIGHT_BASE, theme::Kind::light(), std::nullopt);
  const auto s = theme::kit_settings(colors, 1.5f);
  EXPECT_FALSE(s.dark);
  EXPECT_EQ(s.font_family, "Inter");
  EXPECT_EQ(s.mono_font_family, "JetBrainsMono Nerd Font");
  EXPECT_FLOAT_EQ(s.text_size, 24);
  EXPECT_FLOAT_EQ(s.radius, 18);
  EXPECT_FLOAT_EQ(s.radius_lg, 18);
  EXPECT_EQ(s.slots.panel, theme::to_ui(colors.panel()));
  EXPECT_EQ(s.slots.on_accent, theme::to_ui(colors.on_accent()));
  EXPECT_EQ(s.slots.accent_30, theme::to_ui(colors.accent()).alpha(0.3f));
  EXPECT_EQ(s.slots.danger_85, theme::to_ui(colors.danger()).alpha(0.85f));
  EXPECT_EQ(s.slots.fg_subtle_70, theme::to_ui(colors.fg_subtle()).alpha(0.7f));
  EXPECT_EQ(s.slots.black_30, ui::black().alpha(0.3f));
  EXPECT_EQ(s.slots.transparent.a, 0.0f);

  // Installed in an application, the kit derives its own theme from these slots.
  ui::harness::TestApp t;
  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(t.app(), light, false);
  EXPECT_FALSE(ui::kit::theme(t.app()).dark);
  EXPECT_EQ(ui::kit::theme(t.app()).colors.primary, theme::to_ui(colors.accent()));
}

// A slider sits on a card or a panel: its empty track is drawn in a colour of its own in both
// themes, so that how far it goes shows before it is dragged.
TEST(Theme, ASlidersTrackStandsOutFromTheCardsAndPanels) {
  for (const bool light : {true, false}) {
    const auto colors = light ? theme::derive_theme_colors(theme::LIGHT_BASE, theme::Kind::light(), std::nullopt)
                              : theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), std::nullopt);
    const auto s = theme::kit_settings(colors, 1.0f);
    const auto kit = ui::kit::derive_colors(s.slots, s.dark);
    for (const auto& ground : {s.slots.control, s.slots.panel, s.slots.menu})
      EXPECT_GT(std::abs(kit.slider_track.l - ground.l), 0.04f) << (light ? "light" : "dark");
  }
}

// The accent "System" takes the desktop's accent colour, as the system look service reports it,
// and the base's own accent when the desktop reports none. The desktop is asked once in the
// process: what it answered first stays, whatever it reports later.
TEST(Theme, SystemAccentComesFromTheDesktop) {
  const auto own = theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), std::nullopt);
  const auto desktops = theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), 0x336699);
  ASSERT_FALSE(desktops == own);
  const auto blue = ui::to_hsla(ui::Rgba{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1});
  struct Case {
    const char* name;
    std::optional<ui::Hsla> first, later;
    const theme::ThemeColors& expected;
  };
  const Case cases[] = {
      {"nothing answered: the base's accent, also once the desktop has one", std::nullopt, blue, own},
      {"the desktop's accent, kept when it reports none later", blue, std::nullopt, desktops},
  };
  for (const auto& c : cases) {
    ui::harness::TestApp t;
    ui::App& app = t.app();
    auto look = std::make_shared<ui::FakeSystemLook>();
    app.services().look = look;
    theme::ThemeSetting setting;
    setting.mode.kind = ThemeMode::Kind::Dark;
    setting.accent = records::AccentSource::System;
    look->set(true, c.first);
    theme::install_setting(app, setting, true);
    EXPECT_TRUE(*theme::get_or_build_current(app) == c.expected) << c.name;
    look->set(true, c.later);
    theme::install_setting(app, setting, true);
    EXPECT_TRUE(*theme::get_or_build_current(app) == c.expected) << c.name << ", installed again";

    setting.accent = records::AccentSource::Vasdel;
    theme::install_setting(app, setting, true);
    EXPECT_TRUE(*theme::get_or_build_current(app) == own) << "the app's own accent ignores the desktop's";
  }
}

// A desktop look that counts the asks for its accent (each a round trip over the session bus).
class CountingLook final : public ui::SystemLook {
 public:
  bool dark() const override { return true; }
  std::optional<ui::Hsla> accent_color() const override {
    ++asks;
    return ui::to_hsla(ui::Rgba{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1});
  }
  mutable int asks = 0;
};

// The desktop's accent is looked up only for a setting whose accent source is the system's, and
// only once however often the theme is installed; the colours are the same either way.
TEST(Theme, TheDesktopsAccentIsAskedForOnlyWhenTheSettingTakesIt) {
  struct Case {
    const char* name;
    ThemeMode::Kind mode;
    records::AccentSource accent;
    bool asked;
  };
  const Case cases[] = {
      {"the default setting", theme::ThemeSetting{}.mode.kind, theme::ThemeSetting{}.accent, false},
      {"dark, own accent", ThemeMode::Kind::Dark, records::AccentSource::Vasdel, false},
      {"light, own accent", ThemeMode::Kind::Light, records::AccentSource::Vasdel, false},
      {"dark, the system's accent", ThemeMode::Kind::Dark, records::AccentSource::System, true},
  };
  for (const auto& c : cases) {
    ui::harness::TestApp t;
    auto look = std::make_shared<CountingLook>();
    t.app().services().look = look;
    theme::ThemeSetting setting;
    setting.mode.kind = c.mode;
    setting.accent = c.accent;
    theme::install_setting(t.app(), setting, true);
    theme::install_setting(t.app(), setting, true);
    EXPECT_EQ(look->asks, c.asked ? 1 : 0) << c.name;
    const auto expected = theme::derive_theme_colors(c.mode == ThemeMode::Kind::Light ? theme::LIGHT_BASE : theme::DARK_BASE,
                                                     c.mode == ThemeMode::Kind::Light ? theme::Kind::light() : theme::Kind::dark(),
                                                     c.asked ? std::optional<theme::Rgb>(0x336699) : std::nullopt);
    EXPECT_TRUE(*theme::get_or_build_current(t.app()) == expected) << c.name;
  }
}

TEST(Theme, BaseColorsMap) {
  const auto light = theme::custom_theme_from_base(true);
  EXPECT_EQ(light.base, state::theme::ThemeBase::Light);
  EXPECT_EQ(light.colors.size(), 14u);
  EXPECT_EQ(light.colors.at("panel"), "#f9f9fa");
  const auto dark = theme::custom_theme_from_base(false);
  EXPECT_EQ(dark.base, state::theme::ThemeBase::Dark);
  EXPECT_EQ(dark.colors.at("fg-faint"), "#5e5e60");
}

}  // namespace
