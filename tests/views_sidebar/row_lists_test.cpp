// The sidebar's row lists: a conversation's step lines, the ids a row stands for, sort options,
// a workspace's document tree and the rows' menus.
#include <gtest/gtest.h>

#include "views/sidebar/detail/row_lists.hpp"
// Both kinds of step lines in one file: their names must not clash.
#include "views/sidebar/agent_row_lines.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

TEST(RecordLists, StepLinesOfAConversation) {
  using views::sidebar::DoneStepIndices;
  using views::sidebar::StepDetail;
  using views::sidebar::StepIndexLine;
  auto step = [](bool done, bool current) { return records::ConversationStep{"s", done, current}; };
  // The current step is the first not done with the mark, and only when asked for.
  const std::vector<records::ConversationStep> steps = {step(true, true), step(false, false), step(false, true),
                                                        step(false, true), step(true, false)};
  EXPECT_EQ(views::sidebar::build_step_lines(steps, true),
            (std::vector<StepDetail>{StepIndexLine{1, false}, StepIndexLine{2, true}, StepIndexLine{3, false}, DoneStepIndices{{0, 4}}}));
  EXPECT_EQ(views::sidebar::build_step_lines(steps, false),
            (std::vector<StepDetail>{StepIndexLine{1, false}, StepIndexLine{2, false}, StepIndexLine{3, false}, DoneStepIndices{{0, 4}}}));
  EXPECT_EQ(views::sidebar::build_step_lines({step(true, false), step(true, false)}, true),
            (std::vector<StepDetail>{DoneStepIndices{{0, 1}}}));
  EXPECT_TRUE(views::sidebar::build_step_lines({}, true).empty());
}

TEST(RecordLists, RowIdsSortOptionsAndTheDocumentTree) {
  records::TabSummary t1, t2;
  t1.id = "T1", t2.id = "T2";
  records::PaneSummary only;
  only.id = "P";
  // A row showing the only pane of its tab still stands for the tab.
  EXPECT_EQ(views::sidebar::collect_row_tab_ids({{views::sidebar::TabRow::Pane{&t1, &only}}, {views::sidebar::TabRow::Tab{&t2}}}), (std::vector<std::string>{"T1", "T2"}));
  records::SpaceSummary s1;
  s1.id = "s1";
  EXPECT_EQ(views::sidebar::collect_row_space_ids({&s1}), std::vector<std::string>{"s1"});

  const auto options = views::sidebar::Sidebar::make_sort_options({"By state", "By space"});
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].label, "By state");
  EXPECT_EQ(options[1].label, "By space");
  EXPECT_FALSE(options[1].count.has_value());

  const std::vector<records::VaultEntry> tree = {
      records::VaultEntry::Folder{"docs", "docs", {records::VaultEntry::File{"docs/a.md", "a.md"}}},
      records::VaultEntry::Folder{"empty", "empty", {}}, records::VaultEntry::File{"todo.md", "todo.md"}};
  const auto root = views::sidebar::build_vault_root("w1", "Acme", tree);
  EXPECT_EQ(root.id, "@w1");
  EXPECT_EQ(root.label, "Acme");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].id, "@w1/docs");
  EXPECT_TRUE(root.children[0].folder);
  ASSERT_EQ(root.children[0].children.size(), 1u);
  EXPECT_EQ(root.children[0].children[0].id, "@w1/docs/a.md");
  EXPECT_EQ(root.children[0].children[0].label, "a.md");
  EXPECT_TRUE(root.children[1].children.empty());
  EXPECT_FALSE(root.children[2].folder);
}

TEST(RecordLists, OneOpenInNewTabPerMenu) {
  using views::menu::MenuEntry;
  std::vector<MenuEntry> rest;
  rest.push_back(MenuEntry::item("Open in new tab"));
  rest.push_back(MenuEntry::separator());
  rest.push_back(MenuEntry::item("open in new tab"));  // other words: kept
  rest.push_back(MenuEntry::item("Open in new tab"));
  rest.push_back(MenuEntry::item("Rename"));
  const auto menu = views::menu::add_open_in_new_tab_entry(
      std::move(rest), views::NavTarget{views::NavTarget::Page{views::page_location::Home{}}}, {});
  std::vector<std::string> labels;
  for (const auto& e : menu) labels.push_back(e.is_separator() ? "-" : e.label);
  // The entry and its separator come first; the row's entries follow, its own separator right
  // after the first one dropped.
  EXPECT_EQ(labels, (std::vector<std::string>{"Open in new tab", "-", "open in new tab", "Rename"}));
}

}  // namespace
