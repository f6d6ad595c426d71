/*
 * Shows one vault location as a note, plain text, a picture or a folder listing, under a row of
 * breadcrumbs. Constructing the page starts three tasks: one loads the file, one keeps the vault
 * tree fresh, and one takes followed links from a channel. They change the page only through its
 * update calls, and drawing reads what they left there. Clicks on rows, crumbs and links to vault
 * files emit an event asking for another location, so a page keeps its own path for life.
 */
#include "views/pages/document/document_page.hpp"

#include "views/blocks/document_rows.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "remote/connection.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/change_counters.hpp"
#include "views/common/forge_text/forge_look.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/host_session.hpp"
#include "views/model/markdown_frontmatter/markdown_frontmatter.hpp"
#include "views/common/page_header.hpp"

namespace views {

// The text is copied because the channel outlives the view passed in. A failed send is ignored: it
// means nobody is listening for links any more.
void send_text_copy(const core::Sender<std::string>& channel, std::string_view text) { (void)channel.send(std::string(text)); }

}  // namespace views

namespace views::pages::document {

using ui::hsla;
using Cx = DocumentPage::Cx;
using state::vault::VaultTreeNode;
namespace doc = tasks::document;

namespace {

// Base of the download link when KT_WEB_URL is unset or is not valid UTF-8.
constexpr const char* kDefaultWebUrl = "http://127.0.0.1:5173";

// Each workspace's vault as one root, with the workspaces' names; a workspace whose listing fails
// gets no root. The failure when the workspaces cannot be listed.
struct Tree {
  std::vector<VaultTreeNode> roots;
  // Workspace id to display name. It also holds workspaces whose listing failed, so a breadcrumb
  // can still name them.
  std::map<std::string, std::string> names;
};
// Makes one call for the workspaces and then one more for each of them, in turn, which is why the
// tree task runs it in the background.
core::Result<Tree> fetch_tree(const api::client::Client& api) {
  auto workspaces = api::client::list_workspaces(api);
  if (!workspaces) return std::unexpected(workspaces.error());
  Tree tree;
  for (const auto& w : *workspaces) {
    tree.names[w.id] = w.name;
    auto entries = api::client::list_vault(api, w.id);
    // A failed listing is passed over, so one workspace that cannot be read does not hide the
    // others.
    if (entries) tree.roots.push_back(VaultTreeNode::make_workspace_root(w.id, w.name, *entries));
  }
  return tree;
}

}  // namespace

// Compares endings on a lower-cased copy, so "Notes.MD" counts as text. The file loader picks its
// preview kind through this function, so an ending added here also changes what gets fetched and
// drawn.
bool has_listed_extension(std::string_view name, bool images) {
  static constexpr std::array<std::string_view, 6> kText{".md", ".txt", ".json", ".yaml", ".csv", ".log"};
  static constexpr std::array<std::string_view, 6> kImages{".png", ".jpg", ".jpeg", ".gif", ".webp", ".avif"};
  const std::string lower = core::to_lower_ascii(name);
  for (std::string_view e : images ? kImages : kText)
    if (lower.ends_with(e)) return true;
  // ".yml" is tested apart from the array: "a.yml" matches nothing in the loop and is accepted
  // here, but only when text endings were asked for.
  return !images && lower.ends_with(".yml");
}

// Returns the next non-empty piece and leaves the position just past its slash. For "a//b/"
// starting at 0 it gives "a" (position 2), skips the empty piece, gives "b" (position 5), then
// nothing.
std::optional<std::string> next_path_part(std::string_view path, std::size_t& position) {
  while (position < path.size()) {
    // Without a further slash, find gives npos, and min cuts that to the path's size. The position
    // then becomes size + 1, which still fails the loop test on the next call.
    const std::size_t end = std::min(path.find('/', position), path.size());
    const std::string_view piece = path.substr(position, end - position);
    position = end + 1;
    if (!piece.empty()) return std::string(piece);
  }
  return std::nullopt;
}

// Leading, doubled and trailing slashes leave no empty parts: "/a//b/" gives "a" and "b", and an
// empty path gives an empty list.
std::vector<std::string> path_parts(std::string_view path) {
  std::vector<std::string> out;
  std::size_t position = 0;
  while (auto part = next_path_part(path, position)) out.push_back(std::move(*part));
  return out;
}

// Each crumb carries the whole path up to itself. With w1 named "Team", "@w1/notes/a.md" gives
// "Documents" (empty path), "Team" ("@w1"), "notes" ("@w1/notes") and "a.md" ("@w1/notes/a.md").
std::vector<DocumentCrumb> document_crumbs(std::string_view path, const std::map<std::string, std::string>& names) {
  std::vector<DocumentCrumb> crumbs{{"Documents", ""}};
  if (path.empty()) return crumbs;
  std::string so_far;
  const auto segments = path_parts(path);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) so_far += '/';
    so_far += segments[i];
    std::string label(segments[i]);
    // Only the first part can name a workspace; a later folder starting with "@" keeps its name.
    // Just the label is swapped, while the path keeps the id, because locations are resolved by id
    // and not by name.
    if (i == 0 && label.starts_with('@')) {
      const std::string id = label.substr(1);
      const auto it = names.find(id);
      // An id without a known name, as before the tree has arrived, is shown as it is.
      label = it == names.end() ? id : it->second;
    }
    crumbs.push_back({std::move(label), so_far});
  }
  return crumbs;
}

// The workspace travels as its own argument, so a path that carries a workspace key is cut down to
// the part inside the vault.
std::string download_address(std::string_view base, std::string_view path, const std::optional<std::string>& workspace) {
  std::string_view file = path;
  if (const auto key = VaultTreeNode::split_key(path)) file = key->second;
  return api::client::vault_file_address(base, std::string(file), workspace);
}

// "@w1/a.md" and "@w1" both give "w1": without a slash, find returns npos and substr takes all
// that is left. A path without "@" stays in the current workspace.
std::optional<std::string> page_workspace(std::string_view path, const std::optional<std::string>& current) {
  if (!path.starts_with('@')) return current;
  const std::string_view rest = path.substr(1);
  return std::string(rest.substr(0, rest.find('/')));
}

namespace {

// An entry whose path already starts with its workspace's "@" + id.
VaultTreeNode node_of_keyed_entry(const records::VaultEntry& entry) {
  // Keys are copied unchanged, since adding the workspace prefix again would double it. Only a
  // folder sets the kind; a file keeps the node's default.
  VaultTreeNode node;
  if (const auto* folder = std::get_if<records::VaultEntry::Folder>(&entry)) {
    node.kind = VaultTreeNode::Kind::Folder;
    node.key = folder->path;
    node.name = folder->name;
    node.children.reserve(folder->children.size());
    for (const auto& child : folder->children) node.children.push_back(node_of_keyed_entry(child));
  } else {
    const auto& file = std::get<records::VaultEntry::File>(entry);
    node.key = file.path;
    node.name = file.name;
  }
  return node;
}

}  // namespace

// Accepts a listing in either form, or a mix. Folders keyed "@w1" become roots themselves, and
// everything else is gathered under one root for the given workspace. A folder "@w1" and a file
// "a.md" with workspace "w2" give two roots, w1 and then w2 holding "a.md".
std::vector<VaultTreeNode> roots_from_entries(const std::vector<records::VaultEntry>& entries,
                                              const std::optional<std::string>& workspace,
                                              const std::map<std::string, std::string>& names) {
  std::vector<VaultTreeNode> roots;
  std::vector<records::VaultEntry> plain;
  for (const auto& e : entries) {
    const auto* folder = std::get_if<records::VaultEntry::Folder>(&e);
    // The slash test keeps "@w1/notes" from becoming a root: only a bare workspace key is one.
    if (folder && folder->path.starts_with('@') && folder->path.find('/') == std::string::npos)
      roots.push_back(node_of_keyed_entry(e));
    else
      plain.push_back(e);
  }
  // An empty listing still gives the workspace a root, so its folder can be shown as empty. When
  // keyed roots exist and nothing plain is left over, no extra root is added. Without a workspace,
  // plain entries have no root to go under and are left out.
  if (workspace && (!plain.empty() || roots.empty())) {
    const auto name = names.find(*workspace);
    roots.push_back(VaultTreeNode::make_workspace_root(*workspace, name == names.end() ? *workspace : name->second, plain));
  }
  return roots;
}

// The tasks start last because they read the client, the path and the workspace set before them.
DocumentPage::DocumentPage(api::client::Client api, std::string path, DocumentStart start, Cx& cx)
    : api_(std::move(api)), path_(std::move(path)), workspace_id_(std::move(start.workspace_id)),
      names_(std::move(start.names)) {
  // Entries handed over by the opener count as a loaded tree, so a folder can be listed on the
  // first draw. The names come from the member, as those in start have already been moved out.
  if (start.entries) {
    roots_ = roots_from_entries(*start.entries, start.entries_workspace, names_);
    tree_loaded_ = true;
  }
  start_tasks(cx);
}

// The path is copied rather than moved: the same call also reads it for the workspace, and the
// order in which arguments are evaluated is not fixed.
DocumentPage::DocumentPage(api::client::Client api, std::string path, Cx& cx)
    : DocumentPage(api, path, DocumentStart{.workspace_id = page_workspace(path, std::nullopt)}, cx) {}

// Called after each successful tree fetch. The first tree redraws even when it equals what the
// page holds, because the loading or failure note has to go; later ones redraw only on a
// difference.
void DocumentPage::set_vault_tree(std::vector<VaultTreeNode> roots, std::map<std::string, std::string> names, Cx& cx) {
  // exchange returns the old flag, so this is true once at most, and never for a page built with
  // entries.
  const bool first = !std::exchange(tree_loaded_, true);
  tree_failure_.reset();
  if (first) cx.notify();
  if (roots == roots_ && names == names_) return;
  roots_ = std::move(roots);
  names_ = std::move(names);
  cx.notify();
}

// A failure matters only until the first tree: after that the old tree stays up and the failure is
// dropped. A retry that fails for the same reason does not redraw.
void DocumentPage::set_tree_failure(std::string reason, Cx& cx) {
  if (tree_loaded_ || tree_failure_ == reason) return;
  tree_failure_ = std::move(reason);
  cx.notify();
}

void DocumentPage::emit_open_location(PageLocation location, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{std::move(location)}});
}

// Runs on a background thread, so it is handed everything it needs and touches no page state.
// Errors come back as content to show.
tasks::document::DocumentContent DocumentPage::fetch_file(const api::client::Client& api,
                                                          const tasks::document::DocumentTarget& target, bool image) {
  if (image) {
    auto raw = api::client::fetch_vault_image(api, target.path, target.workspace_id);
    if (!raw) return doc::DocumentContent::Failed{api::load_failure_reason(raw.error())};
    ui::ImageData data;
    auto bytes = std::make_shared<const std::string>(std::move(raw->bytes));
    // The id is a hash of the bytes, so equal pictures get equal ids. It has to be taken before
    // the next line moves the pointer away.
    data.id = std::hash<std::string>()(*bytes);
    data.bytes = std::move(bytes);
    data.format = doc::image_format(target.path);
    return doc::DocumentContent::Image{std::move(data)};
  }
  // The answer has two layers: the outer one holds a failed call, the inner one is empty when
  // there is no such file. They become different contents, since a failure leaves a shown text in
  // place and a missing file replaces it.
  auto answer = api::client::get_vault_document(api, target.path, target.workspace_id);
  if (!answer) return doc::DocumentContent::Failed{api::load_failure_reason(answer.error())};
  if (!*answer) return doc::DocumentContent::Missing{};  // the host answered 404
  return doc::DocumentContent::Text{std::move(**answer)};
}

void DocumentPage::apply_loaded_content(tasks::document::DocumentContent loaded, Cx& cx) {
  tasks::document::apply_load_result(content_, std::move(loaded));
  cx.notify();
}

// The link is judged against this page's path and the markdown files in the tree held at that
// moment, so the same link may resolve differently once the tree has arrived.
void DocumentPage::follow_link(std::string target, Cx& cx) {
  const auto link = state::vault::classify_link(target, path_, state::vault::markdown_file_keys(roots_));
  using Target = state::vault::VaultLinkTarget;
  if (const auto* file = std::get_if<Target::File>(&link.target))
    return emit_open_location(PageLocation(page_location::Doc{file->path}), cx);
  // A link that starts with "#" points inside the note and does nothing here; other outside links
  // go to the platform's opener.
  if (const auto* outside = std::get_if<Target::Outside>(&link.target))
    if (!outside->link.starts_with('#')) (void)cx.app().services().opener->open_url(outside->link);
}

ui::AnyElement DocumentPage::render_listing_row(const VaultTreeNode& node, Cx& cx) {
  ui::ListingEntry entry{node.key, node.name, std::nullopt};
  // Only folders get a child count; for a file it stays unset, which keeps a file distinct from an
  // empty folder.
  if (node.kind == VaultTreeNode::Kind::Folder) entry.children = node.children.size();
  return ui::render_listing_row(cx.app(), entry,
                                    [weak = cx.weak_view()](const std::string& path, ui::Window&, ui::App& app) {
                                      (void)weak.update(app, [&](DocumentPage& p, Cx& pcx) { p.on_file_row_click(path, pcx); });
                                    });
}

void DocumentPage::on_file_row_click(const std::string& path, Cx& cx) {
  emit_open_location(PageLocation(page_location::Doc{path}), cx);
}

// Tries the cases in a fixed order: tree still coming, folder, file with a preview, then no
// preview. The first matters only for a path without a preview ending, so a text or picture never
// waits for the tree.
ui::AnyElement DocumentPage::render_body(Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  auto note = [&](std::string text) {
    return ui::AnyElement(ui::div().text_color(hsla(c.fg_subtle())).child(ui::text(std::move(text))));
  };
  // A folder: the path names one in the tree.
  const std::vector<VaultTreeNode>* folder = nullptr;
  // A keyed path picks its root by workspace and searches below it: "@w1" lists that root's own
  // children, "@w1/notes" the children of "notes". The pointer refers into the page's tree, so it
  // is good for this draw only.
  if (const auto key = VaultTreeNode::split_key(path_)) {
    for (const auto& root : roots_)
      if (root.key == "@" + std::string(key->first)) {
        folder = key->second.empty() ? &root.children : VaultTreeNode::find_children(root.children, key->second);
        break;
      }
  } else {
    folder = VaultTreeNode::find_children(roots_, path_);
  }
  const doc::FileKind kind = doc::file_kind(path_);
  // A folder is known from the tree alone: before it came, the folder is coming, not empty.
  if (kind == doc::FileKind::None && !tree_loaded_) {
    // The retry fetches nothing itself. It bumps the vault topic the tree task is waiting on,
    // which ends that wait before its 60 seconds are up.
    if (tree_failure_)
      return ui::render_load_failed(
          cx.app(), "the documents", *tree_failure_,
          [](const ui::ClickEvent&, ui::Window&, ui::App&) { state::changes::bump(state::changes::ChangeTopic::vault); },
          "document-tree-failed");
    return ui::AnyElement(ui::div().id("document-loading").text_color(hsla(c.fg_faint())).child(ui::text("Loading the documents\u2026")));
  }
  // The tree wins over the ending: a folder named "old.md" is listed as a folder, although its
  // name alone would make it a text.
  if (folder) {
    if (folder->empty()) return note("This folder is empty.");
    auto list = ui::div().id("document-listing").flex_col().gap(look.px(1));
    for (const auto& node : *folder) list = std::move(list).child(render_listing_row(node, cx));
    return ui::AnyElement(std::move(list));
  }
  if (kind != doc::FileKind::None) {
    // One branch for each content state. The last, unconditional branch is Text, so a state added
    // to the variant needs its own branch before it.
    return std::visit(
        [&](const auto& state) -> ui::AnyElement {
          using S = std::decay_t<decltype(state)>;
          if constexpr (std::is_same_v<S, doc::DocumentContent::Loading>) {
            return ui::AnyElement(ui::div().id("document-loading"));
          } else if constexpr (std::is_same_v<S, doc::DocumentContent::Missing>) {
            return note("This file no longer exists.");
          } else if constexpr (std::is_same_v<S, doc::DocumentContent::Failed>) {
            return ui::AnyElement(ui::div()
                                      .id("document-failed")
                                      .text_color(hsla(c.fg_subtle()))
                                      .whitespace_normal()
                                      .child(ui::text("Could not load this file (" + state.message + ").")));
          } else if constexpr (std::is_same_v<S, doc::DocumentContent::Image>) {
            return ui::AnyElement(ui::img(ui::ImageSource::from_data(state.data))
                                      .max_w(ui::relative(1))
                                      .max_h(look.px(640))
                                      .rounded(look.px(8))
                                      .border(1)
                                      .border_color(hsla(c.panel_line())));
          } else {
            // Only ".md", in any case, is converted as markdown; the other text endings are shown
            // verbatim in a fixed-width font.
            if (core::to_lower_ascii(path_).ends_with(".md")) return render_note(state.document.content, cx);
            return ui::AnyElement(ui::div()
                                      .font_family("JetBrainsMono Nerd Font")
                                      .text_size(look.px(12))
                                      .line_height(look.px(20))
                                      .text_color(hsla(c.fg_muted()))
                                      .child(ui::text(state.document.content)));
          }
        },
        content_);
  }
  auto body = ui::div().flex_col().gap(ui::rems(0.25f)).child(note("No preview for this file."));
  // The link is offered only for a local host: its default base is a loopback address, which
  // reaches nothing but the machine the client runs on.
  if (remote::connection::is_local_host(*api_)) {
    const char* web = std::getenv("KT_WEB_URL");
    // The null test has to come first, because getenv returns null for an unset variable.
    const std::string base = web && core::is_valid_utf8(web) ? std::string(web) : std::string(kDefaultWebUrl);
    body = std::move(body).child(ui::div()
                                     .id("download")
                                     .cursor_pointer()
                                     .text_color(hsla(c.accent()))
                                     .on_click([address = download_address(base, path_, workspace_id_)](
                                                   const ui::ClickEvent&, ui::Window&, ui::App& app) {
                                       (void)app.services().opener->open_url(address);
                                     })
                                     .child(ui::text("Download it")));
  }
  return ui::AnyElement(std::move(body));
}

// A note's front matter is the note's properties, not its text: it is cut off and shown as a
// table above the body, as forges show a markdown file, and only the body is converted.
ui::AnyElement DocumentPage::render_note(const std::string& content, Cx& cx) const {
  namespace fm = state::markdown_frontmatter;
  // Without front matter the entries are unset, and the whole content is converted instead of the
  // split body.
  const auto split = fm::split_front_matter(content);
  // A click in the text only sends the address into the channel. The link task picks it up and
  // calls follow_link, so this drawing code can stay const and the handler needs no hold on the
  // page.
  auto body = forge_text::render_forge_text(
      cx.app(), "note-" + path_, state::vault::wiki_links_to_markdown(split.entries ? split.body : content), false,
      [links = links_](const std::string& url, ui::Window&, ui::App&) { views::send_text_copy(links, url); });
  const std::string table = split.entries ? fm::front_matter_table(*split.entries) : std::string();
  // Covers both a note without front matter and one whose front matter yields no table: the body
  // then stands alone, with no gap above it.
  if (table.empty()) return body;
  return ui::AnyElement(ui::div()
                            .id("note-front-matter-" + path_)
                            .flex_col()
                            .w_full()
                            .gap(ui::rems(forge_text::make_markdown_style(cx.app()).paragraph_gap))
                            .child(forge_text::render_forge_text(cx.app(), "note-table-" + path_, table, true))
                            .child(std::move(body)));
}

ui::Task<> DocumentPage::follow_links(core::Receiver<std::string> links, Cx& cx) {
  return tasks::document::follow_links(cx, std::move(links));
}

// For "@w1/a.md" this loads "a.md" from w1, whatever workspace the page was opened with; a plain
// path is read in the page's own workspace.
ui::Task<> DocumentPage::load_and_refresh(Cx& cx) {
  return tasks::document::load_and_refresh(cx, api_, tasks::document::split_doc_location(path_, workspace_id_));
}

// The page keeps the sending end for the links it draws, and the listener owns the receiving end.
// The task handles are stored in the page, which ties the loops to its life.
void DocumentPage::start_tasks(Cx& cx) {
  auto [sender, receiver] = core::channel<std::string>();
  links_ = std::move(sender);
  tasks_.push_back(follow_links(std::move(receiver), cx));
  tasks_.push_back(load_and_refresh(cx));
  // The loop holds its own copy of the client and reaches the page only inside update, so it never
  // relies on the page still existing while it waits.
  tree_task_ = tasks::spawn_view_task(cx, [api = api_](tasks::ViewTask<DocumentPage> task) -> ui::Task<> {
    for (;;) {
      auto job = task.background([api] { return fetch_tree(api); });
      auto tree = co_await job;
      // A false result means the page is gone, and the loop ends. A failed fetch does not end it:
      // it goes on to the same wait and tries again.
      if (!task.update([&](DocumentPage& p, Cx& pcx) {
            if (tree) p.set_vault_tree(std::move(tree->roots), std::move(tree->names), pcx);
            else p.set_tree_failure(api::load_failure_reason(tree.error()), pcx);
          }))
        co_return;
      // Wakes on a vault change or after 60 seconds, whichever comes first. The wait follows the
      // fetch, so even a page built with entries gets a fresh tree right away.
      auto wait = state::changes::wait_for_change(std::chrono::seconds(60), {state::changes::ChangeTopic::vault});
      co_await wait;
    }
  });
}

ui::AnyElement DocumentPage::render(ui::Window&, Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::BreadcrumbItem> crumbs;
  // Each handler keeps its own copy of the crumb's path, since the list of crumbs is gone once the
  // loop ends. The page is held weakly, so a drawn crumb does not keep it alive.
  for (auto& crumb : document_crumbs(path_, names_))
    crumbs.push_back({std::move(crumb.label), [weak = cx.weak_view(), path = crumb.path](ui::Window&, ui::App& app) {
                        (void)weak.update(app, [&](DocumentPage& p, Cx& pcx) {
                          p.emit_open_location(PageLocation(page_location::Doc{path}), pcx);
                        });
                      }});
  // The header sits outside the scrolling block, so the crumbs stay in place while the body moves.
  // The zero minimum heights let the flex children shrink below their content; without them a long
  // note would stretch the page instead of scrolling.
  return ui::AnyElement(
      ui::div()
          .id("document-page")
          .size_full()
          .min_h(ui::px(0))
          .flex_col()
          .bg(hsla(c.app()))
          .text_color(hsla(c.fg()))
          .child(ui::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(), ui::AnyElement()))
          .child(ui::div()
                     .id("document-scroll")
                     .flex_1()
                     .min_h(ui::px(0))
                     .overflow_y_scroll()
                     .flex_col()
                     .items_center()
                     .child(ui::div()
                                .w_full()
                                .max_w(look.px(760))
                                .pt(ui::rems(2.5f))
                                .pb(ui::rems(2.5f))
                                .px(ui::rems(2))
                                .flex_col()
                                .child(render_body(cx)))));
}

// Only a Doc location makes a page; any other kind gives nullopt and creates no view.
std::optional<ui::AnyView> build_document_page(const PageRequest& request, DocumentStart start, ui::App& app) {
  const auto* location = std::get_if<page_location::Doc>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<DocumentPage>(
      [&](Cx& cx) { return DocumentPage(host_api(app), location->path, std::move(start), cx); }));
}

}  // namespace views::pages::document
