#include "state/changes/changes.hpp"

#include <atomic>

#include "state/changes/change_wakes.hpp"

namespace state::changes {

// One counter per topic, by the topic's number: from 0 at start, only ever added to.
std::array<std::atomic<std::uint64_t>, kTopicCount> COUNTERS{};

std::optional<ChangeTopic> topic_named(std::string_view name) {
  for (const auto& [topic, text] : kTopicTable)
    if (text == name) return topic;
  return std::nullopt;
}

std::uint64_t current_count(ChangeTopic topic) {
  return COUNTERS[static_cast<std::size_t>(topic)].load(std::memory_order_relaxed);
}

void bump(ChangeTopic topic) {
  COUNTERS[static_cast<std::size_t>(topic)].fetch_add(1, std::memory_order_relaxed);
}

void bump_all() {
  for (auto& c : COUNTERS) c.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t sum(std::initializer_list<ChangeTopic> topics) {
  std::uint64_t total = 0;
  for (ChangeTopic t : topics) total += current_count(t);
  return total;
}

std::optional<ChangeTopic> bump_topic_counter(const json::Value& event) {
  const json::Value* type = event.find("type");
  if (!type || !type->is_string() || type->as_string() != "changed") return std::nullopt;
  const json::Value* name = event.find("topic");
  if (!name || !name->is_string()) return std::nullopt;
  const auto topic = topic_named(name->as_string());
  if (topic) bump(*topic);
  return topic;
}

}  // namespace state::changes

namespace state {

std::uint64_t WakeList::add(std::function<void()> wake) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    waiting_.emplace_back(id, std::move(wake));
    any_.store(true, std::memory_order_relaxed);
  }
  // Pairs with the fence in `fire`: either the firing thread sees this wake, or the counters
  // the caller reads next show what it fired for.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return id;
}

void WakeList::remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [id](const auto& w) { return w.first == id; });
  any_.store(!waiting_.empty(), std::memory_order_relaxed);
}

std::size_t WakeList::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void WakeList::fire() {
  // A wait that adds itself after the load below finds the change that fired when it looks at
  // the counters once more after adding itself (see `add`).
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!any_.load(std::memory_order_relaxed)) return;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> woken;
  {
    std::lock_guard lock(mutex_);
    woken.swap(waiting_);
    any_.store(false, std::memory_order_relaxed);
  }
  for (auto& [id, wake] : woken) wake();
}

}  // namespace state
