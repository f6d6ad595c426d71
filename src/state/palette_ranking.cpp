#include "state/palette_ranking.hpp"

#include <algorithm>
#include <numeric>
#include <bit>
#include <compare>
#include <mutex>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "json/json.hpp"
#include "state/fuzzy.hpp"

namespace state::palette_ranking {

namespace {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_unicode_space(core::decode_utf8(s, next))) break;
    begin = next;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    if (!is_unicode_space(core::decode_utf8(s, at)) || at != end) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// How many open issues, and how many documents, the list without a query shows.
constexpr std::size_t kGlimpse = 5;

std::uint8_t state_rank(const PaletteKey& k) { return k.state ? static_cast<std::uint8_t>(*k.state) : 0; }

// The order of `hit_sorts_before` as one small key per hit, read from the entries once: the
// score (its total order, higher first), the state's rank, the time (later first), the entry,
// and the hit's own place, so that equal hits keep their order.
struct RankKey {
  std::uint64_t time;
  std::uint64_t entry;
  std::uint32_t score;
  std::uint32_t place;
  std::uint8_t state;
  bool operator<(const RankKey& o) const {
    if (score != o.score) return score < o.score;
    if (state != o.state) return state < o.state;
    if (time != o.time) return time < o.time;
    if (entry != o.entry) return entry < o.entry;
    return place < o.place;
  }
};

// Ascending in the key is descending in the time.
std::uint64_t later_first(std::int64_t time) { return ~(static_cast<std::uint64_t>(time) ^ (std::uint64_t{1} << 63)); }

// Ascending in the key is descending in the total order of floats (+0 before -0, NaNs by sign).
std::uint32_t higher_first(float score) {
  const auto bits = std::bit_cast<std::uint32_t>(score);
  const std::uint32_t total = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
  return ~total;
}

RankKey rank_key(const std::vector<PaletteKey>& keys, std::size_t entry, float score, std::size_t place) {
  const PaletteKey& k = keys[entry];
  return {later_first(k.time), entry, higher_first(score), static_cast<std::uint32_t>(place), state_rank(k)};
}

// The first `limit` of the positions in the order of `entry_sorts_before`, in that order. The
// one-key-per-entry selection leaves the others out without ordering them (a long list's entries
// are read once each, not at every comparison); the rows kept are then put in order by the
// unscored order itself.
void keep_top_entries(const std::vector<PaletteKey>& keys, std::vector<std::size_t>& idx, std::size_t limit) {
  if (limit < idx.size()) {
    std::vector<RankKey> ranked;
    ranked.reserve(idx.size());
    for (std::size_t p = 0; p < idx.size(); ++p) ranked.push_back(rank_key(keys, idx[p], 0, p));
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(limit), ranked.end());
    ranked.resize(limit);
    idx.clear();
    for (const auto& r : ranked) idx.push_back(r.entry);
  }
  std::ranges::stable_sort(idx, [&](std::size_t a, std::size_t b) { return entry_sorts_before(keys, a, b); });
}

std::vector<PaletteRow> labelled(const std::vector<PaletteKey>& keys, const std::vector<std::size_t>& idx) {
  std::vector<PaletteRow> rows;
  rows.reserve(std::min(idx.size(), kMaxRows));
  for (std::size_t i : idx) {
    if (rows.size() == kMaxRows) break;
    rows.push_back({i, section_label(keys[i], false)});
  }
  return rows;
}

}  // namespace

ParsedQuery parse_query(std::string_view query) {
  ParsedQuery out;
  std::string_view rest = query;
  if (rest.size() >= 6 && core::iequals_ascii(rest.substr(0, 6), "skill:")) {
    out.prefix = EntryKind::Skill;
    rest.remove_prefix(6);
  } else if (!rest.empty()) {
    switch (rest.front()) {
      case '>': out.prefix = EntryKind::Action; break;
      case '@': out.prefix = EntryKind::Conversation; break;
      case '#': out.prefix = EntryKind::Issue; break;
      case '/': out.prefix = EntryKind::Document; break;
      case ':': out.prefix = EntryKind::Space; break;
      case '$': out.prefix = EntryKind::Skill; break;
      default: break;
    }
    if (out.prefix) rest.remove_prefix(1);
  }
  out.rest = std::string(trim_unicode(rest));
  return out;
}

std::vector<std::size_t> eligible_positions(const std::vector<PaletteKey>& keys, const std::vector<std::size_t>& positions,
                                            bool all_workspaces, std::optional<EntryKind> scope) {
  std::vector<std::size_t> out;
  for (std::size_t i : positions) {
    const PaletteKey& k = keys[i];
    const bool in_scope = k.kind == EntryKind::Action || all_workspaces || k.in_workspace;
    if (in_scope && (!scope || k.kind == *scope)) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> collect_candidates(const std::vector<PaletteKey>& keys, std::optional<EntryKind> scope,
                                            bool all_workspaces) {
  std::vector<std::size_t> all(keys.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  return eligible_positions(keys, all, all_workspaces, scope);
}

std::vector<std::size_t> recent_conversation_positions(const std::vector<PaletteKey>& keys,
                                                       const std::vector<std::size_t>& positions, std::int64_t now) {
  std::vector<std::size_t> out;
  for (std::size_t i : positions) {
    const PaletteKey& k = keys[i];
    if (k.kind != EntryKind::Conversation || k.state == ConversationState::Stopped) continue;
    if (k.state == ConversationState::Recent && now - k.time > kWeekMs) continue;
    out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> issue_positions(const std::vector<PaletteKey>& keys, const std::vector<std::size_t>& positions) {
  std::vector<std::size_t> out;
  for (std::size_t i : positions)
    if (keys[i].kind == EntryKind::Issue && !keys[i].closed) out.push_back(i);
  return out;
}

std::vector<std::size_t> document_positions(const std::vector<PaletteKey>& keys,
                                            const std::vector<std::size_t>& positions) {
  std::vector<std::size_t> out;
  for (std::size_t i : positions)
    if (keys[i].kind == EntryKind::Document) out.push_back(i);
  return out;
}

namespace {

// The query lower-cased once per ranking; candidates that are plain ASCII are then matched on
// their bytes, with the same scores as the general matcher.
struct PreparedQuery {
  std::string_view text;
  std::string ascii;  // lower-cased; set when every character is ASCII
  bool is_ascii = false;
};

PreparedQuery prepare(std::string_view query) {
  PreparedQuery p;
  p.text = query;
  p.is_ascii = true;
  for (char32_t c : core::utf8_to_u32(core::to_lower_unicode(query))) {
    if (c >= 0x80) {
      p.is_ascii = false;
      break;
    }
    p.ascii += static_cast<char>(c);
  }
  return p;
}

bool starts_word_after(char c) { return c == ' ' || c == '\t' || c == '-' || c == '.' || c == '/' || c == '_'; }

std::optional<float> fuzzy_score(const PreparedQuery& q, std::string_view candidate) {
  if (!q.is_ascii || !std::all_of(candidate.begin(), candidate.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return fuzzy::score_match(q.text, candidate);
  if (q.ascii.empty()) return 0.0f;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  float score = 0;
  int run = 0;
  std::size_t at = 0;
  for (char c : q.ascii) {
    std::size_t found = at;
    while (found < candidate.size() && lower(candidate[found]) != c) ++found;
    if (found == candidate.size()) return std::nullopt;
    const std::size_t gap = found - at;
    run = gap > 0 ? 1 : run + 1;
    const bool word_start = found == 0 || starts_word_after(lower(candidate[found - 1]));
    score += 2.0f * static_cast<float>(run) + (word_start ? 3.0f : 0.0f) -
             0.2f * static_cast<float>(std::min<std::size_t>(gap, 5));
    at = found + 1;
  }
  return score - 0.01f * static_cast<float>(candidate.size());
}

std::optional<float> score_prepared(const PaletteKey& key, const PreparedQuery& pq) {
  const std::string_view query = pq.text;
  float base = 0;
  if (!key.keywords.empty()) {
    const std::string q = core::to_lower_unicode(query);
    const bool long_enough = core::utf8_to_u32(q).size() >= 2;
    for (const auto& w : lowercase_all(key.keywords)) {
      if (w == q) {
        base = 1000;
        break;
      }
      if (long_enough && w.size() >= q.size() && w.starts_with(q)) base = 500;
    }
  }
  float score = 0;
  if (auto title = fuzzy_score(pq, key.title)) {
    score = base + *title;
  } else if (auto sub = key.subtitle ? fuzzy_score(pq, *key.subtitle) : std::nullopt) {
    score = base + *sub - 2.0f;
  } else if (base > 0) {
    score = base;
  } else {
    return std::nullopt;
  }
  score += 0.3f * static_cast<float>(std::min<std::uint32_t>(key.usage, 20));
  if (key.state == ConversationState::Stopped) score -= 5.0f;
  return score;
}

}  // namespace

std::vector<std::string> lowercase_all(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(core::to_lower_unicode(t));
  return out;
}

std::optional<float> score_candidate(const PaletteKey& key, std::string_view query) {
  // A ranking scores every candidate against one query: it is prepared once, when it changes.
  thread_local std::string last;
  thread_local PreparedQuery prepared = prepare(last);
  if (query != last) {
    last.assign(query);
    prepared = prepare(last);
  }
  return score_prepared(key, prepared);
}

std::string section_label(const PaletteKey& key, bool studio) {
  switch (key.kind) {
    case EntryKind::Action: return "Actions";
    case EntryKind::Conversation:
      if (!key.state) return "Conversations";
      switch (*key.state) {
        case ConversationState::NeedsYou: return "Needs you";
        case ConversationState::Running: return "Running";
        case ConversationState::Recent: return "Recent";
        case ConversationState::Stopped: return "Stopped";
      }
      return "Conversations";
    case EntryKind::Issue: return studio ? "Requests" : "Issues";
    case EntryKind::Document: return "Documents";
    case EntryKind::Space: return "New conversation in\u2026";
    case EntryKind::Skill: return "Skills";
  }
  return {};
}

bool entry_sorts_before(const std::vector<PaletteKey>& keys, std::size_t a, std::size_t b) {
  const auto sa = state_rank(keys[a]), sb = state_rank(keys[b]);
  if (sa != sb) return sa < sb;
  if (keys[a].time != keys[b].time) return keys[a].time > keys[b].time;
  return a < b;
}

bool hit_sorts_before(const std::vector<PaletteKey>& keys, const PaletteHit& a, const PaletteHit& b) {
  const auto order = std::strong_order(a.score, b.score);
  if (order != 0) return order > 0;
  return entry_sorts_before(keys, a.entry, b.entry);
}

void sort_hits(const std::vector<PaletteKey>& keys, std::vector<PaletteHit>& hits) {
  keep_top_hits(keys, hits, hits.size());
}

void keep_top_hits(const std::vector<PaletteKey>& keys, std::vector<PaletteHit>& hits, std::size_t limit) {
  // The score comes first in the order, so the `limit`-th best score bounds the hits that can make
  // the list: only those have their entries read (the entries are large and scattered; the hits
  // are small and in a row).
  std::uint32_t cut = ~std::uint32_t{0};
  if (limit < hits.size()) {
    if (limit == 0) {
      hits.clear();
      return;
    }
    // One pass with the best `limit` scores so far in a heap whose top is the worst of them: a
    // score that does not beat it (nearly all, once the heap is full) costs one comparison.
    std::vector<std::uint32_t> best;
    best.reserve(limit);
    for (const PaletteHit& h : hits) {
      const std::uint32_t v = higher_first(h.score);
      if (best.size() < limit) {
        best.push_back(v);
        std::ranges::push_heap(best);
      } else if (v < best.front()) {
        std::ranges::pop_heap(best);
        best.back() = v;
        std::ranges::push_heap(best);
      }
    }
    cut = best.front();
  }
  std::vector<RankKey> ranked;
  ranked.reserve(std::min(hits.size(), limit));
  for (std::size_t p = 0; p < hits.size(); ++p)
    if (higher_first(hits[p].score) <= cut) ranked.push_back(rank_key(keys, hits[p].entry, hits[p].score, p));
  // The key orders every hit apart (the place breaks the last ties), so the first `limit` after a
  // selection are exactly the first `limit` of the whole sort.
  if (limit < ranked.size()) {
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(limit), ranked.end());
    ranked.resize(limit);
  }
  // The hits kept are put in order by the hit order itself.
  std::sort(ranked.begin(), ranked.end(), [](const RankKey& a, const RankKey& b) { return a.place < b.place; });
  std::vector<PaletteHit> sorted;
  sorted.reserve(ranked.size());
  for (const auto& r : ranked) sorted.push_back(hits[r.place]);
  std::ranges::stable_sort(sorted, [&](const PaletteHit& a, const PaletteHit& b) { return hit_sorts_before(keys, a, b); });
  hits = std::move(sorted);
}

std::vector<PaletteRow> take_ranked_rows(std::span<const PaletteHit> hits, std::size_t limit) {
  std::vector<PaletteRow> rows;
  rows.reserve(std::min(hits.size(), limit));
  for (const PaletteHit& h : hits.first(std::min(hits.size(), limit))) rows.push_back({h.entry, {}});
  return rows;
}

std::vector<PaletteRow> rank(const std::vector<PaletteKey>& keys, std::string_view query, bool all_workspaces,
                             std::int64_t now) {
  const ParsedQuery parsed = parse_query(query);
  std::vector<std::size_t> candidates = collect_candidates(keys, parsed.prefix, all_workspaces);
  if (!parsed.rest.empty()) {
    std::vector<PaletteHit> hits;
    for (std::size_t i : candidates)
      if (auto s = score_candidate(keys[i], parsed.rest)) hits.push_back({i, *s});
    keep_top_hits(keys, hits, kMaxRows);
    return take_ranked_rows(hits, kMaxRows);
  }
  if (parsed.prefix) {
    keep_top_entries(keys, candidates, kMaxRows);
    return labelled(keys, candidates);
  }
  // The default list: live and recent conversations, every action, then a glimpse of the latest
  // open issues and documents (the "#" and "/" prefixes list them all); the whole list is cut at
  // the row limit.
  std::vector<std::size_t> all = recent_conversation_positions(keys, candidates, now);
  keep_top_entries(keys, all, kMaxRows);
  for (std::size_t i : candidates)
    if (keys[i].kind == EntryKind::Action) all.push_back(i);
  std::vector<std::size_t> issues = issue_positions(keys, candidates);
  std::vector<std::size_t> documents = document_positions(keys, candidates);
  keep_top_entries(keys, issues, kGlimpse);
  keep_top_entries(keys, documents, kGlimpse);
  all.insert(all.end(), issues.begin(), issues.begin() + static_cast<std::ptrdiff_t>(std::min(issues.size(), kGlimpse)));
  all.insert(all.end(), documents.begin(),
             documents.begin() + static_cast<std::ptrdiff_t>(std::min(documents.size(), kGlimpse)));
  return labelled(keys, all);
}

std::uint32_t usage_score(const std::vector<std::uint64_t>& times, std::int64_t now) {
  std::uint32_t score = 0;
  const std::size_t from = times.size() > 10 ? times.size() - 10 : 0;
  const std::uint64_t at = now < 0 ? 0 : static_cast<std::uint64_t>(now);
  for (std::size_t i = from; i < times.size(); ++i) {
    // A use stamped after now (a clock set back) counts as the most recent kind.
    const std::uint64_t age = times[i] >= at ? 0 : at - times[i];
    if (age < 3'600'001) score += 8;
    else if (age < 86'400'001) score += 4;
    else if (age < kWeekMs + 1) score += 2;
    else if (age < 2'592'000'001) score += 1;
  }
  return score;
}

}  // namespace state::palette_ranking

namespace state::palette_usage {

namespace {
// What the user chose, process-wide behind one lock: the times per entry id and the file they
// are kept in (none before start-up found it).
struct PaletteUsage {
  std::mutex lock;
  std::optional<std::filesystem::path> path;
  std::map<std::string, std::vector<std::uint64_t>> uses;
};
PaletteUsage& store() {
  static PaletteUsage s;
  return s;
}
}  // namespace

void load(const std::filesystem::path& path) {
  std::map<std::string, std::vector<std::uint64_t>> uses;
  if (auto text = core::read_file(path, std::size_t(8) << 20))
    if (auto map = json::read<std::map<std::string, std::vector<std::uint64_t>>>(*text)) uses = std::move(*map);
  PaletteUsage& s = store();
  std::lock_guard guard(s.lock);
  s.path = path;
  s.uses = std::move(uses);
}

void reset() {
  PaletteUsage& s = store();
  std::lock_guard guard(s.lock);
  s.path.reset();
  s.uses.clear();
}

std::uint32_t usage_for_id(std::string_view id, std::int64_t now) {
  PaletteUsage& s = store();
  std::lock_guard guard(s.lock);
  if (!s.path) return 0;
  auto it = s.uses.find(std::string(id));
  return it == s.uses.end() ? 0 : palette_ranking::usage_score(it->second, now);
}

void record_use(std::string_view id, std::int64_t time) {
  PaletteUsage& s = store();
  std::lock_guard guard(s.lock);
  if (!s.path) return;
  auto& times = s.uses[std::string(id)];
  times.push_back(time < 0 ? 0 : static_cast<std::uint64_t>(time));
  if (times.size() > 10) times.erase(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() - 10));
  (void)core::write_atomic(*s.path, json::write_compact(s.uses));
}

std::map<std::string, std::vector<std::uint64_t>> snapshot() {
  PaletteUsage& s = store();
  std::lock_guard guard(s.lock);
  return s.uses;
}

}  // namespace state::palette_usage
