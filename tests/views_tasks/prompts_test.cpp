/*
 * Runs the prompt actions against a recording fake host and checks the requests they send, the
 * message a refused text gets, and what is left in the saved views. An action is built from an API
 * client and then called with the typed text. In the table test it gives back a result, and the
 * host's list of requests shows what went out before that result. The later tests follow an action
 * through a view's follow-up and through the change counters that tell the app to fetch a topic
 * again. Those counters outlive a single test, so they are compared with a value read beforehand.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "support/fake_host.hpp"
#include "views/view_harness.hpp"
#include "views/tasks/prompts.hpp"
#include "views/pages/issue/issue_page.hpp"

namespace {

using test_support::Response;
namespace prompts = views::tasks::prompts;
using views::pages::issue::IssuePage;

// The issue page's prompts, as the prompt dialog runs them.
prompts::Action link_address(const api::client::Client& api, std::vector<records::IssueLink> links) {
  // Client and links are captured by value, so the action stays usable after this function's
  // parameters are gone.
  return [api, links](const std::string& text) { return IssuePage::submit_address_link(api, "i1", links, text); };
}
prompts::Action due_date(const api::client::Client& api) {
  return [api](const std::string& text) { return IssuePage::submit_due_date(api, "i1", text); };
}
prompts::Action new_label(const api::client::Client& api, std::vector<std::string> label_ids, std::string color) {
  // The context is built once, when the action is made, and takes over the moved label ids and
  // colour. Calls of the action then read that one context.
  return [context = IssuePage::NewLabelContext{api, "i1", "w1", std::move(label_ids), std::move(color)}](const std::string& text) {
    return IssuePage::submit_new_label(context, text);
  };
}

// A fixed answer: it lists just l1 even after a patch that added l9, so tests must look at the
// recorded request and not at the record sent back.
constexpr const char* kIssue = R"({"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1, "title": "New blog theme",
  "status": "backlog", "priority": "none", "labelIds": ["l1"], "links": [], "position": 1.0, "createdBy": "dana",
  "createdAt": 1763337600000, "updatedAt": 1765929600000})";
constexpr const char* kTab = R"({"id": "t1", "spaceId": "s1", "number": 1, "name": "api", "label": "api", "panes":
  [{"id": "p2", "number": 1, "label": "1"}], "layout": {"kind": "pane", "paneId": "p2"}})";

constexpr const char* kFolder = R"({"id": "d7", "workspaceId": "w1", "kind": "folder", "title": "Plans", "links": [],
  "position": 1.0, "createdAt": 1765000011000, "updatedAt": 1765000012000, "content": ""})";

// A host that writes down each request it is sent and answers it with a fitting record.
struct RecordingHost {
  test_support::FakeHost host;
  // The route handlers hold their own references to the mutex and the list, so neither depends on
  // the address or lifetime of this struct.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
  api::client::Client api;

  RecordingHost() {
    record("PATCH", "/api/issues/{id}", kIssue);
    // The id l9 given here is the one the "new label" case expects in its second request, which
    // proves that the action reads the id from the answer.
    record("POST", "/api/issue-labels", R"({"id": "l9", "workspaceId": "w1", "name": "perf", "color": "#f2994a", "isGroup": false})");
    record("PATCH", "/api/tabs/{tab}", kTab);
    record("PATCH", "/api/tabs/{tab}/panes/{pane}", kTab);
    record("POST", "/api/pipeline/batches", "{}");
    record("DELETE", "/api/workspaces/{id}", "{}");
    record("POST", "/api/workspaces", R"({"id": "w-new"})");
    record("PATCH", "/api/groups/{id}", "{}");
    record("PATCH", "/api/spaces/{id}", "{}");
    record("POST", "/api/documents", kFolder);
    record("PATCH", "/api/documents/{id}", kFolder);
    records::Host h;
    h.id = host.options().id;
    h.name = host.options().name;
    // The client gets the fake host's own address, so the actions go through real requests and not
    // through a stubbed client.
    h.urls = {host.url()};
    api = remote::connection::build_api_client({}, h);
  }
  void record(std::string method, std::string pattern, std::string answer) {
    host.route(method, pattern, [m = mutex, s = seen, answer](const test_support::Request& r) {
      std::lock_guard lock(*m);
      // Method, path and body are joined by single spaces. A request with an empty body therefore
      // ends in a space, as in "DELETE /api/workspaces/w1 ", and expected strings must keep it.
      s->push_back(r.method + " " + r.path + " " + r.body);
      return Response::json(answer);
    });
  }
  // Hands out a copy made under the lock, so a caller can compare it while handlers are still free
  // to append.
  std::vector<std::string> requests() {
    std::lock_guard lock(*mutex);
    return *seen;
  }
};

TEST(PromptActions, LabelColours) {
  EXPECT_EQ(prompts::label_color(0), "#eb5757");
  EXPECT_EQ(prompts::label_color(7), "#95a2b3");
  // Index 8 starts over with the colour of index 0, so a label count past the end of the palette
  // still gets a colour.
  EXPECT_EQ(prompts::label_color(8), "#eb5757");
  EXPECT_EQ(prompts::label_color(9), "#f2994a");
}

// What each prompt sends for a text, or the message it stops at before any request.
TEST(PromptActions, EachPromptSendsItsRequest) {
  struct Case {
    const char* name;
    // A maker and not a finished action, because the client belongs to a host that is created
    // later, inside the loop.
    std::function<prompts::Action(const api::client::Client&)> make;
    const char* text;
    std::vector<std::string> requests;
    // Null means the action must succeed; otherwise this is the exact error message, and the
    // request list beside it is empty.
    const char* refusal;
  };
  // One link is already there, so the first case shows that the patch carries the whole list, old
  // link first, and not just the addition.
  const std::vector<records::IssueLink> links = {records::IssueLink(records::issue_link::Url{"https://a.example", std::nullopt})};
  // The cases fix which texts are trimmed. Addresses, dates and label names lose the white space
  // around them, while names of tabs, panes, groups, spaces, folders and documents go out as
  // typed, even empty. A blank date clears the field with null, 2027-1-5 is padded to 2027-01-05,
  // and 2026-02-30 is refused because February has no such day. To confirm a deletion, outer
  // spaces are ignored on both the typed and the stored name, but letter case counts.
  const Case cases[] = {
      {"link", [&](auto& api) { return link_address(api, links); }, "  https://b.example/x ",
       {R"(PATCH /api/issues/i1 {"links":[{"kind":"url","url":"https://a.example"},{"kind":"url","url":"https://b.example/x"}]})"}, nullptr},
      // A pasted address brings no-break and ideographic spaces with it: they are white space too.
      {"link pasted with wide spaces", [&](auto& api) { return link_address(api, {}); },
       "\u00a0https://b.example/y\u3000\n", {R"(PATCH /api/issues/i1 {"links":[{"kind":"url","url":"https://b.example/y"}]})"},
       nullptr},
      {"due date", [](auto& api) { return due_date(api); }, " 2027-01-15 ",
       {R"(PATCH /api/issues/i1 {"dueDate":"2027-01-15"})"}, nullptr},
      {"due date written short", [](auto& api) { return due_date(api); }, "\u00a02027-1-5",
       {R"(PATCH /api/issues/i1 {"dueDate":"2027-01-05"})"}, nullptr},
      {"due date cleared", [](auto& api) { return due_date(api); }, "\u2003",
       {R"(PATCH /api/issues/i1 {"dueDate":null})"}, nullptr},
      {"due date refused", [](auto& api) { return due_date(api); }, "2026-02-30", {},
       "Write the date as YYYY-MM-DD, like 2026-12-01."},
      {"new label", [](auto& api) { return new_label(api, {"l1"}, "#f2994a"); }, " perf ",
       {R"(POST /api/issue-labels {"workspaceId":"w1","name":"perf","color":"#f2994a"})",
        R"(PATCH /api/issues/i1 {"labelIds":["l1","l9"]})"}, nullptr},
      {"unnamed label", [](auto& api) { return new_label(api, {}, "#eb5757"); }, "  ", {}, "Name the label."},
      {"rename tab", [](auto& api) { return prompts::rename_tab(api, "t1"); }, " api ", {R"(PATCH /api/tabs/t1 {"name":" api "})"}, nullptr},
      {"rename pane", [](auto& api) { return prompts::rename_pane(api, "t1", "p2"); }, "",
       {R"(PATCH /api/tabs/t1/panes/p2 {"name":""})"}, nullptr},
      {"integrate", [](auto& api) { return prompts::integrate(api, "w1", {"i1", "i2"}); }, "1.5.0",
       {R"(POST /api/pipeline/batches {"workspaceId":"w1","issues":["i1","i2"],"version":"1.5.0"})"}, nullptr},
      {"delete", [](auto& api) { return prompts::delete_workspace(api, "w1", "Acme"); }, " Acme ", {"DELETE /api/workspaces/w1 "}, nullptr},
      {"delete in another case", [](auto& api) { return prompts::delete_workspace(api, "w1", "Acme"); }, "acme", {},
       "Type the workspace name exactly to confirm."},
      {"delete a name kept with spaces", [](auto& api) { return prompts::delete_workspace(api, "w1", " Acme "); }, "Acme",
       {"DELETE /api/workspaces/w1 "}, nullptr},
      {"rename group", [](auto& api) { return prompts::rename_group(api, "g1"); }, " Team ", {R"(PATCH /api/groups/g1 {"name":" Team "})"}, nullptr},
      {"rename space", [](auto& api) { return prompts::rename_space(api, "s1"); }, "web", {R"(PATCH /api/spaces/s1 {"name":"web"})"}, nullptr},
      {"new folder at the top", [](auto& api) { return prompts::new_document_folder(api, "w1", std::nullopt); }, " Plans",
       {R"(POST /api/documents {"workspaceId":"w1","parentId":null,"kind":"folder","title":" Plans","beforeId":null})"}, nullptr},
      {"new folder inside one", [](auto& api) { return prompts::new_document_folder(api, "w1", std::string("d1")); }, "Q3",
       {R"(POST /api/documents {"workspaceId":"w1","parentId":"d1","kind":"folder","title":"Q3","beforeId":null})"}, nullptr},
      {"rename document", [](auto& api) { return prompts::rename_document(api, "d7"); }, "Plans ",
       {R"(PATCH /api/documents/d7 {"title":"Plans "})"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case, so its list holds that case's requests and nothing from the one
    // before.
    RecordingHost h;
    const auto result = c.make(h.api)(c.text);
    EXPECT_EQ(result.has_value(), c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_EQ(result.error().message(), c.refusal);
    }
    // The whole list is compared, so order and extra requests count too: the label has to be
    // created before the issue is patched with its id, and a refused text must leave the list
    // empty.
    EXPECT_EQ(h.requests(), c.requests);
  }
}

// The issues page's two naming prompts change its saved views only, never the host.
TEST(PromptActions, SavedViewNames) {
  namespace iv = state::issue_view;
  iv::IssueViews views;
  views.saved.push_back({"v1", "Mine", iv::IssueViewState::standard_default()});
  struct Case {
    const char* typed;
    bool renamed;
    const char* name;
  };
  // The rows build on each other. The first collapses inner runs of spaces and trims the ends; the
  // two blank ones return false and must leave the name the first one set.
  const Case renames[] = {{"  Team   triage ", true, "Team triage"}, {"   ", false, "Team triage"}, {"", false, "Team triage"}};
  for (const Case& c : renames) {
    EXPECT_EQ(prompts::rename_saved_view(views, "v1", c.typed), c.renamed) << c.typed;
    EXPECT_EQ(views.saved[0].name, c.name);
  }
  // An id that is not among the saved views is reported as false.
  EXPECT_FALSE(prompts::rename_saved_view(views, "v404", "Other"));
  // Names are cut at 60 characters: 80 typed ones still count as a rename and leave 60.
  EXPECT_EQ(prompts::rename_saved_view(views, "v1", std::string(80, 'x')), true);
  EXPECT_EQ(views.saved[0].name, std::string(60, 'x'));

  iv::IssueViewState current = iv::IssueViewState::standard_default();
  current.layout = iv::IssueLayout::Board;
  // A blank name saves nothing, and the size check after it shows that the list did not grow.
  EXPECT_FALSE(prompts::save_as_new_view(views, current, " \t ", 1766000000000));
  ASSERT_EQ(views.saved.size(), 1u);
  // The new id is "v" followed by the time passed in, here 1766000000123. Taking the time as an
  // argument is what makes the id predictable.
  EXPECT_EQ(prompts::save_as_new_view(views, current, " Board  view", 1766000000123), std::optional<std::string>("v1766000000123"));
  ASSERT_EQ(views.saved.size(), 2u);
  EXPECT_EQ(views.saved[1].name, "Board view");
  EXPECT_EQ(views.saved[1].state, current);
}

// A minimal view for the follow-up to act on; it notes the ids it was told to switch to and how
// often the follow-up ran.
struct Sidebarish {
  std::vector<std::string> switched;
  int follow_ups = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Sidebarish>&) { return ui::div(); }
};

// "Create workspace" hands the new id to its follow-up, which switches to it; a refused one
// switches nowhere. Either way the spaces are fetched again.
TEST(PromptActions, ANewWorkspaceIsSwitchedToOnlyWhenMade) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "made");
    views_test::ViewHarness h;
    RecordingHost host;
    // Registered after the constructor's route for the same method and path; the refused round
    // relies on this later one answering.
    if (refused) host.host.route("POST", "/api/workspaces", [](auto&) { return Response::error(409, "that name is taken"); });
    auto [window, view] = h.open<Sidebarish>([](auto&) { return Sidebarish{}; });
    const auto before = state::changes::current_count(state::changes::ChangeTopic::workspaces);
    // The follow-up captures its copy before the action runs, so the id can reach it only because
    // copies of the slot share their content.
    prompts::ResultSlot<std::string> created;
    view.update(h.app(), [&](Sidebarish&, ui::Context<Sidebarish>& cx) {
      prompts::run_prompt_action(cx, prompts::create_workspace(host.api, created), "Clients",
                                 [created](Sidebarish& s, core::Result<void>, ui::Context<Sidebarish>&) mutable {
                                   // After a refusal the slot is empty, so nothing is switched to.
                                   // The follow-up's own result argument isn't needed to tell the
                                   // two outcomes apart.
                                   if (auto id = created.take()) s.switched.push_back(*id);
                                   // Counted in both outcomes, since the wait below ends on it.
                                   ++s.follow_ups;
                                   // As the sidebar's common follow-up does.
                                   state::changes::bump(state::changes::ChangeTopic::workspaces);
                                 })
          .detach();
    });
    ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).follow_ups == 1; }));
    EXPECT_EQ(view.read(h.app()).switched, refused ? std::vector<std::string>{} : std::vector<std::string>{"w-new"});
    // Exactly one more, and the follow-up above already accounts for it: creating a workspace does
    // not bump the topic by itself.
    EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), before + 1);
  }
}

TEST(PromptActions, ARenamedDashboardIsFetchedAgainEvenWhenRefused) {
  RecordingHost h;
  // The recording host has no dashboard route of its own, so this one supplies the refusal.
  h.host.route("PATCH", "/api/dashboards/{id}", [](auto&) { return Response::error(404, "no such dashboard"); });
  const auto before = state::changes::current_count(state::changes::ChangeTopic::dashboards);
  const auto result = prompts::rename_dashboard(h.api, "d1")("Weekly");
  ASSERT_FALSE(result);
  // No follow-up runs here, so the bump comes from the rename action itself, despite the 404.
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::dashboards), before + 1);
}

}  // namespace
