/*
 * Turns HTML into markdown in two passes: a scanner cuts the input into tags and text and feeds a
 * builder that makes a node tree, then recursive converters walk that tree and return strings. The
 * block converters return lists of blocks and hand running text to the inline converters, whose
 * pieces are joined with their white space collapsed. One context object goes by reference through
 * the whole walk and carries the nesting depth and whether a link is being written. Past the depth
 * limit a node is reduced to its escaped plain text. Blocks come without a separator of their own,
 * because whoever holds them joins them with a blank line, a line feed or a space.
 */
#include "views/model/forge_markdown/html_markdown.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/strings.hpp"
#include "core/text.hpp"

namespace state::forge_markdown {

namespace {

// ---- characters ----

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
// Folds ASCII alone, so the bytes of multi-byte UTF-8 characters pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Expects a lower-case name, as read_tag gives it. TreeBuilder::start does not put these elements
// on the open stack, so they get no children and wait for no end tag.
bool is_void_tag(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {"area",  "base", "br",   "col",  "embed", "hr",    "img",
                                                             "input", "link", "meta", "param", "source", "track", "wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

// Decodes one character reference at `s[i]` ('&'); gives false (nothing appended) when the text
// there is none, so the '&' stays as it is.
bool decode_reference(std::string_view s, std::size_t& i, std::string& out) {
  // `out` and `i` are written just before a true return, so a failed attempt leaves both
  // untouched.
  std::size_t j = i + 1;
  if (j < s.size() && s[j] == '#') {
    ++j;
    const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
    if (hex) ++j;
    const std::size_t start = j;
    char32_t cp = 0;
    bool overflow = false;
    // Eight digits at most keep `cp` from wrapping: hex FFFFFFFF is the largest value and still
    // fits in 32 bits. For "&#x41;" it goes 0, 4, 4 * 16 + 1 = 65, which is "A".
    while (j < s.size() && j - start < 8) {
      const char c = s[j];
      const int digit = hex ? strings::hex_digit(c) : is_ascii_digit(c) ? c - '0' : -1;
      if (digit < 0) break;
      cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      overflow = overflow || cp > 0x10FFFF;
      ++j;
    }
    // Without a digit, as in "&#;" or "&#x;", this is no reference.
    if (j == start) return false;
    // A numeric reference may lack its semicolon; a named one further down may not.
    if (j < s.size() && s[j] == ';') ++j;
    // Zero, the surrogate range and values past U+10FFFF become the replacement character, so no
    // reference can bring a NUL or ill-formed UTF-8 into the text.
    if (overflow || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    core::append_utf8(out, cp);
    i = j;
    return true;
  }
  struct Named {
    std::string_view name;
    char32_t cp;
  };
  static constexpr std::array<Named, 22> kNamed = {{{"amp", '&'},       {"lt", '<'},         {"gt", '>'},
                                                    {"quot", '"'},      {"apos", '\''},      {"nbsp", 0xA0},
                                                    {"copy", 0xA9},     {"reg", 0xAE},       {"trade", 0x2122},
                                                    {"hellip", 0x2026}, {"mdash", 0x2014},   {"ndash", 0x2013},
                                                    {"lsquo", 0x2018},  {"rsquo", 0x2019},   {"ldquo", 0x201C},
                                                    {"rdquo", 0x201D},  {"bull", 0x2022},    {"middot", 0xB7},
                                                    {"times", 0xD7},    {"larr", 0x2190},    {"rarr", 0x2192},
                                                    {"deg", 0xB0}}};
  // The longest name in the table has six characters, so stopping after eight loses no match. A
  // longer run stops on a letter or digit, fails the semicolon test and stays text.
  std::size_t end = j;
  while (end < s.size() && end - j < 8 && (is_ascii_alpha(s[end]) || is_ascii_digit(s[end]))) ++end;
  if (end == s.size() || s[end] != ';') return false;
  const std::string_view name = s.substr(j, end - j);
  // The match is exact, case included: "&amp;" is decoded, "&AMP;" stays as written.
  for (const auto& n : kNamed) {
    if (n.name != name) continue;
    core::append_utf8(out, n.cp);
    i = end + 1;
    return true;
  }
  return false;
}

void append_decoded(std::string_view s, std::string& out) {
  // The output is not scanned again, so "&amp;lt;" gives the text "&lt;" and goes no further.
  // After a success decode_reference has already moved `i`, hence no increment on that path.
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&' && decode_reference(s, i, out)) continue;
    out += s[i++];
  }
}

// Whether `s` at `i` starts with `prefix`, ASCII case ignored.
bool starts_with_nocase(std::string_view s, std::size_t i, std::string_view prefix) {
  // `i` must not exceed s.size(), or the subtraction wraps. `prefix` must be lower case already,
  // since only `s` is folded.
  if (s.size() - i < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (lower(s[i + k]) != prefix[k]) return false;
  return true;
}

std::size_t find_nocase(std::string_view s, std::size_t from, std::string_view needle) {
  for (std::size_t i = from; i + needle.size() <= s.size(); ++i)
    if (starts_with_nocase(s, i, needle)) return i;
  return std::string_view::npos;
}

// ---- the tree builder ----

struct Tag {
  // Lower-cased by read_tag, so later comparisons with tag names can be exact.
  std::string name;
  std::vector<HtmlAttribute> attributes;
  // Set by a slash directly before the closing bracket; TreeBuilder::start then gives the element
  // no content, whatever its name.
  bool self_closing = false;
  bool end = false;
};

// Reads the tag at `s[i]` ('<' followed by a letter, or "</" and a letter); none when the input
// ends before its '>' (the text is then taken as it is).
std::optional<Tag> read_tag(std::string_view s, std::size_t& i) {
  // The caller has to check first that a letter follows, since s[j] is read below without a bounds
  // test. `i` moves only when a tag is returned.
  Tag tag;
  std::size_t j = i + 1;
  if (s[j] == '/') {
    tag.end = true;
    ++j;
  }
  while (j < s.size() && !is_html_space(s[j]) && s[j] != '/' && s[j] != '>') tag.name += lower(s[j++]);
  // Each turn returns or consumes at least one character, so the loop ends: after the skip, s[j]
  // either begins a name or is an equals sign, and a value without a name is read and then
  // dropped.
  for (;;) {
    while (j < s.size() && (is_html_space(s[j]) || s[j] == '/')) {
      if (s[j] == '/' && j + 1 < s.size() && s[j + 1] == '>') tag.self_closing = true;
      ++j;
    }
    if (j >= s.size()) return std::nullopt;
    if (s[j] == '>') {
      i = j + 1;
      return tag;
    }
    HtmlAttribute attribute;
    while (j < s.size() && !is_html_space(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '/')
      attribute.name += lower(s[j++]);
    while (j < s.size() && is_html_space(s[j])) ++j;
    if (j < s.size() && s[j] == '=') {
      ++j;
      while (j < s.size() && is_html_space(s[j])) ++j;
      if (j >= s.size()) return std::nullopt;
      std::string_view raw;
      if (s[j] == '"' || s[j] == '\'') {
        const std::size_t close = s.find(s[j], j + 1);
        if (close == std::string_view::npos) return std::nullopt;
        raw = s.substr(j + 1, close - j - 1);
        j = close + 1;
      } else {
        // An unquoted value runs on through slashes, so href=/a/b/ is read whole, and a slash
        // right before the bracket belongs to the value.
        const std::size_t start = j;
        while (j < s.size() && !is_html_space(s[j]) && s[j] != '>') ++j;
        raw = s.substr(start, j - start);
      }
      append_decoded(raw, attribute.value);
    }
    // An end tag's attributes are still parsed, so that a bracket inside a quoted value does not
    // end the tag early, but they are not kept.
    if (!tag.end && !attribute.name.empty()) tag.attributes.push_back(std::move(attribute));
  }
}

// Holds the path of open elements in open_, outermost first. Index 0 is the root and is never
// removed, so open_.back() is valid at each step. The raw pointers stay good because the nodes
// live on the heap, owned through their parents from root_ down, and none is detached while
// building.
class TreeBuilder {
 public:
  TreeBuilder() : root_(std::make_shared<HtmlNode>()) { open_.push_back(root_.get()); }

  // Pieces gather here until the next flush, so text interrupted by a comment or a lone bracket
  // still ends up in one text node.
  void text(std::string_view raw) { append_decoded(raw, pending_); }

  void start(Tag tag) {
    // The text so far belongs to the element that was open before this tag, so it must be stored
    // before anything is closed or opened.
    flush();
    close_implied_by(tag.name);
    // A cell straight inside a table (or its sections) gets the row it leaves out.
    if ((tag.name == "td" || tag.name == "th") && !open_within("tr", {"table"}) && open_within("table", {}))
      start(Tag{"tr", {}, false, false});
    const bool is_void = is_void_tag(tag.name) || tag.self_closing;
    // Past the depth limit a tag that would hold content is dropped; its text stays in place.
    if (!is_void && open_.size() > kMaxHtmlDepth) return;
    auto node = std::make_shared<HtmlNode>();
    node->kind = HtmlNode::Kind::Element;
    node->name = std::move(tag.name);
    node->attributes = std::move(tag.attributes);
    // Taken before `node` is moved into its parent, which owns the element from then on.
    HtmlNode* raw = node.get();
    open_.back()->children.push_back(std::move(node));
    if (!is_void) open_.push_back(raw);
  }

  void end(std::string_view name) {
    flush();
    if (name == "br") {  // "</br>" is a line break, as browsers read it
      start(Tag{"br", {}, true, false});
      return;
    }
    // The loop stops above index 0, the root. Closing an element also closes whatever is still
    // open inside it, and a name that is not open changes nothing.
    for (std::size_t k = open_.size(); k-- > 1;) {
      if (open_[k]->name != name) continue;
      open_.resize(k);
      return;
    }
  }

  // The builder is spent after this call: root_ has been moved out, and open_ points into a tree
  // the builder no longer owns.
  HtmlNodePtr finish() {
    flush();
    return std::move(root_);
  }

 private:
  void flush() {
    if (pending_.empty()) return;
    auto node = std::make_shared<HtmlNode>();
    node->kind = HtmlNode::Kind::Text;
    node->text = std::move(pending_);
    // A moved-from string has an unspecified value, so it is emptied before new text is added.
    pending_.clear();
    open_.back()->children.push_back(std::move(node));
  }

  // The innermost open element named `name` above the innermost of `bounds`, as an index.
  std::optional<std::size_t> open_within(std::string_view name, std::initializer_list<std::string_view> bounds) const {
    // The bounds keep nested structures apart: an item in an inner list does not close the outer
    // item, because the search meets the inner list first. The name is tested before the bounds at
    // each level.
    for (std::size_t k = open_.size(); k-- > 1;) {
      if (open_[k]->name == name) return k;
      for (auto b : bounds)
        if (open_[k]->name == b) return std::nullopt;
    }
    return std::nullopt;
  }

  // What a start tag closes by itself: a paragraph before a block, the item before an item, the
  // row before a row, the cell before a cell.
  void close_implied_by(std::string_view name) {
    std::optional<std::size_t> at;
    if (name == "li") at = open_within("li", {"ul", "ol"});
    else if (name == "tr") at = open_within("tr", {"table"});
    else if (name == "td" || name == "th") {
      at = open_within("td", {"tr", "table"});
      if (!at) at = open_within("th", {"tr", "table"});
    } else if (name == "dt" || name == "dd") {
      at = open_within("dt", {"dl"});
      if (!at) at = open_within("dd", {"dl"});
    }
    // Cutting at the index closes what lies inside as well. With table, tr and td open at 1, 2 and
    // 3, a new "tr" finds index 2, so the old cell goes with the old row and the table stays open.
    if (at) {
      open_.resize(*at);
      return;
    }
    if (is_block_tag(name) && open_.back()->name == "p" && open_.size() > 1) open_.pop_back();
  }

  std::shared_ptr<HtmlNode> root_;
  std::vector<HtmlNode*> open_;
  std::string pending_;
};

// ---- markdown pieces ----

bool is_element(const HtmlNode& node, std::string_view name) {
  const auto n = get_element_name(node);
  return n && *n == name;
}

// The view points into the node and is good only as long as the node lives. An attribute written
// without a value gives an empty view, not none, and the first of two equal names wins.
std::optional<std::string_view> attribute(const HtmlNode& node, std::string_view name) {
  for (const auto& a : node.attributes)
    if (a.name == name) return std::string_view(a.value);
  return std::nullopt;
}

// Text as markdown reads it literally: white space runs as one space, the marks escaped.
std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // White space is held back as a flag and written as one space, at the ends too: " a  b\n" gives
  // " a b ". The outer spaces are kept so that the code joining the pieces can tell whether words
  // were apart.
  bool space = false;
  for (char c : text) {
    if (is_html_space(c)) {
      space = true;
      continue;
    }
    if (space) out += ' ';
    space = false;
    // Characters that matter only where a block begins, such as '#' or '-', are left to
    // guard_block_start.
    if (c == '\\' || c == '`' || c == '*' || c == '_' || c == '[' || c == ']' || c == '<' || c == '~') out += '\\';
    out += c;
  }
  if (space) out += ' ';
  return out;
}

// Appends an inline piece, one space where both sides bring one, none after a line break.
void join_inline(std::string& out, std::string_view piece) {
  if (piece.empty()) return;
  // "a " and " b" give "a b". When `out` is still empty the leading space is kept, so that wrap
  // and the link code can see it and put it outside their marks.
  if (piece.front() == ' ' && !out.empty() && (out.back() == ' ' || out.back() == '\n')) piece.remove_prefix(1);
  out += piece;
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
  // A hard break with nothing after it breaks nothing.
  while (s.ends_with("\\")) {
    s.remove_suffix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
  }
  return s;
}

// `inner` between two `mark`s, its outer spaces kept outside them; nothing for an empty inner.
std::string wrap(std::string_view inner, std::string_view mark) {
  // Markdown does not take marks for emphasis when a space follows the opening one or precedes the
  // closing one, so " a " with "**" has to become " **a** ".
  const std::string_view core_text = trim_spaces(inner);
  if (core_text.empty()) return inner.empty() ? std::string() : std::string(" ");
  std::string out;
  if (inner.front() == ' ') out += ' ';
  out += mark;
  out += core_text;
  out += mark;
  if (inner.back() == ' ') out += ' ';
  return out;
}

std::size_t longest_backtick_run(std::string_view s) {
  std::size_t longest = 0, run = 0;
  for (char c : s) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

std::string code_span(const HtmlNode& node) {
  std::string raw;
  collect_node_text(node, raw);
  std::string text;
  // Outer white space is dropped and inner runs become one space. Nothing is escaped, because a
  // backslash inside a code span is literal.
  bool space = false;
  for (char c : raw) {
    if (is_html_space(c)) {
      space = true;
      continue;
    }
    if (space && !text.empty()) text += ' ';
    space = false;
    text += c;
  }
  if (text.empty()) return {};
  // One backtick more than the longest run in the text, so no run inside can close the span: "a`b"
  // gets fences of two.
  const std::string fence(longest_backtick_run(text) + 1, '`');
  // The space keeps an outer backtick from merging with the fence; markdown readers take one space
  // off each side again.
  const bool pad = text.front() == '`' || text.back() == '`';
  return fence + (pad ? " " : "") + text + (pad ? " " : "") + fence;
}

// Link and picture targets a reader can follow safely: web and mail addresses and addresses on
// the same site; anything else (a script, a local file) is left out and only the text stays.
std::optional<std::string> safe_target(std::string_view url, bool picture) {
  url = core::trim(url);
  if (url.empty()) return std::nullopt;
  const std::size_t colon = url.find(':');
  const std::size_t slash = url.find_first_of("/?#");
  // A colon marks a scheme only when it comes before the first slash, question mark or hash. In
  // "docs/a:b" the slash is at 4 and the colon at 6, so the target is relative and passes; "x:y"
  // has the scheme "x" and gives none.
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    const std::string scheme = core::to_lower_ascii(url.substr(0, colon));
    if (scheme != "http" && scheme != "https" && (picture || scheme != "mailto")) return std::nullopt;
  }
  std::string out;
  // A raw space or parenthesis could end the target early inside "(...)", so these are
  // percent-encoded, as are angle brackets; line breaks and tabs are dropped.
  for (char c : url) {
    if (c == ' ') out += "%20";
    else if (c == '(') out += "%28";
    else if (c == ')') out += "%29";
    else if (c == '<') out += "%3C";
    else if (c == '>') out += "%3E";
    else if (c == '\n' || c == '\r' || c == '\t') continue;
    else out += c;
  }
  return out;
}

// An empty alt gives an empty string, a missing one gives none.
std::optional<std::string> alt_text(const HtmlNode& node) {
  if (node.kind != HtmlNode::Kind::Element) return std::nullopt;
  for (const auto& a : node.attributes)
    if (a.name == "alt") return a.value;
  return std::nullopt;
}

// Counts one nesting level for as long as it lives, so the depth is right again on every early
// return. It has to stay a local of the level it counts: a copy would lower the count without
// having raised it.
struct DepthGuard {
  ConvertContext& cx;
  explicit DepthGuard(ConvertContext& c) : cx(c) { ++cx.depth; }
  ~DepthGuard() { --cx.depth; }
  bool too_deep() const { return cx.depth > kMaxHtmlDepth; }
};

// The fallback for nodes past the depth limit: formatting is lost, but the text stays and is
// escaped like other text.
std::string plain_text(const HtmlNode& node) {
  std::string raw;
  collect_node_text(node, raw);
  return escape_text(raw);
}

std::string heading_mark(std::string_view name) {
  // "h3" gives "###". "hr" has the right length, but 'r' is no digit, so it gives the empty string
  // that block_of reads as no heading.
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') return std::string(name[1] - '0', '#');
  return {};
}

// A block's first characters that markdown would take for a mark of its own are escaped.
std::string guard_block_start(std::string text) {
  if (text.empty()) return text;
  // The text is finished inline markdown by now, so a leading '*' or '`' is either a real mark or
  // already escaped and must be left alone.
  const char c = text.front();
  if (c == '#' || c == '>' || c == '-' || c == '+' || c == '=' || c == '|') return "\\" + text;
  // "3. x" becomes "3\. x". Markdown list numbers have at most nine digits; with ten, the
  // character after the ninth is a digit and the text stays as it is.
  std::size_t digits = 0;
  while (digits < text.size() && digits < 9 && is_ascii_digit(text[digits])) ++digits;
  if (digits > 0 && digits < text.size() && (text[digits] == '.' || text[digits] == ')')) text.insert(digits, "\\");
  return text;
}

// Every line of `text` after `prefix` (the first) or `indent` (the rest); empty lines stay empty.
std::string prefix_lines(std::string_view text, std::string_view first, std::string_view indent) {
  std::string out;
  bool first_line = true;
  // The comparison includes text.size(), so an empty text still makes one pass and gives the bare
  // marker. "a\n\nb" with "- " and two spaces of indent gives "- a", an empty line and "  b".
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (!first_line) out += '\n';
    if (first_line) out += line.empty() ? trim_spaces(first) : first;
    else if (!line.empty()) out += indent;
    out += line;
    first_line = false;
    start = end + 1;
  }
  return out;
}

std::string quote_block(const std::string& text) {
  std::string out;
  QuotedLines lines{text};
  for (bool first = true; auto line = next_quoted_line(lines); first = false) {
    if (!first) out += '\n';
    out += *line;
  }
  return out;
}

std::string join_blocks(const std::vector<std::string>& blocks, std::string_view separator) {
  std::string out;
  for (const auto& b : blocks) {
    // Skipping empty blocks keeps separators from doubling up or standing at the start.
    if (b.empty()) continue;
    if (!out.empty()) out += separator;
    out += b;
  }
  return out;
}

std::string code_block(const HtmlNode& pre) {
  std::string text;
  collect_node_text(pre, text);
  // HTML does not count a line feed right after the opening tag as content, so one is dropped and
  // further blank lines stay. Line breaks at the end all go, since the closing fence brings its
  // own.
  if (text.starts_with('\n')) text.erase(0, 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string language;
  for (const auto& child : pre.children) {
    if (!child || !is_element(*child, "code")) continue;
    // Only the first "code" child is asked, and the last of its classes with the prefix wins.
    for (auto word : core::split(attribute(*child, "class").value_or(""), ' '))
      if (word.starts_with("language-")) language = std::string(word.substr(9));
    break;
  }
  // The name stands on the opening fence line, where a backtick would spoil the fence. "c++"
  // stays, "a`b" becomes "a-b".
  for (char& c : language)
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '-' && c != '+' && c != '#' && c != '.') c = '-';
  // At least three backticks, and more when the text has a run that long: a text holding three
  // gets a fence of four.
  const std::string fence(std::max<std::size_t>(3, longest_backtick_run(text) + 1), '`');
  return fence + language + "\n" + text + (text.empty() ? "" : "\n") + fence;
}

std::string list_block(ConvertContext& cx, const HtmlNode& list, bool ordered) {
  // At most nine digits are read below, which fit a long even where it has 32 bits. A start that
  // does not begin with a digit, such as "-3", leaves the count at 1.
  long number = 1;
  if (ordered) {
    if (auto start = attribute(list, "start")) {
      long n = 0;
      std::size_t k = 0;
      const auto t = core::trim(*start);
      while (k < t.size() && k < 9 && is_ascii_digit(t[k])) n = n * 10 + (t[k++] - '0');
      if (k > 0) number = n;
    }
  }
  std::vector<std::string> items;
  for (const auto& child : list.children) {
    if (!child) continue;
    if (child->kind == HtmlNode::Kind::Text && core::is_blank(child->text)) continue;
    std::string body;
    if (is_element(*child, "li")) {
      DepthGuard guard(cx);
      body = guard.too_deep() ? plain_text(*child) : join_blocks(convert_children_to_blocks(cx, *child), "\n");
    } else if (!is_element(*child, "ul") && !is_element(*child, "ol")) {
      body = std::string(trim_spaces(inline_child_text(cx, *child)));
    } else {
      // A list right inside a list belongs to the item before it.
      std::string nested = list_block(cx, *child, is_element(*child, "ol"));
      // With no item before it, a bare marker is made for the nested list to hang on.
      if (items.empty()) items.push_back(ordered ? std::to_string(number++) + "." : "-");
      if (!nested.empty()) items.back() += "\n" + prefix_lines(nested, "  ", "  ");
      continue;
    }
    // An item with nothing in it says nothing; hostile markup makes thousands of them.
    if (body.empty()) continue;
    // The number advances after the test for an empty body, so skipped items leave no gap: from 5,
    // the items "a", nothing and "b" give "5. a" and "6. b". Later lines are indented by the
    // marker's width, four for "10. ", which keeps them inside the item.
    const std::string marker = ordered ? std::to_string(number++) + ". " : "- ";
    items.push_back(prefix_lines(body, marker, std::string(marker.size(), ' ')));
  }
  return join_blocks(items, "\n");
}

std::string cell_text(ConvertContext& cx, const HtmlNode& cell) {
  std::string text = join_blocks(convert_children_to_blocks(cx, cell), " ");
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // A table row has to fit on one line, so a hard break, written as a backslash and a line feed,
    // turns into one space.
    if (c == '\n') {
      if (!out.empty() && out.back() == '\\') out.pop_back();
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    if (c == '|') out += '\\';
    out += c;
  }
  return std::string(trim_spaces(out));
}

std::string table_block(ConvertContext& cx, const HtmlNode& table) {
  const auto rows = collect_table_rows(table);
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.cells.size());
  if (width == 0) return {};
  if (width == 1) {
    // One column reads better as the cells' own blocks than as a table.
    std::vector<std::string> blocks;
    TableCellBlocks cells{rows};
    while (auto block = next_table_cell_block(cells, cx)) blocks.push_back(std::move(*block));
    return join_blocks(blocks, "\n\n");
  }
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    if (row.cells.empty()) continue;
    std::vector<std::string> cells;
    for (const auto& cell : row.cells) cells.push_back(cell_text(cx, *cell));
    // Short rows are filled with empty cells up to the widest row, so the rows and the separator
    // line have the same number of columns.
    cells.resize(width);
    lines.push_back(table_row_text(cells));
    // Markdown knows a table by the separator under its first row, so the first row with cells
    // becomes the header whether or not its cells were "th".
    if (lines.size() == 1) lines.push_back(table_row_text(std::vector<std::string>(width, "---")));
  }
  return join_blocks(lines, "\n");
}

// The blocks of one block element.
void block_of(ConvertContext& cx, const HtmlNode& node, std::vector<std::string>& out) {
  DepthGuard guard(cx);
  const std::string_view name = node.name;
  if (guard.too_deep()) {
    out.push_back(std::string(trim_spaces(plain_text(node))));
    return;
  }
  // The head holds data about the page, not content to show.
  if (name == "head") return;
  if (name == "p" || name == "summary" || name == "figcaption") {
    out.push_back(guard_block_start(std::string(trim_spaces(inline_children_text(cx, node)))));
  } else if (auto mark = heading_mark(name); !mark.empty()) {
    std::string text(trim_spaces(inline_children_text(cx, node)));
    std::string line;
    for (std::size_t k = 0; k < text.size(); ++k) {
      // A heading is a single line, so a hard break loses its backslash here and its line feed
      // becomes a space on the next turn.
      if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == '\n') continue;
      line += text[k] == '\n' ? ' ' : text[k];
    }
    if (!line.empty()) out.push_back(mark + " " + line);
  } else if (name == "ul" || name == "ol") {
    out.push_back(list_block(cx, node, name == "ol"));
  } else if (name == "li") {
    // An item outside any list is written as a bullet of its own.
    out.push_back(prefix_lines(join_blocks(convert_children_to_blocks(cx, node), "\n"), "- ", "  "));
  } else if (name == "blockquote") {
    const std::string inner = join_blocks(convert_children_to_blocks(cx, node), "\n\n");
    if (!inner.empty()) out.push_back(quote_block(inner));
  } else if (name == "pre") {
    out.push_back(code_block(node));
  } else if (name == "hr") {
    // Goes straight into `out`, past guard_block_start, which would escape the first dash.
    out.push_back("---");
  } else if (name == "table") {
    out.push_back(table_block(cx, node));
  } else {
    // Other containers, such as "div", leave no mark: their blocks join the caller's list as they
    // are.
    for (auto& b : convert_children_to_blocks(cx, node)) out.push_back(std::move(b));
  }
}

}  // namespace

// ---- public ----

bool is_block_tag(std::string_view name) {
  // Used by both passes: the builder closes an open paragraph before these tags, and the
  // converters decide by it whether a child is a block or joins the running text. A name added
  // here without a branch in block_of is treated as a plain container.
  static constexpr std::array<std::string_view, 34> kBlock = {
      "address", "article", "aside",  "blockquote", "body", "details", "dialog", "div",     "dl",
      "fieldset", "figcaption", "figure", "footer", "form", "h1",      "h2",     "h3",      "h4",
      "h5",      "h6",      "header", "hr",         "html", "li",      "main",   "nav",     "ol",
      "p",       "pre",     "section", "summary",   "table", "ul",     "head"};
  return std::find(kBlock.begin(), kBlock.end(), name) != kBlock.end();
}

HtmlNodePtr parse_html(std::string_view s) {
  TreeBuilder tree;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) {
      tree.text(s.substr(i));
      break;
    }
    if (lt > i) tree.text(s.substr(i, lt - i));
    i = lt;
    if (s.substr(i).starts_with("<!--")) {
      // The search starts after the opening mark. A comment that is not closed takes the rest of
      // the input with it.
      const std::size_t close = s.find("-->", i + 4);
      i = close == std::string_view::npos ? s.size() : close + 3;
      continue;
    }
    // At the end of the input the NUL matches none of the tests below, so a final bracket becomes
    // text.
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (next == '!' || next == '?') {
      const std::size_t close = s.find('>', i);
      i = close == std::string_view::npos ? s.size() : close + 1;
      continue;
    }
    const bool tag_start = is_ascii_alpha(next) || (next == '/' && i + 2 < s.size() && is_ascii_alpha(s[i + 2]));
    if (!tag_start) {
      // A bracket that opens no tag, as in "a < b", is text; the scan goes on right after it.
      tree.text("<");
      ++i;
      continue;
    }
    std::size_t after = i;
    auto tag = read_tag(s, after);
    if (!tag) {
      tree.text(s.substr(i));
      break;
    }
    i = after;
    if (tag->end) {
      tree.end(tag->name);
      continue;
    }
    if (tag->name == "script" || tag->name == "style") {
      // Their content is code for the browser, never text to show.
      if (!tag->self_closing) {
        // The needle is lower case because read_tag lowered the name, as find_nocase requires.
        // When no end tag follows, the rest of the input is dropped.
        const std::size_t close = find_nocase(s, i, "</" + tag->name);
        if (close == std::string_view::npos) break;
        const std::size_t gt = s.find('>', close);
        i = gt == std::string_view::npos ? s.size() : gt + 1;
      }
      continue;
    }
    tree.start(std::move(*tag));
  }
  return tree.finish();
}

std::string table_row_text(const std::vector<std::string>& cells) {
  std::vector<std::string> copies;
  copies.reserve(cells.size());
  // An empty cell becomes a space, so {"a", ""} gives "| a |   |".
  for (const auto& c : cells) copies.push_back(c.empty() ? std::string(" ") : c);
  return "| " + core::join(copies, " | ") + " |";
}

std::optional<std::string> alt_text(HtmlNodePtr node) {
  if (!node) return std::nullopt;
  return alt_text(*node);
}

// Where running text is wanted, a block child is flattened to its inline content with a space on
// each side, so its words do not stick to their neighbours: "a", a div with "b", then "c" reads "a
// b c".
std::string inline_child_text(ConvertContext& cx, const HtmlNode& child) {
  const auto name = get_element_name(child);
  if (name && is_block_tag(*name)) {
    DepthGuard guard(cx);
    return " " + (guard.too_deep() ? plain_text(child) : inline_children_text(cx, child)) + " ";
  }
  return inline_markdown(cx, child);
}

std::string inline_children_text(ConvertContext& cx, const HtmlNode& node) {
  std::string out;
  for (const auto& child : node.children)
    if (child) join_inline(out, inline_child_text(cx, *child));
  return out;
}

std::string inline_markdown(ConvertContext& cx, const HtmlNode& node) {
  if (node.kind == HtmlNode::Kind::Text) return escape_text(node.text);
  if (node.kind != HtmlNode::Kind::Element) return inline_children_text(cx, node);
  DepthGuard guard(cx);
  if (guard.too_deep()) return plain_text(node);
  const std::string_view name = node.name;
  if (name == "br") return "\\\n";
  if (name == "strong" || name == "b") return wrap(inline_children_text(cx, node), "**");
  if (name == "em" || name == "i" || name == "cite") return wrap(inline_children_text(cx, node), "*");
  if (name == "del" || name == "s" || name == "strike") return wrap(inline_children_text(cx, node), "~~");
  if (name == "code" || name == "kbd" || name == "samp" || name == "tt") return code_span(node);
  if (name == "img") {
    const auto src = attribute(node, "src");
    const std::string alt = escape_text(alt_text(node).value_or(std::string()));
    const std::string label(trim_spaces(alt));
    auto target = src ? safe_target(*src, true) : std::nullopt;
    if (!target) return label;
    // An image with a usable target needs some label, so "image" stands in for a missing or blank
    // alt; without a target the label alone is returned, and it may be empty.
    return "![" + (label.empty() ? std::string("image") : label) + "](" + *target + ")";
  }
  if (name == "input") {
    if (core::to_lower_ascii(attribute(node, "type").value_or("")) != "checkbox") return {};
    // The presence of "checked" decides, not its value. The space at the end separates the box
    // from the item's text.
    return attribute(node, "checked") ? "[x] " : "[ ] ";
  }
  if (name == "a") {
    // Markdown links cannot nest, so a link inside another gives only its text. The flag must be
    // set before the children are converted and put back after them, so that links following this
    // one are written as links again.
    const bool outer = !cx.in_link;
    cx.in_link = true;
    std::string inner = inline_children_text(cx, node);
    cx.in_link = !outer;
    const auto href = attribute(node, "href");
    auto target = outer && href ? safe_target(*href, false) : std::nullopt;
    if (!target) return inner;
    std::string label(trim_spaces(inner));
    // A link without text shows its target, since an empty label would leave nothing to see.
    if (label.empty()) label = escape_text(*target);
    std::string out;
    if (!inner.empty() && inner.front() == ' ') out += ' ';
    out += "[" + label + "](" + *target + ")";
    if (!inner.empty() && inner.back() == ' ') out += ' ';
    return out;
  }
  return inline_children_text(cx, node);
}

// Collects neighbouring inline children in `run` and turns them into one block when a block child
// or the end is reached: "a", a paragraph "b", then "c" gives the three blocks "a", "b" and "c".
std::vector<std::string> convert_children_to_blocks(ConvertContext& cx, const HtmlNode& node) {
  std::vector<std::string> blocks;
  std::string run;
  const auto end_run = [&] {
    // Must be a copy, because trim_spaces returns a view into `run`, which is cleared next.
    std::string text(trim_spaces(run));
    run.clear();
    if (!text.empty()) blocks.push_back(guard_block_start(std::move(text)));
  };
  for (const auto& child : node.children) {
    if (!child) continue;
    const auto name = get_element_name(*child);
    if (name && is_block_tag(*name)) {
      // The text before a block child has to be stored first, or it would land behind that block.
      end_run();
      block_of(cx, *child, blocks);
    } else {
      join_inline(run, inline_markdown(cx, *child));
    }
  }
  end_run();
  // block_of can add empty strings, for an empty paragraph or a table without cells; callers get
  // only blocks with content.
  std::erase_if(blocks, [](const std::string& b) { return b.empty(); });
  return blocks;
}

std::string html_to_markdown(std::string_view html) {
  // Bytes that are no UTF-8 become U+FFFD, so the markdown is always valid text.
  const std::string text = core::is_valid_utf8(html) ? std::string() : core::lossy_utf8(html);
  // `text` is empty when the input was valid already, so the input is then parsed without a copy.
  const HtmlNodePtr root = parse_html(text.empty() ? html : std::string_view(text));
  ConvertContext cx;
  return join_blocks(convert_children_to_blocks(cx, *root), "\n\n");
}

// Keeps its place in `lines` between calls. A line feed at the very end starts no further line:
// "a\n" gives "> a" and then none.
std::optional<std::string> next_quoted_line(QuotedLines& lines) {
  const std::string_view text = lines.text;
  if (lines.position >= text.size()) return std::nullopt;
  const std::size_t nl = text.find('\n', lines.position);
  std::string_view line = text.substr(lines.position, nl == std::string_view::npos ? std::string_view::npos : nl - lines.position);
  if (nl == std::string_view::npos) {
    lines.position = text.size();
  } else {
    lines.position = nl + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  // An empty line still gets its mark, because a bare blank line would end the quote.
  return line.empty() ? std::string(">") : "> " + std::string(line);
}

// Hands out the blocks of all cells one at a time, row by row. The loop passes over rows without
// cells and cells without blocks; at the end the row index stays past the last row, so further
// calls give none again.
std::optional<std::string> next_table_cell_block(TableCellBlocks& walk, ConvertContext& cx) {
  while (walk.at >= walk.pending.size()) {
    if (walk.row >= walk.rows.size()) return std::nullopt;
    const auto& cells = walk.rows[walk.row].cells;
    if (walk.cell >= cells.size()) {
      ++walk.row;
      walk.cell = 0;
      continue;
    }
    walk.pending = convert_children_to_blocks(cx, *cells[walk.cell++]);
    walk.at = 0;
  }
  // The block is moved out and the index goes past it, so it is handed out once.
  return std::move(walk.pending[walk.at++]);
}

}  // namespace state::forge_markdown
