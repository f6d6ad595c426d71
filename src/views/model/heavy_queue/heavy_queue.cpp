/*
 * Turns raw shell command lines into short summaries. A line first has its white space collapsed
 * and its shell wrapper removed; it is then either cut to a length or split into a chain of
 * commands. The chain loses its output filters first, then its descriptor redirections, then a
 * leading "cd", and what is left is joined again with its separators. The word walker keeps its
 * place in a struct owned by the caller, and the words it returns are views into the caller's
 * text.
 */
#include "views/model/heavy_queue/heavy_queue.hpp"

#include <algorithm>
#include <array>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/lists/lists.hpp"

namespace state::heavy_queue {
namespace {

// Expects trimmed text, since a leading space would give an empty name. "/usr/bin/grep -n x" gives
// "grep".
std::string_view program_of(std::string_view segment) {
  std::string_view program = segment.substr(0, segment.find(' '));
  if (auto slash = program.rfind('/'); slash != std::string_view::npos) {
    program = program.substr(slash + 1);
  }
  return program;
}

bool is_output_filter(std::string_view program) {
  static constexpr std::array<std::string_view, 16> kFilters{
      "rg",   "wc",   "tr",   "tee",  "sed",  "awk",  "cut",   "cat",
      "grep", "head", "tail", "uniq", "less", "sort", "egrep", "column"};
  return std::find(kFilters.begin(), kFilters.end(), program) != kFilters.end();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

using Segment = state::vasdel_command::ChainedCommand;

// The collapsed line, or the script its shell wrapper runs.
std::string unwrapped(std::string_view line) {
  // Collapsing comes first because the unwrapping looks for single spaces. One wrapper is removed,
  // so a wrapper inside the script stays.
  std::string collapsed = collapse_white_space(line);
  if (auto script = unwrap_shell_wrapper(collapsed)) return *script;
  return collapsed;
}

}  // namespace

std::string collapse_white_space(std::string_view text) {
  std::string out;
  for (const auto word : views::order::lists::split_into_slices(text)) {
    if (!out.empty()) out.push_back(' ');
    out += word;
  }
  return out;
}

// Expects a collapsed line. The shell is matched by its last path part, so "/bin/bash -lc 'make'"
// gives "make".
std::optional<std::string> unwrap_shell_wrapper(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view program = line.substr(0, space);
  if (auto slash = program.rfind('/'); slash != std::string_view::npos) {
    program = program.substr(slash + 1);
  }
  if (program != "sh" && program != "zsh" && program != "bash" && program != "dash") {
    return std::nullopt;
  }
  std::string_view rest = line.substr(space + 1);
  std::string_view script;
  if (rest.starts_with("-c ")) script = rest.substr(3);
  else if (rest.starts_with("-lc ")) script = rest.substr(4);
  else return std::nullopt;
  // A lone quote character would otherwise count as both the opening and the closing one.
  if (script.size() < 2) return std::nullopt;
  const char q = script.front();
  if ((q != '"' && q != '\'') || script.back() != q) return std::nullopt;
  // A single quote inside a single-quoted script is spelled '\'' in the shell; this turns it back
  // into one quote.
  return ::strings::replace_text(script.substr(1, script.size() - 2), "'\\''", "'");
}

std::string shorten_command(std::string_view line, std::size_t max_chars) {
  std::string text = unwrapped(line);
  if (core::utf8_char_count(text) <= max_chars) return text;
  // The ellipsis takes one character of the limit: "abcdefgh" with 5 gives "abcd…". The test for 0
  // keeps the unsigned subtraction from wrapping.
  std::string out = max_chars == 0 ? std::string() : strings::take_chars(text, max_chars - 1);
  out += "\u2026";
  return out;
}

std::optional<std::string_view> next_command_word_without_redirect(CommandWords& words) {
  while (!words.done) {
    const std::size_t start = words.position;
    const std::size_t end = words.command.find(' ', start);
    const std::string_view word =
        words.command.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The flag marks the end, not the position, because a text that ends in a space still has one
    // empty word to hand out.
    if (end == std::string_view::npos) words.done = true;
    else words.position = end + 1;
    // One digit is accepted on each side, as in ">&2" and "2>&1"; "10>&1" passes as an ordinary
    // word.
    const bool short_form = word.size() == 3 && word.starts_with(">&") && is_digit(word[2]);
    const bool long_form = word.size() == 4 && is_digit(word[0]) && word.substr(1, 2) == ">&" && is_digit(word[3]);
    if (!short_form && !long_form) return word;
  }
  return std::nullopt;
}

std::string strip_fd_redirections(std::string_view text) {
  std::string joined;
  const auto words = ::strings::drop_redirections(text);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) joined += ' ';
    joined += words[i];
  }
  return std::string(core::trim(joined));
}

std::string split_command_chain(std::string_view line) {
  const std::string text = unwrapped(line);
  std::vector<Segment> segments;
  std::string current;
  std::string op;
  // Each segment is stored with the separator before it, so the separator just read is held back
  // for the next one: "a && b" gives {"", "a"} and then {"&&", "b"}.
  auto end_segment = [&](std::string next_op) {
    segments.push_back({std::move(op), std::string(core::trim(current))});
    current.clear();
    op = std::move(next_op);
  };
  char quote = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (quote != 0) {
      // Inside double quotes a backslash takes the next character along, so \" does not close the
      // quote. Inside single quotes it is an ordinary character.
      if (quote == '"' && c == '\\' && i + 1 < text.size()) {
        current.append(text, i, 2);
        i += 2;
        continue;
      }
      if (c == quote) quote = 0;
      current.push_back(c);
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      current.push_back(c);
      ++i;
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end has nothing to escape; the minimum copies it alone, and the
      // step of two then ends the loop.
      current.append(text, i, std::min<std::size_t>(2, text.size() - i));
      i += 2;
      continue;
    }
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // The two-character separators must be tried before the single "|", or "||" would split twice.
    if ((c == '&' && next == '&') || (c == '|' && (next == '|' || next == '&'))) {
      end_segment(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == ';' || c == '|') {
      end_segment(std::string(1, c));
      ++i;
      continue;
    }
    // A lone "&" lands here as ordinary text, which keeps "2>&1" whole for the redirection step
    // later.
    current.push_back(c);
    ++i;
  }
  end_segment({});

  std::vector<Segment> kept = state::vasdel_command::drop_output_filters(std::move(segments));
  for (auto& s : kept) s.text = strip_fd_redirections(s.text);
  // The "cd" goes only when "&&" joins it to the next command; "cd /repo; make" keeps it.
  if (kept.size() >= 2 && (kept[0].text == "cd" || kept[0].text.starts_with("cd ")) &&
      kept[1].op == "&&") {
    kept.erase(kept.begin());
    kept[0].op.clear();
  }
  std::string out;
  bool first = true;
  for (const auto& s : kept) {
    if (s.text.empty()) continue;
    if (first) {
      out = s.text;
      first = false;
    } else if (s.op == ";") {
      out += "; " + s.text;
    } else {
      out += " " + s.op + " " + s.text;
    }
  }
  // Nothing may be left, as for "| tail", where the first command is empty and the second a
  // filter. The unwrapped line is shown then.
  if (out.empty()) return text;
  return out;
}

}  // namespace state::heavy_queue

// The returned views point into the bytes of `command`, which must outlive them.
std::vector<std::string_view> strings::drop_redirections(std::string_view command) {
  std::vector<std::string_view> out;
  state::heavy_queue::CommandWords words{command};
  while (const auto word = state::heavy_queue::next_command_word_without_redirect(words)) out.push_back(*word);
  return out;
}

namespace state::vasdel_command {

// Each command is judged by its own separator, so "a | grep x | wc -l" becomes "a", and "a | sort
// | b" becomes "a | b". The first command has no separator and stays even if it is "cat".
std::vector<ChainedCommand> drop_output_filters(std::vector<ChainedCommand> commands) {
  std::vector<ChainedCommand> kept;
  kept.reserve(commands.size());
  for (auto& c : commands) {
    // Only what reads the output of the command before it is a filter: after "&&", "||" or "&"
    // the same program is a command of its own.
    if ((c.op == "|" || c.op == "|&") && state::heavy_queue::is_output_filter(state::heavy_queue::program_of(c.text)))
      continue;
    kept.push_back(std::move(c));
  }
  return kept;
}

}  // namespace state::vasdel_command
