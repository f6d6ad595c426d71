// The open and closed sections kept in a file: its round trip and how a key reads without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/fs.hpp"
#include "views/common/shared/section_folds.hpp"

namespace {

namespace sb = views::shared;

TEST(SidebarSections, FileRoundTripAndReadingRule) {
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "sidebar-sections-test";
  std::filesystem::remove_all(dir);
  const auto path = dir / "made" / "sections.json";

  auto state = ::shared::load_json_map_file(path);
  EXPECT_EQ(state.path, path);
  EXPECT_FALSE(state.is_open("agents.ended"));
  EXPECT_TRUE(state.is_open("agents.idle"));
  EXPECT_TRUE(state.is_open("a"));

  sb::toggle_section(state, "agents.ended");  // absent ".ended" reads closed: the toggle opens it
  EXPECT_EQ(*core::read_file(path), "{\n  \"agents.ended\": true\n}");
  sb::toggle_section(state, "settings.x");
  views::sidebar::save_section_open_state(state, "issues.v\"q", false);
  EXPECT_EQ(*core::read_file(path),
            "{\n  \"agents.ended\": true,\n  \"issues.v\\\"q\": false,\n  \"settings.x\": false\n}");
  EXPECT_EQ(::shared::load_json_map_file(path).open, state.open);
  EXPECT_EQ(sb::write_sections_text({}), "{}");

  const std::pair<const char*, const char*> broken[] = {
      {"number", R"({"a": 1, "b": true})"},
      {"trailing", R"({"a": true} x)"},
      {"array", R"([true])"},
      {"not utf-8", "{\"\xff\": true}"},
  };
  for (const auto& [name, text] : broken) {
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_TRUE(::shared::load_json_map_file(path).open.empty()) << name;
  }
  // A state without a path keeps its changes in memory only.
  views::shared::SectionsState memory;
  views::sidebar::save_section_open_state(memory, "k", false);
  EXPECT_FALSE(memory.is_open("k"));
}

}  // namespace
