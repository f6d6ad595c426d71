// The workspace settings page: its icon menu, the picture sent as the new icon, and the deletion
// that wants the workspace's name typed out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "theme/theme.hpp"
#include "ui/image.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/tasks/prompts.hpp"
#include "views/host_session.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views/view_harness.hpp"
#include "views_settings/workspace_settings_fixture.hpp"

namespace workspace_settings_page_test {

namespace {

using views::pages::settings::SettingsPage;
using views::pages::settings::NavRequest;
namespace nav_request = views::pages::settings::nav_request;

TEST(WorkspaceDeletion, TheTypedNameMustMatchOnceTrimmed) {
  struct Case {
    const char* typed;
    const char* name;
    bool ok;
  };
  // Both sides are trimmed and then compared with case. In the last case a name of blanks trims to
  // nothing, so an empty answer matches it.
  for (const auto& c : {Case{"Acme", "Acme", true}, Case{"  Acme \t", "Acme", true}, Case{"Acme", " Acme ", true},
                        Case{"acme", "Acme", false}, Case{"ACME", "Acme", false}, Case{"", "Acme", false},
                        Case{"Acme Labs", "Acme", false}, Case{"", "  ", true}}) {
    const auto r = views::tasks::prompts::check_workspace_name(c.typed, c.name);
    EXPECT_EQ(r.has_value(), c.ok) << "'" << c.typed << "' for '" << c.name << "'";
    if (!r) {
      EXPECT_EQ(r.error().message(), views::tasks::prompts::kWorkspaceNameMismatch);
    }
  }
}

// A view of its own window that counts its renders.
struct Counted {
  static constexpr std::string_view kTypeName = "Counted";
  // Points at a counter the test owns, since the view is built inside the window's callback and
  // the test keeps no handle to it. The counter must outlive the window.
  int* renders;
  ui::AnyElement render(ui::Window&, ui::Context<Counted>&) {
    ++*renders;
    return ui::div();
  }
};

// Holds the page for workspace "w1" and the requests it sends to the root view. Each test calls
// open() itself, as the list of workspaces differs and one test sets the zoom first.
class SettingsPageTest : public ::testing::Test {
 protected:
  // The host is seeded with both workspaces whatever list the page is given, so a test can show
  // the page a shorter list than the host has. A failed ASSERT here leaves only this function, not
  // the test that called it.
  void open(std::vector<records::WorkspaceSummary> workspaces) {
    ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 0},
                                               {"id": "w2", "name": "Home", "spaceCount": 3}]})"));
    auto rooted = views_test::open_workspace_settings(h, {900, 900}, std::move(workspaces));
    page = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    heard.emplace(h.app(), page, heard_events);
    draw();
  }
  static records::WorkspaceSummary workspace(std::string id, std::string name, bool icon) {
    records::WorkspaceSummary w;
    w.id = std::move(id);
    w.name = std::move(name);
    // A set icon path is what makes the page treat the icon as custom and offer "Reset icon".
    if (icon) w.icon = "/api/workspaces/" + w.id + "/icon";
    return w;
  }
  ui::harness::TestWindow& w() { return *window; }
  void draw() { ASSERT_TRUE(h.run_until_step_drawn(w())); }
  // Waits for the element first, since a menu or prompt may come up a turn after the click that
  // opened it, and draws at the end so that the next lookup sees the result.
  void click(const std::string& id) {
    ASSERT_TRUE(h.run_until_shown(w(), id)) << id;
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(w().click(id)) << id;
    draw();
  }
  const std::vector<NavRequest>& events() { return heard_events; }
  void save(const std::string& name) {
    draw();
    h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-workspace-settings-" + name);
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<SettingsPage> page;
  std::optional<ui::View<ui::kit::Root>> root;
  std::vector<NavRequest> heard_events;
  // Declared after heard_events, which it fills, so that it is destroyed before the vector.
  std::optional<test_support::EventRecorder<NavRequest>> heard;
};

TEST_F(SettingsPageTest, TheIconMenuOffersResetOnlyForACustomIconAndSendsThePictureChosen) {
  open({workspace("w1", "Acme", false), workspace("w2", "Home", false)});
  EXPECT_TRUE(w().find_text("Acme"));
  EXPECT_TRUE(w().find("delete-workspace"));
  save("page");
  click("workspace-icon");
  ASSERT_TRUE(w().find("menu-row-Change icon\u2026"));
  EXPECT_FALSE(w().find("menu-row-Reset icon"));
  // The menu hangs under the button, right edges together.
  const auto button = *w().bounds("workspace-icon");
  const auto row = *w().bounds("menu-row-Change icon\u2026");
  EXPECT_GT(row.origin.y, button.origin.y + button.size.height);
  // One unit of slack at the right edge; the menu may reach no further past the button than that.
  EXPECT_LE(row.origin.x + row.size.width, button.origin.x + button.size.width + 1);
  save("icon-menu");
  click("workspace-icon");  // a second click closes it
  EXPECT_FALSE(w().find("menu-row-Change icon\u2026"));

  // "Change icon…" opens the icon picker; a picture chosen there and saved goes to the host as the
  // workspace's icon, the picker closes, and every window draws again (here a second one, which
  // shows nothing of the page).
  int other_renders = 0;
  auto other = h.t.open_any({200, 200}, [&](ui::Window&, ui::App& app) {
    return ui::AnyView(app.new_view<Counted>([&](auto&) { return Counted{&other_renders}; }));
  });
  // Taken after the second window has opened, so its first renders don't count as a redraw caused
  // by the save.
  const int renders_before = other_renders;
  auto prompts = std::make_shared<ui::FakePathPrompts>();
  // Has to be in place before "icon-upload" is clicked. The test keeps its own reference so that
  // it can look at the request and answer it.
  h.app().services().path_prompts = prompts;
  const auto picture = std::filesystem::path(VASDEL_BINARY_DIR) / "views-workspace-settings-icon.png";
  // A real picture, as a user would choose one.
  const auto drawn = ui::decode_image(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
  ASSERT_TRUE(drawn);
  const auto png = ui::encode_png(**drawn);
  ASSERT_TRUE(png);
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the picker reads it.
  std::ofstream(picture, std::ios::binary) << *png;
  click("workspace-icon");
  click("menu-row-Change icon\u2026");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Icon for Acme").has_value();
  }));
  click("icon-tab-Image");
  click("icon-upload");
  // The click only asks for a path; the picker has no picture until the test answers the request.
  ASSERT_EQ(prompts->requests().size(), 1u);
  ASSERT_TRUE(prompts->answer(std::vector<std::filesystem::path>{picture}));
  click("icon-save");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PUT /api/workspaces/w1/icon") == 1; }));
  // The window is drawn only if something marked it dirty. An unconditional draw would raise the
  // count by itself and prove nothing.
  ASSERT_TRUE(h.run_until([&] {
    (void)other.draw_if_dirty();
    return other_renders > renders_before;
  }));
  EXPECT_TRUE(events().empty()) << "a saved icon asks nothing of the root view";
  draw();
  EXPECT_FALSE(w().find("icon-picker"));

  // The page takes its list from outside, so the test hands it one in which "w1" has an icon;
  // without that the menu would have no reset row to click.
  page.update(h.app(), [&](SettingsPage& p, ui::Context<SettingsPage>& cx) {
    p.set_workspaces({workspace("w1", "Acme", true), workspace("w2", "Home", false)}, nullptr, true, cx);
  });
  draw();
  click("workspace-icon");
  click("menu-row-Reset icon");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/workspaces/w1/icon") == 1; }));
  // Unlike a saved icon, a reset one does send the root view a request, and exactly one.
  ASSERT_TRUE(h.run_until([&] { return events().size() == 1; }));
  EXPECT_TRUE(std::holds_alternative<nav_request::WorkspaceChanged>(events().back().request));
  EXPECT_FALSE(page.read(h.app()).icon_error());
}

TEST_F(SettingsPageTest, DeletingWantsTheNameExactlyAndTellsTheRootViewOnceDone) {
  open({workspace("w1", "Acme", false), workspace("w2", "Home", false)});
  click("delete-workspace");
  // The prompt may come up a turn after the click: wait for it.
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Delete Acme?").has_value();
  }));
  w().type("acme");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text(std::string(views::tasks::prompts::kWorkspaceNameMismatch)).has_value();
  }));
  // The mismatch is caught before anything is sent, and the prompt stays open for another try.
  EXPECT_EQ(h.requests_to("DELETE /api/workspaces/w1"), 0u);
  save("delete-prompt");

  click("prompt-input");
  // Selects the refused "acme" so that the next text replaces it instead of joining it.
  w().key("ctrl-a");
  // The blanks are trimmed before the comparison, so this counts as "Acme".
  w().type("  Acme ");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] { return !events().empty(); }));
  EXPECT_EQ(h.requests_to("DELETE /api/workspaces/w1"), 1u);
  // The window moves to the workspace that stays.
  const auto* next = std::get_if<nav_request::SwitchWorkspace>(&events().back().request);
  // get_if gives null when the last request is of another kind, and the next line dereferences it.
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->workspace_id, "w2");
  EXPECT_FALSE(w().find("prompt-input"));
}

TEST_F(SettingsPageTest, TheOnlyWorkspaceCannotBeDeletedAndAGoneOneSaysSo) {
  open({workspace("w1", "Acme", false)});
  EXPECT_TRUE(w().find_text("The only workspace can't be deleted; create another one first"));
  EXPECT_FALSE(w().find("delete-workspace"));
  // Before the sidebar holds its listing, a workspace missing from the list is still coming.
  page.update(h.app(), [&](SettingsPage& p, ui::Context<SettingsPage>& cx) { p.set_workspaces({}, nullptr, false, cx); });
  draw();
  // The third argument of set_workspaces was false, so an absent workspace is not yet called gone;
  // the page shows neither the message nor its controls. The same absence with true, below, brings
  // the message.
  EXPECT_FALSE(w().find_text("This workspace no longer exists."));
  EXPECT_FALSE(w().find("workspace-icon"));
  page.update(h.app(), [&](SettingsPage& p, ui::Context<SettingsPage>& cx) {
    p.set_workspaces({workspace("w2", "Home", false)}, nullptr, true, cx);
  });
  draw();
  EXPECT_TRUE(w().find_text("This workspace no longer exists."));
  EXPECT_FALSE(w().find("workspace-icon"));
}

// The page's column grows with the zoom like every settings page's, and each header crumb stands
// for its page: a ctrl-click opens that page in a new tab through the window's opener.
TEST_F(SettingsPageTest, TheColumnFollowsTheZoomAndTheCrumbsAreTheirPagesLinks) {
  // Set before the page opens, so that its first layout is already at 150 percent.
  theme::set_ui_zoom_percent(h.app(), 150);
  open({workspace("w1", "Acme", false), workspace("w2", "Home", false)});
  // At this zoom the column is 640 * 1.5 = 960 wide, more than the 900 the window opened with, so
  // the window is widened to give it room.
  w().resize({1400, 900});
  draw();
  const auto column = w().bounds("workspace-settings-column");
  ASSERT_TRUE(column);
  EXPECT_FLOAT_EQ(column->size.width, 640 * 1.5f);

  std::vector<records::SavedPage> opened;
  // Collects the pages instead of opening them. The opener belongs to this window, so it can be
  // registered only once open() has made one.
  views::page_link::register_page_opener(w().window(), [&](records::SavedPage p, ui::Window&, ui::App&) { opened.push_back(std::move(p)); });
  for (const char* crumb : {"crumb-0-Acme", "crumb-1-Settings"}) {
    const auto box = w().bounds(crumb);
    ASSERT_TRUE(box) << crumb;
    // Clicks at a point rather than by id, in order to pass the control key along.
    w().click(box->center(), ui::MouseButton::Left, core::Modifiers{.control = true});
    draw();
  }
  // In click order: the workspace's crumb stands for Home, and "Settings" for the settings of
  // "w1".
  EXPECT_EQ(opened, (std::vector<records::SavedPage>{records::SavedPage{records::saved_page::Home{}},
                                                     records::SavedPage{records::saved_page::Settings{"w1"}}}));
}

}  // namespace

}  // namespace workspace_settings_page_test
