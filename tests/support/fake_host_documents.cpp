// The fake host's changes to documents and folders, on the "documents" collection (workspace id ->
// list of entries):
//   GET    /api/documents/{id}        the document with its content (kept in "document-contents":
//                                     document id -> markdown)
//   GET    /api/documents/{id}/attachments  the document's attachments ("document-attachments":
//                                     document id -> list)
//   PATCH  /api/documents/{id}        the title, content and links given; answers the document
//   DELETE /api/documents/{id}        the document, and everything inside a folder
//   POST   /api/documents/{id}/move   {"parentId", "beforeId"}: under the parent (null: the top
//                                     level), before the sibling (null: last); a folder cannot go
//                                     into itself or below itself
//   GET    /api/locate/document/{id}  {"workspaceId"} of the workspace holding it
//   POST   /api/documents/{id}/attachments?name=  raw bytes: a new attachment of the document
//                                     (listed in "document-attachments", its bytes kept in memory)
//   GET    /api/documents/{id}/attachments/{file}  the bytes of an uploaded attachment, else the
//                                     text seeded in "document-attachment-files" (file id -> text)
//                                     or the picture in "document-attachment-pictures" (Base64)
//   GET    /api/documents/{id}/backlinks  the documents whose content links here with [[title]],
//                                     and the issues that link the document or cite "doc:{id}"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "core/base64.hpp"
#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

// Milliseconds since the epoch by the system clock, the form in which "updatedAt" is stored.
std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The workspace's list that holds the document, and the document in it: to change (`V` the
// value) or to read where it is stored (`V` const).
template <typename V>
struct FoundIn {
  // The workspace is a copy of the key, while the two pointers below lead into the searched value.
  // They are null together when nothing was found, so callers test `document` alone, and they must
  // not be used once that value is gone or the list has been rebuilt.
  std::string workspace;
  V* list = nullptr;
  V* document = nullptr;
};
using Found = FoundIn<json::Value>;
// `V` is deduced from the argument: a const collection gives const pointers, so a reader cannot
// change what is stored, and an edit gets pointers it can write through.
template <typename V>
FoundIn<V> find_document(V& all, const std::string& id) {
  if (!all.is_object()) return {};
  for (auto& m : all.as_object())
    if (m.value.is_array())
      for (auto& d : m.value.as_array()) {
        // An entry whose id is missing or no text is passed over, it never matches.
        const json::Value* own = d.find("id");
        if (own && own->is_string() && own->as_string() == id) return {m.key, &m.value, &d};
      }
  return {};
}

// A missing, null or non-text parent all read as the empty string, which stands for the top level.
// The move below compares against the same empty string.
std::string parent_of(const json::Value& d) {
  const json::Value* p = d.find("parentId");
  return p && p->is_string() ? p->as_string() : std::string();
}

// The ids of the document and of everything below it.
std::set<std::string> subtree(const json::Value& list, const std::string& id) {
  // The list is in no set order, so a child may come before its parent and one pass is not enough.
  // With c under b, b under a, and the list c, b, a, the first pass for a adds only b, the second
  // adds c, and the third adds nothing and ends the loop. An id already in the set does not count
  // as growth, so even a ring of parents ends.
  std::set<std::string> out{id};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& d : list.as_array())
      if (out.contains(parent_of(d)) && out.insert(text_member(d, "id")).second) grew = true;
  }
  return out;
}

// The three number kinds are read apart because each has its own accessor. An entry without a
// numeric position counts as 0 and so sorts ahead of those a move has numbered from 1.
double position_of(const json::Value& d) {
  const json::Value* p = d.find("position");
  if (!p || !p->is_number()) return 0.0;
  if (p->kind() == json::Value::Kind::Float) return p->as_float();
  if (p->kind() == json::Value::Kind::Signed) return static_cast<double>(p->as_signed());
  return static_cast<double>(p->as_unsigned());
}

}  // namespace

// The stored content of a document; empty when it has none.
std::string content_of(const Store& store, const std::string& id) {
  // A missing collection, a missing document and a value that is no text all give the empty
  // string, so callers cannot tell them from an empty document.
  const auto contents = store->get("document-contents");
  if (!contents || !contents->is_object()) return {};
  const json::Value* text = contents->find(id);
  return text && text->is_string() ? text->as_string() : std::string();
}

void install_document_routes(FakeHost& host, const Store& store) {
  // Uploaded bytes by attachment id, with the mutex that guards them. The upload and download
  // handlers share this one object, and it lives as long as either of them. The bytes never enter
  // the store, only the attachment's record does.
  auto files = std::make_shared<std::pair<std::mutex, std::map<std::string, std::string>>>();
  store_route(host, store, "POST", "/api/documents/{id}/attachments", [store, files](const Request& r) {
    const std::string doc = r.params.at("id");
    const auto name = r.query_value("name");
    if (!name || name->empty()) return Response::error(400, "the attachment needs a name");
    // All the refusals come before any bytes are kept: first the name, then the content type, then
    // the document. A refused upload therefore uses up no id.
    if (r.header("content-type") != "application/octet-stream")
      return Response::error(415, "an attachment is sent as application/octet-stream");
    {
      const auto all = store->get("documents");
      if (!all || !find_document(*all, doc).document) return not_found("document");
    }
    std::string id;
    {
      std::lock_guard lock(files->first);
      // Nothing removes an entry from this map, so its size plus one is an id not yet given: the
      // first upload is "att-1", the next "att-2". Taking the number and storing the bytes under
      // one lock keeps two uploads at once from getting the same id.
      id = fmt::format("att-{}", files->second.size() + 1);
      files->second[id] = r.body;
    }
    // Only the ending of the name decides, and its case counts: "plan.png" is an image, "plan.PNG"
    // a file.
    const bool picture = name->ends_with(".png") || name->ends_with(".jpg") || name->ends_with(".gif");
    json::Object a;
    a.insert("id", json::Value(id));
    a.insert("documentId", json::Value(doc));
    a.insert("name", json::Value(*name));
    a.insert("size", json::Value(static_cast<std::uint64_t>(r.body.size())));
    a.insert("mime", json::Value(picture ? "image/png" : "application/octet-stream"));
    a.insert("kind", json::Value(picture ? "image" : "file"));
    a.insert("url", json::Value(fmt::format("/api/documents/{}/attachments/{}", doc, id)));
    // The markdown that places the attachment in a text, such as ![plan.png](attachment:att-1),
    // with the same form for pictures and other files.
    a.insert("embed", json::Value(fmt::format("![{}](attachment:{})", *name, id)));
    json::Value record(std::move(a));
    return store->edit("document-attachments", json::Object{}, [&](json::Value& all) {
      if (!all.is_object()) all = json::Value(json::Object{});
      json::Value* list = all.as_object().find(doc);
      // A document's first attachment finds no list, and a value that is no array is treated the
      // same way. Either way an empty list is put in and looked up again, so `list` points at the
      // stored one before the push.
      if (!list || !list->is_array()) {
        all.as_object().insert(doc, json::Value(json::Array{}));
        list = all.as_object().find(doc);
      }
      list->as_array().push_back(record);
      return Response::json(compact(record));
    });
  });
  // Three sources are asked in order, and the first that has the file id answers: uploaded bytes,
  // seeded pictures, seeded texts. An upload therefore hides a seeded file of the same id. The
  // document id in the path plays no part in the search.
  store_route(host, store, "GET", "/api/documents/{id}/attachments/{file}", [store, files](const Request& r) {
    const std::string file = r.params.at("file");
    {
      std::lock_guard lock(files->first);
      if (auto it = files->second.find(file); it != files->second.end()) {
        Response answer = Response::text(it->second);
        // The text response is used only to carry the bytes, so its content type has to be
        // replaced afterwards.
        answer.content_type = "application/octet-stream";
        return answer;
      }
    }
    const auto pictures = store->get("document-attachment-pictures");
    // The pointer is null when the collection is absent, is no object or lacks the file, and each
    // of these falls through to the seeded texts.
    if (const json::Value* b64 = pictures && pictures->is_object() ? pictures->find(file) : nullptr;
        b64 && b64->is_string()) {
      auto bytes = core::base64_decode(b64->as_string());
      if (!bytes) return Response::error(500, "the seeded picture is no Base64");
      Response answer = Response::text(std::move(*bytes));
      answer.content_type = "image/png";
      return answer;
    }
    const auto seeded = store->get("document-attachment-files");
    const json::Value* text = seeded && seeded->is_object() ? seeded->find(file) : nullptr;
    if (!text || !text->is_string()) return not_found("attachment");
    return Response::text(text->as_string());
  });
  store_route(host, store, "GET", "/api/documents/{id}/backlinks", [store](const Request& r) {
    const std::string id = r.params.at("id");
    const auto all = store->get("documents");
    if (!all) return not_found("document");
    // `f` points into `*all`, so `all` must stay in scope for the whole handler. Linking documents
    // are sought only in `f.list`, the document's own workspace, while issues are sought in every
    // workspace.
    const auto f = find_document(*all, id);
    if (!f.document) return not_found("document");
    auto lower = [](std::string t) {
      // The cast matters because tolower is undefined for a negative char, which bytes above 127
      // can be.
      for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    const std::string title = lower(text_member(*f.document, "title"));
    json::Array documents, issues;
    // Each document's text found at once: a workspace of thousands of documents is not a search
    // of all their texts for each of them.
    const auto contents = store->get("document-contents");
    // The keys are views of the strings inside `contents` and the values point into it, so the map
    // is valid only as long as `contents` is held.
    std::unordered_map<std::string_view, const json::Value*> content_by_id;
    if (contents && contents->is_object()) {
      content_by_id.reserve(contents->as_object().size());
      for (const auto& m : contents->as_object()) content_by_id.emplace(m.key, &m.value);  // the first of a key, as a search finds
    }
    for (const auto& d : f.list->as_array()) {
      const std::string other = text_member(d, "id");
      // A document does not link to itself here, and an untitled one has no title that a link
      // could name.
      if (other == id || title.empty()) continue;
      const auto text = content_by_id.find(other);
      const std::string content =
          lower(text != content_by_id.end() && text->second->is_string() ? text->second->as_string() : std::string());
      // The character after the title must close the link or begin a label or a heading. For the
      // title "plan" this finds [[Plan]], [[plan|our plan]] and [[plan#goals]], but not
      // [[planning]]. Both sides are in lower case already.
      if (content.find("[[" + title + "]]") != std::string::npos || content.find("[[" + title + "|") != std::string::npos ||
          content.find("[[" + title + "#") != std::string::npos)
        documents.push_back(d);
    }
    if (auto all_issues = store->get("issues"); all_issues && all_issues->is_object())
      for (const auto& m : all_issues->as_object()) {
        if (!m.value.is_array()) continue;
        for (const auto& issue : m.value.as_array()) {
          // Both ways of pointing at the document set the one flag, so an issue that cites it in
          // its text and also links it is listed once.
          bool cites = text_member(issue, "content").find("doc:" + id) != std::string::npos;
          if (const json::Value* links = issue.find("links"); links && links->is_array())
            for (const auto& l : links->as_array())
              if (text_member(l, "kind") == "document" && text_member(l, "id") == id) cites = true;
          if (cites) issues.push_back(issue);
        }
      }
    json::Object answer;
    answer.insert("documents", json::Value(std::move(documents)));
    answer.insert("issues", json::Value(std::move(issues)));
    return Response::json(compact(json::Value(std::move(answer))));
  });
  store_route(host, store, "GET", "/api/documents/{id}/attachments", [store](const Request& r) {
    const auto all = store->get("document-attachments");
    const json::Value* list = all && all->is_object() ? all->find(r.params.at("id")) : nullptr;
    // A document without attachments gets an empty list and not a 404, and so does an id that no
    // document has.
    return Response::json(list ? compact(*list) : std::string("[]"));
  });
  store_route(host, store, "GET", "/api/documents/{id}", [store](const Request& r) {
    const std::string id = r.params.at("id");
    const std::string content = content_of(store, id);
    const auto all = store->get("documents");
    // Without a collection the empty result has a null document, so both cases end in the same 404
    // below.
    const auto f = all ? find_document(*all, id) : FoundIn<const json::Value>{};
    if (!f.document) return not_found("document");
    // The content is added to a copy of the record, so it goes out with the answer and does not
    // end up in the "documents" collection.
    json::Object detail = f.document->as_object();
    detail.insert("content", json::Value(content));
    return Response::json(compact(json::Value(std::move(detail))));
  });
  store_route(host, store, "PATCH", "/api/documents/{id}", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    if (!body.is_object()) return Response::error(400, "the change is no JSON object");
    const std::string id = r.params.at("id");
    const json::Value* content = body.find("content");
    if (content && !content->is_string()) return Response::error(400, "a content is text");
    // When the change brings no content, the stored one is read so that the answer still shows the
    // whole document. `content` stays null then, which is what later keeps the contents from being
    // written.
    const std::string text = content ? content->as_string() : content_of(store, id);
    Response answer = store->edit("documents", json::Object{}, [&](json::Value& all) {
      Found f = find_document(all, id);
      if (!f.document) return not_found("document");
      auto& d = f.document->as_object();
      if (const json::Value* title = body.find("title")) {
        if (!title->is_string()) return Response::error(400, "a title is text");
        d.insert("title", *title);
      }
      if (const json::Value* links = body.find("links")) {
        if (!links->is_array()) return Response::error(400, "links are a list");
        d.insert("links", *links);
      }
      d.insert("updatedAt", json::Value(wall_ms()));
      json::Object detail = d;
      detail.insert("content", json::Value(text));
      return Response::json(compact(json::Value(std::move(detail))));
    });
    // The content has a collection of its own and is written in a second edit, only after the
    // first one succeeded. An unknown document or a refused title or link list thus leaves the
    // contents as they were.
    if (answer.status == 200 && content)
      (void)store->edit("document-contents", json::Object{}, [&](json::Value& all) {
        if (!all.is_object()) all = json::Object{};
        all.as_object().insert(id, json::Value(text));
        return Response::empty();
      });
    return answer;
  });
  store_route(host, store, "DELETE", "/api/documents/{id}", [store](const Request& r) {
    return store->edit("documents", json::Object{}, [&](json::Value& all) {
      Found f = find_document(all, r.params.at("id"));
      if (!f.document) return not_found("document");
      // The ids are collected before the list is touched, since the walk needs every parent still
      // in place. The set holds copies, so it stays good while the entries are moved out. For a
      // plain document it is just its own id.
      const auto gone = subtree(*f.list, r.params.at("id"));
      auto& items = f.list->as_array();
      json::Array kept;
      // The id is read before the entry is moved from, and those kept stay in their order. From
      // the first move on `f.document` must not be used.
      for (auto& d : items)
        if (!gone.contains(text_member(d, "id"))) kept.push_back(std::move(d));
      *f.list = std::move(kept);
      return Response::empty();
    });
  });
  store_route(host, store, "POST", "/api/documents/{id}/move", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string id = r.params.at("id");
    // A null, missing or empty member reads as the empty string: for the parent that means the top
    // level, for the next sibling the last place.
    const std::string parent = body.is_object() ? text_member(body, "parentId") : std::string();
    const std::string before = body.is_object() ? text_member(body, "beforeId") : std::string();
    return store->edit("documents", json::Object{}, [&](json::Value& all) {
      Found f = find_document(all, id);
      if (!f.document) return not_found("document");
      if (!parent.empty()) {
        const json::Value* p = find_by(*f.list, "id", parent);
        if (!p || text_member(*p, "kind") != "folder") return Response::error(400, "the parent is no folder here");
        // The subtree contains the moved entry itself, so this one test refuses both the entry as
        // its own parent and any folder below it. Without it the entry and its subtree would hang
        // from each other and no longer be reached from the top level.
        if (subtree(*f.list, id).contains(parent)) return Response::error(400, "a folder cannot go inside itself");
      }
      // The new siblings in their order, the moved one placed, then numbered afresh.
      std::vector<json::Value*> siblings;
      // The pointers stay good because from here on only members of the entries change, never the
      // list. The moved entry is left out so that it is not there twice when it goes back in
      // within the same parent.
      for (auto& d : f.list->as_array())
        if (parent_of(d) == parent && text_member(d, "id") != id) siblings.push_back(&d);
      // A stable sort keeps entries of equal position in list order, which also settles those that
      // have none and all count as 0.
      std::ranges::stable_sort(siblings, {}, [](const json::Value* d) { return position_of(*d); });
      auto at = std::ranges::find_if(siblings, [&](const json::Value* d) { return text_member(*d, "id") == before; });
      // An empty `before` finds no sibling that has an id, so `at` is the end and the entry is
      // appended. A named sibling that is not under this parent is refused, before anything has
      // been changed.
      if (!before.empty() && at == siblings.end()) return Response::error(400, "the next sibling is not under the parent");
      siblings.insert(at, f.document);
      f.document->as_object().insert("parentId", parent.empty() ? json::Value(nullptr) : json::Value(parent));
      // With siblings a, b, c and x moved before b, the order a, x, b, c gets the positions 1 to
      // 4. The siblings left behind under a former parent keep their numbers: a gap there does not
      // alter their order.
      for (std::size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->as_object().insert("position", json::Value(static_cast<double>(i + 1)));
      f.document->as_object().insert("updatedAt", json::Value(wall_ms()));
      return Response::empty();
    });
  });
  store_route(host, store, "GET", "/api/locate/document/{id}", [store](const Request& r) {
    const auto all = store->get("documents");
    if (!all) return not_found("document");
    const auto f = find_document(*all, r.params.at("id"));
    if (!f.document) return not_found("document");
    // Doubled braces print as single ones in fmt, so a document in workspace w1 answers
    // {"workspaceId":"w1"}.
    return Response::json(fmt::format(R"({{"workspaceId":"{}"}})", f.workspace));
  });
}

}  // namespace test_support
