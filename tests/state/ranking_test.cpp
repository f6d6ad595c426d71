// The palette's ranking and its usage history.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "state/fuzzy.hpp"
#include "state/palette_ranking.hpp"
#include "support/test_folder.hpp"

namespace ranking_test {

namespace {

using namespace state::palette_ranking;

// A fixed time in milliseconds, passed to the ranking as its current time, so that ages near a
// limit do not depend on the clock.
constexpr std::int64_t kNow = 1'800'000'000'000;

PaletteKey key(std::string id, std::string title, EntryKind kind, std::int64_t time = 0,
               std::optional<ConversationState> state = std::nullopt) {
  PaletteKey k;
  k.id = std::move(id);
  k.title = std::move(title);
  k.kind = kind;
  k.time = time;
  k.state = state;
  // Entries start inside the workspace, so a test about scope has to clear this itself.
  k.in_workspace = true;
  return k;
}

// A row holds a position in the key list, so this must get the same list, in the same order, that
// was ranked.
std::vector<std::string> ids(const std::vector<PaletteKey>& keys, const std::vector<PaletteRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(keys[r.index].id);
  return out;
}

std::vector<std::string> labels(const std::vector<PaletteRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.label);
  return out;
}

std::vector<PaletteKey> sample() {
  std::vector<PaletteKey> keys;
  keys.push_back(key("settings.open", "Open settings", EntryKind::Action));
  keys.push_back(key("nav.home", "Go home", EntryKind::Action));
  keys.push_back(key("space:web", "web", EntryKind::Space));
  keys.push_back(key("conversation:a", "Fix login", EntryKind::Conversation, kNow - 1000, ConversationState::Recent));
  keys.push_back(key("conversation:b", "Write docs", EntryKind::Conversation, kNow - 5000, ConversationState::Running));
  // One millisecond past the week, while conversation:f sits exactly on its edge. Together they
  // pin the limit as inclusive.
  keys.push_back(key("conversation:c", "Old work", EntryKind::Conversation, kNow - kWeekMs - 1, ConversationState::Recent));
  // Nearly the newest conversation here, yet stopped, so the empty query must drop it for its
  // state and not for its age.
  keys.push_back(key("conversation:d", "Stuck", EntryKind::Conversation, kNow - 10, ConversationState::Stopped));
  // About 11.6 days old, so older than the week that limits recent conversations. It must still
  // come first, since its state puts it ahead and exempts it from the age limit.
  keys.push_back(key("conversation:e", "Needs an answer", EntryKind::Conversation, kNow - 999'999'999, ConversationState::NeedsYou));
  keys.push_back(key("conversation:f", "Edge of the week", EntryKind::Conversation, kNow - kWeekMs, ConversationState::Recent));
  auto issue = key("issue:1", "WEB-12 Login fails", EntryKind::Issue, kNow - 100);
  issue.keywords = {"WEB-12"};
  keys.push_back(issue);
  auto closed = key("issue:2", "WEB-13 Done thing", EntryKind::Issue, kNow - 50);
  closed.keywords = {"WEB-13"};
  // Closed but newer than issue:1: the empty query leaves it out, while "#" lists it first.
  closed.closed = true;
  keys.push_back(closed);
  keys.push_back(key("document:x", "Plan", EntryKind::Document, kNow - 7));
  keys.push_back(key("skill:review", "Review", EntryKind::Skill));
  return keys;
}

TEST(PaletteRanking, Prefixes) {
  struct Case {
    std::string query;
    std::optional<EntryKind> prefix;
    std::string rest;
  };
  // A prefix counts at the very start of the text as typed: " #x" has a space before the sign, so
  // it stays plain text and is trimmed to "#x". The word form ignores case but needs its colon
  // directly after it. Trimming also covers the no-break space U+00A0 and the ideographic space
  // U+3000.
  const std::vector<Case> cases = {
      {"", std::nullopt, ""},
      {">set", EntryKind::Action, "set"},
      {"@ fix ", EntryKind::Conversation, "fix"},
      {"#", EntryKind::Issue, ""},
      {"#   ", EntryKind::Issue, ""},
      {"/plan", EntryKind::Document, "plan"},
      {":web", EntryKind::Space, "web"},
      {"$x", EntryKind::Skill, "x"},
      {"skill:rev", EntryKind::Skill, "rev"},
      {"SKILL:rev", EntryKind::Skill, "rev"},
      {"skill :rev", std::nullopt, "skill :rev"},
      {" #x", std::nullopt, "#x"},
      {"\u00a0web\u3000", std::nullopt, "web"},
  };
  for (const auto& c : cases) {
    const auto p = parse_query(c.query);
    EXPECT_EQ(p.prefix, c.prefix) << c.query;
    EXPECT_EQ(p.rest, c.rest) << c.query;
  }
}

TEST(PaletteRanking, EmptyQueryArrangement) {
  const auto keys = sample();
  // With false as the third argument, conversations of other workspaces stay out; true lets them
  // in.
  const auto rows = rank(keys, "", false, kNow);
  // Live and recent conversations by state then time; a week-old one just makes it; then the
  // actions in order, the open issues, the documents. No spaces, skills, stopped or older ones.
  EXPECT_EQ(ids(keys, rows),
            (std::vector<std::string>{"conversation:e", "conversation:b", "conversation:a", "conversation:f",
                                      "settings.open", "nav.home", "issue:1", "document:x"}));
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Needs you", "Running", "Recent", "Recent", "Actions", "Actions",
                                                    "Issues", "Documents"}));
}

TEST(PaletteRanking, EmptyQueryShowsTheFiveLatestOpenIssuesAndDocuments) {
  std::vector<PaletteKey> keys;
  // The time grows with i, so the highest number is the newest. Seven of each kind exceed the
  // limit of five, which drops numbers 1 and 2.
  for (int i = 1; i <= 7; ++i) keys.push_back(key("issue:" + std::to_string(i), "Issue", EntryKind::Issue, kNow - 100 + i));
  auto closed = key("issue:closed", "Issue", EntryKind::Issue, kNow);
  closed.closed = true;
  keys.push_back(closed);
  for (int i = 1; i <= 7; ++i) keys.push_back(key("document:" + std::to_string(i), "Doc", EntryKind::Document, kNow - 100 + i));
  keys.push_back(key("nav.home", "Go home", EntryKind::Action));
  // The action leads although it was added last, and the closed issue is missing although it is
  // the newest.
  EXPECT_EQ(ids(keys, rank(keys, "", true, kNow)),
            (std::vector<std::string>{"nav.home", "issue:7", "issue:6", "issue:5", "issue:4", "issue:3", "document:7",
                                      "document:6", "document:5", "document:4", "document:3"}));
  // A prefix alone lists its whole kind.
  EXPECT_EQ(rank(keys, "#", true, kNow).size(), 8u);
  // Neither the limit of five nor the closed filter applies under a prefix: seven open issues and
  // the closed one make 8, and all 7 documents are listed.
  EXPECT_EQ(rank(keys, "/", true, kNow).size(), 7u);
}

TEST(PaletteRanking, PrefixAloneListsItsKindNewestFirst) {
  const auto keys = sample();
  EXPECT_EQ(ids(keys, rank(keys, "#", false, kNow)), (std::vector<std::string>{"issue:2", "issue:1"}));
  EXPECT_EQ(ids(keys, rank(keys, "#  ", false, kNow)), (std::vector<std::string>{"issue:2", "issue:1"}));
  EXPECT_EQ(labels(rank(keys, "#", false, kNow)), (std::vector<std::string>{"Issues", "Issues"}));
  EXPECT_EQ(ids(keys, rank(keys, "skill:", false, kNow)), (std::vector<std::string>{"skill:review"}));
  // A prefix whose kind has no entries gives an empty list; it does not fall back to the other
  // kinds.
  EXPECT_TRUE(rank(std::vector<PaletteKey>{keys[0]}, "$", false, kNow).empty());
}

TEST(PaletteRanking, Scores) {
  auto issue = key("issue:1", "Something unrelated", EntryKind::Issue);
  issue.keywords = {"WEB-12"};
  // An exact identifier scores 1000 though the title does not match.
  EXPECT_NEAR(*score_candidate(issue, "web-12"), 1000, 0.001);
  // Two characters that begin the identifier: 500; one character never gets the prefix bonus.
  EXPECT_NEAR(*score_candidate(issue, "we"), 500, 0.001);
  // The title has no "w" either, so the result is no score at all, which differs from a score of
  // 0: the entry is not a match.
  EXPECT_FALSE(score_candidate(issue, "w").has_value());
  auto single = key("issue:2", "Zed", EntryKind::Issue);
  single.keywords = {"w"};
  // The two-character minimum concerns beginnings. A single character that equals the whole
  // identifier still scores in full.
  EXPECT_NEAR(*score_candidate(single, "w"), 1000, 0.001);
  // A subtitle match counts 2 less than the same match in the title.
  auto by_title = key("a", "login", EntryKind::Action);
  auto by_sub = key("b", "zzz", EntryKind::Action);
  by_sub.subtitle = "login";
  EXPECT_NEAR(*score_candidate(by_title, "log") - *score_candidate(by_sub, "log"), 2, 0.001);
  // Usage counts up to 20 at 0.3 a point; a stopped conversation loses 5.
  auto used = by_title;
  used.usage = 80;
  // The usage of 80 is cut to 20 before it is weighted: 20 * 0.3 = 6. Without the cap the
  // difference would be 24.
  EXPECT_NEAR(*score_candidate(used, "log") - *score_candidate(by_title, "log"), 6, 0.001);
  auto stopped = by_title;
  stopped.state = ConversationState::Stopped;
  EXPECT_NEAR(*score_candidate(by_title, "log") - *score_candidate(stopped, "log"), 5, 0.001);
}

TEST(PaletteRanking, TitleScoresAreTheFuzzyMatchersOwn) {
  // The ranking matches plain ASCII titles on their bytes; its scores must be the matcher's.
  const std::vector<std::string> titles = {"Open settings", "fix-the_login.page/now", "ÄÖÜ straße", "ZOOM in",
                                           "a", "", "Keyboard shortcuts", "K\u212a kelvin"};
  // The Kelvin sign U+212A lowers to a plain "k", so an ASCII query can match a title that is not
  // ASCII, and the other way round. Such pairs show whether the byte path and the full path
  // disagree.
  const std::vector<std::string> queries = {"os", "o s", "FTL", "fix", "zzz", "k", "straße", "\u212a", "in", "sett ings"};
  for (const auto& t : titles)
    for (const auto& q : queries) {
      // The key has no keywords, subtitle, usage or state, so nothing is added to the title's own
      // score and the two results can be compared directly.
      const auto fast = score_candidate(key("x", t, EntryKind::Action), q);
      const auto slow = state::fuzzy::score_match(q, t);
      // This has to stop the test on a mismatch: the next step reads both values, and reading an
      // empty optional is undefined.
      ASSERT_EQ(fast.has_value(), slow.has_value()) << t << " / " << q;
      if (fast) {
        EXPECT_FLOAT_EQ(*fast, *slow) << t << " / " << q;
      }
    }
}

TEST(PaletteRanking, EqualScoresOrderByStateThenTimeThenPlace) {
  std::vector<PaletteKey> keys = {
      key("c1", "same", EntryKind::Conversation, 10, ConversationState::Recent),
      key("c2", "same", EntryKind::Conversation, 5, ConversationState::Running),
      key("a", "same", EntryKind::Action),
      key("c3", "same", EntryKind::Conversation, 20, ConversationState::Recent),
      key("c4", "same", EntryKind::Conversation, 20, ConversationState::Recent),
  };
  // All titles are equal, so the scores tie. The action comes first, then the running c2 although
  // its time 5 is the oldest of the conversations. Among the recent ones 20 goes before 10, and c3
  // before c4 because it stands earlier in the list.
  EXPECT_EQ(ids(keys, rank(keys, "same", true, kNow)), (std::vector<std::string>{"a", "c2", "c3", "c4", "c1"}));
  // With a text query the rows carry no group labels, since hits of different kinds are mixed by
  // score.
  EXPECT_EQ(labels(rank(keys, "same", true, kNow)), std::vector<std::string>(5, ""));
}

// The hit order over scores that plain comparison would call equal or could not place: +0 before
// -0, negatives after zero, and a blocked conversation tied with a command wins on its time.
TEST(PaletteRanking, HitOrderFollowsTheTotalOrderOfFloats) {
  const std::vector<PaletteKey> keys = {
      key("a0", "cmd", EntryKind::Action),
      key("a1", "cmd", EntryKind::Action),
      key("c", "conv", EntryKind::Conversation, kNow - 1000, ConversationState::NeedsYou),
      key("w", "conv", EntryKind::Conversation, kNow, ConversationState::Running),
  };
  struct Case {
    const char* name;
    PaletteHit a, b;
    bool a_first;
  };
  // A hit is a position in the list above and a score. In the second row a plain comparison would
  // find the zeros equal and let position 0 win, so the expected result shows that the sign
  // decides first. In the sixth, the command has time 0 and the conversation kNow - 1000, so the
  // conversation goes first.
  const Case cases[] = {
      {"higher score first", {3, 2.0f}, {0, 1.0f}, true},
      {"+0 before -0", {1, 0.0f}, {0, -0.0f}, true},
      {"-0 after +0", {0, -0.0f}, {1, 0.0f}, false},
      {"a negative score after zero", {0, -0.5f}, {1, 0.0f}, false},
      {"the more negative score last", {0, -3.0f}, {1, -2.0f}, false},
      {"tied: a command and a blocked conversation share rank 0, the later time wins", {0, 1.0f}, {2, 1.0f}, false},
      {"tied: a blocked conversation before a working one however old", {2, 1.0f}, {3, 1.0f}, true},
      {"tied commands keep their places", {0, 1.0f}, {1, 1.0f}, true},
      {"an entry never sorts before itself", {1, 1.0f}, {1, 1.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case matters for sorting: a comparison that puts an element before itself is no
    // strict order, and standard sorts given one have undefined behaviour.
    EXPECT_EQ(hit_sorts_before(keys, c.a, c.b), c.a_first);
  }
}

TEST(PaletteRanking, ScopeAndLimits) {
  std::vector<PaletteKey> keys = {key("a", "alpha", EntryKind::Action)};
  auto outside = key("conversation:o", "alpha two", EntryKind::Conversation, 1, ConversationState::Running);
  outside.in_workspace = false;
  keys.push_back(outside);
  // The outside conversation matches the text as well, so its absence comes from the scope and not
  // from the score.
  EXPECT_EQ(ids(keys, rank(keys, "alpha", false, kNow)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(rank(keys, "alpha", true, kNow).size(), 2u);
  // Seven open issues: the empty query shows the five newest; the whole default list stops at 50,
  // and a match list too.
  std::vector<PaletteKey> many;
  for (int i = 0; i < 7; ++i) many.push_back(key("issue:" + std::to_string(i), "t", EntryKind::Issue, i));
  EXPECT_EQ(ids(many, rank(many, "", false, kNow)),
            (std::vector<std::string>{"issue:6", "issue:5", "issue:4", "issue:3", "issue:2"}));
  std::vector<PaletteKey> mixed;
  for (int i = 0; i < 30; ++i) mixed.push_back(key("document:" + std::to_string(i), "d", EntryKind::Document, i));
  for (int i = 0; i < 30; ++i) mixed.push_back(key("issue:" + std::to_string(i), "i", EntryKind::Issue, i));
  for (int i = 0; i < 42; ++i) mixed.push_back(key("action:" + std::to_string(i), "a", EntryKind::Action));
  // The kinds were added in reverse, yet the actions lead. 42 actions and 5 issues fill 47 rows,
  // which leaves room for 3 of the 5 documents: 29, 28 and 27 at rows 47 to 49.
  const auto defaults = ids(mixed, rank(mixed, "", false, kNow));
  ASSERT_EQ(defaults.size(), kMaxRows);
  EXPECT_EQ(defaults[41], "action:41");
  EXPECT_EQ(defaults[42], "issue:29");
  EXPECT_EQ(defaults[46], "issue:25");
  EXPECT_EQ(defaults[47], "document:29");
  EXPECT_EQ(defaults[49], "document:27");
  std::vector<PaletteKey> lots;
  for (int i = 0; i < 80; ++i) lots.push_back(key(std::to_string(i), "entry", EntryKind::Action));
  // All 80 entries match, so the cut to the row limit comes from the ranking itself.
  EXPECT_EQ(rank(lots, "ent", false, kNow).size(), kMaxRows);
}

TEST(PaletteRanking, Filters) {
  // Positions 0..: an action of another workspace, a conversation of another workspace, then
  // conversations, issues and a document of this one.
  std::vector<PaletteKey> keys;
  auto far_action = key("a", "a", EntryKind::Action);
  // Actions are exempt from the workspace rule: position 0 stays a candidate with the narrow
  // scope, while the conversation at position 1 drops out.
  far_action.in_workspace = false;
  keys.push_back(far_action);
  auto far = key("c:far", "c", EntryKind::Conversation, kNow, ConversationState::Running);
  far.in_workspace = false;
  keys.push_back(far);
  keys.push_back(key("c:edge", "c", EntryKind::Conversation, kNow - kWeekMs, ConversationState::Recent));
  keys.push_back(key("c:old", "c", EntryKind::Conversation, kNow - kWeekMs - 1, ConversationState::Recent));
  // A time after the current one gives a negative age, which must count as recent and not as out
  // of range.
  keys.push_back(key("c:future", "c", EntryKind::Conversation, kNow + 10, ConversationState::Recent));
  keys.push_back(key("c:ancient", "c", EntryKind::Conversation, 0, ConversationState::NeedsYou));
  // This one has neither a state nor a recent time and is still kept at position 6 below, so the
  // age limit does not reach conversations without a state.
  keys.push_back(key("c:unsorted", "c", EntryKind::Conversation, 0));
  keys.push_back(key("c:stopped", "c", EntryKind::Conversation, kNow, ConversationState::Stopped));
  keys.push_back(key("i:open", "i", EntryKind::Issue));
  auto shut = key("i:shut", "i", EntryKind::Issue);
  shut.closed = true;
  keys.push_back(shut);
  keys.push_back(key("d", "d", EntryKind::Document));
  using P = std::vector<std::size_t>;
  EXPECT_EQ(collect_candidates(keys, std::nullopt, false), (P{0, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(collect_candidates(keys, std::nullopt, true).size(), keys.size());
  EXPECT_EQ(collect_candidates(keys, EntryKind::Issue, true), (P{8, 9}));
  EXPECT_EQ(collect_candidates(keys, EntryKind::Conversation, false), (P{2, 3, 4, 5, 6, 7}));
  const P all = collect_candidates(keys, std::nullopt, true);
  // Left out are position 3, one millisecond too old, and position 7, which is stopped. Position 1
  // belongs to another workspace but stays, because the scope was settled when the candidates were
  // collected.
  EXPECT_EQ(recent_conversation_positions(keys, all, kNow), (P{1, 2, 4, 5, 6}));
  EXPECT_EQ(issue_positions(keys, all), (P{8}));
  EXPECT_EQ(document_positions(keys, all), (P{10}));
  // Each keeps only the positions it was given.
  EXPECT_EQ(recent_conversation_positions(keys, P{5, 2}, kNow), (P{5, 2}));
  EXPECT_TRUE(document_positions(keys, P{0, 8}).empty());
  EXPECT_EQ(eligible_positions(keys, P{10, 1, 0, 8}, false, std::nullopt), (P{10, 0, 8})) << "the far entry is no candidate";
  // The prefix narrows further: with the wide scope all four positions would pass, and just the
  // issue at 8 is of the asked kind.
  EXPECT_EQ(eligible_positions(keys, P{10, 1, 0, 8}, true, EntryKind::Issue), (P{8}));
}

TEST(PaletteUsage, Weights) {
  constexpr std::int64_t h = 3'600'000, d = 86'400'000;
  struct Case {
    std::vector<std::int64_t> ages;
    std::uint32_t score;
  };
  // Each limit belongs to the nearer band: an age of exactly one hour still gives 8, and one
  // millisecond more gives 4. A use later than the current time counts as fresh. Twelve fresh uses
  // give 10 * 8 = 80.
  const std::vector<Case> cases = {
      {{}, 0},
      {{0}, 8},
      {{-5}, 8},
      {{h}, 8},
      {{h + 1}, 4},
      {{d + 1}, 2},
      {{7 * d + 1}, 1},
      {{30 * d + 1}, 0},
      {std::vector<std::int64_t>(12, 0), 80},  // only the newest 10 count
  };
  for (const auto& c : cases) {
    std::vector<std::uint64_t> times;
    // The cast is sound because kNow is far larger than the greatest age here, 30 days and a
    // millisecond, so the difference stays positive.
    for (auto age : c.ages) times.push_back(static_cast<std::uint64_t>(kNow - age));
    EXPECT_EQ(usage_score(times, kNow), c.score) << c.ages.size();
  }
}

TEST(PaletteUsage, RecordsKeepTenAndWriteTheFile) {
  // Each run its own folder: the same suite may be running in another checkout at once.
  const test_support::TestFolder dir("vasdel-palette-usage");
  const auto path = dir / "palette.json";
  // The usage history is shared by the whole process, so the test clears what an earlier one may
  // have left before it relies on an empty start.
  state::palette_usage::reset();
  state::palette_usage::record_use("nav.home", 1);  // before loading: nowhere to keep it
  EXPECT_TRUE(state::palette_usage::snapshot().empty());
  state::palette_usage::load(path);
  // Twelve uses at times 1 to 12: the two oldest must fall out, which leaves 3 to 12 in the file.
  for (int i = 1; i <= 12; ++i) state::palette_usage::record_use("nav.home", i);
  state::palette_usage::record_use("a:b", 7);
  // No save call comes before this read, so recording a use has to write the file itself. The text
  // is compared whole: "a:b" stands first although it was recorded last, and there are no spaces.
  EXPECT_EQ(*core::read_file(path), R"({"a:b":[7],"nav.home":[3,4,5,6,7,8,9,10,11,12]})");
  EXPECT_FALSE(std::filesystem::exists(dir / "palette.json.tmp"));
  // A restart reads it back.
  state::palette_usage::reset();
  state::palette_usage::load(path);
  // The ten kept times are 0 to 9 milliseconds old at 12, so each weighs 8 and the sum is 80.
  EXPECT_EQ(state::palette_usage::usage_for_id("nav.home", 12), 80u);
  EXPECT_EQ(state::palette_usage::usage_for_id("missing", 12), 0u);
  // Times are unsigned: one past the signed range reads (a use from the far future counts as
  // recent), a negative one or a malformed file reads as no uses.
  ASSERT_TRUE(core::write_atomic(path, R"({"nav.home":[18446744073709551615]})"));
  state::palette_usage::load(path);
  // One use weighs 8. A result above that would mean that loading had added to the uses already
  // held instead of replacing them.
  EXPECT_EQ(state::palette_usage::usage_for_id("nav.home", 12), 8u);
  for (const char* bad : {R"({"nav.home":[-1]})", "{not json"}) {
    ASSERT_TRUE(core::write_atomic(path, bad));
    state::palette_usage::load(path);
    // The previous load left uses in memory, so an empty snapshot shows that a file that cannot be
    // read also clears them.
    EXPECT_TRUE(state::palette_usage::snapshot().empty()) << bad;
  }
  // Leaves no uses behind for other tests in the same process.
  state::palette_usage::reset();
}

TEST(WordLists, TheRankingLowercasesEveryTextWhole) {
  // The accented capital is lowered too, not just ASCII letters, and "ß" is already lower case, so
  // it stays one letter and is not spelled out as "ss".
  EXPECT_EQ(lowercase_all({"ÀB", "Straße"}), (std::vector<std::string>{"àb", "straße"}));
}

}  // namespace

}  // namespace ranking_test
