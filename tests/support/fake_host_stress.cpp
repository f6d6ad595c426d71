/*
 * Builds the seed of a large fake host as one JSON text, from arithmetic on loop indexes alone, so
 * the same scale gives the same text. Tabs come first, dealt over the spaces together with the
 * conversations their first panes show. The spaces are then dealt over the workspaces, each taking
 * its finished tabs with it. Records refer to each other by ids made from the indexes ("space-3",
 * "tab-7", "conv-7"), so a change to an id's format has to be made wherever that id is built.
 */
#include "support/fake_host_stress.hpp"

#include <fmt/format.h>

#include "json/json.hpp"

namespace test_support {

namespace {

// The agent counts of one space; "blocked" and "done" are 0 in this seed.
json::Value counts(std::uint32_t working, std::uint32_t idle) {
  json::Object o;
  o.insert("working", working);
  o.insert("idle", idle);
  o.insert("blocked", 0);
  o.insert("done", 0);
  return o;
}

}  // namespace

std::string make_stress_seed(std::size_t scale) {
  constexpr std::size_t kWorkspaces = 3;
  // A scale of 0 gives three empty workspaces: the loops that divide by `n_spaces` then don't run.
  const std::size_t n_spaces = 300 * scale, n_tabs = 2000 * scale, n_conversations = 1000 * scale;
  const std::int64_t now = 1765929600000;

  // Tabs dealt round the spaces; a third of them split in two or three panes.
  std::vector<json::Array> tabs_of(n_spaces);
  std::size_t conversation = 0;
  json::Array conversations;
  for (std::size_t t = 0; t < n_tabs; ++t) {
    // Tabs 0, 300, 600 and so on land in space 0 at scale 1. As 2000 is 6 * 300 + 200, spaces 0 to
    // 199 get seven tabs and the others six.
    const std::size_t s = t % n_spaces;
    const std::string space = fmt::format("space-{}", s);
    const std::string tab = fmt::format("tab-{}", t);
    // Tab 0 gets two panes, tab 3 three, tab 6 two again; tabs 1, 2, 4 and 5 get one.
    const std::size_t panes = 1 + (t % 3 == 0 ? 1 + t % 2 : 0);
    json::Array pane_list;
    for (std::size_t p = 0; p < panes; ++p) {
      json::Object pane;
      // Ids count panes from 0, numbers and labels from 1: "tab-5-p0" is pane number 1.
      pane.insert("id", fmt::format("{}-p{}", tab, p));
      pane.insert("number", static_cast<std::uint64_t>(p + 1));
      pane.insert("label", std::to_string(p + 1));
      if (p == 0 && conversation < n_conversations) {
        // The increment happens here, so the lines below see a count one higher than the id:
        // "conv-6" is "Task 7", and 7 % 7 makes it "working". The pane and its conversation use
        // the same count, which keeps their activities equal.
        const std::string id = fmt::format("conv-{}", conversation++);
        pane.insert("conversationId", id);
        pane.insert("activity", conversation % 7 == 0 ? "working" : "idle");
        json::Object c;
        c.insert("id", id);
        c.insert("seat", "claude:work");
        c.insert("agentSessionId", "session-" + id);
        c.insert("spaceId", space);
        c.insert("title", fmt::format("Task {} in {}", conversation, space));
        c.insert("activity", conversation % 7 == 0 ? "working" : "idle");
        json::Array steps;
        json::Object step;
        step.insert("text", "Read the code");
        step.insert("done", true);
        steps.push_back(std::move(step));
        c.insert("steps", std::move(steps));
        c.insert("terminalOpen", true);
        // Each conversation is 60000 earlier than the one before it, so the list runs from the
        // latest activity to the oldest.
        c.insert("lastActivityAt", now - static_cast<std::int64_t>(conversation) * 60000);
        conversations.push_back(std::move(c));
      }
      pane_list.push_back(std::move(pane));
    }
    json::Object layout;
    layout.insert("kind", "pane");
    layout.insert("paneId", tab + "-p0");
    json::Object entry;
    entry.insert("id", tab);
    entry.insert("spaceId", space);
    // Read before the tab is added below, so numbers start at 1 in each space: "tab-300" is number
    // 2 of "space-0" at scale 1.
    entry.insert("number", static_cast<std::uint64_t>(tabs_of[s].size() + 1));
    entry.insert("label", std::to_string(tabs_of[s].size() + 1));
    entry.insert("panes", std::move(pane_list));
    entry.insert("layout", std::move(layout));
    tabs_of[s].push_back(std::move(entry));
  }
  // Conversations past the panes' (scale rounding) still belong to a space.
  while (conversation < n_conversations) {
    json::Object c;
    const std::string id = fmt::format("conv-{}", conversation++);
    c.insert("id", id);
    c.insert("seat", "codex");
    c.insert("agentSessionId", "session-" + id);
    c.insert("spaceId", fmt::format("space-{}", conversation % n_spaces));
    c.insert("title", "Background task");
    c.insert("activity", "idle");
    c.insert("steps", json::Array{});
    c.insert("terminalOpen", false);
    c.insert("lastActivityAt", now);
    conversations.push_back(std::move(c));
  }

  json::Array workspaces;
  json::Object spaces, empty_lists, running, pipeline, vault, discovery;
  for (std::size_t w = 0; w < kWorkspaces; ++w) {
    const std::string ws = fmt::format("w{}", w);
    json::Array groups, ungrouped, order;
    std::size_t count = 0;
    // Workspace 1 takes spaces 1, 4, 7 and so on, so each space falls to exactly one workspace.
    // `count` is the position within the workspace; the grouping below goes by it and not by `s`.
    for (std::size_t s = w; s < n_spaces; s += kWorkspaces, ++count) {
      json::Object space;
      space.insert("id", fmt::format("space-{}", s));
      space.insert("kind", s % 50 == 0 ? "brain" : "folder");
      space.insert("name", fmt::format("project-{}", s));
      space.insert("path", fmt::format("/home/dana/src/project-{}", s));
      space.insert("agents", counts(s % 7 == 0 ? 1 : 0, 1));
      // Has to come before the tabs are moved out below, after which the size no longer tells the
      // number of tabs.
      space.insert("tabCount", static_cast<std::uint64_t>(tabs_of[s].size()));
      space.insert("customIcon", false);
      space.insert("children", json::Array{});
      space.insert("tabs", std::move(tabs_of[s]));
      // A fifth of the spaces in groups of five.
      if (count % 5 == 0 && (count / 5) % 5 == 0) {
        // Both conditions hold at positions 0, 25, 50 and 75, which open "Team 1" to "Team 4" in a
        // workspace of 100 spaces.
        json::Object group;
        group.insert("id", fmt::format("group-{}-{}", w, count));
        group.insert("name", fmt::format("Team {}", count / 25 + 1));
        group.insert("spaces", json::Array{});
        // The order lists groups and ungrouped spaces together, but not the spaces inside a group.
        // For workspace 0 it begins "group-0-0", then "space-15", the space at position 5.
        order.push_back(fmt::format("group-{}-{}", w, count));
        groups.push_back(std::move(group));
      }
      // Positions 0 to 4, 25 to 29 and so on join the group opened last. Its "spaces" array was
      // inserted when it was opened, so the lookup finds it.
      if ((count / 5) % 5 == 0 && !groups.empty()) {
        groups.back().as_object().find("spaces")->as_array().push_back(std::move(space));
      } else {
        order.push_back(fmt::format("space-{}", s));
        ungrouped.push_back(std::move(space));
      }
    }
    json::Object listing;
    listing.insert("groups", std::move(groups));
    listing.insert("ungrouped", std::move(ungrouped));
    listing.insert("order", std::move(order));
    spaces.insert(ws, std::move(listing));
    json::Object summary;
    summary.insert("id", ws);
    summary.insert("name", fmt::format("Workspace {}", w + 1));
    // `count` has run past the last space, so it is now the workspace's total: 100 at scale 1.
    summary.insert("spaceCount", static_cast<std::uint64_t>(count));
    workspaces.push_back(std::move(summary));
    // Lists that start empty still get an entry per workspace, so a lookup by workspace id finds
    // an empty list instead of nothing.
    empty_lists.insert(ws, json::Array{});
    json::Object r;
    r.insert("spaces", json::Array{});
    running.insert(ws, std::move(r));
    json::Object p;
    p.insert("items", json::Array{});
    p.insert("batches", json::Array{});
    pipeline.insert(ws, std::move(p));
    vault.insert(ws, json::Array{});
    json::Object config;
    config.insert("roots", json::Array{});
    config.insert("depth", 2);
    config.insert("mode", "curated");
    config.insert("hidden", json::Array{});
    json::Object d;
    d.insert("config", std::move(config));
    d.insert("roots", json::Array{});
    d.insert("repositories", json::Array{});
    discovery.insert(ws, std::move(d));
  }

  // Top-level keys come in two shapes: "workspaces", "conversations", "terminals" and
  // "shell-agents" are plain arrays, while "spaces", "running", "pipeline", "vault" and
  // "discovery" are objects keyed by workspace id.
  json::Object seed;
  seed.insert("workspaces", std::move(workspaces));
  seed.insert("spaces", std::move(spaces));
  seed.insert("conversations", std::move(conversations));
  // Not moved, since the same object fills four keys.
  for (const char* name : {"pull-requests", "documents", "issues", "dashboards"}) seed.insert(name, empty_lists);
  seed.insert("running", std::move(running));
  seed.insert("pipeline", std::move(pipeline));
  seed.insert("vault", std::move(vault));
  seed.insert("discovery", std::move(discovery));
  json::Object heavy;
  heavy.insert("slots", 2);
  heavy.insert("commands", json::Array{});
  seed.insert("heavy", std::move(heavy));
  seed.insert("terminals", json::Array{});
  seed.insert("shell-agents", json::Array{});
  json::Object prefs;
  prefs.insert("tabNaming", "auto");
  prefs.insert("homeDir", "/home/dana");
  seed.insert("preferences", std::move(prefs));
  json::Object updates;
  updates.insert("enabled", true);
  updates.insert("current", "1.0.0");
  updates.insert("installed", "1.0.0");
  seed.insert("updates", std::move(updates));
  return json::write_compact(json::Value(std::move(seed)));
}

}  // namespace test_support
