/*
 * Builds the entries of the block editor's slash menu, recognises a trigger being typed at the
 * caret, formats the dates that two entries type, and remembers recent choices. The recent list
 * stores ids, not entries, so an id is what links a past choice to its entry. To show them, a
 * caller keeps the copy from recent_ids alive, points a RecentEntries at it and calls
 * next_recent_entry until it gives none.
 */
#include "views/editor/slash_menu/slash_menu.hpp"

#include <algorithm>
#include <ctime>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::slash_menu {
namespace {

constexpr std::size_t kMaxRecent = 8;
constexpr std::size_t kMaxQueryBytes = 40;

// True at the text's end or where a UTF-8 character starts; continuation bytes look like 10xxxxxx,
// which the mask turns into 0x80. In "é" (C3 A9) index 1 is refused. The caller checks that at is
// within the text first.
bool on_boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// The recent choices live on the UI thread only.
std::vector<std::string>& recent() {
  static std::vector<std::string> ids;
  return ids;
}

SlashEntry entry(SlashAction action, std::string id, std::string group, std::string title, std::string subtitle,
                 std::vector<std::string> keywords, std::string hint, std::string symbol) {
  return {action, std::move(id), std::move(group), std::move(title), std::move(subtitle), std::move(keywords),
          std::move(hint), std::move(symbol)};
}

// The list's number travels in detail, so IssueMentions becomes {SubList, 4}.
SlashAction sub(SubList list) { return {SlashKind::SubList, static_cast<std::uint8_t>(list)}; }

}  // namespace

// Builds a new vector at each call. Ids must be unique, because next_recent_entry takes the first
// entry that matches.
std::vector<SlashEntry> entries() {
  using K = SlashKind;
  return {
      entry({K::Paragraph, 0}, "text", "Text", "Text", "Plain paragraph", {"paragraph", "plain"}, "", "\u00b6"),
      entry({K::Heading, 1}, "h1", "Text", "Heading 1", "Big section heading", {"title", "h1"}, "#", "H1"),
      entry({K::Heading, 2}, "h2", "Text", "Heading 2", "Medium section heading", {"subtitle", "h2"}, "##", "H2"),
      entry({K::Heading, 3}, "h3", "Text", "Heading 3", "Small section heading", {"h3"}, "###", "H3"),
      entry({K::Bulleted, 0}, "bullet", "Text", "Bulleted list", "", {"ul", "unordered", "bullets"}, "-", "\u2022"),
      entry({K::Numbered, 0}, "numbered", "Text", "Numbered list", "", {"ol", "ordered", "numbers"}, "1.", "1."),
      entry({K::Checklist, 0}, "checklist", "Text", "Checklist", "Tasks to tick off", {"todo", "task", "checkbox"},
            "[]", "\u2610"),
      entry({K::Quote, 0}, "quote", "Text", "Quote", "", {"blockquote", "citation"}, ">", "\u201d"),
      entry({K::Callout, 0}, "callout", "Text", "Callout", "A highlighted note", {"note", "info", "warning", "tip"}, "",
            "!"),
      entry({K::Divider, 0}, "divider", "Text", "Divider", "", {"rule", "hr", "separator", "line"}, "---", "\u2014"),
      entry(sub(SubList::CodeLanguages), "code", "Text", "Code block", "Pick a language", {"snippet", "pre", "fence"},
            "```", "</>"),
      entry({K::Table, 0}, "table", "Text", "Table", "3 columns, header row", {"grid", "columns", "rows"}, "",
            "\u25a6"),
      entry(sub(SubList::IssueMentions), "mention-issue", "References", "Mention issue", "A link to an issue",
            {"issue", "task", "reference", "at"}, "@", "\u25ce"),
      entry(sub(SubList::DocumentMentions), "mention-doc", "References", "Mention document",
            "A link that follows renames", {"doc", "page", "reference", "at"}, "@", "\u25a4"),
      entry(sub(SubList::DocumentLinks), "doc-link", "References", "Link to a document", "A [[Title]] link",
            {"wiki", "page", "doc", "reference"}, "[[", "\u25a4"),
      entry(sub(SubList::MermaidKinds), "mermaid", "Diagrams", "Mermaid diagram", "Flowchart, sequence, gantt\u2026",
            {"diagram", "chart", "flowchart", "sequence", "gantt", "graph"}, "", "\u25c7"),
      entry({K::Today, 0}, "today", "Dates", "Today", "Today\u2019s date", {"date", "now", "day"}, "", "\u25f7"),
      entry({K::Tomorrow, 0}, "tomorrow", "Dates", "Tomorrow", "Tomorrow\u2019s date", {"date", "day"}, "", "\u25f7"),
      entry({K::WriteWithAi, 0}, "ai", "AI", "Write with AI", "Continue, draft, improve, translate\u2026",
            {"ai", "assistant", "write", "generate", "llm"}, "Ctrl+J", "\u2726"),
  };
}

// In "see /he" with the caret at 7 the trigger is at 4 and the query is "he"; in "a/b" a letter
// stands before the slash, so there is none. When the last trigger fails, no earlier one is tried.
// A caret right behind the trigger gives an empty query, which still counts.
std::optional<Trigger> find_trigger(std::string_view text, std::size_t caret, char trigger) {
  if (caret > text.size() || !on_boundary(text, caret)) return std::nullopt;
  const std::size_t at = text.substr(0, caret).rfind(trigger);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view query = text.substr(at + 1, caret - at - 1);
  if (query.size() > kMaxQueryBytes) return std::nullopt;
  // The loop has no increment of its own: decode_utf8 moves i past the character it reads.
  for (std::size_t i = 0; i < query.size();)
    if (core::is_unicode_space(core::decode_utf8(query, i))) return std::nullopt;
  if (at > 0) {
    // Walks back to the lead byte of the character before the trigger, so that a multi-byte space
    // is decoded whole. With a three-byte character in front, the trigger is at 3 and start goes
    // 2, 1, 0.
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    if (!core::is_unicode_space(core::decode_utf8(text, i))) return std::nullopt;
  }
  return Trigger{at, std::string(query)};
}

// Month and day count from 1. 2024-02-28 with an offset of 2 gives 2024-03-01; a negative offset
// goes back.
std::string date_text_from(int year, int month, int day, std::int64_t day_offset) {
  // Calendar arithmetic on the date alone, at noon of a zone without daylight saving time, so no
  // clock change can move it across midnight.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  const std::time_t at = timegm(&tm) + static_cast<std::time_t>(day_offset) * 86400;
  std::tm out{};
  gmtime_r(&at, &out);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &out);
  return buffer;
}

std::string date_text(std::int64_t day_offset) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Local time decides which day is today: on a late evening west of Greenwich the UTC date can
  // already be tomorrow's.
  localtime_r(&now, &local);
  return date_text_from(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, day_offset);
}

std::vector<std::string> recent_ids() { return recent(); }

void record_use(std::string_view id) {
  auto& ids = recent();
  // Removing the id before it goes to the front keeps the list free of duplicates: using c in [a,
  // b, c] gives [c, a, b].
  std::erase(ids, id);
  ids.insert(ids.begin(), std::string(id));
  if (ids.size() > kMaxRecent) ids.resize(kMaxRecent);
}

void reset_recent() { recent().clear(); }

std::optional<SlashEntry> next_recent_entry(RecentEntries& walk, std::span<const SlashEntry> entries) {
  while (walk.given < kRecentEntries && walk.position < walk.recent.size()) {
    // The position moves on before the lookup, so an id without an entry is not met again. With
    // [x, h1, code] and x unknown, the first call returns h1 and leaves position at 2 and given at
    // 1.
    const std::string& id = walk.recent[walk.position++];
    const auto it = std::ranges::find_if(entries, [&](const SlashEntry& e) { return e.id == id; });
    if (it == entries.end()) continue;
    ++walk.given;
    SlashEntry entry = *it;
    entry.group = "Recent";
    return entry;
  }
  return std::nullopt;
}

}  // namespace state::slash_menu
