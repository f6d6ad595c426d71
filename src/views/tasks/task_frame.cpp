/*
 * Keeps process-wide counters of background work and UI-thread time, and holds the non-template
 * parts of the view task frame. A ticket raises the counts when it is built and settles them once
 * when it ends; a step timer adds its lifetime when it is destroyed. The release save uses such a
 * ticket as well, so it shows up in the same figures as the view tasks.
 */
#include "views/tasks/task_frame.hpp"

#include <algorithm>
#include <atomic>

#include "core/channel.hpp"
#include "ui/kit/root.hpp"
#include "ui/long_job.hpp"

namespace views::tasks {

namespace {

// Written from the UI thread only; read from anywhere (benches, tests, the driver).
std::atomic<std::int64_t> g_in_flight{0};
std::atomic<std::uint64_t> g_started{0};
std::atomic<std::uint64_t> g_ended{0};
std::atomic<std::int64_t> g_ui_ns{0};
std::atomic<std::int64_t> g_flight_ns{0};

std::int64_t nanos_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The loads are separate and relaxed, so the fields are not one consistent snapshot: a task ending
// between two of them can still count as in flight and already as ended.
Measure measure() {
  Measure m;
  m.in_flight = g_in_flight.load(std::memory_order_relaxed);
  m.started = g_started.load(std::memory_order_relaxed);
  m.ended = g_ended.load(std::memory_order_relaxed);
  m.ui_time = std::chrono::nanoseconds(g_ui_ns.load(std::memory_order_relaxed));
  m.flight_time = std::chrono::nanoseconds(g_flight_ns.load(std::memory_order_relaxed));
  return m;
}

InFlight::InFlight() : start_(std::chrono::steady_clock::now()) {
  g_in_flight.fetch_add(1, std::memory_order_relaxed);
  g_started.fetch_add(1, std::memory_order_relaxed);
}

void InFlight::end() {
  // Makes a second call harmless: the destructor calls this again after an explicit end, and a
  // moved-from ticket has the flag cleared, so each task is subtracted once.
  if (!live_) return;
  live_ = false;
  g_in_flight.fetch_sub(1, std::memory_order_relaxed);
  g_ended.fetch_add(1, std::memory_order_relaxed);
  g_flight_ns.fetch_add(nanos_since(start_), std::memory_order_relaxed);
}

UiStep::~UiStep() { g_ui_ns.fetch_add(nanos_since(start_), std::memory_order_relaxed); }

void TaskGroup::add(ui::Task<> task) {
  // Without this sweep a long-lived view would pile up the handles of finished tasks, since
  // nothing else here removes them singly.
  std::erase_if(tasks_, [](const ui::Task<>& t) { return !t.valid() || t.is_ready(); });
  tasks_.push_back(std::move(task));
}

void notify_text(ui::Window& window, std::string text) {
  ui::kit::Notification n;
  n.message = std::move(text);
  n.kind = ui::kit::NotificationKind::Error;
  ui::kit::push_notification(window, std::move(n));
}

void start_release_save(ui::App& app, std::function<bool()> send, std::function<void(ui::App&)> sent) {
  auto [tx, rx] = core::channel<bool>();
  ui::start_long_job([send = std::move(send), tx = std::move(tx)] { (void)tx.send(send()); });
  app.spawn([ticket = InFlight(), rx = std::move(rx), sent = std::move(sent)](ui::AsyncApp a) mutable -> ui::Task<> {
       const auto taken = co_await ui::recv(rx);
       // The callback is skipped when no value came, when `send` returned false, or when the app
       // has gone; the ticket ends in all three cases.
       if (taken && *taken && a.is_alive()) sent(a.app());
       ticket.end();
     })
      .detach();
}

}  // namespace views::tasks
