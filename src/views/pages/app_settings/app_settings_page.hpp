#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "state/theme/theme_file.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/chips.hpp"
#include "views/drafts.hpp"
#include "views/page_location.hpp"
#include "views/page_request.hpp"
#include "views/model/settings/settings.hpp"
#include "views/pages/app_settings/tasks/app_settings_tasks.hpp"
#include "views/pages/app_settings/tasks/host_update.hpp"
#include "views/pages/app_settings/provider_rows.hpp"
#include "views/pages/app_settings/settings_rules.hpp"

// The app settings page: one settings page at a time, the one of its current section, inside a
// common frame (breadcrumbs, then a centred column with the page's heading and its content). The
// host's settings are read from and written to the host on screen one key at a time; the choices
// kept on this computer go to the program's own files and apply at once. Sections drawn by a view
// of their own (writing, shortcuts, notifications, runners, import, hosts) get that view, made
// the first time the section shows and kept for the page's life.
//
// The page emits `PageEvent`s: Open (breadcrumbs, links, a provider sign-in's terminal),
// ShowOnboarding ("Show again"), and TabsChanged after every host setting's answer but the
// storage folder's (the root view has the sidebar read the host again).
namespace views::pages::app_settings {

using state::theme::ThemeSetting;

class AppSettingsPage {
 public:
  AppSettingsPage(api::client::Client api, AppSettingsSection section, std::filesystem::path agent_ask_path,
                  ui::Context<AppSettingsPage>& cx);

  // ---- what the page shows ----
  tasks::AppSettingsState& app_settings() { return settings_; }
  const tasks::AppSettingsState& app_settings() const { return settings_; }
  tasks::UpdateState& update_state() { return settings_.updates; }
  AppSettingsSection section() const { return section_; }
  const std::optional<std::string>& expanded_provider() const { return expanded_provider_; }
  bool ask_agent() const { return ask_agent_; }
  const ThemeSetting& theme_setting() const { return theme_; }
  std::optional<std::size_t> highlighted_color() const { return highlighted_color_; }
  const std::vector<ui::View<ui::kit::ColorPicker>>& color_pickers() const { return color_pickers_; }
  std::optional<std::size_t> open_picker() const { return open_picker_; }
  bool show_all_changes() const { return show_all_changes_; }
  const std::set<std::string>& opened_changes() const { return opened_changes_; }
  const ui::View<ui::kit::InputState>& storage_input() const { return storage_input_; }
  const ui::View<ui::kit::InputState>& limit_input() const { return limit_input_; }
  const ui::View<ui::kit::InputState>& theme_filter_input() const { return theme_filter_input_; }
  float scroll_offset() const { return scroll_handle_.offset().y; }
  // The view of a section drawn by a view of its own, once it has been shown.
  std::optional<ui::AnyView> section_view(AppSettingsSection section) const;

  // ---- page navigation ----
  // The page shown switches to `section`: what leaving and entering sections do, then the
  // section itself.
  void open_section(AppSettingsSection section, ui::Context<AppSettingsPage>& cx);
  // A breadcrumb or a link: the root view opens the location.
  void emit_open_page_event(PageLocation location, ui::Context<AppSettingsPage>& cx);

  // ---- host settings ----
  // The page's two text fields, the storage folder and the agent limit: typing clears the field's
  // error, Enter and leaving the field commit it (`commit_storage_folder`, `commit_agent_limit`).
  enum class TextField : std::uint8_t { StorageFolder, AgentLimit };
  void on_text_field_event(TextField field, const ui::kit::InputChangeEvent& event, ui::Context<AppSettingsPage>& cx);
  void on_text_field_event(TextField field, const ui::kit::InputEnterEvent& event, ui::Context<AppSettingsPage>& cx);
  void on_text_field_event(TextField field, const ui::kit::InputBlurEvent& event, ui::Context<AppSettingsPage>& cx);
  void commit_text_field(TextField field, ui::Context<AppSettingsPage>& cx);
  void commit_storage_folder(ui::App& app, ui::Context<AppSettingsPage>& cx);
  void set_storage_folder(std::optional<std::string> folder, ui::Context<AppSettingsPage>& cx);
  void set_tab_naming(std::string naming, ui::Context<AppSettingsPage>& cx);
  void set_agent_launcher(std::string launcher, ui::Context<AppSettingsPage>& cx);
  void set_agent_default(std::string agent, ui::Context<AppSettingsPage>& cx);
  void set_agent_vasdel_first(bool on, ui::Context<AppSettingsPage>& cx);
  void set_agent_stop_jobs(bool on, ui::Context<AppSettingsPage>& cx);
  void set_agent_memory(bool on, ui::Context<AppSettingsPage>& cx);
  // "agentRtk" (the entry of the tool "claude") and "agentCaveman" (none, "caveman" or "ultracave").
  void set_agent_rtk(bool on, ui::Context<AppSettingsPage>& cx);
  void set_agent_caveman(std::optional<std::string> level, ui::Context<AppSettingsPage>& cx);
  // The option rows: a disabled option (the one chosen) is ignored; another's value goes to its
  // setter and the page draws again. The default agent's picker has no disabled mark.
  void on_caveman_option(bool disabled, std::optional<std::string> level, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_caveman(std::move(level), cx);
    cx.notify();
  }
  void on_rtk_option(bool disabled, bool on, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_rtk(on, cx);
    cx.notify();
  }
  void on_tab_naming_option(bool disabled, std::string naming, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_tab_naming(std::move(naming), cx);
    cx.notify();
  }
  void on_memory_option(bool disabled, bool on, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_memory(on, cx);
    cx.notify();
  }
  void on_launcher_option(bool disabled, std::string launcher, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_launcher(std::move(launcher), cx);
    cx.notify();
  }
  void on_stop_jobs_option(bool disabled, bool on, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_stop_jobs(on, cx);
    cx.notify();
  }
  void on_vasdel_first_option(bool disabled, bool on, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_vasdel_first(on, cx);
    cx.notify();
  }
  // The limit typed into its field, checked against the machine's upper bound.
  AgentLimitInput read_agent_limit_input(ui::App& app) const;
  // White space trimmed, an optional "+", then decimal digits that fit in 32 bits; valid from 1 to
  // `maximum`. `value` is what was read, valid or not (0 when nothing was).
  static AgentLimitInput parse_agent_limit_input(std::string_view text, std::uint32_t maximum);
  // One fact of the host machine in the agents-at-once section: the label over the value on
  // `panel`; the tile of the resource that limits (lit) has a `line` border.
  static ui::AnyElement render_capacity_tile(ui::App& app, const state::capacity::CapacityTile& tile);
  // One box per text, unstyled: the lines take the text style of the box their caller puts the
  // run in (a setting's boxed list of lines, the context panel's summary lines).
  static void push_text_lines(std::vector<ui::AnyElement>& out, const std::vector<std::string>& lines);
  // The theme gallery as the appearance settings list it for a filter: the themes of one
  // section's group that the filter finds, a section's groups with any, the sections with any
  // (the filter trimmed and lower-cased by the last).
  static std::vector<order::settings::GalleryRow> select_gallery_themes(
      std::span<const state::theme::GalleryTheme> themes, const state::theme::GallerySection& section,
      const state::theme::GalleryGroup& group, std::string_view filter);
  static std::vector<order::settings::GalleryGroupRows> select_gallery_groups(
      std::span<const state::theme::GalleryTheme> themes, const state::theme::GallerySection& section,
      std::string_view filter);
  static std::vector<order::settings::GallerySectionRows> group_gallery_themes(const state::theme::GalleryFile& gallery,
                                                                              std::string_view filter);
  void commit_agent_limit(ui::App& app, ui::Context<AppSettingsPage>& cx);
  // `custom` false returns the host to its own default (the value is not used).
  void set_agent_limit(bool custom, std::uint32_t value, ui::Context<AppSettingsPage>& cx);
  // The writes of one preference each: the storage folder is guarded (saving flag, its error in
  // the page, none = the default folder); the others show their value at once and tell a refusal
  // in a notification of the window.
  void save_storage_dir(std::optional<std::string> folder, ui::Context<AppSettingsPage>& cx);
  void save_tab_naming(std::string naming, ui::Context<AppSettingsPage>& cx);
  void save_agent_memory(bool on, ui::Context<AppSettingsPage>& cx);
  void save_agent_stop_jobs(bool on, ui::Context<AppSettingsPage>& cx);
  void save_agent_vasdel_first(bool on, ui::Context<AppSettingsPage>& cx);
  void save_agent_launcher(std::string launcher, ui::Context<AppSettingsPage>& cx);
  void save_agent_default(std::string agent, ui::Context<AppSettingsPage>& cx);
  void save_agent_caveman(std::optional<std::string> level, ui::Context<AppSettingsPage>& cx);
  void save_claude_rtk(bool on, ui::Context<AppSettingsPage>& cx);
  // Has the host open a terminal for the provider's sign-in and opens its page.
  void sign_in_provider(std::string tool, ui::Context<AppSettingsPage>& cx);
  // The page's loads: the machine's capacity, the host's preferences, the optimization check
  // (GET "/api/agent-optimizations", else "/api/agent-memory") and the providers with their agent
  // options (both asked whatever the first answers).
  void run_capacity_load(ui::Context<AppSettingsPage>& cx);
  void run_preferences_load(ui::Context<AppSettingsPage>& cx);
  void spawn_optimizations_load(ui::Context<AppSettingsPage>& cx);
  // The check itself: the host's optimizations (or its memory status alone from an older host) in
  // the background, the answer taken in by `apply_optimizations_answer`.
  void run_optimizations_check(ui::Context<AppSettingsPage>& cx);
  // The providers load: the page's own client and context, the job handed to
  // `spawn_background_job`, its answer to `apply_providers`.
  void load_providers(api::client::Client api, ui::Context<AppSettingsPage>& cx);
  // Waits for a job already running on the background executor and, while the page lives, hands
  // its result to `update(page, result)` and draws the page again; a page released by then is
  // left alone and the result dropped.
  template <typename R, typename Update>
  static void spawn_background_job(ui::WeakView<AppSettingsPage> page, ui::BackgroundTask<R> job, Update update,
                                   ui::App& app) {
    views::tasks::InFlight ticket;
    app.spawn([page = std::move(page), job = std::move(job), update = std::move(update),
               ticket = std::move(ticket)](ui::AsyncApp a) mutable -> ui::Task<> {
         views::tasks::Job<R> waiting(std::move(job));
         auto result = co_await waiting;
         (void)views::tasks::apply(a, page, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& cx) {
           update(p, std::move(result));
           cx.notify();
         });
         ticket.end();
       })
        .detach();
  }
  void recheck_optimizations(ui::Context<AppSettingsPage>& cx);
  // The loads' and the guarded writes' answers taken into the page (the page is drawn again after
  // each): the preferences, or why they could not be read; the limit's and the folder's saves; the
  // providers with the agent options; the optimizations; the machine's capacity; the update status.
  void apply_loaded_preferences(core::Result<records::Preferences> answer);
  // The host's preferences taken in whole: the held record, the fields' texts, the process-wide
  // tab naming.
  void apply_preferences(records::Preferences preferences);
  void apply_agent_limit_result(core::Result<records::Preferences> answer);
  void apply_storage_dir_result(core::Result<records::Preferences> answer);
  void apply_providers(tasks::detail::Providers answer);
  void apply_optimizations_answer(core::Result<tasks::detail::Optimizations> answer);
  void apply_machine_capacity(core::Result<records::MachineCapacity> answer);
  void apply_update_status(core::Result<records::UpdateStatus> answer);
  // The update check's answer, and a status the install flow hands over.
  void apply_update_check(core::Result<records::UpdateStatus> answer, ui::Context<AppSettingsPage>& cx);
  void apply_install_status(records::UpdateStatus status, ui::Context<AppSettingsPage>& cx);
  void check_for_updates(ui::Context<AppSettingsPage>& cx);
  void install_update(std::string version, ui::Context<AppSettingsPage>& cx);
  // The install itself: the request, then the host's status once a second while it lasts.
  void install_update_task(std::string version, ui::Context<AppSettingsPage>& cx);
  void toggle_change(const std::string& version, ui::Context<AppSettingsPage>& cx);
  void toggle_all_changes(ui::Context<AppSettingsPage>& cx);

  // ---- choices kept on this computer ----
  void set_agent_ask(bool ask, ui::Context<AppSettingsPage>& cx);
  void on_agent_ask_option(bool disabled, bool ask, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_agent_ask(ask, cx);
    cx.notify();
  }
  // Swaps the process-wide mode (saved with it), then draws the page again; a disabled option is
  // ignored.
  void on_app_mode_option(bool disabled, records::AppMode mode, ui::Context<AppSettingsPage>& cx);
  void toggle_provider(const std::string& tool, ui::Context<AppSettingsPage>& cx);
  void start_provider_sign_in(const std::string& tool, ui::Window& window, ui::Context<AppSettingsPage>& cx);
  void show_welcome(ui::Context<AppSettingsPage>& cx);
  // After a host setting's answer (but the storage folder's), good or not.
  void settings_written(ui::Context<AppSettingsPage>& cx);

  // ---- appearance ----
  void choose_theme(const records::ThemeMode& mode, ui::Context<AppSettingsPage>& cx);
  // `light` picks the base; the custom theme starts over from the base's colours.
  void start_custom_theme(bool light, ui::Context<AppSettingsPage>& cx);
  // The custom editor's Base choice: the preset starts over from that base's colours.
  void set_custom_base(bool light, ui::Context<AppSettingsPage>& cx);
  void on_theme_base_option(bool disabled, bool light, ui::Context<AppSettingsPage>& cx) {
    if (disabled) return;
    set_custom_base(light, cx);
  }
  // The Base choice again with the base in use.
  void reset_custom_colors(ui::Context<AppSettingsPage>& cx);
  // A colour text in the widget kit's form ("#RRGGBB" or "#RRGGBBAA").
  void set_custom_color(std::string_view token_id, const std::string& color_text, ui::Context<AppSettingsPage>& cx);
  // A colour chosen in the picker of `token`; the page's own refresh of a picker is ignored.
  void on_color_picked(std::size_t token, const ui::Hsla& color, ui::Context<AppSettingsPage>& cx);
  void hover_token(std::size_t token, bool entered, ui::Context<AppSettingsPage>& cx);
  void toggle_picker(std::size_t token, ui::Context<AppSettingsPage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<AppSettingsPage>& cx);

  // A titled group whose items each count something; `body` holds the item rows the caller built.
  struct GroupedSection {
    std::string title;
    std::vector<std::size_t> item_counts;
    ui::AnyElement body;
  };
  // Per group, in order: its title (13 on 16, weight 500, fg) followed by its total, the sum of its
  // items' counts (12, weight 400, fg-faint), then its body, 0.75 rem below.
  static std::vector<ui::AnyElement> render_grouped_sections(std::vector<GroupedSection> groups, ui::App& app);
  // A click handler that runs `handler(page, context)` through a weak handle of the page taken
  // from `cx`; nothing once the page is gone.
  template <typename F>
  static ui::Handler<ui::ClickEvent> wrap_handler(ui::Context<AppSettingsPage>& cx, F handler) {
    return [weak = cx.weak_view(), handler = std::move(handler)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
      (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { handler(p, pcx); });
    };
  }
  // A button that runs the window's command `id`, as its shortcut would (the zoom steps).
  static ui::Handler<ui::ClickEvent> run_command_handler(std::string id);
  // One tool's row of the "Providers" card: its name, status and pills, with its details under
  // it when it is the page's open one, and a separator unless it is the last. It changes
  // nothing: its clicks run the page's operations.
  ui::AnyElement render_provider_row(const records::ProviderStatus& provider, bool launches_through_seats, bool last,
                                     ui::Window& window, ui::Context<AppSettingsPage>& cx) const;
  // The rows in the order the page holds the tools, each `render_provider_row`; every row but the
  // last has its separator.
  std::vector<ui::AnyElement> render_provider_cards(const std::vector<records::ProviderStatus>& providers,
                                                    bool launches_through_seats, ui::Window& window,
                                                    ui::Context<AppSettingsPage>& cx) const;

 private:
  // The section's content, in display order (each its own file).
  std::vector<ui::AnyElement> render_basics(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_agents(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_providers(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_vasdel(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_optimization(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_appearance(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  // The Themes section: the search field over the gallery, then the custom theme's editor.
  std::vector<ui::AnyElement> render_themes(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  // The gallery's themes matching `search` (trimmed, any letter case) by section and group, then
  // the Custom card, in `columns` columns; a line that nothing matches when nothing does.
  ui::AnyElement render_theme_gallery(std::string_view search, std::size_t columns, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_version_section(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  ui::AnyElement render_agent_limit_card(const records::Preferences& preferences, ui::Window& window,
                                         ui::Context<AppSettingsPage>& cx);
  // The Optimization page's pieces: a tool's status with "Check again" (and what to run for a
  // tool the user must set up), the rtk card, and the rows of a host without these settings.
  ui::AnyElement render_tool_status(const std::string& id, const ToolStatus& status, const std::vector<std::string>& commands,
                                    ui::Window& window, ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_rtk_card(const records::Preferences& preferences, ui::Window& window,
                                              ui::Context<AppSettingsPage>& cx);
  std::vector<ui::AnyElement> render_no_optimization_rows(ui::App& app) const;
  ui::AnyElement render_custom_theme(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  // The loading row under `id` while `error` is none, else "Not loaded" with the load's error.
  static ui::AnyElement render_load_state_row(ui::App& app, std::string_view id, const std::optional<std::string>& error);
  // The display name of the host on screen when it is not this computer's.
  std::optional<std::string> remote_host_name(ui::App& app) const;
  void hand_off_inputs(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  void scroll_to_jump_target(ui::Window& window, ui::Context<AppSettingsPage>& cx);
  // The index of the section that holds a setting the search has just picked, once per jump.
  std::optional<std::size_t> jumped_section(ui::App& app);
  void refresh_pickers(ui::Context<AppSettingsPage>& cx);
  void clear_token_highlight(ui::App& app);
  void store_theme(ThemeSetting setting, ui::Context<AppSettingsPage>& cx);

  api::client::Client connection_;
  AppSettingsSection section_;
  std::filesystem::path agent_ask_path_;
  tasks::AppSettingsState settings_;
  std::optional<std::string> expanded_provider_;
  bool ask_agent_ = false;
  bool show_all_changes_ = false;
  std::set<std::string> opened_changes_;

  ui::View<ui::kit::InputState> storage_input_;
  ui::View<ui::kit::InputState> limit_input_;
  ui::View<ui::kit::InputState> theme_filter_input_;
  // What is typed in the storage folder and the agent limit, kept until the host has it.
  drafts::FieldDraft storage_draft_;
  drafts::FieldDraft limit_draft_;

  ThemeSetting theme_;
  bool theme_edited_ = false;
  std::optional<std::size_t> highlighted_color_;
  std::optional<std::size_t> open_picker_;
  std::vector<ui::View<ui::kit::ColorPicker>> color_pickers_;
  std::vector<ui::Subscription> color_picker_subscriptions_;  // one a picker, in the same order
  std::vector<ui::Hsla> picker_values_;  // what the page last gave each picker

  // The views of the sections a view of their own draws: the hosts view from the start, the others
  // made the first time their section shows and kept for the page's life (the runners view is let
  // go when another section shows).
  ui::AnyView hosts_settings_;
  std::optional<ui::AnyView> writing_settings_;
  std::optional<ui::AnyView> shortcuts_settings_;
  std::optional<ui::AnyView> imports_panel_;
  std::optional<ui::AnyView> sound_settings_;
  std::optional<ui::AnyView> runners_settings_;
  // The slot of a section drawn by its own view; none for the other sections (and for the hosts
  // view, which is no optional).
  std::optional<ui::AnyView>* section_slot(AppSettingsSection section);
  std::shared_ptr<std::array<float, 4>> scrolled_jump_;  // the jump the page has scrolled for
  std::optional<std::size_t> jump_section_;               // the section it brings into view
  std::shared_ptr<std::array<float, 4>> jump_cell_;       // the jumped row's bounds as last painted
  std::optional<float> jump_offset_;                      // the offset the page last set for it
  std::vector<ui::Subscription> subscriptions_;
  ui::ScrollHandle scroll_handle_;
};

// The Output tokens card's rows: the caveman mode setting and, with the host's optimizations, the
// row naming the instructions' source.
std::vector<ui::AnyElement> render_caveman_rows(AppSettingsPage& page, const records::Preferences& preferences,
                                                ui::Window& window, ui::Context<AppSettingsPage>& cx);
// A settings row led by a dot (8 × 8) in the colour of its kind: 0 ok, 1 warning, 2 missing.
ui::Div render_status_row(ui::App& app, std::uint8_t kind, std::string title, std::string description,
                          std::optional<ui::AnyElement> control);
// A status row whose control is "<id>-check" ("Check again", "Checking…" while `checking`), and
// below it, when there is a note and something to run, the note over a copyable command box.
ui::AnyElement render_tool_check_row(bool checking, const std::string& id, std::uint8_t kind, std::string title,
                                     std::string description, std::optional<std::string> note,
                                     const std::vector<std::string>& commands, ui::Window& window, ui::App& app,
                                     ui::Handler<ui::ClickEvent> on_check);

// The page for an app settings location.
std::optional<ui::AnyView> build_app_settings_page(const PageRequest& request, ui::App& app);
// Moves the page shown to another section; false when `page` is no app settings page.
bool repoint_app_settings_page(const ui::AnyView& page, AppSettingsSection section, ui::App& app);

}  // namespace views::pages::app_settings

// The default agent's choice on the app settings page.
namespace views::app_settings {
// "agent-default-<tool>": a pill, selected when the tool is the current default (byte for byte);
// a click on an unselected pill makes its tool the page's default agent.
ui::AnyElement render_default_agent_pill(ui::App& app, std::string_view current_default, const ui::AgentChoice& choice,
                                         ui::WeakView<pages::app_settings::AppSettingsPage> page);
}  // namespace views::app_settings
