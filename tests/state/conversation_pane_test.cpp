// Which tab and pane a conversation's menu acts on.
#include <gtest/gtest.h>

#include "views/model/spaces/conversation_pane.hpp"

namespace {

// Pane ids come from the position in the list: tab("t1", {"c9", "c1"}) gives pane t1-p0 holding c9
// and t1-p1 holding c1. A nullopt entry makes a pane that names no conversation.
records::TabSummary tab(std::string id, std::vector<std::optional<std::string>> pane_conversations) {
  records::TabSummary t;
  t.id = std::move(id);
  std::uint32_t n = 0;
  for (auto& c : pane_conversations) {
    records::PaneSummary p;
    p.id = t.id + "-p" + std::to_string(n++);
    p.conversation_id = std::move(c);
    t.panes.push_back(std::move(p));
  }
  return t;
}

TEST(ConversationPane, TheConversationsOwnTabAndItsPaneElseTheTabsFirstPane) {
  const std::vector<records::TabSummary> listed = {
      tab("t1", {"c9", "c1"}),       // holds c1 in its second pane
      tab("t2", {std::nullopt, "x"}), // c2's tab: no pane says so yet
      tab("t3", {}),                  // no pane at all
      tab("t1", {"c1"}),              // a second listing of t1 is never reached
  };
  // The pointers lead into `listed`, so it must outlive them and the loop must bind by reference;
  // a copy per turn would leave them dangling.
  std::vector<const records::TabSummary*> tabs;
  for (const auto& t : listed) tabs.push_back(&t);
  struct Case {
    const char* what;
    const char* conversation;
    std::optional<std::string> tab;
    bool archived;
    std::optional<std::pair<std::string, std::string>> want;  // tab id, pane id
  };
  const std::vector<Case> cases = {
      {"its pane in its tab", "c1", "t1", false, std::pair{std::string("t1"), std::string("t1-p1")}},
      {"no pane with its id: the first pane", "c2", "t2", false, std::pair{std::string("t2"), std::string("t2-p0")}},
      {"a pane elsewhere does not count", "c9", "t2", false, std::pair{std::string("t2"), std::string("t2-p0")}},
      {"archived, though its tab is listed", "c1", "t1", true, std::nullopt},
      {"no tab named", "c1", std::nullopt, false, std::nullopt},
      {"a tab not listed", "c1", "t7", false, std::nullopt},
      {"a tab without panes", "c3", "t3", false, std::nullopt},
  };
  for (const auto& c : cases) {
    records::ConversationSummary conversation;
    conversation.id = c.conversation;
    conversation.archived = c.archived;
    // Without a named tab the field stays unset. Apart from the tab id, the values are the same in
    // every case, so the id alone decides the result.
    if (c.tab) conversation.tab = records::ConversationTab{*c.tab, 1, "", records::LabelSource::Number, 0};
    const auto found = views::sidebar::find_conversation_tab_and_pane(tabs, conversation);
    // Stopping here on a mismatch is what allows `*c.want` below: once both sides agree, a found
    // pair means an expected pair exists.
    ASSERT_EQ(found.has_value(), c.want.has_value()) << c.what;
    if (found) {
      // For c9 the named tab is t2, so the answer is t2-p0 even though t1-p0 holds c9.
      EXPECT_EQ((std::pair{found->first.id, found->second.id}), *c.want) << c.what;
    }
  }
}

}  // namespace
