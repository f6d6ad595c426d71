/*
 * Keeps unconfirmed drafts in a list where host and key together identify one, and moves that list
 * between memory and its file. Lookups are linear scans that hand out pointers into the list, so a
 * later `put` or `remove` can leave them dangling. Changes stay in memory until `write` is called
 * with the whole list.
 */
#include "state/drafts_file.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

const std::string* Draft::field(std::string_view name) const {
  for (const auto& f : fields)
    if (f.name == name) return &f.text;
  return nullptr;
}

const Draft* DraftList::find(std::string_view host, std::string_view key) const {
  for (const auto& d : drafts)
    if (d.host == host && d.key == key) return &d;
  return nullptr;
}

void DraftList::put(Draft draft) {
  for (auto& d : drafts) {
    if (d.host == draft.host && d.key == draft.key) {
      // The whole draft is overwritten, not merged: fields the new one lacks are gone.
      d = std::move(draft);
      return;
    }
  }
  drafts.push_back(std::move(draft));
}

bool DraftList::remove(std::string_view host, std::string_view key) {
  const auto at = std::find_if(drafts.begin(), drafts.end(), [&](const Draft& d) { return d.host == host && d.key == key; });
  if (at == drafts.end()) return false;
  drafts.erase(at);
  return true;
}

std::vector<const Draft*> DraftList::of_host(std::string_view host) const {
  std::vector<const Draft*> out;
  for (const auto& d : drafts)
    if (d.host == host) out.push_back(&d);
  return out;
}

namespace drafts_file {

std::filesystem::path resolve_path() { return app_state_file("drafts.json"); }

DraftList read(const std::filesystem::path& path) { return store::load_or_default<DraftList>(path); }

core::Result<void> write(const DraftList& list, const std::filesystem::path& path) {
  if (list.drafts.empty()) {
    std::error_code ec;
    // Removing a file that is not there sets no error, so writing an empty list twice succeeds
    // both times.
    std::filesystem::remove(path, ec);
    if (ec) return core::fail(fmt::format("{}: {}", path.string(), ec.message()));
    return {};
  }
  return store::save_text(path, json::write_indented(list));
}

}  // namespace drafts_file

}  // namespace state
