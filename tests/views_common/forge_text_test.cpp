/*
 * Checks how forge text becomes what a window shows, first through the plain rules and then on
 * drawn screens. The rule tests call the hashing, sniffing, decoding, label, colour and code line
 * functions directly with tables of input and result. The screen tests draw whole texts against a
 * fake host and count its requests, because highlighted code and diagrams are fetched while
 * drawing and kept in a cache shared by the views of one app. Results arrive through the event
 * loop, so these tests draw again and again until the wanted state shows. The last tests cover
 * long texts, which are drawn in parts as they come into sight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "theme/theme.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/model/text/path_text.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

namespace ft = views::forge_text;

// Two forge texts side by side, as two views of one window show them.
struct ForgeHost {
  static constexpr std::string_view kTypeName = "ForgeHost";
  std::vector<std::string> texts;
  ui::AnyElement render(ui::Window&, ui::Context<ForgeHost>& cx) {
    auto column = ui::div().id("forge-host").w_full().flex_col();
    // Each text gets an id of its own from its position, forge-0, forge-1 and so on, so equal
    // texts remain separate views in one window.
    for (std::size_t i = 0; i < texts.size(); ++i)
      column = std::move(column).child(ft::render_forge_text(cx.app(), "forge-" + std::to_string(i), texts[i]));
    return ui::AnyElement(std::move(column));
  }
};

// Holds one app with a fake host and one window on it. The harness is declared before the window
// and the view, so it is destroyed after them and outlives what was opened from it.
class ForgeTextScreen : public ::testing::Test {
 protected:
  // The connection has to be installed before the window opens, because the first draw already
  // looks for it. With connected false none is installed, and code and diagrams have to do without
  // a host.
  void open(std::vector<std::string> texts, bool connected = true) {
    if (connected) ft::install_connection(h.app(), views::host_api(h.app()));
    auto [w, v] = h.open<ForgeHost>([&](auto&) { return ForgeHost{std::move(texts)}; }, {720, 900});
    window.emplace(std::move(w));
    view = v;
    window->draw();
  }
  // Counts the requests by method and path, so the path is given without "POST ".
  std::size_t posts(std::string_view path) { return h.requests_to(std::string("POST ") + std::string(path)); }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<ForgeHost> view;
};

TEST(ForgeTextRules, HashesSniffsAndPaths) {
  EXPECT_EQ(ft::hash_texts({"a", "b"}), ft::hash_texts({"a", "b"}));
  EXPECT_NE(ft::hash_texts({"ab"}), ft::hash_texts({"a", "b"})) << "each text ends with its own mark";
  // A list holding one empty text is not the empty list: the mark after each text makes them
  // differ.
  EXPECT_NE(ft::hash_texts({""}), ft::hash_texts({}));

  struct Sniff {
    std::string bytes;
    std::optional<std::string> format;
  };
  // The format is read from the leading bytes. The WEBP row gives its length, 16, because the zero
  // bytes in it would otherwise end the string early. An svg tag is matched in any letter case and
  // may follow an XML header, but not 600 spaces later, so a long text is not searched to its end.
  const std::vector<Sniff> sniffs = {
      {"GIF89a..", "gif"},
      {"\x89PNG\r\n", "png"},
      {"\xFF\xD8\xFF\xE0", "jpeg"},
      {"\xFF\xD8\xFF", "jpeg"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
      {"BM", "bmp"},
      {"<SVG ...>", "svg"},
      {"<?xml version=\"1.0\"?>\n<svg xmlns=\"x\"/>", "svg"},
      {"<?xml version=\"1.0\"?>" + std::string(600, ' ') + "<svg/>", std::nullopt},
      {"plain text", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& s : sniffs) EXPECT_EQ(ft::sniff_image_format(s.bytes), s.format) << s.bytes;

  // Escapes are decoded to bytes, so %2F becomes a slash and %20 a space.
  EXPECT_EQ(ft::decode_asset_path("docs%2Fa%20b.png"), "docs/a b.png");
  // The full escape %41 becomes A, while the cut one at the end has only one digit and stays as
  // written.
  EXPECT_EQ(ft::decode_asset_path("%41%4"), "A%4");
  EXPECT_EQ(ft::decode_asset_path("%zz"), "%zz");
  // The escape is valid but the byte FF can't occur in UTF-8, so the replacement character stands
  // in for it and the path remains valid text.
  EXPECT_EQ(ft::decode_asset_path("%FF"), "\uFFFD");
}

TEST(ForgeTextRules, BlocksAndSummaries) {
  using Node = ui::kit::MarkdownNode;
  // Builds a fenced block as the parser would give it: the info string is what follows the opening
  // fence, and the literal keeps its last line break.
  auto code = [](std::string info, std::string literal) {
    Node n;
    n.kind = Node::Kind::CodeBlock;
    n.fenced = true;
    n.info = std::move(info);
    n.literal = std::move(literal);
    return n;
  };
  // The info string is trimmed and lowered before it is compared, and the literal loses its final
  // line break. The plain text is a complete fenced block again, so a copied diagram is still
  // markdown.
  auto mermaid = ft::render_code_block(code(" Mermaid ", "graph TD\n"));
  ASSERT_TRUE(mermaid);
  EXPECT_EQ(mermaid->name, "mermaid");
  EXPECT_EQ(mermaid->text, "graph TD");
  EXPECT_EQ(mermaid->plain_text, "```mermaid\ngraph TD\n```") << "the diagram's markdown names it in lower case";
  EXPECT_EQ(ft::render_code_block(code("details", "Sum\nbody\n"))->name, "details");
  EXPECT_EQ(ft::render_code_block(code("Details", "x\n"))->name, "code") << "details is matched exactly";
  auto toml = ft::render_code_block(code("toml", "a = 1\n"));
  ASSERT_TRUE(toml && toml->attribute("language"));
  EXPECT_EQ(*toml->attribute("language"), "toml");
  // A fence without an info string gets no language attribute at all, rather than one with an
  // empty value.
  EXPECT_FALSE(ft::render_code_block(code("", "x\n"))->attribute("language"));
  Node paragraph;
  // A node that is not a code block gives no result, which leaves it to the usual rendering.
  EXPECT_FALSE(ft::render_code_block(paragraph));

  // A details block's summary and body.
  EXPECT_EQ(::text::split_first_line("  Sum  \nbody\nmore"), (std::pair<std::string, std::string>{"Sum", "body\nmore"}));
  // Without a line break the whole text is the summary and the body is empty.
  EXPECT_EQ(::text::split_first_line(" only "), (std::pair<std::string, std::string>{"only", ""}));
  // C2 A0 is a no-break space in UTF-8: trimming covers it as well as plain blanks.
  EXPECT_EQ(::text::split_first_line("\xC2\xA0Sum\xC2\xA0\nbody"), (std::pair<std::string, std::string>{"Sum", "body"}));
  struct Label {
    std::string summary, label;
  };
  const std::vector<Label> labels = {
      {"Fix a_b in [docs](https://x.io/d)", "Fix a_b in docs"},
      {"**Notes** _final_", "Notes final"},
      {"Use `make run`", "Use make run"},
      {"See (http://cut", "See"},
      {"![logo](https://x/l.png) Setup", "logo Setup"},
      {"a \\* b", "a * b"},
      {"  many   spaces ", "many spaces"},
  };
  for (const auto& l : labels) EXPECT_EQ(ft::summary_label(l.summary), l.label) << l.summary;

  // Wider drawings shrink to 680 and keep their proportions: 680 / 2000 is 0.34, and 1000 times
  // 0.34 is 340.
  EXPECT_EQ(ft::diagram_display_size(2000, 1000), (std::pair<float, float>{680, 340}));
  // A drawing that already fits keeps its size; it is never stretched to the full width.
  EXPECT_EQ(ft::diagram_display_size(300, 200), (std::pair<float, float>{300, 200}));
  // A width of zero passes through unchanged, so no scale is ever made by dividing by it.
  EXPECT_EQ(ft::diagram_display_size(0, 50), (std::pair<float, float>{0, 50}));
}

TEST(ForgeTextRules, DiagramThemeColoursAndOrder) {
  // The colour's x, y and z are hue, saturation and lightness, each from 0 to 1, and the fourth
  // value is alpha.
  struct Case {
    theme::Color hsla;
    const char* text;
  };
  // The hue times six picks the sector. For 0.9 that is 5.4, in sector 5, where red is full and
  // blue falls from 1 to 0.6 on the way, so it is 153, or 99 in hex. At lightness 1 or 0 the hue
  // and saturation no longer matter.
  const std::vector<Case> cases = {
      {{0.0f, 1.0f, 0.5f, 1}, "#ff0000"},
      {{1.0f, 1.0f, 0.5f, 1}, "#ff0000"},  // sector 6 is sector 0
      {{1.0f / 3, 1.0f, 0.5f, 1}, "#00ff00"},
      {{2.0f / 3, 1.0f, 0.5f, 1}, "#0000ff"},
      {{0.9f, 1.0f, 0.5f, 1}, "#ff0099"},
      {{0.3f, 0.7f, 1.0f, 1}, "#ffffff"},
      {{0.3f, 0.7f, 0.0f, 1}, "#000000"},
      {{0.0f, 1.0f, 0.5f, 0.5f}, "#ff0000"},  // alpha never shows
      {{0.7289f, 0.8933f, 0.7059f, 1}, "#a371f7"},
      {{-0.2f, 1.0f, 0.5f, 1}, "#ff0000"},  // a sector below 0 reads as sector 5 of a negative hue
  };
  for (const auto& c : cases)
    EXPECT_EQ(ft::diagram_color_text(c.hsla), c.text) << c.hsla.x << " " << c.hsla.y << " " << c.hsla.z;

  views_test::ViewHarness h;
  const json::Value first = ft::diagram_theme(h.app());
  const std::string text = json::write_compact(first);
  // The theme is compared as written text, so the keys must keep a fixed order as well as their
  // values; the list below pins that order.
  EXPECT_EQ(text, json::write_compact(ft::diagram_theme(h.app()))) << "the same theme gives the same text";
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.as_object()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"bg", "fg", "muted", "line", "surface", "surface-alt", "border", "accent", "font",
                                             "font-mono"}));
  const auto colors = theme::get_or_build_current(h.app());
  const auto& o = first.as_object();
  EXPECT_EQ(o.find("bg")->as_string(), ft::diagram_color_text(colors->panel()));
  EXPECT_EQ(o.find("muted")->as_string(), ft::diagram_color_text(colors->fg_subtle()));
  // The key "line" takes the muted text colour, while the theme's own line colour goes to
  // "border". The two are easily swapped by name.
  EXPECT_EQ(o.find("line")->as_string(), o.find("muted")->as_string());
  EXPECT_EQ(o.find("surface-alt")->as_string(), ft::diagram_color_text(colors->control_active()));
  EXPECT_EQ(o.find("border")->as_string(), ft::diagram_color_text(colors->line()));
  // Only the lengths of the font lists are pinned, so any change to either text that alters its
  // length shows up here.
  EXPECT_EQ(o.find("font")->as_string().size(), 64u);
  EXPECT_EQ(o.find("font-mono")->as_string().size(), 66u);
}

TEST(ForgeTextRules, CodeLines) {
  using Runs = std::vector<views::code_view::ColorRun>;
  using Spans = std::vector<records::DiffToken>;
  // Differs from each colour used in the rows, so a run that fell back to the default can be told
  // from one that was read.
  constexpr std::uint32_t kDefault = 0x123456;
  struct Case {
    const char* what;
    std::string line;
    std::optional<Spans> spans;
    std::string text;
    Runs runs;
  };
  // A tab becomes four spaces and the runs count positions in the widened text: "fn" covers 0 to
  // 2, and "\tmain" is 4 + 4 long and so covers 2 to 10. Only # with six hex digits, in either
  // letter case, is read as a colour. An empty line yields a single space without a run.
  const std::vector<Case> cases = {
      {"plain line, no runs", "let x = 1;", std::nullopt, "let x = 1;", {}},
      {"tabs only", "\t\t", std::nullopt, "        ", {}},
      {"empty plain line keeps its height", "", std::nullopt, " ", {}},
      {"empty highlighted line keeps its height", "", Spans{}, " ", {}},
      {"highlighted line of empty spans", "", Spans{{"", "#ff0000"}}, " ", {}},
      {"highlight text wins over the line", "ignored",
       Spans{{"fn", "#FF7B72"}, {"\tmain", "#a5d6ff"}},
       "fn    main",
       {{0, 2, 0xff7b72}, {2, 10, 0xa5d6ff}}},
      {"colours of other forms take the default", "",
       Spans{{"a", ""}, {"b", "#12345"}, {"c", "#1234567"}, {"d", "#gg0000"}, {"e", "ff0000f"}},
       "abcde",
       {{0, 1, kDefault}, {1, 2, kDefault}, {2, 3, kDefault}, {3, 4, kDefault}, {4, 5, kDefault}}},
  };
  for (const auto& c : cases) {
    // A null pointer means the line was not highlighted and its own text is used. An empty span
    // list means it was highlighted and is empty, so the two must not be merged.
    const auto [text, runs] = ft::code_line_content(c.line, c.spans ? &*c.spans : nullptr, kDefault);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

// Each coloured span becomes a highlight of that range with its colour as hue, saturation and
// lightness, and nothing else of the style set.
TEST(ForgeTextRules, HighlightSpansBecomeColourOnlyRanges) {
  struct Case {
    std::uint32_t rgb;
    float h, s, l;
  };
  // Greys have no hue or saturation, and 0x80 gives a lightness of 128 / 255, slightly above one
  // half. The last row has a fourth byte on top, AB, which is ignored: the colour reads as plain
  // blue.
  const Case cases[] = {
      {0xFF0000, 0, 1, 0.5f},       {0x00FF00, 1.0f / 3, 1, 0.5f}, {0x0000FF, 2.0f / 3, 1, 0.5f},
      {0xFF00FF, 5.0f / 6, 1, 0.5f}, {0x808080, 0, 0, 128.0f / 255}, {0x000000, 0, 0, 0},
      {0xFFFFFF, 0, 0, 1},           {0xAB0000FF, 2.0f / 3, 1, 0.5f},
  };
  std::vector<views::code_view::ColorRun> spans;
  // The ranges leave a gap of one after each span, such as 4 to 5 and then 6 to 7, so joining
  // neighbours or shifting an edge would show.
  for (std::size_t i = 0; i < std::size(cases); ++i) spans.push_back({i * 2, i * 2 + 1, cases[i].rgb});
  const auto ranges = ft::highlight_ranges(spans);
  // Checked before the loop, which reads the source span by the index of the range.
  ASSERT_EQ(ranges.size(), spans.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto& r = ranges[i];
    EXPECT_EQ(r.start, spans[i].start);
    EXPECT_EQ(r.end, spans[i].end);
    ASSERT_TRUE(r.style.color) << std::hex << cases[i].rgb;
    EXPECT_NEAR(r.style.color->h, cases[i].h, 1e-5) << std::hex << cases[i].rgb;
    EXPECT_NEAR(r.style.color->s, cases[i].s, 1e-5) << std::hex << cases[i].rgb;
    EXPECT_NEAR(r.style.color->l, cases[i].l, 1e-5) << std::hex << cases[i].rgb;
    EXPECT_EQ(r.style.color->a, 1.0f);
    // With the colour taken out, what remains must equal a default style, which covers all
    // compared fields without naming them.
    ui::HighlightStyle rest = r.style;
    rest.color.reset();
    EXPECT_EQ(rest, ui::HighlightStyle{}) << "only the colour is set";
  }
  EXPECT_TRUE(ft::highlight_ranges({}).empty());
}

TEST(ForgeTextRules, PicturesOfOtherKindsAreRefused) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<ForgeHost>([&](auto&) { return ForgeHost{}; });
  // Schemes are matched in lower case only, so HTTP: is refused. The vasdel-asset address is
  // refused for its shape: it lacks the number between pane and path that the accepted one below
  // has.
  for (const std::string url : {"HTTP://host/a.png", "vasdel-asset:pane7/docs.png", "file:///etc/passwd", "data:x"}) {
    const auto r = ft::load_image(url, window.window(), h.app());
    EXPECT_EQ(r.state, ui::ImageLoadResult::State::Failed) << url;
    EXPECT_EQ(r.error, "unsupported image: " + url);
  }
  // A pane picture waits for a host to ask.
  EXPECT_EQ(ft::load_image("vasdel-asset:pane7/3/a.png", window.window(), h.app()).state,
            ui::ImageLoadResult::State::NotYet);
  // Neither the refusals nor the waiting picture count as a request, so drawing such a text
  // without a connection costs nothing.
  EXPECT_EQ(ft::asset_requests(h.app()), 0u);
}

TEST_F(ForgeTextScreen, CodeIsHighlightedOnceForEveryViewAndLongOrPlainCodeIsNot) {
  // The host splits the line into two coloured tokens, which together spell the code exactly; the
  // search for the text further down relies on that.
  h.host.route("POST", "/api/highlight", [](const test_support::Request&) {
    return test_support::Response::json(
        R"({"foreground":"#e6edf3","lines":[[{"text":"name","color":"#ff7b72"},{"text":" = \"vasdel\"","color":"#a5d6ff"}]]})");
  });
  // Three blocks, of which only the first may be sent: the second is marked as plain text, and the
  // third is 8193 characters long, which is too much to highlight.
  const std::string text = "Config:\n\n```toml\nname = \"vasdel\"\n```\n\n```text\nplain\n```\n\n```rust\n" +
                           std::string(8193, 'x') + "\n```\n";
  open({text, text});
  // Drawing is what asks for the highlight, and the answer comes in between draws, so each turn
  // draws before it looks at the cache.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    // The cache key is made of the kind, the colour scheme, the file name and the hash of the
    // code. Equal blocks in two views therefore meet in one slot, and another scheme would get its
    // own. The code is hashed without its final line break.
    const auto slot = ft::cached_asset(h.app(), "code:dark:snippet.toml:" + std::to_string(ft::hash_texts({"name = \"vasdel\""})));
    return slot && slot->state == ft::AssetSlot::State::Ready;
  }));
  window->draw();
  EXPECT_EQ(posts("/api/highlight"), 1u) << "two views, one request; text and the long block never asked";
  const auto& body = h.host.seen_requests();
  bool sent = false;
  // The body is compared as a whole, so the order of its fields counts too. The language toml
  // reaches the host as the file name snippet.toml.
  for (const auto& r : body)
    if (r.target == "/api/highlight") sent = r.body == R"({"code":"name = \"vasdel\"","fileName":"snippet.toml","scheme":"dark"})";
  EXPECT_TRUE(sent);
  // Equal code blocks share their id; both views drew the highlighted runs.
  const std::string id = "forge-code-" + std::to_string(ft::hash_texts({"name = \"vasdel\"", "snippet.toml"}));
  // The id hashes the code together with the file name, so the same code under another language
  // would be another element.
  EXPECT_TRUE(window->find(id).has_value());
  EXPECT_TRUE(window->find_text("name = \"vasdel\"").has_value());
  EXPECT_TRUE(window->find_text("plain").has_value());
}

TEST_F(ForgeTextScreen, WithoutAHostCodeShowsPlainAndDiagramsSaySo) {
  open({"```toml\na = 1\n```\n\n```mermaid\ngraph TD; A-->B\n```\n"}, false);
  window->draw();
  EXPECT_TRUE(window->find_text("a = 1").has_value());
  EXPECT_TRUE(window->find_text("Diagram not drawn: No server to draw the diagram.").has_value());
  EXPECT_TRUE(window->find_text("graph TD; A-->B").has_value()) << "the source shows below";
  // Nothing is counted as asked either, so the missing host is noticed before a request is made
  // and not through one that fails.
  EXPECT_EQ(ft::asset_requests(h.app()), 0u);
  EXPECT_EQ(h.requests_to("POST"), 0u);
}

TEST_F(ForgeTextScreen, DiagramsAreDrawnByTheHostAndAFailureIsNotAskedAgainAtOnce) {
  open({"```mermaid\ngraph TD; A-->B\n```\n", "```mermaid\nbroken\n```\n"});
  // One route serves both diagrams and tells them apart by the source in the body: the one with
  // "broken" gets an error, whose message is shown to the reader, and the other a picture of 2000
  // by 1000.
  h.host.route("POST", "/api/diagrams/svg", [](const test_support::Request& r) {
    if (r.body.find("broken") != std::string::npos) return test_support::Response::error(422, "syntax error in graph");
    return test_support::Response::json(
        R"({"svg":"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1000\"></svg>","width":2000,"height":1000})");
  });
  // Waits for the error text and for both requests, since the two answers may arrive in different
  // turns.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Diagram not drawn: syntax error in graph").has_value() && ft::asset_requests(h.app()) == 2 &&
           h.requests_to("POST /api/diagrams/svg") == 2;
  }));
  // The picture is placed once the host's drawing is read, which may take frames after it came.
  const auto drawn = [&] {
    window->draw();
    bool any = false;
    for (const auto& e : window->all())
      if (e.id.starts_with("forge-mermaid-") && !e.id.starts_with("forge-mermaid-source")) {
        // The picture has its place only at the reduced size, 680 by 340. Any other size means it
        // is not ready yet, and the caller draws again.
        if (std::abs(e.bounds.size.width - 680.0f) > 0.5f || std::abs(e.bounds.size.height - 340.0f) > 0.5f) return false;
        any = true;
      }
    // Stays false while no diagram element exists, as an empty search must not count as drawn.
    return any;
  };
  EXPECT_TRUE(h.run_until(drawn));
  for (const auto& e : window->all())
    if (e.id.starts_with("forge-mermaid-") && !e.id.starts_with("forge-mermaid-source")) {
      EXPECT_NEAR(e.bounds.size.width, 680.0f, 0.5f);
      EXPECT_NEAR(e.bounds.size.height, 340.0f, 0.5f);
    }
  // A view asks for what it lacks each time it draws, so more draws would repeat the request if
  // the failure were not kept in the cache.
  for (int i = 0; i < 3; ++i) window->draw();
  EXPECT_EQ(h.requests_to("POST /api/diagrams/svg"), 2u) << "a fresh failure is shown, not asked again";
}

TEST_F(ForgeTextScreen, EqualDetailsSectionsOpenTogetherAndStayOpen) {
  const std::string text = "<details><summary>Release notes</summary>\n\nFixed the login timeout.\n\n</details>\n";
  // The second text has a paragraph ahead of the same section, so the shared id must come from the
  // section's content and not from its place in the text. The third differs in summary and body.
  open({text, "Before.\n\n" + text, "<details><summary>Other</summary>\n\nElse.\n\n</details>\n"});
  std::vector<ui::harness::FoundElement> toggles;
  for (const auto& e : window->all())
    if (e.id.starts_with("forge-details-toggle-")) toggles.push_back(e);
  // The lines below index the toggles, so a missing one has to end the test here.
  ASSERT_EQ(toggles.size(), 3u);
  EXPECT_EQ(toggles[0].id, toggles[1].id) << "equal sections share their id";
  EXPECT_NE(toggles[0].id, toggles[2].id);
  EXPECT_TRUE(window->find_text("Release notes").has_value());
  EXPECT_FALSE(window->find_text("Fixed the login timeout.").has_value());
  // The click goes to the second view's toggle, yet the first view opens as well: the open state
  // is kept under the shared id and not in the view.
  window->click(toggles[1].bounds.center());
  window->draw();
  EXPECT_EQ(window->find_all_text("Fixed the login timeout.").size(), 2u);
  EXPECT_FALSE(window->find_text("Else.").has_value());
  // A summary is shown as written in its HTML: marks inside it are no markdown there.
  EXPECT_EQ(ft::summary_label("Release \\*\\*notes\\*\\*"), "Release **notes**");
  // Another view of the same text later in the app finds the section open.
  auto [w2, v2] = h.open<ForgeHost>([&](auto&) { return ForgeHost{{text}}; }, {720, 600});
  w2.draw();
  EXPECT_EQ(w2.find_all_text("Fixed the login timeout.").size(), 1u);
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-documents-forge-details");
}

}  // namespace

namespace {

// Puts one text in a box of the window's size that scrolls, because what is out of sight can only
// be told inside a scrolling parent.
struct LongHost {
  static constexpr std::string_view kTypeName = "LongForgeHost";
  std::string text;
  ui::AnyElement render(ui::Window&, ui::Context<LongHost>& cx) {
    return ui::AnyElement(ui::div().id("long-scroll").size_full().flex_col().overflow_y_scroll().child(
        ft::render_forge_text(cx.app(), "long", text)));
  }
};

TEST(ForgeTextLong, ALongTextDrawsWhatComesIntoSight) {
  views_test::ViewHarness h;
  std::string text;
  // Blank lines between the paragraphs give places where the text can be cut into parts.
  for (int i = 0; i < 1500; ++i) text += "Paragraph number " + std::to_string(i) + " of a long release note.\n\n";
  auto [window, view] = h.open<LongHost>([&](auto&) { return LongHost{text}; }, {720, 600});
  // A text this long is converted off the UI thread: the first frames are made without waiting for
  // it (no turn of the loop has yet taken the converted text in), and its place says so.
  window.draw();
  EXPECT_TRUE(window.find("long-converting"));
  EXPECT_TRUE(window.find_text("Loading\u2026"));
  EXPECT_FALSE(window.find_text("Paragraph number 0 of a long release note.")) << "the frame waited for the conversion";
  // From here on the loop turns, so the converted text is taken in and replaces the loading line
  // after some draw.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find_text("Paragraph number 0 of a long release note.").has_value();
  }));
  EXPECT_FALSE(window.find_text("Paragraph number 1499 of a long release note.").has_value()) << "not drawn out of sight";
  window.draw();
  // The height of the first part while its text is really drawn, kept to compare with the box that
  // later stands in for it.
  const auto first_drawn = window.bounds("long-part-0");
  ASSERT_TRUE(first_drawn);
  // The text is longer than one scroll of 4000 pixels, so the test scrolls on, lets the loop
  // settle and draws until the last paragraph comes into sight.
  ASSERT_TRUE(h.run_until([&] {
    window.scroll_pixels({360, 300}, {0, -4000});
    h.run_until_idle();
    window.draw();
    return window.find_text("Paragraph number 1499 of a long release note.").has_value();
  }));
  // Far out of sight again, the first part stands as a box of the height it was drawn at, so the
  // text keeps its length and the place scrolled to stays put.
  window.draw();
  EXPECT_FALSE(window.find_text("Paragraph number 0 of a long release note.").has_value()) << "still drawn far out of sight";
  const auto first_boxed = window.bounds("long-part-0");
  ASSERT_TRUE(first_boxed);
  // If the box had another height, everything below it would move each time a part left or entered
  // the sight.
  EXPECT_FLOAT_EQ(first_boxed->size.height, first_drawn->size.height);
  ASSERT_TRUE(h.run_until([&] {
    window.scroll_pixels({360, 300}, {0, 4000});
    h.run_until_idle();
    window.draw();
    return window.find_text("Paragraph number 0 of a long release note.").has_value();
  }));
}

// A long list with no blank line in it is drawn in parts too, each cut before an item: the items
// out of sight are not drawn, and an ordered list's later part goes on with its own numbers.
TEST(ForgeTextLong, ALongListWithoutBlankLinesDrawsWhatComesIntoSight) {
  // The item is a plain function pointer, which works because the lambdas below capture nothing.
  struct Case {
    const char* name;
    std::string (*item)(int);
    const char* last_marker;  // what the last item's marker reads, once it is drawn
  };
  // The numbered items count from 1 while their text counts from 0, so "item number 2999" carries
  // the marker 3000. Bullets look alike, so their marker shows only that one is drawn.
  const Case cases[] = {
      {"bullets", [](int i) { return "- item number " + std::to_string(i) + " of a flat list\n"; }, "\u2022"},
      {"numbers", [](int i) { return std::to_string(i + 1) + ". item number " + std::to_string(i) + " of a flat list\n"; },
       "3000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += c.item(i);
    auto [window, view] = h.open<LongHost>([&](auto&) { return LongHost{text}; }, {720, 600});
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return window.find_text("item number 0 of a flat list").has_value();
    }));
    // A second part exists although the list has no blank line, so the cuts are made between items
    // as well.
    EXPECT_TRUE(window.find("long-part-1").has_value()) << "drawn in parts";
    EXPECT_FALSE(window.find_text("item number 2999 of a flat list").has_value()) << "not drawn out of sight";
    ASSERT_TRUE(h.run_until([&] {
      window.scroll_pixels({360, 300}, {0, -8000});
      h.run_until_idle();
      window.draw();
      return window.find_text("item number 2999 of a flat list").has_value();
    }));
    // For the numbered list this proves the count runs on over the cuts: a part that began again
    // at 1 would never show 3000.
    EXPECT_TRUE(window.find_text(c.last_marker).has_value());
  }
}

}  // namespace
