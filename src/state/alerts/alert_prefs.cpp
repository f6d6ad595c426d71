/*
 * Loads and writes the sound and notification preferences, and turns an alert choice into WAV
 * bytes. Each file is read into a private Stored record first, which is then judged and copied
 * into the public one, so absent keys, nulls and odd numbers are settled before callers see them.
 * Writing goes through a text builder whose keys must match the JSON descriptions used for
 * reading. Quiet hours stay as clock text in the record and are parsed again at each check.
 */
#include "state/alerts/alert_prefs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "records/pref_docs.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "json/describe.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state::alerts {

// All three number kinds are widened to double so that one rounding and one pair of bounds serve
// them: 2.5 gives 3, -4 gives 1 and 10.5 gives 10.
std::uint32_t NotifyPrefs::read_cards_on_screen(const json::Value& value) {
  constexpr std::uint32_t kFallback = 3;
  double number = 0;
  switch (value.kind()) {
    case json::Value::Kind::Unsigned:
      number = static_cast<double>(value.as_unsigned());
      break;
    case json::Value::Kind::Signed:
      number = static_cast<double>(value.as_signed());
      break;
    case json::Value::Kind::Float:
      number = value.as_float();
      break;
    default:
      return kFallback;
  }
  if (!std::isfinite(number)) return kFallback;
  const double rounded = std::round(number);  // halves away from zero
  // Both bounds are tested before the cast, since converting a negative or oversized double to an
  // unsigned integer is undefined.
  if (rounded < 1) return 1;
  if (rounded > 10) return 10;
  return static_cast<std::uint32_t>(rounded);
}

namespace {

using records::AlertSetting;
using records::AlertSound;
using records::QuietHours;

// The finite test has to come first: clamp would pass NaN through, and would turn infinity into
// full volume instead of the fallback.
void repair_volume(float& volume, float fallback) {
  if (!std::isfinite(volume)) volume = fallback;
  else volume = std::clamp(volume, 0.0f, 1.0f);
}

// "custom" is written even when there is none, as null, so the object has the same keys every
// time.
void write_alert(json::Writer& w, std::string_view key, const AlertSetting& a) {
  w.key(key);
  w.begin_object();
  json::write_member(w, "on", a.on);
  json::write_member(w, "sound", a.sound);
  json::write_member(w, "volume", a.volume);
  w.key("custom");
  if (a.custom) {
    w.begin_object();
    json::write_member(w, "name", a.custom->name);
    json::write_member(w, "file", a.custom->file);
    w.end_object();
  } else {
    w.null();
  }
  w.end_object();
}

// A short tone with an exponential fade, as 16-bit mono PCM at 44.1 kHz in a WAV container.
std::vector<std::uint8_t> synthesize(double seconds, double freq, double decay, double overtone) {
  constexpr std::uint32_t kRate = 44100;
  // Rounded, not truncated, so a product that lands just below a whole number doesn't lose a
  // sample. For 0.75 s this gives 33075 samples, 66150 data bytes and 66194 bytes with the 44-byte
  // header.
  const auto samples = static_cast<std::uint32_t>(std::lround(seconds * kRate));
  const std::uint32_t data = samples * 2;
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  // WAV numbers are little-endian, so the lowest byte goes out first.
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](std::string_view s) {
    for (char c : s) out.push_back(static_cast<std::uint8_t>(c));
  };
  tag("RIFF");
  // The RIFF size leaves out its own field and the tag before it: 44 header bytes less 8, plus the
  // samples.
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
  // 16-bit mono and must change together.
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The second factor ramps up from 0 to 1 over the first 2.5 ms (t * 400 reaches 1), so the
    // tone doesn't start with a click; after that only the exponential fade shapes it.
    const double env = std::exp(-decay * t) * std::min(1.0, t * 400.0);
    const double s = std::sin(2 * std::numbers::pi * freq * t) +
                     overtone * std::sin(2 * std::numbers::pi * freq * 2.0 * t);
    // Dividing by 1 + overtone keeps the sum of both sines within -1..1, so the peak stays within
    // 12000 and fits 16 bits whatever the overtone.
    const auto v = static_cast<std::int16_t>(std::lround(s / (1.0 + overtone) * env * 12000.0));
    put(static_cast<std::uint16_t>(v), 2);
  }
  return out;
}

// Reads the sounds file. An alert given as an object starts from the alert record's own defaults
// ("chime", 0.6), not from the "needs_you" defaults that an absent alert takes; null is refused.
struct StoredSoundPrefs {
  // The outer optional is empty when the key is absent, the inner one when the key holds null;
  // load() needs to tell these apart.
  std::optional<std::optional<AlertSetting>> finished;
  std::optional<std::optional<AlertSetting>> needs_you;
  records::NotifyWhen when = records::NotifyWhen::NotOnScreen;
  bool muted = false;
  QuietHours quiet;
};

// Reads the notifications file; "cardsOnScreen" is taken as any value and judged afterwards.
struct StoredNotifyPrefs {
  bool on = true;
  bool cards = true;
  json::Value cards_on_screen;
  bool needs_you = true;
  bool finished = true;
  bool pull_ready = true;
  bool checks_failed = true;
  bool owner_gate = true;
};

}  // namespace
}  // namespace state::alerts

template <>
inline constexpr auto json::description<state::alerts::StoredSoundPrefs> = json::record(
    "SoundPrefs", json::defaulted("finished", &state::alerts::StoredSoundPrefs::finished),
    json::defaulted("needs_you", &state::alerts::StoredSoundPrefs::needs_you),
    json::defaulted("when", &state::alerts::StoredSoundPrefs::when),
    json::defaulted("muted", &state::alerts::StoredSoundPrefs::muted),
    json::defaulted("quiet", &state::alerts::StoredSoundPrefs::quiet));

template <>
inline constexpr auto json::description<state::alerts::StoredNotifyPrefs> = json::record(
    "NotifyPrefs", json::defaulted("on", &state::alerts::StoredNotifyPrefs::on),
    json::defaulted("cards", &state::alerts::StoredNotifyPrefs::cards),
    json::defaulted("cardsOnScreen", &state::alerts::StoredNotifyPrefs::cards_on_screen),
    json::defaulted("needsYou", &state::alerts::StoredNotifyPrefs::needs_you),
    json::defaulted("finished", &state::alerts::StoredNotifyPrefs::finished),
    json::defaulted("pullReady", &state::alerts::StoredNotifyPrefs::pull_ready),
    json::defaulted("checksFailed", &state::alerts::StoredNotifyPrefs::checks_failed),
    json::defaulted("ownerGate", &state::alerts::StoredNotifyPrefs::owner_gate));

namespace state::alerts {

}  // namespace state::alerts

std::filesystem::path records::SoundPrefs::resolve_file_path() { return state::app_state_file("sounds.json"); }

// Starts from the defaults and overlays what the file holds. The repairs at the end run in either
// case, so the returned volumes are finite and within 0..1 and both quiet times can be parsed.
records::SoundPrefs records::SoundPrefs::load(const std::filesystem::path& path) {
  using namespace state;
  using namespace state::alerts;
  SoundPrefs prefs;
  if (auto stored = store::try_load<StoredSoundPrefs>(path)) {
    // One null alert discards the whole stored record, including "when", "muted" and the quiet
    // hours, not just that alert.
    const bool null_alert = (stored->finished && !*stored->finished) ||
                            (stored->needs_you && !*stored->needs_you);
    if (!null_alert) {
      if (stored->finished) prefs.finished = **stored->finished;
      if (stored->needs_you) prefs.needs_you = **stored->needs_you;
      prefs.when = stored->when;
      prefs.muted = stored->muted;
      prefs.quiet = std::move(stored->quiet);
    }
  }
  repair_volume(prefs.finished.volume, 0.6f);
  repair_volume(prefs.needs_you.volume, 0.8f);
  // Only the unreadable time is replaced; the other one and the on switch keep their stored
  // values.
  if (!quiet_hours::parse_clock_time(prefs.quiet.start)) prefs.quiet.start = "22:00";
  if (!quiet_hours::parse_clock_time(prefs.quiet.end)) prefs.quiet.end = "08:00";
  return prefs;
}

namespace state::alerts {

// These keys are snake_case and must stay equal to those in the StoredSoundPrefs description, or a
// saved setting would come back as its default.
std::string sound_prefs_text(const SoundPrefs& prefs) {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  write_alert(w, "finished", prefs.finished);
  write_alert(w, "needs_you", prefs.needs_you);
  json::write_member(w, "when", prefs.when);
  json::write_member(w, "muted", prefs.muted);
  w.key("quiet");
  w.begin_object();
  json::write_member(w, "on", prefs.quiet.on);
  json::write_member(w, "start", prefs.quiet.start);
  json::write_member(w, "end", prefs.quiet.end);
  w.end_object();
  w.end_object();
  return w.take();
}


std::filesystem::path sounds_folder(const std::filesystem::path& sounds_file) {
  std::filesystem::path folder = sounds_file;
  folder.replace_extension();
  return folder;
}

}  // namespace state::alerts

core::Result<void> records::SoundPrefs::save_to(const std::filesystem::path& path) const {
  return state::store::save_text(path, state::alerts::sound_prefs_text(*this));
}

namespace state::quiet_hours {

// Splits at the first colon, so a second one ends up in the minutes and fails the digit test.
// "7:05" gives 7 * 60 + 5 = 425, while "7:5" is refused because minutes need two digits.
std::optional<int> parse_clock_time(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view h = text.substr(0, colon);
  const std::string_view m = text.substr(colon + 1);
  if (h.empty() || h.size() > 2 || m.size() != 2) return std::nullopt;
  // Digits and nothing else: no sign, no space.
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  const auto hour = number(h);
  const auto minute = number(m);
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return *hour * 60 + *minute;
}

}  // namespace state::quiet_hours

namespace state::alerts {

// The start minute is inside the range and the end minute outside it. Equal times make an empty
// range, not a full day, and a time that can't be parsed also means not quiet.
bool in_quiet_hours(const QuietHours& quiet, int minute) {
  if (!quiet.on) return false;
  const auto start = quiet_hours::parse_clock_time(quiet.start);
  const auto end = quiet_hours::parse_clock_time(quiet.end);
  if (!start || !end || *start == *end) return false;
  if (*start < *end) return minute >= *start && minute < *end;
  // The range runs over midnight. With 22:00 to 08:00 (1320 and 480), minute 1380 and minute 100
  // are quiet, and minute 480 is not.
  return minute >= *start || minute < *end;
}

// The tones are synthesized once, on the first call, and the returned reference stays valid until
// the program ends. The indexes below rely on the array order; Chime and Custom both take the
// default branch.
const std::vector<std::uint8_t>& builtin_sound(AlertSound sound) {
  // Lengths: chime 0.75 s, pluck 0.6 s, drop 0.4 s, knock 0.45 s.
  static const std::array<std::vector<std::uint8_t>, 4> kSounds{
      synthesize(0.75, 880.0, 5.0, 0.4), synthesize(0.6, 660.0, 9.0, 0.2),
      synthesize(0.4, 520.0, 12.0, 0.1), synthesize(0.45, 180.0, 18.0, 0.5)};
  switch (sound) {
    case AlertSound::Pluck:
      return kSounds[1];
    case AlertSound::Drop:
      return kSounds[2];
    case AlertSound::Knock:
      return kSounds[3];
    default:
      return kSounds[0];
  }
}

}  // namespace state::alerts

// A custom sound whose file can't be read falls through to a built-in one, so the caller gets a
// playable tone. The bytes are copied into a shared buffer that the caller may keep.
state::alerts::Bytes records::SoundPrefs::alert_sound_bytes(bool needs_you, const std::filesystem::path& folder) const {
  using namespace state;
  using namespace state::alerts;
  const AlertSetting& alert = needs_you ? this->needs_you : this->finished;
  if (alert.sound == AlertSound::Custom && alert.custom) {
    if (auto bytes = core::read_file(folder / alert.custom->file)) {
      return std::make_shared<const std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
    }
  }
  AlertSound sound = alert.sound;
  // The fallback differs by alert, so the two can still be told apart by ear.
  if (sound == AlertSound::Custom) sound = needs_you ? AlertSound::Knock : AlertSound::Chime;
  return std::make_shared<const std::vector<std::uint8_t>>(builtin_sound(sound));
}

namespace state::alerts {

// 35 gives 0.35 and 150 gives 1. Anything not finite, even positive infinity, gives silence.
float volume_from_slider(double percent) {
  if (!std::isfinite(percent)) return 0.0f;
  return static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0));
}

std::filesystem::path NotifyPrefs::resolve_file_path() {
  return app_state_file("notifications.json");
}

NotifyPrefs NotifyPrefs::load(const std::filesystem::path& path) {
  auto stored = store::try_load<StoredNotifyPrefs>(path);
  if (!stored) {
    // The pipeline's owner gates are news only to those who chose them: a file that was never
    // written (or cannot be read) leaves them quiet, while a written file without the key asks
    // for them like every other kind.
    NotifyPrefs quiet_gates;
    quiet_gates.owner_gate = false;
    return quiet_gates;
  }
  // Filled by position, so this order must follow the field order in NotifyPrefs; most fields are
  // bool, and a swapped pair would still compile.
  return NotifyPrefs{stored->on,
                     stored->cards,
                     NotifyPrefs::read_cards_on_screen(stored->cards_on_screen),
                     stored->needs_you,
                     stored->finished,
                     stored->pull_ready,
                     stored->checks_failed,
                     stored->owner_gate};
}

// The camelCase keys must match the StoredNotifyPrefs description, which load() reads by.
std::string NotifyPrefs::to_text() const {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  json::write_member(w, "on", on);
  json::write_member(w, "cards", cards);
  json::write_member(w, "cardsOnScreen", cards_on_screen);
  json::write_member(w, "needsYou", needs_you);
  json::write_member(w, "finished", finished);
  json::write_member(w, "pullReady", pull_ready);
  json::write_member(w, "checksFailed", checks_failed);
  json::write_member(w, "ownerGate", owner_gate);
  w.end_object();
  return w.take();
}

core::Result<void> NotifyPrefs::save_to(const std::filesystem::path& path) const {
  return store::save_text(path, to_text());
}

std::uint32_t cards_from_slider(double value) {
  if (!std::isfinite(value)) return 3;
  return static_cast<std::uint32_t>(std::clamp(std::round(value), 1.0, 10.0));
}

}  // namespace state::alerts
