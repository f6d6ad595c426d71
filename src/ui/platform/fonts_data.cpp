// The program's fonts, embedded at build time from the system's font packages (paths and content
// hashes come from CMake, so a changed font file rebuilds this object).
#include "ui/platform/fonts_data.hpp"

#define VASDEL_STR2(x) #x
#define VASDEL_STR(x) VASDEL_STR2(x)

// Places the file's bytes in read-only data between two global labels, so each `name` must be
// unique in the program. `path` must expand to a string literal, as it is joined with its
// neighbours into one assembler string. The zero byte follows the end label and so isn't counted
// in the data. `.previous` restores the section in use before, or what is assembled next would
// land in .rodata.
#define VASDEL_INCBIN(name, path)                                              \
  __asm__(".section .rodata\n"                                                 \
          ".global " #name "_start\n"                                          \
          ".balign 16\n" #name "_start:\n"                                     \
          ".incbin \"" path "\"\n"                                             \
          ".global " #name "_end\n" #name "_end:\n"                            \
          ".byte 0\n"                                                          \
          ".previous\n");                                                      \
  extern "C" const unsigned char name##_start[];                               \
  extern "C" const unsigned char name##_end[];

VASDEL_INCBIN(vasdel_font_inter_regular, VASDEL_FONT_INTER_REGULAR)
VASDEL_INCBIN(vasdel_font_inter_medium, VASDEL_FONT_INTER_MEDIUM)
VASDEL_INCBIN(vasdel_font_inter_semibold, VASDEL_FONT_INTER_SEMIBOLD)
VASDEL_INCBIN(vasdel_font_mono_regular, VASDEL_FONT_MONO_REGULAR)
VASDEL_INCBIN(vasdel_font_mono_bold, VASDEL_FONT_MONO_BOLD)

// Referenced so a change of the hashes changes the preprocessed text.
static const char* const kFontHashes = VASDEL_FONT_HASHES;

namespace ui::platform {

// Each call builds a new vector, but the spans point at the embedded bytes, which last as long as
// the program.
std::vector<EmbeddedFont> embedded_fonts() {
  (void)kFontHashes;
  auto span = [](const unsigned char* b, const unsigned char* e) {
    // The size is the distance between the labels: a 10-byte file puts `e` at `b + 10`, giving 10.
    return std::span<const unsigned char>(b, static_cast<std::size_t>(e - b));
  };
  return {
      {"Inter-Regular", span(vasdel_font_inter_regular_start, vasdel_font_inter_regular_end)},
      {"Inter-Medium", span(vasdel_font_inter_medium_start, vasdel_font_inter_medium_end)},
      {"Inter-SemiBold", span(vasdel_font_inter_semibold_start, vasdel_font_inter_semibold_end)},
      {"JetBrainsMono-Regular", span(vasdel_font_mono_regular_start, vasdel_font_mono_regular_end)},
      {"JetBrainsMono-Bold", span(vasdel_font_mono_bold_start, vasdel_font_mono_bold_end)},
  };
}

}  // namespace ui::platform
