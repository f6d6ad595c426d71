#include "views/model/blocks/blocks.hpp"

#include <array>
#include <unordered_map>
#include <utility>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::blocks {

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
  if (t.size() != 7) return false;
  constexpr std::string_view word = "mermaid";
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

std::optional<std::vector<ColumnAlign>> parse_alignment_cells(const std::vector<std::string_view>& cells) {
  std::vector<ColumnAlign> out;
  out.reserve(cells.size());
  for (std::string_view cell : cells) {
    const std::size_t length = cell.size();
    const bool leading = cell.starts_with(':');
    while (cell.starts_with(':')) cell.remove_prefix(1);
    const bool trailing = length > 1 && !cell.empty() && cell.ends_with(':');
    while (cell.ends_with(':')) cell.remove_suffix(1);
    if (cell.empty()) return std::nullopt;
    for (char c : cell)
      if (c != '-') return std::nullopt;
    out.push_back(leading && trailing ? ColumnAlign::Center
                  : leading          ? ColumnAlign::Left
                  : trailing         ? ColumnAlign::Right
                                     : ColumnAlign::None);
  }
  return out;
}

void push_inline_span(std::vector<InlineSpan>& spans, std::uint64_t start, std::uint64_t end,
                      const InlineStyle& style) {
  if (start >= end) return;
  if (!spans.empty()) {
    InlineSpan& last = spans.back();
    if (!last.syntax && last.bold == style.bold && last.italic == style.italic && last.code == style.code &&
        last.strike == style.strike && last.link == style.link && last.end == start) {
      last.end = end;
      return;
    }
  }
  spans.push_back(InlineSpan{style.link, style.bold, style.italic, style.code, style.strike, start, end, false});
}

namespace {

bool is_alphanumeric(char32_t c) { return core::is_alphanumeric_char(c); }

// The last character of text[start, end), which is not empty.
char32_t last_char(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t at = end - 1;
  while (at > start && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return core::decode_utf8(text, at);
}

// The first occurrence of a fixed text at or after a position, remembering its last answer so
// that a scan whose positions only grow reads the text once per pattern, however hostile.
class NextFinder {
 public:
  NextFinder(std::string_view text, std::string_view pattern) : text_(text), pattern_(pattern) {}
  std::size_t find(std::size_t from) {
    if (!(asked_ <= from && (found_ == std::string_view::npos || from <= found_))) {
      asked_ = from;
      found_ = text_.find(pattern_, from);
    }
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view pattern_;
  std::size_t asked_ = std::string_view::npos;
  std::size_t found_ = std::string_view::npos;
};

// The runs of backticks of a text, each with the next later run of the same length, read once
// when the first backtick is met so that a text of many runs is still read in one pass.
class BacktickRuns {
 public:
  explicit BacktickRuns(std::string_view text) : text_(text) {}

  // The length of the run that starts at `at`, and where the next run of that length starts
  // (npos when none does). Positions asked only grow.
  std::pair<std::size_t, std::size_t> closer(std::size_t at) {
    if (!read_) read();
    while (next_ < runs_.size() && runs_[next_].start < at) ++next_;
    if (next_ < runs_.size() && runs_[next_].start == at) {
      const Run& run = runs_[next_];
      return {run.length, run.same == kNone ? std::string_view::npos : runs_[run.same].start};
    }
    // Inside a run (a construct before it ended there): the rest of it is a run of its own.
    std::size_t end = at;
    while (end < text_.size() && text_[end] == '`') ++end;
    const std::size_t length = end - at;
    for (std::size_t k = next_; k < runs_.size(); ++k)
      if (runs_[k].length == length) return {length, runs_[k].start};
    return {length, std::string_view::npos};
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Run {
    std::size_t start;
    std::size_t length;
    std::size_t same;  // index of the next run of this length, or kNone
  };

  void read() {
    read_ = true;
    for (std::size_t at = text_.find('`'); at != std::string_view::npos; at = text_.find('`', at)) {
      std::size_t end = at;
      while (end < text_.size() && text_[end] == '`') ++end;
      runs_.push_back(Run{at, end - at, kNone});
      at = end;
    }
    std::unordered_map<std::size_t, std::size_t> later;  // run length -> index of the nearest later run
    for (std::size_t k = runs_.size(); k-- > 0;) {
      auto [it, fresh] = later.try_emplace(runs_[k].length, k);
      if (!fresh) {
        runs_[k].same = it->second;
        it->second = k;
      }
    }
  }

  std::string_view text_;
  bool read_ = false;
  std::vector<Run> runs_;
  std::size_t next_ = 0;
};

void push_syntax(std::vector<InlineSpan>& spans, std::size_t start, std::size_t end) {
  if (start >= end) return;
  InlineSpan s;
  s.start = start;
  s.end = end;
  s.syntax = true;
  spans.push_back(std::move(s));
}

bool is_url_end(char32_t c) { return c == ')' || c == '>' || core::is_unicode_space(c); }

}  // namespace

std::vector<InlineSpan> tokenize_inline(std::string_view text) {
  std::vector<InlineSpan> spans;
  InlineStyle style;
  std::optional<char32_t> prev;
  BacktickRuns tick_runs(text);
  NextFinder next_wiki_close(text, "]]"), next_label_end(text, "]("), next_paren(text, ")");
  struct Delimiter {
    std::string_view text;
    bool InlineStyle::*flag;
    NextFinder next;
  };
  std::array<Delimiter, 5> delimiters = {{{"**", &InlineStyle::bold, NextFinder(text, "**")},
                                          {"__", &InlineStyle::bold, NextFinder(text, "__")},
                                          {"~~", &InlineStyle::strike, NextFinder(text, "~~")},
                                          {"*", &InlineStyle::italic, NextFinder(text, "*")},
                                          {"_", &InlineStyle::italic, NextFinder(text, "_")}}};
  auto visible = [&](std::size_t a, std::size_t b, const InlineStyle& s) {
    push_inline_span(spans, a, b, s);
    prev = a < b ? std::optional<char32_t>(last_char(text, a, b)) : std::nullopt;
  };
  const auto npos = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (rest[0] == '`') {
      // A run of backticks opens code that only a later run of the same length closes, so a
      // stray "```" at a line's end, or a "``", stays the text it was typed as instead of
      // becoming an empty code span that drops two of its characters.
      const auto [length, j] = tick_runs.closer(i);
      if (j != npos) {
        // A longer fence's code may be padded with one space each side, which is markup (so
        // that code beginning or ending with a backtick can be written).
        std::size_t a = i + length, b = j;
        if (length > 1 && b - a >= 2 && text[a] == ' ' && text[b - 1] == ' ' &&
            text.substr(a, b - a).find_first_not_of(' ') != npos) {
          ++a;
          --b;
        }
        push_syntax(spans, i, a);
        InlineStyle code = style;
        code.code = true;
        visible(a, b, code);
        push_syntax(spans, b, j + length);
        i = j + length;
      } else {
        visible(i, i + length, style);
        i += length;
      }
      continue;
    }
    if (rest.starts_with("[[")) {
      if (const std::size_t j = next_wiki_close.find(i + 2); j != npos) {
        const std::string_view inner = text.substr(i + 2, j - i - 2);
        const std::size_t bar = inner.find('|');
        std::string_view target = bar == npos ? inner : inner.substr(0, bar);
        const std::string_view label = bar == npos ? inner : inner.substr(bar + 1);
        target = core::trim_unicode(target.substr(0, target.find('#')));
        const std::string_view trimmed = core::trim_unicode(label);
        if (trimmed.empty()) {
          push_syntax(spans, i, j + 2);
          prev.reset();
        } else {
          const std::size_t a = static_cast<std::size_t>(trimmed.data() - text.data());
          const std::size_t b = a + trimmed.size();
          push_syntax(spans, i, a);
          InlineStyle linked = style;
          linked.link = "wiki:" + std::string(target);
          visible(a, b, linked);
          push_syntax(spans, b, j + 2);
        }
        i = j + 2;
        continue;
      }
    }
    if (rest[0] == '[') {
      if (const std::size_t k = next_label_end.find(i + 1); k != npos) {
        if (const std::size_t r = next_paren.find(k + 2); r != npos) {
          push_syntax(spans, i, i + 1);
          InlineStyle linked = style;
          linked.link = std::string(text.substr(k + 2, r - k - 2));
          visible(i + 1, k, linked);
          push_syntax(spans, k, r + 1);
          i = r + 1;
          continue;
        }
      }
    }
    bool delimited = false;
    for (Delimiter& d : delimiters) {
      if (!rest.starts_with(d.text)) continue;
      const std::size_t after = i + d.text.size();
      bool applies = style.*d.flag;
      if (!applies) {
        applies = d.next.find(after) != npos && after < text.size() && text[after] != ' ';
        if (applies && d.text == "_" && prev && is_alphanumeric(*prev)) applies = false;
      }
      if (!applies) continue;
      push_syntax(spans, i, after);
      style.*d.flag = !(style.*d.flag);
      i = after;
      delimited = true;
      break;
    }
    if (delimited) continue;
    if (rest.starts_with("http://") || rest.starts_with("https://")) {
      std::size_t end = i;
      while (end < text.size()) {
        std::size_t at = end;
        if (is_url_end(core::decode_utf8(text, at))) break;
        end = at;
      }
      while (end > i) {
        const char c = text[end - 1];
        if (c != ',' && c != '.' && c != ':' && c != ';') break;
        --end;
      }
      InlineStyle linked = style;
      linked.link = std::string(text.substr(i, end - i));
      visible(i, end, linked);
      i = end;
      continue;
    }
    std::size_t end = text.find_first_of("[_`~*", i + 1);
    if (end == npos) end = text.size();
    visible(i, end, style);
    i = end;
  }
  return spans;
}

}  // namespace state::blocks
