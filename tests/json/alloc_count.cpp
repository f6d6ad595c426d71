// Counts the heap allocations one thread makes while asked to (read_into_test.cpp). The global
// allocation functions live in a unit of their own, so that no caller is compiled beside them.

#include <cstdlib>
#include <new>

namespace alloc_count {
namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void start() {
  allocations = 0;
  counting = true;
}
long stop() {
  counting = false;
  return allocations;
}

}  // namespace alloc_count

void* operator new(std::size_t n) {
  if (alloc_count::counting) ++alloc_count::allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
