#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Lists drawn as a container's children: one builder per list turns an item and its position into
// an element, and the container takes the elements in list order.
namespace views::ui {

// Appends to `children` the element `build(item, position)` makes of each item, in list order.
// A builder that answers with an optional ends the list at its first empty answer (a list whose
// items say where it ends); one that answers with an element always goes to the last item. Room
// for every item is made first, so a long list is not regrown as it is filled.
template <typename Items, typename Build>
void extend_children_from_items(::ui::ElementList& children, const Items& items, Build&& build) {
  children.reserve(children.size() + std::size(items));
  std::size_t position = 0;
  for (const auto& item : items) {
    using Made = std::decay_t<decltype(build(item, position))>;
    if constexpr (std::is_same_v<Made, std::optional<::ui::AnyElement>>) {
      std::optional<::ui::AnyElement> made = build(item, position);
      if (!made) return;
      if (*made) children.push_back(std::move(*made));
    } else {
      ::ui::AnyElement made = build(item, position);
      if (made) children.push_back(std::move(made));
    }
    ++position;
  }
}

}  // namespace views::ui
