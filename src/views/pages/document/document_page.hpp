#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "ui/ui.hpp"
#include "views/model/vault/vault.hpp"
#include "views/page_event.hpp"
#include "views/page_request.hpp"
#include "views/pages/document/document_load.hpp"

// The vault's page: the top of the tree, a folder's entries, or one file (markdown drawn as forge
// text with its links followed inside the vault, other text in a monospace font, pictures as
// images, anything else a notice with a download button on the local host).
namespace views {

// Hands a copy of `text` to `channel`; a channel that no longer takes it drops it (nobody listens).
void send_text_copy(const core::Sender<std::string>& channel, std::string_view text);

}  // namespace views

namespace views::pages::document {

// Whether the lower-cased name ends with one of the text or picture endings of the page.
bool has_listed_extension(std::string_view name, bool images);
// The crumbs of a vault path: "Documents", then one per segment (a workspace's by its name).
struct DocumentCrumb {
  std::string label;
  std::string path;
  bool operator==(const DocumentCrumb&) const = default;
};
// The non-empty pieces of a path between "/"s: leading, trailing and doubled slashes give none.
// The next non-empty piece of `path` between "/" from byte `position` on (moved past it), as its
// own text; none at the end.
std::optional<std::string> next_path_part(std::string_view path, std::size_t& position);
std::vector<std::string> path_parts(std::string_view path);
std::vector<DocumentCrumb> document_crumbs(std::string_view path, const std::map<std::string, std::string>& names);
// The browser address that downloads a vault file from the host's web front end.
std::string download_address(std::string_view base, std::string_view path, const std::optional<std::string>& workspace);

// What the page is built with when it opens: a copy of the sidebar's vault tree
// (`state::vault::clone_entry_tree`; none while the sidebar has not listed it) and the workspace
// whose vault a tree of plain paths is (the sidebar's one workspace), the workspaces' names by id,
// and the page's own workspace (`page_workspace`).
struct DocumentStart {
  std::optional<std::vector<records::VaultEntry>> entries = std::nullopt;
  std::optional<std::string> entries_workspace = std::nullopt;
  std::map<std::string, std::string> names = {};
  std::optional<std::string> workspace_id = std::nullopt;
};
// The workspace of a document path: after a leading "@", the text up to the first "/" (or to the
// end); otherwise the current workspace.
std::optional<std::string> page_workspace(std::string_view path, const std::optional<std::string>& current);
// The page's roots from a tree as the sidebar holds it: one folder "@" + id per workspace whose
// entries' paths begin with it, or, under plain paths, the entries of `workspace` (none without
// one), named from `names`.
std::vector<state::vault::VaultTreeNode> roots_from_entries(const std::vector<records::VaultEntry>& entries,
                                                            const std::optional<std::string>& workspace,
                                                            const std::map<std::string, std::string>& names);

class DocumentPage {
 public:
  static constexpr std::string_view kTypeName = "DocumentPage";
  using Cx = ui::Context<DocumentPage>;

  DocumentPage(api::client::Client api, std::string path, DocumentStart start, Cx& cx);
  // With nothing known yet: the tree comes with the page's first fetch.
  DocumentPage(api::client::Client api, std::string path, Cx& cx);
  ui::AnyElement render(ui::Window& window, Cx& cx);

  // The tree of each workspace and their names, fetched by the page's refresh task.
  void set_vault_tree(std::vector<state::vault::VaultTreeNode> roots, std::map<std::string, std::string> names, Cx& cx);
  // The tree could not be listed (`api::load_failure_reason`): said while none was ever shown.
  void set_tree_failure(std::string reason, Cx& cx);
  void follow_link(std::string target, Cx& cx);
  // The page's two tasks, started with its first frame and kept by it: the links followed in the
  // shown text, each applied by `follow_link` in the order sent, until the page drops its sender;
  // and the load of the file, fetched again for a text whenever the vault changes on the host.
  ui::Task<> follow_links(core::Receiver<std::string> links, Cx& cx);
  ui::Task<> load_and_refresh(Cx& cx);
  // One load of the file (blocks; run on the background executor by `load_and_refresh`): a text
  // file as `Text` (a 404 is `Missing`), a picture as `Image` (any failure, a 404 too, is
  // `Failed`); other failures are `Failed` with the reason in the user's words
  // (`api::load_failure_reason`): an answer that cannot be read never shows a parser's text.
  static tasks::document::DocumentContent fetch_file(const api::client::Client& api,
                                                     const tasks::document::DocumentTarget& target, bool image);
  // A load's answer: it replaces what the page shows, except that a failure keeps a text or a
  // picture already shown.
  void apply_loaded_content(tasks::document::DocumentContent loaded, Cx& cx);
  // A link to another page: the root view opens the location; the page itself stays as it is.
  void emit_open_location(PageLocation location, Cx& cx);
  // A folder listing's row: the page at that path (a folder or a file).
  void on_file_row_click(const std::string& path, Cx& cx);

  const tasks::document::DocumentContent& content() const { return content_; }
  const std::vector<state::vault::VaultTreeNode>& roots() const { return roots_; }

 private:
  // One entry of the folder on show; a click opens it (a file or a folder alike).
  ui::AnyElement render_listing_row(const state::vault::VaultTreeNode& node, Cx& cx);
  ui::AnyElement render_body(Cx& cx);
  ui::AnyElement render_note(const std::string& content, Cx& cx) const;

  api::client::Client api_;
  std::string path_;
  std::optional<std::string> workspace_id_;
  std::vector<state::vault::VaultTreeNode> roots_;
  std::map<std::string, std::string> names_;
  // The tree has come once; before it a folder is coming, not empty. Why it could not be listed
  // while it never came.
  bool tree_loaded_ = false;
  std::optional<std::string> tree_failure_;
  tasks::document::DocumentContent content_ = tasks::document::DocumentContent::Loading{};
  core::Sender<std::string> links_;
  // The page's own tasks, the link listener first and then the load; dropping the page cancels them.
  std::vector<ui::Task<>> tasks_;
  // The vault tree's refresh, which resolves the links and lists the folders.
  ui::Task<> tree_task_;
  void start_tasks(Cx& cx);
};

std::optional<ui::AnyView> build_document_page(const PageRequest& request, DocumentStart start, ui::App& app);

}  // namespace views::pages::document
