#include "views/common/id_set_tracker.hpp"

namespace views::common {

IdSetChange IdSetTracker::sync(std::span<const IdSetItem> items) {
  std::unordered_set<std::string> next;
  next.reserve(items.size());
  for (const auto& item : items) next.insert(item.id);
  IdSetChange change;
  for (const auto& item : items)
    if (!ids_.contains(item.id)) change.added.push_back(item);
  for (const auto& id : ids_)
    if (!next.contains(id)) change.removed.push_back(id);
  change.count = next.size();
  change.changed = !synced_ || change.count != count_;
  ids_ = std::move(next);
  count_ = change.count;
  synced_ = true;
  return change;
}

}  // namespace views::common
