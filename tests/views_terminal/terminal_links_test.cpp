/*
 * Follows text from the terminal's cells to the links found in it. The cells of a shown line are
 * collected as UTF-32 characters, and the link functions search such text for web addresses and
 * for file paths with line and column numbers. Positions count characters, not bytes, and a
 * range's end lies one past its last character. File URLs are checked separately, since they are
 * parsed from a complete string.
 */
#include <gtest/gtest.h>

#include "core/unicode_case.hpp"
#include "term/term.hpp"
#include "views/terminal/terminal_input/terminal_links.hpp"
#include "views/terminal/terminal_view.hpp"

namespace terminal_links_test {

namespace {

using namespace state::terminal_input;

// Without this step the é in a test line would count as two positions and shift everything after
// it.
std::u32string u(std::string_view s) { return core::utf8_to_u32(s); }

TEST(TerminalLinks, LineCharactersAreTheCellsOfTheShownLine) {
  term::Term grid(term::Config{}, 12, 3);
  grid.feed("first\r\nsee é.rs\r\nthird\r\nfourth");
  // Four lines on a three-line screen: "first" went into the scrollback.
  struct Case {
    std::size_t line, start, end;
    std::u32string want;
  };
  // An empty range such as 3..3 and a reversed one such as 4..2 both give empty text, so a caller
  // need not order the two ends.
  const std::vector<Case> cases = {
      {0, 0, 8, U"see é.rs"},  // one cell per character, the accented one too
      {0, 4, 8, U"é.rs"},
      {2, 0, 7, U"fourth "},   // blank cells read as spaces
      {1, 3, 3, U""},
      {1, 4, 2, U""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::terminal::TerminalView::collect_line_chars(grid, c.line, c.start, c.end), c.want)
        << c.line << " " << c.start << ".." << c.end;
  // Scrolled back one line, the top screen line is the one that left the screen.
  grid.scroll_display(term::Scroll::delta(1));
  EXPECT_EQ(views::terminal::TerminalView::collect_line_chars(grid, 0, 0, 5), U"first");
}

TEST(TerminalLinks, WebLinksEndBeforePunctuationAndUnmatchedBrackets) {
  struct Case {
    const char* line;
    std::size_t at;
    std::optional<std::string> url;
  };
  // The number is the character pointed at, and only the link covering it is returned: in the line
  // with two links, position 20 lies in the second, which starts at 15. A closing round bracket
  // stays only if the link also opens it, so "Foo_(bar)" is kept whole. A surplus curly bracket
  // stays.
  for (const auto& c : std::vector<Case>{
           {"see https://example.com/a.", 6, "https://example.com/a"},
           {"(https://example.com/a)", 3, "https://example.com/a"},
           {"https://en.wiki/Foo_(bar)", 0, "https://en.wiki/Foo_(bar)"},
           {"x https://h/{id}} y", 4, "https://h/{id}}"},
           {"http://a", 0, std::nullopt},  // 8 bytes: no link
           {"http://ab", 0, "http://ab"},
           {"'https://q.io/x' and", 3, "https://q.io/x"},
           {"https://a.io/x https://b.io/y", 20, "https://b.io/y"},
           {"https://a.io/x plain", 16, std::nullopt},
           {"httpx http://zz.io", 8, "http://zz.io"},
       }) {
    auto found = find_url_at(u(c.line), c.at);
    EXPECT_EQ(found ? std::optional(found->url) : std::nullopt, c.url) << c.line;
  }
}

TEST(TerminalLinks, ACandidateEndsAtWhiteSpaceQuotesBracketsAndTheBoxBar) {
  struct Case {
    const char* text;
    std::u32string expected;
  } cases[] = {
      {" http://x", U""},
      {"http://a.b/c>rest", U"http://a.b/c"},
      {"http://a.b/\u00e9\u2502 more", U"http://a.b/\u00e9"},
      {"path/to'x", U"path/to"},
      {"a\u00a0b", U"a"},
      {"x`y", U"x"},
      {"q\"r", U"q"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u32string(collect_link_chars(u(c.text))), c.expected) << c.text;
  // Once the link has ended the walk gives nothing more, whatever follows the stop.
  const std::u32string line = U"ab<cd";
  UrlChars walk{line};
  EXPECT_EQ(next_url_char(walk), U'a');
  EXPECT_EQ(next_url_char(walk), U'b');
  EXPECT_EQ(next_url_char(walk), std::nullopt);
  // The 'c' after the stop is an ordinary link character, so a walk that did not remember its end
  // would return it here.
  EXPECT_EQ(next_url_char(walk), std::nullopt);
}

TEST(TerminalLinks, PathsTheirNumbersAndWhatIsNoPath) {
  // A path needs more than its opening "./", "../", "~/" or "/". A doubled slash or a space rules
  // it out, and so does text without a letter, so that a fraction like 1/2 is not taken for a
  // file.
  for (const auto& [text, path] : std::vector<std::pair<const char*, bool>>{
           {"./", false}, {"../", false}, {"~/", false}, {"~/x", true}, {"a//b", false}, {"1/2", false},
           {"build2/out", true}, {"/", false}, {"/tmp", true}, {"//net/x", false}, {"./a", true}, {"a/b c", false}}) {
    EXPECT_EQ(looks_like_path(text), path) << text;
  }
  struct Split {
    const char* text;
    const char* path;
    std::optional<std::uint32_t> line, col;
  };
  // A number counts only if a colon or the end follows it. In "a/b.rs:12:5x" the line stays and
  // the broken column is dropped, while "a/b.rs:12x" has no valid line and stays whole. The colon
  // of a drive letter does not split the path. A line number too large for 32 bits is cut from the
  // path but reported as missing.
  for (const auto& c : std::vector<Split>{{"a/b.rs:12", "a/b.rs", 12, std::nullopt},
                                          {"a/b.rs:12:5", "a/b.rs", 12, 5},
                                          {"a/b.rs:12:5:", "a/b.rs", 12, 5},
                                          {"a/b.rs:12:", "a/b.rs", 12, std::nullopt},
                                          {"a/b.rs:12:5x", "a/b.rs", 12, std::nullopt},
                                          {"a/b.rs:12x", "a/b.rs:12x", std::nullopt, std::nullopt},
                                          {"C:\\dir\\f.txt:7", "C:\\dir\\f.txt", 7, std::nullopt},
                                          {"a/b:99999999999", "a/b", std::nullopt, std::nullopt}}) {
    const auto s = split_line_col(u(c.text));
    EXPECT_EQ(to_utf8(s.path), c.path) << c.text;
    EXPECT_EQ(s.line, c.line) << c.text;
    EXPECT_EQ(s.col, c.col) << c.text;
  }
}

TEST(TerminalLinks, ALineYieldsItsPathCandidatesOutsideWebLinks) {
  using L = TerminalLink;
  struct Case {
    const char* line;
    std::vector<TerminalLink> links;
  };
  // The range covers the numbers as well, although the path leaves them out: "src/main.rs:10:4"
  // starts at 9 and has 16 characters, so it ends at 25, before the comma. A path after "=" starts
  // behind it, and one inside a web address is not reported.
  for (const auto& c : std::vector<Case>{
           {"error at src/main.rs:10:4, see", {L{"src/main.rs", 10, 4, 9, 25}}},
           {"=/tmp/out.log", {L{"/tmp/out.log", {}, {}, 1, 13}}},
           {"key=/tmp/out.log", {L{"/tmp/out.log", {}, {}, 4, 16}}},
           {"--file=src/a.rs ok", {L{"src/a.rs", {}, {}, 7, 15}}},
           {"get https://x.io/src/a.rs now", {}},
           {"(see ./run.sh) and 'lib/x.py'", {L{"./run.sh", {}, {}, 5, 13}, L{"lib/x.py", {}, {}, 20, 28}}},
           {"a {src/x}", {L{"src/x", {}, {}, 3, 8}}},
           {"nothing here 1/2", {}},
       }) {
    EXPECT_EQ(find_terminal_links(u(c.line)), c.links) << c.line;
  }
}

TEST(TerminalLinks, FileUrlsDecodeOnlyForThisMachine) {
  // Only an empty host or localhost names this machine. An unfinished escape like "%2" is kept as
  // text, but "%ff" decodes to a byte that is not valid UTF-8 and rejects the whole URL. The root
  // alone is not accepted either.
  for (const auto& [url, path] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {"file://localhost/tmp/a%20b.txt", "/tmp/a b.txt"},
           {"file:///tmp/x%2", "/tmp/x%2"},
           {"file://server/x", std::nullopt},
           {"file:///C:/x", "/C:/x"},
           {"file:///", std::nullopt},
           {"file:///a%ff", std::nullopt},
           {"http://localhost/x", std::nullopt}}) {
    EXPECT_EQ(parse_file_url(url), path) << url;
  }
}

}  // namespace

}  // namespace terminal_links_test
