// The issues page's rows: group headings with their add buttons, an issue's row, and the notice
// of the rows the filters hide.
#include "views/pages/issues/issues_render.hpp"

#include "views/blocks/controls.hpp"

namespace views::pages::issues {

// Draws the parts of the issues list: group headings, issue rows and the notice of hidden rows.
// IssuesRender::item picks the part for each list position. A heading's icon and title are looked
// up from its group key, read according to the current grouping, and joined with an add button and
// a click that folds the group. A row runs from fixed controls through a title and marks that
// share the free room to dates of fixed width, and the view's properties decide which optional
// parts appear. Handlers keep ids and keys, not pointers to issues, because they run after the
// drawing is over.
std::optional<ui::AnyElement> next_label_chip(const std::vector<std::string>& label_ids, std::size_t& at,
                                              const IssuesPage& page, ui::App& app) {
  while (at < label_ids.size())
    if (const auto* label = page.find_label(label_ids[at++])) return ui::AnyElement(records::IssueLabel::render_chip(app, *label));
  return std::nullopt;
}

namespace {

// A label's colour is stored as text. One that does not parse as a hex colour falls back to the
// subtle text colour, so the dot is still drawn.
ui::Hsla label_color(const Look& look, const records::IssueLabel& label) {
  const auto rgb = theme::parse_hex_color(label.color);
  return rgb ? hsla(theme::rgb_to_hsla(*rgb)) : hsla(look.c().fg_subtle());
}

}  // namespace

// The meaning of `key` depends on the grouping: a status name, a label id, an issue id and so on.
// The state must therefore carry the grouping the key was made by; IssuesRender::body sees to that
// by copying it from the shown groups. Where an id cannot be resolved, the heading gets a neutral
// title instead of the id.
std::pair<ui::AnyElement, std::string> IssuesPage::render_group_heading(const IssuesRender& r, std::string_view key) {
  const IssuesPage& page = r.page;
  ui::App& app = r.app;
  const Look& look = r.look;
  const ItemWording& words = r.words;
  const iv::IssueViewState& state = r.state;
  switch (state.grouping) {
    case iv::IssueGrouping::Status:
      // A key that parses as no status is still shown, as its raw text under a general icon, so
      // its rows keep a heading. Priority below works the same way.
      if (auto s = records::issue_status::parse(key))
        return {views::issues::render_issue_status_icon(app, *s, look.zoomed(14)),
                std::string(views::issues::status_label(*s))};
      return {r.subtle_icon("issues"), std::string(key)};
    case iv::IssueGrouping::Priority:
      if (auto p = records::issue_priority::parse(key)) return {r.priority_icon(*p, 14), std::string(views::issues::priority_label(*p))};
      return {r.subtle_icon("issues"), std::string(key)};
    case iv::IssueGrouping::Label:
      // "none" is the group of issues without a label. It is tested before the lookup, which would
      // otherwise treat it as an id and end at "A label".
      if (key == "none") return {r.subtle_icon("link"), "No label"};
      // The dot is 8 wide with a margin of 3 on both sides, 14 in all. That is the size of the
      // status and priority icons, so titles start at the same place under either grouping.
      if (const auto* l = page.find_label(std::string(key)))
        return {ui::div().size(look.px(8)).mx(look.px(3)).rounded_full().bg(label_color(look, *l)), l->name};
      return {r.subtle_icon("link"), "A label"};
    case iv::IssueGrouping::Parent:
      if (key == "none") return {r.subtle_icon("issues"), "No parent"};
      // The title joins identifier and title, as in "ABC-12 Fix the login". A parent the page
      // cannot find still gets a heading, with the general text below.
      if (const auto* i = page.find_issue(std::string(key))) return {r.subtle_icon("issues"), i->identifier + " " + i->title};
      return {r.subtle_icon("issues"), "Parent issue"};
    case iv::IssueGrouping::Space:
      if (key == "none") return {r.subtle_icon("space"), "No space"};
      for (const auto& [id, name] : page.spaces_)
        if (id == key) return {r.subtle_icon("space"), name};
      return {r.subtle_icon("space"), "A space"};
    case iv::IssueGrouping::Workspace:
      // The names may not be there yet, and a workspace may be missing from them; both cases fall
      // through to "A workspace".
      if (page.workspace_names_)
        if (auto it = page.workspace_names_->find(std::string(key)); it != page.workspace_names_->end())
          return {r.subtle_icon("general"), it->second};
      return {r.subtle_icon("general"), "A workspace"};
    case iv::IssueGrouping::None: return {r.subtle_icon("issues"), std::string(words.plural)};
  }
  // Each case above returns, so this line serves only a grouping value that none of them names.
  return {r.subtle_icon("issues"), std::string(key)};
}

// Returns an empty element where no button belongs, so group_header can pass the result on without
// a test.
ui::AnyElement IssuesPage::render_group_add_button(const IssuesRender& r, std::string_view key) {
  ui::App& app = r.app;
  const Look& look = r.look;
  const ItemWording& words = r.words;
  const iv::IssueViewState& state = r.state;
  // The new issue takes its status from the heading's key, which is possible only when the rows
  // are grouped by status.
  if (state.grouping != iv::IssueGrouping::Status) return {};
  const auto status = records::issue_status::parse(key);
  // A key that is no known status still has a heading, but there is no status to create an issue
  // in, so it gets no button.
  if (!status) return {};
  auto box = ui::make_icon_box(app, "issues-new-" + std::string(key), "plus", look.zoomed(24))
                 .on_click(r.click([s = *status](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                   // The button sits in a heading that folds its group when clicked. Stopping the
                   // click here keeps the group as it is while the new issue is asked for.
                   w.stop_propagation();
                   p.request_new_issue_in_status(s, pcx);
                 }));
  const std::string tip = "New " + std::string(words.lower) + " in " + std::string(views::issues::status_label(*status));
  return ui::set_text_tooltip(std::move(box), "issues-new-" + std::string(key), tip);
}

ui::AnyElement IssuesRender::group_header(const IssueGroup& group) const {
  // The heading and the add button are both made from the same key and this render's state, so
  // they agree on the grouping even while a newly chosen one is still being prepared.
  auto [icon, title] = IssuesPage::render_group_heading(*this, group.key);
  return views::ui::render_group_header(app, "issues-group-" + group.id, std::move(icon), std::move(title), group.count,
                                     page.is_group_open(group.key), IssuesPage::render_group_add_button(*this, group.key),
                                     // The section is fixed as drawn: a click lands on the view it was drawn in.
                                     click([key = page.group_section_key(group.key)](IssuesPage& p, const ui::ClickEvent&,
                                                                                     ui::Window&, Cx& pcx) {
                                       p.toggle_group(key, pcx);
                                     }));
}

namespace {
// How much of its own width a row's title keeps before the marks after it give way.
constexpr float kTitleKept = 240;
}  // namespace

// `row.issue` must not be null; it is read only during this call. Element ids are built from the
// row's key, while the handlers that change or open the issue take the issue's id.
ui::AnyElement IssuesPage::render_issue_row(const IssuesRender& r, const IssueRow& row) {
  const IssuesPage& page = r.page;
  ui::App& app = r.app;
  const Look& look = r.look;
  const iv::IssueViewState& state = r.state;
  const ui::WeakView<IssuesPage>& weak = r.weak;
  const auto& c = look.c();
  const records::IssueEntry& issue = *row.issue;
  // Compared by row key, not by issue id: should one issue stand in two rows, only the chosen row
  // is highlighted.
  const bool selected = page.selected_row_key_ && *page.selected_row_key_ == row.key;
  // The height of 44 matches the row hint in IssuesRender::list. Sub-issues are indented by 24 a
  // level from a base of 16, so depths 0, 1 and 2 start at 16, 40 and 64. A selected row has the
  // same background as a hovered one, and moving the pointer over a row asks the page to select
  // it, so pointer and keyboard work on one selection.
  auto div = ui::div()
                 .id("issue-row-" + row.key)
                 .w_full()
                 .h(look.px(44))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.75f))
                 .pl(look.px(16 + 24 * static_cast<float>(row.depth)))
                 .pr(ui::rems(1))
                 .text_size(look.px(13))
                 .cursor_pointer()
                 .border_b(1)
                 .border_color(faded(hsla(c.panel_line()), 0.6f))
                 .hover(ui::HoverStyle().bg(hsla(c.hover())))
                 .when(selected, [&](ui::Div d) { return std::move(d).bg(hsla(c.hover())); })
                 .on_mouse_move([weak = weak, key = row.key](const ui::MouseMoveEvent&, ui::Window& w, ui::App& app) {
                   (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.select_issue_under_pointer(key, pcx); });
                 })
                 .on_click(r.click([id = issue.id](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                   p.emit_open_issue(id, pcx);
                 }));
  if (has_property(state, IssueProperty::Priority))
    div = std::move(div).child(
        ui::render_round_icon_button(app, "issue-priority-" + row.key, r.priority_icon(issue.priority, 16), "Change priority")
            .on_click(r.click([id = issue.id](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
              // Without this the click would go on to the row, whose own handler opens the issue.
              // The status button below does the same.
              w.stop_propagation();
              p.open_priority_menu(id, e, w, pcx);
            })));
  // The width is fixed so that what follows starts at the same place in each row, whether the
  // identifier is short or long.
  if (has_property(state, IssueProperty::Id))
    div = std::move(div).child(ui::div().w(look.px(64)).flex_none().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
        ui::text(issue.identifier).whitespace_nowrap()));
  if (has_property(state, IssueProperty::Status))
    div = std::move(div).child(
        ui::render_round_icon_button(app, "issue-status-" + row.key,
                                         views::issues::render_issue_status_icon(app, issue.status, look.zoomed(14)), "Change status")
            .on_click(r.click([id = issue.id](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
              w.stop_propagation();
              p.open_status_menu(id, e, w, pcx);
            })));
  // The title is first on one line with the marks after it, and what does not fit on that line
  // goes onto one that is never shown, each mark whole. The title asks for its own width up to
  // kTitleKept before the marks are placed, so that a long title does not push them all away,
  // and then takes all the room they leave: the room of a mark that gave way is the title's, not
  // a blank gap before the dates.
  ui::Font title_font;
  // Weight and size must be those the title is drawn with, 500 here and 13 from the row. Measured
  // with others, the width asked for would not fit the text.
  title_font.weight = ui::FontWeight{500};
  // Rounded up, so that a title of 101.2 asks for 102 and is not cut for want of a fraction.
  const float title_width = std::ceil(app.text_system().line_width(issue.title, title_font, look.zoomed(13)));
  // As tall as the line, so the title stands centred on it with or without marks beside it.
  auto lead = ui::div()
                  .h(look.px(20))
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.75f))
                  .mr(look.px(6))
                  .flex_grow()
                  .flex_shrink()
                  .flex_basis(ui::px(std::min(title_width, look.zoomed(kTitleKept))))
                  .min_w(look.px(96))
                  .child(ui::div()
                             .flex_shrink()
                             .min_w(ui::px(0))
                             .font_weight(500)
                             .text_color(hsla(is_finished(issue) ? c.fg_subtle() : c.fg()))
                             .child(ui::text(issue.title).truncate()));
  // The pill is part of the title's box, not one of the marks, so it does not wrap away with them.
  // It does not shrink either; the title beside it is cut instead.
  if (row.sub_issue_count > 0) {
    auto pill = ui::div()
                    .id("issue-subs-" + row.key)
                    .flex_none()
                    .h(look.px(20))
                    .px(look.px(6))
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.25f))
                    .rounded_full()
                    .border(1)
                    .border_color(hsla(c.line()))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_subtle()))
                    .hover(ui::HoverStyle().bg(hsla(c.control_active())))
                    .child(ui::make_caret_icon(app, row.sub_issues_shown))
                    .child(ui::text(sub_issue_text(row.sub_issue_count)).whitespace_nowrap())
                    .on_click(r.click([id = issue.id](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                      p.toggle_sub_issues(id, w, pcx);
                    }));
    // The tip and the caret both follow sub_issues_shown, so they tell the same thing about what a
    // click will do.
    lead = std::move(lead).child(ui::set_text_tooltip(std::move(pill), "issue-subs-" + row.key,
                                                           row.sub_issues_shown ? "Fold the sub-issues" : "Show the sub-issues"));
  }
  // The "Not reviewed" badge, labels, agent, branch, request, workspace and due date share what
  // the title leaves; the dates never give way. Short of room the marks give way whole, from the
  // end of the line.
  std::vector<ui::AnyElement> marks;
  // Takes elements of different types and stores them as one, so the marks can be gathered first
  // and placed after the title.
  const auto add_mark = [&](auto mark) { marks.push_back(ui::AnyElement(std::move(mark))); };
  // The badge does not depend on the view's properties, unlike the other marks. It goes away once
  // the issue has a review time, and issues not created by an agent do not get it.
  if (issue.created_by.starts_with("agent:") && !issue.reviewed_at)
    add_mark(ui::div()
                 .id("issue-unreviewed-" + row.key)
                 .flex_none()
                 .px(look.px(6))
                 .rounded_full()
                 .bg(faded(hsla(c.accent()), 0.15f))
                 .text_size(look.px(10))
                 .font_weight(500)
                 .text_color(hsla(c.accent()))
                 .child(ui::text("Not reviewed").whitespace_nowrap()));
  if (has_property(state, IssueProperty::Labels)) {
    // `at` is the place reached in the label ids and is carried from call to call. With the ids a,
    // x and b, where the page does not know x, the loop adds the chips of a and b and then ends.
    std::size_t at = 0;
    while (auto chip = next_label_chip(issue.label_ids, at, page, app)) marks.push_back(std::move(*chip));
  }
  if (has_property(state, IssueProperty::Agent) && has_agent_link(issue))
    add_mark(ui::set_text_tooltip(ui::div().id("issue-agent-" + row.key).child(r.subtle_icon("bot")),
                                                                 "issue-agent-" + row.key, "An agent was started on it"));
  // Studio mode shows no branch. Of several branch links the first one is drawn. The chip's least
  // width of 46 is made of 14 for the icon, 4 for the gap and 28 for letters.
  if (has_property(state, IssueProperty::Branch) && !is_studio())
    if (const auto* b = first_branch(issue))
      // The name may be cut, but not to nothing beside its icon: short of room for its first
      // letters the chip gives way whole.
      add_mark(ui::div()
                                             .id("issue-branch-" + row.key)
                                             .min_w(look.px(14 + 4 + 28))
                                             .max_w(look.px(160))
                                             .flex_row()
                                             .items_center()
                                             .gap(ui::rems(0.25f))
                                             .text_size(look.px(12))
                                             .text_color(hsla(c.fg_subtle()))
                                             .child(r.subtle_icon("branch"))
                                             .child(ui::div().min_w(ui::px(0)).child(ui::text(b->name).truncate())));
  // No pull request link means no number and no mark, so the property alone does not leave an
  // empty icon in the row.
  if (has_property(state, IssueProperty::Pr))
    if (auto number = request_number_text(issue))
      add_mark(ui::div().id("issue-pr-" + row.key).flex_row().items_center().gap(ui::rems(0.25f)).text_size(look.px(12)).text_color(
          hsla(c.fg_subtle())).child(r.subtle_icon("pull-request")).child(ui::text(std::move(*number))));
  // A workspace whose name is not known gets no mark at all, while a heading for it reads "A
  // workspace": a heading has to say something, a row can do without.
  if (has_property(state, IssueProperty::Workspace) && page.workspace_names_)
    if (auto it = page.workspace_names_->find(issue.workspace_id); it != page.workspace_names_->end())
      add_mark(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
          ui::text(it->second).whitespace_nowrap()));
  if (has_property(state, IssueProperty::Due) && issue.due_date)
    add_mark(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
        ui::text(issue::format_due_date(*issue.due_date)).whitespace_nowrap()));
  // The width is fixed and the text set to the right, so dates line up from row to row. The id is
  // copied into the element first and moved into the tooltip last; the other way round, the
  // element would get an emptied id.
  auto day = [&](std::string id, std::int64_t at, std::string tip) {
    auto d = ui::div()
                 .id(id)
                 .w(look.px(56))
                 .flex_none()
                 .flex_row()
                 .justify_end()
                 .text_size(look.px(12))
                 .text_color(hsla(c.fg_faint()))
                 .child(ui::text(state::relative_time::format_month_day(at)).whitespace_nowrap());
    return ui::set_text_tooltip(std::move(d), std::move(id), std::move(tip));
  };
  // The box is exactly one line high, wraps, and hides what overflows, so a mark that does not fit
  // drops to a second line out of sight. Example at a zoom of 1 with 400 of room and a long title:
  // 240 for the title, 6 margin, 6 gap and a mark of 60 make 312; 6 and a mark of 80 make 398; a
  // third of 70 would need 474 and wraps. The title then grows by the 2 left over.
  auto cluster = ui::div()
                     .id("issue-marks-" + row.key)
                     .flex_1()
                     .min_w(ui::px(0))
                     .h(look.px(20))
                     .overflow_hidden()
                     .flex_row()
                     .flex_wrap()
                     .content_start()
                     .items_center()
                     .gap(look.px(6))
                     .child(std::move(lead));
  // The marks are placed in the order they were gathered, so the order of the blocks above decides
  // which are given up first. A new mark added at the end is the first to go.
  for (auto& mark : marks) cluster = std::move(cluster).child(std::move(mark));
  // The dates end the marks' run, 6 apart from the last mark as the marks are from each other;
  // the row's wider gap would stand as blank room after a cut title.
  const bool dated = has_property(state, IssueProperty::Updated) || has_property(state, IssueProperty::Created);
  // The dates stand outside the box that wraps and do not shrink, so they keep their place however
  // long the title is. With neither date shown there is no margin, and the title's line runs to
  // the end of the row.
  auto dates = ui::div().flex_none().flex_row().items_center().gap(look.px(6)).when(dated, [&](ui::Div d) {
    return std::move(d).ml(look.px(6));
  });
  if (has_property(state, IssueProperty::Updated))
    dates = std::move(dates).child(day("issue-updated-" + row.key, issue.updated_at, "Updated"));
  if (has_property(state, IssueProperty::Created))
    dates = std::move(dates).child(day("issue-created-" + row.key, issue.created_at, "Created"));
  // Marks and dates share one child, so the row's wide gap falls before the pair and not between
  // them.
  div = std::move(div).child(
      ui::div().flex_1().min_w(ui::px(0)).flex_row().items_center().child(std::move(cluster)).child(std::move(dates)));
  // Wraps the finished row with the page link actions. The issue is given as a saved page twice,
  // once for opening and once for dragging, each with its own copy of the id, so neither depends
  // on the row's data later.
  return menu::add_page_link_actions(
      "issue-link-" + row.key, std::move(div),
      std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
          [page = records::SavedPage{records::saved_page::Issue{issue.id}}](ui::Window& w, ui::App& app) {
            page_link::open_page_via_handler(page, w, app);
          }),
      menu::PageDrag{records::SavedPage{records::saved_page::Issue{issue.id}}, issue.identifier});
}

// Stands as the last kind of list item and tells how many rows the filters keep back: 1 gives "1
// issue hidden by filters", 3 gives "3 issues hidden by filters". Its button clears the filters
// through the same page method as the one in the empty state, which serves the case where no rows
// are left.
ui::AnyElement IssuesPage::render_hidden_notice(const IssuesRender& r, std::size_t count) {
  ui::App& app = r.app;
  const Look& look = r.look;
  const auto& c = look.c();
  return ui::div()
      .flex_none()
      .flex_row()
      .py(look.px(16))
      .gap(ui::rems(0.75f))
      .items_center()
      .justify_center()
      .text_size(look.px(12))
      .text_color(hsla(c.fg_subtle()))
      .child(ui::text(std::to_string(count) + (count == 1 ? " issue" : " issues") + " hidden by filters"))
      .child(ui::render_button(app, "issues-hidden-clear", "close", "Clear filters", ui::ButtonStyle::Ghost)
                 .on_click(r.click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.clear_filters(pcx); })));
}

}  // namespace views::pages::issues
