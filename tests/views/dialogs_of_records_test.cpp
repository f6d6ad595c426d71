/*
 * Opens the details, archived-conversation and image dialogs over a blank root window and checks
 * what they draw, what closes them and which callbacks they run. The fixture sets up the kit,
 * opens the window and keeps the root view, whose dialog count the callbacks read. Elements are
 * looked up by id or by text in what has been drawn, so a test draws after opening a dialog, and
 * the click helper draws again after the click.
 */
#include <gtest/gtest.h>

#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/dialogs_of_records.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::dialogs::Action;

class RecordDialogs : public ::testing::Test {
 protected:
  RecordDialogs() {
    ui::kit::init(h.app());
    auto rooted = h.open_blank_root({900, 700});
    window.emplace(rooted.window);
    root = rooted.root;
    window->draw();
  }
  bool shows(const std::string& id) { return window->find(id).has_value(); }
  bool click(const std::string& id) {
    // The outcome is kept from before the redraw, since the clicked element may be gone
    // afterwards. The redraw lets the next lookup see a dialog that the click closed.
    const bool ok = window->click(id);
    window->draw();
    return ok;
  }
  // The result is dropped, so a picture that could not be written does not fail the test.
  void save(const std::string& name) {
    (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-dialogs-" + name + ".png");
  }
  // The counter is captured by reference, so it has to outlive the dialog that holds the action.
  // Tests declare it before they build the dialog's data.
  Action counting(int& runs) {
    return std::make_shared<const std::function<void(ui::Window&, ui::App&)>>(
        [this, &runs](ui::Window&, ui::App&) {
          // The dialog is closed before the action runs: an action may open one of its own.
          EXPECT_EQ(root->read(h.app()).dialog_count(), 0u);
          ++runs;
        });
  }

  // Declared first so that it is destroyed last: members go in reverse order, and the window and
  // the root both come from this harness.
  views_test::ViewHarness h;
  // Optional because the window and the root exist only once the constructor's body has opened
  // them; both are filled there, before a test body runs.
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(RecordDialogs, DetailsCopyTheGivenTextAndStayOpen) {
  views::dialogs::open_details("dev server",
                               {{"Command", "npm run dev -- --port 5173"}, {"Process", "4182"}, {"Started", "12 min ago"}},
                               "npm run dev -- --port 5173 (pid 4182)", window->window());
  window->draw();
  EXPECT_TRUE(window->find_text("dev server"));
  EXPECT_TRUE(window->find_text("npm run dev -- --port 5173"));
  // The labels keep their column.
  EXPECT_EQ(window->find_text("Command")->bounds.left(), window->find_text("Process")->bounds.left());
  // A label must end before its value begins, so the two columns cannot overlap.
  EXPECT_LT(window->find_text("Command")->bounds.right(), window->find_text("npm run dev -- --port 5173")->bounds.left());
  save("details");
  EXPECT_TRUE(click("details-copy"));
  // The clipboard gets the separate copy text, not the rows: the pid in brackets appears in no row
  // in that form.
  EXPECT_EQ(h.app().clipboard().read_text(), "npm run dev -- --port 5173 (pid 4182)");
  EXPECT_TRUE(shows("details-ok"));
  EXPECT_TRUE(click("details-ok"));
  EXPECT_FALSE(shows("details-ok"));
}

TEST_F(RecordDialogs, AnArchivedConversationShowsItsStatusNote) {
  int opened = 0, resumed = 0;
  views::dialogs::ArchivedConversation c;
  c.title = "Raise the session timeout";
  c.summary_paragraphs = {"Made the timeout configurable.", "One test expected the old value."};
  // Two steps carry the first flag, which gives the "2/4" looked for below. The third carries only
  // the second flag and does not count as done.
  c.steps = {{"Find the constant", true, false}, {"Read it from the environment", true, false},
             {"Update the test", false, true}, {"Open a pull request", false, false}};
  c.written_paths = {"src/session/timeout.ts", "test/timeout.test.ts"};
  c.space_name = "login-fix";
  c.branch = "fix/login-timeout";
  c.open_space = counting(opened);
  c.resume = counting(resumed);
  views::dialogs::open_archived_conversation_dialog(c, window->window());
  window->draw();
  for (const char* text : {"Archived", "login-fix", "fix/login-timeout", "Summary", "Steps", "2/4", "Files written",
                           "test/timeout.test.ts", "Made the timeout configurable."})
    EXPECT_TRUE(window->find_text(text)) << text;
  EXPECT_FALSE(window->find_text("Its status note is empty."));
  save("archived");
  EXPECT_TRUE(click("archived-resume"));
  EXPECT_EQ(resumed, 1);
  // Resuming closes the dialog as well; the counting action has already checked that this happens
  // before it runs.
  EXPECT_FALSE(shows("archived-conversation-body"));

  // The space is gone and the note says nothing: only Close is offered beside what was handed in.
  views::dialogs::ArchivedConversation empty;
  empty.title = "An old chat";
  views::dialogs::open_archived_conversation_dialog(empty, window->window());
  window->draw();
  EXPECT_TRUE(window->find_text("Removed space"));
  EXPECT_TRUE(window->find_text("Its status note is empty."));
  // Neither action was set on this record, and an action left null gives no button instead of a
  // dead one.
  EXPECT_FALSE(shows("archived-resume") || shows("archived-open-space"));
  EXPECT_TRUE(click("archived-close"));
  EXPECT_FALSE(shows("archived-close"));
  // Checked last so that it covers both dialogs: the first was handed this action, but nothing
  // clicked its button.
  EXPECT_EQ(opened, 0);
}

// The status note is read after the work: its last action is framed whole, however many lines it
// has, under its tool's chip; nothing of it is cut or hidden behind a "View more".
TEST_F(RecordDialogs, AnArchivedConversationsLastActionIsShownWhole) {
  views::dialogs::ArchivedConversation c;
  c.title = "Release the build";
  // The text before the first colon becomes the chip, "Bash"; the four lines after it stay
  // together as one text.
  c.last_action = "Bash: make release\nmake upload\nmake tag\nmake announce";
  views::dialogs::open_archived_conversation_dialog(c, window->window());
  for (int i = 0; i < 3; ++i) window->draw();
  save("archived-last-action");
  // The least height accepted is 88 px: 72 for the four lines, plus 8 of padding above and 8
  // below.
  const auto frame = window->bounds("last-action-frame");
  ASSERT_TRUE(frame);
  // Four lines of 18 px inside the tile's 0.5 rem padding.
  EXPECT_GE(frame->size.height, 4 * 18 + 16);
  EXPECT_TRUE(window->find_text("Bash"));
  EXPECT_TRUE(window->find_text("make release\nmake upload\nmake tag\nmake announce"));
  EXPECT_FALSE(shows("last-action-more"));
  EXPECT_FALSE(shows("last-action-fade"));
}

// A done step is struck through with a line of one pixel, whatever the zoom.
TEST_F(RecordDialogs, ADoneStepsLineIsOnePixelAtAnyZoom) {
  for (const int zoom : {100, 150}) {
    theme::set_ui_zoom_percent(h.app(), zoom);
    views::dialogs::ArchivedConversation c;
    c.title = "Raise the session timeout";
    // One step is done and one is not, so exactly one struck-through text is expected.
    c.steps = {{"Find the constant", true, false}, {"Update the test", false, false}};
    views::dialogs::open_archived_conversation_dialog(c, window->window());
    window->draw();
    std::vector<float> lines;
    for (const auto& el : window->all())
      if (el.style && el.style->text && el.style->text->strikethrough) lines.push_back(el.style->text->strikethrough->thickness);
    // Comparing the whole list checks the count and the thickness together. A line that grew with
    // the zoom would measure 1.5 in the second pass.
    EXPECT_EQ(lines, std::vector<float>{1.0f}) << zoom;
    // Closing before the next pass keeps this dialog's line out of the next count.
    EXPECT_TRUE(click("archived-close"));
  }
  theme::set_ui_zoom_percent(h.app(), 100);
}

TEST_F(RecordDialogs, TheImageViewerFitsTheBoxItIsGiven) {
  int runs = 0;
  views::dialogs::ImageViewer v;
  v.image = ui::ImageSource::asset("icons/space.svg");
  v.title = "login-screen-at-slow-3g.png";
  v.caption = "1280 × 800";
  // A quarter of the size in the caption, 1280 / 4 by 800 / 4; the box must take these numbers as
  // they are.
  v.width = 320;
  v.height = 200;
  v.open = counting(runs);
  views::dialogs::open_image_viewer(v, window->window());
  window->draw();
  EXPECT_FALSE(shows("image-viewer-open"));  // an action without a label gives no link
  ASSERT_TRUE(shows("image-viewer-box"));
  EXPECT_EQ(window->find("image-viewer-box")->bounds.size, (ui::Size{320, 200}));
  EXPECT_TRUE(window->find_text("1280 × 800"));
  // The first viewer has to go before the second opens: the counting action expects no dialog left
  // when it runs, and a stacked one would still be counted.
  ui::kit::close_dialog(window->window());

  // The same record is used again with only the label added, so the label alone decides whether
  // the link appears.
  v.open_label = "Open beside";
  views::dialogs::open_image_viewer(v, window->window());
  window->draw();
  save("image");
  EXPECT_TRUE(click("image-viewer-open"));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(shows("image-viewer-box"));
}

}  // namespace
