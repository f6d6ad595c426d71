/*
 * Checks the listing's filter and row helpers without opening a page: clearing a filter by its
 * chip, saving filters to a JSON file and loading them back, and the labels and actions worked out
 * for running rows, selects and the runners overview. The filter tests compare whole records
 * against one in which every filter is set, so a field lost or cleared by mistake shows up as a
 * difference. The tests that save each work in a folder of their own under the build directory and
 * empty it first, since a save merges into what the file already holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/error.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/listing_page.hpp"

namespace {

namespace lf = views::tasks::listing;
using views::ListingKind;

// Gives every filter a value other than its empty one, so that clearing any of them is visible.
// The values go in by position: reordering fields of the same type would silently swap them.
state::ListingFilters everything_set() {
  state::ListingFilters f;
  f.agents = {"fix", "running", "w1", "s1", "claude", true};
  f.pulls = {"auth", "open", "s2", "dana", true, true};
  f.processes = {"vite", "servers", "s3", true};
  return f;
}

// Each chip clears its own filter and nothing else.
TEST(ListingFilterChips, EachChipClearsItsOwnFilter) {
  struct Case {
    ListingKind kind;
    const char* chip;
    void (*clear)(state::ListingFilters&);
  };
  // A chip's word is not always its field's name: "pr" stands for with_pr, "repo" for the pulls'
  // space_id and the processes' "space" for top_id. The same word can also belong to several
  // kinds, as "state" does, so the kind has to go with it.
  const Case cases[] = {
      {ListingKind::agents, "query", [](auto& f) { f.agents.query.clear(); }},
      {ListingKind::agents, "state", [](auto& f) { f.agents.state.reset(); }},
      {ListingKind::agents, "workspace", [](auto& f) { f.agents.workspace_id.reset(); }},
      {ListingKind::agents, "space", [](auto& f) { f.agents.space_id.reset(); }},
      {ListingKind::agents, "provider", [](auto& f) { f.agents.provider.reset(); }},
      {ListingKind::agents, "pr", [](auto& f) { f.agents.with_pr = false; }},
      {ListingKind::pulls, "query", [](auto& f) { f.pulls.query.clear(); }},
      {ListingKind::pulls, "state", [](auto& f) { f.pulls.state.reset(); }},
      {ListingKind::pulls, "repo", [](auto& f) { f.pulls.space_id.reset(); }},
      {ListingKind::pulls, "author", [](auto& f) { f.pulls.author.reset(); }},
      {ListingKind::pulls, "mine", [](auto& f) { f.pulls.mine = false; }},
      {ListingKind::pulls, "agents", [](auto& f) { f.pulls.with_agents = false; }},
      {ListingKind::processes, "query", [](auto& f) { f.processes.query.clear(); }},
      {ListingKind::processes, "space", [](auto& f) { f.processes.top_id.reset(); }},
      {ListingKind::processes, "kind", [](auto& f) { f.processes.kind.reset(); }},
      {ListingKind::processes, "running", [](auto& f) { f.processes.only_running = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    state::ListingFilters got = everything_set();
    state::ListingFilters want = everything_set();
    // The expected record is changed directly, the other one through the chip; comparing them
    // whole also catches a second filter cleared along the way.
    c.clear(want);
    EXPECT_TRUE(lf::clear_chip_filter(got, c.kind, c.chip));
    EXPECT_EQ(got, want);
    // Cleared already: nothing left to clear.
    EXPECT_FALSE(lf::clear_chip_filter(got, c.kind, c.chip));
  }
  // Chips of another listing change nothing.
  state::ListingFilters f = everything_set();
  EXPECT_FALSE(lf::clear_chip_filter(f, ListingKind::processes, "author"));
  EXPECT_FALSE(lf::clear_chip_filter(f, ListingKind::agents, "repo"));
  EXPECT_EQ(f, everything_set());
}

TEST(ListingFilterChips, OnlyTheCurrentListingsFilterIsStored) {
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "listing-filter-chips";
  // With the folder gone, the first save below has to create it as well as the file.
  std::filesystem::remove_all(dir);
  const auto path = dir / "filters.json";
  state::ListingFilters stored = everything_set();
  // The record's type picks what is saved. Three saves in a row leave all three records in the one
  // file, which the check on the agents further down relies on.
  ASSERT_TRUE(views::pages::listing::save_list_filters(path, stored.agents));
  ASSERT_TRUE(views::pages::listing::save_list_filters(path, stored.pulls));
  ASSERT_TRUE(views::pages::listing::save_list_filters(path, stored.processes));

  state::ListingFilters page = everything_set();
  // Now the page and the file disagree about the agents: if the save wrote more than the
  // processes, this text would turn up in the file.
  page.agents.query = "typed but not stored";
  ASSERT_TRUE(lf::clear_chip_filter(page, ListingKind::processes, "kind"));
  // Captures by reference, so each call saves the processes' filter as the page holds it at that
  // moment; the loop below changes the kind and calls it again.
  const auto save = [&] {
    views::pages::listing::save_list_filters(path, ListingKind::processes, page.agents, page.pulls,
                                             filters_file::make_saved_filter(page.processes));
  };
  save();
  const state::ListingFilters back = views::pages::listing::load_list_filters(path);
  EXPECT_EQ(back.processes.kind, std::nullopt);
  EXPECT_EQ(back.agents, stored.agents);  // the other listings keep what the file held
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  // A cleared kind is written out as null rather than left out of the file. The search text
  // includes the blank after the colon, so it also depends on the writer's spacing.
  EXPECT_NE(text.str().find("\"kind\": null"), std::string::npos) << text.str();

  // A kind word the page does not know is saved as no kind; a known one as its word.
  for (const auto& [held, saved] : {std::pair<const char*, std::optional<std::string>>{"Servers", std::nullopt},
                                    {"containers", "containers"}}) {
    // Only its capital sets "Servers" apart from the word everything_set() uses, so kinds are
    // matched by exact case.
    page.processes.kind = held;
    save();
    EXPECT_EQ(views::pages::listing::load_list_filters(path).processes.kind, saved) << held;
  }
}

// The saver takes the listing on screen and all three records: only that listing's record goes into
// the file, whatever the page holds for the others.
TEST(ListingFilterChips, TheSaverMergesOnlyTheListingOnScreen) {
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "listing-filter-saver";
  const auto path = dir / "filters.json";
  const state::ListingFilters stored = everything_set();
  state::ListingFilters page;
  // Each of the page's records differs from the stored one, so a record written by mistake, or not
  // written at all, fails the comparison.
  page.agents = {"new agents", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false};
  page.pulls = {"new pulls", "merged", std::nullopt, std::nullopt, false, false};
  page.processes = {"new processes", "builds", std::nullopt, false};

  struct Case {
    ListingKind kind;
    void (*expect)(state::ListingFilters& want, const state::ListingFilters& page);
  };
  const Case cases[] = {
      {ListingKind::agents, [](auto& w, const auto& p) { w.agents = p.agents; }},
      {ListingKind::pulls, [](auto& w, const auto& p) { w.pulls = p.pulls; }},
      {ListingKind::processes, [](auto& w, const auto& p) { w.processes = p.processes; }},
      // The conversations and documents listings search with the processes' record.
      {ListingKind::conversations, [](auto& w, const auto& p) { w.processes = p.processes; }},
      {ListingKind::documents, [](auto& w, const auto& p) { w.processes = p.processes; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Start again from the stored records, or the record merged by the case before would still be
    // in the file.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(views::pages::listing::save_list_filters(path, stored.agents));
    ASSERT_TRUE(views::pages::listing::save_list_filters(path, stored.pulls));
    ASSERT_TRUE(views::pages::listing::save_list_filters(path, stored.processes));
    views::pages::listing::save_list_filters(path, c.kind, page.agents, page.pulls, page.processes);
    // For the pulls, say, the file should then hold the agents' "fix", the pulls' "new pulls" and
    // the processes' "vite".
    state::ListingFilters want = stored;
    c.expect(want, page);
    EXPECT_EQ(views::pages::listing::load_list_filters(path), want);
  }
  std::filesystem::remove_all(dir);
}

// A save the disk cuts short (here: the file size limit, as a full disk would) leaves the file as
// the last whole save wrote it, so no list loses its filters to a shortened file.
TEST(ListingFilterChips, ASaveCutShortLeavesTheLastWholeFile) {
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "listing-filter-cut-short";
  const auto path = dir / "filters.json";
  std::filesystem::remove_all(dir);
  const state::ListingFilters stored = everything_set();
  views::pages::listing::save_list_filters(path, ListingKind::agents, stored.agents, stored.pulls, stored.processes);
  views::pages::listing::save_list_filters(path, ListingKind::pulls, stored.agents, stored.pulls, stored.processes);
  views::pages::listing::save_list_filters(path, ListingKind::processes, stored.agents, stored.pulls, stored.processes);
  // The three saves above do not check their results; this shows that each added its record and
  // kept the earlier ones.
  ASSERT_EQ(views::pages::listing::load_list_filters(path), stored);

  // The limit is the whole process's: the cut-short save runs in a child of its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error instead, and the save can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &small);
    state::AgentFilter changed = stored.agents;
    // At 256 characters the query alone is past the 64-byte limit, so the whole file cannot be
    // written.
    changed.query = std::string(256, 'x');
    // The child reports through its exit code, 1 for a failed save, and leaves with _exit so that
    // it does not go on to run the remaining tests.
    const auto saved = views::pages::listing::save_list_filters(path, changed);
    ::_exit(saved ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a child that ended by itself from one killed by a signal, whose exit code would mean
  // nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the save says it failed
  EXPECT_EQ(views::pages::listing::load_list_filters(path), stored);
  std::filesystem::remove_all(dir);
}

TEST(ListingFilterChips, StopButtonsAndSelectLabels) {
  using namespace state::running_rows;
  records::RunningProcess server, other;
  server.pid = 41;
  server.ports = {3000};
  server.can_stop = true;
  other.pid = 42;
  other.can_stop = true;
  records::RunningBuild build;
  // The button's id is built from the build's id, giving "bb43", while the stop action carries its
  // pid, 43.
  build.id = "b43";
  build.pid = 43;
  build.state = "queued";
  build.can_stop = true;
  records::RunningContainer container;
  container.id = "c9";
  container.state = "running";
  // Same ports as the server but not stoppable: it keeps the label "Stop server" and its button
  // id, and only the action goes away.
  records::RunningProcess fixed = server;
  fixed.pid = 44;
  fixed.can_stop = false;
  struct Case {
    RunningRow row;
    RunningRef stop;
    const char* button;
    const char* tooltip;
    bool stoppable;
  };
  const Case cases[] = {
      {RunningRow::from_item(server, "k", {}), StopProcess{41}, "process-stop-p41", "Stop server", true},
      {RunningRow::from_item(other, "k", {}), StopProcess{42}, "process-stop-p42", "Stop process", true},
      {RunningRow::from_item(build, "k", {}), StopBuild{43, true}, "process-stop-bb43", "Stop build", true},
      {RunningRow::from_item(container, "k", {}), StopContainer{"c9"}, "process-stop-cc9", "Stop container", true},
      {RunningRow::from_item(fixed, "k", {}), StopProcess{44}, "process-stop-p44", "Stop server", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(lf::stop_tooltip(c.row), c.tooltip);
    EXPECT_EQ(lf::stop_button_id(c.row), c.button);
    EXPECT_EQ(c.row.stoppable, c.stoppable);
    // A row that cannot be stopped gives no action, so the last case's StopProcess{44} is never
    // compared.
    const auto action = views::pages::listing::ListingPage::make_stop_action(c.row);
    EXPECT_EQ(action.has_value(), c.stoppable);
    if (action) {
      EXPECT_EQ(*action, (lf::RunningEntryAction{c.stop, "stop"}));
    }
  }

  const std::vector<lf::FilterOption> states = {{"open", "Open"}, {"merged", "Merged"}};
  EXPECT_EQ(lf::filter_select_label(std::string("merged"), states, "All states"), "Merged");
  EXPECT_EQ(lf::filter_select_label(std::nullopt, states, "All states"), "All states");
  // A value no longer among the options reads like no choice at all, rather than showing the raw
  // word.
  EXPECT_EQ(lf::filter_select_label(std::string("gone"), states, "All states"), "All states");
}

TEST(ListingFilterChips, TheRunnersOverviewChangesOnlyWhenItDiffers) {
  records::RunnersOverview a;
  a.manager_id = "m-1";
  records::RunnersOverview b = a;
  b.manager = true;
  std::optional<records::RunnersOverview> shown;
  // The result says whether what is shown changed: a fills the empty slot, a again changes
  // nothing, and b replaces it though only its manager flag differs.
  EXPECT_TRUE(lf::apply_runners_overview(shown, a));
  EXPECT_FALSE(lf::apply_runners_overview(shown, a));
  EXPECT_TRUE(lf::apply_runners_overview(shown, b));
  EXPECT_EQ(shown, b);
  // A failure empties what was shown instead of keeping the old overview. A second failure finds
  // it empty already, so it reports no change.
  EXPECT_TRUE(lf::apply_runners_overview(shown, std::unexpected(core::AppError("the server did not answer."))));
  EXPECT_FALSE(shown);
  EXPECT_FALSE(lf::apply_runners_overview(shown, std::unexpected(core::AppError("the server did not answer."))));
}

}  // namespace
