// The rows the documents tree shows, by which folders are open and which document is selected, as
// a table; and, on a generated tree with every folder open and no document under a document, the
// same rows in the same order as the full tree walk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "views/model/document_tree/document_tree.hpp"

namespace shown_rows_test {

namespace {

using namespace views::order::document_tree;
using records::DocumentKind;

DocumentEntry doc(std::string id, std::optional<std::string> parent, double position,
                  DocumentKind kind = DocumentKind::Document) {
  DocumentEntry d;
  d.id = std::move(id);
  d.parent_id = std::move(parent);
  d.position = position;
  d.kind = kind;
  return d;
}
DocumentEntry folder(std::string id, std::optional<std::string> parent, double position) {
  return doc(std::move(id), std::move(parent), position, DocumentKind::Folder);
}

// "  id" per row (two blanks a level), a "+" after an open one.
std::vector<std::string> text(const std::vector<ShownRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(std::string(r.depth * 2, ' ') + r.document->id + (r.open ? "+" : ""));
  return out;
}

TEST(ShownRows, ByOpenFoldersAndTheSelection) {
  const std::vector<DocumentEntry> docs = {
      folder("plans", {}, 2),     doc("roadmap", {}, 1),      folder("q3", "plans", 2), doc("brief", "plans", 1),
      doc("goals", "q3", 1),      doc("spec", {}, 3),         doc("spec-a", "spec", 1),  // under a document
      doc("lost", "gone", 4),     doc("x", "y", 1),           doc("y", "x", 1),          // a missing parent; a cycle
      folder("empty", {}, 5),
  };
  struct Case {
    const char* what;
    std::vector<std::string_view> open;  // sorted
    std::optional<std::string_view> selected;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"all closed", {}, std::nullopt, {"roadmap", "plans", "spec", "lost", "empty"}},
      {"one folder open", {"plans"}, std::nullopt, {"roadmap", "plans+", "  brief", "  q3", "spec", "lost", "empty"}},
      {"two levels open", {"plans", "q3"}, std::nullopt,
       {"roadmap", "plans+", "  brief", "  q3+", "    goals", "spec", "lost", "empty"}},
      {"an open folder inside a closed one shows nothing", {"q3"}, std::nullopt,
       {"roadmap", "plans", "spec", "lost", "empty"}},
      {"the selection under a closed folder, alone", {}, "goals",
       {"roadmap", "plans", "  goals", "spec", "lost", "empty"}},
      {"under the nearest closed one", {"plans"}, "goals",
       {"roadmap", "plans+", "  brief", "  q3", "    goals", "spec", "lost", "empty"}},
      {"a selected folder under a closed one stands closed", {"q3"}, "q3", {"roadmap", "plans", "  q3", "spec", "lost", "empty"}},
      {"a document's own children stay hidden unless selected", {"spec"}, "spec-a",
       {"roadmap", "plans", "spec", "  spec-a", "lost", "empty"}},
      {"an open folder without children", {"empty"}, std::nullopt, {"roadmap", "plans", "spec", "lost", "empty+"}},
      {"a selection on a cycle shows nowhere", {}, "x", {"roadmap", "plans", "spec", "lost", "empty"}},
  };
  const auto ordered = records::DocumentEntry::order_as_tree(docs);
  for (const auto& c : cases) EXPECT_EQ(text(shown_rows(ordered, c.open, c.selected)), c.rows) << c.what;
}

TEST(ShownRows, EveryFolderOpenIsTheWholeTree) {
  std::vector<DocumentEntry> docs;
  std::vector<std::string> folder_ids;
  // Listed children before their parents and positions out of order, as a host may answer.
  for (int f = 0; f < 30; ++f) {
    const std::string id = "f" + std::to_string(f);
    for (int d = 0; d < 5; ++d) docs.push_back(doc(id + "-d" + std::to_string(d), id, (d * 7) % 5));
    const std::optional<std::string> parent = f < 5 ? std::nullopt : std::optional("f" + std::to_string(f / 5 - 1));
    docs.push_back(folder(id, parent, (f * 3) % 11));
    folder_ids.push_back(id);
  }
  std::sort(folder_ids.begin(), folder_ids.end());
  const std::vector<std::string_view> open(folder_ids.begin(), folder_ids.end());
  const auto ordered = records::DocumentEntry::order_as_tree(docs);
  std::vector<std::string> whole;
  for (const auto& r : ordered) whole.push_back(std::string(r.depth * 2, ' ') + r.document.id);
  std::vector<std::string> shown;
  for (const auto& r : shown_rows(ordered, open, std::nullopt))
    shown.push_back(std::string(r.depth * 2, ' ') + r.document->id);
  EXPECT_EQ(shown, whole);
  EXPECT_EQ(shown.size(), docs.size());
}

}  // namespace

}  // namespace shown_rows_test
