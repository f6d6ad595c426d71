#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/component.hpp"
#include "ui/kit/theme.hpp"

// The markdown text view: markdown (with tables, task lists, strikethrough and autolinks) laid out
// as the framework's elements: styled text runs, code blocks in the mono family, tables as grids.
namespace ui::kit {

// The look of one kind of block; fields left empty keep the view's defaults.
struct BlockStyle {
  std::optional<Fill> background;
  std::optional<Edges<float>> padding;  // px
  std::optional<float> corner_radius;   // px
  std::optional<Hsla> border_color;
  std::optional<float> border_width;    // px
  std::optional<Hsla> text_color;
  std::optional<FontWeight> font_weight;
  bool scroll_x = false;  // content wider than the block scrolls sideways
};

// How the view lays markdown out. Start from `defaults` and change what differs.
struct MarkdownStyle {
  float paragraph_gap = 0.75f;                   // rem, between blocks
  std::function<float(int level)> heading_size;  // px by level 1..6
  FontWeight heading_weight{FontWeight::kSemibold};
  std::optional<Hsla> heading_color;
  // The four block styles, in this order:
  BlockStyle code_block;    // 1: the surface of a code block
  BlockStyle scroll_block;  // 2: the frame of code blocks and tables
  BlockStyle table_header;  // 3: the header row of a table
  BlockStyle quote;         // 4: a block quote
  Hsla link_color;
  Hsla inline_code_background;
  Hsla rule_color;
  Hsla table_border;
  Hsla muted_color;       // list markers, unchecked task boxes
  Hsla accent_color;      // checked task boxes
  float code_scale = 0.875f;  // code text size relative to the body text
  std::string mono_family;

  static MarkdownStyle defaults(App& app);
};

// A block node as the node callback sees it.
struct MarkdownNode {
  enum class Kind : std::uint8_t { Paragraph, Heading, CodeBlock, HtmlBlock, Quote, List, Item, Table, Rule };
  Kind kind = Kind::Paragraph;
  int heading_level = 0;
  bool fenced = false;
  std::string info;     // a code block's info string as written
  std::string literal;  // a code block's code; an HTML block's text
};

// A named block standing in for a node; a renderer registered under the name draws it.
struct CustomBlock {
  std::string name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<std::string> plain_text;  // the block as markdown text
  const std::string* attribute(std::string_view key) const;
};

using MarkdownNodeCallback = std::function<std::optional<CustomBlock>(const MarkdownNode&)>;
using MarkdownBlockRenderer = std::function<AnyElement(const CustomBlock&, Window&, App&)>;
using MarkdownImageSource = std::function<ImageSource(const std::string& url)>;
using MarkdownLinkHandler = std::function<void(const std::string& url, Window&, App&)>;
// A click on a table's cell: its row (0 the header) and column.
using MarkdownCellHandler = std::function<void(std::size_t row, std::size_t column, Window&, App&)>;

class MarkdownView : public Component {
 public:
  MarkdownView(std::string id, std::string text) : id_(std::move(id)), text_(std::move(text)) {}
  // Called for each block node before it is laid out; a custom block replaces the node when a
  // renderer of its name is registered.
  MarkdownView&& on_node(MarkdownNodeCallback f) { on_node_ = std::move(f); return std::move(*this); }
  MarkdownView&& block_renderer(std::string name, MarkdownBlockRenderer f) {
    renderers_[std::move(name)] = std::move(f);
    return std::move(*this);
  }
  // Where images come from; without it an image's URL is loaded as a URL.
  MarkdownView&& image_source(MarkdownImageSource f) { image_source_ = std::move(f); return std::move(*this); }
  // Runs on a click on a link; without it a web or mail link opens in the system's browser.
  MarkdownView&& on_link_click(MarkdownLinkHandler f) { on_link_ = std::move(f); return std::move(*this); }
  // Runs on a click on a table's cell, before any click handler of the elements around the view.
  MarkdownView&& on_table_cell_click(MarkdownCellHandler f) { on_cell_ = std::move(f); return std::move(*this); }
  // The body text style (size, line height, colour, family) over the inherited one.
  MarkdownView&& text_style(TextStyleRefinement s) { text_style_ = std::move(s); return std::move(*this); }
  MarkdownView&& markdown_style(MarkdownStyle s) { style_ = std::move(s); return std::move(*this); }
  const std::string* element_id() const override { return &id_; }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_, text_;
  MarkdownNodeCallback on_node_;
  std::map<std::string, MarkdownBlockRenderer, std::less<>> renderers_;
  MarkdownImageSource image_source_;
  MarkdownLinkHandler on_link_;
  MarkdownCellHandler on_cell_;
  TextStyleRefinement text_style_;
  std::optional<MarkdownStyle> style_;
};

// Whether a link may be handed to the system's browser: http, https and mailto addresses.
bool is_web_link(std::string_view url);

inline MarkdownView markdown_view(std::string id, std::string text) {
  return MarkdownView(std::move(id), std::move(text));
}

// A text of styled runs whose link ranges answer clicks (the view's paragraphs, headings, cells).
struct TextLink {
  std::size_t start = 0, end = 0;  // bytes
  std::string url;
};
class RichText : public Element {
 public:
  RichText(std::string id, std::string text, std::vector<TextRun> runs, float font_size, float line_height)
      : id_(std::move(id)), text_(std::move(text)), runs_(std::move(runs)), font_size_(font_size), line_height_(line_height) {}
  RichText&& links(std::vector<TextLink> l, MarkdownLinkHandler on_click) {
    links_ = std::move(l);
    on_link_ = std::move(on_click);
    return std::move(*this);
  }
  RichText&& nowrap() { nowrap_ = true; return std::move(*this); }
  Style& style() { return style_; }

  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return &id_; }
  const std::string* shown_text() const override { return &text_; }
  const Style* own_style() const override { return &style_; }
  const std::vector<TextRun>& runs() const { return runs_; }
  // Where each link is drawn in the last frame (window coordinates), one entry per line it spans.
  std::vector<std::pair<std::size_t, Bounds>> link_bounds() const;

 private:
  TextLayoutRequest request(std::optional<float> width) const;
  std::string id_, text_;
  std::vector<TextRun> runs_;
  float font_size_, line_height_;
  bool nowrap_ = false;
  std::vector<TextLink> links_;
  MarkdownLinkHandler on_link_;
  Style style_;
  std::shared_ptr<const TextLayout> layout_;
  std::vector<std::pair<std::optional<float>, Size>> measured_;
  std::vector<std::pair<std::size_t, Bounds>> fragments_;  // link index, bounds
  std::vector<HitboxId> hitboxes_;
};

}  // namespace ui::kit
