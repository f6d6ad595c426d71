// The sidebar's row helpers: a space's location fitted to its line, the files an agent touched,
// the spaces a search goes through.
#include <gtest/gtest.h>

#include "core/text.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

// Each case gives a path, an optional second part and an optional home folder, and expects one
// line of at most 46 characters. The home folder becomes "~", backslashes become slashes and a
// trailing slash goes.
TEST(RowHelpers, SpaceLocationsFitTheirLine) {
  const std::optional<std::string> home = "C:\\Users\\dana";
  struct Case {
    const char* what;
    std::string path;
    std::optional<std::string> second;
    std::optional<std::string> home;
    std::string shown;
  };
  const std::string thirty = "feature/abcdefghijklmnopqrstuv";  // 30 characters
  const Case cases[] = {
      {"the home folder itself", "C:\\Users\\dana\\", std::nullopt, home, "~"},
      {"under the home folder", "C:\\Users\\dana\\src\\api", std::string("main"), home, "~/src/api \u00B7 main"},
      {"no home known", "/src/api/", std::nullopt, std::nullopt, "/src/api"},
      {"a long path alone keeps 46", "/" + std::string(60, 'a'), std::nullopt, std::nullopt,
       "/" + std::string(22, 'a') + "\u2026" + std::string(22, 'a')},
      {"a branch of 30 keeps 22 (11, the ellipsis, 10), the path then 21", "/" + std::string(40, 'p'), thirty,
       std::nullopt, "/" + std::string(9, 'p') + "\u2026" + std::string(10, 'p') + " \u00B7 feature/abc\u2026mnopqrstuv"},
      {"a short branch leaves the path the rest of 43", "/" + std::string(50, 'p'), std::string("dev"), std::nullopt,
       "/" + std::string(19, 'p') + "\u2026" + std::string(19, 'p') + " \u00B7 dev"},
  };
  for (const auto& c : cases) {
    const std::string shown = views::sidebar::format_space_location(c.path, c.second, c.home);
    EXPECT_EQ(shown, c.shown) << c.what;
    // The limit counts characters, not bytes: the ellipsis alone is three bytes in UTF-8, so
    // size() would exceed 46 on a line that fits.
    EXPECT_LE(core::utf8_char_count(shown), 46u) << c.what;
  }
}

TEST(ViewOperations, SpaceSearchCandidatesDepthFirst) {
  records::SpaceSummary api;
  api.id = "api";
  api.name = "api";
  records::SpaceSummary wt;
  wt.id = "api-wt";
  wt.name = "api 2";
  wt.git = records::GitInfo{"fix/login", "api", false, true, std::nullopt};
  records::SpaceSummary nested;
  nested.id = "api-wt-2";
  nested.name = "deep";
  // Filled from the inside out: the braces copy the space, so a child added to wt after the next
  // line would not reach api.
  wt.children = {nested};
  api.children = {wt};
  records::SpaceSummary web;
  web.id = "web";
  web.name = "web";
  using C = views::sidebar::SpaceCandidate;
  // A space's descendants come before its next sibling. The one with git info is listed by
  // "fix/login" instead of its name "api 2"; the others keep their names.
  EXPECT_EQ(views::sidebar::Sidebar::collect_space_search_candidates({api, web}),
            (std::vector<C>{{"api", "api"}, {"api-wt", "fix/login"}, {"api-wt-2", "deep"}, {"web", "web"}}));
}

}  // namespace
