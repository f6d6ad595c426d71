#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/cell.hpp"
#include "term/color.hpp"
#include "term/config.hpp"
#include "term/event.hpp"
#include "term/grid.hpp"
#include "term/parser.hpp"
#include "term/selection.hpp"

namespace term {

// Terminal modes a program switches with escape sequences.
namespace mode {
inline constexpr std::uint32_t kShowCursor = 1u << 0;
inline constexpr std::uint32_t kAppCursor = 1u << 1;
inline constexpr std::uint32_t kAppKeypad = 1u << 2;
inline constexpr std::uint32_t kMouseReportClick = 1u << 3;
inline constexpr std::uint32_t kMouseDrag = 1u << 4;
inline constexpr std::uint32_t kMouseMotion = 1u << 5;
inline constexpr std::uint32_t kFocusInOut = 1u << 6;
inline constexpr std::uint32_t kSgrMouse = 1u << 7;
inline constexpr std::uint32_t kBracketedPaste = 1u << 8;
inline constexpr std::uint32_t kAltScreen = 1u << 9;
inline constexpr std::uint32_t kAlternateScroll = 1u << 10;
inline constexpr std::uint32_t kLineWrap = 1u << 11;
inline constexpr std::uint32_t kOrigin = 1u << 12;
inline constexpr std::uint32_t kInsert = 1u << 13;
inline constexpr std::uint32_t kLineFeedNewLine = 1u << 14;
inline constexpr std::uint32_t kSyncUpdate = 1u << 15;
inline constexpr std::uint32_t kCursorBlink = 1u << 16;
inline constexpr std::uint32_t kUtf8Mouse = 1u << 17;
inline constexpr std::uint32_t kMouseMode = kMouseReportClick | kMouseDrag | kMouseMotion;
inline constexpr std::uint32_t kDefault = kShowCursor | kLineWrap | kAlternateScroll;
}  // namespace mode

enum class ScrollKind { Delta, PageUp, PageDown, Top, Bottom };
struct Scroll {
  ScrollKind kind = ScrollKind::Delta;
  int lines = 0;  // for Delta: positive shows older lines
  static Scroll delta(int n) { return {ScrollKind::Delta, n}; }
  static Scroll top() { return {ScrollKind::Top, 0}; }
  static Scroll bottom() { return {ScrollKind::Bottom, 0}; }
  static Scroll page_up() { return {ScrollKind::PageUp, 0}; }
  static Scroll page_down() { return {ScrollKind::PageDown, 0}; }
};

// The columns [left, right] of one visible line changed since the damage was last reset.
struct LineDamage {
  std::size_t line = 0;
  std::size_t left = 0;
  std::size_t right = 0;
};

struct RenderableCursor {
  Point point;  // grid line (add the display offset for the screen row)
  CursorShape shape = CursorShape::Block;
};

class Term;

// One visible cell as the display iterator yields it.
struct Indexed {
  Point point;  // grid line: the screen row minus the display offset
  const Cell* cell = nullptr;
  const Row* row = nullptr;

  char32_t ch() const { return cell->ch; }
  std::uint16_t flags() const { return cell->flags; }
  Color fg() const { return cell->fg; }
  Color bg() const { return cell->bg; }
  std::u32string_view zerowidth() const;
  const Hyperlink* hyperlink() const;
  std::optional<Color> underline_color() const;
};

// Walks the visible cells row by row, left to right, with the display offset applied.
class DisplayIter {
 public:
  struct Sentinel {};
  DisplayIter(const Term& term);
  const Indexed& operator*() const { return cur_; }
  const Indexed* operator->() const { return &cur_; }
  DisplayIter& operator++();
  bool operator==(Sentinel) const { return done_; }
  DisplayIter begin() const { return *this; }
  Sentinel end() const { return {}; }

 private:
  void load_row();
  const Term* term_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  bool done_ = false;
  Indexed cur_;
};

class Term {
 public:
  Term(Config config, std::size_t cols, std::size_t lines, std::shared_ptr<Listener> listener = nullptr);

  const Config& config() const { return config_; }

  // The program's output, in chunks of any size: a sequence may be split anywhere.
  void feed(std::string_view bytes);
  // A synchronized update (mode 2026) holds output back until it ends; the owner ends it early
  // when it takes too long, which shows what arrived so far.
  bool sync_active() const { return parser_.sync_active(); }
  void stop_sync();

  // Geometry and scrollback.
  std::size_t columns() const { return grid().columns(); }
  std::size_t screen_lines() const { return grid().screen_lines(); }
  std::size_t history_size() const { return grid().history_size(); }
  std::size_t display_offset() const { return display_offset_; }
  const Grid& grid() const { return alt_active_ ? alt_ : primary_; }
  // The row shown at a screen row (0 = top of the view), with the display offset applied.
  const Row& visible_row(std::size_t screen_row) const {
    return grid()[static_cast<int>(screen_row) - static_cast<int>(display_offset_)];
  }
  // Columns 2.., lines 1..; the primary screen rewraps its lines to the new width.
  void resize(std::size_t cols, std::size_t lines);
  // Back to the state of a new core of the current size, as when a terminal starts over:
  // screens, scrollback, modes, colours, title, selection and any half-read sequence. The
  // parser's buffers keep their memory.
  void reset();
  void scroll_display(Scroll scroll);

  std::uint32_t modes() const { return mode_; }
  bool mode(std::uint32_t m) const { return (mode_ & m) != 0; }

  RenderableCursor renderable_cursor() const;
  CursorStyle cursor_style() const { return cursor_style_.value_or(config_.default_cursor_style); }
  Point cursor_point() const { return grid().cursor.point; }
  const std::string& title() const { return title_; }

  // Colours a program set through OSC 4/10/11/12, by named index 0..268.
  const std::array<std::optional<Rgb>, named::kCount>& colors() const { return colors_; }

  DisplayIter display_iter() const { return DisplayIter(*this); }

  // Selection.
  bool has_selection() const { return selection_.has_value(); }
  void start_selection(SelectionType type, Point point, Side side);
  void update_selection(Point point, Side side);
  void clear_selection() { selection_.reset(); }
  std::optional<SelectionRange> selection_range() const;
  std::string selection_to_string() const;
  // Text of the grid between two points (inclusive), lines joined as the selection does it.
  std::string bounds_to_string(Point start, Point end, bool block) const;

  // Damage since the last reset: either everything or a list of changed line ranges.
  bool fully_damaged() const { return full_damage_; }
  std::vector<LineDamage> damage() const;
  void reset_damage();
  void mark_fully_damaged() { full_damage_ = true; }

  // Text of one grid line with trailing blanks removed (tests, diagnostics).
  std::string line_text(int line) const;
  // The first broken storage rule found (cursor and region bounds, row sizes, blank tails,
  // wide-character pairs, extras), or an empty text. For tests and the fuzzer.
  std::string check_invariants() const;

 private:
  friend class DisplayIter;
  friend class Parser;

  // What the parser calls.
  void print(char32_t c);
  void print_ascii(const char* p, std::size_t n);
  void print_ascii_slow(const char* p, std::size_t n);
  void execute(std::uint8_t b);
  void esc_dispatch(const Intermediates& inter, std::uint8_t final);
  void csi_dispatch(const Params& params, const Intermediates& inter, std::uint8_t final) {
    // Colour and attribute changes outnumber all other sequences together.
    if (final == 'm' && inter.prefix == 0 && inter.count == 0) [[likely]] {
      sgr(params);
    } else {
      csi_dispatch_other(params, inter, final);
    }
  }
  void csi_dispatch_other(const Params& params, const Intermediates& inter, std::uint8_t final);
  void osc_dispatch(std::string_view data, bool bell_terminated);

  Grid& active() { return alt_active_ ? alt_ : primary_; }
  Cursor& cursor() { return active().cursor; }

  void emit(Event event);
  void reply(std::string text);

  // Operations.
  void wrap_line();
  void linefeed();
  void reverse_index();
  void carriage_return();
  void backspace();
  void put_tab(std::size_t count);
  void backward_tab(std::size_t count);
  void move_to(int line, std::size_t col);
  void move_to_origin_relative(int line, std::size_t col);
  void move_up(std::size_t n);
  void move_down(std::size_t n);
  void scroll_up_region(std::size_t top, std::size_t bottom, std::size_t n, bool to_history);
  void scroll_down_region(std::size_t top, std::size_t bottom, std::size_t n);
  void insert_blank(std::size_t n);
  void delete_chars(std::size_t n);
  void erase_chars(std::size_t n);
  void clear_line(int how);
  void clear_screen(int how);
  void insert_lines(std::size_t n);
  void delete_lines(std::size_t n);
  void set_scrolling_region(std::size_t top, std::size_t bottom);
  void save_cursor();
  void restore_cursor();
  void swap_alt(bool enter, bool clear, bool cursor);
  void reset_state(bool soft);
  void decaln();
  void set_mode(const Params& params, bool is_private, bool on);
  void report_mode(const Params& params, bool is_private);
  // SGR: the 256-colour changes that lead most colour sequences are applied here; the rest
  // (and an empty sequence, which resets) goes on at the first other parameter.
  void sgr(const Params& params) {
    std::size_t i = 0;
    if (params.sub_mask == 0) {
      Cell& t = active().cursor.tmpl;
      while (i + 2 < params.count && (params.values[i] == 38 || params.values[i] == 48) && params.values[i + 1] == 5) {
        const Color c = Color::indexed(static_cast<std::uint8_t>(std::min<std::uint16_t>(params.values[i + 2], 255)));
        (params.values[i] == 38 ? t.fg : t.bg) = c;
        i += 3;
      }
      if (i == params.count && i > 0) return;
    }
    sgr_from(params, i);
  }
  void sgr_from(const Params& params, std::size_t first);
  void osc_color(std::size_t first_index, std::string_view rest, bool bell);
  void osc_palette(std::string_view rest, bool bell);
  void osc_hyperlink(std::string_view rest);
  void osc_clipboard(std::string_view rest);
  void write_cell(Row& row, std::size_t col, char32_t c, int width);
  void clear_wide_boundaries(Row& row, std::size_t from, std::size_t to);
  // Erased cells take the current background (and nothing else of the attributes).
  Cell erase_template() const {
    Cell c;
    c.bg = grid().cursor.tmpl.bg;
    return c;
  }
  char32_t map_charset(char32_t c) const;
  void damage_line(int line, std::size_t left, std::size_t right) {
    if (!full_damage_) damage_line_slow(line, left, right);
  }
  void damage_line_slow(int line, std::size_t left, std::size_t right);
  void damage_cursor() {
    const Cursor& c = grid().cursor;
    damage_line(c.point.line, c.point.column, c.point.column);
  }
  bool extras_active() const { return link_ != nullptr || grid().cursor.underline_color.has_value(); }

  Config config_;
  std::shared_ptr<Listener> listener_;
  Parser parser_;
  std::optional<Selection> selection_;
  Grid primary_;
  Grid alt_;
  bool alt_active_ = false;
  std::uint32_t mode_ = mode::kDefault;
  std::size_t scroll_top_ = 0;
  std::size_t scroll_bottom_ = 0;  // exclusive
  std::vector<bool> tabs_;
  std::size_t display_offset_ = 0;
  std::optional<CursorStyle> cursor_style_;
  std::array<std::optional<Rgb>, named::kCount> colors_{};
  std::shared_ptr<const Hyperlink> link_;
  std::uint64_t next_link_id_ = 0;
  std::string title_;
  char32_t last_char_ = 0;
  bool full_damage_ = true;
  // Per screen line: [left, right] of the changed cells, or left > right when clean.
  std::vector<std::pair<std::size_t, std::size_t>> line_damage_;
};

}  // namespace term
