/*
 * Keeps the alert sound settings in one app-wide global and hands sounds to the player. Setters go
 * through `change`, which creates the global if needed, then edits and saves it inside one app
 * update. Both ways of playing look up the event's bytes and queue them with its stored volume,
 * but `request_alert` first asks `alert_sound_for` and records the time, while `preview_sound`
 * does neither. Importing a custom file only copies it and returns its names; the alert uses it
 * once `set_custom_sound` stores that result.
 */
#include "views/common/sounds/sounds.hpp"

#include <algorithm>
#include <ctime>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "views/model/sounds/sound_files.hpp"
#include "views/common/sounds/player.hpp"

namespace views::sounds {

namespace {

// Through the app's update, so that the views observing the global (the settings page) follow a
// change made anywhere. A failed write keeps the change for this run.
template <typename F>
void change(ui::App& app, F&& f) {
  (void)Sounds::ensure_global(app);
  app.update_global<Sounds>([&](Sounds& s, ui::App&) {
    // The edit comes before the save, so the file gets the new value.
    f(s.prefs);
    (void)s.prefs.save_to(s.prefs_path);
  });
}

}  // namespace

// The path is resolved first because both the loaded preferences and the custom sound folder
// depend on it. Later calls return the stored global without reading the file again, with
// `last_played` empty until a first alert sounds.
Sounds& Sounds::ensure_global(ui::App& app) {
  if (!app.has_global<Sounds>()) {
    Sounds s;
    s.prefs_path = records::SoundPrefs::resolve_file_path();
    s.prefs = records::SoundPrefs::load(s.prefs_path);
    s.custom_sound_dir = state::alerts::sounds_folder(s.prefs_path);
    app.set_global(std::move(s));
  }
  return app.global<Sounds>();
}

records::SoundPrefs Sounds::copy_settings(ui::App& app) { return ensure_global(app).prefs; }

// A volume outside 0 to 1 is stored as the nearer end, so 1.4 is saved as 1.
void Sounds::set_volume(ui::App& app, SoundEvent event, float volume) {
  change(app, [&](records::SoundPrefs& p) { records::alert_setting(p, event).volume = std::clamp(volume, 0.0f, 1.0f); });
}

std::shared_ptr<const std::vector<std::uint8_t>> sound_bytes_for(const Sounds& sounds, SoundEvent event) {
  return sounds.prefs.alert_sound_bytes(event == SoundEvent::NeedsYou, sounds.custom_sound_dir);
}

// Null or empty bytes end in `play_alert` without a sound, so callers need not test what
// `sound_bytes_for` gave them.
void queue_alert_sound(std::shared_ptr<const std::vector<std::uint8_t>> bytes, float volume) {
  play_alert(std::move(bytes), volume);
}

void preview_sound(ui::App& app, SoundEvent event) {
  const auto& s = Sounds::ensure_global(app);
  const auto& setting = records::alert_setting(s.prefs, event);
  queue_alert_sound(sound_bytes_for(s, event), setting.volume);
}

void Sounds::set_alert_on(ui::App& app, SoundEvent event, bool on) {
  change(app, [&](records::SoundPrefs& p) { records::alert_setting(p, event).on = on; });
}
void Sounds::set_alert_sound(ui::App& app, SoundEvent event, records::AlertSound sound) {
  change(app, [&](records::SoundPrefs& p) { records::alert_setting(p, event).sound = sound; });
}
// The file and the choice of it change in one update, so observers and the saved file get both
// together. `change` runs the lambda once, which is what lets it move `sound`.
void Sounds::set_custom_sound(ui::App& app, records::CustomSound sound, SoundEvent event) {
  change(app, [&](records::SoundPrefs& p) {
    records::alert_setting(p, event).custom = std::move(sound);
    records::alert_setting(p, event).sound = records::AlertSound::Custom;
  });
}
void Sounds::set_play_when(ui::App& app, records::NotifyWhen when) {
  change(app, [&](records::SoundPrefs& p) { p.when = when; });
}
void Sounds::set_muted(ui::App& app, bool muted) {
  change(app, [&](records::SoundPrefs& p) { p.muted = muted; });
}
// Turns round the state the caller passes, not the stored one.
void Sounds::toggle_muted(ui::App& app, bool muted_now) { set_muted(app, !muted_now); }
void Sounds::set_quiet_hours_on(ui::App& app, bool on) {
  change(app, [&](records::SoundPrefs& p) { p.quiet.on = on; });
}
void Sounds::set_quiet_time(ui::App& app, std::string text, bool start) {
  change(app, [&](records::SoundPrefs& p) { (start ? p.quiet.start : p.quiet.end) = std::move(text); });
}

void request_alert(ui::App& app, const AlertWindowState& window, std::span<const AgentAlert> alerts) {
  // A check without alerts leaves before the settings are loaded.
  if (alerts.empty()) return;
  auto& s = Sounds::ensure_global(app);
  const core::Instant now = core::now();
  const auto kind = alert_sound_for(s.prefs, window, alerts, s.last_played, now);
  if (!kind) return;
  // Recorded before the bytes are looked up, so an event that yields no audio still starts the
  // pause before the next sound.
  s.last_played = now;
  auto bytes = sound_bytes_for(s, *kind);
  queue_alert_sound(std::move(bytes), records::alert_setting(s.prefs, *kind).volume);
}

int local_minute_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // 23:59 gives 23 * 60 + 59 = 1439.
  return tm.tm_hour * 60 + tm.tm_min;
}

std::optional<std::string> Sounds::check_custom_file(std::string_view path, std::uint64_t size) {
  // Both separators count on every system. "/tmp/Bell.WAV" leaves the name "Bell.WAV" and the
  // extension "wav"; a file named just ".wav" has no extension and is refused.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  std::string extension;
  if (dot != std::string_view::npos && dot != 0 && name != "..") extension = core::to_lower_ascii(name.substr(dot + 1));
  std::optional<std::string> refusal;
  if (size > state::sounds::kLargestSoundBytes) refusal = "The file must be 1 MB or smaller.";
  // A name the page does not take says so, whatever the size.
  if (extension != "wav" && extension != "mp3" && extension != "ogg") refusal = "Choose a .wav, .mp3 or .ogg file.";
  return refusal;
}

core::Result<records::CustomSound> Sounds::import_custom_file(const std::filesystem::path& folder, records::SoundEvent event,
                                                             const std::filesystem::path& chosen) {
  namespace fs = std::filesystem;
  // This stem is also the prefix by which the older copies are found below.
  const std::string alert = event == records::SoundEvent::NeedsYou ? "needs-you" : "finished";
  std::string ext = core::to_lower_ascii(chosen.extension().string());
  // `extension()` keeps its dot: "Ding.MP3" becomes ".mp3", then "mp3", and is stored for a
  // finished alert as "finished.mp3".
  if (!ext.empty()) ext.erase(0, 1);
  // The stored name is saved in "sounds.json" as text: an extension that is not text is none.
  if (ext.empty() || !core::is_valid_utf8(ext)) ext = "wav";
  const std::string copy_name = alert + "." + ext;
  if (auto made = core::create_private_directories(folder); !made) return std::unexpected(made.error());
  std::error_code ec;
  auto bytes = core::read_file(chosen);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto copied = core::write_atomic(folder / copy_name, *bytes); !copied) return std::unexpected(copied.error());
  // Reached only after the new copy is written, since a failed read or write has already returned.
  // If the folder cannot be opened for listing, there is nothing to go through and the import
  // still succeeds.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != copy_name && name.starts_with(alert)) fs::remove(entry.path(), ec);
  }
  // The name is shown and saved as text: bytes of another encoding become replacement marks.
  const std::string own_name = chosen.filename().string();
  return records::CustomSound{own_name.empty() ? copy_name : core::lossy_utf8(own_name), copy_name};
}

}  // namespace views::sounds
