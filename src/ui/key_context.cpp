/*
 * Parses context names and predicates, and tests a predicate against a stack of contexts. The
 * parser is recursive descent with one method per precedence level; it builds a tree of immutable
 * shared nodes, and the first error ends the parse and is passed up as it is. depth_matched
 * evaluates the tree first, then walks it again to find the depth.
 */
#include "ui/key_context.hpp"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

// The cast matters because isalnum is undefined for negative values other than EOF. Both parsers
// use this set, so a name that a context can declare can also be written in a predicate.
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.';
}

}  // namespace

// Empty or blank text gives a context with no names. Only the space character separates names; a
// tab is an error.
core::Result<KeyContext> KeyContext::parse(std::string_view text) {
  KeyContext out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_name_char(text[i])) ++i;
    // No progress means the character is neither a space nor part of a name; without this exit the
    // loop would never advance.
    if (i == start)
      return core::fail("invalid key context \"" + std::string(text) + "\": unexpected \"" + text[i] + "\"");
    out.names.emplace_back(text.substr(start, i - start));
  }
  return out;
}

bool KeyContext::contains(std::string_view name) const {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A Name node uses only `name`, a Not node only `left`; And and Or use both children.
struct KeyContextPredicate::Node {
  enum class Kind { Name, Not, And, Or } kind = Kind::Name;
  std::string name;
  std::shared_ptr<const Node> left, right;
};

namespace {

using Node = KeyContextPredicate::Node;
using NodePtr = std::shared_ptr<const Node>;

class PredicateParser {
 public:
  explicit PredicateParser(std::string_view text) : text_(text) {}

  core::Result<NodePtr> parse() {
    auto e = expr();
    if (!e) return e;
    skip();
    // The whole text must be used up: "a b" parses a, then fails on the remaining "b".
    if (pos_ != text_.size()) return error("unexpected \"" + std::string(text_.substr(pos_)) + "\"");
    return e;
  }

 private:
  core::Result<NodePtr> error(const std::string& what) const {
    return core::fail("invalid key context predicate \"" + std::string(text_) + "\": " + what);
  }
  void skip() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // Leading spaces stay consumed even when the token does not match. Near the end substr returns a
  // shorter piece, so the comparison simply fails.
  bool eat(std::string_view token) {
    skip();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  // "||" binds loosest because its operands are whole conj() results: "a || b && c" becomes Or(a,
  // And(b, c)). Repeated operators group to the left.
  core::Result<NodePtr> expr() {
    auto left = conj();
    if (!left) return left;
    while (eat("||")) {
      auto right = conj();
      if (!right) return right;
      left = std::make_shared<const Node>(Node{Node::Kind::Or, {}, *left, *right});
    }
    return left;
  }
  core::Result<NodePtr> conj() {
    auto left = unary();
    if (!left) return left;
    while (eat("&&")) {
      auto right = unary();
      if (!right) return right;
      left = std::make_shared<const Node>(Node{Node::Kind::And, {}, *left, *right});
    }
    return left;
  }
  // "!" takes just the next unary, so "!a && b" is And(Not(a), b); negating the whole needs
  // parentheses.
  core::Result<NodePtr> unary() {
    if (eat("!")) {
      auto inner = unary();
      if (!inner) return inner;
      return std::make_shared<const Node>(Node{Node::Kind::Not, {}, *inner, nullptr});
    }
    if (eat("(")) {
      auto inner = expr();
      if (!inner) return inner;
      if (!eat(")")) return error("missing \")\"");
      return inner;
    }
    skip();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    if (pos_ == start) return error(pos_ == text_.size() ? "unexpected end" : "expected a context name");
    return std::make_shared<const Node>(Node{Node::Kind::Name, std::string(text_.substr(start, pos_ - start)), {}, {}});
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool eval_node(const Node& n, const std::vector<KeyContext>& stack) {
  switch (n.kind) {
    case Node::Kind::Name:
      // A name may sit in any entry, so the two sides of "a && b" can be met by different entries.
      return std::any_of(stack.begin(), stack.end(), [&](const KeyContext& c) { return c.contains(n.name); });
    case Node::Kind::Not: return !eval_node(*n.left, stack);
    case Node::Kind::And: return eval_node(*n.left, stack) && eval_node(*n.right, stack);
    case Node::Kind::Or: return eval_node(*n.left, stack) || eval_node(*n.right, stack);
  }
  return false;
}

// The deepest stack entry that a name the predicate asks for (not under a negation) sits in.
void deepest_positive(const Node& n, bool negated, const std::vector<KeyContext>& stack, std::size_t& depth) {
  switch (n.kind) {
    case Node::Kind::Name:
      if (negated) return;
      // Scans from the deep end with a 1-based index, which leaves depth 0 to mean that no
      // positive name was found.
      for (std::size_t i = stack.size(); i > 0; --i)
        if (stack[i - 1].contains(n.name)) {
          depth = std::max(depth, i);
          return;
        }
      return;
    // Flipping the flag makes a name under a double negation count as positive again.
    case Node::Kind::Not: deepest_positive(*n.left, !negated, stack, depth); return;
    case Node::Kind::And:
    case Node::Kind::Or:
      // The deeper side wins: with the stack {Workspace}, {Editor}, "Workspace && Editor" gives 2.
      deepest_positive(*n.left, negated, stack, depth);
      deepest_positive(*n.right, negated, stack, depth);
      return;
  }
}

}  // namespace

core::Result<KeyContextPredicate> KeyContextPredicate::parse(std::string_view text) {
  auto root = PredicateParser(text).parse();
  if (!root) return std::unexpected(root.error());
  KeyContextPredicate p;
  p.root_ = std::move(*root);
  p.text_ = std::string(text);
  return p;
}

bool KeyContextPredicate::eval(const std::vector<KeyContext>& stack) const {
  // A predicate that was not made by parse has no root and never holds.
  return root_ && eval_node(*root_, stack);
}

std::optional<std::size_t> KeyContextPredicate::depth_matched(const std::vector<KeyContext>& stack) const {
  // This also guarantees a root for the dereference below. A predicate that holds through negation
  // alone, such as "!a" on a stack without a, gets depth 0.
  if (!eval(stack)) return std::nullopt;
  std::size_t depth = 0;
  deepest_positive(*root_, false, stack, depth);
  return depth;
}

}  // namespace ui
