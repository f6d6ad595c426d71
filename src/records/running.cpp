/*
 * Turns the records of running things into what views show: labels, ordinals, an ordered heavy
 * queue and a step-by-step walk over spaces. The text helpers fall back from the most specific
 * value to the most general, and a present but empty optional still counts as present. Several
 * results are views or pointers into the records they came from, so those records must outlive
 * them unchanged. The walk keeps its whole position in the caller's ItemWalk, which lets each call
 * resume where the last one stopped.
 */
#include "records/running.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace records {

namespace {
// Must match the literal in is_heavy_queue: heavy_command_id cuts this many characters after that
// test alone has passed.
constexpr std::string_view kHeavyPrefix = "queue:";

// ASCII blanks only, independent of the locale. Bytes of multi-byte UTF-8 characters count as part
// of a word.
bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// The view points into id, so it lasts only as long as this build's id is unchanged. "queue:a1"
// gives "a1", and a bare "queue:" gives an empty view, not nullopt.
std::optional<std::string_view> RunningBuild::heavy_command_id() const {
  if (!is_heavy_queue()) return std::nullopt;
  return std::string_view(id).substr(kHeavyPrefix.size());
}

std::string_view RunningBuild::source_name() const {
  return is_heavy_queue() ? "vasdel heavy queue" : "Detected build process";
}

std::string RunningBuild::status_text() const {
  if (!is_queued()) return "running";
  return "waiting \u00b7 " + english_ordinal(position.value_or(1));
}

// Walks the command with a shrinking view and copies only the words kept. "/usr/bin/cmake  --build
// out/x" becomes "cmake --build out/x": only the first word loses its folders. A blank command
// gives an empty title.
std::string RunningBuild::title() const {
  if (label) return *label;
  std::string out;
  std::string_view rest = command;
  bool first = true;
  while (true) {
    std::size_t at = 0;
    while (at < rest.size() && is_blank_char(rest[at])) ++at;
    rest.remove_prefix(at);
    // Checked after skipping blanks, so trailing blanks end the loop before another space is
    // added.
    if (rest.empty()) break;
    std::size_t end = 0;
    while (end < rest.size() && !is_blank_char(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    if (first) {
      if (const auto slash = word.rfind('/'); slash != std::string_view::npos) word.remove_prefix(slash + 1);
      first = false;
    } else {
      out += ' ';
    }
    out += word;
  }
  return out;
}

// The last two digits are tested first because 11 to 13 take "th" despite their last digit: 111 %
// 100 is 11, so "111th", while 21 passes the test and 21 % 10 gives "21st".
std::string english_ordinal(std::uint64_t n) {
  const std::uint64_t tens = n % 100;
  std::string_view suffix = "th";
  if (tens < 11 || tens > 13) {
    switch (n % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return fmt::format("{}{}", n, suffix);
}

core::Result<RunningListing> join_running_listings(std::vector<core::Result<RunningListing>> answers) {
  RunningListing joined;
  // Starts true for an empty list, so that no answers is a success and not the failure below.
  bool any_ok = answers.empty();
  for (auto& answer : answers) {
    if (!answer) continue;
    any_ok = true;
    // Spaces are appended without merging, so a space_id present in two answers appears twice.
    for (auto& space : answer->spaces) joined.spaces.push_back(std::move(space));
    // Assigned only while still empty, which keeps the text from the earliest answer that has one.
    if (!joined.process_error) joined.process_error = std::move(answer->process_error);
    if (!joined.container_error) joined.container_error = std::move(answer->container_error);
    if (!joined.build_error) joined.build_error = std::move(answer->build_error);
  }
  if (!any_ok) return core::fail("Could not load what is running.");
  return joined;
}

std::string ShellAgent::make_display_name() const {
  if (tab_name) return *tab_name;
  if (numbered) return format_tab_number_label(tab_number, pane);
  return title_or_tool_name();
}

// pane counts from zero and is shown plus one, whereas number is shown as given.
std::string format_tab_number_label(std::uint64_t number, std::uint64_t pane) {
  if (pane == 0) return fmt::format("Tab {}", number);
  return fmt::format("Tab {} \u203a {}", number, pane + 1);
}

std::string ShellAgent::title_or_tool_name() const {
  if (title) return *title;
  return std::string(agent_tool_display_name(tool));
}

// Matches case-sensitively. An unknown id comes back as a view of the caller's own text, so the
// argument must outlive the result; title_or_tool_name copies it at once.
std::string_view agent_tool_display_name(std::string_view tool) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"pi", "Pi"},           {"amp", "Amp"},         {"kiro", "Kiro"},
      {"qwen", "Qwen Code"},  {"kimi", "Kimi"},       {"grok", "Grok"},
      {"kilo", "Kilo Code"},  {"codex", "Codex"},     {"devin", "Devin"},
      {"aider", "Aider"},     {"claude", "Claude"},   {"gemini", "Gemini"},
      {"cursor", "Cursor"},   {"copilot", "Copilot"}, {"opencode", "OpenCode"},
      {"antigravity", "Antigravity"}, {"commandcode", "Command Code"},
  };
  for (const auto& [id, name] : kNames) {
    if (id == tool) return name;
  }
  return tool;
}

std::vector<std::uint16_t> RunningContainer::collect_tcp_host_ports() const {
  std::vector<std::uint16_t> out;
  for (const auto& port : ports)
    if (port.protocol == "tcp") out.push_back(port.host);
  return out;
}

HeavyQueue::Split HeavyQueue::partition_running(std::vector<HeavyCommand> commands) {
  Split out;
  for (auto& c : commands) (c.state == "running" ? out.running : out.waiting).push_back(std::move(c));
  return out;
}

// A strict order, false for equal commands, as std::stable_sort requires. Ids compare as text, so
// on equal times "10" comes before "9".
bool HeavyQueue::is_command_before(const HeavyCommand& a, const HeavyCommand& b) {
  if (a.queued_at != b.queued_at) return a.queued_at < b.queued_at;
  return a.id < b.id;
}

void HeavyQueue::sort_by_queued_at(std::vector<HeavyCommand>& commands) {
  std::stable_sort(commands.begin(), commands.end(), is_command_before);
}

// Sorts before splitting, since the split keeps the order it is given and both halves thus come
// out sorted. The copy leaves the queue's own list untouched.
std::optional<HeavyQueue::Split> HeavyQueue::split_by_state() const {
  if (commands.empty()) return std::nullopt;
  std::vector<HeavyCommand> sorted = commands;
  sort_by_queued_at(sorted);
  return partition_running(std::move(sorted));
}

std::string HeavyCommand::describe_origin(std::optional<std::string_view> agent_label,
                                          std::optional<std::string_view> space_name) const {
  std::string place;
  if (space_name) {
    place = std::string(*space_name);
  } else {
    // Trailing separators go first, so "/home/app/" yields "app" and not an empty name. For "/"
    // nothing remains, and the whole cwd is used instead.
    std::string_view trimmed = cwd;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.remove_suffix(1);
    const auto sep = trimmed.find_last_of("/\\");
    const std::string_view last = sep == std::string_view::npos ? trimmed : trimmed.substr(sep + 1);
    place = last.empty() ? cwd : std::string(last);
  }
  if (agent_label) return std::string(*agent_label) + " in " + place;
  return "in " + place;
}

// The returned pointers refer to the walked records, so those must stay in place while items are
// in use. Once the end is reached, further calls keep returning nullopt.
std::optional<SpaceRunning::SpaceItem> SpaceRunning::next_item(ItemWalk& walk) {
  while (walk.record < walk.records.size()) {
    const SpaceRunning& r = walk.records[walk.record];
    switch (walk.kind) {
      case 0:
        while (walk.index < r.processes.size()) {
          // The index moves on before the filter is applied, so a skipped process is not looked at
          // again.
          const RunningProcess& p = r.processes[walk.index++];
          if ((walk.include_own & 1) != 0 || !p.vasdel) return SpaceItem{&r.space_id, 0, &p};
        }
        break;
      case 1:
        if (walk.index < r.containers.size()) return SpaceItem{&r.space_id, 1, &r.containers[walk.index++]};
        break;
      default:
        if (walk.index < r.builds.size()) return SpaceItem{&r.space_id, 2, &r.builds[walk.index++]};
        break;
    }
    // Reached only when the current list is used up. The index restarts for the next kind, or for
    // the next space's processes after builds, so empty lists and empty spaces are passed over
    // within one call.
    walk.index = 0;
    if (walk.kind < 2) {
      ++walk.kind;
    } else {
      walk.kind = 0;
      ++walk.record;
    }
  }
  return std::nullopt;
}

// Advances the same walk as next_item, so mixing the two on one ItemWalk continues the sequence
// and repeats nothing.
std::optional<SpaceRunning::KindFirstItem> SpaceRunning::next_item_kind_first(ItemWalk& walk) {
  auto item = next_item(walk);
  if (!item) return std::nullopt;
  return KindFirstItem{item->kind, item->record, item->space_id};
}

}  // namespace records
