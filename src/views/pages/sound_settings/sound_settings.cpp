/*
 * Edits the alert sounds, the notification switches and the quiet hours, and draws them as three
 * blocks of setting rows. The stored values live in the app-wide Sounds and Notifications globals;
 * the handlers write there, and observers of both redraw the page when either changes. The page
 * itself keeps what is not settled yet: slider positions, quiet-hours drafts, the open sound menu
 * and messages about refused input. A custom sound passes through a chain of steps, from the file
 * prompt to a background check to apply_picked_file, with choosing_ naming the event it is for
 * until the end. Quiet times are typed into drafts and stored only on Enter or when the field
 * loses focus.
 */
#include "views/pages/sound_settings/sound_settings.hpp"

#include <cmath>
#include <system_error>
#include <cstdio>
#include <cerrno>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "theme/theme.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/common/sound_file.hpp"
#include "views/model/sounds/sound_files.hpp"
#include "views/model/wording/wording.hpp"
#include "views/common/notifications.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/choice_pills.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::pages::sound_settings {

using ui::hsla;
using ui::Look;
using records::AlertSound;
using records::NotifyWhen;
using Cx = ui::Context<SoundSettings>;
using notifications::Notifications;
using sounds::Sounds;

namespace {

using namespace std::chrono_literals;

// The order of the entries in the sound menu. Custom comes last, after the built-in sounds.
constexpr std::array<AlertSound, 5> kSoundOrder = {AlertSound::Chime, AlertSound::Pluck, AlertSound::Drop,
                                                   AlertSound::Knock, AlertSound::Custom};
// The constructor walks this list to fill the per-event arrays, so an event missing here would be
// left without its slider state and select bounds.
constexpr std::array<SoundEvent, 2> kEvents = {SoundEvent::Finished, SoundEvent::NeedsYou};


struct WhenChoice {
  NotifyWhen value;
  std::string_view label;
  std::string_view description;
};
// The position in this table is the position of the segment on screen. Render builds the labels
// from it and turns a clicked index back into a value through it, so the rows can be reordered
// without touching either place.
constexpr std::array<WhenChoice, 3> kWhen = {{
    {NotifyWhen::Always, "Always", "Every alert sounds"},
    {NotifyWhen::Unfocused, "When unfocused", "Only while this window is not focused"},
    {NotifyWhen::NotOnScreen, "Not on screen",
     "Not for the agent in front of you (the shown tab) while this window is focused"},
}};

// Wraps a page handler for controls that know nothing of the page. The view is held weakly, so a
// control's callback does not keep the page alive, and an update that finds it gone is ignored.
template <typename F>
auto on_view(ui::WeakView<SoundSettings> weak, F f) {
  return [weak, f = std::move(f)](auto value, ui::Window& w, ui::App& a) {
    (void)weak.update_in(a, w, [&](SoundSettings& s, Cx& scx) { f(s, value, w, scx); });
  };
}

}  // namespace

// Goes in front of the element ids of an event's rows, which keeps the two sets of rows apart:
// "finished-volume" and "needs-you-volume".
std::string_view event_prefix(SoundEvent event) { return event == SoundEvent::NeedsYou ? "needs-you" : "finished"; }

std::string sound_label(AlertSound sound, const std::optional<records::CustomSound>& custom) {
  switch (sound) {
    case AlertSound::Chime: return "Chime";
    case AlertSound::Pluck: return "Pluck";
    case AlertSound::Drop: return "Drop";
    case AlertSound::Knock: return "Knock";
    case AlertSound::Custom: break;
  }
  // With a stored file the label carries its name, as in "Custom (horn.wav)". Without one it ends
  // in an ellipsis, since picking it leads on to a file prompt.
  return custom ? "Custom (" + custom->name + ")" : "Custom\u2026";
}

SoundSettings::SoundSettings(Cx& cx) {
  const auto prefs = Sounds::copy_settings(cx.app());
  for (auto e : kEvents) {
    // A stored volume outside the range is pulled to its nearest end, so 1.7 is shown and dragged
    // as 1.
    volumes_[index(e)] = std::clamp(records::alert_setting(prefs, e).volume, 0.0f, 1.0f);
    volume_sliders_[index(e)] = make_volume_slider(e, prefs);
    // Shared with the select trigger drawn in render_event_rows. toggle_sound_menu reads it later
    // to place the menu, so it must exist before the first render.
    select_bounds_[index(e)] = std::make_shared<ui::Bounds>();
  }
  cards_slider_.value = static_cast<float>(Notifications::ensure_global(cx.app()).prefs.cards_on_screen);
  // One pass per quiet-hours field. The start of the hours uses draft 0 and the end draft 1, the
  // same mapping as in commit_quiet_time and the change handler.
  for (bool start : {true, false}) {
    auto& draft = time_drafts_[start ? 0 : 1];
    // The comparison ignores spaces around the typed text, so " 22:00 " does not count as an
    // unsaved change against a stored "22:00".
    draft = drafts::FieldDraft(start ? "setting:quiet-hours-start" : "setting:quiet-hours-end",
                               start ? "the start of the quiet hours" : "the end of the quiet hours",
                               [](std::string_view typed, std::string_view saved) { return core::trim_unicode(typed) == saved; });
    // The field starts with what the draft shows for the saved time rather than with the saved
    // time itself, so that a time typed but not yet committed can come back when the page is made
    // again.
    auto input = new_quiet_hours_input(draft.shown(cx.app(), start ? prefs.quiet.start : prefs.quiet.end), cx.app());
    // Both fields share the same handlers. The captured flag tells them apart, and the event's
    // type picks the overload: a change updates the draft, while Enter and a lost focus commit it.
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        input, [start](SoundSettings& s, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& scx) {
          settings::on_quiet_hours_event(s, start, e, scx);
        }));
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
        input, [start](SoundSettings& s, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& scx) {
          settings::on_quiet_hours_event(s, start, e, scx);
        }));
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputBlurEvent>(
        input, [start](SoundSettings& s, ui::View<ui::kit::InputState>&, const ui::kit::InputBlurEvent& e, Cx& scx) {
          settings::on_quiet_hours_event(s, start, e, scx);
        }));
    (start ? quiet_start_input_ : quiet_end_input_) = std::move(input);
  }
  // A change made elsewhere (the sidebar's mute, another window) shows here at once.
  subscriptions_.push_back(cx.app().observe_global<Sounds>([weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](SoundSettings&, Cx& scx) { scx.notify(); });
  }));
  // The notification settings are watched as well, because render takes the switches and the
  // number of cards from that global and not from the page.
  subscriptions_.push_back(cx.app().observe_global<Notifications>([weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](SoundSettings&, Cx& scx) { scx.notify(); });
  }));
}

std::optional<SoundEvent> SoundSettings::sound_menu_event() const {
  return sound_menu_ ? std::optional(sound_menu_->event) : std::nullopt;
}

void SoundSettings::close_sound_menu() {
  // The slot is closed before the record is dropped, because the record holds the only way to it
  // here. With no open menu the call does nothing harmful and simply resets an empty optional.
  if (sound_menu_) views::ui::close_menu_slot(sound_menu_->open);
  sound_menu_.reset();
}

void SoundSettings::set_alert_on(SoundEvent e, bool on, Cx& cx) {
  Sounds::set_alert_on(cx.app(), e, on);
  // A message about a refused file belongs to the earlier state of the row, so switching the alert
  // either way removes it.
  event_errors_[index(e)].reset();
  cx.notify();
}

void SoundSettings::toggle_sound_menu(SoundEvent e, ui::Window& window, Cx& cx) {
  // Any open sound menu is closed by this click, whichever event it belongs to, and no new one
  // opens in the same call. The page therefore has one menu at most.
  if (sound_menu_.has_value()) {
    close_sound_menu();
    cx.notify();
    return;
  }
  const Look look(cx.app());
  // The bounds are those of the select itself. The menu's corner goes to its left edge, a small
  // zoomed gap below its bottom edge.
  const ui::Bounds& b = *select_bounds_[index(e)];
  const ui::Point at{b.left(), b.bottom() + look.zoomed(4)};
  // The press on this select that just closed its menu opens nothing.
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  // The setting below is a reference into this local copy, so the copy has to stay in scope until
  // the entries are built.
  const auto prefs = Sounds::copy_settings(cx.app());
  const auto& setting = records::alert_setting(prefs, e);
  std::vector<menu::MenuEntry> entries;
  auto weak = cx.weak_view();
  for (auto sound : kSoundOrder) {
    // The current sound is marked as the choice. The callback captures event and sound by value
    // and the page weakly, since it runs after this function has returned.
    entries.push_back(menu::MenuEntry::item(sound_label(sound, setting.custom))
                          .as_choice(sound == setting.sound)
                          .on_select([weak, e, sound](ui::Window& w, ui::App& a) {
                            (void)weak.update_in(a, w, [&](SoundSettings& s, Cx& scx) { s.on_sound_pick(e, sound, w, scx); });
                          }));
  }
  // The callback passed here forgets the menu's record without closing anything, so that the page
  // does not go on drawing a menu that has ended by itself.
  auto opened = menu::open_popup_menu(at, look.zoomed(220), std::move(entries), window, cx,
                                      [](SoundSettings& s) { s.sound_menu_.reset(); });
  close_sound_menu();
  sound_menu_ = SoundMenu{std::move(opened), e};
  cx.notify();
}

void SoundSettings::on_sound_pick(SoundEvent e, AlertSound sound, ui::Window& window, Cx& cx) {
  close_sound_menu();
  const auto prefs = Sounds::copy_settings(cx.app());
  // Picking Custom without a stored file changes no setting yet: the old sound stays in force
  // unless a file is chosen and accepted. With a file already stored, Custom is switched to
  // directly like a built-in sound.
  if (sound == AlertSound::Custom && !records::alert_setting(prefs, e).custom) {
    choose_custom_file(e, window, cx);
  } else {
    event_errors_[index(e)].reset();
    Sounds::set_alert_sound(cx.app(), e, sound);
  }
  cx.notify();
}

void SoundSettings::choose_custom_file(SoundEvent e, ui::Window& window, Cx& cx) {
  // One choice at a time for both events, because the result carries no event of its own:
  // apply_picked_file reads choosing_ to learn whose file it is.
  if (choosing_) return;
  auto prompts = window.app().services().path_prompts;
  // Checked before choosing_ is set. Set first, it would leave the row on "Choosing…" with no
  // prompt that could ever end it.
  if (!prompts) return;
  choosing_ = e;
  // The old refusal goes when a new try begins, so a message seen afterwards is about the new
  // file.
  event_errors_[index(e)].reset();
  cx.notify();
  ui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = false;
  options.prompt = "Choose sound";
  // The answer comes later through the weak view, so a page closed while the prompt is open is
  // left alone.
  prompts->prompt_for_paths(options, [weak = cx.weak_view(), &app = cx.app()](
                                         std::optional<std::vector<std::filesystem::path>> picked) {
    (void)weak.update(app, [&](SoundSettings& s, Cx& scx) { s.finish_custom_file_choice(std::move(picked), scx); });
  });
}

void SoundSettings::finish_custom_file_choice(std::optional<std::vector<std::filesystem::path>> picked, Cx& cx) {
  // No answer and an empty list both mean that nothing was picked. Only the waiting state ends
  // then; the stored sound and its settings stay as they were.
  if (!picked || picked->empty()) {
    clear_choosing(cx);
    return;
  }
  struct Pick {
    std::string path;
  };
  // The file is read and decoded in the background; the pick comes back either way.
  file_check_ = tasks::start_view_task(
      cx,
      [pick = Pick{picked->front().string()}]() mutable {
        // The worker gets nothing but the path, and the check uses no page state, so the page can
        // be redrawn or changed while the file is being decoded.
        auto refusal = SoundSettings::check_sound_file(pick.path);
        return std::make_pair(std::move(pick), std::move(refusal));
      },
      [](SoundSettings& v, std::pair<Pick, std::optional<std::string>> outcome, Cx& vcx) {
        // A refusal becomes a failed result and a pass becomes the path, so apply_picked_file has
        // one way in for both and always gets to end the choice.
        auto& [pick, refusal] = outcome;
        v.apply_picked_file(refusal ? core::Result<std::filesystem::path>(core::fail(std::move(*refusal)))
                                    : core::Result<std::filesystem::path>(std::filesystem::path(pick.path)),
                            vcx);
      });
}

// Returns the reason for a refusal, or nothing when the file is acceptable. The cheap tests come
// first: the size is looked up and judged before the file is opened, and decoding comes last.
std::optional<std::string> SoundSettings::check_sound_file(const std::string& path) {
  std::error_code ec;
  // The overload with an error code reports a missing or unreadable file as a message instead of
  // throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return ec.message();
  // Given the size up front, so a file refused here is never loaded into memory.
  if (auto refusal = sounds::Sounds::check_custom_file(path, size)) return refusal;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::generic_category().message(errno);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A file that shrank since its size was taken gives fewer bytes without an error. The buffer is
  // cut to what was read further down, so the decoder does not see the zero bytes left at its end.
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  // Kept before the file is closed, because fclose may change errno and the message would then
  // describe the wrong failure.
  const int error = errno;
  std::fclose(file);
  if (failed) return std::generic_category().message(error);
  bytes.resize(got);
  // An empty result means the bytes could not be decoded, which gets its own message; a sound that
  // decodes is then held against the length limit.
  auto length = measure_sound(bytes, state::sounds::kLongestSoundSeconds);
  if (!length) return "This file could not be decoded as a sound.";
  // The comparison is strict, so a sound of exactly the longest length is accepted.
  if (*length > std::chrono::seconds(state::sounds::kLongestSoundSeconds))
    return fmt::format("The sound must be {} seconds or shorter.", state::sounds::kLongestSoundSeconds);
  return std::nullopt;
}

std::optional<std::string> SoundSettings::event_error(SoundEvent e) const {
  return event_errors_[index(e)];
}

std::optional<SoundEvent> SoundSettings::choosing() const {
  return choosing_;
}

void SoundSettings::clear_choosing(Cx& cx) {
  choosing_.reset();
  cx.notify();
}

void SoundSettings::apply_picked_file(core::Result<std::filesystem::path> chosen, Cx& cx) {
  // Copied first because choosing_ is overwritten with the outcome below, while the event is still
  // needed to file the error or store the sound.
  const std::optional<SoundEvent> kind = choosing_;
  const auto& sounds = Sounds::ensure_global(cx.app());
  // A working copy: the chosen file is applied to it, and the global settings change only through
  // set_custom_sound once the file was kept.
  records::SoundPrefs prefs = sounds.prefs;
  ui::SoundChoiceState choice{choosing_, {}};
  // Also receives the directory for custom sounds. Its outcome comes back in three parts: whether
  // the file was kept, the new waiting state, and errors by event.
  const bool kept = ui::apply_chosen_file(choice, prefs, std::move(chosen), sounds.custom_sound_dir);
  choosing_ = choice.choosing;
  if (kind) {
    const auto error = choice.errors.find(*kind);
    if (error != choice.errors.end()) event_errors_[index(*kind)] = error->second;
  }
  // Without an event there is nowhere to put the sound, so both conditions are needed. The custom
  // sound can be moved out because prefs is this function's own copy.
  if (kept && kind) {
    auto& setting = records::alert_setting(prefs, *kind);
    if (setting.custom) Sounds::set_custom_sound(cx.app(), std::move(*setting.custom), *kind);
  }
  cx.notify();
}

void SoundSettings::preview_sound(SoundEvent e, Cx& cx) {
  sounds::preview_sound(cx.app(), e);
  cx.notify();
}

SliderState SoundSettings::make_volume_slider(SoundEvent e, const records::SoundPrefs& prefs) {
  const float volume = std::clamp(records::alert_setting(prefs, e).volume, 0.0f, 1.0f);
  // The settings hold a volume from 0 to 1 and the slider works in whole percent, so a stored 0.35
  // puts it at 35. Rounding also absorbs the small errors of the float product.
  return SliderState{0, 100, 1, std::round(volume * 100.0f)};
}

void SoundSettings::set_alert_volume(std::size_t alert, float slider_value, bool final, Cx& cx) {
  // The arrays behind this index have one entry per event, two in all, so a larger index is
  // dropped before it reaches them.
  if (alert > 1) return;
  // A value that is not a number stores silence rather than a volume no player can use.
  const float volume = std::isnan(slider_value) ? 0.0f : std::clamp(slider_value / 100.0f, 0.0f, 1.0f);
  // Updated on every move, so the percentage beside the slider follows the drag although nothing
  // has been stored yet. A slider value of 40 becomes 0.4, and 130 is held at 1.
  volumes_[alert] = volume;
  volume_sliders_[alert].value = std::round(volume * 100.0f);
  // Only letting go writes the file: a drag is one write, not one per step.
  if (final)
    Sounds::set_volume(cx.app(), alert == index(SoundEvent::NeedsYou) ? SoundEvent::NeedsYou : SoundEvent::Finished, volume);
  cx.notify();
}

void SoundSettings::on_play_when_option(bool disabled, NotifyWhen when, Cx& cx) {
  // The segmented control reports clicks on disabled options as well, with this flag, so they are
  // filtered out here before the setting is touched.
  if (disabled) return;
  Sounds::set_play_when(cx.app(), when);
  cx.notify();
}

void SoundSettings::on_mute_switch(bool muted, Cx& cx) {
  Sounds::set_muted(cx.app(), muted);
  cx.notify();
}

void SoundSettings::on_quiet_hours_switch(bool on, Cx& cx) {
  Sounds::set_quiet_hours_on(cx.app(), on);
  cx.notify();
}

// Takes the text of one field, stores it if it is a clock time, and otherwise puts the stored time
// back. Enter and a lost focus both lead here, so it has to stand being called twice for one edit.
void SoundSettings::commit_quiet_time(bool start, Cx& cx) {
  const auto& input = start ? quiet_start_input_ : quiet_end_input_;
  const std::string text(core::trim_unicode(cx.app().read(input).text()));
  const auto prefs = Sounds::copy_settings(cx.app());
  const std::string& stored = start ? prefs.quiet.start : prefs.quiet.end;
  // After Enter has stored a time, leaving the field finds the same text and stops here, so it is
  // not written a second time. Spaces around an unchanged time do not count as a change either.
  if (text == stored) return;
  auto& error = time_error_;
  // One message serves both fields: whichever of them was refused, it appears once below the pair.
  if (state::quiet_hours::parse_clock_time(text)) {
    error.reset();
    Sounds::set_quiet_time(cx.app(), text, start);
    // The draft is told that typed and saved text now agree, so the time just stored no longer
    // counts as unsaved.
    time_drafts_[start ? 0 : 1].settle(cx.app(), text, text);
  } else {
    error = std::string(kTimeRefusal);
    ui::replace_input_text(cx.app(), input, stored);
    // The refused text is gone from the field; it must not come back when the page is made again.
    time_drafts_[start ? 0 : 1].settle(cx.app(), stored, stored);
  }
  cx.notify();
}

void SoundSettings::on_notify_switch(NotifySwitch which, bool on, Cx& cx) {
  // Each switch differs only in the function that writes its preference, so the choice is made
  // here and the update is done once below. The pointer stays null for a value outside the list,
  // and then nothing is written.
  Notifications::PrefSetter setter = nullptr;
  switch (which) {
    case NotifySwitch::Cards: setter = notifications::set_cards; break;
    case NotifySwitch::On: setter = notifications::set_on; break;
    case NotifySwitch::NeedsYou: setter = notifications::set_needs_you; break;
    case NotifySwitch::Finished: setter = notifications::set_finished; break;
    case NotifySwitch::PullReady: setter = notifications::set_pull_ready; break;
    case NotifySwitch::ChecksFailed: setter = notifications::set_checks_failed; break;
    case NotifySwitch::OwnerGate: setter = notifications::set_owner_gate; break;
  }
  // The setters take a number because the same update path also carries the number of cards; a
  // switch passes 1 or 0.
  if (setter) Notifications::update_pref(cx.app(), setter, on ? 1 : 0);
  cx.notify();
}

void SoundSettings::on_cards_slider(float value, Cx& cx) {
  const std::uint32_t count = state::alerts::cards_from_slider(value);
  // The slider's position is set back to the whole number of cards, so it holds a count that can
  // be stored and not the raw value of the drag.
  cards_slider_.value = static_cast<float>(count);
  // Moving and letting go both arrive here. Many steps of a drag give the same count, and the
  // release usually repeats the last one; these end here without another write or redraw.
  if (count == Notifications::ensure_global(cx.app()).prefs.cards_on_screen) return;
  Notifications::update_pref(cx.app(), notifications::set_cards_on_screen, static_cast<std::uint8_t>(count));
  cx.notify();
}

// Adapts a handler that needs no window to the switch's callback, through the weak view.
ui::AnyElement SoundSettings::render_switch(std::string id, bool on, SwitchHandler on_toggle, Cx& cx) const {
  return ui::AnyElement(ui::kit::switch_control(std::move(id)).checked(on).on_toggle(
      on_view(cx.weak_view(), [on_toggle = std::move(on_toggle)](SoundSettings& s, bool v, ui::Window&, Cx& scx) {
        on_toggle(s, v, scx);
      })));
}

ui::View<ui::kit::InputState> SoundSettings::new_quiet_hours_input(std::string text, ui::App& app) {
  auto input = app.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("HH:MM");
    return s;
  });
  // Filled through the app once the view exists. The constructor subscribes to the field only
  // after this returns, so the handlers are not attached yet while the first text goes in.
  ui::set_input_text(app, input, text);
  return input;
}

// The box draws the border and background and the text field inside has its own appearance turned
// off, so the danger colour for an invalid time appears on a single frame.
ui::AnyElement render_time_input(ui::App& app, const ui::View<ui::kit::InputState>& input, std::string id, bool invalid) {
  const Look look(app);
  const auto& c = look.c();
  return ui::AnyElement(ui::div()
                            .id(id + "-box")
                            .w(look.px(76))
                            .h(look.px(32))
                            .flex_row()
                            .items_center()
                            .px(ui::rems(0.25f))
                            .rounded(look.px(8))
                            .border_1()
                            .border_color(hsla(invalid ? c.danger() : c.line()))
                            .bg(hsla(c.panel()))
                            .child(ui::kit::text_input(input)
                                       .id(std::move(id))
                                       .appearance(false)
                                       .text_size(look.zoomed(12))));
}

// Gives one row while the alert is off and three while it is on: the switch, the sound and the
// volume. The last flag moves with that, from the switch row to the volume row.
std::vector<ui::AnyElement> SoundSettings::render_event_rows(SoundEvent e, std::string title, std::string description,
                                                             const records::SoundPrefs& prefs, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string prefix(event_prefix(e));
  const auto& setting = records::alert_setting(prefs, e);
  auto weak = cx.weak_view();
  std::vector<ui::AnyElement> rows;

  auto on_switch =
      render_switch(prefix + "-on", setting.on, [e](SoundSettings& s, bool on, Cx& scx) { s.set_alert_on(e, on, scx); }, cx);
  rows.push_back(ui::AnyElement(settings::render_setting_row(cx.app(), std::move(title), std::move(description),
                                                             std::move(on_switch), !setting.on)));
  // The sound and its volume have no effect while the alert is off, so they are not shown; their
  // stored values stay.
  if (!setting.on) return rows;

  // Three cases: a built-in sound, a custom file by its name, and Custom without a file, where the
  // text says that the default plays.
  std::string sound_description;
  if (setting.sound != AlertSound::Custom)
    sound_description = "A short built-in sound, or your own .wav, .mp3 or .ogg (1 MB, 5 seconds at most)";
  else if (setting.custom)
    sound_description = "Your file, " + setting.custom->name;
  else
    sound_description = "No file chosen yet: the default plays";

  // With no open menu the optional is empty and equals no event, so neither row draws one.
  const bool menu_here = sound_menu_event() == e;
  // The chosen sound in the program's select trigger, so that the menu opens where it is drawn.
  auto select = ui::render_select_trigger(cx.app(), prefix + "-sound",
                                              ui::make_icon("volume", look.zoomed(14), hsla(c.fg_muted())),
                                              sound_label(setting.sound, setting.custom), menu_here,
                                              select_bounds_[index(e)])
                    .w(look.px(200))
                    .text_size(look.px(12))
                    .on_click(cx.listener([e](SoundSettings& s, const ui::ClickEvent&, ui::Window& w, Cx& scx) {
                      s.toggle_sound_menu(e, w, scx);
                    }));
  auto controls = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(std::move(select));
  // The file button is there for Custom alone. It lets the user replace a stored file, which the
  // menu does not do: picking Custom there just selects the file already stored.
  if (setting.sound == AlertSound::Custom) {
    const bool choosing_here = choosing() == e;
    auto choose = ui::render_button(cx.app(), prefix + "-choose", std::nullopt,
                                        choosing_here ? "Choosing\u2026" : "Choose file\u2026",
                                        ui::ButtonStyle::ControlBordered);
    // While this event's choice runs, the button changes its label and gets no click handler. The
    // other event's button keeps its handler, but choose_custom_file returns at once for it.
    if (!choosing_here)
      choose = std::move(choose).on_click(cx.listener([e](SoundSettings& s, const ui::ClickEvent&, ui::Window& w, Cx& scx) {
        s.choose_custom_file(e, w, scx);
      }));
    controls = std::move(controls).child(std::move(choose));
  }
  controls = std::move(controls).child(
      ui::render_button(cx.app(), prefix + "-preview", "play", "Preview", ui::ButtonStyle::ControlBordered)
          .on_click(cx.listener([e](SoundSettings& s, const ui::ClickEvent&, ui::Window&, Cx& scx) { s.preview_sound(e, scx); })));
  auto control = ui::div().flex_col().items_end().gap(look.px(4)).child(std::move(controls));
  if (const auto error = event_error(e))
    control = std::move(control).child(settings::render_setting_hint(cx.app(), *error));
  // Drawn inside the row of its own event, and only there, so the one open menu does not appear
  // twice.
  if (menu_here) control = std::move(control).child(views::ui::render_open_menu(cx.app(), sound_menu_->open));
  rows.push_back(ui::AnyElement(settings::render_setting_row(cx.app(), "Sound", std::move(sound_description),
                                                             ui::AnyElement(std::move(control)), false)));

  const SliderState& slider = volume_sliders_[index(e)];
  // Rounded before the cast to int below, which would cut the fraction off: 0.996 shows as 100%,
  // not 99%.
  const float percent = std::round(volumes_[index(e)] * 100.0f);
  // Moving and releasing call the same handler with a different last argument: false only updates
  // the page, true also stores the volume.
  auto volume = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .child(ui::make_icon("volume", look.zoomed(14), hsla(c.fg_muted())))
                    .child(ui::div().w(look.px(160)).child(
                        ui::kit::slider(prefix + "-volume")
                            .range(slider.min, slider.max)
                            .step(slider.step)
                            .value(slider.value)
                            .on_move(on_view(weak, [alert = index(e)](SoundSettings& s, float v, ui::Window&, Cx& scx) {
                              s.set_alert_volume(alert, v, false, scx);
                            }))
                            .on_release(on_view(weak, [alert = index(e)](SoundSettings& s, float v, ui::Window&, Cx& scx) {
                              s.set_alert_volume(alert, v, true, scx);
                            }))))
                    .child(ui::div()
                               .id(prefix + "-volume-value")
                               .w(look.px(36))
                               .text_size(look.px(12))
                               .text_color(hsla(c.fg_muted()))
                               .child(ui::text(std::to_string(static_cast<int>(percent)) + "%")));
  rows.push_back(ui::AnyElement(
      settings::render_setting_row(cx.app(), "Volume", std::nullopt, ui::AnyElement(std::move(volume)), true)));
  return rows;
}

// Ties a notification switch to on_notify_switch with the preference it stands for, so the rows in
// render differ only in their data.
ui::AnyElement render_pref_switch(std::string id, bool on, NotifySwitch which, Cx& cx) {
  return ui::AnyElement(ui::kit::switch_control(std::move(id)).checked(on).on_toggle(
      on_view(cx.weak_view(), [which](SoundSettings& s, bool v, ui::Window&, Cx& scx) { s.on_notify_switch(which, v, scx); })));
}

ui::AnyElement SoundSettings::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Copies taken once per render, so all rows show the same state even though the globals can
  // change between renders.
  const auto prefs = Sounds::copy_settings(cx.app());
  const auto notify = Notifications::ensure_global(cx.app()).prefs;
  auto weak = cx.weak_view();

  auto pref_switch = [&](std::string id, bool on, NotifySwitch which) { return render_pref_switch(std::move(id), on, which, cx); };

  // Notifications.
  const bool kinds_shown = notify.cards || notify.on;
  // The kinds of notification are listed while cards or system notifications are on, since they
  // apply to both. With both off they are left out.
  std::vector<ui::AnyElement> notify_rows;
  notify_rows.push_back(ui::AnyElement(settings::render_setting_row(
      cx.app(), "Cards in this window",
      "While this window is focused, a card in its corner says which agent finished or needs you; point at it to "
      "answer from there",
      pref_switch("notify-cards", notify.cards, NotifySwitch::Cards), false)));
  if (notify.cards) {
    // The value comes from the stored settings, so a number changed elsewhere moves this slider
    // too; cards_slider_ supplies the range and the step.
    auto cards = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.5f))
                     .child(ui::div().w(look.px(128)).child(
                         ui::kit::slider("cards-on-screen")
                             .range(cards_slider_.min, cards_slider_.max)
                             .step(cards_slider_.step)
                             .value(static_cast<float>(notify.cards_on_screen))
                             .on_move(on_view(weak, [](SoundSettings& s, float v, ui::Window&, Cx& scx) { s.on_cards_slider(v, scx); }))
                             .on_release(on_view(weak, [](SoundSettings& s, float v, ui::Window&, Cx& scx) { s.on_cards_slider(v, scx); }))))
                     .child(ui::div()
                                .id("cards-on-screen-value")
                                .w(look.px(36))
                                .text_size(look.px(12))
                                .text_color(hsla(c.fg_muted()))
                                .child(ui::text(std::to_string(notify.cards_on_screen))));
    notify_rows.push_back(ui::AnyElement(settings::render_setting_row(
        cx.app(), "Cards on screen",
        "How many cards stack in the corner at once; older ones wait behind them and come forward as those go",
        ui::AnyElement(std::move(cards)), false)));
  }
  // This row closes the card when no kinds follow it, so its last flag is the opposite of showing
  // them.
  notify_rows.push_back(ui::AnyElement(settings::render_setting_row(
      cx.app(), "System notifications",
      "While this window is not focused, or with the cards off; several at once come as one",
      pref_switch("notify-on", notify.on, NotifySwitch::On), !kinds_shown)));
  if (kinds_shown) {
    struct Kind {
      std::string title;
      std::string description;
      const char* id;
      bool on;
      NotifySwitch which;
    };
    // The requests of both forges: the switches cover every request, whichever forge holds it.
    const wording::RequestWording both = wording::request_wording_of_forges(true, true, false);
    // The order of this table is the order on screen. Each entry carries its current state and the
    // switch it writes, so a new kind needs a line here and a case in on_notify_switch.
    const Kind kinds[] = {
        {"Agent needs you",
         "A permission or a question, answered from the card or the notification. A card stays while the agent waits",
         "notify-needs", notify.needs_you, NotifySwitch::NeedsYou},
        {"Agent finished", "When an agent ends its turn with nothing left queued; reply from its card", "notify-finished",
         notify.finished, NotifySwitch::Finished},
        {fmt::format("{} ready", both.capital_one), fmt::format("An agent's {} is open with its checks passed", both.lower_one),
         "notify-ready", notify.pull_ready, NotifySwitch::PullReady},
        {"Checks failed", fmt::format("An agent's {} failed its checks", both.lower_one), "notify-failed",
         notify.checks_failed, NotifySwitch::ChecksFailed},
        {"Pipeline waits for you", "A batch is ready to test, or on main and ready to release", "notify-gate",
         notify.owner_gate, NotifySwitch::OwnerGate},
    };
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
      const auto& k = kinds[i];
      notify_rows.push_back(ui::AnyElement(settings::render_setting_row(
          cx.app(), k.title, k.description, pref_switch(k.id, k.on, k.which), i + 1 == std::size(kinds))));
    }
  }

  // Sounds.
  auto sound_cards =
      ui::div()
          .flex_col()
          .gap(ui::rems(0.75f))
          .child(views::ui::render_settings_card(
              cx.app(), render_event_rows(SoundEvent::Finished, "Agent finished", "When an agent ends its turn, or stops",
                                          prefs, cx)))
          .child(views::ui::render_settings_card(
              cx.app(), render_event_rows(SoundEvent::NeedsYou, "Agent needs you",
                                          "When an agent waits for a permission or asks you something", prefs, cx)));

  // When to play.
  std::size_t when_index = 0;
  std::vector<std::string> when_labels;
  for (std::size_t i = 0; i < kWhen.size(); ++i) {
    when_labels.emplace_back(kWhen[i].label);
    // A stored value that matches no entry leaves the index at 0, so the first option is shown as
    // chosen.
    if (kWhen[i].value == prefs.when) when_index = i;
  }
  // The control hands back the index of the clicked label. The labels were added in the order of
  // kWhen, so the same index finds the value to store.
  auto when_choice = views::ui::render_segmented_choice(
      cx.app(), "play-when", std::move(when_labels), when_index, [weak](bool disabled, std::size_t i, ui::Window& w, ui::App& a) {
        (void)weak.update_in(a, w, [&](SoundSettings& s, Cx& scx) { s.on_play_when_option(disabled, kWhen[i].value, scx); });
      });
  auto mute = render_switch("mute-sounds", prefs.muted, [](SoundSettings& s, bool on, Cx& scx) { s.on_mute_switch(on, scx); }, cx);
  auto quiet_row = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(render_switch(
      "quiet-hours", prefs.quiet.on, [](SoundSettings& s, bool on, Cx& scx) { s.on_quiet_hours_switch(on, scx); }, cx));
  // The two fields are drawn only with quiet hours on. Their inputs belong to the page and not to
  // this row, so the times in them survive switching off and on again.
  if (prefs.quiet.on)
    quiet_row = std::move(quiet_row)
                    .child(render_time_input(cx.app(), quiet_start_input_, "quiet-start", time_error_.has_value()))
                    .child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_muted())).child(ui::text("to")))
                    .child(render_time_input(cx.app(), quiet_end_input_, "quiet-end", time_error_.has_value()));
  auto quiet_control = ui::div().flex_col().items_end().gap(look.px(4)).child(std::move(quiet_row));
  if (time_error_) quiet_control = std::move(quiet_control).child(settings::render_setting_hint(cx.app(), *time_error_));
  std::vector<ui::AnyElement> when_rows;
  // The description follows the chosen option: with "When unfocused" selected the row reads "Only
  // while this window is not focused".
  when_rows.push_back(ui::AnyElement(settings::render_setting_row(
      cx.app(), "Play", std::string(kWhen[when_index].description), std::move(when_choice), false)));
  when_rows.push_back(ui::AnyElement(settings::render_setting_row(
      cx.app(), "Mute", "Every alert sound off, until unmuted here or in the sidebar's footer",
      ui::AnyElement(std::move(mute)), false)));
  when_rows.push_back(ui::AnyElement(settings::render_setting_row(
      cx.app(), "Quiet hours",
      "No sounds or system notifications between these times (past midnight when the first is later); the cards still "
      "show",
      ui::AnyElement(std::move(quiet_control)), true)));

  return ui::AnyElement(
      ui::div()
          .id("sound-settings")
          .flex_col()
          .child(settings::render_control_row(
              cx.app(), "Notifications",
              "Never for the agent in front of you, one per wait. Mute one agent from its menu in the sidebar. Only the "
              "host on screen is followed. Quiet hours below hold back system notifications, not the cards",
              true, std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(notify_rows)))))
          .child(settings::render_control_row(
              cx.app(), "Sounds", "A short sound when an agent finishes its turn, another when it needs you, on this computer",
              false, std::nullopt, ui::AnyElement(std::move(sound_cards))))
          .child(settings::render_control_row(
              cx.app(), "When to play",
              "Agents finishing together make one sound, never a cascade. Only the host on screen is heard", false,
              std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(when_rows))))));
}

}  // namespace views::pages::sound_settings

namespace views::pages::settings {

using sound_settings::SoundSettings;

void on_quiet_hours_event(SoundSettings& page, bool start, const ui::kit::InputChangeEvent& event,
                          ui::Context<SoundSettings>& cx) {
  // Typing reaches the draft alone; the stored time changes when the field is committed. Clearing
  // the message lets a refusal vanish as soon as the user starts to correct it.
  page.time_drafts_[start ? 0 : 1].typed(cx.app(), event.text);
  page.time_error_.reset();
  cx.notify();
}

// The event's content is not needed, because commit_quiet_time reads the text from the field
// itself.
void on_quiet_hours_event(SoundSettings& page, bool start, const ui::kit::InputEnterEvent&, ui::Context<SoundSettings>& cx) {
  page.commit_quiet_time(start, cx);
}

// Leaving the field counts as finishing the edit, so a time typed without pressing Enter is still
// checked and stored.
void on_quiet_hours_event(SoundSettings& page, bool start, const ui::kit::InputBlurEvent&, ui::Context<SoundSettings>& cx) {
  page.commit_quiet_time(start, cx);
}

}  // namespace views::pages::settings
