#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/running.hpp"

// Shell command lines as rows and dialogs show them, and the heavy queue split into running and
// waiting commands.
namespace state::heavy_queue {

// Splits at runs of Unicode white space and joins the pieces with one space.
std::string collapse_white_space(std::string_view text);

// The script inside "sh|zsh|bash|dash -c|-lc '<script>'", or none when the line is no wrapper.
std::optional<std::string> unwrap_shell_wrapper(std::string_view line);

// At most `max_chars` characters: a longer text keeps `max_chars - 1` and gains "…".
std::string shorten_command(std::string_view line, std::size_t max_chars);

// The next word of `command` from byte `position` on, split at every single space (empty words
// kept), that is no file-descriptor redirection such as ">&2" or "2>&1"; `position` moves past
// the words looked at. None at the end.
struct CommandWords {
  std::string_view command;
  std::size_t position = 0;
  bool done = false;
};
std::optional<std::string_view> next_command_word_without_redirect(CommandWords& words);
// Those words joined by single spaces and trimmed.
std::string strip_fd_redirections(std::string_view text);

}  // namespace state::heavy_queue

namespace state::vasdel_command {

// One command of a chain with the separator before it ("&&", "||", "|", "|&", ";", "&"; empty
// for the first).
struct ChainedCommand {
  std::string op;
  std::string text;
};
// The commands in order, less each one piped ("|" or "|&") into a program that only filters what
// it reads (grep, head, tail, ...), named bare or by a path.
std::vector<ChainedCommand> drop_output_filters(std::vector<ChainedCommand> commands);

}  // namespace state::vasdel_command

namespace state::heavy_queue {

// The summary of a command chain: "cd /repo && make test 2>&1 | tail -40" gives "make test".
std::string split_command_chain(std::string_view line);

using records::HeavyCommand;
using QueueSplit = records::HeavyQueue::Split;

}  // namespace state::heavy_queue

namespace strings {
// The words of a command, each file-descriptor redirection ("2>&1", "> out.log") left out.
std::vector<std::string_view> drop_redirections(std::string_view command);
}  // namespace strings
