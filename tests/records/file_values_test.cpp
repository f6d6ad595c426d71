// The client's own files read by value: sound preferences, the layout and details panel, the
// session's folds and closed entries, and every kind of saved page. Writing and reading back
// cannot show a key tied to the wrong member (both sides agree); a file written by an earlier
// run, read here, does. Flags are set one at a time, so two flags read into each other show.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string_view>

#include "records/layout_keys.hpp"
#include "records/saved_page.hpp"
#include "records/session.hpp"
#include "records/sound_prefs.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_reads_as;

// Ties a key in the file to the bool member it must set. The key is a view that owns nothing, so
// it has to point at text that outlives the check, as the string literals below do.
template <typename T>
struct Flag {
  std::string_view key;
  bool T::*member;
};

// Each flag alone in the file, flipped from its default: only its own member changes.
template <typename T>
void expect_flags_apart(std::initializer_list<Flag<T>> flags) {
  // Starts from a fresh default record for each flag, so one flag's change cannot carry over and
  // hide a mistake in the next.
  for (const auto& flag : flags) {
    T expected{};
    // Flips the default instead of setting true, because a flag that is already true by default
    // would otherwise read correctly even if its key were ignored. A default of true gives a file
    // with false, and the other way round.
    expected.*flag.member = !(expected.*flag.member);
    const std::string text =
        "{\"" + std::string(flag.key) + "\": " + (expected.*flag.member ? "true" : "false") + "}";
    // Puts the one-flag file into any failure message, which tells which pass of the loop failed.
    SCOPED_TRACE(text);
    // Compares the whole record, so a key tied to another flag fails twice over: the expected
    // member keeps its default and a different one changes.
    expect_reads_as<T>(text, expected);
  }
}

TEST(FileValues, SoundPrefs) {
  // The two alerts differ in every member, and so do the start and end of the quiet hours, so
  // reading one into the other cannot pass. The volumes 0.25 and 0.5 have exact binary forms,
  // which lets them be compared as floats without a tolerance.
  expect_reads_as<SoundPrefs>(R"json({
    "finished": {"on": false, "sound": "pluck", "volume": 0.25, "custom": {"name": "bell.wav", "file": "3.wav"}},
    "needs_you": {"on": true, "sound": "custom", "volume": 0.5, "custom": {"name": "gong.ogg", "file": "4.ogg"}},
    "when": "unfocused", "muted": true, "quiet": {"on": true, "start": "23:30", "end": "06:45"}})json",
                              SoundPrefs{.finished = AlertSetting{.on = false,
                                                                  .sound = AlertSound::Pluck,
                                                                  .volume = 0.25f,
                                                                  .custom = CustomSound{"bell.wav", "3.wav"}},
                                         .needs_you = AlertSetting{.on = true,
                                                                   .sound = AlertSound::Custom,
                                                                   .volume = 0.5f,
                                                                   .custom = CustomSound{"gong.ogg", "4.ogg"}},
                                         .when = NotifyWhen::Unfocused,
                                         .muted = true,
                                         .quiet = QuietHours{.on = true, .start = "23:30", .end = "06:45"}});
}

TEST(FileValues, LayoutAndDetails) {
  // The three widths and the two words all differ from one another, so a swapped pair shows. The
  // widths end in .5, .25 and .75, which a float holds exactly.
  expect_reads_as<ClientLayout>(R"json({
    "sidebar_width": 281.5, "context_width": 320.25, "details_open": true, "zoom_percent": 125,
    "details_width": 410.75, "agent_panel_tab": "library", "library_scope": "workspace"})json",
                                ClientLayout{.sidebar_width = 281.5f,
                                             .context_width = 320.25f,
                                             .details_open = true,
                                             .zoom_percent = 125,
                                             .details_width = 410.75f,
                                             .agent_panel_tab = "library",
                                             .library_scope = "workspace"});
  // These six, together with the seven members set above, make up the 13 fields of ClientLayout. A
  // new flag needs its own line here to be covered.
  expect_flags_apart<ClientLayout>({
      {"sidebar_collapsed", &ClientLayout::sidebar_collapsed},
      {"context_open", &ClientLayout::context_open},
      {"run_by_kind", &ClientLayout::run_by_kind},
      {"run_show_vasdel", &ClientLayout::run_show_vasdel},
      {"library_workspace", &ClientLayout::library_workspace},
      {"pulls_by_space", &ClientLayout::pulls_by_space},
  });

  // Only the list is given, so the panel's flags must all keep their defaults. They are flipped
  // one by one below.
  expect_reads_as<DetailsPrefs>(R"json({"library_closed": ["branches", "files"]})json",
                                DetailsPrefs{.library_closed = {"branches", "files"}});
  expect_flags_apart<DetailsPrefs>({
      {"summary_open", &DetailsPrefs::summary_open},
      {"steps_open", &DetailsPrefs::steps_open},
      {"in_progress_open", &DetailsPrefs::in_progress_open},
      {"todo_open", &DetailsPrefs::todo_open},
      {"done_open", &DetailsPrefs::done_open},
      {"files_open", &DetailsPrefs::files_open},
      {"quote_open", &DetailsPrefs::quote_open},
  });
}

TEST(FileValues, SessionPieces) {
  // Every id is used once, so a pin filed under the wrong window key, or a space id read as a tab
  // id, gives a different record.
  expect_reads_as<Folds>(R"json({
    "collapsed": ["space-1", "group-2"], "open_folders": ["/docs", "/docs/old"],
    "tab_pins": {"w1": [{"space_id": "space-3", "tab_id": "tab-4"}], "w2": [{"space_id": "space-5", "tab_id": "tab-6"}]}
  })json",
                         Folds{.collapsed = {"space-1", "group-2"},
                               .open_folders = {"/docs", "/docs/old"},
                               .tab_pins = {{"w1", {Pin{"space-3", "tab-4"}}}, {"w2", {Pin{"space-5", "tab-6"}}}}});

  // The closed part of a tab entry is held as a JSON value, so the expected one is parsed from its
  // own text. The parse has to be checked before the result is dereferenced, and the value is
  // moved into the expectation below, so it must not be used after that.
  auto closed = json::parse(R"({"tabId":"tab-9","panes":2})");
  ASSERT_TRUE(closed.has_value());
  expect_reads_as<ClosedEntry>(R"json({"kind": "tab", "label": "Server", "closed": {"tabId": "tab-9", "panes": 2}})json",
                               ClosedEntry::Tab{"Server", std::move(*closed)});
  // The kind decides which members are read: a terminal entry carries its folder where a tab entry
  // carries the closed JSON.
  expect_reads_as<ClosedEntry>(R"json({"kind": "terminal", "label": "zsh", "folder": "/work/app"})json",
                               ClosedEntry::Terminal{"zsh", "/work/app"});
}

TEST(FileValues, EveryKindOfSavedPage) {
  // The kind word alone selects the page type, and the members after it belong to that type.
  // Several words are close, such as doc and document or issue and issues, and they lead to
  // different types, so they have to match whole. A new kind of page needs a row here.
  const struct {
    std::string_view text;
    SavedPage page;
  } cases[] = {
      {R"({"kind": "home"})", SavedPage::Home{}},
      {R"({"kind": "graph"})", SavedPage::Graph{}},
      {R"({"kind": "doc", "path": "notes/plan.md"})", SavedPage::Doc{"notes/plan.md"}},
      {R"({"kind": "document", "id": "doc-7"})", SavedPage::Document{"doc-7"}},
      {R"({"kind": "space", "space": "space-3", "tab": "tab-4", "pane": "pane-5"})",
       SavedPage::Space{"space-3", "tab-4", "pane-5"}},
      {R"({"kind": "canvas"})", SavedPage::Canvas{}},
      {R"({"kind": "list", "list": "agents"})", SavedPage::List{"agents"}},
      {R"({"kind": "folder", "id": "folder-2"})", SavedPage::Folder{"folder-2"}},
      {R"({"kind": "settings", "workspace": "w-9"})", SavedPage::Settings{"w-9"}},
      {R"({"kind": "appsettings", "section": "sounds"})", SavedPage::AppSettings{"sounds"}},
      {R"({"kind": "issues", "view": "backlog"})", SavedPage::Issues{"backlog"}},
      {R"({"kind": "issue", "id": "issue-12"})", SavedPage::Issue{"issue-12"}},
      {R"({"kind": "pullrequest", "space": "space-6", "number": 314})", SavedPage::PullRequest{"space-6", 314}},
      {R"({"kind": "overview", "space": "space-8"})", SavedPage::Overview{"space-8"}},
      {R"({"kind": "pipeline"})", SavedPage::Pipeline{}},
  };
  for (const auto& c : cases) {
    // The rows share one assertion, so the traced text is what tells which page failed.
    SCOPED_TRACE(c.text);
    expect_reads_as<SavedPage>(c.text, c.page);
  }
}

}  // namespace
}  // namespace records
