// Reads of the sample host's workspace records, which it keeps by workspace or by space:
//   "spaces"         workspace id -> space listing   GET /api/spaces?workspace={}
//                    (each space with its tabs and their count from "tabs", as the host lists them)
//   "tabs"           space id -> tabs                GET /api/spaces/{}/tabs
//   "pull-requests"  workspace id -> groups          GET /api/pull-requests[?workspace={}]
//   "checks"         "{space}/{number}" -> checks    GET /api/spaces/{}/pull-requests/{}/checks
//   "check-logs"     "{space}/{number}/{job}" -> log GET .../checks/jobs/{}/log
//   "check-reruns"   list of "{space}/{number}/{run}" POST .../checks/runs/{}/rerun-failed appends
//   "branches"       space id -> branch listing      GET /api/spaces/{}/branches
//   "branch-actions" list of {"space", "action" (worktree, switch, fetch, rename), "source",
//                    "remote" or "name"}: POST /api/spaces/{}/worktrees, .../branch/switch,
//                    .../remotes/{}/fetch and PATCH .../branch append; a rename also renames the
//                    space's checked-out branch in "branches" and in the space listing
//   "pull-request-views", "-commits", "-threads": "{space}/{number}" -> the request, its commits,
//                    its review threads            GET /api/spaces/{}/pull-requests/{}[/commits|/threads]
//   "pull-request-files" "{space}/{number}" (a commit's: "{space}/{number}@{sha}") -> file list
//                    GET .../files[?commit=], PUT .../viewed marks the whole request's list
//   "pull-request-lines" the same keys -> {path -> diff lines}   GET .../lines?path=&scheme=[&commit=]
//   "issues", "issue-labels", "documents", "dashboards": workspace id -> list,
//                                                    GET /api/<name>?workspace={}
//   GET /api/pull-requests/set?issue={}: the requests an issue's links and pipeline entry name
//   "scale-aliases"  collection -> {key -> original key}: the entries of "pull-request-lines" and
//                    "check-logs" a scaled host's copies read (support/fake_host_scale.hpp)

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <chrono>
#include <optional>
#include <map>
#include <set>
#include <unordered_map>

#include <fmt/format.h>
#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

bool is_state(const json::Value& record, std::initializer_list<std::string_view> states) {
  const auto* state = record.find("state");
  if (!state || !state->is_string()) return false;
  const std::string_view text = state->as_string();
  return std::find(states.begin(), states.end(), text) != states.end();
}

// A re-run of run `id` (its id in decimal): its failed and cancelled jobs, their steps and the run
// itself are queued again, and the run counts one more attempt.
// A job or step back in the queue has not started yet: the times of its earlier attempt go.
void forget_times(json::Object& fields) {
  std::erase_if(fields.members(), [](const json::Member& m) { return m.key.view() == "startedAt" || m.key.view() == "completedAt"; });
}

void queue_failed_jobs(json::Value& run, std::string_view id, std::int64_t now) {
  if (!run.is_object()) return;
  auto& fields = run.as_object();
  const auto* run_id = fields.find("id");
  if (!run_id || run_id->kind() != json::Value::Kind::Unsigned || std::to_string(run_id->as_unsigned()) != id) return;
  bool queued = false;
  if (auto* jobs = fields.find("jobs"); jobs && jobs->is_array())
    for (auto& job : jobs->as_array()) {
      if (!job.is_object() || !is_state(job, {"failed", "cancelled"})) continue;
      job.as_object().insert("state", "queued");
      forget_times(job.as_object());
      if (auto* steps = job.as_object().find("steps"); steps && steps->is_array())
        for (auto& step : steps->as_array())
          if (step.is_object()) {
            step.as_object().insert("state", "queued");
            forget_times(step.as_object());
          }
      queued = true;
    }
  if (!queued && !is_state(run, {"failed", "cancelled"})) return;
  fields.insert("state", "queued");
  // The new attempt starts its clock at the re-run, not at the first attempt's start.
  fields.insert("startedAt", now);
  fields.insert("updatedAt", now);
  if (const auto* attempt = fields.find("attempt"); attempt && attempt->kind() == json::Value::Kind::Unsigned)
    fields.insert("attempt", attempt->as_unsigned() + 1);
}

Response member_of(const Store& store, const std::string& collection, const std::string& key) {
  auto all = store->get(collection);
  const json::Value* value = all && all->is_object() ? all->as_object().find(key) : nullptr;
  if (!value) return not_found(collection);
  return Response::json(compact(*value));
}

// A list the host keeps per workspace: a workspace with nothing in it (one made in this run, or a
// scaled copy's with an empty share) lists nothing rather than being unknown.
Response list_of_workspace(const Store& store, const std::string& collection, const std::string& workspace) {
  auto all = store->get(collection);
  const json::Value* value = all && all->is_object() ? all->as_object().find(workspace) : nullptr;
  return value ? Response::json(compact(*value)) : Response::json("[]");
}

// The records keep diff lines as the host's dark highlighting scheme colours them; a light-scheme
// request gets the same tokens in the light scheme's colours, as a host highlighting for a light
// window sends them (a colour of neither scheme is left as it is).
void to_light_scheme(json::Value& v) {
  static const std::map<std::string, std::string, std::less<>> light{
      {"#e6edf3", "#1f2328"}, {"#ff7b72", "#cf222e"}, {"#d2a8ff", "#8250df"}, {"#a5d6ff", "#0a3069"},
      {"#79c0ff", "#0550ae"}, {"#8b949e", "#57606a"}, {"#ffa657", "#953800"}};
  if (v.is_array()) {
    for (auto& item : v.as_array()) to_light_scheme(item);
  } else if (v.is_object()) {
    for (auto& member : v.as_object()) {
      if (const std::string_view key = member.key; (key == "color" || key == "foreground") && member.value.is_string()) {
        if (auto found = light.find(member.value.as_string()); found != light.end()) member.value = json::Value(found->second);
      } else {
        to_light_scheme(member.value);
      }
    }
  }
}

// Each space of the listing (its children too) carries its tabs as "tabs" keeps them now, so a tab
// closed or opened since shows in the next listing.
using TabsBySpace = std::unordered_map<std::string_view, const json::Value*>;
void fill_space_tabs(json::Value& space, const TabsBySpace& tabs) {
  if (!space.is_object()) return;
  auto& o = space.as_object();
  if (const json::Value* id = o.find("id"); id && id->is_string())
    if (const auto at = tabs.find(id->as_string()); at != tabs.end() && at->second->is_array()) {
      const json::Value* listed = at->second;
      o.insert("tabCount", json::Value(static_cast<std::uint64_t>(listed->as_array().size())));
      o.insert("tabs", *listed);
    }
  if (json::Value* children = o.find("children"); children && children->is_array())
    for (auto& child : children->as_array()) fill_space_tabs(child, tabs);
}

// Renames the branch of the space `id` wherever the listing (children too) shows it.
bool rename_space_branch(json::Value& space, const std::string& id, const std::string& name) {
  if (!space.is_object()) return false;
  auto& o = space.as_object();
  if (const json::Value* own = o.find("id"); own && own->is_string() && own->as_string() == id) {
    if (json::Value* git = o.find("git"); git && git->is_object()) git->as_object().insert("branch", name);
    return true;
  }
  if (json::Value* children = o.find("children"); children && children->is_array())
    for (auto& child : children->as_array())
      if (rename_space_branch(child, id, name)) return true;
  return false;
}

Response space_listing(const Store& store, const std::string& workspace) {
  const auto all = store->get("spaces");
  const json::Value* stored = all && all->is_object() ? all->as_object().find(workspace) : nullptr;
  if (!stored) return not_found("spaces");
  json::Value listing = *stored;  // the workspace's own, to carry the tabs
  auto tabs = store->get("tabs");
  if (listing.is_object() && tabs && tabs->is_object()) {
    // Each space's tabs found at once: a listing of thousands of spaces is not a search of the
    // thousands of spaces' tabs for each of them.
    TabsBySpace by_space;
    by_space.reserve(tabs->as_object().size());
    for (const auto& m : tabs->as_object()) by_space.emplace(m.key, &m.value);  // the first of a key, as a search finds
    auto& o = listing.as_object();
    if (json::Value* groups = o.find("groups"); groups && groups->is_array())
      for (auto& g : groups->as_array())
        if (json::Value* spaces = g.is_object() ? g.as_object().find("spaces") : nullptr; spaces && spaces->is_array())
          for (auto& space : spaces->as_array()) fill_space_tabs(space, by_space);
    if (json::Value* ungrouped = o.find("ungrouped"); ungrouped && ungrouped->is_array())
      for (auto& space : ungrouped->as_array()) fill_space_tabs(space, by_space);
  }
  return Response::json(compact(listing));
}

void by_workspace(FakeHost& host, const Store& store, const std::string& path, const std::string& collection) {
  store_route(host, store, "GET", path, [store, collection](const Request& r) {
    auto workspace = r.query_value("workspace");
    if (!workspace) return Response::error(400, "a workspace is needed");
    return list_of_workspace(store, collection, *workspace);
  });
}

std::string request_key(const Request& r) { return r.params.at("space") + "/" + r.params.at("number"); }

// One request's page: the request, its files and diff lines (of one commit when asked), its
// commits and threads, and the viewed marks of its files.
void install_pull_request_routes(FakeHost& host, const Store& store) {
  const std::string pr = "/api/spaces/{space}/pull-requests/{number}";
  store_route(host, store, "GET", pr,
              [store](const Request& r) { return member_of(store, "pull-request-views", request_key(r)); });
  store_route(host, store, "GET", pr + "/commits",
              [store](const Request& r) { return member_of(store, "pull-request-commits", request_key(r)); });
  store_route(host, store, "GET", pr + "/threads",
              [store](const Request& r) { return member_of(store, "pull-request-threads", request_key(r)); });
  store_route(host, store, "GET", pr + "/files", [store](const Request& r) {
    const auto commit = r.query_value("commit");
    return member_of(store, "pull-request-files", request_key(r) + (commit ? "@" + *commit : std::string()));
  });
  store_route(host, store, "GET", pr + "/lines", [store](const Request& r) {
    const auto path = r.query_value("path");
    const auto scheme = r.query_value("scheme");
    if (!path || !scheme || (*scheme != "dark" && *scheme != "light"))
      return Response::error(400, "a path and a scheme (dark or light) are needed");
    const auto commit = r.query_value("commit");
    auto all = store->get("pull-request-lines");
    const std::string key =
        aliased_key(store, "pull-request-lines", request_key(r) + (commit ? "@" + *commit : std::string()));
    const json::Value* lines = all && all->is_object() ? all->as_object().find(key) : nullptr;
    const json::Value* file = lines && lines->is_object() ? lines->as_object().find(*path) : nullptr;
    if (!file) return not_found("file");
    if (*scheme == "dark") return Response::json(compact(*file));
    json::Value light = *file;
    to_light_scheme(light);
    return Response::json(compact(light));
  });
  store_route(host, store, "PUT", pr + "/viewed", [store](const Request& r) {
    const auto body = parsed_body(r);
    const std::string path = text_member(body, "path");
    const json::Value* viewed = body.is_object() ? body.as_object().find("viewed") : nullptr;
    return store->edit("pull-request-files", json::Object{}, [&](json::Value& all) {
      json::Value* list = all.as_object().find(request_key(r));
      json::Value* files = list && list->is_object() ? list->as_object().find("files") : nullptr;
      json::Value* file = files && files->is_array() ? find_by(*files, "path", path) : nullptr;
      if (!file || !viewed) return not_found("file");
      file->as_object().insert("viewed", *viewed);
      return Response::empty();
    });
  });
}

// "acme/api" of "https://github.com/acme/api/pull/100": the repository a request's address names.
std::string repository_of(std::string_view url) {
  const auto scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(std::min(rest.size(), rest.find('/') + 1));  // past the forge's host
  const auto pull = rest.find("/pull");
  return std::string(rest.substr(0, pull));
}

// The requests linked to an issue, as GET /api/pull-requests/set answers them: those its links
// name and the one its pipeline entry carries, grouped by repository. A link to a request the
// sample does not hold is listed with the forge's error.
Response linked_requests(const Store& store, const std::string& issue_id) {
  struct Link {
    std::string space, url;
    std::uint64_t number = 0;
  };
  std::vector<Link> links;
  bool known = false;
  auto issues = copied(store->get("issues"));
  if (issues && issues->is_object())
    for (auto& w : issues->as_object())
      if (const json::Value* issue = find_by(w.value, "id", issue_id)) {
        known = true;
        if (const json::Value* l = issue->find("links"); l && l->is_array())
          for (const auto& link : l->as_array())
            if (text_member(link, "kind") == "pr")
              if (const json::Value* n = link.find("number"); n && n->kind() == json::Value::Kind::Unsigned)
                links.push_back({text_member(link, "spaceId"), text_member(link, "url"), n->as_unsigned()});
      }
  if (!known) return not_found("issue");
  auto views = store->get("pull-request-views");
  if (auto pipeline = store->get("pipeline"); pipeline && pipeline->is_object())
    for (const auto& w : pipeline->as_object())
      if (const json::Value* items = w.value.find("items"); items && items->is_array())
        for (const auto& item : items->as_array()) {
          const json::Value* issue = item.find("issue");
          const json::Value* pr = item.find("pullRequest");
          if (!issue || text_member(*issue, "id") != issue_id || !pr || !pr->is_object()) continue;
          const json::Value* n = pr->find("number");
          if (!n || n->kind() != json::Value::Kind::Unsigned) continue;
          // The pipeline names the request by its address; the space is the one whose request it is.
          Link link{"", text_member(*pr, "url"), n->as_unsigned()};
          if (views && views->is_object())
            for (const auto& v : views->as_object())
              if (text_member(v.value, "url") == link.url) link.space = text_member(v.value, "spaceId");
          links.push_back(std::move(link));
        }
  json::Array repositories;
  std::set<std::string> listed;
  for (const auto& link : links) {
    if (!listed.insert(fmt::format("{}/{}", link.space, link.number)).second) continue;
    const json::Value* view = views && views->is_object()
                                  ? views->as_object().find(fmt::format("{}/{}", link.space, link.number))
                                  : nullptr;
    json::Object entry;
    entry.insert("spaceId", link.space);
    entry.insert("number", link.number);
    entry.insert("title", view ? text_member(*view, "title") : fmt::format("#{}", link.number));
    entry.insert("url", view ? text_member(*view, "url") : link.url);
    entry.insert("status", view ? text_member(*view, "status") : std::string("open"));
    entry.insert("headBranch", view ? text_member(*view, "headBranch") : std::string());
    entry.insert("baseBranch", view ? text_member(*view, "baseBranch") : std::string("main"));
    entry.insert("forge", view && view->find("forge") ? text_member(*view, "forge") : std::string("github"));
    if (!view) entry.insert("error", "the forge no longer has this request");
    const std::string repository = repository_of(view ? text_member(*view, "url") : link.url);
    json::Value* group = nullptr;
    for (auto& g : repositories)
      if (text_member(g, "repositoryId") == repository) group = &g;
    if (!group) {
      json::Object g;
      g.insert("repositoryId", repository);
      g.insert("label", repository);
      g.insert("pullRequests", json::Array{});
      repositories.push_back(std::move(g));
      group = &repositories.back();
    }
    group->as_object().find("pullRequests")->as_array().push_back(std::move(entry));
  }
  json::Object set;
  set.insert("repositories", std::move(repositories));
  return Response::json(compact(json::Value(std::move(set))));
}

}  // namespace

std::string aliased_key(const std::shared_ptr<RecordStore>& store, const std::string& collection, const std::string& key) {
  auto aliases = store->get("scale-aliases");
  const json::Value* of = aliases && aliases->is_object() ? aliases->as_object().find(collection) : nullptr;
  const json::Value* original = of && of->is_object() ? of->as_object().find(key) : nullptr;
  return original && original->is_string() ? std::string(original->as_string()) : key;
}

void install_sample_routes(FakeHost& host, const Store& store) {
  store_route(host, store, "GET", "/api/spaces", [store](const Request& r) {
    auto workspace = r.query_value("workspace");
    if (!workspace) return Response::error(400, "a workspace is needed");
    return space_listing(store, *workspace);
  });
  store_route(host, store, "GET", "/api/pull-requests/set", [store](const Request& r) {
    auto issue = r.query_value("issue");
    if (!issue) return Response::error(400, "an issue is needed");
    return linked_requests(store, *issue);
  });
  by_workspace(host, store, "/api/issues", "issues");
  by_workspace(host, store, "/api/issue-labels", "issue-labels");
  by_workspace(host, store, "/api/documents", "documents");
  by_workspace(host, store, "/api/dashboards", "dashboards");
  store_route(host, store, "GET", "/api/spaces/{space}/tabs",
              [store](const Request& r) { return member_of(store, "tabs", r.params.at("space")); });
  // Without a workspace: the groups of every workspace.
  store_route(host, store, "GET", "/api/pull-requests", [store](const Request& r) {
    if (auto workspace = r.query_value("workspace")) return list_of_workspace(store, "pull-requests", *workspace);
    json::Array groups;
    if (auto all = store->get("pull-requests"); all && all->is_object())
      for (auto& m : all->as_object())
        if (m.value.is_array())
          for (auto& g : m.value.as_array()) groups.push_back(std::move(g));
    return Response::json(compact(json::Value(std::move(groups))));
  });
  // The user's refresh: the same groups, each marked fetched now.
  store_route(host, store, "POST", "/api/pull-requests/refresh", [store](const Request& r) {
    const auto workspace = r.query_value("workspace");
    // Times are whole milliseconds on the wire, as the host sends them.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return store->edit("pull-requests", json::Object{}, [&](json::Value& all) {
      json::Array groups;
      for (auto& m : all.as_object()) {
        if (workspace && m.key != *workspace) continue;
        if (!m.value.is_array()) continue;
        for (auto& g : m.value.as_array()) {
          if (g.is_object()) g.as_object().insert("refreshedAt", now);
          groups.push_back(g);
        }
      }
      return Response::json(compact(json::Value(std::move(groups))));
    });
  });
  store_route(host, store, "GET", "/api/spaces/{space}/pull-requests/{number}/checks", [store](const Request& r) {
    return member_of(store, "checks", r.params.at("space") + "/" + r.params.at("number"));
  });
  store_route(host, store, "GET", "/api/spaces/{space}/pull-requests/{number}/checks/jobs/{job}/log",
              [store](const Request& r) {
                const std::string key = r.params.at("space") + "/" + r.params.at("number") + "/" + r.params.at("job");
                return member_of(store, "check-logs", aliased_key(store, "check-logs", key));
              });
  store_route(host, store, "POST", "/api/spaces/{space}/pull-requests/{number}/checks/runs/{run}/rerun-failed",
              [store](const Request& r) {
                const std::string key = r.params.at("space") + "/" + r.params.at("number");
                auto all = store->get("checks");
                if (!all || !all->is_object() || !all->as_object().find(key)) return not_found("checks");
                const auto answer = store->edit("check-reruns", json::Array{}, [&](json::Value& reruns) {
                  if (!reruns.is_array()) reruns = json::Array{};
                  reruns.as_array().push_back(json::Value(key + "/" + r.params.at("run")));
                  return Response::empty();
                });
                // As a real host does, the run's failed and cancelled jobs go back to the queue, so
                // the next read of the checks shows the re-run waiting.
                const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
                store->edit("checks", json::Object{}, [&](json::Value& checks) {
                  if (auto* runs = checks.is_object() && checks.as_object().find(key)
                                       ? checks.as_object().find(key)->as_object().find("runs")
                                       : nullptr;
                      runs && runs->is_array())
                    for (auto& run : runs->as_array()) queue_failed_jobs(run, r.params.at("run"), now);
                  return Response::empty();
                });
                return answer;
              });
  store_route(host, store, "GET", "/api/spaces/{space}/branches",
              [store](const Request& r) { return member_of(store, "branches", r.params.at("space")); });
  const auto record_branch_action = [store](const Request& r, const char* action, json::Object entry) {
    auto all = store->get("branches");
    if (!all || !all->is_object() || !all->as_object().find(r.params.at("space"))) return std::optional<Response>(not_found("space"));
    entry.insert("space", r.params.at("space"));
    entry.insert("action", action);
    (void)store->edit("branch-actions", json::Array{}, [&](json::Value& list) {
      if (!list.is_array()) list = json::Array{};
      list.as_array().push_back(json::Value(std::move(entry)));
      return Response::empty();
    });
    return std::optional<Response>();
  };
  store_route(host, store, "POST", "/api/spaces/{space}/worktrees", [record_branch_action](const Request& r) {
    static std::atomic<int> made{0};
    json::Object entry;
    entry.insert("source", parsed_body(r).find("source") ? *parsed_body(r).find("source") : json::Value());
    if (auto refused = record_branch_action(r, "worktree", std::move(entry))) return *refused;
    return Response::json(fmt::format(R"({{"id":"{}-wt-{}"}})", r.params.at("space"), ++made));
  });
  store_route(host, store, "POST", "/api/spaces/{space}/branch/switch", [record_branch_action](const Request& r) {
    json::Object entry;
    entry.insert("source", parsed_body(r).find("source") ? *parsed_body(r).find("source") : json::Value());
    if (auto refused = record_branch_action(r, "switch", std::move(entry))) return *refused;
    return Response::empty();
  });
  store_route(host, store, "POST", "/api/spaces/{space}/remotes/{remote}/fetch", [record_branch_action](const Request& r) {
    json::Object entry;
    entry.insert("remote", r.params.at("remote"));
    if (auto refused = record_branch_action(r, "fetch", std::move(entry))) return *refused;
    return Response::empty();
  });
  store_route(host, store, "PATCH", "/api/spaces/{space}/branch", [record_branch_action, store](const Request& r) {
    const std::string space = r.params.at("space");
    const json::Value body = parsed_body(r);
    const json::Value* name = body.is_object() ? body.as_object().find("name") : nullptr;
    if (!name || !name->is_string() || name->as_string().empty()) return Response::error(400, "a branch needs a name");
    const std::string renamed = name->as_string();
    json::Object entry;
    entry.insert("name", renamed);
    if (auto refused = record_branch_action(r, "rename", std::move(entry))) return *refused;
    (void)store->edit("branches", json::Object{}, [&](json::Value& all) {
      json::Value* listing = all.is_object() ? all.as_object().find(space) : nullptr;
      if (!listing || !listing->is_object()) return Response::empty();
      auto& l = listing->as_object();
      const json::Value* current = l.find("current");
      const std::string old = current && current->is_string() ? current->as_string() : std::string();
      l.insert("current", renamed);
      if (json::Value* local = l.find("local"); local && local->is_array() && !old.empty())
        for (auto& branch : local->as_array())
          if (branch.is_object())
            if (json::Value* n = branch.as_object().find("name"); n && n->is_string() && n->as_string() == old)
              *n = json::Value(renamed);
      return Response::empty();
    });
    (void)store->edit("spaces", json::Object{}, [&](json::Value& all) {
      if (!all.is_object()) return Response::empty();
      for (auto& member : all.as_object()) {
        json::Value& listing = member.value;
        json::Value* groups = listing.is_object() ? listing.as_object().find("groups") : nullptr;
        if (!groups || !groups->is_array()) continue;
        for (auto& group : groups->as_array()) {
          json::Value* spaces = group.is_object() ? group.as_object().find("spaces") : nullptr;
          if (!spaces || !spaces->is_array()) continue;
          for (auto& s : spaces->as_array())
            if (rename_space_branch(s, space, renamed)) return Response::empty();
        }
      }
      return Response::empty();
    });
    return Response::empty();
  });
  install_pull_request_routes(host, store);
}

}  // namespace test_support
