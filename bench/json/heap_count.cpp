/*
 * Replaces the global operator new and delete with malloc and free. Between start() and stop()
 * each block's usable size is added to a running total on allocation and taken off on release, and
 * the highest total is kept. The array forms forward to the single-object ones, so a block is
 * counted once.
 */
#include "heap_count.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace heap_count {
namespace {

bool g_counting = false;
std::int64_t g_live = 0;
std::int64_t g_peak = 0;

void allocated(void* p) {
  if (!g_counting || !p) return;
  g_live += static_cast<std::int64_t>(malloc_usable_size(p));
  g_peak = std::max(g_peak, g_live);
}

void released(void* p) {
  if (g_counting && p) g_live -= static_cast<std::int64_t>(malloc_usable_size(p));
}

}  // namespace

void start() {
  g_live = 0;
  g_peak = 0;
  g_counting = true;
}

std::int64_t stop() {
  g_counting = false;
  return g_peak;
}

}  // namespace heap_count

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heap_count::allocated(p);
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n ? n : 1);
  heap_count::allocated(p);
  return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
// The size is read from the block itself, so released() has to run before free().
void operator delete(void* p) noexcept {
  heap_count::released(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
