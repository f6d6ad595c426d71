// The fake host's changes to issues, labels and workspace pictures, on its record store:
//   PATCH  /api/issues/{id}            the members sent ("title", "status", "priority", "labelIds",
//                                      "parentId", "links", "dueDate"; null clears) and "archived"
//                                      (sets or clears "archivedAt") on the issue in "issues";
//                                      answers the issue
//   GET    /api/issues/search          ?workspace=&q=: the ids of the workspace's issues whose
//                                      identifier, title or content holds q (ASCII case ignored)
//   POST   /api/issues/{id}/move       {"beforeId", "status"?}: the issue takes the status and a
//                                      position before "beforeId" (null: after the last of that
//                                      status); answers the issue
//                                      ("content" is kept in "issue-details", issue id -> {"content",
//                                      "comments", "activity"}; a change of status, title, priority,
//                                      description or archiving adds its activity entry)
//   POST   /api/issues/{id}/comments   {"content"}: a comment by the owner appended; no body
//   POST   /api/issues/{id}/review     no body: the issue's "reviewedAt" set and a "reviewed" entry
//   POST   /api/issue-labels           {"workspaceId", "name", "color"}: a label appended to
//                                      "issue-labels" of the workspace; answers it
//   PUT    /api/workspaces/{id}/icon   the picture's bytes, kept (hex) in "workspace-icons"; the
//                                      workspace's "icon" names it
//   GET    /api/workspaces/{id}/icon   the kept picture
//   DELETE /api/workspaces/{id}/icon   forgets it; the workspace has no "icon" any more
//   PATCH  /api/workspaces/{id}/icon   {"shape": {"type", ...}, "color", "fill"?}: the workspace's
//                                      "appearance" becomes that custom icon
//   POST   /api/workspaces/{id}/icon/url  {"url"}: kept in "workspace-icon-urls" (this host fetches
//                                      nothing); the workspace's "icon" names it

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>
#include <vector>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

// Serves the issue, label and workspace-icon routes by reading and rewriting JSON records in one
// shared record store. Issues sit in lists keyed by workspace, so a route that gets just an issue
// id walks through the lists to find it, while descriptions, comments and activity live in a
// second record keyed by issue id. A request that touches two records makes one edit after the
// other, never one inside the other, and the first edit also proves that the issue or workspace
// exists. Pictures are kept as hex text so that arbitrary bytes fit in a JSON string, and are
// turned back into bytes when served.
std::string to_hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string from_hex(const std::string& hex) {
  // Relies on the lowercase digits that to_hex writes: '0' to '9' sort before 'a' in ASCII, so one
  // comparison tells the two ranges apart.
  const auto value = [](char ch) { return ch <= '9' ? ch - '0' : ch - 'a' + 10; };
  std::string out;
  // Two digits make one byte: "4f" gives 4 * 16 + 15 = 79. The bound i + 1 keeps the second read
  // inside the string, so a single digit left at the end is dropped and an empty string gives no
  // bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return out;
}

// Reads a JSON number of whichever kind it is held as, since a position may be a whole number or a
// fraction. A missing or non-numeric value counts as 0, which lets issues without a position take
// part in sorting.
double number_of(const json::Value* v) {
  if (!v || !v->is_number()) return 0;
  if (v->kind() == json::Value::Kind::Float) return v->as_float();
  if (v->kind() == json::Value::Kind::Signed) return static_cast<double>(v->as_signed());
  return static_cast<double>(v->as_unsigned());
}

// Wall-clock milliseconds since the Unix epoch. Used for the stored timestamps, and also as a part
// of ids and of the icon's address.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The workspace's "icon" names where its new picture is served, at a version of its own.
Response name_icon_anew(const std::shared_ptr<RecordStore>& store, const std::string& id) {
  // Callers use the answer as their existence check: for an unknown workspace nothing is changed
  // and the not-found response comes back.
  return store->edit("workspaces", json::Array{}, [&](json::Value& list) {
    json::Value* w = find_by(list, "id", id);
    if (!w) return not_found("workspace");
    // The time in the query gives a newly set picture a different address, so a client that caches
    // by address loads it again. The path itself stays the same.
    w->as_object().insert("icon", "/api/workspaces/" + id + "/icon?v=" + std::to_string(now_ms()));
    return Response::empty();
  });
}

}  // namespace

// The handlers run after this function has returned, so each captures the shared pointer by value,
// directly or through a copied helper lambda, and thereby keeps the store alive.
void install_issue_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store) {
  store_route(host, store, "PATCH", "/api/issues/{id}", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    if (!body.is_object()) return Response::error(400, "a JSON object is needed");
    const std::string id = r.params.at("id");
    // Filled while the issue is being edited and emptied into "issue-details" by the second edit,
    // so it has to outlive the first callback.
    std::vector<json::Value> activity;
    const json::Value* content = body.find("content");
    Response answer = store->edit("issues", json::Object{}, [&](json::Value& all) {
      for (auto& m : all.as_object()) {
        if (!m.value.is_array()) continue;
        json::Value* issue = find_by(m.value, "id", id);
        if (!issue) continue;
        auto& o = issue->as_object();
        const auto happened = [&](std::string type, const json::Value* from, const json::Value* to) {
          json::Object a;
          // The running count keeps entries of one request apart even when they fall in the same
          // millisecond: the first ends in "-0", the second in "-1".
          a.insert("id", "act-" + id + "-" + std::to_string(now_ms()) + "-" + std::to_string(activity.size()));
          a.insert("issueId", id);
          a.insert("actor", "owner");
          a.insert("type", std::move(type));
          if (from && from->is_string()) a.insert("from", *from);
          if (to && to->is_string()) a.insert("to", *to);
          a.insert("at", json::Value(now_ms()));
          activity.push_back(json::Value(std::move(a)));
        };
        // Must run before the members are overwritten below, because it compares the sent values
        // with the old ones. Sending the value the issue already has adds no entry.
        for (const char* key : {"title", "status", "priority"})
          if (const json::Value* v = body.find(key); v && !(o.find(key) && *o.find(key) == *v)) {
            // An absent member is treated as null, so its entry has no "from".
            const json::Value before = o.find(key) ? *o.find(key) : json::Value(nullptr);
            happened(key, &before, v);
          }
        // A sent null is stored as null; the member is not removed. Members the request leaves out
        // keep their value, and ones not named here are ignored.
        for (const char* key : {"title", "status", "priority", "labelIds", "parentId", "links", "dueDate"})
          if (const json::Value* v = body.find(key)) o.insert(key, *v);
        // Anything but true or false is ignored. Unlike the members above, the old state is not
        // compared, so each boolean sent adds an entry, and true sets a fresh time.
        if (const json::Value* archived = body.find("archived"); archived && archived->is_bool()) {
          o.insert("archivedAt", archived->as_bool() ? json::Value(now_ms()) : json::Value(nullptr));
          happened(archived->as_bool() ? "archived" : "unarchived", nullptr, nullptr);
        }
        o.insert("updatedAt", json::Value(now_ms()));
        // Only the entry is made here; the text itself goes into the details record in the second
        // edit. It carries neither the old nor the new text.
        if (content && content->is_string()) happened("content", nullptr, nullptr);
        return Response::json(compact(*issue));
      }
      return not_found("issue");
    });
    // The store is not edited twice at once: the details change after the issue's.
    if (answer.status == 200 && ((content && content->is_string()) || !activity.empty()))
      (void)store->edit("issue-details", json::Object{}, [&](json::Value& details) {
        // An issue gets its details record on first need. The second lookup fetches the stored
        // object so that the changes below land in the record and not in a copy.
        json::Value* d = details.as_object().find(id);
        if (!d) {
          details.as_object().insert(id, json::Object{});
          d = details.as_object().find(id);
        }
        if (content && content->is_string()) d->as_object().insert("content", *content);
        json::Array list;
        // The old entries are copied, the new ones added behind them and the whole list put back,
        // so the activity runs from oldest to newest. A missing or non-array value starts an empty
        // list.
        if (const json::Value* old = d->find("activity"); old && old->is_array()) list = old->as_array();
        for (auto& a : activity) list.push_back(std::move(a));
        d->as_object().insert("activity", json::Value(std::move(list)));
        return Response::empty();
      });
    // The answer was built from the issue in the first edit, so it holds neither the new
    // description nor the activity.
    return answer;
  });
  // Appends `item` to the issue's list `key` in "issue-details".
  const auto add_detail = [store](const std::string& id, const char* key, json::Value item) {
    (void)store->edit("issue-details", json::Object{}, [&](json::Value& details) {
      json::Value* d = details.as_object().find(id);
      if (!d) {
        details.as_object().insert(id, json::Object{});
        d = details.as_object().find(id);
      }
      json::Array list;
      if (const json::Value* old = d->find(key); old && old->is_array()) list = old->as_array();
      list.push_back(std::move(item));
      d->as_object().insert(key, json::Value(std::move(list)));
      return Response::empty();
    });
  };
  // Looks through the lists of all workspaces, because the route carries no workspace id. It only
  // reads, so it can come before an edit.
  const auto issue_exists = [store](const std::string& id) {
    if (auto all = store->get("issues"); all && all->is_object())
      for (const auto& m : all->as_object())
        if (m.value.is_array())
          for (const auto& issue : m.value.as_array())
            if (text_member(issue, "id") == id) return true;
    return false;
  };
  store_route(host, store, "POST", "/api/issues/{id}/comments", [add_detail, issue_exists](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value* content = body.find("content");
    if (!content || !content->is_string()) return Response::error(400, "a comment needs its content");
    const std::string id = r.params.at("id");
    // Without this check add_detail would create a details record for an id that belongs to no
    // issue.
    if (!issue_exists(id)) return not_found("issue");
    json::Object comment;
    comment.insert("id", "comment-" + std::to_string(now_ms()));
    comment.insert("issueId", id);
    comment.insert("author", "owner");
    comment.insert("content", *content);
    comment.insert("createdAt", json::Value(now_ms()));
    add_detail(id, "comments", json::Value(std::move(comment)));
    return Response::empty();
  });
  store_route(host, store, "POST", "/api/issues/{id}/review", [store, add_detail](const Request& r) {
    const std::string id = r.params.at("id");
    // Carries the result out of the callback, which answers the same whether or not the issue was
    // there. The activity entry is then added once this edit is over.
    bool found = false;
    (void)store->edit("issues", json::Object{}, [&](json::Value& all) {
      for (auto& m : all.as_object())
        if (m.value.is_array())
          if (json::Value* issue = find_by(m.value, "id", id)) {
            issue->as_object().insert("reviewedAt", json::Value(now_ms()));
            found = true;
          }
      return Response::empty();
    });
    if (!found) return not_found("issue");
    json::Object a;
    a.insert("id", "act-" + id + "-reviewed");
    a.insert("issueId", id);
    a.insert("actor", "owner");
    a.insert("type", "reviewed");
    a.insert("at", json::Value(now_ms()));
    add_detail(id, "activity", json::Value(std::move(a)));
    return Response::empty();
  });
  store_route(host, store, "GET", "/api/issues/search", [store](const Request& r) {
    const auto workspace = r.query_value("workspace");
    const auto query = r.query_value("q");
    // Both parameters must be present, but q may be empty: an empty string is found in any text,
    // so it lists all issues of the workspace.
    if (!workspace || !query) return Response::error(400, "a workspace and a query are needed");
    auto lower = [](std::string t) {
      // The cast to unsigned char is needed because std::tolower is undefined for negative values,
      // which bytes of non-ASCII text can be where char is signed.
      for (auto& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return t;
    };
    const std::string q = lower(*query);
    // The description lives with the details, not on the listed issue.
    const auto details = store->get("issue-details");
    auto content_of = [&](const json::Value& issue) {
      const json::Value* d = details && details->is_object() ? details->find(text_member(issue, "id")) : nullptr;
      return d ? text_member(*d, "content") : text_member(issue, "content");
    };
    // An unknown workspace, or one without a list, leaves this empty and is answered with an empty
    // array, not an error.
    json::Array hits;
    if (auto all = store->get("issues"); all && all->is_object())
      if (const json::Value* list = all->find(*workspace); list && list->is_array())
        for (const auto& issue : list->as_array()) {
          // The spaces keep the fields apart, so a query without a space cannot match across two
          // of them. With identifier "AB-1" and title "Fix login", "1 fix" is a hit but "1fix" is
          // not.
          const std::string text = lower(text_member(issue, "identifier") + " " + text_member(issue, "title") + " " +
                                         content_of(issue));
          if (text.find(q) == std::string::npos) continue;
          json::Object hit;
          hit.insert("id", text_member(issue, "id"));
          hits.push_back(json::Value(std::move(hit)));
        }
    return Response::json(compact(json::Value(std::move(hits))));
  });
  store_route(host, store, "POST", "/api/issues/{id}/move", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value* before = body.find("beforeId");
    return store->edit("issues", json::Object{}, [&](json::Value& all) {
      for (auto& m : all.as_object()) {
        if (!m.value.is_array()) continue;
        json::Value* issue = find_by(m.value, "id", r.params.at("id"));
        if (!issue) continue;
        auto& o = issue->as_object();
        // The status is set before the column is gathered, so the position is worked out among the
        // issues of the target status. Without a status in the request the issue stays in its own
        // column.
        if (const json::Value* status = body.find("status"); status && status->is_string()) o.insert("status", *status);
        const std::string status = text_member(*issue, "status");
        // The column in position order, the moved issue left out.
        std::vector<std::pair<double, std::string>> column;
        for (const auto& other : m.value.as_array()) {
          // Leaving the moved issue out stops its old position from counting as a neighbour. It
          // also means that naming the issue itself as "beforeId" finds nothing and puts it last.
          if (text_member(other, "status") != status || text_member(other, "id") == r.params.at("id")) continue;
          const json::Value* p = other.find("position");
          column.emplace_back(number_of(p), text_member(other, "id"));
        }
        // Being stable, the sort keeps issues with equal positions, such as several without one,
        // in the order of the stored list.
        std::ranges::stable_sort(column, [](const auto& a, const auto& b) { return a.first < b.first; });
        // The default is the end of the column: after positions 0, 1 and 2 the issue gets 3, and
        // in an empty column 0. It stands when "beforeId" is null, absent or not in this column.
        double position = column.empty() ? 0.0 : column.back().first + 1;
        if (before && before->is_string())
          for (std::size_t i = 0; i < column.size(); ++i)
            if (column[i].second == before->as_string()) {
              // Only the moved issue gets a new number; its neighbours keep theirs. With positions
              // 1 and 2, going before the second gives (1 + 2) / 2 = 1.5, and going before the
              // first gives 1 - 1 = 0.
              position = i == 0 ? column[0].first - 1 : (column[i - 1].first + column[i].first) / 2;
              break;
            }
        o.insert("position", position);
        o.insert("updatedAt", json::Value(now_ms()));
        return Response::json(compact(*issue));
      }
      return not_found("issue");
    });
  });
  store_route(host, store, "POST", "/api/issue-labels", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string workspace = text_member(body, "workspaceId");
    const std::string name = text_member(body, "name");
    if (workspace.empty() || name.empty()) return Response::error(400, "a workspace and a name are needed");
    return store->edit("issue-labels", json::Object{}, [&](json::Value& all) {
      json::Value* found = all.as_object().find(workspace);
      // Has to be a reference to the stored list, so that the label pushed below ends up in the
      // record. A workspace without a list gets an empty one put in first.
      json::Value& list = found && found->is_array() ? *found : all.as_object().insert(workspace, json::Array{});
      json::Object label;
      // Numbered from the current length: in a workspace that has two labels the next id ends in
      // "-label-3".
      label.insert("id", workspace + "-label-" + std::to_string(list.as_array().size() + 1));
      label.insert("workspaceId", workspace);
      label.insert("name", name);
      label.insert("color", text_member(body, "color"));
      label.insert("isGroup", false);
      // The list gets a copy because the label itself is moved into the answer on the next line.
      list.as_array().push_back(json::Value(label));
      return Response::json(compact(json::Value(std::move(label))), 201);
    });
  });
  store_route(host, store, "PUT", "/api/workspaces/{id}/icon", [store](const Request& r) {
    const std::string id = r.params.at("id");
    if (r.body.empty()) return Response::error(400, "no picture");
    // Comes first because it also checks the workspace: for an unknown one the handler stops here
    // and no picture is kept.
    auto answer = name_icon_anew(store, id);
    if (answer.status >= 300) return answer;
    return store->edit("workspace-icons", json::Object{}, [&](json::Value& icons) {
      icons.as_object().insert(id, to_hex(r.body));
      return Response::empty();
    });
  });
  store_route(host, store, "GET", "/api/workspaces/{id}/icon", [store](const Request& r) {
    auto icons = store->get("workspace-icons");
    const json::Value* hex = icons && icons->is_object() ? icons->as_object().find(r.params.at("id")) : nullptr;
    if (!hex || !hex->is_string()) return not_found("icon");
    Response out;
    // The type is fixed and not taken from the upload; the bytes are sent back as they came.
    out.content_type = "image/png";
    out.body = from_hex(hex->as_string());
    return out;
  });
  store_route(host, store, "PATCH", "/api/workspaces/{id}/icon", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    // The lookup is made only on an object, so a body of another kind ends in the same 400 as one
    // without a shape.
    const json::Value* shape = body.is_object() ? body.find("shape") : nullptr;
    if (!shape || !shape->is_object() || text_member(*shape, "type").empty())
      return Response::error(400, "a custom icon needs a shape");
    const std::string id = r.params.at("id");
    return store->edit("workspaces", json::Array{}, [&](json::Value& list) {
      json::Value* w = find_by(list, "id", id);
      if (!w) return not_found("workspace");
      // Replaces any earlier appearance as a whole. The "icon" member is left as it is.
      w->as_object().insert("appearance", json::Value(custom_appearance(body, *shape)));
      return Response::empty();
    });
  });
  store_route(host, store, "POST", "/api/workspaces/{id}/icon/url", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string url = body.is_object() ? text_member(body, "url") : std::string();
    if (url.empty()) return Response::error(400, "no url");
    const std::string id = r.params.at("id");
    // Same order as for an uploaded picture: an unknown workspace ends the request before the
    // address is stored.
    auto answer = name_icon_anew(store, id);
    if (answer.status >= 300) return answer;
    return store->edit("workspace-icon-urls", json::Object{}, [&](json::Value& urls) {
      urls.as_object().insert(id, url);
      return Response::empty();
    });
  });
  store_route(host, store, "DELETE", "/api/workspaces/{id}/icon", [store](const Request& r) {
    const std::string id = r.params.at("id");
    return store->edit("workspaces", json::Array{}, [&](json::Value& list) {
      json::Value* w = find_by(list, "id", id);
      if (!w) return not_found("workspace");
      // Both members go, so neither a picture nor a custom icon remains on the workspace. Having
      // neither is no error; the request then succeeds without a change.
      std::erase_if(w->as_object().members(),
                    [](const json::Member& m) { return m.key == "icon" || m.key == "appearance"; });
      return Response::empty();
    });
  });
}

}  // namespace test_support
