#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The sort values of listing table cells and their order: empty cells always last, numbers by
// value, pairs by their first then second number, texts in natural order (case ignored, runs of
// digits by their value), and across kinds numbers before pairs before texts.
namespace views::pages::listing {

struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
struct Number {
  double value = 0;
  bool operator==(const Number&) const = default;
};
struct Pair {
  double first = 0;
  double second = 0;
  bool operator==(const Pair&) const = default;
};
struct Empty {
  bool operator==(const Empty&) const = default;
};

using CellValue = std::variant<Text, Number, Pair, Empty>;

// A text cell: `Empty` for an empty text.
CellValue text_cell(std::string text);

// `a` against `b` in the direction asked; empty cells go last in both directions.
std::weak_ordering compare_cell_values(const CellValue& a, const CellValue& b, bool ascending);

// Two texts in natural order: lower-cased (full Unicode mapping), then character by character,
// where runs of ASCII digits compare by value ("a007" equals "a7", "file9" before "file10").
std::weak_ordering compare_natural_lowered(std::string_view a, std::string_view b);

// A text lower-cased once as `compare_natural_lowered` compares it; two of them compare with
// `compare_folded` as the texts would with `compare_natural_lowered`.
std::string fold_natural(std::string_view text);
std::weak_ordering compare_folded(std::string_view a, std::string_view b);

// The row indices in the order of the column's values (a stable sort: equal values keep their order).
std::vector<std::size_t> sort_rows(const std::vector<CellValue>& values, bool ascending);
// The same over cells held elsewhere.
std::vector<std::size_t> sort_cells(const std::vector<const CellValue*>& cells, bool ascending);
// The same with each text cell's folded form given (`fold_natural`, kept with the rows so that a
// sort only compares); the other cells' entries are not read.
std::vector<std::size_t> sort_folded_cells(const std::vector<const CellValue*>& cells,
                                           const std::vector<const std::string*>& folded, bool ascending);

// What the processes table sorts by.
struct ProcessListRow {
  std::uint8_t state = 0;  // 0 to 4; 3 is a queued entry
  std::uint8_t kind = 0;   // 0 server, 1 build, 2 container, 3 process
  std::string name;
  std::string space;
  std::optional<std::string> branch;
  std::string state_text;
  std::vector<std::uint16_t> ports;
  std::optional<double> cpu;
  std::optional<std::uint64_t> memory;
  std::optional<std::int64_t> started_at;
};

// The processes table's columns, in order: Status, Name, Kind, Space, Branch, Started by, State,
// Ports, CPU, Memory, Uptime, Actions.
CellValue process_cell_value(const ProcessListRow& row, std::size_t column,
                             const std::optional<std::string>& started_by, std::int64_t now);

}  // namespace views::pages::listing
