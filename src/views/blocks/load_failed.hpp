#pragma once

#include <functional>
#include <string_view>

#include "ui/ui.hpp"

// What a page shows in place of its content when its load failed.
namespace views::blocks {

// "Could not load <subject>: <reason>." over a "Retry" button ("load-failed-retry"), in a column
// at the top left of the page, the reason being the failure's (`api::failure_reason`: "the
// server did not answer", "the host's answer could not be read", ...); a click calls `on_retry`,
// which marks the page for another load and asks for a redraw.
ui::AnyElement render_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                  ui::Handler<ui::ClickEvent> on_retry);

}  // namespace views::blocks
