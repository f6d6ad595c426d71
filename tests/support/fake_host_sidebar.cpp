// The host lists that the sidebar keeps, as the sample host holds them by workspace:
//   "vault"      workspace id -> tree         GET /api/vault/tree[?workspace={}]
//   "pipeline"   workspace id -> pipeline     GET /api/pipeline?workspace={}
//   "running"    workspace id -> listing      GET /api/running[?workspace={}]
//   "discovery"  workspace id -> listing      GET /api/discovery?workspace={}
//                POST /api/discovery/open?workspace={} {"path"} makes the repository or worktree at
//                the path a space of the workspace; POST /api/discovery/hide {"path", "hidden"}
// Without a workspace the vault answers the first workspace's tree and the running listing
// every workspace's spaces. "heavy", "terminals", "shell-agents" and "updates" answer whole.

#include <algorithm>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

Response member(const Store& store, const std::string& collection, const std::string& key) {
  auto all = store->get(collection);
  const json::Value* value = all && all->is_object() ? all->as_object().find(key) : nullptr;
  if (!value) return not_found(collection);
  return Response::json(compact(*value));
}

bool workspace_known(const Store& store, const std::string& id) {
  auto list = store->get("workspaces");
  if (!list || !list->is_array()) return false;
  return std::ranges::any_of(list->as_array(), [&](const json::Value& w) { return text_member(w, "id") == id; });
}

// The discovered repository or worktree at `path` in a workspace's listing.
// A member of an object, changeable.
json::Value* member_of(json::Value& v, std::string_view key) { return v.is_object() ? v.as_object().find(key) : nullptr; }

json::Value* discovered_at(json::Value& listing, const std::string& path) {
  json::Value* repos = member_of(listing, "repositories");
  if (!repos || !repos->is_array()) return nullptr;
  for (auto& repo : repos->as_array()) {
    if (text_member(repo, "path") == path) return &repo;
    if (json::Value* wts = member_of(repo, "worktrees"); wts && wts->is_array())
      for (auto& wt : wts->as_array())
        if (text_member(wt, "path") == path) return &wt;
  }
  return nullptr;
}

}  // namespace

void install_sidebar_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "GET", "/api/vault/tree", [store](const Request& r) {
    if (auto workspace = r.query_value("workspace")) return member(store, "vault", *workspace);
    auto all = store->get("vault");
    if (!all || !all->is_object() || all->as_object().empty()) return not_found("vault");
    return Response::json(compact(all->as_object().begin()->value));
  });
  store_route(host, store, "GET", "/api/pipeline", [store](const Request& r) {
    auto workspace = r.query_value("workspace");
    if (!workspace) return Response::error(400, "a workspace is needed");
    // A workspace the host knows but that has sent nothing down the pipeline yet (one made a
    // moment ago) has an empty pipeline, not none.
    auto all = store->get("pipeline");
    if (!(all && all->is_object() && all->as_object().find(*workspace)) && workspace_known(store, *workspace))
      return Response::json(R"({"items":[],"batches":[]})");
    return member(store, "pipeline", *workspace);
  });
  store_route(host, store, "GET", "/api/discovery", [store](const Request& r) {
    auto workspace = r.query_value("workspace");
    if (!workspace) return Response::error(400, "a workspace is needed");
    return member(store, "discovery", *workspace);
  });
  // One member of the settings changed ("roots", "mode" or "depth"); answers the settings.
  store_route(host, store, "PUT", "/api/discovery", [store](const Request& r) {
    const auto workspace = r.query_value("workspace");
    const json::Value body = parsed_body(r);
    if (!workspace || !body.is_object() || body.as_object().size() != 1)
      return Response::error(400, "a workspace and one setting are needed");
    const json::Value* roots = body.find("roots");
    if (roots && !roots->is_array()) return Response::error(400, "roots must be a list of folders");
    return store->edit("discovery", json::Value(json::Object{}), [&](json::Value& all) {
      json::Value* listing = all.as_object().find(*workspace);
      json::Value* config = listing ? listing->as_object().find("config") : nullptr;
      if (!config) return not_found("workspace");
      for (const char* key : {"roots", "mode", "depth"})
        if (const json::Value* v = body.find(key)) config->as_object().insert(key, *v);
      return Response::json(compact(*config));
    });
  });
  store_route(host, store, "POST", "/api/discovery/open", [store](const Request& r) {
    const auto workspace = r.query_value("workspace");
    const std::string path = text_member(parsed_body(r), "path");
    if (!workspace || path.empty()) return Response::error(400, "a workspace and a path are needed");
    static int opened = 0;
    const std::string id = "discovered-" + std::to_string(++opened);
    auto marked = store->edit("discovery", json::Value(json::Object{}), [&](json::Value& all) {
      json::Value* listing = all.is_object() ? all.as_object().find(*workspace) : nullptr;
      json::Value* found = listing ? discovered_at(*listing, path) : nullptr;
      if (!found) return not_found("repository");
      found->as_object().insert("spaceId", json::Value(id));
      return Response::empty();
    });
    if (marked.status != 200 && marked.status != 204) return marked;
    auto created = store->edit("spaces", json::Value(json::Object{}), [&](json::Value& all) {
      json::Value* listing = all.is_object() ? all.as_object().find(*workspace) : nullptr;
      if (!listing) return not_found("workspace");
      const auto slash = path.rfind('/');
      json::Object space;
      space.insert("id", json::Value(id));
      space.insert("kind", json::Value("folder"));
      space.insert("name", json::Value(slash == std::string::npos ? path : path.substr(slash + 1)));
      space.insert("path", json::Value(path));
      space.insert("tabCount", json::Value(0));
      space.insert("customIcon", json::Value(false));
      space.insert("children", json::Value(json::Array{}));
      json::Object agents;
      agents.insert("working", json::Value(0));
      agents.insert("idle", json::Value(0));
      agents.insert("blocked", json::Value(0));
      space.insert("agents", json::Value(std::move(agents)));
      if (json::Value* ungrouped = member_of(*listing, "ungrouped"); ungrouped && ungrouped->is_array())
        ungrouped->as_array().push_back(json::Value(std::move(space)));
      // An empty order is the default one, which takes the new space by itself; a kept order
      // names every entry, so the new space joins it at the end.
      if (json::Value* order = member_of(*listing, "order"); order && order->is_array() && !order->as_array().empty())
        order->as_array().push_back(json::Value(id));
      return Response::json(R"({"id": ")" + id + "\"}");
    });
    if (created.status != 200) return created;
    // A new space has no tabs yet: it lists none rather than being unknown to the tabs route.
    (void)store->edit("tabs", json::Value(json::Object{}), [&](json::Value& all) {
      if (all.is_object() && !all.as_object().find(id)) all.as_object().insert(id, json::Value(json::Array{}));
      return Response::empty();
    });
    return created;
  });
  store_route(host, store, "POST", "/api/discovery/hide", [store](const Request& r) {
    const auto workspace = r.query_value("workspace");
    const auto body = parsed_body(r);
    const std::string path = text_member(body, "path");
    const json::Value* hidden = body.find("hidden");
    if (!workspace || path.empty() || !hidden || !hidden->is_bool())
      return Response::error(400, "a workspace, a path and a flag are needed");
    return store->edit("discovery", json::Value(json::Object{}), [&](json::Value& all) {
      json::Value* listing = all.is_object() ? all.as_object().find(*workspace) : nullptr;
      json::Value* found = listing ? discovered_at(*listing, path) : nullptr;
      if (!found) return not_found("repository");
      found->as_object().insert("hidden", *hidden);
      // The answer is the workspace's discovery config, its hidden paths brought up to date.
      json::Value* config = member_of(*listing, "config");
      if (!config || !config->is_object()) return Response::json(R"({"roots": [], "depth": 0, "mode": "curated", "hidden": []})");
      json::Value* paths = member_of(*config, "hidden");
      if (!paths || !paths->is_array()) {
        config->as_object().insert("hidden", json::Value(json::Array{}));
        paths = member_of(*config, "hidden");
      }
      auto& list = paths->as_array();
      std::erase_if(list, [&](const json::Value& v) { return v.is_string() && v.as_string() == path; });
      if (hidden->as_bool()) list.push_back(json::Value(path));
      return Response::json(json::write_compact(*config));
    });
  });
  // The heavy queue, when the records hold one; a stop takes the command out of the queue and out
  // of the builds of the running listing.
  store_route(host, store, "GET", "/api/heavy", [store](const Request&) {
    auto queue = store->get("heavy");
    if (!queue) return not_found("heavy");
    return Response::json(compact(*queue));
  });
  store_route(host, store, "POST", "/api/heavy/{id}/stop", [store](const Request& r) {
    const std::string id = r.params.at("id");
    bool found = false;
    (void)store->edit("heavy", json::Object{}, [&](json::Value& queue) {
      if (json::Value* commands = member_of(queue, "commands"); commands && commands->is_array()) {
        auto& list = commands->as_array();
        const auto before = list.size();
        std::erase_if(list, [&](const json::Value& c) {
          const json::Value* cid = c.find("id");
          return cid && cid->is_string() && cid->as_string() == id;
        });
        found = list.size() != before;
      }
      return Response::empty();
    });
    if (!found) return not_found("heavy command");
    (void)store->edit("running", json::Object{}, [&](json::Value& all) {
      for (auto& m : all.as_object())
        if (json::Value* spaces = member_of(m.value, "spaces"); spaces && spaces->is_array())
          for (auto& s : spaces->as_array())
            if (json::Value* builds = member_of(s, "builds"); builds && builds->is_array())
              std::erase_if(builds->as_array(), [&](const json::Value& b) {
                const json::Value* bid = b.find("id");
                return bid && bid->is_string() && bid->as_string() == "queue:" + id;
              });
      return Response::empty();
    });
    return Response::empty();
  });
  store_route(host, store, "GET", "/api/running", [store](const Request& r) {
    if (auto workspace = r.query_value("workspace")) return member(store, "running", *workspace);
    json::Array spaces;
    if (auto all = store->get("running"); all && all->is_object())
      for (auto& m : all->as_object())
        if (const json::Value* listed = m.value.find("spaces"); listed && listed->is_array())
          for (const auto& s : listed->as_array()) spaces.push_back(s);
    json::Object listing;
    listing.insert("spaces", json::Value(std::move(spaces)));
    return Response::json(compact(json::Value(std::move(listing))));
  });
}

}  // namespace test_support
