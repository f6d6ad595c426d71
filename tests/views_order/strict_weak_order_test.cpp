// Every comparator of the orderings is a strict weak order over random records: a comparator that
// is not one is a crash waiting inside std::sort. Seeded, so a failure reproduces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "state/fuzzy.hpp"
#include "views/model/agent_board/board_order.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/codebase_graph/codebase_layout/codebase_order.hpp"
#include "views/model/document_tree/document_tree.hpp"
#include "views/model/dashboards/dashboards.hpp"
#include "views/pages/home/home_order.hpp"
#include "views/issues/issues_order.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/lists/lists.hpp"
#include "views/model/order/names.hpp"
#include "views/model/strings/name_order.hpp"
#include "views/model/rich/rich_text.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/model/startup/startup.hpp"
#include "state/palette_ranking.hpp"

namespace strict_weak_order_test {

namespace {

using namespace views::order;

// Irreflexive, asymmetric, transitive, and with transitive incomparability, over every triple.
template <typename T, typename Less>
void expect_strict_weak_order(const std::vector<T>& items, const Less& less) {
  // The checks below run over every pair and triple of these items, so a broken rule shows only if
  // the items hold records that break it. The callers therefore draw from small pools, where ties
  // and extreme values come up often.
  const std::size_t n = items.size();
  // The comparator is called once for each ordered pair and its answers kept as 0 or 1. For 40
  // items that is 1,600 calls, and the 64,000 triples below only read the table.
  std::vector<std::vector<char>> lt(n, std::vector<char>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) lt[i][j] = less(items[i], items[j]) ? 1 : 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A failed ASSERT returns from this helper alone, so the calling test goes on to its next
    // comparator and round. It also means the helper must keep returning void.
    ASSERT_FALSE(lt[i][i]) << "irreflexive at " << i;
    for (std::size_t j = 0; j < n; ++j) {
      ASSERT_FALSE(lt[i][j] && lt[j][i]) << "asymmetric at " << i << ", " << j;
      for (std::size_t k = 0; k < n; ++k) {
        if (lt[i][j] && lt[j][k]) {
          ASSERT_TRUE(lt[i][k]) << "transitive at " << i << ", " << j << ", " << k;
        }
        // Two items are incomparable when neither is less than the other, and that must carry over
        // like equality. A plain < over 0.5, NaN and 1.0 breaks it: 0.5 ties with NaN and NaN ties
        // with 1.0, yet 0.5 is less than 1.0, so ij and jk hold and ik does not.
        const bool ij = !lt[i][j] && !lt[j][i], jk = !lt[j][k] && !lt[k][j], ik = !lt[i][k] && !lt[k][i];
        if (ij && jk) {
          ASSERT_TRUE(ik) << "equivalence at " << i << ", " << j << ", " << k;
        }
      }
    }
  }
}

// The one source of random records. Each draw advances rng, so adding, removing or reordering
// draws in a test changes every record after that point. The distribution's mapping is left to the
// standard library, so a seed gives the same records only with the same library.
struct Random {
  std::mt19937_64 rng;
  explicit Random(std::uint64_t seed) : rng(seed) {}
  // Gives 0 to n - 1, so n must be at least 1: for 0 the unsigned n - 1 wraps to the largest
  // value. Used as a condition it is false only for 0, so below(3) is true in about two draws of
  // three.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
  std::int64_t time() {
    // The smallest and largest values are here for comparators that subtract: smallest minus 1
    // overflows, where a comparison does not. With seven values for 40 records, at least one time
    // occurs six times or more, so the tie-breaks are reached.
    static const std::int64_t kTimes[] = {0, 1, -1, 5, 1'700'000'000'000, std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max()};
    return kTimes[below(std::size(kTimes))];
  }
  double number() {
    // Both zeros are equal to < but differ in their sign, and a NaN of either sign is neither less
    // than nor equal to anything. An order that handles only ordinary numbers fails on this pool.
    static const double kNumbers[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e300, -1e300,
                                      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::denorm_min()};
    return kNumbers[below(std::size(kNumbers))];
  }
  std::string name() {
    // The pool pairs names that differ only in case, with letters whose case mapping is irregular:
    // U+0130 lowers to "i" and a combining dot, and a capital sigma has two small forms. "_" lies
    // between "Z" and "a" in ASCII, so its place depends on which case a comparison folds to.
    // "file10" precedes "file2" by bytes and follows it by number.
    static const char* kNames[] = {"",      "a",     "A",      "ab",      "Ab",      "b",        "_x",
                                   "~",     "file2", "file10", "\u00C4r", "\u00E4r", "\u0130",   "i\u0307",
                                   "\u03A3", "\u03C3", "\u039F\u03A3", "\u03BF\u03C2", "Z", "zz"};
    return kNames[below(std::size(kNames))];
  }
};

constexpr int kRounds = 20;
// The work grows with the cube of this: 80 items would make eight times as many triples for each
// comparator and round.
constexpr std::size_t kItems = 40;

TEST(StrictWeakOrders, NameAndNumberOrders) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(round);
    std::vector<std::string> names;
    std::vector<double> numbers;
    for (std::size_t i = 0; i < kItems; ++i) {
      // Names and numbers take turns on one generator, so filling them in two separate loops would
      // give other records for the same seed.
      names.push_back(r.name());
      numbers.push_back(r.number());
    }
    expect_strict_weak_order(names, [](const std::string& a, const std::string& b) {
      return ::strings::is_less_ignoring_case(a, b);
    });
    expect_strict_weak_order(names, [](const std::string& a, const std::string& b) { return bytes_less(a, b); });
    // The numbers include NaNs, so this order has to give them a place of their own; a plain <
    // would fail the tie check here.
    expect_strict_weak_order(numbers, total_order_less);
  }
}

TEST(StrictWeakOrders, AgentOrderComparators) {
  using namespace state::agent_order;
  using views::pages::listing::Number;
  using views::pages::listing::Pair;
  using views::pages::listing::Text;
  using views::pages::listing::CellValue;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    // The trace names the round and the seed is 1000 more, so a failure under "seed 3" was built
    // by Random(1003). Rounds stop at 19, so tests with different thousands never share a seed.
    Random r(1000 + round);
    std::vector<AgentOrderEntry> entries;
    std::vector<AgentOrderSlot> saved;
    std::unordered_map<std::string, std::vector<CellValue>> cells;
    for (std::size_t i = 0; i < kItems; ++i) {
      const std::string name = "agent" + std::to_string(i);
      // Names are unique through the index, while times and the four ranks repeat, so many entries
      // tie on one or both of these.
      entries.push_back({name, std::nullopt, r.time(), static_cast<state::agent_status::StatusRank>(r.below(4))});
      saved.push_back({name, entries.back().rank});
      // Cell numbers are finite: the wire reader refuses any other, and a not-a-number ties with
      // every number, which no order over them can be.
      std::vector<CellValue> row;
      // The row gets a text, a number, a pair, an explicit empty cell or nothing, so values of
      // different kinds are compared with each other as well as with their own kind.
      switch (r.below(5)) {
        case 0: row = {Text{r.name()}}; break;
        // Usually 0 to 3. In one draw of five 1e300 is taken away, and as 3 - 1e300 rounds to
        // -1e300, those cells are all equal as well as very small.
        case 1: row = {Number{static_cast<double>(r.below(4)) - (r.below(5) == 0 ? 1e300 : 0.0)}}; break;
        case 2: row = {Pair{static_cast<double>(r.below(3)), r.below(5) == 0 ? -std::numeric_limits<double>::infinity() : static_cast<double>(r.below(3))}}; break;
        case 3: row = {views::pages::listing::Empty{}}; break;
        default: break;  // no cell at all
      }
      // About one agent in six is left out of the map. That is a different case from an agent
      // whose row is there but has no cell, and the column order meets both.
      if (r.below(6)) cells[name] = std::move(row);
    }
    // Without the shuffle the saved places would run in step with the indices, and a comparator
    // that confused the two would still pass. It has to come before saved_positions, which reads
    // the order of this list.
    std::shuffle(saved.begin(), saved.end(), r.rng);
    const auto positions = saved_positions(saved);
    // The entry comparators take indices and look the records up, so the items under test are just
    // 0 to 39.
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < kItems; ++i) indices.push_back(i);
    expect_strict_weak_order(indices, [&](std::size_t a, std::size_t b) {
      return is_saved_position_before(a, b, entries, positions);
    });
    expect_strict_weak_order(indices, [&](std::size_t a, std::size_t b) { return is_older_entry_before(a, b, entries); });
    expect_strict_weak_order(indices, [&](std::size_t a, std::size_t b) { return is_newer_entry_before(a, b, entries); });

    std::vector<OrderedAgent> rows;
    // Rows differ only in their index and rank; whatever else tells them apart comes from the
    // entries and cells the comparator looks up.
    for (std::size_t i = 0; i < kItems; ++i) rows.push_back({std::nullopt, i, 0, entries[i].rank});
    for (bool ascending : {true, false}) {
      // Descending needs its own check. Turning an order round by negating its answer makes equal
      // cells each come before the other, which the irreflexive check catches.
      const ColumnSort sort{&cells, 0, ascending};
      expect_strict_weak_order(rows, [&](const OrderedAgent& a, const OrderedAgent& b) {
        return is_tree_row_before(a, b, entries, sort);
      });
    }
  }
}

TEST(StrictWeakOrders, DocumentSiblings) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(2000 + round);
    std::vector<records::DocumentEntry> docs(kItems);
    for (auto& d : docs) {
      // Positions may be NaN or a zero of either sign, so the sibling order must place those too.
      // Fields not set here stay at their defaults and are alike in all documents.
      d.position = r.number();
      d.created_at = r.time();
    }
    expect_strict_weak_order(docs, records::DocumentEntry::is_sibling_before);
  }
}

TEST(StrictWeakOrders, BoardCardOrders) {
  using namespace state::agent_board;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(3000 + round);
    std::vector<records::IssueEntry> issues(kItems);
    std::vector<BoardCard> issue_cards, mixed;
    for (std::size_t i = 0; i < kItems; ++i) {
      issues[i].priority = static_cast<records::IssuePriority>(r.below(5));
      issues[i].position = r.number();
      // Left empty in about one issue of three. The time pool holds 0 and negative values, so an
      // absent completion meets times that a careless default could be mistaken for.
      if (r.below(3)) issues[i].completed_at = r.time();
      // The card refers to its issue by index, so card i belongs to issues[i] and the comparators
      // need this same vector passed along.
      BoardCard card{"issue:" + std::to_string(i), {}, i, false, 0, ColumnKind::Backlog};
      // Gives a card zero, one or two agents out of six rows. Cards without agents, cards sharing
      // an agent and one agent listed twice all occur.
      for (std::size_t a = r.below(3); a > 0; --a) card.agents.push_back(r.below(6));
      issue_cards.push_back(card);
      // About half become agent cards, which have one agent, no issue and the same id, so the id
      // cannot separate two of them.
      mixed.push_back(r.below(2) ? card : BoardCard{"agent", {r.below(6)}, std::nullopt, false, 0, ColumnKind::Working});
    }
    // Turns a three-argument test into the two-argument comparator the helper calls. The issues
    // are held by reference and must outlive the result; the test itself is copied.
    const auto with_issues = [&issues](auto test) {
      return [&issues, test](const BoardCard& a, const BoardCard& b) { return test(a, b, issues); };
    };
    expect_strict_weak_order(issue_cards, with_issues(is_card_before_by_state));
    expect_strict_weak_order(issue_cards, with_issues(is_card_newer));
    // Only this order is given the mix of issue and agent cards; the two above get issue cards
    // alone.
    expect_strict_weak_order(mixed, with_issues(card_sorts_before));
  }
}

TEST(StrictWeakOrders, DashboardOrder) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(4000 + round);
    std::vector<records::Dashboard> dashboards(kItems);
    for (std::size_t i = 0; i < kItems; ++i) {
      // Forty draws from forty ids leave some ids repeated and others unused, so two dashboards
      // may share an id and a pinned id may belong to none.
      dashboards[i].id = "d" + std::to_string(r.below(kItems));
      dashboards[i].title = r.name();
      dashboards[i].created_at = r.time();
    }
    std::vector<std::string> pinned_ids;
    for (std::size_t p = r.below(4); p > 0; --p) pinned_ids.push_back("d" + std::to_string(r.below(kItems)));
    // The set holds views into the strings of pinned_ids, so that vector must be complete first: a
    // later push_back could move the strings and leave the views dangling.
    const std::unordered_set<std::string_view> pinned(pinned_ids.begin(), pinned_ids.end());
    expect_strict_weak_order(dashboards, [&](const records::Dashboard& a, const records::Dashboard& b) {
      return state::dashboards::dashboard_sorts_before(a, b, pinned);
    });
  }
}

TEST(StrictWeakOrders, SidebarOrders) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(5000 + round);
    std::vector<records::ConversationSummary> conversations(kItems);
    std::vector<state::pr_card::BadgeCandidate> badges;
    for (std::size_t i = 0; i < kItems; ++i) {
      if (r.below(4)) {
        // The optional needs a value before its members are written, since -> on an empty one is
        // undefined. About one conversation in four stays without a tab.
        conversations[i].tab = records::ConversationTab{};
        conversations[i].tab->number = static_cast<std::uint32_t>(r.below(4));
        conversations[i].tab->pane = static_cast<std::uint32_t>(r.below(3));
      }
      badges.push_back({r.below(5), static_cast<state::pr_card::PullRequestCategory>(r.below(5)), {}});
    }
    // Pointers are taken once the vector is filled and no longer resized, so they stay valid. The
    // lambda below dereferences them, so records are compared and not addresses.
    std::vector<const records::ConversationSummary*> refs;
    for (const auto& c : conversations) refs.push_back(&c);
    expect_strict_weak_order(refs, [](const auto* a, const auto* b) { return records::ConversationSummary::is_before_by_tab(*a, *b); });
    expect_strict_weak_order(badges, state::pr_card::badge_sorts_before);
  }
}

TEST(StrictWeakOrders, TextHits) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(6000 + round);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kItems; ++i) texts.push_back(r.name());
    // The texts are complete before any hit is made, so nothing moves under a hit that refers to
    // its text. Scores take four values, -1.5 to 1.5, so at least ten of the 40 hits share one and
    // are left to the texts.
    std::vector<state::fuzzy::TextHit> hits;
    for (const auto& text : texts)
      // Scores as the matcher gives them: finite. With a NaN the order has cycles (a NaN ties
      // every score and goes on to the texts), which is why the matcher never makes one.
      hits.push_back({text, static_cast<float>(r.below(4)) - 1.5f});
    expect_strict_weak_order(hits, state::fuzzy::text_hit_sorts_before);
  }
}

TEST(StrictWeakOrders, QueueOrders) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(7000 + round);
    std::vector<records::HeavyCommand> commands(kItems);
    for (std::size_t i = 0; i < kItems; ++i) {
      // Ids come from the pool of 20 names, the empty one included, so they repeat. Two commands
      // alike in id and time must come out as ties.
      commands[i].id = r.name();
      commands[i].queued_at = r.time();
    }
    expect_strict_weak_order(commands, records::HeavyQueue::is_command_before);
  }
}

TEST(StrictWeakOrders, PaletteOrders) {
  using namespace state::palette_ranking;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(8000 + round);
    std::vector<PaletteKey> keys(kItems);
    std::vector<PaletteHit> hits;
    std::vector<std::size_t> entries;
    // Unlike the text hits above, these scores include NaNs of both signs, so the hit order has to
    // place them consistently.
    static const float kScores[] = {0.f, -0.f, 1.f, -1.f, std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    for (std::size_t i = 0; i < kItems; ++i) {
      keys[i].time = r.time();
      if (r.below(2)) keys[i].state = static_cast<ConversationState>(r.below(4));
      entries.push_back(i);
      // A hit refers to its key by index. Some keys get several hits and some none, so two hits
      // can share a key and differ only in score, or match in full.
      hits.push_back({r.below(kItems), kScores[r.below(std::size(kScores))]});
    }
    expect_strict_weak_order(entries, [&](std::size_t a, std::size_t b) { return entry_sorts_before(keys, a, b); });
    expect_strict_weak_order(hits, [&](const PaletteHit& a, const PaletteHit& b) { return hit_sorts_before(keys, a, b); });
  }
}

TEST(StrictWeakOrders, CodebaseOrders) {
  using namespace state::codebase_layout;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(9000 + round);
    std::vector<TreemapChild> items;
    Barycenters centres;
    std::vector<std::size_t> nodes;
    // Both compare weights as numbers do, a NaN incomparable with everything (which no order is
    // over NaNs: the layout never makes one); over the numbers they are strict weak orders.
    auto number = [&r] {
      // Draws again until the value is not a NaN; ten of the pool's twelve values qualify, so this
      // soon ends. Infinities and both zeros stay in.
      double x = r.number();
      while (std::isnan(x)) x = r.number();
      return x;
    };
    for (std::size_t i = 0; i < kItems; ++i) {
      items.push_back({r.name(), number()});
      // Every node gets a centre, so the rank comparison below always finds one for both sides.
      centres[i] = number();
      nodes.push_back(i);
    }
    expect_strict_weak_order(items, treemap_item_before);
    expect_strict_weak_order(nodes, [&](std::size_t a, std::size_t b) { return is_before_by_mapped_rank(a, b, centres); });
  }
}

TEST(StrictWeakOrders, IssueOrders) {
  using namespace issues;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(10000 + round);
    std::vector<records::IssueEntry> entries(kItems);
    std::vector<records::IssueLabel> labels(kItems);
    for (std::size_t i = 0; i < kItems; ++i) {
      auto& e = entries[i];
      e.id = r.name();
      e.title = r.name();
      // Only 0 to 3, so numbers repeat, and a comparator cannot count on them to settle a tie.
      e.number = r.below(4);
      e.priority = static_cast<records::IssuePriority>(r.below(5));
      e.position = r.number();
      e.created_at = r.time();
      e.updated_at = r.time();
      labels[i] = {r.name(), "w", r.name(), "", false, {}};
    }
    std::vector<const records::IssueEntry*> refs;
    std::vector<const records::IssueLabel*> label_refs;
    // Both lists hold pointers into vectors that are already full; growing either vector
    // afterwards would invalidate them.
    for (std::size_t i = 0; i < kItems; ++i) {
      refs.push_back(&entries[i]);
      label_refs.push_back(&labels[i]);
    }
    // The bound is written out, not taken from the enum: an ordering with a value past 5 is not
    // covered until it is raised.
    for (int ordering = 0; ordering < 6; ++ordering)
      for (auto direction : {SortDirection::Ascending, SortDirection::Descending}) {
        const IssueOrder order{static_cast<IssueOrdering>(ordering), direction};
        expect_strict_weak_order(refs, order);
        // The sort that makes each key once gives what the comparator gives.
        auto by_comparator = refs, by_sort = refs;
        // Both sorts start from the same list. A stable sort keeps equal issues in that order, and
        // the comparison below is of pointers, so sort_issues must agree on ties too.
        std::ranges::stable_sort(by_comparator, order);
        state::issue_view::sort_issues(by_sort, order.ordering, direction);
        EXPECT_EQ(by_sort, by_comparator);
      }
    expect_strict_weak_order(label_refs, [](const auto* a, const auto* b) { return records::IssueLabel::is_before_by_name(*a, *b); });
    std::vector<std::string> order_list;
    // Holds up to four names, possibly none and possibly repeated, so most keys are missing from
    // it and the order must still rank them.
    for (std::size_t i = r.below(5); i > 0; --i) order_list.push_back(r.name());
    std::vector<std::string> keys;
    // About one key in six is "none", a word the name pool lacks, so the flag below has keys to
    // act on.
    for (std::size_t i = 0; i < kItems; ++i) keys.push_back(r.below(6) ? r.name() : "none");
    for (bool none_last : {false, true})
      expect_strict_weak_order(keys, [&](const std::string& a, const std::string& b) {
        return state::issue_view::group_sorts_before(a, b, none_last, order_list);
      });
    // A three-way comparison becomes a less-than by testing for a negative result; 0 counts as a
    // tie.
    expect_strict_weak_order(keys, [](const std::string& a, const std::string& b) { return ::strings::compare_natural(a, b) < 0; });
  }
}

TEST(StrictWeakOrders, RichTextOrders) {
  using state::rich::MarkSpan;
  using state::rich::Mark;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(11000 + round);
    std::vector<MarkSpan> spans;
    // Start is 0 to 3 and end 0 to 8, drawn apart, so a span may end before it starts, as 3 to 1
    // does. Half the marks carry a text whatever their kind. The orders must hold for these too.
    for (std::size_t i = 0; i < kItems; ++i)
      spans.push_back({{static_cast<Mark::Kind>(r.below(5)), r.below(2) ? r.name() : ""}, r.below(4), r.below(9)});
    std::vector<Mark> marks;
    for (const auto& s : spans) marks.push_back(s.mark);
    expect_strict_weak_order(marks, [](const Mark& a, const Mark& b) { return a < b; });
    expect_strict_weak_order(spans, state::rich::is_mark_span_before);
  }
}

TEST(StrictWeakOrders, CanvasNestingOrders) {
  using namespace state::canvas;
  using namespace state::canvas_provenance;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    Random r(12000 + round);
    std::vector<TabDepthEntry> tabs;
    std::vector<DepthOfCard> cards;
    for (std::size_t i = 0; i < kItems; ++i) {
      // Both numbers repeat across the 40 tabs, so entries can match in one member or in both.
      tabs.emplace_back(r.below(4), r.below(kItems));
      // The optional is empty in about one card of four and otherwise 0 to 3, so an absent depth
      // is compared with a real 0.
      cards.emplace_back(r.below(kItems), r.below(4) ? std::optional<std::uint64_t>(r.below(4)) : std::nullopt);
    }
    expect_strict_weak_order(tabs, tab_sorts_deeper);
    expect_strict_weak_order(cards, is_deeper_entry_before);
  }
}

}  // namespace

}  // namespace strict_weak_order_test
