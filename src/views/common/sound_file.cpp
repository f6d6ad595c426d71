#include "views/common/sound_file.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "state/alerts/alert_prefs.hpp"
#include "views/model/sounds/sound_files.hpp"

namespace views::common {

std::optional<std::string> check_sound_file(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return ec.message();
  if (auto refusal = state::sounds::validate_sound_file(path, size)) return refusal;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::generic_category().message(errno);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return std::generic_category().message(error);
  bytes.resize(got);
  auto length = state::sounds::measure_sound(bytes);
  if (!length) return "This file could not be decoded as a sound.";
  if (*length > std::chrono::seconds(state::sounds::kLongestSoundSeconds))
    return fmt::format("The sound must be {} seconds or shorter.", state::sounds::kLongestSoundSeconds);
  return std::nullopt;
}

void clear_choosing(SoundChoiceState& state) { state.choosing.reset(); }

bool apply_chosen_file(SoundChoiceState& state, records::SoundPrefs& prefs, core::Result<std::filesystem::path> chosen,
                       const std::filesystem::path& sounds_folder) {
  const std::optional<records::SoundEvent> kind = std::exchange(state.choosing, std::nullopt);
  if (!kind) return false;
  if (!chosen) {
    state.errors[*kind] = chosen.error().message();
    return false;
  }
  auto kept = state::sounds::import_custom_file(sounds_folder, *kind == records::SoundEvent::NeedsYou, *chosen);
  if (!kept) {
    state.errors[*kind] = "The file could not be kept: " + kept.error().message();
    return false;
  }
  records::AlertSetting& setting = records::alert_setting(prefs, *kind);
  setting.custom = std::move(*kept);
  setting.sound = records::AlertSound::Custom;
  state.errors.erase(*kind);
  return true;
}

}  // namespace views::common
