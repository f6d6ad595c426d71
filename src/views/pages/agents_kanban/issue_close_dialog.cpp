/*
 * Opens the closing question and lays out its text and buttons. The request moves into one shared,
 * read-only copy held by the layout callback and by both closing buttons, so a layout can be
 * repeated without using it up. A closing button reaches the board through the request's weak
 * handle and hands it the issue with the chosen status.
 */
#include "views/pages/agents_kanban/issue_close_dialog.hpp"

#include <memory>

#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/blocks/look.hpp"

namespace views::pages::agents_kanban {

namespace {
// One paragraph of the dialog, wrapping rather than cut off; `size` is given before zoom and
// look.px scales it.
ui::AnyElement line(const ui::Look& look, std::string text, float size, const theme::Color& color, bool strong = false) {
  auto d = ui::div().text_size(look.px(size)).text_color(ui::hsla(color));
  if (strong) d = std::move(d).font_weight(500);
  return std::move(d).child(ui::text(std::move(text)).whitespace_normal());
}
}  // namespace

void open_issue_close_dialog(IssueCloseRequest request, ui::Window& window) {
  auto req = std::make_shared<const IssueCloseRequest>(std::move(request));
  ui::kit::open_dialog(window, [req](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { build_issue_close_dialog(req, d, w, a); });
}

void build_issue_close_dialog(const std::shared_ptr<const IssueCloseRequest>& req, ui::kit::Dialog& d, ui::Window&,
                              ui::App& a) {
  const ui::Look look(a);
  const auto& c = look.c();
  // Zoom is applied by hand here: at 1.25 the dialog is 650 wide.
  d.width = 520 * look.z;
  d.close_button = false;
  d.content.push_back(line(look, req->title, 13, c.fg(), true));
  d.content.push_back(line(look, req->description, 13, c.fg_muted()));
  d.content.push_back(line(look, "Done and Canceled are final: nothing moves an issue out of them on its own.", 12, c.fg_subtle()));
  // Makes the click handler for one final status. The handler holds `req` itself, so the issue is
  // still there to read after the dialog has been closed.
  auto close_as = [req](records::IssueStatus status) {
    return [req, status](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
      ui::kit::close_dialog(w);
      (void)req->board.update_in(app, w, [&](AgentsKanban& board, ui::Context<AgentsKanban>& cx) {
        board.apply_finish_answer(req->issue, status, cx);
      });
    };
  };
  d.footer = ui::div()
                 .flex_row()
                 .justify_end()
                 .gap(ui::rems(0.5f))
                 .child(ui::kit::button("done-cancel", "Cancel").ghost().on_click([](const ui::ClickEvent&, ui::Window& w, ui::App&) {
                   ui::kit::close_dialog(w);
                 }))
                 .child(ui::kit::button("done-canceled", "Close without merging").on_click(close_as(records::IssueStatus::Canceled)))
                 .child(ui::kit::button("done-merged", "Merged, mark done").primary().on_click(close_as(records::IssueStatus::Done)));
}

}  // namespace views::pages::agents_kanban
