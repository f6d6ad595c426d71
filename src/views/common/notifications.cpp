/*
 * Decides which agent news may become a system notification and carries a click on one back to the
 * agent or the window. The shared state is one app-wide Notifications object, created on demand;
 * later changes go through the app's update so that observers hear of them. A click enters through
 * the installed handler, which asks respond_to_activation first and shows the window only when no
 * answer was sent. Answers leave on a separate thread that works on copies and does not touch the
 * global.
 */
#include "views/common/notifications.hpp"

#include <cstdio>

#include "api/client_chat.hpp"
#include "ui/long_job.hpp"

namespace views::notifications {

bool Notifications::may_announce(const state::alerts::NotifyPrefs& prefs, const AnnounceState& state,
                                 const AnnounceCandidate& candidate) {
  if (!prefs.on) return false;
  bool kind_on = false;
  switch (candidate.kind) {
    case 0: kind_on = prefs.needs_you; break;
    case 1: kind_on = prefs.finished; break;
    case 2: kind_on = prefs.pull_ready; break;
    case 3: kind_on = prefs.checks_failed; break;
    case 4: kind_on = prefs.owner_gate; break;
    // An unknown kind, such as 7, leaves the switch off and is not announced.
    default: break;
  }
  if (!kind_on || state.suppress) return false;
  // News about no agent skips the two set checks below, having nothing to look up.
  if (!candidate.subject_id) return true;
  const std::string subject(*candidate.subject_id);
  // A null set holds nothing back; the same goes for the shown set.
  if (state.muted && state.muted->contains(subject)) return false;
  if (state.check_shown && state.shown && state.shown->contains(subject)) return false;
  return true;
}

Notifications& Notifications::ensure_global(ui::App& app) {
  if (!app.has_global<Notifications>()) {
    Notifications n;
    n.prefs_path = state::alerts::notifications_file::resolve_path();
    n.prefs = state::alerts::notifications_file::read(n.prefs_path);
    app.set_global(std::move(n));
  }
  return app.global<Notifications>();
}

void Notifications::set_agent_muted(ui::App& app, const std::string& agent, bool muted) {
  (void)ensure_global(app);
  // Through the app's update, so the root view's observer stores the set in the session.
  app.update_global<Notifications>([&](Notifications& n, ui::App&) {
    // Both calls tolerate repeats: muting a muted agent or unmuting one not in the set changes
    // nothing.
    if (muted) n.muted_agents.insert(agent);
    else n.muted_agents.erase(agent);
  });
}

void Notifications::update_pref(ui::App& app, PrefSetter setter, std::uint8_t value) {
  (void)ensure_global(app);
  app.update_global<Notifications>([&](Notifications& n, ui::App&) {
    // The setter runs before the write, so the file receives the new value along with the other
    // preferences.
    setter(n.prefs, value);
    (void)state::alerts::notifications_file::write(n.prefs, n.prefs_path);
  });
}

void set_on(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.on = value != 0; }
void set_cards(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.cards = value != 0; }
void set_cards_on_screen(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.cards_on_screen = value; }
void set_needs_you(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.needs_you = value != 0; }
void set_finished(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.finished = value != 0; }
void set_pull_ready(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.pull_ready = value != 0; }
void set_checks_failed(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.checks_failed = value != 0; }
void set_owner_gate(state::alerts::NotifyPrefs& prefs, std::uint8_t value) { prefs.owner_gate = value != 0; }

bool Notifications::respond_to_activation(ui::App& app, const std::string& tag,
                                          const std::optional<std::string>& action) {
  auto& n = ensure_global(app);
  const auto it = n.pending.find(tag);
  const bool found = it != n.pending.end();
  // All parts must be present: "allow" on an entry without a request id, or before a connection is
  // set, falls through and is treated as a plain click.
  if (action && found && it->second.conversation_id && it->second.request_id && n.connection &&
      (*action == "allow" || *action == "deny")) {
    // A thread of its own rather than a task of the window: the answer must reach the agent even
    // when the window closes meanwhile, and it reports nothing back (a failure is logged here).
    ui::start_long_job([conversation = *it->second.conversation_id, request = *it->second.request_id,
                        connection = *n.connection, allow = *action == "allow"] {
      answer_agent_request(conversation, request, connection, allow);
    });
    return true;
  }
  // Through the app's update, so that the root view's observer opens the clicked agent.
  app.update_global<Notifications>([&](Notifications& g, ui::App&) {
    // A tag with no pending entry clears the earlier one, so an old click is not taken for this
    // one.
    if (found) g.activated_tag = tag;
    else g.activated_tag.reset();
  });
  return false;
}

void answer_agent_request(std::string conversation_id, std::string request_id, api::client::Client connection,
                          bool allow) {
  auto r = api::client::answer_chat_request(connection, conversation_id, request_id, allow, std::nullopt);
  if (!r) {
    std::fprintf(stderr, "vasdel: could not answer the agent from its notification: %s\n", r.error().message().c_str());
    std::fflush(stderr);
  }
}

void install_activation_handler(ui::App& app, std::function<void(ui::App&)> show_window) {
  auto notifier = app.services().notifier;
  if (!notifier) return;
  // The handler keeps a reference to the app, so the app has to outlive it.
  notifier->set_activation_handler(
      [&app, show_window = std::move(show_window)](const ui::NotificationActivation& a) {
        if (!Notifications::respond_to_activation(app, a.tag, a.action) && show_window) show_window(app);
      });
}

}  // namespace views::notifications
