/*
 * GoogleTest cases check how the listing pages turn records built in memory into rows, menus,
 * filter choices, sort orders and texts. Small helpers make the requests, groups and processes,
 * and each test feeds them to the listing functions and compares plain values. For pull requests
 * the path runs from groups through collect_pull_rows to rows, and from the rows to choices, a
 * cleaned filter and an order of row indices. Rows point into the records they come from, so a
 * test keeps those records in named variables for as long as it reads the rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <variant>

#include "support/status_ranks.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/process_rows.hpp"
#include "views/pages/listing/pull_rows.hpp"

namespace {

// Leaves the forge at its default, so a test that needs a GitLab group sets it afterwards. The
// list may be empty, which gives a group that exists but holds no request.
records::PullRequestGroup group(std::string space, std::vector<records::PullRequestSummary> prs) {
  records::PullRequestGroup g;
  g.space_id = std::move(space);
  g.pull_requests = std::move(prs);
  return g;
}

namespace listing = views::pages::listing;
using test_support::ranks::B;
using test_support::ranks::I;
using test_support::ranks::N;
using test_support::ranks::W;

using listing::PullRow;

// An odd number gets the author "sam" and an even one "dana", and expected values rely on it: 9
// sorts as sam, 10 and 12 as dana. Checks, review, avatar and conversation stay unset, so a test
// changes only the field it is about.
records::PullRequestSummary pr(std::uint32_t number, std::string title, std::int64_t updated,
                               records::PullRequestStatus status = records::PullRequestStatus::Open) {
  records::PullRequestSummary p;
  p.number = number;
  p.title = std::move(title);
  p.url = "https://github.com/acme/api/pull/" + std::to_string(number);
  p.status = status;
  p.branch = "feat/" + std::to_string(number);
  p.author = number % 2 ? "sam" : "dana";
  p.updated_at = updated;
  return p;
}

// The worktree "api-login" leads to "api" and needs no label of its own, since labels are held for
// the top spaces only. A space id missing from here, such as "elsewhere", still gets rows.
listing::PullRowPlaces places() {
  listing::PullRowPlaces p;
  p.top_of = {{"api", "api"}, {"api-login", "api"}, {"web", "web"}};
  p.label_of = {{"api", "api"}, {"web", "web"}};
  return p;
}

// The order holds positions in rows, not request numbers. Translating them here lets a failure
// print the requests: with rows 12, 11, 10, 9 the order {3, 2} reads as 9, 10.
std::vector<std::uint32_t> numbers(const std::vector<PullRow>& rows, const std::vector<std::size_t>& order) {
  std::vector<std::uint32_t> out;
  for (auto i : order) out.push_back(rows[i].number);
  return out;
}

// The avatars still to fetch: each address once, none the page already asked for, none for a
// request without one, from the loose lists and the groups alike.
TEST(PullRows, MissingAvatarUrlsAreListedOnce) {
  // A nullopt address stands for a request whose author has no avatar. The number is there only to
  // tell the requests apart.
  auto by = [](std::uint32_t number, std::optional<std::string> avatar) {
    auto p = pr(number, "t", 1);
    p.author_avatar_url = std::move(avatar);
    return p;
  };
  const std::vector<records::PullRequestSummary> loose{by(1, "https://a/sam"), by(2, std::nullopt)};
  // The address of sam occurs in the loose list and in both groups, so a set kept per list or per
  // group would not be enough to pass.
  const std::vector<records::PullRequestGroup> groups{group("api", {by(3, "https://a/sam"), by(4, "https://a/dana")}),
                                                      group("web", {by(5, "https://a/kim"), by(6, "https://a/sam")})};
  const std::vector<records::PullRequestSummary> more{by(7, "https://a/lee")};
  listing::PullAvatars loaded;
  // The key alone marks an address as asked for. Its value is null here, and the address must
  // still not be listed again.
  loaded.emplace("https://a/kim", nullptr);
  std::unordered_set<std::string> urls;
  listing::ListingPage::collect_missing_avatar_urls(loose, groups, more, loaded, urls);
  // Of seven requests, 1, 3 and 6 share one address, 2 has none and 5 is already in the loaded
  // map, which leaves three addresses. The result is a set, so no order is promised.
  EXPECT_EQ(urls, (std::unordered_set<std::string>{"https://a/sam", "https://a/dana", "https://a/lee"}));
  std::unordered_set<std::string> none;
  // With no requests at all, the loaded map must not leak its own address into the result.
  listing::ListingPage::collect_missing_avatar_urls({}, {}, {}, loaded, none);
  EXPECT_TRUE(none.empty());
}

TEST(PullRows, NewestFirstWithTheirStates) {
  // The update times are 300 and 500 here, 900 and 400 in the next two groups. Rows are ordered
  // across groups, so the expected run is 7, 91, 112, 90 and the two requests of this group end up
  // apart.
  records::PullRequestGroup api = group("api-login", {pr(90, "Retry webhooks", 300), pr(91, "Drop cookie", 500, records::PullRequestStatus::Merged)});
  records::PullRequestGroup other = group("elsewhere", {pr(7, "Not listed", 900)});
  records::PullRequestGroup web = group("web", {pr(112, "New blog theme", 400, records::PullRequestStatus::Draft)});
  // The sign follows each request's own address, whatever its group's forge says.
  web.pull_requests[0].url = "https://gitlab.com/acme/web/-/merge_requests/112";
  // Failing checks on a draft give it a second state code beside the one for drafts.
  web.pull_requests[0].checks = records::ChecksState::Failing;
  // Set against the addresses of this group, which are GitHub ones, so that "#90" below can only
  // come from the address. It has to happen before the groups are copied into the vector.
  api.forge = records::Forge::Gitlab;
  // The rows point into the requests they are made from, which stay for them.
  const std::vector<records::PullRequestGroup> groups{api, other, web};
  auto rows = listing::ListingPage::collect_pull_rows(groups, places(), false);
  ASSERT_EQ(rows.size(), 4u);
  // The space of request 7 is in neither map of places(), yet the request is listed, and first,
  // since its time is the latest.
  EXPECT_EQ(rows[0].number, 7u);
  // Taking this row out moves the others up by one, so the positions used from here on are 0 for
  // 91, 1 for 112 and 2 for 90.
  rows.erase(rows.begin());
  EXPECT_EQ(rows[0].number, 91u);
  EXPECT_EQ(rows[1].number, 112u);
  EXPECT_EQ(rows[2].number, 90u);
  // A worktree's request is its repository's.
  EXPECT_EQ(rows[2].space_id(), "api");
  // The sign is "#" for a GitHub address and "!" for a GitLab one. The group says GitLab here and
  // is overruled, while request 112 has a GitLab address in a group left at the default forge.
  EXPECT_EQ(rows[2].repository_detail(), "#90");
  EXPECT_EQ(rows[1].repository_detail(), "!112");
  // The state codes a request stands in, ascending.
  using Codes = std::vector<std::uint8_t>;
  // A merged request has its one code and does not also count as open.
  EXPECT_EQ(rows[0].facts.states, Codes{5});
  // A draft is not open, and an open request with neither a review nor checks is not ready.
  EXPECT_EQ(rows[1].facts.states, (Codes{1, 4}));
  EXPECT_EQ(rows[2].facts.states, Codes{0});
  // The last argument of collect_pull_rows decides the number of sort values: six without the
  // workspace and seven when rows of every workspace are listed. Column numbers stored for sorting
  // depend on this count.
  EXPECT_EQ(listing::pull_sort_values(rows[0]).size(), 6u);
  // The vector needs a name because the rows made in the next line point into it. The rows
  // themselves may be temporary, since the sort values are taken within the same expression.
  const std::vector<records::PullRequestGroup> api_only{api};
  EXPECT_EQ(listing::pull_sort_values(listing::ListingPage::collect_pull_rows(api_only, places(), true)[0]).size(), 7u);
}

// Which label, space and workspace a group's rows carry, from the listed spaces as the page
// hands them over.
TEST(PullRows, GroupLabelSpaceAndWorkspace) {
  // Three kinds of space come from the last argument: nullopt gives no git data, a name gives git
  // data with that repository, and an empty text gives git data whose repository name is empty.
  // The last kind must fall back to the space's name, as the case for "Docs" shows.
  const auto space = [](std::string id, std::string name, std::optional<std::string> repo) {
    records::SpaceSummary s;
    s.id = std::move(id);
    s.name = std::move(name);
    if (repo) {
      s.git.emplace();
      s.git->repo_name = *repo;
    }
    return s;
  };
  auto api = space("ws1-api", "Backend", "api");
  // The child has to be added before the listed vector is built, because the vector takes a copy
  // of the space.
  api.children.push_back(space("ws1-api-login", "login", "api"));
  auto notes = space("ws1-brain", "brain", std::nullopt);
  notes.kind = records::SpaceKind::Brain;
  const std::vector<records::SpaceSummary> listed = {api, space("ws1-site", "Site", std::nullopt), notes,
                                                      space("ws1-docs", "Docs", "")};

  listing::PullRowPlaces p;
  p.top_of = {{"ws1-api", "ws1-api"}, {"ws1-api-login", "ws1-api"}, {"ws1-site", "ws1-site"}, {"ws1-brain", "ws1-brain"},
              {"ws1-docs", "ws1-docs"}};
  // The labels come from the listed spaces through the same kind of map that places() fills by
  // hand, so this test covers the choice between repository name and space name as well.
  records::SpaceSummary::extend_label_map(listed, p.label_of);
  // The site belongs to a workspace that the names map does not know. It must then read as having
  // no workspace, rather than show the raw id "ws-gone".
  p.workspace_of = {{"ws1-api", "ws1"}, {"ws1-site", "ws-gone"}};
  const std::unordered_map<std::string, std::string> names = {{"ws1", "Acme"}};

  // Each case is one group's space id with the label, top space and workspace its rows must carry.
  struct Case {
    const char* name;
    std::string group_space;
    bool every_workspace;
    std::string label;
    std::string space_id;
    std::optional<std::string> workspace;
  };
  const Case cases[] = {
      {"a git checkout reads as its repository", "ws1-api", false, "api", "ws1-api", std::nullopt},
      {"a nested space's request is its top space's", "ws1-api-login", false, "api", "ws1-api", std::nullopt},
      {"a space without git by its name", "ws1-site", false, "Site", "ws1-site", std::nullopt},
      {"a git checkout the host gave no repository name by its name", "ws1-docs", false, "Docs", "ws1-docs", std::nullopt},
      {"the notes space by its own name", "ws1-brain", false, "brain", "ws1-brain", std::nullopt},
      {"a space not listed", "ws9-lost", false, "Repository", "ws9-lost", std::nullopt},
      {"every workspace: the space's workspace", "ws1-api-login", true, "api", "ws1-api", "Acme"},
      {"every workspace: a workspace without a name gives none", "ws1-site", true, "Site", "ws1-site", std::nullopt},
      {"every workspace: a space not listed has none", "ws9-lost", true, "Repository", "ws9-lost", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The places object is shared by all cases, so the names are cleared first. Otherwise names
    // set by one case would stay for the next one.
    p.workspace_names.reset();
    if (c.every_workspace) p.workspace_names = names;
    // Two requests are needed to see that rows of one group agree with each other and share a
    // place. The vector is named because the rows point into it.
    const std::vector<records::PullRequestGroup> groups{group(c.group_space, {pr(5, "Fix", 10), pr(6, "Add", 20)})};
    const auto rows = listing::ListingPage::collect_pull_rows(groups, p, c.every_workspace);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
      EXPECT_EQ(row.repository(), c.label);
      EXPECT_EQ(row.space_id(), c.space_id);
      // The space id is held in the facts too, where the filter reads it, and the two must agree.
      // For a request of "ws1-api-login" both say "ws1-api".
      EXPECT_EQ(row.facts.space_id, c.space_id);
      EXPECT_EQ(row.workspace(), c.workspace);
      // The id of a workspace is given only along with its name, so the site's unnamed workspace
      // yields neither.
      EXPECT_EQ(row.workspace_id().has_value(), c.workspace.has_value());
    }
    // The requests of one space share its place rather than each holding its texts.
    EXPECT_EQ(rows[0].place, rows[1].place);
    // Two rows of one space must give one choice, keyed by the top space's id and shown with the
    // label the rows carry.
    const auto spaces = listing::pull_space_choices(rows);
    ASSERT_EQ(spaces.size(), 1u);
    EXPECT_EQ(spaces[0], (listing::ListingChoice{c.space_id, c.label}));
  }
  // A group without requests gives no row.
  EXPECT_TRUE(listing::ListingPage::collect_pull_rows({group("ws1-api", {})}, p, false).empty());
}

// What the pull filter tests of each request: its search text, and whether agents work on it.
TEST(PullRows, FilterFactsOfARequest) {
  listing::PullRowPlaces p;
  p.top_of = {{"web", "web"}};
  p.label_of = {{"web", "Web"}};
  auto login = pr(42, "Fix Login", 100);
  // Replaces the branch the helper made, and the next line drops the author "dana", so the search
  // text shows which part is left empty.
  login.branch = "main";
  login.author.reset();
  auto talked = pr(43, "Talk", 200);
  talked.conversation_id = "conv-1";
  auto checked_out = pr(44, "Checked out", 300);
  // An empty checkout record is enough to make the field present, which separates "has a checkout"
  // from "has a conversation".
  checked_out.checkout = records::PullRequestCheckout{};
  auto mine = pr(45, "Mine", 400);
  mine.mine = true;
  auto asked = pr(46, "Asked", 500);
  asked.review_requested = true;
  const std::vector<records::PullRequestGroup> groups{group("web", {login, talked, checked_out, mine, asked})};
  const auto rows = listing::ListingPage::collect_pull_rows(groups, p, false);
  ASSERT_EQ(rows.size(), 5u);
  // Finds a row by its number, as the rows stand newest first and not in the order they were made.
  // The number must be one of the five, since the search result is dereferenced directly. The row
  // is returned as a copy.
  const auto row = [&](std::uint32_t n) {
    return *std::find_if(rows.begin(), rows.end(), [&](const PullRow& r) { return r.number == n; });
  };
  // The missing author leaves its empty part: two spaces after the branch.
  EXPECT_EQ(row(42).facts.search_text, "fix login #42 main  web");
  EXPECT_EQ(row(43).facts.search_text, "talk #43 feat/43 sam web");
  EXPECT_FALSE(row(42).facts.has_agents);
  // The conversation id is what counts as an agent at work on the request.
  EXPECT_TRUE(row(43).facts.has_agents);
  EXPECT_FALSE(row(44).facts.has_agents);  // a checkout names no agent
  // "Mine" is the request's own flag; a review asked of the user does not make it the user's.
  EXPECT_TRUE(row(45).facts.mine);
  EXPECT_FALSE(row(46).facts.mine);
  EXPECT_FALSE(row(42).facts.mine);
}

TEST(PullRows, SearchFilterAndSortCases) {
  records::PullRequestGroup g = group("api", {pr(9, "PR 9 fix login", 100), pr(10, "PR 10 LOGIN fix", 200),
                                              pr(11, "Docs", 300), pr(12, "Draft work", 400, records::PullRequestStatus::Draft)});
  // By position in the group these are request 10, which is open with failing checks, then the
  // draft 12 with passing checks, then request 11, which loses its author.
  g.pull_requests[1].checks = records::ChecksState::Failing;
  g.pull_requests[3].checks = records::ChecksState::Passing;
  g.pull_requests[2].author.reset();
  const std::vector<records::PullRequestGroup> groups{g};
  const auto rows = listing::ListingPage::collect_pull_rows(groups, places(), false);
  // Title column 1, Author column 4.
  struct Case {
    const char* name;
    state::PullFilter filter;
    std::size_t column;
    // In these cases 1 sorts ascending and 0 descending, while 2 together with column 0 leaves the
    // rows newest first.
    std::uint8_t direction;
    std::vector<std::uint32_t> expected;
  };
  // The query is given as typed. It is split at spaces and matched without regard to case, so "Fix
  // LOGIN" finds both "fix login" and "LOGIN fix" despite the double space.
  auto f = [](std::string q) {
    state::PullFilter x;
    x.query = std::move(q);
    return x;
  };
  // The state is a stored word and is matched exactly: "draft" restricts the list to request 12,
  // while "Draft" is not a known word and leaves all four rows.
  auto with_state = [](std::string s) {
    state::PullFilter x;
    x.state = std::move(s);
    return x;
  };
  // Title ascending puts "PR 9" before "PR 10" because the shorter digit run is the smaller
  // number. Author descending is not the ascending list reversed: sam's 9 comes first, then dana's
  // 12 and 10 still newest first, and 11 without an author stays last both ways. A plain reversal
  // would break the ties and the last place.
  const Case cases[] = {
      {"no sort keeps newest first", {}, 0, 2, {12, 11, 10, 9}},
      {"a query of spaces only is no query", f("   "), 0, 2, {12, 11, 10, 9}},
      {"words in any order and case", f("Fix  LOGIN"), 0, 2, {10, 9}},
      {"a number finds its request", f("#11"), 0, 2, {11}},
      {"title ascending: digit runs by length", {}, 1, 1, {11, 12, 9, 10}},
      {"title descending", {}, 1, 0, {10, 9, 12, 11}},
      {"a missing author stays last ascending", {}, 4, 1, {12, 10, 9, 11}},
      {"a missing author stays last descending", {}, 4, 0, {9, 12, 10, 11}},
      {"failing: open and failing passes", with_state("failing"), 0, 2, {10}},
      {"draft", with_state("draft"), 0, 2, {12}},
      {"an unknown state word filters nothing", with_state("Draft"), 0, 2, {12, 11, 10, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numbers(rows, listing::order_pull_rows(rows, c.filter, c.column, c.direction)), c.expected);
  }
}

TEST(PullRows, RepositorySortValueIsTheSpaceThenTheZeroPaddedNumber) {
  listing::PullRowPlaces p;
  p.top_of = {{"app", "app"}, {"web", "web"}};
  p.label_of = {{"app", "app"}, {"web", "web"}};
  // The numbers have two, nine, one and three digits, and their times do not follow their size.
  // Padding to eight digits lets a text comparison put 9 before 12 and 100, while a number of nine
  // digits is written in full.
  records::PullRequestGroup app = group("app", {pr(12, "A", 400), pr(123456789, "B", 300), pr(9, "C", 200), pr(100, "D", 100)});
  records::PullRequestGroup web = group("web", {pr(3, "E", 50)});
  // The forge must not show in the sort value: it holds neither "#" nor "!", so the signs cannot
  // disturb the order.
  web.forge = records::Forge::Gitlab;
  const std::vector<records::PullRequestGroup> groups{app, web};
  const auto rows = listing::ListingPage::collect_pull_rows(groups, p, false);
  const std::pair<std::uint32_t, const char*> cases[] = {
      {12, "app 00000012"}, {123456789, "app 123456789"}, {9, "app 00000009"}, {100, "app 00000100"}, {3, "web 00000003"}};
  // The same count on both sides means that no row is left without an expected value.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (const auto& [number, expected] : cases) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const PullRow& r) { return r.number == number; });
    ASSERT_NE(row, rows.end());
    // Column 2 is the repository column. The value is kept in a variable because get_if returns a
    // pointer into it.
    const auto value = listing::pull_sort_value(*row, 2);
    const auto* cell = std::get_if<listing::Text>(&value);
    // A sort value can hold other kinds than text, so the kind is checked before the text is read.
    ASSERT_TRUE(cell) << number;
    EXPECT_EQ(cell->text, expected) << number;
  }
  // Repository column ascending: by space, then by number.
  EXPECT_EQ(numbers(rows, listing::order_pull_rows(rows, {}, 2, 1)), (std::vector<std::uint32_t>{9, 12, 100, 123456789, 3}));
}

TEST(PullRows, StoredChoicesThatAreNoLongerOfferedCountAsNoFilter) {
  // An empty author is no author to choose.
  records::PullRequestGroup g = group("api", {pr(9, "One", 100), pr(10, "Two", 200), pr(11, "Three", 300)});
  // The author is present but empty here, unlike a reset one, and must not become a blank entry in
  // the menu. That leaves sam from 9 and 11's neighbour 10 with dana, so two choices.
  g.pull_requests[2].author = "";
  const std::vector<records::PullRequestGroup> groups{g};
  const auto rows = listing::ListingPage::collect_pull_rows(groups, places(), false);
  const auto spaces = listing::pull_space_choices(rows);
  const auto authors = listing::collect_text_choices(rows);
  ASSERT_EQ(authors.size(), 2u);
  EXPECT_EQ(authors[0].key, "dana");  // by label, ignoring case
  // The filter as it was saved earlier, perhaps for rows that are no longer there. It is checked
  // against the choices the present rows offer, and the cleaned copy is what the list uses.
  state::PullFilter stored;
  stored.author = "alex";
  stored.space_id = "gone";
  stored.mine = true;
  // The last argument says whether "mine" is offered. With false the stored flag is dropped, just
  // as the unknown author and space are.
  auto eff = listing::pull_filter_state(stored, spaces, authors, false);
  EXPECT_FALSE(eff.author);
  EXPECT_FALSE(eff.space_id);
  EXPECT_FALSE(eff.mine);
  // A filter whose stored parts were all dropped must count as inactive, though the stored one
  // still has three parts set.
  EXPECT_FALSE(listing::pull_filter_active(eff));
  stored.author = "sam";
  stored.space_id = "api";
  // The stored filter itself was not changed by the first call, so "mine" is still set in it and
  // comes back once the choice is offered.
  eff = listing::pull_filter_state(stored, spaces, authors, true);
  EXPECT_EQ(eff.author, "sam");
  EXPECT_EQ(eff.space_id, "api");
  EXPECT_TRUE(eff.mine);
  EXPECT_TRUE(listing::pull_filter_active(eff));
}

TEST(ListTitle, ByKindAndForges) {
  // The groups hold no requests, so the title depends on the forges of the groups alone. The first
  // one keeps the default forge and reads as pull requests.
  records::PullRequestGroup gh = group("a", {}), gl = group("b", {});
  gl.forge = records::Forge::Gitlab;
  // No groups at all gives the same title as GitHub groups alone, so the heading has a text before
  // any group is there.
  EXPECT_EQ(listing::list_title(views::ListingKind::pulls, {}), "Pull requests");
  EXPECT_EQ(listing::list_title(views::ListingKind::pulls, {gl}), "Merge requests");
  EXPECT_EQ(listing::list_title(views::ListingKind::pulls, {gh, gl}), "Pull & merge requests");
  EXPECT_EQ(listing::list_title(views::ListingKind::pulls, {gh}), "Pull requests");
  EXPECT_EQ(listing::list_title(views::ListingKind::processes, {}), "Processes");
  EXPECT_EQ(listing::list_title(views::ListingKind::agents, {}), "Agents");
}

TEST(ProcessTexts, CpuMemoryAndUptime) {
  // The value is rounded to whole percent and a zero result gives no text: 0.4 becomes nothing and
  // 0.5 becomes 1%. A process on several cores may pass 100, so 340 is not capped.
  EXPECT_EQ(listing::format_cpu(0.4), std::nullopt);
  EXPECT_EQ(listing::format_cpu(0.5), "1%");
  EXPECT_EQ(listing::format_cpu(340.0), "340%");
  EXPECT_EQ(listing::format_cpu(std::nullopt), std::nullopt);
  // One byte below a megabyte is 1023.99 KB and is cut, not rounded, so "1024 KB" never appears
  // just before "1 MB". Gigabytes carry one decimal, and zero bytes give no text.
  EXPECT_EQ(listing::format_memory(1048575), "1023 KB");
  EXPECT_EQ(listing::format_memory(1048576), "1 MB");
  EXPECT_EQ(listing::format_memory(1073741824), "1.0 GB");
  EXPECT_EQ(listing::format_memory(0), std::nullopt);
}

// A row of a process the test keeps for its whole run: rows point to their records.
listing::ProcessRow process_row(std::vector<std::uint16_t> ports, std::optional<std::string> agent, bool can_stop,
                                std::optional<double> cpu = std::nullopt) {
  // A deque keeps references to its elements valid when more are added at the end. In a vector,
  // growth would move the records and leave earlier rows pointing at freed memory.
  static std::deque<records::RunningProcess> kept;
  records::RunningProcess& p = kept.emplace_back();
  p.pid = 4242;
  p.name = "node";
  p.command = "/usr/bin/node server.js --port 3000";
  p.ports = std::move(ports);
  p.agent_id = std::move(agent);
  p.can_stop = can_stop;
  p.started_at = 1000;
  p.cpu_percent = cpu;
  // Every row is made with the same identifying text and space, so a test that must tell rows
  // apart sets those fields on the row afterwards.
  return state::running_rows::RunningRow::from_item(p, "api.0", {"api", "api"});
}

// An entry with an empty label is a separator. It is written as "---" so that its place in the
// menu is compared too.
std::vector<std::string> labels(const std::vector<listing::ProcessMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.label.empty() ? "---" : e.label);
  return out;
}

TEST(ProcessMenu, EntriesByRow) {
  {
    SCOPED_TRACE("a process without ports or agent");
    const auto row = process_row({}, std::nullopt, true);
    EXPECT_EQ(labels(listing::process_menu_entries(row, "localhost", std::nullopt, "")),
              (std::vector<std::string>{"Copy command", "Copy details", "Show details", "Open space", "---", "Stop process"}));
    // Without the right to stop, the separator goes together with the stop entry, so the menu does
    // not end in a bare line.
    EXPECT_EQ(labels(listing::process_menu_entries(process_row({}, std::nullopt, false), "localhost", std::nullopt, "")),
              (std::vector<std::string>{"Copy command", "Copy details", "Show details", "Open space"}));
  }
  {
    SCOPED_TRACE("a server with two ports and an agent that is not listed");
    // Ports add "Copy address" at the top and turn "Stop process" into "Stop server". The agent id
    // alone is enough for "Open agent", whether or not the agent is listed.
    const auto row = process_row({3000, 5173}, "c9", true);
    const auto entries = listing::process_menu_entries(row, "localhost", std::nullopt, "");
    EXPECT_EQ(labels(entries), (std::vector<std::string>{"Copy address", "Open agent", "Copy command", "Copy details",
                                                         "Show details", "Open space", "---", "Stop server"}));
    // With several ports the copied address is that of the first one.
    EXPECT_EQ(entries[0].text, "http://localhost:3000");
    // The action is optional and must be present before the next lines look into it.
    ASSERT_TRUE(entries.back().action);
    EXPECT_EQ(entries.back().action->action, "stop");
    // std::get throws if the target is of another kind, so this checks both that the entry stops a
    // process and which process it stops.
    EXPECT_EQ(std::get<state::running_rows::StopProcess>(entries.back().action->target).pid, 4242u);
  }
  {
    SCOPED_TRACE("containers");
    // The container is a local record that the rows are made from, so it must live until the last
    // menu of this block is read.
    records::RunningContainer c;
    c.id = "c1";
    c.name = "api-db-1";
    c.image = "postgres:16";
    c.state = "running";
    auto running = state::running_rows::RunningRow::from_item(c, "api.1", {"api", "api"});
    auto entries = listing::process_menu_entries(running, "localhost", std::nullopt, "");
    EXPECT_EQ(labels(entries), (std::vector<std::string>{"Copy image", "Copy details", "Show details", "Open space", "---",
                                                         "Restart container", "Stop container"}));
    // The menu of the running container has already been taken, because a row points to its record
    // and would see this change.
    c.state = "exited";
    auto stopped = state::running_rows::RunningRow::from_item(c, "api.1", {"api", "api"});
    // A container that has exited can only be started, so the menu ends there in place of the two
    // entries for restart and stop.
    EXPECT_EQ(labels(listing::process_menu_entries(stopped, "localhost", std::nullopt, "")).back(), "Start container");
  }
}

// The port entries lead a process's menu: one per port, in port order, on the page's host name.
TEST(ArchivedNote, WrittenPathsBelowTheSpaceFolderAreShownFromIt) {
  // The base counts only as a whole folder followed by a slash and something after it. "/x/y/z"
  // loses "/x/", while "/xy/z" merely begins with the same letters and stays. "/x" and "/x/" would
  // become empty and are kept whole. "/x//y" loses one slash only and reads "/y". Without a base
  // the path is unchanged.
  const struct {
    std::optional<std::string> base;
    std::string path, shown;
  } cases[] = {
      {"/x", "/x/y/z", "y/z"},
      {"/x", "/x", "/x"},
      {"/x", "/xy/z", "/xy/z"},
      {"/x", "/x/", "/x/"},
      {"/x", "/x//y", "/y"},
      {"/x", "/elsewhere/x/y", "/elsewhere/x/y"},
      {std::nullopt, "/x/y", "/x/y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(listing::ListingPage::relative_paths({c.path}, c.base), std::vector<std::string>{c.shown})
        << c.path << " under " << c.base.value_or("(none)");
}

TEST(ProcessMenu, PortEntriesOpenEachPortInTheBrowser) {
  struct Case {
    std::string host;
    std::vector<std::uint16_t> ports;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"localhost", {3000, 5173}, {"Open localhost:3000 in browser", "Open localhost:5173 in browser"}},
      {"10.0.0.7", {8080}, {"Open 10.0.0.7:8080 in browser"}},
      {"localhost", {}, {}},
  };
  for (const auto& c : cases) {
    // The host name is used as given, and the entries follow the order of the ports. No ports give
    // no entries, and then the loop below has nothing to check.
    const auto entries = listing::ListingPage::make_port_entries(c.host, c.ports);
    std::vector<std::string> got;
    for (const auto& e : entries) {
      got.push_back(e.label);
      // The icon is optional, so its presence is asserted before the line below reads its kind.
      ASSERT_TRUE(e.icon);
      EXPECT_EQ(std::get<views::menu::MenuIcon::Named>(e.icon->kind).name, "open");
      EXPECT_EQ(e.check_state, views::menu::Check::NotCheckable);
      // Only the presence of the handler is checked. It is not called, since it would open a
      // browser.
      EXPECT_TRUE(e.on_click);
    }
    EXPECT_EQ(got, c.labels);
  }
}

TEST(FilterChoices, LabelOrderIgnoringCaseAndTheNotesSpaceLabel) {
  using listing::ListingChoice;
  const struct {
    const char* name;
    std::vector<ListingChoice> in;
    std::vector<std::string> keys;
  } cases[] = {
      {"case ignored", {{"w", "web"}, {"a", "Api"}, {"z", "zeta"}, {"b", "beta"}}, {"a", "b", "w", "z"}},
      {"equal labels keep their order", {{"2", "API"}, {"1", "api"}, {"0", "Api"}}, {"2", "1", "0"}},
      {"both forms of alpha before beta", {{"b", "beta"}, {"A", "Alpha"}, {"a", "alpha"}}, {"A", "a", "b"}},
      {"a text before a longer one it begins", {{"x", "ab"}, {"y", "a"}, {"z", "AB"}}, {"y", "x", "z"}},
      {"an accented capital as its small letter", {{"e", "\u00c9mile"}, {"a", "\u00e9a"}, {"b", "b"}}, {"b", "a", "e"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> keys;
    // The sort works in place and the cases are constant, so it is given a copy.
    auto sorted = c.in;
    listing::sort_pairs_by_label_nocase(sorted);
    for (const auto& ch : sorted) keys.push_back(ch.key);
    EXPECT_EQ(keys, c.keys);
  }
  records::SpaceSummary notes;
  notes.name = "brain";
  notes.kind = records::SpaceKind::Brain;
  // The kind decides the label, whatever the name is. The same name on a folder is shown as it
  // stands.
  EXPECT_EQ(listing::space_choice_label(notes), "Documents");
  notes.kind = records::SpaceKind::Folder;
  EXPECT_EQ(listing::space_choice_label(notes), "brain");
}

// The space and workspace menus come from the listed spaces: an id met twice keeps its first
// label, the notes space reads "Documents", a space without a workspace keeps its plain label
// in the named list and adds no workspace, and every list is in label order.
TEST(FilterChoices, SpacesAndTheirWorkspacesComeOnceInLabelOrder) {
  const auto space = [](std::string id, std::string name, records::SpaceKind kind = records::SpaceKind::Folder) {
    records::SpaceSummary s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = kind;
    return s;
  };
  // The second "s-b" has another name and must not replace the first, and the space with an empty
  // id cannot be chosen and is left out.
  const std::vector<records::SpaceSummary> spaces = {
      space("s-b", "b"),         space("s-a", "A"),   space("s-b", "later name"),
      space("s-n", "brain", records::SpaceKind::Brain), space("", "no id"), space("s-x", "loose")};
  // The choices are made from pointers into the vector above, which must therefore not grow or go
  // away while this list is in use.
  std::vector<const records::SpaceSummary*> listed;
  for (const auto& s : spaces) listed.push_back(&s);
  listing::ListingHostData host;
  // The loose space is linked to "w-gone", which has no name below. For the menus this is the same
  // as no workspace.
  host.space_workspaces = {{"s-a", "w-acme"}, {"s-b", "w-globex"}, {"s-n", "w-acme"}, {"s-x", "w-gone"}};
  host.workspace_names = std::unordered_map<std::string, std::string>{{"w-acme", "Acme"}, {"w-globex", "Globex"}};
  using Choices = std::vector<listing::ListingChoice>;
  EXPECT_EQ(listing::collect_space_choices(listed),
            (Choices{{"s-a", "A"}, {"s-b", "b"}, {"s-n", "Documents"}, {"s-x", "loose"}}));
  EXPECT_EQ(listing::collect_qualified_space_choices(listed, host),
            (Choices{{"s-a", "Acme \u203a A"}, {"s-n", "Acme \u203a Documents"}, {"s-b", "Globex \u203a b"}, {"s-x", "loose"}}));
  // Two spaces belong to Acme, but it is offered once.
  EXPECT_EQ(listing::collect_linked_choices(listed, host), (Choices{{"w-acme", "Acme"}, {"w-globex", "Globex"}}));
  // Without the workspaces' names no space is linked to one.
  host.workspace_names.reset();
  EXPECT_EQ(listing::collect_linked_choices(listed, host), Choices{});
  // With no names to put in front, the qualified list must equal the plain one in labels and in
  // order.
  EXPECT_EQ(listing::collect_qualified_space_choices(listed, host), listing::collect_space_choices(listed));
}

// The processes menu offers each space once, named as its first row names it, in label order
// like every filter menu; a row without a space offers nothing.
TEST(FilterChoices, TheProcessSpacesComeOnceInLabelOrder) {
  const auto row = [](std::string space, std::string name) {
    auto r = process_row({}, std::nullopt, true);
    r.space = {std::move(space), std::move(name)};
    return r;
  };
  // Of six rows, web and api each occur twice and the last has no space id, which leaves three
  // choices. They are sorted by the shown name, so the id "brain" stands under "Notes", between
  // api and web.
  const std::vector<listing::ProcessRow> rows = {row("web", "web"), row("api", "api"), row("web", "web"),
                                                 row("brain", "Notes"), row("api", "api"), row("", "loose")};
  EXPECT_EQ(listing::process_space_choices(rows),
            (std::vector<listing::ListingChoice>{{"api", "api"}, {"brain", "Notes"}, {"web", "web"}}));
  EXPECT_TRUE(listing::process_space_choices({}).empty());
}

TEST(ProcessRows, CarryTheBranchOfTheSpaceTheyRunIn) {
  // A space without a branch gets no git data at all, so the test covers a missing record and not
  // just an empty branch.
  const auto space = [](std::string id, std::optional<std::string> branch) {
    records::SpaceSummary s;
    s.id = id;
    s.name = id;
    s.path = "/src/" + id;
    if (branch) {
      s.git.emplace();
      s.git->branch = std::move(branch);
    }
    return s;
  };
  auto api = space("api", "main");
  // Added before the vector copies the space. The branch of a process in the nested space must be
  // found by going down into the children.
  api.children.push_back(space("api-login", "feat/login"));
  const std::vector<records::SpaceSummary> spaces{api, space("notes", std::nullopt)};
  records::RunningListing listing;
  for (const char* id : {"api", "api-login", "notes"}) {
    records::SpaceRunning entry;
    // The running entry names its space by id only. The branch is not part of it and has to be
    // looked up in the listed spaces.
    entry.space_id = id;
    records::RunningProcess p;
    // All three processes share one pid, so nothing but the space can tell their rows apart.
    p.pid = 100;
    p.name = "node";
    p.command = "node server.js";
    entry.processes.push_back(p);
    listing.spaces.push_back(entry);
  }
  // The rows come in the order of the running entries, which the cases below rely on by position.
  // Both the listing and the spaces stay in scope while the rows are read.
  const auto rows = state::running_rows::collect_rows(listing.spaces, false, spaces);
  ASSERT_EQ(rows.size(), 3u);
  const struct {
    std::optional<std::string> branch;
    std::string shown;
  } cases[] = {{"main", "main"}, {"feat/login", "feat/login"}, {std::nullopt, "\u2014"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].key);
    EXPECT_EQ(rows[i].branch(), cases[i].branch);
    const auto details = listing::process_details(rows[i], "localhost", std::nullopt, 0);
    // The position is fixed: a detail added before the branch shifts this index and those in the
    // test of the details below.
    ASSERT_EQ(details[7].first, "Branch");
    // A missing branch is shown as a dash here, whereas its sort value a few lines down is an
    // empty text, so the dash takes no part in sorting.
    EXPECT_EQ(details[7].second, cases[i].shown);
    // The line breaks on both sides make sure that the pair fills a whole line of the copied text.
    EXPECT_NE(listing::process_details_text(rows[i], details).find("\nBranch: " + cases[i].shown + "\n"), std::string::npos);
    EXPECT_EQ(listing::process_sort_values(rows[i], 4, std::nullopt, 0),
              listing::text_cell(cases[i].branch.value_or("")));
  }
  // The column orders by it.
  EXPECT_TRUE(listing::compare_cell_values(listing::process_sort_values(rows[1], 4, std::nullopt, 0),
                                           listing::process_sort_values(rows[0], 4, std::nullopt, 0), true) < 0);
}

TEST(ProcessDetails, PairsTextAndStopQuestions) {
  // A load of 0.3 percent rounds to zero, so the CPU detail below must be a dash rather than "0%".
  const auto row = process_row({3000, 5173}, "c9", true, 0.3);
  const auto details = listing::process_details(row, "localhost", std::nullopt, 61'000);
  ASSERT_EQ(details.size(), 12u);
  EXPECT_EQ(details[2], (std::pair<std::string, std::string>{"Ports", "localhost:3000, localhost:5173"}));
  EXPECT_EQ(details[3], (std::pair<std::string, std::string>{"PID", "4242"}));
  // The row carries the agent id "c9", yet no name is known for it, and the raw id must not be
  // shown.
  EXPECT_EQ(details[8], (std::pair<std::string, std::string>{"Started by", "\u2014"}));
  EXPECT_EQ(details[9], (std::pair<std::string, std::string>{"CPU", "\u2014"}));
  EXPECT_EQ(details[11].first, "Started");
  const auto text = listing::process_details_text(row, details);
  // The copied text opens with the row's title on a line of its own.
  EXPECT_EQ(text.substr(0, text.find('\n')), row.title());
  // The text ends with the last value, so there is no line break after it.
  EXPECT_EQ(text.back(), details.back().second.back());

  // The row was made with can_stop set, so it has a stop action to dereference.
  const auto q = listing::process_stop_confirmation(*row.stop_action());
  ASSERT_TRUE(q);
  EXPECT_EQ(q->title, "Stop " + row.title() + "?");
  EXPECT_EQ(q->detail, "This sends SIGTERM to process 4242. Start it again from its terminal.");
  EXPECT_EQ(q->confirm_label, "Stop process");
  // The number after the target is the count of processes in the tree. One gives the singular
  // wording and six, set further down, the plural.
  listing::ProcessAction build{state::running_rows::StopBuild{7, false}, 1, "make", "stop"};
  EXPECT_EQ(listing::process_stop_confirmation(build)->detail,
            "This sends SIGTERM to the build and the 1 process in its tree. Start it again from its terminal.");
  build.processes = 6;
  EXPECT_EQ(listing::process_stop_confirmation(build)->detail,
            "This sends SIGTERM to the build and the 6 processes in its tree. Start it again from its terminal.");
  // A container's start or restart goes ahead without a question.
  EXPECT_EQ(listing::process_stop_confirmation({state::running_rows::StopContainer{"c1"}, 0, "db", "start"}), std::nullopt);
  // The target is the same as in the line above. The action word alone makes the difference
  // between a question and none.
  EXPECT_EQ(listing::process_stop_confirmation({state::running_rows::StopContainer{"c1"}, 0, "db", "stop"})->confirm_label,
            "Stop container");
}

TEST(ProcessRows, PortsAreOpenedOnTheHostsMachine) {
  // The host is what remains without scheme, user, port, path and query. An IPv6 address keeps its
  // brackets, since a port is put after it later. An address that cannot be read is passed over
  // for the next one, as with "[broken", and with no address at all the name is "localhost".
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"http://10.0.0.7:4780"}, "10.0.0.7"},
      {{"https://build.example.org/hub?x=1"}, "build.example.org"},
      {{"http://[fd00::7]:4780/"}, "[fd00::7]"},
      {{"http://user@box.lan:80"}, "box.lan"},
      {{"http://[broken", "http://second:1"}, "second"},
      {{}, "localhost"},
  };
  for (const auto& [urls, host] : cases) EXPECT_EQ(listing::process_host_name(urls), host) << (urls.empty() ? "" : urls[0]);
  // Only the host is taken from the hub's address. Its port 4780 gives way to the port of the
  // process.
  EXPECT_EQ(listing::port_address(listing::process_host_name({"http://10.0.0.7:4780"}), 3000), "http://10.0.0.7:3000");
}

}  // namespace

namespace {

// The stored status word of the agent filter, read exactly: anything else restricts nothing.
TEST(AgentStateFilter, OnlyTheFourExactWordsGiveARank) {
  struct Case {
    const char* word;
    // Rank 0 is a real rank, that of "needs-you", so the absence of a filter has to be nullopt and
    // cannot be told by testing for zero.
    std::optional<std::uint8_t> rank;
  };
  // Case, a space in place of the hyphen, and a space before or after the word each make it
  // unknown. Such a word gives no rank rather than the nearest match.
  const std::vector<Case> cases = {
      {"needs-you", 0}, {"working", 1},         {"idle", 2},          {"ended", 3},
      {"", std::nullopt}, {"Working", std::nullopt}, {"needs you", std::nullopt}, {" idle", std::nullopt},
      {"ended ", std::nullopt}, {"done", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(views::pages::listing::read_agent_state_filter(c.word), c.rank);
  }
}

}  // namespace

namespace {

// Rows of a filtered agents tree move up to their nearest ancestor that passed; a row none of whose
// ancestors passed is an orphan that names its direct parent.
TEST(FilteredTree, RowsStandUnderTheirNearestShownAncestor) {
  using views::pages::listing::TreePlacement;
  // The rows are given in tree order with their depths only. Who stands under whom follows from
  // the depths, the parent being the nearest earlier row one step less deep.
  struct Case {
    std::vector<std::uint32_t> depths;
    std::vector<bool> passed;
    // For an orphan the second number is the index of its direct parent. For other rows in these
    // cases it is the row's own depth before filtering, held to the path above it, so it is not to
    // be read as an index.
    std::vector<TreePlacement> placed;  // orphan, parent, row, depth
  };
  // In the first case rows 2 and 3 pass, but row 0 and row 1 do not. Both become orphans at depth
  // 0, with row 1 and row 0 as the parents they name. In the second case row 2 loses its parent
  // but still has row 0, so it moves from depth 2 to depth 1. A depth of 3 right after a root is
  // cut to 1.
  const std::vector<Case> cases = {
      {{0, 1, 2, 1}, {false, false, true, true}, {{true, 1, 2, 0}, {true, 0, 3, 0}}},
      {{0, 1, 2}, {true, false, true}, {{false, 0, 0, 0}, {false, 2, 2, 1}}},  // under row 0, one step in
      {{0, 1, 0}, {false, true, true}, {{true, 0, 1, 0}, {false, 0, 2, 0}}},  // a root is never an orphan
      {{0, 1, 1, 2}, {true, true, true, true}, {{false, 0, 0, 0}, {false, 1, 1, 1}, {false, 1, 2, 1}, {false, 2, 3, 2}}},
      {{0, 3}, {true, true}, {{false, 0, 0, 0}, {false, 1, 1, 1}}},  // a depth past the path keeps it
      {{0, 1, 2}, {true, true}, {{false, 0, 0, 0}, {false, 1, 1, 1}}},  // only the shorter length counts
      {{}, {}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    EXPECT_EQ(views::pages::listing::place_filtered_tree(c.depths, c.passed), c.placed);
  }
}

}  // namespace

namespace {

// A conversation is named after its tab as the tab is labelled, else its title.
TEST(ConversationLabel, ByTheTabsLabelSourceElseTheTitle) {
  struct Case {
    std::string title;
    std::optional<records::ConversationTab> tab;
    std::string label;
  };
  // The label source decides which text is used. With Name an empty tab label gives "New
  // conversation" and not the title, with Number the tab's text "x" is ignored, and with Agent the
  // title is used.
  const Case cases[] = {
      {"Fix the login", std::nullopt, "Fix the login"},
      {"", std::nullopt, "New conversation"},
      {"Fix the login", records::ConversationTab{"t", 3, "review", records::LabelSource::Name, 0}, "review"},
      {"Fix the login", records::ConversationTab{"t", 3, "", records::LabelSource::Name, 0}, "New conversation"},
      {"Fix the login", records::ConversationTab{"t", 3, "x", records::LabelSource::Number, 0}, "Tab 3"},
      {"Fix the login", records::ConversationTab{"t", 3, "x", records::LabelSource::Number, 1}, "Tab 3 \u203a 2"},
      {"Fix the login", records::ConversationTab{"t", 3, "x", records::LabelSource::Agent, 1}, "Fix the login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    records::ConversationSummary conversation;
    conversation.title = c.title;
    conversation.tab = c.tab;
    EXPECT_EQ(views::pages::listing::conversation_label(conversation), c.label);
    // A process started by that agent names it the same way, in its chip, menu and details; one
    // started by an agent not listed, or by none, is not labelled.
    conversation.id = "c9";
    auto by_c9 = process_row({}, "c9", true), by_c8 = process_row({}, "c8", true),
         by_none = process_row({}, std::nullopt, true);
    // The result is a map by row key, and the helper gives its rows no distinct keys, so each one
    // is named here. With equal keys the entries could not be told apart.
    by_c9.key = "k9";
    by_c8.key = "k8";
    by_none.key = "k0";
    const std::vector<listing::ProcessRow> rows{by_c9, by_c8, by_none};
    const std::vector<records::ConversationSummary> known{conversation};
    // Only the row started by "c9" gets an entry. The agent "c8" has an id but is not among the
    // known conversations, and the third row has no agent.
    EXPECT_EQ(listing::ListingPage::label_conversation_items(rows, known),
              (std::unordered_map<std::string, std::string>{{"k9", c.label}}));
  }
}

}  // namespace

namespace {

// A row under another agent names it: a conversation by its label ("New conversation" when it has
// none, a conversation winning over a terminal agent of the same id), a terminal agent by its
// display name; a top row, even one whose starter is listed elsewhere, or a starter in neither
// list names nobody.
TEST(ListingTreeEntries, OpenerIsTheLabelOfTheAgentARowStandsUnder) {
  namespace ao = state::agent_order;
  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c-auth";
  conversations[0].title = "Fix auth";
  conversations[1].id = "c-blank";
  conversations[2].id = "c-auth";  // a later record of the same id is not the one named
  conversations[2].title = "Stale copy";
  std::vector<records::ShellAgent> shells(2);
  shells[0].pane_id = "pane-7";
  shells[0].tab_name = "Build watcher";
  // The same id as the untitled conversation above. The conversation must win, so the expected
  // opener is "New conversation" and not "Shadowed".
  shells[1].pane_id = "c-blank";
  shells[1].tab_name = "Shadowed";
  struct Case {
    const char* parent;
    std::size_t depth;
    std::optional<std::string> opener;
  };
  // The first three find their starter as a conversation, an untitled conversation and a terminal
  // agent. "gone" is in neither list. The last has a known starter but stands at depth 0, so it
  // names nobody.
  const Case cases[] = {
      {"c-auth", 1, "Fix auth"},     {"c-blank", 2, "New conversation"}, {"pane-7", 1, "Build watcher"},
      {"gone", 1, std::nullopt},     {"c-auth", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parent);
    // The row just above is "top", while the starter is named by the parent id. The opener must
    // follow that id and not the neighbouring row.
    const std::vector<ao::AgentOrderEntry> items = {{"top", {}, 0, W}, {"row", std::string(c.parent), 0, I}};
    // The depth comes from this order and not from the items, so a row with a parent id can still
    // stand at the top.
    const std::vector<ao::OrderedAgent> order = {{std::nullopt, 0, 0, W}, {std::nullopt, 1, c.depth, I}};
    std::vector<listing::AgentTreeEntry> out;
    listing::collect_tree_entries(order, items, conversations, shells, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (listing::AgentTreeEntry{"top", std::nullopt, 0, W}));
    EXPECT_EQ(out[1], (listing::AgentTreeEntry{"row", c.opener, c.depth, I}));
  }
  std::vector<listing::AgentTreeEntry> none;
  listing::collect_tree_entries({}, {}, conversations, shells, none);
  EXPECT_TRUE(none.empty());
}

// The board's tabs: each listed space's own, then those of the spaces below it in pre-order;
// spaces without tabs give none.
TEST(SpaceTabs, CopiedSpaceBySpaceParentsBeforeChildren) {
  const auto tab = [](std::string id) {
    records::TabSummary t;
    t.id = std::move(id);
    return t;
  };
  const auto space = [](std::vector<records::TabSummary> tabs, std::vector<records::SpaceSummary> children = {}) {
    records::SpaceSummary s;
    s.tabs = std::move(tabs);
    s.children = std::move(children);
    return s;
  };
  // The first space has two tabs and two children, the first of which has no tabs but holds a
  // child with "c1". A whole branch is finished before the next sibling, so "c1" comes before
  // "b1", and the spaces without tabs are stepped over.
  const std::vector<records::SpaceSummary> spaces = {
      space({tab("a1"), tab("a2")}, {space({}, {space({tab("c1")})}), space({tab("b1")})}),
      space({}),
      space({tab("d1")}),
  };
  // The walk holds a pointer to the spaces and its own position, so the vector must outlive it,
  // and each call continues where the last one stopped.
  listing::SpaceTabWalk walk{&spaces};
  std::vector<std::string> ids;
  while (auto t = listing::next_space_tab_copy(walk)) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2", "c1", "b1", "d1"}));
  EXPECT_FALSE(listing::next_space_tab_copy(walk)) << "the walk stays at its end";
  const std::vector<records::SpaceSummary> none;
  // An empty list must end the walk at the first call, before there is any space to look at.
  listing::SpaceTabWalk empty{&none};
  EXPECT_FALSE(listing::next_space_tab_copy(empty));
}

}  // namespace
