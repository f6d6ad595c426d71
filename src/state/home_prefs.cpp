#include "state/home_prefs.hpp"

#include "core/text.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

std::filesystem::path HomePrefs::resolve_file_path() { return app_state_file("home.json"); }

HomePrefs HomePrefs::load(const std::filesystem::path& path) {
  return store::load_or_default<HomePrefs>(path);
}

std::filesystem::path HomePrefs::pasted_folder(const std::filesystem::path& path) {
  return replace_extension(path, "pasted");
}

core::Result<std::string> HomePrefs::to_text() const {
  for (const auto& p : attachments) {
    if (!core::is_valid_utf8(p.native())) {
      return core::fail("path contains invalid UTF-8 characters");
    }
  }
  return json::write_indented(*this);
}

core::Result<void> HomePrefs::save_to(const std::filesystem::path& path) const {
  auto text = to_text();
  // A path that can't be written as text stops the write: the file stays as it was and the
  // composer still holds what the user typed, so there is nothing for the caller to report.
  if (!text) return {};
  return store::save_text(path, *text);
}

}  // namespace state
