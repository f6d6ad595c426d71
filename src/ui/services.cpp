/*
 * Checks addresses before they are opened, reads typed entries out of clipboard items, and
 * implements the in-memory services. Clipboard text passes through the virtual `write` and `read`,
 * so a derived clipboard supplies only the storage. The fake notifier keeps what
 * `shown_notification` returns, so its list holds the one-line form of each text.
 */
#include "ui/services.hpp"

#include <algorithm>
#include <cctype>

#include "core/shown_text.hpp"
#include "ui/notification_text.hpp"

namespace ui {

core::Result<std::string> openable_url(std::string_view url) {
  const auto colon = url.find(':');
  // With no colon the scheme stays empty, matches nothing below and the address is refused.
  std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool web = (scheme == "http" || scheme == "https") && url.substr(colon).starts_with("://") &&
                   url.size() > colon + 3;
  const bool mail = scheme == "mailto";
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (!(web || mail) || !clean) return core::fail("only web and mail addresses are opened: " + std::string(url));
  // Without a '?', `find` gives npos and the whole address is kept.
  if (mail) return std::string(url.substr(0, url.find('?')));
  return std::string(url);
}

std::optional<std::string> ClipboardItem::text() const {
  std::optional<std::string> out;
  for (const auto& e : entries)
    if (const auto* t = std::get_if<std::string>(&e)) {
      // Created at the first text entry, so an empty text gives "" while an item of images alone
      // gives none.
      if (!out) out.emplace();
      *out += *t;
    }
  return out;
}

const ClipboardImage* ClipboardItem::image() const {
  // The first image wins; the pointer is into `entries` and lasts only while they stay unchanged.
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

ClipboardItem ClipboardItem::from_text(std::string text) { return {{ClipboardEntry(std::move(text))}}; }

void Clipboard::write_text(std::string text) { write(ClipboardItem::from_text(std::move(text))); }

void MemoryClipboard::write(ClipboardItem item) { item_ = std::move(item); }
std::optional<ClipboardItem> MemoryClipboard::read() const { return item_; }

std::optional<std::string> Clipboard::read_text() const {
  auto item = read();
  if (!item) return std::nullopt;
  return item->text();
}

bool FakePathPrompts::answer(std::optional<std::vector<std::filesystem::path>> paths) {
  if (requests_.empty()) return false;
  // Taken off the list before its callback runs, so a callback that opens another prompt can
  // append to `requests_` safely.
  auto request = std::move(requests_.front());
  requests_.erase(requests_.begin());
  request.answer(std::move(paths));
  return true;
}

SystemNotification shown_notification(const SystemNotification& notification) {
  SystemNotification shown = notification;
  core::make_one_line(shown.title);
  // Every body is a one-line summary (a request, an agent's last line, a pull request's title): a
  // line break from the host would read as a line of the notification's own.
  core::make_one_line(shown.body);
  for (auto& action : shown.actions) core::make_one_line(action.label);
  return shown;
}

core::Result<void> FakeNotifier::show(const SystemNotification& notification) {
  const SystemNotification n = shown_notification(notification);
  // Erasing before appending moves a replaced notification to the end, as the newest.
  std::erase_if(shown_, [&](const SystemNotification& s) { return s.tag == n.tag; });
  shown_.push_back(n);
  return {};
}

void FakeNotifier::withdraw(const std::string& tag) {
  std::erase_if(shown_, [&](const SystemNotification& s) { return s.tag == tag; });
}

PlatformServices PlatformServices::fakes() {
  // The order must match the fields of PlatformServices.
  return {std::make_shared<MemoryClipboard>(), std::make_shared<FakePathPrompts>(), std::make_shared<FakeOpener>(),
          std::make_shared<FakeNotifier>(), std::make_shared<FakeSystemLook>()};
}

}  // namespace ui
