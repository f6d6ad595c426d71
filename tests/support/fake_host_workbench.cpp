// The fake host's tab and pane changes, made on the "tabs" collection (space id -> tabs) that
// GET /api/spaces/{}/tabs answers, so a later read shows them:
//   POST   /api/spaces/{space}/tabs                 a new tab with one pane (an agent's start also goes to "started-agents")
//   PATCH  /api/tabs/{tab}                          rename
//   DELETE /api/tabs/{tab}                          close; answers the closed tab under "closed"
//   POST   /api/tabs/{tab}/pin                      a preview tab becomes an ordinary one
//   PATCH  /api/tabs/{tab}/position                 move among the space's tabs
//   POST   /api/tabs/{tab}/merge                    the tab's panes join another tab, right of its own
//   PATCH  /api/tabs/{tab}/layout                   a split's ratio
//   POST   /api/tabs/{tab}/panes                    split a pane (a shell, an agent or a file)
//   PATCH  /api/tabs/{tab}/panes/{pane}             rename a pane
//   DELETE /api/tabs/{tab}/panes/{pane}             close; the last pane closes the tab
//   POST   /api/tabs/{tab}/panes/{pane}/move        beside another pane, or in its place
//   POST   /api/tabs/{tab}/panes/{pane}/to-tab      into another tab
//   POST   /api/tabs/{tab}/panes/{pane}/detach      into a tab of its own
//   POST   /api/tabs/{tab}/panes/{pane}/restart-agent
// An agent's new pane starts its conversation as a host does: the pane names it, and it joins
// "conversations" with a live chat state, so a new chat answers and a new agent is listed.
// and which workspace a space belongs to (GET /api/locate/space/{id}), from "spaces".

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "records/tabs.hpp"
#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using records::PaneLayout;
using records::PaneSummary;
using records::TabSummary;
using Store = std::shared_ptr<RecordStore>;
using SpaceTabs = std::vector<TabSummary>;

// The collection as records, by space, in the order the host keeps them.
struct AllTabs {
  // A vector of pairs rather than a map, so the spaces are written back in the order they were
  // read; a space added by of_space goes last.
  std::vector<std::pair<std::string, SpaceTabs>> spaces;

  // Searches the spaces in turn, since a route names a tab without its space. `in`, when given,
  // receives the list holding the tab, which a caller needs to erase it. Null, with `in`
  // untouched, when no tab has the id. Both pointers reach into the vectors, so adding or erasing
  // tabs can leave them stale: look the tab up again after that.
  TabSummary* find(const std::string& tab_id, SpaceTabs** in = nullptr) {
    for (auto& [space, tabs] : spaces)
      for (auto& t : tabs)
        if (t.id == tab_id) {
          if (in) *in = &tabs;
          return &t;
        }
    return nullptr;
  }
  // Never fails: a space not seen before gets an empty list, which is stored if the change
  // succeeds. Adding it can move the other lists, so an earlier pointer to a list must not be used
  // after the call.
  SpaceTabs& of_space(const std::string& space_id) {
    for (auto& [space, tabs] : spaces)
      if (space == space_id) return tabs;
    spaces.emplace_back(space_id, SpaceTabs{});
    return spaces.back().second;
  }
};

// Lenient on purpose of the type: a collection that is no object gives no spaces, and a space
// whose tabs do not read as records is kept under its key with an empty list.
AllTabs read_all(const json::Value& collection) {
  AllTabs all;
  if (!collection.is_object()) return all;
  for (const auto& m : collection.as_object()) {
    auto tabs = json::read<SpaceTabs>(m.value);
    all.spaces.emplace_back(m.key, tabs ? std::move(*tabs) : SpaceTabs{});
  }
  return all;
}

// Goes through compact JSON text and back to a plain value, so the stored form has the field names
// and shapes that the record writer gives.
json::Value to_value(const AllTabs& all) {
  json::Object o;
  for (const auto& [space, tabs] : all.spaces) o.insert(space, *json::read<json::Value>(json::write_compact(tabs)));
  return o;
}

// Runs `change` on the records and stores them back when it answers 2xx.
Response with_tabs(const Store& store, const std::function<Response(AllTabs&)>& change) {
  // `change` works on a copy of the records, and the collection is replaced only after it answers.
  // A route may therefore give up halfway, with the copy already altered, and nothing of it is
  // kept. The callback runs inside the store's edit, so work that needs other collections belongs
  // before or after with_tabs, as the routes do with tool_of_seat and start_conversation.
  return store->edit("tabs", json::Object{}, [&](json::Value& collection) {
    AllTabs all = read_all(collection);
    Response r = change(all);
    if (r.status < 300) collection = to_value(all);
    return r;
  });
}

// The same writer as to_value uses, so a tab in an answer has the same form as the tab that is
// stored.
template <typename T>
Response answer(const T& value) {
  return Response::json(json::write_compact(value));
}

// Empty for a body that is no object, a missing key, a value that is not a string, and a string
// that is itself empty. Callers cannot tell these apart: a rename without "name" clears the name
// just as an empty one does.
std::string text_of(const json::Value& body, std::string_view key) {
  const json::Value* v = body.is_object() ? body.as_object().find(key) : nullptr;
  return v && v->is_string() ? v->as_string() : std::string();
}

// Ids the host has not given yet in this tab: panes "<tab>-p<n>", splits "<tab>-s<n>".
std::string fresh_id(const TabSummary& tab, std::string_view kind) {
  // Takes the lowest free number, so a gap is filled: with "x-p1" and "x-p3" in tab "x", the next
  // pane is "x-p2". What was just made must be put in the tab before asking again for the same
  // kind, or the same id comes back.
  for (unsigned n = 1;; ++n) {
    std::string id = fmt::format("{}-{}{}", tab.id, kind, n);
    bool used = std::any_of(tab.panes.begin(), tab.panes.end(), [&](const auto& p) { return p.id == id; });
    // A std::function because the lambda calls itself to walk both halves of each split. It
    // compares split ids only; pane ids were checked in the tab's pane list above.
    std::function<bool(const PaneLayout&)> in_layout = [&](const PaneLayout& l) {
      if (const auto* s = std::get_if<PaneLayout::Split>(&l)) return s->id == id || in_layout(*s->first) || in_layout(*s->second);
      return false;
    };
    if (!used && !in_layout(tab.layout)) return id;
  }
}

// One above the highest in use, so unlike the ids a gap is not filled: panes 1 and 3 give 4. A tab
// without panes gives 1.
std::uint32_t next_pane_number(const TabSummary& tab) {
  std::uint32_t n = 0;
  for (const auto& p : tab.panes) n = std::max(n, p.number);
  return n + 1;
}

// Replaces the leaf `pane_id` with `replacement`; false when it is not there.
bool replace_leaf(PaneLayout& layout, const std::string& pane_id, const PaneLayout& replacement) {
  // A leaf ends the walk either way. After a match the new subtree is not searched, so
  // `replacement` may itself hold `pane_id`, as it does when a pane is split and becomes one half
  // of the new split.
  if (auto* p = std::get_if<PaneLayout::Pane>(&layout)) {
    if (p->pane_id != pane_id) return false;
    layout = replacement;
    return true;
  }
  auto& s = std::get<PaneLayout::Split>(layout);
  // The `||` stops at the first match, so at most one leaf changes; the halves are tried first to
  // second.
  return replace_leaf(*s.first, pane_id, replacement) || replace_leaf(*s.second, pane_id, replacement);
}

// Takes the leaf out: its split gives way to the sibling. False for a lone pane.
bool remove_leaf(PaneLayout& layout, const std::string& pane_id) {
  // Looks one level ahead, because it is the parent split that must be replaced. In split(a,
  // split(b, c)), taking out b finds nothing at the top, goes down into the second half and leaves
  // split(a, c).
  auto* s = std::get_if<PaneLayout::Split>(&layout);
  if (!s) return false;
  auto is_leaf = [&](const PaneLayout& l) {
    const auto* p = std::get_if<PaneLayout::Pane>(&l);
    return p && p->pane_id == pane_id;
  };
  if (is_leaf(*s->first)) {
    // The sibling is copied out first: it is owned by the split that the assignment to `layout`
    // destroys.
    PaneLayout rest = *s->second;
    layout = std::move(rest);
    return true;
  }
  if (is_leaf(*s->second)) {
    PaneLayout rest = *s->first;
    layout = std::move(rest);
    return true;
  }
  return remove_leaf(*s->first, pane_id) || remove_leaf(*s->second, pane_id);
}

// Half and half to begin with; the layout route changes the ratio later. `first` is the left or
// upper part and `second` the right or lower one, which the move route relies on for its sides.
PaneLayout split_of(std::string id, records::SplitDirection direction, PaneLayout first, PaneLayout second) {
  PaneLayout::Split s;
  s.id = std::move(id);
  s.direction = direction;
  s.ratio = 0.5f;
  s.first = std::move(first);
  s.second = std::move(second);
  return PaneLayout(std::move(s));
}

void refresh_tab_activity(TabSummary& tab) {
  // Cleared first, so the activity of a pane that has left does not linger. Then the highest enum
  // value among the panes wins, which makes the order of AgentActivity's values matter here.
  // Without any active pane the tab has none.
  tab.activity.reset();
  for (const auto& p : tab.panes)
    if (p.activity && (!tab.activity || static_cast<int>(*p.activity) > static_cast<int>(*tab.activity)))
      tab.activity = p.activity;
}

// The "agent" object of a request, or null when the body has none or it is something other than an
// object.
const json::Value* agent_options(const json::Value& spec) {
  const json::Value* agent = spec.is_object() ? spec.as_object().find("agent") : nullptr;
  return agent && agent->is_object() ? agent : nullptr;
}

// `tool`: what an agent pane runs, looked up before the tabs are taken (the store is held then).
PaneSummary new_pane(const TabSummary& tab, const json::Value& spec, const std::string& tool) {
  // The id and number are worked out from the panes `tab` holds now, and the pane is only
  // returned: the caller must add it to the tab and to its layout. A kind other than "file" or
  // "agent", or none, gives a plain pane with no tool and no conversation.
  PaneSummary pane;
  pane.id = fresh_id(tab, "p");
  pane.number = next_pane_number(tab);
  pane.label = std::to_string(pane.number);
  const std::string kind = text_of(spec, "kind");
  if (kind == "file") {
    const std::string path = text_of(spec, "path");
    // The name is what follows the last slash: "src/a.cpp" gives "a.cpp". Without a slash
    // find_last_of gives npos, which wraps to 0 when 1 is added, so the whole path is the name.
    pane.file = records::PaneFileRef{path, path.substr(path.find_last_of('/') + 1)};
  } else if (kind == "agent") {
    pane.tool = tool;
    pane.activity = records::AgentActivity::Idle;
    const json::Value* agent = agent_options(spec);
    // The mode is accepted inside "agent" or beside it; "chat" in either place is enough, and
    // anything else means a terminal.
    const bool chat = (agent && text_of(*agent, "mode") == "chat") || text_of(spec, "mode") == "chat";
    pane.mode = chat ? records::ConversationMode::Chat : records::ConversationMode::Terminal;
    pane.title = chat ? "New chat" : "New agent";
    // Built from the pane's id, and its presence is what marks the pane as an agent's for
    // start_conversation and end_conversations_of.
    pane.conversation_id = "conv-" + pane.id;
  }
  return pane;
}

// The conversation an agent's new pane started.
void start_conversation(const Store& store, const TabSummary& tab, const PaneSummary& pane, const json::Value& spec) {
  // Lets the routes call this for every new pane: a shell or a file has no conversation and is
  // skipped. It edits the store itself, so it runs after with_tabs has returned, on copies of the
  // tab and pane.
  if (!pane.conversation_id) return;
  std::size_t index = 0;
  while (index < tab.panes.size() && tab.panes[index].id != pane.id) ++index;
  StartedAgent started;
  started.conversation_id = *pane.conversation_id;
  started.agent_session_id = "agent-" + pane.id;
  started.space_id = tab.space_id;
  started.tab_id = tab.id;
  started.tab_number = tab.number;
  started.tab_label = tab.label;
  started.label_source = tab.label_source == records::LabelSource::Name    ? "name"
                         : tab.label_source == records::LabelSource::Agent ? "agent"
                                                                           : "number";
  // Counted from 0 in the tab's pane list, so `tab` must be a copy taken after the pane was added;
  // otherwise this would be the number of panes.
  started.pane_index = index;
  started.title = pane.title.value_or("New agent");
  started.chat = pane.mode == records::ConversationMode::Chat;
  started.seat = agent_seat(spec);
  record_started_agent(store, started);
}

// Looks through the tabs of all spaces, not only this one, because routes find a tab by its id
// alone. With "s-t1" and "s-t3" in use, space "s" gets "s-t2".
std::string next_tab_id(AllTabs& all, const std::string& space) {
  for (unsigned n = 1;; ++n) {
    std::string id = fmt::format("{}-t{}", space, n);
    if (!all.find(id)) return id;
  }
}

// One above the highest in this space, or 1 for an empty one. Closing a tab in the middle leaves
// its number unused until a move renumbers them.
std::uint32_t next_tab_number(const SpaceTabs& tabs) {
  std::uint32_t n = 0;
  for (const auto& t : tabs) n = std::max(n, t.number);
  return n + 1;
}

// Takes the pane out of its tab; the tab leaves its space when it was the last pane.
std::optional<PaneSummary> take_pane(AllTabs& all, const std::string& tab_id, const std::string& pane_id,
                                     bool& tab_gone) {
  // Nothing is changed, `tab_gone` included, when the tab or the pane is not found, so callers
  // start it as false.
  SpaceTabs* space = nullptr;
  TabSummary* tab = all.find(tab_id, &space);
  if (!tab) return std::nullopt;
  auto it = std::find_if(tab->panes.begin(), tab->panes.end(), [&](const auto& p) { return p.id == pane_id; });
  if (it == tab->panes.end()) return std::nullopt;
  // Copied before the erase, which ends the life of the element `it` points to.
  PaneSummary pane = *it;
  tab->panes.erase(it);
  tab_gone = tab->panes.empty();
  if (tab_gone) {
    // The later tabs of the space shift down, so `tab` and pointers callers hold into this list
    // are stale from here; they look their tabs up again.
    std::erase_if(*space, [&](const auto& t) { return t.id == tab_id; });
  } else {
    // The layout must lose the pane together with the list. Another pane remains, so the layout is
    // a split and the sibling takes its place.
    remove_leaf(tab->layout, pane_id);
    refresh_tab_activity(*tab);
  }
  return pane;
}

}  // namespace

// The seat inside "agent" wins over one beside it, and an empty one counts as not given. The
// result is never empty, so callers need no check of their own.
std::string agent_seat(const json::Value& spec) {
  const json::Value* agent = spec.is_object() ? spec.as_object().find("agent") : nullptr;
  std::string seat = agent && agent->is_object() ? text_of(*agent, "seat") : std::string();
  if (seat.empty()) seat = text_of(spec, "seat");
  return seat.empty() ? std::string("claude-work") : seat;
}

std::string tool_of_seat(const Store& store, const std::string& seat) {
  // A listed seat with a "tool" decides. A seat that is unknown, or listed without one, falls
  // through to the part of its name before the colon.
  if (auto seats = copied(store->get("seats")))
    if (const json::Value* found = find_by(*seats, "seat", seat))
      if (std::string tool = text_of(*found, "tool"); !tool.empty()) return tool;
  // "a:b" gives "a"; without a colon find gives npos and the whole seat is the key. Only an empty
  // seat or one that starts with a colon reaches the default.
  const std::string key = seat.substr(0, seat.find(':'));
  return key.empty() ? std::string("claude") : key;
}

// Makes two records under the same id, one after the other: the entry in the conversation list,
// and the state that a chat view reads. Each edit is separate, so a reader between them can see
// the listed conversation before its state.
void record_started_agent(const Store& store, const StartedAgent& started) {
  const std::string& id = started.conversation_id;
  const std::string tool = tool_of_seat(store, started.seat);  // before any record is held
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  json::Object summary;
  summary.insert("id", id);
  summary.insert("seat", started.seat);
  summary.insert("agentSessionId", started.agent_session_id);
  summary.insert("mode", started.chat ? "chat" : "terminal");
  summary.insert("spaceId", started.space_id);
  summary.insert("title", started.title);
  summary.insert("activity", "idle");
  summary.insert("steps", json::Array{});
  summary.insert("writtenPaths", json::Array{});
  summary.insert("terminalOpen", true);
  json::Object where;
  where.insert("id", started.tab_id);
  where.insert("number", static_cast<std::int64_t>(started.tab_number));
  where.insert("label", started.tab_label);
  where.insert("labelSource", started.label_source);
  where.insert("pane", static_cast<std::int64_t>(started.pane_index));
  summary.insert("tab", std::move(where));
  summary.insert("lastActivityAt", static_cast<std::int64_t>(now_ms));
  summary.insert("seen", true);
  (void)store->edit("conversations", json::Array{}, [&](json::Value& list) {
    if (!list.is_array()) list = json::Array{};
    auto& items = list.as_array();
    // At the front, so the newest conversation comes first. `summary` is moved from here and is
    // not to be used afterwards.
    items.insert(items.begin(), json::Value(std::move(summary)));
    return Response::empty();
  });
  (void)store->edit("conversation-state", json::Object{}, [&](json::Value& all) {
    if (!all.is_object()) all = json::Object{};
    json::Object state;
    state.insert("live", true);
    json::Object context;
    context.insert("conversationId", id);
    context.insert("seat", started.seat);
    context.insert("tool", tool);
    state.insert("context", std::move(context));
    json::Object history;
    // An empty list rather than none, so the chat has a history to show from the start.
    history.insert("messages", json::Array{});
    state.insert("chat", std::move(history));
    all.as_object().insert(id, std::move(state));
    return Response::empty();
  });
}

namespace {
// Spaces nest through "children", so this goes down the whole tree. A value that is no list holds
// nothing, which also ends the walk at a malformed "children".
bool listing_holds(const json::Value& spaces, const std::string& id) {
  if (!spaces.is_array()) return false;
  for (const auto& s : spaces.as_array()) {
    if (text_of(s, "id") == id) return true;
    if (const json::Value* children = s.is_object() ? s.as_object().find("children") : nullptr)
      if (listing_holds(*children, id)) return true;
  }
  return false;
}
}  // namespace

namespace {

// Closing a tab or a pane stops the agents of its panes and archives their conversations, as a
// host does: they leave the active list, no longer working. Whether any was listed.
bool end_conversations_of(RecordStore& store, const std::vector<PaneSummary>& panes) {
  // Set only for a conversation that was found, so callers announce a change just when the list
  // did change. Closing shells and files leaves it false.
  bool ended = false;
  (void)store.edit("conversations", json::Array{}, [&](json::Value& list) {
    for (const auto& pane : panes) {
      if (!pane.conversation_id) continue;
      // A pane can name a conversation the list does not have, for instance one from a seed; it is
      // passed over and the other panes still go on.
      json::Value* summary = find_by(list, "id", *pane.conversation_id);
      if (!summary || !summary->is_object()) continue;
      summary->as_object().insert("archived", true);
      summary->as_object().insert("activity", "idle");
      ended = true;
    }
    return Response::empty();
  });
  return ended;
}

}  // namespace

// Each handler holds its own copy of the shared pointer, so the store lives as long as the routes
// do. The two DELETE handlers also hold `host` by reference to publish events, so the host must
// outlive them.
void install_workbench_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "GET", "/api/locate/space/{id}", [store](const Request& r) {
    const std::string id = r.params.at("id");
    auto all = store->get("spaces");
    if (all && all->is_object())
      for (const auto& ws : all->as_object()) {
        // Spaces sit either in a workspace's groups or in its ungrouped list, and both are
        // searched. The first workspace that holds the space is the answer, its key being the id.
        bool held = false;
        if (const json::Value* groups = ws.value.find("groups"); groups && groups->is_array())
          for (const auto& g : groups->as_array())
            if (const json::Value* spaces = g.find("spaces")) held |= listing_holds(*spaces, id);
        if (const json::Value* ungrouped = ws.value.find("ungrouped")) held |= listing_holds(*ungrouped, id);
        if (held) return Response::json(fmt::format(R"({{"workspaceId":"{}"}})", ws.key));
      }
    return not_found("space");
  });
  store_route(host, store, "POST", "/api/spaces/{space}/tabs", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    // Looked up for shells and files too, where new_pane ignores it: it has to be known before
    // with_tabs starts.
    const std::string tool = tool_of_seat(store, agent_seat(body));
    // What each agent was started with (tool, account, model, ...), for a script to read back
    // from GET /api/started-agents.
    if (text_of(body, "kind") == "agent")
      (void)store->edit("started-agents", json::Array{}, [&](json::Value& all) {
        if (!all.is_array()) all = json::Array{};
        all.as_array().push_back(body);
        return Response::empty();
      });
    // Carries a copy out of the edit, because the conversation can only be recorded once the tabs
    // are stored.
    std::optional<TabSummary> made;
    Response answered = with_tabs(store, [&](AllTabs& all) {
      const std::string space = r.params.at("space");
      SpaceTabs& tabs = all.of_space(space);
      TabSummary tab;
      tab.id = next_tab_id(all, space);
      tab.space_id = space;
      tab.number = next_tab_number(tabs);
      tab.label = std::to_string(tab.number);
      tab.label_source = records::LabelSource::Number;
      // A new tab follows the naming of the space's first tab; in an empty space it keeps the
      // record's default.
      if (!tabs.empty()) tab.naming = tabs.front().naming;
      tab.panes.push_back(new_pane(tab, body, tool));
      // The layout is set after the pane exists, since the leaf must carry the id new_pane chose.
      // Pane list and layout always have to name the same panes.
      tab.layout = PaneLayout(PaneLayout::Pane{tab.panes.front().id});
      refresh_tab_activity(tab);
      tabs.push_back(tab);
      made = tab;
      return answer(tab);
    });
    if (made && answered.status < 300) start_conversation(store, *made, made->panes.front(), body);
    return answered;
  });
  store_route(host, store, "PATCH", "/api/tabs/{tab}", [store](const Request& r) {
    // An absent name and an empty one both ask for the automatic name.
    const std::string name = text_of(parsed_body(r), "name");
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      if (!tab) return not_found("tab");
      if (name.empty()) {
        // Without its own name the tab takes its automatic one again: the file its pane shows, else
        // its number.
        tab->name.reset();
        const bool file = !tab->panes.empty() && tab->panes.front().file;
        tab->label = file ? tab->panes.front().file->name : std::to_string(tab->number);
        tab->label_source = file ? records::LabelSource::Agent : records::LabelSource::Number;
      } else {
        tab->name = name;
        tab->label = name;
        tab->label_source = records::LabelSource::Name;
      }
      return answer(*tab);
    });
  });
  store_route(host, store, "DELETE", "/api/tabs/{tab}", [store, &host](const Request& r) {
    std::optional<TabSummary> taken;
    Response closed = with_tabs(store, [&](AllTabs& all) {
      SpaceTabs* space = nullptr;
      TabSummary* tab = all.find(r.params.at("tab"), &space);
      if (!tab) return not_found("tab");
      // Its place in the space goes with it, so that a reopen puts it back there.
      const auto index = static_cast<std::size_t>(tab - space->data());
      std::string closed = fmt::format(R"({{"closed":{{"tabId":"{}","spaceId":"{}","index":{}}}}})", tab->id,
                                       tab->space_id, index);
      // A copy, as the erase shifts tabs over the place `tab` points to and the comparison would
      // otherwise read an id that changes under it.
      const std::string id = tab->id;
      taken = *tab;
      std::erase_if(*space, [&](const auto& t) { return t.id == id; });
      return Response::json(std::move(closed));
    });
    // Kept for POST /api/tabs/reopen.
    if (taken)
      (void)store->edit("closed-tabs", json::Object{}, [&](json::Value& kept) {
        // Keyed by tab id and written by the record writer, with panes and layout as they were at
        // closing.
        kept.as_object().insert(taken->id, *json::parse(json::write_compact(*taken)));
        return Response::empty();
      });
    // The event comes after the edits, so a client that reads again on hearing it finds the
    // conversations already archived.
    if (taken && end_conversations_of(*store, taken->panes)) host.publish_event(R"({"type":"changed","topic":"conversations"})");
    return closed;
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/pin", [store](const Request& r) {
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      if (!tab) return not_found("tab");
      // A tab that is already ordinary is answered unchanged, so pinning twice does no harm.
      tab->preview = false;
      return answer(*tab);
    });
  });
  store_route(host, store, "PATCH", "/api/tabs/{tab}/position", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const json::Value* index = body.is_object() ? body.as_object().find("index") : nullptr;
    return with_tabs(store, [&](AllTabs& all) {
      SpaceTabs* space = nullptr;
      TabSummary* tab = all.find(r.params.at("tab"), &space);
      // The index must be a whole number of 0 or more; a missing, negative or fractional one gets
      // the same answer as an unknown tab.
      if (!tab || !index || index->kind() != json::Value::Kind::Unsigned) return not_found("tab");
      TabSummary moved = *tab;
      std::erase_if(*space, [&](const auto& t) { return t.id == moved.id; });
      // Counts places with the tab already taken out. Moving A to 2 in A, B, C leaves B, C and
      // inserts at 2: B, C, A. A larger index is cut to the end of the list.
      const auto at = std::min<std::size_t>(index->as_unsigned(), space->size());
      space->insert(space->begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
      // The numbers follow the new order, and a tab named by its number shows the new one.
      for (std::size_t i = 0; i < space->size(); ++i) {
        TabSummary& t = (*space)[i];
        const auto number = static_cast<std::uint32_t>(i + 1);
        // Compared before the number is overwritten below. Tabs labelled by a name or an agent get
        // the new number but keep their label.
        if (t.number != number && t.label_source == records::LabelSource::Number) t.label = std::to_string(number);
        t.number = number;
      }
      // The whole space is answered, since a move can renumber tabs other than the one moved.
      return answer(*space);
    });
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/merge", [store](const Request& r) {
    const std::string other = text_of(parsed_body(r), "tabId");
    return with_tabs(store, [&](AllTabs& all) {
      SpaceTabs* space = nullptr;
      TabSummary* dragged = all.find(r.params.at("tab"), &space);
      // The target may be in another space, as find searches them all; only the dragged tab's list
      // loses an element.
      TabSummary* target = all.find(other);
      if (!dragged || !target || dragged == target) return not_found("tab");
      TabSummary joined = *target;
      for (auto p : dragged->panes) {
        // Worked out anew for each pane, after the one before was added: panes 1 and 2 joining a
        // tab with 1 and 2 become 3 and 4. Their ids stay, so the dragged layout still fits them.
        p.number = next_pane_number(joined);
        p.label = std::to_string(p.number);
        joined.panes.push_back(std::move(p));
      }
      joined.layout = split_of(fresh_id(joined, "s"), records::SplitDirection::Right, joined.layout, dragged->layout);
      refresh_tab_activity(joined);
      *target = joined;
      // The target was written back before this erase, which can shift it when both tabs are in
      // one space. The id is copied for the same reason.
      const std::string gone = dragged->id;
      std::erase_if(*space, [&](const auto& t) { return t.id == gone; });
      return answer(joined);
    });
  });
  store_route(host, store, "PATCH", "/api/tabs/{tab}/layout", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string split = text_of(body, "splitId");
    const json::Value* ratio = body.is_object() ? body.as_object().find("ratio") : nullptr;
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      if (!tab) return not_found("tab");
      if (!ratio || !ratio->is_number()) return Response::error(400, "a ratio is needed");
      const double value = ratio->kind() == json::Value::Kind::Float ? ratio->as_float()
                                                                      : static_cast<double>(ratio->as_unsigned());
      std::function<bool(PaneLayout&)> set = [&](PaneLayout& l) {
        auto* s = std::get_if<PaneLayout::Split>(&l);
        if (!s) return false;
        if (s->id == split) {
          // Held between 0.05 and 0.95 so that neither side vanishes: 0 becomes 0.05 and 2 becomes
          // 0.95.
          s->ratio = static_cast<float>(std::clamp(value, 0.05, 0.95));
          return true;
        }
        return set(*s->first) || set(*s->second);
      };
      // Walks the splits depth first and stops at the one named; a tab with a single pane has
      // none, so it answers that the split is not found.
      if (!set(tab->layout)) return not_found("split");
      return answer(*tab);
    });
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/panes", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string tool = tool_of_seat(store, agent_seat(body));
    std::optional<std::pair<TabSummary, PaneSummary>> made;
    Response answered = with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      if (!tab) return not_found("tab");
      const std::string beside = text_of(body, "paneId");
      PaneSummary pane = new_pane(*tab, body, tool);
      const auto direction =
          text_of(body, "direction") == "down" ? records::SplitDirection::Down : records::SplitDirection::Right;
      // The old pane stays first, left or above, and the new one comes after it. The split is
      // built before it is known whether `beside` exists; replace_leaf finds that out.
      PaneLayout split = split_of(fresh_id(*tab, "s"), direction, PaneLayout(PaneLayout::Pane{beside}),
                                  PaneLayout(PaneLayout::Pane{pane.id}));
      if (!replace_leaf(tab->layout, beside, split)) return not_found("pane");
      tab->panes.push_back(pane);
      refresh_tab_activity(*tab);
      // Copied after the pane was added, so that start_conversation finds its index in the tab.
      made.emplace(*tab, std::move(pane));
      return answer(*tab);
    });
    if (made && answered.status < 300) start_conversation(store, made->first, made->second, body);
    return answered;
  });
  store_route(host, store, "PATCH", "/api/tabs/{tab}/panes/{pane}", [store](const Request& r) {
    const std::string name = text_of(parsed_body(r), "name");
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      if (!tab) return not_found("tab");
      for (auto& p : tab->panes)
        if (p.id == r.params.at("pane")) {
          // Only the name changes; the pane's label keeps its number.
          if (name.empty()) {
            p.name.reset();
          } else {
            p.name = name;
          }
          return answer(*tab);
        }
      return not_found("pane");
    });
  });
  store_route(host, store, "DELETE", "/api/tabs/{tab}/panes/{pane}", [store, &host](const Request& r) {
    std::optional<PaneSummary> taken;
    Response closed = with_tabs(store, [&](AllTabs& all) {
      bool gone = false;
      taken = take_pane(all, r.params.at("tab"), r.params.at("pane"), gone);
      if (!taken) return not_found("pane");
      records::ClosedPane closed;
      // A tab in the answer tells that it survived; when the last pane was closed the field stays
      // unset. The lookup cannot fail here, because take_pane removes the tab only when it sets
      // `gone`.
      if (!gone) closed.tab = *all.find(r.params.at("tab"));
      return answer(closed);
    });
    if (taken && end_conversations_of(*store, {*taken})) host.publish_event(R"({"type":"changed","topic":"conversations"})");
    return closed;
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/panes/{pane}/move", [store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string target = text_of(body, "targetPaneId");
    const std::string side = text_of(body, "side");
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      const std::string moved = r.params.at("pane");
      // A pane cannot be moved beside itself: it would be taken out of the layout and its target
      // would be gone with it.
      if (!tab || moved == target) return not_found("pane");
      const bool has_target = std::any_of(tab->panes.begin(), tab->panes.end(), [&](auto& p) { return p.id == target; });
      const bool has_moved = std::any_of(tab->panes.begin(), tab->panes.end(), [&](auto& p) { return p.id == moved; });
      if (!has_target || !has_moved) return not_found("pane");
      if (side == "center" || side.empty()) {
        // In each other's place.
        replace_leaf(tab->layout, target, PaneLayout(PaneLayout::Pane{"\x01"}));
        replace_leaf(tab->layout, moved, PaneLayout(PaneLayout::Pane{target}));
        replace_leaf(tab->layout, "\x01", PaneLayout(PaneLayout::Pane{moved}));
        return answer(*tab);
      }
      // Out before in, or the layout would name the pane twice. In split(a, split(b, c)), a moved
      // below c gives split(b, c) first and then split(b, split(c, a)).
      remove_leaf(tab->layout, moved);
      const auto direction = side == "top" || side == "bottom" ? records::SplitDirection::Down
                                                               : records::SplitDirection::Right;
      // Left and top put the moved pane first. A side that is none of the four names acts like
      // "right".
      const bool first = side == "left" || side == "top";
      PaneLayout a = PaneLayout(PaneLayout::Pane{moved}), b = PaneLayout(PaneLayout::Pane{target});
      replace_leaf(tab->layout, target, first ? split_of(fresh_id(*tab, "s"), direction, a, b)
                                              : split_of(fresh_id(*tab, "s"), direction, b, a));
      return answer(*tab);
    });
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/panes/{pane}/to-tab", [store](const Request& r) {
    const std::string target_id = text_of(parsed_body(r), "tabId");
    return with_tabs(store, [&](AllTabs& all) {
      // Checked before the pane is taken. As the target differs from the source, the source tab
      // may vanish without taking the target with it.
      if (!all.find(target_id) || target_id == r.params.at("tab")) return not_found("tab");
      bool gone = false;
      auto pane = take_pane(all, r.params.at("tab"), r.params.at("pane"), gone);
      if (!pane) return not_found("pane");
      // Looked up again: if the source tab was in the same space and has gone, the list has
      // shifted.
      TabSummary* target = all.find(target_id);
      pane->number = next_pane_number(*target);
      pane->label = std::to_string(pane->number);
      target->layout = split_of(fresh_id(*target, "s"), records::SplitDirection::Right, target->layout,
                                PaneLayout(PaneLayout::Pane{pane->id}));
      target->panes.push_back(std::move(*pane));
      refresh_tab_activity(*target);
      std::vector<TabSummary> changed{*target};
      // The target comes first; the source follows only if it still has panes.
      if (!gone) changed.push_back(*all.find(r.params.at("tab")));
      return answer(changed);
    });
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/panes/{pane}/detach", [store](const Request& r) {
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* source = all.find(r.params.at("tab"));
      // A lone pane already has a tab to itself. Requiring two also means that the source tab
      // survives, which the lookup at the end depends on.
      if (!source || source->panes.size() < 2) return not_found("pane");
      const std::string space = source->space_id;
      const auto naming = source->naming;
      bool gone = false;
      auto pane = take_pane(all, r.params.at("tab"), r.params.at("pane"), gone);
      if (!pane) return not_found("pane");
      SpaceTabs& tabs = all.of_space(space);
      TabSummary tab;
      tab.id = next_tab_id(all, space);
      tab.space_id = space;
      tab.number = next_tab_number(tabs);
      tab.label = std::to_string(tab.number);
      tab.naming = naming;
      // Numbering starts afresh in the new tab, while the pane keeps its id and its conversation.
      pane->number = 1;
      pane->label = "1";
      tab.layout = PaneLayout(PaneLayout::Pane{pane->id});
      tab.panes.push_back(std::move(*pane));
      refresh_tab_activity(tab);
      tabs.push_back(tab);
      // The source is looked up after the push, which can move the tabs of the space in memory. It
      // comes first in the answer, then the new tab.
      std::vector<TabSummary> changed{*all.find(r.params.at("tab")), tab};
      return answer(changed);
    });
  });
  store_route(host, store, "POST", "/api/tabs/{tab}/panes/{pane}/restart-agent", [store](const Request& r) {
    return with_tabs(store, [&](AllTabs& all) {
      TabSummary* tab = all.find(r.params.at("tab"));
      if (!tab) return not_found("tab");
      return Response::empty();
    });
  });
}

}  // namespace test_support
