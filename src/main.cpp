#include <string>
#include <vector>

#include "app/program.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return app::program_main(args);
}
