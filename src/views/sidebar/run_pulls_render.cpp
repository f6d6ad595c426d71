// The sidebar's pull requests tab and its Run tab: the host's requests of the spaces shown, by what
// they need from the user or by space, and what runs in those spaces, by space or by kind.
#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "api/client_pulls.hpp"
#include "views/model/forge/pr_card.hpp"
#include "views/sidebar/detail/pull_tree.hpp"
#include "views/model/text/relative_time.hpp"
#include "views/model/running/running_rows.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/tips.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/model/wording/wording.hpp"
#include "views/task_frame.hpp"

namespace views {

using blocks::hsla;
using blocks::Look;

namespace {

std::int64_t now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

ui::AnyElement line(const Look& look, std::string id, std::string text, ui::Hsla color) {
  return ui::AnyElement(ui::div()
                            .id(std::move(id))
                            .px(ui::rems(0.5f))
                            .py(ui::rems(0.25f))
                            .text_size(look.px(12))
                            .text_color(color)
                            .child(ui::text(std::move(text))));
}

// Rows with a dot and a bar of the widths given while the list loads.
ui::AnyElement skeleton_rows(const Look& look, std::string id, std::initializer_list<float> widths) {
  const auto& c = look.c();
  auto col = ui::div().id(std::move(id)).flex_col().gap(look.px(1));
  for (const float w : widths)
    col = std::move(col).child(ui::div()
                                   .h(look.px(28))
                                   .flex_row()
                                   .items_center()
                                   .gap(look.px(8))
                                   .px(ui::rems(0.5f))
                                   .child(ui::div().size(look.px(14)).flex_row().items_center().justify_center().child(
                                       ui::div().size(look.px(8)).rounded_full().bg(hsla(c.control_active()))))
                                   .child(ui::div().h(look.px(12)).w(ui::relative(w)).rounded(look.px(4)).bg(
                                       hsla(c.control_active()))));
  return ui::AnyElement(std::move(col));
}

// A group that folds: `key` in the sidebar's collapsed keys flips its default.
bool group_open(const Sidebar& s, const std::string& key, bool open_by_default) {
  return s.is_key_collapsed(key) != open_by_default;
}

// The heavy-queue command a Run row stands for: the queue's own record when the sidebar holds it,
// else one made from the listed build.
std::optional<records::HeavyCommand> heavy_command_of(const Sidebar& s, const state::running_rows::RunningRow& row) {
  constexpr std::string_view kPrefix = "bqueue:";
  if (!row.id.starts_with(kPrefix)) return std::nullopt;
  const std::string id = row.id.substr(kPrefix.size());
  if (const auto& queue = s.host_lists().heavy_queue)
    for (const auto& c : queue->commands)
      if (c.id == id) return c;
  const auto* listing = s.host_lists().running_listing.value();
  if (!listing) return std::nullopt;
  for (const auto& entry : listing->spaces)
    for (const auto& b : entry.builds)
      if (b.id == row.id.substr(1)) {
        records::HeavyCommand c;
        c.id = id;
        c.pid = b.pid;
        c.command = b.command;
        c.cwd = b.cwd;
        c.state = b.is_queued() ? "queued" : "running";
        c.queued_at = b.queued_at.value_or(0);
        c.started_at = b.started_at;
        return c;
      }
  return std::nullopt;
}

}  // namespace

// The page row above a tab's list, the group rows that fold, and the request rows.
struct RunPullsParts {
  static ui::AnyElement page_row(Sidebar& s, std::string id, std::string_view icon, std::string title,
                                 std::size_t count, PageLocation page, ui::Context<Sidebar>& cx) {
    const Look look(cx.app());
    const auto& c = look.c();
    auto row = blocks::build_list_row(cx.app(), std::move(id)).font_weight(500);
    if (s.shown_ == page) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
    row = std::move(row)
              .child(blocks::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle())))
              .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text(std::move(title))));
    if (count > 0)
      row = std::move(row).child(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
          ui::text(std::to_string(count))));
    return ui::AnyElement(std::move(row).on_click(
        cx.listener([page](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
          sb.shown_ = page;
          scx.emit(SidebarEvent{sidebar_event::OpenPage{page}});
          scx.notify();
        })));
  }

  struct Group {
    std::string key;
    bool open_by_default = true;
    ui::AnyElement leading;
    std::string title;
    std::optional<std::string> hint;
    std::optional<std::string> count;         // shown open or folded
    std::optional<std::string> folded_count;  // shown only while folded
    std::vector<ui::AnyElement> children;
  };
  static ui::AnyElement group(Sidebar& s, Group g, ui::Context<Sidebar>& cx) {
    const Look look(cx.app());
    const auto& c = look.c();
    const bool open = group_open(s, g.key, g.open_by_default);
    auto head = ui::div()
                    .id(g.key)
                    .h(look.px(28))
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .px(ui::rems(0.5f))
                    .rounded(look.px(6))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(c.fg_subtle()))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(hsla(c.hover())))
                    .child(ui::div().flex_none().flex_row().items_center().child(std::move(g.leading)))
                    .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text(g.title)))
                    .child(blocks::make_caret_icon(cx.app(), open));
    auto count = open ? std::move(g.count) : (g.folded_count ? std::move(g.folded_count) : std::move(g.count));
    if (count)
      head = std::move(head).child(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
          ui::text(std::move(*count))));
    head = std::move(head).on_click(
        cx.listener([key = g.key](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
          sb.toggle_collapse_key(key, scx);
        }));
    auto col = ui::div().flex_col().gap(look.px(1));
    col = g.hint ? std::move(col).child(blocks::with_text_tooltip(std::move(head), g.key, *g.hint))
                 : std::move(col).child(std::move(head));
    if (open)
      col = std::move(col).child(
          ui::div().flex_col().gap(look.px(1)).pl(look.px(10)).children(std::move(g.children)));
    return ui::AnyElement(std::move(col));
  }

  static ui::Hsla pull_color(const Look& look, records::PullRequestStatus status) {
    const auto& c = look.c();
    switch (status) {
      case records::PullRequestStatus::Open: return hsla(c.done());
      case records::PullRequestStatus::Draft: return hsla(c.fg_faint());
      case records::PullRequestStatus::Merged: return hsla(c.pull_merged());
      case records::PullRequestStatus::Closed: return hsla(c.pull_closed());
    }
    return hsla(c.fg_faint());
  }

  static ui::AnyElement pull_row(Sidebar& s, const records::PullRequestGroup& group,
                                 const records::PullRequestSummary& pr, bool with_branch,
                                 const RequestWording& wording, ui::Context<Sidebar>& cx) {
    const Look look(cx.app());
    const auto& c = look.c();
    const std::string id = "pr." + group.space_id + "." + std::to_string(pr.number);
    const PageLocation page = page_location::PullRequest{group.space_id, pr.number};
    auto row = blocks::build_list_row(cx.app(), id);
    if (s.shown_ == page) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
    row = std::move(row)
              .child(blocks::make_icon("pull-request", look.zoomed(14), pull_color(look, pr.status)))
              .child(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
                  ui::text(std::string(wording.number_sign) + std::to_string(pr.number))))
              .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text(pr.title)));
    if (with_branch && !pr.branch.empty())
      row = std::move(row).child(ui::div()
                                     .flex_none()
                                     .max_w(ui::relative(0.4f))
                                     .text_size(look.px(12))
                                     .text_color(hsla(c.fg_faint()))
                                     .child(blocks::render_truncated_text(pr.branch)));
    row = std::move(row).on_click(
        cx.listener([page](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
          sb.shown_ = page;
          scx.emit(SidebarEvent{sidebar_event::OpenPage{page}});
          scx.notify();
        }));
    return menu::with_context_menu(id, ui::AnyElement(blocks::with_text_tooltip(std::move(row), id, pr.title)),
                                   [url = pr.url](ui::Window&, ui::App&) {
                                     std::vector<menu::MenuEntry> entries;
                                     entries.push_back(menu::MenuEntry::item("Open in browser")
                                                           .with_icon(menu::MenuIcon::named("external-link"))
                                                           .on_select([url](ui::Window&, ui::App& app) {
                                                             if (auto opener = app.services().opener)
                                                               (void)opener->open_url(url);
                                                           }));
                                     return entries;
                                   });
  }
};

std::vector<ui::AnyElement> SidebarRender::pulls_section(Sidebar& s, ui::Context<Sidebar>& cx) {
  using P = RunPullsParts;
  const Look look(cx.app());
  const auto& c = look.c();
  const auto* groups = s.lists_.pull_request_groups.value();
  const RequestWording wording = sidebar::choose_request_wording(groups);
  const std::string plural(wording.title_plural);
  const std::string lower(wording.noun_plural);
  const std::int64_t now = now_ms();
  std::vector<ui::AnyElement> out;

  // The shown spaces with their groups, in the order the sidebar lists the spaces.
  std::vector<std::pair<const records::SpaceSummary*, const records::PullRequestGroup*>> pairs;
  if (groups) {
    std::unordered_map<std::string_view, const records::PullRequestGroup*> by_space;
    for (const auto& g : *groups) by_space.try_emplace(g.space_id, &g);
    s.visit_spaces([&](const records::SpaceSummary& space) {
      if (auto it = by_space.find(space.id); it != by_space.end()) pairs.emplace_back(&space, it->second);
      return true;
    });
  }
  std::vector<const state::pull_tree::PullList*> lists;
  for (const auto& [space, group] : pairs) lists.push_back(&group->pull_requests);

  // Tool row: the sort chooser, then the refresh age and button.
  std::optional<std::string> age;
  if (groups && !groups->empty() && std::ranges::all_of(*groups, [](const auto& g) { return g.refreshed_at.has_value(); })) {
    std::int64_t earliest = (*groups)[0].refreshed_at.value_or(0);
    for (const auto& g : *groups) earliest = std::min(earliest, *g.refreshed_at);
    age = state::relative_time::format_ago(earliest, now);
  }
  // An age past a few weeks is a date: "refreshed Dec 16", not "Dec 16 ago".
  const bool dated = age && age->find(' ') != std::string::npos;
  const std::string refresh_text = !age             ? "Refresh " + lower
                                   : *age == "now" ? "Refresh " + lower + " \u00b7 refreshed now"
                                   : dated         ? "Refresh " + lower + " \u00b7 refreshed " + *age
                                                   : "Refresh " + lower + " \u00b7 refreshed " + *age + " ago";
  auto button = blocks::build_icon_button(look, {"pulls-refresh", "restart",
                                                     hsla(s.pulls_refreshing_ ? c.fg_faint() : c.fg_subtle()), 24, 14,
                                                     6.0f, !s.pulls_refreshing_})
                    .on_click(cx.listener([](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                      sb.force_pull_refresh(scx);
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
  refresh = std::move(refresh).child(blocks::with_text_tooltip(std::move(button), "pulls-refresh", refresh_text));
  auto chooser = blocks::render_segmented_control(
      cx.app(), "pulls-sort", sidebar::make_sort_options({"By action", "By space"}), s.pulls_by_space_ ? 1 : 0, false,
      [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
          sb.pulls_by_space_ = index == 1;
          scx.notify();
        });
      });
  const auto counts = groups ? state::pull_tree::count_by_rank(lists, now) : std::array<std::size_t, 6>{};
  out.push_back(ui::AnyElement(
      ui::div()
          .flex_col()
          .gap(look.px(4))
          .child(ui::div().flex_row().items_center().mr(ui::rems(0.25f)).child(std::move(chooser)).child(ui::div().flex_1()).child(
              std::move(refresh)))
          .child(P::page_row(s, "pulls-page", "pull-request", plural, counts[0] + counts[1] + counts[2],
                             page_location::List{ListingKind::pulls}, cx))));

  if (s.pull_error_)
    out.push_back(line(look, "pulls-refresh-error", "Could not refresh " + lower + ": " + *s.pull_error_, hsla(c.danger())));
  if (const auto* failed = s.lists_.pull_request_groups.error()) {
    out.push_back(line(look, "pulls-error", "Could not load " + lower + ": " + failed->message(), hsla(c.danger())));
    return out;
  }
  if (!groups) {
    out.push_back(skeleton_rows(look, "pulls-loading", {0.72f, 0.56f, 0.64f, 0.48f}));
    return out;
  }

  std::size_t total = 0;
  bool any_error = false;
  for (const auto& [space, group] : pairs) total += group->pull_requests.size(), any_error |= group->error.has_value();
  if (total == 0 && !any_error)
    out.push_back(line(look, "pulls-empty", "No " + lower + " in this workspace's repositories.", hsla(c.fg_faint())));

  const auto error_line = [&](const records::SpaceSummary* space, const records::PullRequestGroup& group) {
    std::string text = space ? space->name + ": " + *group.error : *group.error;
    return line(look, "pulls-group-error." + group.space_id, std::move(text), hsla(c.danger()));
  };
  const auto count_text = [](std::size_t n) { return std::optional<std::string>(std::to_string(n)); };
  std::vector<ui::AnyElement> rows;

  if (!s.pulls_by_space_) {
    for (const auto& [space, group] : pairs)
      if (group->error) out.push_back(error_line(space, *group));
    static constexpr struct {
      std::string_view key, title, hint;
      bool open;
    } kRanks[] = {
        {"review", "Needs your review", "Someone asked you to review these", true},
        {"attention", "Changes requested or failing", "Yours, with changes requested or checks failing", true},
        {"ready", "Ready to merge", "Yours, approved with checks passing", true},
        {"waiting", "Waiting", "Yours, waiting for a review, for checks, or still a draft", true},
        {"others", "Others' open", "Open, not yours and not waiting for your review", false},
        {"merged", "Merged this week", "Merged in the last 7 days", false},
    };
    static constexpr records::PullRequestStatus kRankIcon[] = {
        records::PullRequestStatus::Open,  records::PullRequestStatus::Closed, records::PullRequestStatus::Open,
        records::PullRequestStatus::Draft, records::PullRequestStatus::Draft,  records::PullRequestStatus::Merged};
    const auto refs = state::pull_tree::collect_sorted_pull_refs(lists, now);
    for (std::uint8_t rank = 0; rank < state::pull_tree::kRankCount; ++rank) {
      std::vector<ui::AnyElement> members;
      for (const auto& ref : refs)
        if (ref.rank == rank)
          members.push_back(P::pull_row(s, *pairs[ref.group].second, (*lists[ref.group])[ref.index], true, wording, cx));
      if (members.empty()) continue;
      const auto n = members.size();
      rows.push_back(P::group(
          s,
          {.key = "pulls.action." + std::string(kRanks[rank].key),
           .open_by_default = kRanks[rank].open,
           .leading = ui::AnyElement(blocks::make_icon("pull-request", look.zoomed(14), P::pull_color(look, kRankIcon[rank]))),
           .title = std::string(kRanks[rank].title),
           .hint = std::string(kRanks[rank].hint),
           .count = count_text(n),
           .folded_count = std::nullopt,
           .children = std::move(members)},
          cx));
    }
  } else {
    const auto items = state::pull_tree::build_space_items(lists, now);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const auto& [space, group] = pairs[i];
      if (items[i].empty() && !group->error) continue;
      std::vector<ui::AnyElement> children;
      if (group->error) children.push_back(error_line(nullptr, *group));
      for (const auto& item : items[i]) {
        if (item.branch.empty()) {
          children.push_back(P::pull_row(s, *group, (*lists[i])[item.refs[0].index], true, wording, cx));
          continue;
        }
        std::vector<ui::AnyElement> members;
        for (const auto& ref : item.refs) members.push_back(P::pull_row(s, *group, (*lists[i])[ref.index], false, wording, cx));
        const auto n = members.size();
        children.push_back(P::group(
            s,
            {.key = "pulls.branch." + space->id + "." + item.branch,
             .open_by_default = true,
             .leading = ui::AnyElement(blocks::make_icon("branch", look.zoomed(14), hsla(c.fg_subtle()))),
             .title = item.branch,
             .hint = std::nullopt,
             .count = count_text(n),
             .folded_count = std::nullopt,
             .children = std::move(members)},
            cx));
      }
      rows.push_back(P::group(
          s,
          {.key = "pulls.group." + space->id,
           .open_by_default = true,
           .leading = ui::AnyElement(blocks::make_icon("folder", look.zoomed(14), hsla(c.fg_subtle()))),
           .title = space->name,
           .hint = space->path,
           .count = std::nullopt,
           .folded_count = count_text(state::pull_tree::count_open_items(items[i], lists)),
           .children = std::move(children)},
          cx));
    }
  }
  out.push_back(ui::AnyElement(ui::div().flex_col().gap(look.px(1)).children(std::move(rows))));
  return out;
}

std::vector<ui::AnyElement> SidebarRender::running_section(Sidebar& s, ui::Context<Sidebar>& cx) {
  using P = RunPullsParts;
  using state::running_rows::RunningRow;
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  const auto* listing = s.lists_.running_listing.value();

  // The shown spaces in order; each space of their trees gives its top space and its label (the
  // top space's name, a child's branch or else its name).
  std::vector<const records::SpaceSummary*> shown;
  const auto add_listing = [&](const records::SpaceListing& l) {
    for (const auto& g : l.groups)
      for (const auto& sp : g.spaces) shown.push_back(&sp);
    for (const auto& sp : l.ungrouped) shown.push_back(&sp);
  };
  if (s.all_workspaces_)
    for (const auto& [id, l] : s.workspace_listings_) add_listing(l);
  else if (s.listing_)
    add_listing(*s.listing_);
  struct Place {
    std::size_t top = 0;
    std::string label;
  };
  std::unordered_map<std::string, Place> place_of;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::function<void(const records::SpaceSummary&, bool)> walk = [&](const records::SpaceSummary& sp, bool top) {
      place_of.try_emplace(sp.id, Place{i, top ? sp.name : (sp.git && sp.git->branch ? *sp.git->branch : sp.name)});
      for (const auto& child : sp.children) walk(child, false);
    };
    walk(*shown[i], true);
  }

  std::vector<std::pair<std::size_t, RunningRow>> placed;
  std::size_t own = 0;
  if (listing) {
    for (const auto& entry : listing->spaces) {
      for (const auto& p : entry.processes) own += p.vasdel.has_value();
      const auto it = place_of.find(entry.space_id);
      if (it == place_of.end()) continue;
      const auto& top = *shown[it->second.top];
      // By kind a row names its space; by space the group does.
      const state::running_rows::SpaceRef ref{top.id, s.run_by_kind_ ? it->second.label : top.name};
      std::size_t n = 0;
      const auto key = [&] { return entry.space_id + "." + std::to_string(n++); };
      for (const auto& p : entry.processes)
        if (s.run_show_own_ || !p.vasdel) placed.emplace_back(it->second.top, state::running_rows::from_item(p, key(), ref));
      for (const auto& ctr : entry.containers)
        placed.emplace_back(it->second.top, state::running_rows::from_item(ctr, key(), ref));
      for (const auto& b : entry.builds) placed.emplace_back(it->second.top, state::running_rows::from_item(b, key(), ref));
    }
  }
  // Groups by space follow the order of the spaces shown.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RunningRow> rows;
  rows.reserve(placed.size());
  for (auto& [top, row] : placed) rows.push_back(std::move(row));
  std::size_t active = 0;
  for (const auto& r : rows) active += r.active;

  auto chooser = blocks::render_segmented_control(
      cx.app(), "running-sort", sidebar::make_sort_options({"By space", "By kind"}), s.run_by_kind_ ? 1 : 0, false,
      [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
          sb.run_by_kind_ = index == 1;
          scx.notify();
        });
      });
  out.push_back(ui::AnyElement(ui::div().flex_row().items_center().mr(ui::rems(0.25f)).child(std::move(chooser))));
  out.push_back(P::page_row(s, "running-page", "container", "Processes", active,
                            page_location::List{ListingKind::processes}, cx));

  if (const auto* failed = s.lists_.running_listing.error()) {
    out.push_back(line(look, "running-error", "Could not load what is running: " + failed->message(), hsla(c.danger())));
    return out;
  }
  if (!listing) {
    out.push_back(skeleton_rows(look, "running-loading", {0.64f, 0.52f, 0.70f}));
    return out;
  }
  if (listing->process_error)
    out.push_back(line(look, "running-process-error", "Processes: " + *listing->process_error, hsla(c.danger())));
  if (listing->container_error)
    out.push_back(line(look, "running-container-error", "Docker: " + *listing->container_error, hsla(c.danger())));
  if (listing->build_error)
    out.push_back(line(look, "running-build-error", "Builds: " + *listing->build_error, hsla(c.danger())));

  const auto run_row = [&](const RunningRow& r) {
    const std::string id = "run." + r.id + "." + r.key;
    const ui::Hsla tone = r.tone == 2 ? hsla(c.danger()) : r.tone == 1 ? hsla(c.warning()) : r.active ? hsla(c.done()) : hsla(c.fg_faint());
    auto row = blocks::build_list_row(cx.app(), id)
                   .child(ui::div().flex_none().size(look.px(14)).flex_row().items_center().justify_center().child(
                       ui::div().size(look.px(6)).rounded_full().bg(tone)))
                   .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text(r.title)));
    std::string detail = s.run_by_kind_ ? r.space_name : r.detail == r.title ? std::string() : r.detail;
    if (!r.ports.empty()) {
      detail.clear();
      for (const auto port : r.ports) detail += (detail.empty() ? ":" : " :") + std::to_string(port);
    }
    if (!detail.empty())
      row = std::move(row).child(ui::div()
                                     .flex_none()
                                     .max_w(ui::relative(0.45f))
                                     .text_size(look.px(12))
                                     .text_color(hsla(c.fg_faint()))
                                     .child(blocks::render_truncated_text(std::move(detail))));
    std::string tip = r.title;
    if (!r.status.empty()) tip += " \u00b7 " + r.status;
    auto tipped = ui::AnyElement(blocks::with_text_tooltip(std::move(row), id, std::move(tip)));
    // A command of the heavy queue can be stopped, or taken out of the queue, from its row.
    auto heavy = heavy_command_of(s, r);
    if (!heavy) return tipped;
    return menu::with_context_menu(
        id, std::move(tipped), [weak = cx.weak_view(), command = std::move(*heavy)](ui::Window&, ui::App&) {
          std::vector<menu::MenuEntry> entries;
          entries.push_back(menu::MenuEntry::item(command.is_running() ? "Stop" : "Remove from queue")
                                .with_icon(menu::MenuIcon::named("close"))
                                .as_danger()
                                .on_select([weak, command](ui::Window& w, ui::App& app) {
                                  (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                                    sb.confirm_heavy_command_stop(command, w, scx);
                                  });
                                }));
          return entries;
        });
  };

  std::vector<ui::AnyElement> groups;
  for (const auto& g : state::running_rows::group_rows(rows, s.run_by_kind_)) {
    std::vector<ui::AnyElement> members;
    std::size_t running = 0;
    for (const RunningRow& r : g.rows) members.push_back(run_row(r)), running += r.active;
    static constexpr std::string_view kKindIcons[] = {"terminal", "build", "container", "host"};
    const bool by_kind = g.kind != state::running_rows::kSpaceGroup;
    const auto n = by_kind ? g.rows.size() : running;
    groups.push_back(P::group(
        s,
        {.key = by_kind ? "run.kind." + std::string(state::running_rows::kind_word(
                                            static_cast<state::running_rows::RunningGroupKind>(g.kind)))
                        : "run." + g.key,
         .open_by_default = true,
         .leading = ui::AnyElement(blocks::make_icon(by_kind ? kKindIcons[g.kind] : "folder", look.zoomed(14),
                                                     hsla(c.fg_subtle()))),
         .title = g.label,
         .hint = std::nullopt,
         .count = n > 0 ? std::optional<std::string>(std::to_string(n)) : std::nullopt,
         .folded_count = std::nullopt,
         .children = std::move(members)},
        cx));
  }
  if (groups.empty())
    out.push_back(line(look, "running-empty",
                       "Nothing running in this workspace's spaces. Dev servers, builds and Docker containers of a "
                       "space's folder show here.",
                       hsla(c.fg_faint())));
  else
    out.push_back(ui::AnyElement(ui::div().flex_col().gap(look.px(1)).children(std::move(groups))));

  if (own > 0)
    out.push_back(ui::AnyElement(
        ui::div()
            .id("running-show-vasdel")
            .px(ui::rems(0.5f))
            .text_size(look.px(12))
            .text_color(hsla(c.fg_faint()))
            .cursor_pointer()
            .hover(ui::HoverStyle().text_color(hsla(c.fg_subtle())))
            .child(ui::text(s.run_show_own_ ? std::string("Hide vasdel's processes")
                                            : "Show vasdel's processes (" + std::to_string(own) + ")"))
            .on_click(cx.listener([](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
              sb.run_show_own_ = !sb.run_show_own_;
              scx.notify();
            }))));
  return out;
}

}  // namespace views

void views::Sidebar::force_pull_refresh(ui::Context<Sidebar>& cx) {
  // A second press while one runs changes nothing.
  if (pulls_refreshing_) return;
  pulls_refreshing_ = true;
  cx.notify();
  auto scope = collect_workspace_scope();
  const SidebarScopeKey key = SidebarScopeKey::from_scope(scope);
  tasks::start_view_task(
      cx,
      [scope = std::move(scope),
       api = api_]() mutable -> core::Result<std::vector<records::PullRequestGroup>> {
        std::vector<std::optional<std::string>> ids;
        if (scope.workspaces)
          for (const auto& [id, name] : *scope.workspaces) ids.emplace_back(id);
        else
          ids.push_back(scope.current_workspace_id);
        std::vector<records::PullRequestGroup> groups;
        std::optional<core::AppError> first_failure;
        // Every workspace is asked, even after one failed; the first failure is the refresh's.
        for (const auto& id : ids) {
          auto answer = api::client::refresh_pull_requests(api, id);
          if (!answer) {
            if (!first_failure) first_failure = std::move(answer.error());
            continue;
          }
          for (auto& g : *answer) groups.push_back(std::move(g));
        }
        if (first_failure) return std::unexpected(std::move(*first_failure));
        return groups;
      },
      [key](Sidebar& s, core::Result<std::vector<records::PullRequestGroup>> answer,
            ui::Context<Sidebar>& scx) {
        s.pulls_refreshing_ = false;
        if (s.current_scope_key() == key) {
          if (answer) {
            s.pull_error_.reset();
            state::pr_card::cache_group_cards(*answer);
            (void)s.lists_.pull_request_groups.apply(std::move(answer));
          } else {
            s.pull_error_ = answer.error().message();
          }
        }
        scx.notify();
      })
      .detach();
}
