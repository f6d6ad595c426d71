/*
 * Sets up a headless app whose host session points at a fake host, and drives the app's loop until
 * a test's condition holds. The waiting methods defined here end in `run_until` and differ in what
 * they draw and check at each turn; the step waits share `step_span_`, the mark from which
 * background jobs are counted. Members go in reverse order of declaration, so the app ends first,
 * then its drafts file is removed, and the fake host goes last.
 */
#include "view_harness.hpp"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <random>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "remote/connection.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/assets.hpp"
#include "views/drafts.hpp"

namespace views_test {

ViewHarness::ViewHarness() {
  views::ui::install_assets(t.app());
  limit_requests(remote::http::Options{}.timeout);
  // Numbers the harnesses of this process, so two alive in one test (a restart) get names ending
  // in 0 and 1, say, and never share a file by accident.
  static std::atomic<unsigned> made{0};
  // The process id alone is no name of its own: ids come round again, and a test killed before
  // its end leaves its file behind.
  static const std::uint64_t run = std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32);
  drafts_file = std::filesystem::temp_directory_path() /
                fmt::format("vasdel-test-drafts-{}-{:016x}-{}.json", ::getpid(), run, made++);
  // The owner needs its own copy of the path: `drafts_file` is declared after the app, so it is
  // already destroyed when the owner removes the file.
  drafts_owner_.path = drafts_file;
  views::drafts::Drafts::use_file(t.app(), drafts_file);
  begin_step();
}

// Replaces the app's whole session with a new connection to the same fake host. The constructor
// calls it with the default timeout, so a session is there before a test opens its first view.
void ViewHarness::limit_requests(std::chrono::milliseconds whole) {
  records::Host h;
  h.id = host.options().id;
  h.name = host.options().name;
  h.urls = {host.url()};
  remote::http::Options options;
  options.timeout = whole;
  views::set_host_session(t.app(), views::HostSession{h, std::make_shared<remote::connection::HostConnection>(std::nullopt, h, options)});
}

ViewHarness::~ViewHarness() {
  // The app waits for its background calls as it goes, and a call to a route that never answers
  // would hold it until the transport gives up, longer than a test may take.
  host.stop_holding();
}

ViewHarness::RemovedAtEnd::~RemovedAtEnd() {
  if (path.empty()) return;
  // The overload with an error code does not throw for a file that was never written or cannot be
  // removed; an exception leaving a destructor would end the whole test run.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

bool ViewHarness::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return t.run_until(done, limit);
}

bool ViewHarness::run_until_drawn(ui::harness::TestWindow& window, const std::function<bool()>& done) {
  const bool ok = run_until([&] {
    window.draw_if_dirty();
    return done();
  });
  // Drawn even when the wait ran out, so a failing test also looks at the current state.
  window.draw();
  return ok;
}

bool ViewHarness::run_until_shown(ui::harness::TestWindow& window, const std::string& id,
                                  std::chrono::milliseconds limit) {
  return run_until([&] {
    window.draw();
    return window.find(id).has_value();
  }, limit);
}

bool ViewHarness::run_until_text_shown(ui::harness::TestWindow& window, const std::string& text,
                                       std::chrono::milliseconds limit) {
  return run_until([&] {
    window.draw();
    return window.find_text(text).has_value();
  }, limit);
}

bool ViewHarness::run_until_still(ui::harness::TestWindow& window) {
  return run_until([&] {
    // The order matters: drawing clears what was pending, so a window still dirty afterwards has
    // asked for another frame while it was drawn.
    window.draw_if_dirty();
    return !window.window().is_dirty();
  });
}

bool ViewHarness::run_until_posts_and_jobs_done(const std::function<std::size_t()>& jobs_open) {
  // Posts run in order: once the marker has run, so has everything posted before it.
  for (int round = 0; round < 2; ++round) {
    // Shared with the posted call, not a plain local: if the wait runs out first, the post may
    // still run after this function has returned.
    auto ran = std::make_shared<bool>(false);
    app().foreground_executor().post([ran] { *ran = true; });
    // Jobs count only once the marker has run, since a post queued before it may still submit one.
    // Each round has the full default limit of its own.
    if (!run_until([&] { return *ran && jobs_open() == 0; })) return false;
  }
  return true;
}

bool ViewHarness::run_until_started_work_done() {
  return run_until_posts_and_jobs_done([&] { return app().background_executor().pending(); });
}

void ViewHarness::begin_step() { step_span_ = app().background_executor().mark_span(); }

bool ViewHarness::run_until_step_done() {
  const bool done =
      run_until_posts_and_jobs_done([&] { return app().background_executor().pending_since(step_span_); });
  // The next step begins even after a wait that ran out, so jobs left over from this step do not
  // hold up the next one.
  begin_step();
  return done;
}

bool ViewHarness::run_until_step_drawn(ui::harness::TestWindow& window) {
  const bool done = run_until_step_done();
  window.draw();
  return done;
}

std::size_t ViewHarness::requests_to(std::string_view prefix) const {
  std::size_t n = 0;
  for (const auto& r : host.requests()) n += r.starts_with(prefix) ? 1 : 0;
  return n;
}

void ViewHarness::show_theme(ui::harness::TestWindow& window, records::ThemeMode::Kind kind) {
  theme::ThemeSetting setting;
  setting.mode.kind = kind;
  theme::install_setting(app(), setting, kind == records::ThemeMode::Kind::Dark);
  window.window().refresh();
  window.draw();
}

void ViewHarness::save_both_themes(ui::harness::TestWindow& window, const std::string& stem) {
  // The first picture is drawn in the theme already installed, so the dark one must be in place
  // when this is called.
  window.draw();
  (void)window.save_png(stem + "-dark.png");
  show_theme(window, records::ThemeMode::Kind::Light);
  (void)window.save_png(stem + "-light.png");
  show_theme(window, records::ThemeMode::Kind::Dark);
}

std::string text_within(ui::harness::TestWindow& window, const std::string& id) {
  window.draw();
  const auto box = window.bounds(id);
  if (!box) return "<" + id + " not shown>";
  std::string out;
  // Only texts wholly inside the box count, joined with nothing between them. Right and bottom
  // edges get half a pixel of slack: with a box ending at 110, a text ending at 110.4 is in and
  // one ending at 110.6 is out.
  for (const auto& e : window.all())
    if (!e.text.empty() && e.bounds.left() >= box->left() && e.bounds.top() >= box->top() &&
        e.bounds.right() <= box->right() + 0.5f && e.bounds.bottom() <= box->bottom() + 0.5f)
      out += e.text;
  return out;
}

std::size_t pixels_apart(const ui::harness::Pixels& a, const ui::harness::Pixels& b, int tolerance) {
  std::size_t apart = 0;
  // Steps over four bytes per pixel and stops at the end of the shorter picture. With a tolerance
  // of 2, channel values 10 and 12 match while 10 and 13 differ.
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    for (std::size_t k = 0; k < 4; ++k)
      if (std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])) > tolerance) {
        ++apart;
        // One channel is enough; going on would count the same pixel up to four times.
        break;
      }
  return apart;
}

bool shows(ui::harness::TestWindow& window, const std::string& id) {
  window.draw();
  return window.find(id).has_value();
}

bool shows_text(ui::harness::TestWindow& window, const std::string& text) {
  window.draw();
  return window.find_text(text).has_value();
}

records::IconAppearance glyph_appearance(std::string id, std::optional<std::string> color) {
  records::IconAppearance a;
  a.source = records::IconSource::Custom;
  a.draw = records::IconShape::Glyph{std::move(id)};
  a.color = std::move(color);
  return a;
}

std::vector<std::string> notice_messages(const ui::kit::Root& root) {
  std::vector<std::string> out;
  for (const auto& n : root.notifications()) out.push_back(n.message);
  return out;
}

}  // namespace views_test
