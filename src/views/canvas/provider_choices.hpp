#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/agents.hpp"

// The host's agent providers as the choices of a new agent: the default tool's first.
namespace views::canvas {

struct ProviderChoice {
  std::string tool;
  std::string name;
  bool is_default = false;
  bool operator==(const ProviderChoice&) const = default;
};

// The available providers (with `chat_only`, those with a chat offer), in list order, split into
// those of the default tool (exact text) and the others.
std::pair<std::vector<ProviderChoice>, std::vector<ProviderChoice>> split_provider_choices(
    const std::vector<records::AgentProviderOption>& providers, const std::string& default_tool, bool chat_only);

}  // namespace views::canvas
