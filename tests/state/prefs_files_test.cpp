/*
 * Pins the exact written text and the repair rules of the JSON settings files behind the views,
 * from layout and sounds to canvas and sidebar. The tests that touch the disk work in a temporary
 * folder: they put a literal text at a path, load it through the code under test, and compare the
 * result with the defaults or with named values. The save direction is checked by reading the file
 * back as text. Steps inside a test share their paths, so a load depends on what the put, save or
 * remove before it left there. Two tests swap the file calls through core::ScopedFileCalls, one to
 * count disk operations and one to refuse them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "core/file_calls.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "state/code_view_prefs.hpp"
#include "state/details_prefs.hpp"
#include "state/home_prefs.hpp"
#include "state/layout.hpp"
#include "state/listing_filters.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "state/theme/theme_file.hpp"
#include "state/view_prefs.hpp"
#include "views/pages/graph/graph_page.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/model/sounds/sound_files.hpp"
#include "state_test_support.hpp"
#include "support/test_folder.hpp"

namespace {

namespace fs = std::filesystem;
using state_test::get;
using state_test::put;
using state_test::TempDir;

TEST(LayoutFile, FirstStartWritesDefaults) {
  TempDir dir;
  const auto layout = dir / "a.layout.json";
  const auto legacy = dir / "a.json";
  // Neither file exists yet, so the load has to answer with the defaults and also create the
  // layout file, which the next check reads.
  EXPECT_EQ(records::ClientLayout::load_or_migrate(layout, legacy), state::layout::ClientLayout{});
  // The whole text is compared, so a new field, another key order or a newline at the end fails
  // here. Unset optionals are written as null instead of being left out, and library_workspace is
  // not among the keys.
  EXPECT_EQ(get(layout),
            "{\n  \"sidebar_width\": null,\n  \"sidebar_collapsed\": false,\n  \"context_open\": "
            "false,\n  \"context_width\": null,\n  \"details_open\": null,\n  \"zoom_percent\": "
            "null,\n  \"run_by_kind\": false,\n  \"run_show_vasdel\": false,\n  \"details_width\": "
            "null,\n  \"agent_panel_tab\": null,\n  \"library_scope\": null,\n  \"pulls_by_space\": "
            "false\n}");
}

// Every file in the data folder is the owner's alone, and so are the folder and the folders above
// it that a first start makes, whatever the umask.
TEST(LayoutFile, FirstStartMakesTheDataFolderTheOwnersAlone) {
  TempDir dir;
  // The mask belongs to the whole process, so it is put back before the first assertion that can
  // leave the test. Under 022 a folder made with the usual 0777 would come out as 0755, so the
  // 0700 expected below has to be asked for explicitly.
  const mode_t was = ::umask(022);
  const auto layout = dir / "share" / "vasdel" / "a.layout.json";
  (void)records::ClientLayout::load_or_migrate(layout, dir / "share" / "vasdel" / "a.json");
  ::umask(was);
  ASSERT_TRUE(fs::exists(layout));
  for (const auto& folder : {dir / "share", dir / "share" / "vasdel"})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
}

// The steps form one walk over the same two paths: migrate, break the layout file, then remove it.
// What decides between reading and migrating is whether the layout file exists, not whether it can
// be parsed.
TEST(LayoutFile, MigratesTheOlderFormOnce) {
  TempDir dir;
  const auto layout = dir / "a.layout.json";
  const auto legacy = dir / "a.json";
  // The keys workspace and pages belong to no layout field and must not disturb the read. The
  // width is given as the integer 300 and is written back as 300.0, while the zoom stays the
  // integer 110.
  const std::string old = R"({"workspace": "w", "sidebar_width": 300, "zoom_percent": 110,
    "library_workspace": true, "pages": {}})";
  put(legacy, old);
  const auto l = records::ClientLayout::load_or_migrate(layout, legacy);
  EXPECT_EQ(l.sidebar_width, 300.0f);
  EXPECT_EQ(l.zoom_percent, 110u);
  EXPECT_TRUE(l.library_workspace);
  const std::string written = get(layout);
  EXPECT_NE(written.find("\"sidebar_width\": 300.0"), std::string::npos);
  EXPECT_NE(written.find("\"zoom_percent\": 110"), std::string::npos);
  // The older flag reaches the loaded value but is not written, so a later load from the layout
  // file cannot see it. Code that needs it has to cope with its default.
  EXPECT_EQ(written.find("library_workspace"), std::string::npos);
  // Migration copies values out and leaves the older file byte for byte as it was.
  EXPECT_EQ(get(legacy), old);

  // A broken layout file gives the default, is not migrated again and stays as it is.
  put(layout, "{broken");
  EXPECT_EQ(records::ClientLayout::load_or_migrate(layout, legacy), state::layout::ClientLayout{});
  EXPECT_EQ(get(layout), "{broken");
  put(layout, "[]");
  EXPECT_EQ(records::ClientLayout::load_or_migrate(layout, legacy), state::layout::ClientLayout{});
  EXPECT_EQ(get(layout), "[]");

  // An older file that is no object, or broken, migrates the default.
  fs::remove(layout);
  // With the layout file gone the older one is consulted again. This text is valid JSON but an
  // array, so no value can be taken from it and the defaults are written.
  put(legacy, "[300]");
  EXPECT_EQ(records::ClientLayout::load_or_migrate(layout, legacy), state::layout::ClientLayout{});
  EXPECT_TRUE(fs::exists(layout));
}

// The system's file calls, counting the flushes to disk and the renames.
class CountingCalls : public core::FileCalls {
 public:
  int fsyncs = 0, renames = 0;
  // The count goes up before the call is passed on, so a failing flush would count too. Passing it
  // on keeps the save real, which lets the test read the file back afterwards.
  int fsync(int fd) override {
    ++fsyncs;
    return core::FileCalls::fsync(fd);
  }
  int rename(const char* from, const char* to) override {
    ++renames;
    return core::FileCalls::rename(from, to);
  }
};

// The migration's write waits for the disk (the file and its folder) only when it carries values
// from the older file: the default layout a first start writes is what a lost or broken file
// reads as, and is put in place by a rename like any other save.
TEST(LayoutFile, OnlyAMigratedLayoutIsFlushedToDisk) {
  struct Case {
    const char* name;
    // Without a value no older file is put at all, which is a different case from a file with
    // unusable text.
    std::optional<std::string> older;
    state::layout::ClientLayout read;
    int fsyncs;
  };
  // Everything but the width stays at its default, so the comparison also shows that migration
  // sets nothing else.
  state::layout::ClientLayout wide;
  wide.sidebar_width = 300.0f;
  // An older file being there is not enough to cause a flush: the second row is a proper record,
  // yet it holds none of the layout's keys and reads as the default. The last row carries 300, so
  // its count is 2.
  const Case cases[] = {
      {"no older file", std::nullopt, {}, 0},
      {"an older file without layout keys", R"({"workspace": "w", "pages": {}})", {}, 0},
      {"a broken older file", "[300]", {}, 0},
      {"an older file with a width", R"({"sidebar_width": 300})", wide, 2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto layout = dir / "a.layout.json";
    const auto legacy = dir / "a.json";
    if (c.older) put(legacy, *c.older);
    CountingCalls calls;
    {
      // The override lasts for this block, so the counts belong to the first load alone. The
      // counter is declared outside it because it must outlive the override and is read
      // afterwards.
      core::ScopedFileCalls scoped(calls);
      EXPECT_EQ(records::ClientLayout::load_or_migrate(layout, legacy), c.read) << c.name;
    }
    EXPECT_EQ(calls.fsyncs, c.fsyncs) << c.name;
    EXPECT_EQ(calls.renames, 1) << c.name;
    // The second load finds the layout file the first one wrote, so equal values here show that
    // the stored text reads back to what the migration returned.
    EXPECT_EQ(records::ClientLayout::load_or_migrate(layout, legacy), c.read) << c.name;
    EXPECT_EQ(get(layout), state::layout::to_text(c.read)) << c.name;
  }
}

TEST(LayoutFile, HowTheRootViewTakesTheValues) {
  using namespace state::layout;
  // A missing zoom means 100. Others go to the nearest ten, with 104 down to 100 and the halfway
  // 105 up to 110, and are held between 50 and 150, so 0 and 20 give 50 and 500 gives 150.
  const std::pair<std::optional<std::uint32_t>, std::uint32_t> zooms[] = {
      {std::nullopt, 100}, {104, 100}, {105, 110}, {20, 50}, {500, 150}, {0, 50}};
  for (const auto& [stored, zoom] : zooms) EXPECT_EQ(ui_zoom(stored), zoom);
  // The default zoom is stored as no value, which the file shows as null; another step such as 110
  // is stored as it is.
  EXPECT_EQ(stored_zoom(100), std::nullopt);
  EXPECT_EQ(stored_zoom(110), 110u);
  // The width 264 is both the default and the lower limit, and 560 is the upper one. Infinity is
  // treated as no width and gives 264; a plain clamp would have turned it into 560.
  const std::pair<std::optional<float>, float> widths[] = {
      {std::nullopt, 264.0f}, {100.0f, 264.0f}, {900.0f, 560.0f}, {300.0f, 300.0f},
      {std::numeric_limits<float>::infinity(), 264.0f}};
  for (const auto& [stored, width] : widths) EXPECT_EQ(panel_width(stored), width);
  EXPECT_EQ(stored_panel_width(264.0f), std::nullopt);

  // With no scope stored the older flag picks workspace. A known stored word wins over the flag,
  // as space does while the flag is still true. An unknown word with the flag off falls back to
  // agent.
  ClientLayout l;
  l.library_workspace = true;
  EXPECT_EQ(library_scope(l), "workspace");
  l.library_scope = "space";
  EXPECT_EQ(library_scope(l), "space");
  l.library_scope = "other";
  l.library_workspace = false;
  EXPECT_EQ(library_scope(l), "agent");
  // An unknown tab name is treated like library: the codebase tab shows for its own exact word.
  for (const char* tab : {"library", "other"}) {
    l.agent_panel_tab = tab;
    EXPECT_FALSE(shows_codebase_tab(l));
  }
  l.agent_panel_tab = "codebase";
  EXPECT_TRUE(shows_codebase_tab(l));
}

TEST(SoundFile, DefaultsRepairsAndFailures) {
  TempDir dir;
  const auto path = dir / "a.sounds.json";
  const auto defaults = records::SoundPrefs::load(path);
  EXPECT_EQ(defaults, state::alerts::SoundPrefs{});
  // Unlike the layout, loading missing sound settings writes nothing, so the default text is
  // checked through sound_prefs_text instead of a file.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(state::alerts::sound_prefs_text(defaults),
            "{\n  \"finished\": {\n    \"on\": true,\n    \"sound\": \"chime\",\n    \"volume\": "
            "0.6,\n    \"custom\": null\n  },\n  \"needs_you\": {\n    \"on\": true,\n    "
            "\"sound\": \"knock\",\n    \"volume\": 0.8,\n    \"custom\": null\n  },\n  \"when\": "
            "\"not_on_screen\",\n  \"muted\": false,\n  \"quiet\": {\n    \"on\": false,\n    "
            "\"start\": \"22:00\",\n    \"end\": \"08:00\"\n  }\n}");

  // An alert record that is present but empty takes the general field defaults, chime at 0.6, and
  // not the knock at 0.8 that needs_you has when the key is absent. The volume 5 is clamped to 1.
  put(path, R"({"needs_you": {}, "finished": {"volume": 5}})");
  auto p = records::SoundPrefs::load(path);
  EXPECT_EQ(p.needs_you.sound, records::AlertSound::Chime);
  EXPECT_FLOAT_EQ(p.needs_you.volume, 0.6f);
  EXPECT_FLOAT_EQ(p.finished.volume, 1.0f);
  // A volume of -1 is clamped to 0. The value 1e39 is beyond the range of a float, about 3.4e38,
  // and gives the 0.8 that needs_you has by default instead of being clamped to 1.
  put(path, R"({"finished": {"volume": -1}, "needs_you": {"volume": 1e39}})");
  p = records::SoundPrefs::load(path);
  EXPECT_FLOAT_EQ(p.finished.volume, 0.0f);
  EXPECT_FLOAT_EQ(p.needs_you.volume, 0.8f);
  // A start that is no clock time is replaced by its default alone: the switch in the same record
  // stays on, and the absent end takes 08:00.
  put(path, R"({"quiet": {"on": true, "start": "7pm"}})");
  p = records::SoundPrefs::load(path);
  EXPECT_TRUE(p.quiet.on);
  EXPECT_EQ(p.quiet.start, "22:00");
  EXPECT_EQ(p.quiet.end, "08:00");

  // These errors refuse the whole file instead of one field. Each text sets muted to true, so
  // equality with the defaults, where it is false, proves that nothing was kept. The last row
  // shows that a repeated key is refused even when both values agree.
  for (const char* bad : {R"({"quiet": {"start": null}, "muted": true})",
                          R"({"muted": true, "finished": {"sound": "bell"}})",
                          R"({"muted": true, "when": "never"})",
                          R"({"muted": true, "finished": {"custom": {"name": "x"}}})",
                          R"({"muted": true, "muted": true})"}) {
    put(path, bad);
    EXPECT_EQ(records::SoundPrefs::load(path), state::alerts::SoundPrefs{}) << bad;
  }
}

TEST(SoundFile, QuietHoursAndAudio) {
  records::QuietHours q{true, "22:00", "08:00"};
  // The span 22:00 to 08:00 runs over midnight, so it covers minutes from the start onward or
  // before the end. The end is exclusive: 7:59 (479) is quiet and 8:00 (480) is not. Just before
  // the start, 21:59 (1319) is not quiet either.
  const std::pair<int, bool> minutes[] = {{23 * 60 + 30, true}, {7 * 60 + 59, true},
                                          {8 * 60, false}, {21 * 60 + 59, false}};
  for (const auto& [m, quiet] : minutes) EXPECT_EQ(state::alerts::in_quiet_hours(q, m), quiet) << m;
  // Equal start and end make an empty span and not a whole day, so even the start minute itself is
  // not quiet.
  q.end = "22:00";
  EXPECT_FALSE(state::alerts::in_quiet_hours(q, 22 * 60));
  // Only digits make a clock time: a sign or a space in either part refuses it.
  const std::pair<const char*, std::optional<int>> times[] = {
      {"7:05", 425},          {"07:05", 425},        {"23:59", 1439},       {"0:00", 0},
      {"9:30", 570},          {"24:00", std::nullopt}, {"7:5", std::nullopt}, {"7:60", std::nullopt},
      {"007:05", std::nullopt}, {"7:05:00", std::nullopt}, {"", std::nullopt}, {":", std::nullopt},
      {"+7:05", std::nullopt}, {"7:+5", std::nullopt}, {" 7:05", std::nullopt}, {"-1:00", std::nullopt}};
  // The result is minutes since midnight, so 7:05 gives 7 * 60 + 5 = 425 and 23:59 gives 1439. The
  // hour may have one or two digits and stays below 24; the minutes need exactly two digits and
  // stay below 60.
  for (const auto& [text, minutes] : times) EXPECT_EQ(state::quiet_hours::parse_clock_time(text), minutes) << text;

  using records::AlertSound;
  // The byte counts also serve as names further down, where a result of 39734 bytes is recognised
  // as the built-in knock.
  const std::pair<AlertSound, std::size_t> sizes[] = {{AlertSound::Chime, 66194},
                                                      {AlertSound::Pluck, 52964},
                                                      {AlertSound::Drop, 35324},
                                                      {AlertSound::Knock, 39734}};
  for (const auto& [sound, size] : sizes) EXPECT_EQ(state::alerts::builtin_sound(sound).size(), size);

  TempDir dir;
  state::alerts::SoundPrefs prefs;
  // The custom sound is chosen but no custom record is set, so the alert falls back to its
  // built-in knock instead of staying silent.
  prefs.needs_you.sound = AlertSound::Custom;
  EXPECT_EQ(*prefs.alert_sound_bytes(true, dir.path),
            state::alerts::builtin_sound(AlertSound::Knock));
  prefs.needs_you.custom = records::CustomSound{"mine.wav", "needs-you.wav"};
  EXPECT_EQ(prefs.alert_sound_bytes(true, dir.path)->size(), 39734u);  // missing
  // The file is found by the record's second field, as nothing named mine.wav exists in the
  // folder. Its four bytes replace the 39734 of the fallback.
  put(dir / "needs-you.wav", "RIFF");
  EXPECT_EQ(prefs.alert_sound_bytes(true, dir.path)->size(), 4u);
  const auto chosen = dir / "My Bell.MP3";
  put(chosen, "ID3");
  fs::create_directories(dir.path / "sounds");
  // Copies for both alerts are laid out first, so the import below can show that it removes the
  // older copy of its own alert and leaves the other alert's copy alone.
  put(dir.path / "sounds" / "needs-you.wav", "old");
  put(dir.path / "sounds" / "finished.wav", "keep");
  const auto import = [&](bool needs_you, const fs::path& source) {
    return views::sounds::Sounds::import_custom_file(
        dir.path / "sounds", needs_you ? records::SoundEvent::NeedsYou : records::SoundEvent::Finished, source);
  };
  // The copy is named after the alert plus the source's extension in lower case, so .MP3 becomes
  // needs-you.mp3. The record keeps the chosen name unchanged for display.
  EXPECT_EQ(import(true, chosen), (records::CustomSound{"My Bell.MP3", "needs-you.mp3"}));
  EXPECT_EQ(get(dir.path / "sounds" / "needs-you.mp3"), "ID3");
  // The extension differs from the older copy's, so writing the new file does not overwrite the
  // old one; it has to be removed separately.
  EXPECT_FALSE(fs::exists(dir.path / "sounds" / "needs-you.wav"));
  EXPECT_TRUE(fs::exists(dir.path / "sounds" / "finished.wav"));
  // Without an extension it is kept as a WAV under its own name; a name that is not UTF-8 is
  // saved with replacement marks, never as the raw bytes.
  put(dir / "Doorbell", "RIFF");
  EXPECT_EQ(import(false, dir / "Doorbell"), (records::CustomSound{"Doorbell", "finished.wav"}));
  EXPECT_EQ(get(dir.path / "sounds" / "finished.wav"), "RIFF");
  put(dir / "Ding\xff.ogg", "OggS");
  // Only the displayed name carries the replacement mark. The copy's name is built from the alert
  // and the readable extension ogg, so the bad byte does not reach it.
  EXPECT_EQ(import(false, dir / "Ding\xff.ogg"), (records::CustomSound{"Ding\uFFFD.ogg", "finished.ogg"}));
  EXPECT_FALSE(fs::exists(dir.path / "sounds" / "finished.wav"));
  // An extension that is not text is none: the copy is a WAV, and the older copy goes.
  put(dir / "Gong.\xfe", "RIFF");
  EXPECT_EQ(import(true, dir / "Gong.\xfe"), (records::CustomSound{"Gong.\uFFFD", "needs-you.wav"}));
  EXPECT_FALSE(fs::exists(dir.path / "sounds" / "needs-you.mp3"));
  EXPECT_TRUE(fs::exists(dir.path / "sounds" / "finished.ogg"));
  // A file that cannot be read is not copied, and the alert's earlier copy stays.
  const auto gone = import(false, dir / "gone.wav");
  // The error may be read only when there is no value, so the test has to end here if the import
  // succeeded.
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().message().find("gone.wav"), std::string::npos) << gone.error().message();
  EXPECT_TRUE(fs::exists(dir.path / "sounds" / "finished.ogg"));
  // The slider counts in percent: 45 becomes 0.45, and 150 is held at full volume.
  EXPECT_FLOAT_EQ(state::alerts::volume_from_slider(150), 1.0f);
  EXPECT_FLOAT_EQ(state::alerts::volume_from_slider(45), 0.45f);
  // The folder is the settings path without its last extension, so it lies beside the file and
  // keeps the .sounds part of the name.
  EXPECT_EQ(state::alerts::sounds_folder("/d/vasdel-desktop.sounds.json"),
            fs::path("/d/vasdel-desktop.sounds"));
}

TEST(NotifyFile, CardsAndKeys) {
  using state::alerts::NotifyPrefs;
  TempDir dir;
  const auto path = dir / "a.notifications.json";
  // No file, an unreadable one and one that is no record leave the owner gates quiet; a record
  // without the key, even an empty one, turns every kind on.
  NotifyPrefs no_file;
  // Starting from the constructed defaults and turning one flag off means the comparisons also
  // check that the remaining settings keep their defaults.
  no_file.owner_gate = false;
  EXPECT_EQ(NotifyPrefs::load(path), no_file);
  for (const char* text : {"", "{\"on\": tru", "[1, 2]"}) {
    put(path, text);
    EXPECT_EQ(NotifyPrefs::load(path), no_file) << text;
  }
  put(path, "{}");
  EXPECT_EQ(NotifyPrefs::load(path), NotifyPrefs{});
  // Numbers are rounded and then held between 1 and 10: 2.5 gives 3, -4 gives 1 and 25 gives 10. A
  // value of another type gives the default 3.
  const std::pair<const char*, std::uint32_t> cards[] = {
      {"2.5", 3}, {"0", 1}, {"25", 10}, {"-4", 1}, {"\"5\"", 3}, {"null", 3}, {"[]", 3}};
  for (const auto& [value, count] : cards) {
    put(path, std::string("{\"cardsOnScreen\": ") + value + ", \"on\": false}");
    const auto p = NotifyPrefs::load(path);
    EXPECT_EQ(p.cards_on_screen, count) << value;
    // Every row also turns the notifications off, so this shows that an unusable count costs that
    // one field and not the rest of the record.
    EXPECT_FALSE(p.on) << value;
  }
  // The file's key is needsYou. This spelling is an unknown key, so it is skipped and the setting
  // keeps its default of true.
  put(path, R"({"needs_you": false})");
  EXPECT_TRUE(NotifyPrefs::load(path).needs_you);
  ASSERT_TRUE(NotifyPrefs{}.save_to(path));
  EXPECT_EQ(get(path),
            "{\n  \"on\": true,\n  \"cards\": true,\n  \"cardsOnScreen\": 3,\n  \"needsYou\": "
            "true,\n  \"finished\": true,\n  \"pullReady\": true,\n  \"checksFailed\": true,\n  "
            "\"ownerGate\": true\n}");
  EXPECT_EQ(state::alerts::cards_from_slider(2.5), 3u);
  EXPECT_EQ(state::alerts::cards_from_slider(0.2), 1u);
  // NaN needs its own answer, the default 3, because converting it to an integer is undefined in
  // C++.
  EXPECT_EQ(state::alerts::cards_from_slider(std::nan("")), 3u);
}

TEST(ThemeFile, LenientModeAndDefaults) {
  using namespace state::theme;
  using ::theme::read_theme_file;
  using Kind = ThemeMode::Kind;
  TempDir dir;
  const auto path = dir / "a.theme.json";
  EXPECT_EQ(read_theme_file(path), ThemeSetting{});
  EXPECT_EQ(theme_file_text(ThemeSetting{}),
            "{\n  \"mode\": \"system\",\n  \"custom\": {\n    \"base\": \"dark\",\n    \"colors\": "
            "{}\n  },\n  \"accent\": \"vasdel\"\n}");

  // Words are matched with their case, so Dark is unknown and gives System, as do values that are
  // not text. The word default reads as Dark, and a theme id from the gallery selects the gallery
  // kind. The accent in every row survives, so an unknown mode does not refuse the file.
  const std::pair<const char*, Kind> modes[] = {
      {"\"default\"", Kind::Dark}, {"\"Dark\"", Kind::System}, {"3", Kind::System},
      {"null", Kind::System},      {"{}", Kind::System},       {"\"custom\"", Kind::Custom},
      {"\"nord\"", Kind::Gallery}, {"\"vesper\"", Kind::Gallery}};
  for (const auto& [mode, kind] : modes) {
    put(path, std::string("{\"mode\": ") + mode + ", \"accent\": \"system\"}");
    const auto s = read_theme_file(path);
    EXPECT_EQ(s.mode.kind, kind) << mode;
    EXPECT_EQ(s.accent, AccentSource::System) << mode;
  }
  // The repeated colour key takes its last value, #222, in contrast to the sounds file, where a
  // repeated key refuses everything.
  put(path, R"({"mode": "vesper", "custom": {"base": "vesper", "colors": {"accent": "#111", "accent": "#222", "app": "#000"}}})");
  auto s = read_theme_file(path);
  // The mode holds the theme's position in the gallery list, not its id; the id is written again
  // on saving, as the check of the text shows.
  EXPECT_EQ(::theme::gallery_file().themes[s.mode.gallery].id, "vesper");
  // A gallery id as the base reads as Dark and keeps the rest of the file, whereas an unknown word
  // such as sepia further down refuses the file.
  EXPECT_EQ(s.custom.base, ThemeBase::Dark);
  EXPECT_EQ(s.custom.colors.at("accent"), "#222");
  ASSERT_TRUE(save_theme_file(s, path));
  const std::string written = get(path);
  EXPECT_NE(written.find("\"mode\": \"vesper\""), std::string::npos);
  // The colours are written in key order, accent before app. A missing accent would also fail,
  // because npos is the largest value.
  EXPECT_LT(written.find("\"accent\": \"#222\""), written.find("\"app\""));
  EXPECT_FALSE(fs::exists(dir / "a.theme.tmp"));

  // An accent with the wrong case is harsher than an unknown mode: the whole setting falls back,
  // and the valid dark mode is lost with it.
  put(path, R"({"mode": "dark", "accent": "System"})");
  EXPECT_EQ(read_theme_file(path), ThemeSetting{});
  for (const char* base : {"\"sepia\"", "null", "3"}) {
    put(path, std::string(R"({"mode": "custom", "custom": {"base": )") + base + "}}");
    EXPECT_EQ(read_theme_file(path), ThemeSetting{}) << base;
  }
  // A base may also be named by an object with that one member, whose value is null.
  put(path, R"({"mode": "custom", "custom": {"base": {"light": null}}})");
  EXPECT_EQ(read_theme_file(path).custom.base, ThemeBase::Light);
  // The word default is accepted on reading but not written again: a load followed by a save turns
  // it into dark.
  put(path, R"({"mode": "default"})");
  ASSERT_TRUE(save_theme_file(read_theme_file(path), path));
  EXPECT_NE(get(path).find("\"mode\": \"dark\""), std::string::npos);
}

TEST(HomeFile, WrittenFormAndFailures) {
  TempDir dir;
  const auto path = dir / "a.home.json";
  EXPECT_EQ(state::HomePrefs::load(path), state::HomePrefs{});
  ASSERT_TRUE(state::HomePrefs{}.save_to(path));
  EXPECT_EQ(get(path),
            "{\n  \"target\": null,\n  \"draft\": \"\",\n  \"attachments\": [],\n  \"background\": "
            "false,\n  \"agent\": null\n}");

  put(path, R"({"draft": "hello"})");
  EXPECT_EQ(state::HomePrefs::load(path).draft, "hello");
  // The draft is valid in both texts, so getting the defaults shows that one wrong type discards
  // the whole record.
  for (const char* bad : {R"({"draft": "x", "attachments": null})", R"({"draft": "x", "background": "yes"})"}) {
    put(path, bad);
    EXPECT_EQ(state::HomePrefs::load(path), state::HomePrefs{}) << bad;
  }
  // An empty agent record still counts as an agent, with an empty tool name and the other fields
  // null. That differs from null, which means no agent, so the save must keep the record.
  put(path, R"({"agent": {}, "target": null})");
  const auto prefs = state::HomePrefs::load(path);
  ASSERT_TRUE(prefs.agent);
  EXPECT_EQ(prefs.agent->tool, "");
  ASSERT_TRUE(prefs.save_to(path));
  EXPECT_NE(get(path).find("\"agent\": {\n    \"tool\": \"\",\n    \"seat\": null,"), std::string::npos);
  EXPECT_NE(get(path).find("\"follows_default\": null\n  }"), std::string::npos);

  state::HomePrefs bad_path;
  // The byte 0xFF never occurs in valid UTF-8, so this path cannot be put into JSON text. The text
  // of the file is taken first to show that the refused write leaves it alone.
  bad_path.attachments.push_back(fs::path("/tmp/\xff.png"));
  const std::string before = get(path);
  // The write stops without touching the file, and no error reaches the caller.
  EXPECT_TRUE(bad_path.save_to(path));
  EXPECT_EQ(get(path), before);
  const auto refused = bad_path.to_text();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("path contains invalid UTF-8 characters"), std::string::npos);
}

TEST(FiltersFile, DefaultsAndPartialSaves) {
  using namespace views::pages::listing;
  TempDir dir;
  const auto path = dir / "a.filters.json";
  put(path, "{}");
  EXPECT_EQ(load_list_filters(path), state::ListingFilters{});
  put(path, R"({"pulls": {"mine": true}})");
  EXPECT_TRUE(load_list_filters(path).pulls.mine);
  // Null is refused where a record or a query text is expected, and the whole file then reads as
  // the defaults. The state just below is optional, so there null is a proper value.
  for (const char* bad : {R"({"agents": null})", R"({"pulls": {"query": null}})"}) {
    put(path, bad);
    EXPECT_EQ(load_list_filters(path), state::ListingFilters{}) << bad;
  }
  put(path, R"({"pulls": {"state": null}, "processes": {"kind": "weird"}})");
  auto f = load_list_filters(path);
  EXPECT_EQ(f.pulls.state, std::nullopt);
  // Loading keeps the unknown word as plain text; it is the translation to a kind that yields
  // nothing.
  EXPECT_EQ(process_kind_from_word(f.processes.kind), std::nullopt);

  state::AgentFilter agents;
  agents.query = "fix";
  // The type of the filter selects the section to replace. The others are carried over from the
  // stored file, which is why saving one page does not reset another.
  ASSERT_TRUE(save_list_filters(path, agents));
  f = load_list_filters(path);
  EXPECT_EQ(f.agents.query, "fix");
  EXPECT_EQ(f.processes.kind, "weird");  // kept until the processes page saves its own
  EXPECT_EQ(filters_file::read_saved_filter(f.processes).kind, std::nullopt);
  state::ProcessFilter live;
  live.query = "q";
  live.kind = "Servers";
  live.only_running = true;
  // The kind is checked on the way out as well: Servers is not accepted, so null replaces the
  // stored word. The word other passes in both directions.
  ASSERT_TRUE(save_list_filters(path, filters_file::make_saved_filter(live)));
  EXPECT_EQ(load_list_filters(path).processes.kind, std::nullopt);
  live.kind = "other";
  EXPECT_EQ(filters_file::make_saved_filter(live).kind, "other");
  EXPECT_EQ(filters_file::read_saved_filter(filters_file::make_saved_filter(live)).kind, "other");

  const std::string text = get(path);
  std::size_t keys = 0;
  // Counts the lines that have exactly four spaces before a quote, which are the fields inside the
  // sections. Section names stand at two spaces, so they do not match, and neither does anything
  // nested deeper. A field added to a filter changes the 16.
  for (std::size_t at = text.find("\n    \""); at != std::string::npos; at = text.find("\n    \"", at + 1)) ++keys;
  EXPECT_EQ(keys, 16u);
  EXPECT_NE(text.find("\"workspace_id\": null"), std::string::npos);

  // The words map to the codes that the pulls page filters by, and case matters: Merged gives no
  // state filter at all.
  const std::pair<const char*, std::optional<int>> codes[] = {
      {"open", 0}, {"changes-requested", 3}, {"merged", 5}, {"Merged", std::nullopt}};
  for (const auto& [word, code] : codes) {
    state::PullFilter p;
    p.state = word;
    EXPECT_EQ(read_pull_state_filter(p), code) << word;
  }
}

// A save that the disk cuts short (here it refuses every write) leaves the filters stored before
// whole: written over in place, the file would be emptied and every list's filter lost with it.
TEST(FiltersFile, ASaveTheDiskRefusesKeepsTheStoredFilters) {
  using namespace views::pages::listing;
  TempDir dir;
  const auto path = dir / "a.filters.json";
  state::PullFilter pulls;
  pulls.query = "auth";
  state::AgentFilter agents;
  agents.query = "fix";
  // Two sections are stored, so the test covers both the filter being saved and one that is merely
  // carried along.
  ASSERT_TRUE(save_list_filters(path, pulls));
  ASSERT_TRUE(save_list_filters(path, agents));
  const std::string before = get(path);
  struct FullDisk : core::FileCalls {
    // Reports failure as the system call does, with -1 and errno set. The other calls keep their
    // normal behaviour, so the save gets as far as writing its data before it fails.
    ssize_t write(int, const void*, std::size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  agents.query = "fix the login";
  {
    core::ScopedFileCalls scoped(full);
    EXPECT_FALSE(save_list_filters(path, agents));
  }
  EXPECT_EQ(get(path), before);
  EXPECT_EQ(load_list_filters(path).pulls.query, "auth");
  EXPECT_EQ(load_list_filters(path).agents.query, "fix");
}

TEST(PageViewFiles, ReadsCorrectionsAndWrites) {
  using namespace state::page_prefs;
  TempDir dir;
  const auto pr = dir / "a.pull-request.json";
  // The word is matched with its case, so Unified is unknown and gives the default, Split.
  put(pr, R"({"layout": "Unified"})");
  EXPECT_EQ(load_diff_layout(pr), DiffLayout::Split);
  ASSERT_TRUE(save_diff_layout(DiffLayout::Unified, pr));
  EXPECT_EQ(load_diff_layout(pr), DiffLayout::Unified);
  // The one-member object form names the layout too.
  put(pr, R"({"layout": {"unified": null}})");
  EXPECT_EQ(load_diff_layout(pr), DiffLayout::Unified);

  const auto ov = dir / "a.overview.json";
  // A known view word wins over the graph and canvas flags. An unknown one such as table falls
  // through to them, with graph ahead of canvas when both are set, and without a flag the list is
  // shown. So table with canvas gives Canvas, while list with graph stays List.
  const std::pair<const char*, OverviewView> views[] = {
      {R"({"graph": true, "canvas": true})", OverviewView::Graph},
      {R"({"view": "kanban", "graph": true})", OverviewView::Kanban},
      {R"({"view": "table"})", OverviewView::List},
      {R"({"view": "list", "graph": true})", OverviewView::List},
      {R"({"view": "table", "canvas": true})", OverviewView::Canvas},
      {R"({"view": null})", OverviewView::List},
      // A file that is not one record as written gives the defaults.
      {R"({"view": "kanban", "view": "graph"})", OverviewView::List},
      {R"({"view": "kanban"} {})", OverviewView::List},
      {R"({"view": "kanban", "history": 1})", OverviewView::List}};
  for (const auto& [text, view] : views) {
    put(ov, text);
    EXPECT_EQ(load_overview_prefs(ov).view, view) << text;
  }
  // The last row is still in the file and reads as the defaults, so the save replaces it with
  // those. The written record has no graph or canvas key.
  ASSERT_TRUE(save_overview_prefs(load_overview_prefs(ov), ov));
  EXPECT_EQ(get(ov), "{\n  \"view\": \"list\",\n  \"history\": false,\n  \"ended_open\": false,\n  "
                     "\"lanes\": false,\n  \"idle_open\": false\n}");

  const auto graph = dir / "a.graph.json";
  put(graph, R"({"hidden": ["issue", "document", "chart"]})");
  EXPECT_EQ(views::pages::graph::load_hidden_graph_kinds(graph), (std::vector<std::string>{"issue", "document", "chart"}));
  put(graph, R"({"hidden": "issue"})");
  EXPECT_TRUE(views::pages::graph::load_hidden_graph_kinds(graph).empty()) << "a broken file hides nothing";
  ASSERT_TRUE(views::pages::graph::save_graph_prefs({"document", "folder"}, graph));
  EXPECT_EQ(get(graph), "{\n  \"hidden\": [\n    \"document\",\n    \"folder\"\n  ]\n}");

  const auto cb = dir / "a.codebase-graph.json";
  put(cb, R"({"mode": "architecture"})");
  EXPECT_EQ(load_codebase_graph_prefs(cb), (views::codebase_graph::GraphPrefs{CodebaseGraphMode::Architecture, CodebaseGraphPaint::Changes}));
  // A missing paint takes Changes, but an unknown one refuses the file, so the architecture mode
  // is lost as well.
  put(cb, R"({"mode": "architecture", "paint": "size"})");
  EXPECT_EQ(load_codebase_graph_prefs(cb), views::codebase_graph::GraphPrefs{});

  const auto mode = dir / "a.mode.json";
  put(mode, R"({"mode": "studio"})");
  EXPECT_EQ(read_app_mode_file(mode), AppMode::Studio);
  put(mode, R"({"mode": null})");
  EXPECT_EQ(read_app_mode_file(mode), AppMode::Dev);
  // Whatever cannot be read as one record with a known word gives Dev. Two mode keys are refused
  // even though they agree.
  const std::pair<const char*, AppMode> modes[] = {
      {R"({"theme": "dark", "mode": "studio"})", AppMode::Studio},  // other keys are skipped
      {R"({})", AppMode::Dev},
      {R"({"mode": "Studio"})", AppMode::Dev},
      {R"({"mode": "studio", "mode": "studio"})", AppMode::Dev},
      {R"({"mode": "stu)", AppMode::Dev},
  };
  for (const auto& [text, expected] : modes) {
    put(mode, text);
    EXPECT_EQ(read_app_mode_file(mode), expected) << text;
  }
  std::filesystem::remove(mode);
  EXPECT_EQ(read_app_mode_file(mode), AppMode::Dev);
  {
    // At start-up the mode comes from the app's own mode file.
    test_support::AppDataFolder data("prefs-app-mode");
    // The data folder is new and has no mode file, so the start-up load sets Dev for the process.
    load_app_mode();
    EXPECT_EQ(app_mode(), AppMode::Dev);
    // The test writes the mode file directly, so the folder has to be made first.
    std::filesystem::create_directories(resolve_mode_file_path().parent_path());
    put(resolve_mode_file_path(), R"({"mode": "studio"})");
    load_app_mode();
    EXPECT_EQ(app_mode(), AppMode::Studio);
    put(resolve_mode_file_path(), R"({"mode": "Studio"})");
    load_app_mode();
    EXPECT_EQ(app_mode(), AppMode::Dev);
  }
  // The exchange returns the mode it replaced. Dev is what the last load_app_mode above left
  // behind, so this check depends on that block having run.
  EXPECT_EQ(exchange_app_mode(AppMode::Studio), AppMode::Dev);
  EXPECT_EQ(app_mode(), AppMode::Studio);
  // The file was removed earlier, so the mode read next comes from this save and not from a former
  // text.
  ASSERT_TRUE(save_app_mode(AppMode::Studio, mode));
  EXPECT_EQ(read_app_mode_file(mode), AppMode::Studio);
  const auto ask = dir / "a.agent-ask.json";
  EXPECT_FALSE(load_agent_ask_flag(ask));
  ASSERT_TRUE(save_agent_ask(true, ask));
  EXPECT_EQ(get(ask), "{\n  \"ask\": true\n}");
}

TEST(PageViewFiles, CanvasAndPins) {
  using namespace state::page_prefs;
  using namespace state::canvas;
  TempDir dir;
  const auto path = dir / "a.canvas.json";
  // A size needs two numbers. The single 120 refuses the whole file, so the valid expert flag is
  // dropped too.
  put(path, R"({"expert": true, "sizes": {"c": {"card": [120]}}})");
  EXPECT_EQ(CanvasPrefs::load(path), CanvasPrefs{});

  CanvasPrefs prefs;
  prefs.store_canvas("one", true, {"b", "a"}, {{"card", {120.0f, 80.5f}}},
                     {{"simple", {{"card", {1.0f, 2.0f}}}}}, "tree");
  prefs.store_canvas("two", true, {"x"}, {}, {}, "free");
  ASSERT_TRUE(prefs.save(path));
  EXPECT_FALSE(fs::exists(dir / "a.canvas.tmp"));
  auto loaded = CanvasPrefs::load(path);
  EXPECT_EQ(loaded, prefs);
  // The list was handed over as b, a. Since the loaded value also equals prefs, store_canvas had
  // already sorted it in memory, before the save.
  EXPECT_EQ(loaded.collapsed.at("one"), (std::vector<std::string>{"a", "b"}));
  // Empty collections and the grid layout are stored as no entry at all, so going back to them
  // erases the canvas from the maps. The entry for two must remain.
  loaded.store_canvas("one", false, {}, {}, {}, "grid");
  EXPECT_FALSE(loaded.collapsed.contains("one") || loaded.sizes.contains("one") ||
               loaded.positions.contains("one") || loaded.layouts.contains("one"));
  EXPECT_TRUE(loaded.layouts.contains("two"));

  // A switch that changes nothing leaves the file's time as it was set back.
  const auto writes = [&](const char* space, bool on) {
    // Setting the time back by an hour makes a rewrite visible however coarse the file system's
    // clock is, because a new file gets the present time.
    const auto back = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, back);
    EXPECT_TRUE(set_space_canvas_mode(space, on, path));
    return fs::last_write_time(path) != back;
  };
  ASSERT_TRUE(set_space_canvas_mode("s1", true, path));
  EXPECT_TRUE(is_space_canvas_mode("s1", path));
  EXPECT_FALSE(writes("s1", true)) << "already listed";
  EXPECT_TRUE(writes("s1", false));
  EXPECT_FALSE(is_space_canvas_mode("s1", path));
  EXPECT_FALSE(writes("s2", false)) << "not listed";

  ConversationPins pins;
  pins.hosts["h"] = {"a", "b", "a"};
  // Unpinning removes every copy of the id. If it removed just the first, the second a would leave
  // the tab pinned.
  views::tab_strip::toggle_pin(pins, "h", "a");
  EXPECT_EQ(pins.hosts.at("h"), std::vector<std::string>{"b"});
  // Taking out the last pin drops the host's entry too, so no empty lists pile up; pinning for an
  // unknown host creates one.
  views::tab_strip::toggle_pin(pins, "h", "b");
  EXPECT_FALSE(pins.hosts.contains("h"));
  views::tab_strip::toggle_pin(pins, "g", "z");
  const auto pins_path = dir / "a.pins.json";
  ASSERT_TRUE(views::tab_strip::save_pins(pins, pins_path));
  EXPECT_EQ(views::tab_strip::load_pins(pins_path), pins);
}

TEST(PageViewFiles, CanvasFileIsWrittenIndentedAndReadForgivingly) {
  using state::canvas::CanvasPrefs;
  TempDir dir;
  const auto path = dir / "a.canvas.json";
  CanvasPrefs prefs;
  prefs.expert = true;
  prefs.collapsed["space.s1"] = {"tab:t2", "tab:t1"};  // as an older file may hold them
  prefs.canvas_spaces = {"s1"};
  // Sizes and positions are written as pairs of floats, so 640 appears as 640.0 in the expected
  // text.
  prefs.sizes["space.s1"]["pane:p7"] = {640.0f, 400.0f};
  prefs.positions["space.s1"]["expert"]["pane:p7"] = {120.0f, 48.5f};
  prefs.layouts["space.s1"] = "tree";
  // Saving sorts the collapsed list itself, because this one was filled directly and did not pass
  // through store_canvas.
  ASSERT_TRUE(prefs.save(path));
  EXPECT_EQ(get(path),
            "{\n  \"expert\": true,\n  \"collapsed\": {\n    \"space.s1\": [\n      \"tab:t1\",\n      \"tab:t2\"\n    ]\n"
            "  },\n  \"canvas_spaces\": [\n    \"s1\"\n  ],\n  \"sizes\": {\n    \"space.s1\": {\n      \"pane:p7\": [\n"
            "        640.0,\n        400.0\n      ]\n    }\n  },\n  \"positions\": {\n    \"space.s1\": {\n      \"expert\": {\n"
            "        \"pane:p7\": [\n          120.0,\n          48.5\n        ]\n      }\n    }\n  },\n  \"layouts\": {\n"
            "    \"space.s1\": \"tree\"\n  }\n}");

  struct Case {
    const char* what;
    const char* text;
    CanvasPrefs expected;
  };
  CanvasPrefs expert_only;
  expert_only.expert = true;
  // An unknown key is skipped, but text after the record or a value of the wrong type costs the
  // whole file, so expert comes back off in those rows.
  const Case cases[] = {
      {"only the view", R"({"expert": true})", expert_only},
      {"unknown keys are skipped", R"({"expert": true, "zoom": 2})", expert_only},
      {"trailing text", R"({"expert": true} x)", CanvasPrefs{}},
      {"a wrong type", R"({"expert": "yes"})", CanvasPrefs{}},
      {"not JSON", "{", CanvasPrefs{}},
  };
  for (const auto& c : cases) {
    put(path, c.text);
    EXPECT_EQ(CanvasPrefs::load(path), c.expected) << c.what;
  }
}
TEST(ViewPrefFiles, DetailsTerminalCodeViewSidebar) {
  using namespace state;
  using namespace state::details_prefs;
  TempDir dir;
  const auto details = dir / "a.details.json";
  put(details, "{}");
  auto d = load_details_prefs(details);
  EXPECT_TRUE(is_section_open(d, DetailsSection::files_written));
  EXPECT_FALSE(is_section_open(d, DetailsSection::done));
  // The record may also be an array, read by position. The first entry is the summary, which is
  // closed here, and the entries that are absent keep their defaults.
  put(details, "[false]");
  d = load_details_prefs(details);
  EXPECT_FALSE(is_section_open(d, DetailsSection::summary));
  EXPECT_TRUE(is_section_open(d, DetailsSection::steps));
  // The list holds closed libraries, and a toggle adds or removes a name: A, B, then A again
  // leaves B.
  toggle_library_closed(d, "A");
  toggle_library_closed(d, "B");
  toggle_library_closed(d, "A");
  EXPECT_EQ(d.library_closed, std::vector<std::string>{"B"});

  const auto term = dir / "a.terminal.json";
  // Sizes from 6 to 36 are accepted with both ends included. A stored 40 is not clamped to 36 but
  // replaced by the default 11, as is a size given as text.
  const std::pair<const char*, float> sizes[] = {
      {R"({"font_points": 40})", 11.0f}, {R"({"font_points": 6})", 6.0f},
      {R"({"font_points": 36})", 36.0f}, {R"({"font_points": "12"})", 11.0f}};
  for (const auto& [text, size] : sizes) {
    put(term, text);
    EXPECT_EQ(TerminalPrefs::load_font_points(term), size) << text;
  }
  ASSERT_TRUE(TerminalPrefs::save(12.0f, term));
  EXPECT_EQ(get(term), "{\n  \"font_points\": 12.0\n}");
  using Z = TerminalPrefs::Zoom;
  // Zooming clamps where loading falls back: a step up from 35.6 stops at 36 and a step down from
  // 6.4 stops at 6, so a zoomed size can always be loaded again.
  EXPECT_EQ(TerminalPrefs::zoomed(35.6f, Z::in), 36.0f);
  EXPECT_EQ(TerminalPrefs::zoomed(36.0f, Z::in), 36.0f);
  EXPECT_EQ(TerminalPrefs::zoomed(6.4f, Z::out), 6.0f);
  EXPECT_EQ(TerminalPrefs::zoomed(20.0f, Z::reset), 11.0f);

  const auto code = dir / "a.code-view.json";
  // The step is held between -3 and 8, both on loading and when it is changed, so another step up
  // from 8 does nothing.
  put(code, R"({"fontStep": 12})");
  auto c = CodeViewPrefs::load(code);
  EXPECT_EQ(c.font_step, 8);
  c.step_font(1);
  EXPECT_EQ(c.font_step, 8);
  put(code, R"({"fontStep": -7})");
  EXPECT_EQ(CodeViewPrefs::load(code).font_step, -3);
  // A fraction is not a step and refuses the whole file, so the valid wrap setting is lost with
  // it.
  put(code, R"({"fontStep": 1.5, "wrap": true})");
  EXPECT_EQ(CodeViewPrefs::load(code), CodeViewPrefs{});
  ASSERT_TRUE(CodeViewPrefs{}.save(code));
  EXPECT_EQ(get(code), "{\n  \"wrap\": false,\n  \"whitespace\": false,\n  \"lineNumbers\": true,\n  "
                       "\"fontStep\": 0,\n  \"hideWhitespaceChanges\": false,\n  \"hideViewed\": false\n}");

  const auto side = dir / "a.sidebar.json";
  // Loading keeps the names that may be hidden, in file order; files and agents are dropped.
  put(side, R"({"hidden_tabs": ["running", "files", "spaces", "agents"]})");
  EXPECT_EQ(state::SidebarPrefs::load_hidden_sidebar_tabs(side), (std::vector<std::string>{"running", "spaces"}));
  std::vector<std::string> hidden{"pulls", "agents"};
  // The result tells whether the list changed. Here spaces is not added, so after pulls is taken
  // out just agents remains.
  EXPECT_FALSE(state::SidebarPrefs::toggle_hidden_tab(hidden, "spaces"));
  EXPECT_TRUE(state::SidebarPrefs::toggle_hidden_tab(hidden, "pulls"));
  EXPECT_EQ(hidden, std::vector<std::string>{"agents"});
  // A repeated name is removed in one toggle; otherwise the tab would stay hidden after being
  // switched on.
  hidden = {"pulls", "pulls"};
  EXPECT_TRUE(state::SidebarPrefs::toggle_hidden_tab(hidden, "pulls"));
  EXPECT_TRUE(hidden.empty());
  ASSERT_TRUE(state::SidebarPrefs::save_sidebar_prefs({}, side));
  EXPECT_EQ(get(side), "{\n  \"hidden_tabs\": []\n}");

  // The whole word has to match with its case, so neither Agent nor spaces is accepted.
  EXPECT_EQ(parse_scope_word("space"), ScopeWord::space);
  EXPECT_EQ(parse_scope_word("Agent"), std::nullopt);
  EXPECT_EQ(parse_scope_word("spaces"), std::nullopt);
}

// Entries saved when groups were called projects read under the group's key; nothing else moves.
TEST(ViewPrefFiles, ProjectKeysReadAsGroupKeys) {
  // The prefix counts only at the start and with its dot. So projects stays, and so does
  // space.project.b, where it stands in the middle, while the bare prefix becomes group. with
  // nothing after it. The values move with their keys.
  const std::map<std::string, int> saved{
      {"project.alpha", 1}, {"grouping.x", 2}, {"projects", 3}, {"project.", 4}, {"space.project.b", 5}};
  EXPECT_EQ(state::view_prefs::rename_project_keys(saved),
            (std::map<std::string, int>{{"group.alpha", 1},
                                        {"grouping.x", 2},
                                        {"projects", 3},
                                        {"group.", 4},
                                        {"space.project.b", 5}}));
  EXPECT_TRUE(state::view_prefs::rename_project_keys(std::map<std::string, int>{}).empty());
}

}  // namespace
