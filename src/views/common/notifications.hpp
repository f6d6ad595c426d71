#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "api/client.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "ui/ui.hpp"

// The app-wide state of agent notifications between two renders: the preferences
// ("notifications.json"), the agents the user muted, the system notifications on screen with the
// question each may answer, the tag the user clicked last, and the connection answers go through.
// Read and changed on the UI thread only.
namespace views::notifications {

struct PendingAnswer {
  std::optional<std::string> conversation_id;
  std::optional<std::string> request_id;
};

struct Notifications {
  std::filesystem::path prefs_path;
  std::optional<std::string> activated_tag;
  state::alerts::NotifyPrefs prefs;
  std::set<std::string> muted_agents;
  std::map<std::string, PendingAnswer> pending;
  std::optional<api::client::Client> connection;

  // What holds a candidate back besides the preferences: quiet hours, the muted agents, and, while
  // the window is in front, the agents already on screen.
  struct AnnounceState {
    bool suppress = false;
    const std::set<std::string>* muted = nullptr;
    bool check_shown = false;
    const std::set<std::string>* shown = nullptr;
  };
  // A piece of news that may become a system notification: its kind (0 needs you, 1 finished,
  // 2 pull ready, 3 checks failed, 4 release waits) and the agent it is about, when there is one.
  struct AnnounceCandidate {
    std::uint8_t kind = 0;
    std::optional<std::string_view> subject_id;
  };
  // Notifications on, the kind's switch on, nothing held back, and the agent (when there is one)
  // neither muted nor, when `check_shown` holds, on screen.
  static bool may_announce(const state::alerts::NotifyPrefs& prefs, const AnnounceState& state,
                           const AnnounceCandidate& candidate);

  // The global, made on first use with the preferences read once from their file.
  static Notifications& ensure_global(ui::App& app);
  static void set_agent_muted(ui::App& app, const std::string& agent, bool muted);
  // Sets one preference with `setter` and `value`, and writes "notifications.json" whole to the
  // path the global was made with; the next pass of the notices follows it. A failed write keeps
  // the change for this run.
  using PrefSetter = void (*)(state::alerts::NotifyPrefs&, std::uint8_t value);
  static void update_pref(ui::App& app, PrefSetter setter, std::uint8_t value);
  // The user clicked a system notification (no action) or one of its buttons. True when an
  // Allow/Deny answer went to the agent; false means "bring the window forward".
  static bool respond_to_activation(ui::App& app, const std::string& tag, const std::optional<std::string>& action);
};

// The setters of `Notifications::update_pref`: a flag from 0 or 1, the card count as it is.
void set_on(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_cards(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_cards_on_screen(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_needs_you(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_finished(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_pull_ready(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_checks_failed(state::alerts::NotifyPrefs& prefs, std::uint8_t value);
void set_owner_gate(state::alerts::NotifyPrefs& prefs, std::uint8_t value);

// Runs on a thread of its own with copies of what it needs; a failure is one line on standard
// error and nothing else.
void answer_agent_request(std::string conversation_id, std::string request_id, api::client::Client connection,
                          bool allow);

// Registers the handler of clicks on system notifications with the platform: an answer, or the
// main window brought forward (`show_window`) with the tag remembered.
void install_activation_handler(ui::App& app, std::function<void(ui::App&)> show_window);

}  // namespace views::notifications
