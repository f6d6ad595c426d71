#pragma once

#include <cstddef>
#include <string_view>

#include "core/error.hpp"

// Parts of the program kept in libraries of their own ("vasdel-sound.so" beside the executable),
// loaded the first time something needs them: the libraries only they use (the audio stack, the
// keyring's, the QR encoder) are then neither loaded nor bound at every start.
//
// A module exports one C function, `vasdel_module_<name>`, that returns its table: a struct of
// function pointers whose first member is the table's size, so a module left over from another
// build of the program is refused rather than called into.
namespace core::module {

// The module's table, loaded on the first call and kept for the process's life (the loaded
// library is never unloaded); any thread may ask. A module that is missing, does not load, has no
// entry or a table of another size fails with a message that names it, on every call.
Result<const void*> table(std::string_view name, std::size_t size);

template <typename Table>
Result<const Table*> get(std::string_view name) {
  auto found = table(name, sizeof(Table));
  if (!found) return std::unexpected(found.error());
  return static_cast<const Table*>(*found);
}

}  // namespace core::module

// Defines the module's entry, returning `table` (a static of the module's table type).
#define VASDEL_MODULE_ENTRY(name, table) \
  extern "C" __attribute__((visibility("default"))) const void* vasdel_module_##name() { return &(table); }
