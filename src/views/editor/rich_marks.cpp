/*
 * Answers which marks apply at a position, at the typing caret or over a range. The three queries
 * differ only in the predicate they hand to one shared filter, which copies marks out in span
 * order.
 */
#include "views/editor/rich_marks.hpp"

namespace state::rich {

bool mark_less(const RichMark& a, const RichMark& b) {
  if (a.index() != b.index()) return a.index() < b.index();
  // The indices are equal here, so b holds a link too and std::get cannot throw.
  if (const auto* la = std::get_if<LinkMark>(&a)) return la->target < std::get<LinkMark>(b).target;
  return false;
}

namespace {
template <typename Keep>
std::vector<RichMark> collect(const std::vector<RichSpan>& spans, Keep keep) {
  std::vector<RichMark> out;
  for (const auto& span : spans)
    if (keep(span)) out.push_back(span.mark);
  return out;
}

bool carries_past_its_end(const RichMark& mark) {
  return std::holds_alternative<Bold>(mark) || std::holds_alternative<Italic>(mark) ||
         std::holds_alternative<Strike>(mark);
}
}  // namespace

std::vector<RichMark> collect_marks_at(const std::vector<RichSpan>& spans, std::size_t p) {
  return collect(spans, [p](const RichSpan& s) { return s.start <= p && p < s.end; });
}

std::vector<RichMark> collect_marks_for_typing_at(const std::vector<RichSpan>& spans, std::size_t p) {
  return collect(spans, [p](const RichSpan& s) {
    // A caret at a span's start stays outside it: with bold over [2, 5), typing at 2 does not take
    // bold, at 3 and 5 it does.
    if (!(s.start < p)) return false;
    if (p < s.end) return true;
    return p == s.end && carries_past_its_end(s.mark);
  });
}

std::vector<RichMark> collect_marks_overlapping(const std::vector<RichSpan>& spans, std::size_t a, std::size_t b) {
  // Ranges that merely touch do not overlap: span [2, 5) against [5, 8) fails because 5 < 5 is
  // false.
  return collect(spans, [a, b](const RichSpan& s) { return s.start < b && a < s.end; });
}

}  // namespace state::rich
