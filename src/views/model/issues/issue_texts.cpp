/*
 * Turns stored issue values and links into the words shown for them, makes branch slugs, and
 * recognises two short text forms. The functions work from their arguments alone, except that
 * `describe_activity` also reads the app mode, and it leans on `status_label` for both ends of a
 * status change. `branch_slug` and `collect_slug_words` fit together: the first leaves single
 * dashes between words, the second cuts at those dashes. The two recognisers answer false or none
 * for malformed text.
 */
#include "views/model/issues/issue_texts.hpp"

#include <array>

#include "core/text.hpp"
#include "records/conversations.hpp"
#include "core/unicode_case.hpp"
#include "state/fuzzy.hpp"
#include "state/page_prefs.hpp"

namespace state::issues {

namespace {

// Compares plain ASCII ranges, so the locale has no say and the bytes of a multi-byte UTF-8 letter
// are never taken for letters.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string status_label(const std::optional<std::string>& word) {
  if (!word) return "\u2014";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> k = {{{"backlog", "Backlog"},
                                                                                    {"todo", "Todo"},
                                                                                    {"in_progress", "In progress"},
                                                                                    {"in_review", "In review"},
                                                                                    {"done", "Done"},
                                                                                    {"canceled", "Canceled"}}};
  for (const auto& [w, label] : k)
    if (*word == w) return std::string(label);
  return *word;
}

std::string describe_activity(std::string_view type, const std::optional<std::string>& from,
                              const std::optional<std::string>& to) {
  // A missing value becomes empty text here so that the sentences can join it directly. Branches
  // that must tell "removed" from "set" therefore test `to` itself, not `t`.
  const std::string f = from.value_or(""), t = to.value_or("");
  if (type == "due") return to ? "set the due date to " + t : "removed the due date";
  if (type == "title") return "renamed it to \u201c" + t + "\u201d";
  // Passes the optionals rather than `f` and `t`, so a missing side gets the label for no word
  // instead of leaving a gap in the sentence.
  if (type == "status") return "moved it from " + status_label(from) + " to " + status_label(to);
  if (type == "labels") return "changed the labels";
  if (type == "parent") return to ? "made it a sub-issue" : "removed the parent";
  if (type == "created") return "created the issue";
  if (type == "content") return "edited the description";
  if (type == "priority") return "set the priority to " + t;
  if (type == "estimate") return to ? "estimated it at " + t : "removed the estimate";
  if (type == "archived") return "archived it";
  if (type == "unarchived") return "restored it";
  if (type == "reviewed") return "reviewed it";
  if (type == "pr-merged") {
    // Studio mode is asked first and wins over the sign. Outside it "!7" reads "saw MR !7 merged"
    // and "#12" reads "saw PR #12 merged".
    const std::string_view word = state::page_prefs::app_mode() == records::AppMode::Studio ? "Update"
                                  : t.starts_with("!")                                            ? "MR"
                                                                                                   : "PR";
    return "saw " + std::string(word) + " " + t + " merged";
  }
  if (type == "link-added") return "linked " + t;
  if (type == "link-removed") return "unlinked " + f;
  if (type == "agent-started") return to ? "started an agent on " + t : "started an agent";
  return std::string(type);
}

std::string forge_link_label(std::string_view url) {
  std::string_view host = url;
  if (const auto scheme = host.find("://"); scheme != std::string_view::npos) {
    host = host.substr(scheme + 3);
    if (const auto second = host.find("://"); second != std::string_view::npos) host = host.substr(0, second);
  }
  // Without a slash `find` gives npos, and `substr` then keeps the whole text.
  host = host.substr(0, host.find('/'));
  std::string lower(host);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The leading dot admits subdomains but keeps "notgithub.com" out. GitLab is matched anywhere in
  // the host instead, so "gitlab.example.org" counts.
  if (lower == "github.com" || lower.ends_with(".github.com")) return "Open on GitHub";
  if (lower.find("gitlab") != std::string::npos) return "Open on GitLab";
  return "Open on the forge";
}

std::string branch_slug(std::string_view title, std::string_view identifier) {
  // Title and identifier are both lowered before the search, so "ENG-12" is found in "Fix eng-12
  // crash".
  std::string text = core::to_lower_unicode(title);
  const std::string id = core::to_lower_unicode(identifier);
  // The guard matters: an empty identifier would match at every position, and each inserted space
  // would lengthen the text, so the loop would not end. A match becomes a space, not nothing, so
  // the words on either side do not run together.
  if (!id.empty())
    for (std::size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + 1)) text.replace(at, id.size(), " ");
  std::string mapped;
  // Works on whole code points, so that an accented letter is looked up as one unit and not byte
  // by byte.
  for (char32_t c : core::utf8_to_u32(text)) {
    if (c < 0x80 && is_ascii_alnum(static_cast<char>(c))) mapped += static_cast<char>(c);
    else if (const auto l = state::fuzzy::folded_letters(c); !l.empty()) mapped += l;
    else mapped += '-';
  }
  std::string out;
  // Joins the non-empty runs with one dash each: "--fix-login-" becomes "fix-login". After the
  // last run `start` is one past the size, which ends the loop.
  for (std::size_t start = 0; start <= mapped.size();) {
    std::size_t end = mapped.find('-', start);
    if (end == std::string::npos) end = mapped.size();
    if (end > start) {
      if (!out.empty()) out += '-';
      out.append(mapped, start, end - start);
    }
    start = end + 1;
  }
  return out.empty() ? "work" : out;
}

// The pieces are views into `slug`, so its text must outlive the result.
std::vector<std::string_view> collect_slug_words(std::string_view slug) {
  // A branch name stays short whatever the title: six words say what the work is.
  constexpr std::size_t kMaxWords = 6;
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The limit counts kept words, not dashes: empty pieces of "a--b" use up none of the six.
  while (start <= slug.size() && out.size() < kMaxWords) {
    std::size_t end = slug.find('-', start);
    if (end == std::string_view::npos) end = slug.size();
    if (end > start) out.push_back(slug.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool looks_like_identifier(std::string_view text) {
  // Splits at the first dash, so a second one lands in the number and fails the digit check:
  // "ab-1-2" is no key.
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  const auto prefix = text.substr(0, dash), number = text.substr(dash + 1);
  // Nine digits at most keep the number within a signed 32-bit integer.
  if (prefix.size() < 2 || prefix.size() > 6 || number.empty() || number.size() > 9) return false;
  const char first = prefix.front();
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  for (char c : prefix)
    if (!is_ascii_alnum(c)) return false;
  for (char c : number)
    if (!is_digit(c)) return false;
  return true;
}

}  // namespace state::issues

namespace state::issue_view {

std::optional<std::pair<std::string, std::string>> parse_entity_ref(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto kind = text.substr(0, colon), id = text.substr(colon + 1);
  // Kinds are matched in lower case only. The length is that of a UUID's usual text form, but the
  // places of the dashes are not checked.
  if ((kind != "doc" && kind != "issue") || id.size() != 36) return std::nullopt;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-')) return std::nullopt;
  return std::make_pair(std::string(kind), std::string(id));
}

}  // namespace state::issue_view

namespace views::issues {

std::map<std::string, std::string> map_conversation_titles(std::span<const records::ConversationSummary> conversations) {
  std::map<std::string, std::string> out;
  // Assigning through `[]` means that a repeated id keeps the title of its last conversation.
  for (const auto& c : conversations) out[c.id] = c.title.empty() ? "Untitled agent" : c.title;
  return out;
}

}  // namespace views::issues
