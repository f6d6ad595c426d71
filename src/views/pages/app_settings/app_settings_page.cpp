// The app settings page: construction, the frame around every section, the section switch and
// the handlers every section shares. The sections' contents are in their own files.
#include <algorithm>

#include "views/blocks/ui/input_text.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "core/text.hpp"
#include "state/page_prefs.hpp"
#include "state/settings_nav.hpp"
#include "theme/colors.hpp"
#include "theme/theme.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/chrome.hpp"
#include "views/common/app_mode.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/host_session.hpp"
#include "views/imports_panel/imports_panel.hpp"
#include "views/page_event.hpp"
#include "views/pages/app_settings/section_views.hpp"
#include "views/common/host_profile.hpp"
#include "views/common/title_input.hpp"
#include "views/pages/hosts/hosts_settings.hpp"
#include "views/pages/app_settings/settings_rules.hpp"
#include "views/model/settings/jump.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/sections.hpp"
#include "views/pages/writing_settings/writing_settings.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::app_settings {

namespace {

using ui::hsla;
using ui::Look;
using records::ThemeBase;
using records::ThemeMode;

// Looks at the custom theme's base whichever theme is in use, so the pickers can be filled while
// another theme is on screen.
bool light_base(const ThemeSetting& s) { return s.custom.base == ThemeBase::Light; }

// The colour as a picker holds it, always opaque. Both the pickers and picker_values_ must be
// filled through this function: on_color_picked compares the two exactly, and a different alpha
// would make the page's own refresh look like a pick.
ui::Hsla picker_color(theme::Rgb rgb) {
  ui::Hsla c = hsla(theme::rgb_to_hsla(rgb));
  c.a = 1;
  return c;
}

}  // namespace

// Gives nothing for a request that is not for the app settings. The lambda borrows `location` and
// `app` from this call, so it relies on new_view running it before it returns.
std::optional<ui::AnyView> build_app_settings_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::AppSettings>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<AppSettingsPage>([&](ui::Context<AppSettingsPage>& cx) {
    return AppSettingsPage(host_api(app), location->section, state::page_prefs::resolve_agent_ask_path(), cx);
  }));
}

// Turns a page that is already open to another section, which keeps its drafts, its loaded
// settings and the section views it holds. False means the view is of another kind and was left
// untouched.
bool repoint_app_settings_page(const ui::AnyView& page, AppSettingsSection section, ui::App& app) {
  auto view = page.downcast<AppSettingsPage>();
  if (!view) return false;
  view->update(app, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& cx) { p.open_section(section, cx); });
  return true;
}

// Builds the inputs before subscribing to them and reads the theme before making the pickers from
// it. ask_agent_ is loaded through the member agent_ask_path_, since the parameter has been moved
// from by then; the path must therefore stay declared before the flag in the class.
AppSettingsPage::AppSettingsPage(api::client::Client api, AppSettingsSection section, std::filesystem::path agent_ask_path,
                                 ui::Context<AppSettingsPage>& cx)
    : connection_(std::move(api)),
      section_(section),
      agent_ask_path_(std::move(agent_ask_path)),
      ask_agent_(state::page_prefs::load_agent_ask_flag(agent_ask_path_)) {
  storage_input_ = ui::make_form_input(cx.app(), "");
  limit_input_ = ui::make_form_input(cx.app(), "");
  theme_filter_input_ = ui::make_form_input(cx.app(), "Filter themes");
  // Blanks around what was typed do not make it differ from the saved value: " 4 " over a saved
  // "4" is not an unsaved draft. Only the typed side is trimmed, as commit does before it
  // compares.
  const auto trimmed = [](std::string_view typed, std::string_view saved) { return core::trim(typed) == saved; };
  storage_draft_ = drafts::FieldDraft("setting:storage-folder", "the storage folder", trimmed);
  limit_draft_ = drafts::FieldDraft("setting:agent-limit", "the agent limit", trimmed);

  // Typing clears the field's error; Enter and leaving the field commit it.
  using ui::kit::InputBlurEvent;
  using ui::kit::InputChangeEvent;
  using ui::kit::InputEnterEvent;
  using Input = ui::View<ui::kit::InputState>;
  // Both fields get the same three subscriptions, and the type of the event picks the overload of
  // on_text_field_event. `field` is captured by value because the loop variable is gone when an
  // event arrives.
  for (const auto field : {TextField::StorageFolder, TextField::AgentLimit}) {
    const Input& input = field == TextField::StorageFolder ? storage_input_ : limit_input_;
    subscriptions_.push_back(cx.template subscribe<InputChangeEvent>(
        input, [field](AppSettingsPage& p, Input&, const InputChangeEvent& e, ui::Context<AppSettingsPage>& pcx) {
          p.on_text_field_event(field, e, pcx);
        }));
    subscriptions_.push_back(cx.template subscribe<InputEnterEvent>(
        input, [field](AppSettingsPage& p, Input&, const InputEnterEvent& e, ui::Context<AppSettingsPage>& pcx) {
          p.on_text_field_event(field, e, pcx);
        }));
    subscriptions_.push_back(cx.template subscribe<InputBlurEvent>(
        input, [field](AppSettingsPage& p, Input&, const InputBlurEvent& e, ui::Context<AppSettingsPage>& pcx) {
          p.on_text_field_event(field, e, pcx);
        }));
  }
  // The filter is neither saved nor kept as a draft, so a change needs no more than a redraw.
  subscriptions_.push_back(cx.template subscribe<InputChangeEvent>(
      theme_filter_input_, [](AppSettingsPage&, Input&, const InputChangeEvent&, ui::Context<AppSettingsPage>& pcx) {
        pcx.notify();
      }));

  // What a new page loads, in this order; the providers (last, below) only for a page that opens
  // on them.
  run_capacity_load(cx);
  tasks::load_update_status(cx, connection_);
  run_preferences_load(cx);
  spawn_optimizations_load(cx);

  // The pickers always show the custom theme's colours, whichever theme is in use.
  theme_ = ::theme::read_theme_file(::theme::resolve_theme_file_path());
  const theme::BaseColors colors = theme::resolve_custom_base_colors(theme_.custom.colors, light_base(theme_));
  // color_pickers_, picker_values_ and the resolved colours run in parallel, all indexed by token.
  // The index captured in the subscription is what on_color_picked later uses to find the token's
  // name, so the order must not change.
  for (std::size_t i = 0; i < theme::kTokenCount; ++i) {
    const ui::Hsla c = picker_color(colors[i]);
    color_pickers_.push_back(cx.template new_view<ui::kit::ColorPicker>([c](auto&) { return ui::kit::ColorPicker(c); }));
    // Remembers what the page itself put into the picker, so that a change event carrying the same
    // colour can be told from a user's pick.
    picker_values_.push_back(c);
    color_picker_subscriptions_.push_back(cx.template subscribe<ui::kit::ColorChangeEvent>(
        color_pickers_.back(), [i](AppSettingsPage& p, ui::View<ui::kit::ColorPicker>&, const ui::kit::ColorChangeEvent& e,
                                   ui::Context<AppSettingsPage>& pcx) { p.on_color_picked(i, e.color, pcx); }));
  }

  // The hosts page lives as long as this page; made, it reads this computer's server's profile
  // again, which every host name and icon on screen follows. Its "Add a host…" asks the window to
  // start the pairing; whatever it tells, the window's lists (the sidebar, a workbench's tabs)
  // are fetched again, since they draw the hosts' names and icons.
  hosts_settings_ = hosts::build_hosts_settings(cx.app());
  const ui::AnyView hosts_view = hosts_settings_;
  subscriptions_.push_back(cx.template subscribe_any<hosts::AddHostRequested>(
      hosts_view, [](AppSettingsPage&, const hosts::AddHostRequested&, ui::Context<AppSettingsPage>& pcx) {
        pcx.emit(PageEvent{page_event::TabsChanged{}});
        pcx.emit(PageEvent{page_event::AddHost{}});
      }));
  subscriptions_.push_back(cx.template subscribe_any<hosts::HostsChanged>(
      hosts_view, [](AppSettingsPage&, const hosts::HostsChanged&, ui::Context<AppSettingsPage>& pcx) {
        pcx.emit(PageEvent{page_event::TabsChanged{}});
      }));

  // A flashed colour never outlives the page.
  cx.on_release([](AppSettingsPage& p, ui::App& app) { p.clear_token_highlight(app); });
  // open_section fetches the providers only when coming from another section, and here section_
  // already is that section. A page that opens on it would be left with placeholders without this
  // call.
  if (section_ == AppSettingsSection::providers) load_providers(connection_, cx);
}

// Where the view of a section is kept once it has been built. A null pointer means the section has
// no such place: the page draws it itself, or, for hosts, keeps it in a member filled by the
// constructor. A pointer to an empty optional means the view is yet to be built, which render does
// when the section is first shown.
std::optional<ui::AnyView>* AppSettingsPage::section_slot(AppSettingsSection section) {
  switch (section) {
    case AppSettingsSection::writing: return &writing_settings_;
    case AppSettingsSection::shortcuts: return &shortcuts_settings_;
    case AppSettingsSection::import: return &imports_panel_;
    case AppSettingsSection::notifications: return &sound_settings_;
    case AppSettingsSection::runners: return &runners_settings_;
    default: return nullptr;
  }
}

// Looks without building: empty for a section the page draws itself and for one whose view does
// not exist yet. The const_cast only lets this share the switch in section_slot; the slot is
// copied, not changed.
std::optional<ui::AnyView> AppSettingsPage::section_view(AppSettingsSection section) const {
  if (section == AppSettingsSection::hosts) return hosts_settings_;
  if (const auto* slot = const_cast<AppSettingsPage*>(this)->section_slot(section)) return *slot;
  return std::nullopt;
}

// ---- navigation ----

void AppSettingsPage::open_section(AppSettingsSection section, ui::Context<AppSettingsPage>& cx) {
  // The hovered row is about to go, and with it the event that would end the flash, so the flash
  // is ended here first.
  clear_token_highlight(cx.app());
  // Refreshes a panel that already exists, and only on coming from another section. On the first
  // visit there is no panel yet, and render builds one.
  if (section == AppSettingsSection::import && section_ != AppSettingsSection::import && imports_panel_) {
    if (auto imports = imports_panel_->downcast<imports_panel::ImportsPanel>())
      imports->update(cx.app(), [](imports_panel::ImportsPanel& panel, auto& icx) { panel.refresh_sources(icx); });
  }
  // The kept writing view mirrors the host, which may hold other settings by now: opened again,
  // it shows what the host holds rather than what it last heard.
  if (section == AppSettingsSection::writing && writing_settings_) {
    if (auto writing = writing_settings_->downcast<writing_settings::WritingSettings>())
      writing->update(cx.app(), [](writing_settings::WritingSettings& w, auto& wcx) { w.load_status(wcx); });
  }
  // The runners view is dropped when another section opens, so the next visit builds a new one;
  // the other views in the slots stay.
  if (section != AppSettingsSection::runners) runners_settings_.reset();
  if (section == AppSettingsSection::providers && section_ != AppSettingsSection::providers) load_providers(connection_, cx);
  // Another section opens at its top, not where the one before was left.
  if (section != section_) scroll_handle_.set_offset({0, 0});
  // Set last, because the checks above compare the new section with the one being left. Moved up,
  // it would keep the providers from loading and the scroll offset from being reset.
  section_ = section;
  cx.notify();
}

// The page does not go anywhere itself: it tells its listeners which location to open.
void AppSettingsPage::emit_open_page_event(PageLocation location, ui::Context<AppSettingsPage>& cx) {
  cx.emit(PageEvent{page_event::Open{std::move(location)}});
}

// Sends the same event as a change in the hosts list, so what is drawn outside this page is
// fetched again after a setting was written.
void AppSettingsPage::settings_written(ui::Context<AppSettingsPage>& cx) { cx.emit(PageEvent{page_event::TabsChanged{}}); }

void AppSettingsPage::show_welcome(ui::Context<AppSettingsPage>& cx) { cx.emit(PageEvent{page_event::ShowOnboarding{}}); }

// ---- host settings ----

void AppSettingsPage::on_text_field_event(TextField field, const ui::kit::InputChangeEvent& event,
                                          ui::Context<AppSettingsPage>& cx) {
  // Each keystroke goes into the field's draft, from which hand_off_inputs can put it back over
  // the host's value. The error cleared is that field's own; the other field keeps its message.
  if (field == TextField::StorageFolder) {
    storage_draft_.typed(cx.app(), event.text);
    settings_.storage_error.reset();
  } else {
    limit_draft_.typed(cx.app(), event.text);
    settings_.limit_error.reset();
  }
  cx.notify();
}

void AppSettingsPage::on_text_field_event(TextField field, const ui::kit::InputEnterEvent&, ui::Context<AppSettingsPage>& cx) {
  commit_text_field(field, cx);
}

void AppSettingsPage::on_text_field_event(TextField field, const ui::kit::InputBlurEvent&, ui::Context<AppSettingsPage>& cx) {
  // Enter and then leaving the field commits twice. The second commit ends early while the first
  // is being saved or once the value is the saved one; after a refused save it tries again.
  commit_text_field(field, cx);
}

void AppSettingsPage::commit_text_field(TextField field, ui::Context<AppSettingsPage>& cx) {
  if (field == TextField::StorageFolder) commit_storage_folder(cx.app(), cx);
  else commit_agent_limit(cx.app(), cx);
}

// Saves the field if it differs from what the host uses. Nothing is sent before the preferences
// are there or while an earlier save of the folder is running.
void AppSettingsPage::commit_storage_folder(ui::App& app, ui::Context<AppSettingsPage>& cx) {
  const auto& prefs = settings_.preferences;
  if (!prefs || settings_.saving_storage) return;
  const std::string text(core::trim(storage_input_.read(app).text()));
  // An empty field stands for the host's own folder, so a host without a custom folder counts as
  // holding empty text. With "/data" set, clearing the field sends no folder and gives the choice
  // back to the host; with none set, an empty field changes nothing.
  const std::string held = prefs->custom_storage_dir ? prefs->storage_dir : std::string();
  if (text == held) return;
  set_storage_folder(text.empty() ? std::nullopt : std::optional<std::string>(text), cx);
}

// The set_ functions are the way in for controls and committed fields. Each hands over to its
// save_ partner below, which adds the connection and starts the task.
void AppSettingsPage::set_storage_folder(std::optional<std::string> folder, ui::Context<AppSettingsPage>& cx) {
  save_storage_dir(std::move(folder), cx);
}

void AppSettingsPage::set_tab_naming(std::string naming, ui::Context<AppSettingsPage>& cx) {
  save_tab_naming(std::move(naming), cx);
}
void AppSettingsPage::set_agent_launcher(std::string launcher, ui::Context<AppSettingsPage>& cx) {
  save_agent_launcher(std::move(launcher), cx);
}
void AppSettingsPage::set_agent_default(std::string agent, ui::Context<AppSettingsPage>& cx) {
  save_agent_default(std::move(agent), cx);
}
void AppSettingsPage::set_agent_vasdel_first(bool on, ui::Context<AppSettingsPage>& cx) { save_agent_vasdel_first(on, cx); }
void AppSettingsPage::set_agent_stop_jobs(bool on, ui::Context<AppSettingsPage>& cx) { save_agent_stop_jobs(on, cx); }
void AppSettingsPage::set_agent_memory(bool on, ui::Context<AppSettingsPage>& cx) { save_agent_memory(on, cx); }
void AppSettingsPage::set_agent_rtk(bool on, ui::Context<AppSettingsPage>& cx) { save_claude_rtk(on, cx); }
void AppSettingsPage::set_agent_caveman(std::optional<std::string> level, ui::Context<AppSettingsPage>& cx) {
  save_agent_caveman(std::move(level), cx);
}

void AppSettingsPage::save_storage_dir(std::optional<std::string> folder, ui::Context<AppSettingsPage>& cx) {
  tasks::save_storage_dir(*this, cx, connection_, std::move(folder));
}
void AppSettingsPage::save_tab_naming(std::string naming, ui::Context<AppSettingsPage>& cx) {
  tasks::save_tab_naming(*this, cx, connection_, std::move(naming));
}
void AppSettingsPage::save_agent_memory(bool on, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_memory(*this, cx, connection_, on);
}
void AppSettingsPage::save_agent_stop_jobs(bool on, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_stop_jobs(*this, cx, connection_, on);
}
void AppSettingsPage::save_agent_vasdel_first(bool on, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_vasdel_first(*this, cx, connection_, on);
}
void AppSettingsPage::save_agent_launcher(std::string launcher, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_launcher(*this, cx, connection_, std::move(launcher));
}
void AppSettingsPage::save_agent_default(std::string agent, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_default(*this, cx, connection_, std::move(agent));
}
void AppSettingsPage::save_agent_caveman(std::optional<std::string> level, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_caveman(*this, cx, connection_, std::move(level));
}
void AppSettingsPage::save_claude_rtk(bool on, ui::Context<AppSettingsPage>& cx) {
  tasks::save_claude_rtk(*this, cx, connection_, on);
}
void AppSettingsPage::sign_in_provider(std::string tool, ui::Context<AppSettingsPage>& cx) {
  tasks::sign_in_provider(cx, connection_, std::move(tool));
}

// Reads a limit as typed: blanks around it and one leading "+" are allowed, the rest must be
// digits. With a maximum of 16, " +08 " gives a valid 8; "++4", "-1" and "+ 4" give an empty
// result. A number out of range, such as 0 or 20, keeps its value but is marked not valid.
AgentLimitInput AppSettingsPage::parse_agent_limit_input(std::string_view text, std::uint32_t maximum) {
  std::string_view t = core::trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return {};
  std::uint64_t value = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return {};
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    // Checked after each digit, so the 64-bit value never grows past ten times the 32-bit maximum
    // plus 9 and cannot wrap round, however many digits are typed.
    if (value > std::numeric_limits<std::uint32_t>::max()) return {};
  }
  const auto v = static_cast<std::uint32_t>(value);
  return {v >= 1 && v <= maximum, v};
}

// The maximum depends on what the host measured, which may not be there yet. The same text can
// thus be judged differently once the capacity has arrived.
AgentLimitInput AppSettingsPage::read_agent_limit_input(ui::App& app) const {
  return parse_agent_limit_input(limit_input_.read(app).text(), agent_limit_maximum(settings_.capacity));
}

// Checks in an order that matters: the limit must exist before it is read through below, and a
// running save drops the commit without a message. An empty field is refused like any other text
// that is no number; going back to the default is left to the link under the field.
void AppSettingsPage::commit_agent_limit(ui::App& app, ui::Context<AppSettingsPage>& cx) {
  const auto& prefs = settings_.preferences;
  if (!prefs || !prefs->agent_limit || settings_.saving_preference) return;
  const AgentLimitInput typed = read_agent_limit_input(app);
  if (!typed.valid) {
    // Uses the same maximum as the reading above, so the range the message names is the one the
    // number was held against.
    settings_.limit_error = agent_limit_message(agent_limit_maximum(settings_.capacity));
    cx.notify();
    return;
  }
  // Typing the number already in force sends nothing, even when it is the host's default: with a
  // default of 4, a typed 4 leaves the host on its default. The links in the limit card call
  // set_agent_limit directly and skip this check.
  if (typed.value == *prefs->agent_limit) return;
  set_agent_limit(true, typed.value, cx);
}

// Without `custom` the value is ignored and no number is sent, which puts the host back on its
// default.
void AppSettingsPage::set_agent_limit(bool custom, std::uint32_t value, ui::Context<AppSettingsPage>& cx) {
  tasks::save_agent_limit(*this, cx, connection_, custom ? std::optional<std::uint32_t>(value) : std::nullopt);
}

void AppSettingsPage::run_capacity_load(ui::Context<AppSettingsPage>& cx) { tasks::load_capacity(cx, connection_); }
void AppSettingsPage::run_preferences_load(ui::Context<AppSettingsPage>& cx) { tasks::load_preferences(cx, connection_); }
void AppSettingsPage::spawn_optimizations_load(ui::Context<AppSettingsPage>& cx) { run_optimizations_check(cx); }
void AppSettingsPage::run_optimizations_check(ui::Context<AppSettingsPage>& cx) { tasks::run_optimizations_check(cx, connection_); }
// Fetches away from the UI and hands the answer to apply_providers when it is there. The
// connection is taken by value because the job outlives this call, and the page is held weakly so
// that it can be closed while the fetch runs.
void AppSettingsPage::load_providers(api::client::Client api, ui::Context<AppSettingsPage>& cx) {
  spawn_background_job(
      cx.weak_view(), ui::background([api = std::move(api)] { return tasks::detail::fetch_providers(api); }),
      [](AppSettingsPage& page, tasks::detail::Providers answer) { page.apply_providers(std::move(answer)); }, cx.app());
}

// The callback borrows `cx`, so it has to be run before check_optimizations_again returns and must
// not be kept for later.
void AppSettingsPage::recheck_optimizations(ui::Context<AppSettingsPage>& cx) {
  tasks::check_optimizations_again(*this, cx, [&] { spawn_optimizations_load(cx); });
}

void AppSettingsPage::check_for_updates(ui::Context<AppSettingsPage>& cx) { tasks::check_for_updates(*this, cx, connection_); }

// Splits the answer so that a successful one goes the same way as preferences that come from
// elsewhere, through apply_preferences.
void AppSettingsPage::apply_loaded_preferences(core::Result<records::Preferences> answer) {
  // A failure keeps its reason for the page; an answer is taken in whole.
  if (!answer) return tasks::detail::apply_loaded_preferences(settings_, std::move(answer));
  apply_preferences(std::move(*answer));
}
void AppSettingsPage::apply_preferences(records::Preferences preferences) {
  tasks::apply_preferences(settings_, std::move(preferences));
}
// Like the other apply functions that take no context, this changes settings_ and cannot ask for a
// redraw: that is left to whoever delivers the answer.
void AppSettingsPage::apply_agent_limit_result(core::Result<records::Preferences> answer) {
  tasks::detail::apply_agent_limit_result(settings_, std::move(answer));
}
void AppSettingsPage::apply_storage_dir_result(core::Result<records::Preferences> answer) {
  tasks::detail::apply_storage_dir_result(settings_, std::move(answer));
}
void AppSettingsPage::apply_providers(tasks::detail::Providers answer) { tasks::detail::apply_providers(settings_, std::move(answer)); }
void AppSettingsPage::apply_optimizations_answer(core::Result<tasks::detail::Optimizations> answer) {
  tasks::detail::apply_optimizations_answer(settings_, std::move(answer));
}
void AppSettingsPage::apply_machine_capacity(core::Result<records::MachineCapacity> answer) {
  tasks::detail::apply_machine_capacity(settings_, std::move(answer));
}
void AppSettingsPage::apply_update_status(core::Result<records::UpdateStatus> answer) {
  tasks::detail::apply_update_status(settings_, std::move(answer));
}
// This one and the next take the page and its context, as the tasks behind them work with more
// than settings_.
void AppSettingsPage::apply_update_check(core::Result<records::UpdateStatus> answer, ui::Context<AppSettingsPage>& cx) {
  tasks::apply_update_check(*this, std::move(answer), cx);
}
void AppSettingsPage::apply_install_status(records::UpdateStatus status, ui::Context<AppSettingsPage>& cx) {
  tasks::apply_install_status(*this, std::move(status), cx);
}

void AppSettingsPage::install_update(std::string version, ui::Context<AppSettingsPage>& cx) {
  install_update_task(std::move(version), cx);
}

void AppSettingsPage::install_update_task(std::string version, ui::Context<AppSettingsPage>& cx) {
  tasks::install_update(cx, connection_, std::move(version));
}

void AppSettingsPage::toggle_change(const std::string& version, ui::Context<AppSettingsPage>& cx) {
  // erase tells how many entries it removed: 0 means the version was closed, so it is opened now.
  // One lookup thus does both the test and the closing.
  if (!opened_changes_.erase(version)) opened_changes_.insert(version);
  cx.notify();
}

void AppSettingsPage::toggle_all_changes(ui::Context<AppSettingsPage>& cx) {
  show_all_changes_ = !show_all_changes_;
  cx.notify();
}

// ---- choices kept on this computer ----

void AppSettingsPage::set_agent_ask(bool ask, ui::Context<AppSettingsPage>& cx) {
  ask_agent_ = ask;
  // A failed write keeps the choice for this page; the file is read again next time.
  (void)state::page_prefs::save_agent_ask(ask, agent_ask_path_);
  cx.notify();
}

void AppSettingsPage::on_app_mode_option(bool disabled, records::AppMode mode, ui::Context<AppSettingsPage>& cx) {
  // A control reports a click on a disabled choice along with that flag, so the click is dropped
  // here and not in the control.
  if (disabled) return;
  views::ui::set_app_mode(mode, cx.app());
  cx.notify();
}

// One optional holds the open provider, so opening another closes the one before, and a click on
// the open one closes it. An empty optional equals no tool, so the first click always opens.
void AppSettingsPage::toggle_provider(const std::string& tool, ui::Context<AppSettingsPage>& cx) {
  if (expanded_provider_ == tool) expanded_provider_.reset();
  else expanded_provider_ = tool;
  cx.notify();
}

void AppSettingsPage::start_provider_sign_in(const std::string& tool, ui::Window&, ui::Context<AppSettingsPage>& cx) {
  sign_in_provider(tool, cx);
}

// ---- appearance ----

void AppSettingsPage::store_theme(ThemeSetting setting, ui::Context<AppSettingsPage>& cx) {
  // The changes to the theme made on this page end here. The callers hand in a changed copy of
  // theme_; the member is replaced first because the save below reads it.
  theme_ = std::move(setting);
  // A failed write is not told: the theme applies to the running program all the same.
  (void)theme::save_theme_file(cx.app(), theme_);
  cx.notify();
}

// Changes which theme is in use and leaves the custom colours alone, so going back to the custom
// theme finds them as they were.
void AppSettingsPage::choose_theme(const ThemeMode& mode, ui::Context<AppSettingsPage>& cx) {
  if (theme_.mode == mode) return;
  clear_token_highlight(cx.app());
  ThemeSetting next = theme_;
  next.mode = mode;
  // Asks refresh_pickers to fill the pickers again at the next draw, since the store below only
  // sets the theme.
  theme_edited_ = true;
  store_theme(std::move(next), cx);
}

// Switches to the custom theme and starts it afresh from the light or dark base. The whole custom
// part is replaced, so colours picked earlier are lost.
void AppSettingsPage::start_custom_theme(bool light, ui::Context<AppSettingsPage>& cx) {
  clear_token_highlight(cx.app());
  ThemeSetting next = theme_;
  next.mode = ThemeMode{ThemeMode::Kind::Custom, 0};
  next.custom = theme::custom_theme_from_base(light);
  theme_edited_ = true;
  store_theme(std::move(next), cx);
}

void AppSettingsPage::set_custom_base(bool light, ui::Context<AppSettingsPage>& cx) { start_custom_theme(light, cx); }

// Starting again from the base already in use drops the picked colours and keeps light light and
// dark dark. It also switches to the custom theme if another one was in use.
void AppSettingsPage::reset_custom_colors(ui::Context<AppSettingsPage>& cx) { set_custom_base(light_base(theme_), cx); }

// Stores one colour of the custom theme without switching to it. An unknown token, text that
// stored_color_text cannot read and a colour already stored are ignored, so none of them writes
// the file.
void AppSettingsPage::set_custom_color(std::string_view token_id, const std::string& color_text,
                                       ui::Context<AppSettingsPage>& cx) {
  if (std::ranges::none_of(theme::TOKENS, [&](const theme::Token& t) { return t.name == token_id; })) return;
  const auto stored = stored_color_text(color_text);
  if (!stored) return;
  const std::string key(token_id);
  if (auto it = theme_.custom.colors.find(key); it != theme_.custom.colors.end() && it->second == *stored) return;
  clear_token_highlight(cx.app());
  ThemeSetting next = theme_;
  next.custom.colors[key] = *stored;
  // theme_edited_ is left alone: the colour came from a picker, which shows it already, and
  // refilling the pickers during a drag would work against the user's hand.
  store_theme(std::move(next), cx);
}

void AppSettingsPage::on_color_picked(std::size_t token, const ui::Hsla& color, ui::Context<AppSettingsPage>& cx) {
  // The page's own refresh of a picker is no pick.
  if (token >= picker_values_.size() || picker_values_[token] == color) return;
  // Noted before it is stored, so a second event with the same colour ends at the check above.
  picker_values_[token] = color;
  set_custom_color(theme::TOKENS[token].name, ui::kit::to_hex(color), cx);
}

// Flashes a token's colour in the running program while its row is hovered. Entering the row that
// is already lit changes nothing, so repeated events do not start the flash again.
void AppSettingsPage::hover_token(std::size_t token, bool entered, ui::Context<AppSettingsPage>& cx) {
  if (entered) {
    if (highlighted_color_ == token) return;
    highlighted_color_ = token;
    theme::flash_token(cx.app(), true, token);
  } else {
    // Enter and leave may come in either order. Going from token 3 to 5, the enter of 5 may arrive
    // first; the late leave of 3 then finds 5 lit and must not put it out.
    if (highlighted_color_ != token) return;
    highlighted_color_.reset();
    theme::flash_token(cx.app(), false, token);
  }
  cx.notify();
}

void AppSettingsPage::toggle_picker(std::size_t token, ui::Context<AppSettingsPage>& cx) {
  if (open_picker_ == token) open_picker_.reset();
  else open_picker_ = token;
  cx.notify();
}

// Does nothing when no token is lit, so it can be called ahead of any step that might take the
// hovered row away: a change of section, of theme or of colour, and the end of the page.
void AppSettingsPage::clear_token_highlight(ui::App& app) {
  if (!highlighted_color_) return;
  highlighted_color_.reset();
  theme::flash_token(app, false, 0);
}

// Brings the pickers in line with the theme after it was chosen or started anew. It runs on each
// draw, and the flag keeps it from setting the pickers when nothing has changed.
void AppSettingsPage::refresh_pickers(ui::Context<AppSettingsPage>& cx) {
  if (!theme_edited_) return;
  theme_edited_ = false;
  const theme::BaseColors colors = theme::resolve_custom_base_colors(theme_.custom.colors, light_base(theme_));
  for (std::size_t i = 0; i < color_pickers_.size() && i < theme::kTokenCount; ++i) {
    const ui::Hsla c = picker_color(colors[i]);
    // Must come before the picker is updated: should set_color raise a change event,
    // on_color_picked finds this same colour and takes it for the page's own doing.
    picker_values_[i] = c;
    color_pickers_[i].update(cx.app(), [&](ui::kit::ColorPicker& picker, auto& pcx) { picker.set_color(c, pcx); });
  }
}

// ---- the frame ----

std::optional<std::string> AppSettingsPage::remote_host_name(ui::App& app) const {
  // Empty for the host with the id "local", which is this computer; the pages then leave the
  // host's name out of their texts.
  const records::Host& host = host_session(app).host;
  if (host.id == "local") return std::nullopt;
  return host_profile::get_display_name(app, host);
}

ui::AnyElement AppSettingsPage::render_load_state_row(ui::App& app, std::string_view id, const std::optional<std::string>& error) {
  // A failed load is said where its rows would be; the page loads again when it is opened again.
  if (error) return ui::AnyElement(settings::render_setting_row(app, "Not loaded", *error, std::nullopt, true));
  const Look look(app);
  return ui::AnyElement(settings::render_placeholder_row(app, id, look.zoomed(160), look.zoomed(32), true, false));
}

// Moves the values that answers left waiting in settings_ into the text fields. It is done while
// drawing because it needs the window to know which field has the focus.
void AppSettingsPage::hand_off_inputs(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  // The exchange empties the waiting value as it takes it, so the placeholder is set once per
  // answer and not on each draw.
  if (auto placeholder = std::exchange(settings_.pending_storage_placeholder, std::nullopt))
    ui::update_input_placeholder(app, storage_input_, std::move(*placeholder));
  // The host's value, or what was typed over it and not saved yet.
  auto take = [&](ui::View<ui::kit::InputState>& input, std::optional<std::string>& pending, drafts::FieldDraft& draft) {
    // A field being typed in is left alone and its value goes on waiting, so an answer from the
    // host never replaces text under the cursor. A draw after the field has lost the focus tries
    // again.
    if (!pending || input.read(app).focus_handle().is_focused(window)) return false;
    const std::string shown = draft.shown(app, *pending);
    ui::replace_input_text(app, input, shown);
    // With "/srv/a" from the host and an unsaved "/srv/b", the field shows "/srv/b" and this is
    // true. The caller then says under the storage field that the host still uses its own folder.
    const bool unsaved = shown != *pending;
    pending.reset();
    return unsaved;
  };
  // A folder kept from an earlier try is not the one the host uses: the field says so, as the
  // refusal did, rather than pass it off as the folder in force.
  if (take(storage_input_, settings_.pending_storage_value, storage_draft_) && !settings_.storage_error) {
    const std::string in_use = settings_.preferences ? settings_.preferences->storage_dir : std::string();
    settings_.storage_error = in_use.empty() ? std::string("Not saved: this host still uses its own folder")
                                             : "Not saved: this host still uses " + in_use;
  }
  // The result is dropped: a limit typed but not saved shows again without a message, and an
  // unusable one is told when the field is committed.
  take(limit_input_, settings_.pending_limit_value, limit_draft_);
}

// Finds which section of the page holds the row a settings search picked, as long as that row has
// not been drawn and its place is unknown. On the agents page a target in "Capacity" gives 1.
// Sections with a view of their own are not in the table and give nothing.
std::optional<std::size_t> AppSettingsPage::jumped_section(ui::App& app) {
  // The sections of each page drawn here, in order, by the titles the catalogue's settings name.
  static const std::map<AppSettingsSection, std::vector<std::string_view>> kSections = {
      {AppSettingsSection::general, {"Mode", "Files", "Tabs", "Welcome tour"}},
      {AppSettingsSection::agents, {"Launching", "Capacity"}},
      {AppSettingsSection::providers, {"Default", "Providers"}},
      {AppSettingsSection::vasdel, {"Agents"}},
      {AppSettingsSection::optimization, {"Memory", "Input tokens", "Output tokens"}},
      {AppSettingsSection::appearance, {"Theme", "Interface zoom"}},
  };
  auto titles = kSections.find(section_);
  if (titles == kSections.end()) return std::nullopt;
  const std::string_view page_id = id_of(section_);
  for (const auto& entry : state::settings_nav::get_nav().settings) {
    if (entry.page != page_id || !entry.offered_to("desktop")) continue;
    // A peek: the row claims the highlight when it draws; until then the target is unclaimed.
    auto jump = settings::jump_highlight(app, entry.id, false);
    // The cell with the row's bounds tells one jump from another. The same cell as last time means
    // this jump has been looked up already; a new one starts the search over.
    if (!jump || jump->bounds == scrolled_jump_) continue;
    scrolled_jump_ = jump->bounds;
    // Cleared before the search, so a target whose section is not in the table leaves no section
    // from an earlier jump behind.
    jump_section_.reset();
    for (std::size_t i = 0; i < titles->second.size(); ++i)
      if (titles->second[i] == entry.section) jump_section_ = i;
  }
  // The section is brought into view until the row itself has been drawn (rows that load later
  // move it down meanwhile); then the page centres the row.
  if (!jump_section_ || !scrolled_jump_ || (*scrolled_jump_)[3] > 0 || !settings::jump_active(app)) {
    // The fourth number of the cell is the row's height, above 0 once it has been drawn. From then
    // on, or when the highlight has ended, the section is forgotten and scroll_to_jump_target
    // takes over.
    jump_section_.reset();
    return std::nullopt;
  }
  return jump_section_;
}

void AppSettingsPage::scroll_to_jump_target(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  // The row a settings search picked: centred once it has been drawn, and kept centred while its
  // highlight lasts (rows that load meanwhile move it) unless the user scrolls away.
  if (auto taken = settings::take_jump_scroll_cell(app)) jump_cell_ = *taken;
  // The cell jumped_section found goes before the one just taken, so both functions follow the
  // same target. This is why render calls jumped_section first.
  if (scrolled_jump_) jump_cell_ = scrolled_jump_;
  if (!settings::jump_active(app)) {
    // Both are forgotten with the highlight: an old offset would make the next jump look as if the
    // user had already scrolled away from it.
    jump_cell_.reset();
    jump_offset_.reset();
  } else if (jump_cell_ && (*jump_cell_)[3] > 0) {
    const float now = scroll_handle_.offset().y;
    // The offset is compared with the one set here last. With 320 set, 320.3 counts as rounding
    // and the row is kept centred, while 360 means the user has moved, and the page stays where
    // they put it.
    const bool user_scrolled = jump_offset_ && std::abs(now - *jump_offset_) > 0.5f;
    const ui::Bounds view = scroll_handle_.bounds();
    const auto& b = *jump_cell_;
    // Works from the row's top and height, the visible height and the furthest offset allowed. No
    // result means there is nothing to scroll, and the offset is left as it is.
    auto offset = settings::centred_scroll_offset(view.top(), view.size.height, now, b[1], b[3], scroll_handle_.max_offset().y);
    if (!user_scrolled && offset) {
      scroll_handle_.set_offset({scroll_handle_.offset().x, *offset});
      jump_offset_ = *offset;
    }
  }
  // The highlight fades frame by frame: the page is drawn again until it has gone.
  if (settings::jump_active(app)) {
    window.request_animation_frame();
    cx.refresh();
  }
}

// Draws the whole page, in an order that counts. The fields and pickers are brought up to date
// before a section reads them, and the jump target is looked up before the rows are built and can
// claim it. The section's elements then become children of one scroll area under a common heading.
ui::AnyElement AppSettingsPage::render(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  hand_off_inputs(window, cx);
  refresh_pickers(cx);
  const auto jump_section = jumped_section(cx.app());
  // A section with a view of its own finds its jumped-to block itself; the page scrolls to it.
  const bool own_view = section_ == AppSettingsSection::writing || section_ == AppSettingsSection::shortcuts ||
                        section_ == AppSettingsSection::notifications || section_ == AppSettingsSection::hosts ||
                        section_ == AppSettingsSection::runners || section_ == AppSettingsSection::import;
  if (own_view) settings::follow_jump_target(scroll_handle_, window, cx);
  else scroll_to_jump_target(window, cx);
  const Look look(cx.app());
  const auto page = page_for_section(section_);
  auto weak = cx.weak_view();

  std::vector<ui::BreadcrumbItem> crumbs;
  // Each crumb goes to its section through an Open event and does not call open_section, so the
  // window decides how the page is opened. The page is held weakly, as in the other handlers.
  auto crumb = [&](std::string label, std::optional<AppSettingsSection> target) {
    ui::BreadcrumbItem out{std::move(label), {}};
    if (target)
      out.action = [weak, section = *target](ui::Window& w, ui::App& a) {
        (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
          p.emit_open_page_event(PageLocation{page_location::AppSettings{section}}, pcx);
        });
      };
    crumbs.push_back(std::move(out));
  };
  crumb("Settings", AppSettingsSection::general);
  // The themes are a page below Appearance, so they get that page as a crumb in between.
  if (section_ == AppSettingsSection::appearance_themes) crumb("Appearance", AppSettingsSection::appearance);
  // The last crumb too is a link: it opens the section shown as the page again.
  crumb(page.label, section_);

  std::vector<ui::AnyElement> content;
  switch (section_) {
    case AppSettingsSection::general: content = render_basics(window, cx); break;
    case AppSettingsSection::agents: content = render_agents(window, cx); break;
    case AppSettingsSection::providers: content = render_providers(window, cx); break;
    case AppSettingsSection::vasdel: content = render_vasdel(window, cx); break;
    case AppSettingsSection::optimization: content = render_optimization(window, cx); break;
    case AppSettingsSection::appearance: content = render_appearance(window, cx); break;
    case AppSettingsSection::appearance_themes: content = render_themes(window, cx); break;
    case AppSettingsSection::updates:
      content.push_back(ui::AnyElement(
          ui::div().flex_col().pt(look.px(32)).child(views::ui::render_settings_card(cx.app(), render_version_section(window, cx)))));
      break;
    default: {
      // The hosts view has no slot, being built with the page, so it is picked out here. The other
      // sections in this branch come from their slots.
      std::optional<ui::AnyView> shown = section_ == AppSettingsSection::hosts ? std::optional<ui::AnyView>(hosts_settings_)
                                                                                 : std::nullopt;
      if (auto* slot = section_slot(section_)) {
        // Built the first time the section is shown and reused on later draws, which keeps its
        // state. It is done here and not in the constructor because it needs the window.
        if (!*slot) *slot = make_section_view(section_, connection_, scroll_handle_, window, cx.app());
        shown = *slot;
      }
      if (shown) content.push_back(ui::AnyElement(ui::div().flex_col().child(*shown)));
      break;
    }
  }

  // Settings kept by the host name a remote host in the heading; for the other pages no host is
  // named, as the choice does not belong to one.
  const auto host_name = page.scope == records::SettingsScope::Host ? remote_host_name(cx.app()) : std::nullopt;
  // The heading and each section are children of the scroll area itself, each in the centred
  // column, so that a section can be scrolled into view before its rows have been drawn.
  auto in_column = [&](ui::AnyElement e) {
    return ui::AnyElement(ui::div().w_full().max_w(look.px(640)).mx_auto().px(ui::rems(1.5f)).flex_col().child(std::move(e)));
  };
  std::vector<ui::AnyElement> children;
  children.push_back(ui::AnyElement(ui::div().pt(look.px(64)).w_full().flex_col().child(in_column(ui::AnyElement(
      settings::render_page_heading(cx.app(), page, std::nullopt, host_name))))));
  for (auto& e : content) children.push_back(in_column(std::move(e)));
  children.push_back(ui::AnyElement(ui::div().h(look.px(80)).flex_none()));
  // The heading is child 0 of the scroll area, so section 0 is child 1: a target in "Capacity",
  // section 1, scrolls to child 2. This holds as long as each section adds exactly one element to
  // `content`, in the order listed in jumped_section.
  if (jump_section) scroll_handle_.scroll_to_item(1 + *jump_section);
  return ui::div()
      .id("app-settings")
      .size_full()
      .flex_col()
      .child(ui::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(), ui::AnyElement()))
      .child(ui::render_scroll_area("app-settings-scroll", scroll_handle_, std::move(children)));
}

// Adds one element per line after what `out` already holds. An empty line still gets its own
// element, so the count of lines and of elements stays the same.
void AppSettingsPage::push_text_lines(std::vector<ui::AnyElement>& out, const std::vector<std::string>& lines) {
  out.reserve(out.size() + lines.size());
  for (const auto& l : lines) out.push_back(ui::div().child(ui::text(l)));
}

}  // namespace views::pages::app_settings
