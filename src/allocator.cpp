// The allocator's settings for every program built here: the client and its benchmarks, so that a
// benchmark measures the allocator the client runs with.
//
// Small freed blocks go straight back to the allocator's general lists rather than to its fast
// bins. The client frees whole trees of small values at once (a host's answer, a frame's
// elements), and with fast bins each such burst is paid for again when the bins are tidied.
// Measured without them: a 10 MB answer's values freed in a third of the time, typed decoding
// 0.31x -> 0.37x of simdjson, a 5,000-row rebuild 24.9 -> 18.4 ms.
//
// Freed memory at the top of the heap stays in the process up to 16 MiB, and blocks up to 4 MiB
// come from the heap rather than from mappings of their own. Terminal output through the relay
// passes blocks of tens of kilobytes for every message (the sealed and opened messages, the Base64
// text, the bytes); handing each back to the system at once means faulting the pages in again for
// the next, and in a process of many threads every hand-back flushes the address translations of
// every core. Measured on 100 MB of terminal output through the relay on a busy 8-core machine:
// 65x -> 4.0x of one raw cipher pass (3.4x with the wide Base64).
//
// At most four heaps for all the threads. By default each thread that allocates gets a heap of its
// own, up to eight a core, and each such heap keeps its touched pages and its free room: the
// client's forty threads (the UI, the pools, the connections' readers) held 38 heaps of which
// almost all was free room. Each thread's own cache of small blocks still serves most allocations
// without taking a heap's lock. Measured after 90 s of scripted use: 38 heaps -> 4, resident
// 55.0 -> 53.0 MiB, private 23.8 -> 21.7 MiB, the idle window 47.2 -> 44.4 MiB; keys to the
// screen and the first frame as before.
#include <malloc.h>

namespace {

[[maybe_unused]] const bool fast_bins_off = [] { return ::mallopt(M_MXFAST, 0) == 1; }();
[[maybe_unused]] const bool large_blocks_kept = [] {
  return ::mallopt(M_TRIM_THRESHOLD, 16 << 20) == 1 && ::mallopt(M_MMAP_THRESHOLD, 4 << 20) == 1;
}();
[[maybe_unused]] const bool few_heaps = [] { return ::mallopt(M_ARENA_MAX, 4) == 1; }();

}  // namespace
