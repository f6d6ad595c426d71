#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// A page header's action chip: 28 × zoom high, padded 10 by 6, an optional 14-pixel icon before
// the 12-pixel label, coloured by its tone. Tones 0 and 2 are the page's main action (the accent
// fill); 4, and any tone without a colour of its own, the quiet control fill. The caller adds the
// click, and the dimming of a chip that cannot act yet.
ui::Div render_tone_chip(ui::App& app, std::string id, std::optional<std::string_view> icon, std::string label,
                         std::uint8_t tone);

}  // namespace views::ui
