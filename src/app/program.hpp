#pragma once

#include <span>
#include <string>

namespace app {

// The program's entry: settles the environment, the single running copy and the process-wide
// values, then runs the UI application until it ends. Returns the exit status.
int program_main(std::span<const std::string> args);

}  // namespace app
