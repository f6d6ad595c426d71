// What the home page's start reaches on the fake host, kept so that a test can read it back:
//   PUT  /api/attachments/{name}   an uploaded file: answers the path the host keeps it under and
//                                  adds {"name", "path", "size"} to "attachments"
//   POST /api/tabs/{tab}/input     text typed into a tab's terminal: adds {"tabId", "text",
//                                  "submit"} (or "key") to "tab-input"
// Both collections answer GET /api/<name> as every collection does.

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

void append(const std::shared_ptr<RecordStore>& store, const std::string& collection, json::Value entry) {
  store->edit(collection, json::Array{}, [&](json::Value& all) {
    if (!all.is_array()) all = json::Array{};
    all.as_array().push_back(std::move(entry));
    return Response::empty();
  });
}

}  // namespace

void install_home_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store) {
  store_route(host, store, "PUT", "/api/attachments/{name}", [store](const Request& r) {
    const std::string name = r.params.at("name");
    const std::string path = "/home/dana/.agent-host/uploads/" + name;
    json::Object entry;
    entry.insert("name", json::Value(name));
    entry.insert("path", json::Value(path));
    entry.insert("size", json::Value(static_cast<std::int64_t>(r.body.size())));
    append(store, "attachments", json::Value(std::move(entry)));
    json::Object answer;
    answer.insert("path", json::Value(path));
    return Response::json(compact(json::Value(std::move(answer))));
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/input", [store](const Request& r) {
    json::Value body = parsed_body(r);
    if (!body.is_object()) return Response::error(400, "a JSON object is needed");
    body.as_object().insert("tabId", json::Value(r.params.at("tab")));
    append(store, "tab-input", std::move(body));
    return Response::empty();
  });
}

}  // namespace test_support
