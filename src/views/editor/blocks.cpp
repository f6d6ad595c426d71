/*
 * Pure helpers for block text: they pick a block's type style, recognise a mermaid code block,
 * read a table's alignment row and build up inline spans. They share no state; only the span
 * helper changes something its caller owns.
 */
#include "views/editor/blocks.hpp"

#include "core/unicode_case.hpp"

namespace state::blocks {

// `payload` is the level for a heading and a flag for a checklist item; other kinds ignore it.
// Zoom scales size and line height but not weight, so a level 2 heading at zoom 1.5 is 30 on a
// line of 42, still at 600.
BlockTextStyle block_text_style(std::uint8_t kind, std::uint8_t payload, float zoom) {
  BlockTextStyle s;
  auto set = [&](float size, float line, float weight, TextTone tone, bool mono) {
    s = BlockTextStyle{size * zoom, line * zoom, weight, tone, mono};
  };
  switch (kind) {
    case kHeading:
      switch (payload) {
        case 1: set(30, 38, 600, TextTone::Fg, false); break;
        case 2: set(20, 28, 600, TextTone::Fg, false); break;
        case 3: set(18, 28, 600, TextTone::Fg, false); break;
        case 4: set(16, 26, 600, TextTone::Fg, false); break;
        case 5: set(15, 26, 600, TextTone::Fg, false); break;
        // Level 6, and any value outside 1 to 5, gets the smallest heading.
        default: set(14, 24, 600, TextTone::Fg, false); break;
      }
      break;
    case kChecklist: set(15, 28, 400, (payload & 1) ? TextTone::FgFaint : TextTone::FgMuted, false); break;
    case kQuote: set(15, 28, 400, TextTone::FgSubtle, false); break;
    case kCode:
    case kCodeLike: set(13, 24, 400, TextTone::FgMuted, true); break;
    default: set(15, 28, 400, TextTone::FgMuted, false); break;
  }
  return s;
}

bool is_mermaid_language(std::uint8_t kind, std::string_view language) {
  if (kind != kCode) return false;
  const std::string_view t = core::trim_unicode(language);
  // The length check also keeps `word[i]` in range below.
  if (t.size() != 7) return false;
  constexpr std::string_view word = "mermaid";
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// One alignment per cell, or nothing at all if a single cell is malformed. ":--:" gives Center,
// ":--" Left, "--:" Right and "--" None.
std::optional<std::vector<Alignment>> parse_alignment_cells(const std::vector<std::string_view>& cells) {
  std::vector<Alignment> out;
  out.reserve(cells.size());
  for (std::string_view cell : cells) {
    const std::size_t length = cell.size();
    const bool leading = cell.starts_with(':');
    while (cell.starts_with(':')) cell.remove_prefix(1);
    // Tested after the leading colons are stripped, so the colon of a lone ":" is not counted
    // twice; that cell is now empty and is rejected below.
    const bool trailing = length > 1 && !cell.empty() && cell.ends_with(':');
    while (cell.ends_with(':')) cell.remove_suffix(1);
    if (cell.empty()) return std::nullopt;
    for (char c : cell)
      if (c != '-') return std::nullopt;
    out.push_back(leading && trailing ? Alignment::Center
                  : leading          ? Alignment::Left
                  : trailing         ? Alignment::Right
                                     : Alignment::None);
  }
  return out;
}

void push_inline_span(std::vector<InlineSpan>& spans, std::uint64_t start, std::uint64_t end,
                      const InlineStyle& style) {
  if (start >= end) return;
  if (!spans.empty()) {
    InlineSpan& last = spans.back();
    // Only a span that touches the last one and matches its whole style is merged: bold 0 to 3
    // followed by bold 3 to 5 becomes 0 to 5. A syntax span is never extended.
    if (!last.syntax && last.bold == style.bold && last.italic == style.italic && last.code == style.code &&
        last.strike == style.strike && last.link == style.link && last.end == start) {
      last.end = end;
      return;
    }
  }
  spans.push_back(InlineSpan{style.link, style.bold, style.italic, style.code, style.strike, start, end, false});
}

}  // namespace state::blocks
