#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ui/sound_mix.hpp"

namespace {

using ui::sound::Layout;
using ui::sound::Mixer;
using ui::sound::Pcm;

void put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A WAV file of the given sample layout around `data`.
std::string wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data, std::uint32_t data_size_field = 0) {
  std::string f = "RIFF";
  put(f, 0, 4);
  f += "WAVE";
  f += "LIST";  // a chunk the reader must step over, odd-sized so its pad byte counts
  put(f, 3, 4);
  f += "abc";
  f.push_back('\0');
  f += "fmt ";
  put(f, 16, 4);
  put(f, format, 2);
  put(f, channels, 2);
  put(f, rate, 4);
  put(f, rate * channels * bits / 8, 4);
  put(f, channels * bits / 8, 2);
  put(f, bits, 2);
  f += "data";
  put(f, data_size_field ? data_size_field : static_cast<std::uint32_t>(data.size()), 4);
  return f + data;
}

TEST(AlertSoundSamples, WavFilesOfEachSampleFormat) {
  std::string s16;
  put(s16, 0x7FFF, 2);
  put(s16, 0x8000, 2);
  put(s16, 0, 2);
  std::string u8 = {static_cast<char>(255), static_cast<char>(0), static_cast<char>(128)};
  std::string s24;
  put(s24, 0x400000, 3);
  std::string f32;
  const float half = -0.5f;
  std::uint32_t raw;
  std::memcpy(&raw, &half, 4);
  put(f32, raw, 4);
  struct Case {
    std::string file;
    Layout layout;
    std::vector<float> samples;
  };
  const Case cases[] = {
      {wav(1, 1, 44100, 16, s16), {44100, 1}, {32767.0f / 32768.0f, -1.0f, 0.0f}},
      {wav(1, 1, 8000, 8, u8), {8000, 1}, {127.0f / 128.0f, -1.0f, 0.0f}},
      {wav(1, 1, 48000, 24, s24), {48000, 1}, {0.5f}},
      {wav(3, 1, 22050, 32, f32), {22050, 1}, {-0.5f}},
      // Two channels: the samples stay interleaved; a dangling half frame is not played.
      {wav(1, 2, 44100, 16, s16), {44100, 2}, {32767.0f / 32768.0f, -1.0f}},
      // A size that runs past the end (a streamed file): what is there plays.
      {wav(1, 1, 44100, 16, s16, 0xFFFFFFFF), {44100, 1}, {32767.0f / 32768.0f, -1.0f, 0.0f}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    std::string error;
    const auto pcm = ui::sound::decode_wav(cases[i].file, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->layout, cases[i].layout);
    ASSERT_EQ(pcm->samples.size(), cases[i].samples.size());
    for (std::size_t k = 0; k < pcm->samples.size(); ++k) EXPECT_NEAR(pcm->samples[k], cases[i].samples[k], 1e-6);
  }
}

TEST(AlertSoundSamples, WavFilesThatCannotPlaySayWhy) {
  const std::string header_only = wav(1, 1, 44100, 16, "").substr(0, 30);
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"ID3 an mp3 file", "not a WAV file"},
      {header_only, "the WAV file is cut short"},
      {wav(2, 1, 44100, 4, "xx"), "the WAV file's sample format cannot be played"},
      {wav(1, 0, 44100, 16, "xx"), "the WAV file's sample format cannot be played"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ui::sound::decode_wav(c.bytes, error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(ui::sound::is_wav("ID3 an mp3 file"));
}

TEST(AlertSoundSamples, ConversionToTheOutputsRateAndChannels) {
  const Pcm mono{{2, 1}, {0.0f, 1.0f}};
  // Twice the rate: every other sample lies halfway; a mono sound goes to both channels.
  EXPECT_EQ(ui::sound::convert_pcm(mono, {4, 2}), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f}));
  const Pcm stereo{{4, 2}, {1.0f, 0.0f, 0.5f, 0.5f, -1.0f, 0.0f, 0.0f, 0.0f}};
  EXPECT_EQ(ui::sound::convert_pcm(stereo, {2, 1}), (std::vector<float>{0.5f, -0.5f}));
  EXPECT_EQ(ui::sound::convert_pcm(stereo, {4, 2}), stereo.samples);
  EXPECT_TRUE(ui::sound::convert_pcm(Pcm{{44100, 1}, {}}, {48000, 2}).empty());
}

// Sounds added close together overlap, each at its own volume (held to 0..1), the sum held to
// -1..1; a sound that has been read to its end is dropped, and silence follows.
TEST(AlertSoundSamples, TheMixerOverlapsSoundsAndDropsFinishedOnes) {
  Mixer mixer;
  mixer.add({0.5f, 0.5f, 0.5f}, 2.0f);
  mixer.add({0.25f, 1.0f}, 0.5f);
  std::vector<float> out(2);
  mixer.read(out.data(), out.size());
  EXPECT_EQ(out, (std::vector<float>{0.625f, 1.0f}));
  EXPECT_EQ(mixer.drop_finished(), 1u);
  mixer.add({-1.0f}, -3.0f);
  out.assign(3, 9.0f);
  mixer.read(out.data(), out.size());
  EXPECT_EQ(out, (std::vector<float>{0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(mixer.drop_finished(), 0u);
  mixer.add({0.1f}, 1.0f);
  mixer.clear();
  out.assign(1, 9.0f);
  mixer.read(out.data(), out.size());
  EXPECT_EQ(out, std::vector<float>{0.0f});
}

}  // namespace
