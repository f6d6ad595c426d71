// The fake host's dashboards, from the "dashboards" collection (workspace id -> list) and the
// pages they serve, "dashboard-pages" (dashboard id -> HTML):
//   GET  /api/dashboards/{id}           the record
//   POST /api/dashboards/{id}/refresh   asks its conversation to write it again: the record with
//                                       "refreshRequestedAt" set to now
//   GET  /api/dashboards/{id}/page      the page's HTML as text
//   PATCH /api/dashboards/{id}          {"title"}: renamed; the record
//   DELETE /api/dashboards/{id}         gone from its workspace's list (its page too)
//   POST /api/dashboards                a dashboard made from a page a conversation wrote
//                                       ({"conversationId", "path"}), filed under the first
//                                       workspace that has dashboards

#include <chrono>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

// The dashboard's record inside the collection, wherever its workspace is.
json::Value* find_dashboard(json::Value& all, const std::string& id) {
  // The pointer returned points into `all`, so it holds only while `all` lives and its lists are
  // unchanged. Members that are no array are skipped, and the first workspace with a match ends
  // the search.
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

// Each handler captures its own copy of the shared pointer, so the store lives as long as a
// registered route can still use it.
void install_dashboard_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "GET", "/api/dashboards/{id}", [store](const Request& r) {
    // The search takes a value it may change, hence the copy. `d` points into that copy, so `all`
    // has to stay in scope until the record is written out.
    auto all = copied(store->get("dashboards"));
    json::Value* d = all ? find_dashboard(*all, r.params.at("id")) : nullptr;
    if (!d) return not_found("dashboard");
    return Response::json(compact(*d));
  });
  store_route(host, store, "POST", "/api/dashboards/{id}/refresh", [store](const Request& r) {
    // What the lambda returns becomes the handler's answer, so a missing dashboard leaves as a 404
    // from inside the edit.
    return store->edit("dashboards", json::Object{}, [&](json::Value& all) {
      json::Value* d = find_dashboard(all, r.params.at("id"));
      if (!d) return not_found("dashboard");
      d->as_object().insert("refreshRequestedAt", json::Value(wall_ms()));
      return Response::json(compact(*d));
    });
  });
  store_route(host, store, "POST", "/api/dashboards", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string conversation = text_member(body, "conversationId");
    const std::string path = text_member(body, "path");
    // An empty text counts as missing, the same as a member that was not sent.
    if (conversation.empty() || path.empty()) return Response::error(400, "conversationId and path are needed");
    // The page's own name titles the dashboard.
    std::string title = path;
    // The title stays the path unless the conversation's state lists a page with this path and a
    // name that is not empty. The loop does not stop at a match, so of several such pages the last
    // one names the dashboard.
    if (auto states = store->get("conversation-state"))
      if (const json::Value* state = states->find(conversation))
        if (const json::Value* pages = state->find("pages"); pages && pages->is_array())
          for (const auto& page : pages->as_array())
            if (text_member(page, "path") == path && !text_member(page, "name").empty()) title = text_member(page, "name");
    return store->edit("dashboards", json::Object{}, [&](json::Value& all) {
      if (!all.is_object()) return Response::error(500, "dashboards are not by workspace");
      // This stays "general" when the collection holds no list at all, and the list is then
      // created under that key further down.
      std::string workspace = "general";
      std::size_t count = 0;
      for (auto& m : all.as_object()) {
        if (!m.value.is_array()) continue;
        if (workspace == "general") workspace = m.key;
        // The count runs over the lists of all workspaces, not just the chosen one, because an id
        // is looked up across all of them. With lists of 2 and 3 dashboards the new one is
        // "dash-made-6".
        count += m.value.as_array().size();
      }
      json::Object d;
      d.insert("id", "dash-made-" + std::to_string(count + 1));
      d.insert("workspaceId", workspace);
      d.insert("title", title);
      d.insert("conversationId", conversation);
      d.insert("sourcePath", path);
      d.insert("createdAt", json::Value(wall_ms()));
      d.insert("updatedAt", json::Value(wall_ms()));
      json::Value made(std::move(d));
      json::Value* list = all.as_object().find(workspace);
      // The insert hands back the member stored in the collection, so the push below lands there
      // and not in a temporary.
      if (!list) list = &all.as_object().insert(workspace, json::Array{});
      // A copy goes into the list, which leaves `made` whole for the answer.
      list->as_array().push_back(made);
      return Response::json(compact(made));
    });
  });
  store_route(host, store, "PATCH", "/api/dashboards/{id}", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value* title = body.find("title");
    // `title` points into `body`, which outlives the edit below. An empty text passes this check,
    // only a missing or non-text title is refused.
    if (!title || !title->is_string()) return Response::error(400, "a title is needed");
    return store->edit("dashboards", json::Object{}, [&](json::Value& all) {
      json::Value* d = find_dashboard(all, r.params.at("id"));
      if (!d) return not_found("dashboard");
      d->as_object().insert("title", title->as_string());
      d->as_object().insert("updatedAt", json::Value(wall_ms()));
      return Response::json(compact(*d));
    });
  });
  store_route(host, store, "DELETE", "/api/dashboards/{id}", [store](const Request& r) {
    const std::string id = r.params.at("id");
    auto answer = store->edit("dashboards", json::Object{}, [&](json::Value& all) {
      if (!all.is_object()) return not_found("dashboard");
      for (auto& m : all.as_object())
        if (m.value.is_array()) {
          auto& list = m.value.as_array();
          const auto before = list.size();
          std::erase_if(list, [&](const json::Value& d) { return text_member(d, "id") == id; });
          // A shorter list is the only sign that something was erased. The first workspace whose
          // list shrank ends the search, and when none did the answer is 404.
          if (list.size() != before) return Response::empty();
        }
      return not_found("dashboard");
    });
    (void)store->edit("dashboard-pages", json::Object{}, [&](json::Value& pages) {
      // This second edit runs whether or not the dashboard was found, and its result is dropped so
      // that the answer of the first edit stands. An id without a page erases nothing.
      if (pages.is_object()) std::erase_if(pages.as_object().members(), [&](const auto& m) { return m.key == id; });
      return Response::empty();
    });
    return answer;
  });
  store_route(host, store, "GET", "/api/dashboards/{id}/page", [store](const Request& r) {
    auto pages = store->get("dashboard-pages");
    // Only the pages collection is consulted, so a page is served by its id even when no dashboard
    // record carries that id.
    const json::Value* page = pages && pages->is_object() ? pages->as_object().find(r.params.at("id")) : nullptr;
    if (!page || !page->is_string()) return not_found("dashboard page");
    return Response::text(page->as_string());
  });
}

}  // namespace test_support
