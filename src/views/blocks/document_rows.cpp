/*
 * Turns vault entries into the rows of a folder listing. `ListingEntry::of` flattens a folder or
 * file into a path, a name and an optional count, and `render_listing_row` draws that. Whether the
 * count is present is what tells a folder from a file from then on, in the shown name, the icon
 * and the number at the right.
 */
#include "views/blocks/document_rows.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ListingEntry ListingEntry::of(const records::VaultEntry& entry) {
  if (const auto* folder = std::get_if<records::VaultEntry::Folder>(&entry))
    return {folder->path, folder->name, folder->children.size()};
  const auto& file = std::get<records::VaultEntry::File>(entry);
  return {file.path, file.name, std::nullopt};
}

std::string listing_shown_name(const ListingEntry& entry) {
  const std::string& name = entry.name;
  // "notes.md" has 8 bytes and keeps the first 5, "notes". The match is case-sensitive, so
  // "notes.MD" stays whole, as does a folder called "old.md".
  if (!entry.children && name.size() > 2 && name.ends_with(".md")) return name.substr(0, name.size() - 3);
  return name;
}

ui::AnyElement render_listing_row(ui::App& app, const ListingEntry& entry,
                                  std::function<void(const std::string&, ui::Window&, ui::App&)> open) {
  const Look look(app);
  const auto& c = look.c();
  const bool folder = entry.children.has_value();
  auto row = ui::div()
                 .id("listing-" + entry.path)
                 .h(look.px(36))
                 .flex_row()
                 .items_center()
                 .gap(look.px(10))
                 .rounded(look.px(6))
                 .px(ui::rems(0.5f))
                 .font_weight(500)
                 .text_color(hsla(c.fg_muted()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg())))
                 .child(make_icon(folder ? "folder" : "document", look.zoomed(14), hsla(c.fg_subtle())))
                 .child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(listing_shown_name(entry))));
  // The count may be dereferenced only under this test; a folder with no entries shows "0".
  if (folder) {
    row = std::move(row).child(ui::div()
                                   .ml_auto()
                                   .flex_none()
                                   .text_size(look.px(12))
                                   .font_weight(400)
                                   .text_color(hsla(c.fg_faint()))
                                   .child(ui::text(std::to_string(*entry.children))));
  }
  // The handler owns copies of the path and the callback, because `entry` may be gone by the time
  // of the click. With an empty `open` a click does nothing.
  return std::move(row).on_click([path = entry.path, open = std::move(open)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    if (open) open(path, w, a);
  });
}

}  // namespace views::ui
