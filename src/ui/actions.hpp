#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/error.hpp"
#include "ui/window.hpp"

namespace ui {

// The built-in action that does nothing. Bound to a keystroke, it masks the other bindings of
// that keystroke in its context so the key reaches the key-down listeners.
struct NoAction {
  static constexpr std::string_view kName = "ui::NoAction";
  bool operator==(const NoAction&) const = default;
};

// What the registry knows of one action type.
struct ActionInfo {
  std::string name;
  std::type_index type = typeid(void);
  // Builds the action from the JSON text of a key map entry; actions that carry data refuse.
  std::function<core::Result<AnyAction>(std::string_view json)> build;
  std::optional<std::string> documentation;
};

// Action types by their full names ("namespace::CamelCase"), so key maps can name them.
class ActionRegistry {
 public:
  ActionRegistry();

  // A unit action: built from any JSON value, which it ignores.
  template <typename A>
  void add(std::optional<std::string> documentation = std::nullopt) {
    const std::string name(A::kName);
    add_info({name, typeid(A), [](std::string_view) -> core::Result<AnyAction> { return AnyAction::of(A{}); },
              std::move(documentation)});
  }
  // An action that carries data and so cannot come from a key map.
  template <typename A>
  void add_data(std::optional<std::string> documentation = std::nullopt) {
    const std::string name(A::kName);
    add_info({name, typeid(A),
              [name](std::string_view) -> core::Result<AnyAction> {
                return core::fail(name + " cannot be built from JSON");
              },
              std::move(documentation)});
  }
  void add_info(ActionInfo info);

  core::Result<AnyAction> build(std::string_view name, std::string_view json = "null") const;
  const ActionInfo* find(std::string_view name) const;
  const ActionInfo* find(std::type_index type) const;
  std::vector<std::string> names() const;

 private:
  std::vector<ActionInfo> infos_;
};

// Two boxed actions are equal when they have one type and equal data (types without == compare
// by identity of their data).
bool same_action(const AnyAction& a, const AnyAction& b);

}  // namespace ui
