#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/sidebar.hpp"

// What a titled section's row of the sidebar does with a drag held over it: another section
// takes the place before or after it, a group goes first among the spaces, a document leaves its
// folder for the top of the documents. Pure, so that the rules are tested as tables.
namespace views::sidebar {

// The row's key in the sidebar's drop target: "section:" and the section's key.
inline std::string section_drop_key(std::string_view key) { return "section:" + std::string(key); }

// Where a drag over the row of section `key` would land: none while the pointer is outside the
// row; a section (not this one) before it in the row's upper half, after it in the lower half,
// only when both keys are in `order`; a group before the "spaces" section, in either half; a
// document or folder into the "documents" section; nothing for any other kind.
std::optional<DropPosition> section_drop_position(const std::vector<std::string>& order, std::string_view key,
                                                  const SidebarDrag& drag, bool inside, bool upper_half);

// `order` with `dragged` moved before `target` (after it for `After`), or to the end when `target`
// is not in it.
std::vector<std::string> move_section(std::vector<std::string> order, const std::string& dragged,
                                      const std::string& target, DropPosition position);

}  // namespace views::sidebar
