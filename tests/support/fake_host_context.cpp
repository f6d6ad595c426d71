// The fake host's answers for the context panel, read from its record store:
//   GET /api/spaces/{id}/codebase/files   "codebase-files" (space id -> {folder, files, capped});
//                                         a space without an entry has no files listed (404)
//   GET /api/spaces/{id}/codebase-graph/files
//                                         "codebase-graph" (space id -> {folder, files, links}); a
//                                         space without an entry has an empty graph
//   GET /api/tabs/{id}                    the tab from "tabs" (space id -> tabs) with its first pane
//   GET /api/issues/{id}                  the issue from "issues" (workspace id -> issues), with
//                                         empty content, comments and activity

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

// The element of any array of the collection whose "id" (or "identifier") is `id`.
std::optional<json::Value> find_in_groups(const std::optional<json::Value>& collection, const std::string& id) {
  if (!collection || !collection->is_object()) return std::nullopt;
  for (const auto& m : collection->as_object()) {
    if (!m.value.is_array()) continue;
    for (const auto& item : m.value.as_array())
      if (item.is_object() && (text_member(item, "id") == id || text_member(item, "identifier") == id)) return item;
  }
  return std::nullopt;
}

}  // namespace

void install_context_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store) {
  store_route(host, store, "GET", "/api/spaces/{id}/codebase/files", [store](const Request& r) {
    auto all = store->get("codebase-files");
    const json::Value* listing = all && all->is_object() ? all->as_object().find(r.params.at("id")) : nullptr;
    if (!listing) return not_found("codebase listing");
    return Response::json(compact(*listing));
  });
  store_route(host, store, "GET", "/api/spaces/{id}/codebase-graph/files", [store](const Request& r) {
    auto all = store->get("codebase-graph");
    const json::Value* graph = all && all->is_object() ? all->as_object().find(r.params.at("id")) : nullptr;
    if (!graph) return Response::json(R"({"folder": "", "files": [], "links": []})");
    return Response::json(compact(*graph));
  });
  store_route(host, store, "GET", "/api/tabs/{id}", [store](const Request& r) {
    auto tab = find_in_groups(store->get("tabs"), r.params.at("id"));
    if (!tab) return not_found("tab");
    std::string pane;
    if (const json::Value* panes = tab->find("panes"); panes && panes->is_array() && !panes->as_array().empty())
      pane = text_member(panes->as_array().front(), "id");
    json::Object target;
    target.insert("tab", *tab);
    target.insert("paneId", pane);
    return Response::json(compact(json::Value(std::move(target))));
  });
  store_route(host, store, "GET", "/api/issues/{id}", [store](const Request& r) {
    auto issue = find_in_groups(store->get("issues"), r.params.at("id"));
    if (!issue || !issue->is_object()) return not_found("issue");
    json::Object detail = issue->as_object();
    detail.insert("content", std::string());
    detail.insert("comments", json::Array{});
    detail.insert("activity", json::Array{});
    return Response::json(compact(json::Value(std::move(detail))));
  });
}

}  // namespace test_support
