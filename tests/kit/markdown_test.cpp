/*
 * Renders Markdown source through `kit::markdown_view` in a test window and checks the outcome by
 * rendered text: element bounds, style runs, line breaks, clicks and replaced blocks. The tests
 * build a `Screen` from a closure that returns the view, redraw it, then look elements up by the
 * text a reader would see, not by the source. Two of them share `kDocument`, once under the
 * default style and once under a caller's style, so its wording is tied to the strings both
 * expect. Positions are read after a redraw, because scrolling, resizing or swapping the content
 * changes the layout.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/kit/keys.hpp"
#include "ui/kit/markdown.hpp"
#include "ui/kit/root.hpp"
#include "ui/services.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "kit_screen.hpp"

namespace markdown_test {

namespace {

using namespace ui;
namespace kit = ui::kit;

// Creates the directory on each call, which is harmless when it already exists; a failure throws
// and so fails the test that wanted the image.
std::filesystem::path png_dir() {
  auto d = std::filesystem::path(VASDEL_BINARY_DIR) / "kit-screens";
  std::filesystem::create_directories(d);
  return d;
}

// Adds a forced redraw and a typed text lookup to the shared screen fixture. The closure runs
// again on later draws, so whatever it captures by reference has to outlive the screen; the tests
// declare such locals first.
struct Screen : kit_test::KitScreen {
  explicit Screen(std::function<AnyElement(Window&, App&)> c, Size size = {640, 480})
      : KitScreen(std::move(c), size) {}
  void redraw() {
    w->window().refresh();
    w->draw();
  }
  // Null means either that the text was not found or that its element is not a `RichText`, so
  // callers assert before they use it. The pointer is borrowed from the drawn element, and the
  // tests read it before they redraw again.
  kit::RichText* rich(const std::string& text) {
    auto f = w->find_text(text);
    return f ? dynamic_cast<kit::RichText*>(f->element) : nullptr;
  }
};

// Changing a word here breaks lookups in both tests that draw it. The three-space indent makes the
// bullets children of item 2, and the line break inside the first paragraph is a soft one that
// renders as a space.
const char* kDocument = R"(# Release notes

The **new** build brings *faster* start-up, `inline code`, ~~old flags~~ and a [changelog](https://example.com/changes).
See https://example.com/auto for more.

## Steps

1. Install the package
2. Run `vasdel --check`
   - nested bullet
   - another one

- [x] Done task
- [ ] Open task

> Quoted advice that runs long enough to wrap onto a second line inside the narrow window of the test.

```rust
fn main() {
    println!("a very long line of code that is wider than the window and has to scroll sideways");
}
```

| Name | Size | Kind |
|:-----|-----:|:----:|
| alpha | 12 KB | file |
| beta with a longer name | 3 | dir |

---

Last paragraph.
)";

TEST(KitMarkdown, LaysOutTheCommonBlocksAndInlineMarks) {
  Screen s([](Window&, App&) {
    return AnyElement(div().p(px(24)).w_full().child(kit::markdown_view("notes", kDocument)));
  }, {640, 1000});
  s.redraw();
  ASSERT_TRUE(s.w->save_png(png_dir() / "markdown.png"));
  // Headings, paragraphs and list items are texts of their own.
  auto* para = s.rich("The new build brings faster start-up, \u202finline code\u2009, old flags and a changelog. See https://example.com/auto for more.");
  // The lookup string is the paragraph after rendering: the marks are gone, the link shows its
  // label, the bare address stays, and the inline code sits between a narrow no-break space
  // (U+202F) and a thin space (U+2009).
  ASSERT_NE(para, nullptr);
  auto h1 = s.w->find_text("Release notes");
  auto h2 = s.w->find_text("Steps");
  ASSERT_TRUE(h1 && h2);
  // Both headings fit on one line, so the taller box comes from the larger type and not from
  // wrapping.
  EXPECT_GT(h1->bounds.size.height, h2->bounds.size.height);
  // Marks become runs: bold, italic, mono, strikethrough and link colour.
  const auto& runs = para->runs();
  // Each flag gathers over all the runs, so a mark may sit in any run, but it has to appear in at
  // least one.
  bool bold = false, italic = false, mono = false, strike = false, link = false;
  for (const auto& r : runs) {
    bold |= r.font.weight.value >= FontWeight::kSemibold;
    italic |= r.font.style == FontStyle::Italic;
    // The family and the background must meet in the same run; a mono run without shading does not
    // count as inline code.
    mono |= r.font.family == kit::theme(s.t.app()).mono_font_family && r.background.has_value();
    strike |= r.strikethrough.has_value();
    link |= r.color == kit::theme(s.t.app()).colors.link;
  }
  EXPECT_TRUE(bold && italic && mono && strike && link);
  for (const char* t : {"Install the package", "nested bullet", "Done task", "Open task", "1.", "2.", "Last paragraph."})
    EXPECT_TRUE(s.w->find_text(t)) << t;
  // Nested items sit further right than their parents.
  EXPECT_GT(s.w->find_text("nested bullet")->bounds.left(), s.w->find_text("Install the package")->bounds.left());
  // The table is a grid: cells of one column share their left edge whatever their text.
  auto a = s.w->find_text("alpha"), b = s.w->find_text("beta with a longer name"), name = s.w->find_text("Name");
  ASSERT_TRUE(a && b && name);
  EXPECT_NEAR(a->bounds.left(), b->bounds.left(), 0.5f);
  EXPECT_NEAR(a->bounds.left(), name->bounds.left(), 0.5f);
  auto sz = s.w->find_text("Size"), twelve = s.w->find_text("12 KB"), three = s.w->find_text("3");
  ASSERT_TRUE(sz && twelve && three);
  // The two texts differ in width, so matching right edges can't come from a shared left edge.
  EXPECT_NEAR(twelve->bounds.right(), three->bounds.right(), 0.5f) << "right-aligned column";
  // The longest name sets the reach of the first column, so the next header must start beyond it.
  EXPECT_GT(sz->bounds.left(), b->bounds.right());
  // The code block keeps its lines and its mono family.
  auto first = s.w->find_text("fn main() {");
  auto code = s.w->find_text("    println!(\"a very long line of code that is wider than the window and has to scroll sideways\");");
  ASSERT_TRUE(first && code);
  // The view has 640 - 2 × 24 = 592 px to lay out in, so a line wider than 600 px must have run
  // past its space instead of wrapping.
  EXPECT_GT(code->bounds.size.width, 600) << "code does not wrap";
  EXPECT_NEAR(code->bounds.top(), first->bounds.bottom(), 0.5f);
}

// Inline code wraps as a whole: at every width, a line that breaks at the code breaks before its
// shading starts, never between its edge and its first letter, which would leave a sliver of the
// shading alone at the end of the line above. Text glued to the code moves with it.
TEST(KitMarkdown, InlineCodeMovesWholeToTheNextLine) {
  const std::string source = "This retry loop never backs off; can we use the shared `Backoff` helper? I kept `TIMEOUT_MS` (the old one).";
  Screen s([&](Window&, App&) { return AnyElement(div().w_full().child(kit::markdown_view("comment", source))); }, {400, 300});
  int moved = 0;
  // Steps of 2 px give 281 widths, enough to push the break past both codes at many positions.
  // Even whole numbers are exact in a float, so the last width, 640, is reached.
  for (float width = 80; width <= 640; width += 2) {
    s.w->resize({width, 400});
    s.redraw();
    const TextLayout* para = nullptr;
    // Line ends live in the text layout and not in an element's bounds, so the paragraph is taken
    // from the draw operations of the scene.
    for (const auto& op : s.w->window().scene().ops())
      if (const auto* t = std::get_if<draw::Text>(&op); t && t->layout && t->layout->text.find("Backoff") != std::string::npos)
        para = t->layout.get();
    ASSERT_NE(para, nullptr) << width;
    const std::string& text = para->text;
    for (const std::string code : {"Backoff", "TIMEOUT_MS"}) {
      const std::size_t at = text.find(code);
      ASSERT_NE(at, std::string::npos);
      // The search is for a plain space, so it skips the narrow space in front of the code. For
      // `Backoff` the plain space is byte 54, the three-byte narrow space fills 55 to 57 and the
      // word starts at 58: a line may end at 55, but not at 56, 57 or 58.
      const std::size_t space = text.rfind(' ', at);  // the last break before the code's shading
      // The last line is left out because it ends with the text and not at a break. Writing the
      // bound as `i + 1 < size` also keeps the unsigned arithmetic from wrapping when there are no
      // lines.
      for (std::size_t i = 0; i + 1 < para->lines.size(); ++i) {
        const std::size_t end = para->lines[i].end;
        EXPECT_FALSE(end > space + 1 && end <= at) << "a line ends inside the shading before " << code << " at " << width;
        moved += end == space + 1 ? 1 : 0;
      }
    }
  }
  // Without this count the loop would also pass if no width ever put a break next to a code, and
  // the check above would prove nothing.
  EXPECT_GT(moved, 0) << "some width broke a line right before a code";
}

// A table whose body rows are empty (a new table's) still draws them a line tall, so there is
// somewhere to click into.
TEST(KitMarkdown, EmptyTableRowsKeepALinesHeight) {
  Screen s([](Window&, App&) {
    return AnyElement(div().p(px(24)).w_full().child(
        kit::markdown_view("t", "| A | Column 2 |\n| --- | --- |\n|  |  |\n|  |  |\n")));
  });
  s.redraw();
  std::optional<ui::harness::FoundElement> frame;
  // The table is matched by an id that begins with the view's own id, `t`. There is no break, so
  // the last match is kept.
  for (const auto& e : s.w->all())
    if (e.id.starts_with("t-table")) frame = e;
  const auto head = s.w->find_text("A");
  ASSERT_TRUE(frame && head);
  // One header row and two empty body rows must reach three text heights; rows that collapsed
  // would leave the frame near the height of its header.
  EXPECT_GE(frame->bounds.size.height, 3 * head->bounds.size.height) << frame->bounds.size.height;
}

TEST(KitMarkdown, CodeBlocksScrollSidewaysInsideTheirFrame) {
  Screen s([](Window&, App&) {
    return AnyElement(div().p(px(16)).w(px(320)).child(kit::markdown_view("doc", "```\nlet x = \"a long line that does not fit the block\";\n```\n")));
  }, {360, 200});
  s.redraw();
  auto code = s.w->find_text("let x = \"a long line that does not fit the block\";");
  ASSERT_TRUE(code);
  const float left = code->bounds.left();
  // The block has 320 - 2 × 16 = 288 px, less than the line needs, so there is overflow to scroll.
  // The check below asks for a shift of more than 50 px and not the full 120, which leaves room
  // for scrolling to stop at the end of the line.
  s.w->scroll_pixels(code->bounds.center(), {-120, 0});
  s.redraw();
  EXPECT_LT(s.w->find_text("let x = \"a long line that does not fit the block\";")->bounds.left(), left - 50);
}

TEST(KitMarkdown, LinksAnswerClicksWithTheirUrl) {
  std::vector<std::string> clicked;
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(16)).w(px(400)).child(
        kit::markdown_view("doc", "Read [the guide](https://example.com/guide) or www.example.org today.")
            .on_link_click([&](const std::string& url, Window&, App&) { clicked.push_back(url); })));
  });
  s.redraw();
  auto* t = s.rich("Read the guide or www.example.org today.");
  ASSERT_NE(t, nullptr);
  const auto frags = t->link_bounds();
  // One fragment for each link, in text order: index 0 is the labelled link and index 1 the bare
  // address.
  ASSERT_EQ(frags.size(), 2u);
  s.w->click(frags[0].second.center());
  s.w->click(frags[1].second.center());
  // Text outside links does nothing.
  s.w->click(s.w->find_text("Read the guide or www.example.org today.")->bounds.origin + Point{2, 4});
  EXPECT_EQ(clicked, (std::vector<std::string>{"https://example.com/guide", "http://www.example.org"}));
}

// Without a handler, web and mail links open in the browser; other addresses do nothing.
TEST(KitMarkdown, LinksWithoutAHandlerOpenWebAddressesOnly) {
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(16)).w(px(400)).child(
        kit::markdown_view("doc", "[web](HTTPS://example.com) [file](file:///etc/passwd) [mail](mailto:a@b.c)")));
  });
  s.redraw();
  auto* t = s.rich("web file mail");
  ASSERT_NE(t, nullptr);
  for (const auto& [i, b] : t->link_bounds()) s.w->click(b.center());
  // The cast relies on the test app having a fake opener installed, which records its calls; any
  // other opener gives null and stops the test here.
  auto* opener = dynamic_cast<FakeOpener*>(s.t.app().services().opener.get());
  ASSERT_NE(opener, nullptr);
  std::vector<std::string> opened;
  for (const auto& c : opener->calls()) opened.push_back(c.target);
  // The upper-case scheme counts as a web address and is passed on as written. The `file:` link
  // was clicked too, but leaves no call.
  EXPECT_EQ(opened, (std::vector<std::string>{"HTTPS://example.com", "mailto:a@b.c"}));
}

TEST(KitMarkdown, NodeCallbackReplacesBlocksWithNamedCustomBlocks) {
  std::vector<kit::CustomBlock> drawn;
  // Returning nothing keeps the built-in drawing. A code block becomes a custom block named after
  // its fence, `mermaid` or else `code`; the `language` attribute is set for the `toml` fence but
  // not for the indented block, whose info is empty.
  auto on_node = [](const kit::MarkdownNode& n) -> std::optional<kit::CustomBlock> {
    if (n.kind != kit::MarkdownNode::Kind::CodeBlock) return std::nullopt;
    kit::CustomBlock b;
    b.text = n.literal;
    if (n.info == "mermaid") b.name = "mermaid";
    else {
      b.name = "code";
      if (!n.info.empty()) b.attributes.emplace_back("language", n.info);
    }
    return b;
  };
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(16)).w(px(400)).child(
        kit::markdown_view("doc", "Intro\n\n```mermaid\ngraph TD\n```\n\n```toml\na = 1\n```\n\n    indented\n")
            .on_node(on_node)
            .block_renderer("mermaid", [&](const kit::CustomBlock& b, Window&, App&) {
              // The renderer may run once per draw, so the test looks at the last block received
              // and not at how many there were.
              drawn.push_back(b);
              return AnyElement(div().id("diagram").h(px(40)).child(text("diagram")));
            })));
  });
  s.redraw();
  EXPECT_TRUE(s.w->find("diagram"));
  ASSERT_FALSE(drawn.empty());
  // The literal keeps the newline before the closing fence.
  EXPECT_EQ(drawn.back().text, "graph TD\n");
  // "code" has no renderer here, so the view draws those blocks itself.
  EXPECT_TRUE(s.w->find_text("a = 1"));
  EXPECT_TRUE(s.w->find_text("indented"));
  // The replaced block's source must not show up beside the diagram drawn for it.
  EXPECT_FALSE(s.w->find_text("graph TD"));
}

TEST(KitMarkdown, ImagesGoThroughTheImageSourceAndTextStyleSetsTheBody) {
  std::vector<std::string> asked;
  std::vector<std::string> clicked;
  Screen s([&](Window&, App&) {
    TextStyleRefinement ts;
    ts.font_size = px(15);
    ts.line_height = px(28);
    return AnyElement(div().p(px(16)).w(px(400)).child(
        kit::markdown_view("doc", "Badges: [![ci](ci.svg)](https://ci.example) ![logo](logo.png)\n\nBody text.")
            .text_style(ts)
            .image_source([&](const std::string& url) {
              asked.push_back(url);
              // Stands in for loading: `logo.png` reports a failure and any other address returns
              // a default result, so no file is read. The address is captured by value because the
              // inner closure outlives the call that made it.
              return ImageSource::custom([url](Window&, App&) {
                ImageLoadResult r;
                if (url == "logo.png") r.state = ImageLoadResult::State::Failed;
                return r;
              });
            })
            .on_link_click([&](const std::string& url, Window&, App&) { clicked.push_back(url); })));
  });
  s.redraw();
  // The source may be asked for the same address more than once, so the test looks for each
  // address instead of comparing the whole list.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "ci.svg"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "logo.png"), asked.end());
  EXPECT_TRUE(s.rich("logo")) << "a failed image shows its description";
  auto body = s.w->find_text("Body text.");
  ASSERT_TRUE(body);
  // A single line is as tall as the line height set above, 28 px, whatever the 15 px font would
  // take by itself.
  EXPECT_FLOAT_EQ(body->bounds.size.height, 28);
  auto* rt = s.rich("Body text.");
  ASSERT_NE(rt, nullptr);
  EXPECT_FALSE(rt->runs().empty());
}

// A caller's markdown style: heading sizes by level, the block styles in their order, the gap.
TEST(KitMarkdown, TheMarkdownStyleSetsHeadingsBlocksAndGaps) {
  Screen s([](Window&, App& app) {
    auto ms = kit::MarkdownStyle::defaults(app);
    ms.paragraph_gap = 0.5f;
    ms.heading_size = [](int level) {
      static constexpr float kSizes[] = {30, 20, 18, 16, 15};
      // The range check keeps the index inside the five sizes: level 2 gives `kSizes[1]`, 20,
      // while level 6 falls through to 14.
      return level >= 1 && level <= 5 ? kSizes[level - 1] : 14.0f;
    };
    ms.code_block.background = Fill(rgb(0x202830));
    ms.code_block.padding = Edges<float>{12, 16, 12, 16};
    ms.scroll_block.corner_radius = 12;
    ms.scroll_block.scroll_x = true;
    ms.table_header.background = Fill(rgb(0x202830));
    ms.table_header.text_color = rgb(0xffffff);
    ms.table_header.font_weight = FontWeight{600};
    TextStyleRefinement ts;
    ts.font_size = px(15);
    ts.line_height = px(28);
    ts.color = kit::theme(app).colors.muted_foreground;
    return AnyElement(div().p(px(24)).w_full().child(kit::markdown_view("forge", kDocument).text_style(ts).markdown_style(ms)
        .on_link_click([](const std::string&, Window&, App&) {})));
  }, {640, 1000});
  s.redraw();
  ASSERT_TRUE(s.w->save_png(png_dir() / "markdown-forge.png"));
  EXPECT_FLOAT_EQ(s.w->find_text("Release notes")->bounds.size.height, 39);  // 30 × 1.3
  // The same factor as above: 20 × 1.3 = 26.
  EXPECT_FLOAT_EQ(s.w->find_text("Steps")->bounds.size.height, 26);
  auto* name = s.rich("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->runs().front().font.weight.value, 600);
  // The body text is set to the muted colour, so white here shows that the header's own style wins
  // over the view's text style.
  EXPECT_EQ(name->runs().front().color, rgb(0xffffff));
  // Blocks are half a rem (8 px) apart; a second-level heading adds 8 px above itself.
  auto para = s.w->find_text("The new build brings faster start-up, \u202finline code\u2009, old flags and a changelog. See https://example.com/auto for more.");
  ASSERT_TRUE(para);
  EXPECT_NEAR(s.w->find_text("Steps")->bounds.top() - para->bounds.bottom(), 16, 0.5f);
  auto code = s.w->find_text("fn main() {");
  ASSERT_TRUE(code);
  // The window padding of 24 and the left padding of 16 put the code at 40 px or further right,
  // with half a pixel for rounding.
  EXPECT_GE(code->bounds.left(), 24 + 16 - 0.5f) << "the code block's padding";
}

TEST(KitMarkdown, MalformedAndEmptyInputStillLaysOut) {
  Screen s([&](Window&, App&) {
    return AnyElement(div().w(px(300)).flex_col()
                          .child(kit::markdown_view("empty", ""))
                          .child(kit::markdown_view("bad", std::string("| a |\n|---|\n| \xff\xfe |\n<div>raw <b>html</b></div>\n\n[dangling](")))) ;
  });
  s.redraw();
  // An empty source still has to produce an element with its id, though there is no text to find.
  EXPECT_TRUE(s.w->find("empty"));
  EXPECT_TRUE(s.w->find("bad"));
  // The tags are dropped and the text between them is kept as one string.
  EXPECT_TRUE(s.w->find_text("raw html"));
  // Hostile nesting is drawn flat past a depth instead of exhausting the stack.
  s.content = [](Window&, App&) {
    // Four kinds of strain in one source: 20,000 nested quotes, 3,000 items whose indent cycles
    // from 0 to 39 spaces, 5,000 asterisks on either side of a letter, and 3,000 brackets that
    // never close.
    std::string deep(20000, '>');
    deep += " deep quote\n\n";
    for (int i = 0; i < 3000; ++i) deep += std::string(static_cast<std::size_t>(i % 40), ' ') + "- item\n";
    deep += std::string(5000, '*') + "x" + std::string(5000, '*') + " " + std::string(3000, '[') + "y";
    return AnyElement(div().w(px(300)).child(kit::markdown_view("deep", deep)));
  };
  s.redraw();
  EXPECT_TRUE(s.w->find("deep"));
  // Lists 10,000 deep, bulleted, numbered and between quotes: the levels past the depth are their
  // text in one row.
  s.content = [](Window&, App&) {
    std::string lists;
    // Each repeated marker opens one more list inside the one before it, so a single line of
    // source reaches the full depth. The third source alternates quote and list, and its 5,000
    // pairs also make 10,000 levels.
    for (int i = 0; i < 10000; ++i) lists += "- ";
    lists += "bullets\n\n";
    for (int i = 0; i < 10000; ++i) lists += "1. ";
    lists += "numbers\n\n";
    for (int i = 0; i < 5000; ++i) lists += "> - ";
    lists += "quoted";
    return AnyElement(div().w(px(300)).child(kit::markdown_view("lists", lists)));
  };
  s.redraw();
  EXPECT_TRUE(s.w->find("lists"));
  // Each word stands behind the last marker of its list, so limiting the depth must not lose the
  // innermost text.
  for (const char* text : {"bullets", "numbers", "quoted"}) EXPECT_TRUE(s.w->find_text(text)) << text;
}

}  // namespace

}  // namespace markdown_test
