/*
 * Checks how lists of spaces, linked entries and plain texts become choices, which are pairs of an
 * id and a label. The tests build summaries with one small helper, hand them to the collecting
 * functions and compare the whole result, so a change in order, label or duplicate handling fails.
 * Linked entries come from a lookup that may answer nothing.
 */
#include "api/listing.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace api::listing;
using records::SpaceKind;
using records::SpaceSummary;

SpaceSummary space(std::string id, std::string name, SpaceKind kind = SpaceKind::Folder) {
  SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = kind;
  return s;
}

TEST(ListingChoices, SpacesOncePerIdInLabelOrder) {
  const std::vector<SpaceSummary> spaces{
      space("s2", "b"), space("s1", "A"), space("s2", "later name"), space("", "no id"),
      space("brain", "My notes", SpaceKind::Brain), space("s3", "a"), space("s4", "Émile"), space("s5", "éa")};
  // The second s2 and the space without an id fall out, and the Brain space is labelled Documents,
  // not My notes. Without folding, É would come before é in UTF-8 byte order.
  EXPECT_EQ(collect_space_choices(spaces),
            (Choices{{"s1", "A"}, {"s3", "a"}, {"s2", "b"}, {"brain", "Documents"}, {"s5", "éa"}, {"s4", "Émile"}}))
      << "equal lower-case labels keep the order met; é sorts as é whatever its case";

  Choices shorter{{"x", "ab"}, {"y", "a"}, {"z", "AB"}};
  sort_pairs_by_label_nocase(shorter);
  EXPECT_EQ(shorter, (Choices{{"y", "a"}, {"x", "ab"}, {"z", "AB"}})) << "a text before a longer one it begins";
}

TEST(ListingChoices, LinkedEntriesQualifyAndListSpaces) {
  const std::map<std::string, Choice> workspace_of{{"s1", {"w1", "Work"}}, {"s2", {"w2", "home"}},
                                                   {"s3", {"w1", "Work (again)"}}};
  const LinkedLookup linked = [&](std::string_view id) -> std::optional<Choice> {
    auto it = workspace_of.find(std::string(id));
    if (it == workspace_of.end()) return std::nullopt;
    return it->second;
  };
  const std::vector<SpaceSummary> spaces{space("s1", "api"), space("s2", "site"), space("s3", "docs", SpaceKind::Brain),
                                         space("s4", "loose")};
  // Sorting uses the qualified label: "home" leads, and "work (again)" precedes "work ›" because a
  // bracket's byte is lower than the arrow's first.
  EXPECT_EQ(collect_qualified_space_choices(spaces, linked),
            (Choices{{"s2", "home \u203A site"}, {"s4", "loose"}, {"s3", "Work (again) \u203A Documents"},
                     {"s1", "Work \u203A api"}}));
  EXPECT_EQ(collect_linked_choices(spaces, linked), (Choices{{"w2", "home"}, {"w1", "Work"}}))
      << "one choice per entry, labelled as first met; a space without one adds nothing";
}

TEST(ListingChoices, TextsSkipAbsentAndEmpty) {
  const std::vector<std::optional<std::string>> texts{"claude", std::nullopt, "", "Codex", "claude"};
  EXPECT_EQ(collect_text_choices(texts), (Choices{{"claude", "claude"}, {"Codex", "Codex"}}));
}

}  // namespace
