// The rest of what the views ask of the sample host, on its record store:
//   DELETE /api/terminals/{id}           closes a free terminal ("terminals")
//   POST   /api/terminals/{id}/space     {"workspaceId"}: the terminal's folder becomes a space with
//                                        one tab, in that workspace (the first when null)
//   DELETE /api/spaces/{id}/draft        discards a draft space
//   POST   /api/tabs/reopen              the "closed" object of a tab closed before: it comes back
//   POST   /api/spaces/{id}/files        {"path", "conversationId"}: the tab that shows the file, else a
//                                        new tab with the file's pane
//   GET    /api/locate/issue/{id}        the workspace holding the issue ("issues")
//   POST   /api/issues                   a new issue at the end of its workspace's list
//   POST   /api/issues/{id}/move         {"beforeId", "status"?}: placed before that issue
//   POST   /api/issues/{id}/start        {"spaceId", "branch", "agent"?}: a tab with an agent for it (a
//                                        conversation of the options' seat and mode) in the repository's
//                                        worktree on that branch (made when it has none), the issue in
//                                        progress and linked to that conversation
//   GET    /api/panes/{id}/file, file/source, PUT file
//                                        "pane-files": pane id -> {"preview", "source"}; a new
//                                        file pane takes "file-previews" (path -> the same) of its path, or for
//                                        a file a codebase listing names, a read of it
//   GET    /api/vault/document           "vault-documents": path -> text
//   PUT / DELETE /api/{spaces,groups}/{id}/icon
//                                        the picture kept in "icons" under "<kind>/<id>"; the
//                                        listing's appearance follows
//   POST   /api/spaces/{id}/pull-requests/refresh, /api/running/.../stop, /api/pipeline/batches,
//          /api/updates/check            accepted; the update check answers "updates"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string next_id(std::string_view kind) {
  static std::atomic<unsigned> next{1};
  return fmt::format("{}-made-{}", kind, next++);
}

json::Value* member(json::Value& v, std::string_view key) { return v.is_object() ? v.as_object().find(key) : nullptr; }

void erase_member(json::Value& object, std::string_view key) {
  std::erase_if(object.as_object().members(), [&](const json::Member& m) { return m.key == key; });
}

std::optional<double> number_of(const json::Value* v) {
  if (!v) return std::nullopt;
  switch (v->kind()) {
    case json::Value::Kind::Unsigned: return static_cast<double>(v->as_unsigned());
    case json::Value::Kind::Signed: return static_cast<double>(v->as_signed());
    case json::Value::Kind::Float: return v->as_float();
    default: return std::nullopt;
  }
}

// Takes the space `id` out of a workspace's listing (its groups, its ungrouped spaces or their
// children); the taken space, or null.
json::Value take_space(json::Value& listing, const std::string& id) {
  std::function<json::Value(json::Value*)> from = [&](json::Value* list) -> json::Value {
    if (!list || !list->is_array()) return nullptr;
    auto& items = list->as_array();
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (text_member(*it, "id") == id) {
        json::Value taken = std::move(*it);
        items.erase(it);
        return taken;
      }
      if (json::Value taken = from(member(*it, "children")); !taken.is_null()) return taken;
    }
    return nullptr;
  };
  if (json::Value* groups = member(listing, "groups"); groups && groups->is_array())
    for (auto& g : groups->as_array())
      if (json::Value taken = from(member(g, "spaces")); !taken.is_null()) return taken;
  return from(member(listing, "ungrouped"));
}

// The space an issue's agent works in: the one of its repository already on `branch` (the root or
// one of its worktrees), else a new worktree of the repository on that branch. `space_id` is the
// repository the user chose; a space the listing does not hold is taken as it is.
std::string space_on_branch(const Store& store, const std::string& space_id, const std::string& branch) {
  std::string chosen = space_id;
  (void)store->edit("spaces", json::Object{}, [&](json::Value& all) {
    if (!all.is_object()) return Response::empty();
    const auto on_branch = [&](const json::Value& space) {
      const json::Value* git = space.find("git");
      return git && git->is_object() && text_member(*git, "branch") == branch;
    };
    const auto holds = [&](const json::Value& root) {
      if (text_member(root, "id") == space_id) return true;
      const json::Value* children = root.find("children");
      if (!children || !children->is_array()) return false;
      return std::any_of(children->as_array().begin(), children->as_array().end(),
                         [&](const json::Value& c) { return text_member(c, "id") == space_id; });
    };
    json::Value* root = nullptr;
    const auto look_in = [&](json::Value* list) {
      if (!root && list && list->is_array())
        for (auto& s : list->as_array())
          if (s.is_object() && holds(s)) root = &s;
    };
    for (auto& ws : all.as_object()) {
      if (json::Value* groups = member(ws.value, "groups"); groups && groups->is_array())
        for (auto& g : groups->as_array()) look_in(member(g, "spaces"));
      look_in(member(ws.value, "ungrouped"));
    }
    if (!root) return Response::empty();
    if (on_branch(*root)) {
      chosen = text_member(*root, "id");
      return Response::empty();
    }
    json::Value* children = member(*root, "children");
    if (!children || !children->is_array()) children = &root->as_object().insert("children", json::Array{});
    for (const auto& c : children->as_array())
      if (on_branch(c)) {
        chosen = text_member(c, "id");
        return Response::empty();
      }
    // A worktree folder is named after the branch's last part, as one made from the branch picker.
    const std::string name = branch.substr(branch.find_last_of('/') + 1);
    const json::Value* root_git = root->find("git");
    json::Object git;
    git.insert("branch", branch);
    git.insert("repoName", root_git ? text_member(*root_git, "repoName") : text_member(*root, "name"));
    git.insert("isRoot", false);
    git.insert("linkedWorktree", true);
    json::Object agents;
    for (const char* state : {"working", "idle", "blocked", "done"}) agents.insert(state, std::uint64_t{0});
    json::Object made;
    chosen = next_id("space");
    made.insert("id", chosen);
    made.insert("kind", "worktree");
    made.insert("name", name.empty() ? branch : name);
    made.insert("path", text_member(*root, "path") + "/.worktrees/" + (name.empty() ? branch : name));
    made.insert("git", json::Value(std::move(git)));
    made.insert("agents", json::Value(std::move(agents)));
    made.insert("tabCount", std::uint64_t{0});
    made.insert("customIcon", false);
    made.insert("children", json::Array{});
    if (const json::Value* appearance = root->find("appearance")) {
      json::Value inherited = *appearance;
      if (inherited.is_object()) inherited.as_object().insert("source", "inherited");
      made.insert("appearance", std::move(inherited));
    }
    children->as_array().push_back(json::Value(std::move(made)));
    return Response::empty();
  });
  return chosen;
}

// Appends `tab` to the space's tabs; its number is the next one there. A tab with a `name` (an
// agent's, after its task) is labelled by it, as the host names an agent's tab by its title; one
// whose pane shows a file is labelled by the file's name, its number only without either.
json::Value add_tab(const Store& store, const std::string& space_id, json::Object pane,
                    const std::string& name = {}) {
  json::Value made;
  (void)store->edit("tabs", json::Object{}, [&](json::Value& all) {
    json::Value* found = all.as_object().find(space_id);
    json::Value& tabs = found && found->is_array() ? *found : all.as_object().insert(space_id, json::Array{});
    std::uint64_t number = 1;
    for (const auto& t : tabs.as_array())
      if (const json::Value* n = t.find("number"); n && n->kind() == json::Value::Kind::Unsigned)
        number = std::max(number, n->as_unsigned() + 1);
    std::string file_name;
    if (const json::Value* file = pane.find("file")) file_name = text_member(*file, "name");
    made = tab_with_pane(next_id("tab"), space_id, number, std::move(pane));
    if (name.empty() && !file_name.empty()) {
      made.as_object().insert("label", file_name);
      made.as_object().insert("labelSource", "agent");
    }
    if (!name.empty()) {
      made.as_object().insert("name", name);
      made.as_object().insert("label", name);
      made.as_object().insert("labelSource", "name");
    }
    tabs.as_array().push_back(made);
    return Response::empty();
  });
  return made;
}

json::Object shell_pane(const std::string& label) {
  json::Object pane;
  pane.insert("label", label);
  return pane;
}

bool ends_with_file(std::string_view path, std::string_view rel) {
  return path.size() > rel.size() && path.ends_with(rel) && path[path.size() - rel.size() - 1] == '/';
}

// A file's "preview" and "source" as the host reads them, coloured in the one foreground.
json::Value read_file(const std::string& path, const std::string& text, std::int64_t mtime) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  json::Array lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    json::Object token;
    token.insert("text", text.substr(at, end - at));
    token.insert("color", "#e6edf3");
    lines.push_back(json::Value(json::Array{json::Value(std::move(token))}));
    at = end + 1;
  }
  json::Object preview;
  preview.insert("path", path);
  preview.insert("name", name);
  preview.insert("kind", name.ends_with(".md") ? "markdown" : "code");
  preview.insert("foreground", "#e6edf3");
  preview.insert("highlighted", true);
  preview.insert("mtimeMs", mtime);
  preview.insert("size", static_cast<std::uint64_t>(text.size()));
  preview.insert("text", text);
  preview.insert("lines", std::move(lines));
  json::Object source;
  source.insert("path", path);
  source.insert("editable", true);
  source.insert("text", text);
  source.insert("mtimeMs", mtime);
  source.insert("size", static_cast<std::uint64_t>(text.size()));
  source.insert("eol", "\n");
  json::Object file;
  file.insert("preview", std::move(preview));
  file.insert("source", std::move(source));
  return json::Value(std::move(file));
}

// What the host reads at `path`: the file kept for that path ("file-previews"), else, for a file
// of a space's codebase listing, the same file of another checkout of the repository, or a few
// lines that name it: every file the codebase tree and graph list opens in a pane.
std::optional<json::Value> file_at(const Store& store, const std::string& path) {
  auto previews = store->get("file-previews");
  if (previews && previews->is_object())
    if (const json::Value* known = previews->as_object().find(path)) return *known;
  auto listings = store->get("codebase-files");
  if (!listings || !listings->is_object()) return std::nullopt;
  for (auto& listing : listings->as_object()) {
    const std::string folder = text_member(listing.value, "folder");
    const json::Value* files = listing.value.find("files");
    if (folder.empty() || !files || !files->is_array() || !path.starts_with(folder + "/")) continue;
    const std::string rel = path.substr(folder.size() + 1);
    const bool listed = std::any_of(files->as_array().begin(), files->as_array().end(),
                                    [&](const json::Value& f) { return f.is_string() && f.as_string() == rel; });
    if (!listed) continue;
    if (previews && previews->is_object())
      for (auto& kept : previews->as_object()) {
        if (!ends_with_file(kept.key, rel)) continue;
        const json::Value* preview = kept.value.find("preview");
        const json::Value* text = preview ? preview->find("text") : nullptr;
        const auto mtime = number_of(preview ? preview->find("mtimeMs") : nullptr);
        if (text && text->is_string()) return read_file(path, text->as_string(), static_cast<std::int64_t>(mtime.value_or(0)));
      }
    const std::string_view comment = rel.ends_with(".md") ? "<!--" : rel.ends_with(".json") ? "" : "//";
    std::string text;
    if (rel.ends_with(".json")) text = "{\n  \"name\": \"" + rel + "\"\n}\n";
    else if (comment == "<!--") text = "# " + rel + "\n\nA file of the sample repository at " + folder + ".\n";
    else if (rel.starts_with(".")) text = "# " + rel + " of the sample repository\nnode_modules/\ndist/\n";
    else text = std::string(comment) + " " + rel + ": a file of the sample repository at " + folder + ".\n";
    return read_file(path, text, now_ms() - 86'400'000);
  }
  return std::nullopt;
}

}  // namespace

json::Value tab_with_pane(const std::string& tab_id, const std::string& space_id, std::uint64_t number,
                          json::Object pane) {
  const std::string pane_id = tab_id + "-p1";
  pane.insert("id", pane_id);
  pane.insert("number", std::uint64_t{1});
  json::Object layout;
  layout.insert("kind", "pane");
  layout.insert("paneId", pane_id);
  json::Object tab;
  tab.insert("id", tab_id);
  tab.insert("spaceId", space_id);
  tab.insert("number", number);
  tab.insert("label", std::to_string(number));
  tab.insert("labelSource", "number");
  tab.insert("panes", json::Array{json::Value(std::move(pane))});
  tab.insert("layout", std::move(layout));
  return tab;
}

void install_action_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "DELETE", "/api/terminals/{id}", [store](const Request& r) {
    return store->edit("terminals", json::Array{}, [&](json::Value& terminals) {
      return erase_by(terminals, "id", r.params.at("id")) ? Response::empty() : not_found("terminal");
    });
  });
  store_route(host, store, "POST", "/api/terminals/{id}/space", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    json::Value terminal;
    (void)store->edit("terminals", json::Array{}, [&](json::Value& terminals) {
      if (json::Value* t = find_by(terminals, "id", r.params.at("id"))) {
        terminal = *t;
        erase_by(terminals, "id", r.params.at("id"));
      }
      return Response::empty();
    });
    if (terminal.is_null()) return not_found("terminal");
    const std::string folder = text_member(terminal, "folder");
    const std::string space_id = next_id("space");
    std::string workspace = text_member(body, "workspaceId");
    Response placed = store->edit("spaces", json::Object{}, [&](json::Value& all) {
      if (workspace.empty() && !all.as_object().empty()) workspace = all.as_object().begin()->key;
      json::Value* listing = all.as_object().find(workspace);
      json::Value* ungrouped = listing ? member(*listing, "ungrouped") : nullptr;
      if (!ungrouped || !ungrouped->is_array()) return not_found("workspace");
      json::Object agents;
      for (const char* k : {"working", "idle", "blocked", "done"}) agents.insert(k, std::uint64_t{0});
      json::Object space;
      space.insert("id", space_id);
      space.insert("kind", "folder");
      space.insert("name", folder.substr(folder.find_last_of('/') + 1));
      space.insert("path", folder);
      space.insert("agents", std::move(agents));
      space.insert("tabCount", std::uint64_t{1});
      space.insert("customIcon", false);
      space.insert("children", json::Array{});
      ungrouped->as_array().push_back(std::move(space));
      if (json::Value* order = member(*listing, "order"); order && order->is_array() && !order->as_array().empty())
        order->as_array().push_back(space_id);
      return Response::empty();
    });
    if (placed.status >= 400) return placed;
    json::Object answer;
    answer.insert("spaceId", space_id);
    answer.insert("tab", add_tab(store, space_id, shell_pane(text_member(terminal, "title"))));
    return Response::json(compact(json::Value(std::move(answer))));
  });
  store_route(host, store, "DELETE", "/api/spaces/{id}/draft", [store](const Request& r) {
    const std::string id = r.params.at("id");
    return store->edit("spaces", json::Object{}, [&](json::Value& all) {
      for (auto& ws : all.as_object()) {
        json::Value taken = take_space(ws.value, id);
        if (taken.is_null()) continue;
        if (!member(taken, "draft")) return Response::error(409, "not a draft");
        return Response::empty();
      }
      return not_found("space");
    });
  });

  // A closed tab is kept under its id, so that the "closed" object its close answered brings it
  // back as it was: at the place it had in its space, its agents' conversations no longer archived.
  store_route(host, store, "POST", "/api/tabs/reopen", [store, &host](const Request& r) {
    const json::Value closed = parsed_body(r);
    const std::string tab_id = text_member(closed, "tabId");
    json::Value tab;
    (void)store->edit("closed-tabs", json::Object{}, [&](json::Value& kept) {
      if (json::Value* t = kept.as_object().find(tab_id)) tab = *t;
      erase_member(kept, tab_id);
      return Response::empty();
    });
    if (tab.is_null()) return not_found("closed tab");
    (void)store->edit("tabs", json::Object{}, [&](json::Value& all) {
      const std::string space = text_member(tab, "spaceId");
      json::Value* found = all.as_object().find(space);
      json::Value& tabs = found && found->is_array() ? *found : all.as_object().insert(space, json::Array{});
      auto& list = tabs.as_array();
      const json::Value* index = closed.is_object() ? closed.as_object().find("index") : nullptr;
      const std::size_t at = index && index->kind() == json::Value::Kind::Unsigned
                                 ? std::min<std::size_t>(index->as_unsigned(), list.size())
                                 : list.size();
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), tab);
      return Response::empty();
    });
    bool restored = false;
    (void)store->edit("conversations", json::Array{}, [&](json::Value& list) {
      const json::Value* panes = tab.find("panes");
      if (!panes || !panes->is_array()) return Response::empty();
      for (const auto& pane : panes->as_array()) {
        const std::string conversation = text_member(pane, "conversationId");
        if (conversation.empty()) continue;
        json::Value* summary = find_by(list, "id", conversation);
        if (!summary || !summary->is_object()) continue;
        summary->as_object().insert("archived", false);
        restored = true;
      }
      return Response::empty();
    });
    if (restored) host.publish_event(R"({"type":"changed","topic":"conversations"})");
    return Response::json(compact(tab));
  });
  store_route(host, store, "POST", "/api/spaces/{id}/files", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string path = text_member(body, "path");
    // A file a tab of the space shows already is not opened twice: the host answers that tab.
    if (auto all = store->get("tabs"))
      if (const json::Value* tabs = all->find(r.params.at("id")); tabs && tabs->is_array())
        for (const auto& t : tabs->as_array())
          if (const json::Value* panes = t.find("panes"); panes && panes->is_array())
            for (const auto& p : panes->as_array())
              if (const json::Value* f = p.find("file"); f && text_member(*f, "path") == path)
                return Response::json(compact(t));
    json::Object file;
    file.insert("path", path);
    file.insert("name", path.substr(path.find_last_of('/') + 1));
    json::Object pane = shell_pane(path.substr(path.find_last_of('/') + 1));
    pane.insert("file", std::move(file));
    const json::Value tab = add_tab(store, r.params.at("id"), std::move(pane));
    // The file the host reads at that path is what the new pane shows.
    const auto known = file_at(store, path);
    const json::Value* panes = tab.find("panes");
    if (known && panes && panes->is_array() && !panes->as_array().empty()) {
      const std::string pane_id = text_member(panes->as_array().front(), "id");
      (void)store->edit("pane-files", json::Object{}, [&](json::Value& all) {
        all.as_object().insert(pane_id, *known);
        return Response::empty();
      });
    }
    return Response::json(compact(tab));
  });

  store_route(host, store, "GET", "/api/locate/issue/{id}", [store](const Request& r) {
    auto all = copied(store->get("issues"));
    if (all && all->is_object())
      for (auto& ws : all->as_object())
        if (find_by(ws.value, "id", r.params.at("id")))
          return Response::json(fmt::format(R"({{"workspaceId":"{}"}})", ws.key));
    return not_found("issue");
  });
  store_route(host, store, "POST", "/api/issues", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string workspace = text_member(body, "workspaceId");
    std::string made_id;
    Response answer = store->edit("issues", json::Object{}, [&](json::Value& all) {
      json::Value* found = all.as_object().find(workspace);
      json::Value& list = found && found->is_array() ? *found : all.as_object().insert(workspace, json::Array{});
      std::uint64_t number = 1;
      // A new issue carries its workspace's prefix ("ACM-6" beside "ACM-5"); a workspace with
      // no issue yet has none to follow.
      std::string prefix = "ISS";
      for (const auto& i : list.as_array()) {
        if (const json::Value* n = i.find("number"); n && n->kind() == json::Value::Kind::Unsigned)
          number = std::max(number, n->as_unsigned() + 1);
        const std::string identifier = text_member(i, "identifier");
        if (const auto dash = identifier.rfind('-'); dash != std::string::npos && dash > 0)
          prefix = identifier.substr(0, dash);
      }
      const std::int64_t now = now_ms();
      json::Object issue;
      made_id = next_id("issue");
      issue.insert("id", made_id);
      issue.insert("identifier", fmt::format("{}-{}", prefix, number));
      issue.insert("workspaceId", workspace);
      issue.insert("number", number);
      issue.insert("title", text_member(body, "title"));
      issue.insert("status", text_member(body, "status"));
      issue.insert("priority", text_member(body, "priority"));
      issue.insert("labelIds", json::Array{});
      const json::Value* parent = body.find("parentId");
      issue.insert("parentId", parent ? *parent : json::Value(nullptr));
      issue.insert("links", json::Array{});
      issue.insert("position", static_cast<double>(list.as_array().size() + 1));
      issue.insert("dueDate", nullptr);
      issue.insert("estimate", nullptr);
      issue.insert("createdBy", "owner");
      issue.insert("reviewedAt", nullptr);
      issue.insert("createdAt", now);
      issue.insert("updatedAt", now);
      issue.insert("completedAt", nullptr);
      issue.insert("archivedAt", nullptr);
      json::Value made(std::move(issue));
      list.as_array().push_back(made);
      return Response::json(compact(made), 201);
    });
    // The description typed into the form is the new issue's body, kept beside the issue as an
    // edit's is (the store is not edited twice at once).
    const json::Value* content = body.find("content");
    if (answer.status == 201 && content && content->is_string() && !content->as_string().empty())
      (void)store->edit("issue-details", json::Object{}, [&](json::Value& details) {
        json::Object d;
        d.insert("content", *content);
        details.as_object().insert(made_id, json::Value(std::move(d)));
        return Response::empty();
      });
    return answer;
  });
  store_route(host, store, "POST", "/api/issues/{id}/move", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string id = r.params.at("id");
    const std::string before = text_member(body, "beforeId");
    return store->edit("issues", json::Object{}, [&](json::Value& all) {
      for (auto& ws : all.as_object()) {
        json::Value* issue = find_by(ws.value, "id", id);
        if (!issue) continue;
        json::Value moved = *issue;
        if (const json::Value* status = body.find("status")) moved.as_object().insert("status", *status);
        moved.as_object().insert("updatedAt", now_ms());
        auto& list = ws.value.as_array();
        erase_by(ws.value, "id", id);
        auto at = std::find_if(list.begin(), list.end(), [&](const json::Value& i) { return text_member(i, "id") == before; });
        list.insert(at, moved);
        return Response::json(compact(moved));
      }
      return not_found("issue");
    });
  });
  store_route(host, store, "POST", "/api/issues/{id}/start", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string asked = text_member(body, "spaceId");
    const std::string branch = text_member(body, "branch");
    if (asked.empty() || branch.empty()) return Response::error(400, "a space and a branch are needed");
    const std::string conversation = next_id("conversation");
    json::Value issue;
    (void)store->edit("issues", json::Object{}, [&](json::Value& all) {
      for (auto& ws : all.as_object())
        if (json::Value* found = find_by(ws.value, "id", r.params.at("id"))) {
          found->as_object().insert("status", "in_progress");
          // The agent is recorded with the issue: its conversation becomes one of the links.
          json::Array links;
          if (const json::Value* old = found->find("links"); old && old->is_array()) links = old->as_array();
          json::Object link;
          link.insert("kind", "conversation");
          link.insert("id", conversation);
          links.push_back(json::Value(std::move(link)));
          found->as_object().insert("links", json::Value(std::move(links)));
          issue = *found;
        }
      return Response::empty();
    });
    if (issue.is_null()) return not_found("issue");
    // The agent works in a worktree of the branch asked for, made when the repository has none.
    const std::string space = space_on_branch(store, asked, branch);
    // The agent runs in the new tab's pane, as the agent options ask: in a terminal, or as a chat.
    const json::Value* options = body.find("agent");
    const bool chat = options && options->is_object() && text_member(*options, "mode") == "chat";
    const std::string seat = agent_seat(body);
    const std::string title = text_member(issue, "title");
    json::Object pane = shell_pane(title);
    pane.insert("conversationId", conversation);
    pane.insert("mode", chat ? "chat" : "terminal");
    pane.insert("activity", "idle");
    pane.insert("tool", tool_of_seat(store, seat));
    pane.insert("title", title);
    const json::Value tab = add_tab(store, space, std::move(pane), title);
    StartedAgent agent;
    agent.conversation_id = conversation;
    agent.agent_session_id = "agent-" + conversation;
    agent.space_id = space;
    agent.tab_id = text_member(tab, "id");
    if (const json::Value* n = tab.find("number"); n && n->kind() == json::Value::Kind::Unsigned)
      agent.tab_number = n->as_unsigned();
    agent.tab_label = text_member(tab, "label");
    agent.label_source = text_member(tab, "labelSource");
    agent.title = title;
    agent.chat = chat;
    agent.seat = seat;
    record_started_agent(store, agent);
    json::Object started;
    started.insert("issue", issue);
    started.insert("spaceId", space);
    started.insert("tabId", text_member(tab, "id"));
    started.insert("conversationId", conversation);
    return Response::json(compact(json::Value(std::move(started))));
  });

  // A file pane made since the seed (split beside an agent, opened from a list) shows the file the
  // host knows by its path ("file-previews"), as a host reads the file the pane names.
  const auto known_file = [store](const std::string& pane_id) -> std::optional<json::Value> {
    const auto tabs = store->get("tabs");
    if (!tabs || !tabs->is_object()) return std::nullopt;
    for (const auto& space : tabs->as_object()) {
      if (!space.value.is_array()) continue;
      for (const auto& tab : space.value.as_array()) {
        const json::Value* panes = tab.is_object() ? tab.find("panes") : nullptr;
        if (!panes || !panes->is_array()) continue;
        for (const auto& pane : panes->as_array()) {
          const json::Value* f = pane.is_object() ? pane.find("file") : nullptr;
          if (!f || text_member(pane, "id") != pane_id) continue;
          return file_at(store, text_member(*f, "path"));
        }
      }
    }
    return std::nullopt;
  };
  const auto pane_file = [store, known_file](const Request& r, std::string_view part) {
    // The pane's own entry alone is copied, to be coloured for the scheme asked.
    const auto all = store->get("pane-files");
    const json::Value* stored = all && all->is_object() ? all->as_object().find(r.params.at("pane")) : nullptr;
    std::optional<json::Value> found;
    if (stored) found = *stored;
    else found = known_file(r.params.at("pane"));
    json::Value* file = found ? &*found : nullptr;
    json::Value* wanted = file ? member(*file, part) : nullptr;
    if (!wanted) return not_found("file");
    // The previews are kept coloured for the dark scheme; a light one gets the light shades of
    // the same roles, as the host colours a file for the scheme asked.
    if (part == "preview" && r.query_value("scheme") == std::optional<std::string>("light") && wanted->is_object()) {
      static const std::map<std::string, std::string, std::less<>> kLight = {
          {"#e6edf3", "#1f2328"}, {"#ff7b72", "#cf222e"}, {"#a5d6ff", "#0a3069"}, {"#8b949e", "#6e7781"}, {"#79c0ff", "#0550ae"}};
      const auto shade = [](json::Value& holder, std::string_view key) {
        json::Value* color = holder.is_object() ? holder.as_object().find(key) : nullptr;
        if (!color || !color->is_string()) return;
        if (auto it = kLight.find(color->as_string()); it != kLight.end()) *color = json::Value(it->second);
      };
      shade(*wanted, "foreground");
      if (json::Value* lines = wanted->as_object().find("lines"); lines && lines->is_array())
        for (json::Value& line : lines->as_array())
          if (line.is_array())
            for (json::Value& token : line.as_array()) shade(token, "color");
    }
    return Response::json(compact(*wanted));
  };
  store_route(host, store, "GET", "/api/panes/{pane}/file", [pane_file](const Request& r) { return pane_file(r, "preview"); });
  store_route(host, store, "GET", "/api/panes/{pane}/file/source",
              [pane_file](const Request& r) { return pane_file(r, "source"); });
  store_route(host, store, "PUT", "/api/panes/{pane}/file", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    return store->edit("pane-files", json::Object{}, [&](json::Value& all) {
      json::Value* file = all.as_object().find(r.params.at("pane"));
      json::Value* source = file ? member(*file, "source") : nullptr;
      if (!source) return not_found("file");
      const auto base = number_of(body.find("baseMtimeMs"));
      const auto mtime = number_of(source->find("mtimeMs"));
      const json::Value* force = body.find("force");
      if (!(force && force->is_bool() && force->as_bool()) && base && mtime && *base != *mtime)
        return Response::error(409, "the file changed on disk");
      const std::string text = text_member(body, "text");
      const std::int64_t now = now_ms();
      source->as_object().insert("text", text);
      source->as_object().insert("mtimeMs", now);
      source->as_object().insert("size", static_cast<std::uint64_t>(text.size()));
      // The preview follows the file: its time, size and text, its lines in the file's one colour
      // (the host colours them again later).
      if (json::Value* preview = member(*file, "preview"); preview && preview->is_object()) {
        auto& p = preview->as_object();
        p.insert("mtimeMs", now);
        p.insert("size", static_cast<std::uint64_t>(text.size()));
        p.insert("text", text);
        const std::string color = text_member(*preview, "foreground");
        json::Array lines;
        std::size_t at = 0;
        while (at < text.size()) {
          std::size_t end = text.find('\n', at);
          if (end == std::string::npos) end = text.size();
          json::Object token;
          token.insert("text", text.substr(at, end - at));
          token.insert("color", color.empty() ? std::string("#888888") : color);
          json::Array line;
          line.push_back(json::Value(std::move(token)));
          lines.push_back(json::Value(std::move(line)));
          at = end + 1;
        }
        p.insert("lines", std::move(lines));
      }
      return Response::json(fmt::format(R"({{"mtimeMs":{},"size":{}}})", now, text.size()));
    });
  });
  store_route(host, store, "GET", "/api/vault/document", [store](const Request& r) {
    const auto path = r.query_value("path");
    auto all = store->get("vault-documents");
    const json::Value* text = path && all && all->is_object() ? all->as_object().find(*path) : nullptr;
    if (!text || !text->is_string()) return not_found("document");
    json::Object doc;
    doc.insert("path", *path);
    doc.insert("content", *text);
    return Response::json(compact(json::Value(std::move(doc))));
  });
  for (const char* kind : {"spaces", "groups"}) {
    store_route(host, store, "PUT", fmt::format("/api/{}/{{id}}/icon", kind), [store, kind](const Request& r) {
      // The listing draws the picture from now on, where it holds the owner.
      (void)set_owner_appearance(store, kind, r.params.at("id"), custom_picture_appearance());
      return store->edit("icons", json::Object{}, [&](json::Value& icons) {
        icons.as_object().insert(fmt::format("{}/{}", kind, r.params.at("id")), static_cast<std::uint64_t>(r.body.size()));
        return Response::empty();
      });
    });
    store_route(host, store, "DELETE", fmt::format("/api/{}/{{id}}/icon", kind), [store, kind](const Request& r) {
      (void)set_owner_appearance(store, kind, r.params.at("id"), std::nullopt);
      return store->edit("icons", json::Object{}, [&](json::Value& icons) {
        erase_member(icons, fmt::format("{}/{}", kind, r.params.at("id")));
        return Response::empty();
      });
    });
  }

  store_route(host, store, "POST", "/api/spaces/{id}/pull-requests/refresh",
              [](const Request&) { return Response::json(fmt::format(R"({{"refreshedAt":{}}})", now_ms())); });
  // Each new integration batch is kept as it was asked for ("pipeline-batches-made"), and the
  // workspace's pipeline lists it first, integrating, with the issues it took in its lane.
  store_route(host, store, "POST", "/api/pipeline/batches", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    auto recorded = store->edit("pipeline-batches-made", json::Array{}, [&](json::Value& made) {
      if (!made.is_array()) made = json::Array{};
      made.as_array().push_back(body);
      return Response::empty();
    });
    const std::string workspace = text_member(body, "workspaceId");
    const std::string version = text_member(body, "version");
    const json::Value* issues = body.find("issues");
    if (workspace.empty() || !issues || !issues->is_array()) return recorded;
    static std::atomic<int> batches{0};
    (void)store->edit("pipeline", json::Value(json::Object{}), [&](json::Value& all) {
      json::Value* view = all.is_object() ? all.as_object().find(workspace) : nullptr;
      if (!view || !view->is_object()) return Response::empty();
      const std::string id = fmt::format("batch-made-{}", ++batches);
      json::Value* items = view->as_object().find("items");
      for (const auto& sent : issues->as_array()) {
        if (!sent.is_string() || !items || !items->is_array()) continue;
        for (auto& item : items->as_array()) {
          const json::Value* issue = item.find("issue");
          if (!issue || text_member(*issue, "id") != sent.as_string()) continue;
          item.as_object().insert("stage", json::Value("batch"));
          item.as_object().insert("batchId", json::Value(id));
        }
      }
      json::Object batch;
      batch.insert("id", json::Value(id));
      batch.insert("version", json::Value(version));
      batch.insert("branch", json::Value("integrate/" + version));
      batch.insert("state", json::Value("integrating"));
      json::Value* list = view->as_object().find("batches");
      if (!list || !list->is_array()) {
        view->as_object().insert("batches", json::Array{});
        list = view->as_object().find("batches");
      }
      list->as_array().insert(list->as_array().begin(), json::Value(std::move(batch)));
      return Response::empty();
    });
    return recorded;
  });
  // What runs follows a stop, start or restart as a host that carried it out would list it: a
  // stopped process or build is gone (a build of the heavy queue leaves the queue too), a stopped
  // container is listed as exited and a started one as running.
  const auto each_space = [](json::Value& all, const std::function<void(json::Value&)>& f) {
    if (!all.is_object()) return;
    for (auto& m : all.as_object())
      if (json::Value* spaces = m.value.is_object() ? m.value.as_object().find("spaces") : nullptr;
            spaces && spaces->is_array())
        for (auto& space : spaces->as_array()) f(space);
  };
  const auto number_of = [](const json::Value& v, std::string_view key) -> std::optional<std::uint64_t> {
    const json::Value* n = v.find(key);
    if (!n || n->kind() != json::Value::Kind::Unsigned) return std::nullopt;
    return n->as_unsigned();
  };
  const auto mutable_member = [](json::Value& v, std::string_view key) -> json::Value* {
    return v.is_object() ? v.as_object().find(key) : nullptr;
  };
  for (const char* list : {"processes", "builds"}) {
    store_route(host, store, "POST", fmt::format("/api/running/{}/{{pid}}/stop", list),
                [store, list, each_space, number_of, mutable_member](const Request& r) {
                  std::uint64_t pid = 0;
                  const std::string& text = r.params.at("pid");
                  if (std::from_chars(text.data(), text.data() + text.size(), pid).ec != std::errc{})
                    return Response::error(400, "a pid is a number");
                  bool found = false;
                  (void)store->edit("running", json::Object{}, [&](json::Value& all) {
                    each_space(all, [&](json::Value& space) {
                      if (json::Value* items = mutable_member(space, list); items && items->is_array())
                        found |= std::erase_if(items->as_array(), [&](const json::Value& item) {
                                   return number_of(item, "pid") == pid;
                                 }) > 0;
                    });
                    return Response::empty();
                  });
                  if (!found) return not_found(std::string(list) == "processes" ? "process" : "build");
                  if (std::string(list) == "builds")
                    (void)store->edit("heavy", json::Object{}, [&](json::Value& queue) {
                      if (json::Value* commands = mutable_member(queue, "commands"); commands && commands->is_array())
                        std::erase_if(commands->as_array(), [&](const json::Value& c) { return number_of(c, "pid") == pid; });
                      return Response::empty();
                    });
                  return Response::empty();
                });
  }
  store_route(host, store, "POST", "/api/running/containers/{id}/{verb}", [store, each_space, mutable_member](const Request& r) {
    const std::string id = r.params.at("id");
    const std::string verb = r.params.at("verb");
    bool found = false;
    (void)store->edit("running", json::Object{}, [&](json::Value& all) {
      each_space(all, [&](json::Value& space) {
        if (json::Value* containers = mutable_member(space, "containers"); containers && containers->is_array())
          for (auto& c : containers->as_array()) {
            if (text_member(c, "id") != id) continue;
            found = true;
            if (verb == "stop") c.as_object().insert("state", json::Value("exited"));
            if (verb == "start") c.as_object().insert("state", json::Value("running"));
          }
      });
      return Response::empty();
    });
    if (!found) return not_found("container");
    return Response::empty();
  });
  store_route(host, store, "POST", "/api/updates/check", [store](const Request&) {
    auto status = store->get("updates");
    return Response::json(status ? compact(*status) : std::string("{}"));
  });
}

}  // namespace test_support
