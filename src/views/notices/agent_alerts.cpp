/*
 * Compares an agent's snapshot with the previous one to decide whether it deserves an alert, then
 * checks that alert against the user's preferences and the window's state.
 */
#include "views/notices/agent_alerts.hpp"

#include <algorithm>

#include "state/alert_prefs.hpp"

namespace views::sounds {

std::optional<AgentAlert> agent_alert_for(const AgentSnapshotEntry& entry,
                                          std::span<const AgentSnapshotEntry> previous) {
  const auto before = std::find_if(previous.begin(), previous.end(),
                                   [&](const AgentSnapshotEntry& p) { return p.name == entry.name; });
  // An agent seen for the first time has nothing to compare with, so it raises no alert.
  if (before == previous.end()) return std::nullopt;
  const auto alert = [&](AlertKind kind) { return std::optional<AgentAlert>(AgentAlert{entry.name, kind}); };
  // Comes before the status checks, so an agent that starts waiting needs the user even if its
  // status changed too.
  if (entry.waiting && !before->waiting) return alert(AlertKind::NeedsYou);
  if (entry.status == before->status) {
    if (entry.status != 0) return std::nullopt;
    // With status 0 both times, only a higher activity counts: 5 then 8 gives Finished, 8 then 8
    // gives nothing, and an absent value counts as 0.
    if (entry.activity.value_or(0) > before->activity.value_or(0)) return alert(AlertKind::Finished);
    return std::nullopt;
  }
  if (entry.status == 0) return alert(AlertKind::Finished);
  if (entry.status == 1) return std::nullopt;
  return alert(AlertKind::NeedsYou);
}

bool alert_allowed(const records::SoundPrefs& prefs, const AlertWindowState& window, const AgentAlert& alert) {
  if (prefs.muted) return false;
  if (!(alert.kind == AlertKind::NeedsYou ? prefs.needs_you.on : prefs.finished.on)) return false;
  if (state::alerts::in_quiet_hours(prefs.quiet, window.minute)) return false;
  switch (prefs.when) {
    case records::NotifyWhen::Always: return true;
    case records::NotifyWhen::Unfocused: return !window.focused;
    // An unfocused window always lets the alert through; a focused one does so only if the agent
    // is not on screen.
    case records::NotifyWhen::NotOnScreen: return !window.focused || !window.on_screen.contains(alert.name);
  }
  return true;
}

}  // namespace views::sounds
