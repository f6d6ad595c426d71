/*
 * Keeps the known actions in registration order and finds them by a linear scan over name or type.
 * Building by name looks the entry up and calls its own builder, whose error is passed on.
 */
#include "ui/actions.hpp"

#include <algorithm>

namespace ui {

ActionRegistry::ActionRegistry() { add<NoAction>(); }

// Registering a name again replaces its entry in place, so names stay unique and keep their
// position.
void ActionRegistry::add_info(ActionInfo info) {
  auto it = std::find_if(infos_.begin(), infos_.end(), [&](const ActionInfo& i) { return i.name == info.name; });
  if (it != infos_.end()) *it = std::move(info);
  else infos_.push_back(std::move(info));
}

// The pointer leads into infos_, so a later add_info can invalidate it.
const ActionInfo* ActionRegistry::find(std::string_view name) const {
  for (const auto& i : infos_)
    if (i.name == name) return &i;
  return nullptr;
}

const ActionInfo* ActionRegistry::find(std::type_index type) const {
  for (const auto& i : infos_)
    if (i.type == type) return &i;
  return nullptr;
}

core::Result<AnyAction> ActionRegistry::build(std::string_view name, std::string_view json) const {
  const auto* info = find(name);
  if (!info) return core::fail("no action named \"" + std::string(name) + "\"");
  return info->build(json);
}

std::vector<std::string> ActionRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& i : infos_) out.push_back(i.name);
  return out;
}

bool same_action(const AnyAction& a, const AnyAction& b) {
  if (a.type != b.type) return false;
  // Shared data counts as equal even for a type without an equality function.
  if (a.data == b.data) return true;
  if (a.equal) return a.equal(a.data.get(), b.data.get());
  return false;
}

}  // namespace ui
