/*
 * Compares trimmed texts, so "a " against "a" is no change, but returns typed text untrimmed.
 */
#include "views/app_tabs/rename.hpp"

#include "core/text.hpp"

namespace views::app_tabs {

std::optional<std::string> rename_result(std::string_view typed, std::string_view starting) {
  if (core::trim(typed) == core::trim(starting)) return std::nullopt;
  return std::string(typed);
}

}  // namespace views::app_tabs
