// The issues page's board: a column for each group, a card for each issue.
#include "views/pages/issues/issues_render.hpp"
#include "views/blocks/drag_chip.hpp"

namespace views::pages::issues {
namespace {

// What follows the pointer while a board card is dragged: the issue's title in a chip.
class IssueGhost {
 public:
  static constexpr std::string_view kTypeName = "IssueGhost";
  explicit IssueGhost(std::string title) : title_(std::move(title)) {}
  ui::AnyElement render(ui::Window&, ui::Context<IssueGhost>& cx) {
    return ui::render_drag_chip(cx.app(), title_, {ui::DragChipKind::Menu, "issue-ghost", true});
  }

 private:
  // Owned by the ghost, so what is drawn under the pointer does not depend on the card or its row,
  // which may be rebuilt during the drag.
  std::string title_;
};

}  // namespace

// Stacks a head row, the title, the labels and a row of small facts; most parts appear only if the
// view's state shows their property. The page is reached through a weak handle, and a page that is
// gone gives an empty element. What wraps the card at the end depends on drag: a plain page link,
// or a card that can be dragged and dropped on and has the link's actions added.
ui::AnyElement IssuesPage::render_board_card(const ui::WeakView<IssuesPage>& weak, const IssueRow& row,
                                             const iv::IssueViewState& state, bool drag, ui::Window&, ui::App& app) {
  // The strong handle has to stay in scope as long as page is used, since page is a reference read
  // through it.
  const auto strong = weak.upgrade();
  if (!strong) return ui::AnyElement(ui::div());
  const IssuesPage& page = strong->read(app);
  const Look look(app);
  const auto& c = look.c();
  const auto subtle_icon = [&](std::string_view name) {
    return ui::make_icon(name, look.zoomed(12), hsla(c.fg_subtle()));
  };
  // A reference into the issue list, good for this build only. The handlers below run later, so
  // they capture copies of the id, key and title and never this reference.
  const records::IssueEntry& issue = *row.issue;
  // Selection goes by row key, while the fading of a dragged card goes by issue id. Were an issue
  // to have two rows, one would be marked as selected but both would fade.
  const bool selected = page.selected_row_key_ && *page.selected_row_key_ == row.key;
  auto head = ui::div().flex_row().items_center().gap(look.px(6));
  // Each builder call consumes the element and hands it back, so every optional part has to be
  // moved in and assigned again.
  if (has_property(state, IssueProperty::Priority)) head = std::move(head).child(views::issues::render_issue_priority_icon(app, issue.priority, look.zoomed(14)));
  if (has_property(state, IssueProperty::Id))
    head = std::move(head).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
        ui::text(issue.identifier).whitespace_nowrap()));
  // An id that is missing from the names adds nothing to the head, rather than an empty text that
  // would still take a gap.
  if (has_property(state, IssueProperty::Workspace) && page.workspace_names_)
    if (auto it = page.workspace_names_->find(issue.workspace_id); it != page.workspace_names_->end())
      head = std::move(head).child(ui::div().min_w(ui::px(0)).flex_shrink().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
          ui::text(it->second).truncate()));
  // An empty stretch that takes the spare width: what is added before it stays left, and the agent
  // and status icons after it go to the right edge. It is added whatever properties are shown.
  head = std::move(head).child(ui::div().flex_1());
  if (has_property(state, IssueProperty::Agent) && has_agent_link(issue))
    head = std::move(head).child(subtle_icon("bot"));
  // Under status grouping the column already stands for the status, so the icon would repeat it on
  // every card.
  if (has_property(state, IssueProperty::Status) && state.grouping != iv::IssueGrouping::Status)
    head = std::move(head).child(views::issues::render_issue_status_icon(app, issue.status, look.zoomed(12)));
  // The border is one wide whether or not the card is selected; only its colour changes, so moving
  // the selection does not shift the layout. flex_none keeps the card at its own height.
  auto card = ui::div()
                  .id("issue-card-" + row.key)
                  .w_full()
                  .flex_none()
                  .flex_col()
                  .pt(look.px(8))
                  .pb(look.px(8))
                  .px(look.px(10))
                  .gap(look.px(6))
                  .rounded(look.px(6))
                  .border(1)
                  .border_color(hsla(selected ? c.accent() : c.line()))
                  .bg(hsla(c.panel()))
                  .shadow({ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)},
                           ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}})
                  .cursor_pointer()
                  .hover(ui::HoverStyle().bg(hsla(c.hover())))
                  .when(page.dragged_issue_id_ && *page.dragged_issue_id_ == issue.id,
                        [](ui::Div d) { return std::move(d).opacity(0.4f); })
                  .child(std::move(head))
                  .child(ui::div()
                             .text_size(look.px(13))
                             .line_height(look.px(20))
                             .font_weight(500)
                             .text_color(hsla(is_finished(issue) ? c.fg_subtle() : c.fg()))
                             .child(ui::text(issue.title).whitespace_normal().line_clamp(2)));
  // The same cursor is handed to each next_label_chip call, and the loop ends at the first empty
  // result. The row is added only if a chip came out, because an empty child would still cost the
  // card one more gap of 6.
  if (has_property(state, IssueProperty::Labels)) {
    auto labels = ui::div().flex_row().flex_wrap().gap(ui::rems(0.25f));
    bool any = false;
    std::size_t at = 0;
    while (auto chip = next_label_chip(issue.label_ids, at, page, app)) {
      labels = std::move(labels).child(std::move(*chip));
      any = true;
    }
    if (any) card = std::move(card).child(std::move(labels));
  }
  // Built before it is known whether anything goes in. any_meta must be set by each branch that
  // adds a part, or the whole row is dropped at the end.
  auto meta = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).min_w(ui::px(0)).text_size(look.px(12)).text_color(
      hsla(c.fg_subtle()));
  bool any_meta = false;
  if (has_property(state, IssueProperty::Pr))
    if (auto number = request_number_text(issue)) {
      meta = std::move(meta).child(ui::div().flex_row().items_center().gap(ui::rems(0.25f)).child(subtle_icon("pull-request")).child(
          ui::text(std::move(*number))));
      any_meta = true;
    }
  // Left out in studio mode even if the property is on. The zero minimum widths let a long branch
  // name shrink and be cut instead of pushing the row wider than the card.
  if (has_property(state, IssueProperty::Branch) && !is_studio())
    if (const auto* b = first_branch(issue)) {
      meta = std::move(meta).child(ui::div().flex_row().items_center().gap(ui::rems(0.25f)).min_w(ui::px(0)).child(
          subtle_icon("branch")).child(ui::div().min_w(ui::px(0)).child(ui::text(b->name).truncate())));
      any_meta = true;
    }
  // No property governs this count: it shows whenever there is at least one sub-issue.
  if (row.sub_issue_count > 0) {
    meta = std::move(meta).child(ui::text(sub_issue_text(row.sub_issue_count)).whitespace_nowrap());
    any_meta = true;
  }
  // The automatic left margin pushes the date to the right edge, whatever stands before it.
  if (has_property(state, IssueProperty::Due) && issue.due_date) {
    meta = std::move(meta).child(ui::div().ml_auto().child(ui::text(issue::format_due_date(*issue.due_date)).whitespace_nowrap()));
    any_meta = true;
  }
  if (any_meta) card = std::move(card).child(std::move(meta));
  // Both handlers hold the page weakly, so a card does not keep a closed page alive, and the
  // result of the update is dropped because there is nothing left to do then. Moving over the card
  // passes the row's key, since selection is by row; a click passes the issue's id.
  card = std::move(card)
             .on_mouse_move([weak = weak, key = row.key](const ui::MouseMoveEvent&, ui::Window& w, ui::App& app) {
               (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.select_issue_under_pointer(key, pcx); });
             })
             .on_click([weak = weak, id = issue.id](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
               (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.emit_open_issue(id, pcx); });
             });
  // The target is used by both ways out below, while the shared open callback serves only the
  // draggable one.
  const records::SavedPage target{records::saved_page::Issue{issue.id}};
  auto open = std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
      [target](ui::Window& w, ui::App& app) { page_link::open_page_via_handler(target, w, app); });
  // Returns before any drag handler is attached, so in this case the card neither starts a drag
  // nor takes a drop.
  if (!drag) return page_link::make_page_link("issue-card-link-" + row.key, std::move(card), target, issue.identifier);
  // The dragged value carries copies of id and title, and the ghost is made from that title. A
  // drop here passes on the group key taken from this row's key together with this card's issue
  // id, so the page learns both the column and the card that was hit; a drop on the column passes
  // the group key alone.
  card = std::move(card)
             .on_drag<IssueDrag>(IssueDrag{issue.id, issue.title},
                                 [](const IssueDrag& d, ui::Point, ui::Window&, ui::App& app) {
                                   return ui::AnyView(app.new_view<IssueGhost>([&](auto&) { return IssueGhost(d.title); }));
                                 })
             .on_drop<IssueDrag>([weak = weak, key = group_key_of_row(row.key), card = issue.id](
                                     const IssueDrag& d, ui::Window& w, ui::App& app) {
               (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.drop_on_card(key, card, d, w, pcx); });
             });
  return menu::add_page_link_actions("issue-card-link-" + row.key, std::move(card), open, std::nullopt);
}

// Lays the groups side by side in a row that scrolls sideways, each a column with its own vertical
// list. The elements are made anew on each call; scroll positions outlast them because they live
// in the page's board_scroll_ and column_states_, which this const method still updates.
ui::AnyElement IssuesRender::board(const GroupedIssues& grouped) const {
  const auto& c = look.c();
  // One flag decides for cards and columns alike. Under any other grouping, cards become plain
  // links and columns get no drag handlers.
  const bool drag = state.grouping == iv::IssueGrouping::Status || state.grouping == iv::IssueGrouping::Priority;
  auto board = ui::div()
                   .id("issues-board")
                   .flex_1()
                   .min_h(ui::px(0))
                   .flex_row()
                   .gap(ui::rems(0.75f))
                   .p(look.px(12))
                   .overflow_x_scroll()
                   .track_scroll(page.board_scroll_);
  for (const auto& group : grouped.groups) {
    auto [icon, title] = IssuesPage::render_group_heading(*this, group.key);
    // Tints the border and background of the column whose id the page holds as the one being
    // dragged over.
    const bool over = page.drag_over_group_ && *page.drag_over_group_ == group.id;
    // Looking up a group for the first time makes its state. The key is the group's id, so a
    // column keeps its scroll position when groups before it come or go. The list and its
    // scrollbar below must share this same state.
    ui::ListState& column_state = page.column_states_[group.id];
    // The cards in sight are measured every frame; those out of it keep the heights they were
    // last laid out at. Forgetting those would count them at a guessed height and leave the
    // column's last cards out of the wheel's reach.
    if (column_state.item_count() != group.rows.size()) {
      // The position is read before the reset and put back after it, so a column that goes from 40
      // cards to 39 stays where it was scrolled to.
      const auto top = column_state.logical_scroll_top();
      column_state.reset(group.rows.size());
      column_state.scroll_to(top);
    }
    // Only the cards in sight are built; each takes its gap below it.
    auto cards = ui::list(column_state,
                          [rows = std::make_shared<std::vector<IssueRow>>(group.rows), drag, weak = weak,
                           state = state](std::size_t i, ui::Window& window, ui::App& app) {
                            // The list calls this later, card by card, so it works on its own copy
                            // of the rows and asks again whether the page is still there. The
                            // index check covers a list that asks for a row beyond that copy.
                            auto page = weak.upgrade();
                            if (!page || i >= rows->size()) return ui::AnyElement(ui::div());
                            // Made again from the app handed in, as the outer look need not be
                            // alive by now. With the paddings below, three cards are spaced 6,
                            // card, 6, card, 6, card, 6.
                            const Look look(app);
                            // A column stack, so that the card (inside its link and menu
                            // wrappers) takes the column's width rather than its text's.
                            return ui::AnyElement(ui::div().w_full().flex_col().px(look.px(6)).pt(
                                look.px(i == 0 ? 6 : 0)).pb(look.px(6)).child(
                                IssuesPage::render_board_card(weak, (*rows)[i], state, drag, window, app)));
                          })
                     .id("issues-column-" + group.id)
                     .size_full();
    // Columns have a fixed width and do not shrink, so too many of them make the board scroll
    // instead of squeezing the cards. The heading keeps its height, and the list takes what is
    // left below it. The number in the heading is group.count, not the number of rows.
    auto column = ui::div()
                      .id("issues-column-frame-" + group.id)
                      .w(look.px(300))
                      .h_full()
                      .flex_none()
                      .flex_col()
                      .rounded(look.px(8))
                      .border(1)
                      .border_color(over ? faded(hsla(c.accent()), 0.5f) : ui::Hsla{})
                      .bg(over ? faded(hsla(c.accent()), 0.05f) : faded(hsla(c.control()), 0.4f))
                      .child(ui::div()
                                 .h(look.px(32))
                                 .px(look.px(6))
                                 .flex_none()
                                 .flex_row()
                                 .items_center()
                                 .gap(ui::rems(0.5f))
                                 .child(std::move(icon))
                                 .child(ui::div().min_w(ui::px(0)).flex_shrink().text_size(look.px(13)).font_weight(500).text_color(
                                     hsla(c.fg())).child(ui::text(std::move(title)).truncate()))
                                 .child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
                                     ui::text(std::to_string(group.count))))
                                 .child(ui::div().flex_1())
                                 .child(IssuesPage::render_group_add_button(*this, group.key)))
                      // The kit's bar over the column's right edge: a column of a hundred
                      // cards says where in it one is, and can be dragged through.
                      .child(ui::div()
                                 .id("issues-column-scroll-" + group.id)
                                 .relative()
                                 .flex_1()
                                 .min_h(ui::px(0))
                                 .child(std::move(cards))
                                 .child(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(
                                     ui::AnyElement(ui::kit::Scrollbar("issues-column-scrollbar-" + group.id,
                                                                       ui::kit::ScrollSource::list(column_state))))));
    // The handlers sit on the whole column, so an empty column or the space under the last card
    // takes a drop too. Tracking uses the group's id, which is what the tint compares; the drop
    // uses its key.
    if (drag) {
      column = std::move(column)
                   .on_drag_move<IssueDrag>([weak = weak, id = group.id](const ui::DragMoveEvent<IssueDrag>& e, ui::Window& w,
                                                                        ui::App& app) {
                     // Moves outside the column are not its business: no update at all.
                     if (!e.bounds.contains(e.position)) return;
                     (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.track_board_drag(id, e, pcx); });
                   })
                   .on_drop<IssueDrag>([weak = weak, key = group.key](const IssueDrag& d, ui::Window& w, ui::App& app) {
                     (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.drop_on_column(key, d, w, pcx); });
                   });
    }
    board = std::move(board).child(std::move(column));
  }
  // The bar sits over the board's bottom padding, so it takes no room from the columns.
  auto frame = ui::div()
                   .relative()
                   .flex_1()
                   .min_h(ui::px(0))
                   .flex_col()
                   .child(std::move(board))
                   .child(ui::div().absolute().left(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(ui::AnyElement(
                       ui::kit::Scrollbar("issues-board-scrollbar", ui::kit::ScrollSource::horizontal(page.board_scroll_), false))));
  // The notice about hidden issues is a sibling of the frame, not a child of the board, so it
  // stays in place below while the columns scroll sideways.
  auto body = ui::div().flex_1().min_h(ui::px(0)).flex_col().child(std::move(frame));
  if (grouped.hidden > 0) body = std::move(body).child(IssuesPage::render_hidden_notice(*this, grouped.hidden));
  return body;
}

}  // namespace views::pages::issues
