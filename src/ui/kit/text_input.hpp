#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/input_handler.hpp"
#include "ui/kit/component.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

// A byte range of UTF-8 text, or a range of UTF-16 code units in the input interface.
struct TextRange {
  std::size_t start = 0, end = 0;
  bool operator==(const TextRange&) const = default;
  bool empty() const { return start == end; }
  std::size_t len() const { return end - start; }
};

// Offsets between UTF-8 bytes and UTF-16 code units of the same text (clamped to its end; a
// UTF-16 offset inside a surrogate pair rounds down to the pair's start).
std::size_t utf16_to_utf8(std::string_view s, std::size_t utf16_offset);
std::size_t utf8_to_utf16(std::string_view s, std::size_t byte_offset);
// The previous/next character boundary (code points).
std::size_t prev_boundary(std::string_view s, std::size_t i);
std::size_t next_boundary(std::string_view s, std::size_t i);
// Word motion: skips spaces, then a run of word characters or of other characters.
std::size_t prev_word(std::string_view s, std::size_t i);
std::size_t next_word(std::string_view s, std::size_t i);

struct InputChangeEvent {
  std::string text;
};
struct InputEnterEvent {
  bool secondary = false;
};
struct InputFocusEvent {};
struct InputBlurEvent {};

// The state of a text input or text area (a view), shown by `TextInput`.
class InputState {
 public:
  InputState() = default;
  InputState& placeholder(std::string p) { placeholder_ = std::move(p); return *this; }
  InputState& multi_line(std::size_t min_rows, std::size_t max_rows) {
    multiline_ = true;
    min_rows_ = min_rows;
    max_rows_ = std::max(min_rows, max_rows);
    return *this;
  }
  InputState& set_disabled(bool d) { disabled_ = d; return *this; }
  InputState& masked(bool m = true) { masked_ = m; return *this; }

  const std::string& text() const { return text_; }
  const std::string& placeholder_text() const { return placeholder_; }
  // What the field last laid out (its text, or the placeholder while empty); none before a paint.
  const std::shared_ptr<const TextLayout>& shown_layout() const { return last_layout_; }
  bool disabled() const { return disabled_; }
  bool multiline() const { return multiline_; }
  // The selection in bytes; `reversed` puts the caret at its start.
  TextRange selection() const { return sel_; }
  bool reversed() const { return reversed_; }
  std::size_t cursor() const { return reversed_ ? sel_.start : sel_.end; }
  std::optional<TextRange> marked() const { return marked_; }
  const FocusHandle& focus_handle() const { return focus_; }

  // Replaces the text only when it differs; the caret goes to the end. Emits no change event.
  void set_text(std::string text, Context<InputState>& cx);
  // Replaces the whole text, drops any composition, selects `selection` (clamped).
  void replace_text(std::string text, TextRange selection, Context<InputState>& cx);
  void select_all(Context<InputState>& cx);
  void select(TextRange r, bool reversed, Context<InputState>& cx);
  void focus(Window& window, Context<InputState>& cx);

  // Edits as the user makes them: recorded for undo, emit a change event.
  void insert(std::string_view s, Context<InputState>& cx);
  void backspace(Context<InputState>& cx);
  void delete_forward(Context<InputState>& cx);
  void move_to(std::size_t index, bool select, Context<InputState>& cx);
  void undo(Context<InputState>& cx);
  void redo(Context<InputState>& cx);
  std::string selected_text() const { return text_.substr(sel_.start, sel_.len()); }

  // The framework's text input interface (typed text and the input method), in UTF-16 code
  // units. The input registers itself while it has the focus.
  std::optional<Utf16Selection> selected_text_range(Window& window, Context<InputState>& cx);
  std::optional<Utf16Range> marked_text_range(Window& window, Context<InputState>& cx);
  std::optional<std::string> text_for_range(Utf16Range r, std::optional<Utf16Range>& adjusted, Window& window,
                                            Context<InputState>& cx);
  // Commits `s` over `r` (or the composition, or the selection).
  void replace_text_in_range(std::optional<Utf16Range> r, std::string_view s, Window& window, Context<InputState>& cx);
  // Sets the composition (pre-edit) over `r` (or the composition, or the selection);
  // `selected` is inside the new text.
  void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view s,
                                      std::optional<Utf16Range> selected, Window& window, Context<InputState>& cx);
  void unmark_text(Window& window, Context<InputState>& cx);
  std::optional<Bounds> bounds_for_range(Utf16Range r, Window& window, Context<InputState>& cx);
  std::optional<std::size_t> character_index_for_point(Point p, Window& window, Context<InputState>& cx);

  // A text area taller than its rows scrolls: the offset is 0 at the top and negative when
  // scrolled down (as scroll handles count); the caret is kept in view as it moves.
  float scroll_offset() const { return -scroll_y_; }
  float max_scroll() const { return max_scroll_; }
  void set_scroll_offset(float offset, Context<InputState>& cx);
  // The top of a line (0-based, lines end at "\n") in window coordinates as last drawn, and the
  // visible area of the text.
  std::optional<float> line_top(std::size_t line) const;
  Bounds visible_bounds() const { return last_bounds_; }

  // When the caret last moved; it shows solid for a while, then blinks.
  std::chrono::steady_clock::time_point blink_epoch() const { return blink_epoch_; }
  bool was_focused = false;  // focus seen in the last frame, for focus/blur events

  AnyElement render(Window& window, Context<InputState>& cx);

 private:
  friend class TextInput;
  struct Snapshot {
    std::string text;
    TextRange sel;
  };
  // `typed`: one character typed at the caret, which joins the undo step of the characters typed
  // just before it, so that one undo takes back a run of typing rather than its last character.
  void edit(TextRange r, std::string_view s, Context<InputState>& cx, bool typed = false);
  // Makes the whole text as it stands an undo step of its own, before something replaces it.
  void push_undo_step();
  void restart_blink() {
    blink_epoch_ = std::chrono::steady_clock::now();
    reveal_caret_ = true;
  }

  std::string text_, placeholder_;
  TextRange sel_;
  bool reversed_ = false;
  std::optional<TextRange> marked_;
  bool multiline_ = false, disabled_ = false, masked_ = false;
  std::size_t min_rows_ = 1, max_rows_ = 1;
  std::vector<Snapshot> undo_, redo_;
  // Where the caret stands after the last typed character while a run of typing goes on; any
  // other edit, move or undo ends the run.
  std::optional<std::size_t> typing_end_;
  FocusHandle focus_;
  std::chrono::steady_clock::time_point blink_epoch_ = std::chrono::steady_clock::now();
  // Filled while painting: where the text was laid out, for clicks.
  std::shared_ptr<const TextLayout> last_layout_;
  Point last_origin_;
  Bounds last_bounds_;
  float scroll_y_ = 0, max_scroll_ = 0, last_width_ = 0;
  bool reveal_caret_ = false;
  bool blink_scheduled_ = false;
};

// Shows an input state: the frame, the text, selection, composition underline and caret.
class TextInput : public Component {
 public:
  explicit TextInput(View<InputState> state) : state_(std::move(state)) {}
  TextInput&& id(std::string id) { id_ = std::move(id); return std::move(*this); }
  // No border or background of its own (the caller frames it).
  TextInput&& appearance(bool framed) { framed_ = framed; return std::move(*this); }
  TextInput&& text_size(float px_size) { text_size_ = px_size; return std::move(*this); }
  TextInput&& line_height(float px_height) { line_height_ = px_height; return std::move(*this); }
  // The text's weight; regular unless set (an inherited weight does not reach the input's text).
  TextInput&& font_weight(int weight) { weight_ = weight; return std::move(*this); }
  const std::string* element_id() const override { return id_.empty() ? nullptr : &id_; }

 protected:
  AnyElement build(Window& window) override;

 private:
  View<InputState> state_;
  std::string id_;
  bool framed_ = true;
  float text_size_ = 0, line_height_ = 0;
  int weight_ = FontWeight::kNormal;
};

inline TextInput text_input(View<InputState> state) { return TextInput(std::move(state)); }

// The input's whole content as one new text that the caller owns, taken in order from its start.
inline std::string copy_input_text_for_panels(const InputState& input) {
  std::string out;
  out.append(input.text());
  return out;
}

// The same whole-content copy, for what a form sends or a search looks for.
inline std::string copy_input_text_for_forms(const InputState& input) { return copy_input_text_for_panels(input); }

}  // namespace ui::kit
