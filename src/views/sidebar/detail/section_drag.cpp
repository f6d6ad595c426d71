#include "views/sidebar/detail/section_drag.hpp"

#include <algorithm>
#include <variant>

#include "views/sidebar/detail/row_actions.hpp"

namespace views::sidebar {

std::optional<DropPosition> section_drop_position(const std::vector<std::string>& order, std::string_view key,
                                                  const SidebarDrag& drag, bool inside, bool upper_half) {
  if (!inside) return std::nullopt;
  const auto listed = [&](std::string_view k) { return std::ranges::find(order, k) != order.end(); };
  if (const auto* section = std::get_if<sidebar::drag::Section>(&drag.item)) {
    if (section->key == key || !listed(section->key) || !listed(key)) return std::nullopt;
    return upper_half ? DropPosition::Before : DropPosition::After;
  }
  if (std::holds_alternative<sidebar::drag::Group>(drag.item))
    return key == "spaces" ? std::optional(DropPosition::Before) : std::nullopt;
  if (std::holds_alternative<sidebar::drag::Document>(drag.item))
    return key == "documents" ? std::optional(DropPosition::Into) : std::nullopt;
  return std::nullopt;
}

std::vector<std::string> move_section(std::vector<std::string> order, const std::string& dragged,
                                      const std::string& target, DropPosition position) {
  const auto at = tab_drop_index(order, dragged, target, position == DropPosition::After ? 1 : 0);
  std::erase(order, dragged);
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(at, order.size())), dragged);
  return order;
}

}  // namespace views::sidebar
