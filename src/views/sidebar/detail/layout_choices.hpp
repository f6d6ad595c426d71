#pragma once

#include "records/layout_keys.hpp"

// The sidebar's list choices that outlive the app in the client layout ("layout.json"): the pull
// requests grouped by space, the Run tab grouped by kind, and the program's own processes shown.
// The root view copies them into the sidebar when it builds it, and saves them when the sidebar
// changes them.
namespace views::sidebar {

struct ListChoices {
  bool pulls_by_space = false;
  bool run_by_kind = false;
  bool run_show_vasdel = false;
  bool operator==(const ListChoices&) const = default;
};

inline ListChoices list_choices_of(const records::ClientLayout& layout) {
  return {layout.pulls_by_space, layout.run_by_kind, layout.run_show_vasdel};
}

// Copies the Run tab's two choices into the layout, both when either differs; true then (the
// caller saves).
inline bool copy_running_flags(const ListChoices& choices, records::ClientLayout& layout) {
  if (layout.run_by_kind == choices.run_by_kind && layout.run_show_vasdel == choices.run_show_vasdel) return false;
  layout.run_by_kind = choices.run_by_kind;
  layout.run_show_vasdel = choices.run_show_vasdel;
  return true;
}

// Copies the pull requests' grouping into the layout; true when it differed (the caller saves).
inline bool copy_pulls_by_space(const ListChoices& choices, records::ClientLayout& layout) {
  if (layout.pulls_by_space == choices.pulls_by_space) return false;
  layout.pulls_by_space = choices.pulls_by_space;
  return true;
}

}  // namespace views::sidebar
