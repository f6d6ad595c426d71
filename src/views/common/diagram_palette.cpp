/*
 * Flattens the current look into one JSON object of role names and texts, converting each colour
 * to RGB on the way.
 */
#include "views/common/diagram_palette.hpp"

#include <algorithm>
#include <cstdint>

#include "json/json.hpp"
#include "theme/theme.hpp"
#include "views/blocks/look.hpp"

namespace views::common {

json::Value diagram_palette(ui::App& app) {
  const blocks::Look look(app);
  const auto& c = look.c();
  // Clamping comes before the cast, as a channel above 1 would spill into its neighbour's bits and
  // a negative one has no defined conversion. Adding 0.5 rounds to nearest: (1, 0.5, 0) gives 255,
  // 128, 0, packed as 0xFF8000.
  auto hex = [](const theme::Color& color) {
    const theme::Color rgba = theme::hsla_to_rgba(color);
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return theme::format_hex_color((byte(rgba.x) << 16) | (byte(rgba.y) << 8) | byte(rgba.z));
  };
  json::Object palette;
  palette.insert("bg", json::Value(hex(c.app())));
  palette.insert("fg", json::Value(hex(c.fg())));
  palette.insert("muted", json::Value(hex(c.fg_muted())));
  palette.insert("line", json::Value(hex(c.line())));
  palette.insert("surface", json::Value(hex(c.panel())));
  palette.insert("surface-alt", json::Value(hex(c.control())));
  palette.insert("border", json::Value(hex(c.panel_line())));
  palette.insert("accent", json::Value(hex(c.accent())));
  palette.insert("font", json::Value("Inter"));
  palette.insert("font-mono", json::Value("JetBrains Mono"));
  return json::Value(std::move(palette));
}

}  // namespace views::common
