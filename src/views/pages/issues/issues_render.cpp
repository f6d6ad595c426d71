// The issues page's render: header, toolbar, filter row and the body (grouped rows, the board,
// an empty state, or nothing before the first hand-over).
#include <algorithm>
#include <chrono>

#include "core/clock.hpp"
#include "core/text.hpp"
#include "state/page_prefs.hpp"
#include "theme/colors.hpp"
#include "theme/kit.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/list.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/group_header.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/tone_chip.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/text/relative_time.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issues/issues_keys.hpp"
#include "views/pages/issues/issues_page.hpp"

namespace views::pages::issues {

namespace iv = state::issue_view;
using blocks::hsla;
using blocks::Look;
using Cx = IssuesPage::Cx;

std::vector<IssueViewTab> build_view_tabs(const std::vector<IssueView>& views, const IssueViews& states,
                                          const std::optional<std::vector<records::IssueEntry>>& issues,
                                          std::int64_t now_ms, ui::WeakView<IssuesPage> page) {
  std::vector<IssueViewTab> out;
  out.reserve(views.size());
  for (const auto& v : views) {
    IssueViewTab tab;
    if (issues) {
      const auto s = iv::state_of(states, v.id);
      for (const auto& issue : *issues)
        if (match_issue_filters(issue, v.filters, now_ms) && match_issue_filters(issue, s.filters, now_ms)) ++tab.count;
    }
    tab.has_matches = tab.count > 0;
    tab.name = std::make_shared<const std::string>(v.name);
    if (!v.built_in || iv::differs_from_base(states, v.id))
      tab.menu_action = [page, id = v.id](ui::Point at, ui::Window& w, ui::App& app) {
        (void)page.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.open_view_menu(id, at, w, pcx); });
      };
    tab.is_saved = !v.built_in;
    out.push_back(std::move(tab));
  }
  return out;
}

namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
}

ui::Hsla faded(ui::Hsla c, float f) {
  c.a *= f;
  return c;
}

std::string fill(std::string_view tmpl, std::string_view word) {
  std::string out(tmpl);
  if (auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, word);
  return out;
}

bool has_property(const iv::IssueViewState& s, IssueProperty p) {
  return std::ranges::find(s.properties, p) != s.properties.end();
}

bool is_studio() { return state::page_prefs::current_app_mode() == records::AppMode::Studio; }

ui::AnyElement probe(std::shared_ptr<ui::Bounds> cell) {
  return ui::canvas([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
      .absolute()
      .top(ui::px(0))
      .left(ui::px(0))
      .size_full();
}

// "#128", or "!42" for a GitLab address: the first pull request link decides.
std::optional<std::string> request_number_text(const records::IssueEntry& issue) {
  for (const auto& link : issue.links)
    if (const auto* pr = std::get_if<records::issue_link::Pr>(&link))
      return (state::is_gitlab_url(pr->url) ? "!" : "#") + std::to_string(pr->number);
  return std::nullopt;
}

const records::issue_link::Branch* first_branch(const records::IssueEntry& issue) {
  for (const auto& link : issue.links)
    if (const auto* b = std::get_if<records::issue_link::Branch>(&link)) return b;
  return nullptr;
}

bool has_agent_link(const records::IssueEntry& issue) {
  return std::ranges::any_of(issue.links, [](const records::IssueLink& l) {
    return std::holds_alternative<records::issue_link::Conversation>(l);
  });
}

bool is_finished(const records::IssueEntry& issue) {
  return issue.status == records::IssueStatus::Done || issue.status == records::IssueStatus::Canceled;
}

std::string sub_issue_text(std::uint32_t n) { return std::to_string(n) + (n == 1 ? " sub-issue" : " sub-issues"); }

ui::Hsla label_color(const Look& look, const records::IssueLabel& label) {
  const auto rgb = theme::parse_hex_color(label.color);
  return rgb ? hsla(theme::rgb_to_hsla(*rgb)) : hsla(look.c().fg_subtle());
}

}  // namespace

// The renders keep nothing: every builder reads the page and hands its handlers a weak handle.
struct IssuesRender {
  const IssuesPage& page;
  ui::App& app;
  Look look;
  ui::WeakView<IssuesPage> weak;
  ItemWording words;
  IssueView view;
  iv::IssueViewState state;

  template <typename F>
  ui::Handler<ui::ClickEvent> click(F f) const {
    return [weak = weak, f = std::move(f)](const ui::ClickEvent& e, ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { f(p, e, w, pcx); });
    };
  }

  ui::AnyElement label_chip(const records::IssueLabel& label) const {
    return ui::AnyElement(views::issues::render_label_chip(app, label));
  }

  ui::AnyElement subtle_icon(std::string_view name, float size = 14) const {
    return blocks::make_icon(name, look.zoomed(size), hsla(look.c().fg_subtle()));
  }

  ui::AnyElement priority_icon(records::IssuePriority p, float size) const {
    return blocks::make_icon(views::issues::priority_icon(p), look.zoomed(size), issue::priority_color(app, p));
  }

  // ---- group headings ----

  std::pair<ui::AnyElement, std::string> group_heading(std::string_view key) const {
    switch (state.grouping) {
      case iv::IssueGrouping::Status:
        if (auto s = parse_status(key))
          return {blocks::render_issue_status_icon(app, *s, look.zoomed(14)),
                  std::string(views::issues::status_label(*s))};
        return {subtle_icon("issues"), std::string(key)};
      case iv::IssueGrouping::Priority:
        if (auto p = parse_priority(key)) return {priority_icon(*p, 14), std::string(views::issues::priority_label(*p))};
        return {subtle_icon("issues"), std::string(key)};
      case iv::IssueGrouping::Label:
        if (key == "none") return {subtle_icon("link"), "No label"};
        if (const auto* l = page.find_label(std::string(key)))
          return {ui::div().size(look.px(8)).mx(look.px(3)).rounded_full().bg(label_color(look, *l)), l->name};
        return {subtle_icon("link"), "A label"};
      case iv::IssueGrouping::Parent:
        if (key == "none") return {subtle_icon("issues"), "No parent"};
        if (const auto* i = page.find_issue(std::string(key))) return {subtle_icon("issues"), i->identifier + " " + i->title};
        return {subtle_icon("issues"), "Parent issue"};
      case iv::IssueGrouping::Space:
        if (key == "none") return {subtle_icon("space"), "No space"};
        for (const auto& [id, name] : page.spaces_)
          if (id == key) return {subtle_icon("space"), name};
        return {subtle_icon("space"), "A space"};
      case iv::IssueGrouping::Workspace:
        if (page.workspace_names_)
          if (auto it = page.workspace_names_->find(std::string(key)); it != page.workspace_names_->end())
            return {subtle_icon("general"), it->second};
        return {subtle_icon("general"), "A workspace"};
      case iv::IssueGrouping::None: return {subtle_icon("issues"), std::string(words.plural)};
    }
    return {subtle_icon("issues"), std::string(key)};
  }

  ui::AnyElement group_add_button(std::string_view key) const {
    if (state.grouping != iv::IssueGrouping::Status) return {};
    const auto status = parse_status(key);
    if (!status) return {};
    auto box = blocks::make_icon_box(app, "issues-new-" + std::string(key), "plus", look.zoomed(24))
                   .on_click(click([s = *status](IssuesPage&, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                     w.stop_propagation();
                     pcx.emit(PageEvent{page_event::NewIssue{std::nullopt, std::nullopt, static_cast<std::uint8_t>(s)}});
                   }));
    const std::string tip = "New " + std::string(words.lower) + " in " + std::string(views::issues::status_label(*status));
    return blocks::with_text_tooltip(std::move(box), "issues-new-" + std::string(key), tip);
  }

  ui::AnyElement group_header(const IssueGroup& group) const {
    auto [icon, title] = group_heading(group.key);
    return blocks::render_group_header(app, "issues-group-" + group.id, std::move(icon), std::move(title), group.count,
                                       page.is_group_open(group.key), group_add_button(group.key),
                                       click([key = group.key](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                         p.toggle_group(key, pcx);
                                       }));
  }

  // ---- rows ----

  ui::AnyElement issue_row(const IssueRow& row) const {
    const auto& c = look.c();
    const records::IssueEntry& issue = *row.issue;
    const bool selected = page.selected_row_key_ && *page.selected_row_key_ == row.key;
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
                     (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) {
                       if (p.selected_row_key_ == key) return;
                       p.selected_row_key_ = key;
                       pcx.notify();
                     });
                   })
                   .on_click(click([id = issue.id](IssuesPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                     pcx.emit(PageEvent{page_event::Open{page_location::Issue{id}}});
                   }));
    if (has_property(state, IssueProperty::Priority)) {
      auto button = blocks::build_icon_button(look, {.id = "issue-priority-" + row.key, .hover = hsla(c.control_active())},
                                              priority_icon(issue.priority, 16))
                        .on_click(click([id = issue.id](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                          w.stop_propagation();
                          p.open_issue_menu(id, true, e, w, pcx);
                        }));
      div = std::move(div).child(blocks::with_text_tooltip(std::move(button), "issue-priority-" + row.key, "Change priority"));
    }
    if (has_property(state, IssueProperty::Id))
      div = std::move(div).child(ui::div().w(look.px(64)).flex_none().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
          ui::text(issue.identifier).whitespace_nowrap()));
    if (has_property(state, IssueProperty::Status)) {
      auto button = blocks::build_icon_button(look, {.id = "issue-status-" + row.key, .hover = hsla(c.control_active())},
                                              blocks::render_issue_status_icon(app, issue.status, look.zoomed(14)))
                        .on_click(click([id = issue.id](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                          w.stop_propagation();
                          p.open_issue_menu(id, false, e, w, pcx);
                        }));
      div = std::move(div).child(blocks::with_text_tooltip(std::move(button), "issue-status-" + row.key, "Change status"));
    }
    div = std::move(div).child(ui::div()
                                   .flex_shrink()
                                   .min_w(ui::px(0))
                                   .font_weight(500)
                                   .text_color(hsla(is_finished(issue) ? c.fg_subtle() : c.fg()))
                                   .child(ui::text(issue.title).truncate()));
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
                      .child(blocks::make_caret_icon(app, row.sub_issues_shown))
                      .child(ui::text(sub_issue_text(row.sub_issue_count)).whitespace_nowrap())
                      .on_click(click([id = issue.id](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                        w.stop_propagation();
                        if (!p.expanded_issue_ids_.erase(id)) p.expanded_issue_ids_.insert(id);
                        pcx.notify();
                      }));
      div = std::move(div).child(blocks::with_text_tooltip(std::move(pill), "issue-subs-" + row.key,
                                                           row.sub_issues_shown ? "Fold the sub-issues" : "Show the sub-issues"));
    }
    if (issue.created_by.starts_with("agent:") && !issue.reviewed_at)
      div = std::move(div).child(ui::div()
                                     .flex_none()
                                     .px(look.px(6))
                                     .rounded_full()
                                     .bg(faded(hsla(c.accent()), 0.15f))
                                     .text_size(look.px(10))
                                     .font_weight(500)
                                     .text_color(hsla(c.accent()))
                                     .child(ui::text("Not reviewed").whitespace_nowrap()));
    auto cluster = ui::div().ml_auto().flex_none().flex_row().items_center().gap(look.px(6));
    if (has_property(state, IssueProperty::Labels))
      for (const auto& id : issue.label_ids)
        if (const auto* l = page.find_label(id)) cluster = std::move(cluster).child(label_chip(*l));
    if (has_property(state, IssueProperty::Agent) && has_agent_link(issue))
      cluster = std::move(cluster).child(blocks::with_text_tooltip(ui::div().id("issue-agent-" + row.key).child(subtle_icon("bot")),
                                                                   "issue-agent-" + row.key, "An agent was started on it"));
    if (has_property(state, IssueProperty::Branch) && !is_studio())
      if (const auto* b = first_branch(issue))
        cluster = std::move(cluster).child(ui::div()
                                               .max_w(look.px(160))
                                               .flex_row()
                                               .items_center()
                                               .gap(ui::rems(0.25f))
                                               .text_size(look.px(12))
                                               .text_color(hsla(c.fg_subtle()))
                                               .child(subtle_icon("branch"))
                                               .child(ui::div().min_w(ui::px(0)).child(ui::text(b->name).truncate())));
    if (has_property(state, IssueProperty::Pr))
      if (auto number = request_number_text(issue))
        cluster = std::move(cluster).child(ui::div().flex_row().items_center().gap(ui::rems(0.25f)).text_size(look.px(12)).text_color(
            hsla(c.fg_subtle())).child(subtle_icon("pull-request")).child(ui::text(std::move(*number))));
    if (has_property(state, IssueProperty::Workspace) && page.workspace_names_)
      if (auto it = page.workspace_names_->find(issue.workspace_id); it != page.workspace_names_->end())
        cluster = std::move(cluster).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
            ui::text(it->second).whitespace_nowrap()));
    if (has_property(state, IssueProperty::Due) && issue.due_date)
      cluster = std::move(cluster).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
          ui::text(issue::short_due_date(*issue.due_date)).whitespace_nowrap()));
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
      return blocks::with_text_tooltip(std::move(d), std::move(id), std::move(tip));
    };
    if (has_property(state, IssueProperty::Updated))
      cluster = std::move(cluster).child(day("issue-updated-" + row.key, issue.updated_at, "Updated"));
    if (has_property(state, IssueProperty::Created))
      cluster = std::move(cluster).child(day("issue-created-" + row.key, issue.created_at, "Created"));
    div = std::move(div).child(std::move(cluster));
    return menu::add_page_link_actions(
        "issue-link-" + row.key, std::move(div),
        std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
            [page = records::SavedPage{records::saved_page::Issue{issue.id}}](ui::Window& w, ui::App& app) {
              page_link::open_page_via_handler(page, w, app);
            }),
        menu::PageDrag{records::SavedPage{records::saved_page::Issue{issue.id}}, issue.identifier});
  }

  ui::AnyElement hidden_notice(std::size_t count) const {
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
        .child(blocks::render_button(app, "issues-hidden-clear", "close", "Clear filters", blocks::ButtonStyle::Ghost)
                   .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.clear_filters(pcx); })));
  }

  // ---- board ----

  ui::AnyElement board_card(const IssueRow& row, bool drag) const {
    const auto& c = look.c();
    const records::IssueEntry& issue = *row.issue;
    const bool selected = page.selected_row_key_ && *page.selected_row_key_ == row.key;
    auto head = ui::div().flex_row().items_center().gap(look.px(6));
    if (has_property(state, IssueProperty::Priority)) head = std::move(head).child(priority_icon(issue.priority, 14));
    if (has_property(state, IssueProperty::Id))
      head = std::move(head).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
          ui::text(issue.identifier).whitespace_nowrap()));
    if (has_property(state, IssueProperty::Workspace) && page.workspace_names_)
      if (auto it = page.workspace_names_->find(issue.workspace_id); it != page.workspace_names_->end())
        head = std::move(head).child(ui::div().min_w(ui::px(0)).flex_shrink().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
            ui::text(it->second).truncate()));
    head = std::move(head).child(ui::div().flex_1());
    if (has_property(state, IssueProperty::Agent) && has_agent_link(issue))
      head = std::move(head).child(subtle_icon("bot", 12));
    if (has_property(state, IssueProperty::Status) && state.grouping != iv::IssueGrouping::Status)
      head = std::move(head).child(blocks::render_issue_status_icon(app, issue.status, look.zoomed(12)));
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
    if (has_property(state, IssueProperty::Labels)) {
      auto labels = ui::div().flex_row().flex_wrap().gap(ui::rems(0.25f));
      bool any = false;
      for (const auto& id : issue.label_ids)
        if (const auto* l = page.find_label(id)) {
          labels = std::move(labels).child(label_chip(*l));
          any = true;
        }
      if (any) card = std::move(card).child(std::move(labels));
    }
    auto meta = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).min_w(ui::px(0)).text_size(look.px(12)).text_color(
        hsla(c.fg_subtle()));
    bool any_meta = false;
    if (has_property(state, IssueProperty::Pr))
      if (auto number = request_number_text(issue)) {
        meta = std::move(meta).child(ui::div().flex_row().items_center().gap(ui::rems(0.25f)).child(subtle_icon("pull-request", 12)).child(
            ui::text(std::move(*number))));
        any_meta = true;
      }
    if (has_property(state, IssueProperty::Branch) && !is_studio())
      if (const auto* b = first_branch(issue)) {
        meta = std::move(meta).child(ui::div().flex_row().items_center().gap(ui::rems(0.25f)).min_w(ui::px(0)).child(
            subtle_icon("branch", 12)).child(ui::div().min_w(ui::px(0)).child(ui::text(b->name).truncate())));
        any_meta = true;
      }
    if (row.sub_issue_count > 0) {
      meta = std::move(meta).child(ui::text(sub_issue_text(row.sub_issue_count)).whitespace_nowrap());
      any_meta = true;
    }
    if (has_property(state, IssueProperty::Due) && issue.due_date) {
      meta = std::move(meta).child(ui::div().ml_auto().child(ui::text(issue::short_due_date(*issue.due_date)).whitespace_nowrap()));
      any_meta = true;
    }
    if (any_meta) card = std::move(card).child(std::move(meta));
    card = std::move(card)
               .on_mouse_move([weak = weak, key = row.key](const ui::MouseMoveEvent&, ui::Window& w, ui::App& app) {
                 (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) {
                   if (p.selected_row_key_ == key) return;
                   p.selected_row_key_ = key;
                   pcx.notify();
                 });
               })
               .on_click(click([id = issue.id](IssuesPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                 pcx.emit(PageEvent{page_event::Open{page_location::Issue{id}}});
               }));
    const records::SavedPage target{records::saved_page::Issue{issue.id}};
    auto open = std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
        [target](ui::Window& w, ui::App& app) { page_link::open_page_via_handler(target, w, app); });
    if (!drag) return page_link::make_page_link("issue-card-link-" + row.key, std::move(card), target, issue.identifier);
    card = std::move(card)
               .on_drag<IssueDrag>(IssueDrag{issue.id, issue.title},
                                   [](const IssueDrag& d, ui::Point, ui::Window&, ui::App& app) {
                                     return menu::build_page_ghost(d.title, app);
                                   })
               .on_drop<IssueDrag>([weak = weak, key = group_key_of_row(row.key), before = issue.id](
                                       const IssueDrag& d, ui::Window& w, ui::App& app) {
                 w.stop_propagation();
                 (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.drop_on_group(d.id, key, before, w, pcx); });
               });
    return menu::add_page_link_actions("issue-card-link-" + row.key, std::move(card), open, std::nullopt);
  }

  ui::AnyElement board(const GroupedIssues& grouped) const {
    const auto& c = look.c();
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
      auto [icon, title] = group_heading(group.key);
      const bool over = page.drag_over_group_ && *page.drag_over_group_ == group.id;
      ui::ListState& column_state = page.column_states_[group.id];
      if (column_state.item_count() != group.rows.size()) {
        const auto top = column_state.logical_scroll_top();
        column_state.reset(group.rows.size());
        column_state.scroll_to(top);
      } else {
        column_state.remeasure();
      }
      // Only the cards in sight are built; each takes its gap below it.
      auto cards = ui::list(column_state,
                            [rows = std::make_shared<std::vector<IssueRow>>(group.rows), drag, weak = weak, words = words,
                             view = view, state = state](std::size_t i, ui::Window&, ui::App& app) {
                              auto page = weak.upgrade();
                              if (!page || i >= rows->size()) return ui::AnyElement(ui::div());
                              const IssuesRender r{page->read(app), app, Look(app), weak, words, view, state};
                              // A column stack, so that the card (inside its link and menu
                              // wrappers) takes the column's width rather than its text's.
                              return ui::AnyElement(ui::div().w_full().flex_col().px(r.look.px(6)).pt(
                                  r.look.px(i == 0 ? 6 : 0)).pb(r.look.px(6)).child(r.board_card((*rows)[i], drag)));
                            })
                       .id("issues-column-" + group.id)
                       .size_full();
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
                                   .child(group_add_button(group.key)))
                        .child(ui::div()
                                   .id("issues-column-scroll-" + group.id)
                                   .flex_1()
                                   .min_h(ui::px(0))
                                   .child(std::move(cards)));
      if (drag) {
        column = std::move(column)
                     .on_drag_move<IssueDrag>([weak = weak, id = group.id](const ui::DragMoveEvent<IssueDrag>& e, ui::Window& w,
                                                                          ui::App& app) {
                       if (!e.bounds.contains(e.position)) return;
                       (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) {
                         if (p.drag_over_group_ == id) return;
                         p.dragged_issue_id_ = e.payload->id;
                         p.drag_over_group_ = id;
                         pcx.notify();
                       });
                     })
                     .on_drop<IssueDrag>([weak = weak, key = group.key](const IssueDrag& d, ui::Window& w, ui::App& app) {
                       (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) {
                         p.drop_on_group(d.id, key, std::nullopt, w, pcx);
                       });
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
    auto body = ui::div().flex_1().min_h(ui::px(0)).flex_col().child(std::move(frame));
    if (grouped.hidden > 0) body = std::move(body).child(hidden_notice(grouped.hidden));
    return body;
  }

  // ---- header, toolbar, filter row, empty state ----

  ui::AnyElement header() const {
    std::vector<blocks::Crumb> crumbs = {
        {std::string(words.plural), [weak = weak, id = view.id](ui::Window&, ui::App& app) {
           (void)weak.update(app, [&](IssuesPage& p, Cx& pcx) { p.open_issue_view(id, pcx); });
         }}};
    std::vector<blocks::SegmentItem> layouts = {{std::nullopt, "List", "list", nullptr, false},
                                                {std::nullopt, "Board", "board", nullptr, false}};
    auto layout = blocks::render_segmented_control(
        app, "issues-layout", std::move(layouts), state.layout == IssueLayout::Board ? 1 : 0, false,
        [weak = weak](std::size_t i, ui::Window& w, ui::App& app) {
          (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.set_layout(i == 1 ? IssueLayout::Board : IssueLayout::List, pcx); });
        });
    auto add = blocks::render_tone_chip(app, "issues-new", "plus", fill("New {}", words.lower), 2)
                   .on_click(click([](IssuesPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                     pcx.emit(PageEvent{page_event::NewIssue{std::nullopt, std::nullopt, 255}});
                   }));
    auto actions = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(std::move(layout)).child(std::move(add));
    return blocks::render_page_header(app, std::move(crumbs), ui::AnyElement(ui::div()), std::move(actions));
  }

  ui::AnyElement views_control(std::int64_t now) const {
    std::vector<blocks::SegmentItem> items;
    const auto all = iv::list_views(page.views_);
    const auto tabs = build_view_tabs(all, page.views_, page.issues_, now, weak);
    std::size_t selected = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto& tab = tabs[i];
      if (all[i].id == view.id) selected = i;
      blocks::SegmentItem item{tab.has_matches ? std::optional<std::uint64_t>(tab.count) : std::nullopt, *tab.name,
                               std::nullopt, nullptr, false};
      if (tab.menu_action) {
        item.menu = std::make_shared<const blocks::SegmentMenu>(*tab.menu_action);
        item.show_more = all[i].id == view.id;
      }
      items.push_back(std::move(item));
    }
    return blocks::render_segmented_control(app, "issues-view", std::move(items), selected, false,
                                            [weak = weak, all](std::size_t i, ui::Window& w, ui::App& app) {
                                              if (i >= all.size()) return;
                                              (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) {
                                                p.open_issue_view(all[i].id, pcx);
                                              });
                                            });
  }

  ui::AnyElement search() const {
    const auto& c = look.c();
    if (!page.search_open_) {
      auto button = blocks::build_icon_button(look, {"issues-search", "search", hsla(c.fg_subtle()), 28, 14, 6.f})
                        .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.focus_search(w, pcx); }));
      return blocks::with_text_tooltip(std::move(button), "issues-search", "Search  /");
    }
    auto close = blocks::build_icon_button(look, {"issues-search-close", "close", hsla(c.fg_subtle()), 22, 14, 6.f})
                     .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.clear_search(w, pcx); }));
    return ui::div()
        .id("issues-search-field")
        .w(look.px(240))
        .h(look.px(28))
        .flex_none()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .pl(look.px(8))
        .pr(look.px(2))
        .rounded(look.px(8))
        .border(1)
        .border_color(faded(hsla(c.accent()), 0.6f))
        .bg(hsla(c.app()))
        .capture_key_down([weak = weak](const ui::KeyDownEvent& e, ui::Window& w, ui::App& app) {
          if (e.keystroke.key != "escape") return;
          w.stop_propagation();
          (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.clear_search(w, pcx); });
        })
        .child(subtle_icon("search"))
        .child(ui::div().flex_1().min_w(ui::px(0)).child(
            ui::kit::text_input(page.search_input_).appearance(false).text_size(look.zoomed(13))))
        .child(blocks::with_text_tooltip(std::move(close), "issues-search-close", "Close search"));
  }

  ui::AnyElement toolbar(std::int64_t now) const {
    const auto& c = look.c();
    const std::string filter_label = state.filters.empty() ? "Filter" : "Filter " + std::to_string(state.filters.size());
    auto filter = blocks::render_tone_chip(app, "issues-filter", "filter", filter_label, 4)
                      .relative()
                      .child(probe(page.filter_anchor_))
                      .on_click(click([](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                        p.open_filter_field_menu(e, *p.filter_anchor_, w, pcx);
                      }));
    auto display = blocks::render_button(app, "issues-display", "sliders", "Display", blocks::ButtonStyle::Ghost)
                       .relative()
                       .child(probe(page.display_anchor_))
                       .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                         p.open_view_options_menu(w, pcx);
                       }));
    return ui::div()
        .h(look.px(44))
        .flex_none()
        .flex_row()
        .px(look.px(8))
        .items_center()
        .gap(ui::rems(0.5f))
        .border_b(1)
        .border_color(hsla(c.panel_line()))
        .child(ui::div().flex_1().min_w(ui::px(0)).overflow_hidden().flex_row().items_center().child(views_control(now)))
        .child(search())
        .child(std::move(filter))
        .child(std::move(display));
  }

  ui::AnyElement filter_chip(std::size_t i, const IssueFilterRule& rule) const {
    const auto& c = look.c();
    if (page.chip_anchors_.size() <= i) page.chip_anchors_.resize(i + 1);
    auto& anchor = page.chip_anchors_[i];
    if (!anchor) anchor = std::make_shared<ui::Bounds>();
    const std::string n = std::to_string(i);
    // One segment of the chip: field, operator or values, each closed by a line on its right.
    auto render_filter_segment = [&](std::string id) {
      return ui::div().id(std::move(id)).relative().h_full().flex_row().items_center().gap(ui::rems(0.25f)).px(look.px(6)).border_r(1).border_color(
          hsla(c.line()));
    };
    auto field = render_filter_segment("issues-chip-field-" + n)
                     .child(subtle_icon(filter_field_icon(rule.field), 12))
                     .child(ui::text(std::string(filter_field_label(rule.field, request_has_phrase(page)))).whitespace_nowrap());
    auto op = render_filter_segment("issues-chip-op-" + n)
                  .cursor_pointer()
                  .text_color(hsla(c.fg_subtle()))
                  .hover(ui::HoverStyle().bg(hsla(c.hover())))
                  .child(ui::text(filter_operator_text(rule)).whitespace_nowrap())
                  .on_click(click([i](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.flip_filter_rule(i, pcx); }));
    auto chip = ui::div()
                    .id("issues-chip-" + n)
                    .flex_none()
                    .h(look.px(24))
                    .flex_row()
                    .items_center()
                    .rounded(look.px(6))
                    .border(1)
                    .border_color(hsla(c.line()))
                    .bg(hsla(c.app()))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_muted()))
                    .child(std::move(field))
                    .child(blocks::with_text_tooltip(std::move(op), "issues-chip-op-" + n, "Turn it around"));
    if (!is_flag_field(rule.field))
      chip = std::move(chip).child(render_filter_segment("issues-chip-values-" + n)
                                       .max_w(look.px(220))
                                       .cursor_pointer()
                                       .font_weight(500)
                                       .text_color(hsla(c.fg()))
                                       .hover(ui::HoverStyle().bg(hsla(c.hover())))
                                       .child(probe(anchor))
                                       .child(ui::div().min_w(ui::px(0)).child(ui::text(page.describe_filter_values(rule)).truncate()))
                                       .on_click(click([i, f = rule.field](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                                         p.open_filter_value_menu(f, e, *p.chip_anchors_[i], w, pcx);
                                       })));
    auto remove = ui::div()
                      .id("issues-chip-remove-" + n)
                      .h_full()
                      .px(look.px(6))
                      .flex_row()
                      .items_center()
                      .rounded_r(look.px(6))
                      .cursor_pointer()
                      .hover(ui::HoverStyle().bg(hsla(c.hover())))
                      .child(subtle_icon("close", 12))
                      .on_click(click([i](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.remove_filter_rule(i, pcx); }));
    return std::move(chip).child(blocks::with_text_tooltip(std::move(remove), "issues-chip-remove-" + n, "Remove filter"));
  }

  ui::AnyElement filter_row(bool modified) const {
    const auto& c = look.c();
    auto row = ui::div()
                   .flex_none()
                   .flex_row()
                   .flex_wrap()
                   .items_center()
                   .gap(look.px(6))
                   .min_h(look.px(40))
                   .py(look.px(6))
                   .px(look.px(8))
                   .border_b(1)
                   .border_color(hsla(c.panel_line()))
                   .bg(faded(hsla(c.control()), 0.4f));
    for (std::size_t i = 0; i < state.filters.size(); ++i) row = std::move(row).child(filter_chip(i, state.filters[i]));
    auto add = blocks::build_icon_button(look, {"issues-chip-add", "plus", hsla(c.fg_subtle()), 24, 14, 6.f})
                   .relative()
                   .child(probe(page.chip_add_anchor_))
                   .on_click(click([](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                     p.open_filter_field_menu(e, *p.chip_add_anchor_, w, pcx);
                   }));
    row = std::move(row).child(blocks::with_text_tooltip(std::move(add), "issues-chip-add", "Add filter"));
    auto right = ui::div().ml_auto().flex_none().flex_row().items_center().gap(ui::rems(0.25f));
    if (!state.filters.empty())
      right = std::move(right).child(blocks::render_button(app, "issues-clear", std::nullopt, "Clear", blocks::ButtonStyle::Ghost)
                                         .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                           p.clear_filters(pcx);
                                         })));
    if (modified) {
      auto reset = blocks::render_button(app, "issues-reset", std::nullopt, "Reset", blocks::ButtonStyle::Ghost)
                       .on_click(click([id = view.id](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                         p.reset_view(id, pcx);
                       }));
      right = std::move(right).child(blocks::with_text_tooltip(std::move(reset), "issues-reset", "Back to how the view was"));
      if (!view.built_in)
        right = std::move(right).child(
            blocks::render_button(app, "issues-update", std::nullopt, "Update view", blocks::ButtonStyle::ControlBordered)
                .on_click(click([id = view.id](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                  p.update_view(id, pcx);
                })));
    }
    right = std::move(right).child(
        blocks::render_button(app, "issues-save", std::nullopt, "Save as view", blocks::ButtonStyle::ControlBordered)
            .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.save_as_new_view(w, pcx); })));
    return std::move(row).child(std::move(right));
  }

  ui::AnyElement empty_state(std::size_t hidden) const {
    const std::string q(core::trim(page.search_text_));
    std::string title;
    std::vector<std::string> lines;
    std::vector<ui::AnyElement> actions;
    const std::string P(words.lower_plural), C(words.plural), S(words.lower);
    auto create = [&] {
      return blocks::render_tone_chip(app, "issues-empty-new", std::nullopt, fill("Create new {}", S), 0)
          .child(ui::div().ml(look.px(4)).px(look.px(4)).rounded(look.px(4)).bg(faded(hsla(look.c().on_accent()), 0.2f)).text_size(
              look.px(10)).child(ui::text("C")))
          .on_click(click([](IssuesPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
            pcx.emit(PageEvent{page_event::NewIssue{std::nullopt, std::nullopt, 255}});
          }));
    };
    if (!q.empty()) {
      title = fill("No {} found", P);
      lines = {"Nothing in this view matches the search."};
    } else if (hidden > 0) {
      title = fill("No {} match the filters", P);
      lines = {"Remove a filter, or clear them all."};
      actions.push_back(blocks::render_button(app, "issues-empty-clear", std::nullopt, "Clear filters", blocks::ButtonStyle::Control)
                            .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.clear_filters(pcx); })));
    } else {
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
      if (view.id != "review") {
        actions.push_back(create());
        if (view.id == "active")
          actions.push_back(blocks::render_button(app, "issues-empty-backlog", std::nullopt, "View backlog", blocks::ButtonStyle::Control)
                                .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                  p.open_issue_view("backlog", pcx);
                                })));
      }
    }
    std::vector<std::string_view> views_of_lines(lines.begin(), lines.end());
    return ui::div().id("issues-empty").flex_1().min_h(ui::px(0)).flex_col().items_center().justify_center().child(
        blocks::render_empty_state(app, "issues", std::move(title), views_of_lines, std::move(actions)));
  }

  // Only the rows in sight are built: headers, rows and the hidden notice are one list of items.
  struct ListItem {
    enum class Kind : std::uint8_t { Header, Row, Hidden } kind;
    std::size_t group = 0, row = 0;
  };
  struct ListModel {
    GroupedIssues grouped;
    std::vector<ListItem> items;
  };
  ui::AnyElement item(const ListModel& m, std::size_t i) const {
    if (i >= m.items.size()) return ui::div();
    const ListItem& it = m.items[i];
    switch (it.kind) {
      case ListItem::Kind::Header: return group_header(m.grouped.groups[it.group]);
      case ListItem::Kind::Row: return issue_row(m.grouped.groups[it.group].rows[it.row]);
      case ListItem::Kind::Hidden: return hidden_notice(m.grouped.hidden);
    }
    return ui::div();
  }

  ui::AnyElement list(GroupedIssues grouped) const {
    auto model = std::make_shared<ListModel>();
    model->grouped = std::move(grouped);
    const bool headers = state.grouping != iv::IssueGrouping::None;
    for (std::size_t g = 0; g < model->grouped.groups.size(); ++g) {
      const auto& group = model->grouped.groups[g];
      if (headers) model->items.push_back({ListItem::Kind::Header, g, 0});
      if (headers && !page.is_group_open(group.key)) continue;
      for (std::size_t r = 0; r < group.rows.size(); ++r) model->items.push_back({ListItem::Kind::Row, g, r});
    }
    if (model->grouped.hidden > 0) model->items.push_back({ListItem::Kind::Hidden, 0, 0});
    ui::ListState& list_state = page.list_state_;
    if (list_state.item_count() != model->items.size()) {
      const auto top = list_state.logical_scroll_top();
      list_state.reset(model->items.size());
      list_state.scroll_to(top);
    } else {
      list_state.remeasure();
    }
    list_state.set_row_height_hint(look.zoomed(44));
    auto rows = ui::list(list_state,
                         [model, weak = weak, words = words, view = view, state = state](std::size_t i, ui::Window&, ui::App& app) {
                           auto page = weak.upgrade();
                           if (!page) return ui::AnyElement(ui::div());
                           const IssuesRender r{page->read(app), app, Look(app), weak, words, view, state};
                           return r.item(*model, i);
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
            ui::kit::Scrollbar("issues-scroll-scrollbar", ui::kit::ScrollSource::list(page.list_state_)))));
  }

  ui::AnyElement body(std::int64_t now) const {
    if (!page.issues_) return ui::div().flex_1();
    const auto grouped = page.grouped(now);
    if (grouped.groups.empty() && !(state.layout == IssueLayout::Board && state.show_empty_groups))
      return empty_state(grouped.hidden);
    if (state.layout == IssueLayout::List) return list(std::move(grouped));
    return board(grouped);
  }
};

void IssuesPage::open_issue_menu(const std::string& issue_id, bool priority, const ui::ClickEvent& event, ui::Window& window,
                                 Cx& cx) {
  const auto* issue = find_issue(issue_id);
  if (!issue) return;
  ui::App& app = cx.app();
  const float z = theme::ui_zoom_factor(app);
  // A keyboard click carries the button's lower-left corner, so the menu opens under the button
  // rather than wherever the pointer was left.
  const ui::Point at = event.up.position;
  const auto weak = cx.weak_view();
  std::vector<menu::MenuEntry> entries;
  if (priority)
    entries = issue::priority_entries(app, issue->priority,
                                      [weak, issue_id](records::IssuePriority p, ui::Window& w, ui::App& app) {
                                        (void)weak.update_in(app, w, [&](IssuesPage& pg, Cx& pcx) { pg.set_issue_priority(issue_id, p, w, pcx); });
                                      });
  else
    entries = issue::status_entries(app, issue->status,
                                    [weak, issue_id](records::IssueStatus s, ui::Window& w, ui::App& app) {
                                      (void)weak.update_in(app, w, [&](IssuesPage& pg, Cx& pcx) { pg.set_issue_status(issue_id, s, w, pcx); });
                                    });
  open_menu_at({at.x, at.y + 8 * z}, 220, std::move(entries), window, cx);
}

ui::AnyElement IssuesPage::render(ui::Window& window, Cx& cx) {
  if (!window.has_active_drag() && (dragged_issue_id_ || drag_over_group_)) {
    dragged_issue_id_.reset();
    drag_over_group_.reset();
  }
  // The page takes the keyboard when it first shows, so its list keys work at once.
  if (!focused_once_) {
    focused_once_ = true;
    focus_handle_.focus(window);
  }
  const IssueView view = current_view();
  IssuesRender r{*this, cx.app(), Look(cx.app()), cx.weak_view(), item_wording(), view, iv::state_of(views_, view.id)};
  const std::int64_t now = now_ms();
  const bool modified = iv::differs_from_base(views_, view.id);
  auto root = ui::div()
                  .id("issues-page")
                  .key_context("IssueList")
                  .track_focus(focus_handle_)
                  .relative()
                  .size_full()
                  .min_h(ui::px(0))
                  .flex_col()
                  // A press anywhere gives the page the keyboard back, unless an input inside took it.
                  .on_mouse_down(ui::MouseButton::Left,
                                 [focus = focus_handle_](const ui::MouseDownEvent&, ui::Window& w, ui::App&) {
                                   if (!focus.contains_focused(w)) focus.focus(w);
                                 })
                  .on_action<NextIssue>(cx.listener([](IssuesPage& p, const NextIssue&, ui::Window&, Cx& pcx) { p.move_selection(true, pcx); }))
                  .on_action<PreviousIssue>(cx.listener([](IssuesPage& p, const PreviousIssue&, ui::Window&, Cx& pcx) {
                    p.move_selection(false, pcx);
                  }))
                  .on_action<OpenIssue>(cx.listener([](IssuesPage& p, const OpenIssue&, ui::Window&, Cx& pcx) { p.open_selected_issue(pcx); }))
                  .on_action<FocusSearch>(cx.listener([](IssuesPage& p, const FocusSearch&, ui::Window& w, Cx& pcx) { p.focus_search(w, pcx); }))
                  .child(r.header())
                  .child(r.toolbar(now));
  if (!r.state.filters.empty() || modified) root = std::move(root).child(r.filter_row(modified));
  return std::move(root).child(r.body(now)).child(menu::render_open_menu(cx.app(), menu_));
}

}  // namespace views::pages::issues
