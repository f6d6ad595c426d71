#pragma once

#include <memory>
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
  CodeEditor& font_family(std::string family) { font_family_ = std::move(family); return *this; }
  CodeEditor& line_height(float px_height) { line_height_set_ = px_height; return *this; }
  // Long lines continue on the next rows at the editor's width.
  CodeEditor& soft_wrap(bool on) { wrap_ = on; return *this; }
  // Spaces show as dots and tabs as arrows in `color`; nothing: not shown.
  CodeEditor& whitespace(std::optional<Hsla> color) { whitespace_ = color; return *this; }
  CodeEditor& set_disabled(bool d) { disabled_ = d; return *this; }
  bool disabled() const { return disabled_; }
  // Rows as drawn: one per line, more for wrapped lines.
  std::size_t row_count() const;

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
  // `typed`: one character typed at the caret (see `typing_run_`).
  void apply(std::size_t offset, std::size_t len, std::string_view text, Context<CodeEditor>& cx, bool typed = false);
  void reveal_cursor();
  // How far the rows can scroll: the last row at the bottom of the view.
  float max_scroll_top() const;
  // Wrapped rows: which row a line starts on, rebuilt when the text or the width changes.
  std::size_t wrap_cols() const { return wrap_ ? wrap_cols_ : 0; }
  void ensure_rows() const;
  std::pair<std::size_t, std::size_t> row_to_line(std::size_t row) const;  // line, row within it
  std::size_t row_of(std::size_t offset) const;
  // Byte range of a row within its line's text.
  std::pair<std::size_t, std::size_t> row_span(const std::string& line, std::size_t sub, std::size_t sub_count) const;

  Rope rope_;
  std::size_t cursor_ = 0, anchor_ = 0;
  std::optional<float> goal_x_;  // column kept across up/down
  float scroll_top_ = 0;
  float viewport_height_ = 400;
  float line_height_ = 20;
  float font_size_ = 0;
  float line_height_set_ = 0;
  float char_width_ = 8;
  std::string font_family_;
  bool line_numbers_ = true, disabled_ = false, wrap_ = false;
  std::optional<Hsla> whitespace_;
  std::size_t wrap_cols_ = 0;
  std::uint64_t version_ = 0;  // bumped by every change of the text
  struct RowIndex {
    std::uint64_t version = ~std::uint64_t{0};
    std::size_t cols = 0;
    std::vector<std::size_t> start;  // first row of each line, then the total
  };
  mutable RowIndex rows_;
  // The rows' layouts painted last, kept by the editor itself (code_editor.cpp).
  struct RowLayouts;
  std::shared_ptr<RowLayouts> row_layouts_;
  std::vector<Edit> undo_, redo_;
  // Set while the last edit was a character typed at the caret and the caret has not moved
  // since: the next one joins its undo step, so one undo takes back a run of typing.
  bool typing_run_ = false;
  FocusHandle focus_;
  Bounds text_bounds_;
};

}  // namespace ui::kit
