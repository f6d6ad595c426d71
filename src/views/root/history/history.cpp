/*
 * Keeps one tab's back and forward lists as pages are reported and steps are taken. navigate pops
 * a target and step makes it both current and pending; record_visit then clears pending once that
 * target is reported, and until then ignores other places for a short while. Callers pass the time
 * in, so nothing here reads a clock.
 */
#include "views/root/history/history.hpp"

namespace state::history {
namespace {

using namespace std::chrono_literals;

core::MonoClock::duration since(core::Instant then, core::Instant now) {
  // A time earlier than the stored one counts as no time passed, so the result is never negative.
  return now > then ? now - then : core::MonoClock::duration::zero();
}

}  // namespace

void record_visit(PageHistory& h, HistoryEntry entry, core::Instant now) {
  if (h.pending) {
    if (h.pending->entry == entry) {
      h.pending.reset();
      h.current = Timed{std::move(entry), now};
      return;
    }
    if (since(h.pending->at, now) < 1500ms) return;
    h.pending.reset();
  }
  if (!h.current) {
    h.current = Timed{std::move(entry), now};
    return;
  }
  if (h.current->entry == entry) return;
  // With A current since 0 ms, a visit to B at 300 ms replaces A; at 500 ms A goes onto back and
  // forward is emptied.
  if (since(h.current->at, now) >= 500ms) {
    h.back.push_back(std::move(h.current->entry));
    if (h.back.size() > kMaxBack) h.back.erase(h.back.begin());
    h.forward.clear();
  }
  h.current = Timed{std::move(entry), now};
}

std::optional<HistoryEntry> navigate(PageHistory& h, bool back, core::Instant now) {
  auto& source = back ? h.back : h.forward;
  std::optional<HistoryEntry> target;
  while (!source.empty()) {
    HistoryEntry popped = std::move(source.back());
    source.pop_back();
    if (h.current && h.current->entry == popped) continue;
    target = std::move(popped);
    break;
  }
  if (!target) return std::nullopt;
  return PageHistory::step(h, std::move(*target), back, now);
}

HistoryEntry PageHistory::step(PageHistory& h, HistoryEntry target, bool back, core::Instant now) {
  if (h.current) (back ? h.forward : h.back).push_back(h.current->entry);
  h.current = Timed{target, now};
  h.pending = Timed{target, now};
  return target;
}

bool visit_counts_for_tab(std::optional<Requested>& requested, const records::SavedPage& shown, core::Instant now) {
  if (!requested) return true;
  if (requested->page != shown && since(requested->at, now) <= 3s) return false;
  requested.reset();
  return true;
}

}  // namespace state::history
