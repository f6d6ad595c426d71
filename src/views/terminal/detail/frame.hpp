#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "term/term.hpp"
#include "theme/colors.hpp"
#include "ui/ui.hpp"

// One frame of a terminal: the grid fitted to the element's bounds in the terminal font, one
// shaped line per row, the background rectangles and the cursor; and its paint.
namespace views::terminal {

inline constexpr std::string_view kFontFamily = "JetBrainsMono Nerd Font";

// The cells [start, end) of one screen row underlined while a link is hovered.
struct HoverUnderline {
  std::size_t row = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const HoverUnderline&) const = default;
};

// Cells [start, end) of one grid row whose background differs from the terminal's own.
struct CellRun {
  std::size_t line = 0;
  std::size_t start = 0;
  std::size_t end = 0;  // exclusive
  ui::Hsla color;
  bool operator==(const CellRun&) const = default;
};

// The cursor's cell (grid row and column) and shape; a frame without one paints no cursor.
struct CursorMark {
  std::size_t cursor_line = 0;
  std::size_t cursor_column = 0;
  term::CursorShape cursor_shape = term::CursorShape::Block;
  std::shared_ptr<const ui::TextLayout> cursor_text;  // the character under a block cursor
};

struct TerminalFrame {
  std::vector<std::shared_ptr<const ui::TextLayout>> lines;
  std::vector<CellRun> background_runs;
  std::optional<CursorMark> cursor;
  ui::Size cell_size;  // one cell: its width, and the line height
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
};

// How many cells fit: at least 2 columns and 1 row; the cell widens so the columns fill the
// width (not below the measured width).
struct GridFit {
  std::uint16_t cols = 2;
  std::uint16_t rows = 1;
  float cell_width = 0;
};
GridFit fit_grid(float width, float height, float measured_cell_width, float line_height);

// Cell width (advance of "m", else 8 × zoom) and line height (ascent + |descent|, rounded).
struct CellMetrics {
  float cell_width = 0;
  float line_height = 0;
};
CellMetrics measure_cells(ui::TextSystem& text, float font_px, float zoom);

// A run of a row's text in one style.
struct SpanStyle {
  ui::Rgba colour;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool operator==(const SpanStyle&) const = default;
};
struct StyledSpan {
  SpanStyle style;
  std::size_t len = 0;  // bytes of the row's text
};
// One row's text with its spans, in order, covering the whole text.
struct StyledLine {
  std::string text;
  std::vector<StyledSpan> spans;
};
// What every row of a frame is shaped with: the terminal font size, the grid's line height and
// cell width, and the UI zoom that decorations are drawn at.
struct LineShaping {
  float font_px = 14;
  float line_height = 0;
  float cell_width = 0;
  float zoom = 1;
};
// The text system's run of a span: the terminal font in its weight and slant, its colour, its
// underline and strike-through one zoom thick.
ui::TextRun make_span_run(const SpanStyle& style, std::size_t len, float zoom);

struct FrameInputs {
  ui::Size size;
  float font_px = 14;
  float zoom = 1;
  std::optional<HoverUnderline> hover;
};
TerminalFrame layout_frame(const term::Term& term, const FrameInputs& in, ui::TextSystem& text,
                           const theme::ThemeColors& theme);

// The input method's composition at the cursor cell (x, y): underlined terminal text in the
// foreground colour over a box of the background, as wide as the text and a line high.
void paint_marked_text(ui::Window& window, ui::TextSystem& text_system, std::string_view text, float x, float y, float font_px, float line_height,
                       float zoom, const theme::ThemeColors& theme);

// Cells of the visible screen whose character is neither NUL nor a space.
std::uint64_t count_printed_cells(const term::Term& term);

// Layouts made on this thread and their total time (the benchmark reads them).
struct LayoutStats {
  std::uint64_t count = 0;
  std::uint64_t nanos = 0;
};
LayoutStats& terminal_layout_stats();

}  // namespace views::terminal
