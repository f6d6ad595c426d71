// Recognising the program's own command-line calls (and the host API's agent-tab request) in an
// agent's shell command, and the sentence that says what the agent is doing.
#include <algorithm>
#include <array>
#include <cctype>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "views/model/vasdel_command/agent_command.hpp"

namespace state::vasdel_command {

namespace {

constexpr std::string_view kTool = "vasdel";
// Calls of the tool and curl requests tested per command; beyond them a hostile command line
// gives up rather than grow its time with the square of its length.
constexpr std::size_t kMaxTestedCalls = 64;
// Words read as one tested call's arguments.
constexpr std::size_t kMaxCallWords = 4096;

bool is_separator(std::string_view w) { return w == ";" || w == "|" || w == "&&"; }
bool is_cli_word(std::string_view w) { return w == kTool || w.ends_with("/vasdel"); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return is_digit(c); });
}

// Letters, digits and "_" (any byte beyond ASCII counts as a letter), not starting with a digit.
bool is_unicode_assignment(std::string_view w) {
  // An equals sign at the start is refused here, which also guarantees that name[0] below exists.
  const std::size_t eq = w.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  const std::string_view name = w.substr(0, eq);
  if (is_digit(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '_';
  });
}

// Words that run the command after them, so the next word can still be the tool: in "env A=1
// vasdel" both "env" and the assignment are passed over and "vasdel" is the call.
bool keeps_command_position(std::string_view w) {
  return w == "env" || w == "nice" || w == "exec" || w == "time" || w == "ionice" || w == "command";
}

// An optional run of digits, then exactly ">>", "<" or ">".
bool is_redirection(std::string_view w) {
  // The operator must be the whole rest of the word, as in "2>". Its target is then a separate
  // word, which the caller has to skip too.
  std::size_t i = 0;
  while (i < w.size() && is_digit(w[i])) ++i;
  const std::string_view op = w.substr(i);
  return op == ">>" || op == "<" || op == ">";
}
// An optional run of digits, then "<" or ">" and more ("2>&1", ">out.txt").
bool is_attached_redirection(std::string_view w) {
  std::size_t i = 0;
  while (i < w.size() && is_digit(w[i])) ++i;
  return i + 1 < w.size() && (w[i] == '<' || w[i] == '>');
}
// Accepts both the detached and the attached shape, for callers that only need to know that a word
// is not text.
bool is_redirection_prefix(std::string_view w) {
  std::size_t i = 0;
  while (i < w.size() && is_digit(w[i])) ++i;
  return i < w.size() && (w[i] == '<' || w[i] == '>');
}

// A lone "-" is not an option, and one letter outside n, e and E makes the whole word ordinary
// text: "-ne" is an option, "-nx" is not.
bool is_echo_option(std::string_view w) {
  return w.size() >= 2 && w[0] == '-' &&
         std::all_of(w.begin() + 1, w.end(), [](char c) { return c == 'n' || c == 'e' || c == 'E'; });
}

}  // namespace

// The index counts from the first word after "echo", so only that word can be dropped as an
// option; a later "-n" is kept as text.
bool keep_echo_argument(std::size_t index, std::string_view word) {
  return !(index == 0 && is_echo_option(word)) && !is_redirection_prefix(word);
}

// The views point into `words`, which must outlive the result.
std::vector<std::string_view> collect_echo_words(std::span<const std::string> words) {
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (keep_echo_argument(i, words[i])) kept.emplace_back(words[i]);
  return kept;
}

namespace {

// Only backslash n and backslash t are replaced. A backslash before another character, or at the
// very end, is copied as it stands.
std::string unescape_printf(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 't')) {
      out += s[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The index is the number of "<<" words before the wanted one, since bodies are stored in that
// order. An index beyond the stored bodies gives none.
std::optional<std::string> body_at(const CommandTokens& t, std::size_t index) {
  if (index < t.heredocs.size()) return t.heredocs[index];
  return std::nullopt;
}

// What the segment before a pipe feeds into the call.
std::optional<std::string> piped_from_segment(const CommandTokens& t, std::size_t begin, std::size_t end,
                                              std::size_t heredocs_before) {
  if (begin >= end) return std::nullopt;
  const auto& w = t.words;
  // Starts from the count of here-documents met before this segment, so the first "<<" inside it
  // selects its own body and not that of an earlier command.
  std::size_t heredoc_index = heredocs_before;
  std::optional<std::size_t> first_heredoc;
  for (std::size_t i = begin; i < end; ++i) {
    if (w[i] == "<<") {
      first_heredoc = heredoc_index;
      break;
    }
  }
  // Only "cat" is known to pass its here-document on unchanged; for another command the body says
  // nothing about what reaches the pipe.
  if (first_heredoc && w[begin] == "cat") return body_at(t, *first_heredoc);
  if (w[begin] == "printf" && end - begin >= 2) {
    std::string text;
    // With one of these two plain formats the text is the arguments after it, joined with nothing
    // between; with another format the format word itself is taken as the text.
    if (w[begin + 1] == "%s\\n" || w[begin + 1] == "%s") {
      for (std::size_t i = begin + 2; i < end; ++i) text += w[i];
    } else {
      text = w[begin + 1];
    }
    text = unescape_printf(text);
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (w[begin] == "echo") {
    std::string text;
    // The subspan leaves out "echo" itself, so that index 0 in the filter is the first argument.
    for (const auto word : collect_echo_words(std::span(w).subspan(begin + 1, end - begin - 1))) {
      if (!text.empty()) text += ' ';
      text += word;
    }
    if (text.empty()) return std::nullopt;
    return text;
  }
  // The output of another command cannot be told from its words, so the call then has no known
  // input.
  return std::nullopt;
}

// Walks the words once and returns the first call of the tool that stands where a command may
// stand. The prev_ values describe the segment before the latest pipe. For "echo hi | vasdel send
// t -" the pipe at word 2 stores the range 0 to 2, the call gets the arguments send, t and -, and
// its piped text becomes "hi".
std::optional<CliCall> parse_cli_call_in(const CommandTokens& t) {
  const auto& w = t.words;
  bool command_position = true, piped = false;
  std::size_t segment_start = 0, prev_begin = 0, prev_end = 0, heredocs_seen = 0, prev_heredocs = 0,
              segment_heredocs = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::string& word = w[i];
    if (word == ";" || word == "&&" || word == "|") {
      if (word == "|") {
        // The segment that ends here is the one whose output the next command reads, so its bounds
        // and its here-document count are kept before they are reset below.
        prev_begin = segment_start;
        prev_end = i;
        prev_heredocs = segment_heredocs;
        piped = true;
      } else {
        // After ";" or "&&" the next command no longer reads from the earlier pipe.
        piped = false;
      }
      command_position = true;
      segment_start = i + 1;
      segment_heredocs = heredocs_seen;
      continue;
    }
    // Counted before the position test, because a here-document of any earlier command takes up
    // one body and would otherwise shift the index for the call.
    if (word == "<<") ++heredocs_seen;
    if (!command_position) continue;
    // Options and numbers are passed over so that "nice -n 10 vasdel" still reaches the tool. A
    // dash word that opens the command line is treated as the command itself.
    if (is_unicode_assignment(word) || keeps_command_position(word) || (word.starts_with("-") && i != 0) ||
        all_digits(word))
      continue;
    // From here to the next separator the words are arguments, so the tool's name among them, as
    // in "grep vasdel notes", is not a call.
    command_position = false;
    if (!is_cli_word(word)) continue;
    CliCall call;
    std::size_t heredoc_index = heredocs_seen;
    bool set = false;
    for (std::size_t j = i + 1; j < w.size() && !is_separator(w[j]); ++j) {
      if (w[j] == "<<<") {
        // The word after "<<<" is the input itself, so it is consumed here and does not become an
        // argument. With several inputs the last one wins.
        if (j + 1 < w.size()) {
          call.piped_text = w[j + 1];
          set = true;
          ++j;
        }
        continue;
      }
      if (w[j] == "<<") {
        call.piped_text = body_at(t, heredoc_index++);
        // Marks the input as given even when no body was found, so that the pipe before the call
        // is not used in its place.
        set = true;
        continue;
      }
      // A detached operator takes the next word with it as its target; an attached one, tested
      // below, is complete in itself.
      if (is_redirection(w[j])) {
        ++j;
        continue;
      }
      if (is_attached_redirection(w[j])) continue;
      call.args.push_back(w[j]);
    }
    // Input redirected into the call itself takes precedence over the pipe, so the segment before
    // is read only when there was none.
    if (!set && piped) call.piped_text = piped_from_segment(t, prev_begin, prev_end, prev_heredocs);
    return call;
  }
  return std::nullopt;
}

// Whether `needle` occurs in the text once quotes and escapes are left out. Each try walks at
// most the needle's characters and the quotes between them, so the scan stays linear.
bool contains_unquoted(std::string_view text, std::string_view needle) {
  // Quotes and backslashes may sit inside a word without changing it, so vas"del" still matches.
  // The needle must not be empty, since its first character drives the search.
  const auto ignorable = [](char c) { return c == '\'' || c == '"' || c == '\\'; };
  for (std::size_t i = text.find(needle[0]); i != std::string_view::npos; i = text.find(needle[0], i + 1)) {
    std::size_t j = i, k = 0;
    while (j < text.size() && k < needle.size()) {
      if (text[j] == needle[k]) ++j, ++k;
      else if (ignorable(text[j])) ++j;
      else break;
    }
    if (k == needle.size()) return true;
  }
  return false;
}

// False when no word of the command can be the tool or curl: the words are the text's
// characters less quotes and escapes, unless an inline here-document puts a body into a word.
bool may_name_a_call(std::string_view text) {
  // The text of such a body can end up inside a word in ways this scan does not follow, so the
  // full parse has to decide.
  if (text.find("$(cat <<") != std::string_view::npos) return true;
  return contains_unquoted(text, kTool) || contains_unquoted(text, "curl");
}

}  // namespace

std::optional<CliCall> parse_cli_call(std::string_view text) { return parse_cli_call_in(tokenize_command(text)); }

// Works on the raw text instead of on tokens because the caller needs byte offsets. In "cd x &&
// vasdel tab show" the result is the range 8 to 14. Every call in command position is reported,
// not just the first.
std::vector<std::pair<std::size_t, std::size_t>> find_cli_invocations(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  bool command_position = true;
  std::size_t i = 0;
  auto word_break = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '(' || c == ')' || c == ';' ||
           c == '|' || c == '&';
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == ')') {
      ++i;
      continue;
    }
    if (c == '\n' || c == '(' || c == ';' || c == '|') {
      command_position = true;
      ++i;
      continue;
    }
    if (c == '&') {
      command_position = true;
      // Both "&&" and a single "&" start a new command; they differ only in how many bytes are
      // skipped.
      i += (i + 1 < text.size() && text[i + 1] == '&') ? 2 : 1;
      continue;
    }
    const std::size_t start = i;
    bool quoted = false;
    while (i < text.size()) {
      const char d = text[i];
      if (d == '"' || d == '\'') {
        quoted = true;
        // A quoted stretch is skipped as a whole, so blanks and separators in it do not end the
        // word. Without a closing quote the word runs to the end of the text.
        const std::size_t end = text.find(d, i + 1);
        i = end == std::string_view::npos ? text.size() : end + 1;
        continue;
      }
      // Keeps "2>&1" in one word; otherwise its "&" would open a command position and "1" would be
      // read as a new command.
      if (d == '&' && i > start && (text[i - 1] == '>' || text[i - 1] == '<')) {
        ++i;
        continue;
      }
      if (word_break(d)) break;
      ++i;
    }
    const std::string_view word = text.substr(start, i - start);
    // `i` already stands behind the word, so skipping an argument still moves the scan forward.
    if (!command_position) continue;
    const std::size_t eq = word.find('=');
    const bool assignment = eq != std::string_view::npos && eq > 0 &&
                            std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(eq), [](char ch) {
                              const auto u = static_cast<unsigned char>(ch);
                              return u >= 0x80 || std::isalnum(u) || ch == '_';
                            });
    if (assignment || keeps_command_position(word) || word == "sudo" || word.starts_with("-") || all_digits(word))
      continue;
    command_position = false;
    // The range covers the last six bytes, which are the tool's name: "/opt/vasdel" at offset 0
    // gives 5 to 11. A path with quotes in it is left out.
    if (word == kTool || (word.size() >= 7 && word.ends_with("/vasdel") && !quoted))
      out.emplace_back(start + word.size() - 6, start + word.size());
  }
  return out;
}

// Takes the first match in either form, "--in X" or "--in=X". A flag that is the last word has no
// value, while "--in=" gives an empty one.
std::optional<std::string> flag_value(const std::vector<std::string>& args, std::string_view name) {
  const std::string prefix = std::string(name) + "=";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name && i + 1 < args.size()) return args[i + 1];
    if (args[i].starts_with(prefix)) return args[i].substr(prefix.size());
  }
  return std::nullopt;
}

std::optional<std::string> message_text(const std::vector<std::string>& words, bool use_piped,
                                        const std::optional<std::string>& piped_text) {
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) joined += ' ';
    joined += words[i];
  }
  // A lone "-" as the message asks for standard input just as the flag does. Without known input
  // the text becomes empty, and the result is then none.
  if (use_piped || joined == "-") joined = piped_text.value_or("");
  // Only the end is trimmed, so the indentation of a first line survives. The full trim below
  // serves just to detect a blank message.
  const std::string_view trimmed = core::trim_end(joined);
  if (core::trim(trimmed).empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<Document> make_document_action(std::optional<std::string> path, DocumentOp op, bool folder, bool append,
                                             std::optional<std::string> name, std::optional<std::string> text) {
  // The path is the one required part: without it there is no document to name, and the call goes
  // undescribed.
  if (!path) return std::nullopt;
  return Document{op, folder, append, std::move(name), std::move(text), std::move(*path)};
}

NewTab make_new_tab_action(const std::vector<std::string>& flags, const std::vector<std::string>& operands,
                           bool stdin_on, const std::optional<std::string>& piped_text, std::string_view from) {
  const bool agent = std::find(flags.begin(), flags.end(), "--agent") != flags.end();
  return NewTab{agent, message_text(operands, stdin_on, piped_text), std::string(from)};
}

// Sorts the arguments into flags and positional words, then chooses by the first two of the
// latter, the group and its subcommand. None means that there is no sentence for the call. "tab
// new --title Build --agent --from me fix it" leaves tab, new, fix and it, so the operands are
// "fix it".
std::optional<AgentAction> classify_cli_args(const std::vector<std::string>& args,
                                             const std::optional<std::string>& piped_text) {
  // Flags whose value is the next word. A flag missing here would leave its value among the
  // positional words and so shift the subcommand or the operands.
  static constexpr std::array<std::string_view, 15> kValueFlags = {
      "--in",     "--due",    "--doc",    "--url",      "--from",      "--label",     "--title", "--space",
      "--group",  "--status", "--parent", "--branch",   "--priority",  "--workspace", "--conversation"};
  std::vector<std::string> positional;
  std::vector<std::string> flags;
  positional.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "<<") continue;
    if (a.starts_with("--")) {
      const std::size_t eq = a.find('=');
      const std::string name = a.substr(0, eq);
      flags.push_back(name);
      // A flag written with "=" carries its value in the same word, so the next word is skipped
      // only without one.
      if (eq == std::string::npos && std::find(kValueFlags.begin(), kValueFlags.end(), name) != kValueFlags.end()) ++i;
      continue;
    }
    positional.push_back(a);
  }
  const auto has_flag = [&](std::string_view n) { return std::find(flags.begin(), flags.end(), n) != flags.end(); };
  const bool stdin_on = has_flag("--stdin");
  if (positional.empty()) return std::nullopt;
  const std::string& group = positional[0];
  const std::string sub = positional.size() > 1 ? positional[1] : std::string();
  const bool has_sub = positional.size() > 1;
  // The bound keeps the start iterator within the list when there is a group but no subcommand.
  const std::vector<std::string> operands(positional.begin() + std::min<std::size_t>(2, positional.size()), positional.end());
  auto fixed = [](std::string p) -> std::optional<AgentAction> { return AgentAction{Fixed{std::move(p)}}; };

  if (group == "pair") return fixed("Making a pairing offer for a phone or another PC");
  if (group == "workspaces") return fixed("Listing the workspaces");
  if (group == "hosts") {
    if (sub == "add") return fixed("Pairing with another host");
    if (sub == "remove") return fixed("Forgetting a remote host");
    return fixed("Listing the hosts");
  }
  if (group == "devices") return fixed(sub == "revoke" ? "Revoking a paired device" : "Listing the paired devices");
  if (group == "tab") {
    if (sub == "parent") return fixed("Re-linking a tab under another");
    if (sub == "show") return fixed("Looking up a tab");
    if (sub == "new") {
      auto from = flag_value(args, "--from");
      // A new tab is described only when the call names its origin.
      if (!from) return std::nullopt;
      return AgentAction{make_new_tab_action(flags, operands, stdin_on, piped_text, *from)};
    }
    return std::nullopt;
  }
  if (group == "send") {
    // The second positional word is the target of a message; without a real one there is nobody to
    // name.
    if (!has_sub || sub == "-") return std::nullopt;
    return AgentAction{Send{message_text(operands, stdin_on, piped_text), sub}};
  }
  if (group == "issues") {
    static const std::array<std::pair<std::string_view, std::string_view>, 8> kIssueFixed = {{
        {"list", "Listing the issues"},
        {"mine", "Looking up its issues"},
        {"show", "Reading an issue"},
        {"search", "Searching the issues"},
        {"link", "Linking an issue"},
        {"unlink", "Unlinking an issue"},
        {"archive", "Archiving an issue"},
        {"unarchive", "Unarchiving an issue"},
    }};
    for (const auto& [name, phrase] : kIssueFixed)
      if (sub == name) return fixed(std::string(phrase));
    const std::vector<std::string> none;
    if (sub == "create") {
      Issue issue;
      issue.kind = IssueOp::Create;
      if (positional.size() > 2) issue.title = positional[2];
      // The empty list with use_piped set means that the body comes from standard input alone.
      issue.body = message_text(none, true, piped_text);
      return AgentAction{issue};
    }
    if (sub == "update" || sub == "comment") {
      Issue issue;
      issue.kind = sub == "update" ? IssueOp::Update : IssueOp::Comment;
      // Where the comment's words begin: at the third positional word, or one later when that word
      // is the issue key. Without a key the issue stays unnamed and the sentence speaks of the
      // linked one.
      std::size_t rest_from = 2;
      const auto third = positional.size() > 2 ? std::optional<std::string_view>(positional[2]) : std::nullopt;
      if (const auto key = ::strings::is_issue_key(third)) {
        issue.key = core::to_upper_ascii(*key);
        rest_from = 3;
      }
      if (issue.kind == IssueOp::Update) {
        // An update may change other fields only, so piped text counts as its body only when the
        // flag asks for it.
        if (has_flag("--body")) issue.body = message_text(none, true, piped_text);
      } else {
        std::vector<std::string> rest(positional.begin() + std::min(rest_from, positional.size()), positional.end());
        // A comment without words is read from standard input, which message_text recognises by
        // the lone "-".
        if (rest.empty()) rest = {"-"};
        issue.body = message_text(rest, stdin_on, piped_text);
      }
      return AgentAction{issue};
    }
    return std::nullopt;
  }
  if (group == "docs") {
    if (sub == "list" || sub == "tree") return fixed("Listing the documents");
    if (sub == "search") return fixed("Searching the documents");
    if (sub == "link") return fixed("Linking a document");
    if (sub == "unlink") return fixed("Unlinking a document");
    DocumentOp op;
    if (sub == "read") op = DocumentOp::Read;
    else if (sub == "write") op = DocumentOp::Write;
    else if (sub == "create") op = DocumentOp::Create;
    else if (sub == "rename") op = DocumentOp::Rename;
    else if (sub == "move") op = DocumentOp::Move;
    else if (sub == "delete") op = DocumentOp::Delete;
    else return std::nullopt;
    const std::vector<std::string> none;
    bool folder = false, append = false;
    std::optional<std::string> name, text;
    if (op == DocumentOp::Write) {
      append = has_flag("--append");
      text = message_text(none, true, piped_text);
    } else if (op == DocumentOp::Create) {
      folder = has_flag("--folder");
      // A folder has no content, so piped text is ignored for it.
      if (!folder) text = message_text(none, true, piped_text);
    } else if (op == DocumentOp::Rename) {
      if (positional.size() > 3) name = positional[3];
    } else if (op == DocumentOp::Move) {
      // A move keeps its destination in `name`, the field a rename uses for the new title;
      // phrase_action tells the two apart by the operation.
      name = flag_value(args, "--in");
    }
    auto path = positional.size() > 2 ? std::optional(positional[2]) : std::nullopt;
    auto doc = make_document_action(std::move(path), op, folder, append, std::move(name), std::move(text));
    if (!doc) return std::nullopt;
    return AgentAction{std::move(*doc)};
  }
  return std::nullopt;
}

// The caller owns `position` and passes it again for the next payload; it starts at 0. The
// returned view points into `words`. None means no payload is left, which differs from an empty
// payload.
std::optional<std::string_view> next_curl_data_payload(const std::vector<std::string>& words, std::size_t& position) {
  while (position < words.size()) {
    const std::size_t i = position++;
    const std::string& a = words[i];
    // A flag as the last word sends an empty body; the word after a flag is looked at again in
    // its own right.
    if (a == "-d" || a == "--data" || a == "--json" || a == "--data-raw" || a == "--data-binary")
      return i + 1 < words.size() ? std::string_view(words[i + 1]) : std::string_view();
    for (std::string_view p : {"--data=", "--data-raw=", "--data-binary=", "--json="})
      if (a.starts_with(p)) return std::string_view(a).substr(p.size());
  }
  return std::nullopt;
}

namespace {

// A decoded argument that is not UTF-8 stays as written.
std::string decode_argument(std::string_view s) {
  // For example "%ff" decodes to a lone byte that is not UTF-8, so the argument stays "%ff".
  std::string out = core::percent_decode(s);
  if (!core::is_valid_utf8(out)) return std::string(s);
  return out;
}

// The space id of an argument that names ".../api/spaces/<id>/tabs".
std::optional<std::string> tabs_space_id(std::string_view arg) {
  constexpr std::string_view kPath = "/api/spaces/";
  const std::size_t at = arg.find(kPath);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = arg.substr(at + kPath.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const std::string_view id = rest.substr(0, slash);
  if (std::any_of(id.begin(), id.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  std::string_view tail = rest.substr(slash + 1);
  // Cuts a query or a fragment, whichever comes first. With neither, both searches give npos and
  // the whole tail is kept. "/api/spaces/a%20b/tabs?x=1" thus yields the id "a b".
  tail = tail.substr(0, std::min(tail.find('?'), tail.find('#')));
  if (tail != "tabs" && tail != "tabs/") return std::nullopt;
  return decode_argument(id);
}

bool body_asks_for_agent(std::string_view body) {
  const std::string squeezed = ::strings::strip_whitespace_unify_quotes(body);
  // The member with its name quoted, or bare as a shell's quoting can leave it.
  return squeezed.find("kind\":\"agent\"") != std::string::npos || squeezed.find("kind:\"agent\"") != std::string::npos;
}

// What the scan found: a tab call of the tool or the space of a curl request, not both. Both are
// empty when no agent is started.
struct ScanResult {
  std::optional<NewTab> tab;
  std::optional<std::string> curl_space;
};

// The words after a call up to the next separator; trailing ")" removed, and a word that ended
// in ")" without "(" ends the call.
std::vector<std::string> call_args(const std::vector<std::string>& w, std::size_t from) {
  std::vector<std::string> out;
  out.reserve(std::min<std::size_t>(w.size() - std::min(from, w.size()), 16));
  for (std::size_t j = from; j < w.size() && !is_separator(w[j]) && out.size() < kMaxCallWords; ++j) {
    std::string a = w[j];
    // Decided before the brackets are removed: in "--from me)" the last word closes the
    // surrounding "$(", so the words after it belong to the outer command.
    const bool closes = a.ends_with(")") && a.find('(') == std::string::npos;
    while (a.ends_with(")")) a.pop_back();
    out.push_back(std::move(a));
    if (closes) break;
  }
  return out;
}

// Looks at every word and not just at command positions, because an agent is often started inside
// a substitution whose result is stored. The first call that starts an agent ends the scan; calls
// that do something else are passed over.
ScanResult scan_agent_start(const CommandTokens& t) {
  const auto& w = t.words;
  std::size_t tested = 0;
  for (std::size_t i = 0; i < w.size() && tested < kMaxTestedCalls; ++i) {
    std::string_view word = w[i];
    // These two steps take a word like ID=$(vasdel down to the tool's name.
    if (assignment_name(word)) word = word.substr(word.find('=') + 1);
    if (word.starts_with("$(")) word.remove_prefix(2);
    if (word.size() < 2) continue;
    if (is_cli_word(word)) {
      ++tested;
      const auto args = call_args(w, i + 1);
      // No piped text is known here, so a prompt given on standard input stays empty;
      // describe_agent_command can still take it from the first parsed call.
      if (auto a = classify_cli_args(args, std::nullopt))
        if (const auto* tab = std::get_if<NewTab>(&*a); tab && tab->agent) return {*tab, std::nullopt};
    } else if (word == "curl" || word.ends_with("/curl")) {
      ++tested;
      const auto args = call_args(w, i + 1);
      std::optional<std::string> space;
      for (const auto& a : args)
        if ((space = tabs_space_id(a))) break;
      // The address alone is not enough: one of the request's payloads must also ask for an agent,
      // since other requests go to the same path.
      if (space) {
        std::size_t at = 0;
        while (const auto body = next_curl_data_payload(args, at))
          if (body_asks_for_agent(*body)) return {std::nullopt, space};
      }
    }
  }
  return {};
}

// A slash counts as a boundary so that the tool is also found at the end of a path.
bool send_boundary(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '&' || c == '(' || c == '/' || c == ';' || c == '|';
}

// Finds the last place where the tool's name is followed by "send", then parses from there. It
// serves commands whose first call is something else, such as one that opens the tab the message
// goes to.
std::optional<Send> search_send(std::string_view text) {
  std::optional<std::size_t> last;
  for (std::size_t at = text.find(kTool); at != std::string_view::npos; at = text.find(kTool, at + 1)) {
    if (at > 0 && !send_boundary(text[at - 1])) continue;
    std::size_t i = at + kTool.size();
    const std::size_t spaces_from = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == spaces_from) continue;
    // White space must follow "send", so that a longer word beginning with it is not taken for the
    // subcommand.
    if (text.substr(i, 4) != "send" || i + 4 >= text.size() || !std::isspace(static_cast<unsigned char>(text[i + 4])))
      continue;
    last = at;
  }
  if (!last) return std::nullopt;
  std::size_t start = *last;
  // Goes back over a path before the name, so the parser gets "/opt/vasdel" as its first word. A
  // slash does not stop this walk, unlike in send_boundary.
  while (start > 0) {
    const char c = text[start - 1];
    if (std::isspace(static_cast<unsigned char>(c)) || c == '&' || c == '(' || c == ';' || c == '|') break;
    --start;
  }
  auto call = parse_cli_call(text.substr(start));
  if (!call) return std::nullopt;
  auto action = classify_cli_args(call->args, call->piped_text);
  if (!action) return std::nullopt;
  if (const auto* send = std::get_if<Send>(&*action)) return *send;
  return std::nullopt;
}

}  // namespace

// Combines three readings of one command: its first call, a start of an agent anywhere in it, and
// a message sent. Where an agent is started, or a message goes to a variable the command itself
// assigns, they merge into one NewAgent; otherwise the first call alone is described.
std::optional<AgentAction> describe_agent_command(const std::optional<std::string>& last_action,
                                                  const std::optional<std::string>& command) {
  std::string text;
  if (command && !command->empty()) text = *command;
  else if (last_action && last_action->starts_with("Bash: ")) text = last_action->substr(6);
  else return std::nullopt;

  // A cheap test that spares most other commands the tokenizing and the scans below.
  if (!may_name_a_call(text)) return std::nullopt;

  const CommandTokens tokens = tokenize_command(text);
  std::optional<AgentAction> first;
  if (auto call = parse_cli_call_in(tokens)) first = classify_cli_args(call->args, call->piped_text);
  const ScanResult scan = scan_agent_start(tokens);
  std::optional<Send> send;
  // If the first call is itself a message it is used as parsed, and the raw text is not searched
  // for a later one.
  if (first && std::holds_alternative<Send>(*first)) send = std::get<Send>(*first);
  else send = search_send(text);

  const auto* first_tab = first ? std::get_if<NewTab>(&*first) : nullptr;
  const bool first_agent_tab = first_tab && first_tab->agent;
  bool send_to_assigned = false;
  if (send) {
    if (auto var = variable_reference(send->target)) {
      // A target held in a variable that this same command sets points to a tab opened just
      // before, so the message counts as the new agent's prompt.
      for (const auto& w : tokens.words)
        if (assignment_name(w) == var) {
          send_to_assigned = true;
          break;
        }
    }
  }
  const bool scan_found = scan.tab || scan.curl_space;
  // Without a sign of a new agent the first call stands as it is, which may also be none.
  if (!first_agent_tab && !send_to_assigned && !scan_found) return first;

  // For T=$(vasdel tab new --agent --from me) && vasdel send $T "do it" the scan supplies the
  // origin "me" and the message supplies the prompt "do it".
  NewAgent agent;
  agent.space = scan.curl_space;
  if (scan.tab) agent.origin = scan.tab->origin;
  else if (first_agent_tab) agent.origin = first_tab->origin;
  // A message sent along outranks the prompt in the tab call. The first call comes last and fills
  // in a prompt that was piped to it, which the scan cannot see.
  if (send && send->message && (scan_found || send_to_assigned)) agent.prompt = send->message;
  else if (scan.tab && scan.tab->prompt) agent.prompt = scan.tab->prompt;
  else if (first_agent_tab) agent.prompt = first_tab->prompt;
  return AgentAction{agent};
}

// ---- the sentence ----

bool looks_like_id(std::string_view text) {
  // Only the first eight characters are tested, and they must all be hexadecimal digits; a shorter
  // text is not an id.
  if (text.size() < 8) return false;
  return std::all_of(text.begin(), text.begin() + 8, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string last_path_segment(std::string_view text) {
  std::string_view last;
  // Empty pieces are passed over, so "notes/plan/" gives "plan". A text of slashes alone has no
  // piece left and is returned unchanged.
  for (auto piece : core::split(text, '/'))
    if (!piece.empty()) last = piece;
  return std::string(last.empty() ? text : last);
}

namespace {

// A known name is emphasised, one still being looked up becomes a placeholder, and the remaining
// case uses the fallback as plain text.
PhrasePart name_part(const NameState& state, std::string_view fallback) {
  if (const auto* k = std::get_if<Known>(&state)) return Emphasised{k->text};
  if (std::holds_alternative<Pending>(state)) return Pending{};
  return Plain{std::string(fallback)};
}

void add_space(std::vector<PhrasePart>& parts, const ActionContext& cx) {
  // Leaves out the " in " as well, so the sentence does not end on a dangling word.
  if (std::holds_alternative<Missing>(cx.space_name)) return;
  parts.push_back(Plain{" in "});
  parts.push_back(name_part(cx.space_name, ""));
}

PhrasePart document_part(const Document& doc, const ActionContext& cx) {
  // An id means nothing to a reader, so it is replaced by the title or by general words. A path
  // can stand in for itself when the title is not known.
  if (looks_like_id(doc.path)) return name_part(cx.document_title, "a document");
  if (const auto* k = std::get_if<Known>(&cx.document_title)) return Emphasised{k->text};
  return Emphasised{last_path_segment(doc.path)};
}

}  // namespace

// Builds the sentence as parts, so that a view can style names and show a placeholder for pending
// ones. Spaces belong to the parts themselves, since nothing is inserted when they are joined.
std::vector<PhrasePart> phrase_action(const AgentAction& action, const ActionContext& cx) {
  std::vector<PhrasePart> p;
  const auto agent = [&] { p.push_back(name_part(cx.agent_name, "This agent")); };
  if (const auto* send = std::get_if<Send>(&action)) {
    agent();
    const bool variable = variable_reference(send->target).has_value();
    // A variable does not name a tab by itself, so the terminal wording is kept for a target
    // written out in the command.
    if (cx.target_is_terminal && !variable) {
      p.push_back(Plain{" is typing into the terminal "});
      p.push_back(name_part(cx.target_name, "a terminal"));
    } else {
      p.push_back(Plain{" is sending a message to "});
      p.push_back(name_part(cx.target_name, "an agent"));
    }
  } else if (const auto* tab = std::get_if<NewTab>(&action)) {
    agent();
    p.push_back(Plain{tab->agent ? " is starting a new agent" : " is opening a terminal"});
    add_space(p, cx);
  } else if (std::holds_alternative<NewAgent>(action)) {
    agent();
    p.push_back(Plain{" is starting a new agent"});
    add_space(p, cx);
  } else if (const auto* doc = std::get_if<Document>(&action)) {
    switch (doc->op) {
      case DocumentOp::Read: p.push_back(Plain{"Reading "}); break;
      case DocumentOp::Write: p.push_back(Plain{doc->append ? "Adding to " : "Writing "}); break;
      case DocumentOp::Create: p.push_back(Plain{doc->folder ? "Creating the folder " : "Creating "}); break;
      case DocumentOp::Rename: p.push_back(Plain{"Renaming "}); break;
      case DocumentOp::Move: p.push_back(Plain{"Moving "}); break;
      case DocumentOp::Delete: p.push_back(Plain{"Deleting "}); break;
    }
    p.push_back(document_part(*doc, cx));
    if (doc->op == DocumentOp::Rename && doc->name) {
      p.push_back(Plain{" to "});
      p.push_back(Emphasised{*doc->name});
    } else if (doc->op == DocumentOp::Move && doc->name) {
      // The root has no folder name to emphasise, so it gets words of its own.
      if (*doc->name == "/") {
        p.push_back(Plain{" to the top level"});
      } else {
        p.push_back(Plain{" into "});
        p.push_back(Emphasised{looks_like_id(*doc->name) ? "another folder" : last_path_segment(*doc->name)});
      }
    }
  } else if (const auto* issue = std::get_if<Issue>(&action)) {
    if (issue->kind == IssueOp::Create) {
      if (issue->title) {
        p.push_back(Plain{"Creating the issue "});
        p.push_back(Emphasised{*issue->title});
      } else {
        p.push_back(Plain{"Creating an issue"});
      }
    } else {
      const std::string verb = issue->kind == IssueOp::Update ? "Updating " : "Commenting on ";
      if (!issue->key) {
        p.push_back(Plain{verb + "its linked issue"});
      } else if (std::holds_alternative<Missing>(cx.issue_title)) {
        // Without a title the key ends the sentence; the branch below adds a space to the key
        // because the title or its placeholder follows.
        p.push_back(Plain{verb});
        p.push_back(Emphasised{*issue->key});
      } else {
        p.push_back(Plain{verb});
        p.push_back(Emphasised{*issue->key + " "});
        p.push_back(name_part(cx.issue_title, ""));
      }
    }
  } else if (const auto* f = std::get_if<Fixed>(&action)) {
    p.push_back(Plain{f->phrase});
  }
  return p;
}

// Gives the heading and the text to show below the sentence. The action holds one alternative, so
// at most one test matches; an action without a text, or a fixed phrase, gives none.
std::optional<std::pair<std::string, std::string>> action_body(const AgentAction& action) {
  if (const auto* s = std::get_if<Send>(&action); s && s->message) return std::pair{std::string("Message"), *s->message};
  if (const auto* t = std::get_if<NewTab>(&action); t && t->prompt)
    return std::pair{std::string(t->agent ? "Prompt" : "Command"), *t->prompt};
  if (const auto* a = std::get_if<NewAgent>(&action); a && a->prompt) return std::pair{std::string("Prompt"), *a->prompt};
  if (const auto* d = std::get_if<Document>(&action); d && d->text)
    return std::pair{std::string(d->append ? "Added text" : "Content"), *d->text};
  if (const auto* i = std::get_if<Issue>(&action); i && i->body)
    return std::pair{std::string(i->kind == IssueOp::Comment ? "Comment" : "Description"), *i->body};
  return std::nullopt;
}

// Joins the parts without separators; a pending name is shown as an ellipsis.
std::string phrase_text(const std::vector<PhrasePart>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (const auto* p = std::get_if<Plain>(&part)) out += p->text;
    else if (const auto* e = std::get_if<Emphasised>(&part)) out += e->text;
    else out += "\u2026";
  }
  return out;
}

}  // namespace state::vasdel_command
