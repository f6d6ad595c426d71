#pragma once

#include <functional>
#include <string_view>

#include "ui/ui.hpp"

// What a page shows in place of its content when the host did not answer its load.
namespace views::blocks {

// "Could not load <subject>: the server did not answer." over a "Retry" button
// ("load-failed-retry"), in a column at the top left of the page; a click calls `on_retry`,
// which marks the page for another load and asks for a redraw.
ui::AnyElement render_load_failed(ui::App& app, std::string_view subject, ui::Handler<ui::ClickEvent> on_retry);

}  // namespace views::blocks
