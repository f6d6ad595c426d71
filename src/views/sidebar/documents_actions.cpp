// The documents tree's changes: links, moves, creation, rename and delete. Each change shows in the
// sidebar's copy at once where it can, goes to the host in the background, and the workspace's
// documents are then read again, so the copy ends as the host holds it. While a change is on its
// way the documents loop leaves the copy alone (its answer may predate the change).
#include "api/client_documents.hpp"
#include "api/failure.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/root.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/menu/document_entries.hpp"
#include "views/model/document_tree/document_tree.hpp"

#include <unordered_set>
#include "views/sidebar/detail/documents_tasks.hpp"
#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/detail/menu_actions.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/tasks/prompts.hpp"

namespace views::sidebar {

namespace docs = sidebar::documents;
namespace tree = order::document_tree;
using Weak = ui::WeakView<Sidebar>;

namespace {

constexpr std::string_view kChangeNotSaved = "Document change not saved";

// A change task: counted as in flight until its one UI step has applied the answer. The
// background step runs with its own reference to the connection; the UI step, bound to the
// sidebar's window, awaits it and runs to its end with nothing holding it.
template <typename Task>
void start_document_change(Sidebar& s, Task task, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The count goes up and the time is stamped before the task is spawned, so the change already
  // counts as in flight when the caller returns. apply_document_change_outcome takes the count
  // down again, once per change.
  ++s.document_changes_in_flight;
  s.documents_changed_at = core::now();
  tasks::spawn_view_task(cx, window.handle(),
                         [api = s.connection(), task = std::move(task)](tasks::ViewTask<Sidebar> ui_step) mutable {
                           // The connection and the task are moved on into the background closure,
                           // which is why both lambdas are mutable: neither can be run a second
                           // time. Nothing in the background step touches the sidebar.
                           auto step = ui::background([api = std::move(api), task = std::move(task)]() mutable {
                             return task(api);
                           });
                           return Sidebar::finish_document_change(std::move(step), std::move(ui_step));
                         })
      .detach();
}

}  // namespace

namespace documents {

namespace {
// The workspace's documents read again, whatever the change's own answer was.
DocumentChangeOutcome read_after(const api::client::Client& api, const std::string& workspace_id,
                                 core::Result<void> sent) {
  // The empty list only fills the field until the read below; the error stays unset unless the
  // change itself failed.
  DocumentChangeOutcome out{std::nullopt, workspace_id, std::vector<records::DocumentEntry>{}};
  // A failed change does not return early. The read still runs, so an edit already shown in the
  // sidebar is replaced by what the host really holds.
  if (!sent) out.change_error = std::move(sent.error());
  // This is a result of its own: the change can succeed while the read fails, or the other way
  // round, and apply_document_change_outcome looks at the two separately.
  out.documents = api::client::list_documents(api, workspace_id);
  return out;
}
}  // namespace

DocumentChangeOutcome reload_task(const api::client::Client& api, const std::string& workspace_id) {
  // The empty result stands for a change that succeeded, so a plain reload leaves change_error
  // unset and never raises the "not saved" notice.
  return read_after(api, workspace_id, {});
}

DocumentChangeOutcome delete_task(const api::client::Client& api, const std::string& document_id,
                                  const std::string& workspace_id) {
  return read_after(api, workspace_id, api::client::delete_document(api, document_id));
}

DocumentChangeOutcome set_links_task(const api::client::Client& api, const std::string& document_id,
                                     const std::vector<records::DocumentLink>& links, const std::string& workspace_id) {
  // Starts as success and takes over just the error of the call. What the host returns for the
  // updated document is not used, since the whole list is read next.
  core::Result<void> sent;
  if (auto r = api::client::update_document(api, document_id, std::nullopt, std::nullopt, links); !r)
    sent = std::unexpected(std::move(r.error()));
  return read_after(api, workspace_id, std::move(sent));
}

DocumentChangeOutcome move_task(const api::client::Client& api, const std::string& document_id,
                                const std::optional<std::string>& parent, const std::optional<std::string>& before,
                                const std::string& workspace_id) {
  return read_after(api, workspace_id, api::client::move_document(api, document_id, parent, before));
}

// Gives back the new entry rather than a DocumentChangeOutcome, because its id is needed to open
// the page. It does not read the list again either; apply_created_document starts that reload.
core::Result<records::DocumentEntry> create_untitled_task(const api::client::Client& api, const std::string& workspace_id,
                                                          const std::optional<std::string>& parent) {
  auto made = api::client::create_document(api, workspace_id, parent, false, "", std::nullopt);
  if (!made) return std::unexpected(std::move(made.error()));
  return std::move(made->document);
}

}  // namespace documents

// A "Link to" entry of a document row's menu: toggles the link of the row's document, through the
// sidebar while it is there.
menu::MenuEntry make_toggle_menu_entry(const records::DocumentEntry& row, const Weak& weak, records::DocumentLinkKind kind,
                                       const std::string& target_id, const std::string& name, std::string icon) {
  // The on or off state comes from the row's links as they are when the menu is built. The handler
  // keeps the document's id and not the row, which is only a reference here and may be gone when
  // the entry is picked; toggle_document_link then looks the document up afresh.
  return menu::make_link_toggle_entry(
      row.links, records::DocumentLink{kind, target_id}, name, std::move(icon),
      [weak, document = row.id](const records::DocumentLink& link, ui::Window& w, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_document_link(document, link, w, cx); });
      });
}

// One "Link to" entry per group of the workspace, in listing order, on when the document links it.
std::vector<menu::MenuEntry> make_group_link_entries(const std::vector<std::pair<std::string, std::string>>& groups,
                                                     const records::DocumentEntry& row, const Weak& weak) {
  std::vector<menu::MenuEntry> out;
  out.reserve(groups.size());
  for (const auto& [id, name] : groups)
    out.push_back(make_toggle_menu_entry(row, weak, records::DocumentLinkKind::Group, id, name, "folder"));
  return out;
}

void Sidebar::open_documents_view(ui::Context<Sidebar>& cx) {
  documents_view_ = true;
  cx.notify();
}

// The counterpart of open_documents_view: both write the one flag documents_view_ and ask for a
// redraw.
void Sidebar::close_brain_view(ui::Context<Sidebar>& cx) {
  documents_view_ = false;
  cx.notify();
}

// Keeps the last collected result and builds it anew only when something it was built from has
// changed. The reference points into that kept result, so use it at once: a later call that
// rebuilds lets the old one go.
const docs::BrainAgents& Sidebar::collect_brain_agents() const {
  // The key the kept result is compared by. The conversations count by address alone, so they are
  // seen as changed when another object takes their place.
  const auto source = std::tuple{listings_replaced_, all_workspaces_, static_cast<const void*>(conversations_.get()),
                                 shell_agents_revision};
  if (!brain_agents_ || brain_agents_source_ != source) {
    docs::BrainScope scope;
    scope.all_workspaces = all_workspaces_;
    scope.workspaces = workspaces_;
    scope.workspace_listings = workspace_listings_;
    // A plain pointer into the sidebar's own optional, null while no listing is there; it is
    // needed only for the collecting call below.
    scope.current_listing = current_listing_ ? &*current_listing_ : nullptr;
    // The new result is built in full before it takes the old one's place, and the old one is
    // handed over for release away from this call.
    ui::release_in_background(std::exchange(
        brain_agents_, std::make_shared<const docs::BrainAgents>(docs::collect_brain_agents(scope, conversations(), shell_agents))));
    // Recorded after the build, so the key never describes a result that was not stored.
    brain_agents_source_ = source;
  }
  return *brain_agents_;
}

std::vector<menu::MenuEntry> Sidebar::build_new_document_menu(std::optional<std::string> workspace,
                                                              std::optional<std::string> parent, Weak weak) const {
  using menu::MenuEntry;
  using menu::MenuIcon;
  // Without a workspace given, the current one is used; with neither there is nowhere to create in
  // and the menu stays empty.
  if (!workspace) workspace = current_workspace_;
  if (!workspace) return {};
  // Both entries differ only in label, icon and the folder flag. The handler holds its own copies
  // of workspace and parent, since it runs long after this call has returned.
  auto entry = [&](std::string label, std::string_view icon, bool folder) {
    return MenuEntry::item(std::move(label))
        .with_icon(MenuIcon::named(std::string(icon)))
        .on_select(on_sidebar(weak, [ws = *workspace, parent, folder](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
          s.create_document_or_folder(ws, parent, folder, w, cx);
        }));
  };
  std::vector<MenuEntry> out;
  out.push_back(entry("New document", "document", false));
  out.push_back(entry("New folder", "folder", true));
  return out;
}

// Where the targets come from depends on the mode: the listing kept per workspace when all are
// shown, otherwise the one current listing. A workspace with no listing at hand yields empty
// targets, which build_document_menu turns into a disabled entry.
docs::LinkTargets Sidebar::link_targets_of_workspace(std::string_view workspace_id) const {
  if (all_workspaces_) {
    for (const auto& [id, listing] : workspace_listings_)
      if (id == workspace_id) return docs::link_targets_of_listing(&listing);
    return {};
  }
  // In the single-workspace mode the listing belongs to the current workspace alone, so a question
  // about another one must not be answered from it.
  if (!current_workspace_ || *current_workspace_ != workspace_id || !current_listing_) return {};
  return docs::link_targets_of_listing(&*current_listing_);
}

docs::WorkspaceDocumentContext Sidebar::workspace_document_context(std::string_view workspace_id) const {
  docs::WorkspaceDocumentContext out;
  out.link_targets = link_targets_of_workspace(workspace_id);
  if (const auto* list = docs::find_workspace_documents(document_groups, workspace_id)) out.documents = *list;
  // The name is filled in only when all workspaces are shown; otherwise it keeps its default.
  if (all_workspaces_)
    for (const auto& w : workspaces_)
      if (w.id == workspace_id) {
        out.workspace_name = w.name;
        break;
      }
  return out;
}

std::vector<docs::LinkedDocument> Sidebar::documents_linked_to_space(std::string_view space_id) const {
  // The workspaces in view: all of them, the current one, or none at all, in which case an empty
  // scope is passed on.
  std::vector<std::string> scope;
  if (all_workspaces_) scope = workspace_ids_;
  else if (current_workspace_) scope.push_back(*current_workspace_);
  return docs::documents_linked_to_space(document_groups, scope, space_id);
}

std::vector<docs::DocumentPaletteEntry> Sidebar::document_palette_entries() const {
  return docs::document_palette_entries(document_groups, workspaces_, all_workspaces_);
}

// A folder's menu starts with the entries that create inside it, a document's with "Open" and
// "Link to"; rename and delete close both. The handlers hold copies of the entry or its id,
// because the sidebar's list may be replaced while the menu is open.
std::vector<menu::MenuEntry> Sidebar::build_document_menu(const records::DocumentEntry& entry, Weak weak) const {
  using menu::MenuEntry;
  using menu::MenuIcon;
  std::vector<MenuEntry> out;
  const bool folder = entry.kind == records::DocumentKind::Folder;
  if (folder) {
    // The folder's own id is passed as the parent, so what is made here lands inside it.
    out = build_new_document_menu(entry.workspace_id, entry.id, weak);
  } else {
    const PageLocation page = page_location::Document{entry.id};
    out.push_back(MenuEntry::item("Open").with_icon(MenuIcon::named("open")).on_select(
        on_sidebar(weak, [page](Sidebar& s, ui::Window&, ui::Context<Sidebar>& cx) { s.select_and_open_page(page, false, cx); })));
    const auto targets = link_targets_of_workspace(entry.workspace_id);
    std::vector<MenuEntry> sub = sidebar::make_group_link_entries(targets.groups, entry, weak);
    // The separator is added only between two parts that both have entries: with two groups and no
    // spaces, the submenu is just the two groups.
    if (!targets.groups.empty() && !targets.spaces.empty()) sub.push_back(MenuEntry::separator());
    for (const auto& [id, name] : targets.spaces)
      sub.push_back(sidebar::make_toggle_menu_entry(entry, weak, records::DocumentLinkKind::Space, id, name, "branch"));
    // Keeps the submenu from opening empty.
    if (sub.empty()) sub.push_back(MenuEntry::item("No groups or spaces yet").as_disabled());
    out.push_back(MenuEntry::item("Link to").with_icon(MenuIcon::named("pull-request")).with_children(std::move(sub)));
  }
  out.push_back(MenuEntry::separator());
  out.push_back(MenuEntry::item("Rename\u2026").with_icon(MenuIcon::named("pencil")).on_select(
      on_sidebar(weak, [entry](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.prompt_rename_document(entry, w, cx); })));
  out.push_back(MenuEntry::item("Delete\u2026").with_icon(MenuIcon::named("trash")).on_select(
      on_sidebar(weak, [entry](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.confirm_delete_document(entry, w, cx); })));
  return out;
}

void Sidebar::click_document_row(const std::string& id, bool folder, ui::Context<Sidebar>& cx) {
  if (folder) return toggle_open_row(id, cx);
  select_and_open_page(page_location::Document{id}, false, cx);
}

// Changes the sidebar's copy first and then sends the result. A document that is in no loaded
// group is ignored, and nothing is sent.
void Sidebar::toggle_document_link(const std::string& document_id, const records::DocumentLink& link,
                                   ui::Window& window, ui::Context<Sidebar>& cx) {
  auto* group = docs::find_group_holding(document_groups, document_id);
  if (!group) return;
  // There is no check for the end of the list: the group was found by this very id, so the
  // document is in it.
  auto doc = std::ranges::find(group->second, document_id, &records::DocumentEntry::id);
  doc->links = docs::toggle_link(std::move(doc->links), link);
  cx.notify();
  // The links are copied after the toggle, and the host gets the whole new list rather than the
  // difference: with A and B linked, switching B off sends A alone. The workspace is copied too,
  // as the group may be replaced before the task runs.
  start_document_change(
      *this,
      [id = document_id, links = doc->links, workspace = group->first](const api::client::Client& api) {
        return docs::set_links_task(api, id, links, workspace);
      },
      window, cx);
}

// Works out one placement, applies it to the sidebar's copy and sends the same one to the host, so
// both make the same move. Every early return comes before the first change, so a refused drop
// leaves no trace.
void Sidebar::move_document(const std::string& moved, std::optional<std::string> target, docs::DocumentDropPosition position,
                            ui::Window& window, ui::Context<Sidebar>& cx) {
  auto* group = docs::find_group_holding(document_groups, moved);
  if (!group) return;
  // Without a target this stays as it is, with neither a parent nor a document to go before.
  tree::DocumentPlacement placement;
  if (target) {
    const auto* holder = docs::find_group_holding(document_groups, *target);
    // Compares the groups by address: a drop on a document of another workspace, or on one that is
    // no longer listed, does nothing.
    if (holder != group) return;
    // The cast carries the position over by its number, so DocumentDropPosition and DropZone must
    // keep matching values; reordering one alone would turn one kind of drop into another. An
    // empty answer means the drop is not allowed.
    auto placed = records::DocumentEntry::place_drop(group->second, moved, *target, static_cast<tree::DropZone>(position));
    if (!placed) return;
    placement = std::move(*placed);
  }
  // The moved document stays in sight inside the folder it went into.
  if (placement.parent) open_folders_.insert(*placement.parent);
  records::DocumentEntry::apply_move(group->second, moved, placement.parent, placement.before);
  cx.notify();
  start_document_change(
      *this,
      [id = moved, placement, workspace = group->first](const api::client::Client& api) {
        return docs::move_task(api, id, placement.parent, placement.before, workspace);
      },
      window, cx);
}

ui::Task<> Sidebar::finish_document_change(ui::BackgroundTask<docs::DocumentChangeOutcome> step,
                                           tasks::ViewTask<Sidebar> window) {
  // Lives in the coroutine's frame, and so through the wait and the UI step after it, until the
  // coroutine ends.
  tasks::InFlight ticket;
  tasks::Job<docs::DocumentChangeOutcome> job(std::move(step));
  auto outcome = co_await job;
  // A window or sidebar gone by now drops the outcome unsaid.
  (void)window.update_in_window([&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
    s.apply_document_change_outcome(std::move(outcome), w, cx);
  });
}

// The UI half of every change begun by start_document_change. The steps are ordered: the check for
// a lost page needs the old list, which apply_change_read then updates, and the move to home comes
// once the new list is in place.
void Sidebar::apply_document_change_outcome(docs::DocumentChangeOutcome outcome, ui::Window& window,
                                            ui::Context<Sidebar>& cx) {
  // Matches the increment in start_document_change; the test keeps the count from dropping below
  // zero.
  if (document_changes_in_flight > 0) --document_changes_in_flight;
  if (outcome.change_error) notify_failure(window, kChangeNotSaved, *outcome.change_error);
  // The page of a document the host no longer holds (it deleted it, or the folder it was in)
  // gives way to home: what is typed there would go to nothing.
  const auto* page = selection_ ? std::get_if<page_location::Document>(&*selection_) : nullptr;
  // False for any list when the window shows no document, so the check below then never sends it
  // home.
  const auto holds = [&](const std::vector<records::DocumentEntry>& list) {
    return page && std::ranges::any_of(list, [&](const records::DocumentEntry& d) { return d.id == page->id; });
  };
  const auto* before = docs::find_workspace_documents(document_groups, outcome.workspace_id);
  // The page counts as gone only if the old copy held it, the read succeeded and the new list
  // lacks it. With b open, a copy of a and b and an answer of a alone lead to home; a failed read,
  // or an answer for another workspace than the page's, leaves the page open.
  const bool page_gone = before && holds(*before) && outcome.documents && !holds(*outcome.documents);
  (void)docs::apply_change_read(document_groups, outcome);
  if (page_gone) select_and_open_page(page_location::Home{}, false, cx);
  cx.notify();
}

// Leaves the sidebar's copy alone until the answer comes. The rows vanish at once only through
// delete_document_with_subtree, which calls this at its end.
void Sidebar::delete_document(std::string workspace_id, std::string document_id, ui::Window& window,
                              ui::Context<Sidebar>& cx) {
  start_document_change(
      *this,
      [id = std::move(document_id), workspace = std::move(workspace_id)](const api::client::Client& api) {
        return docs::delete_task(api, id, workspace);
      },
      window, cx);
}

// Takes the document and, for a folder, what lies beneath it out of the sidebar's copy, then asks
// the host to delete the one id. Should the host refuse, the read that follows brings the rows
// back.
void Sidebar::delete_document_with_subtree(std::string workspace_id, std::string document_id, ui::Window& window,
                                           ui::Context<Sidebar>& cx) {
  if (auto* list = docs::find_workspace_documents(document_groups, workspace_id)) {
    // The ids are gathered before anything is erased, since the subtree can only be traced while
    // the entries that form it are still in the list.
    const auto gone_ids =
        records::DocumentEntry::collect_subtree_ids(records::DocumentEntry::order_as_tree(*list), document_id, *list);
    const std::unordered_set<std::string_view> gone(gone_ids.begin(), gone_ids.end());
    std::erase_if(*list, [&](const records::DocumentEntry& d) { return gone.contains(d.id); });
    const auto* page = selection_ ? std::get_if<page_location::Document>(&*selection_) : nullptr;
    // This has to be done here. The check in apply_document_change_outcome asks whether the old
    // copy held the page, and by then it no longer does. If folder f holds the open document d,
    // both ids are in the set and the window goes home.
    if (page && gone.contains(page->id)) select_and_open_page(page_location::Home{}, false, cx);
    cx.notify();
  }
  // Sent even when the workspace's documents are not loaded; only the instant removal depends on
  // the list.
  delete_document(std::move(workspace_id), std::move(document_id), window, cx);
}

// Goes through start_document_change although nothing is changed, so the reload counts as in
// flight and its answer is applied like that of any change.
void Sidebar::reload_documents(std::string workspace_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  auto reload = [workspace = std::move(workspace_id)](const api::client::Client& api) {
    return docs::reload_task(api, workspace);
  };
  start_document_change(*this, std::move(reload), window, cx);
}

void Sidebar::create_document_or_folder(std::string workspace_id, std::optional<std::string> parent, bool folder,
                                        ui::Window& window, ui::Context<Sidebar>& cx) {
  // Unfolds the parent first, so that the new row is in sight when it arrives.
  if (parent) open_folders_.insert(*parent);
  cx.notify();
  // A folder needs a name before it can be made, so it goes through a prompt; the reload follows
  // once the prompt's task is done. A document is created untitled straight away and its page
  // opened.
  if (folder) {
    auto request = dialogs::PromptRequest::create(
        "New folder", tasks::prompts::new_document_folder(api_, workspace_id, parent));
    request.placeholder = "Folder name";
    request.submit_label = "Create";
    request = std::move(request).then(on_sidebar(cx.weak_view(), [workspace_id](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& scx) {
      s.reload_documents(workspace_id, w, scx);
    }));
    dialogs::open_prompt(std::move(request), window);
    return;
  }
  // This does not go through start_document_change, so the creation itself is not counted as in
  // flight; the counting starts with the reload in apply_created_document.
  views::run_host_call(
      api_,
      [workspace_id, parent](const api::client::Client& api) { return docs::create_untitled_task(api, workspace_id, parent); },
      [workspace_id](Sidebar& s, core::Result<records::DocumentEntry> made, ui::Window& w,
                     ui::Context<Sidebar>& scx) {
        s.finish_document_create(std::move(made), workspace_id, w, scx);
      },
      window, cx);
}

void Sidebar::finish_document_create(core::Result<records::DocumentEntry> made, const std::string& workspace_id,
                                     ui::Window& window, ui::Context<Sidebar>& cx) {
  apply_created_document(std::move(made), workspace_id, window, cx);
}

void Sidebar::drop_on_document_row(const std::string& row_id, const SidebarDrag& item,
                                   docs::DocumentDropPosition position, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Drags of anything but a document or folder fall through without effect. The row's id becomes
  // the target of the move.
  if (const auto* dragged = std::get_if<DocumentDrag>(&item.item))
    move_document(dragged->id, row_id, position, window, cx);
}

void Sidebar::apply_created_document(core::Result<records::DocumentEntry> made, const std::string& workspace_id,
                                     ui::Window& window, ui::Context<Sidebar>& cx) {
  // Nothing was added to the copy before this point, so a failure has nothing to undo: it is
  // shown, announced by an event, and no reload is started.
  if (!made) {
    ui::kit::Notification n;
    n.message = api::failure_sentence(made.error());
    n.kind = ui::kit::NotificationKind::Error;
    ui::kit::push_notification(window, std::move(n));
    cx.emit(SidebarEvent{sidebar::event::DocumentNotMade{}});
    return;
  }
  // The entry is copied, not moved, because its id is still needed below. When the workspace's
  // documents are not loaded yet, the row comes with the reload instead.
  if (auto* list = docs::find_workspace_documents(document_groups, workspace_id)) list->push_back(*made);
  state::changes::bump(state::changes::ChangeTopic::documents);
  select_and_open_page(page_location::Document{made->id}, false, cx);
  // Comes last: the row and the page appear without waiting for it, and the answer then brings the
  // copy in line with the host.
  reload_documents(workspace_id, window, cx);
}

void Sidebar::confirm_delete_document(const records::DocumentEntry& entry, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Stays zero for a document, and also for a folder whose workspace is not loaded.
  std::size_t inside = 0;
  if (entry.kind == records::DocumentKind::Folder)
    if (const auto* list = docs::find_workspace_documents(document_groups, entry.workspace_id))
      inside = docs::count_items_inside(*list, entry.id);
  // The handler keeps just the two ids. What lies inside the folder is worked out again on
  // confirming, so the removal follows the list as it is then and not as it was when the question
  // was asked.
  dialogs::open_confirm(docs::describe_document_delete(entry, inside),
                        on_sidebar(cx.weak_view(), [ws = entry.workspace_id, id = entry.id](Sidebar& s, ui::Window& w,
                                                                                           ui::Context<Sidebar>& scx) {
                          s.delete_document_with_subtree(ws, id, w, scx);
                        }),
                        window);
}

// The row keeps its old title until the reload after the prompt has been answered; nothing is
// changed in the sidebar's copy beforehand.
void Sidebar::prompt_rename_document(const records::DocumentEntry& entry, ui::Window& window, ui::Context<Sidebar>& cx) {
  const bool folder = entry.kind == records::DocumentKind::Folder;
  auto request = dialogs::PromptRequest::create(
      folder ? "Rename folder" : "Rename document", tasks::prompts::rename_document(api_, entry.id));
  // The stored title, not the one display_title makes for the row, so the user edits what is
  // really saved.
  request.text = entry.title;
  request.submit_label = "Rename";
  request.select_all = true;
  request = std::move(request).then(on_sidebar(cx.weak_view(), [ws = entry.workspace_id](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& scx) {
    s.reload_documents(ws, w, scx);
  }));
  dialogs::open_prompt(std::move(request), window);
}

}  // namespace views::sidebar
