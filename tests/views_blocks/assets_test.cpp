#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "views/blocks/assets.hpp"
#include "views/blocks/embedded_assets.hpp"

namespace {

// The asset source lists the icons and logos it holds; the brand pictures are found by their
// path but never listed.
TEST(EmbeddedAssets, ListingsLeaveTheBrandPicturesOut) {
  const auto source = views::ui::embedded_assets();
  const auto brand = source->list("brand/");
  ASSERT_TRUE(brand);
  EXPECT_TRUE(brand->empty());
  const auto all = source->list("");
  ASSERT_TRUE(all);
  EXPECT_TRUE(std::none_of(all->begin(), all->end(), [](const std::string& p) { return p.starts_with("brand/"); }));
  EXPECT_NE(std::find(all->begin(), all->end(), "icons/plus.svg"), all->end());
  EXPECT_NE(std::find(all->begin(), all->end(), "logos/claude.svg"), all->end());
  const auto mark = source->load("brand/mark.svg");
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->has_value()) << "still there by its path";
}

// Each path asks one step: the program's own pictures and the brand pictures by their path, the
// empty path nothing at all, and a path that no step answers an error naming it.
TEST(EmbeddedAssets, EachPathIsAnsweredOrRefusedByName) {
  const auto source = views::ui::embedded_assets();
  struct Case {
    std::string path;
    bool found;
    std::string error;  // empty: no error
  };
  const Case cases[] = {
      {"icons/plus.svg", true, ""},
      {"logos/claude.svg", true, ""},
      {"brand/mark.svg", true, ""},
      {"icons/file-types/rust.svg", true, ""},
      {"", false, ""},
      {"icons/no-such-icon.svg", false, "could not find asset at path \"icons/no-such-icon.svg\""},
      {"glyphs/.svg", false, "could not find asset at path \"glyphs/.svg\""},
      // The mark's two layers are prepared from the mark when the program starts its asset source;
      // none is a file of its own, so without that preparation they are not found.
      {"brand/mark-face.svg", false, "could not find asset at path \"brand/mark-face.svg\""},
      {"brand/mark-shape.svg", false, "could not find asset at path \"brand/mark-shape.svg\""},
  };
  for (const auto& c : cases) {
    const auto loaded = source->load(c.path);
    if (!c.error.empty()) {
      ASSERT_FALSE(loaded) << c.path;
      EXPECT_EQ(loaded.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(loaded) << c.path;
    EXPECT_EQ(loaded->has_value(), c.found) << c.path;
  }
  const auto types = source->list("icons/file-types/");
  ASSERT_TRUE(types);
  const std::vector<std::string> names = {"bash", "c", "cpp", "css", "database", "default", "font", "git",
                                          "go", "html", "image", "javascript", "json", "markdown", "mcp", "python",
                                          "ruby", "rust", "swift", "table", "text", "typescript", "zip"};
  std::vector<std::string> expected;
  for (const auto& n : names) expected.push_back("icons/file-types/" + n + ".svg");
  EXPECT_EQ(*types, expected);
}

// A listing gives the interface icons in their table order (not by name), after the file-type
// icons and before the logos.
TEST(EmbeddedAssets, AListingKeepsTheTableOrder) {
  const auto source = views::ui::embedded_assets();
  const auto icons = source->list("icons/");
  ASSERT_TRUE(icons);
  const auto at = [&](const std::string& path) { return std::find(icons->begin(), icons->end(), path) - icons->begin(); };
  const std::vector<std::string> first = {"icons/archive.svg", "icons/bell.svg", "icons/info.svg", "icons/mark.svg",
                                          "icons/keyboard.svg"};
  ASSERT_LT(at("icons/file-types/zip.svg"), at("icons/archive.svg")) << "the file types come first";
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(at(first[i]), at(first[0]) + static_cast<long>(i)) << first[i];
  EXPECT_LT(at("icons/status-working.svg"), at("icons/trash.svg"));
  const auto all = source->list("");
  ASSERT_TRUE(all);
  const auto last_icon = std::find(all->begin(), all->end(), "icons/trash.svg");
  const auto first_logo = std::find(all->begin(), all->end(), "logos/antigravity.svg");
  ASSERT_NE(first_logo, all->end());
  EXPECT_LT(last_icon, first_logo);
}

// The program's own table holds the 23 file-type icons, the 100 interface icons and the 13 logos;
// the kit's few general icons answer after it, by their path and in a listing after the table.
TEST(EmbeddedAssets, TheOwnTableHoldsItsPicturesAndTheKitFollows) {
  EXPECT_EQ(views::ui::embedded::kFileCount, 136u);
  const auto source = views::ui::embedded_assets();
  const auto icons = source->list("icons/");
  ASSERT_TRUE(icons);
  const auto at = [&](const std::string& path) { return std::find(icons->begin(), icons->end(), path) - icons->begin(); };
  for (const char* kit : {"icons/box.svg", "icons/external-link.svg", "icons/git-branch.svg", "icons/monitor.svg",
                          "icons/refresh.svg"}) {
    SCOPED_TRACE(kit);
    EXPECT_GT(at(kit), at("icons/trash.svg")) << "after the table";
    EXPECT_LT(at(kit), static_cast<long>(icons->size()));
    const auto loaded = source->load(kit);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->has_value());
    const auto backslashed = source->load(std::string(kit).replace(5, 1, "\\"));
    ASSERT_TRUE(backslashed);
    EXPECT_EQ(*backslashed, *loaded) << "a backslash reads as a slash for the kit";
  }
}

}  // namespace
