#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "records/icons.hpp"
#include "records/pref_docs.hpp"
#include "support/fake_host.hpp"
#include "support/view_fixtures.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/embedded_assets.hpp"
#include "views/host_session.hpp"
#include "views/menu/popup.hpp"
#include "views/page_event.hpp"

namespace ui::kit {
class Root;
}

// Opens a view in the headless app with a fake host behind the host session:
//
//   views_test::ViewHarness h;
//   h.host.seed(R"({"spaces": ...})");
//   auto [window, view] = h.open<SpaceList>([](auto& cx) { return SpaceList("w1", cx); });
//   h.run_until_idle();
namespace views_test {

// The next click comes more than half a second after the last menu closed: a menu just closed
// from one of its entries opens again at once where it was (a user's next click takes longer).
inline void let_menu_dismissal_pass(ui::App& app) {
  if (const auto last = views::menu::last_menu_dismissal(app))
    (void)views::menu::consume_recent_dismissal(app, last->point);
}

class ViewHarness {
 public:
  ViewHarness();
  ~ViewHarness();
  ViewHarness(const ViewHarness&) = delete;
  ViewHarness& operator=(const ViewHarness&) = delete;

  test_support::FakeHost host;

 private:
  // Removes the drafts file once the app is gone: pages let go as the app ends keep their last
  // text there, which would otherwise stay behind for a later test to read.
  struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd();
  };
  RemovedAtEnd drafts_owner_;

 public:
  ui::harness::TestApp t;
  // The drafts file of this harness's app, a file of its own (removed after the app) so that no
  // test reads another's unsaved text; a test of a restart points a second app at it.
  std::filesystem::path drafts_file;
  ui::App& app() { return t.app(); }
  // Gives the views opened from now on a host client whose requests run out of time after
  // `whole`: a request the host takes and never answers then fails within a test's wait, and the
  // test waits for that failure.
  void limit_requests(std::chrono::milliseconds whole);

  template <typename V, typename F>
  std::pair<ui::harness::TestWindow, ui::View<V>> open(F&& build, ui::Size size = {800, 600}) {
    return t.open<V>(size, std::forward<F>(build));
  }
  // The same inside the window's root, which draws what the view opens over itself (dialogs,
  // menus, notices): a test of a view that opens one starts here.
  template <typename V, typename F>
  test_support::RootedView<V> open_in_root(F&& build, ui::Size size = {800, 600}) {
    return test_support::open_in_root<V>(t, size, std::forward<F>(build));
  }
  template <typename V>
  test_support::RootedView<V> open_in_root(const ui::View<V>& view, ui::Size size = {800, 600}) {
    return test_support::open_in_root(t, size, view);
  }
  // An empty window under the root, for what opens over a window (a dialog, a menu, a notice).
  test_support::RootedView<test_support::Blank> open_blank_root(ui::Size size = {800, 600}) {
    return test_support::open_blank_root(t, size);
  }
  void run_until_idle() { t.run_until_idle(); }
  // Runs `step(view, window, cx)` inside the window's update, as the view's own handlers run (a
  // method that takes the window, or one that emits).
  template <typename V, typename F>
  void update_in_window(ui::harness::TestWindow& window, const ui::View<V>& view, F&& step) {
    (void)app().update_window(window.window().handle(), [&](ui::Window& w, ui::App& a) {
      (void)view.downgrade().update_in(a, w, [&](V& v, ui::Context<V>& cx) { step(v, w, cx); });
    });
  }
  // Runs the loop until `done` says so or `limit` passes; gives `done()`. The limit is generous
  // because a loaded machine can be slow: a passing test never waits for it.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Runs the loop as `run_until` does, drawing the window on the way wherever something changed and
  // once more at the end, so that what a test looks at next is what the window shows.
  bool run_until_drawn(ui::harness::TestWindow& window, const std::function<bool()>& done);
  // Runs the loop as `run_until` does, drawing the window at every turn, until it shows the
  // element `id` (or the text `text`).
  bool run_until_shown(ui::harness::TestWindow& window, const std::string& id,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool run_until_text_shown(ui::harness::TestWindow& window, const std::string& text,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Runs the loop, drawing the window, until it asks for no more frames: what it animates has
  // played out, so that what a test looks at or saves next is the window at rest.
  bool run_until_still(ui::harness::TestWindow& window);
  // Runs the loop until the work posted so far has run, every background job it started is done,
  // and then the same once more for what those jobs handed back: whatever a step set going (a host
  // call, a loop's next pass and its fetch) has been made by then, so a test can tell that the
  // step asked for nothing. Timers set for later are not waited for.
  bool run_until_started_work_done();
  // The same for a view that keeps a timer set while it lives (a refresh loop's next pass), where
  // "every job done" never comes: waits for the posts queued so far and for the jobs submitted
  // since the step began (timers not counted), and once more for what those handed back. A step
  // begins when the harness is made and again as each such wait ends; `begin_step` begins one
  // now, so that a job opened before it (a call the host holds) is not waited for.
  void begin_step();
  bool run_until_step_done();
  // The same, then draws the window: what a test looks at next is what the step led to.
  bool run_until_step_drawn(ui::harness::TestWindow& window);
  // How many requests the host received whose "METHOD target" starts with `prefix`.
  std::size_t requests_to(std::string_view prefix) const;
  // Installs the theme of `kind` (the desktop's dark setting following it), refreshes the window
  // and draws it.
  void show_theme(ui::harness::TestWindow& window, records::ThemeMode::Kind kind);
  // Draws the window and saves it as `stem` + "-dark.png" and, in the light theme,
  // `stem` + "-light.png"; the dark theme is back afterwards.
  void save_both_themes(ui::harness::TestWindow& window, const std::string& stem);

 private:
  // The posts queued so far have run and `jobs_open()` is none, twice over: the second round
  // catches what the first one's jobs handed back.
  bool run_until_posts_and_jobs_done(const std::function<std::size_t()>& jobs_open);
  std::uint64_t step_span_ = 0;
};

// The messages of the notifications the window's root shows, oldest first.
std::vector<std::string> notice_messages(const ui::kit::Root& root);
// Draws the window and gives the texts that lie inside the element `id`, in drawing order
// ("<id not shown>" when it is not drawn).
std::string text_within(ui::harness::TestWindow& window, const std::string& id);
// How many pixels of two pictures of one size differ, in any channel, by more than `tolerance`.
std::size_t pixels_apart(const ui::harness::Pixels& a, const ui::harness::Pixels& b, int tolerance);
// Draws the window and says whether it shows the element `id`.
bool shows(ui::harness::TestWindow& window, const std::string& id);
// Draws the window and says whether it shows `text`.
bool shows_text(ui::harness::TestWindow& window, const std::string& text);
// A custom icon that draws the glyph `id`, in `color` when given.
records::IconAppearance glyph_appearance(std::string id, std::optional<std::string> color = std::nullopt);

// Gathers the page events that `view` emits (tests/support/view_fixtures.hpp).
using PageEventRecorder = test_support::EventRecorder<views::PageEvent>;
using test_support::EventRecorder;

// The embedded asset paths of the icons painted in the window's last frame, in paint order; an icon
// whose file is missing paints no bytes and is not listed.
inline std::vector<std::string> painted_icons(const ui::harness::TestWindow& w) {
  std::vector<std::string> out;
  for (const auto& op : w.window().scene().ops()) {
    const auto* s = std::get_if<ui::draw::Svg>(&op);
    if (!s || !s->data) continue;
    for (std::size_t i = 0; i < views::ui::embedded::kFileCount; ++i) {
      const auto& f = views::ui::embedded::kFiles[i];
      if (s->data->size() == f.size && std::equal(s->data->begin(), s->data->end(), f.bytes)) out.push_back(f.path);
    }
  }
  return out;
}

}  // namespace views_test
