/*
 * Tests two sets of rules about pages on plain values, with no host or window: how visits become a
 * back and forward history, and whether a restored page's item is still there. Each history test
 * builds its own PageHistory and passes the times in, so how long a page was shown is the gap
 * between the stamps given, not real waiting. The steps of a test build on each other, because
 * record_visit and navigate change the same lists. The presence checks are handed a record or an
 * error made by hand.
 */
#include <gtest/gtest.h>

#include "views/root/history/history.hpp"
#include "views/root/navigation/saved_page_check.hpp"

namespace {

using namespace std::chrono_literals;
using state::history::HistoryEntry;
using state::history::PageHistory;
namespace sp = records::saved_page;

HistoryEntry at(std::string workspace, records::SavedPage page) { return {std::move(workspace), std::move(page)}; }

// Three visits a second apart leave Home and Graph in `back` while Pipeline is shown. The step
// back returns Graph and puts Pipeline in `forward`; the step forward returns Pipeline, and one
// more finds nothing left and gives no target.
TEST(PageHistory, VisitsBackAndForward) {
  PageHistory h;
  const auto t0 = core::now();
  state::history::record_visit(h, at("w", sp::Home{}), t0);
  state::history::record_visit(h, at("w", sp::Graph{}), t0 + 1s);
  state::history::record_visit(h, at("w", sp::Pipeline{}), t0 + 2s);
  ASSERT_EQ(h.back.size(), 2u);

  auto target = state::history::navigate(h, true, t0 + 3s);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->page, records::SavedPage(sp::Graph{}));
  // The step's page is reported as shown: nothing more is recorded for it.
  state::history::record_visit(h, at("w", sp::Graph{}), t0 + 3100ms);
  EXPECT_EQ(h.back.size(), 1u);
  EXPECT_EQ(h.forward.size(), 1u);

  target = state::history::navigate(h, false, t0 + 4s);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->page, records::SavedPage(sp::Pipeline{}));
  EXPECT_FALSE(state::history::navigate(h, false, t0 + 5s));
}

TEST(PageHistory, QuickVisitsAreReplacedAndAVisitClearsForward) {
  PageHistory h;
  const auto t0 = core::now();
  state::history::record_visit(h, at("w", sp::Home{}), t0);
  state::history::record_visit(h, at("w", sp::Graph{}), t0 + 1s);
  state::history::record_visit(h, at("w", sp::Pipeline{}), t0 + 1200ms);  // Graph shown for 0.2 s
  // Only Home lies behind Pipeline: had Graph's short stay been kept, `back` would hold two.
  ASSERT_EQ(h.back.size(), 1u);
  EXPECT_EQ(h.back[0].page, records::SavedPage(sp::Home{}));

  (void)state::history::navigate(h, true, t0 + 3s);
  // Reporting the page just stepped to must leave `forward` alone, or a step back would lose the
  // way forward. The different page at 5 s is a visit of its own and empties it.
  state::history::record_visit(h, at("w", sp::Home{}), t0 + 3100ms);
  EXPECT_EQ(h.forward.size(), 1u);
  state::history::record_visit(h, at("w2", sp::Issues{"active"}), t0 + 5s);
  EXPECT_TRUE(h.forward.empty());
}

TEST(PageHistory, BackKeepsAtMostAHundred) {
  PageHistory h;
  auto t = core::now();
  // Visits 0 to 129 leave 129 shown with 129 pages before it; the oldest, 0 to 28, drop out and 29
  // to 128 stay. The gap of a second keeps them from being replaced as quick visits.
  for (int i = 0; i < 130; ++i) {
    state::history::record_visit(h, at("w", sp::Issue{std::to_string(i)}), t);
    t += 1s;
  }
  EXPECT_EQ(h.back.size(), state::history::kMaxBack);
  EXPECT_EQ(h.back.front().page, records::SavedPage(sp::Issue{"29"}));
}

// While an app-tab switch waits for its page, other pages reported within 3 s (3 s itself
// included) are not the tab's; the page itself, or any page after 3 s, ends the wait.
TEST(PageHistory, AnAppTabSwitchWaitsThreeSecondsForItsPage) {
  using state::history::Requested;
  const auto t0 = core::now();
  const records::SavedPage asked = sp::Issue{"7"}, other = sp::Graph{};
  struct Case {
    records::SavedPage shown;
    core::MonoClock::duration after;
    bool counts;
    bool still_waiting;
  };
  const Case cases[] = {
      {other, 0ms, false, true},
      {other, 2999ms, false, true},
      {other, 3000ms, false, true},
      {other, 3001ms, true, false},
      {asked, 10ms, true, false},
      {asked, 5s, true, false},
      // A request stamped after the report counts as just made.
      {other, -1s, false, true},
  };
  // A new request for each case, since visit_counts_for_tab clears the one it is given when the
  // wait ends.
  for (const auto& c : cases) {
    std::optional<Requested> requested = Requested{asked, t0};
    EXPECT_EQ(state::history::visit_counts_for_tab(requested, c.shown, t0 + c.after), c.counts);
    EXPECT_EQ(requested.has_value(), c.still_waiting);
  }
  std::optional<Requested> none;
  EXPECT_TRUE(state::history::visit_counts_for_tab(none, other, t0));
}

// A restored page's item or space as the host's answers tell it: gone on 400 or 404, on another
// workspace, on an archived issue or a space the listing lacks (children searched too); any other
// failure keeps the page.
TEST(SavedPageCheck, PresenceFromTheHostsAnswers) {
  using state::saved_page_check::Presence;
  // std::unexpected carries only the error, so one helper serves the document, issue and space
  // checks, whatever record each expects.
  auto failed = [](int status) { return std::unexpected(core::AppError(core::HostApiError::status(status, "no"))); };
  const auto unauthorized = std::unexpected(core::AppError(core::HostApiError::unauthorized()));

  records::DocumentDetail doc;
  doc.document.workspace_id = "w1";
  EXPECT_EQ(state::saved_page_check::document_presence(doc, "w1"), Presence::present);
  EXPECT_EQ(state::saved_page_check::document_presence(doc, "w2"), Presence::gone);
  for (int status : {400, 404}) EXPECT_EQ(state::saved_page_check::document_presence(failed(status), "w1"), Presence::gone);
  EXPECT_EQ(state::saved_page_check::document_presence(failed(500), "w1"), Presence::unknown);
  EXPECT_EQ(state::saved_page_check::document_presence(unauthorized, "w1"), Presence::unknown);
  // An error with no status tells nothing about the document, so the answer is unknown, as for a
  // 500.
  EXPECT_EQ(state::saved_page_check::document_presence(std::unexpected(core::AppError("refused")), "w1"), Presence::unknown);

  records::IssueDetail issue;
  issue.issue.workspace_id = "w1";
  EXPECT_EQ(state::saved_page_check::issue_presence(issue, "w1"), Presence::present);
  EXPECT_EQ(state::saved_page_check::issue_presence(issue, "w2"), Presence::gone);
  EXPECT_EQ(state::saved_page_check::issue_presence(failed(404), "w1"), Presence::gone);
  EXPECT_EQ(state::saved_page_check::issue_presence(failed(503), "w1"), Presence::unknown);
  // The same issue in the same workspace was present above, so the archive time alone turns the
  // answer to gone.
  issue.issue.archived_at = 1700000000;
  EXPECT_EQ(state::saved_page_check::issue_presence(issue, "w1"), Presence::gone);

  records::SpaceListing listing;
  records::SpaceSummary parent, child, loose;
  parent.id = "parent";
  child.id = "child";
  loose.id = "loose";
  // The child goes in before the parent is copied into the group; added later, it would be missing
  // from the listing.
  parent.children.push_back(child);
  listing.groups.push_back(records::GroupListing{"g", "Group", std::nullopt, {parent}});
  listing.ungrouped.push_back(loose);
  for (const char* id : {"parent", "child", "loose"}) EXPECT_EQ(state::saved_page_check::space_presence(listing, id), Presence::present);
  EXPECT_EQ(state::saved_page_check::space_presence(listing, "elsewhere"), Presence::gone);
  // Unlike for a document or an issue, a 404 here does not mean gone: it is the listing that
  // failed, not the space.
  EXPECT_EQ(state::saved_page_check::space_presence(failed(404), "child"), Presence::unknown);
}

}  // namespace
