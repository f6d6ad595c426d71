/*
 * Keeps the state of a terminal screen and changes it as the parser works through the bytes given
 * to feed(). Printing, moving, scrolling and erasing act on the active grid, primary or alternate,
 * and record what they touched as damage in view rows, to be read with damage() and then cleared
 * with reset_damage(). With line wrap on, a character that fills the last column leaves the cursor
 * there with input_needs_wrap set, and the next one wraps first. Scrolling moves the selection
 * with its text, or drops it when it leaves the scrolled region.
 */
#include "term/term.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text.hpp"
#include "term/width.hpp"

namespace term {

namespace {

constexpr std::size_t kTabWidth = 8;
// An empty range, since its left end is greater than its right. Merging with min and max needs no
// special case: adding columns 3 to 5 gives exactly 3 to 5.
constexpr std::pair<std::size_t, std::size_t> kClean{static_cast<std::size_t>(-1), 0};
// Zero-width characters kept per cell; more are dropped so hostile output cannot grow a cell.
constexpr std::size_t kMaxZerowidth = 16;

// Stops fall on columns 8, 16, 24 and so on. Column 0 has none; backward_tab() stops there by its
// own test.
std::vector<bool> default_tabs(std::size_t cols) {
  std::vector<bool> tabs(cols, false);
  for (std::size_t i = kTabWidth; i < cols; i += kTabWidth) tabs[i] = true;
  return tabs;
}

}  // namespace

// The history limit is read from the member config_, because the parameter has been moved from;
// config_ must therefore be initialised before primary_. The sizes below are read back from the
// grid, so the margins, tabs and damage rows agree with it.
Term::Term(Config config, std::size_t cols, std::size_t lines, std::shared_ptr<Listener> listener)
    : config_(std::move(config)),
      listener_(std::move(listener)),
      primary_(cols, lines, config_.scrolling_history),
      alt_(cols, lines, 0) {
  scroll_bottom_ = primary_.screen_lines();
  tabs_ = default_tabs(primary_.columns());
  line_damage_.assign(primary_.screen_lines(), kClean);
}

// Keeps the size, the configuration and the listener. Both grids are built anew, which also
// discards the history; reset_state() instead clears the existing grids and leaves the parser
// alone.
void Term::reset() {
  const std::size_t cols = columns();
  const std::size_t lines = screen_lines();
  parser_.reset();
  selection_.reset();
  primary_ = Grid(cols, lines, config_.scrolling_history);
  alt_ = Grid(cols, lines, 0);
  alt_active_ = false;
  mode_ = mode::kDefault;
  scroll_top_ = 0;
  scroll_bottom_ = lines;
  tabs_ = default_tabs(cols);
  display_offset_ = 0;
  cursor_style_.reset();
  colors_ = {};
  link_.reset();
  next_link_id_ = 0;
  title_.clear();
  last_char_ = 0;
  full_damage_ = true;
  line_damage_.assign(lines, kClean);
}

// Without a listener the event is dropped, and so is any reply() to the program.
void Term::emit(Event event) {
  if (listener_) listener_->send_event(std::move(event));
}

void Term::reply(std::string text) { emit(PtyWrite{std::move(text)}); }

// ---- damage

void Term::damage_line_slow(int line, std::size_t left, std::size_t right) {
  const long row = line + static_cast<long>(display_offset_);
  if (row < 0 || row >= static_cast<long>(line_damage_.size())) return;
  auto& d = line_damage_[static_cast<std::size_t>(row)];
  d.first = std::min(d.first, left);
  d.second = std::max(d.second, right);
}

std::vector<LineDamage> Term::damage() const {
  std::vector<LineDamage> out;
  const std::size_t cols = columns();
  // The cursor's cell is drawn differently, so it counts as changed wherever it is now.
  const Point cur = grid().cursor.point;
  const long cursor_row = cur.line + static_cast<long>(display_offset_);
  for (std::size_t i = 0; i < line_damage_.size(); ++i) {
    auto range = line_damage_[i];
    if (static_cast<long>(i) == cursor_row) {
      range.first = std::min(range.first, cur.column);
      range.second = std::max(range.second, cur.column);
    }
    // Full damage reports every row whole, whatever the single ranges hold.
    if (full_damage_) {
      out.push_back({i, 0, cols - 1});
    } else if (range.first <= range.second) {
      // A recorded range may end one past the last column, as when print() adds a combining
      // character there, so the end is clamped here.
      out.push_back({i, range.first, std::min(range.second, cols - 1)});
    }
  }
  return out;
}

void Term::reset_damage() {
  full_damage_ = false;
  std::fill(line_damage_.begin(), line_damage_.end(), kClean);
  // The cursor's cell is repainted every frame, so it moves without stale pixels.
  damage_cursor();
}

// ---- geometry

void Term::resize(std::size_t cols, std::size_t lines) {
  // Two columns are the least that can hold a wide character, and move_to() and the scrolling
  // margins need at least one line.
  cols = std::max<std::size_t>(cols, 2);
  lines = std::max<std::size_t>(lines, 1);
  if (cols == columns() && lines == screen_lines()) return;
  // The anchors name lines and columns of the old layout, so they mean nothing after the resize.
  selection_.reset();
  primary_.resize(true, cols, lines, primary_.cursor);
  alt_.resize(false, cols, lines, alt_.cursor);
  // Has to follow the resize, as the history may have become shorter than the offset.
  display_offset_ = std::min(display_offset_, history_size());
  scroll_top_ = 0;
  scroll_bottom_ = lines;
  std::vector<bool> tabs = default_tabs(cols);
  // Stops set by the program survive in the columns both widths share; added columns get the
  // default ones. Growing from 80 to 100 keeps 0 to 79 and adds 80, 88 and 96.
  for (std::size_t i = 0; i < std::min(cols, tabs_.size()); ++i) tabs[i] = tabs_[i];
  tabs_ = std::move(tabs);
  line_damage_.assign(lines, kClean);
  full_damage_ = true;
}

void Term::scroll_display(Scroll scroll) {
  const long hist = static_cast<long>(history_size());
  const long page = static_cast<long>(screen_lines());
  long off = static_cast<long>(display_offset_);
  switch (scroll.kind) {
    case ScrollKind::Delta: off += scroll.lines; break;
    case ScrollKind::PageUp: off += page; break;
    case ScrollKind::PageDown: off -= page; break;
    case ScrollKind::Top: off = hist; break;
    case ScrollKind::Bottom: off = 0; break;
  }
  // The sum is signed so that it may pass either end before this clamp: offset 5 less a page of 24
  // is -19, which becomes 0.
  off = std::clamp(off, 0L, hist);
  if (static_cast<std::size_t>(off) != display_offset_) {
    display_offset_ = static_cast<std::size_t>(off);
    full_damage_ = true;
  }
}

RenderableCursor Term::renderable_cursor() const {
  RenderableCursor rc;
  rc.point = grid().cursor.point;
  rc.shape = mode(mode::kShowCursor) ? cursor_style().shape : CursorShape::Hidden;
  return rc;
}

// Gives one grid row without its trailing spaces; unlike bounds_to_string() it takes no notice of
// wrapping.
std::string Term::line_text(int line) const {
  const Row& row = grid()[line];
  std::string out;
  for (std::size_t c = 0; c < row.size(); ++c) {
    const Cell& cell = row.cells[c];
    if (cell.has(flags::kWideCharSpacer) || cell.has(flags::kLeadingWideCharSpacer)) continue;
    core::append_utf8(out, cell.ch);
    if (cell.has(flags::kHasExtra)) {
      if (const CellExtra* e = row.extra(c)) {
        for (char32_t z : e->zerowidth) core::append_utf8(out, z);
      }
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// ---- output

// ---- printing

char32_t Term::map_charset(char32_t c) const {
  const Cursor& cur = grid().cursor;
  switch (cur.charsets[cur.active_charset]) {
    case Charset::Ascii: return c;
    case Charset::Uk: return c == U'#' ? U'\u00A3' : c;
    case Charset::DecSpecialGraphics: {
      static constexpr char32_t kGraphics[] = {
          U'\u00A0', U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
          U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
          U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
          U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
      // The table covers 0x5F to 0x7E, 32 entries in code order. 'q' is 0x71, so index 18, the
      // horizontal line U+2500.
      if (c >= 0x5F && c <= 0x7E) return kGraphics[c - 0x5F];
      return c;
    }
  }
  return c;
}

// Call before changing the cells in [from, to). A wide character takes two cells, and an edge
// between them would leave half of it outside the range; that half becomes a plain space. If
// columns 5 and 6 hold one, writing only 6 blanks 5, and writing only 5 blanks 6. Halves inside
// the range are left to the caller, which overwrites them.
void Term::clear_wide_boundaries(Row& row, std::size_t from, std::size_t to) {
  const std::size_t cols = row.size();
  if (from < cols && from > 0 && row.cells[from].has(flags::kWideCharSpacer)) {
    Cell& wide = row.cells[from - 1];
    if (wide.has(flags::kHasExtra)) row.drop_extra(from - 1);
    wide.ch = U' ';
    wide.flags &= static_cast<std::uint16_t>(~flags::kWideChar);
  }
  if (to > 0 && to < cols && row.cells[to - 1].has(flags::kWideChar)) {
    Cell& spacer = row.cells[to];
    spacer.ch = U' ';
    spacer.flags &= static_cast<std::uint16_t>(~flags::kWideCharSpacer);
  }
}

void Term::wrap_line() {
  Cursor& cur = cursor();
  // Mark the line before the linefeed: afterwards the cursor's line number may belong to a
  // different row, either the next one or the same one after a scroll. Selection and copying rely
  // on this mark to join the two lines.
  active()[cur.point.line].wrapped = true;
  linefeed();
  cur.point.column = 0;
  cur.input_needs_wrap = false;
}

// The caller makes sure that col + width fits in the row. Old extras are dropped before the cell
// is written, since dropping them later would also remove the link and underline colour added at
// the end.
void Term::write_cell(Row& row, std::size_t col, char32_t c, int width) {
  const Cursor& cur = active().cursor;
  clear_wide_boundaries(row, col, col + static_cast<std::size_t>(width));
  if (!row.extras.empty()) row.drop_extras(col, col + static_cast<std::size_t>(width));
  Cell cell = cur.tmpl;
  cell.ch = c;
  // Only the style bits come from the template; the bits that describe layout or extras must be
  // set afresh for this cell.
  cell.flags &= flags::kSgrMask;
  if (width == 2) {
    cell.flags |= flags::kWideChar;
    Cell spacer = cur.tmpl;
    spacer.ch = U' ';
    spacer.flags = static_cast<std::uint16_t>((spacer.flags & flags::kSgrMask) | flags::kWideCharSpacer);
    row.cells[col + 1] = spacer;
  }
  row.cells[col] = cell;
  row.note_written(col + static_cast<std::size_t>(width));
  if (link_ || cur.underline_color) {
    CellExtra& e = row.extra_for(col);
    e.hyperlink = link_;
    e.underline_color = cur.underline_color;
  }
}

void Term::print(char32_t c) {
  c = map_charset(c);
  const int width = char_width(c);
  Cursor& cur = cursor();
  Grid& g = active();
  const std::size_t cols = g.columns();
  if (width == 0) {
    // A combining character joins the character before the cursor.
    std::size_t col = cur.point.column;
    // While a wrap is pending the cursor still sits on the last character written, so that cell is
    // the target. Otherwise the target is the cell to the left, and in column 0 there is none, so
    // the character is dropped.
    if (!cur.input_needs_wrap) {
      if (col == 0) return;
      --col;
    }
    Row& row = g[cur.point.line];
    // The right half of a wide character stands for the left one, which holds the character and so
    // gets the mark.
    if (row.cells[col].has(flags::kWideCharSpacer) && col > 0) --col;
    CellExtra& e = row.extra_for(col);
    if (e.zerowidth.size() < kMaxZerowidth) e.zerowidth.push_back(c);
    row.note_written(col + 1);
    damage_line(cur.point.line, col, col + 1);
    return;
  }
  // Comes after the zero-width case, so a combining mark still joins the last character of a full
  // line instead of going to the next.
  if (cur.input_needs_wrap) wrap_line();
  // In 80 columns with the cursor at 79, the last cell becomes a leading spacer and the character
  // goes to columns 0 and 1 of the next line. Copying skips that spacer, so no space shows up in
  // the text.
  if (width == 2 && cur.point.column + 1 >= cols) {
    if (!mode(mode::kLineWrap)) return;  // it cannot fit and must not wrap
    Row& row = g[cur.point.line];
    clear_wide_boundaries(row, cols - 1, cols);
    if (!row.extras.empty()) row.drop_extras(cols - 1, cols);
    Cell spacer = erase_template();
    spacer.flags = flags::kLeadingWideCharSpacer;
    row.cells[cols - 1] = spacer;
    row.note_written(cols);
    wrap_line();
  }
  const std::size_t col = cur.point.column;
  // Looked up only now, because wrapping may have changed the cursor's line or scrolled the grid.
  Row& row = g[cur.point.line];
  if (mode(mode::kInsert)) insert_blank(static_cast<std::size_t>(width));
  write_cell(row, col, c, width);
  damage_line(cur.point.line, col, col + static_cast<std::size_t>(width) - 1);
  last_char_ = c;
  if (col + static_cast<std::size_t>(width) >= cols) {
    cur.point.column = cols - 1;
    // With line wrap off the flag stays clear, and further characters overwrite the last column.
    cur.input_needs_wrap = mode(mode::kLineWrap);
  } else {
    cur.point.column = col + static_cast<std::size_t>(width);
  }
}

// Prints a run of one-column characters; n must be at least 1, since the first and last cells are
// read. Whatever breaks the simple case goes to print_ascii_slow(), which cuts the run into pieces
// that fit and calls back here.
[[gnu::always_inline]] inline void Term::print_ascii(const char* p, std::size_t n) {
  Grid& g = active();
  Cursor& cur = g.cursor;
  const std::size_t col = cur.point.column;
  const std::size_t cols = g.columns();
  // One test for all that sends a run the long way (bitwise, so it is one branch).
  const bool unusual = (cur.charsets[cur.active_charset] != Charset::Ascii) |
                       ((mode_ & (mode::kInsert | mode::kLineWrap)) != mode::kLineWrap) | (link_ != nullptr) |
                       cur.underline_color.has_value() | cur.input_needs_wrap | (n > cols - col);
  if (unusual) [[unlikely]] {
    print_ascii_slow(p, n);
    return;
  }
  // The run fits on the cursor's line: the usual case, kept short.
  Row& row = g[cur.point.line];
  Cell* dst = row.cells.data() + col;
  // Only the two edges can cut a wide character in half; those inside the run are overwritten
  // whole.
  if (((dst[0].flags & flags::kWideCharSpacer) | (dst[n - 1].flags & flags::kWideChar)) != 0) [[unlikely]] {
    clear_wide_boundaries(row, col, col + n);
  }
  if (!row.extras.empty()) [[unlikely]] row.drop_extras(col, col + n);
#if defined(__SSE2__)
  // Each cell is the template with the character in its first four bytes: one store a cell.
  // The template is read a field at a time, as it was written (a wide read of narrow writes
  // just made waits for them to reach the cache).
  static_assert(offsetof(Cell, ch) == 0 && offsetof(Cell, fg) == 4 && offsetof(Cell, bg) == 8 &&
                offsetof(Cell, flags) == 12 && offsetof(Cell, reserved) == 14 && sizeof(Cell) == 16);
  const Cell& t = cur.tmpl;
  if (n == 1) {
    // A lone character (between two colour changes, say) is cheaper written field by field.
    dst->ch = static_cast<unsigned char>(p[0]);
    dst->fg = t.fg;
    dst->bg = t.bg;
    dst->flags = t.flags & flags::kSgrMask;
    dst->reserved = 0;
  } else {
  // Arguments go from the highest lane to the lowest, so flags end up at byte 12, bg at 8, fg at 4
  // and zero at 0, where the character is then merged in. The masked flags fit in 16 bits, which
  // leaves the reserved field zero.
  const __m128i tv = _mm_set_epi32(static_cast<int>(t.flags & flags::kSgrMask), static_cast<int>(t.bg.raw()),
                                   static_cast<int>(t.fg.raw()), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const __m128i cell = _mm_or_si128(tv, _mm_cvtsi32_si128(static_cast<unsigned char>(p[i])));
    // The unaligned store is needed because a run can start at any cell, and a Cell need not sit
    // on a 16-byte boundary.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), cell);
  }
  }
#else
  Cell t = cur.tmpl;
  t.flags &= flags::kSgrMask;
  t.reserved = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dst[i] = t;
    dst[i].ch = static_cast<unsigned char>(p[i]);
  }
#endif
  row.note_written(col + n);
  damage_line(cur.point.line, col, col + n - 1);
  last_char_ = static_cast<unsigned char>(p[n - 1]);
  // Equality is enough, as longer runs were sent the slow way, and so is setting the flag without
  // a test, as line wrap is known to be on. Ten characters from column 70 of 80 leave the cursor
  // at 79 with a wrap pending.
  if (col + n == cols) {
    cur.point.column = cols - 1;
    cur.input_needs_wrap = true;
  } else {
    cur.point.column = col + n;
  }
}

void Term::print_ascii_slow(const char* p, std::size_t n) {
  Cursor& cur = cursor();
  if (cur.charsets[cur.active_charset] != Charset::Ascii || (mode_ & (mode::kInsert | mode::kLineWrap)) != mode::kLineWrap ||
      extras_active()) {
    // The cast keeps a byte above 0x7F from turning into a huge code point where char is signed.
    for (std::size_t i = 0; i < n; ++i) print(static_cast<unsigned char>(p[i]));
    return;
  }
  Grid& g = active();
  const std::size_t cols = g.columns();
  // From column 0 of 80, 200 characters go out as 80, 80 and 40. Each wrap waits for the next
  // piece, so a run that just fills a line does not scroll early.
  while (n > 0) {
    if (cur.input_needs_wrap) wrap_line();
    const std::size_t k = std::min(n, cols - cur.point.column);
    print_ascii(p, k);
    p += k;
    n -= k;
  }
}

// The parser's loop lives in this file, beside the printing it calls most.
void Term::feed(std::string_view bytes) { parser_.advance(*this, bytes); }

void Term::stop_sync() { parser_.stop_sync(*this); }

// ---- cursor movement and scrolling

void Term::move_to(int line, std::size_t col) {
  Grid& g = active();
  Cursor& cur = g.cursor;
  damage_cursor();
  cur.point.line = std::clamp(line, 0, static_cast<int>(g.screen_lines()) - 1);
  cur.point.column = std::min(col, g.columns() - 1);
  cur.input_needs_wrap = false;
  damage_cursor();
}

void Term::move_to_origin_relative(int line, std::size_t col) {
  if (cursor().origin_mode) {
    line = std::clamp(line + static_cast<int>(scroll_top_), static_cast<int>(scroll_top_),
                      static_cast<int>(scroll_bottom_) - 1);
  }
  move_to(line, col);
}

void Term::move_up(std::size_t n) {
  const Cursor& cur = cursor();
  const int line = cur.point.line;
  const int top = line >= static_cast<int>(scroll_top_) ? static_cast<int>(scroll_top_) : 0;
  move_to(std::max(top, line - static_cast<int>(std::min<std::size_t>(n, 0xFFFF))), cur.point.column);
}

void Term::move_down(std::size_t n) {
  const Cursor& cur = cursor();
  const int line = cur.point.line;
  const int bottom = line < static_cast<int>(scroll_bottom_) ? static_cast<int>(scroll_bottom_) - 1
                                                             : static_cast<int>(screen_lines()) - 1;
  // The count is capped before the cast, so a huge parameter cannot overflow the int arithmetic.
  move_to(std::min(bottom, line + static_cast<int>(std::min<std::size_t>(n, 0xFFFF))), cur.point.column);
}

void Term::scroll_up_region(std::size_t top, std::size_t bottom, std::size_t n, bool to_history) {
  Grid& g = active();
  bottom = std::min(bottom, g.screen_lines());
  if (top >= bottom || n == 0) return;
  n = std::min(n, bottom - top);
  // Lines enter the history only when the region starts at the top of the primary screen; a scroll
  // further down, or on the alternate screen, loses them.
  const bool history = to_history && top == 0 && !alt_active_ && g.max_history() > 0;
  const std::size_t hist_before = g.history_size();
  g.scroll_up(top, bottom, n, erase_template(), history);
  full_damage_ = true;
  if (history) {
    // Moved up as a whole: the view stays on the lines it showed, the selection on its text.
    if (display_offset_ > 0) display_offset_ = std::min(display_offset_ + n, g.history_size());
    // The lower bound lies n lines beyond the history, so rotate() does not refuse an anchor at
    // the old end; the test further down decides that. With a full history of 100 and n of 1, line
    // -100 becomes -101, passes here and is dropped there as older than -100.
    if (selection_ && !selection_->rotate(-static_cast<int>(g.history_size()) - static_cast<int>(n),
                                        static_cast<int>(bottom), -static_cast<int>(n))) {
      selection_.reset();
    }
    (void)hist_before;
  } else if (selection_ &&
             !selection_->rotate(static_cast<int>(top), static_cast<int>(bottom), -static_cast<int>(n))) {
    selection_.reset();
  }
  if (selection_) {
    // Lines that dropped out of a full scrollback take the selection with them.
    const int oldest = -static_cast<int>(g.history_size());
    if (selection_->start().point.line < oldest || selection_->end().point.line < oldest) selection_.reset();
  }
}

void Term::scroll_down_region(std::size_t top, std::size_t bottom, std::size_t n) {
  Grid& g = active();
  bottom = std::min(bottom, g.screen_lines());
  if (top >= bottom || n == 0) return;
  n = std::min(n, bottom - top);
  g.scroll_down(top, bottom, n, erase_template());
  full_damage_ = true;
  // History lines do not move here, so an anchor above the region keeps its line; one pushed past
  // the bottom ends the selection.
  if (selection_ && !selection_->rotate(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(n))) {
    selection_.reset();
  }
}

void Term::linefeed() {
  Grid& g = active();
  Cursor& cur = g.cursor;
  const std::size_t line = static_cast<std::size_t>(cur.point.line);
  cur.input_needs_wrap = false;
  if (line + 1 == scroll_bottom_) {
    // With no selection to move and no scrolled-back view to hold, the new line is all there is to
    // do. Any other state needs the adjustments in scroll_up_region().
    if (scroll_top_ == 0 && scroll_bottom_ == g.screen_lines() && !selection_ && display_offset_ == 0) {
      // The common case of output running down a plain screen.
      g.push_line(erase_template());
      full_damage_ = true;
      return;
    }
    scroll_up_region(scroll_top_, scroll_bottom_, 1, true);
  } else if (line + 1 < screen_lines()) {
    damage_cursor();
    ++cur.point.line;
    damage_cursor();
  }
}

void Term::reverse_index() {
  Cursor& cur = cursor();
  if (static_cast<std::size_t>(cur.point.line) == scroll_top_) {
    scroll_down_region(scroll_top_, scroll_bottom_, 1);
  } else if (cur.point.line > 0) {
    damage_cursor();
    --cur.point.line;
    damage_cursor();
  }
}

void Term::carriage_return() {
  Cursor& cur = cursor();
  // Only the cell being left needs marking, as damage() adds the cursor's present cell on its own.
  damage_cursor();
  cur.point.column = 0;
  cur.input_needs_wrap = false;
}

void Term::backspace() {
  Cursor& cur = cursor();
  damage_cursor();
  if (cur.input_needs_wrap) {
    cur.input_needs_wrap = false;
  }
  if (cur.point.column > 0) --cur.point.column;
  damage_cursor();
}

void Term::put_tab(std::size_t count) {
  Cursor& cur = cursor();
  const std::size_t cols = columns();
  damage_cursor();
  while (count-- > 0 && cur.point.column + 1 < cols) {
    // Steps at least once, so a cursor already on a stop goes to the next one. From column 3 of 80
    // two tabs reach 16; from 75 there is no stop left, and the last column ends the walk.
    do {
      ++cur.point.column;
    } while (cur.point.column + 1 < cols && !tabs_[cur.point.column]);
  }
  cur.input_needs_wrap = false;
  damage_cursor();
}

void Term::backward_tab(std::size_t count) {
  Cursor& cur = cursor();
  damage_cursor();
  while (count-- > 0 && cur.point.column > 0) {
    // Column 10 goes to 8, and a cursor on 8 goes to 0.
    do {
      --cur.point.column;
    } while (cur.point.column > 0 && !tabs_[cur.point.column]);
  }
  cur.input_needs_wrap = false;
  damage_cursor();
}

// ---- editing

void Term::insert_blank(std::size_t n) {
  Cursor& cur = cursor();
  Row& row = active()[cur.point.line];
  const std::size_t cols = row.size();
  const std::size_t col = cur.point.column;
  n = std::min(n, cols - col);
  cur.input_needs_wrap = false;
  clear_wide_boundaries(row, col, col);
  // Inserting at the right half of a wide character splits it: the spacer, about to move
  // right, is a blank of its own now.
  if (row.cells[col].has(flags::kWideCharSpacer)) {
    row.cells[col].flags &= static_cast<std::uint16_t>(~flags::kWideCharSpacer);
  }
  // The wide character cut at the right edge loses its spacer.
  if (cols - n > col) clear_wide_boundaries(row, cols - n, cols - n);
  row.drop_extras(cols - n, cols);
  // Moves from the right end, because source and target overlap and a forward move would overwrite
  // cells not yet read.
  std::move_backward(row.cells.begin() + static_cast<long>(col), row.cells.end() - static_cast<long>(n), row.cells.end());
  for (auto& e : row.extras) {
    // Extras are stored by column, so they must follow their cells. Those that would leave the row
    // are already gone.
    if (e.column >= col) e.column = static_cast<std::uint16_t>(e.column + n);
  }
  if (row.occ > col) row.occ = static_cast<std::uint16_t>(std::min(cols, row.occ + n));
  const Cell blank = erase_template();
  std::fill(row.cells.begin() + static_cast<long>(col), row.cells.begin() + static_cast<long>(col + n), blank);
  // Default blanks do not count as written, but coloured ones do and must be covered by occ.
  if (!blank.is_default_blank()) row.note_written(col + n);
  damage_line(cur.point.line, col, cols - 1);
}

void Term::delete_chars(std::size_t n) {
  Cursor& cur = cursor();
  Row& row = active()[cur.point.line];
  const std::size_t cols = row.size();
  const std::size_t col = cur.point.column;
  n = std::min(n, cols - col);
  cur.input_needs_wrap = false;
  // The cells from col + n onwards move left, so both edges of the deleted range become visible
  // and neither may cut a wide character.
  clear_wide_boundaries(row, col, col + n);
  row.drop_extras(col, col + n);
  // The wrap marker belongs on the last column only.
  Cell& last = row.cells[cols - 1];
  if (last.has(flags::kLeadingWideCharSpacer)) last.flags &= static_cast<std::uint16_t>(~flags::kLeadingWideCharSpacer);
  std::move(row.cells.begin() + static_cast<long>(col + n), row.cells.end(), row.cells.begin() + static_cast<long>(col));
  for (auto& e : row.extras) {
    if (e.column >= col + n) e.column = static_cast<std::uint16_t>(e.column - n);
  }
  const Cell blank = erase_template();
  std::fill(row.cells.end() - static_cast<long>(n), row.cells.end(), blank);
  if (!blank.is_default_blank()) {
    row.occ = static_cast<std::uint16_t>(cols);
  } else if (row.occ > col) {
    // With occ 10, col 4 and n 3 the result is 7; with n 20 it stops at col. Taking the smaller of
    // n and occ keeps the unsigned subtraction from wrapping.
    row.occ = static_cast<std::uint16_t>(std::max(col, static_cast<std::size_t>(row.occ) - std::min<std::size_t>(n, row.occ)));
  }
  damage_line(cur.point.line, col, cols - 1);
}

void Term::erase_chars(std::size_t n) {
  Cursor& cur = cursor();
  Row& row = active()[cur.point.line];
  const std::size_t col = cur.point.column;
  // Erasing shifts nothing: from column 70 of 80, a count of 20 clears 70 to 79.
  const std::size_t end = std::min(row.size(), col + n);
  clear_wide_boundaries(row, col, end);
  row.fill(col, end, erase_template());
  damage_line(cur.point.line, col, end - 1);
}

void Term::clear_line(int how) {
  Cursor& cur = cursor();
  Row& row = active()[cur.point.line];
  const std::size_t cols = row.size();
  const std::size_t col = cur.point.column;
  const Cell blank = erase_template();
  switch (how) {
    case 0:
      clear_wide_boundaries(row, col, cols);
      row.fill(col, cols, blank);
      // The end of the line is gone, so it no longer runs on into the next; a stale mark would
      // make copying join the two.
      row.wrapped = false;
      damage_line(cur.point.line, col, cols - 1);
      break;
    case 1:
      // The cursor's own cell is erased too, hence col + 1 as the open end.
      clear_wide_boundaries(row, 0, col + 1);
      row.fill(0, col + 1, blank);
      damage_line(cur.point.line, 0, col);
      break;
    case 2:
      row.reset(blank);
      damage_line(cur.point.line, 0, cols - 1);
      break;
    default: break;
  }
}

void Term::clear_screen(int how) {
  Grid& g = active();
  const Cursor& cur = g.cursor;
  const Cell blank = erase_template();
  const int lines = static_cast<int>(g.screen_lines());
  switch (how) {
    case 0:
      clear_line(0);
      for (int l = cur.point.line + 1; l < lines; ++l) g[l].reset(blank);
      break;
    case 1:
      for (int l = 0; l < cur.point.line; ++l) g[l].reset(blank);
      clear_line(1);
      break;
    case 2:
      g.clear_screen(blank);
      break;
    case 3:
      g.clear_history();
      // Without history there is nothing to scroll back to.
      display_offset_ = 0;
      break;
    default: return;
  }
  // Partial erases keep the selection; clearing the whole screen or the history drops it.
  if (how >= 2) selection_.reset();
  full_damage_ = true;
}

void Term::insert_lines(std::size_t n) {
  const std::size_t line = static_cast<std::size_t>(cursor().point.line);
  if (line < scroll_top_ || line >= scroll_bottom_) return;
  // The cursor's line acts as the top of the region, so lines above it stay where they are.
  scroll_down_region(line, scroll_bottom_, n);
}

void Term::delete_lines(std::size_t n) {
  const std::size_t line = static_cast<std::size_t>(cursor().point.line);
  if (line < scroll_top_ || line >= scroll_bottom_) return;
  scroll_up_region(line, scroll_bottom_, n, false);
}

// Takes lines counted from 1 with both ends included, and stores them from 0 with an open end: 5
// and 20 become [4, 20). Zero means the screen's edge. A region of fewer than two lines is
// ignored, otherwise the cursor goes home.
void Term::set_scrolling_region(std::size_t top, std::size_t bottom) {
  const std::size_t lines = screen_lines();
  if (top == 0) top = 1;
  if (bottom == 0 || bottom > lines) bottom = lines;
  if (top >= bottom) return;
  scroll_top_ = top - 1;
  scroll_bottom_ = bottom;
  move_to_origin_relative(0, 0);
}

// Each grid has its own saved cursor, and the whole Cursor is stored, with its template and
// character sets as well as its position.
void Term::save_cursor() { active().saved_cursor = active().cursor; }

void Term::restore_cursor() {
  Grid& g = active();
  damage_cursor();
  g.cursor = g.saved_cursor;
  // The position may have been saved on a larger screen.
  g.cursor.point.line = std::clamp(g.cursor.point.line, 0, static_cast<int>(g.screen_lines()) - 1);
  g.cursor.point.column = std::min(g.cursor.point.column, g.columns() - 1);
  damage_cursor();
}

void Term::swap_alt(bool enter, bool clear, bool save) {
  if (enter == alt_active_) {
    // Repeating the switch still saves, clears or restores, as programs that restart expect.
    if (enter && save) save_cursor();
    if (enter && clear) {
      alt_.clear_screen(erase_template());
      full_damage_ = true;
    }
    if (!enter && save) restore_cursor();
    return;
  }
  if (enter) {
    // Saving works on the active grid, so it must come before the switch; on the way back,
    // restoring comes after it for the same reason.
    if (save) save_cursor();
    // The alternate screen takes over position and style, while the primary cursor stays as it was
    // for the return.
    alt_.cursor = primary_.cursor;
    alt_active_ = true;
    mode_ |= mode::kAltScreen;
    if (clear) alt_.clear_screen(erase_template());
  } else {
    if (clear) alt_.clear_screen(erase_template());
    alt_active_ = false;
    mode_ &= ~mode::kAltScreen;
    if (save) restore_cursor();
  }
  // The anchors refer to lines of the grid just left, and the offset to its history.
  selection_.reset();
  display_offset_ = 0;
  full_damage_ = true;
}

void Term::decaln() {
  Grid& g = active();
  // The test pattern needs the whole screen, so the margins are opened first; every cell then gets
  // an 'E' in default style.
  scroll_top_ = 0;
  scroll_bottom_ = g.screen_lines();
  Cell e;
  e.ch = U'E';
  for (int l = 0; l < static_cast<int>(g.screen_lines()); ++l) {
    g[l].reset(Cell{});
    g[l].fill(0, g.columns(), e);
  }
  move_to(0, 0);
  full_damage_ = true;
}

// The soft form restores modes, margins and the active cursor's style but leaves the text, tabs,
// title and cursor position alone. The full form also clears both screens and sends the listener a
// TitleReset, which reset() does not.
void Term::reset_state(bool soft) {
  if (soft) {
    mode_ |= mode::kShowCursor | mode::kLineWrap;
    mode_ &= ~(mode::kOrigin | mode::kInsert | mode::kAppCursor | mode::kAppKeypad);
    scroll_top_ = 0;
    scroll_bottom_ = screen_lines();
    Cursor& cur = cursor();
    cur.tmpl = Cell{};
    cur.underline_color.reset();
    cur.charsets = {};
    cur.active_charset = 0;
    // Origin mode is held in the cursor as well as in mode_, and move_to_origin_relative() reads
    // this one, so the two have to change together.
    cur.origin_mode = false;
    active().saved_cursor = Cursor{};
    return;
  }
  // Goes back to the primary screen without restoring its cursor, as both cursors are replaced
  // below.
  if (alt_active_) swap_alt(false, false, false);
  const Cell blank{};
  primary_.clear_screen(blank);
  alt_.clear_screen(blank);
  primary_.cursor = Cursor{};
  primary_.saved_cursor = Cursor{};
  alt_.cursor = Cursor{};
  alt_.saved_cursor = Cursor{};
  mode_ = mode::kDefault;
  scroll_top_ = 0;
  scroll_bottom_ = screen_lines();
  tabs_ = default_tabs(columns());
  cursor_style_.reset();
  colors_ = {};
  link_.reset();
  title_.clear();
  selection_.reset();
  display_offset_ = 0;
  full_damage_ = true;
  emit(TitleReset{});
}

}  // namespace term
