/*
 * Words the records of runner hosts, jobs and the manager for display, reads repository names and
 * limits from text, and formats times and byte sizes. The public functions do not call one
 * another; those for runners share the separator and the character test defined first. An absent
 * optional value becomes a stock word or empty text, and text that cannot be accepted is reported
 * through the return value, not by an exception.
 */
#include "views/blocks/runner_texts.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace views::runners {
namespace {

// Spelled out as ASCII ranges so that the locale has no say and bytes of non-ASCII text fail. The
// slash is left out on purpose of the set: `is_owner_repo` relies on that.
bool is_repo_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

constexpr const char* kDot = " \u00b7 ";

}  // namespace

std::string describe_runner_host(const records::RunnerHostSummary& summary) {
  const auto& ref = summary.host;
  std::string out = ref.transport == "local" ? std::string("This computer") : "ssh " + ref.ssh.value_or("");
  if (ref.run_as) out += " as " + *ref.run_as;
  // Without a status the line ends after the account, as in "ssh build1 as ci".
  if (!summary.status) return out;
  const auto& s = *summary.status;
  out += kDot;
  out += "linux-" + s.arch;
  out += kDot;
  out += "vasdel-runner " + s.version;
  out += kDot;
  out += "actions/runner " + s.runner_version.value_or("not downloaded");
  out += kDot;
  out += s.docker.rootless ? "Docker rootless" : "Docker none";
  return out;
}

// Splits at the first slash, so "acme/tools" passes while "acme/tools/x" fails on the slash left
// in the name. Only the local view is trimmed: a caller that keeps the text still has the outer
// spaces in it.
bool is_owner_repo(std::string_view text) {
  text = core::trim_unicode(text);
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const auto owner = text.substr(0, slash), name = text.substr(slash + 1);
  if (owner.empty() || name.empty()) return false;
  for (char c : owner)
    if (!is_repo_char(c)) return false;
  for (char c : name)
    if (!is_repo_char(c)) return false;
  return true;
}

LimitInput parse_positive_limit(std::string_view text, std::uint32_t max) {
  text = core::trim_unicode(text);
  if (text.empty()) return NoLimit{};
  // `std::from_chars` takes no leading plus, so one is dropped here; a "+" alone is then invalid,
  // not "no limit".
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return InvalidLimit{};
  for (char c : text)
    if (c < '0' || c > '9') return InvalidLimit{};
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow: "4294967296" does not fit 32 bits and ends here.
  if (ec != std::errc() || end != text.data() + text.size()) return InvalidLimit{};
  if (value < 1 || value > max) return InvalidLimit{};
  return value;
}

std::string runner_state_label(records::RunnerState state, bool last_seen) {
  using S = records::RunnerState;
  std::string word;
  switch (state) {
    case S::Busy: word = "Busy"; break;
    case S::Idle: word = "Idle"; break;
    case S::Connecting: word = "Connecting"; break;
    case S::AwaitingToken: word = "Awaiting token"; break;
    case S::Stopped: word = "Stopped"; break;
    case S::Failed: word = "Failed"; break;
    case S::Offline: word = "Offline"; break;
    case S::Unknown: word = "Unknown"; break;
  }
  if (last_seen) word += " (last seen)";
  return word;
}

// The order of the tests matters: a refusal wins over everything, and a job with no finish time
// reads "Running" even if it carries a conclusion.
std::string job_state_label(const records::RunnerJob& job) {
  if (job.refused) return "Refused (fork)";
  if (!job.finished_at) return "Running";
  if (!job.conclusion || job.conclusion->empty()) return "Done";
  const std::string& c = *job.conclusion;
  if (c == "cancelled") return "Cancelled";
  if (c == "success") return "Succeeded";
  if (c == "failure") return "Failed";
  std::string words = c;
  for (char& ch : words)
    if (ch == '_') ch = ' ';
  // The first character in upper case (it may become several).
  std::size_t first_len = 1;
  // The lead byte of a UTF-8 character tells its length, so the whole character is upper-cased and
  // not just its first byte. "timed_out" becomes "Timed out". `words` is not empty here, since an
  // empty conclusion has already returned "Done".
  const auto lead = static_cast<unsigned char>(words[0]);
  if (lead >= 0xf0) first_len = 4;
  else if (lead >= 0xe0) first_len = 3;
  else if (lead >= 0xc0) first_len = 2;
  // A character cut off at the end of the text must not reach past it.
  first_len = std::min(first_len, words.size());
  return core::to_upper_unicode(words.substr(0, first_len)) + words.substr(first_len);
}

std::string manager_summary(const records::RunnersOverview* overview) {
  if (!overview || !overview->manager) {
    return "Turn it on on the one host whose gh login fetches tokens: it keeps the hosts, and registers ephemeral "
           "runners again after each job.";
  }
  const auto& gh = overview->gh;
  const std::string gh_part = gh.ok ? "gh: logged in as " + gh.user.value_or("") : "gh: " + gh.reason.value_or("");
  return "Manager id " + overview->manager_id + kDot + gh_part;
}

}  // namespace views::runners

namespace views::ui {

std::string format_local_time_ms(std::int64_t ms) {
  // Floor division: an instant before 1970 keeps its second.
  std::int64_t secs = ms / 1000;
  // For -1500 ms the division gives -1 with remainder -500, and this step makes it -2.
  if (ms % 1000 < 0) --secs;
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // The calendar this program tells dates in spans years -262143 to 262143.
  const long long year = static_cast<long long>(local.tm_year) + 1900;
  if (year < -262143 || year > 262143) return {};
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, "%b %-d, %I:%M %p", &local);
  return std::string(buf, n);
}

std::string format_byte_size(std::uint64_t bytes) {
  if (bytes <= 999) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double x = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // Stopping at the last unit keeps the index inside the table: 5,000,000,000,000,000 bytes read
  // "5000 TB".
  while (x >= 1000 && unit < 3) {
    x /= 1000;
    ++unit;
  }
  // Keeps about three digits: 1234567 bytes give "1.23 MB".
  const int decimals = x >= 100 ? 0 : x >= 10 ? 1 : 2;
  std::string number = fmt::format("{:.{}f}", x, decimals);
  // Zeros are dropped only after a decimal point: 1500 bytes go from "1.50" to "1.5 KB", while
  // 150000 stay "150 KB".
  if (number.find('.') != std::string::npos) {
    while (number.ends_with('0')) number.pop_back();
    if (number.ends_with('.')) number.pop_back();
  }
  return number + " " + kUnits[unit];
}

std::string candidate_text(std::optional<std::string_view> prefix, std::string_view label) {
  // A prefix that is present but empty still adds the space.
  if (!prefix) return std::string(label);
  std::string out(*prefix);
  out += ' ';
  out += label;
  return out;
}

ui::Div render_pair_line(std::string_view first, std::string_view second) {
  std::string line(first);
  line += "  ";
  line += second;
  return ui::div().flex_none().min_w(ui::px(0)).overflow_hidden().truncate().child(ui::text(std::move(line)));
}

}  // namespace views::ui
