#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Shell command lines as rows and dialogs show them, and the heavy queue split into running and
// waiting commands.
namespace state::heavy_queue {

// Splits at runs of Unicode white space and joins the pieces with one space.
std::string collapse_white_space(std::string_view text);

// The script inside "sh|zsh|bash|dash -c|-lc '<script>'", or none when the line is no wrapper.
std::optional<std::string> unwrap_shell_wrapper(std::string_view line);

// At most `max_chars` characters: a longer text keeps `max_chars - 1` and gains "…".
std::string shorten_command(std::string_view line, std::size_t max_chars);

// Drops the "2>&1"-like pieces of a command.
std::string strip_fd_redirections(std::string_view text);

// The summary of a command chain: "cd /repo && make test 2>&1 | tail -40" gives "make test".
std::string split_command_chain(std::string_view line);

// "{agent} in {place}" or "in {place}"; the place is the space name, else the last folder of cwd.
std::string describe_origin(std::string_view cwd, std::optional<std::string_view> agent_label,
                            std::optional<std::string_view> space_name);

// Running and waiting commands, each ordered by queue time, then id. `Command` needs the fields
// `queued_at` (signed), `id` and `state` (texts), as the heavy queue's records have.
template <typename Command>
struct QueueSplit {
  std::vector<Command> running;
  std::vector<Command> waiting;
};

template <typename Command>
std::optional<QueueSplit<Command>> split_by_state(const std::optional<std::vector<Command>>& commands) {
  if (!commands || commands->empty()) return std::nullopt;
  std::vector<Command> sorted = *commands;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) {
    if (a.queued_at != b.queued_at) return a.queued_at < b.queued_at;
    return std::string_view(a.id) < std::string_view(b.id);
  });
  QueueSplit<Command> out;
  for (auto& c : sorted) {
    if (std::string_view(c.state) == "running") out.running.push_back(std::move(c));
    else out.waiting.push_back(std::move(c));
  }
  return out;
}

}  // namespace state::heavy_queue
