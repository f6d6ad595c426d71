#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/agents.hpp"
#include "state/home_prefs.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/entries.hpp"
#include "views/model/agent_pick/agent_pick.hpp"

// The two menus behind a composer's agent and model buttons, built fresh each time they open from
// the host's agent options and the current pick. Every entry that changes something hands a whole
// new pick to the caller's callback; what the caller does with it is its own business.
namespace views::ui {

using PickCallback = state::AgentPick::PickSetter;

// Providers (with "Not installed" / "Chat not supported yet" notes), a separator, the account
// and, outside chat, the optimisation level.
std::vector<menu::MenuEntry> build_agent_launch_menu(const records::AgentOptionsCatalog& catalog,
                                                     const state::AgentPick& pick, bool for_chat, PickCallback callback);
// The model (listed, typed or none, by the provider's model input) and the effort; empty when no
// provider has the pick's tool.
std::vector<menu::MenuEntry> build_agent_model_menu(const std::vector<records::AgentProviderOption>& providers,
                                                    const state::AgentPick& pick, PickCallback callback);

}  // namespace views::ui
