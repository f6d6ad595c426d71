// What the rows under a space show for its tabs and panes: which tabs get a row and in what
// order, titles, tooltips, glyphs and step counters.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

namespace sb = views::sidebar;
using records::ConversationSummary;
using records::PaneSummary;
using records::TabSummary;

TabSummary tab(std::string id, std::uint32_t number, std::size_t panes) {
  TabSummary t;
  t.id = std::move(id);
  t.space_id = "s";
  t.number = number;
  t.label = "tab " + t.id;
  for (std::size_t i = 0; i < panes; ++i) {
    PaneSummary p;
    p.id = t.id + "-p" + std::to_string(i);
    p.number = static_cast<std::uint32_t>(i + 1);
    p.label = "pane";
    t.panes.push_back(p);
  }
  return t;
}

std::vector<std::string> row_ids(const std::vector<sb::TabRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.tab().id + (std::holds_alternative<sb::TabRow::Pane>(r.row) ? ":1" : ":n"));
  return out;
}

TEST(TabRows, OrderPairingAndFilter) {
  // 3 before 2 in the host's list, two tabs numbered 5 in the host's order, one without panes.
  const std::vector<TabSummary> tabs = {tab("c", 3, 2), tab("b", 2, 1), tab("e1", 5, 1), tab("empty", 1, 0),
                                        tab("e2", 5, 3)};
  const auto all = sb::Sidebar::collect_tab_rows(tabs);
  EXPECT_EQ(row_ids(all), (std::vector<std::string>{"b:1", "c:n", "e1:1", "e2:n"}));
  EXPECT_EQ(sb::collect_row_tab_ids(all), (std::vector<std::string>{"b", "c", "e1", "e2"}));
  EXPECT_EQ(row_ids(sb::keep_listed_entries(all, std::nullopt)), row_ids(all));

  // Listed tabs keep the entries' order, not the list's.
  const auto some = sb::keep_listed_entries(all, std::vector<TabSummary>{tab("e2", 0, 0), tab("c", 0, 0)});
  EXPECT_EQ(row_ids(some), (std::vector<std::string>{"c:n", "e2:n"}));
  EXPECT_TRUE(sb::keep_listed_entries(all, std::vector<TabSummary>{}).empty());
}

TEST(TabRows, TitlesAndTooltips) {
  // A tab's title parts: its label, and its number before it only while tabs are named both ways
  // and the label comes from the agent, or from a name on a tab whose one pane runs a tool.
  auto t = tab("t", 4, 1);
  struct Case {
    records::TabNaming naming;
    records::LabelSource source;
    std::optional<std::string> tool;
    const char* label;
    records::TabTitleParts want;
  };
  using records::LabelSource;
  using records::TabNaming;
  for (const auto& c : std::vector<Case>{
           {TabNaming::Agent, LabelSource::Name, "claude", "Build", {std::nullopt, "Build"}},
           {TabNaming::Agent, LabelSource::Agent, "claude", "Fix login", {std::nullopt, "Fix login"}},
           {TabNaming::Number, LabelSource::Name, "claude", "Build", {std::nullopt, "Build"}},
           {TabNaming::Number, LabelSource::Number, "claude", "4", {std::nullopt, "4"}},
           {TabNaming::Both, LabelSource::Agent, std::nullopt, "Fix login", {"4", "Fix login"}},
           {TabNaming::Both, LabelSource::Name, "claude", "Build", {"4", "Build"}},
           {TabNaming::Both, LabelSource::Name, std::nullopt, "Build", {std::nullopt, "Build"}},
           {TabNaming::Both, LabelSource::Number, "claude", "4", {std::nullopt, "4"}}}) {
    t.naming = c.naming;
    t.label_source = c.source;
    t.label = c.label;
    t.name = c.source == LabelSource::Name ? std::optional<std::string>(c.label) : std::nullopt;
    t.panes[0].tool = c.tool;
    EXPECT_EQ(records::TabSummary::make_title_parts(t), c.want) << static_cast<int>(c.naming) << " " << static_cast<int>(c.source);
  }
  // A tab not named by anyone goes by the host's label, also when it shows a file.
  t.naming = TabNaming::Agent;
  t.label_source = LabelSource::Number;
  t.label = "5";
  t.name.reset();
  t.panes[0].file = records::PaneFileRef{"/repo/package.json", "package.json"};
  EXPECT_EQ(records::TabSummary::make_title_parts(t), (records::TabTitleParts{std::nullopt, "5"}));
  t.label_source = LabelSource::Name;
  t.label = t.name.emplace("deps");
  EXPECT_EQ(records::TabSummary::make_title_parts(t).label, "deps");
  t.panes[0].file.reset();
  t.panes[0].tool.reset();
  t.label = "Build";
  t.name = "Build";
  t.label_source = LabelSource::Name;

  // A pane's title parts: its name (even empty), else its title unless panes go by number, else
  // its file's name, else its label alone; the number only when tabs are named both ways; the
  // title beside a name unless panes go by number.
  PaneSummary no_name = t.panes[0];  // labelled "pane"
  no_name.title = "running tests";
  PaneSummary named = no_name;
  named.name = "Checks";
  PaneSummary untitled_name = no_name;
  untitled_name.name = "";
  PaneSummary file_only = no_name;
  file_only.title.reset();
  file_only.file = records::PaneFileRef{"/src/app/main.cpp", "main.cpp"};
  PaneSummary bare = file_only;
  bare.file.reset();
  bare.label = "Tab 4";
  struct PaneCase {
    const PaneSummary* pane;
    records::TabNaming naming;
    records::PaneTitleParts want;
  };
  for (const auto& c : std::vector<PaneCase>{
           {&named, records::TabNaming::Number, {"Checks", std::nullopt, std::nullopt}},
           {&named, records::TabNaming::Both, {"Checks", "1", "running tests"}},
           {&named, records::TabNaming::Agent, {"Checks", std::nullopt, "running tests"}},
           {&untitled_name, records::TabNaming::Agent, {"", std::nullopt, "running tests"}},
           {&no_name, records::TabNaming::Both, {"running tests", "1", std::nullopt}},
           {&no_name, records::TabNaming::Number, {"pane", std::nullopt, std::nullopt}},
           {&file_only, records::TabNaming::Number, {"main.cpp", std::nullopt, std::nullopt}},
           {&bare, records::TabNaming::Both, {"Tab 4", std::nullopt, std::nullopt}}}) {
    EXPECT_EQ(records::PaneSummary::make_title_parts(*c.pane, c.naming), c.want)
        << c.pane->name.value_or("(none)") << " " << static_cast<int>(c.naming);
  }

  // The single-pane row's tooltip, by what the pane shows.
  auto numbered = tab("n", 2, 1);
  numbered.label = "Tab 2";
  numbered.label_source = records::LabelSource::Number;
  auto file = numbered.panes[0];
  file.file = records::PaneFileRef{"/src/app/main.cpp", "main.cpp"};
  auto agent = numbered.panes[0];
  agent.tool = "coder";
  auto unknown = numbered.panes[0];
  unknown.conversation_id = "c9";
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, file, "/src/app"), "/src/app/main.cpp");
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, numbered.panes[0], "/src/app"), "/src/app");
  EXPECT_EQ(sb::describe_tab_row_hint(t, t.panes[0], "/src/app"), "Build");
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, agent, "/src/app"), "coder \u00B7 started in terminal Tab 2");
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, unknown, "/src/app"), std::nullopt);
  // An agent's pane whose conversation the sidebar does not know still says what runs in it.
  auto agent_conversation = agent;
  agent_conversation.conversation_id = "c9";
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, agent_conversation, "/src/app"), "coder \u00B7 started in terminal Tab 2");
  // A conversation the sidebar lists names the row, whether or not a tool runs it.
  std::vector<ConversationSummary> listed(1);
  listed[0].id = "c9";
  listed[0].title = "Port the importer";
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, agent_conversation, "/src/app", listed), "Port the importer");
  EXPECT_EQ(sb::describe_tab_row_hint(numbered, unknown, "/src/app", listed), "Port the importer");

  // What the row is called: a label, or the conversation the pane shows.
  using Kind = records::PaneRowLabel::Kind;
  const struct {
    const TabSummary* tab;
    const PaneSummary* pane;
    records::PaneRowLabel want;
  } rows[] = {
      {&numbered, &file, {Kind::Label, "/src/app/main.cpp"}},
      {&numbered, &unknown, {Kind::Conversation, "c9"}},
      {&numbered, &agent_conversation, {Kind::Conversation, "c9"}},
      {&numbered, &numbered.panes[0], {Kind::Label, "the folder"}},
      {&t, &t.panes[0], {Kind::Label, "Build"}},
      {&numbered, &agent, {Kind::Label, "coder \u00B7 started in terminal Tab 2"}},
  };
  for (const auto& r : rows) EXPECT_EQ(PaneSummary::row_label(*r.tab, *r.pane, "the folder"), r.want) << r.want.text;
}

ConversationSummary conversation(std::string_view json_text) {
  auto c = json::read<ConversationSummary>(json_text);
  EXPECT_TRUE(c.has_value()) << json_text;
  return c ? *c : ConversationSummary{};
}

TEST(TabRows, PaneGlyphsAndStepCounters) {
  auto conv = [](std::string extra) {
    if (extra.find("\"steps\"") == std::string::npos) extra += R"(, "steps": [])";
    if (extra.find("\"activity\"") == std::string::npos) extra += R"(, "activity": "idle")";
    return conversation(R"({"id": "c1", "seat": "coder:me", "agentSessionId": "", "mode": "terminal", "spaceId": "s",
                           "title": "t", "terminalOpen": false, "lastActivityAt": 0)" + extra + "}");
  };
  const std::string three_done = R"(, "steps": [{"text": "a", "done": true}, {"text": "b", "done": true},
                                               {"text": "c", "done": true}])";
  PaneSummary pane;
  pane.id = "p";
  pane.conversation_id = "c1";
  struct Case {
    const char* name;
    std::string conversation;  // empty: the sidebar does not know it
    PaneSummary pane;
    sb::PaneGlyph want;
  };
  PaneSummary with_tool = pane;
  with_tool.tool = "writer";
  with_tool.activity = records::AgentActivity::Working;
  PaneSummary file_pane = pane;
  file_pane.file = records::PaneFileRef{"/a/b.rs", "b.rs"};
  using K = sb::PaneGlyph::Kind;
  using State = state::agent_status::AgentRowState;
  const std::vector<Case> cases = {
      {"done, not seen", R"(, "activity": "idle")" + three_done, pane, {K::Conversation, "coder", State::Done}},
      {"seen", R"(, "activity": "idle", "seen": true)" + three_done, pane, {K::Conversation, "coder", State::Idle}},
      {"no steps is never done", R"(, "activity": "idle", "steps": [])", pane, {K::Conversation, "coder", State::Idle}},
      {"working wins over a queued wait",
       R"(, "activity": "working", "waiting": {"kind": "queued", "command": "make", "since": 0})", pane,
       {K::Conversation, "coder", State::Working}},
      {"idle and queued", R"(, "activity": "idle", "waiting": {"kind": "queued", "command": "make", "since": 0})" + three_done,
       pane, {K::Conversation, "coder", State::Queued}},
      {"the pane's tool names the logo", R"(, "activity": "blocked")", with_tool,
       {K::Conversation, "writer", State::NeedsYou}},
      {"unknown conversation with a tool", "", with_tool, {K::Agent, "writer", State::Working}},
      {"unknown conversation showing a file", "", file_pane, {K::File, "", std::nullopt}},
      {"nothing known", "", pane, {K::Terminal, "", std::nullopt}},
  };
  for (const auto& c : cases) {
    std::vector<ConversationSummary> list;
    if (!c.conversation.empty()) list.push_back(conv(c.conversation));
    EXPECT_EQ(sb::classify_pane_glyph(c.pane, list), c.want) << c.name;
  }

  const std::vector<ConversationSummary> list = {
      conv(R"(, "steps": [{"text": "a", "done": true}, {"text": "b", "done": true}, {"text": "c", "done": false},
                          {"text": "d", "done": false}, {"text": "e", "done": false}])")};
  EXPECT_EQ(sb::step_progress_text(pane, list), "2/5");
  EXPECT_EQ(sb::step_progress_text(pane, {conv(R"(, "steps": [])")}), std::nullopt);
  EXPECT_EQ(sb::step_progress_text(pane, {}), std::nullopt);
}

TEST(TabRows, DiscoveredWorktreeLabels) {
  EXPECT_EQ(sb::discovered_worktree_label("/home/u/src/app-feature", std::nullopt), "app-feature");
  EXPECT_EQ(sb::discovered_worktree_label("/home/u/src/app", std::string("feature/login")), "feature/login");
  EXPECT_EQ(sb::discovered_worktree_label("/home/u/src/app/", std::nullopt), "");
  EXPECT_EQ(sb::discovered_worktree_label("C:\\src\\app", std::nullopt), "C:\\src\\app");
}

}  // namespace
