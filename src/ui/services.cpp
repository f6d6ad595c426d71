#include "ui/services.hpp"

#include <algorithm>

namespace ui {

std::optional<std::string> ClipboardItem::text() const {
  std::optional<std::string> out;
  for (const auto& e : entries)
    if (const auto* t = std::get_if<std::string>(&e)) {
      if (!out) out.emplace();
      *out += *t;
    }
  return out;
}

const ClipboardImage* ClipboardItem::image() const {
  for (const auto& e : entries)
    if (const auto* i = std::get_if<ClipboardImage>(&e)) return i;
  return nullptr;
}

std::vector<std::filesystem::path> ClipboardItem::paths() const {
  std::vector<std::filesystem::path> out;
  for (const auto& e : entries)
    if (const auto* p = std::get_if<std::vector<std::filesystem::path>>(&e)) out.insert(out.end(), p->begin(), p->end());
  return out;
}

std::optional<std::string> Clipboard::read_text() const {
  auto item = read();
  if (!item) return std::nullopt;
  return item->text();
}

bool FakePathPrompts::answer(std::optional<std::vector<std::filesystem::path>> paths) {
  if (requests_.empty()) return false;
  auto request = std::move(requests_.front());
  requests_.erase(requests_.begin());
  request.answer(std::move(paths));
  return true;
}

core::Result<void> FakeNotifier::show(const SystemNotification& n) {
  std::erase_if(shown_, [&](const SystemNotification& s) { return s.tag == n.tag; });
  shown_.push_back(n);
  return {};
}

void FakeNotifier::withdraw(const std::string& tag) {
  std::erase_if(shown_, [&](const SystemNotification& s) { return s.tag == tag; });
}

PlatformServices PlatformServices::fakes() {
  return {std::make_shared<MemoryClipboard>(), std::make_shared<FakePathPrompts>(), std::make_shared<FakeOpener>(),
          std::make_shared<FakeNotifier>(), std::make_shared<FakeSystemLook>()};
}

}  // namespace ui
