/*
 * Counts changes per topic in process-wide atomic counters. A host event passes through
 * bump_topic_counter, which checks its shape, then bump_topic_named, which maps the name to a
 * topic; kNoTopic comes back when nothing was bumped.
 */
#include "state/changes.hpp"

#include <atomic>

namespace state::changes {
namespace {

std::array<std::atomic<std::uint64_t>, kTopicCount> g_counters{};

}  // namespace

std::optional<Topic> topic_named(std::string_view name) {
  for (std::size_t i = 0; i < kTopicCount; ++i) {
    // The position in kTopicNames is cast straight to a Topic, so the names must stay in the order
    // of the enumerators.
    if (kTopicNames[i] == name) return static_cast<Topic>(i);
  }
  return std::nullopt;
}

std::uint64_t counter(Topic topic) {
  // Relaxed order suffices for the number itself, but seeing a new count does not promise that
  // other data written before the bump is visible.
  return g_counters[static_cast<std::size_t>(topic)].load(std::memory_order_relaxed);
}

void bump_topic(Topic topic) { g_counters[static_cast<std::size_t>(topic)].fetch_add(1, std::memory_order_relaxed); }

void bump_all_topics() {
  for (auto& c : g_counters) c.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t sum(std::initializer_list<Topic> topics) {
  std::uint64_t total = 0;
  for (Topic t : topics) total += counter(t);
  return total;
}

std::uint8_t bump_topic_counter(const json::Value& event) {
  const json::Value* type = event.find("type");
  if (!type || !type->is_string() || type->as_string() != "changed") return kNoTopic;
  const json::Value* name = event.find("topic");
  if (!name || !name->is_string()) return kNoTopic;
  return bump_topic_named(name->as_string());
}

std::uint8_t bump_topic_named(std::string_view name) {
  const auto topic = topic_named(name);
  if (!topic) return kNoTopic;
  bump_topic(*topic);
  return static_cast<std::uint8_t>(*topic);
}

}  // namespace state::changes
