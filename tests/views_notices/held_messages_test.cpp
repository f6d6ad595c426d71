// Who a held message comes from, as its menu row and chips name it, and when a refetched table of
// tabs changes what those names show.
#include <gtest/gtest.h>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/notices/inbox_badge.hpp"

namespace {

namespace ib = views::inbox_badge;

// Builds a found tab with one pane, the shape in which the tests below fill the inbox's table. The
// tab's pane_id equals the id of that pane, "p1", so a lookup of the pane's tool has something to
// match. The title and number are fixed so that a test can change one of them alone.
records::TabTarget target(std::string label, records::LabelSource source, std::optional<std::string> tool) {
  records::TabTarget t;
  // The id is derived before label is moved from below; "deploy" gives "t-deploy", which the chip
  // test expects.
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

TEST(HeldMessages, APartyIsItsTabWhenTheInboxKnowsItElseItsName) {
  views_test::ViewHarness h;  // the inbox state lives on the UI thread
  auto& state = ib::inbox_state();
  // The table tells two failures apart: "pane-lost" is present with no target, a lookup that
  // failed, while "pane-unknown" in the cases is not in the table at all.
  state.targets = {{"pane-known", target("deploy", records::LabelSource::Name, "codex")},
                   {"pane-numbered", target("4", records::LabelSource::Number, std::nullopt)},
                   {"pane-lost", std::nullopt}};
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> keys;
    std::optional<std::string> fallback;
    std::string label;
    // True only in the row whose label source is Number; the tab named "deploy" expects false
    // although it was found too.
    bool tab;
    std::optional<std::string> tool;
  };
  // The tool falls back separately from the label: "pane-numbered" gives its tab's label "4", but
  // its pane has no tool, so the "claude" passed in stands.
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
  // The state is reached through a free function, not through the harness, so entries left here
  // could show up in a later test.
  state.targets.clear();
}

// A chip leads to the tab of the first usable key alone: the tab, its space and the pane in it.
TEST(HeldMessages, AChipsTargetIsTheTabOfItsFirstUsableKey) {
  views_test::ViewHarness h;
  auto& state = ib::inbox_state();
  auto known = target("deploy", records::LabelSource::Name, "codex");
  known.tab.space_id = "s-api";
  // Copied after space_id is set, so this entry keeps "s-api" and its pane list and lacks only the
  // pane id.
  auto paneless = known;
  paneless.pane_id.clear();
  state.targets = {{"pane-known", known}, {"conv-known", known}, {"tab-paneless", paneless}, {"pane-lost", std::nullopt}};
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> keys;
    std::optional<ib::ChipTarget> expected;
  };
  const ib::ChipTarget with_pane{"t-deploy", "s-api", "p1"};
  // Absent and empty keys are passed over, but the first key with text settles the result:
  // "pane-unknown" before "conv-known" gives no target, even though the second key would have
  // found one.
  const Case cases[] = {
      {"an absent key is skipped", {std::nullopt, "pane-known"}, with_pane},
      {"an empty key is skipped", {std::string(), "conv-known"}, with_pane},
      {"an unknown first key decides alone", {"pane-unknown", "conv-known"}, std::nullopt},
      {"a failed lookup decides alone", {"pane-lost", "conv-known"}, std::nullopt},
      {"an empty pane id is no pane", {"tab-paneless"}, ib::ChipTarget{"t-deploy", "s-api", std::nullopt}},
      {"no usable key", {std::nullopt, std::string()}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ib::first_inbox_target(c.keys), c.expected) << c.name;
  state.targets.clear();
}

TEST(HeldMessages, TargetsDifferOnlyInWhatTheLabelsShow) {
  using Table = std::map<std::string, std::optional<records::TabTarget>>;
  const Table base = {{"p", target("deploy", records::LabelSource::Name, "codex")}, {"q", std::nullopt}};
  // Each edit works on its own copy of base, so no change carries over into the next check.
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
  // Size and values stay as they were, two entries with one empty, so only a comparison of the
  // keys themselves can notice this swap.
  EXPECT_TRUE(changed([](Table& t) {
    t.erase("q");
    t["r"] = std::nullopt;
  }));
  EXPECT_FALSE(changed([](Table& t) { t["p"]->tab.panes[0].title = "another title"; }));
  // The tab id and the pane id decide where a chip leads, not what its label reads, so a change in
  // either alone counts as no difference.
  EXPECT_FALSE(changed([](Table& t) { t["p"]->tab.id = "elsewhere"; }));
  EXPECT_FALSE(changed([](Table& t) { t["p"]->pane_id = "p2"; }));
}

}  // namespace
