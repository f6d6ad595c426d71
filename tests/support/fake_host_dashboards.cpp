// The fake host's dashboards, from the "dashboards" collection (workspace id -> list) and the
// pages they serve, "dashboard-pages" (dashboard id -> HTML):
//   GET  /api/dashboards/{id}           the record
//   POST /api/dashboards/{id}/refresh   asks its conversation to write it again: the record with
//                                       "refreshRequestedAt" set to now
//   GET  /api/dashboards/{id}/page      the page's HTML as text

#include <chrono>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

// The dashboard's record inside the collection, wherever its workspace is.
json::Value* find_dashboard(json::Value& all, const std::string& id) {
  if (!all.is_object()) return nullptr;
  for (auto& m : all.as_object())
    if (m.value.is_array())
      if (auto* d = find_by(m.value, "id", id)) return d;
  return nullptr;
}

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void install_dashboard_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "GET", "/api/dashboards/{id}", [store](const Request& r) {
    auto all = store->get("dashboards");
    json::Value* d = all ? find_dashboard(*all, r.params.at("id")) : nullptr;
    if (!d) return not_found("dashboard");
    return Response::json(compact(*d));
  });
  store_route(host, store, "POST", "/api/dashboards/{id}/refresh", [store](const Request& r) {
    return store->edit("dashboards", json::Object{}, [&](json::Value& all) {
      json::Value* d = find_dashboard(all, r.params.at("id"));
      if (!d) return not_found("dashboard");
      d->as_object().insert("refreshRequestedAt", json::Value(wall_ms()));
      return Response::json(compact(*d));
    });
  });
  store_route(host, store, "GET", "/api/dashboards/{id}/page", [store](const Request& r) {
    auto pages = store->get("dashboard-pages");
    const json::Value* page = pages && pages->is_object() ? pages->as_object().find(r.params.at("id")) : nullptr;
    if (!page || !page->is_string()) return not_found("dashboard page");
    return Response::text(page->as_string());
  });
}

}  // namespace test_support
