#include "state/listing_filters.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ListingFiltersFile, EveryMemberIsWrittenInItsPlace) {
  EXPECT_EQ(state::listing::encode_list_filters(state::ListingFilters{}), R"({
  "processes": {
    "query": "",
    "kind": null,
    "top_id": null,
    "only_running": false
  },
  "agents": {
    "query": "",
    "state": null,
    "workspace_id": null,
    "space_id": null,
    "provider": null,
    "with_pr": false
  },
  "pulls": {
    "query": "",
    "state": null,
    "space_id": null,
    "author": null,
    "mine": false,
    "with_agents": false
  }
})");
  state::ListingFilters set;
  set.pulls.author = "a\"b";
  set.pulls.mine = true;
  const std::string text = state::listing::encode_list_filters(set);
  EXPECT_NE(text.find(R"("author": "a\"b",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("mine": true,)"), std::string::npos) << text;
}

}  // namespace
