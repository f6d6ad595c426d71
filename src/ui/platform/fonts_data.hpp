#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace ui::platform {

struct EmbeddedFont {
  std::string_view name;
  std::span<const unsigned char> data;
};

// Inter 400/500/600 and JetBrains Mono regular and bold, as built into the binary.
std::vector<EmbeddedFont> embedded_fonts();

}  // namespace ui::platform
