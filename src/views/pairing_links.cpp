/*
 * Keeps one pairing-link receiver in a static slot behind a mutex and hands it out as a shared
 * pointer, so a receiver replaced by `install` lives on while someone still holds it.
 */
#include "views/pairing_links.hpp"

#include <mutex>

namespace views::pairing_links {

namespace {
struct Slot {
  std::mutex mutex;
  std::shared_ptr<core::Receiver<std::string>> receiver;
};
Slot& slot() {
  static Slot s;
  return s;
}
}  // namespace

void install(core::Receiver<std::string> links) {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  s.receiver = std::make_shared<core::Receiver<std::string>>(std::move(links));
}

std::shared_ptr<core::Receiver<std::string>> receiver() {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  return s.receiver;
}

}  // namespace views::pairing_links
