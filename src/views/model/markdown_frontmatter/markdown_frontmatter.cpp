/*
 * Reads a small indented key and value block at the head of a text and lays it out as a one-row
 * table. split_front_matter finds the two fence lines, reduces the lines between them to trimmed
 * text plus indent, and parses them by recursive descent over one shared cursor. parse_block
 * chooses between list and map, parse_map reads keys, and parse_value goes back to parse_block for
 * nested blocks. Parsers stop at the first line they cannot use; a line left over at the end makes
 * the whole input count as body.
 */
#include "views/model/markdown_frontmatter/markdown_frontmatter.hpp"

#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::markdown_frontmatter {

// Defined here, where FrontMatterEntry is complete, since comparing the entry lists needs its own
// comparison. Order counts: the same keys in another order make unequal maps.
bool FrontMatterValue::operator==(const FrontMatterValue& o) const {
  return kind == o.kind && text == o.text && items == o.items && entries == o.entries;
}
bool FrontMatterEntry::operator==(const FrontMatterEntry& o) const { return key == o.key && value == o.value; }

struct FrontMatterLine {
  std::string text;
  std::int32_t indent = -1;  // -1: blank or comment
};

// The one reading position that the parse functions share. Each moves `at` past the lines it has
// used and leaves it on the first line that belongs to its caller.
struct Cursor {
  std::vector<FrontMatterLine> lines;
  std::size_t at = 0;
  bool valid = true;
  bool done() const { return at >= lines.size(); }
  void skip_blank() {
    while (!done() && lines[at].indent < 0) ++at;
  }
};

std::string_view trim_end_cr(std::string_view s) {
  while (s.ends_with('\r')) s.remove_suffix(1);
  return s;
}

// The trailing white space trimmed (Unicode, as the whole Part measures it).
std::string_view trim_end_space(std::string_view s) {
  // The trim cuts both ends, so the start of its result within s is used to put the leading space
  // back: "  a " gives "  a". Blank input returns before that pointer arithmetic.
  const std::string_view trimmed = core::trim_unicode(s);
  if (trimmed.empty()) return trimmed;
  return s.substr(0, static_cast<std::size_t>(trimmed.data() - s.data()) + trimmed.size());
}

// The space is required, so "-5" and "---" are not list items.
bool is_dash_item(std::string_view t) { return t == "-" || t.starts_with("- "); }

struct KeyLine {
  std::string key;
  std::string value;
};

// Splits "key: value" into its two trimmed halves, or gives nothing when the text is not a key
// line. A quoted key may hold colons itself, since the search for the separator starts after the
// closing quote.
std::optional<KeyLine> parse_key_line(std::string_view text) {
  std::string key;
  std::string_view rest;
  if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
    const char q = text.front();
    const auto close = text.find(q, 1);
    if (close == std::string_view::npos) return std::nullopt;
    key = std::string(text.substr(1, close - 1));
    const std::string_view after = core::trim_unicode_start(text.substr(close + 1));
    if (!after.starts_with(':')) return std::nullopt;
    rest = after.substr(1);
  } else {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    key = std::string(trim_end_space(text.substr(0, colon)));
    // A dash item must not pass for a key: "- a: 1" would otherwise become the key "- a" instead
    // of ending the map at this depth.
    if (key.empty() || key.starts_with('#') || key == "-" || key.starts_with("- ")) return std::nullopt;
    rest = text.substr(colon + 1);
  }
  if (!rest.empty() && rest.front() != ' ') return std::nullopt;
  return KeyLine{std::move(key), std::string(core::trim_unicode(rest))};
}

FrontMatterValue text_value(std::string t) {
  FrontMatterValue v;
  v.text = std::move(t);
  return v;
}

FrontMatterValue parse_block(Cursor& c, std::int32_t indent);
FrontMatterValue parse_map(Cursor& c, std::int32_t indent);

// Expects the cursor already past the line that held value_text; `indent` is that line's own
// depth, against which the following lines are measured.
FrontMatterValue parse_value(Cursor& c, std::string_view value_text, std::int32_t indent) {
  std::string v(core::trim_unicode(value_text));
  if (v.empty() || (v.front() != '"' && v.front() != '\'')) {
    // A comment needs a space before its "#", so "a#b" stays whole while "a #b" gives "a". Values
    // that open with a quote skip this cut, as the mark may be part of their text.
    if (const auto comment = v.find(" #"); comment != std::string::npos) v = std::string(core::trim_unicode(v.substr(0, comment)));
  }
  if (v.empty()) {
    // Looks ahead with its own index, so the cursor does not move when no nested block follows.
    std::size_t next = c.at;
    while (next < c.lines.size() && c.lines[next].indent < 0) ++next;
    if (next < c.lines.size()) {
      const FrontMatterLine& l = c.lines[next];
      if (l.indent > indent) {
        c.at = next;
        return parse_block(c, l.indent);
      }
      // A list may stand at the same depth as its key: "tags:" and the "- a" below it can both
      // have indent 0.
      if (l.indent == indent && is_dash_item(l.text)) {
        c.at = next;
        return parse_block(c, indent);
      }
    }
    return text_value("");
  }
  // Block text takes every following line that is blank or deeper than the key, then drops the
  // blank ones at the end. Lines "a" and "b" give "a\nb" after "|", and "a b" after ">", where
  // each run of white space becomes one space.
  if (v == "|" || v == ">" || v == "|-" || v == "|+" || v == ">-" || v == ">+") {
    std::vector<std::string> taken;
    while (!c.done() && (c.lines[c.at].indent < 0 || c.lines[c.at].indent > indent)) taken.push_back(c.lines[c.at++].text);
    while (!taken.empty() && taken.back().empty()) taken.pop_back();
    if (v.front() == '|') return text_value(core::join(taken, "\n"));
    std::vector<std::string> words;
    for (const auto w : core::split_unicode_space(core::join(taken, " "))) words.emplace_back(w);
    return text_value(core::join(words, " "));
  }
  if (v.size() >= 2 && v.front() == '[' && v.back() == ']') {
    FrontMatterValue list;
    list.kind = FrontMatterValue::Kind::List;
    const std::string_view inside = std::string_view(v).substr(1, v.size() - 2);
    // Returns early so that "[]" is a list with no items; the loop below would give it one empty
    // item.
    if (core::trim_unicode(inside).empty()) return list;
    std::vector<std::string> pieces;
    std::string piece;
    char quote = 0;
    auto flush = [&] { pieces.push_back(std::exchange(piece, {})); };
    // Commas inside quotes do not split. The quotes stay in the piece for unquote_scalar to
    // remove, so ['a, b', c] gives the two items "a, b" and "c".
    for (char ch : inside) {
      if (quote) {
        if (ch == quote) quote = 0;
      } else if (ch == '"' || ch == '\'') {
        quote = ch;
      } else if (ch == ',') {
        flush();
        continue;
      }
      piece += ch;
    }
    // The last item has no comma after it to flush it.
    flush();
    list.items = parse_list_values(std::move(pieces));
    return list;
  }
  return text_value(unquote_scalar(v));
}

FrontMatterValue parse_map(Cursor& c, std::int32_t indent) {
  FrontMatterValue map;
  map.kind = FrontMatterValue::Kind::Map;
  c.skip_blank();
  while (!c.done() && c.lines[c.at].indent == indent) {
    auto key = parse_key_line(c.lines[c.at].text);
    // A line that is not a key stays unread, for the caller to use or refuse.
    if (!key) break;
    // Must come before parse_value, which reads nested lines from the cursor onwards.
    ++c.at;
    FrontMatterValue value = parse_value(c, key->value, indent);
    map.entries.push_back({std::move(key->key), std::move(value)});
    c.skip_blank();
  }
  return map;
}

FrontMatterValue parse_block(Cursor& c, std::int32_t indent) {
  // Anything but a dash item is tried as a map, which comes back empty if its first line is not a
  // key either.
  if (c.done() || !is_dash_item(c.lines[c.at].text)) return parse_map(c, indent);
  FrontMatterValue list;
  list.kind = FrontMatterValue::Kind::List;
  while (!c.done() && c.lines[c.at].indent == indent && is_dash_item(c.lines[c.at].text)) {
    const std::string line = c.lines[c.at].text;
    const std::string_view after = std::string_view(line).substr(1);
    const std::string item(core::trim_unicode_start(after));
    const std::size_t spaces = after.size() - item.size();  // bytes of white space before the item
    if (parse_key_line(item)) {
      // An item that starts a map is rewritten as a plain key line at the depth of its first key.
      // For "- a: 1" at indent 2 that is 2 + 1 + 1 = 4, where a "b: 2" aligned under "a" also
      // stands, so parse_map reads both into one map. It uses up at least this line, because
      // parse_key_line has just accepted it.
      const std::int32_t at = indent + 1 + static_cast<std::int32_t>(spaces);
      c.lines[c.at] = FrontMatterLine{item, at};
      list.items.push_back(parse_map(c, at));
    } else {
      ++c.at;
      list.items.push_back(parse_value(c, item, indent));
    }
    c.skip_blank();
  }
  return list;
}

// Flattens nested values into one line: a list of "a" and "b" gives "a, b", and a map gives "key:
// value" pairs joined the same way.
std::string value_to_text(const FrontMatterValue& v) {
  switch (v.kind) {
    case FrontMatterValue::Kind::Text: return v.text;
    case FrontMatterValue::Kind::List: {
      std::vector<std::string> parts;
      for (const auto& i : v.items) parts.push_back(value_to_text(i));
      return core::join(parts, ", ");
    }
    case FrontMatterValue::Kind::Map: {
      std::vector<std::string> parts;
      for (const auto& e : v.entries) parts.push_back(e.key + ": " + value_to_text(e.value));
      return core::join(parts, ", ");
    }
  }
  return {};
}

void flatten_entries(const std::vector<FrontMatterEntry>& entries, const std::string& prefix,
                     std::vector<std::pair<std::string, std::string>>& out) {
  for (const auto& e : entries) {
    const std::string path = prefix.empty() ? e.key : prefix + "." + e.key;
    // Only maps with entries open into dotted paths, so "b" under "a" becomes "a.b". An empty map
    // still gets a column, with an empty cell, and a list stays in one cell.
    if (e.value.kind == FrontMatterValue::Kind::Map && !e.value.entries.empty()) flatten_entries(e.value.entries, path, out);
    else out.emplace_back(path, value_to_text(e.value));
  }
}

std::string unquote_scalar(std::string_view t) {
  // The size test keeps a lone quote character from counting as both its opening and its closing
  // quote.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
    return ::strings::replace_text(t.substr(1, t.size() - 2), "\\\"", "\"");
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') return ::strings::replace_text(t.substr(1, t.size() - 2), "''", "'");
  return std::string(t);
}

std::vector<FrontMatterValue> parse_list_values(std::vector<std::string> items) {
  std::vector<FrontMatterValue> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(text_value(unquote_scalar(core::trim_unicode(item))));
  return out;
}

FrontMatterSplit split_front_matter(std::string_view input) {
  // Every refusal returns this: no entries, and the input untouched as body, including a byte
  // order mark.
  const FrontMatterSplit none{std::nullopt, input};
  std::string_view text = input;
  if (text.size() > 2 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto first_end = text.find('\n');
  if (first_end == std::string_view::npos) return none;
  if (trim_end_space(trim_end_cr(text.substr(0, first_end))) != "---") return none;
  std::vector<std::string_view> block;
  std::optional<std::string_view> body;
  std::size_t start = first_end + 1;
  while (start <= text.size()) {
    const auto nl = text.find('\n', start);
    if (nl == std::string_view::npos && start == text.size()) break;  // ends with a line break: nothing after
    const std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    const std::string_view closing = trim_end_space(trim_end_cr(line));
    if (closing == "---" || closing == "...") {
      // When the closing fence ends the text, the body is an empty view at its end, which still
      // differs from no body, the sign of a missing fence.
      body = nl == std::string_view::npos ? text.substr(text.size()) : text.substr(nl + 1);
      break;
    }
    block.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if (!body) return none;
  Cursor c;
  for (const auto raw : block) {
    const std::string_view line = trim_end_cr(raw);
    const std::string_view trimmed = core::trim_unicode(line);
    if (trimmed.empty() || trimmed.starts_with('#')) {
      // Blank and comment lines keep a place in the list, so blank lines inside block text
      // survive.
      c.lines.push_back({});
      continue;
    }
    if (line.front() == '\t') return none;
    // The indent is the number of bytes trimmed from the front of the line.
    c.lines.push_back({std::string(trimmed), static_cast<std::int32_t>(trimmed.data() - line.data())});
  }
  c.skip_blank();
  // A block with only blanks and comments is valid front matter with no entries, so its fences are
  // still removed from the body.
  if (c.done()) return {std::vector<FrontMatterEntry>{}, *body};
  FrontMatterValue top = parse_block(c, c.lines[c.at].indent);
  c.skip_blank();
  // A line that no parser used, or a list at the top level, refuses the whole block.
  if (!c.done() || top.kind != FrontMatterValue::Kind::Map) return none;
  return {std::move(top.entries), *body};
}

std::string front_matter_table(const std::vector<FrontMatterEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> pairs;
  flatten_entries(entries, "", pairs);
  if (pairs.empty()) return {};
  std::vector<std::string> heads, rules, cells;
  for (const auto& [path, text] : pairs) {
    heads.push_back(state::markdown::escape_table_cell(path));
    rules.push_back("---");
    cells.push_back(state::markdown::escape_table_cell(text));
  }
  return "| " + core::join(heads, " | ") + " |\n| " + core::join(rules, " | ") + " |\n| " + core::join(cells, " | ") + " |";
}

}  // namespace state::markdown_frontmatter

namespace state::markdown {

std::string escape_table_cell(std::string_view text) {
  return ::strings::replace_char(::strings::replace_char(text, '|', "\\|"), '\n', "<br>");
}

}  // namespace state::markdown
