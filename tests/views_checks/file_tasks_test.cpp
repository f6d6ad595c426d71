/*
 * Runs the file view's load, save and copy steps against a fake host, mostly through a bare test
 * page instead of the full view. The fixture opens that page in a window for pane p1 and file
 * src/a.cpp. A test sets the host's routes, starts a step inside a window update, waits until the
 * page's state shows the step has ended, and then checks state, drafts, notices and the requests
 * sent. Edited text lives in the app-wide draft store, keyed by pane and path, while the page
 * holds only flags such as saving and loading. Routes must therefore be in place before the step
 * that asks for them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "json/json.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/file_view/file_tasks.hpp"
#include "views/file_view/file_view.hpp"

namespace file_tasks_test {

namespace {

using test_support::Response;
namespace fv = views::tasks::file_view;
using state::file_drafts::FileDrafts;

// Builds the host's preview answer, where only the number of lines counts: each line is an empty
// array, so 3 gives [[],[],[]]. Without `media` the mediaType key is left out altogether, which
// leaves the picture's format to the raw answer. The doubled braces are fmt's escape for single
// ones.
std::string preview_json(const char* kind, double mtime, double size, int lines, const char* media = nullptr) {
  std::string l = "[";
  for (int i = 0; i < lines; ++i) l += i ? ",[]" : "[]";
  l += "]";
  return fmt::format(R"({{"path": "src/a.png", "name": "a.png", "kind": "{}", "size": {}, "mtimeMs": {}, "lines": {}{}}})",
                     kind, size, mtime, l, media ? fmt::format(R"(, "mediaType": "{}")", media) : std::string());
}

// Makes the parsed counterpart of such an answer. The lines stay empty, since the comparison under
// test is checked by line count and not by line text.
records::FilePreview preview(double mtime, double size, int lines, records::FilePreviewKind kind = records::FilePreviewKind::Code) {
  records::FilePreview p;
  p.path = "src/a.cpp";
  p.kind = kind;
  p.mtime_ms = mtime;
  p.size = size;
  p.lines.resize(static_cast<std::size_t>(lines));
  return p;
}

TEST(FileView, PureSteps) {
  // The edge values fix the rounding and the limits: a lightness of 0.5 is 127.5 of 255 and must
  // round up to 80 in hex, 1.2 is held to white, and a lightness that is no number becomes black
  // instead of reaching an integer conversion.
  const std::pair<ui::Hsla, const char*> colors[] = {
      {ui::hsla(0, 0, 0, 1), "#000000"},       {ui::hsla(0, 0, 1, 1), "#ffffff"},
      {ui::hsla(0, 1, 0.5f, 1), "#ff0000"},    {ui::hsla(0, 0, 0.5f, 1), "#808080"},
      {ui::hsla(0, 0, 1.2f, 1), "#ffffff"},    {ui::hsla(0, 0, std::nanf(""), 1), "#000000"},
  };
  for (const auto& [c, hex] : colors) EXPECT_EQ(fv::hex_of(c), hex);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    records::FilePreview fresh;
    bool same;
  };
  // Every case below differs from this file in at most one field, so a failing name points at the
  // one comparison that was lost.
  const records::FilePreview shown = preview(1000, 20, 3);
  records::FilePreview moved = shown;
  moved.path = "src/b.cpp";
  const Case cases[] = {
      {"identical", preview(1000, 20, 3), true},
      {"another time", preview(1001, 20, 3), false},
      {"another size", preview(1000, 21, 3), false},
      {"another line count", preview(1000, 20, 4), false},
      {"another kind", preview(1000, 20, 3, records::FilePreviewKind::Markdown), false},
      {"another path", moved, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fv::same_prepared_file(shown, c.fresh), c.same) << c.name;
  // NaN is unequal to itself, so a file whose time is unknown never counts as unchanged, even
  // against an identical copy.
  EXPECT_FALSE(fv::same_prepared_file(preview(nan, 20, 3), preview(nan, 20, 3)));
}

// ---- against the host ----

constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0x0d, 'I', 'H', 'D', 'R',
                                  0,    0,   0,   1,   0,    0,    0,    1,    8, 2, 0, 0,    0,   0x90, 0x77, 0x53, 0xde};

// A view that shows a file, with the update steps every such view has.
struct Page {
  using Cx = ui::Context<Page>;
  // Everything the steps change on the page is in here; the members below only pass the page on to
  // the fv function of the same name.
  fv::FileViewState state;
  fv::FileViewState& file_view() { return state; }
  void start_background_load(Cx& cx) { fv::start_background_load(*this, cx); }
  void save(bool force, ui::Window& window, Cx& cx) { fv::save(*this, force, window, cx); }
  void apply_source(ui::Window& window, Cx& cx, core::Result<records::FileSource> result) {
    fv::apply_source(*this, window, cx, std::move(result));
  }
  void apply_save_result(ui::Window& window, Cx& cx, core::Result<records::FileSaveResult> result, std::string sent) {
    fv::apply_save_result(*this, window, cx, std::move(result), std::move(sent));
  }
  void apply_prepared(Cx& cx, core::Result<fv::LoadedFile> result) { fv::apply_prepared(*this, cx, std::move(result)); }
  void clear_path_copied(Cx& cx) { fv::clear_path_copied(*this, cx); }
  // Borrows the real view's way of filling an editor, so the drafts in these tests get their text
  // just as they do in the full view.
  static void fill_editor(ui::kit::CodeEditor& editor, ui::Window& window, ui::Context<ui::kit::CodeEditor>& cx,
                          std::string_view text, bool read_only) {
    views::file_view::FileView::fill_editor(editor, window, cx, text, read_only);
  }
  ui::AnyElement render(ui::Window&, ui::Context<Page>&) { return ui::div().size_full(); }
};

struct Fixture {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Page> view;
  ui::View<ui::kit::Root> root;
  // Shared ownership, because the save route's handler keeps its own copies of both pointers. The
  // mutex guards the list between the handler that appends and the test that reads.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> saves = std::make_shared<std::vector<std::string>>();

  Fixture() {
    // The window's root container draws the dialogs and notices above the page.
    auto rooted = h.open_in_root<Page>([](ui::Context<Page>&) { return Page{}; }, {800, 600});
    view = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    window->draw();
    // The steps read the pane, the path and the host connection from the state, so these are set
    // before any test body runs. The answers and drafts in the tests use the same pane and path,
    // or lookups would find no draft.
    view.update(h.app(), [&](Page& p, ui::Context<Page>&) {
      p.state.pane_id = "p1";
      p.state.path = "src/a.cpp";
      p.state.api = views::host_api(h.app());
    });
  }
  // Answers every save with `answers` in turn (the last one again after the list), keeping bodies.
  void save_answers(std::vector<Response> answers) {
    auto list = std::make_shared<std::vector<Response>>(std::move(answers));
    h.host.route("PUT", "/api/panes/{id}/file", [list, m = mutex, s = saves](const test_support::Request& r) {
      std::lock_guard lock(*m);
      s->push_back(r.body);
      // The body is stored first, so the size is already the number of this save. With two answers
      // the first save takes index 0, the second index 1, and a third min(3, 2) - 1 = 1 again. The
      // list must hold at least one answer, as an empty one would make the index wrap round.
      return (*list)[std::min(s->size(), list->size()) - 1];
    });
  }
  // Returns a copy made under the lock, so a caller can index the result while further saves
  // arrive.
  std::vector<std::string> sent() {
    std::lock_guard lock(*mutex);
    return *saves;
  }
  template <typename F>
  void act(F f) {
    // Steps such as saving need the window as well as the page's context, so all of them go
    // through an update that supplies both.
    h.update_in_window(*window, view, [&](Page& p, ui::Window& w, ui::Context<Page>& cx) { f(p, w, cx); });
  }
  const fv::FileViewState& state() { return view.read(h.app()).state; }
  std::vector<std::string> notices() { return views_test::notice_messages(root.read(h.app())); }
  // Puts a draft for the pane as a source load leaves it.
  ui::View<ui::kit::CodeEditor> editor_with(std::string text, double mtime) {
    // The text goes through the JSON writer for its quotes and escapes, since a raw line break
    // inside the string would make the answer malformed. The draft then comes from load_source
    // itself, so its base text and base time are set by the code under test and not by hand.
    h.host.route("GET", "/api/panes/{id}/file/source", [text, mtime](auto&) {
      return Response::json(fmt::format(R"({{"path": "src/a.cpp", "editable": true, "text": {}, "mtimeMs": {}, "size": 3, "eol": "lf"}})",
                                        json::write_compact(json::Value(text)), mtime));
    });
    act([](Page& p, ui::Window&, ui::Context<Page>& cx) { fv::load_source(p, cx); });
    EXPECT_TRUE(h.run_until([&] { return !state().loading_source && FileDrafts::find_draft(h.app(), "p1", "src/a.cpp"); }));
    return FileDrafts::find_draft(h.app(), "p1", "src/a.cpp")->editor;
  }
  void type(const ui::View<ui::kit::CodeEditor>& editor, std::string text) {
    editor.update(h.app(), [&](ui::kit::CodeEditor& e, ui::Context<ui::kit::CodeEditor>& ecx) {
      // Moves to the end first, so typing appends: "a" followed by "b" gives "ab", which the
      // expected request bodies rely on.
      e.move_to(e.text().size(), false, ecx);
      e.insert(text, ecx);
    });
    // Lets the work started by the insert finish, so that the caller can check or save the draft
    // straight afterwards. A failed assertion here leaves only this helper; the calling test goes
    // on.
    ASSERT_TRUE(h.run_until_started_work_done());
  }
};

TEST(FileView, PreparedPicturesAreFetchedOnlyWhenTheFileChanged) {
  struct Case {
    const char* name;
    std::string preview;
    Response raw;
    std::string slot;  // "none", "image:<format>", or the failure text
  };
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  Response png_unknown_type = Response::text(png);
  png_unknown_type.content_type = "application/octet-stream";
  Response noise = Response::text("not a picture");
  noise.content_type = "application/octet-stream";
  Response gif_typed = Response::text("GIF89a....");
  gif_typed.content_type = "image/gif";
  // The cases pin the order in which a format is chosen: the preview's media type, then the
  // content type of the raw answer, then the bytes. In "media type first" a GIF sent as image/gif
  // is still taken as webp. The code case has a raw route that fails, so a needless download would
  // turn up as something other than "none".
  const Case cases[] = {
      {"code has no picture", preview_json("code", 1, 2, 3), Response::error(500, "unused"), "none"},
      {"known by its signature", preview_json("image", 1, 2, 0), png_unknown_type, "image:png"},
      {"media type first", preview_json("image", 1, 2, 0, "image/webp"), gif_typed, "image:webp"},
      {"answer's content type", preview_json("image", 1, 2, 0), gif_typed, "image:gif"},
      {"unknown format", preview_json("image", 1, 2, 0), noise, "This image format cannot be shown."},
      {"download failed", preview_json("image", 1, 2, 0), Response::error(404, "file is gone"), "file is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.h.host.route("GET", "/api/panes/{id}/file", [p = c.preview](auto&) { return Response::json(p); });
    f.h.host.route("GET", "/api/panes/{id}/file/raw", [raw = c.raw](auto&) { return raw; });
    auto got = fv::prepare_file(views::host_api(f.h.app()), "p1", "light", std::nullopt);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(f.h.requests_to("GET /api/panes/p1/file?scheme=light"), 1u);
    // Flattens the three possible states of the picture slot, empty, failure text or image data,
    // into one string that the table can hold.
    std::string slot = std::visit(core::Overloaded{[](std::monostate) { return std::string("none"); },
                                                   [](const std::string& why) { return why; },
                                                   [](const ui::ImageData& d) { return "image:" + d.format; }},
                                  got->image);
    // The fixed texts must match exactly, while a failure reported by the host only has to contain
    // the host's own words.
    if (c.slot.starts_with("image:") || c.slot == "none" || c.slot.starts_with("This"))
      EXPECT_EQ(slot, c.slot);
    else
      EXPECT_NE(slot.find(c.slot), std::string::npos) << slot;

    // Prepared again unchanged: the picture is kept, not fetched again.
    const std::size_t downloads = f.h.requests_to("GET /api/panes/p1/file/raw");
    // The first result is handed back in as the previous one. Counts are compared with the earlier
    // number and not with 1, because the code case downloads nothing. The failure cases hold too:
    // a 404 stays in the slot and is not tried again while the file is the same.
    auto again = fv::prepare_file(views::host_api(f.h.app()), "p1", "light", *got);
    ASSERT_TRUE(again);
    EXPECT_EQ(f.h.requests_to("GET /api/panes/p1/file/raw"), downloads);
    EXPECT_EQ(again->image.index(), got->image.index());
  }
}

TEST(FileView, SourceAnswersFillTheEditorOrSayWhyNot) {
  struct Case {
    const char* name;
    Response answer;
    std::optional<std::string> error;  // contained
    bool draft;
  };
  const Case cases[] = {
      {"editable", Response::json(R"({"path": "src/a.cpp", "editable": true, "text": "int a;\n", "mtimeMs": 5, "size": 7, "eol": "lf"})"),
       std::nullopt, true},
      {"refused with a reason", Response::json(R"({"path": "src/a.cpp", "editable": false, "reason": "Too large to edit.", "mtimeMs": 5, "size": 7, "eol": "lf"})"),
       "Too large to edit.", false},
      {"editable without text", Response::json(R"({"path": "src/a.cpp", "editable": true, "mtimeMs": 5, "size": 7, "eol": "lf"})"),
       "This file cannot be edited.", false},
      {"error status", Response::error(403, "outside the space"), "outside the space", false},
      {"host error", Response::error(500, "the disk is full"), "the disk is full", false},
      {"malformed body", Response::json(R"({"path": )"), "the host's answer could not be read", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // A draft left from before: the refusals remove it.
    auto old = f.h.app().new_view<ui::kit::CodeEditor>([](auto&) { return ui::kit::CodeEditor("old edits"); });
    // The old draft is dirty and has its own editor and base text, so the checks can tell a draft
    // that was kept from one that was refilled or removed. Its path must equal the page's, as
    // drafts are looked up by both pane and path.
    state::file_drafts::FileDraft d;
    d.path = "src/a.cpp";
    d.editor = old;
    d.base_text = "old";
    d.dirty = true;
    FileDrafts::put_draft(f.h.app(), "p1", d);
    f.h.host.route("GET", "/api/panes/{id}/file/source", [a = c.answer](auto&) { return a; });
    f.act([](Page& p, ui::Window&, ui::Context<Page>& cx) { fv::load_source(p, cx); });
    ASSERT_TRUE(f.h.run_until([&] { return !f.state().loading_source; }));
    const auto draft = FileDrafts::find_draft(f.h.app(), "p1", "src/a.cpp");
    if (c.error) {
      ASSERT_TRUE(f.state().edit_error);
      // The failure's own text, as the host sent it.
      if (c.answer.status >= 400 || c.answer.body == R"({"path": )") EXPECT_EQ(*f.state().edit_error, *c.error);
      else EXPECT_NE(f.state().edit_error->find(*c.error), std::string::npos) << *f.state().edit_error;
      // A failed load changes no draft; the host's refusal removes it.
      EXPECT_EQ(draft.has_value(), c.answer.status >= 400 || c.answer.body == R"({"path": )");
    } else {
      EXPECT_FALSE(f.state().edit_error);
      ASSERT_TRUE(draft);
      EXPECT_EQ(draft->editor, old);  // the draft's editor is reused, its text replaced
      EXPECT_EQ(draft->editor.read(f.h.app()).text(), "int a;\n");
      EXPECT_EQ(draft->base_text, "int a;\n");
      // Base text and base time come from the same answer; a later save sends this time as
      // baseMtimeMs, which lets the host notice a change on disk.
      EXPECT_EQ(draft->base_mtime, 5);
      EXPECT_FALSE(draft->dirty);
      // Typing marks it dirty.
      f.type(draft->editor, "x");
      EXPECT_TRUE(FileDrafts::is_dirty(f.h.app(), "p1"));
    }
  }
}

TEST(FileView, ASaveRefusedForADiskChangeAsksBeforeOverwriting) {
  Fixture f;
  // The first save is refused with 409 and the second succeeds with time 9. The preview route
  // answers with time 9 as well, for the load that follows a successful save.
  f.save_answers({Response::error(409, "changed on disk"), Response::json(R"({"mtimeMs": 9, "size": 8})")});
  f.h.host.route("GET", "/api/panes/{id}/file", [](auto&) { return Response::json(preview_json("code", 9, 8, 1)); });
  auto editor = f.editor_with("int a;\n", 5);
  f.type(editor, "b");
  f.act([](Page& p, ui::Window& w, ui::Context<Page>& cx) { fv::save(p, false, w, cx); });
  // The dialog can be found only once it has been drawn, so each round of waiting draws the
  // window.
  ASSERT_TRUE(f.h.run_until([&] {
    f.window->draw();
    return f.window->find_text("Overwrite the file?").has_value();
  }));
  // The running mark must be gone while the question is open, because a save asked for while one
  // runs sends nothing and the confirmed one would be lost.
  EXPECT_FALSE(f.state().saving);
  EXPECT_TRUE(FileDrafts::is_dirty(f.h.app(), "p1"));
  EXPECT_TRUE(f.notices().empty());
  ASSERT_EQ(f.sent().size(), 1u);
  EXPECT_EQ(f.sent()[0], R"({"text":"int a;\nb","path":"src/a.cpp","baseMtimeMs":5.0,"force":false})");

  ASSERT_TRUE(f.window->click("confirm-ok"));
  // Nothing has been prepared in this test until now, so `loaded` being set shows that the
  // successful save also read the file again.
  ASSERT_TRUE(f.h.run_until([&] { return f.sent().size() == 2 && !f.state().saving && f.state().loaded; }));
  // The forced save repeats the old base time 5: a refusal leaves the draft's base alone, and only
  // the successful answer moves it to the sent text and time 9.
  EXPECT_EQ(f.sent()[1], R"({"text":"int a;\nb","path":"src/a.cpp","baseMtimeMs":5.0,"force":true})");
  const auto draft = FileDrafts::find_draft(f.h.app(), "p1", "src/a.cpp");
  EXPECT_EQ(draft->base_text, "int a;\nb");
  EXPECT_EQ(draft->base_mtime, 9);
  EXPECT_FALSE(draft->dirty);
}

TEST(FileView, OtherSaveFailuresAreANoticeAndKeepTheDraft) {
  // The third answer has a good status but a body cut short, so it can't be read as a save result
  // and must count as a failure like the other two.
  for (Response bad : {Response::error(403, "read-only checkout"), Response::error(500, "disk full"), Response::json("{\"mtimeMs\": ")}) {
    Fixture f;
    f.save_answers({bad});
    auto editor = f.editor_with("a", 1);
    // A modification time that is no number (the view noted none) goes out as null.
    auto draft = *FileDrafts::find_draft(f.h.app(), "p1", "src/a.cpp");
    draft.base_mtime = std::numeric_limits<double>::quiet_NaN();
    // This copy was taken before any typing and is not dirty, so it goes back before the edit; put
    // back afterwards, it would overwrite the dirty mark.
    FileDrafts::put_draft(f.h.app(), "p1", draft);
    f.type(editor, "b");
    f.act([](Page& p, ui::Window& w, ui::Context<Page>& cx) { fv::save(p, false, w, cx); });
    ASSERT_TRUE(f.h.run_until([&] { return !f.notices().empty(); }));
    EXPECT_TRUE(f.notices()[0].starts_with("File not saved: ")) << f.notices()[0];
    // Draws first, so that a dialog which had been opened would be there to be found.
    f.window->draw();
    EXPECT_FALSE(f.window->find_text("Overwrite the file?"));
    EXPECT_EQ(f.sent().at(0), R"({"text":"ab","path":"src/a.cpp","baseMtimeMs":null,"force":false})");
    const auto kept = FileDrafts::find_draft(f.h.app(), "p1", "src/a.cpp");
    EXPECT_TRUE(kept->dirty);
    EXPECT_EQ(kept->editor.read(f.h.app()).text(), "ab");
  }
}

TEST(FileView, TextTypedDuringASaveKeepsTheDraftDirty) {
  Fixture f;
  // The host's answer waits on this gate, which keeps the save running while the test types. The
  // wait ends after ten seconds in any case, so a test that fails early does not leave the handler
  // stuck.
  auto gate = std::make_shared<std::promise<void>>();
  auto opened = gate->get_future().share();
  f.h.host.route("PUT", "/api/panes/{id}/file", [opened](auto&) {
    opened.wait_for(std::chrono::seconds(10));
    return Response::json(R"({"mtimeMs": 7, "size": 2})");
  });
  f.h.host.route("GET", "/api/panes/{id}/file", [](auto&) { return Response::json(preview_json("code", 7, 2, 1)); });
  auto editor = f.editor_with("a", 1);
  f.type(editor, "b");
  f.act([](Page& p, ui::Window& w, ui::Context<Page>& cx) { fv::save(p, false, w, cx); });
  // Once the request has arrived its text is fixed as "ab", so the "c" typed below surely comes
  // after what was sent.
  ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("PUT /api/panes/p1/file") == 1; }));
  // A second save while one runs sends nothing.
  f.act([](Page& p, ui::Window& w, ui::Context<Page>& cx) { fv::save(p, false, w, cx); });
  f.type(editor, "c");
  gate->set_value();
  ASSERT_TRUE(f.h.run_until([&] { return !f.state().saving && f.state().loaded; }));
  const auto draft = FileDrafts::find_draft(f.h.app(), "p1", "src/a.cpp");
  // The base becomes the text that was sent, not the text now in the editor. The editor holds
  // "abc" against a base of "ab", so the draft has to stay dirty or the "c" would pass for saved.
  EXPECT_EQ(draft->base_text, "ab");
  EXPECT_TRUE(draft->dirty);
  // Still one at the end: the second save was dropped, not put off until the first had finished.
  EXPECT_EQ(f.h.requests_to("PUT /api/panes/p1/file"), 1u);
}

TEST(FileView, APrepareAskedForWhileOneRunsRunsOnceMore) {
  Fixture f;
  auto gate = std::make_shared<std::promise<void>>();
  auto opened = gate->get_future().share();
  auto mtime = std::make_shared<std::atomic<int>>(1);
  f.h.host.route("GET", "/api/panes/{id}/file", [opened, mtime](auto&) {
    opened.wait_for(std::chrono::seconds(10));
    return Response::json(preview_json("code", *mtime, 2, 3));
  });
  // The first call starts a load that the gate holds back, the second notes that another is
  // wanted, and the third finds that note already there. Three calls thus make two requests, and
  // the last request is made after the last call.
  for (int i = 0; i < 3; ++i) f.act([](Page& p, ui::Window&, ui::Context<Page>& cx) { fv::start_background_load(p, cx); });
  EXPECT_TRUE(f.state().reload_pending);
  gate->set_value();
  ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("GET /api/panes/p1/file?") == 2 && !f.state().loading; }));
  // Waiting for two requests alone would miss a third that came later, so the count is checked
  // again once everything is idle.
  f.h.run_until_idle();
  EXPECT_EQ(f.h.requests_to("GET /api/panes/p1/file?"), 2u);
  // The same file twice: the list went to its top once.
  EXPECT_EQ(f.state().list_resets, 1u);
  EXPECT_EQ(f.state().list_lines, 3u);

  // A failed prepare keeps what is shown; before anything was shown it says why.
  f.h.host.route("GET", "/api/panes/{id}/file", [](auto&) { return Response::error(500, "busy"); });
  f.act([](Page& p, ui::Window&, ui::Context<Page>& cx) { fv::start_background_load(p, cx); });
  ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("GET /api/panes/p1/file?") == 3 && !f.state().loading; }));
  EXPECT_TRUE(f.state().loaded);
  EXPECT_FALSE(f.state().load_error);
  // Dropping the loaded file puts the page back to having nothing to show, the one state here in
  // which a failed load sets an error text.
  f.act([](Page& p, ui::Window&, ui::Context<Page>&) { p.state.loaded.reset(); });
  f.act([](Page& p, ui::Window&, ui::Context<Page>& cx) { fv::start_background_load(p, cx); });
  ASSERT_TRUE(f.h.run_until([&] { return f.state().load_error.has_value(); }));
}

TEST(FileView, TheCopiedPathMarkGoesAfterAMoment) {
  Fixture f;
  f.act([](Page& p, ui::Window&, ui::Context<Page>& cx) { fv::copy_path(p, cx); });
  // The mark is set within the same update as the copy, so it can be checked without waiting; only
  // its removal comes later.
  EXPECT_TRUE(f.state().path_copied);
  EXPECT_EQ(f.h.app().clipboard().read_text(), std::optional<std::string>("src/a.cpp"));
  ASSERT_TRUE(f.h.run_until([&] { return !f.state().path_copied; }));
}

}  // namespace

}  // namespace file_tasks_test
