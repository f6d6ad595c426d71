#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "records/enums_common.hpp"
#include "state/keymap/commands.hpp"

// Lists of texts made from lists of values, one text per value in order: wire words of codes,
// labels of ids, numbers with a prefix, texts changed in one small way. None of them fails.
namespace state::word_lists {

// "Idle", "Working", "Blocked": the word of one-line agent summaries (not the wire word).
std::string_view activity_debug_word(records::AgentActivity activity);

// The record enumerations are read and written by the JSON codec as plain enumerations, which
// cannot hold functions; their list operations sit in namespaces of the same names here.
namespace AgentActivity {
// The summary word of `activity`, appended to `out`.
void write_debug_word(records::AgentActivity activity, std::string& out);
}  // namespace AgentActivity

namespace IssueStatus {
// The wire words: "backlog", "todo", "in_progress", "in_review", "done", "canceled".
std::vector<std::string> words_of(const std::vector<records::IssueStatus>& statuses);
}  // namespace IssueStatus

namespace IssuePriority {
// The wire words: "none", "urgent", "high", "medium", "low".
std::vector<std::string> words_of(const std::vector<records::IssuePriority>& priorities);
}  // namespace IssuePriority

}  // namespace state::word_lists

namespace json_writer {

// One JSON string value per text, for a field with several values.
std::vector<json::Value> string_values(std::vector<std::string> texts);

}  // namespace json_writer

namespace views::pages::shortcuts_settings {

// The title of the first command with the id, else the id itself.
std::string command_title(std::string_view id, const std::vector<state::CommandSpec>& commands);
std::vector<std::string> command_titles(const std::vector<std::string>& ids,
                                        const std::vector<state::CommandSpec>& commands);

}  // namespace views::pages::shortcuts_settings

namespace views::palette {

// The texts of the first `limit` entries of a list the caller ranked already.
template <typename Score, typename Entry, typename TextOf>
std::vector<std::string> take_top_texts(const std::vector<std::pair<Score, Entry>>& ranked, std::size_t limit,
                                        TextOf text_of) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ranked.size() && i < limit; ++i) out.emplace_back(text_of(ranked[i].second));
  return out;
}

}  // namespace views::palette

namespace strings {

std::vector<std::string> replace_line_feeds(const std::vector<std::string>& texts);  // "\n" -> " "
std::vector<std::string> bullet_lines(const std::vector<std::string>& texts);        // "- " + text
std::vector<std::string> prefixed_numbers(const std::vector<std::uint32_t>& numbers, std::string_view prefix);
std::vector<std::string> text_colon_numbers(const std::vector<std::uint16_t>& numbers, std::string_view text);
std::vector<std::string> colon_numbers(const std::vector<std::uint16_t>& numbers);
std::vector<std::string> into_owned_list(std::vector<std::string_view> texts);

}  // namespace strings
