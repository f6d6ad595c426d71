/*
 * Holds the percentage in one atomic, which the factor reads through the percent getter.
 */
#include "views/ui_zoom.hpp"

#include <atomic>

namespace views::app {
namespace {
std::atomic<int> g_zoom_percent{100};
}  // namespace

// Relaxed order makes only this value atomic; it publishes no other data.
int ui_zoom_percent() { return g_zoom_percent.load(std::memory_order_relaxed); }
void set_ui_zoom_percent(int percent) { g_zoom_percent.store(percent, std::memory_order_relaxed); }
// Divides as floats: 125 gives 1.25.
float ui_zoom_factor() { return static_cast<float>(ui_zoom_percent()) / 100.0f; }

}  // namespace views::app
