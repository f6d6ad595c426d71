#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/vault.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Small repeated elements of the document side: the rows of a folder listing and the tabs of the
// icon picker.
namespace views::ui {

// One row of a folder listing: a file, or a folder with its number of entries.
struct ListingEntry {
  std::string path;
  std::string name;
  std::optional<std::size_t> children;  // a folder's entry count; none for a file
  static ListingEntry of(const records::VaultEntry& entry);
};

// A file's name without a final ".md" (when the name is longer than two bytes); a folder's whole.
std::string listing_shown_name(const ListingEntry& entry);

// "listing-<path>": a 36 × zoom row with the "document" or "folder" icon, the name, and for a
// folder its number of entries at the right; a click hands the entry's path to `open`.
ui::AnyElement render_listing_row(ui::App& app, const ListingEntry& entry,
                                  std::function<void(const std::string&, ui::Window&, ui::App&)> open);

}  // namespace views::ui
