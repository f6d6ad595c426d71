#pragma once

#include <string>

// Where the tests read their fixtures and write what they draw. Test units name the folders as
// VASDEL_FIXTURES_DIR and VASDEL_BINARY_DIR, which expand to these calls (so that
// `VASDEL_BINARY_DIR "/x.png"` still reads as a path) rather than to the folders themselves:
// the folders are compiled into one generated unit of the build folder, and every other test unit
// compiles to the same object in every clone, which the compiler cache then serves to all.
namespace test_support {

const std::string& fixtures_dir();
const std::string& binary_dir();

}  // namespace test_support
