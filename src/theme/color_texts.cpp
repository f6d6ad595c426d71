/*
 * Copies each slot's name and formats its colour as hex, so the pairs outlive the slots' string
 * views.
 */
#include "theme/color_texts.hpp"

namespace theme {

std::vector<std::pair<std::string, std::string>> list_color_texts(std::span<const ColorSlot> slots) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(slots.size());
  for (const auto& slot : slots) out.emplace_back(std::string(slot.name), format_hex_color(slot.color));
  return out;
}

}  // namespace theme
