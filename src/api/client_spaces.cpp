/*
 * Builds the path, query and JSON body for requests about spaces, groups, workspaces, icons,
 * discovery, setup and the vault, and passes them to the shared client helpers, which send them.
 * The helper chosen decides what the caller gets: bare success, a Created, a parsed record, or an
 * optional that is empty on a 404. The space and workspace listings take a longer way: they are
 * fetched as text and parsed here, so a failed request and an unparsable answer stay separate
 * errors. Nothing is kept between calls; each function works from its arguments alone.
 */
#include "api/client_spaces.hpp"

#include "records/unreadable.hpp"

namespace api::client {

namespace {
// A listing is kept until the next one replaces it, and a long host's holds a hundred thousand
// tabs: their lists are cut to their length (reading leaves room to grow in each).
void fit_spaces(std::vector<records::SpaceSummary>& spaces) {
  // Goes down the tree of spaces depth first; a space without children ends the recursion, as its
  // loop has nothing to run over. Elements and their order stay the same, but shrinking may
  // reallocate, so no pointer or iterator into these lists may be held across the call.
  for (auto& space : spaces) {
    for (auto& tab : space.tabs)
      if (tab.panes.capacity() > tab.panes.size()) tab.panes.shrink_to_fit();
    // Five tabs in a list with room for eight ask to be cut to five; five with room for five are
    // left alone. shrink_to_fit is a request the library may decline, so nothing may rely on
    // capacity being equal to size afterwards.
    if (space.tabs.capacity() > space.tabs.size()) space.tabs.shrink_to_fit();
    fit_spaces(space.children);
  }
}

// Gives three outcomes instead of two: the record, an empty optional when the host answers 404, or
// the error for other failures. A caller must therefore test the optional even after the result
// itself has tested good.
template <typename T>
core::Result<std::optional<T>> optional_read(const Client& c, const std::string& p) {
  auto r = read<T>(c, p);
  if (!r) return empty_on_404<std::optional<T>>(std::unexpected(std::move(r.error())));
  return std::optional<T>(std::move(*r));
}
}  // namespace

// The keys written tell the host which kind of move is meant. A GroupAt with id "g1" and index 2
// becomes {"groupId": "g1", "index": 2}. A target left at its default holds the first alternative,
// a Group without an id, which asks for the space to leave its group.
json::Value SpaceGroupTarget::to_json_value() const {
  // Needs one overload for each alternative of the variant: a new alternative without one stops
  // std::visit from compiling.
  struct Visit {
    // The key is written even when the optional is empty, since a group of none is itself a
    // request: out of the group.
    json::Value operator()(const Group& g) const { return body({{"groupId", to_value(g.group_id)}}); }
    json::Value operator()(const GroupAt& g) const {
      return body({{"groupId", to_value(g.group_id)}, {"index", g.index}});
    }
    json::Value operator()(const GroupNamed& g) const { return body({{"groupName", g.name}}); }
    json::Value operator()(const Workspace& w) const { return body({{"workspaceId", w.workspace_id}}); }
  };
  return std::visit(Visit{}, target);
}

core::Result<SpaceListing> list_spaces(const Client& c, const std::string& ws) {
  // An answer that is not a listing is named as such: the host was reached.
  auto text = read_body(c, path("/api/spaces?workspace={}", ws));
  // A failed request returns before any parsing, so its error reaches the caller unchanged.
  if (!text) return std::unexpected(std::move(text.error()));
  return read_space_listing(*text);
}
// Needs no Client, so text of a listing obtained in some other way gets the same parsing, the same
// error and the same trimming.
core::Result<SpaceListing> read_space_listing(std::string_view text) {
  auto listing = json::read<SpaceListing>(text);
  if (!listing) return std::unexpected(records::unreadable_answer(listing.error()));
  // Top-level spaces sit in two places, under each group and in the ungrouped list, and both have
  // to be trimmed; nested children are reached by fit_spaces itself.
  for (auto& group : listing->groups) fit_spaces(group.spaces);
  fit_spaces(listing->ungrouped);
  return std::move(*listing);
}
core::Result<Created> add_space(const Client& c, const std::string& folder, const std::optional<std::string>& ws,
                                bool create) {
  return post_for_created(c, "/api/spaces", body({{"path", folder}, {"workspaceId", to_value(ws)}, {"create", create}}));
}
core::Result<void> rename_space(const Client& c, const std::string& space, const std::string& name) {
  return without_answer(send_json(c, "PATCH", path("/api/spaces/{}", space), body({{"name", name}})));
}
// Every kind of target goes to this one route, so a new kind needs a change in to_json_value and
// none here.
core::Result<void> move_space_to_group(const Client& c, const std::string& space, const SpaceGroupTarget& t) {
  return without_answer(send_json(c, "POST", path("/api/spaces/{}/group", space), t.to_json_value()));
}
core::Result<void> remove_space(const Client& c, const std::string& space) {
  return without_answer(send_json(c, "DELETE", path("/api/spaces/{}", space)));
}
// Uses a position route of its own, unlike set_group_index and set_workspace_index, which PATCH
// the index onto the record's path.
core::Result<void> set_space_index(const Client& c, const std::string& space, std::uint64_t index) {
  return without_answer(send_json(c, "POST", path("/api/spaces/{}/position", space), body({{"index", index}})));
}
core::Result<Created> add_worktree(const Client& c, const std::string& space, const WorktreeSource& s) {
  return post_for_created(c, path("/api/spaces/{}/worktrees", space), body({{"source", s.to_json_value()}}));
}
core::Result<TabSummary> add_space_file(const Client& c, const std::string& space, const std::string& file,
                                        const std::optional<std::string>& conv) {
  return request_tab_summary(c, "POST", path("/api/spaces/{}/files", space),
                             body({{"path", file}, {"conversationId", to_value(conv)}}));
}
// First step in the life of a draft; discard_draft, keep_draft or adopt_draft ends it, each naming
// the draft by its space id.
core::Result<records::DraftStarted> start_draft_space(const Client& c, const std::optional<std::string>& ws,
                                                      const std::optional<std::string>& folder) {
  return send_read<records::DraftStarted>(c, "POST", "/api/draft-spaces",
                                          body({{"workspaceId", to_value(ws)}, {"folder", to_value(folder)}}));
}
// Deletes the "/draft" path below the space, not the space's own path, which is what remove_space
// uses.
core::Result<void> discard_draft(const Client& c, const std::string& space) {
  return without_answer(send_json(c, "DELETE", path("/api/spaces/{}/draft", space)));
}
core::Result<Created> keep_draft(const Client& c, const std::string& space) {
  return post_for_created(c, path("/api/spaces/{}/keep", space));
}
core::Result<Created> adopt_draft(const Client& c, const std::string& space) {
  return post_for_created(c, path("/api/spaces/{}/draft/adopt", space));
}
// The kind is wrapped in Word while the id is passed as a plain string, so path can tell the
// client's own word from a value; keep that distinction when adding a route.
core::Result<std::optional<Located>> locate_item(const Client& c, std::string_view kind, const std::string& id) {
  return optional_read<Located>(c, path("/api/locate/{}/{}", Word{kind}, id));
}
// Name, member spaces and workspace go out in one request, so no move_space_to_group calls have to
// follow. An empty list of spaces is not refused here.
core::Result<Created> create_group(const Client& c, const std::string& name, const std::vector<std::string>& spaces,
                                   const std::optional<std::string>& ws) {
  return post_for_created(c, "/api/groups",
                          body({{"name", name}, {"spaceIds", text_array(spaces)}, {"workspaceId", to_value(ws)}}));
}
// Renaming, reordering and moving a group all PATCH this same path; only the key in the body
// ("name", "index" or "workspaceId") says which change is meant.
core::Result<void> rename_group(const Client& c, const std::string& g, const std::string& name) {
  return without_answer(send_json(c, "PATCH", path("/api/groups/{}", g), body({{"name", name}})));
}
core::Result<void> delete_group(const Client& c, const std::string& g) {
  return without_answer(send_json(c, "DELETE", path("/api/groups/{}", g)));
}
core::Result<void> set_group_index(const Client& c, const std::string& g, std::uint64_t index) {
  return without_answer(send_json(c, "PATCH", path("/api/groups/{}", g), body({{"index", index}})));
}
core::Result<void> move_group_to_workspace(const Client& c, const std::string& g, const std::string& ws) {
  return without_answer(send_json(c, "PATCH", path("/api/groups/{}", g), body({{"workspaceId", ws}})));
}
core::Result<std::vector<WorkspaceSummary>> list_workspaces(const Client& c) {
  // As the spaces: an answer that is not a list of workspaces is named as such.
  auto text = read_body(c, "/api/workspaces");
  if (!text) return std::unexpected(std::move(text.error()));
  // The view points into text, which lives until the function returns and so outlasts the parse.
  // Unlike the space listing, this one is not trimmed.
  auto listed = json::read<std::vector<WorkspaceSummary>>(std::string_view(*text));
  if (!listed) return std::unexpected(records::unreadable_answer(listed.error()));
  return std::move(*listed);
}
core::Result<Created> create_workspace(const Client& c, const std::string& name) {
  return post_for_created(c, "/api/workspaces", body({{"name", name}}));
}
core::Result<void> rename_workspace(const Client& c, const std::string& ws, const std::string& name) {
  return without_answer(send_json(c, "PATCH", path("/api/workspaces/{}", ws), body({{"name", name}})));
}
core::Result<void> set_workspace_index(const Client& c, const std::string& ws, std::uint64_t index) {
  return without_answer(send_json(c, "PATCH", path("/api/workspaces/{}", ws), body({{"index", index}})));
}
core::Result<void> delete_workspace(const Client& c, const std::string& ws) {
  return without_answer(send_json(c, "DELETE", path("/api/workspaces/{}", ws)));
}

// The icon value is the whole body, with no key around it, so the caller supplies the complete
// JSON. The same path takes a PUT for raw bytes and a DELETE to remove the icon.
core::Result<void> set_icon(const Client& c, std::string_view kind, const std::string& id, const json::Value& icon) {
  return without_answer(send_json(c, "PATCH", path("/api/{}/{}/icon", Word{kind}, id), icon));
}
// Only the address is sent; no picture is downloaded on this side.
core::Result<void> set_icon_url(const Client& c, std::string_view kind, const std::string& id, const std::string& url) {
  return without_answer(send_json(c, "POST", path("/api/{}/{}/icon/url", Word{kind}, id), body({{"url", url}})));
}
// Takes a finished path, so it also serves icons whose path is not built by upload_icon. The bytes
// come by value and are moved on, which lets a caller give up a large buffer without copying it.
core::Result<void> put_icon_bytes(const Client& c, std::string_view p, std::string bytes) {
  // The same content type whatever the picture's format; the answer is dropped unread.
  auto answer = upload_bytes(c, "PUT", p, "image/x-icon", std::move(bytes));
  if (!answer) return std::unexpected(std::move(answer.error()));
  return {};
}
core::Result<void> upload_icon(const Client& c, std::string_view kind, const std::string& id, std::string bytes) {
  return put_icon_bytes(c, path("/api/{}/{}/icon", Word{kind}, id), std::move(bytes));
}
core::Result<void> delete_icon(const Client& c, std::string_view kind, const std::string& id) {
  return without_answer(send_json(c, "DELETE", path("/api/{}/{}/icon", Word{kind}, id)));
}

core::Result<DiscoveryListing> fetch_discovery(const Client& c, const std::string& ws, bool fresh) {
  // The query is already opened by "?workspace=", so the flag joins with "&": for workspace "w1"
  // the path ends in "workspace=w1&fresh=1". When fresh is false the key is left out, not sent as
  // 0.
  return read<DiscoveryListing>(c, path("/api/discovery?workspace={}", ws) + (fresh ? "&fresh=1" : ""));
}
// Common end of save_discovery and hide_discovered_repository, which differ in method, path and
// body but are both answered with a config.
core::Result<DiscoveryConfig> request_discovery_config(const Client& c, std::string_view method, std::string_view p,
                                                      json::Value b) {
  return send_read<DiscoveryConfig>(c, method, p, std::move(b));
}
core::Result<DiscoveryConfig> save_discovery(const Client& c, const std::string& ws, const json::Value& change) {
  return request_discovery_config(c, "PUT", path("/api/discovery?workspace={}", ws), change);
}
core::Result<Created> open_discovered_repository(const Client& c, const std::string& ws, const std::string& repo) {
  return post_for_created(c, path("/api/discovery/open?workspace={}", ws), body({{"path", repo}}));
}
core::Result<void> hide_discovered_repository(const Client& c, const std::string& ws, const std::string& repo,
                                              bool hidden) {
  // The answer is the new discovery config (an empty one is a failure); the caller scans the
  // listing afresh instead of using it.
  auto config = request_discovery_config(c, "POST", path("/api/discovery/hide?workspace={}", ws),
                                         body({{"path", repo}, {"hidden", hidden}}));
  if (!config) return std::unexpected(std::move(config.error()));
  return {};
}
core::Result<SetupStatus> get_setup(const Client& c) { return read<SetupStatus>(c, "/api/setup"); }
core::Result<std::vector<FolderSuggestion>> list_setup_folders(const Client& c) {
  return read<std::vector<FolderSuggestion>>(c, "/api/setup/folders");
}
core::Result<SetupImports> get_setup_imports(const Client& c) { return read<SetupImports>(c, "/api/setup/imports"); }
// Posts to the path that get_setup_imports reads. The two flags are sent independently: resume
// without open is not refused here.
core::Result<ImportResult> import_projects(const Client& c, const std::vector<std::string>& paths,
                                           const std::optional<std::string>& ws, bool open, bool resume) {
  return send_read<ImportResult>(c, "POST", "/api/setup/imports",
                                 body({{"paths", text_array(paths)},
                                       {"workspaceId", to_value(ws)},
                                       {"openSessions", open},
                                       {"resumeAgents", resume}}));
}
core::Result<std::vector<VaultEntry>> list_vault(const Client& c, const std::optional<std::string>& ws) {
  // The path has no query yet, so the workspace has to start one with '?'. The vault calls below
  // already carry "?path=" and so continue with '&', as in "?path=a.md&workspace=w1".
  return read<std::vector<VaultEntry>>(c, "/api/vault/tree" + optional_query('?', "workspace", ws));
}
core::Result<std::optional<VaultDocument>> get_vault_document(const Client& c, const std::string& doc,
                                                              const std::optional<std::string>& ws) {
  return optional_read<VaultDocument>(c, path("/api/vault/document?path={}", doc) + optional_query('&', "workspace", ws));
}
core::Result<Picture> fetch_vault_image(const Client& c, const std::string& image, const std::optional<std::string>& ws) {
  return fetch_image(c, path("/api/vault/raw?path={}", image) + optional_query('&', "workspace", ws));
}
// Sends nothing, it only joins text. The route begins with "/", so a base ending in "/" would give
// a double slash. Route and query match those of fetch_vault_image; change the two together.
std::string vault_file_address(std::string_view base, const std::string& file, const std::optional<std::string>& ws) {
  return std::string(base) + path("/api/vault/raw?path={}", file) + optional_query('&', "workspace", ws);
}

}  // namespace api::client
