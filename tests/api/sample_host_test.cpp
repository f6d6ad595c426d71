// The sample host that `make run` serves: every list it keeps reads with the client's own
// operations and record readers, and holds what the sample promises (two workspaces, a dozen
// spaces with tabs and panes, conversations with chats, pull requests with checks, issues,
// documents).

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "api/client_agents.hpp"
#include "api/client_chat.hpp"
#include "api/client_code.hpp"
#include "api/client_files.hpp"
#include "api/client_host.hpp"
#include "api/client_issues.hpp"
#include "api/client_preferences.hpp"
#include "api/client_pulls.hpp"
#include "api/client_spaces.hpp"
#include "api/client_tabs.hpp"
#include "api/failure.hpp"
#include "api/record_requests.hpp"
#include "records/branches.hpp"
#include "records/checks.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"
#include "records/workspaces.hpp"
#include "api_test_support.hpp"
#include "core/fs.hpp"
#include "json/writer.hpp"
#include "remote/connection.hpp"
#include "support/sample_times.hpp"
#include "views/sidebar/detail/update_notice.hpp"

namespace {

using namespace api::client;
namespace rec = ::records;

// The value of a read, failing the test with the read's error text.
template <typename T>
T must(core::Result<T> r, const std::string& what) {
  if (!r) {
    ADD_FAILURE() << what << ": " << r.error().message();
    return T{};
  }
  return std::move(*r);
}

void collect(const std::vector<rec::SpaceSummary>& spaces, std::vector<std::string>& ids) {
  for (const auto& s : spaces) {
    ids.push_back(s.id);
    collect(s.children, ids);
  }
}

using SampleHost = api_test::HostFixture;

// Markdown is coloured as markdown, not as code: a heading is one colour whole, and no word of the
// text wears the colour of a code keyword ("it" in "## Running it"); the light scheme has no shade
// of the dark one (a light-blue heading on a white page).
void expect_markdown_colours(const rec::FilePreview& preview, std::string_view scheme) {
  const std::string keyword = scheme == "dark" ? "#ff7b72" : "#cf222e";
  const std::set<std::string> dark = {"#e6edf3", "#ff7b72", "#a5d6ff", "#79c0ff", "#8b949e"};
  for (const auto& line : preview.lines) {
    std::string text;
    for (const auto& token : line) {
      text += token.text;
      EXPECT_NE(token.color, keyword) << preview.path << " (" << scheme << "): \"" << token.text << "\"";
      if (scheme == "light") {
        EXPECT_FALSE(dark.contains(token.color)) << preview.path << ": \"" << token.text << "\"";
      }
    }
    if (text.starts_with("#")) {
      EXPECT_EQ(line.size(), 1u) << preview.path << ": " << text;
    }
  }
}

TEST_F(SampleHost, EveryListReadsThroughTheClient) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();

  const auto workspaces = must(read<std::vector<rec::WorkspaceSummary>>(client, "/api/workspaces"), "workspaces");
  ASSERT_EQ(workspaces.size(), 2u);
  std::size_t space_count = 0, tab_count = 0, pane_count = 0, pull_count = 0, issue_count = 0, document_count = 0;
  for (const auto& w : workspaces) {
    SCOPED_TRACE(w.id);
    const std::string q = "?workspace=" + api::client::percent_encode(w.id);
    const auto listing = must(read<rec::SpaceListing>(client, "/api/spaces" + q), "spaces");
    std::vector<std::string> ids;
    for (const auto& g : listing.groups) collect(g.spaces, ids);
    collect(listing.ungrouped, ids);
    EXPECT_EQ(ids.size(), w.space_count);
    space_count += ids.size();
    for (const auto& id : ids) {
      const auto tabs = must(list_space_tabs(client, id), "tabs of " + id);
      EXPECT_FALSE(tabs.empty()) << id;
      tab_count += tabs.size();
      for (const auto& t : tabs) pane_count += t.panes.size();
    }

    const auto groups = must(read<std::vector<rec::PullRequestGroup>>(client, "/api/pull-requests" + q), "pulls");
    for (const auto& g : groups) {
      for (const auto& pr : g.pull_requests) {
        ++pull_count;
        // The checks live with the worktree the request's branch is checked out in.
        bool found = false;
        for (const auto& id : ids) {
          auto checks = read<rec::ChecksView>(client, fmt::format("/api/spaces/{}/pull-requests/{}/checks",
                                                                   api::client::percent_encode(id), pr.number));
          if (!checks) {
            const core::HostApiError* e = checks.error().host_error();
            EXPECT_TRUE(e && e->http_status() == 404) << checks.error().message();
            continue;
          }
          found = true;
          EXPECT_FALSE(checks->runs.empty());
          // Every job has its log, and the space its branches.
          for (const auto& run : checks->runs)
            for (const auto& job : run.jobs)
              EXPECT_TRUE(read<rec::CheckJobLog>(client, fmt::format("/api/spaces/{}/pull-requests/{}/checks/jobs/{}/log",
                                                                     api::client::percent_encode(id), pr.number, job.id)))
                  << job.id;
          EXPECT_TRUE(read<rec::BranchListing>(client, fmt::format("/api/spaces/{}/branches", api::client::percent_encode(id)))) << id;
        }
        EXPECT_TRUE(found) << pr.number;
      }
    }
    const auto issues = must(read<std::vector<rec::IssueEntry>>(client, "/api/issues" + q), "issues");
    issue_count += issues.size();
    EXPECT_FALSE(must(read<std::vector<rec::IssueLabel>>(client, "/api/issue-labels" + q), "labels").empty());
    document_count += must(read<std::vector<rec::DocumentEntry>>(client, "/api/documents" + q), "documents").size();
    EXPECT_FALSE(must(read<std::vector<rec::Dashboard>>(client, "/api/dashboards" + q), "dashboards").empty());
  }
  EXPECT_GE(space_count, 12u);
  EXPECT_GT(tab_count, space_count);
  EXPECT_GT(pane_count, tab_count);
  EXPECT_GE(pull_count, 4u);
  EXPECT_GE(issue_count, 10u);
  EXPECT_GE(document_count, 8u);

  const auto conversations =
      must(list_conversations_at(client, "/api/conversations"), "conversations");
  ASSERT_GE(conversations.size(), 4u);
  for (const auto& c : conversations) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(must(get_conversation_context(client, c.id), "context").has_value());
    EXPECT_GE(must(get_chat_since(client, c.id, 0), "chat").messages.size(), 2u);
    EXPECT_FALSE(must(list_conversation_pages(client, c.id), "pages").empty());
    EXPECT_FALSE(must(get_conversation_library(client, c.id, "agent"), "library").items.empty());
    // A live conversation's stream stays open after what it holds: read until something came.
    int events = 0;
    EXPECT_TRUE(stream_chat_events(client, c.id, 0, [&] { return events > 0; }, [&](rec::ChatLiveEvent) { ++events; }));
    EXPECT_GE(events, 1);
  }

  EXPECT_FALSE(must(list_inbox(client), "inbox").empty());
  EXPECT_FALSE(must(list_seats(client), "seats").empty());
  EXPECT_FALSE(must(list_providers(client), "providers").empty());
  EXPECT_FALSE(must(get_agent_options(client), "agent options").providers.empty());
  must(get_agent_memory(client), "agent memory");
  must(get_agent_optimizations(client), "agent optimizations");
  must(fetch_preferences(client), "preferences");
  EXPECT_FALSE(must(list_free_terminals(client), "terminals").empty());
  EXPECT_FALSE(must(read<std::vector<rec::HubHost>>(client, "/api/hosts"), "hosts").empty());
  EXPECT_FALSE(must(get_runners(client), "runners").hosts.empty());
  const auto updates = must(get_updates(client), "updates");
  EXPECT_TRUE(updates.update_available);
  // The sample host is on this machine, so the client counts it as the local one: a version other
  // than the client's own would ask at every start to reopen the app, which reopening never clears.
  EXPECT_EQ(updates.current, views::sidebar::kClientVersion);
  must(get_writing(client), "writing");
  EXPECT_GT(must(get_machine_capacity(client), "capacity").cores, 0u);
}

// Each conversation names the tab and pane that show it, and is titled by its agent's task: the
// lists show distinct titles, not "Tab 1 › 2". Its summary says what it is at as its state has
// it: an agent that stopped or waits is not "Working on" anything.
TEST_F(SampleHost, ConversationsNameThePaneThatShowsThemAndHaveTheirOwnTitles) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto conversations = must(list_conversations_at(client, "/api/conversations"), "conversations");
  ASSERT_GE(conversations.size(), 4u);
  std::set<std::string> titles;
  for (const auto& c : conversations) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(c.tab);
    EXPECT_NE(c.tab->label_source, rec::LabelSource::Number);
    EXPECT_FALSE(c.title.empty());
    titles.insert(c.title);
    if (c.activity != rec::AgentActivity::Working) {
      EXPECT_FALSE(c.summary.value_or("").starts_with("Working")) << *c.summary;
    }
    const auto tabs = must(list_space_tabs(client, c.space_id), "tabs");
    const auto tab = std::ranges::find_if(tabs, [&](const rec::TabSummary& t) { return t.id == c.tab->id; });
    ASSERT_NE(tab, tabs.end());
    EXPECT_EQ(tab->number, c.tab->number);
    ASSERT_LT(c.tab->pane, tab->panes.size());
    EXPECT_EQ(tab->panes[c.tab->pane].conversation_id, std::optional<std::string>(c.id));
  }
  EXPECT_EQ(titles.size(), conversations.size()) << "every conversation has a title of its own";
}

// Closing the tab or the pane of a working agent stops it and archives its conversation, as the
// question before the close says: the conversation leaves the active list for the archived one,
// no longer working, and the other conversations stay as they were.
TEST_F(SampleHost, ClosingAWorkingAgentsTabOrPaneStopsItAndArchivesItsConversation) {
  for (const bool whole_tab : {true, false}) {
    SCOPED_TRACE(whole_tab ? "the tab" : "the pane");
    ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
    const auto before = must(list_conversations_at(client, "/api/conversations"), "conversations");
    const auto working = std::ranges::find_if(
        before, [](const rec::ConversationSummary& c) { return c.activity == rec::AgentActivity::Working && c.tab; });
    ASSERT_NE(working, before.end());
    if (whole_tab) {
      ASSERT_TRUE(delete_tab(client, working->tab->id));
    } else {
      const auto tabs = must(list_space_tabs(client, working->space_id), "tabs");
      const auto tab = std::ranges::find_if(tabs, [&](const rec::TabSummary& t) { return t.id == working->tab->id; });
      ASSERT_NE(tab, tabs.end());
      ASSERT_LT(working->tab->pane, tab->panes.size());
      ASSERT_TRUE(close_pane(client, tab->id, tab->panes[working->tab->pane].id));
    }
    const auto after = must(list_conversations_at(client, "/api/conversations"), "conversations");
    EXPECT_EQ(after.size() + 1, before.size());
    EXPECT_FALSE(std::ranges::any_of(after, [&](const auto& c) { return c.id == working->id; }));
    const auto archived = must(list_archived_conversations(client), "archived conversations");
    const auto ended = std::ranges::find_if(archived, [&](const auto& c) { return c.id == working->id; });
    ASSERT_NE(ended, archived.end());
    EXPECT_NE(ended->activity, rec::AgentActivity::Working);
  }
}

// `make run` moves the sample's times to its own now; the file itself stays as written.
TEST(SampleTimes, MovesTimesAndLeavesOtherNumbers) {
  constexpr std::int64_t kDelta = 3 * 86'400'000LL + 1'500;
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"milliseconds under an At key", R"({"createdAt":1765929600000})", R"({"createdAt":1766188801500})"},
      {"seconds under an At key", R"({"resetsAt":1765929600})", R"({"resetsAt":1766188801})"},
      {"since and at", R"({"since":1765929600000,"at":1765929600000})", R"({"since":1766188801500,"at":1766188801500})"},
      {"nested in lists", R"({"runs":[{"jobs":[{"startedAt":1765929600000}]}]})",
       R"({"runs":[{"jobs":[{"startedAt":1766188801500}]}]})"},
      {"a small sequence under an At key stays", R"({"lastActivityAt":10})", R"({"lastActivityAt":10})"},
      {"other keys stay", R"({"count":1765929600000,"port":4790,"atlas":1765929600000})",
       R"({"count":1765929600000,"port":4790,"atlas":1765929600000})"},
      {"texts and flags stay", R"({"dueDate":"2027-01-15","updatedAt":null,"startedAt":"soon","seenAt":true})",
       R"({"dueDate":"2027-01-15","updatedAt":null,"startedAt":"soon","seenAt":true})"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.before);
    ASSERT_TRUE(v) << c.name;
    test_support::shift_sample_times(*v, kDelta);
    EXPECT_EQ(json::write_compact(*v), c.after) << c.name;
  }
  // Without its moment, or not JSON, the seed is served as written.
  EXPECT_EQ(test_support::seed_as_of_now(R"({"a":{"createdAt":1765929600000}})", 0), R"({"a":{"createdAt":1765929600000}})");
  EXPECT_EQ(test_support::seed_as_of_now("not json", 0), "not json");
}

TEST_F(SampleHost, MovedToNowItsConversationsAreFromTheLastHours) {
  auto text = core::read_file(test_support::sample_host_path());
  ASSERT_TRUE(text);
  // Two years after the sample was written.
  const std::int64_t now = 1765929600000 + 2 * 365 * 86'400'000LL;
  ASSERT_TRUE(host->seed(test_support::seed_as_of_now(*text, now)));
  const auto conversations = must(list_conversations_at(client, "/api/conversations"), "conversations");
  ASSERT_FALSE(conversations.empty());
  for (const auto& c : conversations) {
    EXPECT_LE(c.last_activity_at, now) << c.id;
    EXPECT_GT(c.last_activity_at, now - 12 * 3'600'000LL) << c.id;
  }
}

// "Open together" on an issue: the requests its links and its pipeline entry name, grouped by
// repository; a link to a request the forge no longer has carries the forge's error.
TEST_F(SampleHost, AnIssuesLinkedRequestsComeByRepository) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  auto shown = [&](const std::string& issue) {
    auto set = get_pull_request_set(client, issue);
    if (!set) return "error: " + set.error().message();
    std::string out;
    for (const auto& repo : set->repositories) {
      out += repo.label + ":";
      for (const auto& pr : repo.pull_requests)
        out += fmt::format(" {}#{}{}", pr.space_id, pr.number, pr.error ? " (" + *pr.error + ")" : "");
      out += "; ";
    }
    return out;
  };
  EXPECT_EQ(shown("w-acme-issue-4"), "acme/api: w-acme-api#100; acme/infra: w-acme-infra#115; ");
  EXPECT_EQ(shown("w-acme-issue-2"), "acme/api: w-acme-api#128 (the forge no longer has this request); ");
  EXPECT_EQ(shown("w-acme-issue-12"), "");
  EXPECT_EQ(shown("no-such-issue"), "error: no such issue");
}

// An issue made on the sample host, on its own or under another, is numbered in its
// workspace's series, as the workspace's other issues are, and keeps the description it was made with.
TEST_F(SampleHost, ANewIssueTakesItsWorkspacesPrefix) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  struct Case {
    const char* workspace;
    std::optional<std::string> parent;
    const char* prefix;
  };
  for (const Case& c : {Case{"w-acme", std::string("w-acme-issue-4"), "ACM-"}, Case{"w-home", std::nullopt, "SIDE-"}}) {
    SCOPED_TRACE(c.workspace);
    rec::NewIssue fresh;
    fresh.workspace_id = c.workspace;
    fresh.title = "Made by the test";
    fresh.parent_id = c.parent;
    fresh.content = "Typed into the description box.";
    const auto made = must(create_issue(client, fresh), "create");
    EXPECT_EQ(made.identifier, fmt::format("{}{}", c.prefix, made.number));
    // The description comes back as the new issue's body.
    EXPECT_EQ(must(get_issue(client, made.id), "read").content, "Typed into the description box.");
    const auto issues = must(read<std::vector<rec::IssueEntry>>(client, std::string("/api/issues?workspace=") + c.workspace), "issues");
    for (const auto& i : issues) {
      if (i.id != made.id) {
        EXPECT_NE(i.identifier, made.identifier) << "the number is taken";
      }
    }
  }
}

// An issue's agent works on the branch the start form names: in the repository's worktree already
// on it, in the repository itself when that is the branch it is on, else in a worktree made for the
// branch under the repository, which a second start on the same branch then finds. Its tab is
// named after the issue.
TEST_F(SampleHost, AnIssuesAgentStartsInAWorktreeOfItsBranch) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto find = [](const std::vector<rec::SpaceSummary>& spaces, const std::string& id) -> const rec::SpaceSummary* {
    for (const auto& s : spaces) {
      if (s.id == id) return &s;
      for (const auto& c : s.children)
        if (c.id == id) return &c;
    }
    return nullptr;
  };
  struct Case {
    const char* branch;
    std::optional<std::string> space;  // none: a worktree made for the branch
  };
  std::string made;
  for (const Case& c : {Case{"fix/login-timeout", std::string("w-acme-api-login-fix")}, Case{"main", std::string("w-acme-api")},
                        Case{"fix/slow-retries", std::nullopt}, Case{"fix/slow-retries", std::nullopt}}) {
    SCOPED_TRACE(c.branch);
    const auto started = must(start_issue(client, "w-acme-issue-4", "w-acme-api", c.branch, std::nullopt), "start");
    if (c.space) {
      EXPECT_EQ(started.space_id, *c.space);
    } else if (made.empty()) {
      made = started.space_id;
      EXPECT_NE(made, "w-acme-api");
    } else {
      EXPECT_EQ(started.space_id, made) << "the worktree of the branch is found again";
    }
    const auto listing = must(list_spaces(client, "w-acme"), "spaces");
    const rec::SpaceSummary* space = nullptr;
    for (const auto& g : listing.groups)
      if (!space) space = find(g.spaces, started.space_id);
    if (!space) space = find(listing.ungrouped, started.space_id);
    ASSERT_NE(space, nullptr) << started.space_id << " is not listed";
    ASSERT_TRUE(space->git);
    EXPECT_EQ(space->git->branch, std::optional<std::string>(c.branch));
    EXPECT_EQ(space->git->repo_name, "api");
    const auto tabs = must(list_space_tabs(client, started.space_id), "tabs");
    const auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == started.tab_id; });
    ASSERT_NE(tab, tabs.end()) << "the agent's tab is in its space";
    // Named after its task, the issue, as an agent's tab is, not by its number.
    EXPECT_EQ(tab->name, std::optional<std::string>(started.issue.title));
    EXPECT_EQ(tab->label_source, rec::LabelSource::Name);
  }
  EXPECT_FALSE(made.empty());
}

// What one page shows of the sample is what another says of the same record: an issue in an
// agent's library bears the issue's own title; no request reads as listed twice under two
// workspaces; and a runner's labels are the user's own, besides the self-hosted, Linux and arch
// labels every runner is shown with.
TEST_F(SampleHost, OneRecordReadsTheSameOnEveryPage) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  std::map<std::string, std::string> issue_titles;
  for (const char* workspace : {"w-acme", "w-home"})
    for (const auto& issue : must(list_issues(client, workspace), workspace)) issue_titles[issue.identifier] = issue.title;
  std::size_t library_issues = 0;
  for (const auto& c : must(list_conversations_at(client, "/api/conversations"), "conversations"))
    for (const char* scope : {"agent", "worktree", "space", "workspace"})
      for (const auto& item : must(get_conversation_library(client, c.id, scope), c.id + " library").items) {
        if (item.kind != "issue") continue;
        ++library_issues;
        const auto issue = issue_titles.find(item.detail.value_or(""));
        ASSERT_NE(issue, issue_titles.end()) << c.id << " names " << item.detail.value_or("no issue");
        EXPECT_EQ(item.title, issue->second) << c.id << " " << scope;
      }
  EXPECT_GT(library_issues, 0u);

  std::map<std::string, std::string> request_spaces;  // "#number title" -> the space listing it
  for (const char* workspace : {"w-acme", "w-home"})
    for (const auto& group : must(list_pull_request_groups(client, std::string(workspace)), workspace))
      for (const auto& pr : group.pull_requests) {
        const auto [at, added] = request_spaces.emplace(fmt::format("#{} {}", pr.number, pr.title), group.space_id);
        EXPECT_TRUE(added) << at->first << " under " << at->second << " and " << group.space_id;
      }

  const auto runners = must(get_runners(client), "runners");
  std::size_t listed = 0;
  for (const auto& h : runners.hosts)
    for (const auto& r : h.runners) {
      ++listed;
      for (const auto& label : r.labels)
        for (const std::string_view given : {std::string_view("self-hosted"), std::string_view("Linux"), r.arch_label()})
          EXPECT_FALSE(std::ranges::equal(label, given, [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
              << r.name << " lists " << label << ", which it is shown with anyway";
    }
  EXPECT_GT(listed, 0u);
}

// A job's steps run inside the job: a step that started before its job, or ended after it, reads
// longer than the job on the checks page.
TEST_F(SampleHost, EveryCheckStepRunsWithinItsJob) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  auto text = core::read_file(test_support::sample_host_path());
  ASSERT_TRUE(text);
  auto seed = json::parse(*text);
  ASSERT_TRUE(seed);
  const json::Value* checks = seed->find("checks");
  ASSERT_TRUE(checks && checks->is_object());
  std::size_t steps = 0;
  for (const auto& member : checks->as_object()) {
    const std::string where(member.key.view());
    const auto slash = where.rfind('/');
    ASSERT_NE(slash, std::string::npos) << where;
    const auto view = must(get_pull_request_checks(client, where.substr(0, slash),
                                                   static_cast<std::uint32_t>(std::stoul(where.substr(slash + 1)))),
                           where);
    for (const auto& run : view.runs)
      for (const auto& job : run.jobs)
        for (const auto& step : job.steps) {
          ++steps;
          SCOPED_TRACE(fmt::format("{} {} step {}", where, job.name, step.name));
          if (job.started_at && step.started_at) {
            EXPECT_GE(*step.started_at, *job.started_at);
          }
          if (job.completed_at) {
            EXPECT_TRUE(step.completed_at || !step.started_at);
            if (step.completed_at) {
              EXPECT_LE(*step.completed_at, *job.completed_at);
            }
          }
        }
  }
  EXPECT_GT(steps, 0u);
}

// A re-run puts the failed jobs back in the queue as a new attempt: a job waiting there has not
// started, so the checks page shows no time for it, and the run's clock starts at the re-run
// rather than at the first attempt (which read as a job stuck in the queue for most of an hour).
TEST_F(SampleHost, ARerunJobWaitsWithoutItsEarlierAttemptsTimes) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto before = must(get_pull_request_checks(client, "w-acme-api-login-fix", 100), "the checks");
  ASSERT_FALSE(before.runs.empty());
  const auto& first = before.runs.front();
  const auto asked = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  ASSERT_TRUE(rerun_failed_checks(client, "w-acme-api-login-fix", 100, first.id));
  const auto after = must(get_pull_request_checks(client, "w-acme-api-login-fix", 100), "the checks after");
  const auto run = std::find_if(after.runs.begin(), after.runs.end(), [&](const auto& r) { return r.id == first.id; });
  ASSERT_NE(run, after.runs.end());
  EXPECT_EQ(run->state, rec::CheckState::Queued);
  EXPECT_EQ(run->attempt, first.attempt + 1);
  ASSERT_TRUE(run->started_at);
  EXPECT_GE(*run->started_at, asked);
  std::size_t queued = 0;
  for (std::size_t i = 0; i < run->jobs.size(); ++i) {
    const auto& job = run->jobs[i];
    SCOPED_TRACE(job.name);
    if (job.state != rec::CheckState::Queued) {
      EXPECT_EQ(job, first.jobs[i]);  // a job that passed keeps its attempt
      continue;
    }
    ++queued;
    EXPECT_FALSE(job.started_at);
    EXPECT_FALSE(job.completed_at);
    for (const auto& step : job.steps) {
      EXPECT_FALSE(step.started_at) << step.name;
      EXPECT_FALSE(step.completed_at) << step.name;
    }
  }
  EXPECT_GT(queued, 0u);
}

// An imported worktree is listed under its repository's space, as the host lists every linked
// worktree, whether the repository comes in the same import (asked after it) or is already a
// space; a project of its own stays at the top.
TEST_F(SampleHost, AnImportedWorktreeGoesUnderItsRepository) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto result = must(import_projects(client, {"/home/dana/src/analytics/.worktrees/etl", "/home/dana/src/analytics", "/home/dana/src/recipes"},
                                           std::string("w-acme"), false, false),
                           "import");
  ASSERT_EQ(result.projects.size(), 3u);
  EXPECT_EQ(result.projects[0].path, "/home/dana/src/analytics/.worktrees/etl") << "the outcomes keep the order asked";
  const auto listing = must(list_spaces(client, "w-acme"), "spaces");
  std::map<std::string, const rec::SpaceSummary*> top;
  for (const auto& s : listing.ungrouped) top[s.path] = &s;
  EXPECT_FALSE(top.contains("/home/dana/src/analytics/.worktrees/etl"));
  EXPECT_TRUE(top.contains("/home/dana/src/recipes"));
  ASSERT_TRUE(top.contains("/home/dana/src/analytics"));
  const auto& repository = *top.at("/home/dana/src/analytics");
  ASSERT_EQ(repository.children.size(), 1u);
  const auto& worktree = repository.children.front();
  EXPECT_EQ(worktree.path, "/home/dana/src/analytics/.worktrees/etl");
  ASSERT_TRUE(worktree.git.has_value());
  EXPECT_TRUE(worktree.git->linked_worktree);
  EXPECT_EQ(worktree.git->repo_name, "analytics");
  ASSERT_TRUE(repository.git.has_value());
  EXPECT_TRUE(repository.git->is_root);
}

// An import that opens the projects' sessions brings the tabs it reports: each new space lists as
// many tabs as its outcome says were opened, and its listing counts them.
TEST_F(SampleHost, AnImportOpensTheTabsItReports) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto result = must(import_projects(client, {"/home/dana/src/analytics", "/home/dana/src/analytics/.worktrees/etl"},
                                           std::string("w-acme"), true, true),
                           "import");
  ASSERT_EQ(result.projects.size(), 2u);
  std::uint32_t opened = 0;
  for (const auto& outcome : result.projects) {
    SCOPED_TRACE(outcome.path);
    ASSERT_TRUE(outcome.space_id);
    EXPECT_GT(outcome.tabs, 0u);
    opened += outcome.tabs;
    EXPECT_EQ(must(list_space_tabs(client, *outcome.space_id), "tabs").size(), outcome.tabs);
  }
  EXPECT_EQ(result.tabs, opened);
  const auto listing = must(list_spaces(client, "w-acme"), "spaces");
  const auto repository = std::ranges::find_if(listing.ungrouped, [](const auto& s) { return s.path == "/home/dana/src/analytics"; });
  ASSERT_NE(repository, listing.ungrouped.end());
  EXPECT_EQ(repository->tab_count, result.projects[0].tabs);
}

// Every file a space's codebase listing names opens in a file pane that reads it, in both
// schemes and as its source: the codebase tree's and graph's "Open file" never meet a missing
// file, and a second click on a file goes to its tab. A file kept for one checkout reads the same
// in another checkout of its repository.
TEST_F(SampleHost, EveryFileOfACodebaseListingOpensAndReads) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const std::vector<std::string> spaces = {"w-acme-api", "w-acme-api-login-fix", "w-acme-web", "w-home-dotfiles"};
  std::map<std::string, std::string> config_texts;
  for (const auto& space : spaces) {
    SCOPED_TRACE(space);
    const auto listing = must(list_codebase_files(client, space), "listing");
    ASSERT_FALSE(listing.files.empty());
    for (const auto& rel : listing.files) {
      const std::string path = listing.folder + "/" + rel;
      const auto tabs_before = must(list_space_tabs(client, space), "tabs").size();
      const auto tab = must(add_space_file(client, space, path, std::nullopt), path);
      const auto shows = std::find_if(tab.panes.begin(), tab.panes.end(),
                                      [&](const auto& p) { return p.file && p.file->path == path; });
      ASSERT_NE(shows, tab.panes.end()) << path;
      const std::string pane = shows->id;
      // A tab made for the file is named by it, not by its number.
      if (tab.panes.size() == 1) {
        EXPECT_EQ(tab.label, shows->file->name) << path;
      }
      // Asked again, the host answers the tab that shows it, and makes no other.
      EXPECT_EQ(must(add_space_file(client, space, path, std::nullopt), path).id, tab.id) << path;
      EXPECT_LE(must(list_space_tabs(client, space), "tabs").size(), tabs_before + 1) << path;
      for (const char* scheme : {"dark", "light"}) {
        const auto preview = get_pane_file(client, pane, scheme);
        ASSERT_TRUE(preview) << path << ": " << preview.error().message();
        EXPECT_EQ(preview->path, path);
        EXPECT_FALSE(preview->lines.empty()) << path;
        if (preview->kind == rec::FilePreviewKind::Markdown) expect_markdown_colours(*preview, scheme);
      }
      const auto source = get_pane_file_source(client, pane);
      ASSERT_TRUE(source) << path << ": " << source.error().message();
      EXPECT_TRUE(source->text && !source->text->empty()) << path;
      if (rel == "src/config.ts") config_texts[space] = source->text.value_or("");
    }
  }
  EXPECT_EQ(config_texts.at("w-acme-api"), config_texts.at("w-acme-api-login-fix"));
  // A path no listing names is still no file.
  const auto tab = must(add_space_file(client, "w-acme-api", "/home/dana/src/api/no/such.ts", std::nullopt), "unlisted");
  ASSERT_FALSE(tab.panes.empty());
  EXPECT_FALSE(get_pane_file(client, tab.panes.front().id, "dark"));
  // Named by the user and then given its automatic name again, the tab reads the file's name.
  EXPECT_EQ(must(rename_tab(client, tab.id, "Mine"), "rename").label, "Mine");
  const auto restored = must(rename_tab(client, tab.id, ""), "restore");
  EXPECT_EQ(restored.label, "such.ts");
  EXPECT_FALSE(restored.name);
}

}  // namespace

// A found repository opened as a space joins the listing beside the others: the sample keeps the
// default order (none written), which a written order naming only the new space would replace,
// leaving the sidebar with that one space. The new space lists its tabs, none yet.
TEST_F(SampleHost, AnOpenedRepositoryJoinsTheSpacesAndListsNoTabs) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto before = must(list_spaces(client, "w-acme"), "spaces before");
  ASSERT_TRUE(before.order.empty());
  const auto made = must(open_discovered_repository(client, "w-acme", "/home/dana/src/design-tokens"), "open");
  const auto after = must(list_spaces(client, "w-acme"), "spaces after");
  EXPECT_TRUE(after.order.empty()) << "the default order takes every space";
  ASSERT_EQ(after.ungrouped.size(), before.ungrouped.size() + 1);
  EXPECT_EQ(after.ungrouped.back().id, made.id);
  EXPECT_EQ(after.groups, before.groups);
  const auto tabs = list_space_tabs(client, made.id);
  ASSERT_TRUE(tabs) << tabs.error().message();
  EXPECT_TRUE(tabs->empty());
}

// A group moved to another workspace leaves its old one whole: no row stays behind in its place
// (a nameless empty group), and the new workspace lists it with its name and its spaces.
TEST_F(SampleHost, AGroupMovedToAnotherWorkspaceLeavesNothingBehind) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto before = must(list_spaces(client, "w-acme"), "acme before");
  const auto group = std::ranges::find_if(before.groups, [](const auto& g) { return g.id == "w-acme-product"; });
  ASSERT_NE(group, before.groups.end());
  const auto home_before = must(list_spaces(client, "w-home"), "home before");
  ASSERT_TRUE(move_group_to_workspace(client, "w-acme-product", "w-home"));
  const auto acme = must(list_spaces(client, "w-acme"), "acme after");
  EXPECT_EQ(acme.groups.size(), before.groups.size() - 1);
  for (const auto& g : acme.groups) {
    EXPECT_NE(g.id, "w-acme-product");
    EXPECT_FALSE(g.name.empty()) << "a group left behind without a name";
  }
  const auto home = must(list_spaces(client, "w-home"), "home after");
  ASSERT_EQ(home.groups.size(), home_before.groups.size() + 1);
  EXPECT_EQ(home.groups.back(), *group);
}

// The sample host is a hub: it answers at "/h/<id>/..." for the hosts it lists. Itself as it
// answers directly; the other listed hosts, which stand at made-up addresses, as out of reach, in
// words the client shows as they are; an id it does not list as not found.
TEST_F(SampleHost, AHostItListsIsReachedThroughItAndAnUnreachableOneIsSaidSo) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  auto through_hub = [&](const std::string& id) {
    rec::Host listed;
    listed.id = id;
    listed.name = id;
    listed.via = host->url() + "/";
    return remote::connection::build_api_client({}, listed);
  };
  const auto direct = must(read<std::vector<rec::WorkspaceSummary>>(client, "/api/workspaces"), "workspaces");
  const auto itself = must(read<std::vector<rec::WorkspaceSummary>>(through_hub("fake-host"), "/api/workspaces"), "via the hub");
  EXPECT_EQ(itself, direct);
  // A host of its list on this computer is asked in its stead.
  test_support::FakeHost other;
  other.set_records("marks", R"([1,2,3])");
  auto listed = host->records_value("hosts");
  ASSERT_TRUE(listed);
  json::Value hosts = *listed;
  json::Object entry;
  entry.insert("id", "other");
  entry.insert("name", "Other box");
  entry.insert("local", false);
  json::Array urls;
  urls.push_back(other.url());
  entry.insert("urls", std::move(urls));
  hosts.as_array().push_back(std::move(entry));
  host->put_records("hosts", std::move(hosts));
  EXPECT_EQ(must(get_bytes(through_hub("other"), "/api/marks"), "through the hub"), "[1,2,3]");
  // A host the hub cannot reach is the hub's answer: a gateway's status with the hub's words,
  // which the pages show after saying that the server did not answer.
  struct Case {
    const char* id;
    std::uint16_t status;
    const char* message;
    const char* shown;  // what a page says it could not load, after "Could not load ...: "
  };
  const Case cases[] = {
      {"build-box", 502, "Build box is unreachable", "the server did not answer (Build box is unreachable)"},
      {"laptop", 502, "Work laptop is unreachable", "the server did not answer (Work laptop is unreachable)"},
      {"nobody", 404, "no such host", "no such host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto options = get_agent_options(through_hub(c.id));
    ASSERT_FALSE(options.has_value());
    EXPECT_EQ(api::load_failure_reason(options.error()), c.shown);
    EXPECT_EQ(api::is_unreached(options.error()), c.status == 502) << "a host the hub could not reach was not reached";
    const core::HostApiError* error = options.error().host_error();
    ASSERT_TRUE(error);
    ASSERT_TRUE(std::holds_alternative<core::HostApiError::Status>(error->kind));
    EXPECT_EQ(std::get<core::HostApiError::Status>(error->kind).status, c.status);
    EXPECT_EQ(std::get<core::HostApiError::Status>(error->kind).message, c.message);
  }
}

// A workspace made a moment ago has sent nothing down the pipeline: its pipeline is empty, not
// missing (a missing one reads as a failure); a workspace the host does not know has none.
TEST_F(SampleHost, ANewWorkspacesPipelineIsEmpty) {
  ASSERT_TRUE(test_support::seed_sample_host(*host)) << test_support::sample_host_path();
  const auto made = must(create_workspace(client, "Made by the test"), "create");
  const auto pipeline = must(get_pipeline(client, made.id), "pipeline");
  EXPECT_TRUE(pipeline.items.empty());
  EXPECT_TRUE(pipeline.batches.empty());
  EXPECT_FALSE(get_pipeline(client, "w-nobody-knows"));
  EXPECT_FALSE(must(get_pipeline(client, "w-acme"), "sample pipeline").items.empty());
}
