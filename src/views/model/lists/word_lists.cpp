/*
 * Turns ids, enum values, numbers and texts into the words that views show. The list functions
 * share one mapping helper, so each gives one result per input, in input order, and leaves its
 * input unchanged. Two of them map a single-item function that can also be called alone.
 */
#include "views/model/lists/word_lists.hpp"

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::word_lists {

namespace {
template <typename T, typename F>
std::vector<std::string> each(const std::vector<T>& items, F f) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& i : items) out.push_back(f(i));
  return out;
}
}  // namespace

std::string_view activity_debug_word(records::AgentActivity activity) {
  switch (activity) {
    case records::AgentActivity::Working: return "Working";
    case records::AgentActivity::Blocked: return "Blocked";
    case records::AgentActivity::Idle: break;
  }
  return "Idle";
}

// One id has its own wording; any other keeps its text with the first letter raised, so "high"
// gives "High".
std::string format_effort_label(std::string_view id) {
  if (id == "xhigh") return "Extra high";
  if (id.empty()) return {};
  // Decoding sets this to the end of the first character, so a multi-byte first letter is raised
  // whole and not cut in the middle.
  std::size_t first_end = 0;
  (void)core::decode_utf8(id, first_end);
  return core::to_upper_unicode(id.substr(0, first_end)) + std::string(id.substr(first_end));
}

std::vector<std::string> format_effort_labels(const std::vector<std::string>& ids) {
  return each(ids, [](const std::string& id) { return format_effort_label(id); });
}

// The first command with the id wins. An unknown id comes back as its own title, so a list of
// titles still matches its ids place by place.
std::string command_title(std::string_view id, const std::vector<CommandSpec>& commands) {
  for (const auto& c : commands)
    if (c.id == id) return c.title;
  return std::string(id);
}

std::vector<std::string> command_titles(const std::vector<std::string>& ids, const std::vector<CommandSpec>& commands) {
  return each(ids, [&](const std::string& id) { return command_title(id, commands); });
}

std::vector<std::string> replace_line_feeds(const std::vector<std::string>& texts) {
  // The text is taken by value because it is edited in place. One space replaces one line feed, so
  // byte lengths and offsets stay the same.
  return each(texts, [](std::string t) {
    for (auto& ch : t)
      if (ch == '\n') ch = ' ';
    return t;
  });
}

std::vector<std::string> lowercase_all(const std::vector<std::string>& texts) {
  return each(texts, [](const std::string& t) { return core::to_lower_unicode(t); });
}

std::vector<std::string> bullet_lines(const std::vector<std::string>& texts) {
  return each(texts, [](const std::string& t) { return "- " + t; });
}

std::vector<std::string> prefixed_numbers(const std::vector<std::uint32_t>& numbers, std::string_view prefix) {
  return each(numbers, [&](std::uint32_t n) { return std::string(prefix) + std::to_string(n); });
}

std::vector<std::string> text_colon_numbers(const std::vector<std::uint16_t>& numbers, std::string_view text) {
  return each(numbers, [&](std::uint16_t n) { return std::string(text) + ":" + std::to_string(n); });
}

std::vector<std::string> colon_numbers(const std::vector<std::uint16_t>& numbers) {
  return each(numbers, [](std::uint16_t n) { return ":" + std::to_string(n); });
}

}  // namespace state::word_lists
