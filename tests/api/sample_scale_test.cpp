// The sample host many times over (`vasdel-test-host --scale N`): every collection grows by the
// factor, the copies' ids are their own, what one record names in another still resolves in the
// copy, the names and list lengths vary, and the whole reads through the client's own readers.

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "api/client_chat.hpp"
#include "api/client_code.hpp"
#include "api/client_documents.hpp"
#include "api/client_pulls.hpp"
#include "api/client_tabs.hpp"
#include "api/record_requests.hpp"
#include "records/checks.hpp"
#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"
#include "records/workspaces.hpp"
#include "api_test_support.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host_scale.hpp"

namespace sample_scale_test {

namespace rec = ::records;
using json::Value;

std::string sample_text() { return core::read_file(test_support::sample_host_path()).value_or(""); }

const Value& at(const Value& v, std::string_view key) {
  static const Value none;
  const Value* found = v.is_object() ? v.as_object().find(key) : nullptr;
  return found ? *found : none;
}
std::string text(const Value& v, std::string_view key) {
  const Value& t = at(v, key);
  return t.is_string() ? std::string(t.as_string()) : std::string();
}
const json::Array& list(const Value& v) {
  static const json::Array none;
  return v.is_array() ? v.as_array() : none;
}

// Every space of a listing (groups, ungrouped, children).
void spaces_of(const Value& v, std::vector<const Value*>& out) {
  for (const auto& s : list(v)) {
    out.push_back(&s);
    spaces_of(at(s, "children"), out);
  }
}
std::vector<const Value*> all_spaces(const Value& root) {
  std::vector<const Value*> out;
  for (const auto& w : at(root, "spaces").as_object()) {
    for (const auto& g : list(at(w.value, "groups"))) spaces_of(at(g, "spaces"), out);
    spaces_of(at(w.value, "ungrouped"), out);
  }
  return out;
}

// How many records each collection holds, by a name for the failure message.
std::map<std::string, std::size_t> sizes(const Value& root) {
  std::map<std::string, std::size_t> n;
  n["spaces"] = all_spaces(root).size();
  for (const char* name : {"conversations", "terminals", "mentionables", "inbox", "shell-agents"})
    n[name] = list(at(root, name)).size();
  for (const char* name : {"issues", "documents", "dashboards", "pull-requests"})
    for (const auto& w : at(root, name).as_object()) n[name] += list(w.value).size();
  for (const char* name : {"conversation-state", "pull-request-views", "checks", "tabs", "codebase-graph"})
    n[name] = at(root, name).as_object().size();
  // A space's copy reads its original's graph through an alias.
  if (const Value& aliases = at(at(root, "scale-aliases"), "codebase-graph"); aliases.is_object())
    n["codebase-graph"] += aliases.as_object().size();
  for (const auto& w : at(root, "workspace-graph").as_object()) n["graph nodes"] += list(at(w.value, "nodes")).size();
  for (const auto& w : at(root, "running").as_object()) n["running spaces"] += list(at(w.value, "spaces")).size();
  n["heavy commands"] = list(at(at(root, "heavy"), "commands")).size();
  for (const auto& h : list(at(at(root, "runners"), "hosts"))) n["runners"] += list(at(h, "runners")).size();
  n["workspaces"] = list(at(root, "workspaces")).size();
  n["hosts"] = list(at(root, "hosts")).size();
  for (const auto& w : at(root, "issue-labels").as_object()) n["issue labels"] += list(w.value).size();
  return n;
}

TEST(ScaledSample, EveryCollectionGrowsByTheFactorAndTheCopiesNameEachOther) {
  const std::string sample = sample_text();
  ASSERT_FALSE(sample.empty()) << test_support::sample_host_path();
  const std::string scaled_text = test_support::scale_seed(sample, 5);
  const auto original = json::parse(sample);
  const auto scaled = json::parse(scaled_text);
  ASSERT_TRUE(original && scaled);

  // The sample's own collections grow five times; workspaces, hosts and labels stay.
  const auto before = sizes(*original), after = sizes(*scaled);
  for (const auto& [name, n] : before) {
    SCOPED_TRACE(name);
    EXPECT_GT(n, 0u);
    const bool kept = name == "workspaces" || name == "hosts" || name == "issue labels";
    EXPECT_EQ(after.at(name), kept ? n : 5 * n);
  }

  // Ids are each record's own.
  std::set<std::string> space_ids, conversation_ids, pane_ids, tab_ids, paths;
  // Two repositories side by side in one folder are named apart, as their folders are: a list
  // that offers spaces by name (the pull requests' repository filter) must not read alike.
  std::set<std::pair<std::string, std::string>> repositories;
  for (const Value* s : all_spaces(*scaled)) {
    EXPECT_TRUE(space_ids.insert(text(*s, "id")).second) << text(*s, "id");
    const std::string path = text(*s, "path");
    EXPECT_TRUE(paths.insert(path).second) << path;
    if (text(*s, "kind") != "worktree") {
      EXPECT_TRUE(repositories.emplace(path.substr(0, path.rfind('/')), text(*s, "name")).second)
          << text(*s, "name") << " twice in the folder of " << path;
    }
  }
  for (const auto& c : list(at(*scaled, "conversations")))
    EXPECT_TRUE(conversation_ids.insert(text(c, "id")).second) << text(c, "id");
  for (const auto& [space, tabs] : at(*scaled, "tabs").as_object()) {
    EXPECT_TRUE(space_ids.contains(std::string(space.view()))) << "tabs of " << space.view();
    for (const auto& t : list(tabs)) {
      EXPECT_TRUE(tab_ids.insert(text(t, "id")).second) << text(t, "id");
      EXPECT_EQ(text(t, "spaceId"), space.view());
      for (const auto& p : list(at(t, "panes"))) {
        EXPECT_TRUE(pane_ids.insert(text(p, "id")).second) << text(p, "id");
        if (const std::string c = text(p, "conversationId"); !c.empty()) {
          EXPECT_TRUE(conversation_ids.contains(c)) << text(p, "id") << " shows " << c;
        }
      }
    }
  }
  // What one record names resolves in the copy.
  for (const auto& c : list(at(*scaled, "conversations"))) {
    SCOPED_TRACE(text(c, "id"));
    EXPECT_TRUE(space_ids.contains(text(c, "spaceId")));
    if (const std::string tab = text(at(c, "tab"), "id"); !tab.empty()) {
      EXPECT_TRUE(tab_ids.contains(tab)) << tab;
    }
  }
  for (const auto& a : list(at(*scaled, "shell-agents"))) EXPECT_TRUE(pane_ids.contains(text(a, "paneId")));
  for (const auto& state : at(*scaled, "conversation-state").as_object())
    EXPECT_TRUE(conversation_ids.contains(std::string(state.key.view()))) << state.key.view();
  for (const auto& w : at(*scaled, "issues").as_object()) {
    std::set<std::string> ids, identifiers, labels;
    for (const auto& l : list(at(at(*scaled, "issue-labels"), w.key))) labels.insert(text(l, "id"));
    for (const auto& i : list(w.value)) {
      EXPECT_TRUE(ids.insert(text(i, "id")).second) << text(i, "id");
      EXPECT_TRUE(identifiers.insert(text(i, "identifier")).second) << text(i, "identifier");
      EXPECT_EQ(text(i, "identifier"), fmt::format("{}-{}", text(i, "identifier").substr(0, text(i, "identifier").find('-')),
                                                   at(i, "number").as_unsigned()));
      for (const auto& l : list(at(i, "labelIds"))) EXPECT_TRUE(labels.contains(std::string(l.as_string())));
    }
    for (const auto& i : list(w.value))
      if (at(i, "parentId").is_string()) {
        EXPECT_TRUE(ids.contains(text(i, "parentId"))) << text(i, "id");
      }
  }
  for (const auto& w : at(*scaled, "documents").as_object()) {
    std::set<std::string> ids;
    for (const auto& d : list(w.value)) EXPECT_TRUE(ids.insert(text(d, "id")).second);
    for (const auto& d : list(w.value))
      if (at(d, "parentId").is_string()) {
        EXPECT_TRUE(ids.contains(text(d, "parentId"))) << text(d, "id");
      }
  }
  for (const auto& w : at(*scaled, "workspace-graph").as_object()) {
    std::set<std::string> nodes;
    for (const auto& n : list(at(w.value, "nodes"))) EXPECT_TRUE(nodes.insert(text(n, "id")).second);
    for (const auto& e : list(at(w.value, "edges"))) {
      EXPECT_TRUE(nodes.contains(text(e, "source")) || space_ids.contains(text(e, "source"))) << text(e, "source");
      EXPECT_TRUE(nodes.contains(text(e, "target")) || space_ids.contains(text(e, "target"))) << text(e, "target");
    }
  }
  // A request is known by its address: no two listed share one, and a copy's page names its own.
  std::set<std::string> addresses;
  for (const auto& w : at(*scaled, "pull-requests").as_object())
    for (const auto& g : list(w.value))
      for (const auto& pr : list(at(g, "pullRequests"))) {
        const std::string key = fmt::format("{}/{}", text(g, "spaceId"), json::write_compact(at(pr, "number")));
        EXPECT_TRUE(at(*scaled, "pull-request-views").as_object().contains(key)) << key;
        EXPECT_TRUE(at(*scaled, "pull-request-files").as_object().contains(key)) << key;
        EXPECT_TRUE(addresses.insert(text(pr, "url")).second) << text(pr, "url");
        EXPECT_EQ(text(at(at(*scaled, "pull-request-views"), key), "url"), text(pr, "url")) << key;
      }
  // A copy's diff lines and logs are its original's, read through the aliases.
  for (const char* shared : {"pull-request-lines", "check-logs"}) {
    const auto& aliases = at(at(*scaled, "scale-aliases"), shared);
    EXPECT_EQ(aliases.as_object().size(), 4 * at(*original, shared).as_object().size()) << shared;
    EXPECT_EQ(at(*scaled, shared).as_object().size(), at(*original, shared).as_object().size()) << shared;
    for (const auto& a : aliases.as_object())
      EXPECT_TRUE(at(*scaled, shared).as_object().contains(a.value.as_string())) << a.key.view();
  }

  // Names vary, some long, some in other scripts; some short lists are cut to nothing.
  std::set<std::string> titles;
  bool long_title = false, foreign_title = false, empty_steps = false;
  for (const auto& c : list(at(*scaled, "conversations"))) {
    const std::string t = text(c, "title");
    titles.insert(t);
    long_title |= t.size() > 100;
    foreign_title |= std::any_of(t.begin(), t.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    empty_steps |= at(c, "steps").is_array() && list(at(c, "steps")).empty();
  }
  EXPECT_GT(titles.size(), 2 * list(at(*original, "conversations")).size());
  EXPECT_TRUE(long_title);
  EXPECT_TRUE(foreign_title);
  EXPECT_TRUE(empty_steps);
  // Terminals opened outside every space are in folders of their own, not five in one: the rows,
  // named after the folder's last part, are each named like no other, a hundred times over too.
  for (const std::size_t times : {std::size_t{5}, std::size_t{100}}) {
    const auto many = json::parse(times == 5 ? scaled_text : test_support::scale_seed(sample, times, 1, {"terminals"}));
    ASSERT_TRUE(many);
    std::set<std::string> names, cut;
    const auto& terminals = list(at(*many, "terminals"));
    for (const auto& term : terminals) {
      const std::string folder = text(term, "folder");
      const std::string name = folder.substr(folder.rfind('/') + 1);
      EXPECT_TRUE(names.insert(name).second) << times << " times: " << folder;
      // Cut to the row's width, the long ones still read apart.
      if (name.size() > 24) {
        EXPECT_TRUE(cut.insert(name.substr(0, 24)).second) << times << " times: " << folder;
      }
    }
    EXPECT_EQ(terminals.size(), times * list(at(*original, "terminals")).size());
  }
  std::set<std::string> commands, original_commands;
  for (const auto& c : list(at(*scaled, "conversations"))) {
    commands.insert(text(c, "lastCommand"));
    // The last shell step it shows is the command it ran last.
    if (at(c, "lastAction").is_string() && text(c, "lastAction").starts_with("Bash: ") && at(c, "lastCommand").is_string()) {
      EXPECT_EQ(text(c, "lastAction"), "Bash: " + text(c, "lastCommand")) << text(c, "id");
    }
  }
  for (const auto& c : list(at(*original, "conversations"))) original_commands.insert(text(c, "lastCommand"));
  EXPECT_GT(commands.size(), original_commands.size() + 2) << "what the agents ran last varies";
  // Five times the agents run on a machine that lets five times as many run at once, and five
  // times the heavy commands in five times the queue's slots.
  EXPECT_EQ(list(at(at(*scaled, "heavy"), "commands")).size(), 5 * list(at(at(*original, "heavy"), "commands")).size());
  for (const auto& [collection, member] : std::vector<std::pair<const char*, const char*>>{
           {"preferences", "agentLimit"}, {"machine-capacity", "suggestedLimit"}, {"machine-capacity", "maxLimit"},
           {"heavy", "slots"}})
    EXPECT_EQ(at(at(*scaled, collection), member).as_unsigned(), 5 * at(at(*original, collection), member).as_unsigned())
        << collection << " " << member;

  // The same seed gives the same host; another seed other names.
  EXPECT_EQ(test_support::scale_seed(sample, 5), scaled_text);
  EXPECT_NE(test_support::scale_seed(sample, 5, 2), scaled_text);
  EXPECT_EQ(test_support::scale_seed(sample, 1), sample);
}

using ScaledHost = api_test::HostFixture;

template <typename T>
T must(core::Result<T> r, const std::string& what) {
  if (!r) {
    ADD_FAILURE() << what << ": " << r.error().message();
    return T{};
  }
  return std::move(*r);
}

// The copies read as the originals do: listings, tabs, conversations with their chats, and a
// copied pull request's page with its checks, a job's log and a file's diff lines (the originals'
// through the aliases).
TEST_F(ScaledHost, TheCopiesReadThroughTheClient) {
  ASSERT_TRUE(host->seed(test_support::scale_seed(sample_text(), 3)));
  const auto workspaces = must(api::client::read<std::vector<rec::WorkspaceSummary>>(client, "/api/workspaces"), "workspaces");
  ASSERT_EQ(workspaces.size(), 2u);
  std::size_t pulls = 0, logs = 0;
  for (const auto& w : workspaces) {
    SCOPED_TRACE(w.id);
    const std::string q = "?workspace=" + api::client::percent_encode(w.id);
    must(api::client::read<rec::SpaceListing>(client, "/api/spaces" + q), "spaces");
    must(api::client::read<std::vector<rec::IssueEntry>>(client, "/api/issues" + q), "issues");
    for (const auto& g : must(api::client::read<std::vector<rec::PullRequestGroup>>(client, "/api/pull-requests" + q), "pulls")) {
      EXPECT_FALSE(must(api::client::list_space_tabs(client, g.space_id), "tabs").empty());
      for (const auto& pr : g.pull_requests) {
        if (!g.space_id.ends_with("-3")) continue;  // a third copy's
        ++pulls;
        must(api::client::get_pull_request(client, g.space_id, pr.number), "view");
        const auto files = must(api::client::list_pull_request_files(client, g.space_id, pr.number, std::nullopt), "files");
        if (!files.files.empty())
          must(api::client::get_pull_request_diff_lines(client, g.space_id, pr.number, files.files.front().path, "dark",
                                                        std::nullopt),
               "lines");
      }
    }
    // A copied worktree's checks and their logs.
    std::vector<rec::SpaceSummary> spaces;
    const auto listing = must(api::client::read<rec::SpaceListing>(client, "/api/spaces" + q), "spaces");
    for (const auto& g : listing.groups) spaces.insert(spaces.end(), g.spaces.begin(), g.spaces.end());
    spaces.insert(spaces.end(), listing.ungrouped.begin(), listing.ungrouped.end());
    for (std::size_t i = 0; i < spaces.size(); ++i) {
      const auto children = spaces[i].children;
      spaces.insert(spaces.end(), children.begin(), children.end());
    }
    for (const auto& space : spaces) {
      if (!space.id.ends_with("-3")) continue;
      for (const auto& g : must(api::client::read<std::vector<rec::PullRequestGroup>>(client, "/api/pull-requests" + q), "pulls"))
        for (const auto& pr : g.pull_requests) {
          auto checks = api::client::get_pull_request_checks(client, space.id, pr.number);
          if (!checks) continue;
          for (const auto& run : checks->runs)
            for (const auto& job : run.jobs) {
              ++logs;
              must(api::client::get_check_job_log(client, space.id, pr.number, job.id), "log");
            }
        }
    }
  }
  EXPECT_GT(pulls, 0u);
  EXPECT_GT(logs, 0u);
  const auto conversations = must(api::client::list_conversations_at(client, "/api/conversations"), "conversations");
  EXPECT_GE(conversations.size(), 3 * 4u);
  EXPECT_EQ(conversations.size() % 3, 0u);
  for (const auto& c : conversations)
    if (c.id.ends_with("-2")) {
      EXPECT_FALSE(must(api::client::get_chat_since(client, c.id, 0), "chat").messages.empty()) << c.id;
    }
}

// One page at size: only the collections named grow; and the log the checks pane opens first
// made long, held once and read under each space its request is seen from.
// A host that answers only once seeded (the test host program, whose seed may take seconds to
// make): a request sent meanwhile waits and reads the records, not "no such records".
TEST(ScaledSample, ARequestSentBeforeTheSeedReadsItsRecords) {
  test_support::FakeHostOptions options;
  options.serve_later = true;
  test_support::FakeHost held(options);
  records::Host remote;
  remote.id = "fake-host";
  remote.urls = {held.url()};
  const auto reader = remote::connection::build_api_client({}, remote);
  auto answer = std::async(std::launch::async, [&] {
    return api::client::read<std::vector<rec::WorkspaceSummary>>(reader, "/api/workspaces");
  });
  ASSERT_TRUE(held.seed(test_support::scale_seed(sample_text(), 2)));
  held.serve();
  const auto workspaces = answer.get();
  ASSERT_TRUE(workspaces) << workspaces.error().message();
  EXPECT_EQ(workspaces->size(), 2u);
}

TEST_F(ScaledHost, OneCollectionGrowsAloneAndOneLogGrowsLong) {
  const std::string sample = sample_text();
  const auto parsed = json::parse(sample).value();
  auto only = json::parse(test_support::scale_seed(sample, 4, 1, {"issues"})).value();
  for (const auto& m : parsed.as_object()) {
    if (m.key.view() == "issues") {
      for (const auto& w : m.value.as_object())
        EXPECT_EQ(list(at(at(only, "issues"), w.key.view())).size(), 4 * list(w.value).size()) << w.key.view();
    } else if (m.key.view() != "scale-aliases") {
      EXPECT_EQ(*only.as_object().find(m.key.view()), m.value) << m.key.view() << " is not to grow";
    }
  }

  ASSERT_TRUE(host->seed(test_support::lengthen_check_log(sample, 20'000)));
  std::vector<std::vector<rec::CheckLogLine>> seen;
  for (const char* space : {"w-acme-api-login-fix", "w-acme-api"}) {
    SCOPED_TRACE(space);
    auto checks = api::client::get_pull_request_checks(client, space, 100);
    ASSERT_TRUE(checks) << checks.error().message();
    std::optional<std::uint64_t> failed;
    for (const auto& run : checks->runs)
      for (const auto& job : run.jobs)
        if (!failed && job.state == rec::CheckState::Failed) failed = job.id;
    ASSERT_TRUE(failed);
    auto log = api::client::get_check_job_log(client, space, 100, *failed);
    ASSERT_TRUE(log) << log.error().message();
    std::vector<rec::CheckLogLine> lines;
    for (const auto& step : log->steps) lines.insert(lines.end(), step.lines.begin(), step.lines.end());
    ASSERT_GT(lines.size(), 20'000u);
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i].n, i + 1) << "numbered on from 1";
    std::size_t failing = 0;
    for (const auto& l : lines) failing += l.text.ends_with("... FAILED");
    EXPECT_GT(failing, 0u) << "a long test run fails somewhere";
    EXPECT_LT(failing, 50u);
    seen.push_back(std::move(lines));
  }
  EXPECT_EQ(seen[0], seen[1]) << "the same job's log under both spaces";
}

// Every "id" a record holds, deep in it too, and the keys of keyed collections.
void ids_in(const Value& v, std::set<std::string>& out) {
  if (v.is_array()) {
    for (const auto& e : v.as_array()) ids_in(e, out);
  } else if (v.is_object()) {
    for (const auto& m : v.as_object()) {
      if (m.key.view() == "id" && m.value.is_string()) out.emplace(m.value.as_string());
      ids_in(m.value, out);
    }
  }
}
// What a record names of the others, wherever in it: its space, parent, document, conversation
// and its links' records.
void references_in(const Value& v, std::vector<std::string>& out) {
  if (v.is_array()) {
    for (const auto& e : v.as_array()) references_in(e, out);
  } else if (v.is_object()) {
    for (const auto& m : v.as_object()) {
      for (const char* key : {"spaceId", "parentId", "documentId", "conversationId", "groupId"})
        if (m.key.view() == key && m.value.is_string()) out.emplace_back(m.value.as_string());
      references_in(m.value, out);
    }
  }
}

// One collection at size (the issues page's 200,000 issues): its copies name the records of the
// collections left as they are (spaces, conversations, documents, labels), never copies of them
// there are none of; and each copy has times and a place of its own, so that no order falls to
// ties between the copies of one issue, while within a copy an issue keeps its times' order.
TEST(ScaledSample, OneCollectionsCopiesNameTheOthersRecordsAndHaveTimesOfTheirOwn) {
  const std::string sample = sample_text();
  const auto scaled = json::parse(test_support::scale_seed(sample, 6, 1, {"issues"})).value();
  std::set<std::string> known;
  for (const auto& m : scaled.as_object())
    if (m.key.view() != "issues") ids_in(m.value, known);
  for (const auto& w : at(scaled, "issues").as_object())
    for (const auto& i : list(w.value)) known.insert(text(i, "id"));
  for (const auto& w : at(scaled, "issues").as_object()) {
    SCOPED_TRACE(w.key.view());
    std::set<double> positions;
    std::size_t issues = 0;
    for (const auto& i : list(w.value)) {
      ++issues;
      std::vector<std::string> named;
      references_in(i, named);
      for (const auto& link : list(at(i, "links"))) named.push_back(text(link, "id"));
      for (const auto& n : named)
        if (!n.empty()) {
          EXPECT_TRUE(known.contains(n)) << text(i, "identifier") << " names " << n << ", which is nowhere";
        }
      for (const auto& l : list(at(i, "labelIds"))) EXPECT_TRUE(known.contains(std::string(l.as_string()))) << l.as_string();
      const std::uint64_t made = at(i, "createdAt").as_unsigned(), changed = at(i, "updatedAt").as_unsigned();
      EXPECT_LE(made, changed) << text(i, "identifier");
      positions.insert(at(i, "position").as_float());
    }
    EXPECT_EQ(positions.size(), issues) << "no two issues share a place in the list";
  }
  // Each original's copies each have a time of their own.
  const auto originals = json::parse(sample).value();
  for (const auto& w : at(originals, "issues").as_object()) {
    const auto& copies = list(at(at(scaled, "issues"), w.key.view()));
    for (const auto& original : list(w.value)) {
      std::set<std::uint64_t> times;
      for (const auto& c : copies) {
        const std::string id = text(c, "id");
        if (id == text(original, "id") || (id.starts_with(text(original, "id") + "-") &&
                                           id.find('-', text(original, "id").size() + 1) == std::string::npos))
          times.insert(at(c, "updatedAt").as_unsigned());
      }
      EXPECT_EQ(times.size(), 6u) << text(original, "identifier");
    }
  }
}

// A long document: the architecture document grows to the blocks asked, in sections of the
// sample's own words, without another diagram; the other documents stay as they were.
TEST_F(ScaledHost, TheArchitectureDocumentGrowsLongWithoutAnotherDiagram) {
  const std::string sample = sample_text();
  ASSERT_TRUE(host->seed(test_support::lengthen_document(sample, 5'000)));
  const auto parsed = json::parse(sample).value();
  const auto& contents = at(parsed, "document-contents");
  for (const auto& m : contents.as_object()) {
    SCOPED_TRACE(std::string(m.key.view()));
    const auto doc = api::client::get_document(client, std::string(m.key.view()));
    ASSERT_TRUE(doc) << doc.error().message();
    const std::string before(m.value.as_string());
    if (m.key.view() != "w-acme-doc-4") {
      EXPECT_EQ(doc->content, before);
      continue;
    }
    ASSERT_TRUE(doc->content.starts_with(before));
    std::size_t lines = 0, fences = 0, sections = 0;
    for (const auto line : core::split(doc->content, '\n')) {
      lines += !line.empty();
      fences += line.starts_with("```");
      sections += line.starts_with("## ") && line.ends_with(")");
    }
    EXPECT_GE(lines, 5'000u);
    EXPECT_LT(lines, 5'200u);
    EXPECT_EQ(fences, 2u) << "the one diagram the document had";
    EXPECT_GT(sections, 990u) << "five blocks a section";
  }
}

// The graph pages at size: each space's codebase graph holds its files as many times over (to the
// host's cap, then marked truncated) with links in the sample's proportion and every link's ends
// among its files, its listing in step, a space's copy reads its original's, and each
// workspace's graph holds its nodes and edges as many times over, every edge between its nodes.
TEST_F(ScaledHost, TheGraphsGrowWithEveryLinkBetweenFilesTheyHold) {
  const std::string sample = sample_text();
  const auto original = json::parse(sample).value();
  struct Case {
    std::size_t scale;
    std::set<std::string> only;
  };
  for (const Case& c : {Case{3, {}}, Case{100, {"codebase-graph", "codebase-files", "workspace-graph"}}}) {
    SCOPED_TRACE(c.scale);
    ASSERT_TRUE(host->seed(test_support::scale_seed(sample, c.scale, 1, c.only)));
    std::size_t capped = 0;
    for (const auto& space : at(original, "codebase-graph").as_object()) {
      const std::string id(space.key.view());
      SCOPED_TRACE(id);
      const std::size_t files = list(at(space.value, "files")).size(), links = list(at(space.value, "links")).size();
      const auto graph = must(api::client::get_codebase_graph_files(client, id), "graph");
      const bool over = files * c.scale > 5000;
      capped += over;
      EXPECT_EQ(graph.files.size(), over ? 5000 : files * c.scale);
      EXPECT_EQ(graph.truncated, over);
      std::set<std::string> paths;
      for (const auto& f : graph.files) EXPECT_TRUE(paths.insert(f.path).second) << f.path << " twice";
      std::vector<std::uint64_t> importers(graph.files.size()), imports(graph.files.size());
      for (const auto& [a, b] : graph.links) {
        ASSERT_LT(a, graph.files.size());
        ASSERT_LT(b, graph.files.size());
        ++imports[a];
        ++importers[b];
      }
      for (std::size_t i = 0; i < graph.files.size(); ++i) {
        EXPECT_EQ(graph.files[i].importers, importers[i]) << graph.files[i].path;
        EXPECT_EQ(graph.files[i].imports, imports[i]) << graph.files[i].path;
      }
      if (over) {
        const double ratio = double(links) / double(files), grown = double(graph.links.size()) / double(graph.files.size());
        EXPECT_NEAR(grown, ratio, ratio * 0.1);
      } else {
        EXPECT_EQ(graph.links.size(), links * c.scale);
      }
      const auto listing = must(api::client::list_codebase_files(client, id), "listing");
      EXPECT_EQ(listing.files.size(), list(at(at(at(original, "codebase-files"), id), "files")).size() * c.scale);
      if (c.only.empty()) {
        EXPECT_EQ(must(api::client::get_codebase_graph_files(client, id + "-2"), "copy's graph"), graph);
      }
    }
    EXPECT_EQ(capped > 0, c.scale == 100) << "a hundredfold sample's largest space is over the cap";
    for (const auto& w : at(original, "workspace-graph").as_object()) {
      SCOPED_TRACE(w.key.view());
      const auto graph = must(api::client::get_workspace_graph(client, std::string(w.key.view())), "workspace graph");
      EXPECT_EQ(graph.nodes.size(), list(at(w.value, "nodes")).size() * c.scale);
      EXPECT_EQ(graph.edges.size(), list(at(w.value, "edges")).size() * c.scale);
      std::set<std::string> ids;
      for (const auto& n : graph.nodes) EXPECT_TRUE(ids.insert(n.id).second) << n.id << " twice";
      for (const auto& e : graph.edges) {
        EXPECT_TRUE(ids.contains(e.source)) << e.source;
        EXPECT_TRUE(ids.contains(e.target)) << e.target;
      }
    }
  }
}

}  // namespace sample_scale_test
