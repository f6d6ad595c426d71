#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/model/settings/jump.hpp"

// The titled blocks most settings pages are a column of: a heading (with an optional badge on its
// line), a description under it and the block's control under both. A block whose heading is the
// settings navigation's jump target tints itself for a moment and reports where it lies, so that
// the page can scroll it to the middle.
namespace views::pages::settings {

// `first` opens a page or section: 2 rem above it instead of 3 rem. An empty description still
// gives its (empty) line.
ui::AnyElement render_control_row(ui::App& app, std::string_view title, std::string_view description, bool first,
                                  std::optional<ui::AnyElement> badge, ui::AnyElement control);
ui::AnyElement render_control_row_owned_description(ui::App& app, std::string_view title, std::string description,
                                                    bool first, std::optional<ui::AnyElement> badge,
                                                    ui::AnyElement control);
ui::AnyElement render_control_row_owned(ui::App& app, std::string title, std::string description, bool first,
                                        ui::AnyElement control);
ui::AnyElement render_control_row_plain(ui::App& app, std::string_view title, std::string_view description, bool first,
                                        ui::AnyElement control);

// Centres a rectangle (x, y, width, height in window pixels) in the scroll area; nothing for one
// of no height (not laid out yet).
void scroll_to_center(const ui::ScrollHandle& scroll, const std::array<float, 4>& rect);

// The text group of a block titled `title` (heading line and description), tinted and measured
// while it is the jump target. Pages that lay out a block's pieces themselves (a group of rows
// under a heading) use it for the same look.
ui::Div render_block_texts(ui::App& app, std::string_view title, std::string_view description,
                           std::optional<ui::AnyElement> badge);

// Once per jump, when the target block has been drawn: on the next frame the page's scroll area
// puts it in the middle (clamped to the ends), and the page is drawn again; while a jump is under
// way the page keeps frames coming, so that the tint fades. A page gone by then is left alone.
template <typename Page>
void follow_jump_target(const ui::ScrollHandle& scroll, ui::Window& window, ui::Context<Page>& cx) {
  if (auto cell = take_jump_scroll_cell(cx.app())) {
    window.on_next_frame([scroll, cell = *cell, weak = cx.weak_view()](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](Page&, ui::Context<Page>& pcx) {
        scroll_to_center(scroll, *cell);
        pcx.notify();
      });
    });
  }
  if (jump_active(cx.app())) window.request_animation_frame();
}

}  // namespace views::pages::settings
