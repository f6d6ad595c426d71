#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "records/sound_prefs.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/drafts.hpp"
#include "views/menu/popup.hpp"
#include "views/common/sound_file.hpp"
#include "views/common/sounds/sounds.hpp"

// The notifications section of the app settings: the cards and system notifications and which
// events notify ("notifications.json"), and the alert sounds for an agent that finished or needs
// the user, their volume, when they play, mute and quiet hours ("sounds.json"). Every change goes
// to the app-wide value at once and its file is written whole; the notices follow on their next
// pass. There is no Save button.
namespace views::pages::sound_settings {
class SoundSettings;
}  // namespace views::pages::sound_settings

namespace views::pages::settings {

// The quiet hours' start or end field of the notification settings: typing clears the error,
// Enter and leaving the field commit the typed time (`SoundSettings::commit_quiet_time`).
void on_quiet_hours_event(sound_settings::SoundSettings& page, bool start, const ui::kit::InputChangeEvent& event,
                          ui::Context<sound_settings::SoundSettings>& cx);
void on_quiet_hours_event(sound_settings::SoundSettings& page, bool start, const ui::kit::InputEnterEvent& event,
                          ui::Context<sound_settings::SoundSettings>& cx);
void on_quiet_hours_event(sound_settings::SoundSettings& page, bool start, const ui::kit::InputBlurEvent& event,
                          ui::Context<sound_settings::SoundSettings>& cx);

}  // namespace views::pages::settings

namespace views::pages::sound_settings {

using sounds::SoundEvent;

// "finished" and "needs-you": the element ids' prefix of an event's rows and its file's name.
std::string_view event_prefix(SoundEvent event);
// "Chime", "Pluck", "Drop", "Knock"; the custom entry "Custom (name)" or "Custom…".
std::string sound_label(records::AlertSound sound, const std::optional<records::CustomSound>& custom);

inline constexpr std::string_view kTimeRefusal = "Type a time as HH:MM, 22:00 say.";

// Which notification switch a row sets.
enum class NotifySwitch : std::uint8_t { Cards, On, NeedsYou, Finished, PullReady, ChecksFailed, OwnerGate };

// What a slider of the page is set to: its range, its step and the value it shows now.
struct SliderState {
  float min = 0;
  float max = 100;
  float step = 1;
  float value = 0;
};

class SoundSettings {
 public:
  explicit SoundSettings(ui::Context<SoundSettings>& cx);
  // The check a picked alert sound passes before the page keeps it: the file exists, is named
  // .wav, .mp3 or .ogg, holds at most 1,000,000 bytes, decodes as a sound and lasts at most five
  // seconds. None when it is accepted, else the one sentence to show (the system's own text when
  // the file cannot be looked at or read). Reads the file and changes nothing: slow, so it runs
  // on the background executor.
  static std::optional<std::string> check_sound_file(const std::string& path);
  // A one-line input for a quiet-hours time ("HH:MM" while empty) holding `text`.
  static ui::View<ui::kit::InputState> new_quiet_hours_input(std::string text, ui::App& app);

  std::optional<std::string> event_error(SoundEvent e) const;
  // The refusal of the last quiet-hours time committed; one for both fields, as they refuse alike.
  const std::optional<std::string>& time_error() const { return time_error_; }
  std::optional<SoundEvent> choosing() const;
  float shown_volume(SoundEvent e) const { return volumes_[index(e)]; }
  std::optional<SoundEvent> sound_menu_event() const;
  const ui::View<ui::kit::InputState>& quiet_input(bool start) const { return start ? quiet_start_input_ : quiet_end_input_; }

  void set_alert_on(SoundEvent e, bool on, ui::Context<SoundSettings>& cx);
  // `press`: the press of the click that asked (none from the keyboard).
  void toggle_sound_menu(SoundEvent e, ui::Window& window, ui::Context<SoundSettings>& cx);
  // A menu item: a built-in sound, or the custom entry (which asks for a file when there is none).
  void on_sound_pick(SoundEvent e, records::AlertSound sound, ui::Window& window, ui::Context<SoundSettings>& cx);
  void choose_custom_file(SoundEvent e, ui::Window& window, ui::Context<SoundSettings>& cx);
  // The file choice was cancelled.
  void clear_choosing(ui::Context<SoundSettings>& cx);
  // The file dialog's answer: nothing picked ends the choice; a picked file is checked in the
  // background and comes back to `apply_picked_file`.
  void finish_custom_file_choice(std::optional<std::vector<std::filesystem::path>> picked, ui::Context<SoundSettings>& cx);
  // The checked file (or why it was refused) back on the UI thread: copied into the sounds
  // folder and made the sound of the event being chosen for.
  void apply_picked_file(core::Result<std::filesystem::path> chosen, ui::Context<SoundSettings>& cx);
  void preview_sound(SoundEvent e, ui::Context<SoundSettings>& cx);
  // A slider step (`final` false) of the alert's volume (0 the finished alert, 1 "needs you")
  // shows the value; letting go stores it.
  void set_alert_volume(std::size_t alert, float slider_value, bool final, ui::Context<SoundSettings>& cx);
  void on_play_when_option(bool disabled, records::NotifyWhen when, ui::Context<SoundSettings>& cx);
  void on_mute_switch(bool muted, ui::Context<SoundSettings>& cx);
  void on_quiet_hours_switch(bool on, ui::Context<SoundSettings>& cx);
  void commit_quiet_time(bool start, ui::Context<SoundSettings>& cx);
  friend void settings::on_quiet_hours_event(SoundSettings& page, bool start, const ui::kit::InputChangeEvent& event,
                                             ui::Context<SoundSettings>& cx);
  void on_notify_switch(NotifySwitch which, bool on, ui::Context<SoundSettings>& cx);
  void on_cards_slider(float value, ui::Context<SoundSettings>& cx);
  // The volume slider of `e` at its stored volume: 0 to 100 in whole steps.
  static SliderState make_volume_slider(SoundEvent e, const records::SoundPrefs& prefs);
  const SliderState& volume_slider(SoundEvent e) const { return volume_sliders_[index(e)]; }
  const SliderState& cards_slider() const { return cards_slider_; }

  ui::AnyElement render(ui::Window& window, ui::Context<SoundSettings>& cx);

  // The kit's switch `id`, on or off; toggling runs `on_toggle` on the page.
  using SwitchHandler = std::function<void(SoundSettings&, bool, ui::Context<SoundSettings>&)>;
  ui::AnyElement render_switch(std::string id, bool on, SwitchHandler on_toggle, ui::Context<SoundSettings>& cx) const;

 private:
  static std::size_t index(SoundEvent e) { return e == SoundEvent::NeedsYou ? 1 : 0; }
  std::vector<ui::AnyElement> render_event_rows(SoundEvent e, std::string title, std::string description,
                                                const records::SoundPrefs& prefs, ui::Context<SoundSettings>& cx);

  std::vector<ui::Subscription> subscriptions_;
  // What went wrong with the last file chosen for each event, by event index.
  std::array<std::optional<std::string>, 2> event_errors_;
  // The event whose file dialog is open: one at a time.
  std::optional<SoundEvent> choosing_;
  std::optional<std::string> time_error_;
  // The open sound menu and the alert event it was opened for.
  struct SoundMenu {
    menu::OpenMenu open;
    SoundEvent event;
  };
  std::optional<SoundMenu> sound_menu_;
  void close_sound_menu();
  std::array<std::shared_ptr<ui::Bounds>, 2> select_bounds_;
  ui::View<ui::kit::InputState> quiet_start_input_;
  ui::View<ui::kit::InputState> quiet_end_input_;
  std::array<drafts::FieldDraft, 2> time_drafts_;  // what is typed in the two times until it is kept
  std::array<SliderState, 2> volume_sliders_;
  SliderState cards_slider_{1, 10, 1, 3};
  std::array<float, 2> volumes_{};
  ui::Task<> file_check_;
};

// The switch `id` of one notification preference, on or off: toggling sets `which` through the
// page (`SoundSettings::on_notify_switch`).
ui::AnyElement render_pref_switch(std::string id, bool on, NotifySwitch which, ui::Context<SoundSettings>& cx);

// The box of one quiet-hours time: 76 × 32 with 12 text, its border in `line`, or in the failed
// colour while `invalid`.
ui::AnyElement render_time_input(ui::App& app, const ui::View<ui::kit::InputState>& input, std::string id, bool invalid);

}  // namespace views::pages::sound_settings
