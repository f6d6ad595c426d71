// The split tab's layout miniature in the sidebar's hover card: where its panes' tiles stand, and
// the card around them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "views/model/agent_status/agent_status.hpp"
#include "views/sidebar/detail/tabs_layout_preview.hpp"

namespace layout_preview_test {

namespace {

using blocks_test::children_of;
using blocks_test::Fixture;

records::PaneLayout pane_leaf(std::string id) { return records::PaneLayout::Pane{std::move(id)}; }

records::PaneLayout pane_split(records::SplitDirection direction, float ratio, records::PaneLayout first,
                               records::PaneLayout second) {
  records::PaneLayout::Split split;
  split.id = "split";
  split.direction = direction;
  split.ratio = ratio;
  split.first = std::move(first);
  split.second = std::move(second);
  return split;
}

TEST(LayoutPreview, PanesArePlacedByTheSplitRatiosInLayoutOrder) {
  records::TabSummary tab;
  tab.label = "Work";
  tab.naming = records::TabNaming::Agent;
  records::PaneSummary shell, agent, file;
  shell.id = "p-shell";
  shell.label = "zsh";
  agent.id = "p-agent";
  agent.label = "Fix the build";
  agent.conversation_id = "c-1";
  agent.tool = "claude";
  agent.activity = records::AgentActivity::Blocked;
  file.id = "p-file";
  file.label = "main.rs";
  file.file = records::PaneFileRef{"/repo/src/main.rs", "main.rs"};
  tab.panes = {file, agent, shell};
  // Left quarter: the agent; right: the shell over a pane the host does not list, then the file
  // below a split whose ratio is past 1 (held to 1).
  tab.layout = pane_split(
      records::SplitDirection::Right, 0.25f, pane_leaf("p-agent"),
      pane_split(records::SplitDirection::Down, 0.5f, pane_split(records::SplitDirection::Right, 0.5f, pane_leaf("p-shell"), pane_leaf("p-gone")),
                 pane_split(records::SplitDirection::Down, 1.7f, pane_leaf("p-file"), pane_leaf("p-gone-too"))));
  const auto panes = views::sidebar::tabs::make_layout_preview(tab, std::string("p-shell"));
  ASSERT_EQ(panes.size(), 3u);
  EXPECT_EQ(panes[0].agent_tool, std::optional<std::string>("claude"));
  EXPECT_EQ(panes[0].badge_state, static_cast<std::uint8_t>(state::agent_status::AgentRowState::NeedsYou));
  EXPECT_TRUE(panes[0].tint);
  EXPECT_FALSE(panes[0].accent);
  EXPECT_FLOAT_EQ(panes[0].width, 0.25f);
  EXPECT_FLOAT_EQ(panes[0].height, 1.0f);
  EXPECT_EQ(panes[1].badge_state, views::sidebar::tabs::kNoBadge);
  EXPECT_TRUE(panes[1].accent);
  EXPECT_FLOAT_EQ(panes[1].left, 0.25f);
  EXPECT_FLOAT_EQ(panes[1].width, 0.375f);
  EXPECT_FLOAT_EQ(panes[1].height, 0.5f);
  EXPECT_EQ(panes[2].file_path, std::optional<std::string>("/repo/src/main.rs"));
  EXPECT_FLOAT_EQ(panes[2].top, 0.5f);
  EXPECT_FLOAT_EQ(panes[2].height, 0.5f);
  EXPECT_FLOAT_EQ(panes[2].width, 0.75f);
  // Nothing current: no tile is outlined.
  for (const auto& p : views::sidebar::tabs::make_layout_preview(tab, std::nullopt)) EXPECT_FALSE(p.accent);
}

TEST(LayoutPreview, TheCardDrawsTheNameOverTheMiniatureAtTheZoom) {
  using views::sidebar::tabs::LayoutPreview;
  using views::sidebar::tabs::LayoutPreviewPane;
  Fixture f;
  f.zoom(150);
  LayoutPreviewPane whole;
  whole.name = "a pane name far too long to fit inside its small tile";
  LayoutPreviewPane agent;
  agent.name = "agent";
  agent.agent_tool = "claude";
  agent.left = 0.5f;
  agent.width = 0.5f;
  agent.badge_state = 1;
  agent.accent = true;
  agent.tint = true;
  const std::string long_name(120, 'n');
  auto [w, v] = f.open([&](ui::App& app) {
    return ui::div()
        .flex_col()
        .child(ui::div().id("one").child(ui::AnyElement(
            app.new_view<LayoutPreview>([&](auto&) { return LayoutPreview{long_name, {whole}}; }))))
        .child(ui::div().id("two").child(ui::AnyElement(
            app.new_view<LayoutPreview>([&](auto&) { return LayoutPreview{"Split", {agent}}; }))));
  }, {800, 700});
  const auto minis = [&] {
    std::vector<ui::harness::FoundElement> out;
    for (const auto& e : w.all())
      if (e.id == "layout-preview-panes") out.push_back(e);
    return out;
  }();
  ASSERT_EQ(minis.size(), 2u);
  EXPECT_EQ(minis[0].bounds.size, (ui::Size{300, 180}));
  // The one tile fills the miniature with a 1 × zoom gap on each side.
  const auto tile = children_of(minis[0]);
  ASSERT_EQ(tile.size(), 1u);
  const auto tile_text = w.find_text(whole.name);
  ASSERT_TRUE(tile_text);
  EXPECT_LE(tile_text->bounds.right(), minis[0].bounds.right() - 1.5f + 0.5f);
  // The long tab name stays on one line within 200 × zoom.
  const auto title = w.find_text(long_name);
  ASSERT_TRUE(title);
  EXPECT_LE(title->bounds.size.width, 300.0f + 0.5f);
  EXPECT_LE(title->bounds.size.height, 30.0f);
  // A tile on the right half starts at 0.5 × 200 × zoom.
  const auto agent_text = w.find_text("agent");
  ASSERT_TRUE(agent_text);
  EXPECT_GE(agent_text->bounds.origin.x, minis[1].bounds.origin.x + 150.0f);
  ASSERT_TRUE(w.save_png(std::filesystem::path(VASDEL_BINARY_DIR) / "layout_preview.png"));
}

}  // namespace

}  // namespace layout_preview_test
