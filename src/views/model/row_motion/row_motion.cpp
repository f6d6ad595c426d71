/*
 * Keeps timed animation records for list rows, and derives the status changes that feed them from
 * two successive builds. A record stores only its end time, and the drawing functions compute
 * offset and strength from that and the current time, so no state changes per frame. next_expiry
 * gives the moment from which prune_expired will drop a record.
 */
#include "views/model/row_motion/row_motion.hpp"

#include <algorithm>
#include <string_view>

namespace state::row_motion {

namespace {

// 0 at the start of a record of length `length` ending at `until`, 1 at its end.
double progress(core::Instant until, std::chrono::milliseconds length, core::Instant now) {
  if (now >= until) return 1.0;
  const double left = core::elapsed_ms(now, until);
  // With 60 ms left of 240 the progress is 0.75. The clamp covers a `now` before the record's
  // start.
  return std::clamp(1.0 - left / static_cast<double>(length.count()), 0.0, 1.0);
}

}  // namespace

void record_row_changes(RowMotion& motion, std::span<const StatusChange> changes, std::span<const RowMoveInput> moves,
                        core::Instant now) {
  if (changes.empty() && moves.empty()) return;
  const std::uint64_t g = ++motion.generation;
  // One record per row: a new change replaces a running flash and restarts its time.
  for (const auto& c : changes) motion.flashes.insert_or_assign(c.id, StatusFlash{c.kind, now + kFlashTime, g});
  for (const auto& m : moves) motion.moves.insert_or_assign(m.id, RowMove{m.offset, now + kMoveTime, g});
}

bool prune_expired(RowMotion& motion, core::Instant now) {
  const auto before = motion.flashes.size() + motion.moves.size();
  std::erase_if(motion.flashes, [&](const auto& kv) { return kv.second.until <= now; });
  std::erase_if(motion.moves, [&](const auto& kv) { return kv.second.until <= now; });
  return motion.flashes.size() + motion.moves.size() != before;
}

std::optional<core::Instant> next_expiry(const RowMotion& motion) {
  std::optional<core::Instant> next;
  const auto take = [&](core::Instant t) {
    if (!next || t < *next) next = t;
  };
  for (const auto& [id, f] : motion.flashes) take(f.until);
  for (const auto& [id, m] : motion.moves) take(m.until);
  return next;
}

float displacement_at(const RowMove& move, core::Instant now, bool reduced_motion) {
  if (reduced_motion) return 0;
  const double t = progress(move.until, kMoveTime, now);
  // Halfway through, eased is 0.875, so an offset of 40 pixels is down to 5.
  const double eased = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);  // ease out: quick start, soft landing
  return static_cast<float>(move.offset * (1.0 - eased));
}

float flash_strength_at(const StatusFlash& flash, core::Instant now, bool reduced_motion) {
  // Tested before reduced motion, so that the steady mark ends too.
  if (now >= flash.until) return 0;
  if (reduced_motion) return 1;
  return static_cast<float>(1.0 - progress(flash.until, kFlashTime, now));
}

}  // namespace state::row_motion

namespace state::agent_status {

using state::agent_order::AgentOrderSlot;
using namespace state::row_motion;

std::optional<StatusChange> classify_change(const PreviousClasses& previous, const AgentOrderSlot& row) {
  const auto& [name, rank] = row;
  if (auto it = previous.find(name); it != previous.end()) {
    if (it->second == rank) return std::nullopt;
    // For a known agent every rank but blocked and working counts as stopped, idle included; a new
    // idle agent counts as working below.
    return StatusChange{name, change_kind(rank)};
  }
  // A new agent that runs: blocked, or started (working or idle).
  if (rank < StatusRank::NotRunning) return StatusChange{name, rank == StatusRank::Blocked ? ChangeKind::Blocked : ChangeKind::Working};
  return std::nullopt;
}

std::vector<StatusChange> collect_changes_since(std::span<const AgentOrderSlot> current,
                                                std::span<const AgentOrderSlot> snapshot) {
  std::vector<StatusChange> out;
  // Without this, the first build would flash every running agent as new.
  if (snapshot.empty()) return out;
  PreviousClasses previous;
  previous.reserve(snapshot.size());
  for (const auto& pair : snapshot) previous[pair.name] = pair.rank;
  for (const auto& row : current)
    if (auto change = classify_change(previous, row)) out.push_back(std::move(*change));
  return out;
}

}  // namespace state::agent_status
