#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/channel.hpp"

// Values that exist once per process and that code with no common owner shares.
namespace app {

// Links handed in from the command line or a second copy, for the root view to act on.
struct DeepLinks {
  core::Sender<std::string> tx;
  core::Receiver<std::string> rx;
};
DeepLinks& deep_link_channel();

// What the command palette remembers of the entries the user picks, read from "palette.json".
struct PaletteStore {
  std::filesystem::path path;
  std::map<std::string, std::vector<std::uint64_t>> entries;
};
// Reads the file (missing or malformed: empty) into the process-wide store.
void load_palette_store(const std::filesystem::path& path);
PaletteStore palette_store();

// True when this app id has never finished onboarding nor kept any host state.
bool first_run();
void set_first_run_flag(bool value);

}  // namespace app
