#include "records/discovery.hpp"

// What the views say about the roots a discovery listing could not walk whole.
namespace records {

std::vector<std::string> DiscoveryRoot::collect_problem_notes(const std::vector<DiscoveryRoot>& roots) {
  std::vector<std::string> out;
  for (const auto& root : roots) {
    if (root.status == "ok" && !root.truncated) continue;
    out.push_back(root.detail ? *root.detail : root.path + ": the list may be incomplete.");
  }
  return out;
}

}  // namespace records
