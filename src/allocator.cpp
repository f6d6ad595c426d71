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
#include <malloc.h>

namespace {

[[maybe_unused]] const bool fast_bins_off = [] { return ::mallopt(M_MXFAST, 0) == 1; }();
[[maybe_unused]] const bool large_blocks_kept = [] {
  return ::mallopt(M_TRIM_THRESHOLD, 16 << 20) == 1 && ::mallopt(M_MMAP_THRESHOLD, 4 << 20) == 1;
}();

}  // namespace
