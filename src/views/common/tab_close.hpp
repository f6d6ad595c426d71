#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include <functional>

#include "views/dialogs.hpp"
#include "views/model/workbench/arrangement.hpp"

// Closing a tab, the one way every view does it: at once when nothing would be lost, else only
// after the user confirms the warnings (unsaved edits, the busy agent of `TabSummary::close_tab_warning`).
namespace views::ui {

// `ask(warning)` shows the warning and closes when the user confirms; `now()` closes at once.
template <typename Ask, typename Now>
void close_tab_with_confirm(const records::TabSummary& tab, Ask&& ask, Now&& now) {
  if (auto warning = tab.close_tab_warning()) std::forward<Ask>(ask)(std::move(*warning));
  else std::forward<Now>(now)();
}

// Asks each question in turn, the next only once the one before is confirmed; `done` runs when
// the last is. Cancelling any of them ends it there, with nothing done.
inline void confirm_in_turn(std::vector<workbench::Confirmation> questions, dialogs::DialogCallback done,
                            ui::Window& window) {
  if (questions.empty()) return;
  const auto first = std::move(questions.front());
  questions.erase(questions.begin());
  dialogs::open_confirm({first.title, first.message, first.confirm_label},
                        [rest = std::move(questions), done = std::move(done)](ui::Window& w, ui::App& app) mutable {
                          if (rest.empty()) done(w, app);
                          else confirm_in_turn(std::move(rest), std::move(done), w);
                        },
                        window);
}

// The same with the window's confirmation dialog: `close` (the view's own close, by tab id and
// label) runs on `view`, or through its weak handle once the user confirms (nothing when the view
// has gone by then). `drop_unsaved`, given when the tab's file panes hold unsaved text, is asked
// about with the unsaved-files warning and runs on confirming, before the close.
template <typename V>
void close_tab_with_dialog(V& view, const records::TabSummary& tab, ui::Window& window, ui::Context<V>& cx,
                           void (V::*close)(std::string, std::string, ui::Window&, ui::Context<V>&),
                           std::function<void(ui::App&)> drop_unsaved = {}) {
  // Unsaved text is asked about first, then a busy agent: each is lost in its own way, so each is
  // said. The text is dropped only once both are confirmed, before the host is asked, so a
  // refused close does not bring it back.
  std::vector<workbench::Confirmation> questions;
  if (drop_unsaved) questions.push_back(workbench::confirm_discard_unsaved("tab", tab.label));
  if (auto warning = tab.close_tab_warning()) questions.push_back(std::move(*warning));
  if (questions.empty()) {
    (view.*close)(tab.id, tab.label, window, cx);
    return;
  }
  confirm_in_turn(std::move(questions),
                  [weak = cx.weak_view(), id = tab.id, label = tab.label, close,
                   drop = std::move(drop_unsaved)](ui::Window& w, ui::App& app) {
                    if (drop) drop(app);
                    (void)weak.update_in(app, w, [&](V& v, ui::Context<V>& vcx) { (v.*close)(id, label, w, vcx); });
                  },
                  window);
}

}  // namespace views::ui
