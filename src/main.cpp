#include <string>
#include <vector>

#include "app/program.hpp"

#if defined(VASDEL_PACKED_FIXUPS)
// The program's address fix-ups are packed (src/CMakeLists.txt). The C library's loader reads
// them only from a program that names the library's version for them, which this linker does not
// add by itself; taking the address of the symbol the library defines in that version does.
extern "C" const char GLIBC_ABI_DT_RELR;
[[gnu::used]] static const void* const packed_fixups_version = &GLIBC_ABI_DT_RELR;
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return app::program_main(args);
}
