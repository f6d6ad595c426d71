#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

// The marks of a rich text's styled spans: which apply at a position, which text typed at the
// caret takes over, and which touch a range. The span list keeps the order marks were applied
// in; every answer keeps it and holds its own copies.
namespace state::rich {

struct LinkMark {
  std::string target;
  bool operator==(const LinkMark&) const = default;
};
struct Bold {
  bool operator==(const Bold&) const = default;
};
struct Italic {
  bool operator==(const Italic&) const = default;
};
struct Strike {
  bool operator==(const Strike&) const = default;
};
struct Code {
  bool operator==(const Code&) const = default;
};

// In the order callers sort by: links (by target bytes), bold, italic, strike, code.
using RichMark = std::variant<LinkMark, Bold, Italic, Strike, Code>;
bool mark_less(const RichMark& a, const RichMark& b);

// A mark over the bytes [start, end) of the text, on character boundaries; an empty span applies
// nowhere.
struct RichSpan {
  RichMark mark;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const RichSpan&) const = default;
};

// The marks of the spans with start <= p < end.
std::vector<RichMark> collect_marks_at(const std::vector<RichSpan>& spans, std::size_t p);
// What text typed at the caret p carries on: every span strictly around p, and of the spans
// ending at p only bold, italic and strike (a code run or a link ends there).
std::vector<RichMark> collect_marks_for_typing_at(const std::vector<RichSpan>& spans, std::size_t p);
// The marks of the spans overlapping [a, b): start < b and a < end.
std::vector<RichMark> collect_marks_overlapping(const std::vector<RichSpan>& spans, std::size_t a, std::size_t b);

}  // namespace state::rich
