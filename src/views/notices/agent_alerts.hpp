#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "records/sound_prefs.hpp"

// Which change of an agent deserves an alert sound, and whether the sound settings let it play now.
// Both are pure: the periodic check of agents keeps the snapshots and the window's state.
namespace views::sounds {

// An agent as one check saw it: status 0 idle, 1 working, anything else asks for the user.
struct AgentSnapshotEntry {
  std::string name;
  std::optional<std::int64_t> activity;  // last activity, Unix ms
  bool waiting = false;
  std::uint8_t status = 0;
};

enum class AlertKind : std::uint8_t { NeedsYou, Finished };

struct AgentAlert {
  std::string name;
  AlertKind kind = AlertKind::Finished;
  bool operator==(const AgentAlert&) const = default;
};

struct AlertWindowState {
  bool focused = false;
  int minute = 0;  // of the local day, 0..1439
  std::set<std::string> on_screen;  // names of the agents the window shows
};

// The alert an agent's change since the previous check calls for: none for an agent not seen
// before; needs-you when it starts waiting; for an unchanged idle status, finished when its
// activity moved on; for a changed status, finished on idle, none on working, else needs-you.
std::optional<AgentAlert> agent_alert_for(const AgentSnapshotEntry& entry,
                                          std::span<const AgentSnapshotEntry> previous);

// Mute, the alert's own switch, quiet hours (start included, end excluded, across midnight when
// start is later; equal or unreadable times hold nothing back), then the "when" setting.
bool alert_allowed(const records::SoundPrefs& prefs, const AlertWindowState& window, const AgentAlert& alert);

}  // namespace views::sounds
