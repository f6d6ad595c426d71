// The repositories the host discovered, as rows of the spaces section: a repository row (a click
// makes it a space), its worktree rows in mode "all", the notes about roots that were not scanned
// whole and the toggle that shows the hidden ones.
#include "views/sidebar/detail/discovery_rows.hpp"

#include "api/client_spaces.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "state/changes/changes.hpp"
#include "views/host_call.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/menu/copy_entry.hpp"
#include "records/discovery.hpp"

namespace views::sidebar {

// Repository rows and worktree rows both take their id from here, and their right-click menu is
// given the same id. The id depends on the path alone, so a row keeps it when a new scan changes
// the row's branch, hidden flag or place in the list.
std::string discovered_row_id(std::string_view path) { return "discovered." + std::string(path); }

// The count is used only while the hidden ones are not drawn. discovered_rows leaves the toggle
// out at a count of zero, so "Show 0 hidden" does not come up there.
std::string hidden_toggle_text(std::size_t hidden, bool showing) {
  return showing ? "Hide the hidden" : "Show " + std::to_string(hidden) + " hidden";
}

namespace discovered {

namespace {
// After a change the listing is scanned afresh; a failed scan leaves the old one to the loop.
DiscoveryOutcome with_fresh_listing(const api::client::Client& api, const std::string& workspace, std::string created) {
  auto listing = api::client::fetch_discovery(api, workspace, true);
  // The scan's own error is dropped here and becomes an empty listing. The change itself went
  // through, so the outcome must still read as a success.
  return {std::move(created), workspace, listing ? std::optional(std::move(*listing)) : std::nullopt};
}
}  // namespace

// Hides or shows again, by `hidden`, with the same call to the host. It runs as the background
// work of finish_discovered_hide and touches no sidebar state.
DiscoveryOutcome hide_task(const api::client::Client& api, const std::string& workspace, const std::string& path,
                           bool hidden) {
  auto sent = api::client::hide_discovered_repository(api, workspace, path, hidden);
  // Only the error is filled in: the workspace id stays empty and there is no listing. Both finish
  // steps return on the error before they read either.
  if (!sent) return {std::unexpected(std::move(sent.error())), {}, std::nullopt};
  // The empty braces make an empty string, which still counts as success: the finish step asks
  // whether there is a result, not what it says.
  return with_fresh_listing(api, workspace, {});
}

DiscoveryOutcome open_task(const api::client::Client& api, const std::string& workspace, const std::string& path) {
  auto created = api::client::open_discovered_repository(api, workspace, path);
  if (!created) return {std::unexpected(std::move(created.error())), {}, std::nullopt};
  // The new space's id travels as the result, and finish_open_repository opens the space by it.
  return with_fresh_listing(api, workspace, std::move(created->id));
}

}  // namespace discovered

using ui::hsla;
using ui::Look;

namespace {

// A worktree row's menu has no entry to hide it, as the hidden flag is read from the repository.
// The handler holds the sidebar weakly, so an open menu does not keep the sidebar alive.
std::vector<menu::MenuEntry> worktree_menu(ui::WeakView<Sidebar> weak, std::string path) {
  std::vector<menu::MenuEntry> m;
  m.push_back(menu::MenuEntry::item("Open").with_icon(menu::MenuIcon::named("folder")).on_select(
      [weak, path](ui::Window& w, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_discovered_folder(path, w, cx); });
      }));
  // The handler above copied the path instead of moving it, so it is still whole here.
  m.push_back(views::ui::make_copy_entry("Copy path", path));
  return m;
}

}  // namespace

// The entries copy the path and flag they need, so `repository` has to live only until this
// returns.
std::vector<menu::MenuEntry> Sidebar::build_discovered_menu(const records::DiscoveredRepository& repository,
                                                           ui::WeakView<Sidebar> sidebar) {
  std::vector<menu::MenuEntry> m;
  m.push_back(menu::MenuEntry::item("Open").with_icon(menu::MenuIcon::named("folder")).on_select(
      [sidebar, path = repository.path](ui::Window& w, ui::App& app) {
        (void)sidebar.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_discovered_folder(path, w, cx); });
      }));
  // The label and the value sent both come from the flag as it was when the menu was built. A
  // hidden repository gives "Show again" and hide = false. The click sends that wanted state, not
  // "flip it", so it does what the label said even if the listing changed while the menu was open.
  m.push_back(menu::MenuEntry::item(repository.hidden ? "Show again" : "Hide")
                  .with_icon(menu::MenuIcon::named("archive"))
                  .on_select([sidebar, path = repository.path, hide = !repository.hidden](ui::Window& w, ui::App& app) {
                    (void)sidebar.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
                      s.set_discovered_hidden(path, hide, w, cx);
                    });
                  }));
  m.push_back(menu::MenuEntry::separator());
  m.push_back(views::ui::make_copy_entry("Copy path", repository.path));
  return m;
}

// The left click of both repository and worktree rows comes through here and meets the menus'
// "Open" in open_discovered_folder, so both ways of opening behave alike.
void Sidebar::open_discovered_row(const std::string& path, ui::Window& window, ui::Context<Sidebar>& cx) {
  open_discovered_folder(path, window, cx);
}

// Starts the open and returns at once. The steps are open_task in the background, then
// finish_open_repository on the UI thread, with finish_discovered_open carrying the outcome
// between them.
void Sidebar::open_discovered_folder(std::string path, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Without a current workspace the click does nothing; the dereference below relies on this
  // check.
  if (!current_workspace_) return;
  // The workspace is copied at the moment of the click, so switching to another one while the host
  // works does not redirect the request.
  tasks::spawn_view_task(cx, window.handle(),
                         [api = api_, workspace = *current_workspace_, path = std::move(path)](
                             tasks::ViewTask<Sidebar> task) mutable {
                           // The values are moved into the work itself. The coroutine is suspended
                           // while the work runs, so the work must own what it uses and not refer
                           // back to the captures of the lambda that started it.
                           return finish_discovered_open(std::move(task), [api = std::move(api),
                                                                           workspace = std::move(workspace),
                                                                           path = std::move(path)] {
                             return sidebar::discovered::open_task(api, workspace, path);
                           });
                         })
      .detach();
}

// Both parameters are taken by value, which puts them in the coroutine's frame, where they outlive
// the suspension below. A reference could dangle by the time it resumes.
ui::Task<> Sidebar::finish_discovered_open(tasks::ViewTask<Sidebar> task, DiscoveryWork work) {
  auto job = task.background(std::move(work));
  auto outcome = co_await job;
  // A sidebar or window gone meanwhile drops the outcome without a word.
  (void)task.update_in_window([&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
    s.finish_open_repository(std::move(outcome), w, cx);
  });
}

// Only what is drawn changes: the host is not told, and the choice lasts as long as the sidebar.
void Sidebar::toggle_show_hidden_discovered(ui::Context<Sidebar>& cx) {
  show_hidden_discovered_ = !show_hidden_discovered_;
  cx.notify();
}

// Lands an open on the UI thread. The fresh listing is stored and the other views are told before
// the new space is opened.
void Sidebar::finish_open_repository(sidebar::discovered::DiscoveryOutcome outcome, ui::Window& window,
                                            ui::Context<Sidebar>& cx) {
  // On a refusal the listing held stays as it was, and nothing is announced or opened.
  if (!outcome.result) return notify_failure(window, "Could not open the repository", outcome.result.error());
  // The listing is kept together with the id of its workspace. discovered_rows compares that id
  // with the current workspace, so an answer that arrives after a switch is stored but not drawn.
  if (outcome.listing) discovery_listing = std::pair{std::move(outcome.workspace_id), std::move(*outcome.listing)};
  // This happens even when the scan after the open failed, because the space exists on the host
  // either way.
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  // The workbench shown lists the new space's repository too.
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
  // The failure returned above, so the result surely holds the space's id here.
  open_space_or_defer(*outcome.result, std::nullopt, std::nullopt, cx);
  cx.notify();
}

// `hidden` is the wanted state, so sending the same request twice asks for the same thing. It
// takes the same route as an open, with hide_task as the work and finish_hide_repository as the
// last step.
void Sidebar::set_discovered_hidden(std::string path, bool hidden, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!current_workspace_) return;
  tasks::spawn_view_task(cx, window.handle(),
                         [api = api_, workspace = *current_workspace_, path = std::move(path), hidden](
                             tasks::ViewTask<Sidebar> task) mutable {
                           return finish_discovered_hide(std::move(task), [api = std::move(api),
                                                                           workspace = std::move(workspace),
                                                                           path = std::move(path), hidden] {
                             return sidebar::discovered::hide_task(api, workspace, path, hidden);
                           });
                         })
      .detach();
}

ui::Task<> Sidebar::finish_discovered_hide(tasks::ViewTask<Sidebar> task, DiscoveryWork work) {
  auto job = task.background(std::move(work));
  auto outcome = co_await job;
  (void)task.update_in_window([&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
    s.finish_hide_repository(std::move(outcome), w, cx);
  });
}

// Hiding adds no space, so unlike after an open there is no refresh, no event and nothing to open;
// only the listing is replaced.
void Sidebar::finish_hide_repository(sidebar::discovered::DiscoveryOutcome outcome, ui::Window& window,
                                            ui::Context<Sidebar>& cx) {
  if (!outcome.result) return notify_failure(window, "Could not hide the repository", outcome.result.error());
  // When the scan afterwards failed, the old listing stays, and the repository's row with it,
  // until a newer listing is stored.
  if (outcome.listing) discovery_listing = std::pair{std::move(outcome.workspace_id), std::move(*outcome.listing)};
  cx.notify();
}

std::vector<ui::AnyElement> render_worktree_rows(const std::vector<records::DiscoveredWorktree>& worktrees,
                                                 ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> rows;
  rows.reserve(worktrees.size());
  for (const auto& worktree : worktrees) rows.push_back(Sidebar::render_discovered_worktree_row(worktree, cx));
  return rows;
}

// A click opens the worktree's own path, not that of the repository it belongs to.
ui::AnyElement Sidebar::render_discovered_worktree_row(const records::DiscoveredWorktree& worktree,
                                                      ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const std::string id = sidebar::discovered_row_id(worktree.path);
  auto row = ui::build_list_row(cx.app(), id)
                 .child(ui::make_icon("branch", look.zoomed(14), hsla(look.c().fg_subtle())))
                 .child(ui::make_truncated_text(sidebar::discovered_worktree_label(worktree.path, worktree.branch)))
                 .on_click(SidebarClickListener(cx, [path = worktree.path](Sidebar& s, const ui::ClickEvent&, ui::Window& w,
                                                              ui::Context<Sidebar>& scx) {
                   s.open_discovered_row(path, w, scx);
                 }));
  // The kit's right-click menu, as on the repository's row ("context-menu-" + the row's id).
  return menu::with_context_menu(id, ui::AnyElement(std::move(row).w_full()),
                                 [path = worktree.path, weak = cx.weak_view()](ui::Window&, ui::App&) {
                                   return worktree_menu(weak, path);
                                 });
}

// Builds the rows in a fixed order: notes, repositories, the "nothing found" text, then the
// toggle. The order matters, because whether that text is shown depends on what was added before
// it.
std::vector<ui::AnyElement> SidebarRender::discovered_rows(Sidebar& s, ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> rows;
  const auto& held = s.discovery_listing;
  // Nothing is drawn without a listing, without a current workspace, for a listing of another
  // workspace, or in the all-workspaces mode.
  if (!held || !s.current_workspace_ || held->first != *s.current_workspace_ || s.all_workspaces_) return rows;
  const auto& listing = held->second;
  const auto mode = listing.config.mode;
  // In this mode the section adds nothing at all, neither the notes nor the toggle.
  if (mode == records::DiscoveryMode::Curated) return rows;
  const Look look(cx.app());
  const auto& c = look.c();

  for (auto& note : views::ui::render_text_cells(cx.app(), records::DiscoveryRoot::collect_problem_notes(listing.roots)))
    rows.push_back(std::move(note));
  // The result points into the listing held by the sidebar. That is good for this call only, so
  // the handlers below copy what they need.
  const auto shown = Sidebar::select_discovered_repositories(listing.repositories, mode, s.show_hidden_discovered_);
  for (const auto* repo : shown) {
    const std::string id = sidebar::discovered_row_id(repo->path);
    // The zero minimum width lets the name shrink below its text's width and be cut short; a flex
    // item otherwise refuses to, and a long name would push the branch out of the row.
    auto row = ui::build_list_row(cx.app(), id)
                   .child(ui::make_icon("folder", look.zoomed(14), hsla(c.fg_subtle())))
                   .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(repo->name)));
    if (repo->hidden) row = std::move(row).text_color(hsla(c.fg_faint()));
    if (repo->branch)
      row = std::move(row).child(ui::div()
                                     .flex_none()
                                     .max_w(look.px(96))
                                     .text_size(look.px(12))
                                     .font_weight(400)
                                     .text_color(hsla(c.fg_faint()))
                                     .child(ui::make_truncated_text(*repo->branch)));
    // The path is copied because a later scan may replace the listing, and `repo` with it, before
    // the click comes.
    row = std::move(row).on_click(SidebarClickListener(cx, [path = repo->path](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                                  ui::Context<Sidebar>& scx) {
      sb.open_discovered_row(path, w, scx);
    }));
    // The kit's right-click menu, named "context-menu-" + the row's id, with the entries built as
    // it opens. Its wrapper does not stretch what it holds: the row keeps the list's width itself.
    ui::AnyElement with_menu = menu::with_context_menu(
        id, ui::AnyElement(std::move(row).w_full()), [repo = *repo, weak = cx.weak_view()](ui::Window&, ui::App&) {
          return Sidebar::build_discovered_menu(repo, weak);
        });
    // Worktrees are drawn only in mode All. Otherwise, or when there are none, the row goes in
    // alone, without a column around it.
    if (mode != records::DiscoveryMode::All || repo->worktrees.empty()) {
      rows.push_back(std::move(with_menu));
      continue;
    }
    // The repository and its worktrees go in as one element, so `rows` gains one entry per
    // repository however many worktrees it has.
    rows.push_back(ui::div().flex_col().gap(look.px(1)).child(std::move(with_menu)).child(
        ui::wrap_children(cx.app(), render_worktree_rows(repo->worktrees, cx))));
  }
  // Counted over the whole listing, not over the rows shown, so the toggle stays once the hidden
  // ones are drawn. With 5 repositories of which 2 are hidden it reads "Show 2 hidden", and after
  // a click "Hide the hidden".
  std::size_t hidden = 0;
  for (const auto& r : listing.repositories) hidden += r.hidden ? 1 : 0;
  // Repositories that are only hidden were found: the toggle below offers them, and "No
  // repository found" above it would say the opposite.
  if (shown.empty() && rows.empty() && hidden == 0)
    rows.push_back(ui::div()
                       .px(ui::rems(0.5f))
                       .py(ui::rems(0.25f))
                       .text_size(look.px(12))
                       .text_color(hsla(c.fg_faint()))
                       .child(ui::text("No repository found under the folders yet.")));
  // With nothing hidden the toggle goes away, even if the choice to show hidden ones is still on.
  if (hidden > 0)
    rows.push_back(build_nav_row(look, "discovered-hidden-toggle")
                       .h(look.px(24))
                       .text_size(look.px(12))
                       .font_weight(400)
                       .text_color(hsla(c.fg_faint()))
                       .child(ui::text(sidebar::hidden_toggle_text(hidden, s.show_hidden_discovered_)))
                       .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                         sb.toggle_show_hidden_discovered(scx);
                       })));
  return rows;
}

}  // namespace views::sidebar
