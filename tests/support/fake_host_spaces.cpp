// The fake host's changes to workspaces, groups and spaces, kept in its record store:
//   "workspaces"  list of workspace summaries
//   "spaces"      workspace id -> space listing
// Writes change the store, so the next GET shows them; ids of new records are "<kind>-<n>".
// Icons of groups and spaces: PATCH "/api/{groups,spaces}/{id}/icon" with a custom icon
// ({"shape", "color", "fill"?}) makes it the appearance; POST ".../icon/url" ({"url"}) and an
// uploaded picture mark a custom picture; DELETE goes back to the automatic icon.

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "json/json.hpp"
#include "records/workspaces.hpp"
#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;
using Listings = std::map<std::string, records::SpaceListing>;

// One counter serves every kind, so the numbers do not restart per prefix: a first group gets
// "group-1" and a space made right after it "space-2". The counter is static and atomic, so calls
// from several threads still get different numbers, and it runs on for the whole process rather
// than per host or store.
std::string fresh_id(std::string_view kind) {
  static std::atomic<unsigned> next{1};
  return std::string(kind) + "-" + std::to_string(next++);
}

// A missing key, a value that is not a string and a body that is not an object all read as the
// empty string. Callers therefore treat "absent" and "empty" alike; where the two must differ,
// they use body_member instead.
std::string body_text(const json::Value& body, std::string_view key) {
  const json::Value* v = body.is_object() ? body.as_object().find(key) : nullptr;
  return v && v->is_string() ? v->as_string() : std::string();
}
// Null means the key is absent; a key that is present with a null value still gives a pointer. The
// pointer leads into `body`, so the body has to outlive it.
const json::Value* body_member(const json::Value& body, std::string_view key) {
  return body.is_object() ? body.as_object().find(key) : nullptr;
}

// Every listing, changed by `change` and stored back when it answers below 400.
Response edit_listings(const Store& store, const std::function<Response(Listings&)>& change) {
  // The records are turned into typed listings, changed there and written back whole. Because an
  // answer of 400 or more skips the write back, a `change` may alter the listings first and find
  // out later that it must refuse: the half-done work is dropped with the local copy.
  return store->edit("spaces", json::Object{}, [&](json::Value& all) {
    auto listings = json::read<Listings>(json::write_compact(all));
    if (!listings) return Response::error(500, "the spaces are not readable");
    auto answer = change(*listings);
    if (answer.status < 400) all = *json::parse(json::write_compact(*listings));
    return answer;
  });
}

// Looks only at the top level of groups and ungrouped spaces, not into children. Routes built on
// it answer "not found" for a nested worktree, while list_holding_nested finds it.
std::vector<records::SpaceSummary>* list_holding(records::SpaceListing& l, const std::string& id) {
  for (auto& g : l.groups)
    for (const auto& s : g.spaces)
      if (s.id == id) return &g.spaces;
  for (const auto& s : l.ungrouped)
    if (s.id == id) return &l.ungrouped;
  return nullptr;
}

// The list that holds the space at any depth: a group's, the ungrouped, or a space's children.
std::vector<records::SpaceSummary>* list_holding_nested(std::vector<records::SpaceSummary>& spaces, const std::string& id) {
  for (auto& s : spaces) {
    // Checked before going deeper, so the answer is the list that holds the space directly, not
    // one that holds an ancestor.
    if (s.id == id) return &spaces;
    if (auto* inner = list_holding_nested(s.children, id)) return inner;
  }
  return nullptr;
}
std::vector<records::SpaceSummary>* list_holding_nested(records::SpaceListing& l, const std::string& id) {
  for (auto& g : l.groups)
    if (auto* list = list_holding_nested(g.spaces, id)) return list;
  return list_holding_nested(l.ungrouped, id);
}

// Moves the record out, children included, and closes the gap in its list and in the workspace's
// order, so that the caller owns the only copy. It must be put somewhere or it is gone. When no
// listing has the id at its top level, nothing changes and `workspace` is left as it was.
std::optional<records::SpaceSummary> take_space(Listings& all, const std::string& id, std::string* workspace = nullptr) {
  for (auto& [ws, l] : all) {
    auto* list = list_holding(l, id);
    if (!list) continue;
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& s) { return s.id == id; });
    auto space = std::move(*it);
    list->erase(it);
    std::erase(l.order, id);
    if (workspace) *workspace = ws;
    return space;
  }
  return std::nullopt;
}

// The pointer leads into the listing's group vector: adding or erasing a group there can
// invalidate it, so callers finish with it, or move what they need out of it, before they do
// either.
records::GroupListing* find_group(Listings& all, const std::string& id, std::string* workspace = nullptr) {
  for (auto& [ws, l] : all)
    for (auto& g : l.groups)
      if (g.id == id) {
        if (workspace) *workspace = ws;
        return &g;
      }
  return nullptr;
}

void put_ungrouped(records::SpaceListing& l, records::SpaceSummary space) {
  // An empty order stays empty, as it stands for the default order; pushing one id would turn it
  // into a kept order that names only this space. The id is copied here, before the next line
  // moves the record away.
  if (!l.order.empty()) l.order.push_back(space.id);
  l.ungrouped.push_back(std::move(space));
}

// The id is put into the JSON text without escaping, so it must contain no quotes or backslashes.
Response created(const std::string& id) { return Response::json(R"({"id": ")" + id + "\"}"); }

// Unlike the list_holding helpers this gives the record itself, for changes that leave it in its
// place. It searches depth first, a space before its children.
records::SpaceSummary* find_in(std::vector<records::SpaceSummary>& list, const std::string& id) {
  for (auto& space : list) {
    if (space.id == id) return &space;
    if (auto* child = find_in(space.children, id)) return child;
  }
  return nullptr;
}
records::SpaceSummary* find_space_anywhere(Listings& all, const std::string& id) {
  for (auto& [ws, l] : all) {
    for (auto& g : l.groups)
      if (auto* s = find_in(g.spaces, id)) return s;
    if (auto* s = find_in(l.ungrouped, id)) return s;
  }
  return nullptr;
}

}  // namespace

// Shared by the icon routes. A `kind` other than "groups" is taken to mean a space, at any depth,
// so a worktree can have its own icon. An appearance of nullopt clears what was set.
Response set_owner_appearance(const std::shared_ptr<RecordStore>& store, std::string_view kind, const std::string& id,
                              std::optional<records::IconAppearance> appearance) {
  return edit_listings(store, [&](Listings& all) {
    if (kind == "groups") {
      auto* g = find_group(all, id);
      if (!g) return not_found("group");
      g->appearance = std::move(appearance);
      return Response::empty();
    }
    auto* s = find_space_anywhere(all, id);
    if (!s) return not_found("space");
    // Worked out before the next line moves `appearance` away. The flag is true only if there is
    // an appearance with a custom part, so clearing the appearance also clears the flag.
    s->custom_icon = appearance && appearance->custom;
    s->appearance = std::move(appearance);
    return Response::empty();
  });
}

// Marks the owner as having a custom picture without recording which one: the shape is an image
// both in the custom part and in what is drawn, and no address or data goes with it.
records::IconAppearance custom_picture_appearance() {
  records::IconAppearance out;
  out.custom = records::IconCustom{records::icon_shape::Image{}, std::nullopt, std::nullopt};
  out.source = records::IconSource::Custom;
  out.draw = records::icon_shape::Image{};
  return out;
}

void install_space_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "POST", "/api/groups", [store](const Request& r) {
    const auto body = parsed_body(r);
    const std::string name = body_text(body, "name");
    if (name.empty()) return Response::error(400, "a group needs a name");
    std::string ws = body_text(body, "workspaceId");
    return edit_listings(store, [&](Listings& all) {
      // The listings are a map, so the first one is the workspace whose id sorts lowest, which
      // need not be the first in the "workspaces" list.
      if (ws.empty() && !all.empty()) ws = all.begin()->first;
      // Indexing the map makes an empty listing when the workspace has none yet, so the group
      // always has somewhere to go.
      auto& l = all[ws];
      const std::string id = fresh_id("group");
      l.groups.push_back({id, name, std::nullopt, {}});
      // Only a kept order is extended, by the same rule as in put_ungrouped.
      if (!l.order.empty()) l.order.push_back(id);
      return created(id);
    });
  });
  store_route(host, store, "PATCH", "/api/groups/{id}", [store](const Request& r) {
    const auto body = parsed_body(r);
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      std::string ws;
      auto* g = find_group(all, id, &ws);
      if (!g) return not_found("group");
      // The rename comes first and can be combined with a move or a new place in the same request.
      // An empty name leaves the old one.
      if (auto name = body_text(body, "name"); !name.empty()) g->name = name;
      // Moving to another workspace wins over "index", which is then ignored and the group lands
      // last. Naming the workspace it is already in counts as no move, so "index" still applies.
      if (auto to = body_text(body, "workspaceId"); !to.empty() && to != ws) {
        // Taken out by its place, not its id: the moved-from record no longer holds the id, and a
        // search by id would leave it behind as a nameless empty group.
        auto& from = all[ws];
        const auto at = std::ranges::find_if(from.groups, [&](const auto& x) { return &x == g; });
        auto moved = std::move(*at);
        from.groups.erase(at);
        std::erase(from.order, id);
        // This may add a listing to the map, but a std::map keeps its other elements in place, so
        // `from` stays valid.
        auto& into = all[to];
        if (!into.order.empty()) into.order.push_back(id);
        into.groups.push_back(std::move(moved));
      } else if (const json::Value* index = body_member(body, "index"); index && index->is_number()) {
        // {"index": n}: place n of the workspace's top-level order without the group (past the
        // end: last); the groups follow that order.
        auto& l = all[ws];
        auto& order = l.order;
        // The default order is written out before it can be changed: groups first, then ungrouped
        // spaces. Groups g1 and g2 with a space s1 become [g1, g2, s1].
        if (order.empty()) {
          for (const auto& x : l.groups) order.push_back(x.id);
          for (const auto& x : l.ungrouped) order.push_back(x.id);
        }
        // The id leaves before it is put back, so the index counts places among the others. With
        // [g1, g2, s1], moving g1 to 1 gives [g2, s1] and then [g2, g1, s1]; an index of 9 is cut
        // to 2 and gives [g2, s1, g1].
        std::erase(order, id);
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(index->as_unsigned(), order.size())), id);
        // An id that the order does not name gets the place past the end. Such groups sort last,
        // and the stable sort keeps them in their present sequence.
        auto place = [&](const std::string& x) { return std::find(order.begin(), order.end(), x) - order.begin(); };
        std::stable_sort(l.groups.begin(), l.groups.end(), [&](const auto& a, const auto& b) { return place(a.id) < place(b.id); });
      }
      return Response::empty();
    });
  });
  store_route(host, store, "DELETE", "/api/groups/{id}", [store](const Request& r) {
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      std::string ws;
      auto* g = find_group(all, id, &ws);
      if (!g) return not_found("group");
      // The spaces are moved out before the group is erased, since erasing leaves `g` dangling.
      // They then join the ungrouped list at its end, in the sequence they had in the group.
      auto spaces = std::move(g->spaces);
      auto& l = all[ws];
      std::erase_if(l.groups, [&](const auto& x) { return x.id == id; });
      std::erase(l.order, id);
      for (auto& s : spaces) put_ungrouped(l, std::move(s));
      return Response::empty();
    });
  });

  store_route(host, store, "POST", "/api/spaces", [store](const Request& r) {
    const auto body = parsed_body(r);
    const std::string path = body_text(body, "path");
    if (path.empty()) return Response::error(400, "a space needs a folder");
    std::string ws = body_text(body, "workspaceId");
    return edit_listings(store, [&](Listings& all) {
      if (ws.empty() && !all.empty()) ws = all.begin()->first;
      records::SpaceSummary s;
      s.id = fresh_id("space");
      s.kind = records::SpaceKind::Folder;
      s.path = path;
      // The search starts at the last character but one, so a slash at the end is not taken for
      // the separator. "/a/b/" searches back from position 3, finds the slash at 2 and leaves
      // "b/", from which the next lines drop the slash; "/a/b" gives "b" directly. For "/" the
      // name is empty, which is why it is tested before back().
      const auto slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
      s.name = slash == std::string::npos ? path : path.substr(slash + 1);
      if (!s.name.empty() && s.name.back() == '/') s.name.pop_back();
      // Copied because the record, id included, is moved into the listing before the answer is
      // made.
      const std::string id = s.id;
      put_ungrouped(all[ws], std::move(s));
      return created(id);
    });
  });
  store_route(host, store, "PATCH", "/api/spaces/{id}", [store](const Request& r) {
    const auto body = parsed_body(r);
    const std::string id = r.params.at("id");
    const std::string name = body_text(body, "name");
    if (name.empty()) return Response::error(400, "a space needs a name");
    return edit_listings(store, [&](Listings& all) {
      for (auto& [ws, l] : all)
        if (auto* list = list_holding(l, id))
          for (auto& s : *list)
            if (s.id == id) {
              s.name = name;
              return Response::empty();
            }
      return not_found("space");
    });
  });
  store_route(host, store, "DELETE", "/api/spaces/{id}", [store](const Request& r) {
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      // The record taken out is simply dropped, and its children go with it.
      return take_space(all, id) ? Response::empty() : not_found("space");
    });
  });
  // A draft kept: the space loses its draft mark. A draft folded into the space its folder already
  // is: the draft goes and the answer names that space.
  store_route(host, store, "POST", "/api/spaces/{id}/keep", [store](const Request& r) {
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      for (auto& [ws, l] : all)
        if (auto* list = list_holding(l, id))
          for (auto& s : *list)
            if (s.id == id) {
              // Keeping works once: the draft mark is reset below, so a second request for the
              // same space gets this 409.
              if (!s.draft) return Response::error(409, "not a draft");
              s.draft.reset();
              return created(id);
            }
      return not_found("space");
    });
  });
  store_route(host, store, "POST", "/api/spaces/{id}/draft/adopt", [store](const Request& r) {
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      for (auto& [ws, l] : all)
        if (auto* list = list_holding(l, id))
          for (const auto& s : *list)
            if (s.id == id) {
              if (!s.draft || !s.draft->existing_space_id) return Response::error(409, "no space to open");
              // Copied first, because take_space moves the draft's record out and erases it from
              // the very list being looped over. After that call neither `s` nor the loop may be
              // used, so the handler returns at once.
              const std::string existing = *s.draft->existing_space_id;
              (void)take_space(all, id);
              return created(existing);
            }
      return not_found("space");
    });
  });
  store_route(host, store, "POST", "/api/spaces/{id}/position", [store](const Request& r) {
    const auto body = parsed_body(r);
    const json::Value* index = body_member(body, "index");
    if (!index || !index->is_number()) return Response::error(400, "an index is needed");
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      for (auto& [ws, l] : all) {
        // A worktree moves among its repository's other worktrees.
        auto* list = list_holding_nested(l, id);
        if (!list) continue;
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& s) { return s.id == id; });
        auto space = std::move(*it);
        list->erase(it);
        // The index counts places after the removal and is cut to the end. In [a, b, c], moving a
        // to 1 leaves [b, c] and gives [b, a, c].
        const auto at = std::min<std::size_t>(index->as_unsigned(), list->size());
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(space));
        return Response::empty();
      }
      return not_found("space");
    });
  });
  // Into a group by id (with an index), by name (a new name makes the group, an empty one takes
  // the space out), out of its group (groupId null), or to another workspace.
  store_route(host, store, "POST", "/api/spaces/{id}/group", [store](const Request& r) {
    const auto body = parsed_body(r);
    const std::string id = r.params.at("id");
    return edit_listings(store, [&](Listings& all) {
      std::string ws;
      // Taken out before the target is known, so a later index counts the group without this
      // space. If the target turns out not to exist, the 404 keeps edit_listings from storing the
      // removal.
      auto space = take_space(all, id, &ws);
      if (!space) return not_found("space");
      // A workspace in the body wins over group and index: the space arrives there ungrouped.
      if (auto to = body_text(body, "workspaceId"); !to.empty()) {
        put_ungrouped(all[to], std::move(*space));
        return Response::empty();
      }
      auto& l = all[ws];
      records::GroupListing* group = nullptr;
      // Presence is what counts here: a "groupName" that is empty or not a string still takes this
      // branch, leaves `group` null and so takes the space out of its group, even if a "groupId"
      // is sent too.
      if (const json::Value* name = body_member(body, "groupName")) {
        const std::string wanted = name->is_string() ? name->as_string() : std::string();
        if (!wanted.empty()) {
          for (auto& g : l.groups)
            if (g.name == wanted) group = &g;
          if (!group) {
            l.groups.push_back({fresh_id("group"), wanted, std::nullopt, {}});
            if (!l.order.empty()) l.order.push_back(l.groups.back().id);
            // Taken after the push_back, which may have moved the whole vector.
            group = &l.groups.back();
          }
        }
      } else if (auto gid = body_text(body, "groupId"); !gid.empty()) {
        // An id is looked up only in the space's own workspace, and unlike an unknown name, an
        // unknown id does not make a group.
        for (auto& g : l.groups)
          if (g.id == gid) group = &g;
        if (!group) return not_found("group");
      }
      if (!group) {
        put_ungrouped(l, std::move(*space));
        return Response::empty();
      }
      const json::Value* index = body_member(body, "index");
      // Without an index the space goes last. In a group of two, an index of 5 is cut to 2, which
      // is also the end.
      const auto at = index && index->is_number() ? std::min<std::size_t>(index->as_unsigned(), group->spaces.size())
                                                  : group->spaces.size();
      group->spaces.insert(group->spaces.begin() + static_cast<std::ptrdiff_t>(at), std::move(*space));
      return Response::empty();
    });
  });

  store_route(host, store, "POST", "/api/workspaces", [store](const Request& r) {
    const std::string name = body_text(parsed_body(r), "name");
    if (name.empty()) return Response::error(400, "a workspace needs a name");
    // Made ahead of both edits because the workspace record, the key of its listing and the path
    // of its documents space all have to carry the same id.
    const std::string id = fresh_id("workspace");
    auto answer = store->edit("workspaces", json::Array{}, [&](json::Value& list) {
      json::Object w;
      w.insert("id", id);
      w.insert("name", name);
      // Matches the one documents space that the second edit below adds.
      w.insert("spaceCount", 1u);
      list.as_array().push_back(std::move(w));
      return created(id);
    });
    // A workspace comes with the space of its documents, where an agent starts when no project is
    // named (the sidebar's "Documents"), and counts it among its spaces, as the sample's do.
    (void)edit_listings(store, [&](Listings& all) {
      records::SpaceSummary documents;
      documents.id = fresh_id("space");
      documents.kind = records::SpaceKind::Brain;
      documents.name = "Documents";
      documents.path = "/home/dana/.vasdel/workspaces/" + id;
      // Indexing by the new id creates the workspace's listing, so the space routes can find it
      // from the start.
      all[id].ungrouped.push_back(std::move(documents));
      return Response::empty();
    });
    return answer;
  });
  store_route(host, store, "PATCH", "/api/workspaces/{id}", [store](const Request& r) {
    const auto body = parsed_body(r);
    return store->edit("workspaces", json::Array{}, [&](json::Value& list) {
      json::Value* w = find_by(list, "id", r.params.at("id"));
      if (!w) return not_found("workspace");
      if (auto name = body_text(body, "name"); !name.empty()) w->as_object().insert("name", name);
      // {"index": n}: the workspace moves to place n of the list without it (past the end: last).
      if (const json::Value* index = body_member(body, "index"); index && index->is_number()) {
        auto& all = list.as_array();
        // `w` points into this same array, so its distance from the start is its index. The name
        // change above alters a member of the record and does not shift the array.
        const auto from = static_cast<std::ptrdiff_t>(w - all.data());
        // Moved out before the erase, which shifts the later records and leaves `w` pointing at
        // the wrong one. Moving C to 0 in [A, B, C] leaves [A, B] and gives [C, A, B].
        json::Value moved = std::move(all[static_cast<std::size_t>(from)]);
        all.erase(all.begin() + from);
        const auto at = std::min<std::size_t>(index->as_unsigned(), all.size());
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
      }
      return Response::empty();
    });
  });
  store_route(host, store, "DELETE", "/api/workspaces/{id}", [store](const Request& r) {
    // Like a real host, a workspace goes only once it is empty: the page says so, and a
    // sample that erased nine spaces at once would teach the opposite.
    const Response held = edit_listings(store, [&](Listings& all) {
      const auto it = all.find(r.params.at("id"));
      // No listing means no spaces to protect. Whether the workspace exists at all is decided by
      // the erase below, which answers 404 if it does not.
      if (it == all.end()) return Response::empty();
      // The documents space counts like any other, so even a workspace just made is refused until
      // that space is moved or removed. Groups without spaces do not hold it back.
      bool any = !it->second.ungrouped.empty();
      for (const auto& g : it->second.groups) any = any || !g.spaces.empty();
      return any ? Response::error(409, "The workspace still has spaces: move or remove them first.") : Response::empty();
    });
    if (held.status >= 400) return held;
    return store->edit("workspaces", json::Array{}, [&](json::Value& list) {
      return erase_by(list, "id", r.params.at("id")) ? Response::empty() : not_found("workspace");
    });
  });
  for (const char* kind : {"groups", "spaces"}) {
    const std::string base = std::string("/api/") + kind + "/{id}/icon";
    // `kind` is captured as a bare pointer, which stays valid after the loop because it points to
    // a string literal.
    store_route(host, store, "PATCH", base, [store, kind](const Request& r) {
      auto icon = json::read<records::IconCustom>(r.body);
      if (!icon) return Response::error(400, "a custom icon needs a shape");
      records::IconAppearance out;
      // The choice is stored twice: as the custom part, which also sets a space's custom_icon
      // flag, and as the resolved shape, color and fill.
      out.custom = *icon;
      out.source = records::IconSource::Custom;
      out.draw = icon->shape;
      out.color = icon->color;
      out.fill = icon->fill;
      return set_owner_appearance(store, kind, r.params.at("id"), std::move(out));
    });
    store_route(host, store, "POST", base + "/url", [store, kind](const Request& r) {
      // The url only has to be a string that is not empty; it is neither fetched nor kept.
      if (body_text(parsed_body(r), "url").empty()) return Response::error(400, "no url");
      return set_owner_appearance(store, kind, r.params.at("id"), custom_picture_appearance());
    });
  }
}

}  // namespace test_support
