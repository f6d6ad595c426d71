#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/dashboards.hpp"
#include "records/documents.hpp"
#include "records/library.hpp"

// The canonical order of rich-text marks and spans and the spans a toggle consults; the block
// editor's pictures, mentionables and recent choices; the library search.
namespace views::order::rich {

// Marks open in this order where several start at one place.
enum class MarkKind : std::uint8_t { Link, Bold, Italic, Strike, Code };

struct RichMark {
  MarkKind kind = MarkKind::Bold;
  std::string target;  // links only; "wiki:..." is written as a wiki link
  bool operator==(const RichMark&) const = default;
};
// By kind; two links by target bytewise; two plain marks of one kind are equal.
bool mark_less(const RichMark& a, const RichMark& b);
void insert_mark_in_order(std::vector<RichMark>& marks, RichMark mark);
void sort_marks(std::vector<RichMark>& marks);

struct RichSpan {
  RichMark mark;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const RichSpan&) const = default;
};
// By start, then mark order; ends are not compared.
bool span_less(const RichSpan& a, const RichSpan& b);
void sort_spans(std::vector<RichSpan>& spans);
std::vector<const RichSpan*> select_spans_of_mark(std::span<const RichSpan> spans, const RichMark& mark);
void sort_spans_by_start(std::vector<const RichSpan*>& spans);
// Whether the spans of `mark` cover [from, to) without a gap: a toggle then takes the mark off
// the range, else puts it on. An empty range is never covered.
bool range_has_mark(std::span<const RichSpan> spans, const RichMark& mark, std::uint64_t from, std::uint64_t to);

// ---- Block editor ----
// The pictures of the document: per attachment id of the blocks in order, the attachment when it
// is an image, each once.
std::vector<const records::DocumentAttachment*> collect_image_entries(std::span<const std::string> attachment_ids,
                                                                      std::span<const records::DocumentAttachment> attachments);

inline constexpr std::uint8_t kMentionIssues = 4;
inline constexpr std::uint8_t kMentionDocuments = 5;
// Mode 4 the issues, mode 5 the documents, any other all.
std::vector<const records::Mentionable*> select_mentionables(std::span<const records::Mentionable> mentionables,
                                                             std::uint8_t mode);

inline constexpr std::size_t kRecentEntries = 3;
// The choices the recent ids name, in recent order, at most three; ids that name none skipped.
template <typename Choice>
std::vector<const Choice*> collect_recent_entries(std::span<const std::string> recent, std::span<const Choice> choices) {
  std::vector<const Choice*> out;
  for (const auto& id : recent) {
    if (out.size() == kRecentEntries) break;
    const auto it = std::ranges::find_if(choices, [&](const Choice& c) { return c.id == id; });
    if (it != choices.end()) out.push_back(&*it);
  }
  return out;
}

// The items whose title, detail, url, path and kind (joined by spaces, lower-cased) hold every
// word (already lower-cased); every item with no words.
std::vector<const records::LibraryItem*> select_matching_items(std::span<const records::LibraryItem> items,
                                                               std::span<const std::string> words);

}  // namespace views::order::rich
