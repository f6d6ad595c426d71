/*
 * Checks how saved pages, closed entries and folds are read from JSON text and written back. Reads
 * go through read_ok, which gives the record, or read_error, which gives the message; messages are
 * compared word for word, so rewording one in the reader breaks a case here. Pages and closed
 * entries are tagged by "kind" and may come as an object or as an array that starts with the tag,
 * but they are written as objects. Folds carry no tag.
 */
#include "records/session.hpp"

#include "records/saved_page.hpp"
#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::read_error;
using records_test::read_ok;

TEST(SavedPages, TagAnywhereAndBothForms) {
  EXPECT_EQ(read_ok<SavedPage>(R"({"kind":"home","extra":1})"), SavedPage(SavedPage::Home{}));
  // An object may leave out both the tab and the pane.
  EXPECT_EQ(read_ok<SavedPage>(R"({"space":"s1","kind":"space"})"),
            SavedPage(SavedPage::Space{"s1", std::nullopt, std::nullopt}));
  // An array must reach the tab, even if only with null, while the pane behind it may be dropped.
  EXPECT_EQ(read_ok<SavedPage>(R"(["space","s1",null])"),
            SavedPage(SavedPage::Space{"s1", std::nullopt, std::nullopt}));
  EXPECT_EQ(read_ok<SavedPage>(R"(["space","s1","t1","p1"])"),
            SavedPage(SavedPage::Space{"s1", "t1", "p1"}));
  // A missing section reads as an empty string, in the object and in the array form; an explicit
  // null is refused below.
  EXPECT_EQ(read_ok<SavedPage>(R"({"kind":"appsettings"})"), SavedPage(SavedPage::AppSettings{""}));
  EXPECT_EQ(read_ok<SavedPage>(R"(["appsettings"])"), SavedPage(SavedPage::AppSettings{""}));
  // 4294967295 is the largest u32; the error cases try the next number up.
  EXPECT_EQ(read_ok<SavedPage>(R"({"kind":"pullrequest","space":"s","number":4294967295})"),
            SavedPage(SavedPage::PullRequest{"s", 4294967295u}));
}

TEST(SavedPages, Errors) {
  // The lengths in these messages leave out the tag: ["space","s1"] holds two elements and counts
  // as 1, and the five elements of the next case count as 4. Tags are matched by case, and a
  // repeated key is refused even when it is the tag itself.
  const ErrorCase cases[] = {
      {R"(["space","s1"])", "invalid length 1, expected struct variant SavedPage::Space with 3 elements"},
      {R"(["space","s1","t1","p1","x"])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["home",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"kind":"appsettings","section":null})", "invalid type: null, expected a string"},
      {R"({"kind":"pullrequest","space":"s","number":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"pullrequest","space":"s","number":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"kind":"pullrequest","space":"s","number":7.0})",
       "invalid type: floating point `7.0`, expected u32"},
      {R"({"kind":"pullrequest","space":"s","number":"7"})", "invalid type: string \"7\", expected u32"},
      {R"({"kind":"pullrequest","space":"s"})", "missing field `number`"},
      {R"({"kind":"Home"})",
       "unknown variant `Home`, expected one of `home`, `graph`, `doc`, `document`, `space`, "
       "`canvas`, `list`, `folder`, `settings`, `appsettings`, `issues`, `issue`, "
       "`pullrequest`, `overview`, `pipeline`"},
      {R"({"kind":"home","kind":"graph"})", "duplicate field `kind`"},
      {R"({"kind":"doc","path":"a","path":"b"})", "duplicate field `path`"},
      {R"([])", "missing field `kind`"},
      {R"({"space":"s1"})", "missing field `kind`"},
      {R"("home")", "invalid type: string \"home\", expected internally tagged enum SavedPage"},
      {R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"kind":"doc","path":"a"} {})", "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<SavedPage>(c.input), c.error) << c.input;
}

TEST(SavedPages, WrittenTagFirstInDeclarationOrder) {
  EXPECT_EQ(json::write_indented(SavedPage(SavedPage::Home{})), "{\n  \"kind\": \"home\"\n}");
  // Two empty members are written differently: the tab stays as null, the pane disappears. Both
  // read back as nullopt.
  EXPECT_EQ(json::write_indented(SavedPage(SavedPage::Space{"s1", std::nullopt, std::nullopt})),
            "{\n  \"kind\": \"space\",\n  \"space\": \"s1\",\n  \"tab\": null\n}");
  EXPECT_EQ(json::write_compact(SavedPage(SavedPage::Space{"s1", "t1", "p1"})),
            R"({"kind":"space","space":"s1","tab":"t1","pane":"p1"})");
  // Unlike the pane, an empty section is still written.
  EXPECT_EQ(json::write_compact(SavedPage(SavedPage::AppSettings{})),
            R"({"kind":"appsettings","section":""})");
  EXPECT_EQ(json::write_compact(SavedPage(SavedPage::PullRequest{"s", 12})),
            R"({"kind":"pullrequest","space":"s","number":12})");
  // Every page reads back as written.
  for (const SavedPage& page : {SavedPage(SavedPage::Doc{"a/b.md"}), SavedPage(SavedPage::Issues{"active"}),
                                SavedPage(SavedPage::Settings{"w"}), SavedPage(SavedPage::Pipeline{})}) {
    EXPECT_EQ(read_ok<SavedPage>(json::write_indented(page)), page);
  }
}

TEST(ClosedEntries, ReadAndWritten) {
  const auto terminal = read_ok<ClosedEntry>(R"({"kind":"terminal","label":"zsh","folder":"/w"})");
  EXPECT_EQ(terminal, ClosedEntry(ClosedEntry::Terminal{"zsh", "/w"}));
  EXPECT_EQ(json::write_compact(terminal), R"({"kind":"terminal","label":"zsh","folder":"/w"})");

  // The tag may come last in the input. "closed" is held as a free JSON value, so its keys keep
  // their order and 1.5 stays 1.5.
  const auto tab =
      read_ok<ClosedEntry>(R"({"label":"Build","closed":{"spaceId":"s1","id":"t9","n":1.5},"kind":"tab"})");
  EXPECT_EQ(json::write_compact(tab),
            R"({"kind":"tab","label":"Build","closed":{"spaceId":"s1","id":"t9","n":1.5}})");
  EXPECT_EQ(json::write_indented(tab),
            "{\n  \"kind\": \"tab\",\n  \"label\": \"Build\",\n  \"closed\": {\n"
            "    \"spaceId\": \"s1\",\n    \"id\": \"t9\",\n    \"n\": 1.5\n  }\n}");
  // Null counts as a value for "closed"; only leaving the key out is an error.
  EXPECT_EQ(read_ok<ClosedEntry>(R"({"kind":"tab","label":"x","closed":null})"),
            ClosedEntry(ClosedEntry::Tab{"x", json::Value()}));
  EXPECT_EQ(read_ok<ClosedEntry>(R"(["terminal","zsh","/work"])"),
            ClosedEntry(ClosedEntry::Terminal{"zsh", "/work"}));

  // When label and closed are both missing, the label is the one reported.
  const ErrorCase cases[] = {
      {R"({"kind":"tab","label":"x"})", "missing field `closed`"},
      {R"({"kind":"tab"})", "missing field `label`"},
      {R"({"kind":"folder","label":"x"})", "unknown variant `folder`, expected `tab` or `terminal`"},
      {R"(["terminal","zsh"])",
       "invalid length 1, expected struct variant ClosedEntry::Terminal with 2 elements"},
      {R"(["terminal","zsh","/w","x"])", "invalid length 3, expected 2 elements in sequence"},
      {R"(true)", "invalid type: boolean `true`, expected internally tagged enum ClosedEntry"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<ClosedEntry>(c.input), c.error) << c.input;
}

TEST(Folds, PinsWrittenOnlyWhenThereAreAnyInKeyOrder) {
  Folds folds{{"a"}, {}, {}};
  EXPECT_EQ(json::write_indented(folds), "{\n  \"collapsed\": [\n    \"a\"\n  ],\n  \"open_folders\": []\n}");
  // "b" goes in before "a" but is written after it. The empty list under "a" is written too, since
  // only an empty map drops "tab_pins".
  folds.tab_pins["b"] = {Pin{"s2", "t2"}};
  folds.tab_pins["a"] = {};
  EXPECT_EQ(
      json::write_compact(folds),
      R"({"collapsed":["a"],"open_folders":[],"tab_pins":{"a":[],"b":[{"space_id":"s2","tab_id":"t2"}]}})");
  EXPECT_EQ(read_ok<Folds>(json::write_indented(folds)), folds);
  EXPECT_EQ(read_ok<Folds>("{}"), Folds{});
  // The message of a faulty pin comes out as it is, without saying which tab it sits under.
  EXPECT_EQ(read_error<Folds>(R"({"tab_pins":{"a":[{"space_id":"s"}]}})"), "missing field `tab_id`");
}

}  // namespace
