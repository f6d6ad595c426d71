/*
 * Works out how long a sound plays from its raw bytes, without decoding audio. The entry point at
 * the end tries the WAV, Ogg and MPEG readers in turn and returns the first duration one gives; a
 * reader answers nothing when the data is not its format or lacks what it needs. The readers share
 * no state, just the byte helpers and the units-to-time division. RIFF and Ogg numbers are
 * little-endian, while the MPEG frame header is put together big-endian.
 */
#include "views/model/sounds/sound_files.hpp"

#include <array>
#include <cstring>

#include "core/fs.hpp"
#include "core/text.hpp"

namespace state::sounds {

namespace {

using std::chrono::nanoseconds;

// The caller checks that four bytes exist from `at`. Going through unsigned char keeps a byte such
// as 0x80 from being sign-extended over the higher bits.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint64_t le64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(le32(b, at)) | static_cast<std::uint64_t>(le32(b, at + 4)) << 32;
}

// `per_second` must not be zero; the readers reject a zero rate before calling. For 66,150 units
// at 44,100 per second, whole is 1 and rest 22,050, which gives 1,500,000,000 ns.
nanoseconds of_ratio(std::uint64_t units, std::uint64_t per_second) {
  // Whole seconds first, so long sounds do not overflow the nanoseconds.
  const std::uint64_t whole = units / per_second;
  const std::uint64_t rest = units % per_second;
  return nanoseconds(static_cast<std::int64_t>(whole * 1'000'000'000ULL + rest * 1'000'000'000ULL / per_second));
}

// RIFF/WAVE: the data chunk's size over the format's byte rate.
std::optional<nanoseconds> measure_wav(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::uint32_t byte_rate = 0;
  // Needs a complete 8-byte chunk header at each step, so the id and size can be read without
  // another check.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const std::uint64_t size = le32(b, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      // The 16 bytes of the basic format block must be present, as the channel count at offset 2
      // and the byte rate at offset 8 are read from it.
      if (size < 16 || body + 16 > b.size()) return std::nullopt;
      byte_rate = le32(b, body + 8);
      if (byte_rate == 0 || le16(b, body + 2) == 0) return std::nullopt;
    } else if (id == "data") {
      // The format chunk has to come before the data, or there is no rate to divide by.
      if (byte_rate == 0) return std::nullopt;
      // The declared size can exceed what is there, so only bytes present count: a declared
      // 4,294,967,295 with 88,200 bytes left at 176,400 bytes per second gives half a second.
      const std::uint64_t present = std::min<std::uint64_t>(size, b.size() - body);
      return of_ratio(present, byte_rate);
    }
    // RIFF chunks are padded to an even length and the size leaves the pad byte out: a 5-byte body
    // moves on by 6.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

// Ogg: the last granule position of the first stream over its sample rate (Vorbis), or over
// 48 kHz less the pre-skip (Opus).
std::optional<nanoseconds> measure_ogg(std::string_view b) {
  if (b.size() < 28 || b.substr(0, 4) != "OggS") return std::nullopt;
  std::uint32_t serial = 0;
  std::uint64_t rate = 0, pre_skip = 0;
  std::optional<std::uint64_t> last_granule;
  bool first = true;
  std::size_t at = 0;
  // A page has a 27-byte fixed header, then one length byte per segment, then the body, whose size
  // is the sum of those bytes. A page cut short ends the walk, and the last granule seen before it
  // still counts.
  while (at + 27 <= b.size() && b.substr(at, 4) == "OggS") {
    const std::size_t segments = static_cast<unsigned char>(b[at + 26]);
    if (at + 27 + segments > b.size()) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(b[at + 27 + i]);
    const std::size_t data = at + 27 + segments;
    if (data + body > b.size()) break;
    const std::uint64_t granule = le64(b, at + 6);
    const std::uint32_t page_serial = le32(b, at + 14);
    // The first page must carry the codec's identification header; it fixes the rate and the
    // serial number of the stream to follow. Its own granule is not recorded, so a file with just
    // this page has no length.
    if (first) {
      first = false;
      serial = page_serial;
      const std::string_view packet = b.substr(data, body);
      if (packet.size() >= 16 && packet.substr(0, 7) == "\x01vorbis") {
        rate = le32(packet, 12);
      } else if (packet.size() >= 16 && packet.substr(0, 8) == "OpusHead") {
        rate = 48000;
        pre_skip = le16(packet, 10);
      } else {
        return std::nullopt;
      }
      if (rate == 0) return std::nullopt;
    } else if (page_serial == serial && granule != ~std::uint64_t{0}) {
      last_granule = granule;
    }
    at = data + body;
  }
  if (!last_granule) return std::nullopt;
  // An Opus granule of 48,312 with a pre-skip of 312 leaves 48,000 samples, one second. A granule
  // below the pre-skip gives zero instead of wrapping around.
  return of_ratio(*last_granule > pre_skip ? *last_granule - pre_skip : 0, rate);
}

// MPEG audio (layers I to III): every frame's samples over its sample rate, walking the frames
// from the first one after any ID3v2 tag.
struct Frame {
  // Bytes from this frame's header to the next one, header included.
  std::size_t length = 0;
  std::uint32_t samples = 0;
  std::uint32_t rate = 0;
};

std::optional<Frame> mpeg_frame(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return std::nullopt;
  const auto h = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
  // The top 11 bits are the sync pattern and must all be set.
  if ((h >> 21) != 0x7FF) return std::nullopt;
  const unsigned version = (h >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
  const unsigned layer = (h >> 17) & 3;    // 1: III, 2: II, 3: I
  const unsigned bitrate_index = (h >> 12) & 15;
  const unsigned rate_index = (h >> 10) & 3;
  const unsigned padding = (h >> 9) & 1;
  // Refuses the reserved version, layer and sample rate values, the invalid bitrate index 15, and
  // index 0 (free format), which gives no bitrate to compute a length from. It also keeps the
  // table lookups below in range.
  if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return std::nullopt;
  static constexpr std::array<std::array<std::uint16_t, 15>, 5> kBitrates = {{
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 layers II, III
  }};
  static constexpr std::array<std::uint32_t, 3> kRates = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const std::size_t table = mpeg1 ? (layer == 3 ? 0 : layer == 2 ? 1 : 2) : (layer == 3 ? 3 : 4);
  const std::uint64_t bitrate = std::uint64_t{kBitrates[table][bitrate_index]} * 1000;
  // MPEG-2 halves the MPEG-1 rates and 2.5 quarters them: 44,100 becomes 22,050 or 11,025.
  const std::uint32_t rate = kRates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  Frame f;
  f.rate = rate;
  if (layer == 3) {
    f.samples = 384;
    f.length = static_cast<std::size_t>((12 * bitrate / rate + padding) * 4);
  } else {
    f.samples = (layer == 1 && !mpeg1) ? 576 : 1152;
    // The header FF FB 90 00 is MPEG-1 layer III at 128 kbit/s and 44,100 Hz without padding: 144
    // * 128,000 / 44,100 gives 417 bytes for 1,152 samples.
    f.length = static_cast<std::size_t>(f.samples / 8 * bitrate / rate + padding);
  }
  if (f.length < 4) return std::nullopt;
  return f;
}

std::optional<nanoseconds> measure_mpeg(std::string_view b, double limit_seconds) {
  std::size_t at = 0;
  if (b.size() >= 10 && b.substr(0, 3) == "ID3") {
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(b[i]) & 0x7F); };
    // The tag size keeps 7 bits per byte and leaves out the 10-byte tag header: size bytes 0, 0,
    // 2, 1 mean 257, so the audio starts at 267. The flag tested next announces a footer of 10
    // more bytes.
    at = 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9));
    if (static_cast<unsigned char>(b[5]) & 0x10) at += 10;
  }
  // The first frame must start here, and be followed by another frame or the end of the data
  // (or a trailing tag): two bytes that only look like a header do not make a sound.
  auto first = mpeg_frame(b, at);
  if (!first || at + first->length > b.size()) return std::nullopt;
  const std::size_t next = at + first->length;
  if (next != b.size() && !mpeg_frame(b, next) && b.substr(next, 3) != "TAG") return std::nullopt;
  double seconds = 0;
  // Stops at the first position without a complete frame, such as a trailing tag or the end of the
  // data.
  while (auto f = mpeg_frame(b, at)) {
    if (at + f->length > b.size()) break;
    if (seconds >= limit_seconds + 1) return nanoseconds(static_cast<std::int64_t>((limit_seconds + 1) * 1e9));
    seconds += static_cast<double>(f->samples) / f->rate;
    at += f->length;
  }
  return nanoseconds(static_cast<std::int64_t>(seconds * 1e9 + 0.5));
}

}  // namespace

}  // namespace state::sounds

namespace views::pages::sound_settings {

core::Result<std::chrono::nanoseconds> measure_sound(std::string_view bytes, int limit_seconds) {
  using namespace state::sounds;
  // An optional holding zero still counts as an answer, so a WAV with an empty data chunk measures
  // as zero and not as an unrecognized format.
  if (auto d = measure_wav(bytes)) return *d;
  if (auto d = measure_ogg(bytes)) return *d;
  if (auto d = measure_mpeg(bytes, limit_seconds)) return *d;
  return core::fail("Unrecognized format");
}

}  // namespace views::pages::sound_settings
