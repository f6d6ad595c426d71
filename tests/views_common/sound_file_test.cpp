/*
 * Builds small WAV, MP3 and Ogg files in memory and uses them to check how a sound's length is
 * measured, which files are accepted and what a choice does to the alert's settings. The checks go
 * from narrow to wide: bytes alone, then a path with a size, then a file on disk, and last the
 * stored choice with its copy in the sounds folder. The builders write only as much of each format
 * as measuring needs, so their output is not meant for playing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "views/common/sounds/sounds.hpp"
#include "views/model/sounds/sound_files.hpp"
#include "views/common/sound_file.hpp"
#include "views/pages/sound_settings/sound_settings.hpp"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Lowest byte first, as WAV and Ogg store their numbers: 44100, or 0xAC44, is written as 44 AC 00
// 00.
void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// PCM, mono, 16-bit: `rate` × 2 bytes a second.
std::string wav(double seconds, std::uint32_t rate = 8000) {
  // Samples are cut to a whole number before doubling, so the data never ends in half a sample.
  // Two seconds at 8000 give 16000 samples and 32000 bytes.
  const auto data = static_cast<std::uint32_t>(seconds * rate) * 2;
  std::string s = "RIFF";
  put32(s, 36 + data);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, 1);
  put32(s, rate);
  put32(s, rate * 2);
  put16(s, 2);
  put16(s, 16);
  s += "LIST";  // a chunk before the data, which the reader steps over
  put32(s, 3);
  s += "abc";
  // A chunk of odd length is followed by a pad byte that its size of 3 leaves out. A reader that
  // forgets it lands one byte early and misses "data".
  s.push_back('\0');
  s += "data";
  put32(s, data);
  s.append(data, '\0');
  return s;
}

// MPEG-1 layer III frames, 128 kbit/s at 44.1 kHz: 417 bytes and 1152 samples each.
std::string mp3(int frames, bool id3 = false) {
  std::string s;
  if (id3) {
    s = "ID3";
    // The length is given because the text holds NUL bytes, at which a plain literal would end.
    s += std::string("\x04\x00\x00\x00\x00\x00\x14", 7);  // 20 bytes of tag
    s.append(20, 'x');
  }
  for (int i = 0; i < frames; ++i) {
    s += std::string("\xFF\xFB\x90\x00", 4);
    // With the 4 header bytes this makes the 417 of one frame. The next header must start exactly
    // there for the frames to be counted.
    s.append(413, '\0');
  }
  return s;
}

// The granule is the stream's position at the end of the page, in samples for Vorbis. The body
// goes in as a single segment whose length is one byte, so it must stay under 255 bytes; the
// bodies used here have 30, 40 and 50.
std::string ogg_page(std::uint64_t granule, std::uint32_t sequence, const std::string& body) {
  std::string s = "OggS";
  s.push_back('\0');
  // The first page carries the flag that begins a stream.
  s.push_back(sequence == 0 ? '\x02' : '\0');
  put32(s, static_cast<std::uint32_t>(granule));
  put32(s, static_cast<std::uint32_t>(granule >> 32));
  // The stream's serial number, the same on every page so that they belong together.
  put32(s, 77);
  put32(s, sequence);
  put32(s, 0);
  s.push_back('\x01');
  s.push_back(static_cast<char>(body.size()));
  return s + body;
}

// A Vorbis stream at 44.1 kHz whose last page ends at `seconds`.
std::string ogg(double seconds) {
  std::string id = std::string("\x01vorbis", 7);
  put32(id, 0);
  id.push_back('\x01');
  put32(id, 44100);
  id.append(12, '\0');
  id += "\xB8\x01";
  // Three seconds end at sample 132300. The page before it says 66150, so a reader that stops at
  // an earlier page gets half the length. The all-ones granule on the second page means that no
  // packet ends there, and it must not be read as a position.
  const auto end = static_cast<std::uint64_t>(seconds * 44100);
  return ogg_page(0, 0, id) + ogg_page(~std::uint64_t{0}, 1, std::string(40, 'c')) + ogg_page(end / 2, 2, std::string(50, 'a')) +
         ogg_page(end, 3, std::string(50, 'b'));
}

TEST(SoundFile, LengthsOfTheThreeKinds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<double> seconds;
    int limit = 60;
  };
  // 200 MP3 frames last 5.22 s: a limit of 1 stops the count at 2 s, while a limit of 5 lets it
  // reach the end. The shortened WAV keeps 8000 bytes after its 56 of headers, which is 0.5 s
  // whatever its header claims. The literal before "abc" is split because those letters would
  // otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"wav 2 s", wav(2), 2.0},
      // A header's length is the length, whatever the limit; frames are counted to one past it.
      {"wav 2 s, limit 0", wav(2), 2.0, 0},
      {"mp3 counted no further than a second past the limit", mp3(200), 2.0, 1},
      {"mp3 under the limit counted whole", mp3(200), 200 * 1152 / 44100.0, 5},
      {"wav cut short", wav(2).substr(0, 8056), 0.5},
      {"mp3 77 frames", mp3(77), 77 * 1152 / 44100.0},
      {"mp3 after a tag", mp3(10, true), 10 * 1152 / 44100.0},
      {"one mp3 frame", mp3(1), 1152 / 44100.0},
      {"ogg 3 s", ogg(3), 3.0},
      {"text", "just some notes\n", std::nullopt},
      {"a header and nothing", std::string("\xFF\xFB\x90\x00" "abc", 7), std::nullopt},
      {"empty", "", std::nullopt},
      {"wave without format", std::string("RIFF\x04\x00\x00\x00WAVEdata\x00\x00\x00\x00", 20), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto length = views::pages::sound_settings::measure_sound(c.bytes, c.limit);
    // Both sides must agree before either is dereferenced below.
    ASSERT_EQ(length.has_value(), c.seconds.has_value());
    if (!c.seconds) {
      EXPECT_EQ(length.error().message(), "Unrecognized format");
    }
    if (c.seconds) {
      EXPECT_NEAR(std::chrono::duration<double>(*length).count(), *c.seconds, 1e-6);
    }
  }
}

TEST(SoundFile, NameAndSizeRules) {
  const char* const kind = "Choose a .wav, .mp3 or .ogg file.";
  const char* const size = "The file must be 1 MB or smaller.";
  struct Case {
    const char* path;
    std::uint64_t bytes;
    const char* message;
  };
  // A megabyte is 1,000,000 bytes here, and exactly that many still pass. The kind is judged
  // before the size, so the large .flac is told about its kind. Only the last extension counts, in
  // any case, and it needs a name before it: "/s/.wav" is refused.
  const Case cases[] = {
      {"/s/alert.WAV", 500'000, nullptr},   {"/s/alert.flac", 2'000'000, kind}, {"/s/alert.mp3", 1'000'000, nullptr},
      {"/s/alert.mp3", 1'000'001, size},    {"/s/wav", 10, kind},               {"/s/.wav", 10, kind},
      {"/s/..", 10, kind},                  {"/s.d/alert", 10, kind},           {"C:\\s\\a.Ogg", 10, nullptr},
      {"/s/a.tar.ogg", 10, nullptr},        {"/s/a.", 10, kind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto got = views::sounds::Sounds::check_custom_file(c.path, c.bytes);
    EXPECT_EQ(got, c.message ? std::optional<std::string>(c.message) : std::nullopt);
  }
}

TEST(SoundFile, APickedFileIsCheckedWhole) {
  const fs::path dir = fs::path(VASDEL_BINARY_DIR) / "sound-file-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const char* const longer = "The sound must be 5 seconds or shorter.";
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // Exactly 5 seconds pass and 5.01 do not. The 70 second WAV holds 1,120,000 bytes of sound, so
  // its size is reported before its length. The first file has a high rate to be large, about 500
  // kB, yet short.
  const Case cases[] = {
      {"alert.WAV", wav(2, 125'000), nullptr},
      {"five.wav", wav(5), nullptr},
      {"longer.wav", wav(5.01), longer},
      {"short.mp3", mp3(77), nullptr},
      {"long.mp3", mp3(200), longer},
      {"tagged.mp3", mp3(40, true), nullptr},
      {"three.ogg", ogg(3), nullptr},
      {"six.ogg", ogg(6), longer},
      {"notes.ogg", "remember the milk\n", "This file could not be decoded as a sound."},
      {"big.flac", std::string(2'000'000, 'x'), "Choose a .wav, .mp3 or .ogg file."},
      {"huge.wav", wav(70), "The file must be 1 MB or smaller."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    const auto got = views::pages::sound_settings::SoundSettings::check_sound_file((dir / c.name).string());
    EXPECT_EQ(got, c.message ? std::optional<std::string>(c.message) : std::nullopt);
  }
  // This file was never written, and the system's own reason is passed on.
  EXPECT_EQ(views::pages::sound_settings::SoundSettings::check_sound_file((dir / "gone.wav").string()), "No such file or directory");
}

// A chosen file becomes the alert's own sound, or its refusal or copy failure shows under that
// alert only; a cancelled choice only ends the choosing.
TEST(SoundFile, AChosenFileIsKeptOrSaysWhyUnderItsOwnAlert) {
  using records::SoundEvent;
  const fs::path dir = fs::path(VASDEL_BINARY_DIR) / "sound-choice-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "Ping.WAV", std::ios::binary) << wav(1);
  // A plain file where the sounds folder should be: nothing can be copied into it.
  std::ofstream(dir / "blocked") << "x";

  struct Case {
    const char* name;
    SoundEvent kind;
    // The outcome of the earlier check: a path that passed, or the refusal to show.
    core::Result<fs::path> chosen;
    fs::path folder;
    bool kept;
    std::optional<std::string> error;  // starts with
  };
  const Case cases[] = {
      {"kept", SoundEvent::NeedsYou, dir / "Ping.WAV", dir / "sounds", true, std::nullopt},
      {"refused by the check", SoundEvent::NeedsYou, core::fail("The sound must be 5 seconds or shorter."), dir / "sounds",
       false, "The sound must be 5 seconds or shorter."},
      {"copy failed", SoundEvent::Finished, dir / "Ping.WAV", dir / "blocked", false, "The file could not be kept: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views::ui::SoundChoiceState state;
    const SoundEvent other = c.kind == SoundEvent::Finished ? SoundEvent::NeedsYou : SoundEvent::Finished;
    // Both alerts start with an error, so the checks can tell a cleared or replaced one from one
    // left alone.
    state.errors[other] = "the other alert's";
    state.errors[c.kind] = "an earlier one";
    state.choosing = c.kind;
    records::SoundPrefs prefs;
    const records::SoundPrefs before = prefs;
    EXPECT_EQ(views::ui::apply_chosen_file(state, prefs, c.chosen, c.folder), c.kept);
    EXPECT_FALSE(state.choosing);
    EXPECT_EQ(state.errors[other], "the other alert's");
    const auto& setting = c.kind == SoundEvent::NeedsYou ? prefs.needs_you : prefs.finished;
    if (c.kept) {
      // Asked with contains, because operator[] would add an empty entry for a missing key.
      EXPECT_FALSE(state.errors.contains(c.kind));
      ASSERT_TRUE(setting.custom);
      EXPECT_EQ(setting.custom->name, "Ping.WAV");
      // The name is what the user picked, while the file is what the copy is called inside the
      // folder.
      EXPECT_TRUE(fs::exists(c.folder / setting.custom->file)) << setting.custom->file;
    } else {
      // A failed choice must leave the preferences exactly as they were.
      EXPECT_EQ(prefs, before);
      EXPECT_TRUE(state.errors[c.kind].starts_with(*c.error)) << state.errors[c.kind];
      // The copy failure says why after its prefix.
      if (c.error->ends_with(": ")) {
        EXPECT_GT(state.errors[c.kind].size(), c.error->size());
      }
    }
  }

  views::ui::SoundChoiceState cancelled;
  cancelled.choosing = SoundEvent::Finished;
  cancelled.errors[SoundEvent::Finished] = "kept";
  views::ui::clear_choosing(cancelled);
  EXPECT_FALSE(cancelled.choosing);
  EXPECT_EQ(cancelled.errors[SoundEvent::Finished], "kept");
}

}  // namespace
