#include "core/module.hpp"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace core::module {

namespace {

namespace fs = std::filesystem;

std::string file_name(std::string_view name) { return "vasdel-" + std::string(name) + ".so"; }

// Beside the executable first (the client in its build folder, `make run`, an unpacked copy
// anywhere); then in an installed tree's module folder, VASDEL_MODULES_FROM_PROGRAM from the
// executable's ("../lib/vasdel", set by src/CMakeLists.txt from the install layout: relative, so
// a tree installed under any prefix, staged or moved, still finds them); then by bare name
// through the library search path, where programs that live elsewhere (the tests, the
// benchmarks) are pointed at the build's folder.
void* open(const std::string& file, std::string& error) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate : {folder / file, folder / VASDEL_MODULES_FROM_PROGRAM / file}) {
      if (!fs::exists(candidate, ec)) continue;
      if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
      error = ::dlerror();
      return nullptr;
    }
  }
  if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  error = ::dlerror();
  return nullptr;
}

Result<const void*> load(std::string_view name) {
  const std::string file = file_name(name);
  const std::string what = "the " + std::string(name) + " module (" + file + ")";
  std::string error;
  void* handle = open(file, error);
  if (handle == nullptr) return fail(what + " could not be loaded: " + error);
  const std::string entry = "vasdel_module_" + std::string(name);
  auto* get = reinterpret_cast<const void* (*)()>(::dlsym(handle, entry.c_str()));
  if (get == nullptr) return fail(what + " has no entry " + entry);
  return get();
}

}  // namespace

Result<const void*> table(std::string_view name, std::size_t size) {
  static std::mutex mutex;
  static std::map<std::string, Result<const void*>, std::less<>> loaded;
  std::lock_guard lock(mutex);
  auto it = loaded.find(name);
  if (it == loaded.end()) it = loaded.emplace(std::string(name), load(name)).first;
  if (!it->second) return it->second;
  std::size_t found = 0;
  if (*it->second != nullptr) std::memcpy(&found, *it->second, sizeof found);
  if (found != size) {
    return fail("the " + std::string(name) + " module (" + file_name(name) + ") is from another build of the program");
  }
  return it->second;
}

}  // namespace core::module
