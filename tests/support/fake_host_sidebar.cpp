// The host lists that the sidebar keeps, as the sample host holds them by workspace:
//   "vault"      workspace id -> tree         GET /api/vault/tree[?workspace={}]
//   "pipeline"   workspace id -> pipeline     GET /api/pipeline?workspace={}
//   "running"    workspace id -> listing      GET /api/running[?workspace={}]
//   "discovery"  workspace id -> listing      GET /api/discovery?workspace={}
// Without a workspace the vault answers the first workspace's tree and the running listing
// every workspace's spaces. "heavy", "terminals", "shell-agents" and "updates" answer whole.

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
    return member(store, "pipeline", *workspace);
  });
  store_route(host, store, "GET", "/api/discovery", [store](const Request& r) {
    auto workspace = r.query_value("workspace");
    if (!workspace) return Response::error(400, "a workspace is needed");
    return member(store, "discovery", *workspace);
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
