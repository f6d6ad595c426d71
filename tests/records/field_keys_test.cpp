/*
 * Looks up record keys by exact spelling and checks that an unknown key gets one index past the
 * last field, which marks it as ignored.
 */
#include "records/field_keys.hpp"

#include "records/chat.hpp"
#include "records/layout_keys.hpp"
#include "read_support.hpp"

namespace {

using namespace records;

TEST(FieldKeys, WholeExactMatchOrTheIgnoreIndex) {
  // The lookup must stay usable in constant expressions, or these lines stop compiling.
  static_assert(match_key<ChatMessage>("id") == 0);
  static_assert(match_key<ChatMessage>("error") == 10);
  static_assert(match_key<ChatMessage>("model") == 11);
  EXPECT_EQ(match_key<ChatUsage>("cacheWriteTokens"), 3u);
  EXPECT_EQ(match_key<ChatUsage>("cachewritetokens"), 4u);
  EXPECT_EQ(match_key<ChatQuestion>("multiselect"), 4u);
  EXPECT_EQ(match_key<ClientLayout>("zoom_percent"), 5u);
  // ClientLayout has 13 fields at indexes 0 to 12, so 13 means no match.
  EXPECT_EQ(match_key<ClientLayout>("Zoom_percent"), 13u);
  EXPECT_EQ(match_key<ClientLayout>("zoom_percent "), 13u);
  EXPECT_EQ(match_key<ClientLayout>(""), 13u);
  EXPECT_EQ(match_key<DetailsPrefs>("library_closed"), 7u);
  EXPECT_EQ(match_key<DetailsPrefs>("sidebar_width"), 8u);
}

TEST(FieldKeys, KeyWrittenWithAnEscapeIsDecodedFirst) {
  const auto layout = records_test::read_ok<ClientLayout>(R"({"zoom_perc\u0065nt":90})");
  EXPECT_EQ(layout.zoom_percent, 90u);
}

}  // namespace
