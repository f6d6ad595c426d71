// Who a held message comes from, as its menu row and chips name it, and when a refetched table of
// tabs changes what those names show.
#include <gtest/gtest.h>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/common/inbox_badge/held_message_menu.hpp"

namespace {

namespace ib = views::inbox_badge;

records::TabTarget target(std::string label, records::LabelSource source, std::optional<std::string> tool) {
  records::TabTarget t;
  t.tab.id = "t-" + label;
  t.tab.number = 4;
  t.tab.label = std::move(label);
  t.tab.label_source = source;
  t.tab.naming = records::TabNaming::Both;
  records::PaneSummary pane;
  pane.id = "p1";
  pane.tool = std::move(tool);
  pane.title = "first title";
  t.tab.panes.push_back(pane);
  t.pane_id = "p1";
  return t;
}

TEST(HeldMessages, AnEntryIsFoundByItsConversationOrElseByItsPane) {
  views_test::ViewHarness h;  // the inbox state lives on the UI thread
  const auto entry = [](std::string id, std::string kind, std::optional<std::string> pane,
                        std::optional<std::string> conversation) {
    ib::InboxEntry e;
    e.id = std::move(id);
    e.kind = std::move(kind);
    e.pane_id = std::move(pane);
    e.conversation_id = std::move(conversation);
    return e;
  };
  ib::inbox_state().entries = {entry("p-9", "conversation", std::nullopt, std::nullopt),
                               entry("p-9", "pane", std::nullopt, std::nullopt),
                               entry("inbox-2", "pane", "p-2", std::nullopt),
                               entry("inbox-3", "conversation", std::nullopt, "c-3"),
                               entry("inbox-4", "pane", "p-4", "c-4")};
  struct Case {
    const char* name;
    std::optional<std::string> conversation, pane;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"a pane entry by its own id, past an entry of another kind with that id", std::nullopt, "p-9", "p-9"},
      {"a pane entry by the pane it names", std::nullopt, "p-2", "inbox-2"},
      {"a conversation's entry", "c-3", "p-2", "inbox-3"},
      {"with a conversation, pane entries without it do not count", "c-9", "p-2", std::nullopt},
      {"a conversation's pane entry by its conversation", "c-4", std::nullopt, "inbox-4"},
      {"nothing matches", std::nullopt, "p-7", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = ib::find_inbox_entry(c.conversation, c.pane);
    EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.found) << c.name;
    if (found && c.found == "p-9") {
      EXPECT_EQ(found->kind, "pane") << c.name;
    }
  }
  ib::inbox_state().entries.clear();
}

// A tab whose fetch failed is held as unavailable: looking it up gives nothing, as for an id
// never fetched; a known one comes back as a copy.
TEST(HeldMessages, ATabLookUpGivesNothingForAFailedOrUnknownId) {
  views_test::ViewHarness h;  // the inbox state lives on the UI thread
  auto& state = ib::inbox_state();
  state.tabs = {{"pane-known", target("deploy", records::LabelSource::Name, "codex")}, {"pane-lost", std::nullopt}};
  const auto known = ib::lookup_inbox_tab("pane-known");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->tab.id, "t-deploy");
  EXPECT_EQ(known->pane_id, "p1");
  EXPECT_FALSE(ib::lookup_inbox_tab("pane-lost"));
  EXPECT_FALSE(ib::lookup_inbox_tab("pane-never"));
  state.tabs.clear();
}

TEST(HeldMessages, APartyIsItsTabWhenTheInboxKnowsItElseItsName) {
  views_test::ViewHarness h;  // the inbox state lives on the UI thread
  auto& state = ib::inbox_state();
  state.tabs = {{"pane-known", target("deploy", records::LabelSource::Name, "codex")},
                   {"pane-numbered", target("4", records::LabelSource::Number, std::nullopt)},
                   {"pane-lost", std::nullopt}};
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> keys;
    std::optional<std::string> fallback;
    std::string label;
    bool tab;
    std::optional<std::string> tool;
  };
  const Case cases[] = {
      {"a known pane: its tab's label and its pane's tool", {"pane-known"}, "Reviewer", "deploy", false, "codex"},
      {"a tab named by number", {"pane-numbered"}, "Reviewer", "4", true, "claude"},
      {"only the first present key is tried", {"pane-unknown", "pane-known"}, "Reviewer", "Reviewer", false, "claude"},
      {"an empty key is skipped", {std::string(), "pane-known"}, "Reviewer", "deploy", false, "codex"},
      {"a failed lookup falls back to the name", {"pane-lost"}, "Reviewer", "Reviewer", false, "claude"},
      {"no key and no name", {}, std::nullopt, "an agent", false, "claude"},
      {"an empty given name stays empty", {}, std::string(), "", false, "claude"},
  };
  for (const auto& c : cases) {
    const auto party = ib::describe_party(c.keys, c.fallback, std::string("claude"));
    EXPECT_EQ(party.label, c.label) << c.name;
    EXPECT_EQ(party.tab, c.tab) << c.name;
    EXPECT_EQ(party.tool, c.tool) << c.name;
  }
  state.tabs.clear();
}

// A chip leads to the tab of the first usable key alone: the tab, its space and the pane in it.
TEST(HeldMessages, AChipsTargetIsTheTabOfItsFirstUsableKey) {
  views_test::ViewHarness h;
  auto& state = ib::inbox_state();
  auto known = target("deploy", records::LabelSource::Name, "codex");
  known.tab.space_id = "s-api";
  auto paneless = known;
  paneless.pane_id.clear();
  state.tabs = {{"pane-known", known}, {"conv-known", known}, {"tab-paneless", paneless}, {"pane-lost", std::nullopt}};
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> keys;
    std::optional<ib::ChipTarget> expected;
  };
  const ib::ChipTarget with_pane{"t-deploy", "s-api", "p1"};
  const Case cases[] = {
      {"an absent key is skipped", {std::nullopt, "pane-known"}, with_pane},
      {"an empty key is skipped", {std::string(), "conv-known"}, with_pane},
      {"an unknown first key decides alone", {"pane-unknown", "conv-known"}, std::nullopt},
      {"a failed lookup decides alone", {"pane-lost", "conv-known"}, std::nullopt},
      {"an empty pane id is no pane", {"tab-paneless"}, ib::ChipTarget{"t-deploy", "s-api", std::nullopt}},
      {"no usable key", {std::nullopt, std::string()}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ib::first_inbox_target(c.keys), c.expected) << c.name;
  state.tabs.clear();
}

// The menu's rows name each sender as the inbox places it, and the sender map keeps the last
// message of an id.
TEST(HeldMessages, RowsAndTheSenderMapNameEachMessagesSenderAsTheInboxPlacesIt) {
  views_test::ViewHarness h;
  auto& state = ib::inbox_state();
  state.tabs = {{"pane-known", target("deploy", records::LabelSource::Name, "codex")},
                   {"pane-numbered", target("4", records::LabelSource::Number, std::nullopt)}};
  const auto message = [](std::string id, std::optional<std::string> pane, std::optional<std::string> name,
                          std::optional<std::string> tool, double at) {
    records::InboxMessage m;
    m.id = std::move(id);
    m.text = "text of " + m.id;
    m.created_at = at;
    m.from.pane_id = std::move(pane);
    m.from.name = std::move(name);
    m.from.tool = std::move(tool);
    return m;
  };
  const std::vector<records::InboxMessage> messages = {
      message("m1", "pane-numbered", "Reviewer", "claude", 30),
      message("m2", "pane-known", "Reviewer", "claude", 10),
      message("m3", std::nullopt, "Reviewer", std::nullopt, 20),
      message("m4", std::nullopt, std::nullopt, "gemini", 40),
      message("m3", std::nullopt, "Second", "opencode", 50),
  };
  std::vector<views::inbox_badge::HeldMessageRow> rows = {{"kept", "", "", 0}};
  views::sidebar::collect_held_message_rows(messages, rows);
  const std::vector<views::inbox_badge::HeldMessageRow> expected = {
      {"kept", "", "", 0},
      {"m1", "text of m1", "tab 4", 30},
      {"m2", "text of m2", "deploy", 10},
      {"m3", "text of m3", "Reviewer", 20},
      {"m4", "text of m4", "an agent", 40},
      {"m3", "text of m3", "Second", 50},
  };
  EXPECT_EQ(rows, expected);

  std::unordered_map<std::string, std::optional<std::string>> senders = {{"m9", "claude"}};
  views::sidebar::index_message_senders(messages, senders);
  const std::unordered_map<std::string, std::optional<std::string>> tools = {
      {"m9", "claude"}, {"m1", "claude"}, {"m2", "codex"}, {"m3", "opencode"}, {"m4", "gemini"}};
  EXPECT_EQ(senders, tools);
  state.tabs.clear();
}

TEST(HeldMessages, TargetsDifferOnlyInWhatTheLabelsShow) {
  using Table = std::map<std::string, std::optional<records::TabTarget>>;
  const Table base = {{"p", target("deploy", records::LabelSource::Name, "codex")}, {"q", std::nullopt}};
  auto changed = [&](auto edit) {
    Table t = base;
    edit(t);
    return ib::targets_differ(base, t);
  };
  EXPECT_FALSE(ib::targets_differ(base, base));
  EXPECT_TRUE(changed([](Table& t) { t["p"]->tab.panes[0].tool = "claude"; }));
  EXPECT_TRUE(changed([](Table& t) { t["p"]->tab.label = "ship"; }));
  EXPECT_TRUE(changed([](Table& t) { t["p"]->tab.number = 5; }));
  EXPECT_TRUE(changed([](Table& t) { t["q"] = t["p"]; }));
  EXPECT_TRUE(changed([](Table& t) { t.erase("q"); }));
  EXPECT_TRUE(changed([](Table& t) {
    t.erase("q");
    t["r"] = std::nullopt;
  }));
  EXPECT_FALSE(changed([](Table& t) { t["p"]->tab.panes[0].title = "another title"; }));
  EXPECT_FALSE(changed([](Table& t) { t["p"]->tab.id = "elsewhere"; }));
  EXPECT_FALSE(changed([](Table& t) { t["p"]->pane_id = "p2"; }));

  // A stored fetch counts as changed when anything in it differs, shown or not.
  (void)ib::replace_inbox_snapshot({{}, base});
  EXPECT_FALSE(ib::replace_inbox_snapshot({{}, base}));
  Table moved = base;
  moved["p"]->pane_id = "p2";
  EXPECT_TRUE(ib::replace_inbox_snapshot({{}, moved}));
  Table renamed = moved;
  renamed["p"]->tab.label = "ship";
  EXPECT_TRUE(ib::replace_inbox_snapshot({{}, renamed}));
  (void)ib::replace_inbox_snapshot({});
}

// A popover that belongs to a badge opens 4 × zoom under the badge's bottom-right corner as last
// painted; before the badge was ever painted, at the opener's own point.
TEST(HeldMessages, ABadgesPopoverOpensUnderItsLastPaintedCorner) {
  views_test::ViewHarness h;  // the anchors live on the UI thread
  const ui::Point fallback{7, 9};
  EXPECT_EQ(ib::anchor_bounds("anchor-never-painted"), std::nullopt);
  EXPECT_EQ(ib::anchored_popover_origin("anchor-never-painted", fallback, 1.0f), fallback);

  ib::record_anchor_bounds("anchor-a", ui::Bounds{{100, 50}, {60, 20}});
  ib::record_anchor_bounds("anchor-b", ui::Bounds{{10, 10}, {5, 5}});
  struct Case {
    float zoom;
    ui::Point origin;
  } cases[] = {{1.0f, {160, 74}}, {1.5f, {160, 76}}, {2.0f, {160, 78}}};
  for (const auto& c : cases) EXPECT_EQ(ib::anchored_popover_origin("anchor-a", fallback, c.zoom), c.origin) << c.zoom;
  // Painted again elsewhere: the last bounds hold; another badge keeps its own.
  ib::record_anchor_bounds("anchor-a", ui::Bounds{{300, 200}, {40, 16}});
  EXPECT_EQ(ib::anchored_popover_origin("anchor-a", fallback, 1.0f), (ui::Point{340, 220}));
  EXPECT_EQ(ib::anchored_popover_origin("anchor-b", fallback, 1.0f), (ui::Point{15, 19}));
}

}  // namespace

namespace {

// An inbox answer that cannot be read keeps the held messages the host last gave, so their
// badges stay, and says why once when the failures begin; the next good answer clears it.
TEST(HeldMessages, AnUnreadableInboxKeepsTheLastMessagesAndSaysWhy) {
  views_test::ViewHarness h;  // the inbox state lives on the UI thread
  ib::InboxEntry held;
  held.id = "inbox-1";
  held.kind = "conversation";
  held.conversation_id = "c-1";
  held.messages.resize(2);
  const auto unreadable = [] {
    return core::Result<ib::FetchResult>(core::fail("EOF while parsing a value"));
  };
  auto& state = ib::inbox_state();

  EXPECT_TRUE(ib::apply_inbox_fetch(ib::FetchResult{{held}, {}}));
  EXPECT_EQ(ib::inbox_failure_notice(), std::nullopt);

  EXPECT_TRUE(ib::apply_inbox_fetch(unreadable())) << "the window is told when the failures begin";
  ASSERT_EQ(state.entries.size(), 1u);
  EXPECT_EQ(ib::find_inbox_entry("c-1", std::nullopt)->messages.size(), 2u);
  const auto notice = ib::inbox_failure_notice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_TRUE(notice->starts_with("Held messages could not be loaded: ")) << *notice;
  EXPECT_NE(notice->find("EOF while parsing"), std::string::npos) << *notice;

  EXPECT_FALSE(ib::apply_inbox_fetch(unreadable())) << "a failure that goes on is not told again";
  EXPECT_EQ(state.entries.size(), 1u);

  EXPECT_TRUE(ib::apply_inbox_fetch(ib::FetchResult{}));
  EXPECT_TRUE(state.entries.empty());
  EXPECT_EQ(ib::inbox_failure_notice(), std::nullopt);
}

}  // namespace
