#include "views/pages/issue/issue_page.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_spaces.hpp"
#include "core/clock.hpp"
#include "state/page_prefs.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/look.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/task_frame.hpp"

namespace views::pages::issue {

using blocks::hsla;
using blocks::Look;
using Cx = ui::Context<IssuePage>;

namespace {

// What one load brings: the issue, then its workspace's lists (each empty when its fetch failed).
struct Loaded {
  core::Result<records::IssueDetail> detail;
  std::vector<records::IssueLabel> labels;
  std::vector<records::IssueEntry> issues;
  std::vector<records::DocumentEntry> documents;
  std::vector<records::SpaceSummary> spaces;
};

Loaded fetch_all(const api::client::Client& api, const std::string& id) {
  Loaded out{api::client::get_issue(api, id), {}, {}, {}, {}};
  if (!out.detail) return out;
  const std::string& ws = out.detail->issue.workspace_id;
  if (auto r = api::client::list_issue_labels(api, ws)) out.labels = std::move(*r);
  if (auto r = api::client::list_issues(api, ws)) out.issues = std::move(*r);
  if (auto r = api::client::list_documents(api, ws)) out.documents = std::move(*r);
  if (auto r = api::client::list_spaces(api, ws)) {
    for (auto& g : r->groups)
      for (auto& s : g.spaces) out.spaces.push_back(std::move(s));
    for (auto& s : r->ungrouped) out.spaces.push_back(std::move(s));
  }
  return out;
}

bool is_missing(const core::AppError& e) {
  const auto* host = e.host_error();
  return (host && host->http_status() == 404) || e.message().find("not found") != std::string::npos;
}

std::int64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// The menu widths at 100 %.
constexpr float kMenuWidth = 220;
constexpr float kParentMenuWidth = 300;

}  // namespace

IssuePage::IssuePage(api::client::Client api, std::string issue_id, Cx& cx)
    : api_(std::move(api)), issue_id_(std::move(issue_id)) {
  for (auto& a : anchors_) a = std::make_shared<ui::Bounds>();
  properties_ = cx.new_view<IssueProperties>(
      [&](ui::Context<IssueProperties>& pcx) { return IssueProperties(cx.weak_view(), pcx); });
  // The panel draws again with every change of the page, once the page exists.
  cx.defer([](IssuePage& page, Cx& pcx) {
    page.properties_.update(pcx.app(), [&](IssueProperties& p, ui::Context<IssueProperties>& c) {
      p.page_observer_ = c.observe(pcx.view(), [](IssueProperties&, ui::View<IssuePage>&,
                                                  ui::Context<IssueProperties>& c2) { c2.notify(); });
    });
  });
  load(cx);
}

void IssuePage::load(Cx& cx) {
  const std::string id = issue_ ? issue_->id : issue_id_;
  const auto generation = ++load_generation_;
  tasks::start_view_task(
      cx, [api = api_, id] { return fetch_all(api, id); },
      [generation](IssuePage& page, auto loaded, Cx& pcx) {
        if (generation != page.load_generation_) return;  // a later load answers for it
        if (!loaded.detail) {
          // A failed reload keeps the issue shown.
          if (!page.issue_)
            page.load_state_ = is_missing(loaded.detail.error()) ? IssueLoadState::Missing : IssueLoadState::Failed;
          pcx.notify();
          return;
        }
        page.issue_ = std::move(loaded.detail->issue);
        page.load_state_ = IssueLoadState::Loaded;
        page.labels_ = std::move(loaded.labels);
        page.issues_ = std::move(loaded.issues);
        page.documents_ = std::move(loaded.documents);
        page.spaces_ = std::move(loaded.spaces);
        pcx.notify();
      })
      .detach();
}

void IssuePage::change(std::function<void(records::IssueEntry&)> apply, records::IssuePatch patch, ui::Window& window,
                       Cx& cx) {
  if (!issue_) return;
  apply(*issue_);
  cx.emit(PageEvent{page_event::IssueChanged{*issue_}});
  ++pending_;
  cx.notify();
  run_host_call(api_, window, cx,
                [id = issue_->id, patch = std::move(patch)](const api::client::Client& api) {
                  return api::client::update_issue(api, id, patch);
                },
                [](IssuePage& page, core::Result<records::IssueEntry> answer, ui::Window& w, Cx& pcx) {
                  if (page.pending_ > 0) --page.pending_;
                  if (!answer) {
                    // The host keeps its own value: show why and bring it back.
                    notify_failure(w, "Issue change not saved", answer.error());
                    page.load(pcx);
                  }
                  pcx.notify();
                });
}

void IssuePage::set_status(records::IssueStatus status, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.status = status;
  change([status](records::IssueEntry& e) { e.status = status; }, std::move(patch), window, cx);
}

void IssuePage::apply_priority(records::IssuePriority priority, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.priority = priority;
  change([priority](records::IssueEntry& e) { e.priority = priority; }, std::move(patch), window, cx);
}

void IssuePage::toggle_label(const std::string& label_id, ui::Window& window, Cx& cx) {
  if (!issue_) return;
  auto ids = issue_->label_ids;
  if (auto it = std::find(ids.begin(), ids.end(), label_id); it != ids.end()) ids.erase(it);
  else ids.push_back(label_id);
  records::IssuePatch patch;
  patch.label_ids = ids;
  change([ids](records::IssueEntry& e) { e.label_ids = ids; }, std::move(patch), window, cx);
}

void IssuePage::set_due_date(std::optional<std::string> day, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.due_date.emplace(day);
  change([day](records::IssueEntry& e) { e.due_date = day; }, std::move(patch), window, cx);
}

void IssuePage::set_parent(std::optional<std::string> parent_id, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.parent_id.emplace(parent_id);
  change([parent_id](records::IssueEntry& e) { e.parent_id = parent_id; }, std::move(patch), window, cx);
}

void IssuePage::set_links(std::vector<records::IssueLink> links, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.links = links;
  change([links](records::IssueEntry& e) { e.links = links; }, std::move(patch), window, cx);
}

void IssuePage::toggle_archived(ui::Window& window, Cx& cx) {
  if (!issue_) return;
  const bool archiving = !issue_->archived_at;
  records::IssuePatch patch;
  patch.archived = archiving;
  const auto at = now_ms();
  change(
      [archiving, at](records::IssueEntry& e) {
        if (archiving) e.archived_at = at;
        else e.archived_at.reset();
      },
      std::move(patch), window, cx);
  // An archived issue leaves the window for the active issues.
  if (archiving) cx.emit(PageEvent{page_event::Open{page_location::Issues{"active"}}});
}

void IssuePage::reload_after(ui::WeakView<IssuePage> weak, ui::App& app) {
  (void)weak.update(app, [](IssuePage& page, Cx& pcx) { page.load(pcx); });
}

void IssuePage::prompt_new_label(ui::Window& window, Cx& cx) {
  if (!issue_) return;
  dialogs::PromptRequest request;
  request.title = "New label";
  request.placeholder = "Bug";
  request.submit_label = "Create label";
  // The label's colour and the issue's labels as they are now: the submit works on these copies.
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = api_, id = issue_->id, workspace = issue_->workspace_id, ids = issue_->label_ids,
       color = std::string(new_label_color(labels_.size()))](std::string text) -> core::Result<void> {
        const std::string name = trimmed(text);
        if (name.empty()) return core::fail("Name the label.");
        auto label = api::client::create_issue_label(api, workspace, name, color);
        if (!label) return std::unexpected(std::move(label.error()));
        records::IssuePatch patch;
        patch.label_ids = ids;
        patch.label_ids->push_back(label->id);
        if (auto r = api::client::update_issue(api, id, patch); !r) return std::unexpected(std::move(r.error()));
        return {};
      });
  request = std::move(request).then([weak = cx.weak_view()](ui::Window&, ui::App& app) { reload_after(weak, app); });
  dialogs::open_prompt(std::move(request), window);
}

void IssuePage::prompt_due_date(ui::Window& window, Cx& cx) {
  if (!issue_) return;
  dialogs::PromptRequest request;
  request.title = "Due date";
  request.hint = "A day as YYYY-MM-DD; empty clears it.";
  request.placeholder = "YYYY-MM-DD";
  request.text = issue_->due_date.value_or("");
  request.submit_label = "Set";
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = api_, id = issue_->id](std::string text) -> core::Result<void> {
        auto day = read_due_date_input(text);
        if (!day) return std::unexpected(std::move(day.error()));
        records::IssuePatch patch;
        patch.due_date = *day;
        if (auto r = api::client::update_issue(api, id, patch); !r) return std::unexpected(std::move(r.error()));
        return {};
      });
  request = std::move(request).then([weak = cx.weak_view()](ui::Window&, ui::App& app) { reload_after(weak, app); });
  dialogs::open_prompt(std::move(request), window);
}

void IssuePage::prompt_link_url(ui::Window& window, Cx& cx) {
  if (!issue_) return;
  dialogs::PromptRequest request;
  request.title = "Link a URL";
  request.placeholder = "https://";
  request.submit_label = "Link";
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = api_, id = issue_->id, links = issue_->links](std::string text) -> core::Result<void> {
        records::IssuePatch patch;
        patch.links = links;
        patch.links->push_back(records::IssueLink::Url{trimmed(text), std::nullopt});
        if (auto r = api::client::update_issue(api, id, patch); !r) return std::unexpected(std::move(r.error()));
        return {};
      });
  request = std::move(request).then([weak = cx.weak_view()](ui::Window&, ui::App& app) { reload_after(weak, app); });
  dialogs::open_prompt(std::move(request), window);
}

void IssuePage::open_popup_menu(std::vector<menu::MenuEntry> entries, float width, Anchor anchor, ui::Window& window,
                                Cx& cx) {
  const Look look(cx.app());
  const ui::Bounds& b = *anchors_[static_cast<std::size_t>(anchor)];
  const ui::Point at{b.origin.x, b.origin.y + b.size.height + look.zoomed(4)};
  // The press on this button that just closed the open menu must not open it again.
  if (auto last = menu::last_menu_dismissal(cx.app()); last && b.contains(last->point) &&
                                                      menu::consume_recent_dismissal(cx.app(), last->point))
    return;
  menu::open_popup_menu_at(menu_, at, ui::Corner::TopLeft, std::move(entries), window, cx, look.zoomed(width));
  cx.notify();
}

void IssuePage::open_menu_for(Anchor anchor, ui::Window& window, Cx& cx) {
  if (!issue_) return;
  const auto weak = cx.weak_view();
  // Each choice runs on the page, in the window it was made in; a closed page drops it.
  const auto on_page = [weak](auto f) {
    return [weak, f](auto value, ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](IssuePage& p, Cx& pcx) { f(p, std::move(value), w, pcx); });
    };
  };
  const auto action = [weak](auto f) {
    return [weak, f](ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](IssuePage& p, Cx& pcx) { f(p, w, pcx); });
    };
  };
  std::vector<menu::MenuEntry> entries;
  float width = kMenuWidth;
  switch (anchor) {
    case Anchor::Status:
      entries = status_entries(cx.app(), issue_->status,
                               on_page([](IssuePage& p, records::IssueStatus s, ui::Window& w, Cx& c) { p.set_status(s, w, c); }));
      break;
    case Anchor::Priority:
      entries = priority_entries(cx.app(), issue_->priority, on_page([](IssuePage& p, records::IssuePriority v, ui::Window& w, Cx& c) {
                                   p.apply_priority(v, w, c);
                                 }));
      break;
    case Anchor::Labels:
      entries = label_entries(labels_, issue_->label_ids,
                              on_page([](IssuePage& p, std::string id, ui::Window& w, Cx& c) { p.toggle_label(id, w, c); }),
                              action([](IssuePage& p, ui::Window& w, Cx& c) { p.prompt_new_label(w, c); }));
      break;
    case Anchor::Due:
      entries = due_entries(local_today(), issue_->due_date.has_value(),
                            on_page([](IssuePage& p, std::optional<std::string> d, ui::Window& w, Cx& c) {
                              p.set_due_date(std::move(d), w, c);
                            }),
                            action([](IssuePage& p, ui::Window& w, Cx& c) { p.prompt_due_date(w, c); }));
      break;
    case Anchor::Parent:
      width = kParentMenuWidth;
      entries = parent_entries(cx.app(), parent_candidates(*issue_, issues_),
                               on_page([](IssuePage& p, std::string id, ui::Window& w, Cx& c) { p.set_parent(id, w, c); }));
      break;
    case Anchor::Link:
      entries = link_entries(issue_->workspace_id, documents_, spaces_,
                             action([](IssuePage& p, ui::Window& w, Cx& c) { p.prompt_link_url(w, c); }),
                             on_page([](IssuePage& p, records::IssueLink link, ui::Window& w, Cx& c) {
                               if (!p.issue_) return;
                               auto links = p.issue_->links;
                               links.push_back(std::move(link));
                               p.set_links(std::move(links), w, c);
                             }));
      break;
  }
  open_popup_menu(std::move(entries), width, anchor, window, cx);
}

ui::AnyElement IssuePage::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool studio = state::page_prefs::current_app_mode() == records::AppMode::Studio;
  auto emit_open = [weak = cx.weak_view()](PageLocation location) {
    return [weak, location](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](IssuePage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{location}}); });
    };
  };
  // The identifier before the issue has loaded: as the workspace's list writes it, else the id.
  std::string identifier = issue_id_;
  if (issue_) {
    identifier = issue_->identifier;
  } else {
    for (const auto& other : issues_) {
      const bool same = other.identifier.size() == issue_id_.size() &&
                        std::equal(other.identifier.begin(), other.identifier.end(), issue_id_.begin(),
                                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                               std::tolower(static_cast<unsigned char>(b)); });
      if (other.id == issue_id_ || same) {
        identifier = other.identifier;
        break;
      }
    }
  }
  std::vector<blocks::Crumb> crumbs = {
      {studio ? "Requests" : "Issues", emit_open(page_location::Issues{"active"})},
      {identifier, emit_open(page_location::Issue{issue_ ? issue_->id : issue_id_})},
  };
  auto page = ui::div().id("issue-page").flex_col().size_full().relative().min_h(ui::px(0)).child(
      blocks::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(ui::div()), ui::AnyElement(ui::div())));

  ui::AnyElement body = ui::AnyElement(ui::div().flex_1());
  switch (load_state_) {
    case IssueLoadState::Loading: break;
    case IssueLoadState::Missing:
      body = ui::AnyElement(ui::div().flex_1().p(ui::rems(2)).text_color(hsla(c.fg_subtle())).child(
          ui::text("This issue does not exist.")));
      break;
    case IssueLoadState::Failed:
      body = ui::AnyElement(ui::div().flex_1().flex_col().items_center().justify_center().gap(ui::rems(0.75f))
                                .text_size(look.px(13))
                                .text_color(hsla(c.fg_subtle()))
                                .child(ui::text("Could not load this issue: the server did not answer."))
                                .child(blocks::render_button(cx.app(), "load-failed-retry", "restart", "Retry",
                                                             blocks::ButtonStyle::ControlBordered)
                                           .on_click(cx.listener([](IssuePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                             p.load(pcx);
                                           }))));
      break;
    case IssueLoadState::Loaded:
      if (!issue_) break;
      body = ui::AnyElement(
          ui::div()
              .flex_1()
              .min_h(ui::px(0))
              .flex_row()
              .child(ui::div()
                         .id("issue-scroll")
                         .flex_1()
                         .min_w(ui::px(0))
                         .overflow_y_scroll()
                         .child(ui::div()
                                    .w_full()
                                    .max_w(look.px(760))
                                    .mx_auto()
                                    .py(ui::rems(2.5f))
                                    .px(ui::rems(2))
                                    .child(ui::div()
                                               .id("issue-title")
                                               .text_size(look.px(24))
                                               .line_height(look.px(32))
                                               .font_weight(600)
                                               .text_color(hsla(c.fg()))
                                               .child(ui::text(issue_->title).whitespace_normal()))))
              .child(ui::div()
                         .id("issue-side")
                         .flex_none()
                         .w(look.px(300))
                         .border_l(1)
                         .border_color(hsla(c.panel_line()))
                         .p(ui::rems(1))
                         .overflow_y_scroll()
                         .child(ui::AnyView(properties_))));
      break;
  }
  return std::move(page).child(std::move(body)).child(menu::render_open_menu(cx.app(), menu_));
}

IssueProperties::IssueProperties(ui::WeakView<IssuePage> page, ui::Context<IssueProperties>&) : page_(std::move(page)) {}

ui::AnyElement IssueProperties::render(ui::Window&, ui::Context<IssueProperties>& cx) {
  auto panel = ui::div().w_full();
  auto page = page_.upgrade();
  if (!page) return ui::AnyElement(std::move(panel));
  const IssuePage& p = page->read(cx.app());
  if (!p.issue()) return ui::AnyElement(std::move(panel));
  // The page builds the rows from a copy of its issue, dropped once they are built.
  const records::IssueEntry copy = *p.issue();
  return ui::AnyElement(std::move(panel).child(IssuePage::render_properties(p, copy, page_, cx.app())));
}

std::optional<ui::AnyView> build_issue_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::Issue>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<IssuePage>([&](Cx& cx) { return IssuePage(host_api(app), location->id, cx); }));
}

}  // namespace views::pages::issue
