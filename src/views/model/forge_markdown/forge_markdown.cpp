/*
 * Builds nodes of the HTML tree, looks up elements among their children, and gathers table rows
 * and plain text. Nodes are held by shared pointers, so a subtree can belong to several parents,
 * while the raw pointers and name views returned here only borrow from the tree. The destructor
 * and the walks that go deeper than one level keep their own stacks, so nesting depth costs heap
 * rather than call stack.
 */
#include "views/model/forge_markdown/forge_markdown.hpp"

#include <algorithm>
#include <utility>

namespace state::forge_markdown {

HtmlNode::~HtmlNode() {
  // Children that only this node holds hand their own children over before they go, so each
  // destructor below finds nothing left to release.
  std::vector<HtmlNodePtr> pending = std::move(children);
  while (!pending.empty()) {
    HtmlNodePtr node = std::move(pending.back());
    pending.pop_back();
    // A node with other owners keeps its children; only this reference to it is dropped when the
    // iteration ends.
    if (node && node.use_count() == 1) {
      // Sole owner: nobody else can see the node any more. It was made mutable (make_shared).
      auto& grand = const_cast<HtmlNode&>(*node).children;
      for (auto& g : grand) pending.push_back(std::move(g));
      grand.clear();
    }
  }
}

HtmlNodePtr HtmlNode::element(std::string name, std::vector<HtmlNodePtr> children, std::vector<HtmlAttribute> attributes) {
  auto n = std::make_shared<HtmlNode>();
  n->kind = Kind::Element;
  n->name = std::move(name);
  n->children = std::move(children);
  n->attributes = std::move(attributes);
  return n;
}

HtmlNodePtr HtmlNode::text_node(std::string text) {
  auto n = std::make_shared<HtmlNode>();
  n->kind = Kind::Text;
  n->text = std::move(text);
  return n;
}

HtmlNodePtr keep_input_element(HtmlNodePtr node) {
  if (!node) return nullptr;
  const auto name = get_element_name(*node);
  return name && *name == "input" ? node : nullptr;
}

const HtmlNode* find_child_element(const std::vector<HtmlNodePtr>& children, std::string_view tag) {
  for (const auto& child : children)
    if (child && get_element_name(*child) == tag) return child.get();
  return nullptr;
}

std::vector<const HtmlNode*> select_source_elements(const std::vector<HtmlNodePtr>& children) {
  std::vector<const HtmlNode*> out;
  for (const auto& child : children)
    if (child && get_element_name(*child) == std::string_view("source")) out.push_back(child.get());
  return out;
}

// The view points into the node's own name and must not outlive it. Text nodes give nullopt, which
// compares unequal to every tag.
std::optional<std::string_view> get_element_name(const HtmlNode& node) {
  if (node.kind != HtmlNode::Kind::Element) return std::nullopt;
  return std::string_view(node.name);
}

namespace {

bool is_element(const HtmlNode& node, std::string_view name) {
  const auto n = get_element_name(node);
  return n && *n == name;
}

bool is_section(const HtmlNode& node) {
  return is_element(node, "thead") || is_element(node, "tbody") || is_element(node, "tfoot");
}

}  // namespace

std::vector<HtmlNodePtr> keep_table_cells(std::vector<HtmlNodePtr> nodes) {
  std::erase_if(nodes, [](const HtmlNodePtr& n) { return !n || !(is_element(*n, "td") || is_element(*n, "th")); });
  return nodes;
}

// Descends only into sections, so rows of a table nested in a cell are left out. Rows come in
// document order, even where a tfoot precedes the tbody.
std::vector<TableRow> collect_table_rows(const HtmlNode& table) {
  std::vector<TableRow> rows;
  // Sections may nest in hostile markup; an explicit stack keeps the walk off the call stack.
  struct Frame {
    const HtmlNode* node;
    std::size_t next;
  };
  std::vector<Frame> stack{{&table, 0}};
  while (!stack.empty()) {
    auto& top = stack.back();
    if (top.next >= top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before any push, since a push may reallocate the stack and leave `top`
    // dangling. `child` stays valid because it refers to the tree.
    const HtmlNodePtr& child = top.node->children[top.next++];
    if (!child) continue;
    if (is_element(*child, "tr")) {
      TableRow row;
      row.cells = keep_table_cells(child->children);
      // all_of holds for an empty list, so a row without cells needs the first test to not count
      // as a header.
      row.is_header = !row.cells.empty() &&
                      std::ranges::all_of(row.cells, [](const HtmlNodePtr& cell) { return is_element(*cell, "th"); });
      rows.push_back(std::move(row));
    } else if (is_section(*child)) {
      stack.push_back({child.get(), 0});
    }
  }
  return rows;
}

void collect_node_text(const HtmlNode& node, std::string& out) {
  std::vector<const HtmlNode*> stack{&node};
  while (!stack.empty()) {
    const HtmlNode* n = stack.back();
    stack.pop_back();
    if (n->kind == HtmlNode::Kind::Text) {
      out += n->text;
    } else if (is_element(*n, "br")) {
      out += '\n';
    } else {
      // Pushed last to first so they pop in document order: for children a, b the stack gets b,
      // then a, and a is written first.
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (*it) stack.push_back(it->get());
    }
  }
}

}  // namespace state::forge_markdown
