#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// What an agent last ran in its shell, in words: the command split as the shell would split it
// (for recognising, never for running), the calls of the program's own command-line tool found
// in it, the operation they stand for, and a short sentence for the views. All pure functions of
// their texts; the texts come from agents through the host and are never trusted.
namespace state::vasdel_command {

// ---- words ----

struct CommandTokens {
  // Shell words with quotes and escapes removed; ";", "|", "&&", "<<" and "<<<" are words of
  // their own.
  std::vector<std::string> words;
  // The bodies of the "<<" here-documents, in the order of their "<<" words.
  std::vector<std::string> heredocs;
};

CommandTokens tokenize_command(std::string_view text);
// The delimiter word of a here-document at the front of `chars`: the run of letters and digits
// (Unicode ones count), "_" and "-". Empty when the first character is none of them, which means
// the "<<" before it starts no here-document.
struct HeredocWord {
  std::string word;
  std::size_t chars = 0;  // length of `word` in characters, not bytes
};
HeredocWord take_heredoc_word(std::string_view chars);
// Puts inline here-document bodies back where a word holds their placeholders.
std::string restore_heredoc_placeholders(std::string_view word, const std::vector<std::string>& bodies);
// Every word, in order, with its placeholders put back.
std::vector<std::string> restore_words(std::vector<std::string> words, const std::vector<std::string>& bodies);
// NAME of a NAME=value word.
std::optional<std::string> assignment_name(std::string_view word);
// NAME of a word that is exactly $NAME or ${NAME}.
std::optional<std::string> variable_reference(std::string_view word);
// Whether the argument at `index` after "echo" is part of the printed message: not an option word
// in the first place, nor a redirection.
bool keep_echo_argument(std::size_t index, std::string_view word);
// The words of the message that echo prints, from the words after "echo", in order: not an option
// word such as -n or -nE in the first place, nor a redirection such as >, 2>&1 or >out.
std::vector<std::string_view> collect_echo_words(std::span<const std::string> words);

// The next request body of a curl command's words from `position` on (moved past the words
// looked at): the word after "-d", "--data", "--json", "--data-raw" or "--data-binary" (empty
// after a last flag), or what follows "=" in "--data=", "--data-raw=", "--data-binary=" or
// "--json="; none at the end.
std::optional<std::string_view> next_curl_data_payload(const std::vector<std::string>& words, std::size_t& position);

// ---- calls of the program's own tool ----

struct CliCall {
  std::vector<std::string> args;
  std::optional<std::string> piped_text;
  bool operator==(const CliCall&) const = default;
};

// The first call in command position, with what it reads on standard input.
std::optional<CliCall> parse_cli_call(std::string_view text);
// Byte ranges of the tool's name in command words, on the raw text.
std::vector<std::pair<std::size_t, std::size_t>> find_cli_invocations(std::string_view text);
std::optional<std::string> flag_value(const std::vector<std::string>& args, std::string_view name);

// ---- what the agent is doing ----

struct Send {
  std::optional<std::string> message;
  std::string target;
  bool operator==(const Send&) const = default;
};
struct NewTab {
  bool agent = false;
  std::optional<std::string> prompt;
  std::string origin;
  bool operator==(const NewTab&) const = default;
};
struct NewAgent {
  std::optional<std::string> space;
  std::optional<std::string> origin;
  std::optional<std::string> prompt;
  bool operator==(const NewAgent&) const = default;
};
enum class DocumentOp : std::uint8_t { Read, Write, Create, Rename, Move, Delete };
struct Document {
  DocumentOp op = DocumentOp::Read;
  bool folder = false;
  bool append = false;
  std::optional<std::string> name;
  std::optional<std::string> text;
  std::string path;
  bool operator==(const Document&) const = default;
};
enum class IssueOp : std::uint8_t { Create, Update, Comment };
struct Issue {
  IssueOp kind = IssueOp::Create;
  std::optional<std::string> key;
  std::optional<std::string> title;
  std::optional<std::string> body;
  bool operator==(const Issue&) const = default;
};
struct Fixed {
  std::string phrase;
  bool operator==(const Fixed&) const = default;
};
using AgentAction = std::variant<Send, NewTab, NewAgent, Document, Issue, Fixed>;

// A "docs" call: the operation on `path`, with the new name or destination and the content it
// carries; none without a path (the two texts are let go).
std::optional<Document> make_document_action(std::optional<std::string> path, DocumentOp op, bool folder, bool append,
                                             std::optional<std::string> name, std::optional<std::string> text);
// A "tab new" call from its flag names and the operands after "tab new": an agent when a flag is
// "--agent", its prompt the operands' message (the piped text with "--stdin" or a lone "-").
NewTab make_new_tab_action(const std::vector<std::string>& flags, const std::vector<std::string>& operands,
                           bool stdin_on, const std::optional<std::string>& piped_text, std::string_view from);

std::optional<AgentAction> classify_cli_args(const std::vector<std::string>& args,
                                             const std::optional<std::string>& piped_text);
std::optional<std::string> message_text(const std::vector<std::string>& words, bool use_piped,
                                        const std::optional<std::string>& piped_text);
// From the agent's command, or from a last action "Bash: <command>".
std::optional<AgentAction> describe_agent_command(const std::optional<std::string>& last_action,
                                                  const std::optional<std::string>& command);

// ---- the sentence ----

struct Plain {
  std::string text;
  bool operator==(const Plain&) const = default;
};
struct Emphasised {
  std::string text;
  bool operator==(const Emphasised&) const = default;
};
struct Pending {
  bool operator==(const Pending&) const = default;
};
using PhrasePart = std::variant<Plain, Emphasised, Pending>;

struct Known {
  std::string text;
};
struct Missing {};
using NameState = std::variant<Known, Pending, Missing>;

struct ActionContext {
  NameState agent_name = Missing{};
  NameState target_name = Missing{};
  NameState space_name = Missing{};
  NameState document_title = Missing{};
  NameState issue_title = Missing{};
  bool target_is_terminal = false;
};

std::vector<PhrasePart> phrase_action(const AgentAction& action, const ActionContext& context);
// The text the agent passes along, under its label ("Prompt", "Message", ...).
std::optional<std::pair<std::string, std::string>> action_body(const AgentAction& action);
bool looks_like_id(std::string_view text);
std::string last_path_segment(std::string_view text);
// The parts' texts run together ("…" for a pending name).
std::string phrase_text(const std::vector<PhrasePart>& parts);

}  // namespace state::vasdel_command
