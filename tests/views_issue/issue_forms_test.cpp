// The new-issue form and the start-an-agent form over a window: what they send to the host, what
// they keep when the host refuses, and how they close.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "json/json.hpp"
#include "theme/theme.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/assets.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/host_session.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/view_harness.hpp"
#include "views/drafts.hpp"

namespace issue_forms_test {

namespace {

using namespace views::issues;

// The forms as their openers open them, in the window given.
ui::View<NewIssueState> open_new_issue_form(api::client::Client api, NewIssueRequest request, IssueCreated on_created,
                                            ui::Window& window) {
  return NewIssueState::open_dialog(std::move(api), std::move(request), std::move(on_created), window, window.app());
}
ui::View<StartState> open_start_form(api::client::Client api, StartRequest request, ui::Window& window) {
  return StartState::open_dialog(std::move(api), std::move(request), window, window.app());
}

constexpr const char* kIssue = R"({"id": "i7", "identifier": "ACM-7", "workspaceId": "w1", "number": 7,
  "title": "Login fails on slow networks", "status": "todo", "priority": "high", "labelIds": [], "links": [],
  "position": 1, "createdBy": "dana", "createdAt": 1763337600000, "updatedAt": 1765929600000})";

class IssueForms : public ::testing::Test {
 protected:
  IssueForms() {
    auto rooted = h.open_blank_root({900, 700});
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    window->draw();
    // The host records each body and answers with the issue, or refuses while `refuse` is set.
    for (const char* path : {"/api/issues", "/api/issues/{id}/start"}) {
      h.host.route("POST", path, [this](const test_support::Request& r) {
        std::lock_guard lock(mutex);
        bodies.push_back(r.target + " " + r.body);
        if (refuse) return test_support::Response::error(422, "the workspace is archived");
        if (r.path == "/api/issues") return test_support::Response::json(kIssue);
        return test_support::Response::json(std::string(R"({"issue": )") + kIssue +
                                            R"(, "spaceId": "api", "tabId": "t3", "conversationId": "c9"})");
      });
    }
  }
  ui::harness::TestWindow& w() { return *window; }
  ui::Window& win() { return window->window(); }
  std::size_t open_dialogs() { return root->read(h.app()).dialog_count(); }
  bool shows(const std::string& id) {
    return h.run_until_shown(w(), id);
  }
  bool sent(std::size_t n) {
    return h.run_until([&] {
      w().draw();
      std::lock_guard lock(mutex);
      return bodies.size() >= n;
    });
  }
  std::string body(std::size_t i) {
    std::lock_guard lock(mutex);
    return bodies.at(i);
  }
  void settle() { ASSERT_TRUE(h.run_until_step_drawn(w())); }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
  std::mutex mutex;
  std::vector<std::string> bodies;
  bool refuse = false;
};

// The seat chips: the default account (an absent seat) first when asked for, then each seat.
TEST(IssueFormTexts, SeatChoicesKeepTheirOrder) {
  using Seats = std::vector<std::optional<std::string>>;
  using First = std::optional<std::optional<std::string>>;
  EXPECT_EQ(views::pages::issue::build_seat_choices(First(std::in_place), {"K1", "K2"}), (Seats{std::nullopt, "K1", "K2"}));
  EXPECT_EQ(views::pages::issue::build_seat_choices(std::nullopt, {"K1"}), (Seats{"K1"}));
  EXPECT_EQ(views::pages::issue::build_seat_choices(First("work"), {}), (Seats{"work"}));
  EXPECT_TRUE(views::pages::issue::build_seat_choices(std::nullopt, {}).empty());
}

TEST(IssueFormTexts, NamesAndBodies) {
  struct Case {
    bool sub, studio;
    const char* name;
  };
  for (const auto& c : {Case{false, false, "New issue"}, Case{true, false, "New sub-issue"},
                        Case{false, true, "New request"}, Case{true, true, "New sub-request"}})
    EXPECT_EQ(new_issue_form_name(c.sub, c.studio), c.name);

  using records::IssuePriority;
  using records::IssueStatus;
  EXPECT_FALSE(new_issue_body("w1", "   ", "a description", IssueStatus::Todo, IssuePriority::None, std::nullopt));
  auto b = new_issue_body("w1", "  Fix the login  ", "\n\n", IssueStatus::InReview, IssuePriority::High, std::nullopt);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->title, "Fix the login");
  EXPECT_FALSE(b->content);  // only line breaks: not sent
  EXPECT_FALSE(b->parent_id);
  b = new_issue_body("w1", "Sub", "  keeps its spaces", IssueStatus::Backlog, IssuePriority::None, "i1");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->content, "  keeps its spaces");
  EXPECT_EQ(b->parent_id, "i1");

}

// The start form's branch: the issue's first branch link, else a name made from the title that
// never holds the issue's key (the form's hint promises it).
TEST(IssueFormTexts, ProposedBranchLeavesTheKeyOut) {
  struct Case {
    const char* title;
    const char* identifier;
    const char* branch;
  };
  const Case cases[] = {
      {"Login fails on slow networks!", "ACM-7", "login-fails-on-slow-networks"},
      {"ACM-12: fix the login", "ACM-12", "fix-the-login"},
      {"Fix acm-12 again after ACM-12 broke", "ACM-12", "fix-again-after-broke"},
      {"Café für Straße", "ACM-1", "cafe-fur-strasse"},
      {"?!", "ACM-1", "work"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    records::IssueEntry issue;
    issue.title = c.title;
    issue.identifier = c.identifier;
    EXPECT_EQ(proposed_branch(issue), c.branch);
  }

  records::IssueEntry issue;
  issue.title = "ACM-3 anything";
  issue.identifier = "ACM-3";
  issue.links.push_back(records::issue_link::Branch{"api", "fix/login-timeout"});
  EXPECT_EQ(proposed_branch(issue), "fix/login-timeout");
}

// The start form offers only whole repositories: no brain space, linked worktree or folder inside
// a repository, wherever it sits in the tree; a link to a worktree or a folder preselects the
// repository that holds it; a branch link decides alone, the space link only counts without one.
TEST(IssueFormTexts, StartChoicesAreRepositoryRootsHoldingTheLinkedSpace) {
  const auto space = [](const char* id, records::SpaceKind kind, bool git, bool root, bool linked) {
    records::SpaceSummary s;
    s.id = id;
    s.name = std::string("name-") + id;
    s.kind = kind;
    if (git) {
      s.git = records::GitInfo{};
      s.git->is_root = root;
      s.git->linked_worktree = linked;
    }
    return s;
  };
  using K = records::SpaceKind;
  auto api = space("api", K::Folder, true, true, false);
  auto wt = space("wt", K::Worktree, true, true, true);
  auto sub = space("sub", K::Folder, true, false, false);
  wt.children = {sub};
  api.children = {wt, space("brain", K::Brain, true, true, false)};
  records::SpaceListing tree;
  tree.groups.push_back({"g1", "Work", std::nullopt, {api, space("notes", K::Folder, false, false, false)}});
  tree.ungrouped = {space("web", K::Folder, true, true, false)};

  struct Case {
    const char* name;
    std::vector<records::IssueLink> links;
    std::optional<std::string> preselected;
  };
  const Case cases[] = {
      {"no link", {}, std::nullopt},
      {"branch in a worktree", {records::issue_link::Branch{"wt", "fix/a"}}, "api"},
      {"space link to a folder inside a worktree", {records::issue_link::Space{"sub"}}, "api"},
      {"branch link first", {records::issue_link::Space{"web"}, records::issue_link::Branch{"wt", "fix/a"}}, "api"},
      {"branch outside every repository: the space link is not asked", {records::issue_link::Branch{"notes", "x"}, records::issue_link::Space{"web"}}, std::nullopt},
      {"space that is no repository", {records::issue_link::Space{"notes"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    records::IssueEntry issue;
    issue.title = "Fix it";
    issue.links = c.links;
    const auto linked = records::IssueEntry::find_linked_space(tree, issue);
    std::vector<std::pair<std::string, std::string>> offered;
    for (const auto& r : linked.spaces) offered.emplace_back(r.id, r.name);
    EXPECT_EQ(offered, (std::vector<std::pair<std::string, std::string>>{{"api", "name-api"}, {"web", "name-web"}}));
    EXPECT_EQ(linked.preselected, c.preselected);
  }
}

// A blank title sends nothing; a refused create keeps the texts and shows the host's reason; with
// "Create more" a create empties the texts and keeps the form open; the secondary Enter creates,
// closes and asks to open the issue.
TEST_F(IssueForms, NewIssueCreatesKeepsWhatWasTypedOnAFailureAndCreatesMore) {
  std::vector<std::pair<std::string, bool>> created;
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}, {"w2", "Home", std::nullopt}}, std::nullopt, records::IssueStatus::InReview};
  auto form = open_new_issue_form(views::host_api(h.app()), request,
                                  [&](const records::IssueEntry& i, bool open_after, ui::Window&, ui::App&) {
                                    created.emplace_back(i.id, open_after);
                                  },
                                  win());
  ASSERT_TRUE(shows("new-issue-create"));
  EXPECT_TRUE(w().find_text("New issue"));
  EXPECT_TRUE(w().find_text("In review"));
  EXPECT_TRUE(w().find("new-issue-workspace"));  // two workspaces: a menu

  ASSERT_TRUE(w().click("new-issue-create"));  // nothing typed: nothing sent
  settle();
  EXPECT_EQ(open_dialogs(), 1u);

  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("  Fix the login  ");
  refuse = true;
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(1));
  ASSERT_TRUE(shows("form-error"));
  EXPECT_TRUE(w().find_text("the workspace is archived"));
  EXPECT_EQ(h.app().read(form).workspace_id(), "w1");
  EXPECT_EQ(h.app().read(form).submitting(), false);
  EXPECT_EQ(body(0), R"(/api/issues {"workspaceId":"w1","title":"Fix the login","status":"in_review","priority":"none"})");
  (void)w().save_png(VASDEL_BINARY_DIR "/views-root-new-issue-failed.png");

  refuse = false;
  ASSERT_TRUE(w().click("new-issue-more"));
  ASSERT_TRUE(w().click("new-issue-title"));
  w().key("enter");
  ASSERT_TRUE(sent(2));
  ASSERT_TRUE(h.run_until([&] { return created.size() == 1; }));
  EXPECT_EQ(created[0], (std::pair<std::string, bool>{"i7", false}));
  settle();
  EXPECT_EQ(open_dialogs(), 1u);
  EXPECT_FALSE(w().find("form-error"));

  w().type("Second one");
  w().key("ctrl-enter");
  ASSERT_TRUE(sent(3));
  ASSERT_TRUE(h.run_until([&] { return created.size() == 2; }));
  EXPECT_EQ(created[1], (std::pair<std::string, bool>{"i7", true}));
  EXPECT_NE(body(2).find(R"("title":"Second one")"), std::string::npos) << body(2);
  EXPECT_TRUE(h.run_until([&] { return open_dialogs() == 0; })) << open_dialogs();
}

// A press in the form never leaves the keyboard nowhere, where the window's one-key shortcuts
// would take the next letters for the page behind the dialog ("c" opens a new issue): "Create
// issue" with no title puts it in the title, so what is typed next is the title; a press on
// "Create more" keeps it inside the dialog, and the title typed before stays as it was.
TEST_F(IssueForms, PressesInTheNewIssueFormKeepTheKeyboardInIt) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  const auto in_dialog = [&] {
    w().draw();
    return win().focused().has_value() &&
           std::ranges::any_of(win().context_stack(), [](const ui::KeyContext& k) { return k.contains("Dialog"); });
  };
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(h.run_until(in_dialog)) << "after Create issue with no title";
  w().type("Keep me");
  ASSERT_TRUE(w().click("new-issue-more"));
  ASSERT_TRUE(h.run_until(in_dialog)) << "after Create more";
  // What is typed after the toggle lands in the title, not nowhere.
  w().type("cat");
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(1));
  EXPECT_NE(body(0).find(R"("title":"Keep mecat")"), std::string::npos) << body(0);
}

// Typing the description, a press on "Create more" hands the keyboard back to the description:
// what is typed next goes on there, not into the title.
TEST_F(IssueForms, CreateMoreLeavesTheKeyboardInTheFieldBeingTyped) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("Fix the login");
  ASSERT_TRUE(w().key("tab"));
  w().type("Steps");
  ASSERT_TRUE(w().click("new-issue-more"));
  w().draw();
  w().type(" to follow");
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(1));
  EXPECT_NE(body(0).find(R"("title":"Fix the login")"), std::string::npos) << body(0);
  EXPECT_NE(body(0).find(R"("content":"Steps to follow")"), std::string::npos) << body(0);
}

// Tab in the title goes on to the description, Shift+Tab comes back: what is typed after each
// lands in that field, never run on into the other.
TEST_F(IssueForms, TabMovesBetweenTheTitleAndTheDescription) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("Fix the login");
  ASSERT_TRUE(w().key("tab"));
  w().type("Walker line");
  ASSERT_TRUE(w().key("shift-tab"));
  w().type("!");
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(1));
  const auto sent_body = body(0);
  EXPECT_NE(sent_body.find(R"("content":"Walker line")"), std::string::npos) << sent_body;
  const auto title_at = sent_body.find(R"("title":")");
  ASSERT_NE(title_at, std::string::npos) << sent_body;
  const auto title = sent_body.substr(title_at, sent_body.find(R"(",)", title_at) - title_at);
  EXPECT_NE(title.find("Fix the login"), std::string::npos) << title;
  EXPECT_NE(title.find('!'), std::string::npos) << title;
  EXPECT_EQ(title.find("Walker"), std::string::npos) << title;
}

TEST_F(IssueForms, AnAnswerThatCannotBeReadIsToldInTheUsersWords) {
  ASSERT_EQ(h.host.set_faults("POST /api/issues=truncated"), "");
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  auto form = open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("Fix the login");
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(shows("form-error"));
  const auto& error = h.app().read(form).error();
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "The host's answer could not be read.");
  EXPECT_FALSE(h.app().read(form).submitting());
}

// A create whose answer broke on the way may have made the issue all the same: the form looks for
// it among the workspace's issues. The user's own of the same title made since the create was
// sent is the created issue, said so plainly, with the form closed and its draft gone; an older
// one of the same title is not, and the form says why nothing was created.
TEST_F(IssueForms, ACreateWhoseAnswerWasLostIsSettledAgainstTheWorkspacesIssues) {
  struct Case {
    const char* name;
    std::int64_t made_after_ms;  // the listed issue's time, from the moment the create was sent
    bool created;
  };
  const Case cases[] = {
      {"made by this create", 1'000, true},
      {"an older issue of the same title", -3'600'000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string at = std::to_string(now + c.made_after_ms);
    h.host.set_records("issues", R"({"w1": [{"id": "i8", "identifier": "ACM-8", "workspaceId": "w1", "number": 8,
        "title": "Fix the login", "status": "backlog", "priority": "none", "labelIds": [], "links": [], "position": 2,
        "createdBy": "owner", "createdAt": )" + at + R"(, "updatedAt": )" + at + "}]}");
    ASSERT_EQ(h.host.set_faults("POST /api/issues=cut"), "");
    std::vector<std::string> created;
    NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
    auto form = open_new_issue_form(views::host_api(h.app()), request,
                                    [&](const records::IssueEntry& i, bool, ui::Window&, ui::App&) { created.push_back(i.id); },
                                    win());
    ASSERT_TRUE(shows("new-issue-create"));
    ASSERT_TRUE(w().click("new-issue-title"));
    w().type("Fix the login");
    ASSERT_TRUE(w().click("new-issue-create"));
    if (c.created) {
      ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; }));
      EXPECT_EQ(created, std::vector<std::string>{"i8"});
      const auto& notices = root->read(h.app()).notifications();
      ASSERT_FALSE(notices.empty());
      EXPECT_EQ(notices.back().message, "Issue created: the host made it before its answer was lost, and the workspace lists it.");
      EXPECT_EQ(views::drafts::Drafts::find(h.app(), "new-issue"), nullptr);
    } else {
      ASSERT_TRUE(shows("form-error"));
      EXPECT_EQ(*h.app().read(form).error(), "The host's answer could not be read.");
      EXPECT_TRUE(created.empty());
      EXPECT_NE(views::drafts::Drafts::find(h.app(), "new-issue"), nullptr) << "what was typed stays";
      ASSERT_TRUE(w().click("new-issue-cancel"));
      ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; }));
    }
    views::drafts::Drafts::confirm(h.app(), "new-issue");
  }
}

// What is typed in the form is kept on this computer: a refused create and a closed form lose
// none of it, the next form starts from it, and the created issue takes the draft away.
TEST_F(IssueForms, TextTypedInTheFormOutlivesARefusalAndAClosedForm) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("Fix the login");
  refuse = true;
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(shows("form-error"));
  ui::kit::close_dialog(w().window());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; })) << open_dialogs();
  EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app()));

  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  // The create below sends what the new form took from the draft: nothing was typed into it.
  refuse = false;
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(2));
  ASSERT_TRUE(h.run_until([&] { return views::drafts::Drafts::find(h.app(), "new-issue") == nullptr; }));
  EXPECT_NE(body(1).find(R"("title":"Fix the login")"), std::string::npos) << body(1);
}

// A form that opens with an earlier draft has its title selected, so that typing replaces it
// instead of joining it; Cancel gives the text up.
TEST_F(IssueForms, TypingOverARestoredTitleReplacesItAndCancelGivesItUp) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("Walker issue title");
  ui::kit::close_dialog(w().window());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; }));
  ASSERT_TRUE(views::drafts::Drafts::find(h.app(), "new-issue"));

  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  settle();
  w().type("Walker created issue");
  const state::Draft* kept = views::drafts::Drafts::find(h.app(), "new-issue");
  ASSERT_TRUE(kept && kept->field("title"));
  EXPECT_EQ(*kept->field("title"), "Walker created issue");
  ASSERT_TRUE(w().click("new-issue-cancel"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; }));
  EXPECT_EQ(open_dialogs(), 0u);
  EXPECT_FALSE(views::drafts::Drafts::find(h.app(), "new-issue"));
  EXPECT_FALSE(views::drafts::Drafts::any_unconfirmed(h.app()));
}

// Each of the form's menus marks exactly the current choice, and the chosen entry's key is what the
// form sends.
TEST(IssueFormMenus, ChoiceEntriesCheckTheCurrentKeyOnly) {
  const std::vector<FormChoice> choices = {{"w1", "Acme", std::nullopt},
                                           {"w2", "Home", views::menu::MenuIcon::named("folder")},
                                           {"w3", "Lab", std::nullopt}};
  using views::menu::Check;
  struct Case {
    std::string current;
    std::vector<Check> checks;
  };
  const Case cases[] = {
      {"w2", {Check::Unchecked, Check::Checked, Check::Unchecked}},
      {"", {Check::Unchecked, Check::Unchecked, Check::Unchecked}},
      {"w9", {Check::Unchecked, Check::Unchecked, Check::Unchecked}},
  };
  for (const auto& c : cases) {
    const auto entries = NewIssueState::make_choice_entries(choices, c.current, nullptr, {});
    std::vector<Check> checks;
    for (const auto& e : entries) checks.push_back(e.check_state);
    EXPECT_EQ(checks, c.checks) << c.current;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].label, "Home");
    EXPECT_FALSE(entries[0].icon);
    ASSERT_TRUE(entries[1].icon);
    EXPECT_EQ(std::get<views::menu::MenuIcon::Named>(entries[1].icon->kind).name, "folder");
  }
  EXPECT_TRUE(NewIssueState::make_choice_entries({}, "w1", nullptr, {}).empty());
}

TEST_F(IssueForms, TheChosenWorkspaceStatusAndPriorityAreSent) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}, {"w2", "Home", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  for (const auto& [button, entry] : {std::pair{"new-issue-workspace", "menu-row-Home"},
                                      std::pair{"new-issue-status", "menu-row-In progress"},
                                      std::pair{"new-issue-priority", "menu-row-High"}}) {
    ASSERT_TRUE(w().click(button)) << button;
    ASSERT_TRUE(shows(entry)) << entry;
    ASSERT_TRUE(w().click(entry)) << entry;
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find(entry); })) << entry;
  }
  ASSERT_TRUE(w().click("new-issue-title"));
  w().type("Ship it");
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(1));
  EXPECT_EQ(body(0), R"(/api/issues {"workspaceId":"w2","title":"Ship it","status":"in_progress","priority":"high"})");
}

// The priority menu draws each priority's own icon (the button and the five entries), in the
// light and the dark theme.
TEST_F(IssueForms, ThePriorityMenuDrawsEachPriorityIcon) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-priority"));
  ASSERT_TRUE(w().click("new-issue-priority"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Urgent").has_value();
  }));
  for (bool light : {false, true}) {
    if (light) {
      theme::ThemeSetting s;
      s.mode.kind = records::ThemeMode::Kind::Light;
      theme::install_setting(h.app(), s, false);
      win().refresh();
    }
    w().draw();
    auto icons = views_test::painted_icons(w());
    for (const char* name : {"priority-none", "priority-urgent", "priority-high", "priority-medium", "priority-low"}) {
      auto path = std::string("icons/") + name + ".svg";
      EXPECT_NE(std::find(icons.begin(), icons.end(), path), icons.end()) << path << (light ? " (light)" : "");
    }
    (void)w().save_png(light ? VASDEL_BINARY_DIR "/views-root-priority-menu-light.png"
                             : VASDEL_BINARY_DIR "/views-root-priority-menu.png");
  }
}

TEST_F(IssueForms, ASubIssueNamesItselfAndSendsItsParent) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}, {"w2", "Home", std::nullopt}}, "i1", std::nullopt};
  (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
  ASSERT_TRUE(shows("new-issue-create"));
  EXPECT_TRUE(w().find_text("New sub-issue"));
  EXPECT_FALSE(w().find("new-issue-workspace"));  // the workspace is fixed
  EXPECT_TRUE(w().find_text("Backlog"));
  w().type("Read the timeout from the config");
  ASSERT_TRUE(w().click("new-issue-create"));
  ASSERT_TRUE(sent(1));
  EXPECT_NE(body(0).find(R"("parentId":"i1")"), std::string::npos) << body(0);
  EXPECT_NE(body(0).find(R"("status":"backlog")"), std::string::npos) << body(0);
}

// The title is one line that wraps: a pasted run of line breaks becomes one space, or none
// beside a space or at either end, and Enter still creates rather than breaking the line; a long
// title grows the box instead of scrolling out of sight.
TEST_F(IssueForms, LineBreaksPastedIntoTheTitleFoldAndALongTitleWraps) {
  NewIssueRequest request{"w1", {{"w1", "Acme", std::nullopt}}, std::nullopt, std::nullopt};
  std::size_t created = 0;
  (void)open_new_issue_form(views::host_api(h.app()), request,
                            [&](const records::IssueEntry&, bool, ui::Window&, ui::App&) { ++created; }, win());
  ASSERT_TRUE(shows("new-issue-create"));
  ASSERT_TRUE(w().click("new-issue-more"));  // the form stays open for the next case
  ASSERT_TRUE(w().click("new-issue-title"));
  const auto one_line = w().bounds("new-issue-title");
  ASSERT_TRUE(one_line);
  struct Case {
    const char* pasted;
    const char* sent;
  };
  const Case cases[] = {
      {"Read the timeout\r\nfrom\r\nthe config\r\n", "Read the timeout from the config"},
      {"a \r\nb", "a b"},
      {"a\r\n\r\n b", "a b"},
      {"\nfix\rit", "fix it"},
  };
  std::size_t n = 0;
  for (const auto& c : cases) {
    h.app().clipboard().write_text(c.pasted);
    ASSERT_TRUE(w().key("ctrl-v"));
    ASSERT_TRUE(w().key("enter"));
    ASSERT_TRUE(sent(++n)) << c.pasted;
    EXPECT_NE(body(n - 1).find(std::string(R"("title":")") + c.sent + "\""), std::string::npos) << body(n - 1);
    ASSERT_TRUE(h.run_until([&] { return created == n; }));  // and the title emptied for the next

  }
  w().type("Read the request timeout from the service configuration instead of the hard-coded thirty "
           "seconds, and let each space override it for its own slow networks");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    const auto grown = w().bounds("new-issue-title");
    return grown && grown->size.height > one_line->size.height;
  }));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-root-new-issue-long-title.png");
}
// The header's workspace shows its icon as the sidebar does (a picture, a chosen glyph), else the
// name's upper-case first letter, a whole character even outside ASCII.
TEST_F(IssueForms, TheHeaderShowsTheWorkspacesIconOrItsInitial) {
  const auto picture = std::make_shared<const ui::RenderImage>(ui::RenderImage{4242, {32, 32}, nullptr});
  using views::entity_icon::IconIdentity;
  using views::entity_icon::IconKind;
  records::IconAppearance rocket;
  rocket.source = records::IconSource::Custom;
  rocket.draw = records::icon_shape::Glyph{"rocket"};
  rocket.custom = records::IconCustom{records::icon_shape::Glyph{"rocket"}, std::string("#2563eb"), std::nullopt};
  rocket.color = "#2563eb";
  struct Case {
    const char* name;
    std::optional<IconIdentity> icon;
    const char* initial;  // none: the icon instead
    bool picture;
    bool glyph;
  };
  const Case cases[] = {
      {"\u00e9lan", std::nullopt, "\u00c9", false, false},
      {"acme", std::nullopt, "A", false, false},
      {"Acme", IconIdentity{std::nullopt, "Acme", views::entity_icon::picture_of(picture), IconKind::Workspace}, nullptr,
       true, false},
      {"Acme", IconIdentity{rocket, "Acme", std::nullopt, IconKind::Workspace}, nullptr, false, true},
  };
  for (const auto& c : cases) {
    NewIssueRequest request{"w1", {WorkspaceChoice{"w1", c.name, c.icon}}, "i1", std::nullopt};
    (void)open_new_issue_form(views::host_api(h.app()), request, {}, win());
    ASSERT_TRUE(shows("new-issue-workspace-name")) << c.name;
    settle();
    const auto header = w().bounds("new-issue-workspace-name");
    ASSERT_TRUE(header);
    bool drew_picture = false, drew_glyph = false;
    for (const auto& op : w().window().scene().ops()) {
      if (const auto* img = std::get_if<ui::draw::Image>(&op); img && img->image && img->image->id == 4242)
        drew_picture = header->contains(img->bounds.center());
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && svg->data && header->contains(svg->bounds.center()))
        drew_glyph = true;
    }
    EXPECT_EQ(drew_picture, c.picture) << c.name;
    EXPECT_EQ(drew_glyph, c.glyph) << c.name;
    if (c.initial) {
      const auto letter = w().find_text(c.initial);
      ASSERT_TRUE(letter) << c.name;
      EXPECT_TRUE(header->contains(letter->bounds.center())) << c.name;
    } else {
      EXPECT_FALSE(w().find_text("A")) << c.name;
    }
    EXPECT_TRUE(w().find_text(c.name)) << c.name;
    ASSERT_TRUE(w().key("escape"));
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return open_dialogs() == 0;
    }));
  }
}

// A repository row is chosen by its id, not its name: only the chosen row carries the accent check,
// and a long name is cut so that the check stays inside its row.
TEST_F(IssueForms, StartFormMarksOnlyTheChosenRepositoryRow) {
  StartRequest request;
  request.issue = *json::read<records::IssueEntry>(kIssue);
  request.spaces = {{"a1", "api"}, {"a2", "api"}, {"long", std::string(400, 'w')}};
  request.preselected_space = "a2";
  request.branch = "fix/login";
  auto form = open_start_form(views::host_api(h.app()), request, win());
  ASSERT_TRUE(shows("start-agent"));
  const auto accent = views::ui::hsla(views::ui::Look(h.app()).c().accent());
  auto checks_in = [&](const std::string& id) {
    const auto row = w().bounds(id);
    EXPECT_TRUE(row) << id;
    int n = 0;
    for (const auto& op : w().window().scene().ops())
      if (const auto* s = std::get_if<ui::draw::Svg>(&op); s && s->tint == accent && row &&
                                                           row->contains(s->bounds.center()) &&
                                                           s->bounds.right() <= row->right() + 0.5f)
        ++n;
    return n;
  };
  EXPECT_EQ(checks_in("start-repo-a1"), 0);
  EXPECT_EQ(checks_in("start-repo-a2"), 1);
  EXPECT_EQ(checks_in("start-repo-long"), 0);
  ASSERT_TRUE(w().click("start-repo-long"));
  EXPECT_TRUE(h.run_until_drawn(w(), [&] { return h.app().read(form).space_id() == "long"; }));
  EXPECT_EQ(checks_in("start-repo-a2"), 0);
  EXPECT_EQ(checks_in("start-repo-long"), 1);
  // Choosing the chosen row again keeps it.
  ASSERT_TRUE(w().click("start-repo-long"));
  settle();
  EXPECT_EQ(h.app().read(form).space_id(), "long");
}

// A workspace of many repositories: the list keeps its rows' height and scrolls, and the branch
// field and the buttons under it stay on the form, inside the window.
TEST_F(IssueForms, StartFormWithManyRepositoriesScrollsItsList) {
  StartRequest request;
  request.issue = *json::read<records::IssueEntry>(kIssue);
  for (int i = 0; i < 60; ++i) request.spaces.push_back({"r" + std::to_string(i), "repository " + std::to_string(i)});
  request.branch = "fix/login";
  auto form = open_start_form(views::host_api(h.app()), request, win());
  ASSERT_TRUE(shows("start-agent"));
  const auto list = w().bounds("start-repos");
  const auto first = w().bounds("start-repo-r0");
  const auto button = w().bounds("start-agent");
  const auto branch = w().bounds("start-branch");
  ASSERT_TRUE(list && first && button && branch);
  EXPECT_FLOAT_EQ(first->size.height, 30);
  EXPECT_LE(list->size.height, 8 * 32 + 0.5f);
  EXPECT_GT(branch->top(), list->bottom() - 0.5f);
  const auto window_size = w().window().viewport_size();
  EXPECT_LE(button->bottom(), window_size.height);
  EXPECT_TRUE(w().find("start-repos-scrollbar"));
  w().scroll_lines(ui::Point{list->left() + 20, list->top() + 40}, ui::Point{0, -10});
  w().draw();
  const auto moved = w().bounds("start-repo-r0");
  ASSERT_TRUE(moved);
  EXPECT_LT(moved->top(), first->top() - 100);
  (void)form;
}

// The list opens with the chosen repository in sight, however far down it is; one already in
// sight leaves the list at its top.
TEST_F(IssueForms, StartFormOpensWithTheChosenRepositoryInSight) {
  struct Case {
    const char* chosen;
    bool list_at_top;
  };
  for (const Case& c : {Case{"r3", true}, Case{"r45", false}, Case{"r59", false}}) {
    SCOPED_TRACE(c.chosen);
    StartRequest request;
    request.issue = *json::read<records::IssueEntry>(kIssue);
    for (int i = 0; i < 60; ++i) request.spaces.push_back({"r" + std::to_string(i), "repository " + std::to_string(i)});
    request.preselected_space = c.chosen;
    request.branch = "fix/login";
    auto form = open_start_form(views::host_api(h.app()), request, win());
    ASSERT_TRUE(shows("start-agent"));
    w().draw();
    const auto list = w().bounds("start-repos");
    const auto chosen = w().bounds(std::string("start-repo-") + c.chosen);
    const auto first = w().bounds("start-repo-r0");
    ASSERT_TRUE(list && chosen && first);
    EXPECT_EQ(h.app().read(form).space_id(), c.chosen);
    EXPECT_GE(chosen->top(), list->top() - 0.5f);
    EXPECT_LE(chosen->bottom(), list->bottom() + 0.5f);
    EXPECT_EQ(first->top() >= list->top() - 0.5f, c.list_at_top);
    ASSERT_TRUE(w().click("start-cancel"));
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; }));
  }
}

// The first listed space stands in for one that is not listed; a chosen account goes as "agent";
// a refusal keeps the form with its reason; a start closes it and hands the started agent over.
TEST_F(IssueForms, StartFormSendsTheChoicesAndKeepsThemOnAFailure) {
  std::vector<std::string> started;
  StartRequest request;
  request.issue = *json::read<records::IssueEntry>(kIssue);
  request.spaces = {{"api", "api"}, {"web", "web"}};
  request.preselected_space = "gone";
  request.branch = "fix/login";
  request.seats = {std::nullopt, "claude-work", "claude-home"};
  request.preselected_seat = "not-offered";
  request.on_started = [&](const records::StartedIssue& s, ui::Window&, ui::App&) { started.push_back(s.tab_id); };
  auto form = open_start_form(views::host_api(h.app()), request, win());
  ASSERT_TRUE(shows("start-agent"));
  EXPECT_TRUE(w().find_text("Start an agent on ACM-7"));
  EXPECT_EQ(h.app().read(form).space_id(), "api");
  EXPECT_EQ(h.app().read(form).seat(), std::nullopt);
  EXPECT_TRUE(w().find("start-seat-Default account"));
  // The account rows keep 6 px of room inside their 1-pixel border, either side of the label.
  const auto seat_row = w().bounds("start-seat-claude-work");
  const auto seat_label = w().find_text("claude-work");
  ASSERT_TRUE(seat_row && seat_label);
  EXPECT_FLOAT_EQ(seat_label->bounds.origin.x - seat_row->origin.x, 1 + 6);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-root-start-form.png");

  ASSERT_TRUE(w().click("start-repo-web"));
  ASSERT_TRUE(w().click("start-seat-claude-work"));
  refuse = true;
  ASSERT_TRUE(w().click("start-agent"));
  ASSERT_TRUE(sent(1));
  ASSERT_TRUE(shows("form-error"));
  EXPECT_TRUE(w().find_text("the workspace is archived"));
  EXPECT_EQ(h.app().read(form).space_id(), "web");
  EXPECT_EQ(body(0), R"(/api/issues/i7/start {"spaceId":"web","branch":"fix/login","agent":{"seat":"claude-work"}})");

  refuse = false;
  ASSERT_TRUE(w().click("start-seat-Default account"));
  ASSERT_TRUE(w().click("start-branch"));
  w().key("enter");
  ASSERT_TRUE(sent(2));
  EXPECT_EQ(body(1), R"(/api/issues/i7/start {"spaceId":"web","branch":"fix/login"})");
  ASSERT_TRUE(h.run_until([&] { return started.size() == 1; }));
  EXPECT_EQ(started[0], "t3");
  EXPECT_TRUE(h.run_until([&] { return open_dialogs() == 0; })) << open_dialogs();
}

TEST_F(IssueForms, AStartFormWithoutRepositoriesSaysSoAndStartsNothing) {
  StartRequest request;
  request.issue = *json::read<records::IssueEntry>(kIssue);
  request.branch = "fix/login";
  (void)open_start_form(views::host_api(h.app()), request, win());
  ASSERT_TRUE(shows("start-no-repo"));
  EXPECT_FALSE(w().find("start-branch"));
  EXPECT_FALSE(w().find_text("Account"));
  ASSERT_TRUE(w().click("start-agent"));
  settle();
  std::lock_guard lock(mutex);
  EXPECT_TRUE(bodies.empty());
}

// The branch typed in the start form stays on this computer until the host started the agent: a
// refusal or a host that never answers, a closed form and a restart lose none of it; the next
// start's form opens with it, and the start it sends takes the draft away.
TEST(StartFormDraft, TheTypedBranchOutlivesAFailureAClosedFormAndARestart) {
  struct Case {
    const char* name;
    test_support::Response answer;
  };
  const Case cases[] = {
      {"refused", test_support::Response::error(422, "the workspace is archived")},
      {"never answered", test_support::Response::hang()},
  };
  const auto open_window = [](views_test::ViewHarness& h) {
    ui::kit::init(h.app());
    return std::move(h.open_blank_root({900, 700}).window);
  };
  const auto drawn = [](views_test::ViewHarness& h, ui::harness::TestWindow& w, const char* id) {
    return h.run_until([&] {
      w.draw();
      return w.find(id).has_value();
    });
  };
  StartRequest request;
  request.issue = *json::read<records::IssueEntry>(kIssue);
  request.spaces = {{"api", "api"}};
  request.branch = "fix/login";
  const std::string key = start_draft_key("i7");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    h.host.route("POST", "/api/issues/{id}/start", [answer = c.answer](const test_support::Request&) { return answer; });
    auto window = open_window(h);
    (void)open_start_form(views::host_api(h.app()), request, window.window());
    ASSERT_TRUE(drawn(h, window, "start-branch"));
    ASSERT_TRUE(window.click("start-branch"));
    window.key("ctrl-a");
    window.type("fix/slow-login");
    ASSERT_TRUE(views::drafts::Drafts::find(h.app(), key));
    ASSERT_TRUE(window.click("start-agent"));
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i7/start") == 1; }));
    ui::kit::close_dialog(window.window());
    window.draw();
    EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app()));
    views::drafts::Drafts::flush(h.app());

    // The next start: the form opens with the branch typed, and the host that starts the agent
    // takes the draft away.
    views_test::ViewHarness next;
    views::drafts::Drafts::use_file(next.app(), h.drafts_file);
    std::vector<std::string> bodies;
    std::mutex mutex;
    next.host.route("POST", "/api/issues/{id}/start", [&](const test_support::Request& r) {
      std::lock_guard lock(mutex);
      bodies.push_back(r.body);
      return test_support::Response::json(std::string(R"({"issue": )") + kIssue +
                                          R"(, "spaceId": "api", "tabId": "t3", "conversationId": "c9"})");
    });
    auto window2 = open_window(next);
    (void)open_start_form(views::host_api(next.app()), request, window2.window());
    ASSERT_TRUE(drawn(next, window2, "start-agent"));
    ASSERT_TRUE(window2.click("start-agent"));
    ASSERT_TRUE(next.run_until([&] {
      std::lock_guard lock(mutex);
      return !bodies.empty();
    }));
    EXPECT_EQ(bodies[0], R"({"spaceId":"api","branch":"fix/slow-login"})");
    EXPECT_TRUE(next.run_until([&] { return views::drafts::Drafts::find(next.app(), key) == nullptr; }));
    h.host.stop_holding();
  }
}

// Cancel gives the typed branch up; a form that opens again proposes the issue's own.
TEST_F(IssueForms, CancellingTheStartFormDropsTheTypedBranch) {
  StartRequest request;
  request.issue = *json::read<records::IssueEntry>(kIssue);
  request.spaces = {{"api", "api"}};
  request.branch = "fix/login";
  (void)open_start_form(views::host_api(h.app()), request, win());
  ASSERT_TRUE(shows("start-branch"));
  ASSERT_TRUE(w().click("start-branch"));
  w().type("-2");
  ASSERT_TRUE(views::drafts::Drafts::find(h.app(), start_draft_key("i7")));
  ASSERT_TRUE(w().click("start-cancel"));
  EXPECT_FALSE(views::drafts::Drafts::find(h.app(), start_draft_key("i7")));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return open_dialogs() == 0; }));
  (void)open_start_form(views::host_api(h.app()), request, win());
  ASSERT_TRUE(shows("start-branch"));
  ASSERT_TRUE(w().click("start-agent"));
  ASSERT_TRUE(sent(1));
  EXPECT_EQ(body(0), R"(/api/issues/i7/start {"spaceId":"api","branch":"fix/login"})");
}

}  // namespace

}  // namespace issue_forms_test
