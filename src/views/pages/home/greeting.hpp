#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The home page's words that depend only on their inputs: the greeting by the hour, the date
// reading it comes from, the summary line under it and the prompt a start sends.
namespace views::pages::home {

struct DateGreeting {
  std::uint32_t hour = 12;
  std::string label;
  bool operator==(const DateGreeting&) const = default;
};

// Reads the system's `date "+%H|%A, %B %-d"`; a reading that fails gives hour 12 and no label.
// The first reading within a minute of `read_date_greeting_ahead` is the one it started.
// Safe on any thread.
DateGreeting read_date_greeting();
// The last reading `read_date_greeting` made and when it began; none before the first.
struct DateReading {
  DateGreeting greeting;
  std::chrono::steady_clock::time_point at;
};
std::optional<DateReading> last_date_reading();
// Starts a reading on another thread for the first home page, which is built while the window
// opens: its own run of the command would hold the window's first frame for as long.
void read_date_greeting_ahead();
// What the reading makes of the command's output.
DateGreeting parse_date_output(std::string_view output);

// "Good night" below 5, "Good morning" to 11, "Good afternoon" to 17, "Good evening" after.
std::string_view greeting_for_hour(std::uint32_t hour);

struct SummaryCounts {
  std::size_t waiting = 0;
  std::size_t working = 0;
  std::size_t open = 0;
  // Why the agents could not be listed ("the server did not answer"): what waits and works is not
  // known, which is not "nothing", and the agents seen meanwhile are not all there are.
  std::optional<std::string> agents_unknown = std::nullopt;
  // The host has not listed the agents yet (the conversations' or the terminal ones): what waits
  // and works is not known yet either, so the line counts neither, nor says that nothing waits.
  bool agents_coming = false;
};
// The line under the greeting: the date label, then what waits, works and is open (or that
// nothing waits, or that what waits could not be told and why); in the empty state the date
// alone.
std::string summary_line(const SummaryCounts& counts, std::string_view date_label, std::string_view request_singular,
                         std::string_view request_plural, bool empty_state);

// The prompt a start sends: the text, and the host paths of the uploaded files under it.
std::string final_prompt(std::string_view text, std::span<const std::string> uploaded);

// The uploaded paths that are pictures (by their ending, any case), then all the others, each
// list in the order given.
struct SplitAttachments {
  std::vector<std::string> images;
  std::vector<std::string> others;
};
SplitAttachments split_image_attachments(std::vector<std::string> paths);

}  // namespace views::pages::home
