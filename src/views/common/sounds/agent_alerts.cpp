/*
 * Turns two successive snapshots of agents into at most one sound. `agent_alerts_since` pairs each
 * current entry with its earlier one and lets `agent_alert_for` judge the change;
 * `alert_sound_for` then filters the alerts through `alert_allowed` and picks one by urgency. The
 * caller keeps the snapshots and the time of the last sound.
 */
#include "views/common/sounds/agent_alerts.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "state/alerts/alert_prefs.hpp"

namespace views::sounds {

std::optional<AgentAlert> agent_alert_for(const AttentionEntry& entry,
                                          std::span<const AttentionEntry> previous) {
  const auto before = std::find_if(previous.begin(), previous.end(),
                                   [&](const AttentionEntry& p) { return p.key == entry.key; });
  if (before == previous.end()) return std::nullopt;
  const auto alert = [&](SoundEvent kind) { return std::optional<AgentAlert>(AgentAlert{entry.key, kind}); };
  // Tested before the activity, so an agent that turns idle and lost in the same check needs the
  // user rather than counting as finished.
  if (entry.lost && !before->lost) return alert(SoundEvent::NeedsYou);
  if (entry.activity == before->activity) {
    if (entry.activity != records::AgentActivity::Idle) return std::nullopt;
    // A whole turn can run between two checks and look idle at both; only the later time reveals
    // it, as when 1000 becomes 1500. A missing time counts as 0.
    if (entry.finished_at.value_or(0) > before->finished_at.value_or(0)) return alert(SoundEvent::Finished);
    return std::nullopt;
  }
  switch (entry.activity) {
    case records::AgentActivity::Idle: return alert(SoundEvent::Finished);
    case records::AgentActivity::Working: return std::nullopt;
    case records::AgentActivity::Blocked: break;
  }
  return alert(SoundEvent::NeedsYou);
}

bool alert_allowed(const records::SoundPrefs& prefs, const AlertWindowState& window, const AgentAlert& alert) {
  if (prefs.muted) return false;
  if (!records::alert_setting(prefs, alert.kind).on) return false;
  if (state::alerts::in_quiet_hours(prefs.quiet, window.minute)) return false;
  switch (prefs.when) {
    case records::NotifyWhen::Always: return true;
    case records::NotifyWhen::Unfocused: return !window.focused;
    // A focused window holds back only the agents it shows; an unfocused one holds back none.
    case records::NotifyWhen::NotOnScreen: return !window.focused || !window.on_screen.contains(alert.name);
  }
  return true;
}

std::vector<AgentAlert> agent_alerts_since(std::span<const AttentionEntry> current,
                                           const std::optional<std::vector<AttentionEntry>>& previous,
                                           const std::unordered_set<std::string>& muted) {
  std::vector<AgentAlert> out;
  if (!previous) return out;
  // The first previous entry of each name, found once: a pass runs after every sidebar change and
  // stays linear in the number of agents.
  std::unordered_map<std::string_view, const AttentionEntry*> first;
  first.reserve(previous->size());
  for (const auto& p : *previous) first.try_emplace(p.key, &p);
  for (const auto& entry : current) {
    const auto it = first.find(entry.key);
    if (it == first.end()) continue;
    // The span holds just the matched entry, so the search inside `agent_alert_for` ends at once.
    if (auto alert = agent_alert_for(entry, std::span(it->second, 1)); alert && !muted.contains(alert->name))
      out.push_back(std::move(*alert));
  }
  return out;
}

std::optional<SoundEvent> alert_sound_for(const records::SoundPrefs& prefs, const AlertWindowState& window,
                                         std::span<const AgentAlert> alerts,
                                         std::optional<core::Instant> last_played, core::Instant now) {
  using namespace std::chrono_literals;
  std::optional<SoundEvent> kind;
  for (const auto& a : alerts) {
    if (!alert_allowed(prefs, window, a)) continue;
    if (a.kind == SoundEvent::NeedsYou) {
      kind = SoundEvent::NeedsYou;
      break;
    }
    // The loop goes on after a finished alert, since a later one may need the user and outrank it.
    kind = SoundEvent::Finished;
  }
  if (!kind) return std::nullopt;
  // A sound that comes too soon is dropped, not postponed: 1.5 s after the last gives none,
  // exactly 2 s plays.
  if (last_played && now - *last_played < 2s) return std::nullopt;
  return kind;
}

}  // namespace views::sounds
