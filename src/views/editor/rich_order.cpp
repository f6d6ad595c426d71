/*
 * Orders rich-text marks and spans, tests whether a mark covers a range, and filters attachments,
 * mentionables and library items. mark_less is the base ordering that span_less and the sorted
 * insert build on, while the coverage test selects one mark's spans and sorts those by start
 * alone. The select and collect functions return pointers into the caller's data, which must
 * outlive the results.
 */
#include "views/editor/rich_order.hpp"

#include <unordered_map>
#include <unordered_set>

#include "views/model/order/names.hpp"

namespace views::order::rich {

bool mark_less(const RichMark& a, const RichMark& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  // Targets count for links only: two bold marks are equivalent here even if their targets differ,
  // though operator== tells them apart.
  return a.kind == MarkKind::Link && a.target < b.target;
}

void insert_mark_in_order(std::vector<RichMark>& marks, RichMark mark) {
  // The list must already be sorted by mark_less. The new mark lands after equivalent ones, and
  // duplicates are kept. std::move only passes a reference here, so the search still sees the mark
  // intact.
  marks.insert(std::ranges::upper_bound(marks, mark, mark_less), std::move(mark));
}

void sort_marks(std::vector<RichMark>& marks) { std::ranges::stable_sort(marks, mark_less); }

bool span_less(const RichSpan& a, const RichSpan& b) {
  if (a.start != b.start) return a.start < b.start;
  return mark_less(a.mark, b.mark);
}

// Spans with the same start and an equivalent mark keep their given order, whatever their ends.
void sort_spans(std::vector<RichSpan>& spans) { std::ranges::stable_sort(spans, span_less); }

std::vector<const RichSpan*> select_spans_of_mark(std::span<const RichSpan> spans, const RichMark& mark) {
  std::vector<const RichSpan*> out;
  for (const auto& s : spans)
    if (s.mark.kind == mark.kind && (mark.kind != MarkKind::Link || s.mark.target == mark.target)) out.push_back(&s);
  return out;
}

void sort_spans_by_start(std::vector<const RichSpan*>& spans) {
  std::ranges::stable_sort(spans, [](const RichSpan* a, const RichSpan* b) { return a->start < b->start; });
}

bool range_has_mark(std::span<const RichSpan> spans, const RichMark& mark, std::uint64_t from, std::uint64_t to) {
  if (from >= to) return false;
  auto marked = select_spans_of_mark(spans, mark);
  // The sweep needs ascending starts: were [4, 9) visited before [0, 4), a check from 2 would skip
  // it and stop at 4.
  sort_spans_by_start(marked);
  // End of the gapless stretch so far. For [2, 8), spans [0, 4) and [4, 9) move it from 2 to 4 to
  // 9, which passes; [0, 4) and [5, 9) leave it at 4. The max keeps a shorter nested span from
  // pulling it back.
  std::uint64_t covered = from;
  for (const RichSpan* s : marked)
    if (s->start <= covered) covered = std::max(covered, s->end);
  return covered >= to;
}

std::vector<const records::DocumentAttachment*> collect_image_entries(std::span<const std::string> attachment_ids,
                                                                      std::span<const records::DocumentAttachment> attachments) {
  std::unordered_map<std::string_view, const records::DocumentAttachment*> by_id;
  for (const auto& a : attachments) by_id.try_emplace(a.id, &a);
  std::unordered_set<std::string_view> given;
  std::vector<const records::DocumentAttachment*> out;
  for (const auto& id : attachment_ids) {
    const auto it = by_id.find(id);
    // Unknown ids, other kinds and repeats are dropped; an image keeps the place of its first
    // appearance.
    if (it == by_id.end() || it->second->kind != "image" || !given.insert(id).second) continue;
    out.push_back(it->second);
  }
  return out;
}

std::vector<const records::Mentionable*> select_mentionables(std::span<const records::Mentionable> mentionables,
                                                             std::uint8_t mode) {
  const std::string_view kind = mode == kMentionIssues ? "issue" : mode == kMentionDocuments ? "doc" : "";
  std::vector<const records::Mentionable*> out;
  for (const auto& m : mentionables)
    if (kind.empty() || m.kind == kind) out.push_back(&m);
  return out;
}

std::vector<const records::LibraryItem*> select_matching_items(std::span<const records::LibraryItem> items,
                                                               std::span<const std::string> words) {
  std::vector<const records::LibraryItem*> out;
  for (const auto& item : items) {
    if (words.empty()) {
      out.push_back(&item);
      continue;
    }
    // The spaces keep a word from matching across two fields: title "Foo" with detail "bar" does
    // not match "foob".
    const std::string text = strings::lower_full(item.title + ' ' + item.detail.value_or("") + ' ' + item.url.value_or("") +
                                                 ' ' + item.path.value_or("") + ' ' + item.kind);
    if (std::ranges::all_of(words, [&](const std::string& w) { return text.find(w) != std::string::npos; }))
      out.push_back(&item);
  }
  return out;
}

}  // namespace views::order::rich
