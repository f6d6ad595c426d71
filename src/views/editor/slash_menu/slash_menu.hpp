#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The block editor's "/" menu: its fixed entries, where a trigger and its query sit before the
// caret, and the entries chosen lately (kept on the UI thread for the session only).
namespace state::slash_menu {

// What choosing an entry does; the codes are the block editor's.
enum class SlashKind : std::uint8_t {
  Paragraph = 0,
  Heading = 1,
  Bulleted = 2,
  Numbered = 3,
  Checklist = 4,
  Quote = 5,
  Callout = 10,
  Divider = 11,
  Table = 12,
  Today = 13,
  Tomorrow = 14,
  SubList = 15,
  WriteWithAi = 16,
};
enum class SubList : std::uint8_t { CodeLanguages = 0, MermaidKinds = 1, DocumentLinks = 2, IssueMentions = 4, DocumentMentions = 5 };

struct SlashAction {
  SlashKind kind = SlashKind::Paragraph;
  std::uint8_t detail = 0;  // the heading's level, or the `SubList`
  bool operator==(const SlashAction&) const = default;
};

struct SlashEntry {
  SlashAction action;
  std::string id;
  std::string group;
  std::string title;
  std::string subtitle;
  std::vector<std::string> keywords;
  std::string hint;
  std::string symbol;
};

std::vector<SlashEntry> entries();

struct Trigger {
  std::size_t offset = 0;  // of the trigger character
  std::string query;
  bool operator==(const Trigger&) const = default;
};
// The last `trigger` before the caret, at the text's start or after white space, followed by at
// most 40 bytes without white space up to the caret.
std::optional<Trigger> find_trigger(std::string_view text, std::size_t caret, char trigger);

// The local date `day_offset` days from today, as "%Y-%m-%d" (what "Today" and "Tomorrow" type).
std::string date_text(std::int64_t day_offset);
// The same from a given local date: whole calendar days added to that day.
std::string date_text_from(int year, int month, int day, std::int64_t day_offset);

// Most recent first, at most 8.
std::vector<std::string> recent_ids();
void record_use(std::string_view id);
// Forgets the recent choices (tests).
void reset_recent();

// A walk over the recent ids (a copy of `recent_ids`) that gives the menu's "Recent" section.
struct RecentEntries {
  std::span<const std::string> recent;
  std::size_t position = 0;
  std::size_t given = 0;
};
inline constexpr std::size_t kRecentEntries = 3;
// The next entry a recent id names, a copy with its group set to "Recent"; ids that name no entry
// are skipped and do not count. None after three entries or when the ids run out.
std::optional<SlashEntry> next_recent_entry(RecentEntries& walk, std::span<const SlashEntry> entries);

}  // namespace state::slash_menu
