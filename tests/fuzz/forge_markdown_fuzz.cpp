// libFuzzer target: arbitrary bytes as a forge text (markdown with HTML inside). The conversion
// must end without a crash for every picture theme, with and without a base address, and give
// valid UTF-8 whatever it was given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text.hpp"
#include "views/model/forge_markdown/forge_convert.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace state::forge_markdown;
  const std::string plain = convert_forge_markdown(text);
  if (!core::is_valid_utf8(plain)) std::abort();
  (void)convert_forge_markdown(text, {std::string("https://host/files/"), PictureTheme::Dark});
  (void)convert_forge_markdown(text, {std::nullopt, PictureTheme::Light});
  // The normalized text read again is forge text too.
  (void)convert_forge_markdown(plain);
  return 0;
}
