#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/clock.hpp"
#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/sound_prefs.hpp"

// Which change of an agent deserves an alert sound, and whether the sound settings let it play now.
// Both are pure: the periodic check of agents keeps the snapshots and the window's state.
namespace views::sounds {

// An agent as one check saw it.
struct AttentionEntry {
  std::string key;                          // the conversation's id, a shell agent's pane id
  std::optional<std::int64_t> finished_at;  // when its last turn finished, Unix ms (none for a shell agent)
  bool lost = false;                        // it needs the user to bring it back
  records::AgentActivity activity = records::AgentActivity::Idle;
  bool operator==(const AttentionEntry&) const = default;
};

using records::SoundEvent;

struct AgentAlert {
  std::string name;
  SoundEvent kind = SoundEvent::Finished;
  bool operator==(const AgentAlert&) const = default;
};

struct AlertWindowState {
  bool focused = false;
  int minute = 0;  // of the local day, 0..1439
  std::set<std::string> on_screen;  // names of the agents the window shows
};

// The alert an agent's change since the previous check calls for: none for an agent not seen
// before; needs-you when it gets lost; for an unchanged idle activity, finished when its last turn
// finished later; for a changed activity, finished on idle, none on working, else needs-you.
std::optional<AgentAlert> agent_alert_for(const AttentionEntry& entry,
                                          std::span<const AttentionEntry> previous);

// Mute, the alert's own switch, quiet hours (start included, end excluded, across midnight when
// start is later; equal or unreadable times hold nothing back), then the "when" setting.
bool alert_allowed(const records::SoundPrefs& prefs, const AlertWindowState& window, const AgentAlert& alert);

// The alerts of the current entries against the previous check, in entry order, less those of
// agents the user muted. Without a previous check there are none: the first check only records.
std::vector<AgentAlert> agent_alerts_since(std::span<const AttentionEntry> current,
                                           const std::optional<std::vector<AttentionEntry>>& previous,
                                           const std::unordered_set<std::string>& muted);

// The one sound a check plays: none when no alert passes the settings or the last sound is under
// 2 s old; needs-you when any passing alert needs the user, else finished.
std::optional<SoundEvent> alert_sound_for(const records::SoundPrefs& prefs, const AlertWindowState& window,
                                         std::span<const AgentAlert> alerts,
                                         std::optional<core::Instant> last_played, core::Instant now);

}  // namespace views::sounds
