/*
 * Builds one clickable row per sub-issue and appends it to the caller's `rows`, in the order given
 * and without clearing what is there. Each row is a hover card with status icon, identifier and
 * title, wrapped in a link to the issue. The card and the link take their element ids from the
 * issue id under different prefixes, so the two stay distinct.
 */
#include "views/pages/issue/issue_page.hpp"

#include "views/blocks/hover_card.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/menu/page_link.hpp"

namespace views::pages::issue {

void IssuePage::build_sub_issue_rows(ui::App& app, std::span<const records::IssueEntry* const> issues,
                                     const OpenIssue& open, std::vector<ui::AnyElement>& rows) {
  const ui::Look look(app);
  const auto& c = look.c();
  // Entries are dereferenced without a check, so none may be null.
  for (const auto* entry : issues) {
    const records::IssueEntry& issue = *entry;
    const bool closed =
        issue.status == records::IssueStatus::Done || issue.status == records::IssueStatus::Canceled;
    // The title cell takes the width left over, and its zero minimum width lets it shrink below
    // its text so that truncation can work. Closed issues get the subtle colour.
    auto row = views::ui::build_hover_card(app, "sub-issue-" + issue.id)
                   .flex_row()
                   .items_center()
                   .gap(look.px(10))
                   .min_h(look.px(36))
                   .px(look.px(10))
                   .text_size(look.px(13))
                   .cursor_pointer()
                   .child(views::issues::render_issue_status_icon(app, issue.status, look.zoomed(14)))
                   .child(ui::div()
                              .flex_none()
                              .min_w(look.px(56))
                              .text_size(look.px(12))
                              .text_color(ui::hsla(c.fg_subtle()))
                              .child(ui::text(issue.identifier)))
                   .child(ui::div()
                              .flex_1()
                              .min_w(ui::px(0))
                              .truncate()
                              .text_color(ui::hsla(closed ? c.fg_subtle() : c.fg()))
                              .child(ui::text(issue.title)));
    // The handler copies `open` and the id because it can run after `issue` is gone. An empty
    // `open` adds no handler, and the row is then only a link.
    if (open)
      row = std::move(row).on_click([open, id = issue.id](const ui::ClickEvent&, ui::Window& w, ui::App& a) { open(id, w, a); });
    // The row is also a link to the issue's own page (drag, middle click, "Open in new tab").
    rows.push_back(page_link::make_page_link("sub-issue-link-" + issue.id, ui::AnyElement(std::move(row)),
                                             records::SavedPage(records::saved_page::Issue{issue.id}),
                                             issue.identifier));
  }
}

}  // namespace views::pages::issue
