/*
 * Holds the editing state of a text field and builds the element that shows it. Text, selection
 * and composition are kept as UTF-8 byte offsets; the platform's text input calls speak UTF-16 and
 * are converted on the way in and out. Key actions, mouse events and those calls change the state,
 * which then asks for a redraw. Painting lays the text out and writes the layout, origin and
 * scroll limits back into the state, where hit testing, caret bounds and scrolling read them until
 * the next paint.
 */
#include "ui/kit/text_input.hpp"

#include <algorithm>
#include <cctype>

#include "core/text.hpp"
#include "ui/input_handler.hpp"
#include "ui/kit/keys.hpp"

namespace ui::kit {

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) the first byte fails the test
// and the second passes.
bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }
// Bytes from 0x80 up count as word bytes, so accented and other non-ASCII letters do not break a
// word; non-ASCII punctuation joins it too.
bool is_word(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_'; }
constexpr std::size_t kUndoLimit = 200;
// One character (one UTF-8 code point), as a key types it.
bool is_one_character(std::string_view s) {
  if (s.empty()) return false;
  std::size_t i = 1;
  while (i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) ++i;
  return i == s.size();
}
}  // namespace

std::size_t utf16_to_utf8(std::string_view s, std::size_t u16) { return utf8_offset_from_utf16(s, u16); }
std::size_t utf8_to_utf16(std::string_view s, std::size_t byte) { return utf16_offset_from_utf8(s, byte); }

// Steps by code point, not by visible character. In "aé", 3 bytes long, it goes from 3 to 1,
// passing over the continuation byte at 2.
std::size_t prev_boundary(std::string_view s, std::size_t i) {
  i = std::min(i, s.size());
  if (i == 0) return 0;
  --i;
  while (i > 0 && is_cont(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

std::size_t next_boundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Skips white space backwards, then one run of the same class, word or punctuation. In "foo bar!"
// it goes from 8 to 7, then to 4, then to 0.
std::size_t prev_word(std::string_view s, std::size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && std::isspace(static_cast<unsigned char>(s[i - 1]))) --i;
  if (i == 0) return 0;
  const bool word = is_word(static_cast<unsigned char>(s[i - 1]));
  while (i > 0 && !std::isspace(static_cast<unsigned char>(s[i - 1])) && is_word(static_cast<unsigned char>(s[i - 1])) == word) --i;
  while (i > 0 && i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

// Ends after the next run rather than at the start of the one following: in "foo  bar" it goes
// from 3 over both spaces to 8.
std::size_t next_word(std::string_view s, std::size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= s.size()) return s.size();
  const bool word = is_word(static_cast<unsigned char>(s[i]));
  while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && is_word(static_cast<unsigned char>(s[i])) == word) ++i;
  while (i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Saves the whole text and selection, so it must run before either changes. A new step makes the
// redo entries meaningless, and past the limit the oldest step is dropped. It also ends the
// current typing run.
void InputState::push_undo_step() {
  typing_end_.reset();
  undo_.push_back({text_, sel_});
  if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
  redo_.clear();
}

void InputState::set_text(std::string text, Context<InputState>& cx) {
  // Setting the same text again leaves caret, composition and undo steps as they are.
  if (text == text_) return;
  // A text replaced from outside (cleared by a button, say) comes back with one undo.
  if (!text_.empty()) push_undo_step();
  // Still needed after `push_undo_step`, which is skipped when the old text was empty.
  typing_end_.reset();
  text_ = std::move(text);
  sel_ = {text_.size(), text_.size()};
  reversed_ = false;
  marked_.reset();
  restart_blink();
  cx.notify();
}

// Unlike `set_text`, this goes on when the text is unchanged, so that the selection is still
// applied. The selection's ends are clamped to the new text and may come in either order.
void InputState::replace_text(std::string text, TextRange selection, Context<InputState>& cx) {
  if (text != text_ && !text_.empty()) push_undo_step();
  typing_end_.reset();
  text_ = std::move(text);
  marked_.reset();
  const std::size_t a = std::min(selection.start, text_.size()), b = std::min(selection.end, text_.size());
  sel_ = {std::min(a, b), std::max(a, b)};
  reversed_ = false;
  restart_blink();
  cx.notify();
}

void InputState::select_all(Context<InputState>& cx) {
  typing_end_.reset();
  sel_ = {0, text_.size()};
  reversed_ = false;
  cx.notify();
}

// `reversed` says which end moves when the selection is extended later: the start when true, the
// end when false.
void InputState::select(TextRange r, bool reversed, Context<InputState>& cx) {
  typing_end_.reset();
  const std::size_t a = std::min(r.start, text_.size()), b = std::min(r.end, text_.size());
  sel_ = {std::min(a, b), std::max(a, b)};
  reversed_ = reversed;
  restart_blink();
  cx.notify();
}

void InputState::focus(Window& window, Context<InputState>& cx) {
  // Read before the focus call, so the event is sent only when focus is newly gained.
  const bool was = focus_.is_focused(window);
  focus_.focus(window);
  restart_blink();
  if (!was) cx.emit(InputFocusEvent{});
  cx.notify();
}

// All committed edits pass through here. `r` must be an ordered byte range within the text, with
// its ends on character boundaries. `typed` marks a single typed character, which may share the
// undo step of the one before it.
void InputState::edit(TextRange r, std::string_view s, Context<InputState>& cx, bool typed) {
  // Joins only when the character goes in exactly where the last one ended. Typing "a" at 0 saves
  // the empty text and sets the run's end to 1; "b" at 1 then saves nothing, so one undo removes
  // both. A caret move, an undo or a deletion ends the run.
  const bool joins = typed && r.empty() && typing_end_ == r.start && !undo_.empty();
  if (joins) redo_.clear();
  else push_undo_step();
  std::string piece(s);
  // One byte replaces one byte, so a pasted "a\nb" becomes "a b" in a single-line field without
  // changing its length.
  if (!multiline_) std::replace(piece.begin(), piece.end(), '\n', ' ');
  text_.replace(r.start, r.len(), piece);
  sel_ = {r.start + piece.size(), r.start + piece.size()};
  // Set after `push_undo_step`, which clears it.
  typing_end_ = typed ? std::optional(sel_.end) : std::nullopt;
  reversed_ = false;
  marked_.reset();
  restart_blink();
  cx.emit(InputChangeEvent{text_});
  cx.notify();
}

void InputState::insert(std::string_view s, Context<InputState>& cx) {
  if (disabled_) return;
  // Replaces an open composition before it considers the selection. One character counts as typed
  // wherever it came from, so a pasted single character can join a typing run.
  edit(marked_ ? *marked_ : sel_, s, cx, is_one_character(s));
}

void InputState::backspace(Context<InputState>& cx) {
  if (disabled_) return;
  if (!sel_.empty()) return edit(sel_, "", cx);
  // Returns before `edit`, so a press at the start of the text adds no undo step.
  if (sel_.start == 0) return;
  // Removes one code point: a letter followed by a combining accent loses the accent first.
  edit({prev_boundary(text_, sel_.start), sel_.start}, "", cx);
}

void InputState::delete_forward(Context<InputState>& cx) {
  if (disabled_) return;
  if (!sel_.empty()) return edit(sel_, "", cx);
  if (sel_.end >= text_.size()) return;
  edit({sel_.end, next_boundary(text_, sel_.end)}, "", cx);
}

void InputState::move_to(std::size_t index, bool extend, Context<InputState>& cx) {
  typing_end_.reset();
  index = std::min(index, text_.size());
  if (extend) {
    // The anchor is the end that stays put. From {2, 5}, extending to 1 gives {1, 2} reversed;
    // extending on to 4 then keeps 2 as the anchor and gives {2, 4}.
    const std::size_t anchor = reversed_ ? sel_.end : sel_.start;
    sel_ = {std::min(anchor, index), std::max(anchor, index)};
    reversed_ = index < anchor;
  } else {
    sel_ = {index, index};
    reversed_ = false;
  }
  restart_blink();
  cx.notify();
}

void InputState::undo(Context<InputState>& cx) {
  typing_end_.reset();
  if (undo_.empty()) return;
  // Pushed directly, because `push_undo_step` would clear the very list being filled.
  redo_.push_back({text_, sel_});
  auto s = std::move(undo_.back());
  undo_.pop_back();
  text_ = std::move(s.text);
  sel_ = s.sel;
  marked_.reset();
  cx.emit(InputChangeEvent{text_});
  cx.notify();
}

void InputState::redo(Context<InputState>& cx) {
  typing_end_.reset();
  if (redo_.empty()) return;
  // No limit check is needed: redo entries come only from `undo`, and a new step clears them, so
  // the two lists together stay within the limit.
  undo_.push_back({text_, sel_});
  auto s = std::move(redo_.back());
  redo_.pop_back();
  text_ = std::move(s.text);
  sel_ = s.sel;
  marked_.reset();
  cx.emit(InputChangeEvent{text_});
  cx.notify();
}

namespace {
// A UTF-16 range of `text` as bytes, ends in order.
TextRange to_bytes(std::string_view text, Utf16Range r) {
  // The platform may give the ends in either order. In "a😀b" the UTF-16 range {1, 3} covers the
  // emoji, two units there and four bytes here, so it becomes {1, 5}.
  return {utf16_to_utf8(text, std::min(r.start, r.end)), utf16_to_utf8(text, std::max(r.start, r.end))};
}
Utf16Range to_utf16(std::string_view text, TextRange r) { return {utf8_to_utf16(text, r.start), utf8_to_utf16(text, r.end)}; }
}  // namespace

std::optional<Utf16Selection> InputState::selected_text_range(Window&, Context<InputState>&) {
  return Utf16Selection{to_utf16(text_, sel_), reversed_};
}

std::optional<Utf16Range> InputState::marked_text_range(Window&, Context<InputState>&) {
  if (!marked_) return std::nullopt;
  return to_utf16(text_, *marked_);
}

std::optional<std::string> InputState::text_for_range(Utf16Range r, std::optional<Utf16Range>& adjusted, Window&,
                                                      Context<InputState>&) {
  const TextRange bytes = to_bytes(text_, r);
  // Converted back from the byte range, so that it describes the text actually returned.
  adjusted = to_utf16(text_, bytes);
  return text_.substr(bytes.start, bytes.len());
}

void InputState::replace_text_in_range(std::optional<Utf16Range> r, std::string_view s, Window&, Context<InputState>& cx) {
  if (disabled_) return;
  // Control characters typed as text (tab, escape) are not part of an input's text.
  if (s.size() == 1 && static_cast<unsigned char>(s[0]) < 0x20 && !(multiline_ && s[0] == '\n')) return;
  // An explicit range wins, then the open composition, then the selection, which is just the caret
  // when empty.
  const TextRange bytes = r ? to_bytes(text_, *r) : (marked_ ? *marked_ : sel_);
  // A committed composition replaces its own text: it is a step of its own.
  const bool composed = marked_.has_value();
  // Cleared only after both the range and `composed` have been taken from it.
  marked_.reset();
  edit(bytes, s, cx, !composed && is_one_character(s));
}

// Called for each change of a composition in progress. The new text replaces the previous marked
// text and becomes the marked range itself. No `InputChangeEvent` is sent here; `edit` sends one
// when the text is committed through `replace_text_in_range`.
void InputState::replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view s,
                                                std::optional<Utf16Range> selected, Window&, Context<InputState>& cx) {
  if (disabled_) return;
  const TextRange bytes = r ? to_bytes(text_, *r) : (marked_ ? *marked_ : sel_);
  // A composition is not an edit of its own: undo goes back to before it began.
  text_.replace(bytes.start, bytes.len(), s);
  // Empty text cancels the composition and leaves the caret where it stood.
  if (s.empty()) {
    marked_.reset();
    sel_ = {bytes.start, bytes.start};
  } else {
    marked_ = TextRange{bytes.start, bytes.start + s.size()};
    if (selected) {
      // `selected` counts from the start of `s`, not of the whole text. With "nihao" put in at
      // byte 5, a selection of {2, 2} places the caret at 7.
      const TextRange in = to_bytes(s, *selected);
      sel_ = {bytes.start + in.start, bytes.start + in.end};
    } else {
      sel_ = {marked_->end, marked_->end};
    }
  }
  reversed_ = false;
  restart_blink();
  cx.notify();
}

void InputState::unmark_text(Window&, Context<InputState>& cx) {
  // The composed text stays; only its mark goes.
  marked_.reset();
  cx.notify();
}

std::optional<Bounds> InputState::bounds_for_range(Utf16Range r, Window&, Context<InputState>&) {
  // Masked text is laid out as bullets, so offsets into the real text do not fit that layout.
  if (!last_layout_ || masked_) return std::nullopt;
  const TextRange bytes = to_bytes(text_, r);
  const Point a = last_layout_->position_for_index(bytes.start), b = last_layout_->position_for_index(bytes.end);
  const float lh = last_layout_->line_height;
  // A range running over several rows is reported as a 1 px wide box at its start, since the two x
  // values belong to different rows.
  if (b.y != a.y) return Bounds{last_origin_ + a, {1, lh}};
  return Bounds{last_origin_ + a, {std::max(1.0f, b.x - a.x), lh}};
}

std::optional<std::size_t> InputState::character_index_for_point(Point p, Window&, Context<InputState>&) {
  if (!last_layout_ || masked_) return std::nullopt;
  return utf8_to_utf16(text_, last_layout_->index_for_point(p - last_origin_));
}

AnyElement InputState::render(Window&, Context<InputState>& cx) { return TextInput(cx.view()); }

void InputState::set_scroll_offset(float offset, Context<InputState>& cx) {
  // Offsets are negative going down: -30 scrolls 30 px into the text. The limit is the one found
  // by the last paint.
  scroll_y_ = std::clamp(-offset, 0.0f, max_scroll_);
  // Otherwise the next paint could pull the view back to the caret.
  reveal_caret_ = false;
  cx.notify();
}

// Counts lines by their newlines, not by wrapped rows. The result includes the scroll, since the
// stored origin is already moved by it. Nothing is returned before the first paint or for a line
// the text does not have.
std::optional<float> InputState::line_top(std::size_t line) const {
  if (!last_layout_) return std::nullopt;
  std::size_t at = 0;
  for (std::size_t l = 0; l < line; ++l) {
    const std::size_t nl = text_.find('\n', at);
    if (nl == std::string::npos) return std::nullopt;
    at = nl + 1;
  }
  return last_origin_.y + last_layout_->position_for_index(at).y;
}

namespace {
struct PaintState {
  std::shared_ptr<const TextLayout> layout;
  Point origin;
};
}  // namespace

// Works in three stages: it settles the field's height from the text, makes a paint closure that
// later stores its results in the state, and attaches the event handlers. A focused field in an
// active window also arranges its next caret redraw.
AnyElement TextInput::build(Window& window) {
  App& app = window.app();
  const Theme& t = theme(app);
  const InputState& st = app.read(state_);
  // The state's notifies redraw this window, as for a view rendered here.
  window.note_rendered(state_.id());
  const float fs = text_size_ > 0 ? text_size_ : t.rem(0.875f);
  const float lh = line_height_ > 0 ? line_height_ : fs * 1.5f;
  const bool focused = st.focus_.is_focused(window);
  std::size_t rows = 1;
  if (st.multiline_) {
    // Rows follow the wrapped lines at the width of the last frame.
    rows = static_cast<std::size_t>(std::count(st.text_.begin(), st.text_.end(), '\n')) + 1;
    // The width is known only after a paint, so the first frame counts newlines alone. That paint
    // records the width and asks for another frame, in which this branch gives the wrapped count.
    if (st.last_width_ > 0 && !st.text_.empty()) {
      TextLayoutRequest req;
      req.text = st.text_;
      req.runs = {TextRun{req.text.size(), Font{t.font_family, FontWeight{weight_}, FontStyle::Normal}, t.colors.foreground, {}, {}, {}}};
      req.font_size = fs;
      req.line_height = lh;
      req.wrap_width = st.last_width_;
      rows = app.text_system().layout(req)->lines.size();
    }
    // With limits of 2 and 8, twelve wrapped lines give a field of 8 rows and the rest is reached
    // by scrolling. The lower limit must not exceed the upper one.
    rows = std::clamp(rows, st.min_rows_, st.max_rows_);
  }
  const float padx = framed_ ? t.rem(0.625f) : 0, pady = framed_ ? t.rem(0.25f) : 0;
  const auto& c = t.colors;
  const bool empty = st.text_.empty();
  auto view = state_;

  // The text, selection, composition underline and caret, painted from one layout.
  std::string shown = st.masked_ ? std::string(core::utf8_char_count(st.text_) * 3, '\0') : st.text_;
  // One bullet per code point. A bullet takes three bytes in UTF-8, so offsets into `shown` and
  // into the real text differ, and `map` in the paint closure converts between them.
  if (st.masked_) {
    shown.clear();
    for (std::size_t i = 0; i < core::utf8_char_count(st.text_); ++i) shown += "•";
  }
  // Copied out one by one because the closure captures by value: it paints what this build saw and
  // does not carry a copy of the whole state.
  const bool multiline = st.multiline_;
  const std::string family = t.font_family;
  const FontWeight weight{weight_};
  const Hsla fg = c.foreground, ph = c.placeholder, selc = c.selection, caret = c.caret;
  const std::string placeholder = st.placeholder_;
  const TextRange sel = st.sel_;
  const std::size_t cursor = st.cursor();
  const std::optional<TextRange> marked = st.marked_;
  const bool masked = st.masked_;
  const std::string source = st.text_;
  const auto epoch = st.blink_epoch_;
  const float scroll0 = st.scroll_y_;
  const FocusHandle focus = st.focus_;
  const bool reveal = st.reveal_caret_;
  auto paint_fn = [=](Bounds b, Window& w, App& a) {
    TextLayoutRequest req;
    req.text = empty ? placeholder : shown;
    req.runs = {TextRun{req.text.size(), Font{family, weight, FontStyle::Normal}, empty ? ph : fg, {}, {}, {}}};
    req.font_size = fs;
    req.line_height = lh;
    if (multiline) req.wrap_width = b.size.width;
    // A placeholder longer than its field ends in "…" rather than being cut mid-word or at the
    // field's last row (an empty many-line field keeps the rows its text takes: one).
    if (empty && b.size.width > 0) {
      req.wrap_width = b.size.width;
      // The small addition keeps float rounding from losing a row: a height that comes out as
      // 2.999 rows still gives 3.
      req.max_lines = multiline ? std::max<std::size_t>(1, static_cast<std::size_t>(b.size.height / lh + 0.01f)) : 1;
      req.truncate = true;
    }
    auto layout = a.text_system().layout(req);
    // Map source bytes to shown bytes (masked text shows one bullet per character).
    auto map = [&](std::size_t i) {
      if (!masked) return i;
      // With masked "aé", the caret at source byte 3 follows two characters and so maps to shown
      // byte 6.
      return core::utf8_char_count(std::string_view(source).substr(0, i)) * std::string_view("•").size();
    };
    Point origin = b.origin;
    float scroll = 0, max_scroll = 0;
    if (multiline) {
      // Scroll vertically within the rows; a moved caret is brought into view.
      max_scroll = std::max(0.0f, layout->size().height - b.size.height);
      scroll = std::clamp(scroll0, 0.0f, max_scroll);
      if (reveal && !empty) {
        const float cy = layout->position_for_index(map(cursor)).y;
        // Moves no further than needed. With 20 px rows in a 60 px field and no scroll, a caret at
        // y 100 ends at 120, so the scroll becomes 60 and the caret sits on the bottom row.
        if (cy < scroll) scroll = cy;
        else if (cy + lh > scroll + b.size.height) scroll = cy + lh - b.size.height;
        scroll = std::clamp(scroll, 0.0f, max_scroll);
      }
      // The shifted origin is also the one stored for hit testing, so pointer positions need no
      // scroll correction later.
      origin.y -= scroll;
    }
    if (!multiline) {
      // Keep the caret in view on long single lines.
      const float cx = layout->position_for_index(map(cursor)).x;
      // A single line keeps no scroll of its own; the shift follows from the caret at each paint.
      // In a 200 px field a caret at 250 moves the text left by 52 and lands at 198, leaving room
      // for its 1.5 px width.
      if (cx > b.size.width - 2) origin.x -= cx - (b.size.width - 2);
    }
    // Both the mask and the clip must be popped in reverse order once painting is done.
    w.push_content_mask(b);
    w.scene_push_clip(b, {});
    if (!empty && !sel.empty()) {
      for (const auto& line : layout->lines) {
        // The part of the selection that falls on this row, in shown bytes.
        const std::size_t s0 = std::max(map(sel.start), line.start), s1 = std::min(map(sel.end), line.end);
        // Rows the selection does not reach are skipped. An empty overlap at the row's end is
        // kept, so a blank row inside a selection still shows a bar of the 2 px minimum width.
        if (s0 > s1 || (s0 == s1 && sel.len() > 0 && s1 != line.end)) continue;
        const float x0 = layout->position_for_index(s0).x, x1 = layout->position_for_index(s1).x;
        w.paint_quad(draw::Quad{Bounds{{origin.x + x0, origin.y + line.y}, {std::max(x1 - x0, 2.0f), lh}}, {}, Fill(selc), {}, {}, BorderStyle::Solid});
      }
    }
    w.paint_text(origin, layout);
    if (marked && !empty) {
      const Point p0 = layout->position_for_index(map(marked->start)), p1 = layout->position_for_index(map(marked->end));
      w.paint_quad(draw::Quad{Bounds{{origin.x + p0.x, origin.y + p0.y + lh - 2}, {std::max(p1.x - p0.x, 1.0f), 1}}, {}, Fill(fg), {}, {}, BorderStyle::Solid});
    }
    if (focused) {
      using namespace std::chrono;
      const auto since = duration_cast<milliseconds>(steady_clock::now() - epoch).count();
      // Solid for half a second after each move, then on and off every 500 ms.
      const bool on = since < 500 || ((since - 500) / 500) % 2 == 1;
      // At 700 ms the caret is off (200 / 500 = 0), at 1200 ms on (700 / 500 = 1) and at 1600 ms
      // off again (1100 / 500 = 2).
      if (on) {
        // With no text the layout is the placeholder's, so the caret goes to its start without
        // asking the layout.
        const Point p = empty ? Point{} : layout->position_for_index(map(cursor));
        w.paint_quad(draw::Quad{Bounds{{origin.x + p.x, origin.y + p.y + (lh - fs * 1.25f) / 2}, {1.5f, fs * 1.25f}}, {}, Fill(caret), {}, {}, BorderStyle::Solid});
      }
    }
    w.scene_pop_clip();
    w.pop_content_mask();
    // Connects the platform's text input to the UTF-16 methods above while the field has focus.
    if (focused) w.handle_input(focus, std::make_shared<ViewInputHandler<InputState>>(view));
    // Stores what the next events need: `place`, `bounds_for_range` and the wheel handler all work
    // from this paint's values. The reveal request is cleared here, so a caret is brought into
    // view once and later scrolling is left alone.
    a.update_in(view, &w, [&](InputState& s, Context<InputState>&) {
      s.last_layout_ = layout;
      s.last_origin_ = origin;
      s.last_bounds_ = b;
      s.scroll_y_ = scroll;
      s.max_scroll_ = max_scroll;
      s.reveal_caret_ = false;
      if (multiline && s.last_width_ != b.size.width) {
        // Stored before the refresh, so at a steady width the comparison fails next time and the
        // redraws stop.
        s.last_width_ = b.size.width;
        w.refresh();  // rows depend on the width
      }
    });
  };

  // The height is fixed from the row count, plus 2 px for the top and bottom border when framed.
  // One 21 px row with 4 px padding gives 21 + 8 + 2 = 31.
  auto d = div()
               .flex_row()
               .items_start()
               .w_full()
               .h(px(lh * static_cast<float>(rows) + 2 * pady + (framed_ ? 2 : 0)))
               .px(px(padx))
               .py(px(pady))
               .cursor(Cursor::IBeam)
               .track_focus(st.focus_)
               .child(canvas(paint_fn).flex_1().h(px(lh * static_cast<float>(rows))));
  if (!id_.empty()) d = std::move(d).id(id_);
  if (framed_)
    d = std::move(d).rounded(px(std::min(t.radius, t.rem(1)))).border_1().border_color(focused ? c.ring : c.input_border).bg(c.background);
  // Returns before any input handler is attached, so a disabled field takes no clicks, wheel or
  // key actions here.
  if (st.disabled_) return std::move(d).opacity(0.5f).cursor(Cursor::NotAllowed);

  // Moves the caret to a point in the window, using the layout of the last paint; before the first
  // paint it does nothing.
  auto place = [view](Point p, bool extend, Window& w, App& a) {
    a.update_in(view, &w, [&](InputState& s, Context<InputState>& cx) {
      if (!s.last_layout_) return;
      std::size_t i = s.last_layout_->index_for_point(p - s.last_origin_);
      if (s.masked_) {
        // Turns a shown offset back into a source offset: shown byte 6 is two bullets, and in "éa"
        // two characters end at byte 3.
        const std::size_t chars = i / std::string_view("•").size();
        i = core::utf8_prefix_bytes(s.text_, chars);
      }
      s.move_to(i, extend, cx);
    });
  };
  d = std::move(d).key_context("Input");
  d = std::move(d)
          .on_mouse_down(MouseButton::Left, [view, place](const MouseDownEvent& ev, Window& w, App& a) {
            a.update_in(view, &w, [&](InputState& s, Context<InputState>& cx) { s.focus(w, cx); });
            // Runs before the click count is looked at, because the double click below starts from
            // the caret it sets.
            place(ev.position, ev.modifiers.shift, w, a);
            if (ev.click_count >= 2)
              a.update_in(view, &w, [&](InputState& s, Context<InputState>& cx) {
                if (ev.click_count >= 3) return s.select_all(cx);
                // In "foo bar" a double click with the caret at 5 selects {4, 7}. A third click
                // comes as a count of 3 and selects everything.
                const std::size_t c = s.cursor();
                s.select({prev_word(s.text_, next_boundary(s.text_, c) == c ? c : c + 0), next_word(s.text_, c)}, false, cx);
              });
          })
          .on_mouse_move([place](const MouseMoveEvent& ev, Window& w, App& a) {
            // Dragging extends from the anchor that the press left behind.
            if (ev.pressed_button == MouseButton::Left) place(ev.position, true, w, a);
          });
  if (st.multiline_)
    d = std::move(d).on_scroll_wheel([view, lh](const ScrollWheelEvent& ev, Window& w, App& a) {
      a.update_in(view, &w, [&](InputState& s, Context<InputState>& cx) {
        const float dy = ev.delta.pixels(lh).y;
        const float next = std::clamp(s.scroll_y_ - dy, 0.0f, s.max_scroll_);
        // At either end the wheel goes on to the scroll container around the area.
        if (next == s.scroll_y_) return;
        s.scroll_y_ = next;
        // Lets the caret scroll out of view instead of being revealed by the next paint.
        s.reveal_caret_ = false;
        w.stop_propagation();
        cx.notify();
      });
    });
  if (focused)
    d = std::move(d).on_mouse_down_out(MouseButton::Left, [view](const MouseDownEvent&, Window& w, App& a) {
      a.update_in(view, &w, [&](InputState& s, Context<InputState>& cx) {
        // Asked again because focus may have moved since this element was built.
        if (!s.focus_.is_focused(w)) return;
        w.blur();
        cx.emit(InputBlurEvent{});
        cx.notify();
      });
    });
  // Wraps a handler so that it runs with the state and its context. The action type cannot be
  // deduced from `f`, which is why each use below names it through `operator()`.
  auto act = [view]<typename A>(auto f) {
    return [view, f](const A& a, Window& w, App& app) {
      app.update_in(view, &w, [&](InputState& s, Context<InputState>& cx) { f(s, a, w, cx); });
    };
  };
  using Cx = Context<InputState>;
  d = std::move(d)
          .on_action<input::Backspace>(act.operator()<input::Backspace>([](InputState& s, const input::Backspace&, Window&, Cx& cx) { s.backspace(cx); }))
          .on_action<input::Delete>(act.operator()<input::Delete>([](InputState& s, const input::Delete&, Window&, Cx& cx) { s.delete_forward(cx); }))
          .on_action<input::Left>(act.operator()<input::Left>([](InputState& s, const input::Left& a, Window&, Cx& cx) {
            // Without select, Left only collapses a selection to its start: {2, 5} becomes 2, not
            // 1. Right does the same towards the end.
            if (!a.select && !s.sel_.empty()) return s.move_to(s.sel_.start, false, cx);
            s.move_to(a.word ? prev_word(s.text_, s.cursor()) : prev_boundary(s.text_, s.cursor()), a.select, cx);
          }))
          .on_action<input::Right>(act.operator()<input::Right>([](InputState& s, const input::Right& a, Window&, Cx& cx) {
            if (!a.select && !s.sel_.empty()) return s.move_to(s.sel_.end, false, cx);
            s.move_to(a.word ? next_word(s.text_, s.cursor()) : next_boundary(s.text_, s.cursor()), a.select, cx);
          }))
          .on_action<input::Home>(act.operator()<input::Home>([](InputState& s, const input::Home& a, Window&, Cx& cx) {
            const std::size_t c = s.cursor();
            // Searching from `c - 1` finds the newline before the caret, and the check on `c`
            // keeps that from wrapping below zero. In "ab\ncd" a caret at 4 finds the newline at 2
            // and goes to 3; at 3 it stays.
            const std::size_t nl = s.multiline_ && !a.whole && c > 0 ? s.text_.rfind('\n', c - 1) : std::string::npos;
            s.move_to(nl == std::string::npos ? 0 : nl + 1, a.select, cx);
          }))
          .on_action<input::End>(act.operator()<input::End>([](InputState& s, const input::End& a, Window&, Cx& cx) {
            // Starts at the caret itself, so a caret already before a newline stays put. Wrapped
            // rows are not considered, only newlines.
            const std::size_t nl = s.multiline_ && !a.whole ? s.text_.find('\n', s.cursor()) : std::string::npos;
            s.move_to(nl == std::string::npos ? s.text_.size() : nl, a.select, cx);
          }))
          .on_action<input::SelectAll>(act.operator()<input::SelectAll>([](InputState& s, const input::SelectAll&, Window&, Cx& cx) { s.select_all(cx); }))
          .on_action<input::Copy>(act.operator()<input::Copy>([](InputState& s, const input::Copy&, Window& w, Cx&) {
            // Masked text is kept off the clipboard, for cutting as well as copying.
            if (!s.sel_.empty() && !s.masked_) w.app().clipboard().write_text(s.selected_text());
          }))
          .on_action<input::Cut>(act.operator()<input::Cut>([](InputState& s, const input::Cut&, Window& w, Cx& cx) {
            if (s.sel_.empty() || s.masked_) return;
            w.app().clipboard().write_text(s.selected_text());
            // The selection is known to be non-empty here, so this deletes it and nothing else.
            s.backspace(cx);
          }))
          .on_action<input::Paste>(act.operator()<input::Paste>([](InputState& s, const input::Paste&, Window& w, Cx& cx) {
            const std::string clip = w.app().clipboard().read_text().value_or("");
            // An empty clipboard is passed over, since inserting an empty string would delete the
            // selection.
            if (!clip.empty()) s.insert(clip, cx);
          }))
          .on_action<input::Undo>(act.operator()<input::Undo>([](InputState& s, const input::Undo&, Window&, Cx& cx) { s.undo(cx); }))
          .on_action<input::Redo>(act.operator()<input::Redo>([](InputState& s, const input::Redo&, Window&, Cx& cx) { s.redo(cx); }))
          .on_action<input::Enter>(act.operator()<input::Enter>([](InputState&, const input::Enter& a, Window&, Cx& cx) {
            // Leaves the text as it is; what Enter means is up to the listener. `input::Newline`
            // is the action that adds a line.
            cx.emit(InputEnterEvent{a.secondary});
          }))
          .on_action<input::Newline>(act.operator()<input::Newline>([](InputState& s, const input::Newline&, Window&, Cx& cx) {
            if (s.multiline_) s.insert("\n", cx);
          }));
  // Keeps the caret blinking while focused in an active window: one timer at a time redraws at
  // the next change of the caret's phase.
  if (focused && window.is_active() && !st.blink_scheduled_) {
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(steady_clock::now() - st.blink_epoch_).count();
    // Time left to the next change of phase: 200 ms after a move it waits 300, and at 1200 ms it
    // waits 300 again, until 1500.
    const auto wait = since < 500 ? 500 - since : 500 - (since - 500) % 500;
    // Set before the timer is posted, so that builds in the meantime do not start a second one.
    app.update_in(view, &window, [](InputState& s, Context<InputState>&) { s.blink_scheduled_ = true; });
    const WindowHandle handle = window.handle();
    std::weak_ptr<bool> alive = app.alive_token();
    App* ap = &app;
    auto weak = view.downgrade();
    app.foreground_executor().post_after(milliseconds(wait), [alive, ap, handle, weak] {
      // Checked first, because `ap` is a plain pointer and may be used only while the app lives.
      // The state is held weakly, so the timer does not prolong its life, and the window is looked
      // up by handle as it may have closed.
      if (alive.expired()) return;
      if (auto v = weak.upgrade()) ap->update(*v, [](InputState& s, Context<InputState>&) { s.blink_scheduled_ = false; });
      // The redraw runs `build` again, which posts the next timer; once the field loses focus or
      // the window is inactive, the chain ends there.
      if (auto* w = ap->window(handle)) w->refresh();
    });
  }
  return d;
}

}  // namespace ui::kit
