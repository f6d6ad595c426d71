#include "views/model/discovery/problem_notes.hpp"

namespace state::discovery {

std::vector<std::string> collect_problem_notes(const std::vector<records::DiscoveryRoot>& roots) {
  std::vector<std::string> out;
  for (const auto& root : roots) {
    if (root.status == "ok" && !root.truncated) continue;
    out.push_back(root.detail ? *root.detail : root.path + ": the list may be incomplete.");
  }
  return out;
}

}  // namespace state::discovery
