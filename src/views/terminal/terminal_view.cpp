// Terminals.
//
// `terminal/` holds `TerminalView`: made by its owner with a `TerminalSource` (given the grid size,
// the attach request of a pane's shell or an agent's terminal), it connects on its first layout,
// resumes the host's stream from the last offset, and paints the core's grid. Workbench panes take
// theirs from the window's pool (`terminal/pane_pool.hpp`: `pane_terminal(content_key, window, app)`);
// the owner of the shown panes calls `state::terminal_pool::keep_only(*pool_for(window, app), keys, app)` on each render
// so hidden terminals stay alive within the bound and know they are hidden (the workbench tells it
// when the panes it shows change). With ctrl held a terminal underlines the web link, the program's
// hyperlink or the file path under the pointer (paths once the host confirms them for the pane,
// `set_link_opener`; the recognisers are `terminal/terminal_input/terminal_links.hpp`); a ctrl-click opens a link in the
// browser and hands a path to the owner (the workbench opens it in a pane beside); an image path shows
// its picture over the window instead (`terminal/detail/image_preview.hpp`, with "Open beside"). Inside a terminal every
// single keystroke bound elsewhere is typed into the terminal (ctrl-w, ctrl-k, ctrl-t edit the shell's
// line); the workbench's tab and pane keys, chords with ctrl and shift together or with the system key,
// and multi-key chords keep working. The key, paste and mouse
// encoders are pure functions in `terminal/terminal_input/terminal_input.hpp`. `pages/free_terminal/` is the free terminal
// page. The test host's terminals outlive their sockets and resume them (`tests/support/fake_host_terminals.cpp`).
// The socket's events reach the view on the UI thread: its receiver waits for the next one, takes
// every event already waiting with it and hands the batch to `handle_socket_events`, which takes
// each into the core (`terminal/detail/output_feed.hpp`) and applies what that noted (the attach
// header, line feeds, colour scheme switches, the core's replies, the link's end). Under a flood
// the view asks for a frame at most every 50 ms while the output scrolls the whole screen away
// between frames; the frame that shows where it stopped follows within that time.

#include "views/terminal/terminal_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "core/switch_trace.hpp"
#include "records/tabs.hpp"
#include "state/details_prefs.hpp"
#include "views/terminal/terminal_input/terminal_input.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "views/terminal/detail/colours.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/terminal/terminal_keys.hpp"

namespace views::terminal {

void send_input_text(const api::terminal::TerminalSession& outgoing, std::string_view text) {
  outgoing.send(api::terminal::input_message(text));
}

void send_resize(const api::terminal::TerminalSession& outgoing, std::uint16_t cols, std::uint16_t rows) {
  outgoing.send(api::terminal::resize_message(cols, rows));
}

using namespace std::chrono_literals;
using api::shell_socket::ShellEvent;

// Eight bytes at a time (output comes in tens of kilobytes): a byte is a unit unless it goes on
// a sequence (10xxxxxx), and one more where it starts a four-byte sequence (11110xxx).
std::uint64_t utf16_length(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  // The marks (each byte's top bit) summed by a multiply: the build targets processors without a
  // population count instruction.
  const auto marks = [](std::uint64_t m) { return ((m >> 7) * kOnes) >> 56; };
  std::uint64_t n = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    const std::uint64_t goes_on = w & ~(w << 1) & kHigh;
    const std::uint64_t four = w & (w << 1) & (w << 2) & (w << 3) & kHigh;
    n += 8 - marks(goes_on) + marks(four);
  }
  for (const char ch : bytes.substr(i)) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0xBF) continue;
    n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::string with_resume(std::string_view path, const std::optional<ResumePoint>& resume) {
  std::string out(path);
  out += "&resume=";
  if (resume) out += fmt::format("{}:{}", resume->stream, resume->offset);
  return out;
}

// The least time between two frames while output scrolls the whole screen away between them.
constexpr std::chrono::milliseconds kFloodFrameGap{50};

std::chrono::milliseconds reconnect_delay(std::uint32_t attempts) {
  const std::uint32_t shift = std::min<std::uint32_t>(attempts, 5);
  return std::min(std::chrono::milliseconds(250 << shift), std::chrono::milliseconds(5000));
}

std::optional<bool> scan_color_scheme_mode(std::string_view s) {
  std::optional<bool> found;
  std::size_t at = 0;
  while ((at = s.find("\x1b[?", at)) != std::string_view::npos) {
    std::size_t i = at + 3;
    const std::size_t start = i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i > start && i < s.size() && (s[i] == 'h' || s[i] == 'l')) {
      std::string_view params = s.substr(start, i - start);
      for (std::size_t p = 0; p <= params.size();) {
        const std::size_t semi = std::min(params.find(';', p), params.size());
        if (params.substr(p, semi - p) == "2031") found = s[i] == 'h';
        p = semi + 1;
      }
    }
    at += 3;
  }
  return found;
}

TerminalView::TerminalView(TerminalSource source, ui::Context<TerminalView>& cx)
    : source_(std::move(source)),
      executor_(api::shell_socket::detached_threads()),
      listener_(std::make_shared<TerminalListener>()),
      feed_(std::make_shared<OutputFeed>(listener_, 80, 24)) {
  const float z = theme::ui_zoom_factor(cx.app());
  cell_geometry_ = std::make_shared<std::array<float, 4>>(std::array<float, 4>{0, 0, 8 * z, 18 * z});
  if (auto bench = BenchState::from_env()) {
    bench_probe_ = std::make_shared<BenchState>(std::move(*bench));
    feed_->keep_bytes();
  }
  font_points_ = state::TerminalPrefs::load_font_points(state::TerminalPrefs::resolve_path());
  line_height_ = 18 * z;
}

std::vector<std::shared_ptr<const ui::TextLayout>> TerminalView::shape_lines(std::span<const StyledLine> lines,
                                                                             const LineShaping& shaping,
                                                                             ui::TextSystem& text) {
  std::vector<std::shared_ptr<const ui::TextLayout>> out;
  out.reserve(lines.size());
  ui::TextLayoutRequest req;
  req.font_size = shaping.font_px;
  req.line_height = shaping.line_height;
  req.cell_width = shaping.cell_width;
  for (const auto& line : lines) {
    req.text = line.text;
    req.runs.clear();
    req.runs.reserve(line.spans.size());
    for (const auto& span : line.spans) req.runs.push_back(make_span_run(span.style, span.len, shaping.zoom));
    out.push_back(text.layout(req));
  }
  return out;
}

TerminalView TerminalView::new_card(TerminalSource source, ui::Context<TerminalView>& cx) {
  TerminalView view(std::move(source), cx);
  view.resize_on_focus_ = true;
  view.resize_unfocused_ = true;
  return view;
}

bool TerminalView::may_sync_size() const {
  return visible_ && (!resize_on_focus_ || focus_claimed_ || resize_unfocused_);
}

bool TerminalView::may_reply() const {
  return visible_ && outgoing_ && (!resize_on_focus_ || focus_claimed_);
}

void TerminalView::send_input(std::string_view text) {
  if (outgoing_) send_input_text(*outgoing_, text);
}

void TerminalView::send_size_on_attach(const api::terminal::TerminalSession& connection,
                                       std::pair<std::uint16_t, std::uint16_t> fallback) {
  // The host's terminal may have been left at another view's size: it takes this one before any
  // output, and the redraw nudge that follows repaints the screen at it.
  const auto size = cols_ && rows_ ? std::pair{cols_, rows_} : fallback;
  send_resize(connection, size.first, size.second);
  sent_size_ = size;
}

void TerminalView::send_size(std::uint16_t cols, std::uint16_t rows) {
  if (!outgoing_) return;
  send_resize(*outgoing_, cols, rows);
  sent_size_ = std::pair{cols, rows};
}

float TerminalView::font_px(ui::App& app) const {
  if (font_px_override_) return *font_px_override_;
  return font_points_ * 96.0f / 72.0f * theme::ui_zoom_factor(app);
}

void TerminalView::set_shown(bool visible, ui::Context<TerminalView>& cx) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (visible) {
    // Shown again: after its redraw nudge the size is sent again; before it, the nudge makes the
    // program repaint at this view's size.
    if (nudge_pending_) {
      if (recheck_conditions_hold()) {
        sent_size_.reset();
        schedule_recheck(cx);
      }
    } else {
      nudge_redraw_by_resize(cx);
    }
    cx.notify();
  }
}

float card_terminal_font_px(float zoom) {
  return std::max(std::round(2 * 12 * zoom) / 2, 2.f);
}

void TerminalView::apply_canvas_zoom(float zoom, ui::Context<TerminalView>& cx) {
  const float px = card_terminal_font_px(zoom);
  if (font_px_override_ == px) return;
  font_px_override_ = px;
  cx.notify();
}

// ---- Size and attachment ---------------------------------------------------------------------

void TerminalView::set_grid_size(std::uint16_t cols, std::uint16_t rows, ui::Context<TerminalView>& cx) {
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  feed_->lock()->resize(cols, rows);
  if (!started_) {
    started_ = true;
    if (source_) connect(source_(cols, rows), {cols, rows}, cx);
  } else if (nudge_pending_) {
    schedule_recheck(cx);
  }
  cx.notify();
}

void TerminalView::apply_layout_size(float line_height, std::uint16_t cols, std::uint16_t rows,
                                     ui::Context<TerminalView>& cx) {
  line_height_ = line_height;
  set_grid_size(cols, rows, cx);
}

TerminalFrame prepaint_terminal(const std::shared_ptr<OutputFeed>& feed, const FrameInputs& in,
                                const theme::ThemeColors& colors, ui::WeakView<TerminalView> view, ui::App& app) {
  TerminalFrame frame = layout_frame(*feed->lock(), in, app.text_system(), colors);
  app.defer([view = std::move(view), cols = frame.cols, rows = frame.rows, lh = frame.cell_size.height](ui::App& a) {
    (void)view.update(a, [&](TerminalView& v, ui::Context<TerminalView>& vcx) { v.apply_layout_size(lh, cols, rows, vcx); });
  });
  return frame;
}

void TerminalView::reconnect(ui::Context<TerminalView>& cx) {
  if (!source_) return;
  connect(source_(cols_, rows_), {cols_, rows_}, cx);
  cx.notify();
}

void TerminalView::connect(api::shell_socket::ShellRequest request,
                           std::pair<std::uint16_t, std::uint16_t> size, ui::Context<TerminalView>& cx) {
  switch_trace::log_attach(request.path);
  // The link before this one takes nothing in from here on: what the new one brings follows
  // what was shown.
  link_ = feed_->start_link();
  request.path = with_resume(request.path, feed_->resume_point());
  expected_size_.reset();
  auto [tx, rx] = api::shell_socket::open(std::move(request), executor_);
  nudge_pending_ = false;
  sent_size_.reset();
  recheck_task_ = {};
  outgoing_ = api::terminal::TerminalSession(std::move(tx));
  if (bench_probe_) bench_probe_->set_connection(*outgoing_);
  send_size_on_attach(*outgoing_, size);
  // A fresh connect timer in the nudge slot cancels the timer of an earlier connect, or a nudge
  // still waiting for its second resize.
  nudge_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<TerminalView> task) { return run_connect_timer(std::move(task)); });
  socket_task_ = tasks::spawn_view_task(cx, [incoming = std::move(rx)](tasks::ViewTask<TerminalView> task) mutable {
    return run_socket_receiver(std::move(task), std::move(incoming));
  });
}

ui::Task<> TerminalView::run_socket_receiver(tasks::ViewTask<TerminalView> task, core::Receiver<ShellEvent> incoming) {
  for (;;) {
    // Closed and drained: every sending end of the socket is gone.
    auto first = co_await ui::recv(incoming);
    if (!first) co_return;
    // One batch of all that is waiting: a burst costs one update of the view and one frame.
    std::vector<ShellEvent> batch;
    batch.push_back(std::move(*first));
    while (auto more = incoming.try_recv()) batch.push_back(std::move(*more));
    const bool applied = task.update(
        [&](TerminalView& v, ui::Context<TerminalView>& vcx) { v.handle_socket_events(std::move(batch), vcx); });
    if (!applied) co_return;
  }
}

ui::Task<> TerminalView::run_connect_timer(tasks::ViewTask<TerminalView> task) {
  co_await task.timer(300ms);
  (void)task.update([](TerminalView& v, ui::Context<TerminalView>& vcx) {
    v.in_connect_timer_step_ = true;
    v.nudge_redraw_by_resize(vcx);
    v.in_connect_timer_step_ = false;
  });
}

ui::Task<> TerminalView::run_nudge_timer(tasks::ViewTask<TerminalView> task, api::terminal::TerminalSession session,
                                         std::pair<std::uint16_t, std::uint16_t> size) {
  co_await task.timer(60ms);
  (void)task.update([&](TerminalView& v, ui::Context<TerminalView>&) { v.finish_nudge(size, session); });
}

ui::Task<> TerminalView::run_recheck_timer(tasks::ViewTask<TerminalView> task) {
  co_await task.timer(120ms);
  (void)task.update([](TerminalView& v, ui::Context<TerminalView>&) { v.resend_size_if_changed(); });
}

ui::Task<> TerminalView::run_paced_redraw(tasks::ViewTask<TerminalView> task, std::chrono::milliseconds delay) {
  co_await task.timer(delay);
  (void)task.update([](TerminalView& v, ui::Context<TerminalView>& vcx) {
    v.redraw_paced_ = false;
    vcx.notify();
  });
}

void TerminalView::redraw_for_output(ui::Context<TerminalView>& cx) {
  if (redraw_paced_) return;
  if (rows_ > 0 && lines_since_frame_ >= rows_ && last_frame_at_) {
    const auto since = core::now() - *last_frame_at_;
    if (since < kFloodFrameGap) {
      redraw_paced_ = true;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kFloodFrameGap - since);
      paced_redraw_ = tasks::spawn_view_task(cx, [wait](tasks::ViewTask<TerminalView> task) { return run_paced_redraw(std::move(task), wait); });
      return;
    }
  }
  cx.notify();
}

ui::Task<> TerminalView::run_reconnect_timer(tasks::ViewTask<TerminalView> task, std::chrono::milliseconds delay) {
  co_await task.timer(delay);
  (void)task.update([](TerminalView& v, ui::Context<TerminalView>& vcx) { v.reconnect(vcx); });
}

void TerminalView::finish_nudge(std::pair<std::uint16_t, std::uint16_t> size, const api::terminal::TerminalSession& session) {
  const std::uint16_t c = cols_ && rows_ ? cols_ : size.first;
  const std::uint16_t r = cols_ && rows_ ? rows_ : size.second;
  send_resize(session, c, r);
  sent_size_ = std::pair{c, r};
}

void TerminalView::handle_socket_events(std::vector<ShellEvent> events, ui::Context<TerminalView>& cx) {
  for (auto& event : events) (void)feed_->take_in(link_, std::move(event));
  (void)apply_taken(cx);
}

std::size_t TerminalView::apply_taken(ui::Context<TerminalView>& cx) {
  auto taken = feed_->take();
  answer_requests(std::move(taken.requests));
  bool had_output = false;
  bool only_output = true;
  std::size_t bytes = 0;
  for (auto& noted : taken.notes) {
    if (noted.kind == OutputNote::Kind::Header) {
      const auto* header = &noted.header;
      reconnect_attempts_ = 0;
      link_lost_ = typed_while_lost_ = false;
      if (header->restarted) reports_color_scheme_ = false;
      expected_size_ = header->size;
      std::optional<std::pair<std::uint16_t, std::uint16_t>> size;
      if (header->size) size = std::pair{header->size->cols, header->size->rows};
      switch_trace::log_attach_header(header->resumed, size);
      had_output = true;
    } else if (noted.kind == OutputNote::Kind::Output) {
      const auto* output = &noted.output;
      reconnect_attempts_ = 0;
      link_lost_ = typed_while_lost_ = false;
      for (const auto& [size, spent] : output->timed) switch_trace::log_output_parsed(size, spent);
      if (bench_probe_) bench_probe_->on_output(output->kept);
      lines_since_frame_ += output->lines;
      bytes += output->bytes;
      if (output->scheme_switched) apply_color_scheme(output->scheme_on);
      had_output = true;
    } else {
      const auto* ended = &noted.ended;
      only_output = false;
      if (ended->final) {
        ended_ = true;
        outgoing_.reset();
        feed_output(fmt::format("\r\n\x1b[2m[{} \u00b7 reopen the tab to start again]\x1b[0m\r\n", ended->reason));
      } else {
        outgoing_.reset();
        link_lost_ = true;
        // The delays grow while links end before bringing anything; a message puts them back to
        // the shortest.
        const auto delay = reconnect_delay(reconnect_attempts_++);
        tasks::spawn_view_task(cx, [delay](tasks::ViewTask<TerminalView> task) {
          return run_reconnect_timer(std::move(task), delay);
        }).detach();
      }
    }
  }
  if (had_output) nudge_redraw_by_resize(cx);
  if (had_output && only_output) redraw_for_output(cx);
  else if (!taken.notes.empty()) cx.notify();
  return bytes;
}

void TerminalView::feed_output(std::string_view bytes) {
  const auto scheme = feed_->feed(bytes);
  answer_requests(feed_->take_requests());
  apply_color_scheme(scheme);
}

void TerminalView::answer_requests(std::vector<TerminalRequest> requests) {
  if (requests.empty() || !may_reply()) return;
  const auto colors = theme_colors_;
  for (auto& r : requests) {
    if (auto* w = std::get_if<TerminalRequest::Write>(&r.request)) {
      send_input(w->text);
    } else if (auto* req = std::get_if<TerminalRequest::ColorQuery>(&r.request)) {
      if (!window_active_ || !colors) continue;
      std::optional<term::Rgb> rgb;
      {
        const auto core = feed_->lock();
        rgb = query_colour(req->index, core->colors(), *colors);
      }
      if (rgb) send_input(req->reply(*rgb));
    }
  }
}

void TerminalView::apply_color_scheme(std::optional<bool> scheme) {
  if (scheme && *scheme != reports_color_scheme_) {
    reports_color_scheme_ = *scheme;
    if (*scheme && theme_colors_) {
      dark_background_ = is_dark(*theme_colors_);
      if (may_reply() && window_active_) send_input(scheme_report(*dark_background_));
    }
  }
}

void TerminalView::nudge_redraw_by_resize(ui::Context<TerminalView>& cx) {
  if (nudge_pending_ || !may_sync_size() || cols_ == 0 || rows_ == 0 || !outgoing_) return;
  nudge_pending_ = true;
  recheck_task_ = {};
  if (expected_size_) {
    const auto expected = *expected_size_;
    expected_size_.reset();
    if (expected.cols == cols_ && expected.rows == rows_) {
      switch_trace::log_no_repaint();
      sent_size_ = std::pair{cols_, rows_};
      return;
    }
  }
  if (clear_on_nudge_) {
    switch_trace::log_screen_cleared();
    feed_output("\x1b[H\x1b[2J");
  }
  const std::uint16_t cols = cols_;
  const std::uint16_t rows = rows_ < 2 ? static_cast<std::uint16_t>(rows_ + 1) : static_cast<std::uint16_t>(rows_ - 1);
  send_size(cols, rows);
  // Run from the connect timer's own step, the nudge takes that timer's slot: the timer is let
  // go to finish the step it is in rather than dropped where it runs.
  if (in_connect_timer_step_) nudge_task_.detach();
  nudge_task_ = tasks::spawn_view_task(cx, [session = *outgoing_, size = std::pair{cols, rows_}](tasks::ViewTask<TerminalView> task) {
    return run_nudge_timer(std::move(task), session, size);
  });
}

void TerminalView::restart_redraw_nudge(ui::Context<TerminalView>& cx) {
  nudge_pending_ = false;
  clear_on_nudge_ = false;
  sent_size_.reset();
  nudge_redraw_by_resize(cx);
}

bool TerminalView::recheck_conditions_hold() const {
  return (!resize_on_focus_ || focus_claimed_ || resize_unfocused_) && outgoing_;
}

void TerminalView::recheck_if_shown(ui::Context<TerminalView>& cx) {
  if (!visible_ || !recheck_conditions_hold()) return;
  sent_size_.reset();
  schedule_recheck(cx);
}

void TerminalView::schedule_recheck(ui::Context<TerminalView>& cx) {
  recheck_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<TerminalView> task) { return run_recheck_timer(std::move(task)); });
}

void TerminalView::resend_size_if_changed() {
  // Sent also before the attach header: the redraw nudge runs on a timer from the connect, so a
  // size held back until the header would have nobody left to send it.
  if (!outgoing_ || !may_sync_size() || cols_ == 0 || rows_ == 0) return;
  if (sent_size_ == std::pair{cols_, rows_}) return;
  send_size(cols_, rows_);
}

void TerminalView::claim_focus() {
  if (!resize_on_focus_ || focus_claimed_) return;
  focus_claimed_ = true;
  if (outgoing_ && visible_ && cols_ && rows_ && sent_size_ != std::pair{cols_, rows_}) send_size(cols_, rows_);
}

// ---- Keys and zoom ------------------------------------------------------------------------------

void TerminalView::on_key_down(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<TerminalView>& cx) {
  claim_focus();
  const auto& k = event.keystroke;
  const auto& m = k.modifiers;
  if (m.control && m.shift && k.key == "v") {
    paste(cx.app(), cx);
    window.stop_propagation();
    return;
  }
  if (m.control && m.shift && k.key == "c") {
    copy_selection(cx.app());
    window.stop_propagation();
    return;
  }
  if (k.key == "alt" || k.key == "shift" || k.key == "control" || k.key == "platform" || k.key == "function") return;
  if ((k.key == "pageup" || k.key == "pagedown" || k.key == "home" || k.key == "end") && m.shift && !m.control &&
      !m.alt && !feed_->lock()->mode(term::mode::kAltScreen)) {
    const int offset = static_cast<int>(feed_->lock()->display_offset());
    const int lines = static_cast<int>(feed_->lock()->screen_lines());
    const int history = static_cast<int>(feed_->lock()->history_size());
    int target = offset;
    if (k.key == "pageup") target = std::min(offset + lines, history);
    if (k.key == "pagedown") target = std::max(offset - lines, 0);
    if (k.key == "home") target = history;
    if (k.key == "end") target = 0;
    feed_->lock()->scroll_display(term::Scroll::delta(target - offset));
    cx.notify();
    window.stop_propagation();
    return;
  }
  state::terminal_input::KeyInput in;
  in.key = k.key;
  in.text = k.key_char;
  in.ctrl = m.control;
  in.alt = m.alt;
  in.shift = m.shift;
  in.app_cursor = feed_->lock()->mode(term::mode::kAppCursor);
  in.text_as_is = event.prefer_character_input;
  auto bytes = state::terminal_input::encode_key(in);
  if (!bytes) return;
  marked_text_.reset();
  send_typed(*bytes, cx);
  window.stop_propagation();
}

void TerminalView::zoom(Zoom kind, ui::Window& window, ui::Context<TerminalView>& cx) {
  if (font_px_override_) {
    window.propagate();
    return;
  }
  using Z = state::TerminalPrefs::Zoom;
  const float next = state::TerminalPrefs::zoomed(font_points_, kind == Zoom::In    ? Z::in
                                                                : kind == Zoom::Out ? Z::out
                                                                                    : Z::reset);
  if (next == font_points_) return;
  font_points_ = next;
  (void)state::TerminalPrefs::save(next, state::TerminalPrefs::resolve_path());
  cx.notify();
}

void TerminalView::send_typed(std::string_view bytes, ui::Context<TerminalView>& cx) {
  if (feed_->lock()->display_offset() != 0) feed_->lock()->scroll_display(term::Scroll::bottom());
  send_input(bytes);
  if (link_lost_) typed_while_lost_ = true;
  cx.notify();
}

// ---- Mouse, selection and clipboard ---------------------------------------------------------------

TerminalView::Cell TerminalView::cell_at(ui::Point p) const {
  const auto& g = *cell_geometry_;
  Cell c;
  const float fx = g[2] > 0 ? (p.x - g[0]) / g[2] : 0;
  const float fy = g[3] > 0 ? (p.y - g[1]) / g[3] : 0;
  const auto last_col = static_cast<float>(std::max<std::size_t>(feed_->lock()->columns(), 1) - 1);
  const auto last_line = static_cast<float>(std::max<std::size_t>(feed_->lock()->screen_lines(), 1) - 1);
  const float col = std::clamp(std::floor(fx), 0.0f, last_col);
  c.column = static_cast<std::uint32_t>(col);
  c.line = static_cast<std::uint32_t>(std::clamp(std::floor(fy), 0.0f, last_line));
  c.side = fx - std::floor(fx) >= 0.5f ? term::Side::Right : term::Side::Left;
  return c;
}

void TerminalView::send_mouse_report(const state::terminal_input::MouseInput& report) {
  if (auto bytes = state::terminal_input::encode_mouse(report, feed_->lock()->mode(term::mode::kSgrMouse)))
    send_input(*bytes);
}

void TerminalView::on_mouse_down(const ui::MouseDownEvent& e, ui::Window& window, ui::Context<TerminalView>& cx) {
  // A ctrl-click on a link or a path opens it, and the press ends there.
  if (e.button == ui::MouseButton::Left && e.modifiers.control && open_link_at(e.position, e.modifiers.shift, window, cx))
    return;
  if (!focus_.is_focused(window)) focus_.focus(window);
  claim_focus();
  const Cell cell = cell_at(e.position);
  const bool reporting = feed_->lock()->mode(term::mode::kMouseMode) && !e.modifiers.shift;
  std::uint32_t button = 0;
  switch (e.button) {
    case ui::MouseButton::Left: button = 0; break;
    case ui::MouseButton::Middle: button = 1; break;
    case ui::MouseButton::Right: button = 2; break;
    default: return;
  }
  if (reporting) {
    send_mouse_report({cell.column, cell.line, button, true, false, e.modifiers.shift, e.modifiers.alt,
                       e.modifiers.control});
    mouse_reported_ = true;
    press_button_ = button;
    return;
  }
  if (e.button != ui::MouseButton::Left) return;
  const auto type = e.click_count >= 3   ? term::SelectionType::Lines
                    : e.click_count == 2 ? term::SelectionType::Semantic
                                         : term::SelectionType::Simple;
  const int line = static_cast<int>(cell.line) - static_cast<int>(feed_->lock()->display_offset());
  feed_->lock()->start_selection(type, term::Point{line, cell.column}, cell.side);
  selecting_ = true;
  cx.notify();
}

void TerminalView::on_mouse_move(const ui::MouseMoveEvent& e, ui::Window&, ui::Context<TerminalView>& cx) {
  // The link under the pointer is looked for while ctrl alone is held; any other move lets a shown
  // one go, a drag that selects included.
  const bool ctrl_hover = e.modifiers.control && !e.pressed_button;
  if (ctrl_hover || hover_underline_ || hover_text_ || hovered_link_) scan_visible_links(e.position, ctrl_hover, cx);
  if (selecting_) {
    if (e.pressed_button != ui::MouseButton::Left) {
      end_selection();
      cx.notify();
      return;
    }
    const Cell cell = cell_at(e.position);
    const int line = static_cast<int>(cell.line) - static_cast<int>(feed_->lock()->display_offset());
    feed_->lock()->update_selection(term::Point{line, cell.column}, cell.side);
    cx.notify();
    return;
  }
  if (mouse_reported_ && e.pressed_button && feed_->lock()->mode(term::mode::kMouseDrag | term::mode::kMouseMotion)) {
    const Cell cell = cell_at(e.position);
    send_mouse_report({cell.column, cell.line, press_button_, true, true, e.modifiers.shift, e.modifiers.alt,
                       e.modifiers.control});
  }
}

void TerminalView::on_mouse_up(const ui::MouseUpEvent& e, ui::Window&, ui::Context<TerminalView>& cx) {
  if (e.button == ui::MouseButton::Left && selecting_) {
    end_selection();
    cx.notify();
    return;
  }
  if (mouse_reported_) {
    mouse_reported_ = false;
    const Cell cell = cell_at(e.position);
    send_mouse_report({cell.column, cell.line, press_button_, false, false, e.modifiers.shift, e.modifiers.alt,
                       e.modifiers.control});
  }
}

void TerminalView::end_selection() {
  selecting_ = false;
  if (feed_->lock()->has_selection() && feed_->lock()->selection_to_string().empty()) feed_->lock()->clear_selection();
}

void TerminalView::on_scroll_wheel(const ui::ScrollWheelEvent& e, ui::Window& window, ui::Context<TerminalView>& cx) {
  if (resize_on_focus_) {
    if (e.modifiers.control) return;
    window.stop_propagation();
  }
  const float raw = e.delta.unit == ui::ScrollDelta::Unit::Lines ? e.delta.delta.y * 3
                                                                 : e.delta.delta.y / std::max(line_height_, 1.0f);
  const int steps = static_cast<int>(std::lround(raw));
  if (steps == 0) return;
  const bool mouse_mode = feed_->lock()->mode(term::mode::kMouseMode);
  const bool alt_screen = feed_->lock()->mode(term::mode::kAltScreen);
  if ((mouse_mode || alt_screen) && (!visible_ || (resize_on_focus_ && !focus_claimed_ && !resize_unfocused_))) return;
  if (mouse_mode && !e.modifiers.shift) {
    const Cell cell = cell_at(e.position);
    const int n = std::min(std::abs(steps), 10);
    for (int i = 0; i < n; ++i) {
      send_mouse_report({cell.column, cell.line, steps > 0 ? 64u : 65u, true, false, false, e.modifiers.alt,
                         e.modifiers.control});
    }
    return;
  }
  if (!(alt_screen && feed_->lock()->mode(term::mode::kAlternateScroll))) {
    feed_->lock()->scroll_display(term::Scroll::delta(steps));
    cx.notify();
    return;
  }
  if (!outgoing_) return;
  const bool app = feed_->lock()->mode(term::mode::kAppCursor);
  const std::string_view arrow = steps > 0 ? (app ? "\x1bOA" : "\x1b[A") : (app ? "\x1bOB" : "\x1b[B");
  std::string keys;
  for (int i = 0; i < std::abs(steps); ++i) keys += arrow;
  send_input(keys);
}

void TerminalView::copy_selection(ui::App& app) {
  std::string text = feed_->lock()->selection_to_string();
  if (!text.empty()) app.clipboard().write_text(std::move(text));
}

void TerminalView::paste(ui::App& app, ui::Context<TerminalView>& cx) {
  auto text = app.clipboard().read_text();
  if (!text) return;
  send_typed(state::terminal_input::encode_paste(*text, feed_->lock()->mode(term::mode::kBracketedPaste)), cx);
}

// ---- Render ---------------------------------------------------------------------------------------

ui::AnyElement TerminalView::render(ui::Window& window, ui::Context<TerminalView>& cx) {
  return render_terminal(*this, window, cx);
}

namespace {

// Over the top of the grid while the link to the host is down and something was typed: the
// keys did not reach the terminal, and the pane says so instead of looking live. It keeps to the
// pane's top because the window's own "Reconnecting…" pill floats over the window's foot, where a
// note at the pane's foot would be hidden under it.
ui::Div render_link_lost_notice(const theme::ThemeColors& colors, float z) {
  return ui::div()
      .id("terminal-link-lost")
      .absolute()
      .left(ui::px(8 * z))
      .right(ui::px(8 * z))
      .top(ui::px(8 * z))
      .flex_row()
      .items_center()
      .gap(ui::px(8 * z))
      .px(ui::px(10 * z))
      .py(ui::px(6 * z))
      .rounded(ui::px(6 * z))
      .border(1)
      .border_color(theme::to_ui(colors.menu_line()))
      .bg(theme::to_ui(colors.menu()))
      .text_size(ui::px(12 * z))
      .text_color(theme::to_ui(colors.fg()))
      .child(ui::div().flex_none().size(ui::px(6 * z)).rounded_full().bg(theme::to_ui(colors.warning())))
      .child(ui::div().min_w(ui::px(0)).child(ui::text(
          "Not connected to the host: what you type is not sent. Reconnecting\u2026")));
}

}  // namespace

ui::AnyElement render_terminal(TerminalView& view, ui::Window& window, ui::Context<TerminalView>& cx) {
  view.last_frame_at_ = core::now();
  view.lines_since_frame_ = 0;
  view.theme_colors_ = theme::get_or_build_current(cx.app());
  const auto& colors = *view.theme_colors_;
  const float z = theme::ui_zoom_factor(cx.app());
  const bool focused = view.focus_.is_focused(window);

  if (!view.subscribed_) {
    view.subscribed_ = true;
    view.activation_subscription_ = window.observe_activation(
        [weak = cx.weak_view()](ui::Window&, ui::App& app) { (void)weak.update(app, [](TerminalView&, ui::Context<TerminalView>& vcx) { vcx.notify(); }); });
    // A focus change may come from inside one of this view's own handlers (a press focuses it):
    // the re-render is asked for once that handler is done.
    view.focus_subscription_ = window.observe_focus(view.focus_, [weak = cx.weak_view()](bool, ui::Window&, ui::App& app) {
      app.defer([weak](ui::App& a) {
        (void)weak.update(a, [](TerminalView&, ui::Context<TerminalView>& vcx) { vcx.notify(); });
      });
    });
  }
  const bool active = window.is_active();
  const bool dark = is_dark(colors);
  if (active != view.window_active_) {
    view.window_active_ = active;
    if (active) {
      view.dark_background_ = dark;
      if (view.outgoing_ && view.reports_color_scheme_ && view.may_reply()) view.send_input(scheme_report(dark));
      if (view.visible_ && (!view.resize_on_focus_ || view.focus_claimed_ || view.resize_unfocused_) && view.outgoing_) {
        view.sent_size_.reset();
        view.schedule_recheck(cx);
      }
    }
  }
  // Also in the frame the window went inactive: the colours it shows are noted at once.
  if (view.reports_color_scheme_ && view.dark_background_ && *view.dark_background_ != dark) {
    view.dark_background_ = dark;
    if (view.window_active_ && view.may_reply()) view.send_input(scheme_report(dark));
  }
  if (view.resize_on_focus_ && focused != view.was_focused_) {
    if (focused) {
      view.focus_claimed_ = true;
      if (view.outgoing_ && view.visible_ && view.cols_ && view.rows_ && view.sent_size_ != std::pair{view.cols_, view.rows_}) view.send_size(view.cols_, view.rows_);
    } else {
      view.focus_claimed_ = false;
    }
  }
  view.was_focused_ = focused;

  const float px = view.font_px(cx.app());
  auto prepaint = [feed = view.feed_, hover = view.hover_underline_, px, z, colors = view.theme_colors_,
                   weak = cx.weak_view()](ui::Bounds bounds, ui::Window&, ui::App& app) {
    return prepaint_terminal(feed, FrameInputs{bounds.size, px, z, hover}, *colors, weak, app);
  };
  TerminalView::PaintState paint_state{view.cell_geometry_, view.feed_, view.bench_probe_, view.theme_colors_, view.marked_text_, focused, z, px};
  auto paint = [paint_state = std::move(paint_state), focus = view.focus_, weak = cx.weak_view()](
                   ui::Bounds bounds, TerminalFrame& frame, ui::Window& w, ui::App& app) {
    TerminalView::paint_terminal(paint_state, focus, weak, bounds, frame, w, app);
  };

  auto root = ui::div()
                  .id("terminal")
                  .size_full()
                  .bg(ui::to_hsla(theme_rgba(colors.terminal_background())))
                  .key_context("Terminal")
                  .track_focus(view.focus_)
                  .on_key_down(cx.listener(&TerminalView::on_key_down))
                  .on_action<ZoomIn>(cx.listener([](TerminalView& v, const ZoomIn&, ui::Window& w, ui::Context<TerminalView>& c) { v.zoom(TerminalView::Zoom::In, w, c); }))
                  .on_action<ZoomOut>(cx.listener([](TerminalView& v, const ZoomOut&, ui::Window& w, ui::Context<TerminalView>& c) { v.zoom(TerminalView::Zoom::Out, w, c); }))
                  .on_action<ZoomReset>(cx.listener([](TerminalView& v, const ZoomReset&, ui::Window& w, ui::Context<TerminalView>& c) { v.zoom(TerminalView::Zoom::Reset, w, c); }))
                  .on_action<ui::kit::input::Copy>(cx.listener([](TerminalView& v, const ui::kit::input::Copy&, ui::Window&, ui::Context<TerminalView>& c) { v.copy_selection(c.app()); }))
                  .on_action<ui::kit::input::Paste>(cx.listener([](TerminalView& v, const ui::kit::input::Paste&, ui::Window&, ui::Context<TerminalView>& c) { v.paste(c.app(), c); }))
                  .on_scroll_wheel(cx.listener(&TerminalView::on_scroll_wheel))
                  .on_mouse_move(cx.listener(&TerminalView::on_mouse_move))
                  .on_modifiers_changed(cx.listener([](TerminalView& v, const ui::ModifiersChangedEvent& e, ui::Window& w,
                                                       ui::Context<TerminalView>& c) {
                    v.scan_visible_links(w.mouse_position(), e.modifiers.control, c);
                  }));
  for (auto b : {ui::MouseButton::Left, ui::MouseButton::Middle, ui::MouseButton::Right}) {
    root = std::move(root)
               .on_mouse_down(b, cx.listener(&TerminalView::on_mouse_down))
               .on_mouse_up(b, cx.listener(&TerminalView::on_mouse_up));
  }
  root = std::move(root).on_mouse_up_out(ui::MouseButton::Left, cx.listener(&TerminalView::on_mouse_up));
  if (view.hovered_link_ || view.hover_text_) {
    root = std::move(root).cursor_pointer();
  } else {
    root = std::move(root).cursor(ui::Cursor::IBeam);
  }
  root = std::move(root).relative().child(ui::canvas<TerminalFrame>(std::move(prepaint), std::move(paint)).size_full());
  if (view.shows_link_lost()) root = std::move(root).child(render_link_lost_notice(colors, z));
  return root;
}

void TerminalView::paint_terminal(const PaintState& state, const ui::FocusHandle& focus, const ui::WeakView<TerminalView>& view,
                                  ui::Bounds bounds, TerminalFrame& frame, ui::Window& window, ui::App& app) {
  paint_frame(state, bounds, frame, window, app);
  // Typed text and the input method's compositions reach the focused terminal.
  if (state.focused) window.handle_input(focus, std::make_shared<ui::ViewInputHandler<TerminalView>>(view));
}

void TerminalView::paint_frame(const PaintState& state, ui::Bounds bounds, TerminalFrame& frame, ui::Window& window,
                               ui::App& app) {
  *state.cell_geometry = {bounds.origin.x, bounds.origin.y, frame.cell_size.width, frame.cell_size.height};
  if (switch_trace::check_active()) switch_trace::log_paint_cells(count_printed_cells(*state.feed->lock()));
  // The composition stands at the cursor's cell, found before the grid's paint spends the frame.
  std::optional<ui::Point> cursor_at;
  if (frame.cursor)
    cursor_at = ui::Point{bounds.origin.x + static_cast<float>(frame.cursor->cursor_column) * frame.cell_size.width,
                          bounds.origin.y + static_cast<float>(frame.cursor->cursor_line) * frame.cell_size.height};
  const float line_height = frame.cell_size.height;
  paint_grid(bounds.origin, std::move(frame), state.focused, window, app);
  if (state.marked_text && cursor_at) {
    paint_marked_text(window, app.text_system(), *state.marked_text, cursor_at->x, cursor_at->y, state.font_px,
                      line_height, state.zoom, *state.colors);
  }
  if (state.bench) state.bench->on_paint();
}

// ---- Input method -------------------------------------------------------------------------------

std::optional<ui::Utf16Selection> TerminalView::selected_text_range(ui::Window&, ui::Context<TerminalView>&) {
  // The terminal keeps no text of its own to edit: the caret stands after the composition.
  const std::size_t n = marked_text_ ? static_cast<std::size_t>(utf16_length(*marked_text_)) : 0;
  return ui::Utf16Selection{{n, n}, false};
}

std::optional<ui::Utf16Range> TerminalView::marked_text_range(ui::Window&, ui::Context<TerminalView>&) {
  if (!marked_text_) return std::nullopt;
  return ui::Utf16Range{0, static_cast<std::size_t>(utf16_length(*marked_text_))};
}

std::optional<std::string> TerminalView::text_for_range(ui::Utf16Range, std::optional<ui::Utf16Range>& adjusted,
                                                        ui::Window&, ui::Context<TerminalView>&) {
  adjusted.reset();
  return std::nullopt;
}

void TerminalView::replace_text_in_range(std::optional<ui::Utf16Range>, std::string_view text, ui::Window&,
                                         ui::Context<TerminalView>& cx) {
  marked_text_.reset();
  if (!text.empty()) send_typed(text, cx);
  cx.notify();
}

void TerminalView::replace_and_mark_text_in_range(std::optional<ui::Utf16Range>, std::string_view text,
                                                  std::optional<ui::Utf16Range>, ui::Window&,
                                                  ui::Context<TerminalView>& cx) {
  if (text.empty()) {
    marked_text_.reset();
  } else {
    marked_text_ = std::string(text);
  }
  cx.notify();
}

void TerminalView::unmark_text(ui::Window&, ui::Context<TerminalView>& cx) {
  marked_text_.reset();
  cx.notify();
}

std::optional<ui::Bounds> TerminalView::bounds_for_range(ui::Utf16Range, ui::Window&, ui::Context<TerminalView>&) {
  // The input method's window goes under the cursor's cell.
  const auto& g = *cell_geometry_;
  const auto cursor = feed_->lock()->cursor_point();
  const float row = static_cast<float>(cursor.line + static_cast<int>(feed_->lock()->display_offset()));
  return ui::Bounds{{g[0] + static_cast<float>(cursor.column) * g[2], g[1] + row * g[3]}, {g[2], g[3]}};
}

std::optional<std::size_t> TerminalView::character_index_for_point(ui::Point, ui::Window&, ui::Context<TerminalView>&) {
  return std::nullopt;
}

}  // namespace views::terminal
