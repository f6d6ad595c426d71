#include "views/common/sounds/sounds.hpp"

#include <algorithm>
#include <ctime>

#include "state/alerts/alert_prefs.hpp"
#include "ui/sound.hpp"

namespace views::sounds {

namespace {

// Through the app's update, so that the views observing the global (the settings page) follow a
// change made anywhere. A failed write keeps the change for this run.
template <typename F>
void change(ui::App& app, F&& f) {
  (void)Sounds::ensure_global(app);
  app.update_global<Sounds>([&](Sounds& s, ui::App&) {
    f(s.prefs);
    (void)s.prefs.save_to(s.prefs_path);
  });
}

}  // namespace

Sounds& Sounds::ensure_global(ui::App& app) {
  if (!app.has_global<Sounds>()) {
    Sounds s;
    s.prefs_path = state::alerts::sound_prefs_path();
    s.prefs = state::alerts::load_sound_prefs(s.prefs_path);
    s.custom_sound_dir = state::alerts::sounds_folder(s.prefs_path);
    app.set_global(std::move(s));
  }
  return app.global<Sounds>();
}

records::SoundPrefs Sounds::copy_settings(ui::App& app) { return ensure_global(app).prefs; }

void Sounds::set_volume(ui::App& app, SoundEvent event, float volume) {
  change(app, [&](records::SoundPrefs& p) { records::alert_setting(p, event).volume = std::clamp(volume, 0.0f, 1.0f); });
}

std::shared_ptr<const std::vector<std::uint8_t>> sound_bytes_for(const Sounds& sounds, SoundEvent event) {
  return state::alerts::alert_sound_bytes(sounds.prefs, event == SoundEvent::NeedsYou, sounds.custom_sound_dir);
}

void preview_sound(ui::App& app, SoundEvent event) {
  const auto& s = Sounds::ensure_global(app);
  const auto& setting = records::alert_setting(s.prefs, event);
  ui::sound::play_alert(sound_bytes_for(s, event), setting.volume);
}

void Sounds::set_alert_on(ui::App& app, SoundEvent event, bool on) {
  change(app, [&](records::SoundPrefs& p) { records::alert_setting(p, event).on = on; });
}
void Sounds::set_alert_sound(ui::App& app, SoundEvent event, records::AlertSound sound) {
  change(app, [&](records::SoundPrefs& p) { records::alert_setting(p, event).sound = sound; });
}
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
void Sounds::toggle_muted(ui::App& app, bool muted_now) { set_muted(app, !muted_now); }
void Sounds::set_quiet_hours_on(ui::App& app, bool on) {
  change(app, [&](records::SoundPrefs& p) { p.quiet.on = on; });
}
void Sounds::set_quiet_time(ui::App& app, std::string text, bool start) {
  change(app, [&](records::SoundPrefs& p) { (start ? p.quiet.start : p.quiet.end) = std::move(text); });
}

void request_alert(ui::App& app, const AlertWindowState& window, std::span<const AgentAlert> alerts) {
  if (alerts.empty()) return;
  auto& s = Sounds::ensure_global(app);
  const core::Instant now = core::now();
  const auto kind = alert_sound_for(s.prefs, window, alerts, s.last_played, now);
  if (!kind) return;
  s.last_played = now;
  auto bytes = sound_bytes_for(s, *kind);
  ui::sound::play_alert(std::move(bytes), records::alert_setting(s.prefs, *kind).volume);
}

int local_minute_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 60 + tm.tm_min;
}

}  // namespace views::sounds
