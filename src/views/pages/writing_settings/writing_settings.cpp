#include "views/pages/writing_settings/writing_settings.hpp"

#include <algorithm>
#include <chrono>

#include "api/client_host.hpp"
#include "api/failure.hpp"
#include "api/record_requests.hpp"
#include "core/unicode_case.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/settings_rows.hpp"
#include "views/blocks/ui/toolkit_button.hpp"
#include "views/model/number_text/number_text.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/settings/settings.hpp"
#include "views/model/writing_texts/writing_texts.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/choice_pills.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/writing_settings/writing_rules.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::pages::writing_settings {

using ui::hsla;
using ui::Look;
using records::WritingProvider;
using Cx = ui::Context<WritingSettings>;
namespace texts = state::writing_texts;

namespace {

// The start of each provider's keys, shown in its empty key field.
std::string key_placeholder(std::string_view provider) {
  return provider == "openai" ? "sk-proj-\u2026" : "sk-ant-\u2026";
}

std::string_view key_console(std::string_view provider) {
  return provider == "openai" ? "platform.openai.com/api-keys" : "console.anthropic.com/settings/keys";
}

WritingProvider provider_of(std::string_view name) {
  return name == "openai" ? WritingProvider::Openai : WritingProvider::Anthropic;
}

std::string trimmed(ui::App& app, const ui::View<ui::kit::InputState>& input) {
  return std::string(core::trim_unicode(app.read(input).text()));
}

json::Value one_member(std::string key, json::Value value) {
  json::Object o;
  o.insert(std::move(key), std::move(value));
  return json::Value(std::move(o));
}

}  // namespace

WritingSettings::WritingSettings(api::client::Client api, Cx& cx) : api_(std::move(api)) {
  for (auto name : kFieldNames) {
    const std::string field(name);
    auto input = cx.app().new_view<ui::kit::InputState>([](auto&) { return ui::kit::InputState(); });
    field_drafts_.emplace(field, drafts::FieldDraft("setting:writing-" + field, "a writing setting",
                                                    [](std::string_view typed, std::string_view saved) {
                                                      return core::trim_unicode(typed) == saved;
                                                    }));
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        input, [field](WritingSettings& w, ui::View<ui::kit::InputState>& in, const ui::kit::InputChangeEvent& e, Cx& wcx) {
          w.field_drafts_.at(field).typed(wcx.app(), e.text);
          auto it = w.field_errors_.find(field);
          if (it == w.field_errors_.end()) return;
          if (trimmed(wcx.app(), in) == it->second.second) return;
          w.field_errors_.erase(it);
          wcx.notify();
        }));
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
        input, [field](WritingSettings& w, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent&, Cx& wcx) {
          w.commit_field(field, nullptr, wcx);
        }));
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputBlurEvent>(
        input, [field](WritingSettings& w, ui::View<ui::kit::InputState>&, const ui::kit::InputBlurEvent&, Cx& wcx) {
          w.commit_field(field, nullptr, wcx);
        }));
    inputs_.emplace(field, std::move(input));
  }
  for (std::string provider : {"anthropic", "openai"}) {
    auto input = cx.app().new_view<ui::kit::InputState>([&](auto&) {
      ui::kit::InputState s;
      s.placeholder(key_placeholder(provider)).masked();
      return s;
    });
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        input, [provider](WritingSettings& w, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& wcx) {
          w.on_key_field_event(provider, e, wcx);
        }));
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
        input, [provider](WritingSettings& w, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& wcx) {
          w.on_key_field_event(provider, e, wcx);
        }));
    key_inputs_.emplace(provider, std::move(input));
  }
  load_status(cx);
}

void WritingSettings::load_status(Cx& cx) {
  // A load takes its place among the saves: a save answered after it was sent is newer than it.
  run_host_call(
      api_,
      [](const api::client::Client& api) { return load_in_background(api); },
      [sent = note_send(std::string(kLoadSetting))](WritingSettings& w, core::Result<records::WritingStatus> answer,
                                                    Cx& wcx) { w.finish_status_load(std::move(answer), sent, wcx); },
      cx);
}

const std::optional<std::pair<std::string, std::string>> WritingSettings::field_error(std::string_view field) const {
  auto it = field_errors_.find(std::string(field));
  if (it == field_errors_.end()) return std::nullopt;
  return it->second;
}

const std::optional<std::string> WritingSettings::key_error(std::string_view provider) const {
  auto it = key_errors_.find(std::string(provider));
  if (it == key_errors_.end()) return std::nullopt;
  return it->second;
}

std::optional<WritingProvider> WritingSettings::shown_provider() const {
  if (pending_provider_) return pending_provider_;
  if (status_) return status_->settings.provider;
  return std::nullopt;
}

void WritingSettings::finish_status_load(core::Result<records::WritingStatus> answer, Cx& cx) {
  finish_status_load(std::move(answer), note_send(std::string(kLoadSetting)), cx);
}

void WritingSettings::finish_status_load(core::Result<records::WritingStatus> answer, const Sent& sent, Cx& cx) {
  if (answer) {
    take_answer(std::move(*answer), sent);
  } else if (const auto* host = answer.error().host_error(); host && host->http_status() == 404) {
    load_error_ = std::string(kOlderServer);
  } else if (std::string shown = answer.error().message(); !shown.empty()) {
    load_error_ = std::move(shown);
  } else {
    // A failure without words would leave "Not loaded" with no reason beside it.
    load_error_ = api::load_failure_text(answer.error());
  }
  cx.notify();
}

namespace {

// A failed save is said in the error's own words (a parser's or a transport's say nothing to the
// user: those are said plainly); an answered error that brought none would be said as nothing, so
// that one says what was not done and why.
std::string save_failure_text(const core::AppError& error) {
  std::string shown = api::shown_error_text(error);
  return shown.empty() ? format_failure_text("Not saved", error) : shown;
}

// Whether the host may have taken the change although its answer says nothing of it: it was
// reached, but the answer could not be read or did not come in time. A refusal is an answer.
bool outcome_unknown(const core::AppError& error) { return !error.host_error() && !api::is_unreached(error); }

}  // namespace

void WritingSettings::finish_settings_save(core::Result<records::WritingStatus> answer,
                                           const std::optional<std::pair<std::string, std::string>>& field, Cx& cx) {
  // An answer given here directly is the newest there is.
  finish_settings_save(std::move(answer), field, note_send(field ? field->first : std::string()), cx);
}

void WritingSettings::finish_settings_save(core::Result<records::WritingStatus> answer,
                                           const std::optional<std::pair<std::string, std::string>>& field,
                                           const Sent& sent, Cx& cx) {
  pending_provider_.reset();
  if (answer) {
    save_error_.reset();
    // The field's own failure goes with the value the host has now taken: kept, the row would go
    // on saying the save failed (and keep the host's value out of the input) after it was taken.
    // (WritingPage.AFieldsFailureGoesOnceALaterSaveOfItIsTaken)
    if (field) field_errors_.erase(field->first);
    take_answer(std::move(*answer), sent);
  } else if (!latest_of_its_setting(sent)) {
    // A later save of the same setting is on its way or answered: that one says how it went.
  } else if (field) {
    field_errors_.insert_or_assign(field->first, std::pair{save_failure_text(answer.error()), field->second});
  } else {
    save_error_ = save_failure_text(answer.error());
  }
  // Showing the value from before as if the host had refused it could be untrue: ask what it holds.
  if (!answer && outcome_unknown(answer.error())) load_status(cx);
  cx.notify();
}

void WritingSettings::finish_key_save(core::Result<records::WritingStatus> answer, const std::string& provider, Cx& cx) {
  finish_key_save(std::move(answer), provider, note_send("key:" + provider), cx);
}

void WritingSettings::finish_key_save(core::Result<records::WritingStatus> answer, const std::string& provider,
                                      const Sent& sent, Cx& cx) {
  saving_key_.reset();
  if (answer) {
    key_errors_.erase(provider);
    take_answer(std::move(*answer), sent);
    saved_key_ = provider;
  } else {
    key_errors_.insert_or_assign(provider, save_failure_text(answer.error()));
    if (outcome_unknown(answer.error())) load_status(cx);
  }
  cx.notify();
}

WritingSettings::Sent WritingSettings::note_send(std::string setting) {
  const std::uint64_t order = ++saves_sent_;
  last_sent_.insert_or_assign(setting, order);
  return Sent{order, std::move(setting)};
}

bool WritingSettings::latest_of_its_setting(const Sent& sent) const {
  const auto it = last_sent_.find(sent.setting);
  return it == last_sent_.end() || it->second == sent.order;
}

namespace {

// The one setting (a member of the settings record, or a provider's key state) copied across.
void carry_setting(const std::string& setting, const records::WritingStatus& from, records::WritingStatus& to) {
  auto& t = to.settings;
  const auto& f = from.settings;
  if (setting.starts_with("key:")) {
    to.keys = from.keys;
    to.key_configured = from.key_configured;
    to.key_hint = from.key_hint;
  } else if (setting == "provider") {
    t.provider = f.provider;
  } else if (setting == "agentSeat") {
    t.agent_seat = f.agent_seat;
  } else if (setting == "agentModel") {
    t.agent_model = f.agent_model;
  } else if (setting == "anthropicModel") {
    t.anthropic_model = f.anthropic_model;
  } else if (setting == "openaiModel") {
    t.openai_model = f.openai_model;
  } else if (setting == "ollamaModel") {
    t.ollama_model = f.ollama_model;
  } else if (setting == "ollamaUrl") {
    t.ollama_url = f.ollama_url;
  } else if (setting == "monthlyCapUsd") {
    t.monthly_cap_usd = f.monthly_cap_usd;
  }
}

}  // namespace

void WritingSettings::take_answer(records::WritingStatus status, const Sent& sent) {
  if (sent.order > newest_shown_ || !status_) {
    newest_shown_ = std::max(newest_shown_, sent.order);
    take_status(std::move(status));
    return;
  }
  // The host answered this save before a later one whose status is already shown: that status
  // holds everything but, perhaps, this save's own setting, if the host took this one last.
  if (!latest_of_its_setting(sent)) return;
  carry_setting(sent.setting, status, *status_);
  load_error_.reset();
  fresh_status_ = true;
}

void WritingSettings::take_status(records::WritingStatus status) {
  status_ = std::move(status);
  load_error_.reset();
  fresh_status_ = true;
}

void WritingSettings::commit_field(const std::string& field, ui::Window*, Cx& cx) {
  if (!status_ || inputs_.empty()) return;
  const auto it = inputs_.find(field);
  if (it == inputs_.end()) return;
  const std::string text = trimmed(cx.app(), it->second);
  if (text == status_->settings.field_text(field)) return;
  json::Value value;
  if (field == "monthlyCapUsd") {
    const auto cap = parse_cap(text);
    if (!cap) {
      field_errors_.insert_or_assign(field, std::pair{std::string(kCapRefusal), text});
      cx.notify();
      return;
    }
    value = json::Value(*cap);
  } else {
    value = json::Value(text);
  }
  save_settings(one_member(field, std::move(value)), std::pair{field, text}, cx);
}

void WritingSettings::save_settings(json::Value body, std::optional<std::pair<std::string, std::string>> field, Cx& cx) {
  // Each save is its own request, on its way at once beside any other; the answers, each the
  // whole status, may come back in any order, so each goes out with its place among the saves.
  std::string setting;
  if (body.is_object() && !body.as_object().empty()) setting = std::string(body.as_object().begin()->key);
  run_host_call(
      api_, [body = std::move(body)](const api::client::Client& api) { return save_in_background(api, body); },
      [field = std::move(field), sent = note_send(std::move(setting))](
          WritingSettings& w, core::Result<records::WritingStatus> answer, Cx& wcx) {
        w.finish_settings_save(std::move(answer), field, sent, wcx);
      },
      cx);
}

core::Result<records::WritingStatus> WritingSettings::load_in_background(const api::client::Client& api) {
  return api::client::get_writing(api);
}

core::Result<records::WritingStatus> WritingSettings::save_in_background(const api::client::Client& api, json::Value body) {
  return api::client::update_writing(api, std::move(body));
}

core::Result<records::WritingStatus> WritingSettings::save_key_in_background(const api::client::Client& api,
                                                                             const std::string& provider,
                                                                             const std::optional<std::string>& key) {
  return api::client::set_writing_key(api, provider, key);
}

void WritingSettings::choose_provider(WritingProvider provider, Cx& cx) {
  pending_provider_ = provider;
  save_settings(one_member("provider", provider.to_json_value()), std::nullopt, cx);
  cx.notify();
}

void WritingSettings::choose_agent_seat(std::string value, Cx& cx) {
  // Always a string, the host default's too: the host takes only a text for this setting and
  // refuses null, so "Host default" goes out as the empty seat.
  save_settings(one_member("agentSeat", json::Value(std::move(value))), std::nullopt, cx);
}

void WritingSettings::on_key_field_event(const std::string& provider, const ui::kit::InputChangeEvent&, Cx& cx) {
  key_errors_.erase(provider);
  cx.notify();
}

void WritingSettings::on_key_field_event(const std::string& provider, const ui::kit::InputEnterEvent&, Cx& cx) {
  submit_provider_key(provider, cx);
}

void WritingSettings::submit_provider_key(const std::string& provider, Cx& cx) {
  const auto it = key_inputs_.find(provider);
  if (it == key_inputs_.end()) return;
  std::string key = trimmed(cx.app(), it->second);
  if (key.empty() || saving_key_) return;
  save_provider_key(provider, std::move(key), cx);
}

void WritingSettings::save_provider_key(const std::string& provider, std::optional<std::string> key, Cx& cx) {
  if (saving_key_) return;
  saving_key_ = provider;
  cx.notify();
  // The key goes to the host in the request body only: it is not kept here nor written anywhere.
  run_host_call(
      api_,
      [provider, key = std::move(key)](const api::client::Client& api) {
        return save_key_in_background(api, provider, key);
      },
      [provider, sent = note_send("key:" + provider)](WritingSettings& w, core::Result<records::WritingStatus> answer,
                                                       Cx& wcx) {
        w.finish_key_save(std::move(answer), provider, sent, wcx);
      },
      cx);
}

void WritingSettings::apply_fresh_status(ui::Window& window, ui::App& app) {
  const bool fresh = std::exchange(fresh_status_, false);
  if (fresh && status_) {
    for (auto& [name, input] : inputs_) {
      if (field_errors_.contains(name)) continue;
      if (app.read(input).focus_handle().is_focused(window)) continue;
      // The host's value, or what was typed over it and not saved yet.
      const std::string text = field_drafts_.at(name).shown(app, status_->settings.field_text(name));
      app.update(input, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
        if (s.text() != text) s.set_text(text, icx);
      });
    }
    const bool claude = seat_tool(status_->effective_seat()) == "claude";
    app.update(inputs_.at("agentModel"), [&](ui::kit::InputState& s, auto&) { s.placeholder(claude ? "haiku" : "default"); });
    for (auto& [provider, input] : key_inputs_) {
      const bool configured = status_->key_status(provider_of(provider)).second;
      app.update(input, [&](ui::kit::InputState& s, auto&) {
        s.placeholder(configured ? "Replace the key\u2026" : key_placeholder(provider));
      });
    }
  }
  if (auto saved = std::exchange(saved_key_, std::nullopt)) {
    app.update(key_inputs_.at(*saved), [](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.set_text("", icx); });
  }
}

std::vector<menu::MenuEntry> WritingSettings::make_choice_entries(const std::vector<texts::SeatOption>& choices,
                                                                  const std::string& current,
                                                                  ui::WeakView<WritingSettings> weak) {
  std::vector<menu::MenuEntry> entries;
  entries.reserve(choices.size());
  for (const auto& choice : choices)
    entries.push_back(menu::MenuEntry::item(choice.label).with_check(choice.value == current).on_select(
        [weak, v = choice.value](ui::Window& w, ui::App& a) {
          (void)weak.update_in(a, w, [&](WritingSettings& s, Cx& scx) { s.choose_agent_seat(v, scx); });
        }));
  return entries;
}

void WritingSettings::open_seat_menu(ui::Window& window, Cx& cx) {
  if (!status_) return;
  const Look look(cx.app());
  const ui::Point at{seat_bounds_->left(), seat_bounds_->bottom() + look.zoomed(4)};
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  const std::string value = status_->settings.agent_seat.value_or("");
  auto entries = make_choice_entries(status_->seat_options(), value, cx.weak_view());
  auto opened = menu::open_popup_menu(at, std::nullopt, std::move(entries), window, cx,
                                      [](WritingSettings& s) { s.seat_menu_.reset(); });
  views::ui::close_menu_slot(seat_menu_);
  seat_menu_ = std::move(opened);
  cx.notify();
}

ui::AnyElement WritingSettings::render_field_input(const std::string& field, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto error = field_errors_.find(field);
  auto column = ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(
      ui::div()
          .w(look.px(field == "monthlyCapUsd" ? 96 : 224))
          .h(look.px(32))
          .rounded(look.px(8))
          .border_1()
          .border_color(hsla(error != field_errors_.end() ? c.danger() : c.line()))
          .flex_row()
          .items_center()
          .px(ui::rems(0.25f))
          .bg(hsla(c.panel()))
          .child(ui::kit::text_input(inputs_.at(field)).id("writing-" + field).appearance(false).text_size(look.zoomed(12))));
  if (error != field_errors_.end())
    column = std::move(column).child(settings::render_setting_hint(cx.app(), error->second.first));
  return ui::AnyElement(std::move(column));
}

ui::AnyElement WritingSettings::render_key_control(const std::string& provider, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool configured = status_->key_status(provider_of(provider)).second;
  const auto error = key_errors_.find(provider);
  const bool typed = !trimmed(cx.app(), key_inputs_.at(provider)).empty();
  auto row = ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .child(ui::div()
                            .w(look.px(192))
                            .h(look.px(32))
                            .rounded(look.px(8))
                            .border_1()
                            .border_color(hsla(error != key_errors_.end() ? c.danger() : c.line()))
                            .bg(hsla(c.panel()))
                            .flex_row()
                            .items_center()
                            .px(ui::rems(0.25f))
                            .child(ui::kit::text_input(key_inputs_.at(provider))
                                       .id("key-" + provider)
                                       .appearance(false)
                                       .text_size(look.zoomed(12))))
                 .child(views::ui::new_toolkit_button("save-key-" + provider).label("Save")
                            .disabled(!typed || saving_key_.has_value())
                            .on_click(cx.listener([provider](WritingSettings& w, const ui::ClickEvent&, ui::Window&, Cx& wcx) {
                              w.submit_provider_key(provider, wcx);
                            })));
  if (configured)
    row = std::move(row).child(views::ui::new_toolkit_button("remove-key-" + provider).label("Remove")
                                   .ghost()
                                   .disabled(saving_key_.has_value())
                                   .on_click(cx.listener([provider](WritingSettings& w, const ui::ClickEvent&, ui::Window&, Cx& wcx) {
                                     w.save_provider_key(provider, std::nullopt, wcx);
                                   })));
  auto column = ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(std::move(row));
  if (error != key_errors_.end()) column = std::move(column).child(settings::render_setting_hint(cx.app(), error->second));
  return ui::AnyElement(std::move(column));
}

ui::AnyElement WritingSettings::render_provider_block(WritingProvider provider, Cx& cx) {
  const Look look(cx.app());
  const auto& status = *status_;
  std::vector<ui::AnyElement> rows;
  auto row = [&](std::string title, std::string description, ui::AnyElement control, bool last) {
    rows.push_back(ui::AnyElement(settings::render_setting_row(cx.app(), std::move(title), std::move(description),
                                                               std::move(control), last)));
  };
  switch (provider) {
    case WritingProvider::Agent: {
      const std::string seat = status.effective_seat();
      const std::string tool(seat_tool(seat));
      const std::string value = status.settings.agent_seat.value_or("");
      std::string label = state::agent_seat::display_label(seat);
      for (const auto& choice : status.seat_options())
        if (choice.value == value) label = choice.label;
      const bool available = !status.agent || status.agent->available;
      const std::string description =
          available ? "The official CLI, unmodified, run once per request with no tools, started like your agents (seats "
                      "or its own command). vasdel never reads, stores or forwards its login."
                    : state::agent_seat::display_label(seat) + " was not found on this host. Install it and sign in, or pick another provider.";
      auto select =
          ui::make_select_button(cx.app(), "writing-agent",
                                     ui::AnyElement(ui::make_agent_tool_logo(cx.app(), tool, look.zoomed(14))),
                                     std::move(label))
              .text_size(look.px(12))
              .on_click(cx.listener([](WritingSettings& w, const ui::ClickEvent&, ui::Window& win, Cx& wcx) {
                w.open_seat_menu(win, wcx);
              }))
              .child(ui::canvas([cell = seat_bounds_](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
                         .absolute()
                         .top(ui::px(0))
                         .left(ui::px(0))
                         .w_full()
                         .h_full());
      auto control = ui::div().child(std::move(select));
      if (seat_menu_.has_value())
        control = std::move(control).child(views::ui::render_open_menu(cx.app(), seat_menu_));
      row("Agent", description, ui::AnyElement(std::move(control)), false);
      row("Model",
          tool == "claude" ? "Empty: haiku, the lightest on your plan\u2019s limits. Or sonnet, opus, a full model name"
                           : "Empty: the CLI\u2019s default model",
          render_field_input("agentModel", cx), true);
      return settings::render_control_row(
          cx.app(), "Agent", "Uses your own subscription for your own requests: it runs only when you ask (/ai, Ctrl+J)",
          false, std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(rows))));
    }
    case WritingProvider::Anthropic:
    case WritingProvider::Openai: {
      const bool openai = provider == WritingProvider::Openai;
      const std::string p = openai ? "openai" : "anthropic";
      const auto [hint, configured] = status.key_status(provider);
      row("API key",
          configured ? "Saved on this host (" + hint.value_or("") +
                           "), readable only by its user. It is never shown again or sent to the panel."
                     : "Your own key from " + std::string(key_console(p)) +
                           ". Requests are billed to it, not to a subscription.",
          render_key_control(p, cx), false);
      row("Model",
          openai ? "gpt-6-luna is the cheap default; any OpenAI chat model id works, at its price"
                 : "claude-haiku-5-5 is the cheap default; any Claude model id works, at its price",
          render_field_input(openai ? "openaiModel" : "anthropicModel", cx), false);
      row("Monthly cap", "In US dollars, for the API providers together. Past it, /ai stops until next month or until you raise it",
          render_field_input("monthlyCapUsd", cx), true);
      return settings::render_control_row(
          cx.app(), openai ? "OpenAI" : "Anthropic",
          openai ? "GPT-6 Luna by default (US$ 0.10 in, US$ 0.50 out per million tokens): about US$ 0.0003 for a paragraph "
                   "rewritten"
                 : "Claude Haiku 5.5 by default: about US$ 0.0003 for a paragraph rewritten",
          false, std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(rows))));
    }
    case WritingProvider::Ollama:
      row("Model", "e.g. qwen3.5", render_field_input("ollamaModel", cx), false);
      row("Address", "Where Ollama listens", render_field_input("ollamaUrl", cx), true);
      return settings::render_control_row(cx.app(), "Ollama", "A model you pulled with ollama pull, served by Ollama on this host",
                                          false, std::nullopt,
                                          ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(rows))));
  }
  return ui::AnyElement(ui::div());
}

ui::AnyElement WritingSettings::render_usage(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto& usage = status_->usage;
  const double cap = status_->settings.monthly_cap_usd;
  const float fraction = spent_fraction(usage.spent_usd, cap);
  const auto bar_color = fraction >= 1.0f ? c.danger() : fraction >= 0.8f ? c.warning() : c.accent();
  auto bar = ui::div()
                 .id("writing-usage-bar")
                 .w(look.px(160))
                 .h(look.px(6))
                 .rounded_full()
                 .overflow_hidden()
                 .bg(hsla(c.line()))
                 .child(ui::div().id("writing-usage-fill").h_full().w(look.px(160 * fraction)).rounded_full().bg(hsla(bar_color)));
  std::vector<ui::AnyElement> rows;
  rows.push_back(ui::AnyElement(settings::render_setting_row(cx.app(), money_text(usage.spent_usd) + " of " + money_text(cap),
                                                             requests_text(usage.requests), ui::AnyElement(std::move(bar)),
                                                             false)));
  if (!usage.recent.empty()) {
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    auto lines = ui::div().id("writing-usage-recent").flex_col().py(ui::rems(0.5f));
    for (const auto& entry : usage.recent) lines = std::move(lines).child(render_usage_row(cx.app(), entry, now_ms));
    rows.push_back(ui::AnyElement(std::move(lines)));
  } else {
    rows.push_back(ui::AnyElement(ui::div()
                                      .py(ui::rems(1))
                                      .text_size(look.px(12))
                                      .text_color(hsla(c.fg_faint()))
                                      .child(ui::text("No requests yet this month."))));
  }
  return settings::render_control_row_owned_description(
      cx.app(), "Usage",
      "This month (" + usage.month +
          "): what each API request cost, against the cap. Agent requests use your subscription and local ones are free",
      false, std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(rows))));
}

ui::AnyElement WritingSettings::render(ui::Window& window, Cx& cx) {
  apply_fresh_status(window, cx.app());
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> model_rows;
  if (load_error_) {
    // An older server will not learn the page by being asked again; any other failure may mend.
    std::optional<ui::AnyElement> again;
    if (*load_error_ != kOlderServer)
      again = ui::AnyElement(ui::kit::button("writing-load-retry", "Retry")
                                 .size(ui::kit::ButtonSize::Small)
                                 .on_click(cx.listener([](WritingSettings& w, const ui::ClickEvent&, ui::Window&, Cx& wcx) {
                                   w.load_status(wcx);
                                 })));
    model_rows.push_back(
        ui::AnyElement(settings::render_setting_row(cx.app(), "Not loaded", *load_error_, std::move(again), true)));
  } else if (status_) {
    const auto shown = *shown_provider();
    std::vector<WritingProvider> offered;
    std::vector<std::string> labels;
    for (const auto& choice : writing_settings::select_provider_choices(*status_)) {
      offered.push_back(choice.provider);
      labels.emplace_back(choice.label);
    }
    std::size_t selected = offered.size();
    for (std::size_t i = 0; i < offered.size(); ++i)
      if (offered[i] == shown) selected = i;
    auto pills = views::ui::render_segmented_choice(
        cx.app(), "writing-provider", std::move(labels), selected,
        [weak = cx.weak_view(), offered](bool disabled, std::size_t i, ui::Window& w, ui::App& a) {
          // The pill already selected is the provider already chosen: picking it again does nothing.
          (void)weak.update_in(a, w, [&](WritingSettings& s, Cx& scx) { s.on_provider_option(disabled, offered[i], scx); });
        });
    std::string description;
    switch (shown) {
      case WritingProvider::Agent:
        description =
            "Cloud: runs the agent CLI you already use on this host (Claude Code or Codex), signed in with your own "
            "subscription. The text you send leaves this machine for that CLI\u2019s provider (Anthropic or OpenAI). No "
            "API key, no per-request cost; it counts against your plan\u2019s usage limits.";
        break;
      case WritingProvider::Anthropic:
        description =
            "Cloud: the text you send leaves this machine for Anthropic\u2019s API. Billed to your API key, capped per month.";
        break;
      case WritingProvider::Openai:
        description =
            "Cloud: the text you send leaves this machine for OpenAI\u2019s API. Billed to your API key, capped per month.";
        break;
      case WritingProvider::Ollama:
        description =
            "Local: nothing leaves this machine. The model is loaded when you ask and released 30 seconds later, so it "
            "does not hold the GPU.";
        break;
    }
    auto box = ui::div()
                   .id("writing-provider-box")
                   .py(ui::rems(1))
                   .flex_col()
                   // The four pills go under the label when the column is too narrow for both.
                   .child(ui::div()
                              .flex_row()
                              .flex_wrap()
                              .items_center()
                              .justify_between()
                              .gap(ui::rems(1))
                              .child(ui::div()
                                         .text_size(look.px(13))
                                         .line_height(look.px(16))
                                         .font_medium()
                                         .text_color(hsla(c.fg()))
                                         .child(ui::text("Provider")))
                              .child(ui::div().min_w(ui::px(0)).child(std::move(pills))))
                   .child(ui::div()
                              .mt(ui::rems(0.5f))
                              .text_size(look.px(12))
                              .line_height(look.px(15))
                              .text_color(hsla(c.fg_subtle()))
                              .whitespace_normal()
                              .child(ui::text(std::move(description))));
    if (save_error_) box = std::move(box).child(ui::div().mt(ui::rems(0.5f)).child(settings::render_setting_hint(cx.app(), *save_error_)));
    model_rows.push_back(ui::AnyElement(std::move(box)));
  } else {
    model_rows.push_back(ui::AnyElement(
        settings::render_placeholder_row(cx.app(), "writing-provider", look.zoomed(380), look.zoomed(30), true, false)));
  }
  auto root = ui::div().id("writing-settings").flex_col().child(settings::render_control_row(
      cx.app(), "Model", "What /ai and Ctrl+J in documents, issues and comments write with. It helps you write; it does not run agents",
      true, std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(model_rows)))));
  if (status_ && !load_error_) {
    root = std::move(root).child(render_provider_block(*shown_provider(), cx)).child(render_usage(cx));
  }
  return ui::AnyElement(std::move(root));
}

ui::AnyElement WritingSettings::render_usage_row(ui::App& app, const records::WritingUsageEntry& entry, std::int64_t now_ms) {
  const ui::Look look(app);
  const auto& c = look.c();
  const std::string tokens =
      ::text::group_thousands(entry.input_tokens) + " in \u00b7 " + ::text::group_thousands(entry.output_tokens) + " out";
  return ui::div()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.75f))
      .py(look.px(6))
      .text_size(look.px(12))
      .text_color(ui::hsla(c.fg_subtle()))
      .child(ui::div()
                 .w(look.px(64))
                 .flex_none()
                 .text_color(ui::hsla(c.fg_faint()))
                 .child(ui::text(state::relative_time::format_ago(ui::whole_ms(entry.at), now_ms))))
      .child(ui::div().w(look.px(80)).flex_none().truncate().text_color(ui::hsla(c.fg_muted())).child(ui::text(entry.action)))
      .child(ui::div().flex_1().min_w(ui::px(0)).truncate().child(ui::text(entry.model)))
      .child(ui::div().flex_none().whitespace_nowrap().child(ui::text(tokens)))
      .child(ui::div()
                 .min_w(look.px(64))
                 .flex_none()
                 .flex_row()
                 .justify_end()
                 .whitespace_nowrap()
                 .text_color(ui::hsla(c.fg_muted()))
                 .child(ui::text(ui::writing_cost_text(entry))));
}

}  // namespace views::pages::writing_settings
