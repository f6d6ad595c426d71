/*
 * Keeps one process-wide naming choice in an atomic and maps the host's text to it.
 */
#include "state/tab_naming.hpp"

#include <atomic>

namespace state {

namespace {
std::atomic<records::TabNaming> g_naming{records::TabNaming::Agent};
}

// Relaxed order is enough: no other data is published through this value.
records::TabNaming tab_naming() { return g_naming.load(std::memory_order_relaxed); }
void set_tab_naming(records::TabNaming naming) { g_naming.store(naming, std::memory_order_relaxed); }

records::TabNaming tab_naming_from_text(std::string_view text) {
  if (text == "both") return records::TabNaming::Both;
  if (text == "number") return records::TabNaming::Number;
  return records::TabNaming::Agent;
}

}  // namespace state
