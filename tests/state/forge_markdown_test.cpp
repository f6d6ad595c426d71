// The HTML readers of forge markdown: table rows and the plain text of a node.
#include <gtest/gtest.h>

#include "views/model/forge_markdown/forge_markdown.hpp"

namespace {

using namespace state::forge_markdown;
using N = HtmlNode;

// Takes the children by value and moves them on, so a braced list of el() and txt() calls nests as
// the markup would; without children the element is empty.
HtmlNodePtr el(std::string name, std::vector<HtmlNodePtr> children = {}) { return N::element(std::move(name), std::move(children)); }
HtmlNodePtr txt(std::string t) { return N::text_node(std::move(t)); }
// A default-made node, built by neither factory: the readers must cope with a node that is neither
// text nor a named element.
HtmlNodePtr other() { return std::make_shared<N>(); }

// collect_node_text appends, so the string starts empty here to give the text of this node alone.
std::string text_of(const HtmlNodePtr& n) {
  std::string out;
  collect_node_text(*n, out);
  return out;
}

TEST(ForgeTables, RowsAreHeaderOnlyWhenEveryCellIsATh) {
  struct Case {
    const char* name;
    HtmlNodePtr row;
    bool header;
    std::size_t cells;
  };
  // A row without cells is no header, although "every cell is a th" holds for it in the empty
  // sense. In the last case the row has four children, but only the th counts: the blank text, the
  // span and the nameless node neither add cells nor spoil the header.
  const std::vector<Case> cases = {
      {"only th", el("tr", {el("th", {txt("A")}), el("th", {txt("B")})}), true, 2},
      {"one td among th", el("tr", {el("th"), el("td"), el("th")}), false, 3},
      {"no cells", el("tr"), false, 0},
      {"other children left out", el("tr", {txt(" "), el("th"), el("span"), other()}), true, 1},
  };
  for (const auto& c : cases) {
    // Each row gets a table of its own, so exactly one row must come back, even for the tr without
    // cells.
    const auto rows = collect_table_rows(*el("table", {c.row}));
    // Stops the test on a wrong count, since rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0].is_header, c.header) << c.name;
    EXPECT_EQ(rows[0].cells.size(), c.cells) << c.name;
  }
}

// Rows come out in document order, whatever holds them: the direct tr sits between the thead and
// the tbody and stays there, and the tbody inside the tfoot is entered as well. The caption and
// the stray text yield no row.
TEST(ForgeTables, SectionsGiveTheirRowsInPlaceAndOtherChildrenAreSkipped) {
  auto table = el("table", {
                               el("caption", {txt("skipped")}),
                               el("thead", {el("tr", {el("th", {txt("h")})})}),
                               el("tr", {el("td", {txt("direct")})}),
                               el("tbody", {el("tr", {el("td", {txt("b1")})}), el("tr", {el("td", {txt("b2")})})}),
                               el("tfoot", {el("tbody", {el("tr", {el("td", {txt("nested")})})})}),
                               txt("stray text"),
                           });
  const auto rows = collect_table_rows(*table);
  std::vector<std::string> firsts;
  // at(0) throws for a row without cells, so a wrongly collected row fails the test instead of
  // reading past the end.
  for (const auto& r : rows) firsts.push_back(text_of(r.cells.at(0)));
  EXPECT_EQ(firsts, (std::vector<std::string>{"h", "direct", "b1", "b2", "nested"}));
  EXPECT_TRUE(rows[0].is_header);
  EXPECT_FALSE(rows[1].is_header);
}

TEST(ForgeTables, DeeplyNestedSectionsDoNotExhaustTheStack) {
  // Hostile markup: two hundred thousand sections inside each other, one row at the bottom.
  std::vector<std::shared_ptr<N>> chain;
  // Copying the node into a new N gives a pointer through which its children can still be changed,
  // which the clearing at the end needs. The copy shares the tr with the original.
  auto bottom = std::make_shared<N>(*el("tbody", {el("tr", {el("td", {txt("deep")})})}));
  chain.push_back(bottom);
  // Each turn wraps the newest section in another one, so chain.front() stays the innermost, with
  // the row, and chain.back() ends as the outermost.
  for (int i = 0; i < 200000; ++i) {
    auto section = std::make_shared<N>(*el("tbody"));
    section->children.push_back(chain.back());
    chain.push_back(section);
  }
  // The table is a temporary: when it goes, the chain still owns the outermost section, so nothing
  // deep is freed here.
  const auto rows = collect_table_rows(*el("table", {chain.back()}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text_of(rows[0].cells[0]), "deep");
  std::string out;
  // The text reader is put through the same depth as the row reader, as each walks the tree by
  // itself.
  collect_node_text(*chain.back(), out);
  EXPECT_EQ(out, "deep");
  // Taken apart one by one: the test's own teardown must not recurse that deep either.
  for (auto& n : chain) n->children.clear();
}

TEST(ForgeText, TextNodesInOrderAndBrAsLineFeed) {
  struct Case {
    const char* name;
    HtmlNodePtr node;
    std::string text;
  };
  // A br gives one line feed and its own children are not read, so "ignored" is missing from the
  // result. Nested elements add no separator: the spaces in "bold and x" come from the text node
  // in the middle.
  const std::vector<Case> cases = {
      {"text node", txt("plain"), "plain"},
      {"br in a cell", el("td", {txt("one"), el("br", {txt("ignored")}), txt("two")}), "one\ntwo"},
      {"nested elements in order", el("td", {el("b", {txt("bold")}), txt(" and "), el("i", {el("code", {txt("x")})})}),
       "bold and x"},
      {"other nodes give their children", [] {
         // Built through a mutable pointer, because neither factory makes a nameless node with
         // children.
         auto o = std::make_shared<N>();
         o->children = {txt("a"), txt("b")};
         return HtmlNodePtr(o);
       }(), "ab"},
      {"empty element", el("td"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.node), c.text) << c.name;
}

// Text already in the string must stay in front, so a caller can gather several nodes into one
// string; a reader that cleared it first would fail here.
TEST(ForgeText, AppendsToWhatTheCallerHas) {
  std::string out = "cell: ";
  collect_node_text(*el("td", {txt("x")}), out);
  EXPECT_EQ(out, "cell: x");
  EXPECT_EQ(get_element_name(*txt("x")), std::nullopt);
  EXPECT_EQ(get_element_name(*el("th")), std::optional<std::string_view>("th"));
}

// A picture's sources are its "source" elements only, named exactly, in child order; text,
// other nodes and other elements are passed over.
TEST(ForgePicture, SourcesAreTheExactlyNamedSourceElementsInOrder) {
  // Only indexes 1 and 5 qualify: the first child is text that merely reads "source", and the
  // capitals of the third do not match.
  const std::vector<HtmlNodePtr> children = {txt("source"), el("source"), el("SOURCE"), other(),
                                             el("img"),     el("source", {txt("x")})};
  const auto got = select_source_elements(children);
  ASSERT_EQ(got.size(), 2u);
  // The result points at the nodes themselves, so identity is compared by address and the children
  // must outlive it.
  EXPECT_EQ(got[0], children[1].get());
  EXPECT_EQ(got[1], children[5].get());
  EXPECT_TRUE(select_source_elements({}).empty());
}

// The checkbox finder keeps an "input" element only: byte for byte, never a text node.
TEST(ForgeText, KeepsOnlyAnInputElement) {
  const auto input = el("input");
  // The same node comes back, not a copy; for anything else, a null pointer included, the answer
  // is null.
  EXPECT_EQ(keep_input_element(input), input);
  for (const auto& other : {txt("input"), el("INPUT"), el("inputs"), el("label")}) EXPECT_EQ(keep_input_element(other), nullptr);
  EXPECT_EQ(keep_input_element(nullptr), nullptr);
}

}  // namespace
