/*
 * Words the state of messages waiting for an agent: the reason for the wait, a countdown, the
 * place in the queue and a preview. Sorting works on references to the caller's messages, and the
 * position lookup uses that same order, so both agree. The record's own ordering functions,
 * defined at the end, do the sorting for them.
 */
#include "views/model/held_messages/held_messages.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/text.hpp"
#include "views/model/order/names.hpp"

namespace state::held_messages {
namespace {

// The code points Unicode gives the White_Space property, no-break spaces included.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view explain_delivery(std::string_view delivery) {
  if (delivery == "now") return "Goes to the agent in a moment: its prompt is empty";
  if (delivery == "at-reset") return "Waits for its account's usage limit to reset";
  if (delivery == "at-stop") return "Waits for the agent to finish its turn";
  if (delivery == "at-prompt") return "Waits for your next prompt, where you have a draft";
  if (delivery == "needs-you") return "Needs you: no account has room";
  return "Waits until the agent is idle with an empty prompt";
}

std::string format_reset_countdown(double reset_s, double now_s) {
  const double left = reset_s - now_s;
  // Written as a negation so that a NaN difference, for which each comparison is false, also ends
  // here.
  if (!(left >= 1)) return "resets now";
  // Whole seconds, at most the largest 64-bit signed count (2^63 itself no longer fits one).
  constexpr double kBeyondSigned = 9'223'372'036'854'775'808.0;
  // Converting a double that is too large for the integer is undefined, so huge and infinite
  // values are capped before the cast.
  const auto secs = left >= kBeyondSigned ? std::uint64_t{std::numeric_limits<std::int64_t>::max()}
                                          : static_cast<std::uint64_t>(left);
  // At most two units are shown and a zero second one is left out: 93,600 s gives "1d 2h", 7,200 s
  // gives "2h". Once there are days, the minutes are dropped.
  const std::uint64_t days = secs / 86'400, hours = (secs % 86'400) / 3600, minutes = (secs % 3600) / 60;
  if (days > 0) return hours ? fmt::format("resets in {}d {}h", days, hours) : fmt::format("resets in {}d", days);
  if (hours > 0) return minutes ? fmt::format("resets in {}h {}m", hours, minutes) : fmt::format("resets in {}h", hours);
  if (minutes > 0) return fmt::format("resets in {}m", minutes);
  return "resets in <1m";
}

std::string describe_delivery(std::string_view delivery, std::optional<double> resets_at_s, double now_s) {
  // Without a known reset time, "needs-you" gets its plain sentence.
  if (delivery == "needs-you" && resets_at_s)
    return std::string(explain_delivery(delivery)) + ", " + format_reset_countdown(*resets_at_s, now_s);
  return std::string(explain_delivery(delivery));
}

// The references point into `messages`, so the vector must outlive the result and must not
// reallocate meanwhile.
std::vector<std::reference_wrapper<const records::InboxMessage>> sort_by_created(
    const std::vector<records::InboxMessage>& messages) {
  return records::InboxMessage::collect_in_creation_order(messages);
}

std::optional<std::pair<std::size_t, std::size_t>> position_of(const std::vector<records::InboxMessage>& messages,
                                                               std::string_view id) {
  // Sorts afresh on each call. Should an id occur twice, the earlier place in the order is
  // returned.
  const auto sorted = sort_by_created(messages);
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i].get().id == id) return std::pair{i + 1, sorted.size()};
  return std::nullopt;
}

std::string one_line_preview(std::string_view text) {
  std::string joined;
  std::size_t i = 0;
  bool gap = false;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = core::decode_utf8(text, i);
    if (is_white_space(c)) {
      // A gap is only remembered here and written before the next visible character, so white
      // space at the end leaves no trace; the test for an empty result does the same for the
      // start.
      gap = true;
      continue;
    }
    if (gap && !joined.empty()) joined += ' ';
    gap = false;
    // Copies the bytes the decoder stepped over, not a re-encoded character.
    joined.append(text.substr(start, i - start));
  }
  // Counted in characters, not bytes: 80 stay whole, 81 become the first 79 and the ellipsis.
  if (core::utf8_char_count(joined) <= 80) return joined;
  std::string out = joined.substr(0, core::utf8_prefix_bytes(joined, 79));
  out += "\u2026";
  return out;
}

}  // namespace state::held_messages

bool records::InboxMessage::created_sorts_before(const InboxMessage& a, const InboxMessage& b) {
  return views::order::total_order_less(a.created_at, b.created_at);
}

void records::InboxMessage::sort_refs_by_creation(std::vector<std::reference_wrapper<const InboxMessage>>& refs) {
  // The sort has to be stable, since messages with equal times keep the order they came in.
  std::stable_sort(refs.begin(), refs.end(), created_sorts_before);
}

std::vector<std::reference_wrapper<const records::InboxMessage>> records::InboxMessage::collect_in_creation_order(
    std::span<const InboxMessage> messages) {
  std::vector<std::reference_wrapper<const InboxMessage>> out(messages.begin(), messages.end());
  sort_refs_by_creation(out);
  return out;
}
