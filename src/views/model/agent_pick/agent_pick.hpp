#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "records/agents.hpp"
#include "state/home_prefs.hpp"

// A composer's choice of agent (tool, account, model, effort, chat mode, optimisation level) as
// the host offers it now. A stored pick is never used as it is: it is reconciled with the host's
// agent options first, which drops whatever the host no longer offers.
namespace state::agent_pick {

// "list", "free" or "none": the provider's own word, else "list" with models and "none" without.
std::string_view model_input_style(const records::AgentProviderOption& provider);
// A model name a free-text provider takes: trimmed, 1 to 80 bytes of ASCII letters, digits and
// . _ : / [ ] -, starting with a letter or digit. The trimmed name, or none.
std::optional<std::string> validate_model_name(std::string_view text);
// The pick with the typed model (none for an empty field), everything else as it was; none when
// the name is refused.
std::optional<AgentPick> with_typed_model(const AgentPick& pick, std::string_view text);
// "Caveman", "Ultracave", else "Off".
std::string caveman_level_word(const std::optional<std::string>& level);

}  // namespace state::agent_pick
