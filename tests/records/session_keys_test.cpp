// The members of the per-host session file that hold this folder's records.

#include "records/field_keys.hpp"
#include "state/session.hpp"
#include "read_support.hpp"

namespace {

using namespace records;

TEST(SessionMembers, KeysAndWhatIsWritten) {
  // The positions are checked at compile time, so a change to the key or place of one of these
  // four members breaks the build before a test runs.
  static_assert(match_key<state::Session>("workspace") == 0);
  static_assert(match_key<state::Session>("closed_tabs") == 5);
  static_assert(match_key<state::Session>("app_tabs") == 6);
  static_assert(match_key<state::Session>("theme") == 7);

  // "theme" comes before "workspace" here although their positions are 7 and 0, so keys need not
  // follow member order.
  auto session = records_test::read_ok<state::Session>(
      R"({"theme":"dark","workspace":"w1","pages":{"w1":{"kind":"issues","view":"active"}},
          "closed_tabs":[]})");
  EXPECT_EQ(session.workspace, "w1");
  EXPECT_EQ(session.pages.at("w1"), SavedPage(SavedPage::Issues{"active"}));
  // An empty list is left out when written, though the input spelled it as [].
  EXPECT_EQ(session.to_text().find("closed_tabs"), std::string::npos);

  session.closed_tabs.push_back(ClosedEntry::Terminal{"zsh", "/w"});
  const std::string text = session.to_text();
  EXPECT_NE(text.find("\"closed_tabs\": [\n    {\n      \"kind\": \"terminal\""), std::string::npos) << text;
  // Equality after a second reading shows that the written entry loses nothing.
  EXPECT_EQ(records_test::read_ok<state::Session>(text), session);
  // One closed entry that does not read fails the whole session.
  EXPECT_EQ(records_test::read_error<state::Session>(R"({"closed_tabs":[{"kind":"folder","label":"x"}]})"),
            "unknown variant `folder`, expected `tab` or `terminal`");
}

}  // namespace
