#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/menu/entries.hpp"

// The entries of a process row's right-click menu. Each is made with the row, before any right
// click; those that act on the page hold it weakly, so a click after the page went does nothing.
namespace views::ui {

// An entry with the copy icon that puts `text` on the clipboard as plain text.
inline menu::MenuEntry make_copy_text_entry(std::string label, std::string text) {
  return make_copy_entry(std::move(label), std::move(text));
}

// An entry whose click makes the page emit `request`, the open request its owner acts on.
template <class Page, class Request>
menu::MenuEntry make_open_entry(std::string label, std::string icon, ::ui::WeakView<Page> page, Request request) {
  return menu::MenuEntry::item(std::move(label))
      .with_icon(menu::MenuIcon::named(std::move(icon)))
      .on_select([page, request = std::move(request)](::ui::Window&, ::ui::App& app) {
        (void)page.update(app, [&](Page&, ::ui::Context<Page>& cx) { cx.emit(request); });
      });
}

// An entry whose click makes the page emit `action`, a stop, restart or start its owner sends.
template <class Page, class Action>
menu::MenuEntry make_process_action_entry(std::string label, std::string icon, ::ui::WeakView<Page> page, Action action) {
  return menu::MenuEntry::item(std::move(label))
      .with_icon(menu::MenuIcon::named(std::move(icon)))
      .on_select([page, action = std::move(action)](::ui::Window&, ::ui::App& app) {
        (void)page.update(app, [&](Page&, ::ui::Context<Page>& cx) { cx.emit(action); });
      });
}

// An entry that shows the details dialog: the title, the (label, value) pairs and the text that
// its "Copy details" copies.
inline menu::MenuEntry make_details_entry(std::string label, std::string icon, std::string title,
                                          std::vector<std::pair<std::string, std::string>> details, std::string text) {
  return menu::MenuEntry::item(std::move(label))
      .with_icon(menu::MenuIcon::named(std::move(icon)))
      .on_select([title = std::move(title), details = std::move(details), text = std::move(text)](::ui::Window& w, ::ui::App&) {
        views::ui::show_details(title, details, text, w);
      });
}

}  // namespace views::ui
