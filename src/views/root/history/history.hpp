#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "records/saved_page.hpp"

// The back and forward history of one app tab. It lives only in memory; each entry remembers the
// workspace it was shown in, so going back can cross workspaces.
namespace state::history {

struct HistoryEntry {
  std::string workspace;  // "general" when shown while all workspaces were
  records::SavedPage page;
  bool operator==(const HistoryEntry&) const = default;
};

struct Timed {
  HistoryEntry entry;
  core::Instant at;
};

inline constexpr std::size_t kMaxBack = 100;

struct PageHistory {
  std::vector<HistoryEntry> back;     // oldest first
  std::vector<HistoryEntry> forward;  // the next one last
  std::optional<Timed> current;
  // What a back or forward step asked for, until it is reported as shown.
  std::optional<Timed> pending;

  // Moves to `target`: the current entry goes onto the other list (no limit there) and the target
  // becomes current and pending. Gives the target.
  static HistoryEntry step(PageHistory& history, HistoryEntry target, bool back, core::Instant now);
};

// Records that `entry` is shown now. A place shown under half a second is replaced rather than
// kept; while a step's target has not been reported yet (1.5 s at most) other places are not
// recorded. Gives nothing.
void record_visit(PageHistory& history, HistoryEntry entry, core::Instant now);

// One step back (or forward): the entry to show, past entries equal to the current one; none when
// the list runs out. The current entry moves to the other list; the target becomes current and
// pending.
std::optional<HistoryEntry> navigate(PageHistory& history, bool back, core::Instant now);

// The page an app-tab switch asked to show, and when it asked.
struct Requested {
  records::SavedPage page;
  core::Instant at;
};

// Whether a page reported as shown belongs to the current app tab while a switch waits for its
// page: the requested page ends the wait, and so does any report more than 3 s after the request;
// until then other pages (those the previous tab was still settling on) only move the workspace's
// page in the session. Clears `requested` when the wait ends.
bool visit_counts_for_tab(std::optional<Requested>& requested, const records::SavedPage& shown, core::Instant now);

}  // namespace state::history
