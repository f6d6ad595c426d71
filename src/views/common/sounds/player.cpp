// The player itself lives in a module of its own (ui/sound_module.hpp), so the audio stack is
// loaded only once something plays. The first sound starts the alert thread, which loads the
// module and then runs the player: the caller never waits for either, and sounds asked for
// meanwhile play, in order, once the player is up.
#include "views/common/sounds/player.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

#include "core/module.hpp"
#include "ui/sound_module.hpp"
#include "ui/long_job.hpp"

namespace views::sounds {

namespace {

// `gone`: the thread was never started, or its player ended; what is asked for goes nowhere.
enum class Stage { idle, starting, ready, failed, gone };

struct Queue {
  std::mutex mutex;
  Stage stage = Stage::idle;
  const modules::sound::Table* table = nullptr;
  std::string failure;
  std::vector<std::pair<Bytes, float>> waiting;
  ThreadStart start = &::ui::start_named_job;
};

// Never destroyed: the alert thread is detached and runs while the process exits, after static
// destructors would have torn a plain static down under it.
Queue& queue() {
  static Queue& q = *new Queue;
  return q;
}

void skipped(const std::string& why) {
  std::fprintf(stderr, "alert sound skipped: %s\n", why.c_str());
  std::fflush(stderr);
}

// Called on the alert thread once its player plays: what waited goes first, in order, before a
// new sound may reach the player directly.
void player_ready() {
  Queue& q = queue();
  for (;;) {
    std::vector<std::pair<Bytes, float>> waiting;
    {
      std::lock_guard lock(q.mutex);
      if (q.waiting.empty()) {
        q.stage = Stage::ready;
        return;
      }
      waiting = std::move(q.waiting);
      q.waiting.clear();
    }
    for (auto& [bytes, volume] : waiting) q.table->play(std::move(bytes), volume);
  }
}

void play_alert_sound() {
  Queue& q = queue();
  auto table = core::module::get<modules::sound::Table>("sound");
  std::vector<std::pair<Bytes, float>> waiting;
  {
    std::lock_guard lock(q.mutex);
    if (!table) {
      q.stage = Stage::failed;
      q.failure = table.error().message();
      waiting = std::move(q.waiting);
      q.waiting.clear();
    } else {
      q.table = *table;
    }
  }
  if (!table) {
    for (std::size_t i = 0; i < waiting.size(); ++i) skipped(table.error().message());
    return;
  }
  (*table)->serve(&player_ready);
  std::lock_guard lock(q.mutex);
  q.stage = Stage::gone;
  q.waiting.clear();
}

// Once per process, with the queue locked and the first sound waiting in it: the thread
// "alert-sounds" that plays what is queued. The lock is held across the start, so the thread's
// first step waits for it.
void start_alert_player(Queue& q) {
  q.stage = Stage::starting;
  if (!q.start("alert-sounds", play_alert_sound)) {
    q.stage = Stage::gone;
    q.waiting.clear();
  }
}

}  // namespace

void set_thread_start(ThreadStart start) {
  std::lock_guard lock(queue().mutex);
  queue().start = start;
}

void play_alert(Bytes bytes, float volume) {
  if (!bytes || bytes->empty()) return;
  Queue& q = queue();
  std::unique_lock lock(q.mutex);
  switch (q.stage) {
    case Stage::ready: {
      const auto* table = q.table;
      lock.unlock();
      table->play(std::move(bytes), volume);
      return;
    }
    case Stage::failed: {
      const std::string why = q.failure;
      lock.unlock();
      skipped(why);
      return;
    }
    case Stage::gone:
      return;
    case Stage::starting:
      q.waiting.emplace_back(std::move(bytes), volume);
      return;
    case Stage::idle:
      q.waiting.emplace_back(std::move(bytes), volume);
      start_alert_player(q);
      return;
  }
}

}  // namespace views::sounds
