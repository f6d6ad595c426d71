#pragma once

#include <cstddef>
#include <string>

// A host with many records, for the benchmarks and for trying the client at size: at scale 1,
// 3 workspaces, 300 spaces (a fifth of them in groups of five), 2,000 tabs of 1 to 3 panes and
// 1,000 conversations, with every list the sidebar keeps. `vasdel-test-host --stress` serves it.
namespace test_support {

std::string make_stress_seed(std::size_t scale = 1);

}  // namespace test_support
