// The issues page's render: the header and toolbar above the body (grouped rows, the board, an
// empty state, or before the first hand-over a loading state or why it did not come).
#include "views/blocks/ui/key_context.hpp"
#include "views/pages/issues/issues_render.hpp"

#include <cctype>

#include "api/failure.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/load_failed.hpp"

namespace views::pages::issues {

// Builds the element tree of the issues page for one frame. IssuesPage::render first settles what
// the page remembers (a finished drag, the first focus, the tab to reveal, the groups), then makes
// an IssuesRender that holds the view and its state for this frame and stacks header, toolbar,
// filter row, body and open menu. The body chooses between a load failure, loading rows, an empty
// state, the board and the list. The list's row builder runs apart from that pass, so it makes its
// own IssuesRender from a weak page handle. The small helpers are shared with the row drawing.
std::vector<IssueViewTab> build_view_tabs(const std::vector<IssueView>& views, const IssueViews& states,
                                          std::span<const std::uint64_t> counts, ui::WeakView<IssuesPage> page) {
  std::vector<IssueViewTab> out;
  out.reserve(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& v = views[i];
    IssueViewTab tab;
    // `counts` may be shorter than `views`: with five views and three counts, the last two tabs
    // keep the count a new IssueViewTab starts with, and has_matches follows from it.
    if (i < counts.size()) tab.count = counts[i];
    tab.has_matches = tab.count > 0;
    // The tab owns a copy of the name, so it does not depend on `views` staying alive.
    tab.name = std::make_shared<const std::string>(v.name);
    // A built-in view has something to offer only once its state was changed: "Reset view".
    if (!v.built_in || state::issue_view::differs_from_base(states, v.id))
      tab.menu_action = [page, id = v.id](ui::Point at, std::optional<ui::Point>, ui::Window& w, ui::App& app) {
        (void)page.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.open_view_menu(id, at, w, pcx); });
      };
    tab.is_saved = !v.built_in;
    out.push_back(std::move(tab));
  }
  return out;
}

std::vector<IssueViewTab> build_view_tabs(const std::vector<IssueView>& views, const IssueViews& states,
                                          std::span<const records::IssueEntry> issues, std::int64_t now_ms,
                                          ui::WeakView<IssuesPage> page) {
  // The counts live until this call returns. That is enough, because the other overload copies the
  // numbers into the tabs and keeps no span.
  return build_view_tabs(views, states, count_view_issues(views, states, issues, now_ms), std::move(page));
}

// Replaces the first "{}" and no later one. A template without it comes back unchanged, which lets
// callers pass fixed text too. Example: "No {} found" with "issues" gives "No issues found".
std::string fill(std::string_view tmpl, std::string_view word) {
  std::string out(tmpl);
  if (auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, word);
  return out;
}

// Scales the alpha the colour already has rather than setting it, so fading adds up: an alpha of
// 0.5 faded by 0.6 becomes 0.3.
ui::Hsla faded(ui::Hsla c, float f) {
  c.a *= f;
  return c;
}

bool has_property(const iv::IssueViewState& s, IssueProperty p) {
  return std::ranges::find(s.properties, p) != s.properties.end();
}

bool is_studio() { return state::page_prefs::app_mode() == records::AppMode::Studio; }

// "#128", or "!42" for a GitLab address: the first pull request link decides.
std::optional<std::string> request_number_text(const records::IssueEntry& issue) {
  for (const auto& link : issue.links)
    if (const auto* pr = std::get_if<records::issue_link::Pr>(&link))
      return (state::is_gitlab_url(pr->url) ? "!" : "#") + std::to_string(pr->number);
  return std::nullopt;
}

// The pointer leads into `issue.links`, so it holds only while the issue lives and its links are
// not changed. Null means the issue has no branch link.
const records::issue_link::Branch* first_branch(const records::IssueEntry& issue) {
  for (const auto& link : issue.links)
    if (const auto* b = std::get_if<records::issue_link::Branch>(&link)) return b;
  return nullptr;
}

// A conversation link is the sign that an agent was started on the issue; no separate flag is
// read.
bool has_agent_link(const records::IssueEntry& issue) {
  return std::ranges::any_of(issue.links, [](const records::IssueLink& l) {
    return std::holds_alternative<records::issue_link::Conversation>(l);
  });
}

// Canceled counts as finished just like Done, so the rows draw both titles in the subtle colour.
bool is_finished(const records::IssueEntry& issue) {
  return issue.status == records::IssueStatus::Done || issue.status == records::IssueStatus::Canceled;
}

// 1 gives "1 sub-issue"; any other number, 0 included, takes the plural.
std::string sub_issue_text(std::uint32_t n) { return std::to_string(n) + (n == 1 ? " sub-issue" : " sub-issues"); }

// The reasons are tried in order: a failed search, a search without matches, rows hidden by
// filters, then the view's own text. A typed search therefore wins over `hidden`: with 12 rows
// hidden and a query in the box, the text speaks of the search and offers no "Clear filters".
ui::AnyElement IssuesRender::empty_state(std::size_t hidden) const {
  // Trimmed, so a box holding nothing but blanks counts as no search. The body applies the same
  // test before it puts the failure line above the rows.
  const std::string q(core::trim(page.search_text_));
  std::string title;
  std::vector<std::string> lines;
  std::vector<ui::AnyElement> actions;
  const std::string P(words.lower_plural), C(words.plural), S(words.lower);
  // A lambda, so the chip and its click handler are built just for the views that offer it.
  auto create = [&] {
    return ui::render_tone_chip(app, "issues-empty-new", std::nullopt, fill("Create new {}", S), 0)
        .child(ui::div().ml(look.px(4)).px(look.px(4)).rounded(look.px(4)).bg(faded(hsla(look.c().on_accent()), 0.2f)).text_size(
            look.px(10)).child(ui::text("C")))
        .on_click(click([](IssuesPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          pcx.emit(PageEvent{page_event::NewIssue{std::nullopt, std::nullopt, 255}});
        }));
  };
  // The failure counts only together with a query: one left from an earlier search says nothing
  // once the box is empty.
  if (!q.empty() && page.search_failure_) {
    // The host could not search: nothing here says whether anything matches.
    title = fill("Could not search the {}", P);
    std::string reason = *page.search_failure_;
    // The reason stands as a sentence of its own here, so its first letter is raised and a full
    // stop added: "connection refused" becomes "Connection refused.". The cast to unsigned char is
    // needed because toupper is undefined for negative values, which bytes above 127 can be in a
    // plain char.
    if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    lines = {reason + "."};
    // search_failed uses the same id for its Retry. The two do not meet in one frame, since the
    // body returns either this empty state or rows with that line above them.
    actions.push_back(ui::render_button(app, "issues-search-retry", std::nullopt, "Retry", ui::ButtonStyle::Control)
                          .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.run_search(pcx); })));
  } else if (!q.empty()) {
    title = fill("No {} found", P);
    lines = {"Nothing in this view matches the search."};
  } else if (hidden > 0) {
    title = fill("No {} match the filters", P);
    lines = {"Remove a filter, or clear them all."};
    actions.push_back(ui::render_button(app, "issues-empty-clear", std::nullopt, "Clear filters", ui::ButtonStyle::Control)
                          .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.clear_filters(pcx); })));
  } else {
    // The texts are chosen by view id. An id that none of the branches names gets the general
    // wording at the end.
    if (view.id == "all") {
      title = fill("No {} yet", P);
      lines = {fill("{} are your to-do list and the work agents do for you. Start one, or let an agent propose them while it works.", C)};
    } else if (view.id == "backlog") {
      title = "Backlog is empty";
      lines = {"Ideas and work for later land here."};
    } else if (view.id == "active") {
      title = fill("No active {}", P);
      lines = {fill("{} in Todo, In progress and In review show here.", C),
               fill("Pick something from the backlog, or create a new {}.", S)};
    } else if (view.id == "review") {
      title = "All caught up";
      lines = {fill("{} agents create wait here until you open them.", C)};
    } else if (view.id == "agents") {
      title = fill("No {} with agents", P);
      lines = {fill("{} an agent was started on show here.", C)};
    } else {
      title = fill("No {} in this view", P);
      lines = {"Nothing matches its filters yet."};
    }
    // The review view fills with what agents create, so a button to create one by hand would not
    // help there.
    if (view.id != "review") {
      actions.push_back(create());
      // The text of this view suggests picking from the backlog, so it gets a second button that
      // goes there.
      if (view.id == "active")
        actions.push_back(ui::render_button(app, "issues-empty-backlog", std::nullopt, "View backlog", ui::ButtonStyle::Control)
                              .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                p.open_issue_view("backlog", pcx);
                              })));
    }
  }
  ::ui::ElementList text;
  for (const auto& line : lines) text.push_back(ui::render_description_line(line));
  return ui::div().id("issues-empty").flex_1().min_h(ui::px(0)).flex_col().items_center().justify_center().child(
      ui::render_empty_state_with_elements(app, "issues", std::move(title), std::move(text), std::move(actions)));
}

// Turns a position in the flat list into a heading, a row or the hidden notice. The header and row
// cases index into the groups of the same model, so `m` must be the model the position was meant
// for.
ui::AnyElement IssuesRender::item(const IssueListModel& m, std::size_t i) const {
  // The list's builder reads the page's current model, which may be shorter than the one the
  // position came from. Such a position draws an empty element instead of reading past the end.
  if (i >= m.count) return ui::div();
  const IssueListItem it = m.item(i);
  switch (it.kind) {
    case IssueListItem::Kind::Header: return group_header(m.grouped->groups[it.group]);
    case IssueListItem::Kind::Row: return IssuesPage::render_issue_row(*this, m.grouped->groups[it.group].rows[it.row]);
    case IssueListItem::Kind::Hidden: return IssuesPage::render_hidden_notice(*this, m.grouped->hidden);
  }
  return ui::div();
}

ui::AnyElement IssuesRender::list(std::shared_ptr<const GroupedIssues> grouped) const {
  // Taken before list_model is called, so the two can be compared below. Holding the old model
  // also keeps its address from being reused by a new one, which would make different items look
  // the same.
  const auto before = page.list_model_;
  auto model = page.list_model(std::move(grouped), state.grouping != iv::IssueGrouping::None);
  // The list's state belongs to the page, because it must last from frame to frame while an
  // IssuesRender is made anew.
  ui::ListState& list_state = page.list_scroll_;
  // 44 is the height render_issue_row gives a row, so the hint for rows not yet measured agrees
  // with what is drawn. Change both together.
  const float hint = look.zoomed(44);
  if (list_state.item_count() != model->count) {
    // The scroll position is read before the reset and put back after it. Otherwise a list that
    // grows from 500 to 501 items would lose the reader's place.
    const auto top = list_state.logical_scroll_top();
    list_state.reset(model->count);
    list_state.scroll_to(top);
  } else if (model != before || hint != page.list_row_hint_) {
    // Rows measured for other items (or another zoom) are measured again; the same items keep
    // their heights.
    list_state.remeasure();
  }
  // Stored after the comparison above; stored earlier, a change of zoom would go unnoticed and the
  // old heights would stay.
  page.list_row_hint_ = hint;
  list_state.set_row_height_hint(hint);
  // The items come from the page's model, not from one the builder holds: the builder outlives
  // the frame, and a model of a hundred thousand rows it held last would be freed on this thread.
  auto rows = ui::list(list_state,
                       [weak = weak, words = words, view = view, state = state](std::size_t i, ui::Window&, ui::App& app) {
                         // The builder holds the page weakly and may be called when the page is
                         // gone, or when it has no model; both draw an empty element.
                         auto page = weak.upgrade();
                         if (!page) return ui::AnyElement(ui::div());
                         const IssuesPage& shown = page->read(app);
                         if (!shown.list_model_) return ui::AnyElement(ui::div());
                         // The page is read as it is now, while wording, view and state are the
                         // copies of the frame that made the list. The values are matched to the
                         // fields of IssuesRender by position, so their order must follow its
                         // declaration.
                         const IssuesRender r{shown, app, Look(app), weak, words, view, state};
                         return r.item(*shown.list_model_, i);
                       })
                  .id("issues-scroll")
                  .size_full();
  return ui::div()
      .relative()
      .flex_1()
      .flex_basis(ui::px(0))
      .min_h(ui::px(0))
      .child(std::move(rows))
      .child(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(ui::AnyElement(
          ui::kit::Scrollbar("issues-scroll-scrollbar", ui::kit::ScrollSource::list(page.list_scroll_)))));
}

ui::AnyElement IssuesRender::loading_rows() const {
  auto rows = ui::div().id("issues-loading").flex_1().min_h(ui::px(0)).flex_col().gap(look.px(14)).px(look.px(24)).py(look.px(20));
  // Uneven widths make the bars look like titles. Each is scaled by the zoom: 320 at a zoom of 1.5
  // is drawn 480 wide.
  for (const float width : {320.0f, 260.0f, 300.0f, 220.0f, 280.0f})
    rows = std::move(rows).child(ui::render_placeholder_bar(app, width * look.z));
  return rows;
}

ui::AnyElement IssuesRender::body() const {
  // The load failure is looked at only while there is no list at all. Once issues are in hand, a
  // later failure does not take the rows away.
  if (!page.issues_) {
    // Before the first list: why it did not come, with a way to ask again, or that it is coming.
    if (const auto& failure = page.issues_failure_)
      return ui::div().id("issues-failed").flex_1().min_h(ui::px(0)).child(ui::render_page_load_failed(
          app, "the " + std::string(words.lower_plural), *failure,
          click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.retry_issues(pcx); })));
    return loading_rows();
  }
  // A list of many issues is grouped on another thread: the loading rows stand until the first
  // groups are in.
  auto grouped = page.shown_groups_;
  if (!grouped) return loading_rows();
  // A board set to show empty groups is drawn even when nothing is in it, so it skips the empty
  // state and the wait for a pending search.
  if (grouped->groups.empty() && !(state.layout == IssueLayout::Board && state.show_empty_groups)) {
    // Nothing matches the titles here; the host, still searching the rest, may yet find some.
    if (page.search_pending_) return loading_rows();
    return empty_state(grouped->hidden);
  }
  // Headings, add buttons and drops follow the grouping the shown rows were made by: until the
  // rows of a newly chosen one are in, the old columns keep their own titles.
  IssuesRender shown = *this;
  // Only the grouping is taken from the rows. The layout is still read from the current state, so
  // switching from list to board shows at once, even while rows of a new grouping are being made.
  // The change is made to a copy, which leaves this render as it was.
  shown.state.grouping = grouped->grouping;
  auto rows = state.layout == IssueLayout::List ? shown.list(std::move(grouped)) : shown.board(*grouped);
  // Without a failure, or with a blank query, the rows go out bare. This test is also what allows
  // search_failed to read the failure without checking it.
  if (!page.search_failure_ || core::trim(page.search_text_).empty()) return rows;
  return ui::div().flex_1().min_h(ui::px(0)).flex_col().child(search_failed()).child(std::move(rows));
}

// Call it only when the page has a search failure, since the reason is read from it unchecked.
ui::AnyElement IssuesRender::search_failed() const {
  // Over rows that match by their titles: without it, they would read as all the search found.
  const std::string P(words.lower_plural);
  // With the reason "timed out" and the wording "issues" this reads "Could not search the issues:
  // timed out. The issues shown match by their titles only." The reason keeps its own case, as it
  // stands in the middle of a sentence.
  std::string line = fill("Could not search the {}: ", P) + *page.search_failure_ + ". " +
                     fill("The {} shown match by their titles only.", P);
  return ui::div()
      .id("issues-search-failed")
      .flex_none()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.75f))
      .px(look.px(24))
      .py(look.px(8))
      .border_b(1)
      .border_color(hsla(look.c().panel_line()))
      .text_size(look.px(12))
      .text_color(hsla(look.c().fg_subtle()))
      .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(std::move(line)).whitespace_normal()))
      .child(ui::render_retry_button("issues-search-retry",
                                         click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.run_search(pcx); })));
}

void IssuesPage::open_issue_menu(const std::string& issue_id, bool priority, const ui::ClickEvent& event, ui::Window& window,
                                 Cx& cx) {
  // The issue is looked up by id at the click, because the list may have changed since the row was
  // drawn. If it is no longer there, no menu opens.
  const auto* issue = find_issue(issue_id);
  if (!issue) return;
  ui::App& app = cx.app();
  const float z = theme::ui_zoom_factor(app);
  // A keyboard click carries the button's lower-left corner, so the menu opens under the button
  // rather than wherever the pointer was left.
  const ui::Point at = event.up.position;
  // The menu entries outlive this call, so they carry a weak page handle and the issue's id, not
  // the pointer found above.
  const auto weak = cx.weak_view();
  std::vector<menu::MenuEntry> entries;
  if (priority)
    entries = views::issues::build_priority_menu_entries(app, issue->priority,
                                      [weak, issue_id](records::IssuePriority p, ui::Window& w, ui::App& app) {
                                        (void)weak.update_in(app, w, [&](IssuesPage& pg, Cx& pcx) { pg.set_issue_priority(issue_id, p, w, pcx); });
                                      });
  else
    entries = views::issues::build_status_menu_entries(app, issue->status,
                                    [weak, issue_id](records::IssueStatus s, ui::Window& w, ui::App& app) {
                                      (void)weak.update_in(app, w, [&](IssuesPage& pg, Cx& pcx) { pg.set_issue_status(issue_id, s, w, pcx); });
                                    });
  // The menu stands a little below the click, and the gap follows the zoom: a click at y 100 with
  // a zoom of 1.5 opens it at y 112.
  open_menu_at({at.x, at.y + 8 * z}, 220, std::move(entries), window, cx);
}

ui::AnyElement IssuesPage::render(ui::Window& window, Cx& cx) {
  // When the window has no drag any more, marks still left on the page belong to one that has
  // ended. They are cleared before anything is drawn, so that they do not outlive it.
  if (!window.has_active_drag() && (dragged_issue_id_ || drag_over_group_)) {
    dragged_issue_id_.reset();
    drag_over_group_.reset();
  }
  // The page takes the keyboard when it first shows, so its list keys work at once.
  if (!focused_once_) {
    // Set once and not reset here, so later frames do not pull the keyboard away from, say, the
    // search field.
    focused_once_ = true;
    focus_handle_.focus(window);
  }
  const IssueView view = current_view();
  if (views_shown_for_ != view.id) {
    // The tab is brought into sight only when the current view changes; done on each frame, it
    // would undo the user's own scrolling. The id is noted even if the view is not in the list, so
    // the lookup is not repeated each frame.
    views_shown_for_ = view.id;
    const auto all = iv::list_views(views_);
    const auto at = std::ranges::find_if(all, [&](const IssueView& v) { return v.id == view.id; });
    if (at != all.end()) {
      views_current_ = static_cast<std::size_t>(at - all.begin());
      views_scroll_.scroll_to_item(views_current_);
      views_reveal_ = true;
      views_tail_ = 0;
    }
  }
  const std::int64_t now = now_ms();
  // Runs before the body is built, which reads the page's shown groups.
  refresh_groups(now, cx);
  IssuesRender r{*this, cx.app(), Look(cx.app()), cx.weak_view(), item_wording(), view, views_.state_of(view.id)};
  const bool modified = iv::differs_from_base(views_, view.id);
  // The focus handle tracked here is the one focused on the first frame, which ties the key
  // context and the actions below to the page's keyboard focus.
  auto root = ui::set_key_context(ui::div().id("issues-page"), "IssueList")
                  .track_focus(focus_handle_)
                  .relative()
                  .size_full()
                  .min_h(ui::px(0))
                  .flex_col()
                  .on_mouse_down(ui::MouseButton::Left, cx.listener([](IssuesPage& p, const ui::MouseDownEvent&, ui::Window& w,
                                                                       Cx& pcx) { p.on_page_mouse_down(w, pcx); }))
                  .on_action<NextIssue>(cx.listener([](IssuesPage& p, const NextIssue&, ui::Window&, Cx& pcx) { p.move_selection(true, pcx); }))
                  .on_action<PreviousIssue>(cx.listener([](IssuesPage& p, const PreviousIssue&, ui::Window&, Cx& pcx) {
                    p.move_selection(false, pcx);
                  }))
                  .on_action<OpenIssue>(cx.listener([](IssuesPage& p, const OpenIssue&, ui::Window&, Cx& pcx) { p.open_selected_issue(pcx); }))
                  .on_action<FocusSearch>(cx.listener([](IssuesPage& p, const FocusSearch&, ui::Window& w, Cx& pcx) { p.focus_search(w, pcx); }))
                  .child(r.header())
                  .child(r.toolbar());
  // The row also shows with no filters when the view differs from its base, for example after the
  // last filter of a saved view was removed.
  if (!r.state.filters.empty() || modified) root = std::move(root).child(r.filter_row(modified));
  return std::move(root).child(r.body()).child(views::ui::render_open_menu(cx.app(), menu_));
}

}  // namespace views::pages::issues
