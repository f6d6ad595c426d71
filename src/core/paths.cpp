#include "core/paths.hpp"

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "core/url.hpp"

namespace paths {

bool is_image_path(std::string_view path) {
  if (path.size() <= 3) return false;
  const std::string lower = core::to_lower_unicode(path);
  for (std::string_view ending : {".png", ".jpg", ".gif", ".jpeg", ".webp"})
    if (lower.ends_with(ending)) return true;
  return false;
}

std::string percent_decode(std::string_view text) { return core::lossy_utf8(core::percent_decode(text)); }

}  // namespace paths
