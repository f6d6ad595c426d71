#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/vault.hpp"
#include "ui/ui.hpp"

// Small repeated elements of the document side: the rows of a folder listing, the tabs of the
// icon picker, and the lines of an archived conversation's written files.
namespace views::blocks {

// A file's name without a final ".md" (when the name is longer than two bytes); a folder's whole.
std::string listing_shown_name(const records::VaultEntry& entry);

// "listing-<path>": a 36 × zoom row with the "document" or "folder" icon, the name, and for a
// folder its number of entries at the right; a click hands the entry's path to `open`.
ui::AnyElement render_listing_row(ui::App& app, const records::VaultEntry& entry,
                                  std::function<void(const std::string&, ui::Window&, ui::App&)> open);

// "icon-tab-<tab>" (its byte): selected on `hover` in `fg`; a click always calls `choose` with the tab.
ui::AnyElement render_picker_tab(ui::App& app, std::uint8_t tab, std::string_view label, std::uint8_t current,
                                 std::function<void(std::uint8_t, ui::Window&, ui::App&)> choose);

// The path as wrapping text, 12 × zoom in `fg-muted`.
ui::AnyElement render_written_file_line(ui::App& app, std::string_view path);

}  // namespace views::blocks
