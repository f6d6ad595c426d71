/*
 * Loads the bindings of one batch under a shared context and adds them to the key map together, so
 * a text that fails to load leaves none of its batch behind.
 */
#include "views/action_bindings.hpp"

#include <string>
#include <vector>

#include "core/error.hpp"

namespace views {

void add_fixed_bindings(ui::App& app, std::optional<std::string_view> context,
                        std::initializer_list<FixedBinding> binds) {
  std::vector<ui::KeyBinding> batch;
  batch.reserve(binds.size());
  for (const auto& b : binds) {
    auto binding = ui::KeyBinding::load(b.keys, b.action, context);
    if (!binding) core::fatal("key binding \"" + std::string(b.keys) + "\": " + binding.error().message());
    batch.push_back(std::move(*binding));
  }
  app.global<ui::Keymap>().add(std::move(batch));
}

}  // namespace views
