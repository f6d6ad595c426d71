// The player itself lives in a module of its own (modules/sound.hpp), so the audio stack is
// loaded only once something plays. The first sound loads it on a thread of its own: the caller
// never waits for the loading, and sounds asked for meanwhile play, in order, once it is loaded.
#include "ui/sound.hpp"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/module.hpp"
#include "modules/sound.hpp"

namespace ui::sound {

namespace {

enum class Stage { idle, loading, ready, failed };

struct Loader {
  std::mutex mutex;
  Stage stage = Stage::idle;
  const modules::sound::Table* table = nullptr;
  std::string failure;
  std::vector<std::pair<Bytes, float>> waiting;
};

// Never destroyed: the loading thread is detached and may still be running while the process
// exits, after static destructors would have torn a plain static down under it.
Loader& loader() {
  static Loader& l = *new Loader;
  return l;
}

void skipped(const std::string& why) {
  std::fprintf(stderr, "alert sound skipped: %s\n", why.c_str());
  std::fflush(stderr);
}

void load() {
  Loader& l = loader();
  auto table = core::module::get<modules::sound::Table>("sound");
  for (;;) {
    std::vector<std::pair<Bytes, float>> waiting;
    {
      std::lock_guard lock(l.mutex);
      if (!table) {
        l.stage = Stage::failed;
        l.failure = table.error().message();
        waiting = std::move(l.waiting);
      } else if (l.waiting.empty()) {
        l.table = *table;
        l.stage = Stage::ready;
        return;
      } else {
        waiting = std::move(l.waiting);
      }
      l.waiting.clear();
    }
    for (auto& [bytes, volume] : waiting) {
      if (table) {
        (*table)->play(std::move(bytes), volume);
      } else {
        skipped(table.error().message());
      }
    }
    if (!table) return;
  }
}

}  // namespace

void play(Bytes bytes, float volume) {
  if (!bytes || bytes->empty()) return;
  Loader& l = loader();
  std::unique_lock lock(l.mutex);
  switch (l.stage) {
    case Stage::ready: {
      const auto* table = l.table;
      lock.unlock();
      table->play(std::move(bytes), volume);
      return;
    }
    case Stage::failed: {
      const std::string why = l.failure;
      lock.unlock();
      skipped(why);
      return;
    }
    case Stage::loading:
      l.waiting.emplace_back(std::move(bytes), volume);
      return;
    case Stage::idle:
      l.stage = Stage::loading;
      l.waiting.emplace_back(std::move(bytes), volume);
      std::thread(load).detach();
      return;
  }
}

}  // namespace ui::sound
