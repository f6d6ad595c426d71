#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>
#include "views/blocks/ui/framework_names.hpp"

// A set of ids remembered between refreshes of a list, and what changed since the last one.
namespace views::ui {

// One shown item: its id first, then two texts that describe it.
struct IdSetItem {
  std::string id;
  std::string label;
  std::string detail;
  bool operator==(const IdSetItem&) const = default;
};

struct IdSetChange {
  std::vector<IdSetItem> added;      // the items new to the set, in list order (repeats kept)
  std::vector<std::string> removed;  // the ids no longer listed
  std::size_t count = 0;             // distinct ids now
  // The first sync, or a different number of ids; a swap of members at an equal count shows only
  // in `added` and `removed`.
  bool changed = false;
};

// The items whose id is not among `known`, in list order (repeats kept).
std::vector<IdSetItem> diff_new_entries(std::span<const IdSetItem> items, const std::unordered_set<std::string>& known);
// The ids of `known` that are not among `next`.
std::vector<std::string> diff_removed_keys(const std::unordered_set<std::string>& known,
                                           const std::unordered_set<std::string>& next);

class IdSetTracker {
 public:
  IdSetChange sync(std::span<const IdSetItem> items);
  // The same where the caller has the items' distinct ids at hand already.
  IdSetChange sync(std::span<const IdSetItem> items, std::unordered_set<std::string> ids);
  bool synced() const { return synced_; }
  std::size_t count() const { return count_; }
  const std::unordered_set<std::string>& ids() const { return ids_; }

 private:
  bool synced_ = false;
  std::size_t count_ = 0;
  std::unordered_set<std::string> ids_;
};

}  // namespace views::ui
