#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "api/shell_socket.hpp"
#include "api/terminal_session.hpp"
#include "core/channel.hpp"
#include "core/clock.hpp"
#include "records/answers.hpp"
#include "records/tabs.hpp"
#include "term/term.hpp"
#include "theme/colors.hpp"
#include "ui/input_handler.hpp"
#include "ui/ui.hpp"
#include "views/terminal/detail/bench_probe.hpp"
#include "views/terminal/detail/frame.hpp"
#include "views/terminal/detail/output_feed.hpp"
#include "views/terminal/terminal_input/terminal_input.hpp"
#include "views/terminal/detail/terminal_listener.hpp"

// The view of one terminal whose process runs on the host: it attaches to the host's terminal
// over the terminal socket and resumes the output where the last attachment stopped, feeds the
// terminal core, draws the grid in the terminal font and the theme's colours, and sends keys,
// pastes, mouse reports and its size back. Workbench panes, canvas cards and the free terminal
// page each own one.
namespace views::tasks {
template <typename V>
class ViewTask;
}  // namespace views::tasks

namespace views::terminal {

// Queues {"type":"input","data":…} on a terminal socket's outgoing side: text typed or pasted, or
// a reply the terminal asked for, as the host's terminal reads it; a socket that has ended drops it.
void send_input_text(const api::terminal::TerminalSession& outgoing, std::string_view text);
// Queues {"type":"resize","cols":…,"rows":…} on a terminal socket's outgoing side, for the
// terminal's program to lay itself out in; a socket that has ended drops it.
void send_resize(const api::terminal::TerminalSession& outgoing, std::uint16_t cols, std::uint16_t rows);

// What a pane's terminal needs to find file paths in its text: the pane the host checks them
// for, and the owner's handler of a confirmed path (with the edit flag of a shift-click).
struct PathContext {
  std::string pane_id;
  api::client::Client api;
  std::function<void(const records::TerminalPathHit& hit, bool edit, ui::Window&, ui::App&)> open;
};

// The owner's source of attach requests, asked with the grid size at each connect.
using TerminalSource = std::function<api::shell_socket::ShellRequest(std::uint16_t cols, std::uint16_t rows)>;

// UTF-16 code units of a piece of UTF-8 output: continuation bytes count 0, the lead byte of a
// four-byte character 2, every other byte 1.
std::uint64_t utf16_length(std::string_view bytes);
// "<path>&resume=" and, when known, "<stream>:<offset>".
std::string with_resume(std::string_view path, const std::optional<ResumePoint>& resume);
// The reconnect pause after `attempts` reconnects without output: 250 ms doubling, at most 5 s.
std::chrono::milliseconds reconnect_delay(std::uint32_t attempts);
// Scans for mode 2031 switches (ESC [ ? params h/l); the last one found, if any.
std::optional<bool> scan_color_scheme_mode(std::string_view bytes);
// A canvas card terminal's font: 12 px at zoom 1, to the nearest half pixel, at least 2.
float card_terminal_font_px(float zoom);

class TerminalView {
 public:
  static constexpr std::string_view kTypeName = "TerminalView";
  // Runs the socket task (the app's background threads by default; tests may run it inline).
  using Executor = api::shell_socket::Executor;

  TerminalView(TerminalSource source, ui::Context<TerminalView>& cx);
  // A canvas card: drives the pty size from its first focus (or at once when unfocused sizing
  // is allowed, as cards are).
  static TerminalView new_card(TerminalSource source, ui::Context<TerminalView>& cx);
  // One shaped line per row, in order: its spans become the text system's runs, and the row is
  // laid out on the terminal's grid.
  // The paint step of the terminal element: records where the grid lies for the mouse, traces the
  // painted cells while the switch trace runs, paints the grid and the input method's composition,
  // and tells the benchmark.
  struct PaintState {
    std::shared_ptr<std::array<float, 4>> cell_geometry;
    std::shared_ptr<OutputFeed> feed;
    std::shared_ptr<BenchState> bench;
    std::shared_ptr<const theme::ThemeColors> colors;
    std::optional<std::string> marked_text;
    bool focused = false;
    float zoom = 1;
    float font_px = 14;
  };
  static void paint_frame(const PaintState& state, ui::Bounds bounds, TerminalFrame& frame, ui::Window& window,
                          ui::App& app);
  // The terminal canvas's paint step: the frame, then the focused terminal takes typed text.
  static void paint_terminal(const PaintState& state, const ui::FocusHandle& focus, const ui::WeakView<TerminalView>& view,
                             ui::Bounds bounds, TerminalFrame& frame, ui::Window& window, ui::App& app);
  // Backgrounds, then the cursor, then the lines, then the character under a block cursor; the
  // frame is spent by the paint. The cursor's colour and the UI zoom are read as it paints.
  static void paint_grid(ui::Point origin, TerminalFrame frame, bool focused, ui::Window& window, ui::App& app);
  static std::vector<std::shared_ptr<const ui::TextLayout>> shape_lines(std::span<const StyledLine> lines,
                                                                        const LineShaping& shaping, ui::TextSystem& text);

  ui::AnyElement render(ui::Window& window, ui::Context<TerminalView>& cx);
  friend ui::AnyElement render_terminal(TerminalView& view, ui::Window& window, ui::Context<TerminalView>& cx);

  // Owners.
  void set_shown(bool visible, ui::Context<TerminalView>& cx);
  bool visible() const { return visible_; }
  bool ended() const { return ended_; }
  // A canvas card's terminal follows the canvas's zoom (`card_terminal_font_px`).
  void apply_canvas_zoom(float zoom, ui::Context<TerminalView>& cx);
  const ui::FocusHandle& focus_handle() const { return focus_; }
  void set_executor(Executor executor) { executor_ = std::move(executor); }

  // Size protocol and attachment.
  void set_grid_size(std::uint16_t cols, std::uint16_t rows, ui::Context<TerminalView>& cx);
  // What a frame's layout hands back once the frame is drawn: its line height, and its grid size,
  // which resizes the core and the host's terminal when it changed.
  void apply_layout_size(float line_height, std::uint16_t cols, std::uint16_t rows, ui::Context<TerminalView>& cx);
  // Opens a socket for the request the source built for `size` (its path, with the resume point
  // added), sends the size at once and starts receiving; a connect replaces the socket of the one
  // before.
  void connect(api::shell_socket::ShellRequest request, std::pair<std::uint16_t, std::uint16_t> size,
               ui::Context<TerminalView>& cx);
  // The first size of a new socket: the view's grid, or `fallback` while the grid is not laid out.
  void send_size_on_attach(const api::terminal::TerminalSession& connection,
                           std::pair<std::uint16_t, std::uint16_t> fallback);
  // Connects again at the current size.
  void reconnect(ui::Context<TerminalView>& cx);
  void handle_socket_events(std::vector<api::shell_socket::ShellEvent> events, ui::Context<TerminalView>& cx);
  void feed_output(std::string_view bytes);
  void nudge_redraw_by_resize(ui::Context<TerminalView>& cx);
  // The same nudge even while one is pending or the size was sent already: views that were
  // painted elsewhere (the canvas) make the program repaint when they are shown again.
  void restart_redraw_nudge(ui::Context<TerminalView>& cx);
  void schedule_recheck(ui::Context<TerminalView>& cx);
  // Whether the view may drive the host terminal's size now: it sizes without the focus or holds
  // it, and its socket is open.
  bool recheck_conditions_hold() const;
  // A view shown again in its place (its tab opened anew): when it is shown and may drive the
  // size, the size is sent again after the recheck's pause, without a redraw.
  void recheck_if_shown(ui::Context<TerminalView>& cx);
  // The host's terminal takes the view's size while the view may drive it, when the size is whole
  // and was not sent already.
  void resend_size_if_changed();

  // Input.
  void on_key_down(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<TerminalView>& cx);
  enum class Zoom { In, Out, Reset };
  void zoom(Zoom kind, ui::Window& window, ui::Context<TerminalView>& cx);
  void on_mouse_down(const ui::MouseDownEvent& event, ui::Window& window, ui::Context<TerminalView>& cx);
  void on_mouse_move(const ui::MouseMoveEvent& event, ui::Window& window, ui::Context<TerminalView>& cx);
  void on_mouse_up(const ui::MouseUpEvent& event, ui::Window& window, ui::Context<TerminalView>& cx);
  void on_scroll_wheel(const ui::ScrollWheelEvent& event, ui::Window& window, ui::Context<TerminalView>& cx);
  void copy_selection(ui::App& app);
  void paste(ui::App& app, ui::Context<TerminalView>& cx);
  void send_typed(std::string_view bytes, ui::Context<TerminalView>& cx);

  // Links and paths under the pointer while ctrl is held: a web link opens in the browser, a path
  // the host confirms for the pane goes to the owner.
  void set_link_opener(std::optional<PathContext> context);
  std::optional<std::string> path_pane_id() const {
    return path_context_ ? std::optional(path_context_->pane_id) : std::nullopt;
  }
  void scan_visible_links(ui::Point pointer, bool ctrl_hover, ui::Context<TerminalView>& cx);
  // A link found in a visible line: the columns it covers and what it names.
  struct LinkCandidate {
    std::string text;
    std::size_t start = 0, end = 0;
  };
  // The characters of columns [start, end) of the screen line `line` (the display offset
  // applied), one per cell; none when start is at or past end. The columns lie in the line.
  static std::u32string collect_line_chars(const term::Term& grid, std::size_t line, std::size_t start, std::size_t end);
  // The candidates' texts, in their order: what the pane's path check is asked about.
  static std::vector<std::string> collect_link_texts(const std::vector<LinkCandidate>& candidates);
  // A ctrl-click: true when it opened something.
  bool open_link_at(ui::Point pointer, bool shift, ui::Window& window, ui::Context<TerminalView>& cx);
  const std::optional<std::string>& hover_text() const { return hover_text_; }
  const std::optional<HoverUnderline>& hover_underline() const { return hover_underline_; }

  // The input method's side: a composition shows at the cursor until it is committed, and the
  // committed text is typed like keys.
  std::optional<ui::Utf16Selection> selected_text_range(ui::Window&, ui::Context<TerminalView>&);
  std::optional<ui::Utf16Range> marked_text_range(ui::Window&, ui::Context<TerminalView>&);
  std::optional<std::string> text_for_range(ui::Utf16Range, std::optional<ui::Utf16Range>&, ui::Window&,
                                            ui::Context<TerminalView>&);
  void replace_text_in_range(std::optional<ui::Utf16Range>, std::string_view text, ui::Window&,
                             ui::Context<TerminalView>& cx);
  void replace_and_mark_text_in_range(std::optional<ui::Utf16Range>, std::string_view text,
                                      std::optional<ui::Utf16Range>, ui::Window&, ui::Context<TerminalView>& cx);
  void unmark_text(ui::Window&, ui::Context<TerminalView>& cx);
  std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range, ui::Window&, ui::Context<TerminalView>&);
  std::optional<std::size_t> character_index_for_point(ui::Point, ui::Window&, ui::Context<TerminalView>&);
  const std::optional<std::string>& marked_text() const { return marked_text_; }

  // For tests and the benchmark.
  // The core under its lock, while the handle lives.
  Locked<const term::Term> term() const { return std::as_const(*feed_).lock(); }
  const std::shared_ptr<BenchState>& bench_probe() const { return bench_probe_; }
  std::uint16_t cols() const { return cols_; }
  std::uint16_t rows() const { return rows_; }
  float font_points() const { return font_points_; }
  const std::optional<float>& font_px_override() const { return font_px_override_; }
  // Where the stream taken into the core so far stands.
  std::optional<ResumePoint> resume_point() const { return feed_->resume_point(); }
  const std::optional<std::pair<std::uint16_t, std::uint16_t>>& sent_size() const { return sent_size_; }
  bool attached() const { return outgoing_.has_value(); }
  // Whether the pane says that what is typed is not reaching the host.
  bool shows_link_lost() const { return link_lost_ && typed_while_lost_ && !ended_; }
  // Whether a check of paths with the host is under way.
  bool checking_paths() const { return !pending_paths_.empty(); }

 private:
  // The attachment's tasks: each waits (for a timer, or for the socket's next events) on the UI
  // thread and then runs one step on the view, which it holds only weakly. The owned ones live in
  // `socket_task_`, `nudge_task_` (the connect timer, then the nudge it starts) and
  // `recheck_task_`, and end when replaced.
  // The receiver waits for the socket's next event, takes every event already waiting with it
  // and hands the batch, in arrival order, to `handle_socket_events`.
  static ui::Task<> run_socket_receiver(tasks::ViewTask<TerminalView> task,
                                        core::Receiver<api::shell_socket::ShellEvent> incoming);
  static ui::Task<> run_connect_timer(tasks::ViewTask<TerminalView> task);
  static ui::Task<> run_nudge_timer(tasks::ViewTask<TerminalView> task, api::terminal::TerminalSession session,
                                    std::pair<std::uint16_t, std::uint16_t> size);
  static ui::Task<> run_recheck_timer(tasks::ViewTask<TerminalView> task);
  static ui::Task<> run_reconnect_timer(tasks::ViewTask<TerminalView> task, std::chrono::milliseconds delay);
  static ui::Task<> run_paced_redraw(tasks::ViewTask<TerminalView> task, std::chrono::milliseconds delay);
  // Asks for the frame that shows new output: at once, unless the output has scrolled the whole
  // screen away since the last frame and that frame is recent, when it is asked for a little
  // later (`kFloodFrameGap` after the last): under a flood every frame in between would be gone
  // before it could be read, and drawing them costs the UI thread many times the reading.
  void redraw_for_output(ui::Context<TerminalView>& cx);
  // The nudge's second resize: the view's size, or `size` (the one the nudge started from) while
  // the view has none, through the sending end the nudge started with.
  void finish_nudge(std::pair<std::uint16_t, std::uint16_t> size, const api::terminal::TerminalSession& session);
  bool may_sync_size() const;
  bool may_reply() const;
  void send_input(std::string_view text);
  void send_size(std::uint16_t cols, std::uint16_t rows);
  // Applies what taking in output noted and answers the core's requests: the bytes it took in.
  std::size_t apply_taken(ui::Context<TerminalView>& cx);
  void answer_requests(std::vector<TerminalRequest> requests);
  void apply_color_scheme(std::optional<bool> scheme);
  void claim_focus();
  // Sent while the socket is open, in the form the program asked for.
  void send_mouse_report(const state::terminal_input::MouseInput& report);
  void end_selection();
  struct Cell {
    std::uint32_t column = 0;
    std::uint32_t line = 0;  // screen line
    term::Side side = term::Side::Left;
  };
  Cell cell_at(ui::Point position) const;
  float font_px(ui::App& app) const;

  TerminalSource source_;
  Executor executor_;
  std::shared_ptr<TerminalListener> listener_;
  std::shared_ptr<OutputFeed> feed_;
  // The number of the current link's taking-in.
  std::uint64_t link_ = 0;
  ui::FocusHandle focus_;

  float font_points_ = 11;
  std::optional<float> font_px_override_;
  // Grid origin x, y, cell width and height, in window pixels, as last painted.
  std::shared_ptr<std::array<float, 4>> cell_geometry_;
  float line_height_ = 18;
  std::uint16_t cols_ = 0;
  std::uint16_t rows_ = 0;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> sent_size_;
  std::optional<records::PtySize> expected_size_;

  std::optional<api::terminal::TerminalSession> outgoing_;
  ui::Task<> socket_task_;
  ui::Task<> nudge_task_;
  // Set while the connect timer's step runs, the one time a nudge replaces the task it runs in.
  bool in_connect_timer_step_ = false;
  ui::Task<> recheck_task_;
  ui::Task<> paced_redraw_;
  bool redraw_paced_ = false;
  // Line feeds fed since the last frame was laid out, and when that was.
  std::size_t lines_since_frame_ = 0;
  std::optional<core::Instant> last_frame_at_;
  // Links in a row that ended without a message; the first message after a reconnection clears it.
  std::uint32_t reconnect_attempts_ = 0;

  bool window_active_ = true;
  std::optional<bool> dark_background_;
  bool reports_color_scheme_ = false;
  bool started_ = false;
  bool nudge_pending_ = false;
  bool clear_on_nudge_ = false;
  bool resize_on_focus_ = false;
  bool focus_claimed_ = false;
  bool resize_unfocused_ = false;
  bool visible_ = true;
  bool ended_ = false;
  // The link dropped and no message came since; what is typed meanwhile may never reach the
  // host, so once something is typed the pane says so until the link is back.
  bool link_lost_ = false;
  bool typed_while_lost_ = false;
  bool was_focused_ = false;

  // Mouse.
  bool selecting_ = false;
  bool mouse_reported_ = false;
  std::uint32_t press_button_ = 0;
  std::optional<HoverUnderline> hover_underline_;
  std::optional<PathContext> path_context_;
  std::optional<std::string> hover_text_;
  std::optional<records::TerminalPathHit> hovered_link_;
  struct Examined {
    std::chrono::steady_clock::time_point at;
    std::optional<records::TerminalPathHit> hit;
  };
  std::map<std::string, Examined> examined_paths_;
  std::set<std::string> pending_paths_;
  // Drops from `texts` those whose check is under way or that the host answered less than 10 s
  // before `now`: what is left goes to the host.
  void keep_paths_to_check(std::vector<std::string>& texts, std::chrono::steady_clock::time_point now) const;
  // The first candidate over `column` whose path the host found less than 10 s before `now`, with
  // what the host said of it; none when no such candidate is there.
  std::optional<std::pair<const LinkCandidate*, records::TerminalPathHit>> find_link_under_pointer(
      const std::vector<LinkCandidate>& candidates, std::size_t column, std::chrono::steady_clock::time_point now) const;
  std::optional<ui::Point> last_pointer_;
  // Asks the host about `sent` for the pane in the background; the answer comes back to
  // `apply_path_checks` unless the view is gone by then.
  void run_path_check(std::vector<std::string> sent, ui::Context<TerminalView>& cx);
  void apply_path_checks(std::vector<std::string> sent, core::Result<std::vector<records::TerminalPathHit>> answer,
                        ui::Context<TerminalView>& cx);

  std::optional<std::string> marked_text_;
  // Filled only in the first terminal view of a process started with KT_BENCH=1.
  std::shared_ptr<BenchState> bench_probe_;

  std::shared_ptr<const theme::ThemeColors> theme_colors_;
  ui::Subscription activation_subscription_;
  ui::Subscription focus_subscription_;
  bool subscribed_ = false;
};

// The terminal's render: keeps activation, focus and the background's darkness in step with the
// window, then builds the container with the key context, the handlers and the terminal canvas.
ui::AnyElement render_terminal(TerminalView& view, ui::Window& window, ui::Context<TerminalView>& cx);

// The terminal element's layout step: lays out the frame from the core (borrowed for the layout
// alone) and, after the frame is drawn, hands its size back to the view while the view exists.
TerminalFrame prepaint_terminal(const std::shared_ptr<OutputFeed>& feed, const FrameInputs& in,
                                const theme::ThemeColors& colors, ui::WeakView<TerminalView> view, ui::App& app);

}  // namespace views::terminal
