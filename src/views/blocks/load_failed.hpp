#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// What a page shows in place of its content when its load failed.
namespace views::ui {

// "Could not load <subject>: <reason>." over a "Retry" button (`id` + "-retry"), in a column at
// the top left of the page, the reason being the failure's (`api::load_failure_reason`: "the
// server did not answer", "the host's answer could not be read", "the host ran into an error
// (disk full)", ...); a click calls `on_retry`, which marks the page for another load and asks
// for a redraw. A page that can fail in two places names each its own `id`.
ui::AnyElement render_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                  ui::Handler<ui::ClickEvent> on_retry, std::string_view id = "load-failed");

// The same for a page, or a tab of one, whose whole body could not load: the words near the top
// of the body and centred across it, Retry centred under them, so that every page that could not
// load looks alike whatever its body would have been (a column, a board, a canvas, a diff).
ui::AnyElement render_page_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                       ui::Handler<ui::ClickEvent> on_retry, std::string_view id = "load-failed");

// That look for a sentence already made ("Could not load this pull request: the host ran into an
// error (Bad gateway)."), with the Retry button's own id.
ui::AnyElement render_failed_note(ui::App& app, std::string sentence, ui::Handler<ui::ClickEvent> on_retry,
                                  std::string id, std::string retry_id);

// The same for one part of a page that failed while the rest of it stands, drawn in the page's
// own column in that part's place: no margin of its own, so its words line up with the parts
// above and below it.
ui::AnyElement render_part_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                       ui::Handler<ui::ClickEvent> on_retry, std::string_view id);

// The same for another kind of call that failed, in a tighter box for a place under a field:
// "Could not <what>: <reason>." over Retry, e.g. "Could not search the files: the host ran into
// an error (Service unavailable)."
ui::AnyElement render_call_failed(ui::App& app, std::string_view what, std::string_view reason,
                                  ui::Handler<ui::ClickEvent> on_retry, std::string_view id);

// The "Retry" button of those two, for a failure drawn in a box of its own: framed like every
// other Retry, with the pointing hand.
ui::AnyElement render_retry_button(std::string id, ui::Handler<ui::ClickEvent> on_retry);

// What a page whose load the host has kept a while says over its placeholders, before the request
// itself ends: "Still waiting for the host to send <what>…" in small muted words, as element `id`.
// The caller places it (its padding lines it up with the page's own column).
ui::Div render_still_waiting(ui::App& app, std::string id, std::string_view what);

}  // namespace views::ui
