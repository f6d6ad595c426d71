#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/settings/settings.hpp"

namespace settings_search_test {

namespace {

namespace order = views::order::settings;

std::string describe(const state::settings_nav::SettingsHit& r) { return r.entry ? r.entry->label : "page " + r.page->label; }

// What the settings search finds for the runners section and for words of pages this client does
// not offer.
TEST(SettingsSearch, RunnerFindsThePageThenItsSettingsAndWebOnlyWordsFindNothing) {
  const auto& nav = state::settings_nav::get_nav();
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"runner", {"page Runners", "Runner hosts", "This host manages runners", "Add a runner host"}},
      {"RUNNER ssh", {"Runner hosts", "Add a runner host"}},
      {"heavy", {}},
      {"pair phone", {}},
  };
  for (const auto& [query, expected] : cases) {
    std::vector<std::string> got;
    for (const auto& r : state::settings_nav::search(nav, query, order::kDesktopClient)) got.push_back(describe(r));
    EXPECT_EQ(got, expected) << query;
  }
}

}  // namespace

}  // namespace settings_search_test
