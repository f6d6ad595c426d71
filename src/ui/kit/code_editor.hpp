#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/rope.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

// A multi-line editor over a rope: only the visible lines are laid out and painted, so large files
// scroll and type at the same cost as small ones.
class CodeEditor {
 public:
  explicit CodeEditor(std::string_view text = {}) : rope_(text) {}
  const Rope& rope() const { return rope_; }
  std::string text() const { return rope_.to_string(); }
  void set_text(std::string_view text, Context<CodeEditor>& cx);
  CodeEditor& line_numbers(bool on) { line_numbers_ = on; return *this; }
  CodeEditor& font_size(float px_size) { font_size_ = px_size; return *this; }
  CodeEditor& set_disabled(bool d) { disabled_ = d; return *this; }

  std::size_t cursor() const { return cursor_; }
  TextRange selection() const { return {std::min(anchor_, cursor_), std::max(anchor_, cursor_)}; }
  float scroll_top() const { return scroll_top_; }
  std::size_t first_visible_line() const;
  const FocusHandle& focus_handle() const { return focus_; }

  void insert(std::string_view s, Context<CodeEditor>& cx);
  void backspace(Context<CodeEditor>& cx);
  void delete_forward(Context<CodeEditor>& cx);
  void move_to(std::size_t offset, bool select, Context<CodeEditor>& cx);
  void move_lines(long delta, bool select, Context<CodeEditor>& cx);
  void scroll_by(float dy, Context<CodeEditor>& cx);
  void undo(Context<CodeEditor>& cx);
  void redo(Context<CodeEditor>& cx);

  AnyElement render(Window& window, Context<CodeEditor>& cx);

 private:
  struct Edit {
    std::size_t offset;
    std::string removed, inserted;
    std::size_t cursor_before;
  };
  void apply(std::size_t offset, std::size_t len, std::string_view text, Context<CodeEditor>& cx);
  void reveal_cursor();
  float line_height() const { return line_height_; }

  Rope rope_;
  std::size_t cursor_ = 0, anchor_ = 0;
  std::optional<float> goal_x_;  // column kept across up/down
  float scroll_top_ = 0;
  float viewport_height_ = 400;
  float line_height_ = 20;
  float font_size_ = 0;
  float char_width_ = 8;
  bool line_numbers_ = true, disabled_ = false;
  std::vector<Edit> undo_, redo_;
  FocusHandle focus_;
  Bounds text_bounds_;
};

}  // namespace ui::kit
