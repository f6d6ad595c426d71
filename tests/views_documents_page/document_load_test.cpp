#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "state/changes/changes.hpp"
#include "support/fake_host.hpp"
#include "views/view_harness.hpp"
#include "views/pages/document/document_load.hpp"
#include "views/pages/document/document_page.hpp"

namespace {

using test_support::Response;
namespace doc = views::tasks::document;

TEST(DocumentLoad, LocationsNameTheirPathAndWorkspace) {
  struct Case {
    const char* location;
    std::optional<std::string> opened_in;
    doc::DocumentTarget target;
  };
  // A workspace written into the location wins over the one the page was opened in, so
  // "@ws-2/notes/plan.md" opened in ws-1 gives ws-2. The sign counts only at the very start:
  // "a@b/c.md" stays a plain path. A bare "@" gives an empty workspace, which differs from having
  // none.
  const Case cases[] = {
      {"notes/plan.md", std::nullopt, {"notes/plan.md", std::nullopt}},
      {"notes/plan.md", "ws-1", {"notes/plan.md", "ws-1"}},
      {"@ws-2/notes/plan.md", "ws-1", {"notes/plan.md", "ws-2"}},
      {"@ws-2/", std::nullopt, {"", "ws-2"}},
      {"@ws-2", "ws-1", {"", "ws-2"}},
      {"@", std::nullopt, {"", ""}},
      {"", "ws-1", {"", "ws-1"}},
      {"a@b/c.md", std::nullopt, {"a@b/c.md", std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(doc::split_doc_location(c.location, c.opened_in), c.target);
  }
}

TEST(DocumentLoad, FileKindsByTheLowerCasedEndingAndPictureFormatsByTheEndingAsWritten) {
  struct Case {
    const char* path;
    doc::FileKind kind;
    const char* format;
  };
  // An ending needs its dot, so "gif" is no picture while "a.gif" is one. The format falls back to
  // "png" for endings it has no name for: "pic.avif" is an image with format "png", and so are
  // paths that are no image at all.
  const Case cases[] = {
      {"plan.md", doc::FileKind::Text, "png"},        {"PLAN.MD", doc::FileKind::Text, "png"},
      {"ci.yml", doc::FileKind::Text, "png"},         {"ci.yaml", doc::FileKind::Text, "png"},
      {"build.log", doc::FileKind::Text, "png"},      {"data.CSV", doc::FileKind::Text, "png"},
      {"a.json", doc::FileKind::Text, "png"},         {"readme.txt", doc::FileKind::Text, "png"},
      {"shot.png", doc::FileKind::Image, "png"},      {"photo.JPG", doc::FileKind::Image, "jpeg"}, 
      {"photo.jpeg", doc::FileKind::Image, "jpeg"},   {"anim.gif", doc::FileKind::Image, "gif"},
      {"pic.webp", doc::FileKind::Image, "webp"},     {"pic.avif", doc::FileKind::Image, "png"},
      {"spec.pdf", doc::FileKind::None, "png"},       {"Makefile", doc::FileKind::None, "png"},
      {"gif", doc::FileKind::None, "png"},            {"a.gif", doc::FileKind::Image, "gif"},
      {"", doc::FileKind::None, "png"},               {"md", doc::FileKind::None, "png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(doc::file_kind(c.path), c.kind);
    EXPECT_EQ(doc::image_format(c.path), c.format);
  }
}

TEST(DocumentLoad, AFailureNeverBlanksAFileOnScreen) {
  const doc::DocumentContent text = doc::DocumentContent::Text{{"plan.md", "# Plan"}};
  const doc::DocumentContent image = doc::DocumentContent::Image{{std::make_shared<const std::string>("png"), "png", 1}};
  const doc::DocumentContent failed = doc::DocumentContent::Failed{"the server did not answer."};
  struct Case {
    const char* name;
    doc::DocumentContent shown, result, after;
  };
  // A failure replaces a page that is still loading or one that already failed, where the newer
  // message wins. It leaves text and pictures alone. A missing file is an answer and not a
  // failure, so it does replace the text.
  const Case cases[] = {
      {"loading, failed", doc::DocumentContent::Loading{}, failed, failed},
      {"text, failed", text, failed, text},
      {"image, failed", image, failed, image},
      {"text, missing", text, doc::DocumentContent::Missing{}, doc::DocumentContent::Missing{}},
      {"missing, text", doc::DocumentContent::Missing{}, text, text},
      {"failed, failed", doc::DocumentContent::Failed{"before"}, failed, failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The merge edits its first argument in place and the table is const, so each case works on a
    // copy.
    doc::DocumentContent shown = c.shown;
    doc::apply_load_result(shown, c.result);
    EXPECT_EQ(shown, c.after);
  }
}

// ---- against the host ----

struct Page {
  doc::DocumentContent state;
  // Holding the task keeps the loop running; assigning an empty task ends it, which is how a test
  // closes the page.
  ui::Task<> load;
  ui::Task<> links;
  std::vector<std::string> followed;
  // Forwards to the real page, so the request it builds and the way it reads the answer are under
  // test here, not a copy of them.
  static doc::DocumentContent fetch_file(const api::client::Client& api, const doc::DocumentTarget& target, bool image) {
    return views::pages::document::DocumentPage::fetch_file(api, target, image);
  }
  // Merges instead of assigning, so that a failed refresh cannot wipe the text, then notifies the
  // view about the new state.
  void apply_loaded_content(doc::DocumentContent loaded, ui::Context<Page>& cx) {
    doc::apply_load_result(state, std::move(loaded));
    cx.notify();
  }
  void follow_link(std::string target, ui::Context<Page>&) { followed.push_back(std::move(target)); }
  ui::AnyElement render(ui::Window&, ui::Context<Page>&) { return ui::div().size_full(); }
};

// Answers the vault document route from a script the test changes as it goes.
struct Vault {
  // Guards the answer, which the test replaces while the host's route handler may be reading it.
  std::mutex mutex;
  Response answer = Response::json(R"({"path": "notes/plan.md", "content": "# Plan\n\nShip the login fix."})");
  void set(Response r) {
    std::lock_guard lock(mutex);
    answer = std::move(r);
  }
  // Returns a copy made under the lock, so a later set cannot change a response that is already
  // being sent.
  Response get() {
    std::lock_guard lock(mutex);
    return answer;
  }
};

struct Fixture {
  views_test::ViewHarness h;
  ui::View<Page> view;
  // Shared with the route handler. Members are destroyed in reverse order, so this pointer goes
  // before the harness, and the handler's own copy keeps the script alive until the host is gone.
  std::shared_ptr<Vault> vault = std::make_shared<Vault>();
  Fixture() {
    h.host.route("GET", "/api/vault/document", [v = vault](auto&) { return v->get(); });
    // Answers the same eight bytes for any path; the picture test relies on that length.
    h.host.route("GET", "/api/vault/raw", [](auto&) {
      Response r = Response::text(std::string("\x89PNG\r\n\x1a\n", 8));
      r.content_type = "image/png";
      return r;
    });
    auto [w, v] = h.open<Page>([](auto&) { return Page{}; });
    view = v;
  }
  // The long default period keeps the timer out of tests that count requests; a test about the
  // timer passes a short one.
  void start(std::string location, std::optional<std::string> opened_in = std::nullopt,
             std::chrono::milliseconds period = std::chrono::seconds(60)) {
    view.update(h.app(), [&](Page& p, ui::Context<Page>& cx) {
      p.load = doc::load_and_refresh(cx, views::host_api(h.app()), doc::split_doc_location(location, opened_in), period);
    });
  }
  const doc::DocumentContent& state() { return view.read(h.app()).state; }
  // Counts requests since the fixture was opened, whatever their query string, so tests compare
  // running totals.
  std::size_t documents() { return h.requests_to("GET /api/vault/document"); }
};

TEST(DocumentLoad, ATextFileFollowsTheVaultAndKeepsWhatItShows) {
  Fixture f;
  f.start("@ws-2/notes/plan.md", "ws-1");
  ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<doc::DocumentContent::Text>(f.state()); }));
  EXPECT_EQ(std::get<doc::DocumentContent::Text>(f.state()).document.content, "# Plan\n\nShip the login fix.");
  // The slash in the path is sent as %2F, and the workspace comes from the location, not from
  // ws-1.
  EXPECT_EQ(f.h.requests_to("GET /api/vault/document?path=notes%2Fplan.md&workspace=ws-2"), 1u);

  // The host down: the text stays.
  f.vault->set(Response::error(500, "internal error"));
  state::changes::bump(state::changes::ChangeTopic::vault);
  ASSERT_TRUE(f.h.run_until([&] { return f.documents() == 2; }));
  // The count reaches 2 when the host is asked, before the page has handled the reply. Without
  // this wait the next check could pass on the old text.
  f.h.run_until_idle();
  EXPECT_TRUE(std::holds_alternative<doc::DocumentContent::Text>(f.state()));

  // A change of another topic does not fetch again; deleting the file on the host shows it.
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(f.h.run_until_started_work_done());
  EXPECT_EQ(f.documents(), 2u);
  f.vault->set(Response::error(404, "no such file"));
  state::changes::bump(state::changes::ChangeTopic::vault);
  ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<doc::DocumentContent::Missing>(f.state()); }));

  // Closing the page ends the loop.
  f.view.update(f.h.app(), [](Page& p, auto&) { p.load = {}; });
  // Taken after the task is dropped, so any rise from here on could come only from the bump below.
  const auto asked = f.documents();
  state::changes::bump(state::changes::ChangeTopic::vault);
  ASSERT_TRUE(f.h.run_until_started_work_done());
  EXPECT_EQ(f.documents(), asked);
}

TEST(DocumentLoad, AFirstLoadThatFailsSaysWhy) {
  struct Case {
    const char* name;
    Response answer;
    const char* said;  // in the user's words, never a parser's
  };
  // A 403 shows the host's message as it is, while a 500 wraps it in a sentence. Cut-off JSON and
  // a wrongly typed field end in the same wording.
  const Case cases[] = {
      {"error status", Response::error(403, "outside the vault"), "outside the vault"},
      {"host error", Response::error(500, "disk full"), "the host ran into an error (disk full)"},
      {"malformed body", Response::json(R"({"path": "notes/plan.md", "content": )"), "the host's answer could not be read"},
      {"wrong shape", Response::json(R"({"path": 7})"), "the host's answer could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case starts from the loading state, where a failure is shown.
    Fixture f;
    f.vault->set(c.answer);
    f.start("notes/plan.md");
    ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<doc::DocumentContent::Failed>(f.state()); }));
    EXPECT_EQ(std::get<doc::DocumentContent::Failed>(f.state()).message, c.said);
  }
}

TEST(DocumentLoad, ThePeriodFetchesAgainWithoutAChange) {
  Fixture f;
  f.start("notes/plan.md", std::nullopt, std::chrono::milliseconds(50));
  // Nothing is bumped, so after the first load the two further requests must come from the 50 ms
  // timer. More may arrive before the check, hence at least 3.
  ASSERT_TRUE(f.h.run_until([&] { return f.documents() >= 3; }));
}

TEST(DocumentLoad, APictureIsFetchedOnceAndOtherFilesNever) {
  Fixture f;
  f.start("shots/login.jpg");
  ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<doc::DocumentContent::Image>(f.state()); }));
  // The format follows the path's ending: the host answers image/png, yet "login.jpg" gives
  // "jpeg".
  EXPECT_EQ(std::get<doc::DocumentContent::Image>(f.state()).data.format, "jpeg");
  EXPECT_EQ(std::get<doc::DocumentContent::Image>(f.state()).data.bytes->size(), 8u);
  // Each of these bumps would make a text file load again; a picture stays at one request.
  for (int i = 0; i < 3; ++i) state::changes::bump(state::changes::ChangeTopic::vault);
  ASSERT_TRUE(f.h.run_until_started_work_done());
  EXPECT_EQ(f.h.requests_to("GET /api/vault/raw"), 1u);

  // An empty path, a workspace without a path and an unsupported ending all leave the page loading
  // without asking the host.
  for (const char* location : {"", "@ws-2", "spec.pdf"}) {
    SCOPED_TRACE(location);
    Fixture g;
    g.start(location);
    g.h.run_until_idle();
    EXPECT_TRUE(std::holds_alternative<doc::DocumentContent::Loading>(g.state()));
    // The shorter prefix covers both the document and the raw route.
    EXPECT_EQ(g.h.requests_to("GET /api/vault"), 0u);
  }
}

TEST(DocumentLoad, LinksAreFollowedInOrderWhileThePageLives) {
  Fixture f;
  auto [tx, rx] = core::channel<std::string>();
  // The receiving end moves into the task and the sender stays here, so the test can still send
  // after the listener is gone.
  f.view.update(f.h.app(), [&](Page& p, ui::Context<Page>& cx) { p.links = doc::follow_links(cx, std::move(rx)); });
  (void)tx.send("notes/next.md");
  (void)tx.send("https://example.com/spec");
  ASSERT_TRUE(f.h.run_until([&] { return f.view.read(f.h.app()).followed.size() == 2; }));
  EXPECT_EQ(f.view.read(f.h.app()).followed, (std::vector<std::string>{"notes/next.md", "https://example.com/spec"}));
  // The listener gone with its page's task list: later links reach nothing.
  f.view.update(f.h.app(), [](Page& p, auto&) { p.links = {}; });
  (void)tx.send("notes/late.md");
  // Gives the late link time to arrive if anything were still listening; otherwise the count would
  // prove nothing.
  f.h.run_until_idle();
  EXPECT_EQ(f.view.read(f.h.app()).followed.size(), 2u);
}

}  // namespace
