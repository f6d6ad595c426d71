#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace ui {

// The names an element declares for itself and its descendants ("Editor Input").
struct KeyContext {
  std::vector<std::string> names;
  static core::Result<KeyContext> parse(std::string_view text);
  bool contains(std::string_view name) const;
};

// A condition on the contexts along the focus path: names, "!", "&&", "||" and parentheses.
class KeyContextPredicate {
 public:
  static core::Result<KeyContextPredicate> parse(std::string_view text);
  // Whether the predicate holds for the context stack (root first) at its deepest entry. Returns
  // the depth (1-based, the number of contexts seen) at which it first holds going outwards, so a
  // binding whose context sits deeper wins.
  std::optional<std::size_t> depth_matched(const std::vector<KeyContext>& stack) const;
  bool eval(const std::vector<KeyContext>& stack) const;
  const std::string& text() const { return text_; }

  struct Node;

 private:
  std::shared_ptr<const Node> root_;
  std::string text_;
};

}  // namespace ui
