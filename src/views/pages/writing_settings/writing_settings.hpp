#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "api/client.hpp"
#include "json/value.hpp"
#include "records/writing.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/drafts.hpp"
#include "views/menu/popup.hpp"
#include "views/model/writing_texts/writing_texts.hpp"

// The writing section of the app settings: what the host's writing assistant writes with (an
// agent CLI under the user's subscription, the Anthropic or OpenAI API with the user's own key,
// or a local Ollama model), its models, the monthly cap and the month's usage. The host keeps all
// of it: the view mirrors the host's writing status and sends each change back as its own
// request; every answer is a whole status that replaces the view's copy. A key the user types
// stays in its (masked) field until the host took it, and is never shown back or kept here.
namespace views::pages::writing_settings {

class WritingSettings {
 public:
  WritingSettings(api::client::Client api, ui::Context<WritingSettings>& cx);

  const std::optional<records::WritingStatus>& status() const { return status_; }
  const std::optional<std::string>& load_error() const { return load_error_; }
  const std::optional<std::string>& save_error() const { return save_error_; }
  const std::optional<std::pair<std::string, std::string>> field_error(std::string_view field) const;
  const std::optional<std::string> key_error(std::string_view provider) const;
  const std::optional<std::string>& saving_key() const { return saving_key_; }
  const std::optional<records::WritingProvider>& pending_provider() const { return pending_provider_; }
  const ui::View<ui::kit::InputState>& input(std::string_view field) const { return inputs_.at(std::string(field)); }
  const ui::View<ui::kit::InputState>& key_input(std::string_view provider) const {
    return key_inputs_.at(std::string(provider));
  }
  // The provider shown: the one just picked until the host answers, else the status's.
  std::optional<records::WritingProvider> shown_provider() const;

  void commit_field(const std::string& field, ui::Window* window, ui::Context<WritingSettings>& cx);
  void save_settings(json::Value body, std::optional<std::pair<std::string, std::string>> field,
                     ui::Context<WritingSettings>& cx);
  // The provider picked: kept as the one shown until the host answers, and saved as
  // {"provider": name}.
  void choose_provider(records::WritingProvider provider, ui::Context<WritingSettings>& cx);
  // A click on a provider option: ignored when the option is disabled (the one already chosen).
  void on_provider_option(bool disabled, records::WritingProvider provider, ui::Context<WritingSettings>& cx) {
    if (disabled) return;
    choose_provider(provider, cx);
  }
  void choose_agent_seat(std::string value, ui::Context<WritingSettings>& cx);
  // One entry per choice, labelled with its label and checked when its value is `current`;
  // choosing it makes its value the page's seat.
  static std::vector<menu::MenuEntry> make_choice_entries(const std::vector<state::writing_texts::SeatOption>& choices,
                                                          const std::string& current, ui::WeakView<WritingSettings> weak);
  // A provider's key field: typing clears that provider's message, Enter submits the key; leaving
  // the field submits nothing.
  void on_key_field_event(const std::string& provider, const ui::kit::InputChangeEvent& event, ui::Context<WritingSettings>& cx);
  void on_key_field_event(const std::string& provider, const ui::kit::InputEnterEvent& event, ui::Context<WritingSettings>& cx);
  void submit_provider_key(const std::string& provider, ui::Context<WritingSettings>& cx);
  // No key: the host forgets the provider's key.
  void save_provider_key(const std::string& provider, std::optional<std::string> key, ui::Context<WritingSettings>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<WritingSettings>& cx);

  // The ends of the page's host calls. The status load: the status, or why it is missing (the
  // older-server sentence for a 404). A settings save: the answered status, or the failure filed
  // under its field with the value tried (a save of no field: the page's save error). A key save
  // or removal: the status with that provider's key input emptied at the next render, or the
  // failure under that provider.
  // Asks the host for the writing status again: the page's Retry after a failed load, the section
  // opened again (the host may have changed since, or taken a save whose answer was lost), and
  // after a save whose answer could not be read or did not come in time.
  void load_status(ui::Context<WritingSettings>& cx);
  void finish_status_load(core::Result<records::WritingStatus> answer, ui::Context<WritingSettings>& cx);
  // The page's three host calls, run on the background executor: GET "/api/writing", PATCH
  // "/api/writing" with one member, PUT "/api/writing/key" (no key: the host forgets it).
  static core::Result<records::WritingStatus> load_in_background(const api::client::Client& api);
  static core::Result<records::WritingStatus> save_in_background(const api::client::Client& api, json::Value body);
  static core::Result<records::WritingStatus> save_key_in_background(const api::client::Client& api,
                                                                      const std::string& provider,
                                                                      const std::optional<std::string>& key);
  // One of the month's recent requests: when, what, which model (cut with "…"), "1,234 in · 89
  // out" and the cost, on one row.
  static ui::AnyElement render_usage_row(ui::App& app, const records::WritingUsageEntry& entry, std::int64_t now_ms);
  void finish_settings_save(core::Result<records::WritingStatus> answer,
                            const std::optional<std::pair<std::string, std::string>>& field,
                            ui::Context<WritingSettings>& cx);
  void finish_key_save(core::Result<records::WritingStatus> answer, const std::string& provider,
                       ui::Context<WritingSettings>& cx);

 private:
  // One save on its way: its place among all the page's saves (settings and keys alike) and the
  // setting it changes ("key:" and the provider for a key).
  struct Sent {
    std::uint64_t order = 0;
    std::string setting;
  };
  Sent note_send(std::string setting);
  void finish_settings_save(core::Result<records::WritingStatus> answer,
                            const std::optional<std::pair<std::string, std::string>>& field, const Sent& sent,
                            ui::Context<WritingSettings>& cx);
  void finish_key_save(core::Result<records::WritingStatus> answer, const std::string& provider, const Sent& sent,
                       ui::Context<WritingSettings>& cx);
  void finish_status_load(core::Result<records::WritingStatus> answer, const Sent& sent, ui::Context<WritingSettings>& cx);
  // The place of the status loads among the saves: no setting of their own.
  static constexpr std::string_view kLoadSetting = "load:";
  // Whether no later save of the same setting has gone out since.
  bool latest_of_its_setting(const Sent& sent) const;
  // Takes a save's answered status when it is newer than the one shown; an older one (saves go out
  // side by side and come back in any order) only brings the setting its own save changed, unless a
  // later save of that setting went out since.
  void take_answer(records::WritingStatus status, const Sent& sent);
  void apply_fresh_status(ui::Window& window, ui::App& app);
  void take_status(records::WritingStatus status);
  void open_seat_menu(ui::Window& window, ui::Context<WritingSettings>& cx);
  ui::AnyElement render_field_input(const std::string& field, ui::Context<WritingSettings>& cx);
  ui::AnyElement render_provider_block(records::WritingProvider provider, ui::Context<WritingSettings>& cx);
  ui::AnyElement render_key_control(const std::string& provider, ui::Context<WritingSettings>& cx);
  ui::AnyElement render_usage(ui::Context<WritingSettings>& cx);

  api::client::Client api_;
  std::optional<records::WritingStatus> status_;
  std::optional<std::string> load_error_;
  std::optional<std::string> save_error_;
  std::map<std::string, ui::View<ui::kit::InputState>> inputs_;
  // What is typed in each field, kept until the host has it (never the keys: a secret is not
  // written to a file in the clear).
  std::map<std::string, drafts::FieldDraft> field_drafts_;
  std::map<std::string, std::pair<std::string, std::string>> field_errors_;
  std::map<std::string, ui::View<ui::kit::InputState>> key_inputs_;
  std::map<std::string, std::string> key_errors_;
  std::optional<std::string> saving_key_;
  std::optional<std::string> saved_key_;
  bool fresh_status_ = false;
  std::optional<records::WritingProvider> pending_provider_;
  std::uint64_t saves_sent_ = 0;
  // The newest save whose status is the one shown.
  std::uint64_t newest_shown_ = 0;
  // By setting, the last save of it that went out.
  std::map<std::string, std::uint64_t> last_sent_;
  std::vector<ui::Subscription> subscriptions_;
  std::optional<menu::OpenMenu> seat_menu_;
  std::shared_ptr<ui::Bounds> seat_bounds_ = std::make_shared<ui::Bounds>();
};

}  // namespace views::pages::writing_settings
