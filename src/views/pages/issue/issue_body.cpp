// The issue page's body: the header with its crumbs, save state and actions; then the title,
// the description, the sub-issues and the timeline of activity and comments ending in the
// comment box; the properties panel beside it.
#include "state/page_prefs.hpp"
#include "views/blocks/author_badge.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/blocks/tips.hpp"
#include "views/drafts.hpp"
#include "views/pages/issue/sub_issue_rows.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/issues/issue_texts.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/editor/block_editor_page_escape.hpp"
#include "views/pages/issue/issue_rules.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::issue {

using ui::hsla;
using ui::Look;
using Cx = IssuePage::Cx;

void IssuePage::render_comments(const std::vector<records::IssueComment>& comments, const Look& look,
                                std::int64_t now_ms, std::vector<IssueTimelineRow>& entries,
                                Cx& cx) {
  const auto& c = look.c();
  const auto weak = cx.weak_view();
  entries.reserve(entries.size() + comments.size());
  for (const auto& m : comments) {
    auto block =
        ui::div()
            .id("issue-comment-card-" + m.id)
            .flex_col()
            .rounded(look.px(8))
            .border(1)
            .border_color(hsla(c.panel_line()))
            .bg(hsla(c.panel()))
            .px(look.px(14))
            .py(ui::rems(0.75f))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.25f))
                       .mb(look.px(6))
                       .text_size(look.px(12))
                       .text_color(hsla(c.fg_subtle()))
                       .child(ui::div().mr(ui::rems(0.25f)).child(ui::render_author_badge(cx.app(), m.author)))
                       .child(ui::div().font_weight(500).text_color(hsla(c.fg_muted())).child(ui::text(actor_name(m.author))))
                       // Not the host's yet: it says so until the host takes it (a refusal or no
                       // answer takes it away and gives its text back to the box).
                       .child(m.id.starts_with("pending-")
                                  ? ui::div().id("issue-comment-sending").italic().child(ui::text("\u00b7 Sending\u2026"))
                                  : ui::div().child(ui::text("\u00b7 " + state::relative_time::format_ago(m.created_at, now_ms)))))
            // The element id carries the content's length, so an edited comment gets a fresh element.
            .child(forge_text::render_forge_text(
                cx.app(), "issue-comment-" + m.id + "-" + std::to_string(m.content.size()), m.content, false,
                // A link in a comment is followed as one in the description is.
                [weak](const std::string& url, ui::Window&, ui::App& app) {
                  (void)weak.update(app, [&](IssuePage& p, Cx& pcx) { p.open_link(url, pcx); });
                }));
    entries.push_back(IssueTimelineRow{m.created_at, ui::AnyElement(std::move(block))});
  }
}

// The save state stands before the actions, in the header's status place: short of room it is
// cut with "…" before the crumbs give way, so the issue's identifier stays in sight beside a
// failure, which says why in full under the pointer.
ui::AnyElement IssuePage::render_save_state(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // A property change the host has not answered yet is not saved either: it says so until the
  // answer comes (a host that never answers keeps it for the whole wait), rather than look done.
  std::optional<std::string> failure;
  if (save_state_.kind == SaveState::Kind::Failed) failure = save_state_.message;
  else if (save_state_.kind == SaveState::Kind::Idle && pending_patches_ == 0) failure = change_failure_;
  const bool saving = !failure && (save_state_.kind == SaveState::Kind::Saving || pending_patches_ > 0 ||
                                   !unconfirmed_changes_.empty());
  if (!failure && !saving) return {};
  std::string text = failure ? "Not saved: " + *failure : "Saving\u2026";
  auto line = ui::div()
                  .id("issue-save-state")
                  .min_w(ui::px(0))
                  .text_size(look.px(12))
                  .text_color(hsla(failure ? c.danger() : c.fg_faint()))
                  .child(ui::text(text).truncate());
  if (!failure) return ui::AnyElement(std::move(line));
  return ui::AnyElement(ui::set_text_tooltip(std::move(line), "issue-save-state", std::move(text)));
}

ui::AnyElement IssuePage::render_actions(Cx& cx) {
  const auto& issue = detail_->issue;
  auto row = ui::div().flex_row().items_center().gap(ui::rems(0.5f));
  const bool early = issue.status == records::IssueStatus::Backlog || issue.status == records::IssueStatus::Todo;
  const bool has_agent = std::any_of(issue.links.begin(), issue.links.end(), [](const records::IssueLink& l) {
    return std::holds_alternative<records::issue_link::Conversation>(l);
  });
  if (early && has_agent)
    row = std::move(row).child(
        ui::render_button(cx.app(), "issue-move-in-progress", std::nullopt, "Move to In progress", ui::ButtonStyle::Ghost)
            .on_click(cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.move_in_progress(w, pcx); })));
  if (state::page_prefs::app_mode() != records::AppMode::Studio)
    row = std::move(row).child(
        ui::render_button(cx.app(), "issue-start-agent", "terminal", "Start agent", ui::ButtonStyle::Control)
            .on_click(cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.start_agent(w, pcx); })));
  return ui::AnyElement(std::move(row));
}

ui::AnyElement IssuePage::render(ui::Window& window, Cx& cx) {
  if (!window_) {
    window_ = window.handle();
    // The comment box starts as one empty paragraph with its placeholder, or with the comment a
    // draft kept from before.
    cx.defer([](IssuePage& p, Cx& pcx) {
      ui::Window* w = p.window_ ? pcx.app().window(*p.window_) : nullptr;
      if (!w) return;
      const state::Draft* draft = drafts::Drafts::find(pcx.app(), p.comment_draft_key());
      const std::string kept = draft && draft->field("body") ? *draft->field("body") : std::string();
      pcx.app().update_in(p.comment_editor_, w, [&](block_editor::BlockEditor& e, ui::Context<block_editor::BlockEditor>& ecx) {
        e.set_markdown(kept, *w, ecx);
      });
    });
  }
  if (reload_requested_) {
    reload_requested_ = false;
    load(cx);
  }
  const Look look(cx.app());
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  auto emit_open = [weak = cx.weak_view()](PageLocation location) {
    return [weak, location](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](IssuePage& p, Cx& pcx) { p.emit_open_page(location, pcx); });
    };
  };
  const std::string identifier = detail_ ? detail_->issue.identifier : shown_identifier(issue_id_, issues());
  std::vector<ui::BreadcrumbItem> crumbs = {
      {studio ? "Requests" : "Issues", emit_open(page_location::Issues{"active"})},
      {identifier, emit_open(page_location::Issue{detail_ ? detail_->issue.id : issue_id_})},
  };
  auto page = ui::div()
                  .id("issue-page")
                  .track_focus(focus_handle_)
                  .flex_col()
                  .size_full()
                  .relative()
                  .min_h(ui::px(0))
                  // Seen before the description's own keys, which would keep the keyboard in the block.
                  .capture_key_down(cx.listener([](IssuePage& p, const ui::KeyDownEvent& e, ui::Window& w, Cx& pcx) {
                    p.on_escape(e, w, pcx);
                  }))
                  .child(ui::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(),
                                                    detail_ ? render_actions(cx) : ui::AnyElement(),
                                                    detail_ ? render_save_state(cx) : ui::AnyElement()));
  if (restored_draft_)
    page = std::move(page).child(drafts::render_restored_note(
        cx.app(), cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.save_restored_draft(w, pcx); }),
        cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.discard_restored_draft(w, pcx); })));
  page = std::move(page).child(render_body(window, cx));
  if (!open_menu_) return ui::AnyElement(std::move(page).child(views::ui::render_open_menu(cx.app(), open_menu_)));
  // The parent menu hears what is typed into it; the other menus keep the keys they had.
  return ui::AnyElement(std::move(page).child(views::ui::render_open_menu(
      cx.app(), *open_menu_,
      parent_query_ ? ui::Handler<ui::KeyDownEvent>(cx.listener([](IssuePage& p, const ui::KeyDownEvent& e, ui::Window& w, Cx& pcx) {
        p.type_in_parent_menu(e, w, pcx);
      }))
                    : ui::Handler<ui::KeyDownEvent>{})));
}

void IssuePage::on_escape(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  // Escape leaves the description for the page, unless a menu of the page or of the editor, or a
  // writing prompt, takes it.
  if (event.keystroke.key != "escape" || open_menu_.has_value()) return;
  if (!block_editor::end_editing_on_escape(description_editor_, cx.app())) return;
  window.stop_propagation();
  if (!focus_handle_.is_focused(window)) focus_handle_.focus(window);
}

std::vector<IssueTimelineRow> IssuePage::collect_activity_rows(
    const std::vector<records::IssueActivity>& activity, const ui::Look& look, std::int64_t now_ms, ui::App& app) {
  std::vector<IssueTimelineRow> rows;
  std::size_t at = 0;
  while (auto row = next_activity_row(activity, at, look, now_ms, app)) rows.push_back(std::move(*row));
  return rows;
}

std::optional<IssueTimelineRow> next_activity_row(const std::vector<records::IssueActivity>& activity, std::size_t& position,
                                                  const Look& look, std::int64_t now_ms, ui::App& app) {
  const auto& c = look.c();
  while (position < activity.size()) {
    const std::size_t index = position++;
    const auto& a = activity[index];
    if (a.type == "content") continue;
    auto row = ui::div()
                   .id("issue-activity-" + std::to_string(index))
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .pl(ui::rems(0.25f))
                   .text_size(look.px(12))
                   .text_color(hsla(c.fg_subtle()))
                   .child(ui::render_author_badge(app, a.actor))
                   .child(ui::div().flex_none().font_weight(500).text_color(hsla(c.fg_muted())).child(ui::text(actor_name(a.actor))))
                   .child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(
                       state::issues::describe_activity(a.type, a.from, a.to) + " \u00b7 " +
                       state::relative_time::format_ago(a.at, now_ms))));
    return IssueTimelineRow{a.at, ui::AnyElement(std::move(row))};
  }
  return std::nullopt;
}

namespace {

// How far into the description editor its blocks' text starts: the column's other parts start there.
constexpr float kTextInset = 10;

// The issue's column, centred in the page: the issue and what stands in for it before it comes
// take the same place.
ui::Div issue_column(const Look& look) {
  return ui::div().flex_col().w_full().max_w(look.px(760)).mx_auto().py(ui::rems(2.5f)).px(ui::rems(2)).gap(ui::rems(0.75f));
}

}  // namespace

ui::Div IssuePage::render_standin(bool coming, Cx& cx) const {
  const Look look(cx.app());
  const auto* listed = listed_issue(issue_id_, issues());
  auto column = issue_column(look);
  // A title that is not coming has no bar to hold its place.
  if (!coming && (!listed || listed->title.empty())) return column;
  return std::move(column).child(
      ui::render_title_standin(cx.app(), listed ? std::string_view(listed->title) : std::string_view(), look.zoomed(24),
                                   look.zoomed(32))
          .pl(look.px(kTextInset)));  // in line with the title's text
}

ui::AnyElement IssuePage::render_body(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  switch (load_state_) {
    case IssueLoadState::Loading:
      // The title and description lines stand in while the issue is on its way, where they will be.
      {
        auto standin = render_standin(true, cx).id("issue-loading");
        if (issue_slow_)
          standin = std::move(standin).child(
              ui::render_still_waiting(cx.app(), "issue-waiting", "this issue").pl(look.px(kTextInset)).pb(ui::rems(0.5f)));
        return ui::AnyElement(std::move(standin).child(ui::render_text_placeholder(cx.app()).pl(look.px(kTextInset))));
      }
    case IssueLoadState::Missing:
      return ui::AnyElement(ui::div().flex_1().p(ui::rems(2)).text_color(hsla(c.fg_subtle())).child(
          ui::text("This issue does not exist.")));
    case IssueLoadState::Failed:
      // Under the title the list gave, in the issue's own column, in line with the title's text.
      return ui::AnyElement(render_standin(false, cx).id("issue-failed").child(ui::div().pl(look.px(kTextInset)).child(
          ui::render_part_load_failed(cx.app(), "this issue", load_failure_,
                                          cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                            // The user asked again: the page shows the issue coming.
                                            p.load_state_ = IssueLoadState::Loading;
                                            p.reload_requested_ = true;
                                            pcx.notify();
                                          }),
                                          "load-failed"))));
    case IssueLoadState::Loaded: break;
  }
  if (!detail_) return ui::AnyElement(ui::div().flex_1());
  const auto& issue = detail_->issue;
  const auto weak = cx.weak_view();

  // Sub-issues: the header with its counter and add button, then one row each.
  const SubIssues subs = sub_issues(issue.id, issues());
  auto sub_header = ui::div()
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.5f))
                        .h(look.px(32))
                        .child(ui::div().text_size(look.px(13)).font_weight(500).text_color(hsla(c.fg_muted())).child(
                            ui::text("Sub-issues")));
  if (!subs.rows.empty())
    sub_header = std::move(sub_header).child(
        ui::div().id("sub-issue-count").text_size(look.px(12)).font_weight(400).text_color(hsla(c.fg_faint())).child(
            ui::text(std::to_string(subs.closed) + "/" + std::to_string(subs.rows.size()))));
  sub_header = std::move(sub_header).child(ui::div().ml_auto().child(ui::set_text_tooltip(
      ui::make_icon_box(cx.app(), "sub-issue-add", "plus", look.zoomed(24))
          .on_click(cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.request_sub_issue(pcx); })),
      "sub-issue-add", "Add sub-issue")));
  // The blocks of the description are drawn 10 px into the editor, and the title is set in line
  // with them; the sections under them keep to the same edge (`kTextInset`).
  auto subs_section = ui::div().flex_col().mt(ui::rems(2.5f)).ml(look.px(kTextInset)).child(std::move(sub_header));
  if (!subs.rows.empty()) {
    std::vector<ui::AnyElement> rows;
    build_sub_issue_rows(
        cx.app(), subs.rows,
        [weak](const std::string& id, ui::Window&, ui::App& app) {
          (void)weak.update(app, [&](IssuePage& p, Cx& pcx) { p.emit_open_page(page_location::Issue{id}, pcx); });
        },
        rows);
    subs_section = std::move(subs_section).child(
        ui::div().mt(ui::rems(0.25f)).child(ui::render_card(cx.app(), std::move(rows)).w_full()));
  }

  // The timeline: activity (description edits left out) and comments, oldest first.
  const auto now = state::relative_time::now_millis();
  std::vector<IssueTimelineRow> comment_blocks;
  render_comments(detail_->comments, look, now, comment_blocks, cx);
  auto activity_rows = collect_activity_rows(detail_->activity, look, now, cx.app());
  auto entries = ui::div().flex_col().gap(look.px(10));
  for (const auto& t : timeline(*detail_)) {
    if (!t.comment) {
      entries = std::move(entries).child(std::move(activity_rows[t.index].element));
      continue;
    }
    entries = std::move(entries).child(std::move(comment_blocks[t.index].element));
  }
  auto comment_box =
      ui::div()
          .id("issue-comment-box")
          .mt(ui::rems(1))
          .rounded(look.px(8))
          .border(1)
          .border_color(hsla(c.line()))
          .bg(hsla(c.panel()))
          .pt(ui::rems(0.25f))
          .px(ui::rems(0.25f))
          .flex_col()
          .child(ui::cached(ui::AnyView(comment_editor_)))
          .child(ui::div()
                     .id("issue-comment-footer")
                     .flex_row()
                     .items_center()
                     .justify_end()
                     .gap(ui::rems(0.5f))
                     .pb(ui::rems(0.25f))
                     // The box reads as one field: a press in its blank row under the text types
                     // into it too.
                     .on_mouse_down(ui::MouseButton::Left, cx.listener([](IssuePage& p, const ui::MouseDownEvent&, ui::Window&, Cx& pcx) {
                       p.focus_comment_box(pcx);
                     }))
                     .children([&] {
                       std::vector<ui::AnyElement> failure;
                       if (comment_failure_)
                         failure.push_back(ui::div()
                                               .id("issue-comment-failure")
                                               .flex_grow()
                                               .min_w(ui::px(0))
                                               .px(ui::rems(0.5f))
                                               .text_size(look.px(12))
                                               .text_color(hsla(c.danger()))
                                               .child(ui::text(*comment_failure_)));
                       return failure;
                     }())
                     .child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text("Ctrl+Enter")))
                     .child(ui::render_button(cx.app(), "issue-comment", std::nullopt, "Comment", ui::ButtonStyle::Control)
                                .on_click(cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                  p.send_comment(pcx);
                                }))));
  auto activity = ui::div()
                      .id("issue-activity")
                      .flex_col()
                      .mt(ui::rems(2.5f))
                      .ml(look.px(kTextInset))
                      .pt(ui::rems(1.5f))
                      .border_t(1)
                      .border_color(hsla(c.panel_line()))
                      .child(ui::div().mb(ui::rems(0.75f)).text_size(look.px(13)).font_weight(500).text_color(hsla(c.fg_muted())).child(
                          ui::text("Activity")))
                      .child(std::move(entries))
                      .child(std::move(comment_box));

  auto column = issue_column(look)
                    .id("issue-column")
                    .child(ui::div()
                               .id("issue-title")
                               .pl(look.px(kTextInset))  // in line with the description's text
                               .font_weight(600)
                               .text_color(hsla(c.fg()))
                               .child(ui::kit::text_input(title_input_)
                                          .id("issue-title-input")
                                          .appearance(false)
                                          // The input draws its text in its own weight, not the box's.
                                          .font_weight(ui::FontWeight::kSemibold)
                                          .text_size(look.zoomed(24))
                                          .line_height(look.zoomed(32))));
  // The header's note is cut to "…" in a narrow page, and a refused title or description would
  // then look saved: why it did not reach the host stays said in full under the title, until the
  // next save starts.
  if (save_state_.kind == SaveState::Kind::Failed)
    column = std::move(column).child(ui::div()
                                         .id("issue-save-failure")
                                         .pl(look.px(kTextInset))
                                         .text_size(look.px(12))
                                         .text_color(hsla(c.danger()))
                                         .child(ui::text("Not saved: " + save_state_.message)));
  column = std::move(column)
               .child(ui::div().id("issue-description").child(ui::cached(ui::AnyView(description_editor_))))
               .child(std::move(subs_section))
               .child(std::move(activity));
  // The properties stand in the window's context column (`properties_view_of`).
  return ui::AnyElement(
      ui::div()
          .flex_1()
          .min_h(ui::px(0))
          .flex_row()
          .child(ui::render_scroll_area("issue-scroll", scroll_, ui::AnyElement(std::move(column).flex_none())).min_w(ui::px(0))));
}

}  // namespace views::pages::issue
