#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/clock.hpp"
#include "views/model/agent_order/agent_order.hpp"

// The short-lived records from which a list animates its rows: a flash on a row whose agent changed
// status, and a slide for a row that moved when the list was rebuilt.
namespace state::row_motion {

inline constexpr std::chrono::milliseconds kFlashTime{600};
inline constexpr std::chrono::milliseconds kMoveTime{240};

// Status change kinds: started working (or new and working or idle), blocked, stopped.
enum class ChangeKind : std::uint8_t { Working, Blocked, Stopped };

// The change of an agent that now has `rank`: blocked, working, or stopped for any other.
constexpr ChangeKind change_kind(state::agent_status::StatusRank rank) {
  switch (rank) {
    case state::agent_status::StatusRank::Blocked: return ChangeKind::Blocked;
    case state::agent_status::StatusRank::Working: return ChangeKind::Working;
    default: break;
  }
  return ChangeKind::Stopped;
}

// The colour a row's flash takes for a change (the kinds' order is the flash colours' first three).
constexpr std::uint8_t flash_color_kind(ChangeKind kind) { return static_cast<std::uint8_t>(kind); }

struct StatusChange {
  std::string id;
  ChangeKind kind = ChangeKind::Working;
  bool operator==(const StatusChange&) const = default;
};

struct RowMoveInput {
  std::string id;
  float offset = 0;  // old top minus new top, pixels
  bool operator==(const RowMoveInput&) const = default;
};

struct StatusFlash {
  ChangeKind kind = ChangeKind::Working;
  core::Instant until{};
  std::uint64_t generation = 0;
};
struct RowMove {
  float offset = 0;
  core::Instant until{};
  std::uint64_t generation = 0;
};

struct RowMotion {
  std::uint64_t generation = 0;
  std::unordered_map<std::string, StatusFlash> flashes;
  std::unordered_map<std::string, RowMove> moves;
};


// Records the changes and moves under a new generation; nothing at all when both are empty.
void record_row_changes(RowMotion& motion, std::span<const StatusChange> changes, std::span<const RowMoveInput> moves,
                        core::Instant now);
// Drops every record whose time is up; true when one went.
bool prune_expired(RowMotion& motion, core::Instant now);
// When the next record's time is up; none with no records.
std::optional<core::Instant> next_expiry(const RowMotion& motion);

// How far a moved row is still drawn from its place: the whole offset at first, easing out to 0
// by the record's end. With reduced motion the row stands in its place at once.
float displacement_at(const RowMove& move, core::Instant now, bool reduced_motion);
// How strongly a changed row is marked, 1 fading to 0 over the flash; with reduced motion the mark
// holds steady (no fade) until the record ends.
float flash_strength_at(const StatusFlash& flash, core::Instant now, bool reduced_motion);

}  // namespace state::row_motion

namespace state::agent_status {

// The status rank each agent had at the previous build, by name.
using PreviousClasses = std::unordered_map<std::string_view, StatusRank>;
// One row of the new build against the previous ranks: none when its rank is the same, or when
// it is new and does not run; otherwise the row's name with the kind of its change.
std::optional<state::row_motion::StatusChange> classify_change(
    const PreviousClasses& previous, const state::agent_order::AgentOrderSlot& row);

// The agents whose status rank changed since the snapshot (the previous build's (name, rank) pairs,
// the later of two equal names counting), in input order; nothing on the first build (empty
// snapshot), and nothing for a new agent that does not run.
std::vector<state::row_motion::StatusChange> collect_changes_since(
    std::span<const state::agent_order::AgentOrderSlot> current,
    std::span<const state::agent_order::AgentOrderSlot> snapshot);

}  // namespace state::agent_status
