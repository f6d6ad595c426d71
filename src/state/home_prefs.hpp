#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"

// The unsent state of the home page's composer ("home.json"): draft, space, attachments, the
// background switch and the chosen agent.
namespace records {
struct AgentOptionsCatalog;
struct AgentContext;
}
namespace json {
class Value;
}
namespace ui {
class App;
class Window;
}

namespace state {

struct AgentPick {
  std::string tool;
  std::optional<std::string> seat;
  std::optional<std::string> model;
  std::optional<std::string> effort;
  std::optional<std::string> mode;
  std::optional<std::string> caveman;
  std::optional<bool> follows_default;
  bool operator==(const AgentPick&) const = default;

  // The pick that can be used: the host's default tool when nothing usable is stored; every
  // member the tool does not offer dropped; `follows_default` always set.
  static AgentPick reconcile_with_providers(const std::optional<AgentPick>& stored,
                                            const records::AgentOptionsCatalog& catalog);
  // The pick in chat mode or out of it, reconciled.
  static AgentPick with_chat_mode(AgentPick pick, bool chat, const records::AgentOptionsCatalog& catalog);
  // The agent part of a start request: "seat", "model", "effort", "caveman", "mode" as set (a
  // tool other than the default names itself as the seat), or none when it would say nothing.
  static std::optional<json::Value> launch_options(const AgentPick& pick, const records::AgentOptionsCatalog& catalog);
  // A chat conversation's choice as a pick: its tool, its seat when that is not the tool's own,
  // the model and effort it was launched with, in chat mode and not following the default.
  static AgentPick from_context(const records::AgentContext& context);
  // A new chat agent's launch options: "seat" (the tool when no seat), "model" and "effort" when
  // set, then "mode": "chat".
  static json::Value chat_launch_options(const AgentPick& pick);
  // The chooser button's label: the tool's name, then " · " and the optimisation word.
  static std::string describe_tool_and_optimization(const AgentPick& pick, const records::AgentOptionsCatalog& catalog);

  // The agent menus' entries (views/common/agent_menus.cpp): each hands a whole pick to the menu's
  // pick setter, which keeps or applies it.
  using PickSetter = std::shared_ptr<const std::function<void(AgentPick, ui::Window&, ui::App&)>>;
  // A pick entry's click: a copy of the pick the entry was built with goes to the setter.
  static void choose_entry(const AgentPick& pick, const PickSetter& setter, ui::Window& window, ui::App& app);
  // "Type a model…": opens the "Model" prompt for the provider, starting from the pick's model.
  static void prompt_typed_model(const AgentPick& pick, const std::string& provider_name, const PickSetter& setter,
                                 ui::Window& window);
  // What the prompt says of a typed name: none when it is taken (an empty field is, as no model),
  // else "A model name has no spaces or shell characters."
  static std::optional<std::string> check_typed_model(std::string_view text);
  // The prompt's confirmation: the pick with the typed model goes to the setter; a refused name
  // changes nothing.
  static void apply_typed_model(const AgentPick& pick, const PickSetter& setter, std::string_view text,
                                ui::Window& window, ui::App& app);
};

struct HomePrefs {
  std::optional<std::string> target;
  std::string draft;
  std::vector<std::filesystem::path> attachments;
  bool background = false;
  std::optional<AgentPick> agent;
  bool operator==(const HomePrefs&) const = default;

  static std::filesystem::path resolve_file_path();
  static HomePrefs load(const std::filesystem::path& path);
  // Where pasted images are kept: the file's path with its extension replaced by "pasted".
  static std::filesystem::path pasted_folder(const std::filesystem::path& path);
  // Fails, writing nothing, when an attachment path is not valid UTF-8.
  core::Result<std::string> to_text() const;
  [[nodiscard]] core::Result<void> save_to(const std::filesystem::path& path) const;
};

}  // namespace state

template <>
inline constexpr auto json::description<state::AgentPick> = json::record(
    "AgentPick", json::defaulted("tool", &state::AgentPick::tool),
    json::defaulted("seat", &state::AgentPick::seat),
    json::defaulted("model", &state::AgentPick::model),
    json::defaulted("effort", &state::AgentPick::effort),
    json::defaulted("mode", &state::AgentPick::mode),
    json::defaulted("caveman", &state::AgentPick::caveman),
    json::defaulted("follows_default", &state::AgentPick::follows_default));

template <>
inline constexpr auto json::description<state::HomePrefs> = json::record(
    "HomePrefs", json::defaulted("target", &state::HomePrefs::target),
    json::defaulted("draft", &state::HomePrefs::draft),
    json::defaulted("attachments", &state::HomePrefs::attachments),
    json::defaulted("background", &state::HomePrefs::background),
    json::defaulted("agent", &state::HomePrefs::agent));
