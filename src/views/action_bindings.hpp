#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "ui/keymap.hpp"

// How a view declares its actions and its fixed key bindings. Each view keeps its own in a
// "<view>_keys" header beside it; an action's name ("terminal::ZoomIn") is what key maps and the
// action registry know it by, whatever C++ namespace the type lives in.

// An action without data: any two values are equal, and it is built from any JSON value.
#define VASDEL_UNIT_ACTION(prefix, Name)                          \
  struct Name {                                                   \
    static constexpr std::string_view kName = #prefix "::" #Name; \
    bool operator==(const Name&) const = default;                 \
  }

namespace views {

struct FixedBinding {
  std::string_view keys;
  ::ui::AnyAction action;
};

template <typename A>
::ui::AnyAction act() {
  return ::ui::AnyAction::of(A{});
}

// Adds one batch of bindings to the app's key map, in order. Their texts are part of the
// program, so one that does not load is a mistake in the program itself and ends it.
void add_fixed_bindings(::ui::App& app, std::optional<std::string_view> context,
                        std::initializer_list<FixedBinding> binds);

}  // namespace views
