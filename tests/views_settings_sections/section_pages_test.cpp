#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "support/fake_host_api.hpp"
#include "support/test_folder.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/common/notifications.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/host_session.hpp"
#include "views/model/settings/jump.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/writing_settings/writing_settings.hpp"

namespace {

namespace fs = std::filesystem;
using views::pages::app_settings::AppSettingsPage;

// The sections in the app settings page as the window shows them, over preference files of the
// test's own.
struct SectionPages : ::testing::Test {
  test_support::TestFolder dir{"vasdel-section-pages"};
  views_test::ViewHarness h;

  void SetUp() override {
    views::sounds::Sounds s;
    s.prefs_path = dir / "sounds.json";
    s.custom_sound_dir = dir / "sounds";
    s.prefs.quiet.on = true;
    h.app().set_global(std::move(s));
    views::notifications::Notifications n;
    n.prefs_path = dir / "notifications.json";
    h.app().set_global(std::move(n));
    state::keymap::load_key_overrides(state::keymap::key_override_store(), dir / "keys.json");
  }

  auto open(views::AppSettingsSection section, ui::Size size) {
    return h.open<AppSettingsPage>(
        [&](ui::Context<AppSettingsPage>& cx) {
          return AppSettingsPage(views::host_api(h.app()), section, dir / "agent-ask.json", cx);
        },
        size);
  }
};

TEST_F(SectionPages, EachSectionIsDrawnUnderItsHeadingInTheSettingsColumn) {
  struct Case {
    views::AppSettingsSection section;
    const char* heading;
    const char* root;
    const char* stem;
  };
  const Case cases[] = {
      {views::AppSettingsSection::shortcuts, "Keyboard shortcuts", "shortcuts-settings", "settings-shortcuts"},
      {views::AppSettingsSection::notifications, "Notifications", "sound-settings", "settings-notifications"},
      {views::AppSettingsSection::writing, "Writing assistant", "writing-settings", "settings-writing-page"},
  };
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    for (float width : {900.0f, 520.0f}) {
      auto [w, v] = open(c.section, {width, 1400});
      h.run_until_idle();
      if (c.section == views::AppSettingsSection::writing) {
        // The sample host's month of requests, one line each.
        ASSERT_TRUE(h.run_until([&] {
          w.draw();
          return w.find("writing-usage-recent").has_value();
        }));
      }
      w.draw();
      auto root = w.bounds(c.root);
      auto scroll = w.bounds("app-settings-scroll");
      ASSERT_TRUE(root && scroll);
      // The section fills the column, inside the page, and no row runs out of it.
      EXPECT_GE(root->left(), scroll->left());
      EXPECT_LE(root->right(), scroll->right() + 0.5f);
      EXPECT_TRUE(w.find_text(c.heading));
      for (const auto& e : w.all()) {
        if (!e.culled && !e.text.empty() && e.bounds.top() < scroll->bottom()) {
          EXPECT_LE(e.bounds.right(), root->right() + 0.5f) << e.text;
        }
      }
      h.save_both_themes(w, std::string(VASDEL_BINARY_DIR) + "/" + c.stem + (width < 600 ? "-narrow" : ""));
    }
  }
}

}  // namespace

namespace {

// The writing section is kept while the page lives, but the host may hold other settings by the
// time it is opened again: it then shows what the host holds.
TEST_F(SectionPages, TheWritingSectionOpenedAgainShowsWhatTheHostHolds) {
  using views::pages::writing_settings::WritingSettings;
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  auto [w, v] = open(views::AppSettingsSection::writing, {900, 1400});
  auto writing = [&, &v = v] {
    auto section = h.app().read(v).section_view(views::AppSettingsSection::writing);
    return section ? section->downcast<WritingSettings>() : std::nullopt;
  };
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return writing() && h.app().read(*writing()).status().has_value();
  }));
  ASSERT_EQ(h.app().read(*writing()).shown_provider(), records::WritingProvider::Anthropic);
  // Changed elsewhere (another window, another client).
  ASSERT_TRUE(WritingSettings::save_in_background(views::host_api(h.app()), json::parse(R"({"provider":"ollama"})").value()));
  for (auto section : {views::AppSettingsSection::hosts, views::AppSettingsSection::writing}) {
    v.update(h.app(), [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& cx) { p.open_section(section, cx); });
    w.draw();
  }
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return h.app().read(*writing()).shown_provider() == records::WritingProvider::Ollama;
  })) << "the reopened section still shows what it heard first";
  EXPECT_TRUE(w.find_text("Ollama"));
}

TEST_F(SectionPages, ALongSectionScrollsToItsLastBlock) {
  auto [w, v] = open(views::AppSettingsSection::notifications, {900, 700});
  h.run_until_idle();
  w.draw();
  auto last = w.find_text("Quiet hours");
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->culled || last->bounds.top() > 700.0f);  // below the fold at first
  const float top = w.bounds("sound-settings")->top();
  w.scroll_pixels({60, 400}, {0, -2000});  // to the end
  w.draw();
  EXPECT_LT(w.bounds("sound-settings")->top(), top - 500);
  last = w.find_text("Quiet hours");
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->culled);
  EXPECT_LT(last->bounds.top(), 700.0f);
  // The page says how far there is to go: the kit's bar over its right edge, which dragged back
  // to its top brings the section's head into sight again.
  const auto area = w.bounds("app-settings-scroll");
  const auto bar = w.bounds("app-settings-scroll-scrollbar");
  ASSERT_TRUE(area && bar);
  EXPECT_NEAR(bar->right(), area->right(), 0.5f);
  w.drag({bar->center().x, bar->bottom() - 2}, {bar->center().x, bar->top() - 200});
  w.draw();
  EXPECT_NEAR(w.bounds("sound-settings")->top(), top, 1.0f);
}

}  // namespace


namespace {

// A block the settings navigation jumped to is tinted and scrolled to the middle of the page once.
TEST_F(SectionPages, AJumpedToBlockComesToTheMiddleTinted) {
  views::pages::settings::set_jump_target(h.app(), std::string("When to play"));
  auto [w, v] = open(views::AppSettingsSection::notifications, {900, 700});
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    auto heading = w.find_text("When to play");
    return heading && !heading->culled && heading->bounds.top() < 500;
  }));
  const auto scroll = *w.bounds("app-settings-scroll");
  const auto heading = *w.find_text("When to play");
  // The text group (heading and description) stands about the middle of the scroll area.
  EXPECT_NEAR(heading.bounds.top(), scroll.top() + scroll.size.height / 2, 60.0f);
  (void)w.save_png(fs::path(VASDEL_BINARY_DIR) / "settings-jump.png");
}

// An entry that lands on a whole block ("Runner hosts", whose target is the block "Hosts") tints
// that block, as the settings search leaves it.
TEST_F(SectionPages, AnEntryAimedAtABlockTintsThatBlock) {
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  views::pages::settings::set_jump_target(h.app(), std::string("runner-hosts"));
  auto [w, v] = open(views::AppSettingsSection::runners, {900, 700});
  const auto accent = theme::to_ui(theme::get_or_build_current(h.app())->accent());
  const auto tinted_block = [&]() -> std::optional<ui::Bounds> {
    const auto heading = w.find_text("Hosts");
    if (!heading) return std::nullopt;
    for (const auto& op : w.window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op);
          q && q->bounds.contains(heading->bounds.center()) &&
          q->background == ui::Fill(accent.scale_alpha(views::pages::settings::kJumpStrength)))
        return q->bounds;
    return std::nullopt;
  };
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return tinted_block().has_value();
  }));
  // The heading "Add a host" of the next block is not lit.
  if (const auto other = w.find_text("Add a host")) {
    EXPECT_FALSE(tinted_block()->contains(other->bounds.center()));
  }
  (void)w.save_png(fs::path(VASDEL_BINARY_DIR) / "settings-jump-runner-hosts.png");
}

}  // namespace
