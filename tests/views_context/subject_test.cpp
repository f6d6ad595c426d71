// The pure steps behind the context panel: the subject of a pane, the views it offers, the plan's
// groups, the status and request wording, the written files' split, file trees and matches, and
// the library's groups.
#include <gtest/gtest.h>

#include "state/written_files.hpp"
#include "views/context/detail/library_search.hpp"
#include "views/context/detail/panel.hpp"
#include "views/context/detail/subject.hpp"
#include "views/context/window_panels.hpp"

namespace {

using namespace views::context;

// Each pane made here has the id "p1", so a test that puts two in one tab must rename one. Label,
// title, name and activity keep their defaults until the test sets them.
records::PaneSummary agent_pane(std::string conversation) {
  records::PaneSummary p;
  p.id = "p1";
  p.conversation_id = std::move(conversation);
  return p;
}

TEST(ContextSubject, BuiltFromTheSpaceThePaneAndItsConversation) {
  records::SpaceSummary space;
  space.id = "s1";
  space.name = "login-fix";
  space.kind = records::SpaceKind::Worktree;
  space.path = "/src/api/.worktrees/login-fix";
  space.git = records::GitInfo{};
  space.git->branch = "fix/login";
  space.appearance = records::IconAppearance{};
  space.appearance->color = "#22c55e";
  records::TabSummary tab;
  tab.id = "t1";
  records::ConversationSummary c;
  c.id = "c1";
  c.seat = "codex:work";
  c.activity = records::AgentActivity::Working;
  // The flags are done, then in progress: "read" is finished and "change" is the current step,
  // which the check on steps[1] relies on.
  c.steps = {{"read", true, false}, {"change", false, true}};
  c.last_action = "Bash: make";
  c.last_command = "make";
  c.written_paths = {"/src/api/.worktrees/login-fix/a.cpp"};
  c.pull_requests = {{"https://gitlab.com/a/b/-/merge_requests/4", 4}};

  auto pane = agent_pane("c1");
  // Set against the conversation's Working on purpose, so that the check on pane_state can tell
  // which of the two was taken.
  pane.activity = records::AgentActivity::Blocked;
  const auto s = build_focused_subject(space, tab, pane, {c});
  EXPECT_EQ(s.space_kind, records::SpaceKind::Worktree);
  EXPECT_EQ(s.branch, "fix/login");
  EXPECT_EQ(s.pane_state, records::AgentActivity::Blocked);  // the pane's own, not its conversation's
  EXPECT_EQ(s.seat, "codex:work");
  EXPECT_EQ(s.tool, std::nullopt);  // the pane names no tool; the seat stands for it
  EXPECT_EQ(s.subject_name, "login-fix");
  EXPECT_EQ(s.subject_id, "s1");
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_TRUE(s.steps[1].in_progress);
  EXPECT_EQ(s.command, "make");
  EXPECT_EQ(s.written_root, space.path);
  // The order matters as well as the content, since Alt and a digit pick a view by its position in
  // this list.
  EXPECT_EQ(ContextPanel::collect_available_views(s), (std::vector{ContextView::Library, ContextView::Codebase}));

  // A pane without an agent: no agent fields, only the Codebase view.
  records::PaneSummary shell;
  // This pane has no conversation id. The conversation is still passed in below, so the empty
  // fields show that it is matched by id and not just taken from the list.
  shell.id = "p2";
  const auto plain = build_focused_subject(space, tab, shell, {c});
  EXPECT_FALSE(plain.conversation_id);
  EXPECT_TRUE(plain.steps.empty());
  EXPECT_EQ(ContextPanel::collect_available_views(plain), std::vector{ContextView::Codebase});
  // No subject at all offers no views, not even Codebase.
  EXPECT_TRUE(ContextPanel::collect_available_views(std::nullopt).empty());
}

TEST(ContextSubject, ThePaneIsNamedByItsTitleElseItsNameElseItsLabel) {
  struct Case {
    std::optional<std::string> title, name;
    std::string want;
  };
  const Case cases[] = {{"Fix login", "claude", "Fix login"}, {std::nullopt, "claude", "claude"}, {std::nullopt, std::nullopt, "Terminal 2"}};
  for (const auto& c : cases) {
    auto pane = agent_pane("c1");
    // The label is set in every case, so the first two rows prove that a title or a name wins over
    // it and the third that it is the last resort.
    pane.label = "Terminal 2";
    pane.title = c.title;
    pane.name = c.name;
    EXPECT_EQ(build_focused_subject({}, {}, pane, {}).pane_name, c.want) << c.want;
  }
}

// The badges are the workbench's entries kept for the conversation, with what the loaded requests
// know of each; a conversation it keeps none for has none.
TEST(ContextSubject, PullRequestBadgesComeFromTheLoadedRequests) {
  records::SpaceSummary space;
  space.id = "s1";
  records::TabSummary tab;
  records::ConversationSummary c;
  c.id = "c1";
  // The conversation's own list holds two requests in every case, yet two of the cases expect no
  // badges: this list alone does not produce any.
  c.pull_requests = {{"https://github.com/a/b/pull/7", 7}, {"https://github.com/a/b/pull/8", 8}};
  // Keyed by conversation id. The entry for c2 is there to show that another conversation's
  // request 9 does not end up among the badges of c1.
  const records::PullRequestsByConversation loaded{
      {"c1", {{7, "https://github.com/a/b/pull/7", "MERGED", false}, {8, "https://github.com/a/b/pull/8", "OPEN", true}}},
      {"c2", {{9, "https://github.com/a/b/pull/9", "CLOSED", false}}}};
  const records::PullRequestsByConversation other{{"c2", {{9, "https://github.com/a/b/pull/9", "CLOSED", false}}}};
  struct Case {
    const char* what;
    const records::PullRequestsByConversation* map;
    std::vector<records::PullRequestBadge> want;
  };
  const Case cases[] = {
      {"the conversation's entry", &loaded, loaded.at("c1")},
      {"no entry for it", &other, {}},
      {"no map at all", nullptr, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(build_focused_subject(space, tab, agent_pane("c1"), {c}, k.map).pull_requests, k.want);
  }
}

TEST(ContextSubject, ShownViewAndAltDigits) {
  const std::vector<ContextView> library_only = {ContextView::Library};
  // The remembered Codebase stays remembered while only Library is offered.
  EXPECT_EQ(shown_view(library_only, ContextView::Codebase), ContextView::Library);
  // With nothing offered the result is None, even though a view is remembered.
  EXPECT_EQ(shown_view({}, ContextView::Library), ContextView::None);

  const std::vector<ContextView> both = {ContextView::Library, ContextView::Codebase};
  // The digit is a position counted from 1 in the offered views. Alt must be held, and Control or
  // Shift beside it makes the key mean nothing here.
  struct Case {
    const char* key;
    bool alt, control, shift;
    std::optional<ContextView> want;
  };
  // With two views offered, "1" and "2" are the valid digits; "3" lies past the end, "0" before
  // the start, and "a" is no digit.
  const Case cases[] = {
      {"1", true, false, false, ContextView::Library}, {"2", true, false, false, ContextView::Codebase},
      {"3", true, false, false, std::nullopt},          {"1", true, true, false, std::nullopt},
      {"1", true, false, true, std::nullopt},           {"1", false, false, false, std::nullopt},
      {"a", true, false, false, std::nullopt},          {"0", true, false, false, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(view_for_alt_digit(both, c.key, c.alt, c.control, c.shift, false), c.want) << c.key << c.alt << c.control;
  // Codebase is second when both views are offered, but here it stands alone as number 1, so "2"
  // finds nothing.
  EXPECT_FALSE(view_for_alt_digit({ContextView::Codebase}, "2", true, false, false, false));
}

TEST(ContextSubject, StepsSplitByTheAgentsState) {
  // Two steps, b and c, are marked as in progress, and d is neither done nor current. This tests
  // that at most one step is singled out.
  const std::vector<AgentStep> steps = {{"a", true, false}, {"b", false, true}, {"c", false, true}, {"d", false, false}};
  const auto working = split_steps(steps, records::AgentActivity::Working);
  ASSERT_TRUE(working.in_progress);
  // The first marked step wins; the second one, c, falls back among those still to do, so no step
  // is lost: 1 + 2 + 1 = 4.
  EXPECT_EQ(working.in_progress->text, "b");
  EXPECT_EQ(working.todo.size(), 2u);  // c and d
  EXPECT_EQ(working.done.size(), 1u);
  EXPECT_EQ(done_count(steps), 1u);
  // An agent that is idle, or whose activity is unknown, is working on nothing, so the marks on b
  // and c are ignored and b, c and d all count as to do.
  for (std::optional<records::AgentActivity> idle : {std::optional(records::AgentActivity::Idle),
                                                     std::optional<records::AgentActivity>()}) {
    const auto g = split_steps(steps, idle);
    EXPECT_FALSE(g.in_progress);
    EXPECT_EQ(g.todo.size(), 3u);
  }
  // Done, then not done and current, then not done.
  const std::vector<AgentStep> three = {{"a", true, false}, {"b", false, true}, {"c", false, false}};
  using Positions = std::vector<std::size_t>;
  // The arguments after the list are the range's start, its end, and the position of the current
  // step to leave out. Step 1 is left out here, so of the two unfinished steps only 2 remains.
  EXPECT_EQ(state::step_rows::todo_step_positions(three, 0, 3, 1), (Positions{2}));
  EXPECT_EQ(state::step_rows::todo_step_positions(three, 0, 3, std::nullopt), (Positions{1, 2}));
  // Positions count from the start of the whole list, not of the range: a range starting at 2
  // yields 2 and not 0.
  EXPECT_EQ(state::step_rows::todo_step_positions(three, 2, 3, std::nullopt), (Positions{2}));
  EXPECT_EQ(state::step_rows::done_step_positions(three, 0, 3), (Positions{0}));
  // The one finished step sits at 0, before this range begins.
  EXPECT_TRUE(state::step_rows::done_step_positions(three, 1, 3).empty());
}

TEST(ContextSubject, StatusAndRequestWording) {
  // One record is reused for all cases, so the loop must set pane state, ended flag and waiting
  // record each time; a field left over would colour the next case.
  FocusedAgentContext s;
  s.conversation_id = "c";
  struct Case {
    std::optional<records::AgentActivity> pane;
    bool ended;
    std::optional<records::WaitingKind> queue;
    const char* want;
  };
  // The rows fix the precedence. Ended beats a queued wait, a background wait beats Working, and a
  // wait of kind Other leaves Blocked as it is. No pane state at all reads as Idle.
  const Case cases[] = {
      {std::nullopt, false, std::nullopt, "Idle"},
      {records::AgentActivity::Working, false, std::nullopt, "Working"},
      {records::AgentActivity::Blocked, false, records::WaitingKind::Other, "Blocked"},
      {records::AgentActivity::Working, false, records::WaitingKind::Background, "Running in background"},
      {records::AgentActivity::Idle, false, records::WaitingKind::Queued, "Queued"},
      {records::AgentActivity::Idle, true, records::WaitingKind::Queued, "Ended"},
  };
  for (const auto& c : cases) {
    s.pane_state = c.pane;
    s.ended = c.ended;
    // The command "make" is in each waiting record but in none of the expected texts: the wording
    // depends on the kind of wait.
    s.queue_state = c.queue ? std::optional(records::AgentWaiting{*c.queue, "make", std::nullopt, 0}) : std::nullopt;
    EXPECT_EQ(status_text(s), c.want);
  }
  // The two badges have the same state and flag; it is the address that marks one as a pull
  // request and the other as a merge request.
  const records::PullRequestBadge hub{1, "https://github.com/a/b/pull/1", "open", false};
  const records::PullRequestBadge lab{2, "https://gitlab.com/a/b/-/merge_requests/2", "open", false};
  // One badge gives the singular and two give the plural. One of each kind is two badges in total,
  // so both words become plural.
  EXPECT_EQ(pull_request_label({hub}, false), "PR");
  EXPECT_EQ(pull_request_label({lab, lab}, false), "MRs");
  EXPECT_EQ(pull_request_label({hub, lab}, false), "PRs/MRs");
  // With the flag set, the wording no longer names the forge's term, even for a merge request.
  EXPECT_EQ(pull_request_label({lab}, true), "Update");
}

// The seven paths come down to five files: the first, second and last are all /w/src/a.cpp once
// separators are made alike, which leaves src/a.cpp and src/b inside, and three files outside.
TEST(ContextSubject, WrittenFilesSplitByTheAgentsFolder) {
  const auto split = state::written_files::split_written_files(
      {"/w/src/a.cpp", "\\w\\src\\a.cpp", "/w/src/b/", "/etc/z.conf", "/etc/a.conf", "/home/u/.env", "/w/src/a.cpp"}, "/w",
      std::optional<std::string>("/home"));
  ASSERT_EQ(split.inside.size(), 2u);  // the backslash and trailing-slash forms count once
  EXPECT_EQ(split.inside[0].first, "src/a.cpp");
  EXPECT_EQ(split.inside[1].first, "src/b");
  // Files outside are grouped by folder: /etc holds two, and /home/u holds .env.
  ASSERT_EQ(split.outside.size(), 2u);
  EXPECT_EQ(split.outside[0].folder, "/etc");
  ASSERT_EQ(split.outside[0].files.size(), 2u);
  // Files are sorted within their folder, as z.conf was given before a.conf.
  EXPECT_EQ(split.outside[0].files[0].name, "a.conf");
  EXPECT_EQ(split.outside[1].display, "u");  // relative to the second root

  // Outside the second root, folders under the host's home folder read from "~".
  const auto homed = state::written_files::split_written_files({"/home/u/.env", "/home/u/notes/todo.md", "/home/uv/x", "/etc/z.conf"}, "/w",
                                         std::nullopt, std::optional<std::string>("/home/u/"));
  std::vector<std::string> shown;
  for (const auto& g : homed.outside) shown.push_back(g.display);
  // The groups are ordered by their real folders, not by what is shown: /home/u, /home/u/notes,
  // /home/uv, with /etc before them. Sorting the shown texts would put "~" last. /home/uv keeps
  // its full path because it only shares its first letters with the home folder, whose trailing
  // slash makes no difference.
  EXPECT_EQ(shown, (std::vector<std::string>{"/etc", "~", "~/notes", "/home/uv"}));

  // A folder that only begins like the root is outside it.
  EXPECT_TRUE(state::written_files::split_written_files({"/work/x"}, "/w", std::nullopt).inside.empty());
}

TEST(ContextSubject, FileTrees) {
  const auto tree = build_file_tree({"src/b.cpp", "src/a.cpp", "README", "src/util/x.hpp", "docs/d.md"});
  // Writes the rows as text, two spaces for each level and a slash after folders, so that order,
  // depth and kind are compared in one string.
  auto names = [](const std::vector<FileRow>& rows) {
    std::string out;
    for (const auto& r : rows) out += std::string(r.depth * 2, ' ') + r.name + (r.folder ? "/" : "") + "\n";
    return out;
  };
  // With no folder open, just the top level is listed: folders first, then files, each sorted by
  // name, so README comes after src.
  EXPECT_EQ(names(tree_rows(tree, {})), "docs/\nsrc/\nREADME\n");
  // The set names the open folders. Opening src lists its direct children, while util within it
  // stays closed, so x.hpp does not appear.
  EXPECT_EQ(names(tree_rows(tree, {"src"})),
            "docs/\nsrc/\n  util/\n  a.cpp\n  b.cpp\nREADME\n");

}

TEST(ContextSubject, LibraryGroupsInKindOrderWithTheForgesWording) {
  // Every item has the same key "k". Both pull requests are still counted below, so items are not
  // merged by key.
  auto item = [](std::string kind, std::optional<std::string> url = std::nullopt) {
    records::LibraryItem i;
    i.kind = std::move(kind);
    i.key = "k";
    i.url = std::move(url);
    return i;
  };
  // The kinds are deliberately out of order and include one that is not recognised. Five items
  // give three groups: "unknown" is dropped, and the two requests share one group.
  const std::vector<records::LibraryItem> items = {item("file"), item("unknown"), item("pull-request"), item("issue"),
                                                   item("pull-request", "https://gitlab.com/a/-/merge_requests/1")};
  const auto groups = views::library::LibrarySearch::collect_sections(items, false);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].kind, "pull-request");
  // An item without an address counts as a pull request and the other one is a merge request,
  // hence the mixed label.
  EXPECT_EQ(groups[0].label, "Pull & merge requests");
  EXPECT_EQ(groups[0].items.size(), 2u);
  EXPECT_EQ(groups[1].kind, "issue");
  EXPECT_EQ(groups[2].kind, "file");
  EXPECT_EQ(views::library::LibrarySearch::collect_sections({item("pull-request")}, false)[0].label, "Pull requests");
  EXPECT_EQ(views::library::LibrarySearch::collect_sections({item("pull-request", "https://gitlab.com/x")}, false)[0].label, "Merge requests");
  // The flag changes the label alone; the same item gives "Pull requests" without it.
  EXPECT_EQ(views::library::LibrarySearch::collect_sections({item("pull-request")}, true)[0].label, "Updates to review");
  EXPECT_TRUE(views::library::LibrarySearch::collect_sections({item("other")}, false).empty());

  // A file written by two agents is offered with the later one.
  records::LibraryItem first = item("file"), second = item("file"), unowned = item("file"), nameless = item("file");
  // The fourth item, nameless, gets a conversation but no path, so it has nothing to be filed
  // under.
  first.path = second.path = unowned.path = "src/a.cpp";
  first.conversation_id = "c1";
  second.conversation_id = "c2";
  nameless.conversation_id = "c3";
  // Order decides: second replaces c1 with c2 for the shared path. The unowned item comes after it
  // with no conversation, and must not clear what is there.
  const std::vector<const records::LibraryItem*> files = {&first, &second, &unowned, &nameless};
  EXPECT_EQ(views::library::LibrarySearch::map_path_conversations(files), (std::map<std::string, std::string>{{"src/a.cpp", "c2"}}));
  EXPECT_EQ(scope_number("worktree"), 1);
  EXPECT_EQ(scope_label(3), "This workspace");
}

// A focused file pane stands for the agent that wrote the file: the remembered agent pane when its
// agent wrote it, else the first writer over all tabs, else the remembered pane, else itself.
TEST(ContextSubject, AFilePaneStandsForTheAgentThatWroteIt) {
  // The file panes all show /src/api/a.cpp, the same full path that the writers' written_paths
  // hold, which is what links a file to its agent.
  auto pane = [](std::string id, std::optional<std::string> conversation, bool file = false) {
    records::PaneSummary p;
    p.id = std::move(id);
    p.conversation_id = std::move(conversation);
    if (file) p.file = records::PaneFileRef{"/src/api/a.cpp", "a.cpp"};
    return p;
  };
  records::TabSummary one, two;
  one.id = "t1";
  one.panes = {pane("p-file", std::nullopt, true), pane("p-shell", std::nullopt), pane("p-other", "c-other")};
  two.id = "t2";
  two.panes = {pane("p-writer", "c-writer"), pane("p-late", "c-late")};
  // The tabs are copied here, so their panes must be filled in before this line.
  const std::vector<records::TabSummary> tabs = {one, two};
  records::ConversationSummary writer, late, other;
  writer.id = "c-writer";
  writer.written_paths = {"/src/api/a.cpp"};
  late.id = "c-late";
  late.written_paths = {"/src/api/a.cpp"};
  other.id = "c-other";
  other.written_paths = {"/src/api/b.cpp"};
  // Both writer and late wrote a.cpp, and writer comes first in this list as well as in the panes
  // of t2. The third, other, wrote only b.cpp and so does not match.
  const std::vector<records::ConversationSummary> all = {writer, late, other};
  struct Case {
    const char* name;
    std::optional<std::string> remembered;
    std::vector<records::ConversationSummary> conversations;
    const char* chosen;
    const char* tab;
  };
  // In the first row p-late is chosen although p-writer comes earlier, so being remembered counts
  // for more than order. The rows that pass just other have no writer of a.cpp left, which brings
  // the later fallbacks into play.
  const Case cases[] = {
      {"the remembered pane wrote it", "p-late", all, "p-late", "t2"},
      {"else the first writer in any tab", "p-other", all, "p-writer", "t2"},
      {"else the remembered pane", "p-other", {other}, "p-other", "t1"},
      {"else the file pane itself", std::nullopt, {other}, "p-file", "t1"},
      {"a remembered id naming a file pane does not count", "p-file", {other}, "p-file", "t1"},
  };
  for (const auto& c : cases) {
    // The focused pane is always p-file in the first tab; what varies is the remembered id and the
    // known conversations.
    const auto got = pick_context_pane(tabs, tabs[0], tabs[0].panes[0], c.remembered, c.conversations);
    ASSERT_TRUE(got.pane && got.tab) << c.name;
    EXPECT_EQ(got.pane->id, c.chosen) << c.name;
    // The tab returned is the one holding the chosen pane, which may not be the focused one:
    // p-writer comes back with t2.
    EXPECT_EQ(got.tab->id, c.tab) << c.name;
  }
  // A pane that shows no file stands for itself.
  const auto self = pick_context_pane(tabs, tabs[0], tabs[0].panes[1], "p-writer", all);
  // The remembered pane is an agent's and did write a file, yet it is ignored, because the focused
  // pane shows none.
  EXPECT_EQ(self.pane->id, "p-shell");
}

// The workbench's subject is its focused pane's: without a focused pane, or with one its focused
// tab does not hold, there is none.
TEST(ContextSubject, AWorkbenchWithoutItsFocusedPaneGivesNoSubject) {
  records::SpaceSummary space;
  space.id = "s1";
  records::TabSummary tab;
  tab.id = "t1";
  tab.panes = {agent_pane("c1")};
  tab.panes.push_back(agent_pane("c2"));
  // agent_pane gave this one "p1" too; without a new id the lookup of "p2" would find no pane.
  tab.panes.back().id = "p2";
  const std::vector<records::TabSummary> tabs = {tab};
  const std::vector<records::ConversationSummary> none;
  const struct {
    std::optional<std::string> tab, pane;
    // Also says whether a subject is expected at all: no value here means there should be none.
    std::optional<std::string> conversation;
  } cases[] = {
      {"t1", "p2", "c2"},
      {"t1", std::nullopt, std::nullopt},
      {"t1", "gone", std::nullopt},
      {"other", "p2", std::nullopt},
  };
  for (const auto& c : cases) {
    // The focus holds the addresses of the space and the tabs, so both must outlive it. In the
    // last case p2 does exist, but the focused tab "other" does not, so the pane is not searched
    // for elsewhere.
    const WorkbenchFocus focus{&space, &tabs, c.tab, c.pane, std::nullopt, nullptr, {}};
    const auto subject = workbench_subject(focus, none);
    SCOPED_TRACE(c.pane.value_or("no pane"));
    ASSERT_EQ(subject.has_value(), c.conversation.has_value());
    if (subject) {
      // The list of conversations passed in is empty, so this id comes from the pane itself.
      EXPECT_EQ(subject->conversation_id, c.conversation);
    }
  }
}

// What the conversation waits for shows, whole, only while its pane is idle; the pane's own
// waiting record is not the conversation's.
TEST(ContextSubject, AWaitShowsOnlyWhileThePaneIsIdle) {
  records::SpaceSummary space;
  space.id = "s1";
  records::TabSummary tab;
  tab.id = "t1";
  records::ConversationSummary c;
  c.id = "c1";
  // Every field is filled in, so that comparing the whole record would show any part lost on the
  // way.
  const records::AgentWaiting queued{records::WaitingKind::Queued, "make test", 2, 1765929420000};
  c.waiting = queued;
  const struct {
    const char* what;
    std::optional<records::AgentActivity> activity;
    // Gives the pane a waiting record of its own, to show that it does not stand in for the
    // conversation's.
    bool pane_waits;
    std::optional<records::AgentWaiting> want;
  } cases[] = {
      {"working", records::AgentActivity::Working, false, std::nullopt},
      {"working, the pane waiting too", records::AgentActivity::Working, true, std::nullopt},
      {"blocked", records::AgentActivity::Blocked, false, std::nullopt},
      {"idle", records::AgentActivity::Idle, false, queued},
      {"no activity reported, read as idle", std::nullopt, false, queued},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto pane = agent_pane("c1");
    pane.activity = k.activity;
    // Kind and command both differ from the conversation's record, so a mix-up could not pass as
    // the expected value.
    if (k.pane_waits) pane.waiting = records::AgentWaiting{records::WaitingKind::Background, "npm ci", std::nullopt, 0};
    EXPECT_EQ(build_focused_subject(space, tab, pane, {c}).queue_state, k.want);
  }
  auto idle = agent_pane("c1");
  idle.activity = records::AgentActivity::Idle;
  // Follows the wait through both steps: the idle pane lets the record into queue_state, and
  // status_text turns its kind into the word.
  EXPECT_EQ(status_text(build_focused_subject(space, tab, idle, {c})), "Queued");
  // Without a conversation there is nothing it waits for, whatever the pane says.
  auto shell = agent_pane("gone");
  // The pane is idle and has a waiting record, so the unmatched conversation id "gone" is the one
  // thing that keeps the wait from showing.
  shell.activity = records::AgentActivity::Idle;
  shell.waiting = queued;
  EXPECT_EQ(build_focused_subject(space, tab, shell, {c}).queue_state, std::nullopt);
}

// The workbench's subject override names the context's subject: kind 2 with a list gives the
// list's first entry, anything else the space; the kinds and the further record are handed on.
TEST(ContextSubject, TheSubjectOverrideNamesTheSubject) {
  records::SpaceSummary space;
  space.id = "s1";
  space.name = "api";
  records::TabSummary tab;
  tab.id = "t1";
  // Each entry is an id, then a name. There are two so that the first row can tell the first entry
  // from the last.
  const std::vector<SubjectEntry> listed = {{"i-7", "Fix login"}, {"i-8", "Docs"}};
  const std::vector<SubjectEntry> empty;
  const struct {
    const char* what;
    std::uint8_t kind;
    // Null means that no list was given; an empty list is a different input with the same outcome,
    // the space as subject.
    const std::vector<SubjectEntry>* list;
    bool further;
    const char* name;
    const char* id;
    // Kind 2 is shown as 1 when the list supplies the subject, and stays 2 when it cannot. Other
    // kinds are shown as given.
    std::uint8_t shown_kind;
  } cases[] = {
      {"kind 2 with a list", 2, &listed, true, "Fix login", "i-7", 1},
      {"kind 2 with an empty list", 2, &empty, false, "api", "s1", 2},
      {"kind 2 without a list", 2, nullptr, false, "api", "s1", 2},
      {"another kind with a list", 1, &listed, false, "api", "s1", 1},
      {"kind 0", 0, &listed, true, "api", "s1", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The conversations are left empty and the request map null, as the subject's name and id do
    // not depend on either.
    const auto s = build_focused_subject(space, tab, agent_pane("c1"), {}, nullptr, WorkbenchSubject{k.kind, k.list, k.further});
    EXPECT_EQ(s.subject_name, k.name);
    EXPECT_EQ(s.subject_id, k.id);
    // The kind as given is kept beside the shown one: in the first row they are 2 and 1.
    EXPECT_EQ(s.subject_kind, k.kind);
    EXPECT_EQ(s.shown_subject_kind, k.shown_kind);
    EXPECT_EQ(s.further_subject_held, k.further);
    EXPECT_EQ(s.space_id, "s1");  // the space stays the space
  }
}

}  // namespace
