#pragma once

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// What a searchable list does with a change of its search field: while its search is open (the
// search state is there), the highlighted row goes back to the first and the view draws again;
// with no search open, a change means nothing to it.
template <typename View, typename SearchHandle>
void on_search_input_event(const SearchHandle& search, ui::Context<View>& cx) {
  if (!search) return;
  search->highlight = 0;
  cx.notify();
}

}  // namespace views::ui
