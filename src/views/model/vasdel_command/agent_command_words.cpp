// Splitting an agent's shell command into words: quotes, escapes, separators, here-documents,
// and the quoted "$(cat <<EOF ...)" by which agents pass long texts. Every pass moves forward
// through the text, so hostile input of any size ends in time linear in its length.
#include <deque>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "views/model/vasdel_command/agent_command.hpp"

namespace state::vasdel_command {

// Counts the characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx, so a
// word of "é" has two bytes but `chars` 1.
HeredocWord take_heredoc_word(std::string_view chars) {
  HeredocWord out{::strings::take_word_prefix(chars), 0};
  for (char b : out.word)
    if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) ++out.chars;
  return out;
}

namespace {

// Covers Unicode white space as well as ASCII, so a no-break space (0xA0) separates words and is
// trimmed around a delimiter just like a blank.
bool is_space_cp(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The end of the here-document word that starts at `i`.
std::size_t delimiter_end(std::string_view s, std::size_t i) { return i + take_heredoc_word(s.substr(i)).word.size(); }

std::string_view trim_space(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t n = b;
    if (!is_space_cp(core::decode_utf8(s, n))) break;
    b = n;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t start = e - 1;
    while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // Reading backwards, `start` is only a guess at where the last character begins. The decode
    // must finish exactly at `e`; if it doesn't, the bytes are malformed and trimming stops there.
    std::size_t at = start;
    if (!is_space_cp(core::decode_utf8(s, at)) || at != e) break;
    e = start;
  }
  return s.substr(b, e - b);
}

// Step one: each "$(cat <<DELIM ... DELIM )" becomes a placeholder NUL index NUL.
std::string substitute_inline_heredocs(std::string_view text, std::vector<std::string>& bodies) {
  constexpr std::string_view kOpen = "$(cat <<";
  // Found once up front, so that each opener can tell whether a newline follows without a search
  // of its own. Many openers with no newline after them would otherwise each scan to the end,
  // which breaks the linear bound.
  const std::size_t last_newline = text.rfind('\n');
  std::string out;
  std::size_t copied = 0, pos = 0;
  while (pos < text.size()) {
    const std::size_t found = text.find(kOpen, pos);
    if (found == std::string_view::npos) break;
    char quote = 0;
    // The quote counts only if it lies past `copied`. One already consumed with the previous
    // placeholder must not be taken again, since the length in the append below would then wrap
    // below zero.
    if (found > copied && (text[found - 1] == '"' || text[found - 1] == '\'')) quote = text[found - 1];
    std::size_t i = found + kOpen.size();
    while (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
    const std::size_t delim_end = delimiter_end(text, i);
    const std::string_view delim = text.substr(i, delim_end - i);
    const bool newline_follows = last_newline != std::string_view::npos && last_newline >= found + kOpen.size();
    if (delim.empty() || !newline_follows) {
      // Not a usable here-document: the text up to and including the "$" is kept as it is, and the
      // search resumes one byte later.
      out.append(text.substr(copied, found + 1 - copied));
      copied = pos = found + 1;
      continue;
    }
    // The find can't fail here, because `newline_follows` has been checked. Whatever stands
    // between the delimiter and this newline is dropped.
    const std::size_t region = text.find('\n', found + kOpen.size()) + 1;
    std::size_t line_start = region;
    std::optional<std::size_t> after;  // where reading goes on after a terminated body
    std::string body;
    for (;;) {
      const std::size_t line_end = text.find('\n', line_start);
      const std::string_view line =
          text.substr(line_start, (line_end == std::string_view::npos ? text.size() : line_end) - line_start);
      if (trim_space(line) == delim) {
        // The newline before the delimiter line is not part of the body. When the delimiter is the
        // very first line the body stays empty, and the test keeps the length from going negative.
        if (line_start > region) body = std::string(text.substr(region, line_start - 1 - region));
        after = line_end == std::string_view::npos ? text.size() : line_end;
        break;
      }
      if (line_end == std::string_view::npos) {
        // No delimiter line was found, so the body takes all the remaining text and `after` stays
        // unset, which ends the scan below.
        body = std::string(text.substr(region));
        break;
      }
      line_start = line_end + 1;
    }
    out.append(text.substr(copied, found - (quote ? 1 : 0) - copied));
    // With `-m "$(cat <<EOF`, then `fix`, `EOF` and `)"` on lines of their own, the output is `-m
    // ` followed by NUL 0 NUL, and "fix" is stored as body 0. The surrounding quotes go too, so
    // the body's own quotes and newlines never reach the tokenizer.
    out += '\0';
    out += std::to_string(bodies.size());
    out += '\0';
    bodies.push_back(std::move(body));
    if (!after) {
      copied = pos = text.size();
      break;
    }
    std::size_t j = *after;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n')) ++j;
    if (j < text.size() && text[j] == ')') ++j;
    if (quote && j < text.size() && text[j] == quote) ++j;
    copied = pos = j;
  }
  if (copied < text.size()) out.append(text.substr(copied));
  return out;
}

// Bytes that are neither white space, quotes, escapes, operators nor the start of a longer
// character.
bool plain_ascii(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80 || u <= 0x20) return false;
  return c != '\\' && c != '\'' && c != '"' && c != '&' && c != ';' && c != '|' && c != '<';
}

// State carried from line to line. An unset `word` means no word has begun, which differs from an
// empty one. `pending` holds the delimiters whose bodies are still to come, and `collection`,
// while set, holds the lines of the body for the front delimiter.
struct LineTokenizer {
  CommandTokens& out;
  std::optional<std::string> word;
  std::deque<std::string> pending;
  std::optional<std::vector<std::string>> collection;

  void emit() {
    if (word) out.words.push_back(std::move(*word));
    word.reset();
  }
  void append(std::string_view s) {
    if (!word) word.emplace();
    word->append(s);
  }

  void close_collection() {
    std::string body;
    for (std::size_t i = 0; i < collection->size(); ++i) {
      if (i) body += '\n';
      body += (*collection)[i];
    }
    out.heredocs.push_back(std::move(body));
  }

  void line(std::string_view l, bool last) {
    if (collection) {
      // The line is trimmed on both sides before comparing, so an indented delimiter also closes
      // the body.
      if (!pending.empty() && trim_space(l) == pending.front()) {
        close_collection();
        pending.pop_front();
        // With `cat <<A <<B` the body for B starts right after the line A, so a fresh collection
        // opens at once.
        if (pending.empty()) collection.reset();
        else collection.emplace();
      } else {
        collection->emplace_back(l);
      }
      return;
    }
    std::size_t i = 0;
    while (i < l.size()) {
      const char c = l[i];
      if (c == '\\') {
        // A backslash at the end of the line has nothing to escape and is kept as text.
        if (i + 1 == l.size()) {
          append("\\");
          ++i;
        } else {
          append(l.substr(i + 1, 1));
          i += 2;
        }
      } else if (c == '\'' || c == '"') {
        std::string content;
        std::size_t k = i + 1;
        if (c == '\'') {
          const std::size_t end = l.find('\'', k);
          content = std::string(l.substr(k, (end == std::string_view::npos ? l.size() : end) - k));
          i = end == std::string_view::npos ? l.size() : end + 1;
        } else {
          while (k < l.size() && l[k] != '"') {
            // Inside double quotes a backslash disappears only before one of these four
            // characters; in "a\n" both the backslash and the n stay.
            if (l[k] == '\\' && k + 1 < l.size() &&
                (l[k + 1] == '"' || l[k + 1] == '\\' || l[k + 1] == '$' || l[k + 1] == '`')) {
              content += l[k + 1];
              k += 2;
            } else {
              content += l[k++];
            }
          }
          i = k < l.size() ? k + 1 : l.size();
        }
        // Runs even for empty content, so `''` yields an empty word, and a'b'c joins into the
        // single word abc.
        append(content);
      } else if (c == '&' && i + 1 < l.size() && l[i + 1] == '&') {
        emit();
        out.words.emplace_back("&&");
        i += 2;
      } else if (c == ';') {
        emit();
        out.words.emplace_back(";");
        ++i;
      } else if (c == '|') {
        emit();
        // "||" is recorded as a plain "|" word, so readers of the words see one kind of separator
        // for both.
        i += (i + 1 < l.size() && l[i + 1] == '|') ? 2 : 1;
        out.words.emplace_back("|");
      } else if (c == '<' && i + 1 < l.size() && l[i + 1] == '<' && !word) {
        // Reached only when no word has begun; in `a<<EOF` the "<<" is ordinary text of the word.
        if (i + 2 < l.size() && l[i + 2] == '<') {
          out.words.emplace_back("<<<");
          i += 3;
          continue;
        }
        std::size_t k = i + 2;
        if (k < l.size() && l[k] == '-') ++k;
        while (k < l.size()) {
          std::size_t n = k;
          if (!is_space_cp(core::decode_utf8(l, n))) break;
          k = n;
        }
        if (k < l.size() && (l[k] == '"' || l[k] == '\'')) ++k;
        const std::size_t end = delimiter_end(l, k);
        // No delimiter follows, so this "<" becomes text. That begins a word, which makes the
        // second "<" plain text as well.
        if (end == k) {
          append("<");
          ++i;
          continue;
        }
        pending.emplace_back(l.substr(k, end - k));
        out.words.emplace_back("<<");
        i = end;
        if (i < l.size() && (l[i] == '"' || l[i] == '\'')) ++i;
      } else {
        // A run of plain ASCII joins the word at once; the rest goes a character at a time.
        std::size_t n = i;
        while (n < l.size() && plain_ascii(l[n])) ++n;
        if (n > i) {
          append(l.substr(i, n - i));
          i = n;
          continue;
        }
        // What remains is white space, a character beyond ASCII, a control byte such as the
        // placeholders' NUL, or a lone "&" or "<". All but white space join the word, which is why
        // 2>&1 stays whole.
        const char32_t cp = core::decode_utf8(l, n);
        if (is_space_cp(cp)) emit();
        else append(l.substr(i, n - i));
        i = n;
      }
    }
    emit();
    // Bodies begin on the next line, so collecting starts only after the rest of this line has
    // been split.
    if (!pending.empty()) collection.emplace();
    // A newline ends a command as ";" does. `cat <<EOF`, `hi`, `EOF` on three lines gives the
    // words cat, << and ;, with "hi" as the here-document.
    if (!last) out.words.emplace_back(";");
  }
};

}  // namespace

// Splits the word at its NULs: even pieces are plain text, odd ones are body indexes. With bodies
// {"x"}, a NUL 0 NUL b becomes axb. Inserted bodies are not scanned again.
std::string restore_heredoc_placeholders(std::string_view word, const std::vector<std::string>& bodies) {
  if (word.find('\0') == std::string_view::npos) return std::string(word);
  std::string out;
  std::size_t piece = 0, start = 0;
  for (;;) {
    const std::size_t nul = word.find('\0', start);
    const std::string_view part = word.substr(start, (nul == std::string_view::npos ? word.size() : nul) - start);
    if (piece % 2 == 0) {
      out.append(part);
    } else {
      std::size_t n = 0;
      // At most 18 digits keeps `n` from overflowing 64 bits.
      bool digits = !part.empty() && part.size() <= 18;
      for (char ch : part) {
        if (ch < '0' || ch > '9') {
          digits = false;
          break;
        }
        n = n * 10 + static_cast<std::size_t>(ch - '0');
      }
      // A piece that names no stored body is kept as text, without its NULs.
      if (digits && n < bodies.size()) out.append(bodies[n]);
      else out.append(part);
    }
    if (nul == std::string_view::npos) break;
    start = nul + 1;
    ++piece;
  }
  return out;
}

CommandTokens tokenize_command(std::string_view text) {
  std::vector<std::string> bodies;
  // Must come before the split into lines, as the newlines inside these bodies would otherwise end
  // commands. The bodies return only once the words are final.
  const std::string substituted = substitute_inline_heredocs(text, bodies);
  CommandTokens tokens;
  LineTokenizer t{tokens, {}, {}, {}};
  const std::string_view s = substituted;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      t.line(s.substr(start), true);
      break;
    }
    t.line(s.substr(start, nl - start), false);
    start = nl + 1;
  }
  // The text ended before the delimiter line; the lines gathered so far, possibly none, still
  // become a body.
  if (t.collection) t.close_collection();
  if (!bodies.empty()) tokens.words = restore_words(std::move(tokens.words), bodies);
  return tokens;
}

std::vector<std::string> restore_words(std::vector<std::string> words, const std::vector<std::string>& bodies) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const auto& w : words) out.push_back(restore_heredoc_placeholders(w, bodies));
  return out;
}

namespace {
bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool is_name(std::string_view s) {
  if (s.empty() || !name_start(s[0])) return false;
  for (char c : s)
    if (!name_char(c)) return false;
  return true;
}
}  // namespace

// Cuts at the first "=", so A=b=c gives A and A= gives A, while =x and 1A=x give none.
std::optional<std::string> assignment_name(std::string_view word) {
  const std::size_t eq = word.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view name = word.substr(0, eq);
  if (!is_name(name)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> variable_reference(std::string_view word) {
  if (word.size() < 2 || word[0] != '$') return std::nullopt;
  std::string_view name = word.substr(1);
  if (name.front() == '{') {
    // The size test rejects a bare `${`, for which the length below would wrap. `${}` passes it
    // and fails as an empty name.
    if (name.size() < 2 || name.back() != '}') return std::nullopt;
    name = name.substr(1, name.size() - 2);
  }
  if (!is_name(name)) return std::nullopt;
  return std::string(name);
}

}  // namespace state::vasdel_command
