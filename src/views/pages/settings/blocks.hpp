#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/ui.hpp"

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

// The text group of a block titled `title` (heading line and description), tinted and measured
// while it is the jump target. Pages that lay out a block's pieces themselves (a group of rows
// under a heading) use it for the same look.
ui::Div render_block_texts(ui::App& app, std::string_view title, std::string_view description,
                           std::optional<ui::AnyElement> badge);

}  // namespace views::pages::settings
