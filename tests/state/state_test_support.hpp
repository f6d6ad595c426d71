/*
 * Gives the state tests a temporary folder and short helpers to write and read files in it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/fs.hpp"
#include "support/test_folder.hpp"

namespace state_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct TempDir : test_support::TestFolder {
  TempDir() : TestFolder("vasdel-state") {}
};

// ASSERT_TRUE needs a void function; a failed write returns from here, not from the calling test.
inline void put(const fs::path& p, std::string_view text) {
  ASSERT_TRUE(core::write_atomic(p, text));
}

// A failed read gives a marker text, so a comparison fails readably.
inline std::string get(const fs::path& p) {
  auto text = core::read_file(p);
  return text ? *text : std::string("<missing>");
}

}  // namespace state_test
