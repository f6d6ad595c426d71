// The strings of a JSON array, its other items left out.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "json/string_items.hpp"

namespace {

TEST(TextLists, JsonStringItems) {
  EXPECT_EQ(json_value::collect_string_items(json::parse(R"([1, "x", null, "y"])")->as_array()),
            (std::vector<std::string>{"x", "y"}));
}

}  // namespace
