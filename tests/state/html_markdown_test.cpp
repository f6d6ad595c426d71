// HTML in forge texts turned into markdown: the converter's pieces, whole documents, and input
// written to hurt it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/forge_markdown/html_markdown.hpp"

namespace {

using namespace state::forge_markdown;

TEST(HtmlMarkdown, PiecesOfInlineText) {
  // A block inside inline content keeps a space on each side; an inline element adds none.
  struct Case {
    const char* html;
    const char* markdown;
  };
  const Case inline_cases[] = {
      {"<strong>one<div>two</div>three</strong>", "**one two three**"},
      {"<b>one<span>two</span>three</b>", "**onetwothree**"},
      {"<em>a<p>b</p></em>", "*a b*"},
      {"x<h2>big</h2>y", "x\n\n## big\n\ny"},  // at block level a heading is its own block
  };
  for (const Case& c : inline_cases) EXPECT_EQ(html_to_markdown(c.html), c.markdown) << c.html;

  ConvertContext cx;
  auto div = parse_html("<div>two words</div>")->children.at(0);
  EXPECT_EQ(inline_child_text(cx, *div), " two words ");
  auto span = parse_html("<span>two words</span>")->children.at(0);
  EXPECT_EQ(inline_child_text(cx, *span), "two words");
  EXPECT_EQ(cx.depth, 0u);

  const std::pair<std::vector<std::string>, const char*> rows[] = {
      {{"a", "", "c"}, "| a |   | c |"}, {{""}, "|   |"}, {{"x"}, "| x |"}, {{"a b", "c"}, "| a b | c |"}};
  for (const auto& [cells, line] : rows) EXPECT_EQ(table_row_text(cells), line);

  auto root = parse_html(R"h(<img src="a.png" title="t" alt="A chart" alt="second"><img src="b.png"><p>x</p>)h");
  EXPECT_EQ(alt_text(root->children.at(0)), std::optional<std::string>("A chart"));
  EXPECT_EQ(alt_text(root->children.at(1)), std::nullopt);
  EXPECT_EQ(alt_text(HtmlNode::text_node("alt")), std::nullopt);
  EXPECT_EQ(alt_text(nullptr), std::nullopt);
}

// A quote's lines: a line end goes with one "\r" before it, an empty line is ">" alone, and no
// empty line follows a last line end.
TEST(HtmlMarkdown, QuotedLines) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\n\nb", {"> a", ">", "> b"}},
      {"a\r\nb\n", {"> a", "> b"}},
      {"\n", {">"}},
      {"last", {"> last"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    QuotedLines lines{c.text};
    while (auto line = next_quoted_line(lines)) got.push_back(*line);
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST(HtmlMarkdown, Documents) {
  struct Case {
    const char* name;
    const char* html;
    const char* markdown;
  };
  const Case cases[] = {
      {"paragraphs and emphasis", "<p>Hello <b>bold</b> and <i>it</i></p><p>second  \n line</p>",
       "Hello **bold** and *it*\n\nsecond line"},
      {"spaces stay outside the marks", "a<strong> b </strong>c", "a **b** c"},
      {"empty emphasis leaves nothing", "a<em></em>b<b> </b>c", "ab c"},
      {"line breaks", "one<br>two<br/>three</br>", "one\\\ntwo\\\nthree"},
      {"headings", "<h1>Title</h1><h3>Sub <code>x</code></h3>", "# Title\n\n### Sub `x`"},
      {"code spans pick a longer fence", "<code>a`b</code> <code>`x`</code>", "``a`b`` `` `x` ``"},
      {"code block keeps its text", "<pre><code class=\"language-cpp\">int a;\n\n  b &lt; c;\n</code></pre>",
       "```cpp\nint a;\n\n  b < c;\n```"},
      {"code block with fences inside", "<pre>```\nx\n```</pre>", "````\n```\nx\n```\n````"},
      {"links", R"h(<a href="https://example.com/a b(1)">the <b>site</b></a>)h", "[the **site**](https://example.com/a%20b%281%29)"},
      {"link without text shows its target", R"h(<a href="https://x.dev"></a>)h", "[https://x.dev](https://x.dev)"},
      {"relative and mail links stay", R"h(<a href="/docs#top">docs</a> <a href="mailto:a@b.c">mail</a>)h",
       "[docs](/docs#top) [mail](mailto:a@b.c)"},
      {"script links keep only their text", R"h(<a href="javascript:alert(1)">click</a> <a href=" JaVaScRiPt:x">y</a>)h",
       "click y"},
      {"a link inside a link", R"h(<a href="https://a.dev">out <a href="https://b.dev">in</a></a>)h",
       "[out in](https://a.dev)"},
      {"images", R"h(<img src="https://x.dev/a.png" alt="A [chart]"> <img src="https://x.dev/b.png"> <img src="file:///etc/passwd" alt="local">)h",
       "![A \\[chart\\]](https://x.dev/a.png) ![image](https://x.dev/b.png) local"},
      {"lists", "<ul><li>one</li><li>two<ul><li>deep</li></ul></li></ul><ol start=\"3\"><li>c</li><li><p>d</p></li></ol>",
       "- one\n- two\n  - deep\n\n3. c\n4. d"},
      {"task list", R"h(<ul><li><input type="checkbox" checked disabled> done</li><li><input type="checkbox"> todo</li></ul>)h",
       "- [x] done\n- [ ] todo"},
      {"items close themselves", "<ul><li>a<li>b</ul>", "- a\n- b"},
      {"quotes", "<blockquote><p>one</p><p>two</p><blockquote>deep</blockquote></blockquote>",
       "> one\n>\n> two\n>\n> > deep"},
      {"tables", "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td>1 | 2</td><td></td></tr>"
                 "<tr><td>x<br>y</td></tr></tbody></table>",
       "| A | B |\n| --- | --- |\n| 1 \\| 2 |   |\n| x y |   |"},
      {"a one-column table is its cells", "<table><tr><td><p>first</p></td></tr><tr><td>second</td></tr></table>",
       "first\n\nsecond"},
      {"rule", "a<hr>b", "a\n\n---\n\nb"},
      {"entities", "&lt;b&gt; &amp; &quot;q&quot; &#169; &#x1F600; &#0; &bogus; & alone &amp",
       "\\<b> & \"q\" \u00a9 \U0001F600 \uFFFD &bogus; & alone &amp"},
      {"markdown marks in text are escaped", "<p>*not bold* _x_ [y] `z` ~s~</p>", "\\*not bold\\* \\_x\\_ \\[y\\] \\`z\\` \\~s\\~"},
      {"a block that would read as a mark", "<p># not a heading</p><p>1. not a list</p><p>- nor this</p>",
       "\\# not a heading\n\n1\\. not a list\n\n\\- nor this"},
      {"comments, scripts and styles are left out", "a<!-- hidden -->b<script>alert('x')</script>c<style>p{}</style>d<!doctype html>e",
       "abcde"},
      {"head is left out", "<html><head><title>T</title></head><body><p>body</p></body></html>", "body"},
      {"attributes in every quoting", R"h(<a href=https://u.dev/x title='a "b"' data-x>u</a>)h", "[u](https://u.dev/x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(html_to_markdown(c.html), c.markdown);
  }
}

// Broken markup still gives every word it holds, in order, and never fails.
TEST(HtmlMarkdown, BrokenMarkupKeepsItsWords) {
  struct Case {
    const char* html;
    const char* markdown;
  };
  const Case cases[] = {
      {"<b>unclosed bold", "**unclosed bold**"},
      {"stray </i> end tag", "stray end tag"},
      {"<p>a <b>b</p> c", "a **b**\n\nc"},
      {"a < b and c > d", "a \\< b and c > d"},
      {"cut off <a href=\"https://x", "cut off \\<a href=\"https://x"},
      {"cut off <b", "cut off \\<b"},
      {"<!-- never closed", ""},
      {"<script>never closed", ""},
      {"<>", "\\<>"},
      {"</>", "\\</>"},
      {"<p>x</p></p></div></body>", "x"},
      {"<table><td>a<td>b<tr><td>c", "| a | b |\n| --- | --- |\n| c |   |"},
      {"\xff\xfe<b>\xc3</b>", "\uFFFD\uFFFD**\uFFFD**"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.markdown) << c.html;
}

// Input written to exhaust the converter: nesting far past any real document, a huge text, and a
// huge number of tags. Each converts (no stack overflow, no blow-up) and keeps its text.
TEST(HtmlMarkdown, HostileInputStaysBounded) {
  constexpr int kDeep = 200'000;
  struct Case {
    const char* name;
    std::string html;
    std::string must_hold;
  };
  std::string divs, spans, quotes, lists, bolds;
  for (int i = 0; i < kDeep; ++i) {
    divs += "<div>";
    spans += "<span><b>";
    quotes += "<blockquote>";
    lists += "<ul><li>";
  }
  divs += "bottom";
  spans += "bottom";
  quotes += "bottom";
  lists += "bottom";
  for (int i = 0; i < kDeep; ++i) bolds += "<b>w</b>";
  const Case cases[] = {
      {"deep blocks", divs, "bottom"},
      {"deep inline", spans, "bottom"},
      {"deep quotes", quotes, "bottom"},
      {"deep lists", lists, "bottom"},
      {"many siblings", bolds, "**w****w**"},
      {"huge text", std::string(8 << 20, 'a'), std::string(1000, 'a')},
      {"huge run of marks", std::string(1 << 20, '*'), "\\*\\*\\*"},
      {"many attributes", "<a " + std::string(1 << 20, 'x') + "=1 href=\"https://a.dev\">t</a>", "[t](https://a.dev)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string md = html_to_markdown(c.html);
    EXPECT_NE(md.find(c.must_hold), std::string::npos);
    // Bounded output: a fixed factor of the input, set by the nesting limit (the marks and
    // indents of the levels kept go before the text they hold).
    EXPECT_LT(md.size(), c.html.size() * 8 + 4096);
  }

  // The tree never goes deeper than the limit.
  auto root = parse_html(divs);
  std::size_t depth = 0;
  for (const HtmlNode* n = root.get(); !n->children.empty(); n = n->children.back().get()) ++depth;
  EXPECT_EQ(depth, kMaxHtmlDepth + 1);  // the elements and the text under the deepest

  // A tree built by hand past the limit converts too, and goes without recursing.
  HtmlNodePtr deep = HtmlNode::text_node("leaf");
  for (int i = 0; i < kDeep; ++i) deep = HtmlNode::element(i % 2 ? "div" : "b", {deep});
  ConvertContext cx;
  const auto blocks = convert_children_to_blocks(cx, *HtmlNode::element("body", {deep}));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_NE(blocks[0].find("leaf"), std::string::npos);
  EXPECT_EQ(cx.depth, 0u);
  deep.reset();
}

}  // namespace
