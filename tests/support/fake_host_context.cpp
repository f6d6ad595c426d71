// The fake host's answers for the context panel, read from its record store:
//   GET /api/spaces/{id}/codebase/files   "codebase-files" (space id -> {folder, files, capped});
//                                         a space without an entry has no files listed (404)
//   GET /api/spaces/{id}/codebase-graph/files
//                                         "codebase-graph" (space id -> {folder, files, links}); a
//                                         space without an entry has an empty graph
//   GET /api/tabs/{id}                    the tab from "tabs" (space id -> tabs) with its first pane,
//                                         or the tab holding the pane or conversation of that id
//                                         with that pane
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
    const std::string& id = r.params.at("id");
    const auto tabs = store->get("tabs");
    auto tab = find_in_groups(tabs, id);
    std::string pane;
    // The inbox names a pane or a conversation too: the tab that holds it, at that pane.
    if (!tab && tabs && tabs->is_object())
      for (const auto& space : tabs->as_object()) {
        if (!space.value.is_array()) continue;
        for (const auto& t : space.value.as_array()) {
          const json::Value* panes = t.is_object() ? t.find("panes") : nullptr;
          if (!panes || !panes->is_array()) continue;
          for (const auto& p : panes->as_array())
            if (text_member(p, "id") == id || text_member(p, "conversationId") == id) {
              tab = t;
              pane = text_member(p, "id");
              break;
            }
          if (tab) break;
        }
        if (tab) break;
      }
    if (!tab) return not_found("tab");
    if (const json::Value* panes = tab->find("panes"); pane.empty() && panes && panes->is_array() && !panes->as_array().empty())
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
