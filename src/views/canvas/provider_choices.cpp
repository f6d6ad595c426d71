/*
 * Splits the providers in one pass that appends, which is what keeps the list order inside each
 * half.
 */
#include "views/canvas/provider_choices.hpp"

namespace views::canvas {

std::pair<std::vector<ProviderChoice>, std::vector<ProviderChoice>> split_provider_choices(
    const std::vector<records::AgentProviderOption>& providers, const std::string& default_tool, bool chat_only) {
  std::pair<std::vector<ProviderChoice>, std::vector<ProviderChoice>> out;
  for (const auto& p : providers) {
    if (!p.available || (chat_only && !p.chat)) continue;
    // When the default tool is absent or was skipped above, the first list stays empty.
    const bool is_default = p.tool == default_tool;
    (is_default ? out.first : out.second).push_back({p.tool, p.name, is_default});
  }
  return out;
}

}  // namespace views::canvas
