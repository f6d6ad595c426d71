#pragma once

#include <string>
#include <vector>

#include "records/discovery.hpp"

// What the views say about the roots a discovery listing could not walk whole.
namespace state::discovery {

// One note per root that failed or was cut short: its detail, else "<path>: the list may be
// incomplete.".
std::vector<std::string> collect_problem_notes(const std::vector<records::DiscoveryRoot>& roots);

}  // namespace state::discovery
