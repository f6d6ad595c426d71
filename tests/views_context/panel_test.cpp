// The context panel in the views' harness over the fake host: the agent details of a focused
// agent, the command card with its prefetched target, the Codebase view's listing, folders,
// filter and failures, and the Library view's groups.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/test_folder.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/scene.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/context/detail/panel.hpp"
#include "views/context/window_panels.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/library/library.hpp"
#include "../views/rooted_test.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"

namespace panel_test {

namespace {

using namespace views::context;

constexpr const char* kSeed = R"({
  "codebase-files": {"s1": {"folder": "/src/api/", "files": ["src/main.ts", "src/login.ts", "src/http/retry.ts",
                                                            "README.md", "docs/timeouts.md"], "capped": false}},
  "tabs": {"s1": [{"id": "t9", "spaceId": "s1", "number": 2, "name": "reviewer", "label": "reviewer",
                   "labelSource": "name", "naming": "agent",
                   "panes": [{"id": "t9-p1", "number": 1, "label": "1"}],
                   "layout": {"kind": "pane", "paneId": "t9-p1"}, "preview": false},
                  {"id": "t10", "spaceId": "s1", "number": 3, "name": "Fix the login timeout on slow networks",
                   "label": "Fix the login timeout on slow networks", "labelSource": "name", "naming": "agent",
                   "panes": [{"id": "t10-p1", "number": 1, "label": "1"}],
                   "layout": {"kind": "pane", "paneId": "t10-p1"}, "preview": false}]},
  "conversation-state": {"c1": {"library": {"agent": {"scopes": ["agent", "space"], "scope": "agent", "places": {},
    "items": [
      {"kind": "file", "key": "src/login.ts", "title": "login.ts", "path": "/src/api/src/login.ts", "tool": "Bash",
       "firstAt": 1, "lastAt": 2, "conversationId": "c1"},
      {"kind": "pull-request", "key": "pr-1", "title": "Fix the login timeout", "url": "https://github.com/a/b/pull/1",
       "tool": "Bash", "firstAt": 1, "lastAt": 2},
      {"kind": "issue", "key": "ACM-3", "title": "Login fails on slow networks", "tool": "Bash", "firstAt": 1, "lastAt": 2}
    ]}}}}
})";

FocusedAgentContext agent_subject() {
  FocusedAgentContext s;
  s.space_id = "s1";
  s.icon_key = "s1";
  s.space_label = "login-fix";
  s.space_kind = records::SpaceKind::Worktree;
  s.conversation_id = "c1";
  s.pane_state = records::AgentActivity::Working;
  s.branch = "fix/login-timeout";
  s.pull_requests = {{100, "https://github.com/a/b/pull/100", "open", false}};
  s.steps = {{"Find the timeout", true, false}, {"Read it from the config", false, true}, {"Add tests", false, false}};
  s.summary = {"The login gave up after 5 s.", "  ", "The timeout now comes from the config."};
  s.last_action = "Bash: npm test -- --grep timeout";
  s.command = "npm test -- --grep timeout";
  s.seat = "claude:work";
  s.tool = "claude";
  s.files_written = {"/src/api/src/login.ts", "/src/api/src/http/retry.ts", "/etc/acme/dev.env"};
  s.written_root = "/src/api";
  s.place_name = "login-fix";
  s.codebase_flag = true;
  return s;
}

class Panel : public views_test::RootedTest<ContextPanel> {
 protected:
  Panel() {
    EXPECT_TRUE(h.host.seed(kSeed));
  }
  void open(bool details, ContextView remembered = ContextView::Library, bool shown = true, float width = 360) {
    // The window's root container draws the dialogs above the panel.
    open_rooted({width, 1100}, [&](ui::Context<ContextPanel>& cx) {
      ContextPanel p({details, remembered, 0, prefs, shown}, cx);
      p.hooks.event = [this](const ContextPanelEvent& e, ui::App&) {
        namespace ev = context_panel_event;
        if (const auto* f = std::get_if<ev::OpenFileTab>(&e.event)) {
          opened.push_back(f->path);
          opened_with.push_back(f->conversation);
        } else if (const auto* f = std::get_if<ev::OpenSpaceFileTab>(&e.event)) {
          opened.push_back(f->path);
          opened_with.push_back(std::nullopt);
        } else if (const auto* f = std::get_if<ev::ShowFile>(&e.event)) {
          opened.push_back(f->path);
          opened_with.push_back(f->conversation);
        } else if (const auto* t = std::get_if<ev::SetAgentPanelTab>(&e.event)) {
          chosen.push_back(t->codebase ? ContextView::Codebase : ContextView::Library);
        } else if (const auto* r = std::get_if<ev::OpenPullRequest>(&e.event)) {
          requests_opened.emplace_back(r->space, r->number);
        }
      };
      return p;
    });
    window->draw();
  }
  void set(std::optional<FocusedAgentContext> s) {
    view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_subject(std::move(s), cx); });
    window->draw();
  }
  bool wait_for(const std::string& id) {
    return h.run_until_shown(w(), id);
  }
  bool wait_for_text(const std::string& text) {
    return h.run_until_text_shown(w(), text);
  }
  // The embedded icon drawn inside the element `id` (the caret aside), or "" for none.
  std::string icon_in(const std::string& id) {
    const auto row = w().bounds(id);
    if (!row) return "";
    for (const auto& op : w().window().scene().ops())
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && row->contains(svg->bounds.center()) && svg->data)
        for (std::size_t i = 0; i < views::ui::embedded::kFileCount; ++i) {
          const auto& file = views::ui::embedded::kFiles[i];
          if (std::string_view(reinterpret_cast<const char*>(file.bytes), file.size) == *svg->data &&
              std::string_view(file.path) != "icons/caret.svg")
            return file.path;
        }
    return "";
  }
  void save(const std::string& name) {
    (void)w().save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-" + name + "-dark.png");
    theme::ThemeSetting light;
    light.mode.kind = records::ThemeMode::Kind::Light;
    theme::install_setting(h.app(), light, false);
    w().window().refresh();
    w().draw();
    (void)w().save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-" + name + "-light.png");
    theme::ThemeSetting dark;
    theme::install_setting(h.app(), dark, true);
    w().window().refresh();
    w().draw();
  }

  std::filesystem::path prefs = folder / "context.json";
  std::vector<std::string> opened;
  std::vector<std::optional<std::string>> opened_with;
  std::vector<ContextView> chosen;
  std::vector<std::pair<std::string, std::uint32_t>> requests_opened;
};

// A label given for the row wins; otherwise the file's own label stands, and none stays none.
TEST_F(Panel, AWrittenFileRowTakesThePathTheLabelAndTheDisplayText) {
  open(true);
  const ui::WeakView<ContextPanel> weak(*view);
  struct Case {
    std::optional<std::string> own, given, want;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"own", std::nullopt, "own"},
      {std::nullopt, "given", "given"},
      {"own", "given", "given"},
  };
  for (const auto& c : cases) {
    const WrittenFile item{"src/a.cpp", "/w/src/a.cpp", {}, c.own};
    const auto row = ContextPanel::make_written_file_row(item, c.given, "a.cpp", weak);
    EXPECT_EQ(row.path, "/w/src/a.cpp");
    EXPECT_EQ(row.label, c.want) << c.own.value_or("-") << " / " << c.given.value_or("-");
    EXPECT_EQ(row.display, "a.cpp");
    EXPECT_TRUE(row.view == weak);
    EXPECT_FALSE(row.view.is_released());
  }
}

TEST_F(Panel, DetailsShowTheFocusedAgent) {
  open(true);
  EXPECT_TRUE(w().find_text("No agent in this pane."));
  set(agent_subject());
  for (const char* text : {"Working", "login-fix", "fix/login-timeout", "PR", "1 of 3 steps", "Claude Code", "work",
                           "The login gave up after 5 s.", "Last action",
                           "Read it from the config", "Add tests", "1/3", "Files written", "In login-fix",
                           "Outside login-fix", "retry.ts", "dev.env"})
    EXPECT_TRUE(w().find_text(text)) << text;
  // The last action's code, after the spaces that leave room for its tool's chip.
  const std::string_view code = "npm test -- --grep timeout";
  bool code_shown = false;
  for (const auto& el : w().all())
    code_shown = code_shown || (el.text.ends_with(code) && el.text.find_first_not_of(' ') == el.text.size() - code.size());
  EXPECT_TRUE(code_shown);
  EXPECT_FALSE(w().find_text("Find the timeout"));  // Done starts closed
  EXPECT_TRUE(w().find("prs-details-https://github.com/a/b/pull/100"));
  save("details");
  // Resting on the request's chip shows its card: the badge's own words while the sidebar has not
  // listed the request.
  w().mouse_move(w().bounds("prs-details-https://github.com/a/b/pull/100")->center());
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("pr-card").has_value();
  }));
  EXPECT_TRUE(w().find_text("Pull request #100 \u00B7 open"));
  w().mouse_move({1, 1});
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("pr-card").has_value();
  }));
  // A click on the chip opens the request's page in the agent's space.
  ASSERT_TRUE(w().click("prs-details-https://github.com/a/b/pull/100"));
  w().draw();
  EXPECT_EQ(requests_opened, (std::vector<std::pair<std::string, std::uint32_t>>{{"s1", 100}}));

  // A section toggles and the flag reaches "details.json".
  ASSERT_TRUE(w().click("summary"));
  w().draw();
  EXPECT_FALSE(w().find_text("The login gave up after 5 s."));
  EXPECT_TRUE(std::filesystem::exists(prefs));
  ASSERT_TRUE(w().click("steps-done"));
  w().draw();
  EXPECT_TRUE(w().find_text("Find the timeout"));

  // A written file's row shows its type's icon; a folder, open or not, the folder (its caret says
  // which).
  EXPECT_EQ(icon_in("details-row-branch"), "icons/branch.svg");
  EXPECT_EQ(icon_in("written-file-written-in:src/login.ts"), "icons/file-types/typescript.svg");
  EXPECT_EQ(icon_in("written-folder-written-in:src/http"), "icons/folder.svg");
  // A written file opens through the owner with its full path.
  ASSERT_TRUE(w().click("written-file-written-in:src/login.ts"));
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/src/login.ts"});
  // Closing a folder hides its files.
  ASSERT_TRUE(w().click("written-folder-written-in:src/http"));
  w().draw();
  EXPECT_FALSE(w().find_text("retry.ts"));
  EXPECT_EQ(icon_in("written-folder-written-in:src/http"), "icons/folder.svg");

  // A one-line command shown whole needs no "View more".
  EXPECT_FALSE(w().find("last-action-more"));
}

// The provider rows name the tool of the seat key (the seat, else the tool id) and the seat's name,
// "Active seat" for a key without one; without either key there are no provider rows.
TEST_F(Panel, TheProviderRowsReadTheSeatKey) {
  open(true);
  struct Case {
    std::optional<std::string> seat, tool;
    std::optional<std::string> provider, seat_name;
  };
  const Case cases[] = {
      {"codex:work", "claude", "Codex", "work"},
      {std::nullopt, "gemini", "Gemini CLI", "Active seat"},
      {"amp", "claude", "Amp", "Active seat"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  auto shown_in = [&](const std::string& row, const std::string& text) {
    const auto box = w().bounds(row);
    const auto el = w().find_text(text);
    return box && el && box->contains(el->bounds.center());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat.value_or("-") + " / " + c.tool.value_or("-"));
    FocusedAgentContext s = agent_subject();
    s.seat = c.seat;
    s.tool = c.tool;
    set(s);
    if (!c.provider) {
      EXPECT_FALSE(w().find("details-row-provider"));
      EXPECT_FALSE(w().find("details-row-seat"));
      continue;
    }
    EXPECT_TRUE(shown_in("details-row-provider", *c.provider));
    EXPECT_TRUE(shown_in("details-row-seat", *c.seat_name));
  }
}

// The Space row shows the icon the sidebar holds for the space, over the pane's own copy of it;
// a space the sidebar does not hold keeps its kind's icon, and the brain never takes one.
TEST_F(Panel, TheSpaceRowTakesTheSidebarsIconOfTheSpace) {
  open(true);
  FocusedAgentContext s = agent_subject();
  s.space_kind = records::SpaceKind::Folder;
  set(s);
  EXPECT_EQ(icon_in("details-row-space"), "icons/space.svg");
  s.space_kind = records::SpaceKind::Worktree;
  set(s);
  EXPECT_EQ(icon_in("details-row-space"), "icons/branch.svg");
  s.space_kind = records::SpaceKind::Folder;
  set(s);
  records::IconAppearance rocket;
  rocket.source = records::IconSource::Custom;
  rocket.draw = records::IconShape{records::icon_shape::Emoji{"\U0001F680"}};
  views::entity_icon::store_icon_entries(
      h.app(), {{"s1", views::entity_icon::IconIdentity{rocket, "login-fix", std::nullopt, views::entity_icon::IconKind::Space}}});
  w().window().refresh();
  w().draw();
  const auto row = w().bounds("details-row-space");
  const auto emoji = w().find_text("\U0001F680");
  ASSERT_TRUE(row && emoji);
  EXPECT_TRUE(row->contains(emoji->bounds.center()));
  s.space_kind = records::SpaceKind::Brain;
  set(s);
  EXPECT_FALSE(w().find_text("\U0001F680"));
  EXPECT_EQ(icon_in("details-row-space"), "icons/brain.svg");
}

// The picture the root view hands over stands in for a space the sidebar holds no icon for; a
// worktree it does not hold shows the branch, and a space the sidebar holds shows the sidebar's
// entry as it is.
TEST_F(Panel, ASpaceWithoutAnIconEntryShowsThePictureHandedOverAndAWorktreeItsBranch) {
  open(true);
  const auto image_in = [&](const std::string& id) {
    const auto row = w().bounds(id);
    if (!row) return false;
    for (const auto& op : w().window().scene().ops())
      if (const auto* image = std::get_if<ui::draw::Image>(&op); image && row->contains(image->bounds.center()))
        return true;
    return false;
  };
  auto picture = std::make_shared<ui::RenderImage>();
  picture->id = 77;
  picture->size = {32, 32};
  struct Case {
    const char* name;
    records::SpaceKind kind;
    bool listed;
    bool picture_shown;
    const char* icon;  // when no picture shows
  };
  const Case cases[] = {
      {"a space not listed: the picture handed over", records::SpaceKind::Folder, false, true, nullptr},
      {"a worktree not listed: the branch", records::SpaceKind::Worktree, false, false, "icons/branch.svg"},
      {"a worktree listed without a picture: the sidebar's entry", records::SpaceKind::Worktree, true, false,
       "icons/branch.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.listed)
      views::entity_icon::store_icon_entries(
          h.app(), {{"s1", views::entity_icon::IconIdentity{std::nullopt, "login-fix", std::nullopt,
                                                             views::entity_icon::IconKind::Worktree}}});
    FocusedAgentContext s = agent_subject();
    s.space_kind = c.kind;
    s.space_picture = picture;
    set(s);
    w().window().refresh();
    w().draw();
    EXPECT_EQ(image_in("details-row-space"), c.picture_shown);
    if (c.icon) {
      EXPECT_EQ(icon_in("details-row-space"), c.icon);
    }
  }
}

TEST_F(Panel, TheCommandCardNamesItsTargetAfterOneRequest) {
  open(true);
  auto s = agent_subject();
  s.last_action = "Bash: vasdel send t9 \"Rebase on main when you push.\"";
  s.command = "vasdel send t9 \"Rebase on main when you push.\"";
  set(s);
  ASSERT_TRUE(wait_for_text("reviewer"));
  EXPECT_TRUE(w().find("vasdel-envelope"));
  EXPECT_TRUE(w().find("vasdel-sentence"));
  EXPECT_TRUE(w().find("last-action-show-command"));
  // The quote starts closed, shared by every agent.
  EXPECT_FALSE(w().find("vasdel-quote-text"));
  ASSERT_TRUE(w().click("vasdel-quote"));
  w().draw();
  EXPECT_TRUE(w().find_text("Rebase on main when you push."));
  for (int i = 0; i < 3; ++i) w().draw();
  EXPECT_EQ(h.requests_to("GET /api/tabs/t9"), 1u);
  save("command-card");

  // A tab the host does not know leaves "an agent" and is not asked for again.
  s.command = "vasdel send t404 \"hi\"";
  s.last_action = "Bash: " + *s.command;
  s.conversation_id = "c2";
  set(s);
  ASSERT_TRUE(wait_for_text("an agent"));
  for (int i = 0; i < 3; ++i) w().draw();
  EXPECT_EQ(h.requests_to("GET /api/tabs/t404"), 1u);
  // A shell variable is never looked up.
  const auto asked = h.requests_to("GET /api/tabs/");
  s.command = "vasdel send $TAB hi";
  s.last_action = "Bash: " + *s.command;
  set(s);
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("GET /api/tabs/"), asked);
}

// What the command card looked up stays known when the panel shows another agent: a tab and an
// issue that a later agent's command names again show at once, from what was fetched before.
TEST_F(Panel, LookupsOutliveTheAgentTheyWereMadeFor) {
  ASSERT_TRUE(h.host.seed(R"({"issues": {"w1": [{"id": "i-7", "identifier": "ACM-7", "workspaceId": "w1", "number": 7,
      "title": "Retry the login", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1.0,
      "createdBy": "owner", "createdAt": 1, "updatedAt": 1}]}})"));
  open(true);
  const auto said_by = [&](const std::string& conversation, const std::string& command) {
    auto s = agent_subject();
    s.conversation_id = conversation;
    s.command = command;
    s.last_action = "Bash: " + command;
    return s;
  };
  const std::string send = "vasdel send t9 \"Rebase on main when you push.\"";
  const std::string comment = "vasdel issues comment ACM-7 done";
  set(said_by("c1", send));
  ASSERT_TRUE(wait_for_text("reviewer"));
  set(said_by("c2", comment));
  ASSERT_TRUE(h.run_until([&] { return views_test::text_within(w(), "vasdel-sentence").find("Retry the login") != std::string::npos; }));

  // Each shows on the first frame drawn for the next agent, and neither is asked for again.
  set(said_by("c3", send));
  EXPECT_TRUE(w().find_text("reviewer"));
  set(said_by("c4", comment));
  EXPECT_NE(views_test::text_within(w(), "vasdel-sentence").find("Retry the login"), std::string::npos);
  const auto& panel = view->read(h.app());
  using State = LookupState<records::TabTarget>::State;
  ASSERT_TRUE(panel.tab_cache().contains("t9"));
  EXPECT_EQ(panel.tab_cache().at("t9").state, State::Ready);
  ASSERT_TRUE(panel.issue_cache().contains("ACM-7"));
  EXPECT_EQ(panel.issue_cache().at("ACM-7").value, "Retry the login");
}

TEST_F(Panel, AMessagesSentenceReadsUnderItsEnvelopeWhateverTheRecipientsName) {
  open(true);
  struct Case {
    const char* tab;
    const char* name;
  };
  for (const Case& c : {Case{"t9", "reviewer"}, Case{"t10", "Fix the login timeout on slow networks"}}) {
    SCOPED_TRACE(c.tab);
    auto s = agent_subject();
    s.pane_state = records::AgentActivity::Idle;
    s.command = std::string("vasdel send ") + c.tab + " \"Rebase on main.\"";
    s.last_action = "Bash: " + *s.command;
    set(s);
    ASSERT_TRUE(wait_for_text(c.name));
    const auto envelope = w().bounds("vasdel-envelope");
    const auto sentence = w().bounds("vasdel-sentence");
    const auto card = w().bounds("vasdel-card");
    ASSERT_TRUE(envelope && sentence && card);
    // Under the envelope and across the card, not a column beside a long name.
    EXPECT_GE(sentence->origin.y, envelope->origin.y + envelope->size.height);
    EXPECT_NEAR(sentence->size.width, card->size.width, 0.5f);
  }
}

TEST_F(Panel, AWorkingAgentsCardPictureMovesOnceAndThenTheWindowRests) {
  open(true);
  struct Case {
    const char* command;
    const char* picture;
    records::AgentActivity pane_state;
  };
  using records::AgentActivity;
  for (const Case& c : {Case{"vasdel send t9 \"Rebase on main.\"", "vasdel-envelope", AgentActivity::Working},
                        Case{"vasdel docs write notes/plan.md --append", "vasdel-subject", AgentActivity::Working},
                        Case{"vasdel send t9 \"Rebase on main.\"", "vasdel-envelope", AgentActivity::Idle}}) {
    SCOPED_TRACE(std::string(c.command) + " " + std::string(state::agent_status::activity_word(c.pane_state)));
    set(std::nullopt);
    auto s = agent_subject();
    s.pane_state = c.pane_state;
    s.command = c.command;
    s.last_action = "Bash: " + *s.command;
    set(s);
    ASSERT_TRUE(wait_for(c.picture));
    // However long the agent works, its picture asks for frames only while it moves.
    EXPECT_TRUE(h.run_until([&] {
      w().draw_if_dirty();
      return !w().window().is_dirty();
    }));
    w().draw();
    EXPECT_FALSE(w().window().is_dirty());
    EXPECT_TRUE(w().find(c.picture));
  }
}

TEST_F(Panel, ANewTabCommandShowsItsChipAndANewAgentItsPlusBadge) {
  open(true);
  struct Case {
    const char* command;
    const char* chip;
    bool badge;
  };
  for (const Case& c : {Case{"vasdel tab new --from t9 --agent 'fix it'", "New agent", true},
                        Case{"vasdel tab new --from t9 'make test'", "New terminal", false}}) {
    SCOPED_TRACE(c.command);
    auto s = agent_subject();
    s.tool.reset();  // an agent without a tool name starts with the default logo
    s.seat.reset();
    s.command = c.command;
    s.last_action = std::string("Bash: ") + c.command;
    set(s);
    ASSERT_TRUE(wait_for_text(c.chip));
    const auto picture = w().bounds("vasdel-new-tab");
    const auto chip = w().bounds("vasdel-new-tab-chip");
    ASSERT_TRUE(picture && chip);
    // One line of 11 px text in its 1 px border: a chip squeezed onto two lines is twice as tall.
    EXPECT_LT(chip->size.height, 22.0f);
    EXPECT_GE(chip->origin.x, picture->origin.x);
    // The logo and its trail fill a 48 px row beside the chip, the trail ending before the chip.
    const auto row = w().bounds("vasdel-new-tab-picture");
    const auto trail = w().bounds("vasdel-new-tab-trail");
    ASSERT_TRUE(row && trail);
    EXPECT_FLOAT_EQ(row->size.width, 48.0f);
    EXPECT_LE(row->origin.x + row->size.width, chip->origin.x);
    EXPECT_GT(trail->size.width, 20.0f);
    EXPECT_LE(trail->origin.x + trail->size.width, row->origin.x + row->size.width + 1e-3f);
    const auto badge = w().bounds("vasdel-new-agent-badge");
    EXPECT_EQ(badge.has_value(), c.badge);
    if (badge) {
      EXPECT_FLOAT_EQ(badge->size.width, 9.0f);
      EXPECT_FLOAT_EQ(badge->size.height, 9.0f);
      // Over the logo's upper right corner, inside the picture's row.
      EXPECT_LT(badge->origin.y, picture->origin.y + picture->size.height / 2);
      EXPECT_GE(badge->origin.x, picture->origin.x);
    }
  }
}

TEST_F(Panel, CodebaseListsFoldersFiltersAndOpens) {
  open(false, ContextView::Codebase);
  EXPECT_TRUE(w().find_text("Open a space to see the context of the focused pane."));
  auto s = agent_subject();
  s.conversation_id.reset();  // only Codebase is offered
  set(s);
  EXPECT_TRUE(w().find("panel-tab-codebase"));
  EXPECT_FALSE(w().find("panel-tab-library"));
  ASSERT_TRUE(wait_for("codebase-src"));
  EXPECT_TRUE(w().find("codebase-README.md"));
  EXPECT_FALSE(w().find("codebase-src/main.ts"));
  EXPECT_EQ(icon_in("codebase-src"), "icons/folder.svg");
  ASSERT_TRUE(w().click("codebase-src"));
  w().draw();
  EXPECT_TRUE(w().find("codebase-src/main.ts"));
  // Files show their type's icon, an open folder the same folder, as in every file tree.
  EXPECT_EQ(icon_in("codebase-src"), "icons/folder.svg");
  EXPECT_EQ(icon_in("codebase-src/main.ts"), "icons/file-types/typescript.svg");
  save("codebase");

  // A click on a file opens it with the listing's folder in front.
  ASSERT_TRUE(w().click("codebase-src/main.ts"));
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/src/main.ts"});

  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/codebase/files"), 1u);
}

// In a tab without an agent the Codebase view is all the panel shows: its "Filter files" field
// runs across the panel (not a button-sized box whose input has no room), a click in it takes
// the keyboard and what is typed filters the files.
TEST_F(Panel, TheCodebaseFilterIsAFieldAcrossThePanelThatTakesWhatIsTyped) {
  for (const float width : {260.f, 360.f}) {
    SCOPED_TRACE(width);
    open(false, ContextView::Codebase, true, width);
    auto s = agent_subject();
    s.conversation_id.reset();
    set(s);
    ASSERT_TRUE(wait_for("codebase-src"));
    const auto field = w().bounds("codebase-filter");
    ASSERT_TRUE(field);
    EXPECT_GT(field->size.width, width * 0.8f);
    // Its middle is the input's, far right of the magnifier.
    w().click(field->center());
    w().type("retry");
    EXPECT_TRUE(h.run_until_drawn(w(), [&] { return w().find("codebase-src/http/retry.ts").has_value(); }));
    EXPECT_FALSE(w().find("codebase-README.md"));
  }
}

// While filtering every folder on the way to a match shows open, and a click on one still opens
// or closes it: the choice shows once the filter is cleared.
TEST_F(Panel, AFolderClickedWhileFilteringKeepsItsChoiceAfterTheFilter) {
  open(false, ContextView::Codebase);
  auto s = agent_subject();
  s.conversation_id.reset();
  set(s);
  ASSERT_TRUE(wait_for("codebase-src"));
  EXPECT_FALSE(w().find("codebase-src/main.ts"));
  w().click(w().bounds("codebase-filter")->center());
  w().type("retry");
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("codebase-src/http/retry.ts").has_value(); }));
  ASSERT_TRUE(w().click("codebase-src"));
  w().draw();
  EXPECT_TRUE(w().find("codebase-src/http/retry.ts")) << "the filtered tree keeps its folders open";
  // Back in the field, the filter is taken away.
  w().click(w().bounds("codebase-filter")->center());
  w().key("end");
  for (int i = 0; i < 5; ++i) w().key("backspace");
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("codebase-README.md").has_value(); }));
  EXPECT_TRUE(w().find("codebase-src/main.ts")) << "the folder clicked while filtering is open";
}

// While the listing is on its way the view shows its four loading bars, sized with the zoom.
TEST_F(Panel, CodebaseLoadingBarsFollowTheZoom) {
  std::atomic<bool> answer = false;
  // The host answers when the test ends, whichever way it ends.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } release{answer};
  h.host.route("GET", "/api/spaces/{id}/codebase/files", [&](const test_support::Request&) {
    while (!answer) std::this_thread::yield();
    return test_support::Response::error(500, "boom");
  });
  theme::set_ui_zoom_percent(h.app(), 150);
  open(false, ContextView::Codebase);
  auto s = agent_subject();
  s.conversation_id.reset();
  set(s);
  const float widths[] = {120, 170, 90, 150};
  for (int i = 0; i < 4; ++i) {
    const auto bar = w().bounds("codebase-loading-" + std::to_string(i));
    ASSERT_TRUE(bar) << i;
    EXPECT_FLOAT_EQ(bar->size.width, widths[i] * 1.5f) << i;
    EXPECT_FLOAT_EQ(bar->size.height, 10 * 1.5f) << i;
  }
  answer = true;
  EXPECT_TRUE(wait_for_text("Could not list the files of this space."));
}

TEST_F(Panel, CodebaseSaysWhenTheListingFailsAndAltDigitsSwitchViews) {
  h.host.route("GET", "/api/spaces/{id}/codebase/files",
               [](const test_support::Request&) { return test_support::Response::error(500, "boom"); });
  open(false, ContextView::Library);
  set(agent_subject());
  EXPECT_TRUE(w().find("panel-tab-library"));
  EXPECT_TRUE(w().find("panel-tab-codebase"));
  // Alt+2 needs the panel to hold the keyboard: a press anywhere on it gives it.
  const auto b = w().bounds("context-scroll");
  ASSERT_TRUE(b);
  w().click(b->center());
  w().key("ctrl-alt-2");
  w().draw();
  EXPECT_TRUE(chosen.empty());
  w().key("alt-2");
  w().draw();
  EXPECT_EQ(chosen, std::vector{ContextView::Codebase});
  ASSERT_TRUE(wait_for_text("Could not list the files of this space."));
}

TEST_F(Panel, ViewTabsShareTheBarAndOnlyAnotherViewIsChosen) {
  open(false, ContextView::Library);
  set(agent_subject());
  ASSERT_TRUE(wait_for("library-group-file"));
  const auto library = w().bounds("panel-tab-library");
  const auto codebase = w().bounds("panel-tab-codebase");
  ASSERT_TRUE(library && codebase);
  EXPECT_NEAR(library->size.width, codebase->size.width, 0.5f);
  // The bar is as wide as its tabs need, not the panel: it ends well before the panel's right edge,
  // and each tab still holds its icon.
  const auto bar = w().bounds("agent-panel-tabs");
  const auto scroll = w().bounds("context-scroll");
  ASSERT_TRUE(bar && scroll);
  EXPECT_LT(bar->size.width, scroll->size.width * 0.75f);
  EXPECT_GE(library->size.width, 14.0f);
  EXPECT_NEAR(bar->size.width, library->size.width + codebase->size.width + 4.0f + 4.0f, 1.0f);
  save("tabs");
  // The shown view chosen again changes nothing; the other one is chosen and remembered, and the
  // panel's loader looks again at once.
  const auto library_requests = [&] {
    std::size_t n = 0;
    for (const auto& r : h.host.requests())
      if (r.find("/library") != std::string::npos) ++n;
    return n;
  };
  const std::size_t before = library_requests();
  ASSERT_TRUE(w().click(std::string("panel-tab-library")));
  EXPECT_TRUE(chosen.empty());
  ASSERT_TRUE(w().click(std::string("panel-tab-codebase")));
  EXPECT_EQ(chosen, std::vector{ContextView::Codebase});
  EXPECT_TRUE(h.run_until([&] { return library_requests() > before; }));
}

// A library row's tip names its file by the path the host gave, also under the host's home
// folder, where the panel's other paths read from "~".
TEST_F(Panel, LibraryRowTipNamesTheItemsOwnPath) {
  ASSERT_TRUE(h.host.seed(R"({"preferences": {"tabNaming": "auto", "homeDir": "/src"},
    "conversation-state": {"c2": {"library": {"agent": {"scopes": ["agent"], "scope": "agent", "places": {},
      "items": [{"kind": "artifact", "key": "site", "title": "Site", "path": "/src/api/site/index.html",
                 "tool": "Bash", "firstAt": 1, "lastAt": 2, "conversationId": "c2"}]}}}}})"));
  open(false, ContextView::Library);
  auto subject = agent_subject();
  subject.conversation_id = "c2";
  set(subject);
  ASSERT_TRUE(h.run_until([&] { return view->read(h.app()).home_dir().has_value(); }));
  const std::string row = "library-c2-artifact-site";
  ASSERT_TRUE(wait_for(row));
  w().mouse_move(w().bounds(row)->center());
  ASSERT_TRUE(wait_for_text("/src/api/site/index.html"));
  EXPECT_FALSE(w().find_text("~/api/site/index.html"));
}

// The tab descriptions: their ids and labels by place from the start, the current view's icon in
// fg and the other's in fg-subtle, the library's count in fg-subtle whichever view is current.
TEST_F(Panel, ViewTabSpecsNameAndColourEachView) {
  open(false, ContextView::Library);
  set(agent_subject());
  ASSERT_TRUE(wait_for("library-group-file"));
  const auto colors = theme::get_or_build_current(h.app());
  const ContextPanel& panel = view->read(h.app());
  ASSERT_FALSE(panel.library_items().empty());
  for (ContextView current : {ContextView::Library, ContextView::Codebase}) {
    std::vector<views::ui::CountedTab> tabs;
    ContextPanel::view_tab_specs({ContextView::Library, ContextView::Codebase}, 0, current, panel, *colors, 1.0f, tabs);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].id, "panel-tab-library");
    EXPECT_EQ(tabs[0].tooltip, "Library \u00b7 Alt+1");
    EXPECT_EQ(tabs[0].count, panel.library_items().size());
    EXPECT_EQ(tabs[1].id, "panel-tab-codebase");
    EXPECT_EQ(tabs[1].tooltip, "Codebase \u00b7 Alt+2");
    EXPECT_EQ(tabs[1].count, 0u);
    for (const auto& tab : tabs) EXPECT_EQ(tab.count_color, theme::to_ui(colors->fg_subtle()));
  }
  // Only the codebase, placed after two others: its label counts from the start given.
  std::vector<views::ui::CountedTab> one;
  ContextPanel::view_tab_specs({ContextView::Codebase}, 2, ContextView::Codebase, panel, *colors, 1.0f, one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].tooltip, "Codebase \u00b7 Alt+3");
}

TEST_F(Panel, LibraryGroupsWhatTheAgentProduced) {
  open(false, ContextView::Library);
  set(agent_subject());
  ASSERT_TRUE(wait_for("library-group-file"));
  EXPECT_TRUE(w().find("library-group-pull-request"));
  EXPECT_TRUE(w().find("library-group-issue"));
  EXPECT_TRUE(w().find_text("Pull requests"));
  EXPECT_TRUE(w().find_text("Fix the login timeout"));
  EXPECT_TRUE(w().find_text("This agent"));
  save("library");

  ASSERT_TRUE(w().click("library-group-issue"));
  w().draw();
  EXPECT_FALSE(w().find_text("Login fails on slow networks"));
  EXPECT_TRUE(w().find("library-group-issue"));

  // A file of the library opens with its path.
  ASSERT_TRUE(w().click("written-file-lib-in:src/login.ts"));
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/src/login.ts"});

  // An agent with nothing yet shows the sentence.
  auto s = agent_subject();
  s.conversation_id = "c-none";
  set(s);
  ASSERT_TRUE(wait_for("library-empty"));
}

// A library file opens with the agent that wrote it even when the host wrote its path with
// backslashes or a trailing slash; a file no item names opens with the subject's agent.
TEST_F(Panel, ALibraryFileOpensWithItsWriterWhateverItsSlashes) {
  ASSERT_TRUE(h.host.seed(R"({"conversation-state": {"c5": {"library": {"agent": {"scopes": ["agent"], "scope": "agent",
    "places": {}, "items": [
      {"kind": "file", "key": "a", "title": "codec.ts", "path": "src\\wire\\codec.ts", "tool": "Bash",
       "firstAt": 1, "lastAt": 2, "conversationId": "c7"},
      {"kind": "file", "key": "b", "title": "dev.env", "path": "/etc/acme/dev.env/", "tool": "Bash",
       "firstAt": 1, "lastAt": 2, "conversationId": "c8"},
      {"kind": "file", "key": "c", "title": "main.ts", "path": "src/main.ts", "tool": "Bash", "firstAt": 1, "lastAt": 2}
    ]}}}}})"));
  open(false, ContextView::Library);
  auto s = agent_subject();
  s.conversation_id = "c5";
  set(s);
  ASSERT_TRUE(wait_for("library-group-file"));
  struct Case {
    const char* row;
    const char* path;
    const char* conversation;
  };
  const Case cases[] = {
      {"written-file-lib-in:src/wire/codec.ts", "/src/api/src/wire/codec.ts", "c7"},
      {"written-file-lib-out:/etc/acme/dev.env", "/etc/acme/dev.env", "c8"},
      {"written-file-lib-in:src/main.ts", "/src/api/src/main.ts", "c5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    opened.clear();
    opened_with.clear();
    ASSERT_TRUE(w().click(c.row));
    EXPECT_EQ(opened, std::vector<std::string>{c.path});
    EXPECT_EQ(opened_with, std::vector<std::optional<std::string>>{std::string(c.conversation)});
  }
}

// The scope pill keeps its label on one line beside the launcher, whatever the scope and however
// narrow the panel: the launcher's words give way first, and both stay inside the panel.
TEST_F(Panel, TheLibraryScopeKeepsItsLineAndTheLauncherGivesWay) {
  struct Case {
    float width;
    std::uint8_t scope;
    const char* label;
  };
  const Case cases[] = {
      {360, 0, "This agent"}, {360, 3, "This workspace"}, {250, 0, "This agent"}, {250, 3, "This workspace"},
  };
  std::optional<float> one_line;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(static_cast<int>(c.width)));
    window.reset();
    open(false, ContextView::Library, true, c.width);
    set(agent_subject());
    ASSERT_TRUE(wait_for("library-scope"));
    view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_library_scope(c.scope, cx); });
    ASSERT_TRUE(wait_for_text(c.label));
    const auto label = w().find_text(c.label);
    const auto pill = w().bounds("library-scope");
    const auto launcher = w().bounds("library-search");
    ASSERT_TRUE(label && pill && launcher);
    if (!one_line) one_line = label->bounds.size.height;
    EXPECT_FLOAT_EQ(label->bounds.size.height, *one_line) << "the label wrapped";
    EXPECT_LE(pill->right(), c.width);
    EXPECT_LE(launcher->right(), pill->left());
    EXPECT_GE(launcher->size.width, 40.f) << "the launcher keeps its icon and a few letters";
  }
}

// A hidden panel asks the host for nothing; showing it fetches the focused agent's library at once,
// and hiding it again stops the refreshes.
TEST_F(Panel, OnlyAShownPanelFetchesTheLibrary) {
  const auto library_requests = [&] {
    std::size_t n = 0;
    for (const auto& r : h.host.requests())
      if (r.find("/library") != std::string::npos) ++n;
    return n;
  };
  open(false, ContextView::Library, false);
  set(agent_subject());
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(library_requests(), 0u);

  view->update(h.app(), [](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_open(true, cx); });
  ASSERT_TRUE(wait_for("library-group-file"));
  EXPECT_GE(library_requests(), 1u);

  view->update(h.app(), [](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_open(false, cx); });
  h.host.clear_requests();
  // Another agent while hidden: still nothing asked.
  auto s = agent_subject();
  s.conversation_id = "c-none";
  set(s);
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(library_requests(), 0u);
}

// The library search opens over the window with its title and the field focused; typing highlights
// the first result again, Enter without a match keeps the dialog and opens nothing, Enter on a match
// closes it and opens the item.
TEST_F(Panel, LibrarySearchFindsAndOpensAnItem) {
  open(false, ContextView::Library);
  set(agent_subject());
  ASSERT_TRUE(wait_for("library-group-file"));
  ASSERT_TRUE(w().click("library-search"));
  ASSERT_TRUE(wait_for("library-search-dialog"));
  EXPECT_TRUE(w().find_text("Search the library"));
  save("library-search");

  w().key("down");
  w().type("zzzq");
  w().draw();
  EXPECT_TRUE(w().find("library-search-none"));
  // With nothing to move over, Down goes on to the next handler; Up is still the search's.
  EXPECT_FALSE(w().key("down"));
  EXPECT_TRUE(w().key("up"));
  w().key("enter");
  w().draw();
  EXPECT_TRUE(w().find("library-search-dialog"));
  EXPECT_TRUE(opened.empty());

  for (int i = 0; i < 4; ++i) w().key("backspace");
  w().type("login.ts");
  w().draw();
  // The result under the pointer is the one Enter opens.
  const auto first = w().bounds("library-search-0");
  ASSERT_TRUE(first);
  w().mouse_move(first->center());
  w().draw();
  w().key("enter");
  w().draw();
  EXPECT_FALSE(w().find("library-search-dialog"));
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/src/login.ts"});
}

// The search opens items of the agent it was opened for: once the panel shows another agent,
// choosing a result closes the search and opens nothing.
TEST_F(Panel, LibrarySearchOpensNothingOnceThePanelShowsAnotherAgent) {
  open(false, ContextView::Library);
  set(agent_subject());
  ASSERT_TRUE(wait_for("library-group-file"));
  ASSERT_TRUE(w().click("library-search"));
  ASSERT_TRUE(wait_for("library-search-dialog"));
  w().type("login.ts");
  w().draw();
  ASSERT_TRUE(w().find("library-search-0"));
  auto other = agent_subject();
  other.conversation_id = "c-none";
  set(other);
  w().key("enter");
  w().draw();
  EXPECT_FALSE(w().find("library-search-dialog"));
  EXPECT_TRUE(opened.empty());
}

// A long written-files list builds only the rows in sight; scrolling the details brings the later
// rows in, and they open their file like the first ones.
TEST_F(Panel, ALongWrittenFilesListShowsItsRowsAsTheyScrollIn) {
  open(true);
  auto s = agent_subject();
  s.files_written.clear();
  for (int i = 0; i < 300; ++i) s.files_written.push_back("/src/api/src/file" + std::to_string(1000 + i) + ".ts");
  set(s);
  EXPECT_TRUE(w().find("written-file-written-in:src/file1000.ts"));
  EXPECT_FALSE(w().find("written-file-written-in:src/file1299.ts"));
  const auto area = w().bounds("details-scroll").value();
  for (int i = 0; i < 40; ++i) {
    w().scroll_pixels({area.left() + 100, area.top() + 300}, {0, -400});
    w().draw();
  }
  ASSERT_TRUE(w().find("written-file-written-in:src/file1299.ts"));
  EXPECT_FALSE(w().find("written-file-written-in:src/file1000.ts"));
  ASSERT_TRUE(w().click("written-file-written-in:src/file1299.ts"));
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/src/file1299.ts"});
  (void)w().save_png(std::string(VASDEL_BINARY_DIR) + "/views-context-written-scrolled.png");
}

}  // namespace

// The window's panels hand a clicked library item that names a page to the window's navigation,
// and one that names none to the browser by its address.
namespace window_panels_test {

using namespace views::context;

TEST(ContextPanelKinds, WordsGiveKindCodesAndNoneGivesTheDefault) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(ContextPanel::parse_kinds(Strings{"workspace", "Agent", "agent", "space", "x", "worktree"}),
            (std::vector<std::uint8_t>{3, 0, 2, 1}));
  EXPECT_EQ(ContextPanel::kinds_or_default({"space", "bogus", "agent"}), (std::vector<std::uint8_t>{2, 0}));
  EXPECT_EQ(ContextPanel::kinds_or_default({"bogus"}), (std::vector<std::uint8_t>{0, 3}));
}

// The window's context panel starts as the saved layout left it (shown or hidden, its tab, its
// scope); the mirror starts hidden on the library in the agent scope whatever the layout says.
TEST(WindowPanels, TheContextPanelStartsFromTheSavedLayoutAndTheMirrorFromNothing) {
  struct Case {
    bool context_open;
    std::optional<std::string> tab, scope;
    bool library_workspace;
    ContextView view;
    std::uint8_t scope_code;
  };
  const std::vector<Case> cases = {
      {true, "codebase", "space", true, ContextView::Codebase, 2},
      {false, "Codebase", std::nullopt, true, ContextView::Library, 3},
      {true, std::nullopt, "Space", false, ContextView::Library, 0},
      {false, "library", "", true, ContextView::Library, 3},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    records::ClientLayout layout;
    layout.context_open = c.context_open;
    layout.agent_panel_tab = c.tab;
    layout.library_scope = c.scope;
    layout.library_workspace = c.library_workspace;
    const auto panel = new_context_panel(h.app(), layout, {});
    const ContextPanel& p = panel.read(h.app());
    EXPECT_EQ(p.is_open(), c.context_open) << c.tab.value_or("-");
    EXPECT_EQ(p.remembered_view(), c.view) << c.tab.value_or("-");
    EXPECT_EQ(p.shown_scope(), c.scope_code) << c.scope.value_or("-");
    const auto mirror = new_mirror_context_panel(h.app(), panel);
    const ContextPanel& m = mirror.read(h.app());
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(m.remembered_view(), ContextView::Library);
    EXPECT_EQ(m.shown_scope(), 0);
  }
}

TEST(WindowPanels, LibraryItemsOpenTheirPageOrTheirAddress) {
  views_test::ViewHarness h;
  std::vector<ContextPanelEvent::Kind> pages;
  const auto context_panel =
      new_context_panel(h.app(), {}, {[&](const ContextPanelEvent& e, ui::App&) { pages.push_back(e.event); }});
  auto click = [&](records::LibraryItem item) {
    auto target = state::library::item_open_target(item);
    auto address = state::library::item_address(item);
    context_panel.read(h.app()).hooks.open_item(OpenItemEvent{std::move(item), std::move(target), std::move(address)},
                                                 h.app());
  };
  records::LibraryItem issue;
  issue.kind = "issue";
  issue.key = "ISS-4";
  issue.detail = "iss-4";
  issue.url = "https://tracker.example.org/iss-4";
  click(issue);
  records::LibraryItem request;
  request.kind = "pull-request";
  request.url = "https://github.com/acme/api/pull/42";
  request.space_id = "s1";
  click(request);
  records::LibraryItem link;
  link.kind = "link";
  link.url = "https://example.org/guide";
  click(link);
  ASSERT_EQ(pages.size(), 2u);
  const auto* opened_issue = std::get_if<context_panel_event::OpenIssue>(&pages[0]);
  ASSERT_TRUE(opened_issue);
  EXPECT_EQ(opened_issue->id, "iss-4");
  const auto* opened_request = std::get_if<context_panel_event::OpenPullRequest>(&pages[1]);
  ASSERT_TRUE(opened_request);
  EXPECT_EQ(opened_request->space, "s1");
  EXPECT_EQ(opened_request->number, 42u);
  const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
  ASSERT_EQ(calls.size(), 1u) << "a page opens in the window, not in the browser";
  EXPECT_EQ(calls[0].target, "https://example.org/guide");
}

}  // namespace window_panels_test

}  // namespace panel_test

// The file filter: best score first, equal scores in byte order of the paths (a prefix first),
// at most the panel's limit.
TEST(ContextPanelFileMatches, ScoreThenBytesThenTheLimit) {
  using Texts = std::vector<std::string>;
  const auto matches = [](const Texts& paths, std::string_view filter) {
    return state::codebase_tree::best_path_matches(paths, filter, views::context::ContextPanel::kMatchLimit);
  };
  const Texts texts = {"src/main.txt", "a/c.txt", "src", "a/b.txt", "zzz"};
  // "" scores every path 0: the ties go by bytes.
  EXPECT_EQ(matches(texts, ""), (Texts{"a/b.txt", "a/c.txt", "src", "src/main.txt", "zzz"}));
  EXPECT_TRUE(matches(texts, "qqq").empty());
  // "a/b\u00e9" and "a/zz" have as many characters, not as many bytes.
  EXPECT_EQ(matches(Texts{"a/zz", "a/b\u00e9"}, "a"), (Texts{"a/b\u00e9", "a/zz"}));
  Texts many;
  for (int i = 0; i < 250; ++i) many.push_back("src/file" + std::to_string(i) + ".cpp");
  many.push_back("docs/readme.md");
  EXPECT_EQ(matches(many, "file").size(), views::context::ContextPanel::kMatchLimit);
  EXPECT_EQ(matches(many, "readme"), Texts{"docs/readme.md"});
  // A better match comes first whatever its place in the list.
  const auto best = matches(Texts{"docs/a_main.md", "main.cpp"}, "main");
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best.front(), "main.cpp");
}

TEST(ContextPanelFileMatches, SortedMatchesCarryTheirScoresBestFirst) {
  using Texts = std::vector<std::string>;
  const Texts files = {"src/main.cpp", "src/app/main_window.cpp", "README.md", "docs/manual.md"};
  auto best = state::fuzzy::collect_text_hits(files, "main");
  views::context::ContextPanel::sort_file_matches(best);
  ASSERT_GE(best.size(), 2u);
  EXPECT_EQ(best[0].text, "src/main.cpp");
  EXPECT_EQ(best[0].score, state::fuzzy::score_match("main", "src/main.cpp"));
  EXPECT_GT(best[0].score, best[1].score);
  auto all = state::fuzzy::collect_text_hits(files, "");
  views::context::ContextPanel::sort_file_matches(all);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.front().text, "README.md");  // equal scores by path
}
