#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/agents.hpp"
#include "records/branches.hpp"
#include "records/diffs.hpp"
#include "records/documents.hpp"
#include "records/enums_common.hpp"
#include "records/hosts.hpp"
#include "records/library.hpp"
#include "records/spaces.hpp"
#include "records/workspaces.hpp"
#include "records/tabs.hpp"
#include "state/app_tabs.hpp"

// One field of every record of a list, and small lists assembled from optional values or copied
// from references: what views keep for matching, joining or sending after their data changed.
// Every member keeps its input's order, gives owned values, compares bytes and never fails.
namespace state {

// ---- One field of each record ----
// The records' own `collect_…` members give one field of each (`records::PaneSummary::collect_ids`
// and the others); what follows is built from them.
// The location line of a document from its ancestors' titles: "Top level" with none.
std::string describe_document_location(const std::vector<records::DocumentEntry>& ancestors);

// ---- Texts picked by a test ----
// The present texts of the entries, by the field `text` picks.
template <typename Entry, typename Pick>
std::vector<std::string> collect_entry_optional_texts(const std::vector<Entry>& entries, Pick text) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    if (const std::optional<std::string>& t = text(e)) out.push_back(*t);
  return out;
}
template <typename Record, typename Pick>
std::vector<std::string> collect_ref_optional_texts(const std::vector<const Record*>& records, Pick text) {
  std::vector<std::string> out;
  for (const auto* r : records)
    if (const std::optional<std::string>& t = text(*r)) out.push_back(*t);
  return out;
}
// "Integrate 1 issue", "Integrate 3 issues".
std::string integrate_title(std::size_t count);

}  // namespace state
