/*
 * Edits text held in a rope and paints just the rows in sight. Edits go through apply, which
 * records an undo step, raises version_ and scrolls the caret into view; undo and redo replay
 * those steps. Wrapping rests on a table of row numbers that is rebuilt when version_ or the
 * column count has changed, so whatever alters the rope has to raise version_. Render copies the
 * visible rows and hands them to a paint callback, which reports the measured size back to the
 * editor for the next render and for mouse hits. Offsets are UTF-8 byte offsets; columns count
 * characters.
 */
#include "ui/kit/code_editor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/text.hpp"
#include "ui/kit/keys.hpp"

namespace ui::kit {

namespace {
// Past this many steps the oldest one is dropped.
constexpr std::size_t kUndoLimit = 1000;
}

// The rows' layouts painted in the last frame, by what they show. A row still in sight (most of
// a wheel notch's rows) is painted from its layout as it is, and one that left the sight lets its
// layout go at once: a file's rows are many and seldom come back soon, so keeping them for frames
// in the text system's cache only fills memory that the next rows' shaping then walks through.
struct CodeEditor::RowLayouts {
  // What a row's layout depends on besides its text.
  struct Style {
    // Comparing the font version as well drops layouts made before the set of fonts changed.
    std::string family;
    float size = 0, line_height = 0;
    Hsla text, number;
    std::uint64_t fonts = 0;
    bool operator==(const Style&) const = default;
  };
  using Layout = std::shared_ptr<const TextLayout>;
  Style style;
  // During a frame, layouts wander from the first map to the second; what stays behind in the
  // first was not painted.
  std::unordered_map<std::string, Layout> texts, next_texts;     // by the row's text
  std::unordered_map<std::size_t, Layout> numbers, next_numbers;  // by line

  void begin(Style s) {
    // The next maps need no clearing here, since end leaves them empty.
    if (s == style) return;
    texts.clear();
    numbers.clear();
    style = std::move(s);
  }
  // The layout for `key` painted last (or already this frame), else the one `make` lays out.
  template <typename Map, typename Key, typename Make>
  static Layout take(Map& last, Map& next, const Key& key, Make&& make) {
    // Rows with equal text in one frame, such as blank lines, share one layout.
    if (auto it = next.find(key); it != next.end()) return it->second;
    // Taking out the whole map node moves the entry over without copying its key or allocating.
    if (auto node = last.extract(key)) {
      Layout kept = node.mapped();
      next.insert(std::move(node));
      return kept;
    }
    return next.emplace(key, make()).first->second;
  }
  // What this frame did not paint goes.
  void end() {
    // Clearing before the swap does both jobs: the last maps now hold what this frame took, and
    // the next maps start empty.
    texts.clear();
    numbers.clear();
    std::swap(texts, next_texts);
    std::swap(numbers, next_numbers);
  }
};

// Loading a text is not an edit. The history goes, because its offsets belong to the old text, and
// no InputChangeEvent is emitted, so listeners hear of edits but not of loads.
void CodeEditor::set_text(std::string_view text, Context<CodeEditor>& cx) {
  rope_.assign(text);
  ++version_;
  cursor_ = anchor_ = 0;
  scroll_top_ = 0;
  typing_run_ = false;
  undo_.clear();
  redo_.clear();
  cx.notify();
}

// Fills rows_.start with the first row of each line plus a closing entry, the total number of
// rows. Line i therefore has start[i + 1] - start[i] rows, a difference other methods rely on.
// Zero columns means lines are not split, and the table is then left as it was and must not be
// read.
void CodeEditor::ensure_rows() const {
  const std::size_t cols = wrap_cols();
  if (cols == 0) return;
  if (rows_.version == version_ && rows_.cols == cols) return;
  rows_.version = version_;
  rows_.cols = cols;
  rows_.start.clear();
  rows_.start.reserve(rope_.line_count() + 1);
  rows_.start.push_back(0);
  std::size_t row = 0, chars = 0;
  auto end_line = [&] {
    // Rounds up, with at least one row for an empty line: at 80 columns 200 characters give (200 +
    // 79) / 80 = 3 rows, and 0 characters give 0, raised to 1.
    row += std::max<std::size_t>(1, (chars + cols - 1) / cols);
    rows_.start.push_back(row);
    chars = 0;
  };
  // One pass over the chunks: characters per line (UTF-8 lead bytes), no copies.
  rope_.for_each_chunk([&](std::string_view c) {
    // Each byte is judged by itself, so a character split between two chunks still counts once.
    for (char ch : c) {
      if (ch == '\n') end_line();
      else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
    }
  });
  // The last line has no newline to close it. An empty text thus has one row, and "ab\n" has two,
  // with starts 0, 1, 2.
  end_line();
}

std::size_t CodeEditor::row_count() const {
  if (wrap_cols() == 0) return rope_.line_count();
  ensure_rows();
  return rows_.start.back();
}

// Gives the line and the row's place within that line. Rows past the end are clamped to the last
// one, so a click below the text or a stale scroll position still finds a line.
std::pair<std::size_t, std::size_t> CodeEditor::row_to_line(std::size_t row) const {
  if (wrap_cols() == 0) return {std::min(row, rope_.line_count() - 1), 0};
  ensure_rows();
  row = std::min(row, rows_.start.back() - 1);
  const auto it = std::upper_bound(rows_.start.begin(), rows_.start.end(), row);
  const std::size_t line = static_cast<std::size_t>(it - rows_.start.begin()) - 1;
  return {line, row - rows_.start[line]};
}

std::size_t CodeEditor::row_of(std::size_t offset) const {
  const std::size_t line = rope_.line_of(offset);
  const std::size_t cols = wrap_cols();
  if (cols == 0) return line;
  ensure_rows();
  const std::size_t ls = rope_.line_start(line);
  const std::size_t col = core::utf8_char_count(rope_.substr(ls, offset - ls));
  const std::size_t rows_in_line = rows_.start[line + 1] - rows_.start[line];
  // The clamp matters for a caret at the end of a line that fills its rows exactly: with 80
  // characters at 80 columns, 80 / 80 = 1 would name a row the line does not have, so it stays on
  // row 0.
  return rows_.start[line] + std::min(col / cols, rows_in_line - 1);
}

// The byte range of one row within its line. Columns are turned into bytes by counting characters,
// so a cut does not fall inside a multi-byte one. At 80 columns a 200-character ASCII line gives 0
// to 80, 80 to 160 and 160 to 200; the last row takes whatever is left.
std::pair<std::size_t, std::size_t> CodeEditor::row_span(const std::string& line, std::size_t sub,
                                                         std::size_t sub_count) const {
  const std::size_t cols = wrap_cols();
  if (cols == 0) return {0, line.size()};
  const std::size_t a = core::utf8_prefix_bytes(line, sub * cols);
  const std::size_t b = sub + 1 >= sub_count ? line.size() : core::utf8_prefix_bytes(line, (sub + 1) * cols);
  return {a, b};
}

std::size_t CodeEditor::first_visible_line() const {
  return row_to_line(static_cast<std::size_t>(std::max(0.0f, scroll_top_) / line_height_)).first;
}

// The shared path of typing, pasting and deleting: replaces `len` bytes at `offset` with `text`
// and leaves the caret after it with no selection. Both ends of the range must lie on character
// boundaries, which the callers see to.
void CodeEditor::apply(std::size_t offset, std::size_t len, std::string_view text, Context<CodeEditor>& cx,
                       bool typed) {
  Edit* run = typed && typing_run_ && len == 0 && !undo_.empty() ? &undo_.back() : nullptr;
  // The run grows just while typing goes on where it stopped: a step at offset 5 holding "ab"
  // takes the next character at 7, and one typed anywhere else starts a new step.
  if (run && run->removed.empty() && run->offset + run->inserted.size() == offset) {
    run->inserted += text;
  } else {
    // Has to come before the rope changes, as it saves the text about to be removed and the caret
    // from before the edit.
    undo_.push_back({offset, rope_.substr(offset, len), std::string(text), cursor_});
    if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
  }
  typing_run_ = typed;
  // The undone steps hold offsets into a text that this edit replaces, so they cannot be replayed
  // any more.
  redo_.clear();
  rope_.replace(offset, len, text);
  // Raised before reveal_cursor, which looks up the caret's row; with the old version it would use
  // the row table of the old text.
  ++version_;
  cursor_ = anchor_ = offset + text.size();
  goal_x_.reset();
  reveal_cursor();
  cx.emit(InputChangeEvent{});
  cx.notify();
}

void CodeEditor::insert(std::string_view s, Context<CodeEditor>& cx) {
  if (disabled_) return;
  const auto sel = selection();
  // One character typed at the caret joins the run of typing before it; a paste is a step of its own.
  std::size_t one = s.empty() ? 0 : 1;
  while (one < s.size() && (static_cast<unsigned char>(s[one]) & 0xC0) == 0x80) ++one;
  // `one` is the byte length of the first character, so a two-byte "é" counts as typed and "ab"
  // does not. Enter's "\n" is one character too and joins the run. Replacing a selection is a step
  // of its own.
  apply(sel.start, sel.len(), s, cx, !s.empty() && one == s.size() && sel.empty());
}

void CodeEditor::backspace(Context<CodeEditor>& cx) {
  if (disabled_) return;
  const auto sel = selection();
  if (!sel.empty()) return apply(sel.start, sel.len(), "", cx);
  if (cursor_ == 0) return;
  // Steps back over continuation bytes to the character's lead byte: with "aé" and the caret at 3,
  // byte 2 is a continuation, so start ends at 1 and two bytes go.
  std::size_t start = cursor_ - 1;
  while (start > 0 && (static_cast<unsigned char>(rope_.at(start)) & 0xC0) == 0x80) --start;
  apply(start, cursor_ - start, "", cx);
}

void CodeEditor::delete_forward(Context<CodeEditor>& cx) {
  if (disabled_) return;
  const auto sel = selection();
  if (!sel.empty()) return apply(sel.start, sel.len(), "", cx);
  if (cursor_ >= rope_.size()) return;
  // Steps forward to the next lead byte or the end of the text, so a multi-byte character goes as
  // a whole.
  std::size_t end = cursor_ + 1;
  while (end < rope_.size() && (static_cast<unsigned char>(rope_.at(end)) & 0xC0) == 0x80) ++end;
  apply(cursor_, end - cursor_, "", cx);
}

// Moving the caret ends the typing run, so the next character starts a new undo step. With
// `select` the anchor stays and the selection stretches from it. The offset is capped at the
// text's size but not aligned, so it must already be a character boundary.
void CodeEditor::move_to(std::size_t offset, bool select, Context<CodeEditor>& cx) {
  typing_run_ = false;
  cursor_ = std::min(offset, rope_.size());
  if (!select) anchor_ = cursor_;
  goal_x_.reset();
  reveal_cursor();
  cx.notify();
}

// Moves by lines of the text, not by wrapped rows, and aims for a remembered column.
void CodeEditor::move_lines(long delta, bool select, Context<CodeEditor>& cx) {
  typing_run_ = false;
  const std::size_t line = rope_.line_of(cursor_);
  // goal_x_ holds a character column, kept over successive vertical moves: going from column 40
  // through a line of 10 characters to a longer one comes back to column 40.
  const std::size_t col = goal_x_ ? static_cast<std::size_t>(*goal_x_)
                                  : core::utf8_char_count(rope_.substr(rope_.line_start(line), cursor_ - rope_.line_start(line)));
  const long target = std::clamp(static_cast<long>(line) + delta, 0L, static_cast<long>(rope_.line_count()) - 1);
  const std::string text = rope_.line(static_cast<std::size_t>(target));
  cursor_ = rope_.line_start(static_cast<std::size_t>(target)) + core::utf8_prefix_bytes(text, col);
  if (!select) anchor_ = cursor_;
  // Stored on every vertical move; move_to and apply reset it, so a sideways move or an edit picks
  // a fresh column.
  goal_x_ = static_cast<float>(col);
  reveal_cursor();
  cx.notify();
}

// Zero when the text fits the view; 100 rows of 20 px in a view of 500 px give 1500.
float CodeEditor::max_scroll_top() const {
  return std::max(0.0f, static_cast<float>(row_count()) * line_height_ - viewport_height_);
}

void CodeEditor::scroll_by(float dy, Context<CodeEditor>& cx) {
  scroll_top_ = std::clamp(scroll_top_ + dy, 0.0f, max_scroll_top());
  cx.notify();
}

// Scrolls as little as will show the caret's whole row. With rows of 20 px and a view of 100 px
// scrolled to 0, a caret on row 7 has y = 140, and 160 > 100 moves the scroll to 60, which puts
// the row at the bottom edge.
void CodeEditor::reveal_cursor() {
  const float y = static_cast<float>(row_of(cursor_)) * line_height_;
  if (y < scroll_top_) scroll_top_ = y;
  else if (y + line_height_ > scroll_top_ + viewport_height_) scroll_top_ = y + line_height_ - viewport_height_;
  scroll_top_ = std::max(0.0f, scroll_top_);
}

// Takes back the latest step by putting its removed text where its inserted text stands. Steps
// must be undone newest first, since each offset is valid just in the text that the step left
// behind.
void CodeEditor::undo(Context<CodeEditor>& cx) {
  typing_run_ = false;
  if (undo_.empty()) return;
  Edit e = std::move(undo_.back());
  undo_.pop_back();
  rope_.replace(e.offset, e.inserted.size(), e.removed);
  ++version_;
  // The caret returns to where it was before the edit; a selection from that time is not restored.
  cursor_ = anchor_ = e.cursor_before;
  redo_.push_back(std::move(e));
  reveal_cursor();
  cx.emit(InputChangeEvent{});
  cx.notify();
}

void CodeEditor::redo(Context<CodeEditor>& cx) {
  typing_run_ = false;
  if (redo_.empty()) return;
  Edit e = std::move(redo_.back());
  redo_.pop_back();
  rope_.replace(e.offset, e.removed.size(), e.inserted);
  ++version_;
  cursor_ = anchor_ = e.offset + e.inserted.size();
  // No limit check is needed: the step came from undo_, and apply empties redo_, so both lists
  // together stay within kUndoLimit.
  undo_.push_back(std::move(e));
  reveal_cursor();
  cx.emit(InputChangeEvent{});
  cx.notify();
}

// Works with the view height and wrap width measured by the last paint. When the paint finds that
// the wrap width has changed or the scroll position is too far down, it stores new values and asks
// for a refresh.
AnyElement CodeEditor::render(Window& window, Context<CodeEditor>& cx) {
  App& app = window.app();
  const Theme& t = theme(app);
  const float fs = font_size_ > 0 ? font_size_ : t.rem(0.875f);
  // Rounded to whole pixels: a 14 px font gives a line height of 21.
  line_height_ = line_height_set_ > 0 ? line_height_set_ : std::round(fs * 1.5f);
  // Rows that got fewer (wrapping turned off, a smaller line height) keep the last ones in sight.
  // Wrapped rows are known once the width is, when painting.
  if (!wrap_) scroll_top_ = std::min(scroll_top_, max_scroll_top());
  const bool focused = focus_.is_focused(window);
  const auto& c = t.colors;
  const std::string family = font_family_.empty() ? t.mono_font_family : font_family_;
  // The advance of one cell, used for the gutter, the wrap columns and mouse hits; at least 1, as
  // it is a divisor.
  char_width_ = std::max(1.0f, app.text_system().text_width("M", Font{family, {}, FontStyle::Normal}, fs));
  const std::size_t first_row = static_cast<std::size_t>(std::max(0.0f, scroll_top_) / line_height_);
  // Two rows more than fit whole, for those cut at the top and bottom edges: a view of 100 px over
  // 20 px rows, scrolled to 30, shows parts of rows 1 to 6, and the count of 7 covers them.
  const std::size_t count = static_cast<std::size_t>(viewport_height_ / line_height_) + 2;
  const std::size_t total_rows = row_count();
  const std::size_t last_row = std::min(total_rows, first_row + count);
  // Only the visible rows are copied out of the rope.
  struct Row {
    std::size_t start;  // byte offset of the row in the text
    std::string text;
    std::size_t line;
    bool first, last;   // the first / last row of its line
  };
  auto rows = std::make_shared<std::vector<Row>>();
  // The inner min keeps the unsigned subtraction from wrapping when the scroll position lies past
  // the last row.
  rows->reserve(last_row - std::min(first_row, last_row));
  // Each line in sight starts after the end of the one before: its start is not looked up again.
  std::size_t next_line = 0, next_start = 0;
  // Goes line by line and advances `r` inside the body, so a wrapped line is copied out of the
  // rope once for its rows.
  for (std::size_t r = first_row; r < last_row;) {
    const auto [line, sub] = row_to_line(r);
    const std::size_t ls = r > first_row && line == next_line ? next_start : rope_.line_start(line);
    const std::size_t le = rope_.line_end_at(ls);
    next_line = line + 1;
    // One past the newline that ends this line.
    next_start = le + 1;
    std::string text = rope_.substr(ls, le - ls);
    const std::size_t subs = wrap_cols() ? rows_.start[line + 1] - rows_.start[line] : 1;
    if (subs == 1) {
      // A row that is its whole line takes the line's text as it is.
      rows->push_back({ls, std::move(text), line, true, true});
      ++r;
      continue;
    }
    // Starts at `sub`, since the top line may begin above the view, and stops at last_row when the
    // line runs on below it.
    for (std::size_t k = sub; k < subs && r < last_row; ++k, ++r) {
      const auto [a, b] = row_span(text, k, subs);
      rows->push_back({ls + a, text.substr(a, b - a), line, k == 0, k + 1 == subs});
    }
  }
  // Two cells more than the longest number has digits: 120 lines give 3 + 2 = 5 cells.
  const float gutter = line_numbers_ ? char_width_ * static_cast<float>(std::to_string(rope_.line_count()).size() + 2) : 0;
  const float lh = line_height_, top = scroll_top_, cw = char_width_;
  const TextRange sel = selection();
  const std::size_t cursor = cursor_;
  const bool numbers = line_numbers_;
  const std::optional<Hsla> ws = whitespace_;
  const bool wrap = wrap_;
  if (!row_layouts_) row_layouts_ = std::make_shared<RowLayouts>();
  auto kept = row_layouts_;
  auto weak = cx.weak_view();
  // Runs after render has returned, so it captures by value; for `c`, a reference, that copies the
  // colours themselves. The editor is reached through the weak view, so a pending paint does not
  // keep it alive.
  auto paint = [=](Bounds b, Window& w, App& a) {
    // One cell is held back on the right: 500 px with a gutter of 40 and cells of 8 give 452 / 8,
    // so 56 columns.
    const auto cols = static_cast<std::size_t>(std::max(0.0f, b.size.width - gutter - cw) / cw);
    (void)weak.update(a, [&](CodeEditor& e, Context<CodeEditor>&) {
      // Size and position are known first at paint; scrolling, paging and mouse hits read them
      // from here.
      e.viewport_height_ = b.size.height;
      e.text_bounds_ = b;
      if (wrap && cols != e.wrap_cols_) {
        e.wrap_cols_ = std::max<std::size_t>(1, cols);
        w.refresh();  // rows depend on the width
      }
      // Fewer rows than when it was scrolled (rows wrapped wider, a taller view) keep the last
      // rows in sight rather than none.
      if (const float max = e.max_scroll_top(); e.scroll_top_ > max) {
        e.scroll_top_ = max;
        w.refresh();
      }
    });
    // The mask and the clip have to be popped in reverse order at the end, or they would go on
    // cutting what is painted after the editor.
    w.push_content_mask(b);
    w.scene_push_clip(b, {});
    TextSystem& texts = a.text_system();
    // Has to come before the first take, so that layouts of another font, size or colour are gone
    // by then.
    kept->begin({family, fs, lh, c.foreground, c.faint_foreground, texts.fonts_version()});
    // A row's layout as the text system's `layout` gives it; nothing on a number is measured,
    // so what its layout keeps for carets goes at once, while the heap can hand its memory to
    // the next row.
    auto lay_out = [&](std::string text, Hsla color) {
      TextLayoutRequest req;
      req.text = std::move(text);
      req.runs = {TextRun{req.text.size(), Font{family, {}, FontStyle::Normal}, color, {}, {}, {}}};
      req.font_size = fs;
      req.line_height = lh;
      return texts.layout_uncached(req);
    };
    // Shifts the rows up by the hidden part of the top one: scrolled to 30 with 20 px rows, the
    // first starts 10 px above the view.
    const float y0 = b.top() - std::fmod(top, lh);
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const Row& ln = (*rows)[i];
      const float y = y0 + static_cast<float>(i) * lh;
      // A wrapped line shows its number on its first row alone.
      if (numbers && ln.first) {
        auto nl = RowLayouts::take(kept->numbers, kept->next_numbers, ln.line, [&] {
          auto made = lay_out(std::to_string(ln.line + 1), c.faint_foreground);
          if (made->lazy_carets) made->lazy_carets->trim_unasked();
          return made;
        });
        // Right-aligned, ending one cell before the text.
        w.paint_text({b.left() + gutter - cw - nl->width, y}, nl);
      }
      const float x = b.left() + gutter;
      const std::size_t end = ln.start + ln.text.size();
      // Both ends are inclusive, so a selection that starts right at a line's end still reaches
      // the code that marks the newline.
      const bool selected = !sel.empty() && sel.start <= end && sel.end >= ln.start;
      // An offset where a line wraps belongs to the start of the next row: with rows 0 to 80 and
      // 80 to 160, a caret at 80 shows on the second. Just the line's last row also takes the
      // caret at its end, so it is not drawn twice.
      const bool here = cursor >= ln.start && (cursor < end || (cursor == end && ln.last));
      // Nothing on a row without the caret, a selection or whitespace marks is measured either.
      const bool measured = selected || (focused && here) || ws;
      auto layout = RowLayouts::take(kept->texts, kept->next_texts, ln.text, [&] {
        auto made = lay_out(ln.text, c.foreground);
        if (!measured && made->lazy_carets) made->lazy_carets->trim_unasked();
        return made;
      });
      if (selected) {
        const std::size_t s0 = std::max(sel.start, ln.start) - ln.start, s1 = std::min(sel.end, end) - ln.start;
        // A selection running past the end of a line gets a short tail standing for the newline,
        // which also makes selected empty lines visible.
        const float x0 = layout->position_for_index(s0).x,
                    x1 = layout->position_for_index(s1).x + (sel.end > end && ln.last ? fs * 0.3f : 0);
        // Painted before the text, so the glyphs lie on top of it.
        w.paint_quad(draw::Quad{Bounds{{x + x0, y}, {std::max(1.0f, x1 - x0), lh}}, {}, Fill(c.selection), {}, {}, BorderStyle::Solid});
      }
      if (ws) {
        // A dot in the middle of each space's cell, an arrow across each tab.
        for (std::size_t k = 0; k < ln.text.size(); ++k) {
          // Spaces and tabs are single bytes in UTF-8, so k + 1 below is a character boundary.
          if (ln.text[k] != ' ' && ln.text[k] != '\t') continue;
          const float x0 = x + layout->position_for_index(k).x, x1 = x + layout->position_for_index(k + 1).x;
          const float my = y + lh / 2;
          if (ln.text[k] == ' ') {
            const float d = std::max(1.5f, fs * 0.12f);
            w.paint_quad(draw::Quad{Bounds{{(x0 + x1) / 2 - d / 2, my - d / 2}, {d, d}}, Corners<float>::all(d / 2), Fill(*ws), {}, {}, BorderStyle::Solid});
          } else {
            // The arrow is held to one cell even where the tab is wider.
            const float r = std::min(x1 - x0, cw) - 2, h = fs * 0.2f;
            Path p;
            p.move_to({x0 + 1, my});
            p.line_to({x0 + 1 + r, my});
            p.move_to({x0 + 1 + r - h, my - h});
            p.line_to({x0 + 1 + r, my});
            p.line_to({x0 + 1 + r - h, my + h});
            w.paint_stroke(std::move(p), PathStroke{1, {}}, *ws);
          }
        }
      }
      w.paint_text({x, y}, layout);
      if (focused && here) {
        const float cx0 = layout->position_for_index(cursor - ln.start).x;
        w.paint_quad(draw::Quad{Bounds{{x + cx0, y + 2}, {1.5f, lh - 4}}, {}, Fill(c.caret), {}, {}, BorderStyle::Solid});
      }
    }
    // Has to follow the last take, since it drops the layouts that this frame did not ask for.
    kept->end();
    w.scene_pop_clip();
    w.pop_content_mask();
  };
  using Cx = Context<CodeEditor>;
  auto d = div()
               .id("code-editor")
               .size_full()
               .flex_col()
               .bg(c.background)
               .cursor(Cursor::IBeam)
               .track_focus(focus_)
               .child(canvas(paint).flex_1());
  if (disabled_) d = std::move(d).opacity(0.6f).cursor(Cursor::Arrow);
  d = std::move(d).key_context("Input");
  d = std::move(d)
          .on_mouse_down(MouseButton::Left, cx.listener([gutter](CodeEditor& e, const MouseDownEvent& ev, Window& w, Cx& cx) {
            e.focus_.focus(w);
            // From window to text coordinates: 45 px below the top of a view scrolled to 30 is y =
            // 75, which is row 3 at 20 px.
            const float y = ev.position.y - e.text_bounds_.top() + e.scroll_top_;
            const auto [line, sub] = e.row_to_line(static_cast<std::size_t>(std::max(0.0f, y) / e.line_height_));
            const std::string text = e.rope_.line(line);
            // row_to_line has just brought the row table up to date, so it can be read directly
            // here.
            const std::size_t subs = e.wrap_cols() ? e.rows_.start[line + 1] - e.rows_.start[line] : 1;
            const auto [a, b] = e.row_span(text, sub, subs);
            // Monospace: the column is the distance over the advance of one cell.
            const auto col = static_cast<std::size_t>(std::max(0.0f, std::round((ev.position.x - e.text_bounds_.left() - gutter) / e.char_width_)));
            // The column is counted within this row's text, not from the start of the line.
            const std::string_view row = std::string_view(text).substr(a, b - a);
            e.move_to(e.rope_.line_start(line) + a + core::utf8_prefix_bytes(row, col), ev.modifiers.shift, cx);
          }))
          .on_scroll_wheel(cx.listener([](CodeEditor& e, const ScrollWheelEvent& ev, Window&, Cx& cx) { e.scroll_by(-ev.delta.pixels(e.line_height_).y, cx); }))
          .on_key_down(cx.listener([](CodeEditor& e, const KeyDownEvent& ev, Window& w, Cx& cx) {
            const auto& k = ev.keystroke;
            // Control and platform chords are left for other handlers; alt is let through, as some
            // layouts type characters with it.
            if (!k.key_char || k.key_char->empty() || k.modifiers.control || k.modifiers.platform) return;
            // Of the control characters just the tab is typed here. The cast keeps the lead bytes
            // of non-ASCII characters, negative in a signed char, from passing for small values.
            if (static_cast<unsigned char>((*k.key_char)[0]) < 0x20 && *k.key_char != "\t") return;
            e.insert(*k.key_char, cx);
            // Reached just for text this handler took; the early returns let the event travel on.
            w.stop_propagation();
          }))
          .on_action<input::Backspace>(cx.listener([](CodeEditor& e, const input::Backspace&, Window&, Cx& cx) { e.backspace(cx); }))
          .on_action<input::Delete>(cx.listener([](CodeEditor& e, const input::Delete&, Window&, Cx& cx) { e.delete_forward(cx); }))
          .on_action<input::Enter>(cx.listener([](CodeEditor& e, const input::Enter&, Window&, Cx& cx) { e.insert("\n", cx); }))
          .on_action<input::Newline>(cx.listener([](CodeEditor& e, const input::Newline&, Window&, Cx& cx) { e.insert("\n", cx); }))
          .on_action<input::Left>(cx.listener([](CodeEditor& e, const input::Left& a, Window&, Cx& cx) {
            std::size_t p = e.cursor_;
            // Back one byte, then on over continuation bytes to the start of the character.
            if (p > 0) --p;
            while (p > 0 && (static_cast<unsigned char>(e.rope_.at(p)) & 0xC0) == 0x80) --p;
            e.move_to(p, a.select, cx);
          }))
          .on_action<input::Right>(cx.listener([](CodeEditor& e, const input::Right& a, Window&, Cx& cx) {
            std::size_t p = std::min(e.cursor_ + 1, e.rope_.size());
            while (p < e.rope_.size() && (static_cast<unsigned char>(e.rope_.at(p)) & 0xC0) == 0x80) ++p;
            e.move_to(p, a.select, cx);
          }))
          .on_action<input::Up>(cx.listener([](CodeEditor& e, const input::Up& a, Window&, Cx& cx) { e.move_lines(-1, a.select, cx); }))
          .on_action<input::Down>(cx.listener([](CodeEditor& e, const input::Down& a, Window&, Cx& cx) { e.move_lines(1, a.select, cx); }))
          .on_action<input::PageUp>(cx.listener([](CodeEditor& e, const input::PageUp&, Window&, Cx& cx) {
            // A page is the number of rows that fit whole, and paging drops the selection.
            e.move_lines(-static_cast<long>(e.viewport_height_ / e.line_height_), false, cx);
          }))
          .on_action<input::PageDown>(cx.listener([](CodeEditor& e, const input::PageDown&, Window&, Cx& cx) {
            e.move_lines(static_cast<long>(e.viewport_height_ / e.line_height_), false, cx);
          }))
          .on_action<input::Home>(cx.listener([](CodeEditor& e, const input::Home& a, Window&, Cx& cx) {
            // Without `whole` this goes to the start of the text line, even from one of its later
            // wrapped rows.
            e.move_to(a.whole ? 0 : e.rope_.line_start(e.rope_.line_of(e.cursor_)), a.select, cx);
          }))
          .on_action<input::End>(cx.listener([](CodeEditor& e, const input::End& a, Window&, Cx& cx) {
            e.move_to(a.whole ? e.rope_.size() : e.rope_.line_end(e.rope_.line_of(e.cursor_)), a.select, cx);
          }))
          .on_action<input::SelectAll>(cx.listener([](CodeEditor& e, const input::SelectAll&, Window&, Cx& cx) {
            // Sets the ends directly and not through move_to, so the view stays where it is and
            // does not jump to the end of the text.
            e.typing_run_ = false;
            e.anchor_ = 0;
            e.cursor_ = e.rope_.size();
            cx.notify();
          }))
          .on_action<input::Copy>(cx.listener([](CodeEditor& e, const input::Copy&, Window& w, Cx&) {
            const auto s = e.selection();
            // With nothing selected the clipboard keeps what it has.
            if (!s.empty()) w.app().clipboard().write_text(e.rope_.substr(s.start, s.len()));
          }))
          .on_action<input::Cut>(cx.listener([](CodeEditor& e, const input::Cut&, Window& w, Cx& cx) {
            const auto s = e.selection();
            if (s.empty()) return;
            // Copied first, as backspace takes the selected text out of the rope.
            w.app().clipboard().write_text(e.rope_.substr(s.start, s.len()));
            e.backspace(cx);
          }))
          .on_action<input::Paste>(cx.listener([](CodeEditor& e, const input::Paste&, Window& w, Cx& cx) {
            const std::string clip = w.app().clipboard().read_text().value_or("");
            // An empty or unreadable clipboard is ignored; inserting "" would delete the
            // selection.
            if (!clip.empty()) e.insert(clip, cx);
          }))
          .on_action<input::Undo>(cx.listener([](CodeEditor& e, const input::Undo&, Window&, Cx& cx) { e.undo(cx); }))
          .on_action<input::Redo>(cx.listener([](CodeEditor& e, const input::Redo&, Window&, Cx& cx) { e.redo(cx); }));
  return d;
}

}  // namespace ui::kit
