#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/app.hpp"
#include "ui/entity.hpp"
#include "ui/geometry.hpp"

namespace ui {

class App;
class Window;

// A range of UTF-16 code units: the unit the system's input methods count in.
struct Utf16Range {
  std::size_t start = 0, end = 0;
  bool operator==(const Utf16Range&) const = default;
  bool empty() const { return start == end; }
  std::size_t len() const { return end > start ? end - start : 0; }
};

struct Utf16Selection {
  Utf16Range range;
  bool reversed = false;  // the caret is at the start
  bool operator==(const Utf16Selection&) const = default;
  std::size_t caret() const { return reversed ? range.start : range.end; }
  std::size_t anchor() const { return reversed ? range.end : range.start; }
};

// The text-input side of a focused view: typed text and input-method composition reach it
// through these calls, and the input method asks it where things are. Positions are UTF-16
// code units of the view's text; bounds are window coordinates in logical px.
class InputHandler {
 public:
  virtual ~InputHandler() = default;
  virtual std::optional<Utf16Selection> selected_text_range(Window& window, App& app) = 0;
  virtual std::optional<Utf16Range> marked_text_range(Window& window, App& app) = 0;
  // The text of `range` (clamped to the text; `adjusted` receives the range actually used).
  virtual std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>& adjusted,
                                                    Window& window, App& app) = 0;
  // Commits `text` over `range`; with no range, over the composition, else the selection.
  virtual void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text, Window& window,
                                     App& app) = 0;
  // Sets the composition to `text` over `range` (as above); `selected` is inside the new text.
  virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                              std::optional<Utf16Range> selected, Window& window, App& app) = 0;
  // Keeps the composed text as it stands and ends the composition.
  virtual void unmark_text(Window& window, App& app) = 0;
  virtual std::optional<Bounds> bounds_for_range(Utf16Range range, Window& window, App& app) = 0;
  virtual std::optional<std::size_t> character_index_for_point(Point point, Window& window, App& app) = 0;
};

// An input handler that forwards to a view. `T` has the methods of `InputHandler` with a
// `Context<T>&` in place of the `App&`; a released view answers nothing and ignores edits.
template <typename T>
class ViewInputHandler final : public InputHandler {
 public:
  explicit ViewInputHandler(WeakView<T> view) : view_(std::move(view)) {}
  explicit ViewInputHandler(const View<T>& view) : view_(view.downgrade()) {}

  std::optional<Utf16Selection> selected_text_range(Window& w, App& app) override {
    return ask<std::optional<Utf16Selection>>(app, w, [&](T& t, auto& cx) { return t.selected_text_range(w, cx); });
  }
  std::optional<Utf16Range> marked_text_range(Window& w, App& app) override {
    return ask<std::optional<Utf16Range>>(app, w, [&](T& t, auto& cx) { return t.marked_text_range(w, cx); });
  }
  std::optional<std::string> text_for_range(Utf16Range r, std::optional<Utf16Range>& adjusted, Window& w,
                                            App& app) override {
    return ask<std::optional<std::string>>(app, w,
                                           [&](T& t, auto& cx) { return t.text_for_range(r, adjusted, w, cx); });
  }
  void replace_text_in_range(std::optional<Utf16Range> r, std::string_view s, Window& w, App& app) override {
    ask<bool>(app, w, [&](T& t, auto& cx) {
      t.replace_text_in_range(r, s, w, cx);
      return true;
    });
  }
  void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view s,
                                      std::optional<Utf16Range> selected, Window& w, App& app) override {
    ask<bool>(app, w, [&](T& t, auto& cx) {
      t.replace_and_mark_text_in_range(r, s, selected, w, cx);
      return true;
    });
  }
  void unmark_text(Window& w, App& app) override {
    ask<bool>(app, w, [&](T& t, auto& cx) {
      t.unmark_text(w, cx);
      return true;
    });
  }
  std::optional<Bounds> bounds_for_range(Utf16Range r, Window& w, App& app) override {
    return ask<std::optional<Bounds>>(app, w, [&](T& t, auto& cx) { return t.bounds_for_range(r, w, cx); });
  }
  std::optional<std::size_t> character_index_for_point(Point p, Window& w, App& app) override {
    return ask<std::optional<std::size_t>>(app, w,
                                           [&](T& t, auto& cx) { return t.character_index_for_point(p, w, cx); });
  }

 private:
  template <typename R, typename F>
  R ask(App& app, Window& w, F&& f);
  WeakView<T> view_;
};

template <typename T>
template <typename R, typename F>
R ViewInputHandler<T>::ask(App& app, Window& w, F&& f) {
  auto view = view_.upgrade();
  if (!view) return R{};
  return app.update_in(*view, &w, std::forward<F>(f));
}

// One change an input method sends: text to commit, then the new composition (pre-edit) with
// the caret inside it. A replacement range, relative to the caret, is replaced by the commit.
struct ImeUpdate {
  std::string commit;
  std::string preedit;
  std::optional<std::size_t> preedit_caret;  // UTF-16 units into `preedit`
  std::int64_t replace_from = 0;
  std::size_t replace_length = 0;
};

// Applies an input-method change to a handler as the input method means it.
void apply_ime_update(InputHandler& handler, const ImeUpdate& update, Window& window, App& app);

// UTF-16 code units of a UTF-8 text, and the byte offset of a UTF-16 offset (clamped; an offset
// inside a surrogate pair rounds down to the pair's start).
std::size_t utf16_len(std::string_view utf8);
std::size_t utf8_offset_from_utf16(std::string_view utf8, std::size_t utf16_offset);
std::size_t utf16_offset_from_utf8(std::string_view utf8, std::size_t byte_offset);

}  // namespace ui
