#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>

#include "core/fs.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "support/test_folder.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/services.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/common/notifications.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/drafts.hpp"
#include "views/pages/sound_settings/sound_settings.hpp"

namespace {

namespace fs = std::filesystem;
using records::AlertSound;
using views::notifications::Notifications;
using views::pages::sound_settings::SoundSettings;
using views::sounds::SoundEvent;
using views::sounds::Sounds;

// The notifications section over preference files of the test's own.
struct SoundPage : ::testing::Test {
  test_support::TestFolder dir{"vasdel-sound-settings"};
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<SoundSettings> view;
  std::shared_ptr<ui::FakePathPrompts> prompts = std::make_shared<ui::FakePathPrompts>();

  fs::path sounds_file() const { return dir / "sounds.json"; }
  fs::path notify_file() const { return dir / "notifications.json"; }
  fs::path folder() const { return dir / "sounds"; }

  void open(records::SoundPrefs prefs = {}, state::alerts::NotifyPrefs notify = {}) {
    Sounds s;
    s.prefs = std::move(prefs);
    s.prefs_path = sounds_file();
    s.custom_sound_dir = folder();
    t.app().set_global(std::move(s));
    Notifications n;
    n.prefs = notify;
    n.prefs_path = notify_file();
    t.app().set_global(std::move(n));
    t.app().services().path_prompts = prompts;
    views::ui::install_assets(t.app());  // so that the renders show the marks
    auto [w, v] = t.open<SoundSettings>({760, 2000}, [](ui::Context<SoundSettings>& cx) { return SoundSettings(cx); });
    window.emplace(std::move(w));
    view = v;
  }
  const SoundSettings& page() { return t.app().read(view); }
  records::SoundPrefs stored() { return records::SoundPrefs::load(sounds_file()); }
  bool shown_text(const std::string& text) { return window->find_text(text).has_value(); }
  bool shown(const std::string& id) { return window->find(id).has_value(); }
  // The texts drawn inside an element, in order.
  std::string texts_in(const std::string& id) {
    auto found = window->find(id);
    if (!found) return "<none>";
    std::string out;
    for (const auto& e : window->all())
      if (!e.text.empty() && found->bounds.contains(e.bounds.center())) out += e.text;
    return out;
  }
  template <typename F>
  void act(F f) {
    t.app().update(view, [&](SoundSettings& s, ui::Context<SoundSettings>& cx) { f(s, cx); });
    t.draw_dirty_windows();
  }
  // Types into the field as the user does: the field's text replaced by `text`.
  void type_time(bool start, const std::string& text) {
    ASSERT_TRUE(window->click(start ? "quiet-start" : "quiet-end"));
    t.app().update(page().quiet_input(start), [](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.select_all(cx); });
    window->type(text);
  }
  std::string field(bool start) { return t.app().read(page().quiet_input(start)).text(); }
  // A short real sound to pick: the built-in chime's bytes.
  fs::path sound_file(const std::string& name) {
    const auto& bytes = state::alerts::builtin_sound(AlertSound::Chime);
    const auto path = dir / name;
    EXPECT_TRUE(core::write_atomic(path, std::string(bytes.begin(), bytes.end())));
    return path;
  }
};

TEST_F(SoundPage, TheNotificationRowsFollowTheCardsAndSystemSwitches) {
  struct Case {
    bool cards, on;
    bool cards_on_screen_row, kind_rows;
  };
  const Case cases[] = {
      {false, false, false, false},
      {false, true, false, true},
      {true, false, true, true},
      {true, true, true, true},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cards " << c.cards << " on " << c.on);
    act([&](SoundSettings& s, auto& cx) {
      s.on_notify_switch(views::pages::sound_settings::NotifySwitch::Cards, c.cards, cx);
      s.on_notify_switch(views::pages::sound_settings::NotifySwitch::On, c.on, cx);
    });
    EXPECT_TRUE(shown_text("Cards in this window"));
    EXPECT_TRUE(shown_text("System notifications"));
    EXPECT_EQ(shown_text("Cards on screen"), c.cards_on_screen_row);
    for (const char* id : {"notify-needs", "notify-finished", "notify-ready", "notify-failed", "notify-gate"})
      EXPECT_EQ(shown(id), c.kind_rows) << id;
    EXPECT_EQ(shown_text("Pull or merge request ready"), c.kind_rows);
    const auto file = state::alerts::NotifyPrefs::load(notify_file());
    EXPECT_EQ(file.cards, c.cards);
    EXPECT_EQ(file.on, c.on);
  }
  // The switches change what the notices read on their next pass.
  EXPECT_TRUE(Notifications::ensure_global(t.app()).prefs.on);
  ASSERT_TRUE(window->click("notify-needs"));
  EXPECT_FALSE(Notifications::ensure_global(t.app()).prefs.needs_you);
  EXPECT_FALSE(state::alerts::NotifyPrefs::load(notify_file()).needs_you);
}

TEST_F(SoundPage, CardsSliderStoresWholeCountsOnlyWhenTheyChange) {
  open();
  act([](SoundSettings& s, auto& cx) { s.on_cards_slider(3.2f, cx); });
  EXPECT_FALSE(fs::exists(notify_file()));  // still 3: nothing written
  act([](SoundSettings& s, auto& cx) { s.on_cards_slider(10.4f, cx); });
  EXPECT_EQ(state::alerts::NotifyPrefs::load(notify_file()).cards_on_screen, 10u);
  EXPECT_EQ(texts_in("cards-on-screen-value"), "10");
  act([](SoundSettings& s, auto& cx) { s.on_cards_slider(std::nanf(""), cx); });  // not a number: 3
  EXPECT_EQ(state::alerts::NotifyPrefs::load(notify_file()).cards_on_screen, 3u);
}

TEST_F(SoundPage, TheSlidersOpenAtTheStoredValues) {
  // A stored volume shows as the nearest whole percent; one outside 0..1 at that end.
  const std::pair<float, float> volumes[] = {{0.456f, 46.f}, {0.f, 0.f}, {1.f, 100.f}, {1.7f, 100.f}, {-0.2f, 0.f}};
  for (const auto& [volume, shown] : volumes) {
    records::SoundPrefs prefs;
    prefs.needs_you.volume = volume;
    const auto slider = SoundSettings::make_volume_slider(SoundEvent::NeedsYou, prefs);
    EXPECT_EQ(std::tuple(slider.min, slider.max, slider.step, slider.value), std::tuple(0.f, 100.f, 1.f, shown)) << volume;
  }
  state::alerts::NotifyPrefs notify;
  notify.cards_on_screen = 7;
  open({}, notify);
  const auto& cards = page().cards_slider();
  EXPECT_EQ(std::tuple(cards.min, cards.max, cards.step, cards.value), std::tuple(1.f, 10.f, 1.f, 7.f));
  EXPECT_EQ(page().volume_slider(SoundEvent::Finished).value, 60.f);
}

TEST_F(SoundPage, AnEventSwitchedOffShowsOneRowAndOnShowsItsSoundAndVolume) {
  open();
  EXPECT_TRUE(shown("finished-sound"));
  EXPECT_TRUE(shown("finished-volume"));
  ASSERT_TRUE(window->click("finished-on"));
  EXPECT_FALSE(shown("finished-sound"));
  EXPECT_FALSE(shown("finished-volume"));
  EXPECT_TRUE(shown("needs-you-sound"));
  EXPECT_FALSE(stored().finished.on);
  ASSERT_TRUE(window->click("finished-on"));
  EXPECT_TRUE(shown("finished-sound") && shown("finished-volume"));
  EXPECT_TRUE(stored().finished.on);
}

TEST_F(SoundPage, AVolumeDragShowsEachStepAndIsStoredWhenLetGo) {
  open();  // finished plays at 0.6
  EXPECT_EQ(texts_in("finished-volume-value"), "60%");
  const auto track = *window->bounds("finished-volume");
  const float y = track.center().y;
  window->mouse_down({track.left() + 1, y});
  window->mouse_move({track.right() + 40, y}, ui::MouseButton::Left);
  EXPECT_EQ(texts_in("finished-volume-value"), "100%");
  EXPECT_FALSE(fs::exists(sounds_file()));  // not while it moves
  window->mouse_up({track.right() + 40, y});
  EXPECT_EQ(stored().finished.volume, 1.0f);
  window->mouse_down({track.right() - 1, y});
  window->mouse_move({track.left() - 40, y}, ui::MouseButton::Left);
  window->mouse_up({track.left() - 40, y});
  EXPECT_EQ(stored().finished.volume, 0.0f);
  EXPECT_EQ(texts_in("finished-volume-value"), "0%");
  EXPECT_EQ(stored().needs_you.volume, 0.8f);

  // Any final value lands within 0..1: past either end at that end, not a number at 0.
  const std::pair<float, float> finals[] = {{250.f, 1.f},  {-5.f, 0.f}, {std::numeric_limits<float>::infinity(), 1.f},
                                            {-std::numeric_limits<float>::infinity(), 0.f}, {std::nanf(""), 0.f},
                                            {42.f, 0.42f}};
  for (const auto& [value, volume] : finals) {
    act([value](SoundSettings& s, auto& cx) { s.set_alert_volume(0, value, true, cx); });
    EXPECT_FLOAT_EQ(stored().finished.volume, volume) << value;
    EXPECT_FLOAT_EQ(page().shown_volume(SoundEvent::Finished), volume) << value;
  }
}

TEST_F(SoundPage, QuietHourTimesAreCheckedWhenCommitted) {
  records::SoundPrefs prefs;
  prefs.quiet.on = true;
  open(prefs);
  EXPECT_EQ(field(true), "22:00");
  // Each time sits in a 76 × 32 box on the panel colour, rounded 8, framed in the line colour,
  // and in the failure colour while a refused time is said.
  const auto colors = theme::get_or_build_current(t.app());
  const auto box = [&](const char* id) { return window->find(id); };
  for (const char* id : {"quiet-start-box", "quiet-end-box"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(box(id).has_value());
    EXPECT_FLOAT_EQ(box(id)->bounds.size.width, 76.0f);
    EXPECT_FLOAT_EQ(box(id)->bounds.size.height, 32.0f);
    EXPECT_EQ(box(id)->style->corner_radii.top_left, ui::px(8));
    EXPECT_TRUE(box(id)->style->background.has_value());
    EXPECT_EQ(box(id)->style->border_color, theme::to_ui(colors->line()));
  }
  // Leaving a field unchanged writes nothing.
  act([](SoundSettings& s, auto& cx) { s.commit_quiet_time(true, cx); });
  EXPECT_FALSE(fs::exists(sounds_file()));
  // Not a time: refused, and the stored time comes back.
  type_time(true, "7:5");
  act([](SoundSettings& s, auto& cx) { s.commit_quiet_time(true, cx); });
  EXPECT_EQ(page().time_error(), std::optional<std::string>("Type a time as HH:MM, 22:00 say."));
  EXPECT_TRUE(shown_text("Type a time as HH:MM, 22:00 say."));
  EXPECT_EQ(box("quiet-start-box")->style->border_color, theme::to_ui(colors->danger()));
  EXPECT_EQ(field(true), "22:00");
  EXPECT_FALSE(fs::exists(sounds_file()));
  // One refusal for both fields: both frames say it, and typing in either one clears it.
  EXPECT_EQ(box("quiet-end-box")->style->border_color, theme::to_ui(colors->danger()));
  type_time(false, "08:0");
  EXPECT_FALSE(page().time_error());
  t.draw_dirty_windows();
  EXPECT_FALSE(shown_text("Type a time as HH:MM, 22:00 say."));
  EXPECT_EQ(box("quiet-start-box")->style->border_color, theme::to_ui(colors->line()));
  type_time(false, "08:00");
  // Blanks around a time are dropped.
  type_time(true, " 7:05 ");
  EXPECT_FALSE(page().time_error());
  EXPECT_EQ(field(true), " 7:05 ");
  act([](SoundSettings& s, auto& cx) { s.commit_quiet_time(true, cx); });
  EXPECT_EQ(stored().quiet.start, "7:05");
  type_time(false, "24:00");
  act([](SoundSettings& s, auto& cx) { s.commit_quiet_time(false, cx); });
  EXPECT_EQ(field(false), "08:00");
  EXPECT_EQ(stored().quiet.end, "08:00");
  // Quiet hours off: no fields, the refusal still under the row.
  ASSERT_TRUE(window->click("quiet-hours"));
  EXPECT_FALSE(shown("quiet-start"));
  EXPECT_FALSE(shown_text("to"));
  EXPECT_TRUE(shown_text("Type a time as HH:MM, 22:00 say."));
  EXPECT_FALSE(stored().quiet.on);
}

// A time typed and not yet committed (the window closed, the program stopped before Enter or
// leaving the field) is not lost: the page made again shows it in place of the stored time, and
// only the field it was typed in.
TEST_F(SoundPage, ATimeTypedButNotCommittedIsBackWhenThePageIsMadeAgain) {
  views::drafts::Drafts::use_file(t.app(), dir / "drafts.json");
  records::SoundPrefs prefs;
  prefs.quiet.on = true;
  open(prefs);
  type_time(true, "23:3");
  EXPECT_FALSE(fs::exists(sounds_file()));
  auto [w, again] = t.open<SoundSettings>({760, 2000}, [](ui::Context<SoundSettings>& cx) { return SoundSettings(cx); });
  const SoundSettings& made = t.app().read(again);
  EXPECT_EQ(t.app().read(made.quiet_input(true)).text(), "23:3");
  EXPECT_EQ(t.app().read(made.quiet_input(false)).text(), "08:00");
  // Committed, the time is stored and nothing of it is kept any more.
  act([](SoundSettings& s, auto& cx) { s.commit_quiet_time(true, cx); });
  EXPECT_EQ(page().time_error(), std::optional<std::string>("Type a time as HH:MM, 22:00 say."));
  // A refused time is put back to the stored one, and so is what a page made again shows.
  EXPECT_EQ(field(true), "22:00");
  {
    auto [w1, refused] = t.open<SoundSettings>({760, 2000}, [](ui::Context<SoundSettings>& cx) { return SoundSettings(cx); });
    EXPECT_EQ(t.app().read(t.app().read(refused).quiet_input(true)).text(), "22:00");
  }
  type_time(true, "23:30");
  act([](SoundSettings& s, auto& cx) { s.commit_quiet_time(true, cx); });
  EXPECT_EQ(stored().quiet.start, "23:30");
  auto [w2, third] = t.open<SoundSettings>({760, 2000}, [](ui::Context<SoundSettings>& cx) { return SoundSettings(cx); });
  EXPECT_EQ(t.app().read(t.app().read(third).quiet_input(true)).text(), "23:30");
}

TEST_F(SoundPage, APickedFileIsCheckedCopiedAndBecomesTheEventsSound) {
  records::SoundPrefs prefs;
  prefs.finished.sound = AlertSound::Custom;
  open(prefs);
  EXPECT_TRUE(shown_text("No file chosen yet: the default plays"));
  // An older copy of the same event goes; the other event's file stays.
  fs::create_directories(folder());
  ASSERT_TRUE(core::write_atomic(folder() / "finished.mp3", "old"));
  ASSERT_TRUE(core::write_atomic(folder() / "needs-you.ogg", "other"));

  ASSERT_TRUE(window->click("finished-choose"));
  EXPECT_EQ(page().choosing(), SoundEvent::Finished);
  EXPECT_TRUE(shown_text("Choosing\u2026"));
  ASSERT_EQ(prompts->requests().size(), 1u);
  EXPECT_EQ(prompts->requests()[0].options.prompt, std::optional<std::string>("Choose sound"));
  EXPECT_FALSE(prompts->requests()[0].options.directories);
  // A second start while choosing is ignored.
  act([&](SoundSettings& s, auto& cx) { s.choose_custom_file(SoundEvent::NeedsYou, window->window(), cx); });
  EXPECT_EQ(prompts->requests().size(), 1u);

  ASSERT_TRUE(prompts->answer(std::vector<fs::path>{sound_file("Ding.WAV")}));
  ASSERT_TRUE(t.run_until([&] { return !page().choosing(); }));
  t.draw_dirty_windows();
  EXPECT_TRUE(fs::exists(folder() / "finished.wav"));
  EXPECT_FALSE(fs::exists(folder() / "finished.mp3"));
  EXPECT_TRUE(fs::exists(folder() / "needs-you.ogg"));
  EXPECT_EQ(stored().finished.custom, (records::CustomSound{"Ding.WAV", "finished.wav"}));
  EXPECT_EQ(stored().finished.sound, AlertSound::Custom);
  EXPECT_TRUE(shown_text("Custom (Ding.WAV)"));
  EXPECT_TRUE(shown_text("Your file, Ding.WAV"));
}

TEST_F(SoundPage, ARefusedFileIsSaidUnderItsRowAndChangesNothing) {
  struct Case {
    std::string name;
    std::string content;
    std::string refusal;
  };
  const Case cases[] = {
      {"notes.txt", "hello", "Choose a .wav, .mp3 or .ogg file."},
      {"nodot", "hello", "Choose a .wav, .mp3 or .ogg file."},
      {"big.wav", std::string(1'000'001, 'x'), "The file must be 1 MB or smaller."},
      {"noise.wav", "not a sound at all", "This file could not be decoded as a sound."},
  };
  records::SoundPrefs prefs;
  prefs.needs_you.sound = AlertSound::Custom;
  open(prefs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(core::write_atomic(dir / c.name, c.content));
    ASSERT_TRUE(window->click("needs-you-choose"));
    ASSERT_TRUE(prompts->answer(std::vector<fs::path>{dir / c.name}));
    ASSERT_TRUE(t.run_until([&] { return !page().choosing(); }));
    t.draw_dirty_windows();
    EXPECT_EQ(page().event_error(SoundEvent::NeedsYou), std::optional<std::string>(c.refusal));
    EXPECT_TRUE(shown_text(c.refusal));
    EXPECT_FALSE(fs::exists(sounds_file()));
  }
  // A cancelled dialog ends the choice quietly; the on switch clears the error.
  ASSERT_TRUE(window->click("needs-you-choose"));
  ASSERT_TRUE(prompts->answer(std::nullopt));
  EXPECT_FALSE(page().choosing());
  ASSERT_TRUE(window->click("needs-you-on"));
  EXPECT_FALSE(page().event_error(SoundEvent::NeedsYou));
}

TEST_F(SoundPage, TheSoundMenuPicksABuiltInSoundAndItsOwnSelectOnlyClosesIt) {
  open();
  // The choice is the program's select trigger: 200 wide, one button row high, the chosen sound
  // after the volume mark; it keeps its hover look while its menu is open.
  const auto colors = theme::get_or_build_current(t.app());
  const auto select = window->find("finished-sound");
  ASSERT_TRUE(select);
  EXPECT_EQ(select->bounds.size.width, 200);
  EXPECT_EQ(select->bounds.size.height, 28);
  EXPECT_EQ(texts_in("finished-sound"), "Chime");
  EXPECT_FALSE(select->style->background);
  ASSERT_TRUE(window->click("finished-sound"));
  EXPECT_EQ(page().sound_menu_event(), SoundEvent::Finished);
  window->mouse_move({5, 5});
  window->draw();
  const auto open_select = window->find("finished-sound");
  ASSERT_TRUE(open_select && open_select->style->background);
  EXPECT_EQ(open_select->style->background->color, theme::to_ui(colors->hover()));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-sound-choice-open.png");
  for (const char* label : {"Chime", "Pluck", "Drop", "Knock", "Custom\u2026"}) EXPECT_TRUE(shown_text(label)) << label;
  // The current choice stands on the hover colour; the others on none.
  const auto chime = window->find("menu-row-Chime"), pluck = window->find("menu-row-Pluck");
  ASSERT_TRUE(chime && pluck);
  ASSERT_TRUE(chime->style->background);
  EXPECT_EQ(chime->style->background->color, theme::to_ui(colors->hover()));
  EXPECT_FALSE(pluck->style->background);
  // The finished select again: closed, and its click does not open it again.
  ASSERT_TRUE(window->click("finished-sound"));
  EXPECT_FALSE(page().sound_menu_event());
  // The needs-you select opens its own menu at once: it hangs under another select.
  ASSERT_TRUE(window->click("needs-you-sound"));
  EXPECT_EQ(page().sound_menu_event(), SoundEvent::NeedsYou);
  auto knock = window->find_all_text("Drop");
  ASSERT_FALSE(knock.empty());
  window->click(knock.back().bounds.center());
  t.draw_dirty_windows();
  EXPECT_FALSE(page().sound_menu_event());
  EXPECT_EQ(stored().needs_you.sound, AlertSound::Drop);
  EXPECT_EQ(stored().finished.sound, AlertSound::Chime);
}

TEST_F(SoundPage, WhenToPlayAndMuteAreStoredAndAChangeElsewhereShows) {
  open();
  EXPECT_TRUE(shown_text("Not for the agent in front of you (the shown tab) while this window is focused"));
  ASSERT_TRUE(window->click("play-when-When unfocused"));
  EXPECT_EQ(stored().when, records::NotifyWhen::Unfocused);
  EXPECT_TRUE(shown_text("Only while this window is not focused"));
  ASSERT_TRUE(window->click("mute-sounds"));
  EXPECT_TRUE(stored().muted);
  // Unmuted from elsewhere (the sidebar's footer): the page draws again at once.
  t.draw_dirty_windows();
  EXPECT_FALSE(window->draw_if_dirty());
  Sounds::set_muted(t.app(), false);
  EXPECT_TRUE(window->draw_if_dirty());
  EXPECT_FALSE(stored().muted);
}

}  // namespace
