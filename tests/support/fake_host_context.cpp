// The fake host's answers for the context panel, read from its record store:
//   GET /api/spaces/{id}/codebase/files   "codebase-files" (space id -> {folder, files, capped});
//                                         a space without an entry has no files listed (404)
//   GET /api/spaces/{id}/codebase-graph/files
//                                         "codebase-graph" (space id -> {folder, files, links}); a
//                                         space without an entry has an empty graph
//   GET /api/spaces/{id}/codebase-graph/file?path=
//                                         one file of that graph with the files that import it
//                                         and that it imports (404 for a path it does not hold)
//   GET /api/spaces/{id}/codebase-graph/search?q=&limit=
//                                         the files whose path holds the words of q (any case),
//                                         at most limit, most imported first
//   GET /api/graph?workspace=             "workspace-graph" (workspace id -> {nodes, edges}); a
//                                         workspace without an entry has an empty graph
//   GET /api/tabs/{id}                    the tab from "tabs" (space id -> tabs) with its first pane,
//                                         or the tab holding the pane or conversation of that id
//                                         with that pane
//   GET /api/issues/{id}                  the issue from "issues" (workspace id -> issues), with
//                                         its "content", "comments" and "activity" from "issue-details";
//                                         empty content, comments and activity

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

// Whether the member `key` of `object` is the text `value` (read in place: a search of a long
// collection copies no text).
bool member_is(const json::Value& object, std::string_view key, std::string_view value) {
  const json::Value* member = object.is_object() ? object.find(key) : nullptr;
  return member && member->is_string() && member->as_string() == value;
}

// The element of any array of the collection whose "id" (or "identifier") is `id`.
std::optional<json::Value> find_in_groups(const std::shared_ptr<const json::Value>& collection, const std::string& id) {
  if (!collection || !collection->is_object()) return std::nullopt;
  for (const auto& m : collection->as_object()) {
    if (!m.value.is_array()) continue;
    for (const auto& item : m.value.as_array())
      if (member_is(item, "id", id) || member_is(item, "identifier", id)) return item;
  }
  return std::nullopt;
}

double number_of(const json::Value& v) {
  switch (v.kind()) {
    case json::Value::Kind::Unsigned: return static_cast<double>(v.as_unsigned());
    case json::Value::Kind::Signed: return static_cast<double>(v.as_signed());
    case json::Value::Kind::Float: return v.as_float();
    default: return -1;
  }
}

// A file of a codebase graph as a search match: its path and how many files import it and it imports.
json::Value file_match(const json::Array& files, std::size_t i, const std::vector<std::pair<std::size_t, std::size_t>>& links) {
  json::Object m;
  m.insert("path", text_member(files[i], "path"));
  std::uint64_t importers = 0, imports = 0;
  for (const auto& [a, b] : links) {
    importers += b == i ? 1 : 0;
    imports += a == i ? 1 : 0;
  }
  m.insert("importers", importers);
  m.insert("imports", imports);
  return json::Value(std::move(m));
}

// The links of a stored codebase graph whose two ends name files of it.
std::vector<std::pair<std::size_t, std::size_t>> graph_links(const json::Value& graph, std::size_t files) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const json::Value* links = graph.find("links");
  if (!links || !links->is_array()) return out;
  for (const auto& l : links->as_array()) {
    if (!l.is_array() || l.as_array().size() != 2 || !l.as_array()[0].is_number() || !l.as_array()[1].is_number()) continue;
    const double a = number_of(l.as_array()[0]), b = number_of(l.as_array()[1]);
    if (a >= 0 && b >= 0 && a < static_cast<double>(files) && b < static_cast<double>(files))
      out.emplace_back(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
  }
  return out;
}

std::string lower_text(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

void install_context_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store) {
  store_route(host, store, "GET", "/api/spaces/{id}/codebase/files", [store](const Request& r) {
    auto all = store->get("codebase-files");
    const json::Value* listing =
        all && all->is_object() ? all->as_object().find(aliased_key(store, "codebase-files", r.params.at("id"))) : nullptr;
    if (!listing) return not_found("codebase listing");
    return Response::json(compact(*listing));
  });
  store_route(host, store, "GET", "/api/spaces/{id}/codebase-graph/files", [store](const Request& r) {
    auto all = store->get("codebase-graph");
    const json::Value* graph =
        all && all->is_object() ? all->as_object().find(aliased_key(store, "codebase-graph", r.params.at("id"))) : nullptr;
    if (!graph) return Response::json(R"({"folder": "", "files": [], "links": []})");
    return Response::json(compact(*graph));
  });
  store_route(host, store, "GET", "/api/spaces/{id}/codebase-graph/file", [store](const Request& r) {
    auto all = store->get("codebase-graph");
    const json::Value* graph =
        all && all->is_object() ? all->as_object().find(aliased_key(store, "codebase-graph", r.params.at("id"))) : nullptr;
    const json::Value* files = graph ? graph->find("files") : nullptr;
    const auto path = r.query_value("path");
    if (!files || !files->is_array() || !path) return not_found("file");
    const auto& list = files->as_array();
    const auto links = graph_links(*graph, list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (text_member(list[i], "path") != *path) continue;
      json::Object detail;
      detail.insert("path", *path);
      if (const json::Value* language = list[i].find("language")) detail.insert("language", *language);
      const json::Value* lines = list[i].find("lines");
      detail.insert("lines", lines ? *lines : json::Value(0));
      json::Array importers, imports;
      for (const auto& [a, b] : links) {
        if (b == i) importers.push_back(file_match(list, a, links));
        if (a == i) imports.push_back(file_match(list, b, links));
      }
      detail.insert("importers", std::move(importers));
      detail.insert("imports", std::move(imports));
      detail.insert("nearby", json::Array{});
      return Response::json(compact(json::Value(std::move(detail))));
    }
    return not_found("file");
  });
  store_route(host, store, "GET", "/api/spaces/{id}/codebase-graph/search", [store](const Request& r) {
    auto all = store->get("codebase-graph");
    const json::Value* graph =
        all && all->is_object() ? all->as_object().find(aliased_key(store, "codebase-graph", r.params.at("id"))) : nullptr;
    const json::Value* files = graph ? graph->find("files") : nullptr;
    json::Array found;
    if (files && files->is_array()) {
      const auto& list = files->as_array();
      const auto links = graph_links(*graph, list.size());
      std::vector<std::string> words;
      std::string word;
      for (char c : lower_text(r.query_value("q").value_or("")) + " ") {
        if (c != ' ') word += c;
        else if (!word.empty()) words.push_back(std::exchange(word, {}));
      }
      std::vector<json::Value> hits;
      for (std::size_t i = 0; i < list.size() && !words.empty(); ++i) {
        const std::string path = lower_text(text_member(list[i], "path"));
        if (std::ranges::all_of(words, [&](const std::string& w) { return path.find(w) != std::string::npos; }))
          hits.push_back(file_match(list, i, links));
      }
      std::ranges::stable_sort(hits, [](const json::Value& a, const json::Value& b) {
        return number_of(*a.find("importers")) > number_of(*b.find("importers"));
      });
      const auto limit = static_cast<std::size_t>(std::strtoull(r.query_value("limit").value_or("12").c_str(), nullptr, 10));
      for (std::size_t i = 0; i < hits.size() && i < limit; ++i) found.push_back(std::move(hits[i]));
    }
    return Response::json(compact(json::Value(std::move(found))));
  });
  store_route(host, store, "GET", "/api/graph", [store](const Request& r) {
    const auto workspace = r.query_value("workspace");
    if (!workspace) return Response::error(400, "workspace is required");
    auto all = store->get("workspace-graph");
    const json::Value* graph = all && all->is_object() ? all->as_object().find(*workspace) : nullptr;
    if (!graph) return Response::json(R"({"nodes": [], "edges": []})");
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
            if (member_is(p, "id", id) || member_is(p, "conversationId", id)) {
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
    // The description, comments and activity are kept apart from the list's entries.
    json::Object detail = issue->as_object();
    const auto details = store->get("issue-details");
    const json::Value* extra =
        details && details->is_object() ? details->find(text_member(*issue, "id")) : nullptr;
    for (const char* key : {"content", "comments", "activity"}) {
      const json::Value* v = extra ? extra->find(key) : nullptr;
      if (v) detail.insert(key, *v);
      else if (std::string_view(key) == "content") detail.insert(key, std::string());
      else detail.insert(key, json::Array{});
    }
    return Response::json(compact(json::Value(std::move(detail))));
  });
}

}  // namespace test_support
