#include <gtest/gtest.h>

#include "app/main_window.hpp"
#include "app/theme_kit.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/actions.hpp"

namespace {

TEST(MainWindow, SizeFollowsTheUiZoom) {
  EXPECT_EQ(app::main_window_size(100), (ui::Size{1440, 900}));
  EXPECT_EQ(app::main_window_size(120), (ui::Size{1728, 1080}));
}

TEST(MainWindow, ThemeColoursReachTheKitSlots) {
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

  // Installed through the host, the kit derives its own theme from these slots.
  ui::harness::TestApp t;
  auto host = app::theme_host(t.app());
  host.apply_to_kit(colors);
  EXPECT_FALSE(ui::kit::theme(t.app()).dark);
  EXPECT_EQ(ui::kit::theme(t.app()).colors.primary, theme::to_ui(colors.accent()));
}

struct Blank {
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div().size_full(); }
};

TEST(MainWindow, QuitWorksFromAnyWindowThroughTheAppHandler) {
  ui::harness::TestApp t;
  app::register_app_handlers(t.app(), {});
  auto [w, view] = t.open<Blank>({100, 100}, [](ui::Context<Blank>&) { return Blank{}; });
  EXPECT_FALSE(t.app().quitting());
  EXPECT_TRUE(w.window().dispatch_action(vasdel::Quit{}));
  EXPECT_TRUE(t.app().quitting());
}

}  // namespace
