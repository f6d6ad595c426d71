#include <gtest/gtest.h>

#include "views/model/running_rows/running_rows.hpp"

namespace running_rows_test {

namespace {

using namespace state::running_rows;

const SharedSpace kWeb{"s-web", "web"};
const SharedSpace kApi{"s-api", "api"};

records::RunningProcess process(std::uint32_t pid, std::string command, std::vector<std::uint16_t> ports = {}) {
  records::RunningProcess p;
  p.pid = pid;
  p.name = "node";
  p.command = std::move(command);
  p.ports = std::move(ports);
  p.can_stop = true;
  return p;
}

records::RunningContainer container(std::string state, std::optional<std::string> health) {
  records::RunningContainer c;
  c.id = "abc";
  c.name = "web-db-1";
  c.image = "postgres:16";
  c.state = std::move(state);
  c.health = std::move(health);
  c.compose_service = "db";
  c.ports = {{5432, 5432, "tcp"}, {5432, 5432, "udp"}, {5433, 5432, "tcp"}, {5432, 15432, "tcp"}};
  return c;
}

TEST(RunningRows, CommandText) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/local/bin/node   server.js\t--port  3000", "node server.js --port 3000"},
      {"  ", ""},
      {"cargo", "cargo"},
      {"./bin/", ""},
      {"/opt/bin/deno\u00A0run\u3000main.ts", "deno run main.ts"},  // Unicode spaces part words too
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(command_text(in), out) << in;
}

// Every row starts the same way, pointing to its item; only the group follows the kind of item
// (and a process's ports).
TEST(RunningRows, NewDefaultRowOfEachKind) {
  const auto check = [](const RunningRow& row, const auto& item, RunningGroupKind group, const char* what) {
    EXPECT_EQ(row.item, RunningItemRef(&item)) << what;
    EXPECT_EQ(row.group, group) << what;
    EXPECT_EQ(row.key, "k") << what;
    EXPECT_EQ(row.space_id(), "s-web") << what;
    EXPECT_EQ(row.space_name(), "web") << what;
    EXPECT_EQ(row.note, std::optional<std::string>("note")) << what;
    EXPECT_TRUE(row.active) << what;
    EXPECT_FALSE(row.stoppable) << what;
    EXPECT_EQ(row.tone, 0) << what;
  };
  const auto make = [](const auto& item) { return RunningRow::new_default(item, "k", kWeb, "note"); };
  const auto server = process(1, "node", {3000}), quiet = process(1, "node");
  const auto exited = container("exited", std::nullopt);
  const records::RunningBuild build;
  check(make(server), server, RunningGroupKind::Servers, "a process with a port");
  check(make(quiet), quiet, RunningGroupKind::Other, "a process without one");
  check(make(exited), exited, RunningGroupKind::Containers, "a container");
  check(make(build), build, RunningGroupKind::Builds, "a build");
}

TEST(RunningRows, Processes) {
  auto p = process(42, "/usr/bin/node server.js", {3000});
  p.cwd = "/src/web";
  p.agent_id = std::string("c9");
  p.started_at = 5;
  p.cpu_percent = 12.5;
  p.memory_bytes = 1 << 20;
  auto row = RunningRow::from_item(p, "k", kWeb, "note");
  EXPECT_EQ(row.id(), "p42");
  EXPECT_EQ(row.title(), "node server.js");
  EXPECT_EQ(row.detail(), "/usr/bin/node server.js");
  EXPECT_EQ(row.status(), "running");
  EXPECT_EQ(row.group, RunningGroupKind::Servers);
  EXPECT_EQ(row.ports(), (std::vector<std::uint16_t>{3000}));
  EXPECT_EQ(row.cwd(), "/src/web");
  EXPECT_EQ(row.agent(), "c9");
  EXPECT_EQ(row.since(), 5);
  EXPECT_EQ(row.cpu(), 12.5);
  EXPECT_EQ(row.memory(), 1u << 20);
  EXPECT_TRUE(row.stoppable);
  EXPECT_EQ(row.stop(), RunningRef(StopProcess{42}));
  p.label = std::string();
  EXPECT_EQ(RunningRow::from_item(p, "k", kWeb).title(), "");  // a label wins even empty
  auto blank = process(7, "   ");
  row = RunningRow::from_item(blank, "k", kWeb);
  EXPECT_EQ(row.title(), "node");
  EXPECT_EQ(row.detail(), "node");
  EXPECT_EQ(row.group, RunningGroupKind::Other);
  // A first word that is only a folder leaves no command text: the name is the title.
  auto folder = process(8, "./bin/");
  EXPECT_EQ(RunningRow::from_item(folder, "k", kWeb).title(), "node");
  blank.vasdel = std::string("host");
  EXPECT_FALSE(RunningRow::from_item(blank, "k", kWeb).stoppable);
}

TEST(RunningRows, Containers) {
  struct Case {
    const char* state;
    std::optional<std::string> health;
    const char* status;
    std::uint8_t tone;
    bool active;
  };
  const Case cases[] = {
      {"running", "healthy", "running", 0, true},
      {"running", std::nullopt, "running", 0, true},
      {"running", "starting", "running, starting", 1, true},
      {"paused", "unhealthy", "paused, unhealthy", 2, true},
      {"restarting", std::nullopt, "restarting", 1, true},
      {"exited", std::nullopt, "exited", 4, false},
  };
  for (const auto& c : cases) {
    const auto item = container(c.state, c.health);
    const auto row = RunningRow::from_item(item, "k", kWeb);
    EXPECT_EQ(row.status(), c.status) << c.state;
    EXPECT_EQ(row.tone, c.tone) << c.state;
    EXPECT_EQ(row.active, c.active) << c.state;
    EXPECT_EQ(row.stoppable, c.active) << c.state;
    EXPECT_EQ(row.ports(), c.active ? std::vector<std::uint16_t>({5432, 5433}) : std::vector<std::uint16_t>{}) << c.state;
    EXPECT_EQ(row.title(), "db");
    EXPECT_EQ(row.detail(), "postgres:16");
    EXPECT_EQ(row.id(), "cabc");
    EXPECT_EQ(row.stop(), RunningRef(StopContainer{"abc"}));
    EXPECT_TRUE(!row.cwd() && !row.agent() && !row.cpu() && !row.memory());
    EXPECT_EQ(row.group, RunningGroupKind::Containers);
  }
}

TEST(RunningRows, Builds) {
  records::RunningBuild b;
  b.id = "queue:9";
  b.pid = 99;
  b.command = "cargo build --release";
  b.state = "queued";
  b.queued_at = 1000;
  b.started_at = 2000;
  b.cpu_percent = 50;
  b.memory_bytes = 1 << 20;
  auto row = RunningRow::from_item(b, "k", kWeb);
  EXPECT_EQ(row.status(), "waiting \u00b7 1st");
  EXPECT_EQ(row.since(), 1000);
  EXPECT_EQ(row.cpu(), std::nullopt);
  EXPECT_EQ(row.memory(), std::nullopt);
  EXPECT_FALSE(row.active);
  EXPECT_EQ(row.tone, 3);
  EXPECT_EQ(row.stop(), RunningRef(StopBuild{99, true}));
  b.state = "running";
  row = RunningRow::from_item(b, "k", kWeb);
  EXPECT_EQ(row.status(), "running");
  EXPECT_EQ(row.since(), 2000);
  EXPECT_EQ(row.cpu(), 50);
  EXPECT_EQ(row.memory(), 1u << 20);
  EXPECT_TRUE(row.active);
  EXPECT_EQ(row.title(), "cargo build --release");
}

TEST(RunningRows, GroupsAndFilters) {
  records::RunningBuild queued;
  queued.id = "b1";
  queued.command = "make";
  queued.state = "queued";
  const auto vite = process(1, "vite --host", {5173}), tail = process(2, "tail -f log");
  const auto exited = container("exited", std::nullopt);
  const std::vector<RunningRow> rows = {
      RunningRow::from_item(vite, "k1", kWeb),
      RunningRow::from_item(queued, "k2", kApi),
      RunningRow::from_item(tail, "k3", kApi),
      RunningRow::from_item(exited, "k4", kWeb),
  };
  const RunningRowRefs all(rows.begin(), rows.end());
  const auto by_kind = group_rows(all, true);
  std::vector<std::string> keys;
  for (const auto& g : by_kind) keys.push_back(g.key + ":" + std::to_string(g.rows.size()) + "/" + std::to_string(g.running));
  EXPECT_EQ(keys, (std::vector<std::string>{"kind.servers:1/1", "kind.builds:1/0", "kind.containers:1/0", "kind.other:1/1"}));
  const auto by_space = group_rows(all, false);
  ASSERT_EQ(by_space.size(), 2u);
  EXPECT_EQ(by_space[0].label, "web");
  EXPECT_EQ(by_space[0].kind, kSpaceGroup);
  EXPECT_EQ(by_space[1].rows.size(), 2u);
  EXPECT_EQ(by_space[1].running, 1u);

  const auto ids = [&](const state::ProcessFilter& f) {
    std::vector<std::string> out;
    for (const auto& r : filter_rows(rows, f)) out.push_back(r.get().id());
    return out;
  };
  state::ProcessFilter f;
  EXPECT_EQ(ids(f).size(), 4u);
  f.only_running = true;
  EXPECT_EQ(ids(f), (std::vector<std::string>{"p1", "p2"}));
  f.top_id = "s-api";
  EXPECT_EQ(ids(f), (std::vector<std::string>{"p2"}));
  f = {};
  f.kind = "containers";
  EXPECT_EQ(ids(f), (std::vector<std::string>{"cabc"}));
  f = {};
  f.query = "VITE 5173";
  EXPECT_EQ(ids(f), (std::vector<std::string>{"p1"}));
  f.query = "vite\u00A05173";  // a no-break space pasted into the query parts its words
  EXPECT_EQ(ids(f), (std::vector<std::string>{"p1"}));
  f.query = "vite tail";
  EXPECT_TRUE(ids(f).empty());
  // A port is found as it is written after a host, with its colon or without, even one no text
  // of the row writes.
  for (const char* query : {"51", ":5173", ":51"}) {
    f.query = query;
    EXPECT_EQ(ids(f), (std::vector<std::string>{"p1"})) << query;
  }
  f.query = "5173:";
  EXPECT_TRUE(ids(f).empty());
  // The kind word of the row's group counts as one of its texts.
  f.query = "Servers";
  EXPECT_EQ(ids(f), (std::vector<std::string>{"p1"}));
  f.query = "other api";
  EXPECT_EQ(ids(f), (std::vector<std::string>{"p2"}));
  // Letters beyond ASCII match in either case.
  const auto upper = process(5, "\u00DCBERSICHT --serve"), lower = process(6, "\u00E9t\u00E9 --serve");
  const std::vector<RunningRow> more = {RunningRow::from_item(upper, "k5", kWeb),
                                        RunningRow::from_item(lower, "k6", kWeb)};
  f = {};
  f.query = "\u00FCbersicht";
  std::vector<std::string> found;
  for (const auto& r : filter_rows(more, f)) found.push_back(r.get().id());
  EXPECT_EQ(found, (std::vector<std::string>{"p5"}));
  f.query = "\u00C9T\u00C9";
  found.clear();
  for (const auto& r : filter_rows(more, f)) found.push_back(r.get().id());
  EXPECT_EQ(found, (std::vector<std::string>{"p6"}));
}

// A word is found in any text the row shows: its title (a label too), its command, its status
// with a container's health after the comma, its folder, its space and its kind, in either case.
TEST(RunningRows, SearchReadsEveryTextOfTheRow) {
  auto labelled = process(1, "/usr/bin/node server.js", {3000});
  labelled.label = std::string("Dev Server");
  labelled.cwd = "/src/Web";
  auto sick = container("running", "unhealthy");
  sick.compose_service = "Primary";
  records::RunningBuild queued;
  queued.id = "b1";
  queued.command = "make all";
  queued.state = "queued";
  queued.position = 2;
  const std::vector<RunningRow> rows = {RunningRow::from_item(labelled, "k1", kWeb), RunningRow::from_item(sick, "k2", kApi),
                                        RunningRow::from_item(queued, "k3", kApi)};
  const struct {
    const char* query;
    std::vector<std::string> ids;
  } cases[] = {
      {"dev", {"p1"}},               // the label the title shows
      {"bin/node", {"p1"}},          // the command, folder and all
      {"src/web", {"p1"}},           // the folder
      {"running,", {"cabc"}},        // status and health read as one text
      {"unhealthy", {"cabc"}},
      {"postgres", {"cabc"}},
      {"primary", {"cabc"}},         // a container's compose service, its title
      {"2nd", {"bb1"}},              // a queued build's place
      {"make all", {"bb1"}},
      {"api", {"cabc", "bb1"}},      // the space's name
      {"containers", {"cabc"}},      // the kind's label
      {"3000 server", {"p1"}},    // a port by its number
      {"dev 2nd", {}},
  };
  for (const auto& c : cases) {
    state::ProcessFilter f;
    f.query = c.query;
    std::vector<std::string> ids;
    for (const auto& r : filter_rows(rows, f)) ids.push_back(r.get().id());
    EXPECT_EQ(ids, c.ids) << c.query;
  }
}

// The rows come in the run tree's order: a family's own space first, its nested spaces next, its
// builds last, a compose project's containers side by side; the program's own processes only
// when asked for; a space nobody lists has none.
TEST(RunningRows, CollectsRowsInTreeOrder) {
  const auto space = [](std::string id, std::optional<std::string> branch) {
    records::SpaceSummary s;
    s.id = id;
    s.name = id + "-name";
    if (branch) {
      s.git.emplace();
      s.git->branch = std::move(branch);
    }
    return s;
  };
  auto api = space("api", "main");
  api.children.push_back(space("api-login", "feat/login"));
  const std::vector<records::SpaceSummary> spaces{api, space("notes", std::nullopt)};

  const auto build = [](std::string id) {
    records::RunningBuild b;
    b.id = std::move(id);
    b.command = "make";
    b.state = "running";
    return b;
  };
  const auto composed = [](std::string id, std::optional<std::string> project) {
    auto c = container("running", std::nullopt);
    c.id = std::move(id);
    c.compose_project = std::move(project);
    return c;
  };
  // The host lists the nested space first and the own space's containers around a loose one.
  records::SpaceRunning login{"api-login", {process(11, "vite")}, {}, {build("b2")}};
  records::SpaceRunning own{"api", {process(12, "node server.js", {3000})},
                            {composed("c1", "web"), composed("c3", std::nullopt), composed("c2", "web")},
                            {build("b1")}};
  auto mine = process(13, "vasdel-helper");
  mine.vasdel = std::string("helper");
  records::SpaceRunning notes{"notes", {mine, process(14, "tail -f log")}, {}, {}};
  records::SpaceRunning elsewhere{"gone", {process(15, "sleep 9")}, {}, {}};
  const std::vector<records::SpaceRunning> running{login, own, notes, elsewhere};

  const struct {
    bool show_own;
    std::vector<std::string> keys;
  } cases[] = {
      {false, {"api.0", "api.1", "api.3", "api.2", "api-login.0", "api-login.1", "api.4", "notes.0"}},
      {true, {"api.0", "api.1", "api.3", "api.2", "api-login.0", "api-login.1", "api.4", "notes.0", "notes.1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.show_own);
    const auto rows = collect_rows(running, c.show_own, spaces);
    std::vector<std::string> keys;
    for (const auto& r : rows) keys.push_back(r.key);
    EXPECT_EQ(keys, c.keys);
    ASSERT_FALSE(rows.empty());
    // Every row names its top-level space and carries its own space's branch.
    EXPECT_EQ(rows[0].space_name(), "api-name");
    EXPECT_EQ(rows[0].branch(), "main");
    EXPECT_EQ(rows[4].space_id(), "api");
    EXPECT_EQ(rows[4].branch(), "feat/login");
    EXPECT_EQ(rows.back().space_id(), "notes");
    EXPECT_FALSE(rows.back().branch());
  }
  EXPECT_EQ(collect_rows(running, false, spaces)[7].id(), "p14");
  EXPECT_EQ(collect_rows(running, true, spaces)[7].id(), "p13");
  EXPECT_TRUE(collect_rows(running, true, {}).empty());
}

// The groups the run tree is handed keep their order and, of each row, its id and label: a branch
// is not what a family member is looked up by.
TEST(RunningRows, RowGroupsCopiedForTheRunTree) {
  using views::pages::listing::copy_row_groups;
  using views::pages::listing::RowGroup;
  const std::vector<RowGroup> groups{
      {"web", {{"web", "web", std::nullopt}, {"web-x", "feat/x", std::string("feat/x")}}},
      {"api", {{"api", "api", std::string("main")}}},
      {"empty", {}},
  };
  const std::vector<state::agent_tree::SpaceFamily> expected{
      {"web", {{"web", "web"}, {"web-x", "feat/x"}}},
      {"api", {{"api", "api"}}},
      {"empty", {}},
  };
  EXPECT_EQ(copy_row_groups(groups), expected);
  EXPECT_TRUE(copy_row_groups({}).empty());
}

TEST(RunningRows, ItemKeys) {
  auto c = container("running", std::nullopt);
  c.compose_project = "web";
  const auto serving = process(1, "node", {3000});
  const auto quiet = process(1, "node");
  const records::RunningBuild build;
  EXPECT_EQ(RunningItemKey::of("k", &serving), (RunningItemKey{"k", std::nullopt, 0, true}));
  EXPECT_EQ(RunningItemKey::of("k", &quiet), (RunningItemKey{"k", std::nullopt, 0, false}));
  EXPECT_EQ(RunningItemKey::of("k", &c), (RunningItemKey{"k", "web", 1, false}));
  EXPECT_EQ(RunningItemKey::of("k", &build), (RunningItemKey{"k", std::nullopt, 2, false}));
}

// One key per pair, in the pairs' order, each named by its pair whatever kind of item it holds.
TEST(RunningRows, StateEntriesFollowThePairs) {
  auto c = container("running", std::nullopt);
  c.compose_project = "web";
  const auto serving = process(1, "node", {3000});
  const records::RunningBuild build;
  const std::vector<std::pair<std::string, RunningItemRef>> pairs = {
      {"b", &build}, {"c", &c}, {"a", &serving}, {"d", &c}};
  EXPECT_EQ(views::pages::listing::collect_state_entries(pairs), (std::vector<RunningItemKey>{{"b", std::nullopt, 2, false},
                                                                       {"c", "web", 1, false},
                                                                       {"a", std::nullopt, 0, true},
                                                                       {"d", "web", 1, false}}));
  EXPECT_TRUE(views::pages::listing::collect_state_entries({}).empty());
}

// A group's leaves become rows in the order of the indices given, under the group's top-level
// space; a leaf takes the branch of the group's first item of its name, none when no item has
// its name, and the rows of one name share one space.
TEST(RunningRows, LeafRowsFollowTheirIndicesAndTakeTheirNamesBranch) {
  using namespace state::process_rows;
  records::SpaceSummary top;
  top.id = "s-web";
  top.name = "web";
  const std::vector<records::SpaceRow> items = {
      {"s-web", "web", std::string("main")}, {"s-wt", "feat", std::string("feat/x")}, {"s-wt", "again", std::string("other")}};
  const auto a = process(1, "node a");
  const auto b = process(2, "node b");
  const records::RunningBuild build;
  const std::string web = "s-web", wt = "s-wt", gone = "s-gone";
  const std::string ka = "s-web.0", kb = "s-wt.0", kc = "s-gone.0";
  const std::vector<ProcessLeaf> leaves = {{&web, &ka, &a}, {&wt, &kb, &b}, {&gone, &kc, &build}};
  ProcessGroupEntry group{&top, items, {}};
  const auto rows = make_leaf_rows({2, 1, 0, 1}, leaves, group);
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::string> keys;
  for (const auto& r : rows) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"s-gone.0", "s-wt.0", "s-web.0", "s-wt.0"}));
  EXPECT_FALSE(rows[0].branch());
  EXPECT_EQ(rows[1].branch(), "feat/x");
  EXPECT_EQ(rows[2].branch(), "main");
  for (const auto& r : rows) {
    EXPECT_EQ(r.space_id(), "s-web");
    EXPECT_EQ(r.space_name(), "web");
  }
  EXPECT_EQ(&rows[1].space.get(), &rows[3].space.get());
  EXPECT_TRUE(make_leaf_rows({}, leaves, group).empty());
}

}  // namespace

}  // namespace running_rows_test
