/*
 * Checks the conversion of forge Markdown, with its embedded HTML, into plain normalized Markdown,
 * and the small text steps it is built from. Most tests are tables of input and exact output run
 * through expect_cases, so a changed blank line or escape fails. Later tests call the steps
 * directly, such as fencing, emphasis, hard breaks and address checks, and compare the line
 * splitting of the two Markdown modules, which differ on carriage returns and final newlines. The
 * last test covers the shared string helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/blocks/markdown_blocks.hpp"
#include "views/model/forge_markdown/forge_convert.hpp"

namespace forge_convert_test {

namespace {

using state::blocks::BlockKind;
using state::forge_markdown::convert_forge_markdown;
using state::forge_markdown::ForgeMarkdownOptions;
using state::forge_markdown::PictureTheme;

struct Case {
  const char* name;
  std::string forge;
  std::string normalized;
};

// Uses EXPECT, so one failing row does not hide the rows after it; the row's name is printed with
// the failure.
void expect_cases(const std::vector<Case>& cases, const ForgeMarkdownOptions& options = {}) {
  for (const auto& c : cases) EXPECT_EQ(convert_forge_markdown(c.forge, options), c.normalized) << c.name;
}

// An image's Markdown: which targets go after the base (percent-encoded) and which are only
// escaped, and how the alternative text is folded and escaped.
TEST(ForgeConvert, ImageLinksEncodeRelativeTargetsAndEscapeTheirText) {
  using state::forge_markdown::format_image_link;
  const std::optional<std::string> base = "files/";
  // An empty link means that no image is written at all. A target with a scheme, a leading slash
  // or a leading "#" does not get the base. ":x" has nothing before its colon, so it counts as
  // relative and the colon becomes %3A. In a relative path the slashes stay and each UTF-8 byte
  // outside ASCII is encoded on its own, so "\xC3\xA9" becomes %C3%A9.
  const struct {
    std::optional<std::string> base;
    std::string target, alt, link;
  } cases[] = {
      {base, "docs/my image.png", "a", "![a](files/docs/my%20image.png)"},
      {base, "http:a b)", "a", "![a](http:a%20b%29)"},
      {base, "file:a b)", "a", "![a](file:a%20b%29)"},
      {base, "JavaScript:alert(1)", "a", ""},  // a script is never linked from shared text
      {base, "C:\\pics\\x.png", "a", "![a](C:\\pics\\x.png)"},
      {base, "#top", "a", "![a](#top)"},
      {base, "/abs/x y.png", "a", "![a](/abs/x%20y.png)"},
      {base, ":x", "a", "![a](files/%3Ax)"},
      {base, "caf\xC3\xA9.png", "a", "![a](files/caf%C3%A9.png)"},
      {std::nullopt, "docs/my image.png", "a", "![a](docs/my%20image.png)"},
      {base, "x.png", "  a   [b]  ", "![a \\[b\\]](files/x.png)"},
      {base, "", "a", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_image_link(c.base, c.target, c.alt), c.link) << c.target;
}

TEST(ForgeConvert, TextEmphasisAndBreaks) {
  // White space next to the inner side of "**" would stop it from being read as emphasis, so it is
  // moved outside the marks. Breaks are tidied as pieces: "a", "", "b", "" loses its blank pieces
  // and leaves a single break between a and b. Script and style tags are turned into escaped text
  // before parsing, so their content shows as words, while other unknown elements vanish and leave
  // their children.
  expect_cases({
      {"empty", "", ""},
      {"blank lines, comments and breaks", "\n\n<!-- hidden -->\n\n<br><br/>\n", ""},
      {"emphasis", "**bold** and *it*", "**bold** and *it*"},
      {"spaces inside emphasis move out", "a<b> b </b>c", "a **b** c"},
      {"emphasis around white space", "a<em> </em>b", "a b"},
      {"escaped characters", "a_b <i>*</i> \\[x\\] 1 &lt; 2 &gt; 0 \\| ~ \\`",
       "a\\_b *\\** \\[x\\] 1 \\< 2 \\> 0 \\| \\~ \\`"},
      {"hash and numbers stay", "<p># 1. not a heading</p>", "# 1. not a heading"},
      {"white space runs collapse", "<p>a \t\u00a0 b\nc</p>", "a b c"},
      {"breaks tidied", "<p>a<br><br>b<br></p>", "a\\\nb"},
      {"heading trimmed", "<h3>  Title  </h3><h2> </h2>", "### Title"},
      {"definition list", "<dl><dt>Term</dt><dd>Meaning</dd></dl>", "Term \u2014 Meaning"},
      {"source and input give nothing", "<p>a<input type=\"text\"><source src=\"v.mp4\">b</p>", "ab"},
      {"script and style are filtered to text before they are read",
       "<p>a<script>alert(1)</script><style>p{}</style>b</p>",
       "a\\<script\\>alert(1)\\</script\\>\\<style\\>p{}\\</style\\>b"},
      {"unknown elements give their children", "<p><span>x</span><sub>2</sub><svg>s</svg></p>", "x2s"},
      {"bare address autolinked", "see https://example.com/a", "see [https://example.com/a](https://example.com/a)"},
  });
}

TEST(ForgeConvert, ListsAndTaskItems) {
  // A start that is negative, empty or not a number falls back to 1, while "+3" is read as 3.
  // Continued paragraphs and nested lists are indented by the width of the marker, three columns
  // under "1. " and two under "- ", which keeps them inside their item. A loose task list comes
  // out tight.
  expect_cases({
      {"ordered from start", "<ol start=\"7\"><li>a</li><li>b</li></ol>", "7. a\n8. b"},
      {"bad starts number from 1", "<ol start=\"x\"><li>a</li></ol><ol start=\"\"><li>b</li></ol><ol start=\"-2\"><li>c</li></ol>",
       "1. a\n\n1. b\n\n1. c"},
      {"plus start", "<ol start=\"+3\"><li>a</li></ol>", "3. a"},
      {"only li children count", "<ul><li>a</li><p>x</p><li>b</li></ul>", "- a\n- b"},
      {"task items", "- [x] done\n- [ ] open", "- [x] done\n- [ ] open"},
      {"loose task item", "- [x] done\n\n- [ ] open", "- [x] done\n- [ ] open"},
      {"two paragraphs in an item", "1. first\n\n   second", "1. first\n\n   second"},
      {"nested list", "- a\n  - b", "- a\n\n  - b"},
      {"empty item", "<ol><li></li></ol><ul><li></li></ul>", "1.\n\n-"},
  });
}

TEST(ForgeConvert, CodeQuotesAndDetails) {
  // A fence must be longer than any run of backticks inside it, so three in the code call for four
  // around it. Inline code follows the same rule and adds a space on each side when the code
  // starts with a backtick. The first class starting with "language-" decides, even when nothing
  // follows the dash. Details become a fenced block whose first line is the summary, or "Details"
  // when that is absent or blank.
  expect_cases({
      {"fence grows over backticks", "<pre><code>```\nx\n</code></pre>", "````\n```\nx\n````"},
      {"language class", "<pre><code class=\"language-rust extra\">fn x()\n\n</code></pre>", "```rust\nfn x()\n```"},
      {"no language", "<pre><code class=\"lang-rust\">a</code></pre><pre><code class=\"language- language-c\">b</code></pre>",
       "```\na\n```\n\n```\nb\n```"},
      {"code is not escaped", "```\na_b *c*\n```", "```\na_b *c*\n```"},
      {"mermaid", "```mermaid\ngraph TD\n```", "```mermaid\ngraph TD\n```"},
      {"inline code", "<code>a&#96;b</code> <code>&#96;x</code> <code> </code>.", "``a`b`` `` `x `` ."},
      {"quote", "> a\n>\n> b", "> a\n>\n> b"},
      {"details without summary", "<details>\n\nbody\n\n</details>", "```details\nDetails\nbody\n```"},
      {"empty summary", "<details><summary> </summary>x</details>", "```details\nDetails\nx\n```"},
      {"second summary is body", "<details><summary>One</summary><summary>Two</summary></details>",
       "```details\nOne\nTwo\n```"},
  });
}

TEST(ForgeConvert, LinksImagesAndPictures) {
  // In an address the space and the closing parenthesis are encoded, since either would end the
  // Markdown target early; the opening one stays. An address that is dropped takes only the link
  // with it, so the text "x" or "y" remains, while an image has no text to leave behind.
  expect_cases({
      {"white space link", "x<a href=\"u\"> </a>y", "x y"},
      {"link without href", "<a>text</a>", "text"},
      {"href encoding", "<a href=\"a b)(c\">x</a>", "[x](a%20b%29(c)"},
      {"linked image", "[![alt](i.png)](u)", "[![alt](i.png)](u)"},
      {"block inside a link", "<a href=\"u\"><div>x</div></a>", "[x](u)"},
      {"image without src", "<img alt=\"a\">", ""},
      {"image alt text folded and escaped, a blank kept at either end", "<img src=\"i.png\" alt=\"  a   [b]  \">",
       "![ a \\[b\\] ](i.png)"},
      {"script address dropped", "[x](javascript:alert(1)) <a href=\" JavaScript:alert(1)\">y</a> <img src=\"data:text/html,x\">",
       "x y"},
      {"local file link dropped, local picture kept", "<a href=\"File:///etc/x\">y</a> <img src=\"file:///p.png\">",
       "y ![](file:///p.png)"},
  });
  // The base is put in front as it stands, without resolving "./", and only for relative targets.
  expect_cases({{"relative image with a base", "<img src=\"./a b.png\" alt=\"A\">", "![A](https://h/f/./a%20b.png)"},
                {"rooted, anchored and absolute", "<img src=\"/r.png\"><img src=\"#x\"><img src=\"https://x/y z.png\">",
                 "![](/r.png)![](#x)![](https://x/y%20z.png)"}},
               {std::string("https://h/f/"), PictureTheme::Unset});
  // The dark source lists two candidates, of which the first is used without its "1x". The light
  // one differs in letter case and must still match. The width query fits no theme, so w.png is
  // not expected in any result.
  const std::string picture =
      "<picture><source media=\"(prefers-color-scheme: dark)\" srcset=\"d.png 1x, d2.png 2x\">"
      "<source media=\"(Prefers-Color-Scheme: light)\" srcset=\"l.png\"><source media=\"(min-width: 9px)\" srcset=\"w.png\">"
      "<img src=\"f.png\" alt=\"Logo\"></picture>";
  EXPECT_EQ(convert_forge_markdown(picture, {std::nullopt, PictureTheme::Dark}), "![Logo](d.png)");
  EXPECT_EQ(convert_forge_markdown(picture, {std::nullopt, PictureTheme::Light}), "![Logo](l.png)");
  // With no theme set, neither source applies and the img inside the picture is used; the
  // alternative text comes from that img in all three results.
  EXPECT_EQ(convert_forge_markdown(picture, {std::nullopt, PictureTheme::Unset}), "![Logo](f.png)");
}

TEST(ForgeConvert, Tables) {
  // A pipe table needs a header, so a table without one gets a blank header row. Short rows are
  // padded to the column count, blank rows are dropped and alignment marks are lost. A cell of a
  // pipe table holds one line only, so a nested table or details turns the rows into separate
  // blocks, with the plain cells of a row joined by a middle dot. One column needs no table: its
  // cells become paragraphs.
  expect_cases({
      {"pipe table", "| a | b |\n|:-|-:|\n| 1 | 2 \\| 3 |\n| | |\n| x |",
       "| a | b |\n|---|---|\n| 1 | 2 \\| 3 |\n| x |   |"},
      {"no header cells", "<table><tr><td>a</td><td>b</td></tr></table>", "|   |   |\n|---|---|\n| a | b |"},
      {"br in a cell", "<table><tr><th>a<br>b</th><th>c</th></tr></table>", "| a b | c |\n|---|---|"},
      {"one column unwrapped", "<table><tr><td><p>a</p></td></tr><tr><td>b</td></tr></table>", "a\n\nb"},
      {"no cells", "<table><tr></tr></table>", ""},
      {"nested table as cards",
       "<table><tr><th>h</th><th>i</th></tr><tr><td>a</td><td><table><tr><td>x</td><td>y</td></tr></table></td></tr>"
       "<tr><td>b</td><td>c</td></tr></table>",
       "a\n\n|   |   |\n|---|---|\n| x | y |\n\nb \u00b7 c"},
      {"details in a cell leads with the row",
       "<table><tr><td>a</td><td><details><summary>More</summary>body</details></td></tr></table>",
       "```details\na \u00b7 More\nbody\n```"},
  });
}

TEST(ForgeConvert, HostileInputStaysText) {
  // Deep nesting, unclosed tags and odd bytes come out as text, in time that grows with the input.
  std::string deep;
  // This leaves 40,000 elements open at once, so a conversion that recursed for each level could
  // run out of stack.
  for (int i = 0; i < 20000; ++i) deep += "<div><b>";
  deep += "x";
  const std::string shallow = convert_forge_markdown(deep);
  // Only the text and emphasis marks may be left; how many marks there are is not fixed.
  EXPECT_EQ(shallow.find_first_not_of("*x"), std::string::npos);
  EXPECT_NE(shallow.find('x'), std::string::npos);
  std::string quotes(50000, '>');
  quotes += " q";
  EXPECT_NE(convert_forge_markdown(quotes).find('q'), std::string::npos);
  std::string brackets(100000, '[');
  // Each bracket that opens no link is escaped as two characters, so 100,000 become 200,000.
  EXPECT_EQ(convert_forge_markdown(brackets).size(), 200000u);
  // Only the address is carried over; Markdown has no place for the other attribute.
  EXPECT_EQ(convert_forge_markdown("<img src=x onerror=alert(1)>"), "![](x)");
  EXPECT_EQ(convert_forge_markdown("<iframe src=\"https://x\"></iframe>"), "\\<iframe src=\"https://x\"\\>\\</iframe\\>");
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The last byte is not valid UTF-8.
  EXPECT_EQ(convert_forge_markdown(std::string("a\0b\xff", 4)).size() > 0, true);
}

TEST(ForgeConvert, CodeBlockFileNames) {
  using state::forge_markdown::code_block_file_name;
  struct Case {
    std::optional<std::string> info;
    std::optional<std::string> name;
  };
  // The first word of the info string is lowercased and stripped of braces and a leading dot to
  // become the extension. Plain text, mermaid and details blocks get no name, nor does a word with
  // a slash, a leading underscore or a letter outside ASCII, so what reaches the file name stays a
  // simple extension.
  const std::vector<Case> cases = {
      {"Diff", "snippet.diff"},   {"{.diff}", "snippet.diff"}, {"diff title=x", "snippet.diff"},
      {"c++", "snippet.c++"},     {".rs", "snippet.rs"},       {"text", std::nullopt},
      {"Mermaid", std::nullopt},  {"details", std::nullopt},   {"_x", std::nullopt},
      {"\u00e9", std::nullopt},  {"", std::nullopt},          {std::nullopt, std::nullopt},
      {"a/b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(code_block_file_name(c.info), c.name) << c.info.value_or("(none)");
}

TEST(ForgeConvert, Steps) {
  using namespace state::forge_markdown;
  EXPECT_EQ(fence_code_block("", ""), "```\n\n```");
  // The code holds four backticks in a row, so the fence takes five. Its final newline is reused
  // as the one before the closing fence, while empty code still gets a line of its own.
  EXPECT_EQ(fence_code_block("x", "  ````\n"), "`````x\n  ````\n`````");
  EXPECT_EQ(wrap_emphasis(" a ", "**"), " **a** ");
  // Blank text is returned unwrapped, as marks around nothing would show as literal asterisks.
  EXPECT_EQ(wrap_emphasis("  ", "*"), "  ");
  // A run at either end shrinks to one space and is not trimmed, because a neighbouring piece of
  // text may need it.
  EXPECT_EQ(collapse_whitespace("\u00a0a  \n b "), " a b ");
  EXPECT_EQ(tidy_hard_breaks("\\\n a \\\n\\\n b\\\n"), "a\\\nb");
  // Tabs and newlines are ignored when the scheme is read, as browsers do, so splitting the word
  // does not hide it.
  EXPECT_TRUE(is_code_running_address("\tjava\nscript:x"));
  EXPECT_TRUE(is_code_running_address("VBSCRIPT:x"));
  EXPECT_FALSE(is_code_running_address("data:image/png;base64,AA"));
  // Only the scheme at the very start counts; here it is https, and the rest is the host part.
  EXPECT_FALSE(is_code_running_address("https://javascript:x"));
  EXPECT_FALSE(is_code_running_address("file:///etc/passwd"));
  EXPECT_TRUE(is_local_file_address(" FILE:///etc/passwd"));
  EXPECT_FALSE(is_local_file_address("https://host/file:x"));
}

TEST(ForgeConvert, BlankTableRowsGoButAHeaderStays) {
  using Rows = std::vector<std::vector<std::string>>;
  using state::forge_markdown::drop_blank_table_rows;
  const Rows rows = {{"", ""}, {"a", ""}, {"", ""}};
  // With a header, the first row stays even when blank, since the table is read by its position;
  // the blank last row goes either way. A row without cells counts as blank too.
  EXPECT_EQ(drop_blank_table_rows(rows, true), (Rows{{"", ""}, {"a", ""}}));
  EXPECT_EQ(drop_blank_table_rows(rows, false), (Rows{{"a", ""}}));
  EXPECT_EQ(drop_blank_table_rows({{}, {"b"}, {}}, true), (Rows{{}, {"b"}}));
  EXPECT_EQ(drop_blank_table_rows({{}, {"b"}, {}}, false), (Rows{{"b"}}));
}

// The line and piece lists both markdown modules cut texts into.
TEST(MarkdownLines, PiecesLinesAndQuotes) {
  using Views = std::vector<std::string_view>;
  using Texts = std::vector<std::string>;
  namespace fm = state::forge_markdown;
  namespace bl = state::blocks;
  // Empty pieces are kept, so a text with n separators gives n + 1 pieces; two breaks here give
  // three. Dropping the blank ones is left to tidy_hard_breaks, which the checks below show on a
  // similar text.
  EXPECT_EQ(fm::trimmed_pieces("a \\\n\\\n  b", "\\\n"), (Views{"a", "", "b"}));
  EXPECT_EQ(fm::trimmed_pieces("", "\\\n"), (Views{""}));
  EXPECT_EQ(fm::trimmed_pieces("x\\\n", "\\\n"), (Views{"x", ""}));
  // Trimming covers Unicode spaces as well: the ideographic space, the no-break space and the line
  // separator.
  EXPECT_EQ(fm::trimmed_pieces("\u3000a\u00a0|\u2028 |b", "|"), (Views{"a", "", "b"}));
  EXPECT_EQ(fm::tidy_hard_breaks("a \\\n\\\n  b"), "a\\\nb");
  // The walk has to tell an empty last piece from the end: after the separator comes one more "",
  // and only then nullopt.
  fm::TrimmedPieces walk{"a |", "|"};
  EXPECT_EQ(fm::next_trimmed_piece(walk), "a");
  EXPECT_EQ(fm::next_trimmed_piece(walk), "");
  EXPECT_EQ(fm::next_trimmed_piece(walk), std::nullopt) << "nothing after the last piece";

  // One text with the results of three splitters, which must not be swapped for each other. They
  // differ in whether a carriage return is dropped and whether a final newline starts another,
  // empty line.
  struct Lines {
    const char* text;
    Views without_cr;
    Texts block_quote, forge_quote;
  };
  // Take "x\r\ny\r": lines_without_cr drops both carriage returns, the blocks' quoted_lines keeps
  // both, and the forge's drops only the one before a newline. For "x\n" the first two give a
  // second, empty line and the forge's gives none. Of two carriage returns before a newline, at
  // most one is removed.
  const Lines cases[] = {
      {"", {""}, {">"}, {}},
      {"x\r\ny\r", {"x", "y"}, {"> x\r", "> y\r"}, {"> x", "> y\r"}},
      {"x\n", {"x", ""}, {"> x", ">"}, {"> x"}},
      {"\r\r\n", {"\r", ""}, {"> \r\r", ">"}, {"> \r"}},
      {"a\n\nb", {"a", "", "b"}, {"> a", ">", "> b"}, {"> a", ">", "> b"}},
      {"a\r\n\nb\n", {"a", "", "b", ""}, {"> a\r", ">", "> b", ">"}, {"> a", ">", "> b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bl::lines_without_cr(c.text), c.without_cr) << c.text;
    EXPECT_EQ(bl::quoted_lines(c.text), c.block_quote) << c.text;
    EXPECT_EQ(fm::quoted_lines(c.text), c.forge_quote) << c.text;
  }
  // Read and written through the modules: "\r\n" text reads like "\n" text, a quote block keeps
  // its blank line, a one-column table gives its cells' blocks in row order.
  EXPECT_EQ(bl::parse_markdown("# T\r\n\r\n> q\r\n"), bl::parse_markdown("# T\n\n> q\n"));
  EXPECT_EQ(bl::write_markdown({bl::Block{"a\n\nb", BlockKind::quote(), 0}}), "> a\n>\n> b\n");
  EXPECT_EQ(convert_forge_markdown("<blockquote><p>a</p><p>b</p></blockquote>"), "> a\n>\n> b");
  EXPECT_EQ(convert_forge_markdown("<table><tr><td>x</td></tr><tr><td><p>y</p><p>z</p></td></tr></table>"),
            "x\n\ny\n\nz");
}

}  // namespace
}  // namespace forge_convert_test

#include "core/strings.hpp"

namespace forge_convert_test {

namespace {

TEST(TextLines, LinesContainsAndFirstLinePreviews) {
  auto lines = [](std::string_view text) {
    std::vector<std::string> out;
    // The cursor keeps the place between calls, and next_line gives nothing once the text is used
    // up. A final newline starts no further line and empty text has none, unlike lines_without_cr,
    // which gives one empty line for it.
    strings::LineCursor cursor{text};
    while (auto line = strings::next_line(cursor)) out.emplace_back(*line);
    return out;
  };
  EXPECT_EQ(lines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lines("one"), (std::vector<std::string>{"one"}));
  EXPECT_EQ(lines(""), (std::vector<std::string>{}));
  EXPECT_EQ(lines("\n\nx"), (std::vector<std::string>{"", "", "x"}));
  EXPECT_TRUE(strings::contains("http://x", "://"));
  // An empty search text is found in any text, as with std::string_view::find.
  EXPECT_TRUE(strings::contains("abc", ""));
  EXPECT_FALSE(strings::contains("ab", "abc"));
  // Lines of white space are skipped, and the first one with words is trimmed and its inner runs
  // folded to one space.
  EXPECT_EQ(strings::first_line_preview("\n \n   two    words  \nthird", 80), "two words");
  const std::string long_line(100, 'x');
  const std::string preview = strings::first_line_preview(long_line, 80);
  // The limit counts characters and includes the ellipsis: 79 letters and the mark make 80, though
  // the mark takes three bytes in UTF-8.
  EXPECT_EQ(preview, std::string(79, 'x') + "\u2026");
  EXPECT_EQ(strings::first_line_preview(" \n\t\n", 80), "");
}

}  // namespace

}  // namespace forge_convert_test
