// The sidebar's pull requests tab and its Run tab: the host's requests of the spaces shown, by what
// they need from the user or by space, and what runs in those spaces, by space or by kind.
#include <algorithm>
#include <iterator>
#include <chrono>
#include <unordered_map>

#include "api/client_pulls.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/sidebar/detail/collapsible_section.hpp"
#include "views/sidebar/pull_tree/pull_tree.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/running_rows/running_rows.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/tips.hpp"
#include "views/menu/page_link.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/model/wording/wording.hpp"
#include "views/tasks/task_frame.hpp"
#include "state/page_prefs.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/status.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/tree_row.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "views/sidebar/pull_tree/pull_links.hpp"
#include "views/sidebar/detail/run_pulls_parts.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/pulls_badges.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/common/open_outside.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

namespace {

// Wall-clock milliseconds since the Unix epoch. A clock set before 1970 gives 0, so callers never
// see a negative time.
std::int64_t now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace

// The error and empty messages of the list share this look. The id must differ between lines shown
// together, which is why group errors add their space id.
ui::AnyElement RunPullsParts::section_line(const Look& look, std::string id, std::string text, ui::Hsla color,
                                           bool wraps) {
  auto line = ui::div()
                  .id(std::move(id))
                  .px(ui::rems(0.5f))
                  .py(ui::rems(0.25f))
                  .text_size(look.px(12))
                  .text_color(color);
  if (wraps) line = std::move(line).whitespace_normal();
  return ui::AnyElement(std::move(line).child(ui::text(std::move(text))));
}

// A row that leads to a full list page. Its id comes from the title, so two such rows side by side
// need different titles.
ui::AnyElement Sidebar::render_tab_page_row(ListingKind kind, std::string_view icon, std::string title,
                                            std::size_t count, ui::Context<Sidebar>& cx,
                                            std::optional<std::string> tooltip) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Built before title is moved into the text below; the tooltip reuses it.
  std::string id = "tab-page-" + title;
  PageLocation page = page_location::List{kind};
  auto row = ui::build_list_row(cx.app(), id).font_weight(500);
  // An empty selection_ compares unequal to any page, so nothing is marked then.
  if (selection_ == page) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  row = std::move(row)
            .child(ui::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle())))
            .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(std::move(title))));
  // Zero shows no number, which also covers a list that is not loaded yet.
  if (count > 0)
    row = std::move(row).child(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
        ui::text(std::to_string(count))));
  // The left click stays in the current tab, since open_list_page passes false for new_tab.
  row = std::move(row).on_click(SidebarClickListener(cx, [kind](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
    sb.open_list_page(kind, scx);
  }));
  // Its menu and middle click open the same page in a new tab, as the other page rows do.
  NavTarget target{NavTarget::Page{std::move(page)}};
  if (!tooltip) return sidebar::wrap_row_with_target(std::move(row), std::move(target), cx);
  return sidebar::wrap_row_with_target(ui::set_text_tooltip(std::move(row), std::move(id), std::move(*tooltip)),
                                       std::move(target), cx);
}

// Draws a foldable head with its children indented below. Action, space and branch groups all come
// through here, and each caller's key must be unique, as it names both the element and the fold
// state.
ui::AnyElement pulls::render_pull_group(Sidebar& s, PullGroup g, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  auto state = s.tree_row_state(g.key, g.open_by_default);
  const std::string id = "pulls-group." + state.key;
  std::vector<ui::AnyElement> leading;
  leading.emplace_back(ui::div().flex_none().flex_row().items_center().child(std::move(g.leading)));
  auto head = sidebar::build_group_head(cx.app(), id, std::move(leading),
                                        ui::div().min_w(ui::px(0)).child(ui::make_truncated_text(g.title)),
                                        state.open, false)
                  .child(ui::div().flex_1());
  // A non-zero count is shown open or folded. With count 0 the label depends on the state: a space
  // group with count 0 and folded_count 7 asks for a label of 7 when folded and of 0 when open,
  // where its rows speak for themselves.
  if (auto count = sidebar::pulls::render_count_label(cx.app(), g.count ? g.count : state.open ? 0 : g.folded_count))
    head = std::move(head).child(ui::div().flex_none().child(std::move(*count)));
  // Toggles state.key rather than g.key, because tree_row_state may have added its prefix.
  head = std::move(head).on_click(
      SidebarClickListener(cx, [key = state.key](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
        sb.toggle_tree_row(key, scx);
      }));
  auto col = ui::div().flex_col().gap(look.px(1));
  col = g.hint ? std::move(col).child(ui::set_text_tooltip(std::move(head), id, *g.hint))
               : std::move(col).child(std::move(head));
  // Children of a folded group are dropped here, so callers save work by not building them.
  if (state.open)
    col = std::move(col).child(ui::div().flex_col().gap(look.px(1)).pl(look.px(10)).children(std::move(g.children)));
  return ui::AnyElement(std::move(col));
}

// One line saying that a group could not be refreshed. Pass the space where groups of several
// spaces are mixed, giving "api: could not refresh pull requests (timeout)"; pass null under the
// space's own head, where the name would repeat.
ui::AnyElement pulls::render_group_refresh_error(const Look& look, const records::SpaceSummary* space,
                                                const records::PullRequestGroup& group, const std::string& error) {
  const bool gitlab = group.forge == records::Forge::Gitlab;
  // Studio mode is tested first, so its wording wins over the forge's.
  const std::string noun = state::page_prefs::app_mode() == records::AppMode::Studio ? "updates to review"
                           : gitlab                                                        ? "merge requests"
                                                                                           : "pull requests";
  std::string text = (space ? space->name + ": " : std::string()) + "could not refresh " + noun + " (" + error + ")";
  return RunPullsParts::section_line(look, "pulls-group-error." + group.space_id, std::move(text), hsla(look.c().danger()), false);
}

ui::Hsla RunPullsParts::pull_color(const Look& look, records::PullRequestStatus status) {
  const auto& c = look.c();
  switch (status) {
    case records::PullRequestStatus::Open: return hsla(c.done());
    case records::PullRequestStatus::Draft: return hsla(c.fg_faint());
    case records::PullRequestStatus::Merged: return hsla(c.pull_merged());
    case records::PullRequestStatus::Closed: return hsla(c.pull_closed());
  }
  // Reached just by a value outside the enum. The switch has no default, so compilers can warn
  // when a new status is left out.
  return hsla(c.fg_faint());
}

namespace {

using state::pull_tree::LinkedItem;
using state::pull_tree::PullsTree;

// Joins what is known about a request into one line and skips the absent parts. A request titled
// "Fix login", number 12 in space "api" and without a branch, starts "Fix login · api #12 ·
// updated"; its status texts follow at the end.
std::string request_tooltip(const records::PullRequestSummary& pr, const std::string& label,
                            const std::string& space_name, const std::string& number_text, std::int64_t now) {
  std::array<std::optional<std::string>, 4> parts{label, space_name + " " + number_text};
  if (!pr.branch.empty()) parts[2] = pr.branch;
  parts[3] = "updated " + state::relative_time::format_ago(pr.updated_at, now);
  std::vector<std::string> lines = ::strings::collect_present(std::move(parts));
  for (auto& status : Sidebar::collect_pull_status_texts(pr)) lines.push_back(std::move(status));
  return core::join(lines, " \u00b7 ");
}

// The handler sits behind a shared pointer to const, so copies of the action share one handler
// instead of copying its captures.
sidebar::TreeRowAction pull_action(std::string label, std::string_view icon, sidebar::TreeRowHandler f) {
  return sidebar::TreeRowAction{std::move(label), icon, std::make_shared<const sidebar::TreeRowHandler>(std::move(f))};
}

// A button that touches nothing of the sidebar (a copy, a browser).
sidebar::TreeRowAction outside_pull_action(std::string label, std::string_view icon,
                                           std::function<void(ui::Window&, ui::App&)> f) {
  return pull_action(std::move(label), icon,
                     [f = std::move(f)](Sidebar&, ui::Window& w, ui::Context<Sidebar>& cx) { f(w, cx.app()); });
}

// The closure owns its space id and holds the sidebar weakly, since it runs long after the render
// that made it. If the sidebar is gone, the click does nothing.
std::function<void(ui::Window&, ui::App&)> open_checkout(ui::WeakView<Sidebar> weak, std::string space_id) {
  return [weak = std::move(weak), space_id = std::move(space_id)](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.open_space_by_id(space_id, scx); });
  };
}

}  // namespace

namespace pulls {
// Offers both the checkout and the linked conversation when both exist, whereas the row's buttons
// show just one of them. The entries own copies of what they need, so the menu can outlive the
// lists it was built from.
std::vector<menu::MenuEntry> build_pull_request_menu(const records::PullRequestSummary& pr,
                                                     const std::optional<records::ConversationSummary>& linked,
                                                     ui::WeakView<Sidebar> weak) {
  std::vector<menu::MenuEntry> out;
  if (pr.checkout)
    out.push_back(menu::MenuEntry::item("Open " + pr.checkout->name)
                      .with_icon(menu::MenuIcon::named("branch"))
                      .on_select(open_checkout(weak, pr.checkout->space_id)));
  if (linked)
    out.push_back(menu::MenuEntry::item("Open " + records::ConversationSummary::format_label(*linked))
                      .with_icon(menu::MenuIcon::named("bot"))
                      .on_select(Sidebar::open_record_space(weak, *linked)));
  out.push_back(menu::MenuEntry::item("Open in browser")
                    .with_icon(menu::MenuIcon::named("open"))
                    .on_select([url = pr.url](ui::Window&, ui::App& app) { ui::open_in_browser(app, url); }));
  out.push_back(menu::MenuEntry::separator());
  out.push_back(views::ui::make_copy_entry("Copy link", pr.url));
  out.push_back(views::ui::make_copy_entry("Copy branch name", pr.branch));
  return out;
}
}  // namespace pulls

// Draws one item below an unfolded request. The switch fills in the row, what a left click does
// and where a new tab would lead; the wrapping at the end is common to the kinds.
ui::AnyElement Sidebar::render_pull_detail_row(const records::PullRequestSummary& pr, const std::string& row_key,
                                              const std::string& space_id, std::size_t index, const LinkedItem& item,
                                              ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // The index keeps ids apart when a request has several items of one kind.
  const std::string row_id = "pr-detail." + row_key + "." + std::to_string(index);
  sidebar::TreeRow row;
  row.id = "tree-row." + row_id;
  // Each kind below has to set this: the click handler calls it unchecked, and calling an empty
  // std::function throws std::bad_function_call.
  std::function<void(ui::Window&, ui::App&)> click;
  const auto open_page = [weak = cx.weak_view()](PageLocation page) {
    return [weak, page](ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.select_and_open_page(page, false, scx); });
    };
  };
  // The default destination. Checks and reviews keep it, while conversations and issues replace it
  // below.
  const PageLocation pr_page = page_location::PullRequest{space_id, pr.number};
  // Where the row leads: its middle-button press and its "Open in new tab" go there.
  std::optional<NavTarget> target = NavTarget{NavTarget::Page{pr_page}};
  switch (item.kind) {
    case LinkedItem::Kind::FailingCheck: {
      row.icon = ui::AnyElement(ui::make_icon("close", look.zoomed(14), hsla(c.danger())));
      row.label = item.check->name;
      row.detail = "failing";
      row.tooltip = item.check->name + " failed \u00b7 show it in Checks";
      if (item.check->url)
        row.actions.push_back(outside_pull_action("Open in browser", "open", [url = *item.check->url](ui::Window&, ui::App& app) {
          ui::open_in_browser(app, url);
        }));
      // Shadows the outer target: this one goes into the left click alone, so a middle-button
      // press on a failing check still opens the request's page.
      std::optional<app::CheckTarget> target;
      if (item.check->url)
        if (auto run = state::forge::parse_actions_run_url(*item.check->url)) target = app::CheckTarget{run->run, std::nullopt};
      // Copies the id and number, as the request may be replaced by a refresh before the click.
      click = [space_id, number = pr.number, target](ui::Window& w, ui::App&) {
        Sidebar::open_failing_check(space_id, number, target, w);
      };
      break;
    }
    // Just two verdicts have words of their own; whatever else a review carries reads as a comment
    // in the faint colour.
    case LinkedItem::Kind::Review: {
      const auto v = item.review->verdict;
      const bool approved = v == records::ReviewVerdict::Approved;
      const bool changes = v == records::ReviewVerdict::ChangesRequested;
      row.icon = ui::AnyElement(ui::make_icon(approved ? "check" : "comment", look.zoomed(14),
                                                  hsla(approved ? c.done() : changes ? c.danger() : c.fg_faint())));
      row.label = item.review->author;
      row.detail = approved ? "approved" : changes ? "changes requested" : "commented";
      click = open_page(pr_page);
      break;
    }
    case LinkedItem::Kind::Conversation: {
      const auto& conv = *item.conversation;
      ui::AnyElement badge;
      // A wait of kind Other gets no mark of its own, so the conversation falls through to the
      // plain status below.
      const bool waiting = conv.waiting && conv.waiting->kind != records::WaitingKind::Other;
      // The order of the branches matters: a wait is shown just while the agent is idle, a working
      // agent shows its activity even if a wait is still recorded, and what remains is idle and
      // may be finished.
      if (conv.activity == records::AgentActivity::Idle && waiting) {
        badge = ui::render_agent_status_icon(cx.app(), conv.waiting->kind, look.zoomed(9));
      } else if (conv.activity != records::AgentActivity::Idle) {
        badge = ui::make_finished_or_status_icon(cx.app(), conv.activity, false, look.zoomed(9));
      } else {
        // The test for steps comes first because all_of is true for an empty range; without it an
        // idle conversation with no steps would look finished. Once seen, it no longer counts as
        // finished.
        const bool done = !conv.steps.empty() && !conv.seen &&
                          std::ranges::all_of(conv.steps, [](const auto& step) { return step.done; });
        badge = ui::make_finished_or_status_icon(cx.app(), conv.activity, done, look.zoomed(9));
      }
      const auto status = records::ConversationSummary::describe_status(conv, std::nullopt);
      auto icon = ui::make_icon_with_badge(
          cx.app(), ui::make_agent_tool_logo(cx.app(), records::ConversationSummary::take_seat_prefix(conv), look.zoomed(14)),
          std::move(badge), hsla(c.app()), ui::BadgeHover{sidebar::tree_row_group(row.id), hsla(c.hover())}, 1.0f);
      row.icon = ui::AnyElement(ui::set_text_tooltip(ui::div().id("glyph." + row_id).child(std::move(icon)),
                                                          "glyph." + row_id, status.name + " \u00b7 " + status.phrase));
      row.label = records::ConversationSummary::format_label(conv);
      // Marks the conversation that the request itself records, as others can be linked to it too.
      if (pr.conversation_id && *pr.conversation_id == conv.id) row.detail = "opened it";
      click = Sidebar::open_record_space(cx.weak_view(), conv);
      // Without a tab, or once archived, the conversation has no place to open in a new tab. The
      // default is cleared then, so that the row does not lead to the request's page instead. The
      // left click is not affected.
      target = conv.tab && !conv.archived ? std::optional(NavTarget{NavTarget::Space{conv.space_id, conv.tab->id, std::nullopt}})
                                          : std::nullopt;
      break;
    }
    case LinkedItem::Kind::Issue: {
      const auto& issue = *item.issue;
      row.icon = ui::AnyElement(views::issues::render_issue_status_icon(cx.app(), issue.status, look.zoomed(14)));
      row.label = issue.identifier + " " + issue.title;
      // The handler takes the identifier by copy and holds the sidebar weakly; the target below
      // names the same page, so both ways of opening agree.
      click = [weak = cx.weak_view(), id = issue.identifier](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.open_issue_row(id, scx); });
      };
      target = NavTarget{NavTarget::Page{page_location::Issue{issue.identifier}}};
      break;
    }
  }
  auto element = Sidebar::render_tree_row(cx.app(), std::move(row), cx.weak_view());
  // The click sits on a wrapper around the finished row, with an id of its own beside the row's.
  auto wrapped = ui::div().id("pr-detail-target." + row_key + "." + std::to_string(index)).w_full().flex_col().child(std::move(element)).on_click(
      [click](const ui::ClickEvent&, ui::Window& w, ui::App& app) { click(w, app); });
  return sidebar::wrap_row_with_target(std::move(wrapped), std::move(target), cx);
}

// Draws one request and, when unfolded, its linked items. pair picks the space and group in the
// tree and index the request inside that group; neither is checked, so both must come from an
// order made of these same groups.
ui::AnyElement pulls::render_pull_request_row(Sidebar& s, const PullsTree& tree, std::size_t pair, std::size_t index,
                                              std::optional<std::string> context, const wording::RequestWording&,
                                              ui::Context<Sidebar>& cx) {
  using P = RunPullsParts;
  const Look look(cx.app());
  const auto& c = look.c();
  const records::SpaceSummary& space = *tree.pairs[pair].first;
  const records::PullRequestGroup& group = *tree.pairs[pair].second;
  const records::PullRequestSummary& pr = group.pull_requests[index];
  // Gathered even for a folded row, since it decides whether there is a caret and which
  // conversation the button and the menu offer.
  const auto linked = state::pull_tree::collect_linked_items(tree, pair, pr);
  // The conversation the request records wins wherever it stands; otherwise the first linked one
  // is taken. With A and B linked and B recorded, A is held at first and then replaced by B.
  std::optional<records::ConversationSummary> conversation;
  for (const auto& item : linked)
    if (item.kind == LinkedItem::Kind::Conversation) {
      if (pr.conversation_id && item.conversation->id == *pr.conversation_id) {
        conversation = *item.conversation;
        break;
      }
      if (!conversation) conversation = *item.conversation;
    }
  // GitLab writes request numbers with "!", other forges here with "#". The sign goes by the
  // request's own address.
  const std::string_view sign = state::is_gitlab_url(pr.url) ? "!" : "#";
  const std::string number_text = std::string(sign) + std::to_string(pr.number);
  // A request without a title is labelled by its number, as in "#12".
  const std::string label = pr.title.empty() ? number_text : pr.title;
  // This key names the fold state, the hover state and the element ids, so it has to tell requests
  // of different groups apart.
  const std::string key = state::pull_tree::pull_row_key(tree, pair, pr);
  const std::string row_id = "pr-row." + key;
  const std::string element_id = "tree-row." + row_id;
  const PageLocation page = page_location::PullRequest{space.id, pr.number};
  bool selected = false;
  // The number alone is not enough, as two repositories can each have a request 12; the space in
  // the selected page must also belong to this group. The size check covers a tree whose id sets
  // do not reach this pair.
  if (s.selection_)
    if (const auto* shown = std::get_if<page_location::PullRequest>(&*s.selection_); shown && shown->number == pr.number) {
      // The request's page of a worktree or child space of the group's space counts too.
      selected = pair < tree.id_sets.size() && tree.id_sets[pair].contains(shown->space);
    }
  // Folded by default, so state.key carries the "open:" prefix and is the one to give to the
  // caret.
  const auto state = s.tree_row_state("pulls.pr." + key, false);
  const bool hovered = s.hovered_pull_request_ == key;

  sidebar::TreeRow row;
  row.id = element_id;
  row.label = label;
  row.selected = selected;
  if (context && !context->empty()) row.detail = std::move(context);
  row.tooltip = request_tooltip(pr, label, space.name, number_text, state::relative_time::now_millis());
  const float badge = look.zoomed(9);
  auto icon = ui::make_icon("pull-request", look.zoomed(14), P::pull_color(look, pr.status));
  auto mark = sidebar::pulls::render_checks_ring(cx.app(), pr, badge);
  // The badge is told the background it stands on, which differs between a selected row and
  // others, and again under the pointer. A request without a ring for its checks gets an empty
  // element in its place.
  auto glyph = ui::make_icon_with_badge(cx.app(), ui::AnyElement(std::move(icon)), mark ? std::move(*mark) : ui::AnyElement(),
                                            hsla(selected ? c.hover() : c.app()),
                                            ui::BadgeHover{sidebar::tree_row_group(element_id), hsla(c.hover())}, 1.0f);
  // The caret leads the row (the buttons cover its right end while the pointer is over it); its
  // slot stays while it is hidden, and in a row with nothing to unfold, so that the icons of a
  // list stand in one column.
  {
    auto slot = ui::div().flex_none().w(look.px(10)).flex_row().items_center().justify_center();
    // An open row keeps its caret when the pointer leaves, so its state can still be seen; a
    // folded one shows it under the pointer.
    if (!linked.empty() && (state.open || hovered))
      slot = std::move(slot).child(Sidebar::expand_caret(state.key, state.open, cx));
    row.icon = ui::AnyElement(ui::div().flex_none().flex_row().items_center().gap(look.px(2)).child(std::move(slot)).child(
        std::move(glyph)));
  }
  row.actions.push_back(outside_pull_action("Open in browser", "open",
                                            [url = pr.url](ui::Window&, ui::App& app) { ui::open_in_browser(app, url); }));
  // One button leads to the work: the checkout if there is one, otherwise the linked conversation,
  // otherwise none.
  if (pr.checkout)
    row.actions.push_back(pull_action("Open " + pr.checkout->name, "branch",
                                      [space_id = pr.checkout->space_id](Sidebar& sb, ui::Window&, ui::Context<Sidebar>& scx) {
                                        sb.open_space_by_id(space_id, scx);
                                      }));
  else if (conversation)
    row.actions.push_back(pull_action("Open " + records::ConversationSummary::format_label(*conversation), "bot",
                                      [record = *conversation](Sidebar& sb, ui::Window&, ui::Context<Sidebar>& scx) {
                                        sb.open_space_of_record(record, scx);
                                      }));
  row.actions.push_back(outside_pull_action("Copy link", "copy", views::ui::copy_entry_text(pr.url)));
  // The badges give up the right end of the row to the buttons while the pointer is over it.
  if (!hovered) {
    row = std::move(row).set_trailing(ui::collect_present_elements(
        std::array{sidebar::pulls::render_checks_badge(cx.app(), pr), sidebar::pulls::render_review_badge(cx.app(), pr)}));
  }
  // The hover is tracked on this wrapper, so the sidebar knows which row to redraw with its caret
  // and without its badges.
  auto body = ui::div()
                  .id("pr-hover." + key)
                  .w_full()
                  .flex_col()
                  .child(Sidebar::render_tree_row(cx.app(), std::move(row), cx.weak_view()))
                  .on_click(SidebarClickListener(cx, [page](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                    sb.open_row_page(page, false, scx);
                  }))
                  .on_hover(cx.listener([key](Sidebar& sb, const bool& over, ui::Window&, ui::Context<Sidebar>& scx) {
                    // Redraws just when the hovered row changes, not on each report for the same
                    // row.
                    if (over && sb.hovered_pull_request_ != key) {
                      sb.hovered_pull_request_ = key;
                      scx.notify();
                    } else if (!over && sb.hovered_pull_request_ == key) {
                      sb.hovered_pull_request_.reset();
                      scx.notify();
                    }
                  }));
  // The drag and the middle-button press share one target with the left click's page, so the three
  // lead to the same place.
  const NavTarget target{NavTarget::Page{page}};
  body = Sidebar::make_row_draggable(std::move(body), target)
             .on_mouse_down(ui::MouseButton::Middle,
                            cx.listener([target](Sidebar& sb, const ui::MouseDownEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                              sb.emit_open_event_for_target(target, scx);
                            }));
  // The menu is built when it opens, perhaps after a refresh has replaced the groups, so the
  // closure keeps copies of the request and conversation instead of pointers into the tree.
  auto element = menu::with_context_menu(
      element_id, ui::AnyElement(std::move(body)),
      [pr, conversation, weak = cx.weak_view()](ui::Window&, ui::App&) { return pulls::build_pull_request_menu(pr, conversation, weak); });
  // A row stored as open can have lost its linked items since; it is then drawn like a folded one.
  if (!state.open || linked.empty()) return element;
  std::vector<ui::AnyElement> details;
  for (std::size_t i = 0; i < linked.size(); ++i) details.push_back(Sidebar::render_pull_detail_row(pr, key, space.id, i, linked[i], cx));
  return ui::AnyElement(ui::div()
                            .flex_col()
                            .gap(look.px(1))
                            .child(std::move(element))
                            .child(ui::div().pl(look.px(14)).child(ui::wrap_children(cx.app(), std::move(details)))));
}

// Builds the whole tab: it settles which groups and order to show, joins them with the spaces,
// then adds the tool row, any errors, and the groups by action or by space. The lambda's early
// returns end just the gathering, so the loading and error states are still wrapped in the column
// at the end.
ui::AnyElement Sidebar::render_pulls_section(ui::Window&, ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  std::vector<ui::AnyElement> out;
  // The parts are gathered first; whichever state ends the gathering, they stand in one column.
  [&] {
    using P = RunPullsParts;
    const Look look(cx.app());
    const auto& c = look.c();
    // The requests shown in their order: the held ones, or while their order is on its way the
    // requests the last order was made of, as long as it is of the spaces shown.
    s.order_pull_requests(cx);
    // Read after order_pull_requests, which orders a short list on the spot; such a list therefore
    // shows in this same frame.
    const auto* groups = s.pull_request_groups.value();
    const sidebar::PullOrder* order = s.current_pull_order();
    // Stands in while a long list is being ordered. The last order is taken just if its groups are
    // still those of the spaces shown, compared one by one in sidebar order, so a changed choice
    // of spaces is not answered with old rows.
    if (const auto* last = s.last_pull_order(); groups && !order && last &&
                                                std::ranges::equal(s.select_shown_pull_groups(*last->source), last->groups)) {
      // Order and groups are switched together, because the order's row numbers are positions in
      // the groups it was made from. Pairing them with newer groups could point at other requests,
      // or past the end.
      order = last;
      groups = last->source.get();
    }
    const wording::RequestWording wording = sidebar::choose_request_wording(groups);
    const std::string plural(wording.capital_many);
    const std::string lower(wording.lower_many);
    const std::int64_t now = now_ms();

    // The shown spaces with their groups, in the order the sidebar lists the spaces.
    PullsTree tree;
    tree.conversations = &s.conversations();
    s.visit_spaces([&](const records::SpaceSummary& space) {
      tree.shown.push_back(&space);
      return true;
    });
    // The pairs follow the order of the spaces shown. Group numbers in the order index both these
    // pairs and its row keys, so the two must stay in step.
    if (groups) tree.pairs = Sidebar::join_spaces_with_pull_groups(tree.shown, *groups);
    std::vector<const records::SpaceSummary*> paired;
    paired.reserve(tree.pairs.size());
    for (const auto& [space, group] : tree.pairs) paired.push_back(space);
    // Made from the pairs in their order, so id_sets[i] belongs to pairs[i].
    tree.id_sets = sidebar::collect_space_subtree_ids(paired);
    if (order) tree.shared_urls = order->shared_urls;
    // Only an issue with links can belong to a request: each request's rows look through these
    // alone, not through every issue listed.
    if (const auto& issues = s.issues)
      for (const auto& issue : issues->issues)
        if (!issue.links.empty()) tree.issues.push_back(&issue);
    // lists[i] holds the requests of pairs[i]; the by-space view uses it to find single requests
    // and to count the open ones.
    std::vector<const state::pull_tree::PullList*> lists;
    for (const auto& [space, group] : tree.pairs) lists.push_back(&group->pull_requests);

    // Tool row: the sort chooser, then the refresh age and button.
    std::optional<std::string> age;
    // A single age speaks for all the groups, taken from the earliest start among them, so fresher
    // groups do not hide an older one. With no groups there is no age.
    if (groups)
      if (const auto earliest = order::pulls::find_earliest_start(*groups))
        age = state::relative_time::format_ago(*earliest, now);
    const std::string refresh_text = state::pull_tree::describe_pull_refresh(lower, age);
    // While a refresh runs the button is drawn faint, and its last setting turns false.
    auto button = ui::build_icon_button(look, {"pulls-refresh", "restart",
                                                       hsla(s.pulls_refreshing_ ? c.fg_faint() : c.fg_subtle()), 24, 14,
                                                       6.0f, !s.pulls_refreshing_})
                      .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                        sb.refresh_pull_requests(scx, true);
                      }));
    auto refresh = ui::div()
                       .flex_none()
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.25f))
                       .whitespace_nowrap()
                       .text_size(look.px(12))
                       .text_color(hsla(c.fg_faint()));
    if (age) refresh = std::move(refresh).child(ui::text(*age));
    refresh = std::move(refresh).child(ui::set_text_tooltip(std::move(button), "pulls-refresh", refresh_text));
    // The position of each label is the index that choose_pull_grouping receives, so the labels,
    // the selected index here and that method have to change together.
    auto chooser = ui::render_segmented_control(
        cx.app(), "pulls-sort", Sidebar::make_sort_options({"By action", "By space"}), s.pulls_by_space_ ? 1 : 0, false,
        [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
          (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.choose_pull_grouping(index, scx); });
        });
    // Before the requests are in, blank counts are used and the page row shows no number.
    const auto counts = s.count_pull_requests_by_rank().value_or(state::pull_tree::PullRequestCounts{});
    // The page row counts what needs the user; its tooltip says what that is.
    auto page = s.render_tab_page_row(ListingKind::pulls, "pull-request", plural, counts[0] + counts[1] + counts[2], cx,
                                       s.describe_pull_request_needs());
    // Added before the first early return, so the sort chooser and the refresh button stay in
    // reach while the list loads, fails or is empty.
    out.push_back(ui::AnyElement(
        ui::div()
            .flex_col()
            .gap(look.px(4))
            .child(ui::div().flex_row().items_center().mr(ui::rems(0.25f)).child(std::move(chooser)).child(ui::div().flex_1()).child(
                std::move(refresh)))
            .child(std::move(page))));

    // A failed refresh adds a line and goes on, so requests already held stay visible below it.
    if (const auto& error = s.pull_error)
      out.push_back(RunPullsParts::section_line(
          look, "pulls-refresh-error", "Could not refresh " + lower + ": " + *error, hsla(c.danger()), false));
    // A failed load, by contrast, has no list to show and ends the gathering here.
    if (const auto* failed = s.pull_request_groups.error()) {
      // The failure's own text (a parser's words are left to the log); the header's refresh button
      // asks again.
      out.push_back(RunPullsParts::section_line(look, "pulls-error",
                                                "Could not load " + lower + ": " + api::shown_error_text(*failed),
                                                hsla(c.danger()), false));
      return;
    }
    // A long list is shown once its order is in.
    if (!groups || !order) {
      out.push_back(ui::render_skeleton_rows(look, "pulls-loading", {0.72f, 0.56f, 0.64f, 0.48f}));
      return;
    }

    const auto with_error = Sidebar::select_spaces_with_pull_error(tree.pairs);
    std::size_t total = 0;
    for (const auto& [space, group] : tree.pairs) total += group->pull_requests.size();
    // A refresh error keeps the empty message away, because the list may then be empty just for
    // want of an answer.
    if (total == 0 && with_error.empty()) {
      // If there are rows to show for a missing workspace, they take the place of the empty
      // message.
      if (auto rows = sidebar::render_without_workspace(s, "pulls", cx); !rows.empty()) {
        std::ranges::move(rows, std::back_inserter(out));
        return;
      }
      out.push_back(RunPullsParts::section_line(look, "pulls-empty",
                                                "No " + lower + " in this workspace's repositories.",
                                                hsla(c.fg_faint()), false));
    }

    std::vector<ui::AnyElement> rows;

    if (!s.pulls_by_space_) {
      // The groups below mix spaces, so these errors stand above them and name their space. By
      // space, each error goes under its own head instead.
      for (const auto* pair : with_error)
        out.push_back(pulls::render_group_refresh_error(look, pair->first, *pair->second, *pair->second->error));
      float header_top = 0;  // where the next group's header is estimated to lie
      for (const auto& group : order->by_action) {
        const auto& action = *group.action;
        const auto& ranked = group.rows;
        const auto n = ranked.size();
        const std::string key = "pulls.action." + std::string(action.key);
        // A host may list a hundred thousand: an open group builds its rows near sight, a folded
        // one none (the rows are 1 px apart).
        std::vector<ui::AnyElement> members;
        // Asks with the same key and default that render_pull_group will use, so the rows are
        // built exactly when the group is drawn open.
        if (s.tree_row_state(key, action.open).open) {
          ui::LazyPass lazy(s.lazy_group(key), s.spaces_scroll_, look.z, cx.entity_id());
          lazy.start_below_header(header_top);
          for (const auto& row : ranked) {
            // The id comes from the order, so a measured height can be found again for the same
            // request when its place in the list changes.
            const std::string& id = order->row_keys[row.group][row.index];
            if (!lazy.build(id)) continue;
            if (auto stand_in = lazy.take_stand_in()) members.push_back(std::move(*stand_in));
            members.push_back(
                lazy.measured(id, pulls::render_pull_request_row(s, tree, row.group, row.index, row.branch, wording, cx)));
          }
          // Covers the rows passed over after the last one built; without it the group would end
          // too early and the scroll length would be short.
          if (auto stand_in = lazy.take_stand_in()) members.push_back(std::move(*stand_in));
          header_top = lazy.next_top();
        }
        rows.push_back(pulls::render_pull_group(
            s,
            {.key = key,
             .open_by_default = action.open,
             .leading = ui::AnyElement(ui::make_icon("pull-request", look.zoomed(14), P::pull_color(look, action.status))),
             .title = std::string(action.heading),
             .hint = std::string(action.hint),
             .count = n,
             .folded_count = 0,
             .children = std::move(members)},
            cx));
      }
    } else {
      // Holds one list of items per pair, at the same index as tree.pairs.
      const auto& items = order->by_space;
      float header_top = 0;  // where the next space's header is estimated to lie
      for (std::size_t i = 0; i < tree.pairs.size(); ++i) {
        const auto& [space, group] = tree.pairs[i];
        // A space without requests is left out unless its refresh failed, as the error line needs
        // a head to stand under.
        if (items[i].empty() && !group->error) continue;
        const std::string key = "pulls.group." + space->id;
        std::vector<ui::AnyElement> item_rows;
        // Empty for a folded space, which ends the loop over its items at once and leaves
        // header_top as it was.
        std::optional<ui::LazyPass> lazy;
        if (s.tree_row_state(key, true).open) {
          lazy.emplace(s.lazy_group(key), s.spaces_scroll_, look.z, cx.entity_id());
          lazy->start_below_header(header_top);
        }
        for (const auto& item : items[i]) {
          if (!lazy) break;
          // An item is either a single request, with an empty branch, or several under one branch.
          // The "branch." prefix keeps a branch's id from being taken for a request's key.
          const std::string id = item.branch.empty() ? order->row_keys[i][item.refs[0].index] : "branch." + item.branch;
          if (!lazy->build(id)) continue;
          if (auto stand_in = lazy->take_stand_in()) item_rows.push_back(std::move(*stand_in));
          // A single request shows its own branch as the row's detail, if it has one.
          if (item.branch.empty()) {
            const auto& pr = (*lists[i])[item.refs[0].index];
            item_rows.push_back(lazy->measured(id, pulls::render_pull_request_row(s, tree, i, item.refs[0].index,
                                                                       pr.branch.empty() ? std::nullopt : std::optional(pr.branch),
                                                                       wording, cx)));
            continue;
          }
          std::vector<ui::AnyElement> members;
          // No branch is passed on, because the head above these rows already names it.
          for (const auto& ref : item.refs)
            members.push_back(pulls::render_pull_request_row(s, tree, i, ref.index, std::nullopt, wording, cx));
          // Read before members is moved into the group below.
          const auto n = members.size();
          // A branch group is measured as one block under one id, head and requests together, so
          // it is built or passed over as a whole.
          item_rows.push_back(lazy->measured(
              id, pulls::render_pull_group(s,
                           {.key = "pulls.branch." + space->id + "." + item.branch,
                            .open_by_default = true,
                            .leading = ui::AnyElement(ui::make_icon("branch", look.zoomed(14), hsla(c.fg_subtle()))),
                            .title = item.branch,
                            .hint = std::nullopt,
                            .count = n,
                            .folded_count = 0,
                            .children = std::move(members)},
                           cx)));
        }
        if (lazy) {
          if (auto stand_in = lazy->take_stand_in()) item_rows.push_back(std::move(*stand_in));
          header_top = lazy->next_top();
        }
        std::vector<ui::AnyElement> children;
        // Passes no space, since the head already gives its name, and puts the error above the
        // rows.
        if (group->error) children.push_back(pulls::render_group_refresh_error(look, nullptr, *group, *group->error));
        children.push_back(ui::AnyElement(ui::div().flex_col().gap(look.px(1)).children(std::move(item_rows))));
        // With count 0 and a folded_count, the head asks for the number of open requests just
        // while the space is folded.
        rows.push_back(pulls::render_pull_group(
            s,
            {.key = key,
             .open_by_default = true,
             .leading = s.render_space_icon(*space, cx.app()),
             .title = space->name,
             .hint = space->path,
             .count = 0,
             .folded_count = state::pull_tree::count_open(items[i], lists),
             .children = std::move(children)},
            cx));
      }
    }
    out.push_back(ui::AnyElement(ui::div().flex_col().gap(look.px(1)).children(std::move(rows))));
  }();
  return ui::AnyElement(ui::div().flex_col().gap(ui::rems(0.75f)).children(std::move(out)));
}

}  // namespace views::sidebar

// Picks the groups of the spaces listed, in sidebar order. The pointers lead into the caller's
// vector and are good as long as it is. Within a stretch where held.held is set, the answer is
// kept and reused, so repeated calls in that stretch do not walk the spaces again.
std::vector<const records::PullRequestGroup*> views::sidebar::Sidebar::select_shown_pull_groups(
    const std::vector<records::PullRequestGroup>& groups) const {
  auto& held = shown_pull_groups_;
  // The kept answer is matched by the vector's address, not its contents or the spaces shown, so a
  // change of either has to end the stretch first.
  if (held.held && held.source == &groups) return held.groups;
  // The listed spaces' groups, in the sidebar's order; a group whose space left counts nowhere.
  std::unordered_map<std::string_view, const records::PullRequestGroup*> by_space;
  // The map's keys are views into the groups' own ids. If two groups name one space, the first
  // stays.
  for (const auto& g : groups) by_space.try_emplace(g.space_id, &g);
  std::vector<const records::PullRequestGroup*> out;
  visit_spaces([&](const records::SpaceSummary& space) {
    if (auto it = by_space.find(space.id); it != by_space.end()) out.push_back(it->second);
    return true;
  });
  if (held.held) {
    held.source = &groups;
    held.groups = out;
  }
  return out;
}

// Gives the order just if it matches the groups held, the spaces shown and the present time;
// otherwise null, and the caller decides what to show meanwhile. The pointer is borrowed from
// pull_order_ and ends when that is replaced.
const views::sidebar::PullOrder* views::sidebar::Sidebar::current_pull_order() const {
  const auto* groups = pull_request_groups.value();
  if (!groups || !pull_order_) return nullptr;
  if (!sidebar::pull_order_fits(*pull_order_, groups, select_shown_pull_groups(*groups), now_ms())) return nullptr;
  return pull_order_.get();
}

// Brings pull_order_ up to date and is cheap to call on each render: it returns at once if the
// order still fits or the same one is already being made. Short lists are ordered before it
// returns, long ones in a task that asks for a redraw when done.
void views::sidebar::Sidebar::order_pull_requests(ui::Context<Sidebar>& cx) {
  // A shared pointer, not a plain one: the order keeps it, so the groups stay alive even if a
  // refresh replaces them.
  auto source = pull_request_groups.shared();
  if (!source) return;
  auto shown = select_shown_pull_groups(*source);
  const std::int64_t now = now_ms();
  if (pull_order_ && sidebar::pull_order_fits(*pull_order_, source.get(), shown, now)) return;
  // A task counts as the same just if both the source and the groups shown match. If either has
  // changed, the code goes on and the new request takes the old one's place.
  if (pull_order_task_.valid() && !pull_order_task_.is_ready() && pull_order_asked_ == source.get() &&
      pull_order_asked_groups_ == shown)
    return;
  if (sidebar::count_requests(shown) <= sidebar::kPullsOrderedAtOnce) {
    // Drops a task still under way for earlier groups and forgets what it was asked for, as the
    // order made below supersedes it.
    pull_order_task_ = ui::Task<>{};
    pull_order_asked_ = nullptr;
    ui::release_in_background(std::exchange(pull_order_, sidebar::make_pull_order(std::move(source), std::move(shown), now)));
    return;
  }
  // Tens of thousands of requests take longer than a frame to order: the pool orders them from the
  // groups held, and the last order stays shown until this one is in.
  pull_order_asked_ = source.get();
  // Copied, because shown moves into the task. The check above compares these fields on the next
  // render, so that rendering again does not start the work over.
  pull_order_asked_groups_ = shown;
  pull_order_task_ = tasks::start_view_task(
      cx,
      [source = std::move(source), shown = std::move(shown), now]() mutable {
        // Runs on what the closure owns and touches nothing of the sidebar. The pointers in shown
        // lead into source, so the two have to travel together.
        return sidebar::make_pull_order(std::move(source), std::move(shown), now);
      },
      [](Sidebar& s, std::shared_ptr<const sidebar::PullOrder> made, ui::Context<Sidebar>& scx) {
        // Cleared with the arrival of the result, so a later change is not mistaken for one
        // already being worked on.
        s.pull_order_asked_ = nullptr;
        s.pull_order_asked_groups_.clear();
        // What the last order held (the groups it was of among them) is freed aside.
        ui::release_in_background(std::exchange(s.pull_order_, std::move(made)));
        scx.notify();
      });
}

// Tries the cheapest answer first: the counts of a fitting order, then a count on the spot for a
// short list, then the last order's counts even if outdated. Empty means that nothing is known
// yet, which differs from counts of zero.
std::optional<state::pull_tree::PullRequestCounts> views::sidebar::Sidebar::count_pull_requests_by_rank() const {
  const auto* groups = pull_request_groups.value();
  if (!groups) return std::nullopt;
  const auto shown = select_shown_pull_groups(*groups);
  const std::int64_t now = now_ms();
  if (pull_order_ && sidebar::pull_order_fits(*pull_order_, groups, shown, now)) return pull_order_->counts;
  if (sidebar::count_requests(shown) <= sidebar::kPullsOrderedAtOnce) {
    // Counted anew on each call, since this const method leaves the making of the order to
    // order_pull_requests.
    std::vector<const state::pull_tree::PullList*> lists;
    for (const auto* g : shown) lists.push_back(&g->pull_requests);
    return state::pull_tree::count_by_action_rank(lists, now);
  }
  // A long list's counts come with its order: the last order's stand until it is in.
  if (pull_order_) return pull_order_->counts;
  return std::nullopt;
}

// Words the same three ranks that the page row adds up, so number and tooltip agree. Before any
// counts are known there is no text, and so no tooltip; "Nothing needs you" is said just when the
// counts are in and yield no words.
std::optional<std::string> views::sidebar::Sidebar::describe_pull_request_needs() const {
  const auto counts = count_pull_requests_by_rank();
  if (!counts) return std::nullopt;
  std::string words = state::pull_tree::summary_words({(*counts)[0], (*counts)[1], (*counts)[2]});
  return words.empty() ? "Nothing needs you" : words;
}

std::vector<records::PullRequestBadge> views::sidebar::Sidebar::linked_pull_request_states(
    const records::ConversationSummary& conversation) const {
  if (conversation.pull_requests.empty()) return {};
  // Gives the choice below an object to refer to when no groups are loaded. Both sides are then
  // const vectors that outlive the call, so the groups are passed by reference and not copied.
  static const std::vector<records::PullRequestGroup> none;
  const auto* groups = pull_request_groups.value();
  return state::pull_request::conversation_pr_rows(groups ? *groups : none, conversation);
}
