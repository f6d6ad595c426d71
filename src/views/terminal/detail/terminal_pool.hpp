#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The key list of the terminal pool, most recently used last: the app keeps the views of recently shown terminals
// and chats, so that showing one again reuses its view (and its socket), and lets the least
// recently used go beyond a limit. The views themselves are kept by the terminal view's pool;
// this holds only their keys.
struct TerminalPool {
  static constexpr std::size_t kDefaultLimit = 8;

  std::vector<std::string> order;   // least recently used first, no duplicates
  std::vector<std::string> wanted;   // as last given
  std::size_t limit = kDefaultLimit;

  // Makes `key` the most recent.
  void touch(const std::string& key);
  // Makes the wanted keys the most recent (in their order), then drops the least recently used
  // unwanted keys until no more than max(limit, wanted count) remain. Gives the dropped keys,
  // least recently used first; the caller releases their views.
  std::vector<std::string> set_wanted(const std::vector<std::string>& wanted_keys);
};
