#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The alert player's sample work, free of the audio stack (and kept in this header, since the
// player's module is built apart from the program's libraries): reading WAV bytes, bringing decoded
// samples to the output's rate and channels, and the mixer that plays any number of sounds at once
// on one open output. The player module (modules/sound.cpp) feeds the output from `Mixer::read`.
namespace ui::sound {

struct Layout {
  int rate = 44'100;
  int channels = 1;
  bool operator==(const Layout&) const = default;
};

// Interleaved samples in -1..1.
struct Pcm {
  Layout layout;
  std::vector<float> samples;
};

// Whether the bytes start as a WAV file does ("RIFF" … "WAVE").
bool is_wav(std::string_view bytes);

// The samples of a WAV file: integer PCM of 8, 16, 24 or 32 bits, or 32- or 64-bit floats. None,
// with `error` saying why in plain words, for anything else or a file cut short.
std::optional<Pcm> decode_wav(std::string_view bytes, std::string& error);

// The samples at the output's rate and channel count: linear between neighbouring samples, a mono
// sound on every channel, several channels folded into one by their mean.
std::vector<float> convert_pcm(const Pcm& in, Layout out);

// The sounds playing on the open output. Each added sound is a sink of its own, at its own volume,
// summed with the others; a sink has finished once all of its samples were read. Added from the
// player thread, read from the audio output's.
class Mixer {
 public:
  // `samples` at the output's layout; `volume` is held to 0..1.
  void add(std::vector<float> samples, float volume);
  // Fills `out` with the next `count` samples of all the sinks summed (silence where none plays),
  // each sum held to -1..1.
  void read(float* out, std::size_t count);
  // Drops the sinks that have finished; gives how many still play.
  std::size_t drop_finished();
  // Stops and drops every sink.
  void clear();

 private:
  struct Sink {
    std::vector<float> samples;
    std::size_t at = 0;
    float volume = 1;
  };
  std::mutex mutex_;
  std::vector<Sink> sinks_;
};



namespace detail {

inline std::uint32_t wav_le(std::string_view b, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

constexpr std::uint16_t kWavIntegerPcm = 1;
constexpr std::uint16_t kWavFloatPcm = 3;
constexpr std::uint16_t kWavExtensible = 0xFFFE;

inline float wav_sample_at(std::string_view data, std::size_t at, std::uint16_t format, std::uint16_t bits) {
  if (format == kWavFloatPcm) {
    if (bits == 32) {
      const std::uint32_t raw = wav_le(data, at, 4);
      float f;
      std::memcpy(&f, &raw, 4);
      return std::isfinite(f) ? f : 0.0f;
    }
    const std::uint64_t raw = wav_le(data, at, 4) | (static_cast<std::uint64_t>(wav_le(data, at + 4, 4)) << 32);
    double d;
    std::memcpy(&d, &raw, 8);
    return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
  }
  if (bits == 8) return (static_cast<float>(static_cast<unsigned char>(data[at])) - 128.0f) / 128.0f;
  const std::uint32_t raw = wav_le(data, at, bits / 8);
  const std::uint32_t sign = 1u << (bits - 1);
  const auto value = static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
  return static_cast<float>(static_cast<double>(value) / static_cast<double>(sign));
}

}  // namespace detail

inline bool is_wav(std::string_view b) { return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE"; }

inline std::optional<Pcm> decode_wav(std::string_view b, std::string& error) {
  if (!is_wav(b)) {
    error = "not a WAV file";
    return std::nullopt;
  }
  std::optional<std::string_view> data;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  bool have_format = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const std::size_t size = detail::wav_le(b, at + 4, 4);
    const std::size_t body = at + 8;
    const std::size_t room = std::min(size, b.size() - body);
    if (id == "fmt ") {
      if (room < 16) break;
      format = static_cast<std::uint16_t>(detail::wav_le(b, body, 2));
      channels = static_cast<std::uint16_t>(detail::wav_le(b, body + 2, 2));
      rate = detail::wav_le(b, body + 4, 4);
      bits = static_cast<std::uint16_t>(detail::wav_le(b, body + 14, 2));
      if (format == detail::kWavExtensible && room >= 26) format = static_cast<std::uint16_t>(detail::wav_le(b, body + 24, 2));
      have_format = true;
    } else if (id == "data") {
      // A writer that streamed the file may leave the size too large: what is there is played.
      data = b.substr(body, room);
      break;
    }
    if (size > b.size() - body) break;
    at = body + size + (size & 1);
  }
  if (!have_format || !data) {
    error = "the WAV file is cut short";
    return std::nullopt;
  }
  const bool integer = format == detail::kWavIntegerPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floats = format == detail::kWavFloatPcm && (bits == 32 || bits == 64);
  if (!(integer || floats) || channels == 0 || rate == 0) {
    error = "the WAV file's sample format cannot be played";
    return std::nullopt;
  }
  Pcm pcm;
  pcm.layout = {static_cast<int>(rate), channels};
  const std::size_t step = bits / 8;
  const std::size_t frames = data->size() / (step * channels);
  pcm.samples.reserve(frames * channels);
  for (std::size_t i = 0; i < frames * channels; ++i) pcm.samples.push_back(detail::wav_sample_at(*data, i * step, format, bits));
  return pcm;
}

inline std::vector<float> convert_pcm(const Pcm& in, Layout out) {
  const auto in_channels = static_cast<std::size_t>(std::max(in.layout.channels, 1));
  const auto out_channels = static_cast<std::size_t>(std::max(out.channels, 1));
  const std::size_t frames = in.samples.size() / in_channels;
  // The source's frame `f`, folded or spread to the output's channel `c`.
  const auto at = [&](std::size_t f, std::size_t c) {
    const float* frame = in.samples.data() + f * in_channels;
    if (in_channels == out_channels) return frame[c];
    if (in_channels == 1) return frame[0];
    if (out_channels == 1) {
      float sum = 0;
      for (std::size_t k = 0; k < in_channels; ++k) sum += frame[k];
      return sum / static_cast<float>(in_channels);
    }
    return frame[std::min(c, in_channels - 1)];
  };
  if (frames == 0 || in.layout.rate <= 0 || out.rate <= 0) return {};
  const double ratio = static_cast<double>(in.layout.rate) / static_cast<double>(out.rate);
  const auto out_frames = static_cast<std::size_t>(std::floor(static_cast<double>(frames) / ratio));
  std::vector<float> samples;
  samples.reserve(out_frames * out_channels);
  for (std::size_t f = 0; f < out_frames; ++f) {
    const double pos = static_cast<double>(f) * ratio;
    const auto first = static_cast<std::size_t>(pos);
    const std::size_t second = std::min(first + 1, frames - 1);
    const auto t = static_cast<float>(pos - static_cast<double>(first));
    for (std::size_t c = 0; c < out_channels; ++c) samples.push_back(at(first, c) * (1 - t) + at(second, c) * t);
  }
  return samples;
}

inline void Mixer::add(std::vector<float> samples, float volume) {
  std::lock_guard lock(mutex_);
  sinks_.push_back({std::move(samples), 0, std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f)});
}

inline void Mixer::read(float* out, std::size_t count) {
  std::fill(out, out + count, 0.0f);
  std::lock_guard lock(mutex_);
  for (Sink& s : sinks_) {
    const std::size_t n = std::min(count, s.samples.size() - s.at);
    for (std::size_t i = 0; i < n; ++i) out[i] += s.samples[s.at + i] * s.volume;
    s.at += n;
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

inline std::size_t Mixer::drop_finished() {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [](const Sink& s) { return s.at >= s.samples.size(); });
  return sinks_.size();
}

inline void Mixer::clear() {
  std::lock_guard lock(mutex_);
  sinks_.clear();
}

}  // namespace ui::sound
