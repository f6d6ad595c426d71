// What the window's own commands make on the sample host:
//   POST /api/terminals     a free terminal, kept in "terminals"
//   POST /api/documents     a document or folder, kept in "documents" under its workspace
//   POST /api/draft-spaces  a scratch space with its first tab, kept in "spaces" and "tabs"

#include <atomic>

#include <fmt/format.h>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

// One counter serves all kinds, so a terminal and then a document get "term-new-1" and
// "doc-new-2". It belongs to the process, not to a host: a second host made in the same process
// goes on counting, so a test should read the id from the answer instead of expecting a fixed
// number.
std::string next_id(std::string_view kind) {
  static std::atomic<unsigned> next{1};
  return fmt::format("{}-new-{}", kind, next++);
}

// The member when it is a string, otherwise null: a missing member, a number and a body that is
// not an object all read as "not given", which callers test with is_string(). An empty string is
// still a string and is kept.
json::Value or_null(const json::Value& body, std::string_view key) {
  const json::Value* v = body.is_object() ? body.as_object().find(key) : nullptr;
  return v && v->is_string() ? *v : json::Value(nullptr);
}

std::int64_t now_millis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The handlers hold the store by value, so it lives at least as long as the routes that use it.
void install_root_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "POST", "/api/terminals", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value folder = or_null(body, "folder");
    return store->edit("terminals", json::Array{}, [&](json::Value& terminals) {
      json::Object t;
      t.insert("id", next_id("term"));
      t.insert("folder", folder.is_string() ? folder : json::Value("~"));
      t.insert("title", "Terminal");
      // Copied before the move below empties `t`; the answer is written from this copy.
      json::Value copy = t;
      terminals.as_array().push_back(std::move(t));
      return Response::json(compact(copy), 201);
    });
  });
  store_route(host, store, "POST", "/api/documents", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value ws = or_null(body, "workspaceId");
    // Refused before the edit, so nothing is stored and no id is used up.
    if (!ws.is_string()) return Response::error(400, "a document needs a workspace");
    return store->edit("documents", json::Object{}, [&](json::Value& all) {
      // The documents of one workspace are an array under its id, made with the first document.
      json::Value* list = all.as_object().find(ws.as_string());
      if (!list) {
        all.as_object().insert(ws.as_string(), json::Array{});
        list = all.as_object().find(ws.as_string());
      }
      // Read once, so a new document has the same creation and update time.
      const std::int64_t now = now_millis();
      json::Object d;
      d.insert("id", next_id("doc"));
      d.insert("workspaceId", ws);
      d.insert("parentId", or_null(body, "parentId"));
      d.insert("kind", or_null(body, "kind").is_string() ? or_null(body, "kind") : json::Value("document"));
      d.insert("title", or_null(body, "title").is_string() ? or_null(body, "title") : json::Value(""));
      d.insert("links", json::Array{});
      // Counts everything listed for the workspace, whatever its parent: after three entries the
      // next stands at 4.0.
      d.insert("position", static_cast<double>(list->as_array().size() + 1));
      d.insert("createdAt", now);
      d.insert("updatedAt", now);
      // The answer is the document with its text beside its fields.
      json::Object detail = d;
      // Added to the copy only: the stored document has no "content" member.
      detail.insert("content", "");
      list->as_array().push_back(std::move(d));
      return Response::json(compact(json::Value(std::move(detail))), 201);
    });
  });
  store_route(host, store, "POST", "/api/draft-spaces", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    json::Value ws = or_null(body, "workspaceId");
    const std::string space_id = next_id("draft");
    const std::string tab_id = space_id + "-t1";
    Response failed = Response::error(404, "no such workspace");
    // The edit's own answer is dropped below, so this flag carries out whether the space was
    // listed.
    bool placed = false;
    (void)store->edit("spaces", json::Object{}, [&](json::Value& all) {
      auto& listings = all.as_object();
      // Without a workspace id the first listed workspace takes the draft. An id that is given but
      // unknown is not replaced, and ends in the 404.
      if (!ws.is_string() && listings.size() > 0) ws = json::Value(listings.begin()->key);
      json::Value* listing = ws.is_string() ? listings.find(ws.as_string()) : nullptr;
      json::Value* ungrouped = listing ? listing->as_object().find("ungrouped") : nullptr;
      if (!ungrouped || !ungrouped->is_array()) return failed;
      json::Object s;
      s.insert("id", space_id);
      // A folder of its own, listed with the other spaces (a "brain" space is the workspace's notes).
      s.insert("kind", "folder");
      s.insert("name", "Draft");
      const json::Value folder = or_null(body, "folder");
      s.insert("path", folder.is_string() ? folder : json::Value("/home/dana/drafts/" + space_id));
      json::Object agents;
      for (const char* k : {"working", "idle", "blocked", "done"}) agents.insert(k, 0);
      s.insert("agents", std::move(agents));
      // Matches the single tab stored below; the two have to change together.
      s.insert("tabCount", 1);
      s.insert("customIcon", false);
      s.insert("children", json::Array{});
      json::Object draft;
      draft.insert("followsName", true);
      s.insert("draft", std::move(draft));
      ungrouped->as_array().push_back(std::move(s));
      // A missing or empty order is left as it is: adding to it would make an order that names the
      // draft alone.
      if (json::Value* order = listing->as_object().find("order"); order && order->is_array() && !order->as_array().empty())
        order->as_array().push_back(space_id);
      placed = true;
      return Response::empty();
    });
    // Leaves before "tabs" is touched, so no tab is kept for a space that was not listed.
    if (!placed) return failed;
    // The ids hold only letters, digits and hyphens, so they need no JSON escaping here. Space
    // "draft-new-7" gets tab "draft-new-7-t1" with pane "draft-new-7-t1-p1", which the layout
    // names again.
    json::Value tab = json::parse(fmt::format(
        R"({{"id":"{0}","spaceId":"{1}","number":1,"name":null,"label":"1","labelSource":"number","naming":"agent",)"
        R"("panes":[{{"id":"{0}-p1","number":1,"label":"1"}}],"layout":{{"kind":"pane","paneId":"{0}-p1"}},)"
        R"("activity":null,"preview":false}})",
        tab_id, space_id)).value_or(json::Value(nullptr));
    (void)store->edit("tabs", json::Object{}, [&](json::Value& all) {
      all.as_object().insert(space_id, json::Array{tab});
      return Response::empty();
    });
    json::Object answer;
    answer.insert("id", space_id);
    answer.insert("tab", tab);
    return Response::json(compact(json::Value(std::move(answer))), 201);
  });
}

}  // namespace test_support
