#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the block editor's blocks look as text, and the small readings of markdown it makes.
namespace state::blocks {

// Block kinds as the block editor numbers them.
inline constexpr std::uint8_t kHeading = 1, kChecklist = 4, kQuote = 5, kCode = 6, kCodeLike = 9;

// Which theme colour a block's text takes.
enum class TextTone : std::uint8_t { Fg, FgMuted, FgSubtle, FgFaint };

struct BlockTextStyle {
  float font_size = 15;    // px, zoom included
  float line_height = 28;  // px, zoom included
  float font_weight = 400;
  TextTone tone = TextTone::FgMuted;
  bool monospace = false;
  bool operator==(const BlockTextStyle&) const = default;
};

// The text style of a block of `kind` whose first payload byte is `payload` (a heading's level, a
// checklist item's checked flag in its lowest bit), sizes multiplied by `zoom`.
BlockTextStyle block_text_style(std::uint8_t kind, std::uint8_t payload, float zoom = 1);

// A code block whose language, trimmed, is "mermaid" in any ASCII case.
bool is_mermaid_language(std::uint8_t kind, std::string_view language);

// The alignment of a markdown table column.
enum class ColumnAlign : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };
// The cells of a table's alignment row ("---", ":--", "--:", ":-:"); nothing when a cell is not
// one, so the row is not an alignment row.
std::optional<std::vector<ColumnAlign>> parse_alignment_cells(const std::vector<std::string_view>& cells);

// The style of a run of markdown text: its link target (absent for no link; a present empty
// target is a link) and four flags.
struct InlineStyle {
  std::optional<std::string> link;
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool strike = false;
};

// One entry of the inline parser's span list over the markdown text, by byte offsets [start,
// end). Syntax spans cover markup characters and are dropped by the rich-text conversion.
struct InlineSpan {
  std::optional<std::string> link;
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool strike = false;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool syntax = false;
  bool operator==(const InlineSpan&) const = default;
};

// A run of text: makes the last span longer when it is a text span of the same style ending
// where the run starts, else appends a text span; an empty or reversed run changes nothing.
void push_inline_span(std::vector<InlineSpan>& spans, std::uint64_t start, std::uint64_t end,
                      const InlineStyle& style);

// Inline markup cut into runs, in order, covering the whole text: visible text with its style,
// and the markup characters around it (syntax spans). Never fails: what is not markup is text;
// there is no escape syntax.
std::vector<InlineSpan> tokenize_inline(std::string_view text);

}  // namespace state::blocks
