/*
 * Pins the exact wording, order and fallback values that the record helpers produce, using records
 * built directly in memory. Many tests make one record, change a field or two and ask again, so an
 * expectation can depend on assignments several lines above it and the steps cannot be reordered
 * freely. Each test builds its own records, so nothing carries over from one test to the next.
 * Expected texts are compared whole, including the en dashes, arrows and middle dots written as
 * escapes.
 */
#include <gtest/gtest.h>

#include "records/branches.hpp"
#include "records/codebase.hpp"
#include "records/dashboards.hpp"
#include "records/documents.hpp"
#include "records/graph.hpp"
#include "records/library.hpp"
#include "records/runners.hpp"
#include "records/diffs.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/writing.hpp"
#include "records/unreadable.hpp"

namespace records {
namespace {

// A request's time-out is said as a person reads it: whole seconds in seconds, anything finer in
// milliseconds; the failure stays one that was taken but not answered.
TEST(UnansweredWithin, SaysTheLimitInSecondsWhenItIsWhole) {
  struct Case {
    std::chrono::milliseconds limit;
    const char* said;
  };
  // 2500 ms is longer than a second but not a whole number of seconds, so it stays in
  // milliseconds; 1000 ms pins the singular "second".
  const Case cases[] = {
      {std::chrono::milliseconds(45000), "no answer within 45 seconds"},
      {std::chrono::milliseconds(1000), "no answer within 1 second"},
      {std::chrono::milliseconds(200), "no answer within 200 ms"},
      {std::chrono::milliseconds(2500), "no answer within 2500 ms"},
  };
  for (const auto& c : cases) {
    // Adds the expected text to a failure of either check below, which would otherwise not show
    // which row was running.
    SCOPED_TRACE(c.said);
    const auto error = unanswered_within(c.limit);
    EXPECT_EQ(error.message(), c.said);
    EXPECT_TRUE(is_unanswered_in_time(error));
  }
}

TEST(PullRequestThread, LocationText) {
  PullRequestThread t;
  t.side = DiffSide::Old;
  // With no line set the place reads "outdated", and the old side still puts its prefix in front.
  EXPECT_EQ(t.location_text(), "old outdated");
  t.line = 12;
  t.start_line = 10;
  EXPECT_EQ(t.location_text(), "old lines 10\u201312");
  t.start_line = 12;
  EXPECT_EQ(t.location_text(), "old line 12");
  t.side = DiffSide::New;
  t.start_line.reset();
  EXPECT_EQ(t.location_text(), "line 12");
}

TEST(PullRequestTimeline, ReviewPhrase) {
  PullRequestTimelineEntry e;
  e.kind = "review";
  EXPECT_EQ(e.review_phrase(), "reviewed");
  // The first element spells out std::pair because bare braces give the loop no type to deduce;
  // the others convert to it. COMMENTED ends in the same word as a review with no state at all.
  for (auto [state, phrase] : {std::pair{"APPROVED", "approved"}, {"CHANGES_REQUESTED", "requested changes"},
                               {"DISMISSED", "reviewed (dismissed)"}, {"COMMENTED", "reviewed"}}) {
    e.state = state;
    EXPECT_EQ(e.review_phrase(), phrase);
  }
}

TEST(PullRequestCommits, AuthorsAndDayHeadings) {
  PullRequestCommitEntry c;
  EXPECT_EQ(c.authors_text(), "");
  c.authors = {{"Ann", "a@x", std::nullopt, std::nullopt}};
  EXPECT_EQ(c.authors_text(), "Ann");
  c.authors.push_back({"Bo", "b@x", "bo-gh", std::nullopt});
  // A login is preferred to the name, so Bo shows as bo-gh while Ann, who has no login, keeps her
  // name.
  EXPECT_EQ(c.authors_text(), "Ann and bo-gh");
  c.authors.push_back({"Cy", "c@x", std::nullopt, std::nullopt});
  c.authors[1].login.reset();
  // With three authors only the first is named and the rest are counted: 3 - 1 = 2 others.
  EXPECT_EQ(c.authors_text(), "Ann and 2 others");

  // The rule for days is passed in, so the result does not hang on the time zone of the machine
  // running the test.
  auto utc_day = [](std::int64_t ms) -> std::int64_t { return ms / 86'400'000; };
  std::vector<PullRequestCommitEntry> commits(4);
  const std::int64_t day = 86'400'000;
  commits[0].authored_at = 10 * day + 5;
  commits[1].authored_at = 11 * day;
  commits[2].authored_at = 10 * day + 9;  // same day as the first, listed apart
  commits[3].authored_at = 10 * day + 1;
  // The days are 10, 11, 10, 10. A heading starts where the day differs from the commit just
  // before, giving 0, 1 and 2; commit 3 continues the run of commit 2. The unary plus turns the
  // lambda into a plain function pointer.
  EXPECT_EQ(commit_day_starts(commits, +utc_day), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(PullRequestChecks, SortedByStateRankStable) {
  std::vector<PullRequestCheck> checks;
  for (auto [name, state] : {std::pair{"a", CheckState::Passed}, {"b", CheckState::Failed},
                             {"c", CheckState::Skipped}, {"d", CheckState::Queued}, {"e", CheckState::Failed},
                             {"f", CheckState::Running}, {"g", CheckState::Cancelled}}) {
    checks.push_back(PullRequestCheck{name, {}, state, {}, {}});
  }
  sort_checks_by_state(checks);
  std::string order;
  for (const auto& c : checks) order += c.name;
  // Read as ranks this is failed (b, e), cancelled (g), running (f), queued (d), passed (a),
  // skipped (c). That b stays before e shows that equal states keep their incoming order.
  EXPECT_EQ(order, "begfdac");
}

TEST(Diffs, ColourTextsAndFallbacks) {
  EXPECT_EQ(parse_color_text("#aBcDeF"), (RgbColor{0xab, 0xcd, 0xef}));
  for (const char* none : {"abcdef1", "#abc", "#abcdef12", "", "#ggg000"}) {
    EXPECT_EQ(parse_color_text(none), std::nullopt) << none;
  }
  // The three-digit form does not parse, so the file's foreground falls back to a middle grey.
  EXPECT_EQ(file_foreground("#abc"), (RgbColor{0x88, 0x88, 0x88}));
  const RgbColor fg = file_foreground("#101010");
  // A token colour without its hash does not parse either, and the token then takes the foreground
  // handed in.
  EXPECT_EQ((DiffToken{"x", "abcdef"}.resolved_color(fg)), fg);
  EXPECT_EQ((DiffToken{"x", "#FF0000"}.resolved_color(fg)), (RgbColor{255, 0, 0}));
  // A tab becomes four spaces wherever it stands; padding to a stop at column 4 would have added
  // only three here.
  EXPECT_EQ(expand_tabs("a\tb"), "a    b");
}

TEST(Diffs, FileEntryNameAndFolding) {
  PullRequestFileEntry f{"new.txt", std::nullopt, FileChangeStatus::Renamed, false, 1000, 500, false};
  // The status is already Renamed, but without an old path there is nothing to put before the
  // arrow.
  EXPECT_EQ(f.display_name(), "new.txt");
  f.old_path = "old.txt";
  EXPECT_EQ(f.display_name(), "old.txt \u2192 new.txt");
  EXPECT_EQ(status_letter(f.status), 'R');
  // 1000 + 500 = 1500 changed lines is the largest size still left open; one more deletion makes
  // 1501 and folds the file.
  EXPECT_FALSE(f.folded_by_default(true));
  f.deletions = 501;
  EXPECT_TRUE(f.folded_by_default(true));
  f.additions = f.deletions = UINT32_MAX;
  // The sum must be made in 64 bits: in 32 bits it would wrap round to 4294967294.
  EXPECT_EQ(f.changed_lines(), 2ull * UINT32_MAX);
  // Two changed lines take size out of the question, so the next checks show the viewed mark
  // alone. It folds the file only when the argument is true, whereas a binary file folds even when
  // it is false.
  f.additions = f.deletions = 1;
  f.viewed = true;
  EXPECT_TRUE(f.folded_by_default(true));
  EXPECT_FALSE(f.folded_by_default(false));
  f.binary = true;
  EXPECT_TRUE(f.folded_by_default(false));
}

TEST(FilePreview, ImageStateAndFormats) {
  FilePreview a{"p", "n", FilePreviewKind::Image, 10, 5.5, {}, "", false, {}, {}};
  FilePreview b = a;
  EXPECT_TRUE(b.keeps_image_of(a));
  // Everything else was copied from a, so a different modification time is enough by itself to
  // give up the image held before.
  b.mtime_ms = 6;
  EXPECT_FALSE(b.keeps_image_of(a));
  EXPECT_FALSE(a.shows_plain_text_note());
  b.kind = FilePreviewKind::Code;
  EXPECT_TRUE(b.shows_plain_text_note());
  a.mtime_ms = -3;
  // The key is unsigned, so a time before zero becomes 0, and a fraction is cut off rather than
  // rounded: 1234.9 gives 1234.
  EXPECT_EQ(a.mtime_key(), 0u);
  a.mtime_ms = 1234.9;
  EXPECT_EQ(a.mtime_key(), 1234u);

  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  const std::vector<std::uint8_t> junk = {1, 2, 3};
  // Parameters after the semicolon do not hinder the match, and the bytes, which fit no known
  // signature, do not overrule the type.
  EXPECT_EQ(image_format_for(std::string("image/png; charset=x"), "", junk), ImageFormat::Png);
  EXPECT_EQ(image_format_for(std::string("IMAGE/PNG"), "", gif), ImageFormat::Gif);
  // Spaces around the type are ignored, and image/jpg is taken as another spelling of JPEG.
  EXPECT_EQ(image_format_for(std::nullopt, " image/jpg ", junk), ImageFormat::Jpeg);
  EXPECT_EQ(image_format_for(std::nullopt, "application/octet-stream", png), ImageFormat::Png);
  // The second type is no substitute when the first is present but unsupported, so image/png does
  // not help here.
  EXPECT_EQ(image_format_for(std::string("image/tiff"), "image/png", junk), std::nullopt);
}

TEST(RunningBuild, StatusSourceAndTitle) {
  RunningBuild b;
  // The colon is what marks a heavy queue entry. With nothing after it the command id is present
  // but empty, while "queue" without the colon has no command id at all.
  b.id = "queue:";
  EXPECT_TRUE(b.is_heavy_queue());
  EXPECT_EQ(b.heavy_command_id(), "");
  EXPECT_EQ(b.source_name(), "vasdel heavy queue");
  b.id = "queue";
  EXPECT_EQ(b.heavy_command_id(), std::nullopt);
  EXPECT_EQ(b.source_name(), "Detected build process");

  // The state is matched by exact case, so "Queued" is not taken as waiting.
  b.state = "Queued";
  EXPECT_EQ(b.status_text(), "running");
  b.state = "queued";
  // No position has been set yet, and the build then counts as first in line.
  EXPECT_EQ(b.status_text(), "waiting \u00b7 1st");
  // 12 and 111 take "th" because endings from 11 to 13 override the last digit; 21 and 23 follow
  // their last digit.
  for (auto [pos, text] : {std::pair{2u, "2nd"}, {12u, "12th"}, {23u, "23rd"}, {111u, "111th"}, {21u, "21st"}}) {
    b.position = pos;
    EXPECT_EQ(b.status_text(), std::string("waiting \u00b7 ") + text);
  }

  b.command = "  /usr/bin/make   -j8    all ";
  // The directory is dropped from the program's path and each run of spaces becomes one.
  EXPECT_EQ(b.title(), "make -j8 all");
  b.command = "   ";
  EXPECT_EQ(b.title(), "");
  b.label = "Build";
  EXPECT_EQ(b.title(), "Build");
}

TEST(RunningListing, JoinKeepsOrderAndFirstErrors) {
  RunningListing a{{SpaceRunning{"s1", {}, {}, {}}}, std::nullopt, "docker down", std::nullopt};
  RunningListing b{{SpaceRunning{"s2", {}, {}, {}}}, "ps failed", "other", "builds"};
  // The failed listing in the middle is passed over without losing the others. Each kind of error
  // is settled separately: the process error comes from b because a has none, while the container
  // error stays with a, which came first.
  auto joined = join_running_listings({a, core::fail("x"), b});
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->spaces.size(), 2u);
  EXPECT_EQ(joined->spaces[1].space_id, "s2");
  EXPECT_EQ(joined->process_error, "ps failed");
  EXPECT_EQ(joined->container_error, "docker down");
  EXPECT_EQ(joined->build_error, "builds");

  auto failed = join_running_listings({core::fail("a"), core::fail("b")});
  ASSERT_FALSE(failed);
  // When no listing succeeds, a general message replaces the separate ones.
  EXPECT_EQ(failed.error().message(), "Could not load what is running.");
  // Joining no listings is a success with an empty result, unlike joining listings that have all
  // failed.
  EXPECT_EQ(join_running_listings({}), RunningListing{});
}

// The walk over what runs in a list of spaces: per space its processes (the program's own only
// when asked), its containers, then its builds; nothing for spaces with nothing.
TEST(SpaceRunning, ItemsWalkSpaceBySpaceProcessesContainersThenBuilds) {
  RunningProcess own;
  own.name = "p1";
  // A value in this field marks the process as the program's own; p2 and p3 leave it unset.
  own.vasdel = std::string("helper");
  RunningProcess p2;
  p2.name = "p2";
  RunningContainer c;
  c.name = "c";
  RunningBuild b;
  b.id = "b";
  RunningProcess p3;
  p3.name = "p3";
  const std::vector<SpaceRunning> spaces = {SpaceRunning{"s1", {own, p2}, {c}, {b}}, SpaceRunning{"empty", {}, {}, {}},
                                            SpaceRunning{"s2", {p3}, {}, {}}};
  // An item's record is a pointer into the spaces walked, not a copy, so those spaces must outlive
  // the items.
  const auto name = [](const RunningItemRecord& r) {
    if (const auto* p = std::get_if<const RunningProcess*>(&r)) return (*p)->name;
    if (const auto* k = std::get_if<const RunningContainer*>(&r)) return (*k)->name;
    return std::get<const RunningBuild*>(r)->id;
  };
  struct Case {
    std::string what;
    std::vector<SpaceRunning> records;
    std::uint8_t include_own;
    // The kind is 0 for a process, 1 for a container and 2 for a build.
    std::vector<std::string> want;  // space:kind:name
  };
  const Case cases[] = {
      {"own processes left out", spaces, 0, {"s1:0:p2", "s1:1:c", "s1:2:b", "s2:0:p3"}},
      {"own processes first in their space", spaces, 1, {"s1:0:p1", "s1:0:p2", "s1:1:c", "s1:2:b", "s2:0:p3"}},
      {"only the lowest bit counts", spaces, 2, {"s1:0:p2", "s1:1:c", "s1:2:b", "s2:0:p3"}},
      {"no spaces", {}, 1, {}},
  };
  for (const auto& k : cases) {
    // A walk keeps its own place and is used up once next_item gives nothing, so the second form
    // below needs a fresh one.
    SpaceRunning::ItemWalk walk{k.records, k.include_own};
    std::vector<std::string> got;
    while (auto item = SpaceRunning::next_item(walk))
      got.push_back(*item->space_id + ":" + std::to_string(item->kind) + ":" + name(item->record));
    EXPECT_EQ(got, k.want) << k.what;
    // The kind-first form gives the same items in the same order.
    SpaceRunning::ItemWalk again{k.records, k.include_own};
    std::vector<std::string> kind_first;
    while (auto item = SpaceRunning::next_item_kind_first(again))
      kind_first.push_back(*item->space_id + ":" + std::to_string(item->kind) + ":" + name(item->record));
    EXPECT_EQ(kind_first, k.want) << k.what;
  }
}

TEST(Branches, MarksAndBaseOffers) {
  BranchListing listing{"main",
                        {{"main", "/work/repo", "origin/main"}, {"feat", "/work/app/", std::nullopt},
                         {"loose", std::nullopt, std::nullopt}},
                        {{"origin", std::nullopt, {"main", "loose", "x"}}, {"up", "dev", {}}}};
  // The slash that ends "/work/app/" is ignored; otherwise the last part of the path would be
  // empty.
  EXPECT_EQ(local_branch_mark(listing, listing.local[1], false), "open in app");
  // Being current outranks being open in a folder, as the same branch shows in the next check.
  EXPECT_EQ(local_branch_mark(listing, listing.local[0], true), "current");
  EXPECT_EQ(local_branch_mark(listing, listing.local[0], false), "open in repo");
  EXPECT_EQ(local_branch_mark(listing, listing.local[2], false), std::nullopt);
  // A remote branch is marked through the local branch of the same name: "loose" has no folder, so
  // only its existence is told.
  EXPECT_EQ(remote_branch_mark(listing, "loose", false), "has a local branch");
  EXPECT_EQ(remote_branch_mark(listing, "main", false), "open in repo");
  EXPECT_EQ(remote_branch_mark(listing, "x", false), std::nullopt);

  // The chosen remote's default branch leads. "main" is also a local branch but is offered once.
  EXPECT_EQ(branch_base_offers(listing, std::string("up")),
            (std::vector<std::string>{"up/dev", "main", "origin/main", "feat", "loose"}));
  // No remote is called "gone", so nothing is moved to the front and up/dev comes after main and
  // origin/main.
  EXPECT_EQ(branch_base_offers(listing, std::string("gone")),
            (std::vector<std::string>{"main", "origin/main", "up/dev", "feat", "loose"}));
  // The list never comes out empty: with no branch known it offers HEAD, and a default is offered
  // even when no local branch matches it.
  EXPECT_EQ(branch_base_offers(BranchListing{}, std::nullopt), (std::vector<std::string>{"HEAD"}));
  EXPECT_EQ(branch_base_offers(BranchListing{"dev", {}, {}}, std::nullopt), (std::vector<std::string>{"dev"}));
}

TEST(Pipeline, BatchLabelsAndChecks) {
  IntegrationBatch batch;
  batch.state = "awaiting_test";
  EXPECT_EQ(batch.state_label(), "Awaiting your test");
  EXPECT_TRUE(batch.in_batch_column());
  batch.state = "on_main";
  EXPECT_FALSE(batch.in_batch_column());
  // States are matched exactly, and one that is not recognised still gets a label.
  batch.state = "Merging";
  EXPECT_EQ(batch.state_label(), "Unknown");
  PipelinePullRequest pr;
  EXPECT_EQ(pr.checks_text(), "no checks");
  pr.checks = ChecksState::Pending;
  EXPECT_EQ(pr.checks_text(), "checks running");
}

TEST(ShellAgent, DisplayName) {
  ShellAgent a{"s", "t", "p", "loc", "claude", AgentActivity::Idle, std::nullopt, 7, 0, std::nullopt, false};
  EXPECT_EQ(a.make_display_name(), "Claude");
  a.tool = "aider";
  EXPECT_EQ(a.make_display_name(), "Aider");
  a.tool = "Claude";  // ids are matched exactly
  EXPECT_EQ(a.make_display_name(), "Claude");
  a.tool = "mystery";
  EXPECT_EQ(a.make_display_name(), "mystery");
  // A title that is set wins over the tool even when it is empty.
  a.title = "";
  EXPECT_EQ(a.make_display_name(), "");
  a.title = "fixing tests";
  EXPECT_EQ(a.make_display_name(), "fixing tests");
  // From here each field set outranks the ones before: the number beats the title, and the tab's
  // name beats the number.
  a.numbered = true;
  EXPECT_EQ(a.make_display_name(), "Tab 7");
  a.pane = 2;
  // Panes are counted from zero but shown from one, so pane 2 reads as 3.
  EXPECT_EQ(a.make_display_name(), "Tab 7 \u203a 3");
  a.tab_name = "build";
  EXPECT_EQ(a.make_display_name(), "build");
}

TEST(Dashboard, RefreshingForFifteenMinutes) {
  Dashboard d;
  EXPECT_FALSE(d.refreshing_at(1000));
  // Zero is a real request time, distinct from no request. The window is 15 × 60 × 1000 = 900,000
  // ms with its end left out.
  d.refresh_requested_at = 0;
  EXPECT_TRUE(d.refreshing_at(899'999));
  EXPECT_FALSE(d.refreshing_at(900'000));
}

TEST(Writing, AnthropicKeyFallsBackToSingleKeyForm) {
  WritingStatus s;
  s.key_configured = true;
  s.key_hint = "sk-…abcd";
  EXPECT_EQ(s.anthropic_key(), (WritingKey{true, "sk-…abcd"}));
  // The map now exists but has no "anthropic" entry, so the single-key fields still answer.
  s.keys.emplace();
  (*s.keys)["openai"] = WritingKey{true, std::nullopt};
  EXPECT_EQ(s.anthropic_key(), (WritingKey{true, "sk-…abcd"}));
  (*s.keys)["anthropic"] = WritingKey{false, std::nullopt};
  // An entry of its own wins even when it says no key is configured, although key_configured is
  // still true.
  EXPECT_EQ(s.anthropic_key(), (WritingKey{false, std::nullopt}));
}

}  // namespace
}  // namespace records
