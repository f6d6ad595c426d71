/*
 * Checks the text analysis behind a document's outline, links and reading time. Lines outside code
 * fences are the common ground: headings are collected from them, and wiki links inside a fence
 * are ignored. Each test runs a table or a short sample through one step and compares the whole
 * result. The functions keep no state between calls, so the cases can stand in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/strings.hpp"
#include "views/model/document_outline/document_outline.hpp"

namespace {

namespace outline = state::document_outline;
using outline::OutlineItem;

// Copies each line into a string of its own, so that the result compares directly with the
// expected list.
std::vector<std::string> prose_of(std::string_view text) {
  std::vector<std::string> out;
  for (const auto line : outline::lines_outside_code_fences(text)) out.emplace_back(line);
  return out;
}

TEST(DocumentOutline, ProseLinesSkipFencedCode) {
  struct Case {
    std::string text;
    std::vector<std::string> prose;
  };
  // A closing newline adds no empty last line, but an empty line in the middle is kept. A carriage
  // return before the newline is dropped. A fence that is never closed hides everything to the end
  // of the text.
  const std::vector<Case> cases = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"x\n```js\n# no\n```\ny", {"x", "y"}},
      {"```\n~~~\n# still code\n```\nafter", {"after"}},          // a tilde line does not end a backtick fence
      {"~~~\ncode\n~~~\n   ```\nhidden", {}},                       // indented by 3, never closed
      {"    ```\nnot a fence", {"    ```", "not a fence"}},         // indented by 4
      {"``\nshort", {"``", "short"}},
  };
  for (const auto& c : cases) EXPECT_EQ(prose_of(c.text), c.prose) << c.text;
}

TEST(DocumentOutline, Headings) {
  struct Case {
    std::string line;
    std::optional<OutlineItem> heading;
  };
  // One to six hashes make a heading and need a blank after them unless the line ends there. Up to
  // three spaces or a tab may come first; four spaces make it code. A title left empty once its
  // markup is removed, as in "# ** ", gets the placeholder.
  const std::vector<Case> cases = {
      {"# Goals", OutlineItem{"Goals", 1}},
      {"###### Six", OutlineItem{"Six", 6}},
      {"####### Seven", std::nullopt},
      {"#Tag", std::nullopt},
      {"   ## Indented", OutlineItem{"Indented", 2}},
      {"    ## Code", std::nullopt},
      {"\t## Tabbed", OutlineItem{"Tabbed", 2}},
      {"#", OutlineItem{"Untitled section", 1}},
      {"##   ", OutlineItem{"Untitled section", 2}},
      {"# ** ", OutlineItem{"Untitled section", 1}},
      {"## Closed ##", OutlineItem{"Closed", 2}},
      {"## C#", OutlineItem{"C", 2}},
      {"# See [[Plan|the plan]] now", OutlineItem{"See the plan now", 1}},
      {"# Read [the doc](https://x.io) first", OutlineItem{"Read the doc first", 1}},
      {"# *Big* _deal_ `code` ~~old~~", OutlineItem{"Big deal code old", 1}},
      {"Title", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(outline::parse_heading(c.line), c.heading) << c.line;
  // Setext underlines are not headings; headings inside code are not in the outline.
  const auto lines = outline::lines_outside_code_fences("Title\n=====\n# One\n```\n# Hidden\n```\n## Two\n");
  // Collecting does not look for fences here: the lines were filtered beforehand, which is why
  // "Hidden" is absent.
  EXPECT_EQ(outline::collect_outline(lines), (std::vector<OutlineItem>{{"One", 1}, {"Two", 2}}));
}

TEST(DocumentOutline, WikiLinksResolveToTheFirstDocumentThenAFolder) {
  auto entry = [](std::string id, records::DocumentKind kind, std::string title) {
    records::DocumentEntry d;
    d.id = std::move(id);
    d.kind = kind;
    d.title = std::move(title);
    return d;
  };
  // Titles match without regard to case or outer blanks, so " plan " answers to "Plan". That makes
  // d1 the winner: it is a document, unlike f1 before it, and it comes ahead of d2.
  const std::vector<records::DocumentEntry> docs = {
      entry("f1", records::DocumentKind::Folder, "Plan"),
      entry("d1", records::DocumentKind::Document, " plan "),
      entry("d2", records::DocumentKind::Document, "Plan"),
      entry("f2", records::DocumentKind::Folder, "Archive"),
  };
  const std::string text =
      "See [[Plan]], [[ PLAN ]] and [[plan#Goals|goals]].\n"
      "[[]] [[   ]] [[Nowhere]] [[Archive|old]] [[open\n"
      "```\n[[Code]]\n```\n";
  const auto links = outline::collect_wiki_links(text, docs);
  // The three spellings of Plan fold into one link that keeps the first spelling. Empty, blank and
  // unclosed brackets give nothing, while a name without a match stays in the list with no id.
  const std::vector<outline::WikiLink> expected = {
      {"Plan", "d1"},
      {"Nowhere", std::nullopt},
      {"Archive", "f2"},
  };
  EXPECT_EQ(links, expected);
}

TEST(DocumentOutline, WordsAndReadingTime) {
  struct Case {
    std::string text;
    std::size_t words;
  };
  // An underscore splits a word and a hyphen does not. Web addresses count for nothing, whether
  // bare or as a link's target. The no-break space and the em space separate words like a plain
  // one.
  const std::vector<Case> cases = {
      {"", 0},
      {"**bold** word", 2},
      {"snake_case", 2},
      {"well-known", 1},
      {"1. first", 2},
      {" - ", 0},
      {"https://example.com/a", 0},
      {"[one](https://x.io)", 1},
      {"café naïve 東京", 3},
      {"a\u00a0b\u2003c", 3},
      {"# Title\n\n> quote | cell ~~gone~~", 4},
      // An emoji with its presentation selector, or an icon font's glyph, is no word.
      {"\u2714\ufe0f Done", 1},
      {"\u2764\ufe0f \u2600\ufe0f", 0},
      {"\ue0a0 main", 1},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> texts{c.text};
    EXPECT_EQ(::strings::count_words(texts), c.words) << c.text;
  }
  // The limits fit 230 words a minute rounded to the nearest minute: 344 / 230 is just under 1.5
  // and gives 1, while 345 / 230 is exactly 1.5 and gives 2. A single word still takes one minute,
  // and no words take none.
  const std::vector<std::pair<std::size_t, std::uint32_t>> minutes = {
      {0, 0}, {1, 1}, {344, 1}, {345, 2}, {574, 2}, {575, 3}};
  for (const auto& [words, m] : minutes) EXPECT_EQ(outline::reading_minutes(words), m) << words;
}

}  // namespace
