/*
 * Compares a freshly listed set of ids with the one kept from the last sync, reports the
 * difference and then keeps the new set. The sync that gets items alone gathers their distinct ids
 * and leaves the comparing to the other.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/id_set_tracker.hpp"

namespace views::ui {

std::vector<IdSetItem> diff_new_entries(std::span<const IdSetItem> items, const std::unordered_set<std::string>& known) {
  std::vector<IdSetItem> added;
  for (const auto& item : items)
    if (!known.contains(item.id)) added.push_back(item);
  return added;
}

std::vector<std::string> diff_removed_keys(const std::unordered_set<std::string>& known,
                                           const std::unordered_set<std::string>& next) {
  std::vector<std::string> removed;
  for (const auto& id : known)
    if (!next.contains(id)) removed.push_back(id);
  return removed;
}

IdSetChange IdSetTracker::sync(std::span<const IdSetItem> items) {
  std::unordered_set<std::string> next;
  next.reserve(items.size());
  for (const auto& item : items) next.insert(item.id);
  return sync(items, std::move(next));
}

IdSetChange IdSetTracker::sync(std::span<const IdSetItem> items, std::unordered_set<std::string> ids) {
  IdSetChange change;
  // Both differences need the old ids_, so they are taken before it is replaced below.
  change.added = diff_new_entries(items, ids_);
  change.removed = diff_removed_keys(ids_, ids);
  change.count = ids.size();
  // From {a, b} to {a, c} the count stays 2, so this is false.
  change.changed = !synced_ || change.count != count_;
  ids_ = std::move(ids);
  count_ = change.count;
  synced_ = true;
  return change;
}

}  // namespace views::ui
