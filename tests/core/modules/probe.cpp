// A module for the loader's tests: a table of one function.
#include <cstddef>

#include "core/module.hpp"

namespace {

struct Table {
  std::size_t size;
  int (*answer)(int);
};

int answer(int x) { return x * 2 + 1; }

const Table table{sizeof(Table), &answer};

}  // namespace

VASDEL_MODULE_ENTRY(probe, table)
