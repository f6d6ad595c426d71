/*
 * Checks the agent picker from its menu entries up to the home page that uses it. One JSON
 * catalogue feeds the tests that need providers: the menu tests build entries from it, flatten
 * them to text with show() and compare, then call the click handlers to see which pick comes out.
 * Typed model names are tried first through the plain functions and then through the prompt in a
 * window. The last test serves the same catalogue over a host route, picks by clicking, and
 * follows the pick into the saved preferences and the launch options of the start event.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "json/json.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/common/agent_menus.hpp"
#include "views/pages/home/home_page.hpp"

namespace {

namespace fs = std::filesystem;
namespace home = views::pages::home;
using records::AgentOptionsCatalog;
using state::AgentPick;
using views::menu::Check;
using views::menu::MenuEntry;

// The providers differ on purpose: only claude has a chat block, models and seats; opencode has
// efforts but takes no model; aider takes a free model name and has no efforts; copilot is not
// available. One seat has an email and the other a name, which covers both sources of an account's
// label.
constexpr std::string_view kOptions = R"({"defaultTool": "claude", "caveman": "ultracave", "providers": [
    {"tool": "claude", "name": "Claude", "available": true, "models": [{"id": "large", "label": "Large"}],
     "efforts": ["low", "xhigh"], "chat": {"modes": []}},
    {"tool": "opencode", "name": "OpenCode", "available": true, "models": [], "efforts": ["high"], "modelInput": "none"},
    {"tool": "aider", "name": "Aider", "available": true, "models": [], "modelInput": "free"},
    {"tool": "copilot", "name": "Copilot", "available": false, "models": []}],
  "seats": [{"tool": "claude", "seat": "claude:work", "email": "dev@acme.example"},
            {"tool": "claude", "seat": "claude:home", "name": "Dana"}]})";

AgentOptionsCatalog options() {
  auto read = json::read<AgentOptionsCatalog>(kOptions);
  EXPECT_TRUE(read) << read.error().text();
  return *read;
}

// "label[check](detail){note}" per entry, "-" for a separator, "#" before a heading, "!" for a
// disabled entry, "*" for one that does something when clicked.
std::string show(const std::vector<MenuEntry>& entries) {
  // The marks come in a fixed order and a space ends each entry, so expected texts end in a space
  // too. A ticked entry with a description reads "*Dana[x]{claude:home} ".
  std::string out;
  for (const auto& e : entries) {
    if (e.is_separator()) {
      out += "- ";
      continue;
    }
    if (e.heading) out += "#";
    if (e.disabled) out += "!";
    if (e.on_click) out += "*";
    out += e.label;
    if (e.check_state == Check::Checked) out += "[x]";
    if (e.detail) out += "(" + *e.detail + ")";
    if (e.description) out += "{" + *e.description + "}";
    out += " ";
  }
  return out;
}

// Arguments left out stay nullopt. For the last one that is a third value, distinct from false,
// and comparisons of whole picks see the difference.
AgentPick mk(std::string tool, std::optional<std::string> seat = {}, std::optional<std::string> model = {},
             std::optional<std::string> effort = {}, std::optional<std::string> mode = {},
             std::optional<std::string> caveman = {}, std::optional<bool> follows = {}) {
  return AgentPick{std::move(tool), std::move(seat), std::move(model), std::move(effort), std::move(mode), std::move(caveman), follows};
}

// The click handlers take a window, so this empty view gives one something to show.
struct Blank {
  static constexpr std::string_view kTypeName = "Blank";
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div(); }
};

// The callback holds this object's address, so the object must stay in place and outlive the menus
// built with it.
struct Picked {
  std::vector<AgentPick> picks;
  views::ui::PickCallback callback = std::make_shared<const std::function<void(AgentPick, ui::Window&, ui::App&)>>(
      [this](AgentPick p, ui::Window&, ui::App&) { picks.push_back(std::move(p)); });
};

// The first entry with the label wins. The reference points into the list passed in, so it must
// not be used after that menu is rebuilt. A missing label fails the test and falls back to the
// first entry, so the list must not be empty.
const MenuEntry& entry(const std::vector<MenuEntry>& entries, std::string_view label) {
  for (const auto& e : entries)
    if (e.label == label) return e;
  ADD_FAILURE() << "no entry " << label;
  return entries.front();
}

TEST(AgentMenus, TheLaunchMenuListsProvidersAccountsAndLevels) {
  const auto o = options();
  Picked picked;
  AgentPick pick = mk("claude", "claude:home", "large", "low", "chat", "caveman", true);
  auto menu = views::ui::build_agent_launch_menu(o, pick, false, picked.callback);
  // The pick's mode "chat" is what disables OpenCode and Aider, as the flag passed is false.
  // Copilot has no chat block either, but not being installed is the reason shown. The current
  // provider is ticked and has no click handler.
  EXPECT_EQ(show(menu),
            "#Provider Claude[x] !OpenCode{Chat not supported yet} !Aider{Chat not supported yet} "
            "!Copilot{Not installed} - Account(claude:home) Caveman(Caveman) ");
  EXPECT_EQ(show(entry(menu, "Account").children),
            "*Default *dev@acme.example{claude:work} *Dana[x]{claude:home} ");
  // The host row takes its level from the catalogue ("ultracave"), while the tick follows the
  // pick's own "caveman".
  EXPECT_EQ(show(entry(menu, "Caveman").children),
            "*Host setting: Ultracave{What Settings \u203A Optimization says} *Off *Caveman[x]{Terse answers, every fact kept} "
            "*Ultracave{Fragments, payload only} ");

  // Out of chat every installed provider can be picked; picking one starts that tool afresh.
  pick.mode.reset();
  menu = views::ui::build_agent_launch_menu(o, pick, false, picked.callback);
  EXPECT_TRUE(show(menu).starts_with("#Provider Claude[x] *OpenCode *Aider !Copilot{Not installed} - ")) << show(menu);
  ui::harness::TestApp t;
  auto window = t.open_any({400, 300}, [](ui::Window&, ui::App& app) {
    return ui::AnyView(app.new_view<Blank>([](auto&) { return Blank{}; }));
  });
  (*entry(menu, "OpenCode").on_click)(window.window(), t.app());
  ASSERT_EQ(picked.picks.size(), 1u);
  // Account, model, effort and level belonged to claude and are all dropped; the following flag
  // becomes an explicit false.
  EXPECT_EQ(picked.picks[0], mk("opencode", {}, {}, {}, {}, {}, false));
  (*entry(entry(menu, "Account").children, "Default").on_click)(window.window(), t.app());
  EXPECT_EQ(picked.picks[1].seat, std::nullopt);
  EXPECT_EQ(picked.picks[1].follows_default, true) << "the account's Default keeps the following flag";

  // For chat: only the tools that chat, and the pick's own; no levels.
  menu = views::ui::build_agent_launch_menu(o, mk("copilot"), true, picked.callback);
  // Copilot is listed although it is not installed, because it is the current pick. OpenCode and
  // Aider are left out rather than disabled.
  EXPECT_EQ(show(menu), "#Provider *Claude Copilot[x] - ");
}

TEST(AgentMenus, TheModelMenuFollowsTheProvidersModelInput) {
  const auto o = options();
  Picked picked;
  struct Case {
    AgentPick pick;
    std::string menu;
  };
  // A model that is not in the provider's list, such as "deepseek/chat", gets a ticked row of its
  // own without a click handler. A tool the catalogue does not know, "zed", gives an empty menu.
  const Case cases[] = {
      {mk("claude", {}, "large", "xhigh"),
       "#Model *Default{The CLI's own choice} *Large[x] - #Effort *Default *Low *Extra high[x] "},
      {mk("opencode"), "#Effort *Default[x] *High "},  // no models: the effort comes first, no separator
      {mk("aider", {}, "deepseek/chat"), "#Model *Default{The CLI's own choice} deepseek/chat[x] *Type a model\u2026 "},
      {mk("aider"), "#Model *Default[x]{The CLI's own choice} *Type a model\u2026 "},
      {mk("zed"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(show(views::ui::build_agent_model_menu(o.providers, c.pick, picked.callback)), c.menu) << c.pick.tool;
}

TEST(AgentMenus, TypedModelNames) {
  // Owned texts: a pointer into a temporary string would dangle before the loop reads it.
  const std::string long_ok = "a" + std::string(78, '.') + "z";  // 80 bytes
  // Only white space, of any script: the field left empty.
  const std::string blank = "\u3000 \u00a0";
  // Each text is paired with the name accepted from it. White space is trimmed at the ends but
  // refused inside; "/" is fine inside but not in front; 80 bytes pass and 81 do not.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"deepseek/deepseek-chat", "deepseek/deepseek-chat"}, {"  gpt-4.1 ", "gpt-4.1"}, {"llama3:70b", "llama3:70b"},
      {"\u00a0gpt-4.1\u3000", "gpt-4.1"}, {blank, std::nullopt}, {"gpt\u00a04", std::nullopt},
      {"my model", std::nullopt}, {"model;rm", std::nullopt}, {"-flag", std::nullopt}, {"/flag", std::nullopt},
      {"", std::nullopt}, {"m[1]_x", "m[1]_x"}, {"m(1)", std::nullopt}, {long_ok, long_ok},
      {std::string(81, 'a'), std::nullopt},
  };
  // All fields are set, so a change to anything but the model would show in the comparison below.
  const AgentPick pick = mk("aider", "aider:work", "old/model", "high", "chat", "caveman", false);
  for (const auto& [text, name] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(state::agent_pick::validate_model_name(text), name);
    // No name can mean refused or left empty, and only the first is an error: "my model" must give
    // a message, "" must not.
    const bool empty = text.empty() || text == blank;
    const auto failure = AgentPick::check_typed_model(text);
    EXPECT_EQ(failure.has_value(), !name && !empty);
    if (failure) {
      EXPECT_EQ(*failure, "A model name has no spaces or shell characters.");
    }
    const auto next = state::agent_pick::with_typed_model(pick, text);
    ASSERT_EQ(next.has_value(), name || empty);
    if (!next) continue;
    AgentPick expected = pick;
    expected.model = name;  // an empty field: no model
    EXPECT_EQ(*next, expected);
  }
}

// The "Model" prompt over a window: a refused name is told in the prompt, which stays open with what
// was typed and picks nothing; an emptied field picks no model; confirming the starting text keeps
// the model.
TEST(AgentMenus, TheTypedModelPromptPicksOnlyAnAcceptedName) {
  views_test::ViewHarness h;
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_blank_root({800, 600});
  root = rooted.root;
  auto window = std::move(rooted.window);
  window.draw();
  std::vector<AgentPick> picked;
  // The callback refers to the local list, which therefore has to be declared before it and
  // outlive the prompts.
  const auto callback = std::make_shared<const std::function<void(AgentPick, ui::Window&, ui::App&)>>(
      [&](AgentPick p, ui::Window&, ui::App&) { picked.push_back(std::move(p)); });
  const AgentPick pick = mk("aider", "aider:work", "old/model", "high");
  // Waits until the input has been drawn, since the steps after it type into the prompt or click
  // its button.
  const auto open = [&] {
    AgentPick::prompt_typed_model(pick, "Aider", callback, window.window());
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return window.find("prompt-input").has_value();
    }));
  };
  const auto closed = [&] { return root->read(h.app()).dialog_count() == 0; };

  open();
  EXPECT_TRUE(window.find_text("Model"));
  EXPECT_TRUE(window.find_text("Any model Aider takes, as it names it (provider/model for most)."));
  EXPECT_TRUE(window.find_text("Use model"));
  ASSERT_TRUE(window.click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] { return closed() && picked.size() == 1; }));
  EXPECT_EQ(picked[0], pick);

  open();
  // Typed after the starting text, this makes "old/model x", refused for the space inside.
  window.type(" x");
  window.key("enter");
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("prompt-error").has_value();
  }));
  EXPECT_TRUE(window.find_text("A model name has no spaces or shell characters."));
  EXPECT_FALSE(closed());
  // The message belongs to the prompt alone; nothing may appear as a notification as well.
  EXPECT_TRUE(root->read(h.app()).notifications().empty());
  EXPECT_EQ(picked.size(), 1u);
  // Mended in place, the same prompt picks it.
  window.key("backspace");
  // Two presses take off the "x" and the space, leaving "old/model" again.
  window.key("backspace");
  window.key("enter");
  ASSERT_TRUE(h.run_until([&] { return closed() && picked.size() == 2; }));
  EXPECT_EQ(picked[1], pick);

  open();
  // "old/model" has nine characters, so twelve presses surely empty the field.
  for (int i = 0; i < 12; ++i) window.key("backspace");
  window.key("enter");
  ASSERT_TRUE(h.run_until([&] { return closed() && picked.size() == 3; }));
  // Only the model goes; the account and the effort "high" must survive.
  AgentPick cleared = pick;
  cleared.model.reset();
  EXPECT_EQ(picked[2], cleared);
}

TEST(AgentMenus, TheHomeComposerPicksTheAgentAndStartsWithIt) {
  const test_support::TestFolder folder("vasdel-home-menus");
  const fs::path prefs = folder / "page.home.json";
  views_test::ViewHarness h;
  // The route is set before the page opens, so that its request for the options finds an answer.
  h.host.route("GET", "/api/agent-options", [](const test_support::Request&) { return test_support::Response::json(std::string(kOptions)); });
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  std::vector<views::page_event::StartTab> starts;
  views_test::PageEventRecorder heard(h.app(), view, [&](const views::PageEvent& e) {
    if (auto* start = std::get_if<views::page_event::StartTab>(&e.event)) starts.push_back(*start);
  });
  view.update(h.app(), [](home::HomePage& p, auto& cx) { p.apply_home_data({}, true, cx); });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("home-agent-picker").has_value();
  }));
  // Nothing has been picked yet, so the name shown comes from the catalogue's default tool.
  EXPECT_TRUE(window.find_text("Claude"));
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-agent-picker.png");

  ASSERT_TRUE(window.click("home-agent-picker"));
  window.draw();
  ASSERT_TRUE(window.find("menu-row-OpenCode"));
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-launch-menu.png");
  ASSERT_TRUE(window.click("menu-row-OpenCode"));
  window.draw();
  EXPECT_EQ(view.read(h.app()).agent_pick()->tool, "opencode");
  // Read back from the file, apart from the page's own state checked just before.
  EXPECT_EQ(state::HomePrefs::load(prefs).agent->tool, "opencode") << "the pick is kept in home.json";
  EXPECT_TRUE(window.find_text("OpenCode"));
  ASSERT_TRUE(window.click("home-model-picker"));
  window.draw();
  // OpenCode takes no model, so this menu holds only efforts: Default and High.
  ASSERT_TRUE(window.click("menu-row-High"));
  window.draw();
  EXPECT_EQ(view.read(h.app()).agent_pick()->effort, "high");

  view.read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("tidy the docs", cx); });
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(window.window(), cx); });
  ASSERT_TRUE(h.run_until([&] { return !starts.empty(); }));
  ASSERT_TRUE(starts[0].launch_options);
  // With no account picked, the seat is the tool's own name. The model was never set and has no
  // key at all.
  EXPECT_EQ(json::write_compact(*starts[0].launch_options), R"({"seat":"opencode","effort":"high"})");

  h.show_theme(window, records::ThemeMode::Kind::Light);
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-agent-picker-light.png");
}

}  // namespace
