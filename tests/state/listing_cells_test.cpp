/*
 * Checks the order of table cells from the bottom up: natural text comparison, comparison of typed
 * cells, the sort of a whole column, and the values that process columns yield. The sort returns
 * row indices and moves no values. Direction is passed into the cell comparison instead of
 * reversing its result, because empty cells stay last either way. One test sorts with that same
 * comparison to get its expected order, so the two have to agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "views/model/lists/listing_cells.hpp"

namespace listing_cells_test {

namespace {

using namespace views::pages::listing;

// Turns an ordering into a plain number, so that a table can hold it and the swapped comparison
// can be checked by negating it.
int sign(std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

TEST(NaturalOrder, TextsCompareCaseFreeWithNumbersByValue) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Runs of digits compare by value, so "file10" follows "file9", and leading zeros do not count:
  // "part01" ties with "part1". The numbers of 20 and 21 digits do not fit in 64 bits, so the
  // comparison must not depend on converting them to such an integer.
  const Case cases[] = {
      {"Item 2", "item 10", -1},     {"file10", "file9", 1},        {"part01", "part1", 0},
      {"a007", "a7", 0},             {"abc", "abcd", -1},           {"abcd", "abc", 1},
      {"", "", 0},                   {"0", "000", 0},               {"000", "1", -1},
      {"a0", "a", 1},                {"9", "a", -1},                {"x\u0663", "x3", 1},  // Arabic-Indic three is a letter here
      {"\u0663", "\u0664", -1},      {"ABC", "abc", 0},             {"\u00C9cole", "\u00E9cole", 0},
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", 0},  // a closing capital sigma becomes the final one
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3", -1}, {"\u03A3", "\u03C3", 0},
      {"\u0130", "i\u0307", 0},      {"99999999999999999999", "100000000000000000000", -1},
      {"v1.10.0", "v1.9.12", 1},     {"a 2", "a10", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(sign(compare_natural_lowered(c.a, c.b)), c.expected);
    // Swapping the sides must give exactly the opposite answer, and a tie must stay a tie; a sort
    // relies on this.
    EXPECT_EQ(sign(compare_natural_lowered(c.b, c.a)), -c.expected);
  }
}

TEST(CellValues, EmptyCellsGoLastInBothDirections) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    CellValue a;
    CellValue b;
    int ascending;
    int descending;
  };
  // Cells of different kinds have an order too: numbers, then pairs, then texts, whatever they
  // hold, so Number 100 comes before Text "1". This order turns round when descending, and only
  // the empty cells ignore the direction. In Pair{nan, 1} against Pair{5, 2} the first numbers
  // tie, and 1 against 2 decides.
  const Case cases[] = {
      {Empty{}, Empty{}, 0, 0},
      {Empty{}, Number{1}, 1, 1},
      {Text{"a"}, Empty{}, -1, -1},
      {Number{1}, Number{2}, -1, 1},
      // Numbers that cannot be ordered tie; a pair then goes by its second numbers.
      {Number{nan}, Number{2}, 0, 0},
      {Number{nan}, Number{nan}, 0, 0},
      {Pair{nan, 1}, Pair{5, 2}, -1, 1},
      {Pair{3, nan}, Pair{3, 0}, 0, 0},
      {Pair{1, 9}, Pair{2, 0}, -1, 1},
      {Number{5}, Pair{1, 2}, -1, 1},
      {Pair{1, 2}, Text{"a"}, -1, 1},
      {Number{100}, Text{"1"}, -1, 1},
      {Text{"file9"}, Text{"file10"}, -1, 1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sign(compare_cell_values(cases[i].a, cases[i].b, true)), cases[i].ascending);
    EXPECT_EQ(sign(compare_cell_values(cases[i].a, cases[i].b, false)), cases[i].descending);
  }
  // An empty text becomes an empty cell; as a Text it would sort before the others instead of
  // going last.
  EXPECT_EQ(text_cell(""), CellValue(Empty{}));
}

TEST(CellValues, ASortKeepsEqualRowsInPlaceAndEmptiesLast) {
  const std::vector<CellValue> values = {text_cell("part1"), Empty{}, text_cell("Part01"), Number{5},
                                         Pair{1, 2}, text_cell("a")};
  EXPECT_EQ(sort_rows(values, true), (std::vector<std::size_t>{3, 4, 5, 0, 2, 1}));
  // This is not the ascending result reversed: rows 0 and 2 are equal by natural order and keep
  // their places in both directions, and row 1, the empty one, stays at the end.
  EXPECT_EQ(sort_rows(values, false), (std::vector<std::size_t>{0, 2, 5, 4, 3, 1}));
}

// Not-a-number ties with every number, so a column holding some is no order at all; the sort must
// still give back every row once, with the empty cells last.
TEST(CellValues, ASortOverUnorderableNumbersKeepsEveryRow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<CellValue> values;
  // Every seventh row is empty, which makes 29 of the 200 (0, 7, up to 196). Of the others, every
  // third holds not-a-number, and the rest repeat the values 0 to 10.
  for (int i = 0; i < 200; ++i)
    values.push_back(i % 7 == 0 ? CellValue(Empty{}) : i % 3 == 0 ? CellValue(Number{nan}) : CellValue(Number{double((i * 37) % 11)}));
  for (const bool ascending : {true, false}) {
    auto order = sort_rows(values, ascending);
    ASSERT_EQ(order.size(), values.size());
    // The last 29 places must hold the 29 empty cells.
    for (std::size_t k = order.size() - 29; k < order.size(); ++k) EXPECT_TRUE(std::holds_alternative<Empty>(values[order[k]]));
    // Once sorted, the indices must read 0, 1, 2 and so on, which shows that no row was lost or
    // given twice.
    std::ranges::sort(order);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  }
}

// A column of texts orders as a stable sort by the natural comparison would, in both directions:
// repeated texts, texts equal only naturally ("007" and "7"), long shared starts, digits right at
// the start or after 16 bytes, non-ASCII letters, texts that are a start of another, and empty cells.
TEST(CellValues, ATextColumnSortsAsTheNaturalComparisonDoes) {
  const std::vector<std::string> texts = {
      "service-12", "service-2", "Service-12", "service-012", "", "retry webhooks with part 12",
      "retry webhooks with part 3", "retry webhooks with", "retry webhooks", "retry webhooks with part 03",
      "7 things", "007 things", "a", "A", "ab", "a b", "a-b", "a1", "a01", "\u00C9cole", "\u00E9cole", "zeta",
      "abcdefghijklmnopq1", "abcdefghijklmnopq2", "abcdefghijklmnop", "abcdefghijklmnopqr", "", "service-2"};
  std::vector<CellValue> values;
  for (const auto& t : texts) values.push_back(text_cell(t));
  // Repeat the whole list so that equal texts stand far apart.
  const auto once = values;
  // The rows are inserted from a copy, because inserting a vector's own range into itself is not
  // allowed: growth would invalidate the iterators being read.
  values.insert(values.end(), once.begin(), once.end());
  for (const bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    std::vector<std::size_t> expected(values.size());
    // Starting from row order lets the stable sort leave equal texts in the order in which they
    // were given.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::ranges::stable_sort(expected, [&](std::size_t a, std::size_t b) {
      return compare_cell_values(values[a], values[b], ascending) < 0;
    });
    EXPECT_EQ(sort_rows(values, ascending), expected);
  }
}

TEST(CellValues, ProcessColumns) {
  ProcessListRow row;
  row.state = 0;
  row.kind = 2;
  row.name = "web";
  row.space = "";
  row.branch = "main";
  row.state_text = "running";
  row.ports = {8080, 3000};
  row.cpu = 12.5;
  row.memory = 2048;
  row.started_at = 1000;
  // Apart from its state this row keeps its defaults, to show which columns turn empty when
  // nothing is set.
  ProcessListRow bare;
  bare.state = 3;
  struct Case {
    const ProcessListRow* row;
    std::size_t column;
    std::optional<std::string> started_by;
    CellValue expected;
  };
  // Column 0 gives a rank, not the stored state, so state 0 yields 2. Column 5 comes from the
  // separate argument and not from the row. Column 7 takes the first port listed, 8080, although
  // 3000 is lower. Column 10 is the time since the start, 1500 - 1000 = 500, and is empty without
  // a start. A column number with no value, such as 40, gives an empty cell.
  const Case cases[] = {
      {&row, 0, {}, Number{2}},      {&bare, 0, {}, Number{3}},     {&row, 1, {}, Text{"web"}},
      {&row, 2, {}, Number{2}},      {&row, 3, {}, Empty{}},        {&row, 4, {}, Text{"main"}},
      {&bare, 4, {}, Empty{}},       {&row, 5, "agent-7", Text{"agent-7"}}, {&row, 5, "", Empty{}},
      {&row, 6, {}, Text{"running"}}, {&row, 7, {}, Number{8080}}, {&bare, 7, {}, Empty{}},
      {&row, 8, {}, Number{12.5}},   {&row, 9, {}, Number{2048}},  {&row, 10, {}, Number{500}},
      {&bare, 10, {}, Empty{}},      {&row, 11, {}, Empty{}},      {&row, 40, {}, Empty{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(process_cell_value(*c.row, c.column, c.started_by, 1500), c.expected);
  }
  // Indexed by state: states 0 and 2 trade places, and the others rank as their own number.
  const std::uint8_t ranks[] = {2, 1, 0, 3, 4};
  for (std::uint8_t s = 0; s < 5; ++s) {
    ProcessListRow r;
    r.state = s;
    EXPECT_EQ(process_cell_value(r, 0, {}, 0), CellValue(Number{static_cast<double>(ranks[s])}));
  }
}

}  // namespace

}  // namespace listing_cells_test
