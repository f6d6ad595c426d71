#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/agents.hpp"
#include "state/home_prefs.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The bar above a composer's text box that names the agent tool and the model that will run,
// each a button that opens its caller's menu. The menus and what a pick changes are the caller's.
namespace views::ui {

// How the provider takes a model: its "modelInput" when that is exactly "list", "free" or
// "none", else "list" with models and "none" without.
std::string model_input_mode(const records::AgentProviderOption& provider);

// "Default" with neither model nor effort; else the model's label and the effort's joined by
// " · " ("Default model" / "Default effort" for the one missing), the model part left out for a
// provider that takes none; the empty text for a choice of a tool with no provider record.
std::string describe_model_choice(const records::AgentProviderOption* provider, const std::optional<std::string>& model,
                                  const std::optional<std::string>& effort);

struct PickerBar {
  std::string id_prefix;  // "chat", "home": "<prefix>-model-picker", "<prefix>-agent-picker"
  // The host's agent options: its providers name the tools, its optimisation offer words the
  // agent button's label.
  records::AgentOptionsCatalog catalog;
  state::AgentPick pick;
  std::optional<ui::AnyElement> leading;
  // Written with each picker's bounds every frame, to anchor the caller's menus.
  std::shared_ptr<ui::Bounds> model_bounds = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> agent_bounds = std::make_shared<ui::Bounds>();
  bool menu_open = false;
  bool disabled = false;
  std::function<void(ui::Window&, ui::App&)> on_model_click;
  std::function<void(ui::Window&, ui::App&)> on_agent_click;
};

ui::AnyElement render_agent_model_pickers(ui::App& app, PickerBar bar);

// What stands where the pickers would when the host's agent choices could not be loaded: the
// same tab on the box's top edge, saying "Could not load the agent choices: <reason>." beside a
// "Retry" button ("<prefix>-choices-failed" and "<prefix>-choices-failed-retry"). The composer
// below keeps its text; the caller's retry asks the host again.
ui::AnyElement render_agent_choices_failed(ui::App& app, std::string_view id_prefix, std::string_view reason,
                                           std::function<void(ui::Window&, ui::App&)> on_retry);

}  // namespace views::ui
