#pragma once

#include <algorithm>
#include <vector>

#include "records/conversations.hpp"

// Reductions of a list before a view draws it: the survivors keep their order, the others go.
namespace views::ui {

// The chat conversations only; one without a mode counts as a terminal one. What a page that
// lists conversations shows in studio mode.
std::vector<records::ConversationSummary> keep_chat_conversations(std::vector<records::ConversationSummary> conversations);

// The items whose `kind` is among `fitting` (the kinds that fit where they are shown); none for
// an empty list.
template <class Item, class Kind>
std::vector<Item> keep_fitting_kinds(std::vector<Item> items, const std::vector<Kind>& fitting) {
  std::erase_if(items, [&](const Item& item) { return std::ranges::find(fitting, item.kind) == fitting.end(); });
  return items;
}

}  // namespace views::ui
