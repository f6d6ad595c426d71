#pragma once

#include <cstdint>

// Counts the heap that operator new hands out between start() and stop(): stop() gives the
// most held at once, in bytes (what was freed meanwhile but allocated before start() counts
// against it). The replacement operators live in heap_count.cpp, so every allocation of the
// benchmark binary, the libraries' included, passes through them.
namespace heap_count {
void start();
std::int64_t stop();
}  // namespace heap_count
