#pragma once

#include <string>
#include <utility>

#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include <functional>

#include "views/dialogs.hpp"
#include "views/model/workbench/arrangement.hpp"

// Closing a tab, the one way every view does it: at once when nothing would be lost, else only
// after the user confirms the warning of `close_tab_warning` (a busy agent, unsaved edits).
namespace views::common {

// `ask(warning)` shows the warning and closes when the user confirms; `now()` closes at once.
template <typename Ask, typename Now>
void close_tab_with_confirm(const records::TabSummary& tab, Ask&& ask, Now&& now) {
  if (auto warning = workbench::close_tab_warning(tab)) std::forward<Ask>(ask)(std::move(*warning));
  else std::forward<Now>(now)();
}

// The same with the window's confirmation dialog: `close` (the view's own close, by tab id and
// label) runs on `view`, or through its weak handle once the user confirms (nothing when the view
// has gone by then). `drop_unsaved`, given when the tab's file panes hold unsaved text, is asked
// about with the unsaved-files warning and runs on confirming, before the close.
template <typename V>
void close_tab_with_dialog(V& view, const records::TabSummary& tab, ui::Window& window, ui::Context<V>& cx,
                           void (V::*close)(std::string, std::string, ui::Window&, ui::Context<V>&),
                           std::function<void(ui::App&)> drop_unsaved = {}) {
  // Unsaved text is asked about first; confirming drops it before the host is asked, so a refused
  // close does not bring it back.
  if (drop_unsaved) {
    const auto warning = workbench::confirm_discard_unsaved("tab", tab.label);
    dialogs::open_confirm({warning.title, warning.message, warning.confirm_label},
                          [weak = cx.weak_view(), id = tab.id, label = tab.label, close,
                           drop = std::move(drop_unsaved)](ui::Window& w, ui::App& app) {
                            drop(app);
                            (void)weak.update_in(app, w, [&](V& v, ui::Context<V>& vcx) { (v.*close)(id, label, w, vcx); });
                          },
                          window);
    return;
  }
  close_tab_with_confirm(
      tab,
      [&](workbench::Confirmation warning) {
        dialogs::open_confirm({warning.title, warning.message, warning.confirm_label},
                              [weak = cx.weak_view(), id = tab.id, label = tab.label, close](ui::Window& w, ui::App& app) {
                                (void)weak.update_in(app, w, [&](V& v, ui::Context<V>& vcx) { (v.*close)(id, label, w, vcx); });
                              },
                              window);
      },
      [&] { (view.*close)(tab.id, tab.label, window, cx); });
}

}  // namespace views::common
