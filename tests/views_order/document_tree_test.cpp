/*
 * Checks how a flat list of documents, linked by parent ids, becomes an ordered tree, and how drag
 * and drop changes it. Small builders make the entries, and the results are flattened to ids or
 * indented text so that a whole order compares at once. A drop takes two steps: place_drop picks a
 * parent and the sibling to stand before, then apply_move turns that into a numeric position.
 * Several lists hold parent cycles or missing parents, which the walks must survive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "views/model/document_tree/document_tree.hpp"

namespace document_tree_test {

namespace {

using namespace views::order::document_tree;
using records::DocumentKind;

// Creation time defaults to 0, so entries tie on age unless a test sets it. An empty parent makes
// a top-level entry.
DocumentEntry doc(const char* id, std::optional<std::string> parent, double position, std::int64_t created = 0,
                  DocumentKind kind = DocumentKind::Document) {
  DocumentEntry d;
  d.id = id;
  d.parent_id = std::move(parent);
  d.position = position;
  d.created_at = created;
  d.kind = kind;
  return d;
}
DocumentEntry folder(const char* id, std::optional<std::string> parent, double position) {
  return doc(id, std::move(parent), position, 0, DocumentKind::Folder);
}

// Each level of depth adds two spaces, so one string shows both the row's order and its nesting: a
// grandchild g reads as four spaces and then g.
std::vector<std::string> tree_text(const std::vector<DocumentTreeRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(std::string(r.depth * 2, ' ') + r.document.id);
  return out;
}
std::vector<std::string> ids(const std::vector<DocumentEntry>& docs) {
  std::vector<std::string> out;
  for (const auto& d : docs) out.push_back(d.id);
  return out;
}

// Positions sort as a total order even for values that < cannot rank: a NaN goes to the end its
// sign points to, beyond the infinity there, and -0 comes before +0. old2 and young2 share
// position 2, so the creation times 10 and 20 decide.
TEST(DocumentTree, SiblingsByPositionThenAgeWithSignedZerosApart) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<DocumentEntry> docs = {
      doc("pos-nan", {}, nan), doc("plus0", {}, 0.0),  doc("young2", {}, 2, 20), doc("minus0", {}, -0.0),
      doc("old2", {}, 2, 10),  doc("ninf", {}, -inf), doc("neg-nan", {}, -nan), doc("pinf", {}, inf),
  };
  EXPECT_EQ(tree_text(DocumentEntry::order_as_tree(docs)),
            (std::vector<std::string>{"neg-nan", "ninf", "minus0", "plus0", "old2", "young2", "pinf", "pos-nan"}));
}

TEST(DocumentTree, TreeRowsAncestorsAndCycles) {
  const std::vector<DocumentEntry> docs = {
      folder("f", {}, 2),   doc("a", "f", 2),   doc("b", "f", 1),      doc("r", {}, 1),
      doc("b1", "b", 0),    doc("lost", "gone", 3),  // a parent that is not listed makes a root
      doc("x", "y", 0),     doc("y", "x", 0),        // a cycle: no rows
  };
  // Each parent is followed by its whole subtree before the next sibling: r at 1 precedes f at 2,
  // and under f, b at 1 brings b1 along before a at 2.
  EXPECT_EQ(tree_text(DocumentEntry::order_as_tree(docs)), (std::vector<std::string>{"r", "f", "  b", "    b1", "  a", "lost"}));

  // Ancestors run from the root down to the direct parent and leave out the document itself.
  EXPECT_EQ(ids(DocumentEntry::collect_ancestors(docs, "b1")), (std::vector<std::string>{"f", "b"}));
  EXPECT_TRUE(DocumentEntry::collect_ancestors(docs, "f").empty());
  EXPECT_TRUE(DocumentEntry::collect_ancestors(docs, "nobody").empty());
  EXPECT_TRUE(DocumentEntry::collect_ancestors(docs, "lost").empty());  // the walk stops at the missing parent
  // x and y name each other as parent, so the walk up has no natural end; it stops once it has
  // gathered 65 entries.
  const auto loop = DocumentEntry::collect_ancestors(docs, "x");
  ASSERT_EQ(loop.size(), 65u);
  EXPECT_EQ(loop.back().id, "y");  // the own parent last, then alternating upward
  EXPECT_EQ(loop[loop.size() - 2].id, "x");
}

// New positions come from the neighbours: between a at 1 and b at 3 the result is 2, after the
// last sibling g at 5 it is 6, and an empty folder starts at 1. Before itself, b is not among its
// own siblings, so no entry to stand before is found and it goes after g, at 6.
TEST(DocumentTree, DropsPlaceAndMovesPosition) {
  const std::vector<DocumentEntry> docs = {
      folder("f", {}, 1), doc("a", "f", 1), doc("b", "f", 3), folder("g", "f", 5), folder("empty", {}, 2), doc("top", {}, 3),
      folder("c1", "c2", 4), folder("c2", "c1", 5),  // folders whose parents name each other
  };
  struct Case {
    const char* what;
    const char* moved;
    const char* target;
    DropZone zone;
    // Empty when the drop is refused. Within a placement, an empty second part means the end of
    // the parent's children.
    std::optional<DocumentPlacement> placement;
    std::optional<double> position;  // after apply_move
  };
  const std::vector<Case> cases = {
      {"before the first sibling", "top", "a", DropZone::Before, DocumentPlacement{"f", "a"}, 0.5},
      {"before a middle sibling", "top", "b", DropZone::Before, DocumentPlacement{"f", "b"}, 2.0},
      {"after a sibling goes before the next one", "top", "a", DropZone::After, DocumentPlacement{"f", "b"}, 2.0},
      {"after the last sibling appends", "top", "g", DropZone::After, DocumentPlacement{"f", std::nullopt}, 6.0},
      {"into a folder appends", "top", "f", DropZone::Into, DocumentPlacement{"f", std::nullopt}, 6.0},
      {"into an empty folder starts at 1", "top", "empty", DropZone::Into, DocumentPlacement{"empty", std::nullopt}, 1.0},
      {"into a document is no move", "top", "a", DropZone::Into, std::nullopt, std::nullopt},
      {"a folder into itself is no move", "f", "f", DropZone::Into, std::nullopt, std::nullopt},
      {"a folder into its descendant is no move", "f", "g", DropZone::Into, std::nullopt, std::nullopt},
      {"before itself moves to the end of its siblings", "b", "b", DropZone::Before, DocumentPlacement{"f", "b"}, 6.0},
      {"onto a missing row is no move", "top", "zzz", DropZone::Before, std::nullopt, std::nullopt},
      // The walk up from the new parent meets the cycle and never the moved document: it ends,
      // and the move stands, instead of the drop hanging the window.
      {"into a folder on a parent cycle", "top", "c1", DropZone::Into, DocumentPlacement{"c1", std::nullopt}, 6.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto placement = records::DocumentEntry::place_drop(docs, c.moved, c.target, c.zone);
    EXPECT_EQ(placement, c.placement);
    // A refused drop has nothing to apply, so the comparison above is its whole check.
    if (!placement || !c.position) continue;
    // Every case moves within its own copy, so one move can't shift the positions the next case
    // counts on.
    auto moved = docs;
    records::DocumentEntry::apply_move(moved, c.moved, placement->parent, placement->before);
    for (const auto& d : moved)
      if (d.id == c.moved) {
        EXPECT_EQ(d.parent_id, placement->parent);
        EXPECT_DOUBLE_EQ(d.position, *c.position);
      }
  }
}

// Children are found wherever they stand in the list: before their parent, spread among other
// parents' children, or as the list's last entry.
TEST(DocumentTree, TreeRowsTakeChildrenFromAnywhereInTheList) {
  struct Case {
    const char* name;
    std::vector<DocumentEntry> docs;
    std::vector<std::string> rows;
  };
  // Rows follow position and not list order: p2, p1 and p0 are listed in that order between q's
  // entries, yet come out as p0, p1, p2 under p.
  const Case cases[] = {
      {"child before its parent", {doc("k", "p", 0), folder("p", {}, 0)}, {"p", "  k"}},
      {"children spread among others'",
       {folder("p", {}, 0), doc("p2", "p", 2), folder("q", {}, 1), doc("q1", "q", 0), doc("p1", "p", 1),
        doc("q2", "q", 1), doc("p0", "p", 0)},
       {"p", "  p0", "  p1", "  p2", "q", "  q1", "  q2"}},
      {"the last entry a grandchild", {folder("p", {}, 0), folder("c", "p", 0), doc("g", "c", 0)}, {"p", "  c", "    g"}},
      {"an absent parent and an empty one apart", {doc("a", {}, 0), doc("e", "", 1), doc("z", "a", 0)}, {"a", "  z", "e"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_text(DocumentEntry::order_as_tree(c.docs)), c.rows) << c.name;
}

TEST(DocumentTree, SelectionsMatchParentsExactly) {
  const std::vector<DocumentEntry> docs = {doc("t1", {}, 0), doc("k", "t1", 0), doc("t2", {}, 0)};
  // Siblings leave out the named document itself, and an absent parent matches only top-level
  // entries, so k under t1 is not selected.
  const auto top = records::DocumentEntry::select_siblings(docs, std::nullopt, "t1");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]->id, "t2");
  const auto kids = records::DocumentEntry::select_children(docs, 0, docs.size(), std::string("t1"));
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(kids[0]->id, "k");
  // The two numbers bound the part of the list that is searched: k stands at index 1, so a search
  // from 2 misses it.
  EXPECT_TRUE(records::DocumentEntry::select_children(docs, 2, docs.size(), std::string("t1")).empty());
}

// Roots are stacked in reverse, each with depth 0, so taking entries from the back visits 3 first,
// then 7 and 9, which keeps the roots in their listed order.
TEST(RecordLists, TheTreeWalksFirstStack) {
  const std::vector<std::size_t> roots = {3, 7, 9};
  EXPECT_EQ(records::DocumentEntry::seed_tree_stack<std::size_t>(roots),
            (std::vector<std::pair<std::size_t, std::size_t>>{{9, 0}, {7, 0}, {3, 0}}));
  EXPECT_TRUE(records::DocumentEntry::seed_tree_stack<std::size_t>({}).empty());
}

}  // namespace

}  // namespace document_tree_test
