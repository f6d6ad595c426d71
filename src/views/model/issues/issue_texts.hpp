#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The words and small text steps the issue views share: status labels, the sentence of one
// activity entry, the forge a link opens, a branch name made from a title, and the recognition
// of issue keys, entity references and context kinds in text.
namespace state::issues {

// "Backlog", "Todo", "In progress", "In review", "Done", "Canceled"; another word as it is; no
// word "—".
std::string status_label(const std::optional<std::string>& word);

// What one entry of an issue's activity says ("moved it from Todo to Done", "linked #12", ...);
// an unknown type is said as its word. The merged request's short word follows the app mode.
std::string describe_activity(std::string_view type, const std::optional<std::string>& from,
                              const std::optional<std::string>& to);

// "Open on GitHub", "Open on GitLab" or "Open on the forge", by the address's host.
std::string forge_link_label(std::string_view url);

// A branch name from the title without the identifier: lower case, letters and digits, the
// accented letters plain, everything else a "-" between words; "work" when nothing is left.
std::string branch_slug(std::string_view title, std::string_view identifier);
// The first six non-empty pieces between the "-" of a slug, in order.
std::vector<std::string_view> collect_slug_words(std::string_view slug);

// Whether the text has the form of an issue key: 2 to 6 letters or digits starting with a letter,
// "-", then 1 to 9 digits.
bool looks_like_identifier(std::string_view text);


}  // namespace state::issues

namespace state::issue_view {
// "issue:<36 hex digits or dashes>" or "doc:..." as its kind and id; anything else none.
std::optional<std::pair<std::string, std::string>> parse_entity_ref(std::string_view text);
}  // namespace state::issue_view

namespace records {
struct ConversationSummary;
}  // namespace records

namespace views::issues {

// Each conversation's id to its title, "Untitled agent" for an empty one.
std::map<std::string, std::string> map_conversation_titles(std::span<const records::ConversationSummary> conversations);

}  // namespace views::issues
