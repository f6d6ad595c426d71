// The issue views' words: status labels, activity sentences, forge labels, branch names, issue
// keys, entity references and context kinds.
#include <gtest/gtest.h>

#include "state/page_prefs.hpp"
#include "views/model/issues/issue_texts.hpp"

namespace issue_texts_test {

namespace {

using namespace state::issues;
using Opt = std::optional<std::string>;

// Runs describe_activity over a table. The type picks the sentence and the two optional values
// fill it. A type with no sentence of its own, such as "exploded", comes back as its own text.
TEST(IssueTexts, ActivitiesSayWhatChanged) {
  struct Case {
    const char* type;
    // An absent value changes the sentence: "due" and "parent" without a new value read as
    // removals, a missing title leaves empty quotes, and a missing status becomes a dash.
    Opt from, to;
    const char* said;
  };
  // For "pr-merged" the mark before the number picks the word: "#12" gives PR, "!7" gives MR. A
  // status id with no label, like "someday", is said as it stands.
  const Case cases[] = {
      {"due", std::nullopt, "2026-12-01", "set the due date to 2026-12-01"},
      {"due", std::nullopt, std::nullopt, "removed the due date"},
      {"title", std::nullopt, "New name", "renamed it to \u201cNew name\u201d"},
      {"title", std::nullopt, std::nullopt, "renamed it to \u201c\u201d"},
      {"status", "todo", "in_review", "moved it from Todo to In review"},
      {"status", "someday", std::nullopt, "moved it from someday to \u2014"},
      {"parent", std::nullopt, "p1", "made it a sub-issue"},
      {"parent", "p1", std::nullopt, "removed the parent"},
      {"priority", "low", "urgent", "set the priority to urgent"},
      {"estimate", std::nullopt, "3", "estimated it at 3"},
      {"pr-merged", std::nullopt, "#12", "saw PR #12 merged"},
      {"pr-merged", std::nullopt, "!7", "saw MR !7 merged"},
      {"link-added", std::nullopt, "Roadmap", "linked Roadmap"},
      {"link-removed", "Roadmap", std::nullopt, "unlinked Roadmap"},
      {"agent-started", std::nullopt, std::nullopt, "started an agent"},
      {"agent-started", std::nullopt, "api", "started an agent on api"},
      {"reviewed", std::nullopt, std::nullopt, "reviewed it"},
      {"exploded", std::nullopt, std::nullopt, "exploded"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_activity(c.type, c.from, c.to), c.said) << c.type;
}

TEST(IssueTexts, ForgeLabelsBranchNamesKeysAndReferences) {
  for (const auto& [url, label] : std::vector<std::pair<const char*, const char*>>{
           {"https://github.com/acme/api/issues/3", "Open on GitHub"},
           {"https://www.GitHub.com/x", "Open on GitHub"},
           {"https://notgithub.com/x", "Open on the forge"},
           {"git.example.com/gitlab/x", "Open on the forge"},
           {"https://gitlab.acme.dev/g/p", "Open on GitLab"},
           {"mygitlab.example.com/x", "Open on GitLab"}})
    EXPECT_EQ(forge_link_label(url), label) << url;

  // The key goes, accented letters become plain ones, ß becomes "ss", and a run of spaces and
  // punctuation gives a single hyphen.
  EXPECT_EQ(branch_slug("ACM-12: Fix the Login — Straße & Çafé", "ACM-12"), "fix-the-login-strasse-cafe");
  // A title with no letters or digits leaves nothing to join, so a fixed word keeps the branch
  // name from being empty.
  EXPECT_EQ(branch_slug("?!...", "X-1"), "work");
  // The key is dropped wherever it stands and in either case, not just at the start.
  EXPECT_EQ(branch_slug("acm-3 then ACM-3 again", "ACM-3"), "then-again");
  EXPECT_EQ(branch_slug("Fix the login page now, please, today and tomorrow", ""),
            "fix-the-login-page-now-please-today-and-tomorrow")
      << "every word of a long title stays";
  // Seven words go in and six come out: "today" is past the limit. The doubled hyphen adds no
  // empty word.
  EXPECT_EQ(collect_slug_words("fix--the-login-page-now-please-today"),
            (std::vector<std::string_view>{"fix", "the", "login", "page", "now", "please"}));
  EXPECT_TRUE(collect_slug_words("--").empty());
  EXPECT_EQ(collect_slug_words("one"), (std::vector<std::string_view>{"one"}));

  // The accepted prefixes have two to six characters and start with a letter; the accepted numbers
  // have up to nine digits. Seven characters, ten digits or a trailing letter are refused.
  for (const auto& [text, yes] : std::vector<std::pair<const char*, bool>>{
           {"ACM-12", true}, {"ab-1", true}, {"A1B2C3-123456789", true}, {"ABCDEFG-1", false},
           {"ACM-1234567890", false}, {"1AB-2", false}, {"A-1", false}, {"ACM-", false}, {"ACM-1a", false}})
    EXPECT_EQ(looks_like_identifier(text), yes) << text;

  const auto ref = state::issue_view::parse_entity_ref("issue:0a1B2c3D-0000-4000-8000-00000000000f");
  // Stops the test here on failure, as the next lines dereference the optional.
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->first, "issue");
  // The id keeps the letter case it was written in.
  EXPECT_EQ(ref->second, "0a1B2c3D-0000-4000-8000-00000000000f");
  // The id is well formed, so it is the kind "task" that is refused.
  EXPECT_FALSE(state::issue_view::parse_entity_ref("task:0a1b2c3d-0000-4000-8000-00000000000f"));
  // The final "g" is no hex digit.
  EXPECT_FALSE(state::issue_view::parse_entity_ref("doc:0a1b2c3d-0000-4000-8000-00000000000g"));
  EXPECT_FALSE(state::issue_view::parse_entity_ref("doc:short"));

  EXPECT_EQ(status_label(std::nullopt), "\u2014");
  EXPECT_EQ(status_label("in_progress"), "In progress");
}

}  // namespace
}  // namespace issue_texts_test

#include "views/sidebar/rest_group.hpp"

namespace issue_texts_test {

namespace {

// In each item the first flag says it is grouped, the second that it is flagged. Rows refer to
// items by index, so ungrouped items keep their original positions even when grouped ones between
// them move to the end.
TEST(IssueTexts, GroupedItemsGatherInOneLastRow) {
  using namespace views::sidebar;
  using Items = std::vector<RestGroupItem>;
  struct Case {
    Items items;
    // When false, no row is marked, even for flagged items.
    bool mark;
    std::vector<ListRow> rows;
  };
  // A RestRow appears only when something is grouped: no items give no rows, and all items grouped
  // give that row alone. In the third case item 0 is flagged but grouped, so the mark goes to item
  // 2, and item 3 stays unmarked.
  const std::vector<Case> cases = {
      {{}, true, {}},
      // The second and fourth gather after the first and third.
      {Items{{false, false}, {true, false}, {false, false}, {true, false}}, false,
       {ItemRow{0, false}, ItemRow{2, false}, RestRow{{1, 3}}}},
      // Only the first ungrouped flagged item is marked; a flagged grouped one never is.
      {Items{{true, true}, {false, false}, {false, true}, {false, true}}, true,
       {ItemRow{1, false}, ItemRow{2, true}, ItemRow{3, false}, RestRow{{0}}}},
      {Items{{false, true}, {false, true}}, false, {ItemRow{0, false}, ItemRow{1, false}}},
      {Items{{true, false}, {true, true}}, true, {RestRow{{0, 1}}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(rows_with_rest_group(cases[i].items, cases[i].mark), cases[i].rows) << "case " << i;
}

}  // namespace

}  // namespace issue_texts_test
