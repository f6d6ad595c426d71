/*
 * Checks the label an app tab gets for a saved page: its kind, icon and title, worked out from
 * whatever is loaded at the moment. Loaded stands in for the app's data and answers the lookups
 * that tab_label makes, so each test decides what exists and what is missing. The last test covers
 * the cache that supplies an earlier title when a label comes without one.
 */
#include <gtest/gtest.h>

#include "views/app_tabs/tab_label.hpp"

namespace {

using records::AppMode;
using records::LabelSource;
using records::PaneSummary;
using records::SavedPage;
using records::SpaceSummary;
using records::TabSummary;
using views::app_tabs::PageLabel;
namespace label = views::app_tabs::tab_label;

// A pane without a tool counts as one that runs no agent.
PaneSummary pane(std::string id, std::optional<std::string> tool = {}, std::optional<std::string> title = {}) {
  PaneSummary p;
  p.id = std::move(id);
  p.tool = std::move(tool);
  p.title = std::move(title);
  return p;
}

TabSummary tab(std::string id, std::string label, LabelSource source, std::vector<PaneSummary> panes) {
  TabSummary t;
  t.id = std::move(id);
  t.label = std::move(label);
  t.label_source = source;
  t.panes = std::move(panes);
  return t;
}

// The lookups know one issue, one pull request and two documents; other ids get nothing, as for a
// page whose data has not been loaded.
struct Loaded {
  std::vector<SpaceSummary> spaces;
  views::app_tabs::LoadedPages pages(AppMode mode = AppMode::Dev) const {
    views::app_tabs::LoadedPages l;
    l.mode = mode;
    // Captures this and returns pointers into the vector, so the object must outlive the pages it
    // hands out, and the vector must not change while a found space is in use.
    l.find_space = [this](std::string_view id) -> const SpaceSummary* {
      for (const auto& s : spaces)
        if (s.id == id) return &s;
      return nullptr;
    };
    l.loaded_issue = [](std::string_view id) -> std::optional<std::pair<std::string, std::string>> {
      if (id == "i1") return std::pair<std::string, std::string>{"ENG-4", "Fix login"};
      return std::nullopt;
    };
    l.loaded_pull_request_title = [](std::string_view space, std::uint32_t n) -> std::optional<std::string> {
      if (space == "s1" && n == 7) return "Faster start";
      return std::nullopt;
    };
    // An empty title is kept apart from an unknown document here, though both are expected to end
    // as a label without a title.
    l.loaded_document_title = [](std::string_view id) -> std::optional<std::string> {
      if (id == "d1") return "Plans";
      if (id == "d2") return "";
      return std::nullopt;
    };
    return l;
  }
};

TEST(PageLabel, SpacePagesFallBackToWhatStillExists) {
  Loaded loaded;
  SpaceSummary s;
  s.id = "s1";
  s.name = "web";
  // The tabs differ in what can name them: t1 has a name of its own and an agent in its second
  // pane, t2 has a number and an agent without a title, t3 has a number and no panes.
  s.tabs = {tab("t1", "build", LabelSource::Name, {pane("p1"), pane("p2", "claude", "fixing tests")}),
            tab("t2", "3", LabelSource::Number, {pane("p3", "codex", "")}),
            tab("t3", "4", LabelSource::Number, {})};
  loaded.spaces = {s};
  const auto l = loaded.pages();
  auto page = [](std::optional<std::string> tab, std::optional<std::string> pane) {
    return SavedPage(SavedPage::Space{"s1", std::move(tab), std::move(pane)});
  };
  // A closed tab falls back to the first one; its first pane runs no agent.
  EXPECT_EQ(page("gone", std::nullopt).tab_label(l), PageLabel(label::Space{"build", "s1"}));
  // A closed pane falls back to the tab's first pane.
  EXPECT_EQ(page("t1", "gone").tab_label(l), PageLabel(label::Space{"build", "s1"}));
  // A pane with an agent gets its own kind of label that carries the pane. The tab's given name
  // still wins over the agent's title, so it reads "build" and not "fixing tests".
  auto agent = page("t1", "p2").tab_label(l);
  ASSERT_TRUE(std::holds_alternative<label::SpacePane>(agent));
  EXPECT_EQ(std::get<label::SpacePane>(agent).title, "build");
  EXPECT_EQ(std::get<label::SpacePane>(agent).pane.id, "p2");
  // Labelled by number, an agent with an empty title: the space's name.
  EXPECT_EQ(agent.title(), "build");
  EXPECT_EQ(page("t2", std::nullopt).tab_label(l).title(), "web");
  // Without panes there is no agent to ask, and a number is not used as a title, so the space's
  // name stands in for "4".
  EXPECT_EQ(page("t3", std::nullopt).tab_label(l), PageLabel(label::Space{"web", "s1"}));
  // An unlisted space gives a plain label with an icon and no title, which is the blank the title
  // cache can fill.
  EXPECT_EQ(SavedPage(SavedPage::Space{"nope", std::nullopt, std::nullopt}).tab_label(l),
            PageLabel(label::Plain{"space", std::nullopt}));
  EXPECT_EQ(SavedPage(SavedPage::Overview{"s1"}).tab_label(l),
            PageLabel(label::Space{"web · Overview", "s1"}));
}

TEST(PageLabel, PageKindsByIconAndTitle) {
  Loaded loaded;
  const auto l = loaded.pages();
  struct Case {
    SavedPage page;
    const char* icon;
    std::optional<std::string> title;
  };
  // A document path is titled by its last part, so "notes/", where that part is empty, falls back
  // to "Brain". List names are matched with their case: "Pulls" gets the general list label,
  // "pulls" the one for requests. Issue i1 joins key and title into "ENG-4 Fix login", while i2,
  // which is not loaded, has no title.
  const Case cases[] = {
      {SavedPage::Home{}, "home", "Home"},
      {SavedPage::Doc{"notes/ideas.md"}, "brain", "ideas.md"},
      {SavedPage::Doc{"notes/"}, "brain", "Brain"},
      {SavedPage::List{"processes"}, "container", "Processes"},
      {SavedPage::List{"Pulls"}, "list", "Documents"},
      {SavedPage::List{"pulls"}, "pull-request", "Pull & merge requests"},
      {SavedPage::Document{"d1"}, "document", "Plans"},
      {SavedPage::Document{"d2"}, "document", std::nullopt},
      {SavedPage::Folder{"missing"}, "folder", std::nullopt},
      {SavedPage::Issue{"i1"}, "issues", "ENG-4 Fix login"},
      {SavedPage::Issue{"i2"}, "issues", std::nullopt},
      {SavedPage::PullRequest{"s1", 7}, "pull-request", "#7 Faster start"},
      {SavedPage::PullRequest{"s1", 8}, "pull-request", std::nullopt},
      {SavedPage::AppSettings{}, "settings", "Settings"},
      {SavedPage::Settings{"w"}, "settings", "Workspace settings"},
      {SavedPage::Pipeline{}, "pipeline", "Shipping"},
  };
  for (const auto& c : cases) {
    const auto got = c.page.tab_label(l);
    // Stops the test on another kind of label, since std::get would throw on it.
    ASSERT_TRUE(std::holds_alternative<label::Plain>(got)) << c.icon;
    EXPECT_EQ(std::get<label::Plain>(got).icon, c.icon);
    EXPECT_EQ(got.title(), c.title) << c.icon;
  }
  // The same page is worded by mode: "Shipping" in Dev becomes "Progress" in Studio.
  const auto studio = loaded.pages(AppMode::Studio);
  EXPECT_EQ(SavedPage(SavedPage::Pipeline{}).tab_label(studio).title(), "Progress");
  EXPECT_EQ(views::app_tabs::default_page_title(SavedPage::Issues{"all"}, AppMode::Studio), "Requests");
  // The default title needs no loaded data: a request's number is enough for "#12", where
  // tab_label gives no title for a request it cannot find.
  EXPECT_EQ(views::app_tabs::default_page_title(SavedPage::PullRequest{"s", 12}, AppMode::Dev), "#12");
  EXPECT_EQ(views::app_tabs::default_page_title(SavedPage::Issue{""}, AppMode::Dev), "");
}

TEST(TabTitleCache, ALabelWithoutATitleTakesTheTabsLastOneForTheSamePage) {
  // Shared by all the steps below, so their order is part of the test.
  views::app::TabTitles titles;
  const SavedPage space = records::saved_page::Space{"s1", std::nullopt, std::nullopt};
  const SavedPage other = records::saved_page::Space{"s2", std::nullopt, std::nullopt};
  const PageLabel named = label::Space{"build", "s1"};
  const PageLabel blank = label::Plain{"space", std::nullopt};
  struct Step {
    const char* what;
    std::string tab;
    SavedPage page;
    PageLabel given;
    PageLabel expected;
  };
  // The second step stores "build" for t1 on the first space, and the third gets that whole label
  // back, icon and kind included, in place of the blank. The last two change the page or the tab
  // in turn, which shows that both must match before a kept label is used.
  const Step steps[] = {
      {"nothing kept yet", "t1", space, blank, blank},
      {"a title is kept and given back", "t1", space, named, named},
      {"the kept title fills in while the space is not listed", "t1", space, blank, named},
      {"another page of the tab does not take it", "t1", other, blank, blank},
      {"nor does another tab on the same page", "t2", space, blank, blank},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(views::app::cached_tab_label(titles, s.tab, s.page, s.given), s.expected);
  }
}

}  // namespace
