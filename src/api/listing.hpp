#pragma once

// What the listing page needs of the host's records: the choice lists of its filters (spaces, the entries linked to them, free
// texts), built from the listed records without duplicates and in label order.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/workspaces.hpp"

namespace api::listing {

// A filter choice: what the filter stores (a space id, a tool) and what the user sees.
struct Choice {
  std::string key;
  std::string label;
  bool operator==(const Choice&) const = default;
};
using Choices = std::vector<Choice>;

// The entry the listing page links to a space (its workspace): none when it has none.
using LinkedLookup = std::function<std::optional<Choice>(std::string_view space_id)>;

// By the lower-case form of each label, byte by byte; equal labels keep their order.
void sort_pairs_by_label_nocase(Choices& choices);

// A space's label: its name, or "Documents" for the brain space.
std::string space_label(const records::SpaceSummary& space);

// Each keeps the first choice of every key, skips empty keys, and sorts by label.
Choices collect_space_choices(std::span<const records::SpaceSummary> spaces);
// As above, the label prefixed with the linked entry's label and " › " when there is one.
Choices collect_qualified_space_choices(std::span<const records::SpaceSummary> spaces, const LinkedLookup& linked);
// The entries linked to the spaces.
Choices collect_linked_choices(std::span<const records::SpaceSummary> spaces, const LinkedLookup& linked);
// The rows' optional short texts, each its own key and label.
Choices collect_text_choices(std::span<const std::optional<std::string>> texts);

}  // namespace api::listing
