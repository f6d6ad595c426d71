/*
 * Edits a UTF-8 text together with the mark spans laid over it, and converts the pair to and from
 * inline markup. Text changes under existing spans go through replace_range, which shifts the
 * spans first and then settles the marks of the new text with remove_mark and add_mark. Toggling,
 * splitting, appending and the typing shortcuts are built from these steps. For reading, the span
 * edges cut the text into pieces whose marks are constant, and both next_styled_run and to_markup
 * depend on that.
 */
#include "views/model/rich/rich_text.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/blocks/blocks.hpp"

namespace state::rich {

namespace {

// A byte of the form 10xxxxxx continues a character, so an offset at one lies inside it. In "é"
// (C3 A9) offsets 0 and 2 pass and 1 fails.
bool on_boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

void require_range(const RichText& rt, std::size_t s, std::size_t e) {
  if (s > e || e > rt.text.size() || !on_boundary(rt.text, s) || !on_boundary(rt.text, e))
    core::fatal("a rich text offset is not a character boundary within its text");
}

bool is_alphanumeric(char32_t c) { return core::is_alphanumeric_char(c); }

// The character that ends just before byte `at` (which is above 0 and a boundary).
char32_t char_before(std::string_view text, std::size_t at) {
  // Walks back over continuation bytes to the lead byte: for offset 3 in "aé" it goes from 2 to 1.
  std::size_t i = at - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return core::decode_utf8(text, i);
}

std::vector<Mark> sorted_unique(std::vector<Mark> marks) {
  // std::unique drops only neighbouring equals, so the sort has to come first.
  sort_marks(marks);
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  return marks;
}

}  // namespace

bool is_mark_before(const Mark& a, const Mark& b) {
  // The declaration order of Kind is the sort order, so reordering the enum changes how spans sort
  // and how markup nests.
  if (a.kind != b.kind) return a.kind < b.kind;
  return a.kind == Mark::Kind::Link && a.target < b.target;
}

void sort_marks(std::vector<Mark>& marks) {
  // A segment seldom carries more than a few marks: putting each in its place beats a sort there.
  constexpr std::size_t kShortList = 8;
  if (marks.size() > kShortList) return std::stable_sort(marks.begin(), marks.end(), is_mark_before);
  std::vector<Mark> sorted;
  sorted.reserve(marks.size());
  // Each mark lands after its equals, which keeps this path as stable as the sort above.
  for (Mark& mark : marks) insert_mark_in_order(sorted, std::move(mark));
  marks = std::move(sorted);
}

void insert_mark_in_order(std::vector<Mark>& marks, Mark mark) {
  // std::move is only a cast here; the mark is moved inside insert, after upper_bound has compared
  // with it.
  marks.insert(std::upper_bound(marks.begin(), marks.end(), mark, is_mark_before), std::move(mark));
}

bool is_mark_span_before(const MarkSpan& a, const MarkSpan& b) {
  if (a.start != b.start) return a.start < b.start;
  return a.mark < b.mark;
}

void sort_spans(std::vector<MarkSpan>& spans) { std::stable_sort(spans.begin(), spans.end(), is_mark_span_before); }

std::vector<const MarkSpan*> select_spans_of_mark(const std::vector<MarkSpan>& spans, const Mark& mark) {
  std::vector<const MarkSpan*> out;
  for (const MarkSpan& span : spans)
    if (span.mark == mark) out.push_back(&span);
  return out;
}

// `mark` must not refer into rt.spans, because the spans that are kept are moved out of that list
// while `mark` is still compared.
void add_mark(RichText& rt, std::size_t s, std::size_t e, const Mark& mark) {
  require_range(rt, s, e);
  if (s >= e) return;
  std::vector<MarkSpan> kept;
  kept.reserve(rt.spans.size() + 1);
  for (MarkSpan& span : rt.spans) {
    // The inclusive comparisons also catch spans that merely touch. The range grows as it absorbs
    // them: with spans [0,2) and [4,6), adding [1,5) becomes [0,5), then [0,6).
    if (span.mark == mark && span.start <= e && span.end >= s) {
      s = std::min(s, span.start);
      e = std::max(e, span.end);
    } else {
      kept.push_back(std::move(span));
    }
  }
  kept.push_back(MarkSpan{mark, s, e});
  sort_spans(kept);
  rt.spans = std::move(kept);
}

void remove_mark(RichText& rt, std::size_t s, std::size_t e, const Mark& mark) {
  require_range(rt, s, e);
  std::vector<MarkSpan> out;
  // Spans of one mark do not overlap, so at most one sticks out on both sides of the range and
  // leaves two pieces.
  out.reserve(rt.spans.size() + 1);
  for (MarkSpan& span : rt.spans) {
    if (!(span.mark == mark) || span.end <= s || span.start >= e) {
      out.push_back(std::move(span));
      continue;
    }
    // Taking [4,6) off a span [2,8) leaves [2,4) and [6,8); a span inside the range leaves
    // nothing.
    if (span.start < s) out.push_back(MarkSpan{span.mark, span.start, s});
    if (e < span.end) out.push_back(MarkSpan{span.mark, e, span.end});
  }
  rt.spans = std::move(out);
}

void sort_spans_by_start(std::vector<const MarkSpan*>& spans) {
  std::stable_sort(spans.begin(), spans.end(), [](const MarkSpan* a, const MarkSpan* b) { return a->start < b->start; });
}

void toggle_mark(RichText& rt, std::size_t s, std::size_t e, const Mark& mark) {
  // An empty or reversed selection has nothing to toggle.
  if (s >= e) return;
  // Checked after the early return, so a reversed selection is ignored instead of ending the
  // program.
  require_range(rt, s, e);
  {
    // These point into rt.spans, which remove_mark and add_mark rebuild, so they are not used once
    // either has run.
    auto same = select_spans_of_mark(rt.spans, mark);
    sort_spans_by_start(same);
    // `covered` is how far the mark reaches from s without a gap. For [1,5), spans [0,3) and [3,6)
    // move it 1, 3, 6 and the mark comes off; with [0,2) and [3,6) it stops at 2 and the mark is
    // added.
    std::size_t covered = s;
    for (const MarkSpan* span : same)
      if (span->start <= covered && span->end >= covered) covered = span->end;
    if (covered >= e) {
      remove_mark(rt, s, e, mark);
      return;
    }
  }
  add_mark(rt, s, e, mark);
}

void replace_range(RichText& rt, std::size_t s, std::size_t e, std::string_view text, const std::vector<Mark>& marks) {
  require_range(rt, s, e);
  const std::size_t n = text.size();
  // Carries an old offset into the new text. Replacing [2,5) by 4 bytes keeps 2, sends 3 and 4 to
  // 2, and sends 5 to 6. The last case has p >= e, so the subtraction cannot wrap.
  auto map = [&](std::size_t p) {
    if (p <= s) return p;
    if (p < e) return s;
    return p - e + s + n;
  };
  std::vector<MarkSpan> mapped;
  mapped.reserve(rt.spans.size());
  for (MarkSpan& span : rt.spans) {
    const std::size_t a = map(span.start), b = map(span.end);
    // A span strictly inside the replaced range has both ends mapped to s and is dropped.
    if (a < b) mapped.push_back(MarkSpan{std::move(span.mark), a, b});
  }
  rt.spans = std::move(mapped);
  rt.text.replace(s, e - s, text);
  // Needed for deletions: remove_mark over an empty range would cut a span that crosses s in two.
  if (n == 0) return;
  // Spans that reached across or into the old range now lie over the new text, so their marks are
  // taken off unless asked for. The list holds copies, since remove_mark replaces rt.spans during
  // the loop.
  const std::vector<Mark> present = collect_marks_overlapping(rt.spans, s, s + n);
  for (const Mark& m : present)
    if (std::find(marks.begin(), marks.end(), m) == marks.end()) remove_mark(rt, s, s + n, m);
  for (const Mark& m : marks) add_mark(rt, s, s + n, m);
}

std::pair<RichText, RichText> split_at(const RichText& rt, std::size_t p) {
  require_range(rt, p, p);
  // The parts get their text before any span, because add_mark checks its range against that text.
  RichText before{rt.text.substr(0, p), {}};
  RichText after{rt.text.substr(p), {}};
  for (const MarkSpan& span : rt.spans) {
    // Split at 5, a span [2,8) gives [2,5) to the first part and [0,3) to the second. The strict
    // comparisons keep a span that ends or starts at p on one side only.
    if (span.start < p) add_mark(before, span.start, std::min(span.end, p), span.mark);
    if (span.end > p) add_mark(after, std::max(span.start, p) - p, span.end - p, span.mark);
  }
  return {std::move(before), std::move(after)};
}

void append_rich_text(RichText& rt, const RichText& other) {
  // Taken before the text grows, as it is the shift for the spans of `other`. `other` must be a
  // different object from rt, whose span list is replaced during the loop.
  const std::size_t base = rt.text.size();
  rt.text += other.text;
  for (const MarkSpan& span : other.spans) add_mark(rt, base + span.start, base + span.end, span.mark);
}

namespace {
// One pass over the spans in their order, copying the mark of each span `keep` takes.
template <typename Keep>
std::vector<Mark> collect_marks(const std::vector<MarkSpan>& spans, Keep keep) {
  std::vector<Mark> out;
  for (const MarkSpan& span : spans)
    if (keep(span)) out.push_back(span.mark);
  return out;
}

bool carries_past_its_end(const Mark& mark) {
  return mark.kind == Mark::Kind::Bold || mark.kind == Mark::Kind::Italic || mark.kind == Mark::Kind::Strike;
}
}  // namespace

std::vector<Mark> collect_marks_at(const std::vector<MarkSpan>& spans, std::size_t p) {
  return collect_marks(spans, [p](const MarkSpan& s) { return s.start <= p && p < s.end; });
}

std::vector<Mark> collect_marks_for_typing_at(const std::vector<MarkSpan>& spans, std::size_t p) {
  return collect_marks(spans, [p](const MarkSpan& s) {
    // Text typed right at a span's start stays outside it. For bold over [2,5), carets 3, 4 and 5
    // inherit bold and 2 does not.
    if (!(s.start < p)) return false;
    return p < s.end || (p == s.end && carries_past_its_end(s.mark));
  });
}

std::vector<Mark> collect_marks_overlapping(const std::vector<MarkSpan>& spans, std::size_t a, std::size_t b) {
  return collect_marks(spans, [a, b](const MarkSpan& s) { return s.start < b && a < s.end; });
}

std::vector<Mark> marks_for_insertion_at(const RichText& rt, std::size_t p) {
  return sorted_unique(collect_marks_for_typing_at(rt.spans, p));
}

std::vector<std::size_t> collect_span_boundaries(const RichText& rt) {
  std::vector<std::size_t> out;
  out.reserve(rt.spans.size() * 2 + 2);
  // With 8 bytes of text and spans [2,5) and [3,8) the result is 0, 2, 3, 5, 8. An empty text
  // gives a single 0, so no piece at all.
  out.push_back(0);
  out.push_back(rt.text.size());
  for (const MarkSpan& span : rt.spans) {
    out.push_back(span.start);
    out.push_back(span.end);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<StyledRun> next_styled_run(StyledRunWalk& walk, const std::vector<MarkSpan>& spans) {
  while (walk.at + 1 < walk.bounds.size()) {
    const std::size_t a = walk.bounds[walk.at], b = walk.bounds[walk.at + 1];
    ++walk.at;
    // Cuts added by a caller may repeat a boundary; the walk has already moved on, so the empty
    // piece is passed over.
    if (b <= a) continue;
    // The marks at `a` hold up to `b` only when no span starts or ends between them, so the bounds
    // must include every span edge.
    StyledRun run{a, b, collect_marks_at(spans, a)};
    sort_marks(run.marks);
    run.marks.erase(std::unique(run.marks.begin(), run.marks.end()), run.marks.end());
    return run;
  }
  return std::nullopt;
}

std::pair<bool, std::size_t> apply_markup_shortcut(RichText& rt, std::size_t c) {
  require_range(rt, c, c);
  // Inside a code run, and right at its end, delimiters stay literal.
  for (const MarkSpan& span : rt.spans)
    if (span.mark.kind == Mark::Kind::Code && span.start < c && c <= span.end) return {false, c};
  // Both views look into rt.text and must not be read after the first replace_range.
  const std::string_view text = rt.text;
  const std::string_view before = text.substr(0, c);
  if (before.ends_with("]]") && c >= 4) {
    const std::size_t open = before.substr(0, c - 2).rfind("[[");
    if (open != std::string_view::npos) {
      // In "see [[Plan|the plan]]" the caret is 21 and open is 4, so inner is the 13 bytes from 6.
      // The text becomes "see the plan", linked to "wiki:Plan", with the caret at 12.
      const std::string_view inner = text.substr(open + 2, c - 2 - open - 2);
      if (!core::trim_unicode(inner).empty() && inner.find('\n') == std::string_view::npos &&
          inner.find("[[") == std::string_view::npos) {
        const std::size_t bar = inner.find('|');
        // Owned copies, because inner views the text that replace_range is about to rewrite.
        const std::string target(core::trim_unicode(bar == std::string_view::npos ? inner : inner.substr(0, bar)));
        const std::string label(bar == std::string_view::npos ? inner : inner.substr(bar + 1));
        replace_range(rt, open, c, label, {});
        add_mark(rt, open, open + label.size(), Mark::link("wiki:" + target));
        return {true, open + label.size()};
      }
    }
  }
  struct Pair {
    std::string_view delimiter;
    Mark mark;
  };
  // Double delimiters come before single ones, so "**b**" is tried as bold before its last "*" can
  // close an italic.
  const Pair pairs[] = {{"**", Mark::bold()}, {"__", Mark::bold()},  {"~~", Mark::strike()},
                        {"`", Mark::code()},  {"*", Mark::italic()}, {"_", Mark::italic()}};
  for (const Pair& pair : pairs) {
    const std::string_view d = pair.delimiter;
    if (!before.ends_with(d)) continue;
    const std::size_t close = c - d.size();
    // A single delimiter right after its twin is half of a double one, not a closer.
    if (d.size() == 1 && d != "`" && close > 0 && text[close - 1] == d[0]) continue;
    if (close < d.size()) continue;
    const std::size_t open = text.substr(0, close).rfind(d);
    if (open == std::string_view::npos) continue;
    const std::size_t content_start = open + d.size();
    // Nothing between the delimiters, as in "****", stays text; this also makes front() and back()
    // below valid.
    if (content_start >= close) continue;
    const std::string_view content = text.substr(content_start, close - content_start);
    if (content.find('\n') != std::string_view::npos || content.front() == ' ' || content.back() == ' ') continue;
    // An underscore after a letter or digit belongs to a word, so "snake_case_" stays as typed.
    if (d == "_" && open > 0 && is_alphanumeric(char_before(text, open))) continue;
    // The opener found may be the second half of a double one: at "**b*" the user is still on the
    // way to "**b**", so italic must not apply yet.
    if ((d == "*" || d == "_") && open > 0 && text[open - 1] == d[0]) continue;
    const std::size_t length = content.size();
    // The closer goes first, so the offsets of the opener stay right. For "**b**" this removes
    // [3,5), then [0,2), and marks [0,1) with the caret at 1. Marks already on the content
    // survive.
    replace_range(rt, close, c, "", {});
    replace_range(rt, open, content_start, "", {});
    add_mark(rt, open, open + length, pair.mark);
    return {true, open + length};
  }
  return {false, c};
}

RichText parse_markup(std::string_view markup) {
  RichText rt;
  const std::vector<state::blocks::InlineSpan> runs = state::blocks::tokenize_inline(markup);
  rt.text.reserve(markup.size());
  // Runs come in text order, so spans are appended already sorted, and a mark can only join the
  // latest span of its kind (runs never overlap).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // One slot per Mark::Kind, indexed by the enum's value; a new kind needs another slot.
  std::size_t latest[5] = {kNone, kNone, kNone, kNone, kNone};
  for (const auto& run : runs) {
    // Delimiter runs are left out, so the offsets below count plain text, not markup.
    if (run.syntax || run.start >= run.end) continue;
    const std::size_t a = rt.text.size();
    rt.text.append(markup.substr(run.start, run.end - run.start));
    const std::size_t b = rt.text.size();
    auto add = [&](Mark mark) {
      std::size_t& last = latest[static_cast<std::size_t>(mark.kind)];
      // A mark that carries on from the previous run extends its span, so bold over "a" and an
      // italic "b" is one span. Links join only when their targets are equal too.
      if (last != kNone && rt.spans[last].end == a && rt.spans[last].mark == mark) {
        rt.spans[last].end = b;
        return;
      }
      last = rt.spans.size();
      rt.spans.push_back(MarkSpan{std::move(mark), a, b});
    };
    // These calls follow the order of Kind, which is what keeps spans with equal starts sorted.
    if (run.link) add(Mark::link(*run.link));
    if (run.bold) add(Mark::bold());
    if (run.italic) add(Mark::italic());
    if (run.strike) add(Mark::strike());
    if (run.code) add(Mark::code());
  }
  return rt;
}

namespace {

std::size_t longest_backtick_run(std::string_view text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

std::string to_markup(const RichText& rt) {
  const std::vector<std::size_t> bounds = collect_span_boundaries(rt);
  std::string out;
  out.reserve(rt.text.size() + rt.spans.size() * 4);
  struct Open {
    Mark mark;
    std::size_t text_start;  // where the link's text began, in the plain text
    std::size_t opener_at;   // where its opener was written, in the output
  };
  std::vector<Open> stack;
  // Closing may insert or erase at the mark's own opener. Only the top of the stack closes, and
  // the openers below it were written earlier, so their opener_at values remain right.
  auto close_top = [&](std::size_t pos) {
    Open top = std::move(stack.back());
    stack.pop_back();
    switch (top.mark.kind) {
      case Mark::Kind::Bold: out += "**"; break;
      case Mark::Kind::Italic: out += "*"; break;
      case Mark::Kind::Strike: out += "~~"; break;
      case Mark::Kind::Code: {
        // Code that holds backticks is fenced by a run longer than any inside it, padded with a
        // space where it starts or ends with one, so that it reads back whole.
        const std::string_view covered = std::string_view(rt.text).substr(top.text_start, pos - top.text_start);
        const std::size_t fence = longest_backtick_run(covered) + 1;
        if (fence == 1) {
          out += "`";
          break;
        }
        // Code "a`b" becomes "``a`b``" without padding, while "`x" becomes "`` `x ``".
        const bool pad = covered.front() == '`' || covered.back() == '`' ||
                         (covered.front() == ' ' && covered.back() == ' ');
        out.insert(top.opener_at + 1, std::string(fence - 1, '`') + (pad ? " " : ""));
        if (pad) out += ' ';
        out.append(fence, '`');
        break;
      }
      case Mark::Kind::Link: {
        const std::string_view covered = std::string_view(rt.text).substr(top.text_start, pos - top.text_start);
        if (top.mark.is_document_link()) {
          const std::string_view name = std::string_view(top.mark.target).substr(5);
          // A document "Plan" shown as "the plan" is written "[[Plan|the plan]]"; the name is left
          // out when the text already shows it.
          if (name != core::trim_unicode(covered)) out.insert(top.opener_at + 2, std::string(name) + "|");
          out += "]]";
        } else if (covered == top.mark.target) {
          // A link whose text is its own target loses its opening bracket and is written bare.
          out.erase(top.opener_at, 1);
        } else {
          out += "](";
          out += top.mark.target;
          out += ")";
        }
        break;
      }
    }
  };
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const std::size_t b = bounds[i], b2 = bounds[i + 1];
    const std::vector<Mark> current = sorted_unique(collect_marks_at(rt.spans, b));
    auto in_current = [&](const Mark& m) { return std::find(current.begin(), current.end(), m) != current.end(); };
    // Markup has to nest, so the lowest mark that ends here takes all marks above it along. With
    // bold over [0,4) and italic over [2,6), both close at 4 and the loop below opens italic
    // again.
    std::size_t lowest = stack.size();
    for (std::size_t k = 0; k < stack.size(); ++k) {
      if (!in_current(stack[k].mark)) {
        lowest = k;
        break;
      }
    }
    while (stack.size() > lowest) close_top(b);
    // Marks that start together open in sort order: a link outermost, code innermost.
    for (const Mark& m : current) {
      const bool open = std::any_of(stack.begin(), stack.end(), [&](const Open& o) { return o.mark == m; });
      if (open) continue;
      const std::size_t at = out.size();
      switch (m.kind) {
        case Mark::Kind::Bold: out += "**"; break;
        case Mark::Kind::Italic: out += "*"; break;
        case Mark::Kind::Strike: out += "~~"; break;
        case Mark::Kind::Code: out += "`"; break;
        case Mark::Kind::Link: out += m.is_document_link() ? "[[" : "["; break;
      }
      stack.push_back(Open{m, b, at});
    }
    out.append(rt.text, b, b2 - b);
  }
  while (!stack.empty()) close_top(rt.text.size());
  return out;
}

}  // namespace state::rich
