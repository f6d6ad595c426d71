/*
 * Keeps keys in order of use and picks which to drop, leaving the caller to release what they
 * stand for.
 */
#include "views/terminal/detail/terminal_pool.hpp"

#include <algorithm>

void TerminalPool::touch(const std::string& key) {
  std::erase(order, key);
  order.push_back(key);
}

std::vector<std::string> TerminalPool::set_wanted(const std::vector<std::string>& wanted_keys) {
  for (const auto& key : wanted_keys) touch(key);
  wanted = wanted_keys;
  std::vector<std::string> removed;
  // Wanted keys may exceed the limit: with limit 8 and 10 wanted, 10 stay.
  const std::size_t keep = std::max(limit, wanted.size());
  while (order.size() > keep) {
    auto victim = std::find_if(order.begin(), order.end(), [&](const std::string& key) {
      return std::find(wanted.begin(), wanted.end(), key) == wanted.end();
    });
    if (victim == order.end()) break;
    // The string is moved out before `erase` invalidates the iterator.
    removed.push_back(std::move(*victim));
    order.erase(victim);
  }
  return removed;
}
