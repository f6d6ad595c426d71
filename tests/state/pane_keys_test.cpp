// The keys of a tab's panes in the terminal pool: their workbench and canvas forms, any number of
// panes, and comparing them as their texts.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "views/model/terminal_pool/pane_keys.hpp"

namespace {

using Texts = std::vector<std::string>;

records::TabSummary tab(std::string space_id, std::string id) {
  records::TabSummary t;
  t.space_id = std::move(space_id);
  t.id = std::move(id);
  return t;
}

TEST(PaneKeys, WorkbenchAndCanvasForms) {
  records::TabSummary t = tab("s", "t");
  t.panes.resize(3);
  t.panes[0].id = "p1";
  t.panes[1].id = "p2", t.panes[1].file = records::PaneFileRef{"/a.txt", "a.txt"};
  t.panes[2].id = "p3", t.panes[2].conversation_id = "c3", t.panes[2].mode = records::ConversationMode::Chat;
  using state::terminal_pool::collect_tab_pane_keys, state::terminal_pool::key_texts;
  EXPECT_EQ(key_texts(collect_tab_pane_keys(&t)), (Texts{"shell:p1", "chat:c3"}));
  EXPECT_EQ(state::terminal_pool::collect_canvas_pane_keys(t.panes), (Texts{"shell:p1", "agent:c3"}));
  EXPECT_TRUE(collect_tab_pane_keys(nullptr).empty());
  t.panes[2].mode.reset();
  EXPECT_EQ(key_texts(collect_tab_pane_keys(&t)), (Texts{"shell:p1", "agent:c3"}));
}

// The panes that left a tab list, as the workbench releases their views: every pane of the old
// list whose key no pane of the new one has, in pane order; a pane that moved to another tab stays,
// a conversation's chat and its agent's terminal are two keys, and file panes have none.
TEST(PaneKeys, TheKeysOfPanesThatLeft) {
  using state::terminal_pool::PaneKey;
  auto pane = [](std::string id, std::optional<std::string> conversation, std::optional<records::ConversationMode> mode) {
    records::PaneSummary p;
    p.id = std::move(id);
    p.conversation_id = std::move(conversation);
    p.mode = mode;
    return p;
  };
  records::TabSummary before1 = tab("s", "t1"), before2 = tab("s", "t2"), file_tab = tab("s", "t3"), after = tab("s", "t4");
  before1.panes = {pane("p1", std::nullopt, std::nullopt), pane("p2", "c1", records::ConversationMode::Chat)};
  before2.panes = {pane("p3", "c1", records::ConversationMode::Terminal), pane("p5", std::nullopt, std::nullopt)};
  file_tab.panes = {pane("p6", std::nullopt, std::nullopt)};
  file_tab.panes[0].file = records::PaneFileRef{"/a.txt", "a.txt"};
  after.panes = {pane("p5", std::nullopt, std::nullopt), pane("p9", "c1", records::ConversationMode::Chat)};
  struct Case {
    const char* what;
    std::vector<records::TabSummary> before, after;
    Texts gone;
  };
  const Case cases[] = {
      {"moved and kept", {before1, before2, file_tab}, {after}, {"shell:p1", "agent:c1"}},
      {"all gone", {before1}, {}, {"shell:p1", "chat:c1"}},
      {"nothing before", {}, {after}, {}},
      {"all kept", {after}, {before1, before2, after}, {}},
  };
  for (const Case& c : cases) {
    std::set<PaneKey> kept;
    for (const auto& t : c.after)
      for (const auto& key : state::terminal_pool::collect_tab_pane_keys(&t)) kept.insert(key);
    Texts gone;
    state::terminal_pool::PaneWalk walk;
    while (const auto key = records::TabSummary::next_gone_pool_key(c.before, kept, walk)) gone.push_back(key->text());
    EXPECT_EQ(gone, c.gone) << c.what;
    EXPECT_FALSE(records::TabSummary::next_gone_pool_key(c.before, kept, walk)) << c.what << ": the walk stays over";
  }
}

// A tab's keys are held in place up to a few and on the heap past them: every count keeps every
// key, in order.
TEST(PaneKeys, AnyNumberOfPanes) {
  for (const std::size_t n : {0, 1, 3, 4, 5, 6, 9, 17}) {
    records::TabSummary t = tab("s", "t");
    Texts want;
    for (std::size_t i = 0; i < n; ++i) {
      records::PaneSummary pane;
      pane.id = "pane-with-a-long-id-" + std::to_string(i);
      if (i % 3 == 1) pane.conversation_id = "c" + std::to_string(i);
      if (i % 5 == 2) pane.file = records::PaneFileRef{"/a.txt", "a.txt"};
      if (!pane.file) want.push_back(pane.conversation_id ? "agent:" + *pane.conversation_id : "shell:" + pane.id);
      t.panes.push_back(std::move(pane));
    }
    const auto keys = state::terminal_pool::collect_tab_pane_keys(&t);
    EXPECT_EQ(keys.size(), want.size()) << n;
    EXPECT_EQ(state::terminal_pool::key_texts(keys), want) << n;
    EXPECT_TRUE(state::terminal_pool::same_keys(keys, want)) << n;
    const auto copy = keys;
    EXPECT_EQ(state::terminal_pool::key_texts(copy), want) << n;
  }
}

// Keys are compared and sorted without their texts: two keys, and a key and a text, must agree
// exactly when the texts do, also where one form's prefix and id spell another key's text.
TEST(PaneKeys, CompareAsTheirTexts) {
  using state::terminal_pool::PaneKey;
  using Form = PaneKey::Form;
  const std::vector<PaneKey> keys{{Form::Shell, "p1"}, {Form::Shell, "p"},        {Form::Shell, "p1x"},
                                  {Form::Chat, "p1"},  {Form::Agent, "p1"},       {Form::Shell, ""},
                                  {Form::Chat, ""},    {Form::Shell, "chat:p1"},  {Form::Agent, "shell:p1"}};
  for (const auto& a : keys) {
    for (const auto& b : keys) {
      const bool same = a.text() == b.text();
      EXPECT_EQ(a == b, same) << a.text() << " / " << b.text();
      EXPECT_EQ(a == b.text(), same) << a.text() << " / " << b.text();
      EXPECT_EQ(!(a < b) && !(b < a), same) << a.text() << " / " << b.text();
      EXPECT_TRUE(state::terminal_pool::same_keys(std::vector{a, b}, {a.text(), b.text()})) << a.text() << " / " << b.text();
      EXPECT_EQ(state::terminal_pool::same_keys(std::vector{a}, {b.text()}), same) << a.text() << " / " << b.text();
    }
  }
  EXPECT_FALSE(state::terminal_pool::same_keys(keys, {}));
  EXPECT_FALSE(state::terminal_pool::same_keys(std::vector<PaneKey>{}, {"shell:p1"}));
  EXPECT_EQ(keys[1].text(), "shell:p");
  EXPECT_EQ(keys[3].text(), "chat:p1");
  EXPECT_EQ(keys[4].text(), "agent:p1");
}

}  // namespace
