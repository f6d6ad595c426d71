// The sidebar's popup menus (space rows, group headers, the "+" buttons) and the prompts and
// confirmations their entries open, each ending in one host call.
#include "api/client_pulls.hpp"
#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/root.hpp"
#include "views/model/wording/wording.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "remote/connection.hpp"
#include "views/branch_picker/branch_picker.hpp"
#include "views/dialogs.hpp"
#include "views/icon_picker/icon_picker.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/detail/menu_actions.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_actions.hpp"
#include "views/sidebar/detail/tab_section.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/tasks/prompts.hpp"

namespace views::sidebar {

namespace {

using api::client::Client;
using Weak = ui::WeakView<Sidebar>;

// "Choose folder…" and "New group…", for the workspace given (none: the current one).
void add_folder_and_group_entries(std::vector<menu::MenuEntry>& m, const Weak& weak,
                                  const std::optional<std::string>& workspace) {
  // Both handlers hold their own copy of `workspace`, because they run long after this function
  // has returned. When it is empty they pass the emptiness on, and the prompts themselves fall
  // back to the sidebar's current workspace at the moment the entry is chosen.
  m.push_back(menu::MenuEntry::item("Choose folder\u2026").with_icon(menu::MenuIcon::named("folder")).on_select(
      on_sidebar(weak, [workspace](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        // The first argument is the group; none is given, so a space made from this entry lands
        // outside any group.
        sb.prompt_new_space(std::nullopt, workspace, w, scx);
      })));
  m.push_back(menu::MenuEntry::item("New group\u2026").with_icon(menu::MenuIcon::named("folder")).on_select(
      on_sidebar(weak, [workspace](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        SidebarRender::prompt_new_group(sb, workspace, w, scx);
      })));
}

// One walk serves group and space renames alike: the id is compared with each group and handed to
// the tree rename for each group's spaces and for the ungrouped ones. The caller need not say
// which kind it is renaming, and an id found nowhere leaves the listing as it was.
void apply_rename_in(records::SpaceListing& listing, const std::string& id, const std::string& name) {
  for (auto& g : listing.groups) {
    if (g.id == id) g.name = name;
    records::SpaceSummary::rename_in_tree(g.spaces, id, name);
  }
  records::SpaceSummary::rename_in_tree(listing.ungrouped, id, name);
}

// The branch picker on the space, in the given mode, with its title and confirm label.
void open_branch_picker(const Weak& weak, const records::SpaceSummary& space, branch_picker::BranchPickerMode mode,
                        std::string title, std::string confirm_label, ui::Window& window) {
  using branch_picker::BranchPicker;
  // The id is copied out because both the action and the dialog need it, and neither should depend
  // on the caller's summary, which belongs to a listing that a refresh may replace.
  const std::string id = space.id;
  // Only CreateWorktree gets the worktree action; whatever other mode is passed switches the
  // branch. A new mode therefore needs its own case here, or it would quietly switch branches
  // under another title.
  branch_picker::BranchAction action = mode == branch_picker::BranchPickerMode::CreateWorktree
                                           ? BranchPicker::create_worktree_action(id)
                                           : BranchPicker::switch_branch_action(id);
  // The action does the work and the last callback does the follow-up. That callback holds the
  // sidebar weakly, so an open dialog does not keep a closed sidebar alive.
  BranchPicker::open_dialog(
      host_api(window.app()), id, mode, std::move(title), std::move(confirm_label), std::move(action),
      [weak](ui::Window& w, ui::App& app) { Sidebar::after_branch_action(weak, w, app); }, window, window.app());
}

// Returns an owned string, since the trimmed view would point into the caller's text and could
// outlive it.
std::string trimmed(std::string_view text) { return std::string(core::trim(text)); }

}  // namespace

// Static, with a weak view, so the picker can call it without holding the sidebar. The bump on
// `spaces` stands outside the weak update and so does not depend on the sidebar still existing;
// the refresh inside it adds a bump on `workspaces`.
void Sidebar::after_branch_action(const Weak& weak, ui::Window& window, ui::App& app) {
  state::changes::bump(state::changes::ChangeTopic::spaces);
  (void)weak.update_in(app, window, [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.refresh_after_pick(scx); });
}

// Writes a new name straight into the listings held here, so the rows change without waiting for a
// fetch. `prompt_rename` calls it after the host has accepted the name. The id may be a group's or
// a space's.
void Sidebar::apply_rename(const std::string& id, const std::string& name, ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  // The rows show the trimmed name although the host was sent the text as typed: "  Docs " appears
  // here as "Docs". Text of nothing but blanks returns before the listings, the counter or the
  // view are touched.
  const auto clean = trimmed(name);
  if (clean.empty()) return;
  // The current listing and the per-workspace listings are separate copies, and the same space can
  // be in both. Changing only one would show the old name again as soon as the sidebar drew from
  // the other.
  if (s.current_listing_) apply_rename_in(*s.current_listing_, id, clean);
  for (auto& [ws, listing] : s.workspace_listings_) apply_rename_in(listing, id, clean);
  // What was made from the listings (the agents tab's spaces and their names) shows the old name.
  ++s.listings_replaced_;
  // Needed because the listings were edited in place: no fetch follows from this method that would
  // cause a redraw.
  cx.notify();
}

// Builds only the wording and the mode; `open_branch_picker` chooses the action from that mode.
// The space menu offers this on a repository's root checkout alone.
void Sidebar::open_create_worktree_picker(const records::SpaceSummary& space, ui::Window& window,
                                          ui::Context<Sidebar>& cx) {
  open_branch_picker(cx.weak_view(), space, branch_picker::BranchPickerMode::CreateWorktree,
                     "New worktree from " + space.name, "Create worktree", window);
}

// The counterpart for an existing checkout: same dialog, Switch mode, and the space's name in the
// title so that it is clear which checkout will change.
void Sidebar::open_switch_branch_picker(const records::SpaceSummary& space, ui::Window& window,
                                        ui::Context<Sidebar>& cx) {
  open_branch_picker(cx.weak_view(), space, branch_picker::BranchPickerMode::Switch,
                     "Switch " + space.name + " to another branch", "Switch", window);
}

// Static because the icon entries call it with just a weak view and a window. `owner_kind` tells
// the save step whose icon it is; the callers here pass 0 for a group, 1 for a space and 3 for a
// workspace, and `id` must be of that same kind.
void Sidebar::open_icon_picker(std::uint8_t owner_kind, std::string id, entity_icon::IconIdentity identity,
                                     ui::WeakView<Sidebar> weak, ui::Window& window) {
  (void)icon_picker::open_picker(std::move(identity), icon_picker::save_icon(owner_kind, std::move(id), host_api(window.app())),
                                  icon_picker_callback(std::move(weak)), window);
}

std::function<void(ui::Window&, ui::App&)> Sidebar::icon_picker_callback(ui::WeakView<Sidebar> weak) {
  // Once saved, the lists and their icons are fetched again: one more on the "workspaces" counter,
  // the sidebar's refresh and the workbench's.
  return [weak = std::move(weak)](ui::Window& win, ui::App& a) {
    (void)weak.update_in(a, win, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.refresh_after_pick(scx); });
    // Outside the weak update on purpose: the other windows can show the same icon, and they are
    // redrawn whether or not this sidebar could be updated.
    a.refresh_windows();
  };
}

// The common ending of the icon and branch pickers. It raises the counter for other readers of the
// data, fetches the sidebar's own lists again, and emits the event for those subscribed to this
// view. `finish_add_space` does the same three steps.
void Sidebar::refresh_after_pick(ui::Context<Sidebar>& cx) {
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
}

// The last stop for the prompts of this file: the callers fill in the request and this adds the
// sidebar's own completion. Whatever `select_all` the caller set is overridden, so typing replaces
// a prefilled name at once.
void Sidebar::show_prompt(dialogs::PromptRequest request, ui::Window& window, ui::Context<Sidebar>& cx) {
  request.select_all = true;
  // The caller's follow-up must be taken out before the request is moved from. It is carried
  // inside the new one and run first, so a rename or a workspace switch has been applied by the
  // time `complete_host_call` runs. Calling them the other way round would complete the call on
  // the old state.
  auto own = request.after;
  request = std::move(request).then([own = std::move(own), weak = cx.weak_view()](ui::Window& w, ui::App& app) {
    // Two checks, for two kinds of absence: no follow-up was set at all, or the one held is an
    // empty function.
    if (own && *own) (*own)(w, app);
    (void)weak.update_in(
        app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.complete_host_call(nullptr, w, scx); });
  });
  dialogs::open_prompt(std::move(request), window);
}

// Joins three steps: `call` runs on submission with the typed text, its result is parked in
// `answer`, and `after` reads it once the prompt is done. The first two know nothing of the
// sidebar; only `after` is given it, through a weak update. An empty `after` is allowed and leaves
// just the completion from `show_prompt`.
void SidebarRender::prompt_host_call(Sidebar& s, dialogs::PromptRequest request, PromptCall call, PromptAfter after,
                                     ui::Window& window, ui::Context<Sidebar>& cx, std::string failure_title) {
  // The host answer (an id or a text) waits here for the step after the submission. The prompt
  // opens while the sidebar is being updated, so the connection is the host session's.
  auto answer = std::make_shared<std::optional<std::string>>();
  // The host api is fetched now and captured, so the submission does not need the window or the
  // sidebar. `answer` is captured as a shared pointer because the submission and the follow-up are
  // separate closures that must see the same slot.
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = host_api(window.app()), call = std::move(call), answer, failure_title](std::string text) -> core::Result<void> {
        auto outcome = call(api, text);
        // A refusal is returned rather than shown here, so the prompt decides what to do with it.
        // The slot stays empty then. The wording puts `failure_title` together with the host's
        // error, and the error itself goes along for `worded_failure`.
        if (!outcome) return core::fail(api::worded_failure(format_failure_text(failure_title, outcome.error()), outcome.error()));
        *answer = std::move(*outcome);
        return {};
      });
  // This wrap has to come before `show_prompt`, which takes the follow-up it finds on the request
  // and puts its own behind it. The resulting order is call, `after`, then `complete_host_call`.
  if (after)
    request = std::move(request).then([weak = cx.weak_view(), after = std::move(after), answer](ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { after(sb, *answer, w, scx); });
    });
  s.show_prompt(std::move(request), window, cx);
}

// Shared by spaces and groups, which differ only in the `action` and the failure title passed in.
// It does not go through `prompt_host_call`, since what the later step needs is the submitted text
// and not an answer from the host.
void SidebarRender::prompt_rename(Sidebar& s, dialogs::PromptRequest request, tasks::prompts::Action action,
                                  std::string id, std::string failure_title, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  // The name the host took, set by the background call and read on the UI thread after it.
  auto accepted = std::make_shared<std::optional<std::string>>();
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [action = std::move(action), accepted](std::string text) -> core::Result<void> {
        // The text is moved into the slot only after the action has used it, and only on success.
        // The slot being filled is thus the sign that the host accepted the name.
        auto r = action(text);
        if (r) *accepted = std::move(text);
        return r;
      });
  // The prompt closes on submitting; the host gets the text as typed, and a refusal becomes a
  // notice under `failure_title`. The rows take the name only once the host has taken it, so a
  // refused name is never shown as if it had been saved, not even until the refusal comes
  // (SidebarView.ARenameWaitsForTheHostAndARefusalIsANoticeUnderItsTitle).
  request = std::move(request).close_on_submit(std::move(failure_title));
  request = std::move(request).then([weak = cx.weak_view(), id = std::move(id), accepted](ui::Window& w, ui::App& app) {
    // After a refusal the slot is empty and the rows stay as they are. Without this test the
    // dereference below would read an empty optional.
    if (!*accepted) return;
    (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
      sb.apply_rename(id, **accepted, scx);
    });
  });
  s.show_prompt(std::move(request), window, cx);
}

// Prefills the present name and shows the path as the hint, so two spaces of the same name can be
// told apart. The id goes in twice: once for the host's rename and once for finding the row
// afterwards.
void Sidebar::prompt_rename_space(const records::SpaceSummary& space, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  dialogs::PromptRequest o;
  o.title = "Rename space";
  o.hint = space.path;
  o.text = space.name;
  R::prompt_rename(s, std::move(o), tasks::prompts::rename_space(host_api(window.app()), space.id), space.id,
                "Space name not saved", window, cx);
}

void Sidebar::prompt_rename_branch(const records::SpaceSummary& space, ui::Window& window,
                                   ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  // Falls back to an empty string when the space has no repository or the repository reports no
  // branch. The space menu offers the entry only when a branch is known, so the fallback matters
  // to other callers.
  const std::string branch = space.git && space.git->branch ? *space.git->branch : std::string();
  dialogs::PromptRequest o;
  o.title = "Rename branch " + branch;
  o.hint = "Renames the branch this checkout is on. A worktree named after it follows.";
  o.text = branch;
  o.placeholder = "feature/my-change";
  o.submit_label = "Rename";
  const std::string id = space.id;
  R::prompt_host_call(
      s, std::move(o),
      [id](const Client& api, const std::string& text) -> core::Result<std::optional<std::string>> {
        if (auto r = api::client::rename_branch(api, id, text); !r) return std::unexpected(std::move(r.error()));
        // Success without an answer: there is no id to hand on, and the empty `after` would not
        // read one. The new branch name is not written into the rows here; it has to come with the
        // data fetched later.
        return std::optional<std::string>();
      },
      {}, window, cx);
}

// The group is known only by id and name here, so the caller passes both: the id selects what is
// renamed and the name is just the text to start from.
void Sidebar::prompt_rename_group(std::string group_id, std::string name, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  dialogs::PromptRequest o;
  o.title = "Rename group";
  o.text = std::move(name);
  R::prompt_rename(s, std::move(o), tasks::prompts::rename_group(host_api(window.app()), group_id), group_id,
                "Group name not saved", window, cx);
}

// The text starts as the current group's name, so submitting it unchanged names the group the
// space is already in. The name is passed to the host as typed, and deciding between an existing
// group, a new one and none is left to it.
void Sidebar::prompt_move_to_group(const records::SpaceSummary& space, std::string group_name,
                                   ui::Window& window, ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  dialogs::PromptRequest o;
  o.title = "Move " + space.name + " to a group";
  o.hint = "An existing group's name moves it there, a new name creates that group, and an empty name takes it out "
              "of its group.";
  o.text = std::move(group_name);
  o.placeholder = "Group name";
  o.submit_label = "Move";
  const std::string id = space.id;
  R::prompt_host_call(
      s, std::move(o),
      [id](const Client& api, const std::string& text) -> core::Result<std::optional<std::string>> {
        const MoveTarget target{MoveTarget::GroupNamed{text}};
        if (auto r = api::client::move_space_to_group(api, id, target); !r) return std::unexpected(std::move(r.error()));
        return std::optional<std::string>();
      },
      {}, window, cx);
}

void SidebarRender::prompt_new_group(Sidebar& s, std::optional<std::string> workspace, ui::Window& window,
                                     ui::Context<Sidebar>& cx) {
  dialogs::PromptRequest o;
  o.title = "New group";
  o.placeholder = "Group name";
  o.submit_label = "Create group";
  // Settled when the prompt opens, not when it is submitted: if the user switches workspace in
  // between, the group still goes to the one that was current at first. It can remain empty when
  // no workspace is current.
  if (!workspace) workspace = s.current_workspace_;
  prompt_host_call(
      s, std::move(o),
      [workspace](const Client& api, const std::string& text) -> core::Result<std::optional<std::string>> {
        const std::vector<std::string> none;
        auto r = api::client::create_group(api, text, none, workspace);
        if (!r) return std::unexpected(std::move(r.error()));
        // The id is returned because the call type has room for an answer; with the empty `after`
        // below, nothing reads it.
        return std::optional<std::string>(r->id);
      },
      {}, window, cx);
}

namespace {

// Opens a refused folder's prompt again, the typed text in it, so that nothing typed is lost.
using ReopenPrompt = std::function<void(Sidebar&, ui::Window&, ui::Context<Sidebar>&)>;

// The new-space task for the folder chosen in the system's dialog or typed in the prompt: the
// space is added (and moved into the group given) in the background, and the sidebar, when it
// still has its window, takes the outcome. A typed folder's prompt comes back on a refusal,
// under the notice that says why.
void add_chosen_folder(const Weak& weak, std::string path, std::optional<std::string> workspace,
                       std::optional<std::string> group_id, ui::Window& window, ui::App& app,
                       ReopenPrompt reopen = {}) {
  (void)weak.update_in(app, window, [&](Sidebar&, ui::Context<Sidebar>& scx) {
    // The name must be worked out before `path` is moved into the background call further down. It
    // is kept for the icon picker that opens once the space exists.
    std::string name = sidebar::space_display_name(path);
    views::run_host_call(
        host_api(app),
        [path = std::move(path), workspace = std::move(workspace), group_id = std::move(group_id)](
            const Client& api) { return Sidebar::create_space_in_group(api, path, workspace, group_id); },
        [name = std::move(name), reopen = std::move(reopen)](Sidebar& s, core::Result<records::Created> made,
                                                             ui::Window& w, ui::Context<Sidebar>& c) {
          // The prompt is opened again first and the refusal told second, so that the notice
          // appears over the prompt. `made` is moved away on the next line, which is why it is
          // tested before that. A folder from the system's dialog has no `reopen` and gets the
          // notice alone.
          if (!made && reopen) reopen(s, w, c);
          s.finish_add_space(std::move(made), name, w, c);
        },
        window, scx);
  });
}

// Can come round any number of times: a refused folder calls it again with the same title,
// workspace and group and with the typed text as the new `text`. Typing "~/code/x" and being
// refused brings the prompt back holding "~/code/x" instead of the first "~/".
void show_new_space_prompt(Sidebar& s, std::string title, std::string text, std::optional<std::string> workspace,
                           std::optional<std::string> group_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  dialogs::PromptRequest o;
  o.title = title;
  o.hint = "A folder or repository on this machine, or a new folder to create. Conversations started in it run there.";
  o.placeholder = "~/code/my-project";
  o.text = std::move(text);
  o.submit_label = "Create space";
  // The prompt only asks: it closes on submitting (its own submission cannot fail, so it has no
  // failure title), and the new-space task adds the typed folder as a chosen one is added, telling
  // a refusal in a notice over the same prompt opened again. A dismissed prompt starts nothing.
  o.on_submit = std::make_shared<const dialogs::PromptSubmit>([](std::string) -> core::Result<void> { return {}; });
  // Title, workspace and group are captured by copy, and copied again into the reopening closure,
  // because each round has to outlive the prompt that started it.
  o = std::move(o).close_on_submit(
      std::string(), [weak = cx.weak_view(), title, workspace, group_id](const std::string& typed, ui::Window& w,
                                                                          ui::App& app) {
        add_chosen_folder(weak, typed, workspace, group_id, w, app,
                          [title, typed, workspace, group_id](Sidebar& sb, ui::Window& pw, ui::Context<Sidebar>& pcx) {
                            show_new_space_prompt(sb, title, typed, workspace, group_id, pw, pcx);
                          });
      });
  s.show_prompt(std::move(o), window, cx);
}

}  // namespace

// Runs on the UI thread with the background call's outcome. On success the order is counter,
// refresh, event, then the icon picker for the id the host returned, so the new space is already
// being fetched while its icon is chosen.
void Sidebar::finish_add_space(core::Result<records::Created> outcome, const std::string& display_name,
                               ui::Window& window, ui::Context<Sidebar>& cx) {
  // Either request's refusal in its own words; it changed nothing here, so nothing is fetched again.
  if (!outcome) return tasks::notify_text(window, api::shown_error_text(outcome.error()));
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
  open_space_icon_picker(outcome->id, display_name, window, cx);
}

// The identity is built from the name alone, as a folder icon, since the row of a space made a
// moment ago may not be in the listings yet. The 1 is the owner kind for spaces.
void Sidebar::open_space_icon_picker(const std::string& space_id, std::string display_name, ui::Window& window,
                                     ui::Context<Sidebar>& cx) {
  icon_picker::EntityIcon identity;
  identity.name = std::move(display_name);
  identity.kind = entity_icon::IconKind::Folder;
  Sidebar::open_icon_picker(1, space_id, std::move(identity), cx.weak_view(), window);
}

// `group` is an id and a name. For ("g1", "Clients") without a workspace, the title becomes "New
// space in Clients", the workspace is looked up from "g1", and "g1" is passed on as the group.
// With neither given, the title is "New space" and the current workspace is used.
void Sidebar::prompt_new_space(std::optional<std::pair<std::string, std::string>> group,
                               std::optional<std::string> workspace, ui::Window& window, ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  // The order of these two fallbacks matters: a group fixes its workspace, which need not be the
  // one on screen. Taking the current one first could pair the group with a workspace it does not
  // belong to.
  if (!workspace && group) workspace = s.workspace_of_space(group->first);
  if (!workspace) workspace = s.current_workspace_;
  const std::string title = group ? "New space in " + group->second : "New space";
  std::optional<std::string> group_id = group ? std::optional(group->first) : std::nullopt;
  // This computer's own folders are chosen in the system's dialog; a remote host's are typed.
  if (const auto api = host_api(window.app()); api && remote::connection::is_local_host(*api)) {
    auto prompts = window.app().services().path_prompts;
    if (!prompts) return;
    ui::PathPromptOptions options;
    options.files = false;
    options.directories = true;
    // One folder per request: the callback below reads only the first path picked.
    options.multiple = false;
    options.prompt = title;
    prompts->prompt_for_paths(options, [weak = cx.weak_view(), handle = window.handle(), &app = cx.app(), workspace,
                                        group_id](std::optional<std::vector<std::filesystem::path>> picked) {
      // The window is kept as a handle and looked up again, because it may have been closed while
      // the system's dialog was open. No result, an empty list and a vanished window all end here
      // without adding anything.
      ui::Window* w = app.window(handle);
      if (!picked || picked->empty() || !w) return;
      add_chosen_folder(weak, picked->front().string(), workspace, group_id, *w, app);
    });
    return;
  }
  // Reached for a remote host, and also when there is no host api. The two values can be moved
  // from now; the dialog's callback above took copies and that branch has returned.
  show_new_space_prompt(s, title, "~/", std::move(workspace), std::move(group_id), window, cx);
}

// The only prompt here that uses its answer: the new workspace's id comes back through
// `prompt_host_call`, and the sidebar switches to it before the completion step runs.
void Sidebar::prompt_create_workspace(ui::Window& window, ui::Context<Sidebar>& cx) {
  dialogs::PromptRequest o;
  o.title = "Create workspace";
  o.hint = "A separate set of groups and spaces, like personal work or a client.";
  o.placeholder = "Clients";
  o.submit_label = "Create workspace";
  SidebarRender::prompt_host_call(
      *this, std::move(o),
      [](const Client& api, const std::string& text) -> core::Result<std::optional<std::string>> {
        // The shared workspace action reports only success or failure and leaves the id in this
        // slot. It is taken out after the action has succeeded.
        tasks::prompts::ResultSlot<std::string> made;
        if (auto r = tasks::prompts::create_workspace(api, made)(text); !r) return std::unexpected(std::move(r.error()));
        return made.take();
      },
      [](Sidebar& sb, const std::optional<std::string>& id, ui::Window&, ui::Context<Sidebar>& scx) {
        // The host can succeed without an id in the slot; the sidebar then stays on the workspace
        // it was showing.
        if (id) sb.switch_workspace(*id, scx);
      },
      window, cx);
}

// Nothing is deleted until the confirm button is pressed. The name serves the question only; the
// handler acts by id, so a rename in the meantime does not change which group goes.
void Sidebar::confirm_delete_group(std::string group_id, std::string name, ui::Window& window,
                                   ui::Context<Sidebar>& cx) {
  dialogs::open_confirm({"Delete the group " + name + "?", "Its spaces stay, ungrouped.", "Delete group"},
                             on_sidebar(cx.weak_view(), [group_id](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& scx) {
                               s.delete_group(group_id, w, scx);
                             }),
                             window);
}

// Copies just the id into the handler, since the dialog stays open after the caller's summary may
// be gone.
void Sidebar::confirm_remove_space(const records::SpaceSummary& space, ui::Window& window,
                                   ui::Context<Sidebar>& cx) {
  dialogs::open_confirm({"Remove " + space.name + " from the sidebar?", "Files on disk are not touched.", "Remove"},
                             on_sidebar(cx.weak_view(), [id = space.id](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& scx) {
                               s.remove_space(id, w, scx);
                             }),
                             window);
}

namespace {
// The next workspace from `position` on other than `excluded`, as an entry with its name and
// identity; the caller attaches what choosing it does.
std::optional<std::pair<menu::MenuEntry, std::string>> next_move_workspace_target(const Sidebar& s, std::size_t& position,
                                                                                  const std::optional<std::string>& excluded) {
  const auto& workspaces = s.workspaces();
  while (position < workspaces.size()) {
    // The position moves on before the exclusion is tested, so a skipped workspace is not met
    // again and the next call resumes after the one returned. With A, B, C and B excluded: the
    // first call gives A and leaves 1, the second skips B, gives C and leaves 3, the third gives
    // nothing.
    const auto& ws = workspaces[position++];
    if (excluded && ws.id == *excluded) continue;
    return std::pair{menu::MenuEntry::item(ws.name).with_icon(menu::MenuIcon::identity(
                         s.describe_workspace_identity(ws.id))),
                     ws.id};
  }
  return std::nullopt;
}
}  // namespace

// Call it repeatedly with the same `position`, starting from 0, until it returns nothing. One
// entry at a time lets the caller collect them as it likes, and `moved` is shared so that the
// entries do not each hold a copy of the id.
std::optional<menu::MenuEntry> next_group_move_workspace_entry(const Sidebar& s, std::size_t& position,
                                                               const std::optional<std::string>& excluded,
                                                               const std::shared_ptr<const std::string>& moved,
                                                               const Weak& weak) {
  auto target = next_move_workspace_target(s, position, excluded);
  if (!target) return std::nullopt;
  // Moves out only the entry; the workspace id in `second` is untouched and is copied into the
  // handler.
  return std::move(target->first)
      .on_select(on_sidebar(weak, [moved, to = target->second](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.move_group_to_workspace(*moved, to, w, scx);
      }));
}

// Follows the same calling pattern as the group version, but its entries move a space. The two are
// not interchangeable: `moved` must hold a space's id here.
std::optional<menu::MenuEntry> next_space_move_workspace_entry(const Sidebar& s, std::size_t& position,
                                                               const std::optional<std::string>& excluded,
                                                               const std::shared_ptr<const std::string>& moved,
                                                               const Weak& weak) {
  auto target = next_move_workspace_target(s, position, excluded);
  if (!target) return std::nullopt;
  return std::move(target->first)
      .on_select(on_sidebar(weak, [moved, to = target->second](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.move_space_to_workspace(*moved, to, w, scx);
      }));
}

std::vector<menu::MenuEntry> Sidebar::build_group_menu(const records::GroupListing& group, ui::Context<Sidebar>& cx) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  const Weak weak = cx.weak_view();
  // The workspace the group is in now, left out of the move targets. If it is unknown, nothing is
  // excluded and every workspace is offered.
  const auto own = workspace_of_space(group.id);
  // Copied because the handlers outlive this call, while `group` refers to a listing that can be
  // replaced while the menu is open.
  const std::string id = group.id, name = group.name;
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::item("New space in this group\u2026").with_icon(MenuIcon::named("space")).on_select(
      on_sidebar(weak, [id, name](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.prompt_new_space(std::pair(id, name), std::nullopt, w, scx);
      })));
  std::vector<MenuEntry> moves;
  const auto moved = std::make_shared<const std::string>(id);
  std::size_t workspace_at = 0;
  while (auto entry = next_group_move_workspace_entry(*this, workspace_at, own, moved, weak)) moves.push_back(std::move(*entry));
  // With no other workspace to move to, the entry is dropped altogether, so the menu has no
  // submenu that opens empty.
  if (!moves.empty())
    m.push_back(MenuEntry::item("Move to workspace").with_icon(MenuIcon::named("move")).with_children(std::move(moves)));
  m.push_back(MenuEntry::separator());
  m.push_back(MenuEntry::item("Rename\u2026").with_icon(MenuIcon::named("pencil")).on_select(
      on_sidebar(weak, [id, name](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.prompt_rename_group(id, name, w, scx);
      })));
  // The picker shows the group as its header does, with the picture fetched for it.
  add_icon_entries(m, describe_group_identity(group.id, group.name), 0, id,
                   group.appearance && group.appearance->custom, weak);
  m.push_back(MenuEntry::separator());
  m.push_back(MenuEntry::item("Delete group").with_icon(MenuIcon::named("trash")).as_danger().on_select(
      on_sidebar(weak, [id, name](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.confirm_delete_group(id, name, w, scx);
      })));
  return m;
}

// Appends to a menu being built. `identity` is what the picker shows at first, and `custom`
// decides whether there is anything to reset. The kind and the id have to match, as both entries
// act on that pair.
void Sidebar::add_icon_entries(std::vector<menu::MenuEntry>& m, entity_icon::IconIdentity identity,
                               std::uint8_t owner_kind, std::string id, bool custom, const Weak& weak) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  // This handler is a plain callback without `on_sidebar`, because `open_icon_picker` is static
  // and takes the weak view itself.
  m.push_back(MenuEntry::item("Change icon\u2026").with_icon(MenuIcon::named("image-plus")).on_select(
      [weak, owner_kind, id, identity](ui::Window& w, ui::App&) {
        Sidebar::open_icon_picker(owner_kind, id, identity, weak, w);
      }));
  if (custom)
    m.push_back(MenuEntry::item("Reset icon")
                    .with_icon(MenuIcon::named("archive"))
                    .on_select(on_sidebar(
                        weak, [owner_kind, id](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
                          sb.reset_icon(owner_kind, id, w, scx);
                        })));
}

// Returns a list of its own, which the caller moves into its menu. Each handler holds a copy of
// the whole summary, as the start methods take the space and not just its id.
std::vector<menu::MenuEntry> Sidebar::add_space_create_entries(const records::SpaceSummary& space,
                                                           ui::WeakView<Sidebar> weak) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::item("New conversation").with_icon(MenuIcon::named("plus")).on_select(
      on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.start_tab_in_space(space, std::nullopt, std::nullopt, true, w, scx);
      })));
  m.push_back(MenuEntry::item("New terminal").with_icon(MenuIcon::named("terminal")).on_select(
      on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.create_terminal_tab_in_space(space, w, scx);
      })));
  return m;
}

// Puts the menu together from what the space is. A nested brain space without a draft or
// repository gets New conversation, New terminal, a separator and Copy path. An ordinary top-level
// space adds the moves, the rename, the icon entries and the removal, and the repository entries
// if it has git.
std::vector<menu::MenuEntry> Sidebar::build_space_menu(const records::SpaceSummary& space, bool top_level,
                                                       const std::string& group_name, ui::Context<Sidebar>& cx) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  const Weak weak = cx.weak_view();
  const auto own = workspace_of_space(space.id);
  const bool brain = space.kind == records::SpaceKind::Brain;
  std::vector<MenuEntry> m;
  if (space.draft) {
    // Read once and used for both the label and the handler, so that the entry does what its text
    // said even if the draft changes while the menu is open.
    const bool existing = space.draft->existing_space_id.has_value();
    m.push_back(MenuEntry::item(existing ? "Open existing space" : "Keep this folder")
                    .with_icon(MenuIcon::named("space"))
                    .on_select(on_sidebar(weak, [id = space.id, existing](Sidebar& sb, ui::Window& w,
                                                                           ui::Context<Sidebar>& scx) {
                      if (existing) sb.adopt_draft_into_existing(id, w, scx);
                      else sb.keep_draft_folder(id, w, scx);
                    })));
    m.push_back(MenuEntry::item("Discard draft").with_icon(MenuIcon::named("close")).as_danger().on_select(
        on_sidebar(weak, [id = space.id](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.discard_draft(id, w, scx);
        })));
    m.push_back(MenuEntry::separator());
  }
  // What can be started in the space, what its repository offers, then what moves it.
  for (auto& e : add_space_create_entries(space, weak)) m.push_back(std::move(e));
  if (!brain && space.git) {
    // A worktree is offered only from the repository's root checkout; the other repository entries
    // apply to any checkout.
    if (space.git->is_root)
      m.push_back(MenuEntry::item("New worktree\u2026").with_icon(MenuIcon::named("branch")).on_select(
          on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
            sb.open_create_worktree_picker(space, w, scx);
          })));
    m.push_back(MenuEntry::item("Switch branch\u2026").with_icon(MenuIcon::named("branch")).on_select(
        on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.open_switch_branch_picker(space, w, scx);
        })));
    // A checkout may be on no branch, and then there is no name to change.
    if (space.git->branch)
      m.push_back(MenuEntry::item("Rename branch\u2026").with_icon(MenuIcon::named("pencil")).on_select(
          on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
            sb.prompt_rename_branch(space, w, scx);
          })));
    // The word for requests is looked up for this space, so the label can differ between spaces.
    const auto wording = request_wording_for_space(space.id);
    m.push_back(MenuEntry::item("Refresh " + std::string(wording.lower_many)).with_icon(MenuIcon::named("pull-request")).on_select(
        on_sidebar(weak, [id = space.id](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.refresh_space_pull_requests(id, w, scx);
        })));
  }
  m.push_back(MenuEntry::separator());
  // Nested rows are not offered a move of their own. `group_name` is the group the row is in now,
  // used to prefill the prompt.
  if (top_level) {
    m.push_back(MenuEntry::item("Move to group\u2026").with_icon(MenuIcon::named("move")).on_select(
        on_sidebar(weak, [space, group_name](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.prompt_move_to_group(space, group_name, w, scx);
        })));
    std::vector<MenuEntry> moves;
    const auto moved = std::make_shared<const std::string>(space.id);
    std::size_t workspace_at = 0;
    while (auto entry = next_space_move_workspace_entry(*this, workspace_at, own, moved, weak)) moves.push_back(std::move(*entry));
    if (!moves.empty())
      m.push_back(MenuEntry::item("Move to workspace").with_icon(MenuIcon::named("move")).with_children(std::move(moves)));
  }
  // A brain space cannot be renamed, given an icon or removed from this menu. A draft can be
  // renamed, but gets no icon entries until it is kept.
  if (!brain) {
    m.push_back(MenuEntry::item("Rename\u2026").with_icon(MenuIcon::named("pencil")).on_select(
        on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.prompt_rename_space(space, w, scx);
        })));
    if (!space.draft) {
      add_icon_entries(m, describe_space_identity(space), 1, space.id, space.custom_icon, weak);
    }
  }
  m.push_back(views::ui::make_copy_entry("Copy path", space.path));
  if (!brain) {
    m.push_back(MenuEntry::separator());
    m.push_back(MenuEntry::item("Remove from sidebar").with_icon(MenuIcon::named("archive")).as_danger().on_select(
        on_sidebar(weak, [space](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.confirm_remove_space(space, w, scx);
        })));
  }
  return m;
}

std::vector<menu::MenuEntry> Sidebar::build_create_menu(const std::string& workspace,
                                                       ui::Context<Sidebar>& cx) const {
  using menu::MenuEntry;
  using menu::MenuIcon;
  const Weak weak = cx.weak_view();
  std::vector<MenuEntry> m;
  // A conversation starts in the workspace's own brain space, when it has one; a terminal beside it.
  std::optional<records::SpaceSummary> brain;
  // Looks only among the workspace's ungrouped spaces and keeps the first brain space it finds;
  // the `!brain` test stops a later one from replacing it. The summary is copied, so the handler
  // below does not depend on the listing.
  for (const auto& [id, listing] : workspace_listings_)
    if (id == workspace)
      for (const auto& space : listing.ungrouped)
        if (space.kind == records::SpaceKind::Brain && !brain) brain = space;
  // Without a brain space, or with a workspace whose listing is not held, these two entries and
  // their separator are left out and the menu starts with "New space".
  if (brain) {
    m.push_back(MenuEntry::item("New conversation").with_icon(MenuIcon::named("plus")).on_select(
        on_sidebar(weak, [brain](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.start_tab_in_space(brain, std::nullopt, std::nullopt, true, w, scx);
        })));
    m.push_back(MenuEntry::item("New terminal").with_icon(MenuIcon::named("terminal")).on_select(
      on_sidebar(weak, [](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) { sb.create_free_terminal(w, scx); })));
    m.push_back(MenuEntry::separator());
  }
  m.push_back(MenuEntry::item("New space").with_icon(MenuIcon::named("space")).on_select(
      on_sidebar(weak, [workspace](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.start_draft_space(workspace, std::nullopt, w, scx);
      })));
  // The workspace is always given here, so the folder and group prompts do not fall back to the
  // current one. This menu can belong to a workspace other than the one being shown.
  add_folder_and_group_entries(m, weak, workspace);
  return m;
}

// The create entries come first and the icon entries after the separator, all bound to the
// workspace whose header was used. The icon part yields at least "Change icon", so the separator
// is never left hanging at the end.
std::vector<menu::MenuEntry> SidebarRender::workspace_header_menu(Sidebar& s, const std::string& workspace,
                                                                   ui::Context<Sidebar>& cx) {
  auto m = s.build_create_menu(workspace, cx);
  m.push_back(menu::MenuEntry::separator());
  for (auto& e : s.build_workspace_icon_entries(workspace, cx.weak_view())) m.push_back(std::move(e));
  return m;
}

std::vector<menu::MenuEntry> Sidebar::build_workspace_icon_entries(const std::string& workspace,
                                                                   ui::WeakView<Sidebar> weak) const {
  // Stays null when the id is not among the known workspaces. `custom` is then false, and the menu
  // offers a change of icon but no reset.
  const records::WorkspaceSummary* record = nullptr;
  for (const auto& w : workspaces_)
    if (w.id == workspace) record = &w;
  // An uploaded picture or a drawn icon of its own can be reset; the initial it falls back to not.
  const bool custom = record && (record->icon || (record->appearance && record->appearance->custom));
  std::vector<menu::MenuEntry> m;
  // The 3 is the owner kind for workspaces, and `workspace` is the id that goes with it.
  add_icon_entries(m, describe_workspace_identity(workspace), 3, workspace, custom, weak);
  return m;
}

std::vector<menu::MenuEntry> Sidebar::build_new_item_menu(ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  using menu::MenuEntry;
  using menu::MenuIcon;
  const Weak weak = cx.weak_view();
  // Showing all workspaces leaves no single one to aim at, so none is passed. The folder and group
  // prompts then take the current workspace when they open; otherwise the one current while the
  // menu was built is kept, even if the user switches before choosing.
  const auto workspace = s.all_workspaces_ ? std::nullopt : s.current_workspace_;
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::item("New terminal").with_icon(MenuIcon::named("terminal")).on_select(
      on_sidebar(weak, [](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) { sb.create_free_terminal(w, scx); })));
  m.push_back(MenuEntry::item("New space").with_icon(MenuIcon::named("space")).on_select(
      on_sidebar(weak, [workspace](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.start_draft_space(workspace, std::nullopt, w, scx);
      })));
  add_folder_and_group_entries(m, weak, workspace);
  return m;
}

std::vector<menu::MenuEntry> SidebarRender::header_create_menu(Sidebar& s, ui::Context<Sidebar>& cx) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  const Weak weak = cx.weak_view();
  std::vector<MenuEntry> m;
  // Studio mode has a menu of its own and returns early, so no terminal, space, folder or group
  // entries from `build_new_item_menu` appear there. The mode is read each time the menu is built.
  if (state::page_prefs::app_mode() == records::AppMode::Studio) {
    m.push_back(MenuEntry::item("New conversation").with_icon(MenuIcon::named("plus")).on_select(
        on_sidebar(weak, [](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& scx) { sb.start_new_tab_by_mode(w, scx); })));
    m.push_back(MenuEntry::separator());
    for (auto& e : s.build_new_document_menu(std::nullopt, std::nullopt, weak)) m.push_back(std::move(e));
    return m;
  }
  // Assigning replaces the list, which is still empty at this point. Entries pushed before this
  // line on the ordinary path would be lost.
  m = s.add_create_entries(weak);
  m.push_back(MenuEntry::separator());
  for (auto& e : s.build_new_item_menu(cx)) m.push_back(std::move(e));
  return m;
}

}  // namespace views::sidebar
