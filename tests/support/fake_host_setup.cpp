// What the onboarding asks of the sample host:
//   "setup"            the server's set-up               GET /api/setup (as a collection)
//   "setup-folders"    suggested project folders         GET /api/setup/folders
//   "setup-imports"    what herdr and paseo list         GET /api/setup/imports
//                      (an import run marks its projects as spaces, with the tabs it reports
//                      opened, and keeps the run as "last")
//                                                        POST /api/setup/imports
//   "preferences"      changed one member at a time      PATCH /api/preferences

#include <atomic>
#include <chrono>

#include <fmt/format.h>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

std::uint64_t now_millis() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::uint64_t unsigned_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.is_object() ? v.find(key) : nullptr;
  return m && m->kind() == json::Value::Kind::Unsigned ? m->as_unsigned() : 0;
}

// The space whose folder is `path`, among `spaces` and their children at any depth.
json::Value* find_space_at(json::Value& spaces, std::string_view path) {
  if (!spaces.is_array()) return nullptr;
  for (auto& space : spaces.as_array()) {
    if (!space.is_object()) continue;
    if (text_member(space, "path") == path) return &space;
    if (json::Value* children = space.as_object().find("children"))
      if (json::Value* found = find_space_at(*children, path)) return found;
  }
  return nullptr;
}

// A space for an imported project. A worktree goes under the space of its repository, as the
// host lists every linked worktree; one whose repository is no space yet, and any other project,
// at the end of its workspace's ungrouped spaces.
std::string add_space(const Store& store, const std::string& workspace, const json::Value& project,
                      std::uint64_t tab_count) {
  static std::atomic<unsigned> next{1};
  const std::string id = fmt::format("space-imported-{}", next++);
  (void)store->edit("spaces", json::Object{}, [&](json::Value& all) {
    if (!all.is_object()) all = json::Object{};
    std::string ws = workspace;
    if (ws.empty() && !all.as_object().empty()) ws = all.as_object().begin()->key;
    json::Value* listing = all.as_object().find(ws);
    if (!listing) return Response::empty();
    json::Value* ungrouped = listing->is_object() ? listing->as_object().find("ungrouped") : nullptr;
    if (!ungrouped || !ungrouped->is_array()) return Response::empty();
    const bool worktree = text_member(project, "kind") == "worktree";
    json::Value* repository = nullptr;
    if (worktree && !text_member(project, "repoPath").empty()) {
      const std::string repo_path = text_member(project, "repoPath");
      if (json::Value* groups = listing->as_object().find("groups"); groups && groups->is_array())
        for (auto& group : groups->as_array())
          if (json::Value* spaces = group.is_object() ? group.as_object().find("spaces") : nullptr; spaces && !repository)
            repository = find_space_at(*spaces, repo_path);
      if (!repository) repository = find_space_at(*ungrouped, repo_path);
    }
    json::Object space;
    space.insert("id", id);
    space.insert("kind", worktree ? "worktree" : "folder");
    space.insert("name", text_member(project, "name"));
    space.insert("path", text_member(project, "path"));
    space.insert("tabCount", tab_count);
    space.insert("customIcon", false);
    space.insert("children", json::Array{});
    json::Object agents;
    agents.insert("working", std::uint64_t(0));
    agents.insert("idle", std::uint64_t(0));
    agents.insert("blocked", std::uint64_t(0));
    space.insert("agents", std::move(agents));
    if (text_member(project, "kind") == "repo" || repository) {
      json::Object git;
      if (!text_member(project, "branch").empty()) git.insert("branch", text_member(project, "branch"));
      git.insert("repoName", text_member(repository ? *repository : project, "name"));
      git.insert("isRoot", !repository);
      git.insert("linkedWorktree", repository != nullptr);
      space.insert("git", std::move(git));
    }
    json::Value* children = repository ? repository->as_object().find("children") : nullptr;
    if (repository && (!children || !children->is_array())) {
      repository->as_object().insert("children", json::Array{});
      children = repository->as_object().find("children");
    }
    (children ? children : ungrouped)->as_array().push_back(std::move(space));
    return Response::empty();
  });
  return id;
}

// The tabs an import opened in a new space: a shell each, numbered from 1, as the project's
// sessions were.
void add_imported_tabs(const Store& store, const std::string& space_id, std::uint64_t count) {
  if (count == 0) return;
  (void)store->edit("tabs", json::Object{}, [&](json::Value& all) {
    if (!all.is_object()) all = json::Object{};
    json::Array tabs;
    for (std::uint64_t n = 1; n <= count; ++n) {
      json::Object pane;
      pane.insert("label", "1");
      pane.insert("mode", "terminal");
      tabs.push_back(tab_with_pane(fmt::format("{}-t{}", space_id, n), space_id, n, std::move(pane)));
    }
    all.as_object().insert(space_id, std::move(tabs));
    return Response::empty();
  });
}

}  // namespace

void install_setup_routes(FakeHost& host, const Store& store) {
  serve_collection(host, store, "/api/setup/folders", "setup-folders");
  serve_collection(host, store, "/api/setup/imports", "setup-imports");

  store_route(host, store, "POST", "/api/setup/imports", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value* paths = body.is_object() ? body.find("paths") : nullptr;
    if (!paths || !paths->is_array()) return Response::error(400, "paths are needed");
    const std::string workspace = text_member(body, "workspaceId");
    const json::Value* open = body.find("openSessions");
    const bool open_sessions = open && open->is_bool() && open->as_bool();
    const json::Value* resume = body.find("resumeAgents");
    const bool resume_agents = open_sessions && resume && resume->is_bool() && resume->as_bool();
    std::vector<std::pair<std::string, json::Value>> found;  // path, the project listed
    (void)store->edit("setup-imports", json::Object{}, [&](json::Value& imports) {
      json::Value* projects = imports.is_object() ? imports.as_object().find("projects") : nullptr;
      for (const auto& p : paths->as_array()) {
        if (!p.is_string()) continue;
        json::Value* project = projects ? find_by(*projects, "path", p.as_string()) : nullptr;
        found.emplace_back(p.as_string(), project ? *project : json::Value(nullptr));
        // A listed project whose folder is gone cannot become a space.
        if (project && !project->find("missing")) project->as_object().insert("added", true);
      }
      return Response::empty();
    });
    json::Object result;
    json::Array outcomes;
    std::uint64_t imported = 0, failed = 0, tabs = 0, agents = 0;
    // Repositories become spaces before their worktrees, which go under them; the outcomes keep
    // the order asked.
    std::vector<json::Value> outcomes_at(found.size());
    std::vector<std::size_t> order;
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < found.size(); ++i)
        if ((found[i].second.is_object() && text_member(found[i].second, "kind") == "worktree") == (pass == 1)) order.push_back(i);
    for (const std::size_t index : order) {
      auto& [path, project] = found[index];
      json::Object o;
      o.insert("path", path);
      o.insert("name", project.is_object() ? text_member(project, "name") : path);
      if (!project.is_object()) {
        o.insert("status", "failed");
        o.insert("error", "Neither herdr nor paseo lists this folder");
        ++failed;
      } else if (project.find("missing")) {
        o.insert("status", "failed");
        o.insert("error", "The folder is gone");
        ++failed;
      } else {
        o.insert("status", "imported");
        const std::uint64_t t = open_sessions ? unsigned_member(project, "tabs") : 0;
        // The tabs it says it opened are there in the new space.
        const std::string space_id = add_space(store, workspace, project, t);
        add_imported_tabs(store, space_id, t);
        o.insert("spaceId", space_id);
        const std::uint64_t a = resume_agents ? unsigned_member(project, "agents") : 0;
        o.insert("tabs", t);
        o.insert("agents", a);
        tabs += t;
        agents += a;
        json::Array notes;
        if (open_sessions && unsigned_member(project, "agents") > a) notes.push_back("Agents open as terminals");
        o.insert("notes", std::move(notes));
        ++imported;
      }
      outcomes_at[index] = json::Value(std::move(o));
    }
    for (auto& o : outcomes_at) outcomes.push_back(std::move(o));
    result.insert("at", now_millis());
    result.insert("projects", std::move(outcomes));
    result.insert("imported", imported);
    result.insert("failed", failed);
    result.insert("tabs", tabs);
    result.insert("agents", agents);
    json::Value answer(std::move(result));
    (void)store->edit("setup-imports", json::Object{}, [&](json::Value& imports) {
      if (imports.is_object()) imports.as_object().insert("last", answer);
      return Response::empty();
    });
    return Response::json(compact(answer));
  });

  store_route(host, store, "PATCH", "/api/preferences", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    if (!body.is_object()) return Response::error(400, "a change is needed");
    return store->edit("preferences", json::Object{}, [&](json::Value& prefs) {
      if (!prefs.is_object()) prefs = json::Object{};
      for (const auto& m : body.as_object()) {
        if (m.key == "agentLimit") {
          // null goes back to the machine's suggestion.
          prefs.as_object().insert("customAgentLimit", !m.value.is_null());
          if (m.value.is_null()) {
            const json::Value* suggested = prefs.find("defaultAgentLimit");
            prefs.as_object().insert("agentLimit", suggested ? *suggested : json::Value(nullptr));
            continue;
          }
        }
        // The storage folder and the default agent fall back to the host's own on null.
        if (m.key == "storageDir" || m.key == "agentDefault") {
          const bool storage = m.key == "storageDir";
          prefs.as_object().insert(storage ? "customStorageDir" : "customAgentDefault", !m.value.is_null());
          if (m.value.is_null()) {
            const json::Value* own = prefs.find(storage ? "defaultStorageDir" : "hostAgentDefault");
            prefs.as_object().insert(m.key, own ? *own : json::Value(nullptr));
            continue;
          }
        }
        if (m.key == "agentLauncher" && !(m.value.is_string() && (m.value.as_string() == "direct" ||
                                                                   m.value.as_string() == "seats")))
          return Response::error(422, "agentLauncher is direct or seats");
        prefs.as_object().insert(m.key, m.value);
      }
      return Response::json(compact(prefs));
    });
  });
}

}  // namespace test_support
