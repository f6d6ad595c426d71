#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of a forge's markdown that come as HTML: a small document tree and the readers the
// markdown blocks need from it (tables and the plain text of a node).
namespace state::forge_markdown {

struct HtmlNode;
using HtmlNodePtr = std::shared_ptr<const HtmlNode>;

struct HtmlAttribute {
  std::string name;
  std::string value;
  bool operator==(const HtmlAttribute&) const = default;
};

struct HtmlNode {
  enum class Kind : std::uint8_t { Element, Text, Other };
  Kind kind = Kind::Other;
  std::string name;  // an element's tag name, as the parser gave it
  std::string text;  // a text node's text
  std::vector<HtmlNodePtr> children;
  std::vector<HtmlAttribute> attributes;  // an element's, in document order

  HtmlNode() = default;
  HtmlNode(const HtmlNode&) = default;
  HtmlNode& operator=(const HtmlNode&) = default;
  HtmlNode(HtmlNode&&) = default;
  HtmlNode& operator=(HtmlNode&&) = default;
  // Releases the subtree without recursing, so a tree of any depth can go.
  ~HtmlNode();

  static HtmlNodePtr element(std::string name, std::vector<HtmlNodePtr> children = {},
                             std::vector<HtmlAttribute> attributes = {});
  static HtmlNodePtr text_node(std::string text);
};

// An element's tag name; none for text and other nodes.
std::optional<std::string_view> get_element_name(const HtmlNode& node);

// The first of an element's children that is an element named exactly `tag` (a pre block's
// code, a picture's fallback image); none when no child is.
const HtmlNode* find_child_element(const std::vector<HtmlNodePtr>& children, std::string_view tag);
// The children that are elements named exactly "source", in child order (a picture's sources).
std::vector<const HtmlNode*> select_source_elements(const std::vector<HtmlNodePtr>& children);

// The node when it is an "input" element (the checkbox of a task list item), else nothing.
HtmlNodePtr keep_input_element(HtmlNodePtr node);

// The nodes of a table row that are its cells ("td" and "th" elements), in order; text and every
// other node are released.
std::vector<HtmlNodePtr> keep_table_cells(std::vector<HtmlNodePtr> nodes);

struct TableRow {
  bool is_header = false;  // at least one cell, every cell a "th"
  std::vector<HtmlNodePtr> cells;
};

// The rows of a table node, in document order: its "tr" children, and those of its "thead",
// "tbody" and "tfoot" sections in place; a row's cells are its "td" and "th" children.
std::vector<TableRow> collect_table_rows(const HtmlNode& table);

// Appends the plain text of `node` to `out`: text nodes' texts in order, a line feed for "br".
void collect_node_text(const HtmlNode& node, std::string& out);

}  // namespace state::forge_markdown
