/*
 * Makes display and wire texts from lists of codes, ids, numbers and strings. Most list functions
 * pass their own small conversion to the shared helper `each`, which fixes the order and the
 * length of the result; string_values runs its own loop so that it can move its texts.
 */
#include "views/model/word_lists/word_lists.hpp"

#include "json/describe.hpp"

namespace {

// Calls `f` once per item, so result i belongs to item i and an empty list gives an empty one.
// Callers may rely on matching the two lists by index.
template <typename T, typename F>
std::vector<std::string> each(const std::vector<T>& items, F f) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& i : items) out.push_back(f(i));
  return out;
}

// A code indexes its enumeration's words directly: the codes are the program's own, always in range.
template <typename E>
std::vector<std::string> wire_words(const std::vector<E>& codes) {
  // The word's position must equal the code's numeric value: a code of value 2 takes the third
  // word. Reordering an enumeration without its words would shift the texts silently.
  return each(codes, [](E code) { return std::string(json::description<E>.words[static_cast<std::size_t>(code)]); });
}

}  // namespace

namespace state::word_lists {

// Idle leaves the switch and shares the final return, which also answers for a value outside the
// enumeration. The view points to a literal, so it stays valid for the whole run.
std::string_view activity_debug_word(records::AgentActivity activity) {
  switch (activity) {
    case records::AgentActivity::Working: return "Working";
    case records::AgentActivity::Blocked: return "Blocked";
    case records::AgentActivity::Idle: break;
  }
  return "Idle";
}

void AgentActivity::write_debug_word(records::AgentActivity activity, std::string& out) {
  out += activity_debug_word(activity);
}

std::vector<std::string> IssueStatus::words_of(const std::vector<records::IssueStatus>& statuses) {
  return wire_words(statuses);
}

std::vector<std::string> IssuePriority::words_of(const std::vector<records::IssuePriority>& priorities) {
  return wire_words(priorities);
}

}  // namespace state::word_lists

namespace json_writer {

// The list is taken by value so that its texts can be moved out; `each` hands out const items and
// could only copy them.
std::vector<json::Value> string_values(std::vector<std::string> texts) {
  std::vector<json::Value> out;
  out.reserve(texts.size());
  for (auto& t : texts) out.emplace_back(std::move(t));
  return out;
}

}  // namespace json_writer

namespace views::pages::shortcuts_settings {

std::string command_title(std::string_view id, const std::vector<state::CommandSpec>& commands) {
  for (const auto& c : commands)
    if (c.id == id) return c.title;
  return std::string(id);
}

// An unknown id keeps its place as its own title, and repeated ids give repeated titles.
std::vector<std::string> command_titles(const std::vector<std::string>& ids,
                                        const std::vector<state::CommandSpec>& commands) {
  return each(ids, [&](const std::string& id) { return command_title(id, commands); });
}

}  // namespace views::pages::shortcuts_settings

namespace strings {

std::vector<std::string> replace_line_feeds(const std::vector<std::string>& texts) {
  // The text is taken by value, so the edit touches a copy and the caller's list stays as it was.
  // Only "\n" is replaced: "a\r\nb" keeps its "\r".
  return each(texts, [](std::string t) {
    for (auto& ch : t)
      if (ch == '\n') ch = ' ';
    return t;
  });
}

// A text of several lines gets the marker on its first line only.
std::vector<std::string> bullet_lines(const std::vector<std::string>& texts) {
  return each(texts, [](const std::string& t) { return "- " + t; });
}

std::vector<std::string> prefixed_numbers(const std::vector<std::uint32_t>& numbers, std::string_view prefix) {
  return each(numbers, [&](std::uint32_t n) { return std::string(prefix) + std::to_string(n); });
}

// "host" with 80 and 443 gives "host:80" and "host:443".
std::vector<std::string> text_colon_numbers(const std::vector<std::uint16_t>& numbers, std::string_view text) {
  return each(numbers, [&](std::uint16_t n) { return std::string(text) + ":" + std::to_string(n); });
}

std::vector<std::string> colon_numbers(const std::vector<std::uint16_t>& numbers) {
  return each(numbers, [](std::uint16_t n) { return ":" + std::to_string(n); });
}

// The viewed texts need to live only until this returns, as the result holds copies.
std::vector<std::string> into_owned_list(std::vector<std::string_view> texts) {
  return each(texts, [](std::string_view t) { return std::string(t); });
}

}  // namespace strings
