// The confirm, alert and prompt dialogs over a window, and the one wording of a failed action.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "api/failure.hpp"
#include "json/error.hpp"
#include "records/unreadable.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/common/open_outside.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "view_harness.hpp"

namespace dialogs_test {

namespace {

class Dialogs : public ::testing::Test {
 protected:
  Dialogs() {
    // The window's root container draws the dialogs and notices above the view.
    auto rooted = h.open_blank_root({800, 600});
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    window->draw();
  }
  ui::harness::TestWindow& w() { return *window; }
  ui::Window& win() { return window->window(); }
  std::size_t open_dialogs() { return root->read(h.app()).dialog_count(); }
  std::vector<std::string> notices() { return views_test::notice_messages(root->read(h.app())); }
  // Lets what a key or click set going run to its end, so a test can tell that it did nothing.
  void settle() { ASSERT_TRUE(h.run_until_started_work_done()); }
  bool shows(const std::string& id) {
    return h.run_until_shown(w(), id);
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(Dialogs, ConfirmRunsItsActionOnlyFromItsButtonAfterClosing) {
  int runs = 0;
  std::size_t open_when_run = 99;
  auto ask = [&] {
    views::dialogs::open_confirm(::ConfirmRequest::from_texts("Restart the agent?", "", "Restart"),
                                 [&](ui::Window&, ui::App&) {
                                   ++runs;
                                   open_when_run = open_dialogs();
                                 },
                                 win());
    ASSERT_TRUE(shows("confirm-ok"));
  };
  ask();
  EXPECT_TRUE(w().find_text("Restart the agent?"));
  // Enter does not confirm; Cancel drops the action.
  w().key("enter");
  settle();
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(w().click("confirm-cancel"));
  EXPECT_TRUE(h.run_until([&] { return open_dialogs() == 0; }));
  EXPECT_EQ(runs, 0);

  ask();
  ASSERT_TRUE(w().click("confirm-ok"));
  EXPECT_TRUE(h.run_until([&] { return runs == 1; }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(open_when_run, 0u);
  EXPECT_FALSE(w().find("confirm-ok"));

  // The dialog is 520 px times the zoom wide: checked through its buttons' row at 100 %.
  ask();
  (void)w().save_png(VASDEL_BINARY_DIR "/views-context-confirm.png");
  ASSERT_TRUE(w().click("confirm-cancel"));
}

// A confirmation (its title and its question) and a notice quote names the host gave: a line break in one reads as a space
// and a direction override draws nothing, so neither splits nor reorders what is asked.
TEST_F(Dialogs, ANameWithLineBreaksStaysOneParagraphInAConfirmationAndANotice) {
  views::dialogs::open_confirm(
      ::ConfirmRequest::from_texts("Close pane \"a\nb\"?", "Its agent on \"fix\r\nlogin\u202Eexe.\" is working.", "Close"),
      [](ui::Window&, ui::App&) {}, win());
  ASSERT_TRUE(shows("confirm-ok"));
  EXPECT_TRUE(w().find_text("Close pane \"a b\"?"));
  EXPECT_TRUE(w().find_text("Its agent on \"fix  login\u2060exe.\" is working."));
  EXPECT_FALSE(w().find_text("Its agent on \"fix\r\nlogin\u202Eexe.\" is working."));
  ASSERT_TRUE(w().click("confirm-cancel"));
  // A question that leads with a line break starts at its first word.
  views::dialogs::open_confirm(::ConfirmRequest::with_detail("Restart the agent?", "\nThe agent is working.", "Restart"),
                               [](ui::Window&, ui::App&) {}, win());
  ASSERT_TRUE(shows("confirm-ok"));
  EXPECT_TRUE(w().find_text("The agent is working."));
  EXPECT_FALSE(w().find_text(" The agent is working."));
  ASSERT_TRUE(w().click("confirm-cancel"));
  ui::kit::push_notification(win(), {"", "Renamed to ev\nil\u202Etxt.", ui::kit::NotificationKind::Info, std::nullopt});
  EXPECT_TRUE(h.run_until_text_shown(w(), "Renamed to ev il\u2060txt."));
}

// An address the system could not open, from wherever it was asked, is told by a notice; the
// same one told again replaces it. A file nothing opens is named by the notice as its path, to be
// opened by hand.
TEST_F(Dialogs, ALinkTheSystemCouldNotOpenIsToldByANotice) {
  struct Refusing final : ui::Opener {
    core::Result<void> open_url(const std::string&) override {
      report_open_failed("Could not open the link: no web browser is set up on this computer.");
      return {};
    }
    core::Result<void> open_path(const std::filesystem::path& path) override {
      report_open_failed(ui::OpenFailure{"Could not open the page: no web browser is set up on this computer. It is saved at", path});
      return {};
    }
    core::Result<void> reveal_path(const std::filesystem::path&) override { return {}; }
  };
  h.app().services().opener = std::make_shared<Refusing>();
  views::ui::report_open_failures(h.app());
  views::ui::open_in_browser(h.app(), "https://example.com");
  views::ui::open_in_browser(h.app(), "https://example.com");
  h.run_until_idle();
  w().draw();
  EXPECT_EQ(notices(), std::vector<std::string>{"Could not open the link: no web browser is set up on this computer."});
  EXPECT_TRUE(w().find_text("Could not open the link: no web browser is set up on this computer."));
  views::ui::open_in_default_app(h.app(), "/tmp/vasdel-pages-1/Release-health.html");
  h.run_until_idle();
  w().draw();
  const auto& shown = root->read(h.app()).notifications();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].message, "Could not open the page: no web browser is set up on this computer. It is saved at");
  EXPECT_EQ(shown[1].path, "/tmp/vasdel-pages-1/Release-health.html");
  EXPECT_TRUE(w().find_text("Release-health.html"));
}

TEST_F(Dialogs, AlertsStackAndCloseOneAtATime) {
  views::dialogs::alert("first", win());
  views::dialogs::alert("second", win());
  ASSERT_TRUE(shows("alert-ok"));
  EXPECT_EQ(open_dialogs(), 2u);
  ASSERT_TRUE(w().click("alert-ok"));
  EXPECT_TRUE(h.run_until([&] { return open_dialogs() == 1; }));
  EXPECT_EQ(open_dialogs(), 1u);
  EXPECT_TRUE(h.run_until_text_shown(w(), "first"));
}

TEST_F(Dialogs, AStayOpenPromptShowsItsFailureAndKeepsTheText) {
  auto calls = std::make_shared<std::vector<std::string>>();
  auto fail = std::make_shared<std::atomic<bool>>(true);
  int after = 0;
  auto request = views::dialogs::PromptRequest::create("Rename tab",
                                                       [calls, fail](std::string text) -> core::Result<void> {
                                                         calls->push_back(text);
                                                         if (*fail)
                                                           return std::unexpected(
                                                               core::AppError(core::HostApiError::status(409, "that name is taken")));
                                                         return {};
                                                       })
                     .with_text("old")
                     .then([&](ui::Window&, ui::App&) { ++after; });
  request.clear_label = "Restore";
  request.select_all = true;
  views::dialogs::open_prompt(std::move(request), win());
  ASSERT_TRUE(shows("prompt-input"));
  w().draw();
  w().type("new");  // replaces the selected starting text
  w().key("enter");
  ASSERT_TRUE(h.run_until([&] { w().draw(); return w().find("prompt-error").has_value(); }));
  EXPECT_TRUE(w().find_text("that name is taken"));
  EXPECT_EQ(after, 0);
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_EQ(calls->at(0), "new");
  (void)w().save_png(VASDEL_BINARY_DIR "/views-context-prompt-failed.png");

  // The clear button submits an empty text; success closes the prompt and runs `after`.
  *fail = false;
  ASSERT_TRUE(w().click("prompt-clear"));
  ASSERT_TRUE(h.run_until([&] { return open_dialogs() == 0; }));
  EXPECT_EQ(calls->back(), "");
  EXPECT_EQ(after, 1);
}

// The line under a stay-open prompt's field is the failure's own text: the host's words and a
// transport's as they came, a check of what was typed in its own words; only a parser's words,
// which say nothing to a user, give way to a sentence of the app's.
TEST_F(Dialogs, AStayOpenPromptsFailureLineIsTheErrorsOwnText) {
  struct Case {
    const char* name;
    core::AppError error;
    const char* line;
  };
  const Case cases[] = {
      {"the host's refusal", core::AppError(core::HostApiError::status(409, "that name is taken")), "that name is taken"},
      {"the host's own failure", core::AppError(core::HostApiError::status(500, "disk full")), "disk full"},
      {"no host", core::AppError("Connection refused"), "Connection refused"},
      {"an unreadable answer", records::unreadable_answer(json::Error{"missing field `id`", 1, 12}),
       "The host's answer could not be read."},
      {"a check of the text", api::plain_refusal("Type the workspace name exactly to confirm."),
       "Type the workspace name exactly to confirm."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = views::dialogs::PromptRequest::create(
        "Rename tab", [error = c.error](std::string) -> core::Result<void> { return std::unexpected(error); });
    views::dialogs::open_prompt(std::move(request), win());
    ASSERT_TRUE(shows("prompt-input"));
    w().draw();
    ASSERT_TRUE(w().click("prompt-submit"));
    ASSERT_TRUE(h.run_until([&] { w().draw(); return w().find("prompt-error").has_value(); }));
    EXPECT_TRUE(w().find_text(c.line));
    ASSERT_TRUE(w().click("prompt-cancel"));
    ASSERT_EQ(open_dialogs(), 0u);
  }
}

// The message under the title explains the field: smaller and quieter than the title, above the
// input; without a clear label only Cancel and the submit button show.
TEST_F(Dialogs, APromptsMessageIsSmallAndSubtleAboveItsField) {
  auto request = views::dialogs::PromptRequest::create("Rename folder", [](std::string) -> core::Result<void> { return {}; })
                     .with_text("notes");
  request.hint = "Leave it empty to use the automatic name.";
  views::dialogs::open_prompt(std::move(request), win());
  ASSERT_TRUE(shows("prompt-input"));
  w().draw();
  const auto colors = theme::get_or_build_current(h.app());
  const auto message = w().find("prompt-message");
  ASSERT_TRUE(message && message->style && message->style->text);
  EXPECT_EQ(message->style->text->font_size, ui::px(12));
  EXPECT_EQ(message->style->text->color, theme::to_ui(colors->fg_subtle()));
  EXPECT_TRUE(w().find_text("Leave it empty to use the automatic name."));
  const auto input = w().bounds("prompt-input");
  ASSERT_TRUE(input);
  EXPECT_LT(message->bounds.origin.y + message->bounds.size.height, input->origin.y);
  EXPECT_FALSE(w().find("prompt-clear"));
  EXPECT_TRUE(w().find("prompt-cancel"));
  EXPECT_TRUE(w().find("prompt-submit"));
  ASSERT_TRUE(w().click("prompt-cancel"));
  EXPECT_EQ(open_dialogs(), 0u);
}

// While the submission runs the submit button is busy: a second click or Enter sends nothing more.
TEST_F(Dialogs, ABusyPromptSubmitsOnce) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto request = views::dialogs::PromptRequest::create("Rename tab",
                                                       [calls, release](std::string) -> core::Result<void> {
                                                         ++*calls;
                                                         while (!*release) std::this_thread::yield();
                                                         return {};
                                                       })
                     .with_text("logs");
  views::dialogs::open_prompt(std::move(request), win());
  ASSERT_TRUE(shows("prompt-input"));
  w().draw();
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] { return calls->load() == 1; }));
  w().draw();
  (void)w().click("prompt-submit");
  w().key("enter");
  *release = true;
  ASSERT_TRUE(h.run_until([&] { return open_dialogs() == 0; }));
  EXPECT_EQ(calls->load(), 1);
}

TEST_F(Dialogs, ACloseAtOncePromptReportsItsFailureAsANotice) {
  std::string applied;
  int after = 0;
  auto request = views::dialogs::PromptRequest::create(
                     "Rename pane",
                     [](std::string) -> core::Result<void> {
                       return std::unexpected(core::AppError(core::HostApiError::status(409, "taken")));
                     })
                     .close_on_submit("Pane name not saved",
                                      [&](const std::string& text, ui::Window&, ui::App&) { applied = text; })
                     .then([&](ui::Window&, ui::App&) { ++after; });
  views::dialogs::open_prompt(std::move(request), win());
  ASSERT_TRUE(shows("prompt-input"));
  w().draw();
  w().type("logs");
  ASSERT_TRUE(w().click("prompt-submit"));
  EXPECT_EQ(open_dialogs(), 0u);
  EXPECT_EQ(applied, "logs");
  ASSERT_TRUE(h.run_until([&] { return after == 1; }));
  EXPECT_EQ(notices(), std::vector<std::string>{"Pane name not saved: taken"});
}

TEST(FailureText, OneWordingForEveryFailure) {
  struct Case {
    const char* name;
    core::AppError error;
    const char* want;
  };
  const Case cases[] = {
      {"message below 500", core::AppError(core::HostApiError::status(404, "no such tab")), "Not saved: no such tab"},
      {"499 shows the message", core::AppError(core::HostApiError::status(499, "x")), "Not saved: x"},
      {"500 and above", core::AppError(core::HostApiError::status(500, "boom")), "Not saved: the host ran into an error (boom)."},
      {"empty message", core::AppError(core::HostApiError::status(400, "")), "Not saved: the host refused the request."},
      // A refusal without the host's words says which request was refused, and how.
      {"no words below 500", core::AppError(core::HostApiError::status(413, "POST /api/attachments failed with 413")),
       "Not saved: POST /api/attachments failed with 413"},
      {"no answer", core::AppError("connection refused"), "Not saved: the server did not answer."},
      // The host answered, but not with the record it should send.
      {"unreadable answer", records::unreadable_answer(json::Error{"missing field `id`", 1, 12}),
       "Not saved: the host's answer could not be read."},
  };
  for (const auto& c : cases) EXPECT_EQ(views::format_failure_text("Not saved", c.error), c.want) << c.name;
  const core::AppError revoked(core::HostApiError::unauthorized());
  EXPECT_EQ(views::format_failure_text("Not reopened", revoked), "Not reopened: " + revoked.message());
}

}  // namespace

}  // namespace dialogs_test
