#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command palette's ranking: its entries' keys, the typed query and the scope in, at most 50
// rows in display order out; and the history of what the user chose, which lifts entries chosen
// often and lately. The ranking is a pure function; the history is one process-wide value.
namespace state::palette_ranking {

enum class EntryKind : std::uint8_t { Action = 0, Conversation = 1, Issue = 2, Document = 3, Space = 4, Skill = 5 };
enum class ConversationState : std::uint8_t { NeedsYou = 0, Running = 1, Recent = 2, Stopped = 3 };

struct PaletteKey {
  std::string id;  // "page:home", "settings.open", "space:<id>", "conversation:<id>", ...
  std::string title;
  std::vector<std::string> keywords;  // exact and prefix targets (an issue's identifier)
  std::optional<std::string> subtitle;
  std::int64_t time = 0;  // last activity or update, Unix ms
  std::uint32_t usage = 0;
  bool in_workspace = false;
  bool closed = false;
  std::optional<ConversationState> state;
  EntryKind kind = EntryKind::Action;
};

struct PaletteRow {
  std::size_t index = 0;  // into the keys
  std::string label;      // the section it opens; empty: none
  bool operator==(const PaletteRow&) const = default;
};

inline constexpr std::size_t kMaxRows = 50;
inline constexpr std::int64_t kWeekMs = 604'800'000;

// The prefix kind a query selects and the rest of it, trimmed.
struct ParsedQuery {
  std::optional<EntryKind> prefix;
  std::string rest;
};
ParsedQuery parse_query(std::string_view query);

std::vector<PaletteRow> rank(const std::vector<PaletteKey>& keys, std::string_view query, bool all_workspaces,
                             std::int64_t now);

// An entry that matched the typed text, with its score (larger is better).
struct PaletteHit {
  std::size_t entry = 0;  // into the keys
  float score = 0;
};
// The first `limit` of the ranked hits, in rank order, as rows: with a query the sections are
// gone, so each row's label is empty.
std::vector<PaletteRow> take_ranked_rows(std::span<const PaletteHit> hits, std::size_t limit);
// Without text: conversations that need the user first (no state counts as the first), the latest
// activity first, then the entry's place. A total order over distinct places.
bool entry_sorts_before(const std::vector<PaletteKey>& keys, std::size_t a, std::size_t b);
// With text: the higher score first in the total order of floats (+0 before -0), then as above.
bool hit_sorts_before(const std::vector<PaletteKey>& keys, const PaletteHit& a, const PaletteHit& b);
// The hits in that order, equal ones in the order given: each hit's key read once, not at every
// comparison.
void sort_hits(const std::vector<PaletteKey>& keys, std::vector<PaletteHit>& hits);
// The first `limit` hits of that order, in order: the rest are left out without being ordered,
// so ranking many hits for a short list costs a pass over them rather than a sort of them all.
void keep_top_hits(const std::vector<PaletteKey>& keys, std::vector<PaletteHit>& hits, std::size_t limit);
// The four filters that narrow the entries before they are scored or listed. Each walks entry
// positions once and keeps those whose entry passes, in input order.
// Of `positions`: actions always; any entry while every workspace counts; else the shown
// workspace's. With a scope, only that kind.
std::vector<std::size_t> eligible_positions(const std::vector<PaletteKey>& keys, const std::vector<std::size_t>& positions,
                                            bool all_workspaces, std::optional<EntryKind> scope);
// The eligible positions among every key, ascending.
std::vector<std::size_t> collect_candidates(const std::vector<PaletteKey>& keys, std::optional<EntryKind> scope,
                                            bool all_workspaces);
// Conversations that are not stopped; a recent one only when at most a week old.
std::vector<std::size_t> recent_conversation_positions(const std::vector<PaletteKey>& keys,
                                                       const std::vector<std::size_t>& positions, std::int64_t now);
// Issues not kept out of the default list.
std::vector<std::size_t> issue_positions(const std::vector<PaletteKey>& keys, const std::vector<std::size_t>& positions);
std::vector<std::size_t> document_positions(const std::vector<PaletteKey>& keys,
                                            const std::vector<std::size_t>& positions);
// `query` trimmed, not empty.
std::optional<float> score_candidate(const PaletteKey& key, std::string_view query);
std::vector<std::string> lowercase_all(const std::vector<std::string>& texts);  // full Unicode
std::string section_label(const PaletteKey& key, bool studio);
// Over the newest 10 times: 8 within an hour (or in the future), 4 a day, 2 a week, 1 30 days.
std::uint32_t usage_score(const std::vector<std::uint64_t>& times, std::int64_t now);

}  // namespace state::palette_ranking

// What the user chose in the palette: up to 10 times per entry id, kept in "palette.json".
namespace state::palette_usage {

// Reads the file (missing or unreadable: no uses) and keeps its path for later writes. Each time
// is an unsigned millisecond count: a file holding any other value reads as no uses.
void load(const std::filesystem::path& path);
// Forgets the file and every use (tests).
void reset();
std::uint32_t usage_for_id(std::string_view id, std::int64_t now);
// Appends the time (keeping the newest 10) and writes the whole history; a failed write keeps the
// use in memory only. Nothing happens before `load`.
void record_use(std::string_view id, std::int64_t time);
std::map<std::string, std::vector<std::uint64_t>> snapshot();

}  // namespace state::palette_usage
