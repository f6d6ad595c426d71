/*
 * Tests the branch picker in two layers. The BranchRules tests call PickerRules and the score sort
 * directly, without a window or host, to fix which rows, notes and bases follow from a listing, a
 * mode, a chosen remote and a query. The BranchPickerView tests open the dialog over a seeded fake
 * host and drive it with keys and clicks, then read the host's recorded branch actions to see what
 * was sent. Loading and actions finish later than the input that starts them, so these tests
 * redraw in a loop until the expected element or count appears. The last test uses the client
 * without a picker to check the fake host's own rename.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "api/client_pulls.hpp"
#include "api/client_spaces.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/branch_picker/branch_picker.hpp"

namespace {

namespace bp = views::branch_picker;
using bp::BranchPickerMode;
using bp::BranchRow;
using records::BranchListing;
using test_support::Response;

BranchListing listing(std::optional<std::string> current, std::vector<records::LocalBranch> local,
                      std::vector<records::RemoteBranches> remotes = {}) {
  return BranchListing{std::move(current), std::move(local), std::move(remotes)};
}

// Rows that would create a branch get a leading plus, so one string comparison covers both the
// label and whether the row is an offer.
std::vector<std::string> labels(const std::vector<BranchRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back((r.kind == BranchRow::Kind::Create ? "+" : "") + r.label);
  return out;
}

// The listing has one checked-out branch, one with an upstream and one plain, and a remote that
// shares two names with the local branches. Typing "fea" keeps feature/a and adds a create row,
// since no branch has exactly that name; "hotfix" matches a branch exactly and adds none.
TEST(BranchRules, RowsFilterByTheQueryAndOfferANewBranch) {
  const auto l = listing("main", {{"main", "/work/repo/", std::nullopt}, {"feature/a", std::nullopt, "origin/feature/a"},
                                  {"hotfix", std::nullopt, std::nullopt}},
                         {{"origin", std::nullopt, {"main", "release", "feature/a"}}});
  // Holds a pointer to the listing, which must outlive the rules. The remote and the query are
  // replaced for each case below, so the same object serves them all.
  bp::PickerRules rules{&l, BranchPickerMode::CreateWorktree, std::nullopt, ""};
  struct Case {
    std::optional<std::string> remote;
    std::string query;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "", {"main", "feature/a", "hotfix"}},
      {std::nullopt, "   ", {"main", "feature/a", "hotfix"}},
      {std::nullopt, "fea", {"feature/a", "+fea"}},
      {std::nullopt, "hotfix", {"hotfix"}},
      // Another capitalisation is a new branch; a local name typed while a remote is listed is not.
      {std::nullopt, "Hotfix", {"hotfix", "+Hotfix"}},
      {"origin", "hotfix", {}},
      {"origin", "", {"main", "release", "feature/a"}},
      {"upstream", "", {}},
  };
  for (const auto& c : cases) {
    rules.remote = c.remote;
    rules.query = c.query;
    EXPECT_EQ(labels(rules.current_rows()), c.want) << c.remote.value_or("local") << " '" << c.query << "'";
  }
  // Remote branches that exist here are the local branch; the others are the remote's.
  rules.remote = "origin";
  rules.query = "";
  const auto rows = rules.current_rows();
  // main is listed by the remote but exists here too, so it becomes the local row and inherits its
  // checkout: the path /work/repo/ gives the note and makes it taken.
  EXPECT_EQ(rows[0].kind, BranchRow::Kind::Local);
  EXPECT_EQ(rows[0].note, "open in repo");
  EXPECT_TRUE(rows[0].taken);
  EXPECT_EQ(rows[1].kind, BranchRow::Kind::Remote);
  EXPECT_EQ(rows[1].remote, "origin");
  EXPECT_FALSE(rows[1].note.has_value());
  EXPECT_EQ(rows[2].note, "has a local branch");
  // A local branch of the same name does not block a row by itself. feature/a is not checked out
  // anywhere, so it can still be chosen.
  EXPECT_FALSE(rows[2].taken);
  // Row 0 is main, which is taken, so the selection moves on to release at index 1.
  EXPECT_EQ(rules.first_selectable_row(), 1u);
  // Local rows note the upstream when not checked out.
  rules.remote.reset();
  EXPECT_EQ(rules.current_rows()[1].note, "origin/feature/a");
}

TEST(BranchRules, ScoredRowsSortBestFirstAndKeepTheListedOrderOnEqualScores) {
  const auto hit = [](std::string label, float score) {
    BranchRow r;
    // Copied before the next line moves the string into the label.
    r.name = label;
    r.label = std::move(label);
    return bp::BranchPicker::BranchHit{std::move(r), score};
  };
  // Hides the function of the same name inside this test, because hits keep their row one level
  // deeper.
  const auto labels = [](const std::vector<bp::BranchPicker::BranchHit>& hits) {
    std::vector<std::string> got;
    for (const auto& h : hits) got.push_back(h.row.label);
    return got;
  };
  // The two rows scored 2.5 stand on either side of the best one, so the result shows both the
  // descending order and that equal scores keep their places.
  std::vector<bp::BranchPicker::BranchHit> hits{hit("first", 2.5f), hit("best", 7.0f), hit("second", 2.5f)};
  bp::BranchPicker::sort_by_score(hits);
  EXPECT_EQ(labels(hits), (std::vector<std::string>{"best", "first", "second"}));
  // In the total order of floats a positive NaN is above every score and a negative one below.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Negating the NaN flips its sign bit, which is all that tells the two apart. Plain less-than
  // finds a NaN neither above nor below any number and could not give a sort a consistent order.
  hits = {hit("low", -1.0f), hit("-nan", -nan), hit("+nan", nan), hit("high", 3.0f)};
  bp::BranchPicker::sort_by_score(hits);
  EXPECT_EQ(labels(hits), (std::vector<std::string>{"+nan", "high", "low", "-nan"}));
}

TEST(BranchRules, CheckoutNotesAndBases) {
  // The three folders cover a plain path, one with a drive letter and a trailing slash, and a bare
  // name without any slash; x is not checked out at all.
  const auto l = listing("main", {{"main", "/w/repo", std::nullopt}, {"dev", "C:/work/repo/", std::nullopt},
                                  {"plain", "folder", std::nullopt}, {"x", std::nullopt, std::nullopt}},
                         {{"origin", "main", {}}});
  // A checked-out branch is noted by its folder's last path component; only switching marks the
  // current branch.
  struct Case {
    BranchPickerMode mode;
    std::string branch;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {BranchPickerMode::Switch, "main", "current"},
      {BranchPickerMode::CreateWorktree, "main", "open in repo"},
      {BranchPickerMode::Switch, "dev", "open in repo"},  // the trailing "/" is not a component
      {BranchPickerMode::Switch, "plain", "open in folder"},
      {BranchPickerMode::Switch, "x", std::nullopt},
      {BranchPickerMode::Switch, "absent", std::nullopt},
  };
  for (const auto& c : cases) {
    // The mode matters for main alone: it is the current branch, so switching says "current" while
    // creating a worktree names the folder that holds it.
    bp::PickerRules rules{&l, c.mode, std::nullopt, ""};
    EXPECT_EQ(rules.checkout_note(c.branch), c.want) << c.branch;
  }

  const auto l2 = listing("main", {{"main", std::nullopt, std::nullopt}, {"dev", std::nullopt, std::nullopt}},
                          {{"origin", "main", {}}});
  bp::PickerRules bases{&l2, BranchPickerMode::CreateWorktree, std::nullopt, ""};
  // Without a chosen remote the local main leads, followed by the remote's default branch under
  // its full name and then the other local branch.
  EXPECT_EQ(bases.base_candidates(), (std::vector<std::string>{"main", "origin/main", "dev"}));
  bases.remote = "origin";
  // Choosing the remote moves its default branch to the front and leaves the rest in the same
  // order, so a new branch starts from the remote by default.
  EXPECT_EQ(bases.base_candidates(), (std::vector<std::string>{"origin/main", "main", "dev"}));

  // Neither a current branch nor a default branch is known here, which leaves the fallbacks:
  // "main" on the chosen remote, or HEAD when no remote is chosen.
  const auto l3 = listing(std::nullopt, {}, {{"origin", std::nullopt, {}}});
  bp::PickerRules none{&l3, BranchPickerMode::CreateWorktree, "origin", ""};
  EXPECT_EQ(none.default_base(), "origin/main");
  none.remote.reset();
  EXPECT_EQ(none.default_base(), "HEAD");
  // A null listing stands for one that is still loading. The rules must answer without it, and the
  // row index 0 they return then points into an empty list.
  bp::PickerRules loading{nullptr, BranchPickerMode::CreateWorktree, std::nullopt, "x"};
  EXPECT_TRUE(loading.current_rows().empty());
  EXPECT_TRUE(loading.base_candidates().empty());
  EXPECT_EQ(loading.default_base(), "HEAD");
  EXPECT_EQ(loading.first_selectable_row(), 0u);
}

// Local rows are 0 main, 1 feature/login and 2 fix/timeout, with only main checked out. On the
// remote, release/1.2 at index 2 is the one branch without a local counterpart. The tests below
// click and select by these indexes.
constexpr const char* kBranches = R"({"branches": {"s1": {"current": "main",
  "local": [{"name": "main", "checkedOutAt": "/work/api"}, {"name": "feature/login", "upstream": "origin/feature/login"},
            {"name": "fix/timeout"}],
  "remotes": [{"name": "origin", "defaultBranch": "main", "branches": ["main", "feature/login", "release/1.2"]}]}}})";

// A window with the picker open in its dialog, as the sidebar opens it.
ui::harness::TestWindow open_picker(views_test::ViewHarness& h, BranchPickerMode mode, const char* title, const char* label,
                                    bp::BranchAction action, std::shared_ptr<std::atomic<int>> done,
                                    std::optional<ui::View<bp::BranchPicker>>* picker = nullptr) {
  ui::kit::init(h.app());
  auto window = std::move(h.open_blank_root({720, 560}).window);
  // The callback holds its own share of the counter, so it stays valid however long the dialog
  // keeps it. Tests wait for it to reach 1 as the sign that the action went through.
  auto opened = bp::BranchPicker::open_dialog(views::host_api(h.app()), "s1", mode, title, label, std::move(action),
                                             [done](ui::Window&, ui::App&) { ++*done; }, window.window(), h.app());
  // Filled for tests that read the picker's own state, such as its selection or error, and skipped
  // for those that look at the window alone.
  if (picker) *picker = opened;
  // Draws the dialog before the branches are sure to have arrived, which is why callers go on
  // drawing until a row or note appears.
  window.draw();
  return window;
}

bp::BranchAction create_worktree() { return bp::BranchPicker::create_worktree_action("s1"); }

TEST(BranchPickerView, ListsBranchesMovesByKeysAndCreatesAWorktree) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kBranches));
  auto done = std::make_shared<std::atomic<int>>(0);
  std::optional<ui::View<bp::BranchPicker>> picker;
  auto w = open_picker(h, BranchPickerMode::CreateWorktree, "New worktree from api", "Create worktree", create_worktree(), done,
                       &picker);
  // Draws on every pass, because find looks at what was last drawn and would miss rows that
  // arrived since.
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("branch-row-1").has_value();
  }));
  // Reads the picker afresh at each call, so it follows the key presses below.
  const auto selected = [&] { return h.app().read(*picker).selected(); };
  for (const char* text : {"New worktree from api", "Local", "origin", "main", "open in api", "feature/login",
                           "origin/feature/login", "fix/timeout", "\u2191\u2193 to move \u00b7 Enter to create worktree",
                           "Cancel", "Create worktree"})
    EXPECT_TRUE(w.find_text(text).has_value()) << text;
  h.save_both_themes(w, std::string(VASDEL_BINARY_DIR) + "/views-checks-branch-picker");
  // The checked-out branch is passed over: the selection starts on the second row.
  ASSERT_TRUE(w.find("branch-row-0") && w.find("branch-row-2"));
  EXPECT_EQ(selected(), 1u);
  w.key("down");
  EXPECT_EQ(selected(), 2u);
  w.key("down");  // wraps from the last row to the first
  EXPECT_EQ(selected(), 0u);
  // The taken row may be highlighted, but not confirmed.
  w.draw();
  EXPECT_TRUE(h.app().read(*picker).confirm_disabled());
  // Wraps the other way, from the first row to the last.
  w.key("up");
  EXPECT_EQ(selected(), 2u);
  w.draw();
  // Typing a new name offers to create it from the current branch; Enter creates the worktree.
  w.type("fix/login-timeout");
  // Waits for the base button along with the create row, since a new branch needs a starting point
  // and Enter is to send both.
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find_text("Create branch").has_value() && w.find("pick-base").has_value();
  }));
  h.save_both_themes(w, std::string(VASDEL_BINARY_DIR) + "/views-checks-branch-picker-new");
  w.key("enter");
  ASSERT_TRUE(h.run_until([&] { return done->load() == 1; }));
  // The base was never picked, so it is the current branch, main. The name is sent as typed, slash
  // included.
  EXPECT_EQ(h.host.records_text("branch-actions"),
            std::optional<std::string>(
                R"([{"source":{"kind":"new","branch":"fix/login-timeout","base":"main"},"space":"s1","action":"worktree"}])"));
  w.draw();
  // The dialog closes itself after a successful action.
  EXPECT_FALSE(w.find("branch-picker").has_value());
}

TEST(BranchPickerView, BaseStepEscapeAndRemoteRowsSendTheirSource) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kBranches));
  auto done = std::make_shared<std::atomic<int>>(0);
  auto w = open_picker(h, BranchPickerMode::Switch, "Switch api to another branch", "Switch",
                       bp::BranchPicker::switch_branch_action("s1"), done);
  // "current" is the note that switching puts on the checked-out branch, so seeing it means the
  // listing has arrived and the mode is in effect.
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find_text("current").has_value();
  }));
  EXPECT_TRUE(w.find_text("\u2191\u2193 to move \u00b7 Enter to switch").has_value());
  // Five letters, which the five backspaces further down remove again, so that the remote's
  // branches are then listed without a filter.
  w.type("topic");
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pick-base").has_value();
  }));
  ASSERT_TRUE(w.click("pick-base"));
  w.draw();
  ASSERT_TRUE(w.find_text("Start the new branch from").has_value());
  EXPECT_TRUE(w.find_text("origin/main").has_value());
  // Escape leaves the base step only; a second one would close the dialog.
  w.key("escape");
  w.draw();
  EXPECT_FALSE(w.find_text("Start the new branch from").has_value());
  EXPECT_TRUE(w.find("branch-picker").has_value());
  // Opens the base step again to choose this time. Its rows are base candidates and not branches:
  // index 0 is main and index 1 is origin/main.
  ASSERT_TRUE(w.click("pick-base"));
  w.draw();
  ASSERT_TRUE(w.click("branch-row-1"));  // origin/main
  w.draw();
  EXPECT_TRUE(w.find_text("origin/main").has_value());

  // The remote's branches: one that exists here is the local branch.
  for (int i = 0; i < 5; ++i) w.key("backspace");
  // The scope pills: "Local" is the chosen one until a remote is picked.
  const auto chosen = [&](const char* id) {
    // A pill counts as chosen when its drawn style has a background, so a pill that is not found
    // reads as not chosen.
    const auto pill = w.find(id);
    return pill && pill->style && pill->style->background.has_value();
  };
  EXPECT_TRUE(chosen("scope-Local"));
  EXPECT_FALSE(chosen("scope-origin"));
  ASSERT_TRUE(w.click("scope-origin"));
  w.draw();
  EXPECT_TRUE(chosen("scope-origin"));
  EXPECT_FALSE(chosen("scope-Local"));
  // Under the pointer an unchosen pill's text turns fg-muted; it takes no background.
  w.mouse_move(w.bounds("scope-Local")->center());
  // Lets the hover take effect and be drawn before the scene is read.
  ASSERT_TRUE(h.run_until_step_drawn(w));
  const auto local = w.bounds("scope-Local");
  ASSERT_TRUE(local);
  std::optional<ui::Hsla> label_color;
  bool backed = false;
  // Looks through the drawn operations themselves: the colour comes from the first run of the text
  // "Local", and a quad with exactly the pill's bounds would be a background behind it.
  for (const auto& op : w.window().scene().ops()) {
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout->text == "Local" && !t->layout->runs.empty())
      label_color = t->layout->runs.front().color;
    if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->bounds == *local) backed = true;
  }
  EXPECT_EQ(label_color, theme::to_ui(theme::get_or_build_current(h.app())->fg_muted()));
  EXPECT_FALSE(backed);
  ASSERT_TRUE(w.find_text("Fetch origin").has_value());
  EXPECT_TRUE(w.find_text("has a local branch").has_value());
  ASSERT_TRUE(w.click("fetch-remote"));
  // The second read of the branches follows the fetch by itself, the first having come from
  // opening the dialog. Waiting for both means the click below acts on the new list.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/s1/remotes/origin/fetch") == 1 &&
                                       h.requests_to("GET /api/spaces/s1/branches") == 2; }));
  // A remote's own branch goes as a remote source.
  ASSERT_TRUE(w.click("branch-row-2"));
  ASSERT_TRUE(h.run_until([&] { return done->load() == 1; }));
  // The fetch is recorded ahead of the switch. The base picked earlier for "topic" leaves no
  // trace, since a remote source carries a remote and a branch but no base.
  EXPECT_EQ(h.host.records_text("branch-actions"),
            std::optional<std::string>(R"([{"remote":"origin","space":"s1","action":"fetch"},)"
                                       R"({"source":{"kind":"remote","remote":"origin","branch":"release/1.2"},"space":"s1","action":"switch"}])"));
}

TEST(BranchPickerView, FailuresAreShownAndTheRowCanBeChosenAgain) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kBranches));
  std::atomic<int> calls{0};
  // Stands in for the real action: the first call fails with a 409 and later ones succeed. It
  // refers to the counter on this stack frame, which is declared before the window.
  auto failing = [&calls](const api::client::Client&, const records::BranchSource&) -> core::Result<void> {
    if (calls++ == 0) return core::fail(core::HostApiError::status(409, "The worktree folder already exists."));
    return {};
  };
  auto done = std::make_shared<std::atomic<int>>(0);
  std::optional<ui::View<bp::BranchPicker>> picker;
  auto w = open_picker(h, BranchPickerMode::CreateWorktree, "New worktree from api", "Create worktree", failing, done,
                       &picker);
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("branch-row-1").has_value();
  }));
  ASSERT_TRUE(w.click("branch-row-0"));  // taken: nothing starts
  // Not busy means the click on the taken row did not start the action, which also keeps the call
  // count at the end to two.
  EXPECT_FALSE(h.app().read(*picker).busy());
  // A click on a free row confirms it at once, without the submit button.
  ASSERT_TRUE(w.click("branch-row-1"));
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find_text("The worktree folder already exists.").has_value();
  }));
  EXPECT_TRUE(w.find("branch-picker").has_value());
  // The failed row is still selected, so submitting tries it again without another choice.
  ASSERT_TRUE(w.click("branch-submit"));
  ASSERT_TRUE(h.run_until([&] { return done->load() == 1; }));
  // One refused call and one that worked; the click on the taken row added none.
  EXPECT_EQ(calls.load(), 2);

  // A listing the host cannot give: the failure's own text in the list, only the "Local" pill,
  // and nothing to retry in the dialog; a dialog opened anew lists the branches once the host mends.
  views_test::ViewHarness h2;
  ASSERT_TRUE(h2.host.seed(kBranches));
  // The fault makes the branch listing answer with status 500 and this message, while the other
  // routes keep working.
  ASSERT_EQ(h2.host.set_faults("GET /api/spaces/s1/branches=status:500:git: not a repository"), "");
  auto done2 = std::make_shared<std::atomic<int>>(0);
  auto w2 = open_picker(h2, BranchPickerMode::CreateWorktree, "New worktree from api", "Create worktree", create_worktree(), done2);
  ASSERT_TRUE(h2.run_until([&] {
    w2.draw();
    return w2.find("branch-load-error").has_value();
  }));
  EXPECT_TRUE(w2.find_text("git: not a repository").has_value());
  EXPECT_FALSE(w2.find_text("Retry").has_value());
  EXPECT_TRUE(w2.find("scope-Local").has_value());
  EXPECT_FALSE(w2.find("scope-origin").has_value());
  ASSERT_EQ(h2.host.set_faults(""), "");
  // Opened on the same host, where a new dialog makes its own request and so does not depend on
  // the failed one.
  auto w3 = open_picker(h2, BranchPickerMode::CreateWorktree, "New worktree from api", "Create worktree", create_worktree(), done2);
  ASSERT_TRUE(h2.run_until([&] {
    w3.draw();
    return w3.find("branch-row-1").has_value() && w3.find("scope-origin").has_value();
  }));
  EXPECT_FALSE(w3.find("branch-load-error").has_value());
  // A listing that comes as a web page: said in plain words, the parser's for the log.
  ASSERT_EQ(h2.host.set_faults("GET /api/spaces/s1/branches=not-json"), "");
  auto w4 = open_picker(h2, BranchPickerMode::CreateWorktree, "New worktree from api", "Create worktree", create_worktree(), done2);
  ASSERT_TRUE(h2.run_until([&] {
    w4.draw();
    return w4.find("branch-load-error").has_value();
  }));
  EXPECT_TRUE(w4.find_text("The host's answer could not be read.").has_value());
  EXPECT_FALSE(w4.find_text("expected value at line 1 column 1").has_value());
}

}  // namespace

// The sample host renames a space's branch the way a host does: the listing's current branch and
// the space's row both carry the new name, and a rename without a name is refused.
// A refused fetch is told and loads nothing again: the list shown stays the one read before.
TEST(BranchPickerView, ARefusedFetchMakesOneRequestAndKeepsTheList) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kBranches));
  // Replaces the fake host's own fetch route, so the refusal comes from the remote step and the
  // listing route still answers.
  h.host.route("POST", "/api/spaces/s1/remotes/origin/fetch", [](const test_support::Request&) {
    return Response::error(502, "origin: could not read from the remote");
  });
  auto done = std::make_shared<std::atomic<int>>(0);
  std::optional<ui::View<bp::BranchPicker>> picker;
  auto w = open_picker(h, BranchPickerMode::Switch, "Switch api to another branch", "Switch",
                       bp::BranchPicker::switch_branch_action("s1"), done, &picker);
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("scope-origin").has_value();
  }));
  ASSERT_TRUE(w.click("scope-origin"));
  w.draw();
  ASSERT_TRUE(w.click("fetch-remote"));
  ASSERT_TRUE(h.run_until([&] { return !h.app().read(*picker).fetching(); }));
  EXPECT_EQ(h.requests_to("POST /api/spaces/s1/remotes/origin/fetch"), 1u);
  // The one read made on opening. A fetch that succeeds reads the branches a second time; a
  // refused one must not.
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/branches"), 1u);
  ASSERT_TRUE(h.app().read(*picker).error().has_value());
  EXPECT_EQ(*h.app().read(*picker).error(),
            "origin: could not read from the remote");
  // The error is kept beside the listing and does not take its place, so the rows stay usable
  // under the message.
  EXPECT_TRUE(std::holds_alternative<records::BranchListing>(h.app().read(*picker).listing()));
}

TEST(BranchPickerView, TheSampleHostRenamesTheSpacesBranch) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kBranches));
  // Two spaces share the path /work/api but are on different branches, dev for root and main for
  // s1, so a rename that matched by path would be caught.
  ASSERT_TRUE(h.host.seed(R"({"spaces": {"w1": {"groups": [{"id": "g", "name": "G", "spaces": [
    {"id": "root", "kind": "folder", "name": "api", "path": "/work/api",
     "git": {"branch": "dev", "repoName": "api", "isRoot": true, "linkedWorktree": false},
     "children": [{"id": "s1", "kind": "worktree", "name": "api", "path": "/work/api",
                   "git": {"branch": "main", "repoName": "api", "isRoot": false, "linkedWorktree": true},
                   "children": []}]}]}]}}})"));
  const auto client = views::host_api(h.app());
  // Calls the client directly and waits for its result, so no window or run loop is needed before
  // the records are read.
  ASSERT_TRUE(api::client::rename_branch(client, "s1", "trunk"));
  EXPECT_EQ(h.host.records_text("branch-actions"),
            std::optional<std::string>(R"([{"name":"trunk","space":"s1","action":"rename"}])"));
  const auto branches = h.host.records_text("branches").value_or("");
  EXPECT_NE(branches.find(R"("current":"trunk")"), std::string::npos) << branches;
  // The branch keeps its checkout path under the new name; it is renamed in place and not added as
  // a second branch.
  EXPECT_NE(branches.find(R"({"name":"trunk","checkedOutAt":"/work/api"})"), std::string::npos) << branches;
  const auto spaces = h.host.records_text("spaces").value_or("");
  EXPECT_NE(spaces.find(R"("branch":"trunk")"), std::string::npos) << spaces;
  // The root space must keep dev, because the rename was for s1.
  EXPECT_NE(spaces.find(R"("branch":"dev")"), std::string::npos) << spaces;
  EXPECT_FALSE(api::client::rename_branch(client, "s1", ""));
  // An id that no seeded space has is refused as well, and the client reports it as a failed
  // result.
  EXPECT_FALSE(api::client::rename_branch(client, "nowhere", "trunk"));
}
