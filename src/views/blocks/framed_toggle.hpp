#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// A toggle drawn as one segment in a thin frame, the same frame a segmented control has: raised
// on `control` while it is on.
namespace views::ui {

// The segment bears `id`; a click hands `on_toggle` the state it asks for (the opposite of
// `selected`, as the toggle was drawn).
// The thin frame a segmented control's segments sit in, around one segment.
ui::Div render_segment_frame(ui::App& app, ui::AnyElement segment);

ui::Div render_framed_toggle(ui::App& app, std::string id, std::string_view label, std::string_view icon, bool selected,
                             std::function<void(bool, ui::Window&, ui::App&)> on_toggle);

}  // namespace views::ui
