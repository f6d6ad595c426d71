// The context panel's library loop over the fake host: what it asks for in each scope, how it
// reads the host's scopes and the other agents' titles, that a burst of wake-ups makes one more
// load, the host's home folder, and the scope each of a window's two panels starts in. Also the
// race the loop waits in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "state/changes/changes.hpp"
#include "support/test_folder.hpp"
#include "ui/testing.hpp"
#include "views/context/detail/panel.hpp"
#include "views/context/window_panels.hpp"
#include "views/change_counters.hpp"
#include "views/wakeup.hpp"
#include "../views/rooted_test.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"

namespace {

using namespace std::chrono_literals;
using namespace views::context;
using test_support::Request;
using test_support::Response;

constexpr const char* kSeed = R"({
  "preferences": {"tabNaming": "agent", "homeDir": "/home/dana"},
  "conversations": [{"id": "c1", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal", "spaceId": "s1",
                     "title": "Fix the login", "activity": "working", "steps": [], "terminalOpen": true,
                     "lastActivityAt": 10},
                    {"id": "c2", "seat": "claude:default", "agentSessionId": "s2", "mode": "terminal", "spaceId": "s1",
                     "title": "", "activity": "idle", "steps": [], "terminalOpen": true, "lastActivityAt": 10}],
  "conversation-state": {"c1": {"library": {
    "agent": {"items": [{"kind": "file", "key": "src/login.ts", "title": "login.ts", "path": "src/login.ts"}]},
    "space": {"scopes": ["agent", "space", "bogus"], "scope": "Space", "places": {"c2": "api \u00b7 main"},
              "items": [{"kind": "file", "key": "src/retry.ts", "title": "retry.ts", "path": "src/retry.ts",
                         "conversationId": "c2"},
                        {"kind": "issue", "key": "ACM-3", "title": "Login fails", "conversationId": "c9"}]}}}}
})";

struct Blank {
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div(); }
};

class LibraryLoop : public ::testing::Test {
 protected:
  LibraryLoop() {
    EXPECT_TRUE(h.host.seed(kSeed));
  }
  void open(bool shown) {
    window.emplace(h.t.open_any({360, 600}, [&](ui::Window&, ui::App& app) {
      view = app.new_view<ContextPanel>([&](ui::Context<ContextPanel>& cx) {
        return ContextPanel({false, ContextView::Library, 0, prefs, shown}, cx);
      });
      return ui::AnyView(*view);
    }));
  }
  void subject(std::string conversation) {
    FocusedAgentContext s;
    s.space_id = "s1";
    s.conversation_id = std::move(conversation);
    view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_subject(s, cx); });
  }
  template <typename F>
  void edit(F&& f) {
    view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { f(p, cx); });
  }
  const ContextPanel& panel() { return view->read(h.app()); }
  std::size_t loads(std::string_view scope) {
    return h.requests_to("GET /api/conversations/c1/library?scope=" + std::string(scope));
  }

  test_support::TestFolder folder{"vasdel-context-loop"};
  std::filesystem::path prefs = folder / "context.json";
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ContextPanel>> view;
};

// The agent's own scope asks for the library alone and falls back to the agent and workspace
// scopes when the host names none; a wider scope also asks for the conversations, names other
// agents by their titles and places, and keeps the scope asked for when the host's word is not
// one of the four. Back in the agent's scope the titles stay.
TEST_F(LibraryLoop, EachScopeAsksForWhatItShows) {
  open(true);
  subject("c1");
  ASSERT_TRUE(h.run_until([&] { return panel().library_loaded(); }));
  EXPECT_EQ(loads("agent"), 1u);
  EXPECT_EQ(h.requests_to("GET /api/conversations?"), 0u);
  EXPECT_EQ(h.requests_to("GET /api/conversations "), 0u);
  EXPECT_EQ(panel().library_scopes(), (std::vector<std::uint8_t>{0, 3}));
  ASSERT_EQ(panel().library_items().size(), 1u);
  EXPECT_EQ(panel().describe_agent_in_space(panel().library_items()[0]), std::nullopt);

  edit([](ContextPanel& p, auto& cx) { p.set_library_scope(2, cx); });
  ASSERT_TRUE(h.run_until([&] { return panel().library_items().size() == 2; }));
  EXPECT_EQ(loads("space"), 1u);
  const auto conversation_lists = [&] {
    std::size_t n = 0;
    for (const auto& r : h.host.requests()) n += r == "GET /api/conversations";
    return n;
  };
  EXPECT_EQ(conversation_lists(), 1u);
  EXPECT_EQ(panel().library_scopes(), (std::vector<std::uint8_t>{0, 2}));
  EXPECT_EQ(panel().shown_scope(), 2u);
  const auto& items = panel().library_items();
  EXPECT_EQ(panel().describe_agent_in_space(items[0]), "Untitled agent in api \u00b7 main");
  EXPECT_EQ(panel().describe_agent_in_space(items[1]), "an agent");

  edit([](ContextPanel& p, auto& cx) { p.set_library_scope(0, cx); });
  ASSERT_TRUE(h.run_until([&] { return panel().library_items().size() == 1; }));
  EXPECT_EQ(loads("agent"), 2u);
  EXPECT_EQ(conversation_lists(), 1u);
  records::LibraryItem other;
  other.conversation_id = "c2";
  // The agent's own scope names no places.
  EXPECT_EQ(panel().describe_agent_in_space(other), "Untitled agent");
}

// Wake-ups sent while a load is on its way make one more load, not one each; a hidden panel
// asks for nothing however often it is woken.
TEST_F(LibraryLoop, ABurstOfWakeUpsMakesOneMoreLoad) {
  // The host holds its answers until the burst has been sent.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  h.host.route("GET", "/api/conversations/{id}/library", [gate](const Request&) {
    (void)gate.wait_for(20s);
    return Response::json(R"({"scopes": ["agent"], "scope": "agent", "items": []})");
  });
  open(true);
  subject("c1");
  ASSERT_TRUE(h.run_until([&] { return loads("agent") == 1; }));
  for (int i = 0; i < 5; ++i)
    edit([](ContextPanel& p, auto& cx) {
      p.set_open(false, cx);
      p.set_open(true, cx);
    });
  release.set_value();
  ASSERT_TRUE(h.run_until([&] { return loads("agent") >= 2 && panel().library_loaded(); }));
  // A further load would have been asked for by the time the loop has done what it was set to.
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(loads("agent"), 2u);

  edit([](ContextPanel& p, auto& cx) { p.set_open(false, cx); });
  h.host.clear_requests();
  subject("c2");
  subject("c1");
  state::changes::bump(state::changes::ChangeTopic::library);
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("GET /api/conversations/"), 0u);
}

// An answer that comes after the panel was hidden is dropped; showing it again asks at once.
TEST_F(LibraryLoop, AnAnswerForWhatIsNoLongerShownIsDropped) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  h.host.route("GET", "/api/conversations/{id}/library", [gate](const Request&) {
    (void)gate.wait_for(20s);
    return Response::json(R"({"scopes": ["agent", "space"], "scope": "agent",
                              "items": [{"kind": "link", "key": "l1", "title": "Guide", "url": "https://example.org"}]})");
  });
  open(true);
  subject("c1");
  ASSERT_TRUE(h.run_until([&] { return loads("agent") == 1; }));
  edit([](ContextPanel& p, auto& cx) { p.set_open(false, cx); });
  release.set_value();
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_FALSE(panel().library_loaded());
  EXPECT_TRUE(panel().library_items().empty());
  EXPECT_EQ(loads("agent"), 1u) << "a hidden panel does not ask again";

  // Shown again: it loads at once.
  edit([](ContextPanel& p, auto& cx) { p.set_open(true, cx); });
  ASSERT_TRUE(h.run_until([&] { return panel().library_loaded(); }));
  EXPECT_EQ(loads("agent"), 2u);
}

// A change of the library's topics loads again; so does the next agent, whose items replace the
// last one's at once.
TEST_F(LibraryLoop, ChangesAndAnotherAgentLoadAgain) {
  open(true);
  subject("c1");
  ASSERT_TRUE(h.run_until([&] { return panel().library_loaded(); }));
  state::changes::bump(state::changes::ChangeTopic::context);
  ASSERT_TRUE(h.run_until([&] { return loads("agent") == 2; }));
  h.host.route("GET", "/api/conversations/{id}/library", [](const Request&) { return Response::error(503, "busy"); });
  subject("c-none");
  EXPECT_FALSE(panel().library_loaded());
  EXPECT_TRUE(panel().library_items().empty());
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations/c-none/library?scope=agent") == 1; }));
  // A host that fails shows nothing of the last agent and says why; the next change tries again,
  // and so does Retry.
  ASSERT_TRUE(h.run_until([&] { return panel().library_error().has_value(); }));
  EXPECT_EQ(*panel().library_error(), "the host ran into an error (busy)");
  EXPECT_FALSE(panel().library_loaded());
  EXPECT_TRUE(panel().library_items().empty());
  window->draw();
  EXPECT_TRUE(window->find("library-retry").has_value());
  state::changes::bump(state::changes::ChangeTopic::conversations);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations/c-none/library?scope=agent") == 2; }));
  ASSERT_TRUE(window->click("library-retry"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations/c-none/library?scope=agent") == 3; }));
}

TEST_F(LibraryLoop, TheHomeFolderComesFromThePreferencesOnce) {
  open(false);
  ASSERT_TRUE(h.run_until([&] { return panel().home_dir().has_value(); }));
  EXPECT_EQ(panel().home_dir(), "/home/dana");
  EXPECT_EQ(h.requests_to("GET /api/preferences"), 1u);
  // A closed panel without an agent asks for nothing else.
  EXPECT_EQ(h.requests_to("GET /api/conversations"), 0u);
}

TEST_F(LibraryLoop, APanelWhosePreferencesFailShowsNoHomeFolder) {
  h.host.route("GET", "/api/preferences", [](const Request&) { return Response::error(503, "busy"); });
  open(false);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/preferences") >= 1; }));
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_FALSE(panel().home_dir());
}

TEST(WindowPanelsScopes, TheMirrorPanelStartsOnTheAgentsOwnScope) {
  views_test::ViewHarness h;
  records::ClientLayout layout;
  layout.library_scope = "space";
  layout.library_workspace = true;
  const auto context_panel = new_context_panel(h.app(), layout, {});
  const auto mirror = new_mirror_context_panel(h.app(), context_panel);
  EXPECT_EQ(context_panel.read(h.app()).shown_scope(), 2u);
  EXPECT_EQ(mirror.read(h.app()).shown_scope(), 0u);
  EXPECT_FALSE(mirror.read(h.app()).is_open());
}

// The race the loop waits in: a waiting message ends it at once, then a change of a watched
// topic, then the time limit; a change of another topic does not (a message sent once the race
// has looked at that change and waits again is what ends it).
TEST(LibraryWakeup, TheRaceEndsWithWhicheverComesFirst) {
  ui::harness::TestApp t;
  using views::WaitEnd;
  using state::changes::ChangeTopic;
  const std::vector<ChangeTopic> watched = {ChangeTopic::context, ChangeTopic::library};
  struct Case {
    const char* what;
    bool message_waiting;
    std::chrono::milliseconds limit;
    std::function<void(views::Wakeup&)> meanwhile;
    WaitEnd want;
  };
  std::optional<WaitEnd> end;
  // Until the race has read the counters and waits, or has ended.
  const auto waits = [&](views::Wakeup& wakeup) {
    return t.run_until([&] { return end.has_value() || wakeup.wakes().waiting() > 0; });
  };
  const std::vector<Case> cases = {
      {"a message already waiting", true, 60s, nullptr, WaitEnd::WokenUp},
      {"a message sent meanwhile", false, 60s, [](views::Wakeup& w) { w.send(); }, WaitEnd::WokenUp},
      {"a watched topic changes", false, 60s, [](views::Wakeup&) { state::changes::bump(ChangeTopic::library); },
       WaitEnd::Changed},
      {"the time limit passes", false, 150ms, nullptr, WaitEnd::TimedOut},
      {"another topic changes, then a message comes", false, 60s,
       [&](views::Wakeup& w) {
         const auto mark = views::change_counters::sleep_mark();
         state::changes::bump(ChangeTopic::issues);
         // The race has looked at its counters since the bump, found no change of its own and sleeps on.
         EXPECT_TRUE(t.run_until([&] { return end.has_value() || views::change_counters::asleep_since(mark) > 0; }));
         w.send();
       },
       WaitEnd::WokenUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto wakeup = std::make_shared<views::Wakeup>();
    if (c.message_waiting) wakeup->send();
    end.reset();
    auto task = [](std::vector<ChangeTopic> topics, std::chrono::milliseconds limit, std::shared_ptr<views::Wakeup> w,
                   std::optional<WaitEnd>& out) -> ui::Task<> {
      auto wait = views::race_change_wait_with_wakeup(std::move(topics), limit, std::move(w));
      out = co_await wait;
    }(watched, c.limit, wakeup, end);
    t.app().spawn_detached(std::move(task));
    ASSERT_TRUE(waits(*wakeup));
    if (c.meanwhile) c.meanwhile(*wakeup);
    ASSERT_TRUE(t.run_until([&] { return end.has_value(); }));
    EXPECT_EQ(end, c.want);
    if (c.message_waiting) {
      EXPECT_TRUE(wakeup->pending()) << "the caller takes the messages";
    }
  }
}

}  // namespace

#include "ui/kit/root.hpp"

namespace {

constexpr const char* kPictures = R"({
  "conversation-state": {"c1": {
    "library": {"agent": {"items": [
      {"kind": "image", "key": "shot-1", "title": "login-screen.png", "path": "shots/login.png", "lastAt": 1000},
      {"kind": "image", "key": "shot-2", "title": "error.png", "lastAt": 2000},
      {"kind": "Image", "key": "shot-3", "title": "not a picture kind", "lastAt": 3000}]}},
    "images": {"shot-1": "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'><rect width='64' height='32' fill='#3b82f6'/></svg>"}}}
})";

// A picture's tile: "thumb-" and its key (conversation, item and time, apart by NULs).
std::string thumb(const std::string& item, const std::string& at) {
  return "thumb-" + std::string("c1", 2) + '\0' + item + '\0' + at;
}

// The library's pictures: each asked for once by its key and shown in its tile; a click opens the
// viewer sized to the window, at once when the picture is at hand, after asking again when its
// thumbnail failed; "Open beside" only for a picture with a path.
class LibraryPictures : public views_test::RootedTest<ContextPanel> {
 protected:
  LibraryPictures() {
    EXPECT_TRUE(h.host.seed(kPictures));
    open_rooted({1000, 800}, [&](ui::Context<ContextPanel>& cx) {
      ContextPanel p({false, ContextView::Library, 0, prefs, true}, cx);
      p.hooks.event = [this](const ContextPanelEvent& e, ui::App&) {
        namespace ev = context_panel_event;
        if (const auto* f = std::get_if<ev::OpenFileTab>(&e.event)) opened.push_back(f->path);
        if (const auto* f = std::get_if<ev::ShowFile>(&e.event)) opened.push_back(f->path);
      };
      p.hooks.open_item = [this](const OpenItemEvent& e, ui::App&) { items.push_back(e.item.key); };
      return p;
    });
    FocusedAgentContext s;
    s.space_id = "s1";
    s.conversation_id = "c1";
    s.written_root = "/src/api";
    view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_subject(s, cx); });
  }
  bool drawn_until(const std::function<bool()>& done) {
    return h.run_until([&] {
      w().draw();
      return done();
    });
  }
  const ContextPanel& panel() { return view->read(h.app()); }
  std::size_t picture_requests() { return h.requests_to("GET /api/conversations/c1/items/image"); }

  std::filesystem::path prefs = folder / "context.json";
  std::vector<std::string> opened, items;
};

TEST_F(LibraryPictures, PicturesShowInTheirRowsAndOpenInTheViewer) {
  ASSERT_TRUE(drawn_until([&] { return w().find(thumb("shot-1", "1000") + "-picture").has_value(); }));
  // shot-2 has no picture on the host: failed, and not asked for again however often it draws.
  ASSERT_TRUE(drawn_until([&] { return panel().library_images().size() == 2 && picture_requests() == 2; }));
  for (int i = 0; i < 3; ++i) w().draw();
  EXPECT_EQ(picture_requests(), 2u);
  EXPECT_FALSE(w().find(thumb("shot-2", "2000") + "-picture"));
  // Square tiles, four to a row across the panel: both pictures side by side at one width.
  const auto one = *w().bounds(thumb("shot-1", "1000")), two = *w().bounds(thumb("shot-2", "2000"));
  EXPECT_FLOAT_EQ(one.size.width, one.size.height);
  EXPECT_FLOAT_EQ(one.size.width, two.size.width);
  EXPECT_FLOAT_EQ(one.top(), two.top());
  EXPECT_GT(two.left(), one.right());
  EXPECT_NEAR(one.size.width * 4, w().bounds("library-thumbnails")->size.width, 4 * 6 + 1);
  h.save_both_themes(w(), "views-context-library-pictures");

  // At hand: the viewer opens without asking, 80 % by 70 % of this window, with "Open beside".
  ASSERT_TRUE(w().click(thumb("shot-1", "1000")));
  ASSERT_TRUE(drawn_until([&] { return w().find("image-viewer-box").has_value(); }));
  EXPECT_EQ(picture_requests(), 2u);
  EXPECT_EQ(w().bounds("image-viewer-box")->size, (ui::Size{800, 560}));
  EXPECT_TRUE(w().find_text("login-screen.png"));
  h.save_both_themes(w(), "views-context-image-viewer");
  ASSERT_TRUE(w().click(std::string("image-viewer-open")));
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/shots/login.png"});
  ASSERT_TRUE(drawn_until([&] { return !w().find("image-viewer-box").has_value(); }));

  // A kind other than "image" exactly goes to the owner as any other item.
  records::LibraryItem odd;
  odd.kind = "Image";
  odd.key = "shot-3";
  ContextPanel::open_library_item_handler(view->downgrade(), "s1", std::string("c1"))(odd, w().window(), h.app());
  w().draw();
  EXPECT_EQ(items, std::vector<std::string>{"shot-3"});
  EXPECT_FALSE(w().find("image-viewer-box"));
}

// A click on a library row drawn for the agent the panel showed before opens nothing: its file's
// path is relative to that agent's folder, and would be opened in the folder of the agent shown now.
TEST_F(LibraryPictures, ARowDrawnForTheAgentShownBeforeOpensNothing) {
  records::LibraryItem file;
  file.kind = "file";
  file.key = "notes";
  file.path = "notes.md";
  const auto click = ContextPanel::open_library_item_handler(view->downgrade(), "s1", std::string("c1"));
  click(file, w().window(), h.app());
  ASSERT_EQ(opened, std::vector<std::string>{"/src/api/notes.md"});
  FocusedAgentContext other;
  other.space_id = "s2";
  other.conversation_id = "c2";
  other.written_root = "/src/web";
  view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_subject(other, cx); });
  click(file, w().window(), h.app());
  EXPECT_EQ(opened, std::vector<std::string>{"/src/api/notes.md"}) << "nothing opened in the other agent's folder";
}

TEST_F(LibraryPictures, APictureWhoseThumbnailFailedIsAskedForAgainOnAClick) {
  ASSERT_TRUE(drawn_until([&] { return picture_requests() == 2 && panel().library_images().size() == 2; }));
  ASSERT_TRUE(drawn_until([&] {
    for (const auto& [key, entry] : panel().library_images())
      if (entry.state == LookupState<ui::ImageData>::State::Loading) return false;
    return true;
  }));
  // Now the host has it, sent as plain bytes: the PNG signature tells the format.
  h.host.route("GET", "/api/conversations/{id}/items/image", [](const Request&) {
    // A whole 1 × 1 picture.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
        0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9,
        0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    Response r = Response::text(std::string(reinterpret_cast<const char*>(png), sizeof png));
    r.content_type = "application/octet-stream";
    return r;
  });
  ASSERT_TRUE(w().click(thumb("shot-2", "2000")));
  ASSERT_TRUE(drawn_until([&] { return w().find("image-viewer-box").has_value(); }));
  EXPECT_EQ(picture_requests(), 3u);
  EXPECT_FALSE(w().find("image-viewer-open")) << "no path, no Open beside";
}

TEST_F(LibraryPictures, AnotherAgentForgetsThePicturesAndANewerVersionIsAskedForAgain) {
  ASSERT_TRUE(drawn_until([&] { return w().find(thumb("shot-1", "1000") + "-picture").has_value(); }));
  records::LibraryItem item;
  item.kind = "image";
  item.key = "shot-1";
  item.last_at = 1000;
  const auto key = panel().library_image_key(item);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, std::string("c1\0shot-1\0" "1000", 14));
  item.last_at = 1001;
  EXPECT_NE(panel().library_image_key(item), key);
  // A newer version within the same millisecond is a new picture too.
  item.last_at = 1000.25;
  EXPECT_EQ(panel().library_image_key(item), std::string("c1\0shot-1\0" "1000.25", 17));
  item.conversation_id = "c7";
  EXPECT_EQ(panel().library_image_key(item)->substr(0, 3), std::string("c7\0", 3));

  FocusedAgentContext other;
  other.space_id = "s1";
  other.conversation_id = "c2";
  view->update(h.app(), [&](ContextPanel& p, ui::Context<ContextPanel>& cx) { p.set_subject(other, cx); });
  EXPECT_TRUE(panel().library_images().empty());
}

}  // namespace
