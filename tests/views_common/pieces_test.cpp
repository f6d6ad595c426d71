/*
 * Draws small shared view pieces in a test window and checks their texts, icons, sizes and clicks.
 * The structs with a render method are host views: a test opens one in a window, then finds
 * elements by id or by text. Themes and zoom are set on the app before the window opens, so the
 * first drawing already uses them. The open-menu note and the tooltip flag also belong to the app,
 * so a test that sets one takes it back before checks that need it clear.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "theme/theme.hpp"
#include "views/view_harness.hpp"
#include "views/common/labels.hpp"
#include "views/common/picker_bar.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/blocks/tips.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/scene.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/sidebar/detail/tabs_layout_preview.hpp"
#include "views/workbench/context_bar_hints.hpp"

namespace {


// Builds an available catalogue entry. Only claude and codex get a written-out name; another tool
// is named by its id. Without an input the field stays empty, and the mode then follows from
// whether there are models: "list" with some, "none" without.
records::AgentProviderOption provider(std::string tool, std::vector<records::AgentModelOption> models,
                                      std::vector<std::string> efforts, std::optional<std::string> input = std::nullopt) {
  records::AgentProviderOption p;
  // Copied, not moved, because the next line still reads the id to choose the name.
  p.tool = tool;
  p.name = tool == "claude" ? "Claude" : tool == "codex" ? "Codex" : tool;
  p.available = true;
  p.models = std::move(models);
  p.efforts = std::move(efforts);
  p.model_input = std::move(input);
  return p;
}

TEST(SharedPieces, AvatarInitials) {
  // A leading "app/" is dropped before the first character is taken, so "app/renovate" gives R and
  // "app/" alone gives nothing. Capitals follow Unicode and not just ASCII, so one letter can
  // become two: a sharp s gives SS.
  const std::pair<const char*, const char*> cases[] = {
      {"app/renovate", "R"}, {"app/", ""}, {"x", "X"}, {"\u00DFtrasse", "SS"}, {"", ""},
      {"Zed", "Z"},          {"\u00E9mile", "\u00C9"}, {"7up", "7"}, {"apple", "A"},
      {" x", " "},           {"app/ ", " "},  // a login is taken as it is, never trimmed
  };
  for (const auto& [login, initial] : cases) {
    SCOPED_TRACE(login);
    EXPECT_EQ(views::ui::avatar_initial(login), initial);
  }
}

TEST(SharedPieces, PickerLabelsAndTheModelPickersPresence) {
  const auto listed = provider("claude", {{"claude-large", "Large"}}, {"low", "high"});
  struct Case {
    const char* name;
    records::AgentProviderOption provider;
    std::optional<std::string> model, effort;
    const char* mode;
    const char* label;
  };
  // With neither chosen the label is the single word "Default"; with one chosen the other half is
  // spelled out, as in "Default model" or "Default effort". In mode "none" a chosen model is left
  // out, so codex with model x and effort high reads "High", and with no effort to name either the
  // label is empty. An effort outside the tool's own list, such as xhigh, still gets its wording.
  // "None" in capitals is not recognised, so the one listed model makes the mode "list".
  const Case cases[] = {
      {"nothing chosen", listed, {}, {}, "list", "Default"},
      {"both", listed, "claude-large", "high", "list", "Large \u00B7 High"},
      {"an unknown model by its id", listed, "claude-next", {}, "list", "claude-next \u00B7 Default effort"},
      {"effort only", listed, {}, "low", "list", "Default model \u00B7 Low"},
      {"takes no model", provider("codex", {}, {"high"}, "none"), "x", "high", "none", "High"},
      {"no input, no models", provider("codex", {}, {}), {}, {}, "none", "Default"},
      // A tool without efforts names no effort.
      {"free", provider("local", {}, {}, "free"), "llama3", {}, "free", "llama3"},
      {"free with efforts", provider("local", {}, {"low"}, "free"), "llama3", {}, "free", "llama3 \u00B7 Default effort"},
      {"no models, no input, no efforts", provider("codex", {}, {}), "gpt-x", {}, "none", ""},
      {"an effort label", listed, {}, "xhigh", "list", "Default model \u00B7 Extra high"},
      {"a mode in capitals is no mode", provider("local", {{"m", "M"}}, {}, "None"), {}, {}, "list", "Default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(views::ui::model_input_mode(c.provider), c.mode);
    EXPECT_EQ(views::ui::describe_model_choice(&c.provider, c.model, c.effort), c.label);
  }
  // A tool the catalogue does not list: only the choice of nothing has a name.
  const struct {
    std::optional<std::string> model, effort;
    const char* label;
  } unlisted[] = {{{}, {}, "Default"}, {"m", {}, ""}, {{}, "high", ""}, {"m", "high", ""}};
  for (const auto& c : unlisted) {
    SCOPED_TRACE(c.model.value_or("-") + " " + c.effort.value_or("-"));
    EXPECT_EQ(views::ui::describe_model_choice(nullptr, c.model, c.effort), c.label);
  }
}

// Host view for the picker bar. The test fills a Bar and the window gets a copy of it, so the
// click counts must be read back through the view; those in the test's own variable stay 0.
struct Bar {
  std::string prefix;
  std::vector<records::AgentProviderOption> providers;
  // Two levels of optional with different meanings: the outer one empty means the host makes no
  // offer at all, the inner one empty means an offer without a default level.
  std::optional<std::optional<std::string>> caveman_offer;
  state::AgentPick pick;
  bool disabled = false;
  // Shared with the picker, which writes its measured bounds here when it is drawn.
  std::shared_ptr<ui::Bounds> agent_bounds = std::make_shared<ui::Bounds>();
  int model_clicks = 0, agent_clicks = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Bar>& cx) {
    views::ui::PickerBar b;
    b.id_prefix = prefix;
    b.catalog.providers = providers;
    b.catalog.caveman = caveman_offer;
    b.pick = pick;
    b.disabled = disabled;
    b.agent_bounds = agent_bounds;
    // The click handlers hold the view weakly, so they do not keep it alive; an update that finds
    // it gone is ignored.
    auto weak = cx.weak_view();
    b.on_model_click = [weak](ui::Window&, ui::App& app) { (void)weak.update(app, [](Bar& x, auto&) { ++x.model_clicks; }); };
    b.on_agent_click = [weak](ui::Window&, ui::App& app) { (void)weak.update(app, [](Bar& x, auto&) { ++x.agent_clicks; }); };
    return ui::div().size_full().flex_col().justify_end().child(views::ui::render_agent_model_pickers(cx.app(), std::move(b)));
  }
};

// The setting's mode and the dark flag are given the same answer, so the theme does not hang on
// what the system prefers. Called before the window opens.
void install(ui::App& app, bool dark) {
  theme::ThemeSetting s;
  s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
  theme::install_setting(app, s, dark);
}

TEST(SharedPieces, ThePickerBarShowsWhatThePickNeedsAndAnswersClicks) {
  const std::vector<records::AgentProviderOption> providers = {
      provider("claude", {{"claude-large", "Large"}}, {"low", "high"}), provider("codex", {}, {}, "none")};
  struct Case {
    const char* name;
    const char* tool;
    bool disabled;
    bool model_picker;
  };
  // Every case picks effort "high", which shows that a pick alone does not bring up the model
  // picker: the tool must be among the providers and have models or efforts to choose from. A
  // disabled bar still draws both pickers.
  const Case cases[] = {
      {"chat", "claude", false, true},
      {"home", "codex", false, false},  // takes no model and has no efforts
      {"chat", "gemini", false, false},  // not among the providers
      {"chat", "claude", true, true},
  };
  for (bool dark : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} {} {}", c.name, c.tool, c.disabled ? "disabled" : ""));
      views_test::ViewHarness h;
      install(h.app(), dark);
      Bar bar;
      bar.prefix = c.name;
      bar.providers = providers;
      bar.pick.tool = c.tool;
      bar.pick.effort = "high";
      bar.disabled = c.disabled;
      auto [window, view] = h.open<Bar>([&](auto&) { return bar; }, {520, 120});
      const std::string model_id = std::string(c.name) + "-model-picker";
      const std::string agent_id = std::string(c.name) + "-agent-picker";
      ASSERT_TRUE(window.find(agent_id).has_value());
      EXPECT_EQ(window.find(model_id).has_value(), c.model_picker);
      const auto agent = *window.bounds(agent_id);
      // The pickers sit at the end of the bar and measure themselves for their menus.
      EXPECT_GT(agent.origin.x, 520 / 2);
      // The border takes one pixel on each side: a picker 100 wide gives a probe 98 wide that
      // starts 1 further right.
      const ui::Bounds probe = *view.read(h.app()).agent_bounds;  // inside the picker's 1-pixel border
      EXPECT_NEAR(probe.origin.x, agent.origin.x + 1, 0.5);
      EXPECT_NEAR(probe.size.width, agent.size.width - 2, 0.5);
      EXPECT_NEAR(probe.size.height, agent.size.height - 2, 0.5);
      EXPECT_GE(agent.size.height, 26);
      // The click succeeds for a disabled picker too, since it only needs the element to be there.
      // Whether the bar answered is told by the counts below.
      ASSERT_TRUE(window.click(agent_id));
      if (c.model_picker) {
        ASSERT_TRUE(window.click(model_id));
      }
      h.run_until_idle();
      EXPECT_EQ(view.read(h.app()).agent_clicks, c.disabled ? 0 : 1);
      EXPECT_EQ(view.read(h.app()).model_clicks, c.disabled || !c.model_picker ? 0 : 1);
      // The agent button is labelled with the tool's name and the optimisation word the host's
      // offer gives the pick's level.
      const std::string tool = c.tool;
      // A tool outside the providers, here gemini, is shown by its id.
      EXPECT_TRUE(window.find_text(tool == "claude" ? "Claude" : tool == "codex" ? "Codex" : tool).has_value());
      // One case per theme is saved, because the file name carries only the theme and another case
      // would overwrite it.
      if (std::string(c.tool) == "claude" && !c.disabled) {
        ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-picker-bar-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
      }
    }
  }
}

// A composer in a narrow pane (a chat split beside others) has less room than the two labels
// need: the pickers shrink inside the bar, cutting their labels, rather than spilling past the
// pane's edge or over each other, and both still answer clicks.
TEST(SharedPieces, InANarrowPaneThePickersShrinkInsideTheBarAndStayUsable) {
  const std::vector<records::AgentProviderOption> providers = {
      provider("claude", {{"claude-large", "Large"}}, {"low", "high"})};
  // 520 leaves room for both labels and serves as the comparison; 210 and 170 force the pickers to
  // shrink.
  for (float width : {520.f, 210.f, 170.f}) {
    SCOPED_TRACE(fmt::format("{} px", width));
    views_test::ViewHarness h;
    install(h.app(), false);
    Bar bar;
    bar.prefix = "chat";
    bar.providers = providers;
    bar.pick.tool = "claude";
    auto [window, view] = h.open<Bar>([&](auto&) { return bar; }, {width, 120});
    const auto model = window.bounds("chat-model-picker");
    const auto agent = window.bounds("chat-agent-picker");
    // Stops here if either picker was not drawn, since both are dereferenced below.
    ASSERT_TRUE(model && agent);
    // The bar keeps its 0.5 rem side margins: nothing reaches the pane's edges.
    EXPECT_GE(model->origin.x, 8 - 0.5);
    // At a width of 170 the agent picker must end by 162, give or take half a pixel for rounding.
    EXPECT_LE(agent->origin.x + agent->size.width, width - 8 + 0.5);
    EXPECT_LE(model->origin.x + model->size.width, agent->origin.x + 0.5);
    // Each keeps at least its padding, icons and a sliver of label.
    EXPECT_GT(model->size.width, 32);
    EXPECT_GT(agent->size.width, 50);
    ASSERT_TRUE(window.click("chat-model-picker"));
    ASSERT_TRUE(window.click("chat-agent-picker"));
    h.run_until_idle();
    EXPECT_EQ(view.read(h.app()).model_clicks, 1);
    EXPECT_EQ(view.read(h.app()).agent_clicks, 1);
  }
}

TEST(SharedPieces, ThePickerBarWordsTheOptimisationAsTheHostOffersIt) {
  struct Case {
    const char* name;
    std::optional<std::optional<std::string>> offer;
    std::optional<std::string> level;
    const char* label;
  };
  // Picking "off" is worded only against a default level: with "caveman" as the default it reads
  // "Plain", without a default nothing is added to the tool's name. A level that is not known,
  // like "lite", reads "Off" and is not shown as it came.
  const Case cases[] = {
      {"off with a default level", std::optional<std::string>("caveman"), "off", "Claude \u00B7 Plain"},
      {"off with no default level", std::optional<std::string>(), "off", "Claude"},
      {"a known level", std::optional<std::string>("caveman"), "ultracave", "Claude \u00B7 Ultracave"},
      {"an unknown level", std::optional<std::string>("caveman"), "lite", "Claude \u00B7 Off"},
      {"no level", std::nullopt, std::nullopt, "Claude"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    install(h.app(), true);
    Bar bar;
    bar.prefix = "chat";
    bar.providers = {provider("claude", {{"claude-large", "Large"}}, {"low", "high"})};
    bar.caveman_offer = c.offer;
    bar.pick.tool = "claude";
    bar.pick.caveman = c.level;
    auto [window, view] = h.open<Bar>([&](auto&) { return bar; }, {520, 120});
    EXPECT_TRUE(window.find_text(c.label).has_value());
  }
}

// One of each label in a column, with the edge cases among them: a null space for one that was
// removed, a branch chip without a branch, and step lists with and without steps. The worktree's
// label sits in a 160-pixel box that its long name cannot fit.
struct Labels {
  ui::AnyElement render(ui::Window&, ui::Context<Labels>& cx) {
    auto& app = cx.app();
    records::SpaceSummary docs;
    docs.id = "d";
    docs.kind = records::SpaceKind::Brain;
    docs.name = "notes";
    records::SpaceSummary tree;
    tree.id = "t";
    tree.kind = records::SpaceKind::Worktree;
    tree.name = "fix-login-redirect-after-an-expired-session-in-the-web-client";
    return ui::div()
        .size_full()
        .flex_col()
        .gap(ui::px(6))
        .p(ui::px(8))
        .child(views::ui::render_space_label(app, &docs, std::nullopt, "docs", 12, false))
        .child(ui::div().w(ui::px(160)).child(views::ui::render_space_label(app, &tree, std::nullopt, "tree", 12, true)))
        .child(views::ui::render_space_label(app, nullptr, std::nullopt, "gone", 12, false))
        .child(views::ui::render_branch_chip(app, std::nullopt, "none", 12, false))
        .child(views::ui::render_steps_count(app, {false, false, false}))
        .child(views::ui::render_steps_count(app, {}))
        .child(views::ui::make_avatar(app, "app/renovate", std::nullopt));
  }
};

TEST(SharedPieces, LabelsShowTheirSpaceOrSayItIsGone) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<Labels>([](auto&) { return Labels{}; }, {300, 220});
  EXPECT_TRUE(window.find("space-docs").has_value());
  EXPECT_TRUE(window.find_text("Documents").has_value());
  // The documents space goes by the fixed word "Documents"; its record's own name must not show.
  EXPECT_FALSE(window.find_text("notes").has_value());
  EXPECT_TRUE(window.find_text("Removed space").has_value());
  // Without a branch the chip is left out altogether, so not even its id is found.
  EXPECT_FALSE(window.find("branch-none").has_value());
  EXPECT_TRUE(window.find_text("0/3").has_value());
  EXPECT_TRUE(window.find_text("R").has_value());
  // A long worktree name stays inside its label, cut short.
  const auto tree = *window.bounds("space-tree");
  EXPECT_LE(tree.size.width, 160);
  ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-labels.png", VASDEL_BINARY_DIR)));
}

// The embedded icon drawn inside the element `id`, or "" for none.
std::string icon_in(ui::harness::TestWindow& window, const std::string& id) {
  // Returns "" when the element itself is not there, the same as for an element without an icon,
  // so a caller has to check first that the id exists.
  const auto box = window.bounds(id);
  if (!box) return "";
  // The drawn operation carries the picture's bytes but not its path, so the path is found by
  // comparing those bytes with each embedded file. An icon belongs to the element when its centre
  // lies inside the element's box. The first match wins, and a picture that is not embedded is
  // passed over.
  for (const auto& op : window.window().scene().ops())
    if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && box->contains(svg->bounds.center()) && svg->data)
      for (std::size_t i = 0; i < views::ui::embedded::kFileCount; ++i) {
        const auto& file = views::ui::embedded::kFiles[i];
        if (std::string_view(reinterpret_cast<const char*>(file.bytes), file.size) == *svg->data) return file.path;
      }
  return "";
}

// Draws either a branch chip or a space label, both under the key "k", so the test finds them as
// "branch-k" and "space-k".
struct OneLabel {
  records::SpaceSummary space;
  bool branch = false;
  ui::AnyElement render(ui::Window&, ui::Context<OneLabel>& cx) {
    // The zoom is applied here, by the caller. A label that scaled again would draw 27-pixel text
    // at 150 % (12 × 1.5 × 1.5) in place of 18.
    const float size = 12 * theme::ui_zoom_factor(cx.app());
    auto label = branch ? views::ui::render_branch_chip(cx.app(), views::ui::BranchRef{"fix/login", "/src/web"}, "k", size, false)
                        : views::ui::render_space_label(cx.app(), &space, std::nullopt, "k", size, false);
    return ui::div().size_full().p(ui::px(8)).child(ui::div().w(ui::px(300)).child(std::move(label)));
  }
};

// The icon a label shows: the documents space is always the brain; the icon the sidebar keeps for
// a space comes before its kind's; a worktree otherwise shows the branch. The text is as large as
// the caller asks, whatever the zoom.
TEST(SharedPieces, SpaceLabelsChooseTheirIconAndTakeTheTextSizeAsGiven) {
  // An emoji is drawn as text and not as an embedded picture, so icon_in gives "" for it and
  // find_text finds it.
  records::IconAppearance tree_icon;
  tree_icon.source = records::IconSource::Custom;
  tree_icon.draw = records::IconShape::Emoji{"\U0001F332"};
  struct Case {
    const char* name;
    records::SpaceKind kind;
    bool kept_icon;
    bool branch;
    const char* icon;  // embedded path, or "" when the kept emoji shows instead
  };
  // The documents row has a kept icon as well and must still show the brain; the worktree rows
  // differ only in whether an icon is kept.
  const Case cases[] = {
      {"documents", records::SpaceKind::Brain, true, false, "icons/brain.svg"},
      {"worktree with its own icon", records::SpaceKind::Worktree, true, false, ""},
      {"worktree", records::SpaceKind::Worktree, false, false, "icons/branch.svg"},
      {"folder", records::SpaceKind::Folder, false, false, "icons/space.svg"},
      {"branch chip", records::SpaceKind::Folder, false, true, "icons/branch.svg"},
  };
  for (const std::uint32_t zoom : {100u, 150u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} at {} %", c.name, zoom));
      // A new harness for each case, so an icon stored or a zoom set for one does not carry over
      // to the next.
      views_test::ViewHarness h;
      theme::set_ui_zoom_percent(h.app(), zoom);
      records::SpaceSummary space;
      space.id = std::string("sp-") + c.name;
      space.name = "web-frontend";
      space.kind = c.kind;
      // The entry is filed under the space's id, which ties it to the label. Without an entry the
      // label falls back to the icon of the space's kind.
      if (c.kept_icon)
        views::entity_icon::store_icon_entries(
            h.app(), {{space.id, views::entity_icon::EntityIconEntry{tree_icon, space.name, std::nullopt,
                                                                    c.kind == records::SpaceKind::Brain
                                                                        ? views::entity_icon::IconKind::Brain
                                                                        : views::entity_icon::IconKind::Worktree}}});
      auto [window, view] = h.open<OneLabel>([&](auto&) { return OneLabel{space, c.branch}; }, {400, 80});
      const std::string id = c.branch ? "branch-k" : "space-k";
      ASSERT_TRUE(window.find(id).has_value());
      EXPECT_EQ(icon_in(window, id), c.icon);
      // The emoji shows exactly when no embedded icon is expected, so a label that drew both would
      // fail.
      EXPECT_EQ(window.find_text("\U0001F332").has_value(), std::string(c.icon).empty());
      const char* shown = c.branch ? "fix/login" : c.kind == records::SpaceKind::Brain ? "Documents" : "web-frontend";
      const auto text = window.find_text(shown);
      ASSERT_TRUE(text.has_value());
      // The line is 1.25 times the text size: 15 pixels at 100 %, 22.5 at 150 %.
      EXPECT_NEAR(text->bounds.size.height, 1.25f * 12 * zoom / 100.0f, 0.5f);
    }
  }
}

}  // namespace

namespace {

// The space has a path here because that is what the hint adds to the name, and the test
// recognises the open hint by it.
struct HintedLabels {
  ui::AnyElement render(ui::Window&, ui::Context<HintedLabels>& cx) {
    records::SpaceSummary web;
    web.id = "web";
    web.name = "web-frontend";
    web.path = "/home/me/src/web-frontend";
    return ui::div()
        .size_full()
        .flex_col()
        .p(ui::px(8))
        .child(ui::div().w(ui::px(180)).child(views::ui::render_space_label(cx.app(), &web, std::nullopt, "web", 12, true)));
  }
};

// Resting on a hinted label shows its place; an open popup menu hides it; a row tooltip gives way
// to the flags while an icon button's does not.
TEST(SharedPieces, PlaceHintsAndRowTooltipsFollowTheFlags) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<HintedLabels>([](auto&) { return HintedLabels{}; }, {420, 160});
  const auto label = *window.bounds("space-web");
  window.mouse_move(label.center());
  // The hint opens only after a delay, so the test runs on until its text appears and does not
  // look straight away.
  EXPECT_TRUE(h.run_until([&] { return window.find_text("/home/me/src/web-frontend").has_value(); }));
  EXPECT_EQ(window.find_all_text("web-frontend").size(), 2u);  // the label and the hint's title
  ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-place-hint.png", VASDEL_BINARY_DIR)));
  views::ui::note_popup_menu_opened(h.app());  // a menu opening draws the window again
  h.app().refresh_windows();
  // Until nothing is left to run: the tooltip's delay is a timer, so a tooltip that would open has.
  h.t.run_until_idle();
  EXPECT_FALSE(window.find_text("/home/me/src/web-frontend").has_value());
  views::ui::note_popup_menu_closed(h.app());

  auto text = std::make_shared<const std::string>("Close this tab");
  // The call returns a reference to the app's flag, so assigning to it switches row tooltips off
  // until it is set back below.
  views::ui::get_tooltip_suppress_flag(h.app()) = true;
  // A suppressed tooltip is still a view, of the type NoTooltip, so the type name is what tells
  // the two apart.
  EXPECT_EQ(views::ui::build_row_tooltip(text)(window.window(), h.app()).type_name(), "vasdel_desktop::views::sidebar::NoTooltip");
  EXPECT_NE(views::ui::build_text_tooltip(text)(window.window(), h.app()).type_name(), "vasdel_desktop::views::sidebar::NoTooltip");
  views::ui::get_tooltip_suppress_flag(h.app()) = false;
  EXPECT_NE(views::ui::build_row_tooltip(text)(window.window(), h.app()).type_name(), "vasdel_desktop::views::sidebar::NoTooltip");

  // A split tab's preview gives way to an open menu as well.
  const auto preview = views::sidebar::tabs::LayoutPreview::build_tooltip("Split", {});
  EXPECT_EQ(preview(window.window(), h.app()).type_name(), "vasdel_desktop::views::sidebar::tabs::LayoutPreview");
  views::ui::note_popup_menu_opened(h.app());
  // The same builder that gave the preview above now gives NoTooltip: the open menu is looked for
  // when the builder is called, not when build_tooltip made it.
  EXPECT_EQ(preview(window.window(), h.app()).type_name(), "vasdel_desktop::views::sidebar::NoTooltip");
  views::ui::note_popup_menu_closed(h.app());

  // The other hint views go by their own type names.
  EXPECT_EQ(views::workbench::LaunchHint::build_tooltip({})(window.window(), h.app()).type_name(),
            "vasdel_desktop::views::workbench::LaunchHint");
  // The reported name is not the C++ namespace used in the call: views::ui::PlaceHint answers with
  // pages::listing, so the whole string has to match.
  EXPECT_EQ(views::ui::PlaceHint::build_tooltip("web", "")(window.window(), h.app()).type_name(),
            "vasdel_desktop::views::pages::listing::PlaceHint");
}

}  // namespace

namespace {

// Wraps a ready-made hint view in an element with the id "hint", which lets the test measure the
// card. The view is copied into the element at each drawing, so the shell can be drawn again.
struct HintShell {
  ui::AnyView hint;
  ui::AnyElement render(ui::Window&, ui::Context<HintShell>&) {
    return ui::div().size_full().p(ui::px(20)).child(ui::div().id("hint").child(ui::AnyElement(hint)));
  }
};

// A tab's hint card: its heading, a rule reaching past the content on both sides, then the body
// wrapping at 360 × zoom; nothing at all while a menu is open.
TEST(SharedPieces, TextHintCardsHeadingRuleAndWrappedBody) {
  views_test::ViewHarness h;
  const std::string body = "The agent in this pane finished its turn and waits for your next message before it goes on.";
  // The card is made on the app before there is a window; the shell then only holds it.
  ui::AnyView hint(h.app().new_view<views::sidebar::tabs::TextHint>([&](auto&) { return views::sidebar::tabs::TextHint{"Fix login", body}; }));
  auto [window, view] = h.open<HintShell>([&](auto&) { return HintShell{hint}; }, {800, 300});
  window.draw();
  const auto card = window.bounds("hint");
  const auto title = window.find_text("Fix login");
  const auto text = window.find_text(body);
  ASSERT_TRUE(card && title && text);
  EXPECT_LT(title->bounds.bottom(), text->bounds.top());
  // The window is 800 wide, so it is the card's own limit that holds the body to 360 pixels at 100
  // % zoom.
  EXPECT_LE(text->bounds.size.width, 360.0f * theme::ui_zoom_factor(h.app()) + 0.5f);
  // A single line would be about as tall as the heading; more than one and a half times that
  // height means at least two lines.
  EXPECT_GT(text->bounds.size.height, 1.5f * title->bounds.size.height);  // it wraps
  ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-text-hint.png", VASDEL_BINARY_DIR)));
  views::ui::note_popup_menu_opened(h.app());
  h.app().refresh_windows();
  // The menu's note alone changes nothing on screen; the card disappears with the next drawing.
  window.draw();
  EXPECT_FALSE(window.find_text("Fix login"));
  views::ui::note_popup_menu_closed(h.app());
}

}  // namespace
