/*
 * Checks formatted text kept as one plain string plus a list of spans, each laying a mark over a
 * half-open range of byte offsets. Edits change a value in place, and results are compared on the
 * text and on the span list, so the stored order of spans is part of what is checked. The marks at
 * a position decide what typed text looks like, and the boundaries collected from a value feed a
 * walk that hands out one styled run per call until none is left. Markup is written and read
 * separately and then as a round trip, and a shortcut turns markup ending at the caret into a
 * span.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/rich/rich_text.hpp"

namespace {

using state::rich::Mark;
using state::rich::MarkSpan;
using state::rich::RichText;

// The span covers the bytes from a up to, but not including, b.
MarkSpan span(Mark m, std::size_t a, std::size_t b) { return MarkSpan{std::move(m), a, b}; }
// Spans are stored just as given, unsorted and unmerged, so a test can start from any order.
RichText rich(std::string text, std::vector<MarkSpan> spans = {}) { return RichText{std::move(text), std::move(spans)}; }

// Each case replaces the bytes from s up to e with text. With s equal to e it is a plain
// insertion, and with an empty text a deletion.
TEST(RichText, ReplacingARangeGivesTheInsertedTextExactlyTheListedMarks) {
  struct Case {
    const char* name;
    RichText before;
    std::size_t s, e;
    std::string text;
    std::vector<Mark> marks;
    RichText after;
  };
  const Mark link = Mark::link("u");
  // Marks come from the list and not from the surroundings: "xy" put at the end of bold over 0 to
  // 2 leaves that span alone, but with bold listed the span grows to 0 to 4. An insertion inside a
  // link without marks cuts it in two around the new byte. In the last case é takes two bytes, so
  // offset 2 lies just before the exclamation mark, and ü extends the strike to 4.
  const std::vector<Case> cases = {
      {"insert after bold, no marks", rich("abcd", {span(Mark::bold(), 0, 2)}), 2, 2, "xy", {},
       rich("abxycd", {span(Mark::bold(), 0, 2)})},
      {"insert after bold, bold", rich("abcd", {span(Mark::bold(), 0, 2)}), 2, 2, "xy", {Mark::bold()},
       rich("abxycd", {span(Mark::bold(), 0, 4)})},
      {"insert at a link's start", rich("ab", {span(link, 0, 2)}), 0, 0, "x", {}, rich("xab", {span(link, 1, 3)})},
      {"insert inside a link keeps nothing of it", rich("ab", {span(link, 0, 2)}), 1, 1, "x", {},
       rich("axb", {span(link, 0, 1), span(link, 2, 3)})},
      {"delete a span's whole text", rich("abcd", {span(Mark::italic(), 1, 3)}), 1, 3, "", {}, rich("ad")},
      {"delete across a span's end", rich("abcd", {span(Mark::code(), 0, 3)}), 2, 4, "", {},
       rich("ab", {span(Mark::code(), 0, 2)})},
      {"replace inside, span shrinks around", rich("abcdef", {span(Mark::bold(), 0, 6)}), 2, 4, "Z", {Mark::bold()},
       rich("abZef", {span(Mark::bold(), 0, 5)})},
      {"multibyte text", rich("é!", {span(Mark::strike(), 0, 2)}), 2, 2, "ü", {Mark::strike()},
       rich("é\xC3\xBC!", {span(Mark::strike(), 0, 4)})},
  };
  for (const auto& c : cases) {
    // replace_range edits its argument, and the cases are const, so each one is worked on in a
    // copy.
    RichText rt = c.before;
    state::rich::replace_range(rt, c.s, c.e, c.text, c.marks);
    EXPECT_EQ(rt.text, c.after.text) << c.name;
    EXPECT_EQ(rt.spans, c.after.spans) << c.name;
  }
}

TEST(RichText, ToggleRemovesOnlyAGaplessCoverAndAddMergesTouchingSpans) {
  // The two spans touch at 3, so every byte from 0 to 5 is bold and the toggle removes the mark,
  // although no single span covers the selection.
  RichText covered = rich("abcde", {span(Mark::bold(), 0, 3), span(Mark::bold(), 3, 5)});
  state::rich::toggle_mark(covered, 0, 5, Mark::bold());
  EXPECT_TRUE(covered.spans.empty());

  // Byte 2 is not bold, so the toggle adds the mark instead, and the new span absorbs both old
  // ones into one from 0 to 5.
  RichText gap = rich("abcde", {span(Mark::bold(), 0, 2), span(Mark::bold(), 3, 5)});
  state::rich::toggle_mark(gap, 0, 5, Mark::bold());
  EXPECT_EQ(gap.spans, (std::vector<MarkSpan>{span(Mark::bold(), 0, 5)}));

  // Spans stored out of order still cover; another link's target does not; an empty or reversed
  // selection changes nothing.
  RichText stored = rich("abcdefghij", {span(Mark::bold(), 4, 9), span(Mark::bold(), 0, 4)});
  state::rich::toggle_mark(stored, 2, 8, Mark::bold());
  // Removing 2 to 8 trims the first stored span to 8 to 9 and the second to 0 to 2. The remainders
  // keep their stored order, so this list is not sorted by position.
  EXPECT_EQ(stored.spans, (std::vector<MarkSpan>{span(Mark::bold(), 8, 9), span(Mark::bold(), 0, 2)}));
  RichText links = rich("abcdef", {span(Mark::link("a"), 0, 6)});
  state::rich::toggle_mark(links, 1, 3, Mark::link("b"));
  EXPECT_EQ(links.spans.size(), 2u) << "the other target is added beside it";
  // The last pair also starts beyond the six bytes of text.
  for (const auto& [s, e] : {std::pair<std::size_t, std::size_t>{3, 3}, {5, 2}, {9, 1}}) {
    RichText same = rich("abcdef", {span(Mark::bold(), 0, 4)});
    state::rich::toggle_mark(same, s, e, Mark::bold());
    EXPECT_EQ(same.spans, (std::vector<MarkSpan>{span(Mark::bold(), 0, 4)})) << s << "," << e;
  }

  RichText order = rich("abcdef");
  state::rich::add_mark(order, 2, 4, Mark::code());
  state::rich::add_mark(order, 0, 3, Mark::italic());
  state::rich::add_mark(order, 2, 6, Mark::link("b"));
  state::rich::add_mark(order, 2, 3, Mark::link("a"));
  // After adding, spans are ordered by start and then by mark: the three that start at 2 come out
  // as link a, link b, code. The two links overlap but stay apart because their targets differ.
  EXPECT_EQ(order.spans, (std::vector<MarkSpan>{span(Mark::italic(), 0, 3), span(Mark::link("a"), 2, 3),
                                                span(Mark::link("b"), 2, 6), span(Mark::code(), 2, 4)}));

  RichText removal = rich("abcdef", {span(Mark::bold(), 0, 6), span(Mark::italic(), 0, 6)});
  state::rich::remove_mark(removal, 2, 4, Mark::bold());
  // Taking bold out of the middle leaves a piece on either side, while the italic span over the
  // same bytes is untouched.
  EXPECT_EQ(removal.spans,
            (std::vector<MarkSpan>{span(Mark::bold(), 0, 2), span(Mark::bold(), 4, 6), span(Mark::italic(), 0, 6)}));
  // Adding a mark over an empty range stores no span, so the count stays at three.
  state::rich::add_mark(removal, 2, 2, Mark::strike());
  EXPECT_EQ(removal.spans.size(), 3u);
}

TEST(RichText, TypedTextContinuesBoldItalicAndStrikeButNotCodeOrLinks) {
  const RichText rt = rich("hello world", {span(Mark::bold(), 0, 5), span(Mark::code(), 2, 5),
                                           span(Mark::link("u"), 6, 11), span(Mark::italic(), 6, 11)});
  // Bold and code both end at 5, and only bold carries on. At 3 the position is inside both, so
  // both apply. At 6 the link and the italic only begin, so nothing is carried, and at 11, where
  // they end, only the italic is.
  EXPECT_EQ(state::rich::marks_for_insertion_at(rt, 5), std::vector<Mark>{Mark::bold()});
  EXPECT_EQ(state::rich::marks_for_insertion_at(rt, 3), (std::vector<Mark>{Mark::bold(), Mark::code()}));
  EXPECT_EQ(state::rich::marks_for_insertion_at(rt, 6), std::vector<Mark>{});
  EXPECT_EQ(state::rich::marks_for_insertion_at(rt, 11), std::vector<Mark>{Mark::italic()});
  // This looks at the character that starts at the position, so at 6 the link and the italic
  // already count, in contrast to the typing marks.
  EXPECT_EQ(state::rich::collect_marks_at(rt.spans, 6), (std::vector<Mark>{Mark::link("u"), Mark::italic()}));
  // Offsets come back sorted and once each, although 5, 6 and 11 are each the end or start of more
  // than one span.
  EXPECT_EQ(state::rich::collect_span_boundaries(rt), (std::vector<std::size_t>{0, 2, 5, 6, 11}));
}

// The runs a field draws: one per piece between neighbouring boundaries, each with the marks over
// it in drawing order (a link first) and once each, however the spans were listed.
TEST(RichText, StyledRunsCutAtEverySpanEndWithTheirMarksSortedOnce) {
  const Mark link = Mark::link("u");
  // Bold is listed twice over bytes 1 to 3, and the link comes after italic and bold; each run
  // must still show bold once and the link first.
  const RichText rt = rich("hello world", {span(Mark::italic(), 0, 5), span(Mark::bold(), 0, 3),
                                           span(link, 2, 5), span(Mark::bold(), 1, 3)});
  std::vector<std::size_t> bounds = state::rich::collect_span_boundaries(rt);
  bounds.insert(bounds.begin() + 1, 0);  // a cut twice at one place makes no empty run
  // The walk carries the progress from one call to the next, so a second pass over the runs needs
  // a new walk.
  state::rich::StyledRunWalk walk{bounds};
  std::vector<state::rich::StyledRun> runs;
  while (auto run = state::rich::next_styled_run(walk, rt.spans)) runs.push_back(*run);
  using Run = state::rich::StyledRun;
  // Neighbouring runs with equal marks are not joined: 0 to 1 and 1 to 2 stay apart because a span
  // starts at 1. The last run has no marks and reaches 11, so the end of the text is among the
  // boundaries too.
  EXPECT_EQ(runs, (std::vector<Run>{
                      Run{0, 1, {Mark::bold(), Mark::italic()}},
                      Run{1, 2, {Mark::bold(), Mark::italic()}},
                      Run{2, 3, {link, Mark::bold(), Mark::italic()}},
                      Run{3, 5, {link, Mark::italic()}},
                      Run{5, 11, {}},
                  }));
  EXPECT_FALSE(state::rich::next_styled_run(walk, rt.spans).has_value()) << "the walk stays at its end";
}

TEST(RichText, MarksAtAPositionForTypingAndOverARangeKeepTheSpanOrder) {
  namespace rich = state::rich;
  const Mark link = Mark::link("https://x");
  // The spans are out of position order on purpose of the checks below, which expect marks in list
  // order, and bold appears twice with overlapping ranges.
  const std::vector<MarkSpan> spans = {span(Mark::bold(), 0, 10), span(link, 2, 6),  span(Mark::code(), 6, 8),
                                       span(Mark::italic(), 4, 6), span(Mark::strike(), 3, 3),
                                       span(Mark::bold(), 5, 7)};
  using Marks = std::vector<Mark>;
  const Mark b = Mark::bold(), i = Mark::italic(), code = Mark::code();
  struct Case {
    std::size_t p;
    Marks at;
    Marks typing;
  };
  // At 5 the second bold begins, so it counts for the character there but not for typing. At 6 it
  // is already running and counts for both, while code, which starts at 6, counts only for the
  // character.
  const Case cases[] = {
      {0, {b}, {}},                          // a run's start is not carried
      {3, {b, link}, {b, link}},             // the empty span applies nowhere
      {5, {b, link, i, b}, {b, link, i}},    // a mark once per span, in span order
      {6, {b, code, b}, {b, i, b}},          // the link ends here: not carried, italic is
      {8, {b}, {b}},                         // the code run ends here: not carried
      {10, {}, {b}},                         // after the last character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rich::collect_marks_at(spans, c.p), c.at) << c.p;
    EXPECT_EQ(rich::collect_marks_for_typing_at(spans, c.p), c.typing) << c.p;
  }
  EXPECT_EQ(rich::collect_marks_overlapping(spans, 6, 6), (Marks{b, b}));  // strictly around an empty range
  // The range 7 to 9 meets the long bold and the last byte of the code span. The second bold ends
  // at 7 and only touches the range, so it is left out.
  EXPECT_EQ(rich::collect_marks_overlapping(spans, 7, 9), (Marks{b, code}));
  EXPECT_TRUE(rich::collect_marks_at({}, 0).empty());
  EXPECT_TRUE(rich::collect_marks_for_typing_at({}, 3).empty());
  EXPECT_TRUE(rich::collect_marks_overlapping({}, 0, 4).empty());

  // The callers' order: links by target bytes (a prefix first), then bold, italic, strike, code.
  EXPECT_TRUE(Mark::link("a") < Mark::link("ab"));
  EXPECT_TRUE(Mark::link("z") < b);
  EXPECT_TRUE(Mark::strike() < code);
  EXPECT_FALSE(i < i);
}

TEST(RichText, SplitAndAppendKeepEachCharactersMarks) {
  const RichText rt = rich("abcdef", {span(Mark::bold(), 1, 5), span(Mark::italic(), 4, 6)});
  // A span across the cut is divided and the second part is counted from the new start: bold over
  // 1 to 5 becomes 1 to 3 before the cut and 0 to 2 after it.
  const auto [before, after] = state::rich::split_at(rt, 3);
  EXPECT_EQ(before, rich("abc", {span(Mark::bold(), 1, 3)}));
  EXPECT_EQ(after, rich("def", {span(Mark::bold(), 0, 2), span(Mark::italic(), 1, 3)}));
  RichText joined = before;
  // Appending moves the second part's spans up by the three bytes already there, and the bold
  // pieces that then meet at 3 become one span again.
  state::rich::append_rich_text(joined, after);
  EXPECT_EQ(joined, rich("abcdef", {span(Mark::bold(), 1, 5), span(Mark::italic(), 4, 6)}));
  const auto [empty, all] = state::rich::split_at(rt, 0);
  // Splitting at 0 leaves no empty spans behind in the first half.
  EXPECT_EQ(empty, rich(""));
  EXPECT_EQ(all, rt);
}

TEST(RichText, MarkupIsWrittenNestedAndReadBack) {
  struct Case {
    RichText value;
    std::string markup;
  };
  // Crossing spans have to be written nested: for bold over 0 to 4 and italic over 2 to 6, the
  // italic closes at 4 before the bold does and opens again after it, which gives the four stars
  // in a row. Bold that runs past a link is likewise closed inside the label and reopened behind
  // it. A link whose text is its own address is written bare, and a wiki link needs the bar only
  // when its text differs from its target.
  const std::vector<Case> cases = {
      {rich("see x", {span(Mark::link("u"), 4, 5)}), "see [x](u)"},
      {rich("https://a.io", {span(Mark::link("https://a.io"), 0, 12)}), "https://a.io"},
      {rich(" Plan ", {span(Mark::link("wiki:Plan"), 0, 6)}), "[[ Plan ]]"},
      {rich("the plan", {span(Mark::link("wiki:Plan"), 0, 8)}), "[[Plan|the plan]]"},
      {rich("abcdef", {span(Mark::bold(), 0, 4), span(Mark::italic(), 2, 6)}), "**ab*cd****ef*"},
      {rich("a b c d", {span(Mark::bold(), 0, 1), span(Mark::italic(), 2, 3), span(Mark::strike(), 4, 5),
                        span(Mark::code(), 6, 7)}),
       "**a** *b* ~~c~~ `d`"},
      {rich("go here now", {span(Mark::link("u"), 3, 7), span(Mark::bold(), 3, 11)}), "go [**here**](u)** now**"},
      {rich(""), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::rich::to_markup(c.value), c.markup);
  }
  // Those without a link whose label holds markup read back to the same value.
  for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 7u}) {
    EXPECT_EQ(state::rich::parse_markup(cases[i].markup), cases[i].value) << cases[i].markup;
  }
}

TEST(RichText, ReadingMarkup) {
  struct Case {
    std::string markup;
    RichText value;
  };
  // A label is taken as it stands, so the stars in [**b**](u) stay in the text. Underscores inside
  // a word are plain text, a wiki target loses its #Part while the text keeps it, and the full
  // stop after an address is not part of the link. Code closes only at a backtick run as long as
  // its opening one, so "`a`` b`" is one code span. A backslash does not escape a star.
  const std::vector<Case> cases = {
      {"**a** _b_ ~~c~~ `d`", rich("a b c d", {span(Mark::bold(), 0, 1), span(Mark::italic(), 2, 3),
                                               span(Mark::strike(), 4, 5), span(Mark::code(), 6, 7)})},
      {"snake_case_name", rich("snake_case_name")},
      {"[[Doc#Part]]", rich("Doc#Part", {span(Mark::link("wiki:Doc"), 0, 8)})},
      {"[[Doc| The doc ]]", rich("The doc", {span(Mark::link("wiki:Doc"), 0, 7)})},
      {"[**b**](u)", rich("**b**", {span(Mark::link("u"), 0, 5)})},
      {"see https://a.io now", rich("see https://a.io now")},
      {"https://a.io/x. Done", rich("https://a.io/x. Done", {span(Mark::link("https://a.io/x"), 0, 14)})},
      {"*(https://a.io)*", rich("(https://a.io)", {span(Mark::italic(), 0, 14)})},
      {"**a", rich("a")},
      {"2 * 3 * 4", rich("2 * 3 * 4")},
      {"`a*b*`", rich("a*b*", {span(Mark::code(), 0, 4)})},
      {"``", rich("``")},
      {"task```", rich("task```")},
      {"``a`b`` x", rich("a`b x", {span(Mark::code(), 0, 3)})},
      {"`` `a ``", rich("`a", {span(Mark::code(), 0, 2)})},
      {"`a`` b`", rich("a`` b", {span(Mark::code(), 0, 5)})},
      {"[[  ]] x", rich(" x")},
      {"[x](y", rich("[x](y")},
      {"a\\*b", rich("a\\*b")},
      {"__bold__ x", rich("bold x", {span(Mark::bold(), 0, 4)})},
  };
  for (const auto& c : cases) {
    const RichText got = state::rich::parse_markup(c.markup);
    // Text and spans are compared apart, so a failure tells which of the two went wrong.
    EXPECT_EQ(got.text, c.value.text) << c.markup;
    EXPECT_EQ(got.spans, c.value.spans) << c.markup;
  }
}

TEST(RichText, BackticksInTextOrCodeReadBackAsTheyWere) {
  // These values hold backticks or outer spaces that could be taken for the code marks themselves.
  // Code such as " a " must keep both of its spaces, although reading drops one padding space on
  // each side in "`` `a ``".
  const RichText cases[] = {
      rich("task```"),
      rich("a `` b"),
      rich("one ` tick"),
      rich("```"),
      rich("x", {span(Mark::code(), 0, 1)}),
      rich("a`b", {span(Mark::code(), 0, 3)}),
      rich("`x", {span(Mark::code(), 0, 2)}),
      rich("x``", {span(Mark::code(), 0, 3)}),
      rich("``", {span(Mark::code(), 0, 2)}),
      rich(" a ", {span(Mark::code(), 0, 3)}),
      rich(" a`b ", {span(Mark::code(), 0, 5)}),
      rich("see a``b then ```", {span(Mark::code(), 4, 8)}),
      rich("bold `q`", {span(Mark::bold(), 0, 8), span(Mark::code(), 5, 8)}),
  };
  for (const RichText& value : cases) {
    // Only the round trip is checked, not the form of the markup, so the number of backticks used
    // around code may change as long as reading agrees.
    const std::string markup = state::rich::to_markup(value);
    const RichText back = state::rich::parse_markup(markup);
    EXPECT_EQ(back.text, value.text) << markup;
    EXPECT_EQ(back.spans, value.spans) << markup;
  }
}

TEST(RichText, MarkupShortcutsApplyOnlyToCleanlyClosedMarkup) {
  // The caret here is the one expected afterwards; the call below passes the end of the text.
  struct Case {
    std::string text;
    bool applied;
    RichText after;
    std::size_t caret;
  };
  // When markup is applied, the caret moves back by the bytes removed: "say **hi**" has ten bytes,
  // loses four stars and puts the caret at 6. Otherwise text and caret stay as they were. That
  // happens when the closing mark is shorter than the opening one, when the opener follows a
  // letter or is followed by a space, and when there is nothing between the marks.
  const std::vector<Case> cases = {
      {"*a*", true, rich("a", {span(Mark::italic(), 0, 1)}), 1},
      {"**a*", false, rich("**a*"), 4},
      {"x_a_", false, rich("x_a_"), 4},
      {"say **hi**", true, rich("say hi", {span(Mark::bold(), 4, 6)}), 6},
      {"~~no~~", true, rich("no", {span(Mark::strike(), 0, 2)}), 2},
      {"`x`", true, rich("x", {span(Mark::code(), 0, 1)}), 1},
      {"* a*", false, rich("* a*"), 4},
      {"a **", false, rich("a **"), 4},
      {"[[ Plan ]]", true, rich(" Plan ", {span(Mark::link("wiki:Plan"), 0, 6)}), 6},
      {"see [[Plan|the plan]]", true, rich("see the plan", {span(Mark::link("wiki:Plan"), 4, 12)}), 12},
      {"[[ ]]", false, rich("[[ ]]"), 5},
      {"_a_", true, rich("a", {span(Mark::italic(), 0, 1)}), 1},
  };
  for (const auto& c : cases) {
    RichText rt = rich(c.text);
    const auto [applied, caret] = state::rich::apply_markup_shortcut(rt, rt.text.size());
    EXPECT_EQ(applied, c.applied) << c.text;
    EXPECT_EQ(caret, c.caret) << c.text;
    EXPECT_EQ(rt, c.after) << c.text;
  }
  // The text would qualify by itself, but all of it is code, so the stars stay literal.
  RichText in_code = rich("`*a*", {span(Mark::code(), 0, 4)});
  EXPECT_FALSE(state::rich::apply_markup_shortcut(in_code, 4).first);
}

}  // namespace
