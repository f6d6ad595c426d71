/*
 * Decides one record at a time whether a conversation or issue belongs under a request, and
 * whether an issue passes a search. The ownership tests compare ids, URLs and branch names
 * exactly. The search folds both the query and the issue's text with `fold_to_ascii`, so that case
 * and Latin accents do not matter, then looks for each query word as a substring.
 */
#include "views/model/lists/record_filters.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"

namespace state::record_filters {
namespace {

// A no-break space (U+00A0) separates words too; a zero-width space (U+200B) does not.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// U+00C0 to U+00FF in plain letters; "" keeps the character.
constexpr std::array<std::string_view, 64> kLatin1 = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",   "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",   "o", "u", "u", "u", "u", "y", "th", "y"};

// U+0100 to U+017F by ranges of the same plain letters.
struct Range {
  char32_t last;
  std::string_view plain;
};
// Must stay sorted by `last`, as the first entry not below the character wins: U+0142 passes
// 0x0138 and stops at 0x0142, "l". The final entry, 0x017F, guarantees a match, so `fold_to_ascii`
// dereferences the result unchecked.
constexpr std::array<Range, 22> kExtendedA = {{
    {0x0105, "a"}, {0x010D, "c"},  {0x0111, "d"}, {0x011B, "e"}, {0x0123, "g"}, {0x0127, "h"}, {0x0131, "i"},
    {0x0133, "ij"}, {0x0135, "j"}, {0x0138, "k"}, {0x0142, "l"}, {0x014B, "n"}, {0x0151, "o"}, {0x0153, "oe"},
    {0x0159, "r"}, {0x0161, "s"},  {0x0167, "t"}, {0x0173, "u"}, {0x0175, "w"}, {0x0178, "y"}, {0x017E, "z"},
    {0x017F, "s"},
}};

std::vector<std::string> words_of(std::string_view folded) {
  std::vector<std::string> out;
  std::string word;
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t start = i;
    // `decode_utf8` advances `i` past the character, so `start` to `i` spans its bytes.
    if (is_white_space(core::decode_utf8(folded, i))) {
      if (!word.empty()) out.push_back(std::move(word)), word.clear();
    } else {
      word.append(folded.substr(start, i - start));
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

}  // namespace

std::string fold_to_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = core::decode_utf8(text, i);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (c >= 0xC0 && c <= 0xFF && !kLatin1[c - 0xC0].empty()) {
      out += kLatin1[c - 0xC0];
    } else if (c >= 0x100 && c <= 0x17F) {
      const auto* r = std::find_if(kExtendedA.begin(), kExtendedA.end(), [c](const Range& x) { return c <= x.last; });
      out += r->plain;
    } else {
      // Other characters keep their bytes and their case, so the result can still hold non-ASCII
      // text.
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

bool owns_conversation(const RequestContext& cx, const records::ConversationSummary& conversation) {
  if (conversation.archived) return false;
  const auto& request = *cx.request;
  if (request.conversation_id && *request.conversation_id == conversation.id) return true;
  for (const auto& opened : conversation.pull_requests)
    if (opened.url == request.url) return true;
  // Reached only when neither the request's own conversation id nor an opened pull request's URL
  // matched.
  if (cx.checkout_space_id) return conversation.space_id == *cx.checkout_space_id;
  return false;
}

bool owns_issue(const RequestContext& cx, const records::IssueEntry& issue) {
  if (issue.links.empty()) return false;
  const auto& request = *cx.request;
  // Without this, a request with no branch would match a link whose branch name is empty.
  const bool no_branch = request.branch.empty();
  for (const auto& link : issue.links) {
    if (const auto* pr = std::get_if<records::IssueLink::Pr>(&link)) {
      if (pr->url == request.url) return true;
    } else if (const auto* branch = std::get_if<records::IssueLink::Branch>(&link); branch && !no_branch) {
      // The name alone is not enough: the link's space must also be in the request's group. With
      // no group set, branch links never match.
      if (branch->name == request.branch && cx.group_space_ids && cx.group_space_ids->contains(branch->space_id))
        return true;
    }
  }
  return false;
}

bool issue_passes(const SearchContext& cx, const records::IssueEntry& issue) {
  const auto rules = [&] { return !cx.rules_pass || cx.rules_pass(issue); };
  const auto words = words_of(fold_to_ascii(cx.query));
  if (words.empty()) return rules();
  // A search hit skips the word test but not the rules.
  if (cx.found_ids && cx.found_ids->contains(issue.id)) return rules();
  const std::string haystack = fold_to_ascii(issue.identifier + " " + issue.title);
  // Words may match in any order and inside longer ones: "log fix" finds "Fix login".
  for (const auto& w : words)
    if (haystack.find(w) == std::string::npos) return false;
  return rules();
}

}  // namespace state::record_filters
