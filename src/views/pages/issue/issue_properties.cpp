// The issue page's properties panel: one row per property, each value a button that opens its
// menu right under it, the links, who made the issue and when it changed, and the archive button.
#include "api/client.hpp"
#include "core/clock.hpp"
#include "state/page_prefs.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "theme/colors.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/detail_rows.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/tips.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/issue/issue_rules.hpp"
#include "views/issues/issues_order.hpp"
#include "views/common/texts.hpp"

namespace views::pages::issue {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<IssuePage>;
using Weak = ui::WeakView<IssuePage>;

namespace {

// A click that runs `f` on the page, in its window; a page that is gone does nothing.
ui::Handler<ui::ClickEvent> on_page(Weak weak, std::function<void(IssuePage&, ui::Window&, Cx&)> f) {
  return [weak = std::move(weak), f = std::move(f)](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](IssuePage& p, Cx& pcx) { f(p, w, pcx); });
  };
}

// Writes the element's painted bounds into the cell (the menu opens under them).
ui::AnyElement anchor_probe(std::shared_ptr<ui::Bounds> cell) {
  return ui::canvas([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
      .absolute()
      .top(ui::px(0))
      .left(ui::px(0))
      .size_full();
}

// A property's value, opening its menu under itself; a value not set yet reads quieter.
ui::Div property_button(ui::App& app, std::string id, std::shared_ptr<ui::Bounds> anchor, bool quiet) {
  auto trigger = ui::render_property_trigger(app, std::move(id), std::move(anchor));
  if (quiet) trigger = std::move(trigger).text_color(hsla(Look(app).c().fg_subtle()));
  return trigger;
}

// Each chip keeps an id of its own, for the driver and tests.
// The chip's close button takes the label off by its place in the issue's list; the click stays
// with the button (the labels' menu under it does not open).
ui::AnyElement label_chip(ui::App& app, const records::IssueLabel& label, std::size_t position, Weak weak) {
  const Look look(app);
  const std::string remove_id = "issue-label-remove-" + label.id;
  auto remove = ui::make_icon_box(app, remove_id, "close", look.zoomed(14))
                    .on_click([weak = std::move(weak), position](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      w.stop_propagation();
                      (void)weak.update_in(a, w, [&](IssuePage& p, Cx& pcx) { p.on_label_remove_click(position, w, pcx); });
                    });
  return ui::AnyElement(ui::div()
                            .id("issue-label-" + label.id)
                            .flex_none()
                            .child(records::IssueLabel::render_chip(app, label).pr(look.px(2)).child(
                                ui::set_text_tooltip(std::move(remove), remove_id, "Remove label"))));
}

}  // namespace

void IssuePage::push_label_chips(std::vector<ui::AnyElement>& out,
                                 std::span<const std::pair<std::size_t, const records::IssueLabel*>> labels, ui::App& app,
                                 const ui::WeakView<IssuePage>& page) {
  out.reserve(out.size() + labels.size());
  for (const auto& [position, label] : labels) out.push_back(label_chip(app, *label, position, page));
}

ui::AnyElement IssueProperties::render_row(ui::App& app, std::string label, ui::AnyElement value) {
  // The document details panel lays its rows out the same way.
  return ui::AnyElement(ui::render_property_row(Look(app), std::move(label), std::move(value)));
}

std::optional<ui::AnyElement> IssueProperties::render_link_row(const IssuePage& page,
                                                               const std::vector<records::IssueLink>& links,
                                                               std::size_t& next, bool studio, Weak weak, ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  // The studio mode shows no branches; a skipped link still keeps its number, so each row's
  // number names its own place in the issue's list.
  while (next < links.size() && studio && std::holds_alternative<records::issue_link::Branch>(links[next])) ++next;
  if (next >= links.size()) return std::nullopt;
  const std::size_t i = next++;
  const records::IssueLink& link = links[i];
  const LinkLabel label = records::IssueLink::label(page, link);
  const std::string n = std::to_string(i);
  std::optional<records::SavedPage> saved;
  if (const auto* d = std::get_if<records::issue_link::Document>(&link)) saved = records::saved_page::Document{d->id};
  if (const auto* sp = std::get_if<records::issue_link::Space>(&link))
    saved = records::saved_page::Space{sp->id, std::nullopt, std::nullopt};
  auto open = ui::render_link_row(look, "issue-link-open-" + n,
                                      ui::AnyElement(ui::make_icon(label.icon, look.zoomed(14), hsla(c.fg_subtle())).flex_none()),
                                      label.text)
                  .w_full()
                  .on_click([weak, link](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                    (void)weak.update(a, [&](IssuePage& p, Cx& pcx) { p.on_link_click(link, pcx); });
                  });
  auto remove = ui::reveal_on_group_hover(
      ui::div().flex_none().opacity(0).child(ui::set_text_tooltip(
          ui::make_icon_box(app, "issue-link-remove-" + n, "close", look.zoomed(24))
              .on_click(on_page(weak, [i](IssuePage& p, ui::Window& w, Cx& pcx) { p.remove_link(i, w, pcx); })),
          "issue-link-remove-" + n, "Remove link")),
      "issue-link-" + n);
  return ui::AnyElement(ui::div()
                            .id("issue-link-" + n)
                            .group("issue-link-" + n)
                            .flex_row()
                            .items_center()
                            .child(ui::div().flex_1().min_w(ui::px(0)).flex_col().child(page_link::make_page_link(
                                "issue-link-page-" + n, ui::AnyElement(std::move(open)), std::move(saved), std::string())))
                            .child(std::move(remove)));
}

ui::AnyElement IssueProperties::render_panel(const IssuePage& page, const records::IssueEntry& issue, Weak weak,
                                            ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  const auto anchor = [&](Anchor a) { return page.anchor_cell(a); };
  const auto opens = [&](void (IssuePage::*open)(ui::Window&, Cx&)) {
    return ui::Handler<ui::ClickEvent>([weak, open](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](IssuePage& p, Cx& pcx) { (p.*open)(w, pcx); });
    });
  };

  auto status = property_button(app, "issue-status", anchor(Anchor::Status), false)
                    .child(views::issues::render_issue_status_icon(app, issue.status, look.zoomed(14)))
                    .child(ui::text(std::string(views::issues::status_label(issue.status))))
                    .on_click([weak, shown = issue.status](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      (void)weak.update_in(a, w, [&](IssuePage& p, Cx& pcx) { p.open_status_menu(shown, w, pcx); });
                    });
  auto priority = property_button(app, "issue-priority", anchor(Anchor::Priority), false)
                      .child(views::issues::render_issue_priority_icon(app, issue.priority, look.zoomed(16)))
                      .child(ui::text(std::string(views::issues::priority_label(issue.priority))))
                      .on_click([weak, shown = issue.priority](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        (void)weak.update_in(a, w, [&](IssuePage& p, Cx& pcx) { p.open_priority_menu(shown, w, pcx); });
                      });

  // The labels the issue names, in its order; ids the workspace does not know are left out.
  // Each chip keeps the place of its id in the issue's list, which removing it takes out.
  std::vector<std::pair<std::size_t, const records::IssueLabel*>> shown;
  std::size_t at = 0;
  for (const auto* l : IssueProperties::resolve_labels(issue.label_ids, page.labels_)) {
    while (issue.label_ids[at] != l->id) ++at;
    shown.emplace_back(at++, l);
  }
  auto labels = property_button(app, "issue-labels", anchor(Anchor::Labels), shown.empty())
                    .on_click([weak, ids = issue.label_ids](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      (void)weak.update_in(a, w, [&](IssuePage& p, Cx& pcx) { p.open_labels_menu(ids, w, pcx); });
                    });
  // An issue with labels whose names could not be read must not look unlabelled.
  if (shown.empty())
    labels = std::move(labels).child(
        ui::text(page.labels_failure_ && !issue.label_ids.empty() ? "Labels could not be loaded" : "Add label"));
  std::vector<ui::AnyElement> chips;
  IssuePage::push_label_chips(chips, shown, app, weak);
  labels = std::move(labels).children(std::move(chips));

  // The clock stays beside its words: a wrap of the button would stand it alone above them. Where
  // the column is narrow the words wrap beside it instead, whole ("Set due" over "date").
  auto due = property_button(app, "issue-due", anchor(Anchor::Due), !issue.due_date)
                 .flex_nowrap()
                 .child(ui::make_icon("clock", look.zoomed(14), hsla(c.fg_subtle())))
                 .child(ui::div().id("issue-due-text").child(
                     ui::text(issue.due_date ? format_due_date(*issue.due_date) : "Set due date")))
                 .on_click(opens(&IssuePage::open_due_date_menu));

  const records::IssueEntry* parent = nullptr;
  if (issue.parent_id)
    for (const auto& other : page.issues())
      if (other.id == *issue.parent_id) {
        parent = &other;
        break;
      }
  ui::AnyElement parent_value = ui::AnyElement(ui::div());
  if (parent) {
    // The status icon and the identifier stay on one line: the trigger row wraps for the labels,
    // but here a wrap would stand the icon alone above the identifier.
    auto chip = property_button(app, "issue-parent", anchor(Anchor::Parent), false)
                    .flex_nowrap()
                    .child(views::issues::render_issue_status_icon(app, parent->status, look.zoomed(14)))
                    .child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(parent->identifier)))
                    .on_click(on_page(weak, [id = parent->id](IssuePage& p, ui::Window&, Cx& pcx) { p.open_parent(id, pcx); }));
    auto linked = page_link::make_page_link("issue-parent-link", ui::AnyElement(ui::set_text_tooltip(
                                                                     std::move(chip), "issue-parent", parent->title)),
                                            records::SavedPage(records::saved_page::Issue{parent->id}), parent->identifier);
    auto remove = ui::set_text_tooltip(ui::make_icon_box(app, "issue-parent-remove", "close", look.zoomed(24))
                                                .on_click(on_page(weak, [](IssuePage& p, ui::Window& w, Cx& pcx) {
                                                  p.clear_parent(w, pcx);
                                                })),
                                            "issue-parent-remove", "Remove parent");
    parent_value = ui::AnyElement(
        ui::div().flex_row().items_center().gap(ui::rems(0.25f)).child(std::move(linked)).child(std::move(remove)));
  } else {
    parent_value = ui::AnyElement(property_button(app, "issue-parent", anchor(Anchor::Parent), true)
                                      .child(ui::text("Set parent"))
                                      .on_click(opens(&IssuePage::open_parent_menu)));
  }

  auto rows = ui::div()
                  .flex_col()
                  .gap(ui::rems(0.25f))
                  .child(IssueProperties::render_row(app, "Status", ui::AnyElement(std::move(status))))
                  .child(IssueProperties::render_row(app, "Priority", ui::AnyElement(std::move(priority))))
                  .child(IssueProperties::render_row(app, "Labels", ui::AnyElement(std::move(labels))))
                  .child(IssueProperties::render_row(app, "Due date", ui::AnyElement(std::move(due))))
                  .child(IssueProperties::render_row(app, "Parent", std::move(parent_value)));

  // Links: the header with "Open together" and the add button, then the rows or a hint.
  auto add_link = ui::set_text_tooltip(ui::make_icon_box(app, "issue-link-add", "plus", look.zoomed(24))
                                                .on_click(opens(&IssuePage::open_link_menu)),
                                            "issue-link-add", "Add link");
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .h(look.px(28))
                    .mb(ui::rems(0.25f))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::text("Links"));
  if (opens_links_together(issue.links))
    header = std::move(header).child(ui::div()
                                         .id("issue-links-open-together")
                                         .ml(ui::rems(0.5f))
                                         .font_weight(400)
                                         .text_color(hsla(c.fg_muted()))
                                         .cursor_pointer()
                                         .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                                         .child(ui::text("Open together"))
                                         .on_click(on_page(weak, [](IssuePage& p, ui::Window&, Cx& pcx) {
                                           p.open_links_together(pcx);
                                         })));
  header = std::move(header).child(
      ui::div().ml_auto().relative().child(anchor_probe(anchor(Anchor::Link))).child(std::move(add_link)));
  auto links = ui::div().flex_col().mt(ui::rems(1.5f)).pt(ui::rems(1)).child(std::move(header));
  if (issue.links.empty()) {
    links = std::move(links).child(
        ui::div()
            .text_size(look.px(12))
            .text_color(hsla(c.fg_faint()))
            .child(ui::text(studio ? "Documents and links this request is about."
                                   : "Documents, spaces, branches and pull & merge requests this issue is about.")
                       .whitespace_normal()));
  }
  // One row per link, numbered by its place in the whole list; the studio mode shows no branches.
  for (std::size_t next = 0;;) {
    auto row = IssueProperties::render_link_row(page, issue.links, next, studio, weak, app);
    if (!row) break;
    links = std::move(links).child(std::move(*row));
  }

  // Who made it and when it changed, then archive or restore.
  const auto now = state::relative_time::now_millis();
  const std::string who = creator_name(issue.created_by);
  auto footer = ui::div()
                    .flex_col()
                    .mt(ui::rems(1.5f))
                    .pt(ui::rems(1))
                    .gap(ui::rems(0.25f))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::text("Created by " + who + " \u00b7 " + state::relative_time::format_ago(issue.created_at, now)))
                    .child(ui::text("Updated " + state::relative_time::format_ago(issue.updated_at, now)))
                    .child(ui::div()
                               .id("issue-archive")
                               .mt(ui::rems(0.75f))
                               .cursor_pointer()
                               .hover(ui::HoverStyle().text_color(hsla(c.fg_muted())))
                               .child(ui::text(issue.archived_at ? "Restore issue" : "Archive issue"))
                               .on_click(on_page(weak, [](IssuePage& p, ui::Window& w, Cx& pcx) { p.toggle_archived(w, pcx); })));

  return ui::AnyElement(
      ui::div().id("issue-properties").w_full().flex_col().child(std::move(rows)).child(std::move(links)).child(std::move(footer)));
}

}  // namespace views::pages::issue
