/*
 * Builds menu entries whose click writes a string to the clipboard, and offers that click handler
 * separately.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::ui {

std::function<void(::ui::Window&, ::ui::App&)> copy_entry_text(std::string text) {
  return [text = std::move(text)](::ui::Window&, ::ui::App& app) { app.clipboard().write_text(text); };
}

menu::MenuEntry make_copy_entry(std::string label, std::string text, std::optional<std::string> confirmation) {
  auto entry = menu::MenuEntry::item(std::move(label)).with_icon(menu::MenuIcon::named("copy"));
  if (confirmation) entry = std::move(entry).with_confirmation(std::move(*confirmation));
  // on_select is callable on rvalues, hence the move; the handler takes ownership of the text.
  return std::move(entry).on_select(copy_entry_text(std::move(text)));
}

}  // namespace views::ui
