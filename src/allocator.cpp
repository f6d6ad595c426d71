// The allocator's settings for every program built here: the client and its benchmarks, so that a
// benchmark measures the allocator the client runs with.
//
// Small freed blocks go straight back to the allocator's general lists rather than to its fast
// bins. The client frees whole trees of small values at once (a host's answer, a frame's
// elements), and with fast bins each such burst is paid for again when the bins are tidied.
// Measured without them: a 10 MB answer's values freed in a third of the time, typed decoding
// 0.31x -> 0.37x of simdjson, a 5,000-row rebuild 24.9 -> 18.4 ms.
#include <malloc.h>

namespace {

[[maybe_unused]] const bool fast_bins_off = [] { return ::mallopt(M_MXFAST, 0) == 1; }();

}  // namespace
