#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

// The sample host's records are written as of one fixed moment (the seed's "sample" collection
// holds it as "asOf", Unix milliseconds), so that the file stays the same from run to run. Shown
// as they are, a day later every conversation sits under "Older"; `make run` moves them to now.
namespace test_support {

// Moves every time in `seed` by `delta_ms`: the numbers under a key that ends in "At", or is
// "since" or "at", as Unix milliseconds, or as Unix seconds where they are that small. Other
// numbers (counts, sizes, ports) stay as they are.
void shift_sample_times(json::Value& seed, std::int64_t delta_ms);

// The seed text with its times moved so that its "asOf" is `now_ms`; the text as it is when it
// has no "asOf" or is no JSON object.
std::string seed_as_of_now(std::string_view seed_text, std::int64_t now_ms);

}  // namespace test_support
