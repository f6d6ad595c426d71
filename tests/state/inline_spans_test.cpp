/*
 * Checks how push_inline_span builds a list of styled text ranges: a new run either lengthens the
 * last span or is appended as its own. Each case starts from a given list, pushes its runs in
 * order and compares the whole list, so a wrong join, a lost span and a changed neighbour all
 * show. A further test checks that a span keeps its link text after the style it came from has
 * changed.
 */
#include <gtest/gtest.h>

#include "views/model/blocks/blocks.hpp"

namespace {

using state::blocks::InlineSpan;
using state::blocks::InlineStyle;
using state::blocks::push_inline_span;

// Spreads the style over the span's fields by position, with the final false marking it as text,
// so the order must match the struct's declaration.
InlineSpan text(std::uint64_t start, std::uint64_t end, InlineStyle s = {}) {
  return InlineSpan{s.link, s.bold, s.italic, s.code, s.strike, start, end, false};
}
InlineSpan syntax(std::uint64_t start, std::uint64_t end) {
  InlineSpan s = text(start, end);
  s.syntax = true;
  return s;
}

// A join needs three things at once: the last span is text, its style is equal, and its end is the
// new start. Thus 0-5 and 5-9 in bold become 0-9, while 6-9 after 0-5 leaves a gap and 4-9
// overlaps, so both stay apart. A run whose end is not past its start adds nothing.
TEST(InlineSpans, RunsOfOneStyleJoinOnlyWhenTheyTouchTheLastTextSpan) {
  const InlineStyle bold{std::nullopt, true};
  const InlineStyle italic{std::nullopt, false, true};
  const InlineStyle link_a{std::string("a"), false};
  const InlineStyle link_b{std::string("b"), false};
  // An engaged but empty link differs from no link at all, so it must not join plain text.
  const InlineStyle empty_link{std::string(""), false};
  struct Push {
    std::uint64_t start, end;
    InlineStyle style;
  };
  struct Case {
    const char* name;
    std::vector<InlineSpan> before;
    std::vector<Push> pushes;
    std::vector<InlineSpan> after;
  };
  const Case cases[] = {
      {"first on an empty list", {}, {{0, 5, bold}}, {text(0, 5, bold)}},
      {"empty run", {text(0, 5)}, {{5, 5, {}}}, {text(0, 5)}},
      {"reversed run", {text(0, 5)}, {{6, 5, {}}}, {text(0, 5)}},
      {"touching, same style", {text(0, 5, bold)}, {{5, 9, bold}}, {text(0, 9, bold)}},
      {"after a syntax span", {syntax(0, 5)}, {{5, 9, {}}}, {syntax(0, 5), text(5, 9)}},
      {"one flag differs", {text(0, 5, bold)}, {{5, 9, italic}}, {text(0, 5, bold), text(5, 9, italic)}},
      {"two link targets", {text(0, 5, link_a)}, {{5, 9, link_b}}, {text(0, 5, link_a), text(5, 9, link_b)}},
      {"an empty link is a link", {text(0, 5)}, {{5, 9, empty_link}}, {text(0, 5), text(5, 9, empty_link)}},
      {"two empty links are equal", {text(0, 5, empty_link)}, {{5, 9, empty_link}}, {text(0, 9, empty_link)}},
      {"a gap", {text(0, 5)}, {{6, 9, {}}}, {text(0, 5), text(6, 9)}},
      {"an overlap", {text(0, 5)}, {{4, 9, {}}}, {text(0, 5), text(4, 9)}},
      {"three touching runs", {}, {{0, 2, bold}, {2, 4, bold}, {4, 7, bold}}, {text(0, 7, bold)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on a copy, as the cases are const and push_inline_span changes the list in place.
    auto spans = c.before;
    for (const auto& p : c.pushes) push_inline_span(spans, p.start, p.end, p.style);
    EXPECT_EQ(spans, c.after);
  }
  // Text, syntax, text of one style: three spans.
  std::vector<InlineSpan> spans;
  // The two bold runs have equal styles, but the syntax span between them is now the last one, so
  // the second run cannot reach back to the first.
  push_inline_span(spans, 0, 3, bold);
  spans.push_back(syntax(3, 5));
  push_inline_span(spans, 5, 8, bold);
  EXPECT_EQ(spans, (std::vector<InlineSpan>{text(0, 3, bold), syntax(3, 5), text(5, 8, bold)}));
}

TEST(InlineSpans, TheLinkTextIsTheSpansOwn) {
  std::vector<InlineSpan> spans;
  {
    InlineStyle style{std::string("https://example.com/a")};
    push_inline_span(spans, 0, 4, style);
    // Changes the link and then lets the style go out of scope; a span that merely referred to the
    // style's string would show "changed" or dangle.
    style.link->assign("changed");
  }
  EXPECT_EQ(spans.front().link, std::optional<std::string>("https://example.com/a"));
}

}  // namespace
