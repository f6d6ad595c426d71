#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of one rich field: a UTF-8 text with marks over half-open byte ranges, its editing
// operations (with what happens to marks at an edit's edges), and the inline markup it travels in
// inside markdown ("**", "*", "~~", "`", "[text](url)", "[[name]]"). Offsets handed in must be
// character boundaries within the text: callers clamp and round first; anything else ends the
// program, since it would corrupt the text.
namespace state::rich {

struct Mark {
  enum class Kind : std::uint8_t { Link, Bold, Italic, Strike, Code };
  // The variants read as the mark's own: `Mark::Bold`, `Mark::Link` …
  using enum Kind;
  Kind kind = Kind::Bold;
  std::string target;  // links only; "wiki:<name>" links a document by its name

  static Mark link(std::string target) { return Mark{Kind::Link, std::move(target)}; }
  static Mark bold() { return Mark{Kind::Bold, {}}; }
  static Mark italic() { return Mark{Kind::Italic, {}}; }
  static Mark strike() { return Mark{Kind::Strike, {}}; }
  static Mark code() { return Mark{Kind::Code, {}}; }

  bool is_document_link() const { return kind == Kind::Link && target.starts_with("wiki:"); }
  bool operator==(const Mark&) const = default;
};
// Links first (by target bytes), then bold, italic, strike, code.
bool is_mark_before(const Mark& a, const Mark& b);
inline bool operator<(const Mark& a, const Mark& b) { return is_mark_before(a, b); }
// The marks in that order, stable; `insert_mark_in_order` puts one more after its equals.
void sort_marks(std::vector<Mark>& marks);
void insert_mark_in_order(std::vector<Mark>& marks, Mark mark);

struct MarkSpan {
  Mark mark;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const MarkSpan&) const = default;
};

struct RichText {
  std::string text;
  std::vector<MarkSpan> spans;
  bool operator==(const RichText&) const = default;
};

// Adds `mark` over [s, e), merged with every span of an equal mark it overlaps or touches; the
// spans stay sorted by start, then mark order. An empty range adds nothing.
void add_mark(RichText& rt, std::size_t s, std::size_t e, const Mark& mark);
// Takes `mark` off [s, e): spans of it inside go, spans across an edge keep what lies outside.
void remove_mark(RichText& rt, std::size_t s, std::size_t e, const Mark& mark);
// Removes `mark` when its spans cover [s, e) without a gap, else adds it. Nothing changes when s
// is not below e.
void toggle_mark(RichText& rt, std::size_t s, std::size_t e, const Mark& mark);
// The spans by start, then mark order (ends are not compared), stable.
bool is_mark_span_before(const MarkSpan& a, const MarkSpan& b);
void sort_spans(std::vector<MarkSpan>& spans);
// The spans of exactly this mark (a link also by its target), in list order.
std::vector<const MarkSpan*> select_spans_of_mark(const std::vector<MarkSpan>& spans, const Mark& mark);
// The spans of one mark by start, so that a single pass from the left can tell whether they
// cover a range; equal starts keep their order.
void sort_spans_by_start(std::vector<const MarkSpan*>& spans);
// The one editing step: [s, e) becomes `text`, which carries exactly `marks`; everything outside
// keeps its marks.
void replace_range(RichText& rt, std::size_t s, std::size_t e, std::string_view text, const std::vector<Mark>& marks);
// The parts before and after `p`, each with the marks over its own characters.
std::pair<RichText, RichText> split_at(const RichText& rt, std::size_t p);
// Appends `other`, joining equal marks that meet at the seam.
void append_rich_text(RichText& rt, const RichText& other);
// Which marks of the span list apply at a position or over a range. Each gives copies of the
// marks of the spans that qualify, in span order, a mark once per span; the list is not changed.
// The marks of the spans with start <= p < end.
std::vector<Mark> collect_marks_at(const std::vector<MarkSpan>& spans, std::size_t p);
// What text typed at the caret p takes over: the mark of every span with start < p < end, and of
// the spans ending at p only bold, italic and strike (a code run or a link ends there).
std::vector<Mark> collect_marks_for_typing_at(const std::vector<MarkSpan>& spans, std::size_t p);
// The marks of the spans overlapping [a, b): start < b and a < end.
std::vector<Mark> collect_marks_overlapping(const std::vector<MarkSpan>& spans, std::size_t a, std::size_t b);
// The marks new text typed at `p` carries: those of the typing query, sorted, each once.
std::vector<Mark> marks_for_insertion_at(const RichText& rt, std::size_t p);
// 0, the text length and every span's ends, ascending, each once.
std::vector<std::size_t> collect_span_boundaries(const RichText& rt);
// One piece of the text between two neighbouring boundaries and the marks over all of it, sorted
// (a link first, then bold, italic, strike, code), each once.
struct StyledRun {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<Mark> marks;
  bool operator==(const StyledRun&) const = default;
};
// Where a walk over ascending boundaries (`collect_span_boundaries`, with any more cuts added)
// stands: `bounds[at]` starts the next run.
struct StyledRunWalk {
  std::span<const std::size_t> bounds;
  std::size_t at = 0;
};
// The next run of the walk with an end past its start, its marks those of the spans covering
// its start; none once the boundaries are used up.
std::optional<StyledRun> next_styled_run(StyledRunWalk& walk, const std::vector<MarkSpan>& spans);

// Turns markup the user has just closed at caret `c` into marks ("[[name]]", "**b**", "`c`",
// "*i*", ...): whether it applied, and where the caret goes.
std::pair<bool, std::size_t> apply_markup_shortcut(RichText& rt, std::size_t c);

// Inline markup read into a value; never fails: what is not markup is text.
RichText parse_markup(std::string_view markup);
// The value written as inline markup; `parse_markup` reads it back. Nothing is escaped.
std::string to_markup(const RichText& rt);

}  // namespace state::rich
