#include "views/pages/home/greeting.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/paths.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/word_lists/word_lists.hpp"

extern char** environ;

namespace views::pages::home {

namespace {

// Runs `date` with its one fixed argument and gives its standard output; empty when it cannot run.
std::string run_date_command() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "date";
  char format[] = "+%H|%A, %B %-d";
  char* argv[] = {program, format, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "date", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[256];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        if (text.size() < 4096) text.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(out[0]);
  return text;
}

// The reading started ahead, until a reading takes it; and the last reading made, for the pages
// built after it.
struct EarlyReading {
  std::mutex mutex;
  std::optional<std::future<std::string>> output;
  std::chrono::steady_clock::time_point started;
  std::optional<DateReading> last;
};

// Never destroyed: a reading still running as the program ends is not waited for.
EarlyReading& early_reading() {
  static auto* reading = new EarlyReading;
  return *reading;
}

// The reading started ahead, when one was started within the last minute (an older one may name
// another hour); none taken twice.
std::optional<std::future<std::string>> take_early_reading() {
  auto& early = early_reading();
  const std::lock_guard lock(early.mutex);
  auto output = std::exchange(early.output, std::nullopt);
  if (output && std::chrono::steady_clock::now() - early.started > std::chrono::minutes(1)) return std::nullopt;
  return output;
}

}  // namespace

void read_date_greeting_ahead() {
  auto& early = early_reading();
  const std::lock_guard lock(early.mutex);
  try {
    early.output = std::async(std::launch::async, run_date_command);
    early.started = std::chrono::steady_clock::now();
  } catch (const std::system_error&) {
    // Read when the home page asks, as without this.
  }
}

DateGreeting parse_date_output(std::string_view output) {
  if (!core::is_valid_utf8(output)) return {};
  const std::string_view text = core::trim_unicode(output);
  const auto bar = text.find('|');
  if (bar == std::string_view::npos) return {};
  DateGreeting g;
  g.label = std::string(text.substr(bar + 1));
  std::string_view hour = text.substr(0, bar);
  if (!hour.empty() && hour.front() == '+') hour.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(hour.data(), hour.data() + hour.size(), value);
  if (!hour.empty() && ec == std::errc() && end == hour.data() + hour.size()) g.hour = value;
  return g;
}

DateGreeting read_date_greeting() {
  const auto at = std::chrono::steady_clock::now();
  auto early = take_early_reading();
  const DateGreeting greeting = parse_date_output(early ? early->get() : run_date_command());
  auto& kept = early_reading();
  const std::lock_guard lock(kept.mutex);
  if (!kept.last || kept.last->at <= at) kept.last = DateReading{greeting, at};
  return greeting;
}

std::optional<DateReading> last_date_reading() {
  auto& kept = early_reading();
  const std::lock_guard lock(kept.mutex);
  return kept.last;
}

std::string_view greeting_for_hour(std::uint32_t hour) {
  if (hour < 5) return "Good night";
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

std::string summary_line(const SummaryCounts& counts, std::string_view date_label, std::string_view request_singular,
                         std::string_view request_plural, bool empty_state) {
  if (empty_state) return std::string(date_label);
  std::string pieces;
  auto add = [&](std::string piece) {
    if (!pieces.empty()) pieces += " \u00b7 ";
    pieces += piece;
  };
  // While a list of agents is still coming, or after it failed, the agents counted are only some
  // of them: a number would read as all there are.
  const bool partial = counts.agents_coming || counts.agents_unknown;
  if (counts.waiting > 0 && !partial) add(std::to_string(counts.waiting) + " waiting for you");
  if (counts.working > 0 && !partial) add(std::to_string(counts.working) + " working");
  if (counts.open > 0)
    add(std::to_string(counts.open) + " open " + std::string(counts.open == 1 ? request_singular : request_plural));
  if (counts.agents_unknown) add("Could not tell what is waiting for you: " + *counts.agents_unknown + ".");
  if (pieces.empty() && counts.agents_coming) return std::string(date_label);
  if (pieces.empty()) pieces = "Nothing is waiting for you.";
  if (date_label.empty()) return pieces;
  return std::string(date_label) + " \u00b7 " + pieces;
}

std::string final_prompt(std::string_view text, std::span<const std::string> uploaded) {
  if (uploaded.empty()) return std::string(text);
  const std::string lines = core::join(strings::bullet_lines({uploaded.begin(), uploaded.end()}), "\n");
  if (text.empty()) return "Look at the attached files:\n" + lines;
  return std::string(text) + "\n\nAttached files:\n" + lines;
}

SplitAttachments split_image_attachments(std::vector<std::string> paths) {
  SplitAttachments split;
  for (auto& path : paths) (paths::is_image_path(path) ? split.images : split.others).push_back(std::move(path));
  return split;
}

}  // namespace views::pages::home
