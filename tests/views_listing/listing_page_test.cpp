#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <limits>
#include <optional>
#include <fstream>
#include <map>
#include <set>

#include "../views/root_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/base64.hpp"
#include "core/fs.hpp"
#include "support/fake_host_api.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "support/test_folder.hpp"
#include "ui/kit/root.hpp"
#include "ui/scene.hpp"
#include "ui/services.hpp"
#include "theme/theme.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/menu/page_link.hpp"
#include "views/page_event.hpp"
#include "views/blocks/look.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/listing/listing_page.hpp"

namespace {

records::PullRequestGroup group(std::string space, std::vector<records::PullRequestSummary> prs) {
  records::PullRequestGroup g;
  g.space_id = std::move(space);
  g.pull_requests = std::move(prs);
  return g;
}

namespace fs = std::filesystem;
namespace listing = views::pages::listing;
using listing::ListingPage;
using views::ListingKind;

records::SpaceSummary space(std::string id, std::string name, std::optional<std::string> branch = std::nullopt) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.path = "/src/" + s.name;
    if (branch) {
    s.git = records::GitInfo{};
    s.git->branch = branch;
  }
  return s;
}

records::PullRequestSummary pr(std::uint32_t number, std::string title, std::string author, std::int64_t minutes_ago) {
  records::PullRequestSummary p;
  p.number = number;
  p.title = std::move(title);
  p.url = "https://github.com/acme/api/pull/" + std::to_string(number);
  p.branch = "feat/" + std::to_string(number);
  p.author = std::move(author);
  p.updated_at = state::relative_time::now_millis() - minutes_ago * 60'000;
  return p;
}

// The element id of the row of request `number` of acme's `repository`.
std::string pr_row(std::string_view repository, std::uint32_t number) {
  return "list-pr-https://github.com/acme/" + std::string(repository) + "/pull/" + std::to_string(number);
}

listing::ListingHostData pull_data() {
  listing::ListingHostData d;
  d.spaces = {space("api", "api", "main"), space("web", "web", "main")};
  d.scope_label = "Acme";
  records::PullRequestGroup api = group("api", {pr(90, "Retry webhooks with backoff", "sam", 5),
                                                pr(100, "Upgrade the cluster", "dana", 50),
                                                pr(104, "Tidy the shell aliases", "dana", 90)});
  api.refreshed_at = state::relative_time::now_millis() - 5 * 60'000;
  records::PullRequestGroup web = group("web", {pr(112, "New blog theme", "dana", 20)});
  web.pull_requests[0].url = "https://github.com/acme/web/pull/112";
  web.refreshed_at = state::relative_time::now_millis() - 60'000;
  d.pull_groups = {api, web};
  d.documents_loaded = true;
  d.pulls_loaded = true;
  return d;
}

records::RunningListing running_listing() {
  records::RunningListing l;
  records::SpaceRunning api;
  api.space_id = "api";
  records::RunningProcess server;
  server.pid = 4242;
  server.name = "node";
  server.command = "node server.js";
  server.ports = {3000, 5173};
  server.can_stop = true;
  server.started_at = state::relative_time::now_millis() - 3'600'000;
  server.cpu_percent = 12.4;
  server.memory_bytes = 120ull << 20;
  api.processes.push_back(server);
  records::RunningContainer db;
  db.id = "c1";
  db.name = "api-db-1";
  db.image = "postgres:16";
  db.state = "running";
  api.containers.push_back(db);
  l.spaces.push_back(api);
  l.container_error = "Docker is not running";
  return l;
}

class ListingPageTest : public ::testing::Test {
 protected:
  void open(ListingKind kind, listing::ListingHostData data, float width = 1280, float height = 600) {
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(kind, cx); }, {width, height});
    window.emplace(std::move(w));
    view.emplace(v);
    heard_pages.emplace_back(h.app(), *view, page_events);
    heard_listing.emplace_back(h.app(), *view, listing_events);
    h.app().update_in(*view, &window->window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      views::shared::SectionsState sections;
      sections.path = dir / "sections.json";
      p.use_sections(std::move(sections));
      p.attach_search_and_filters(dir / "filters.json", window->window(), cx);
      p.set_host_data(std::move(data), cx);
    });
    window->draw();
  }
  // The agents page with its filters and its board and canvas views, as the app opens it.
  std::pair<ui::harness::TestWindow, ui::View<ListingPage>> open_agents_board(const listing::ListingHostData& data,
                                                                                float width) {
    auto [w, v] = h.open<ListingPage>(
        [&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; }, {width, 600});
    h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
      p.create_board_and_canvas(0, dir / "agents-view.json", dir / "canvas.json", cx);
      p.set_host_data(data, cx);
    });
    w.draw();
    return {std::move(w), v};
  }
  std::vector<std::string> ids_with(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& e : window->all())
      if (e.id.rfind(prefix, 0) == 0) out.push_back(e.id);
    return out;
  }
  std::string text_of(const std::string& id) const {
    std::string out;
    const auto found = window->find(id);
    if (!found) return out;
    for (const auto& e : window->all())
      if (!e.text.empty() && found->bounds.contains(e.bounds.center())) out += (out.empty() ? "" : " ") + e.text;
    return out;
  }
  void save(const std::string& name) { h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-listing-" + name); }
  // Where a text is drawn within the height of a band (a header row, a group's title).
  std::optional<ui::Bounds> text_in_band(const std::string& text, const ui::Bounds& band) const {
    for (const auto& e : window->find_all_text(text))
      if (e.bounds.center().y > band.top() && e.bounds.center().y < band.bottom()) return e.bounds;
    return std::nullopt;
  }
  // The first process row's stop button clicked: the page's owner is asked to stop its process.
  void expect_the_first_rows_stop_asked() {
    ASSERT_TRUE(window->click("process-stop-api.0"));
    ASSERT_EQ(listing_events.size(), 1u);
    const auto* action = std::get_if<listing::ProcessAction>(&listing_events[0].event);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->action, "stop");
    EXPECT_EQ(std::get<state::running_rows::StopProcess>(action->target).pid, 4242u);
  }
  // The processes table dragged by its sideways bar to its end: whether the first row's stop
  // button came into sight at the table's right.
  bool scroll_processes_to_their_last_column() {
    const auto box = window->bounds("listing-scroll");
    const auto bar = window->bounds("listing-scroll-hscrollbar");
    if (!box || !bar) return false;
    const float y = bar->center().y;
    window->drag({bar->left() + 2, y}, {bar->right() + 200, y});
    return h.run_until([&] {
      window->draw();
      const auto stop = window->bounds("process-stop-api.0");
      return stop && stop->right() <= box->right() + 0.5f;
    });
  }

  test_support::AppDataFolder folder{"vasdel-listing-page-test"};
  const std::filesystem::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ListingPage>> view;
  std::deque<views_test::PageEventRecorder> heard_pages;
  std::deque<test_support::EventRecorder<listing::ListingPageEvent>> heard_listing;
  std::vector<views::PageEvent> page_events;
  std::vector<listing::ListingPageEvent> listing_events;
};

// A toggle is in "filters.json" once clicked, after a search typed just before it, not before it.
TEST_F(ListingPageTest, AFilterToggleIsSavedAtOnceAfterTheSearchTypedBeforeIt) {
  open(ListingKind::pulls, pull_data());
  ASSERT_TRUE(window->click("listing-search"));
  window->type("tidy");
  window->draw();
  ASSERT_TRUE(window->click("pulls-with-agents"));
  auto stored = views::pages::listing::load_list_filters(dir / "filters.json");
  EXPECT_TRUE(stored.pulls.with_agents);
  EXPECT_EQ(stored.pulls.query, "tidy");
  stored = views::pages::listing::load_list_filters(dir / "filters.json");
  EXPECT_TRUE(stored.pulls.with_agents);
  EXPECT_EQ(stored.pulls.query, "tidy");
}

// Every kind that shows the processes controls clears them with "Clear", in memory and in the
// file; the agents and pulls filters stay as they were.
TEST_F(ListingPageTest, ClearEmptiesTheProcessFiltersOfEveryKindThatShowsThem) {
  for (const ListingKind kind : {ListingKind::processes, ListingKind::conversations, ListingKind::documents}) {
    SCOPED_TRACE(static_cast<int>(kind));
    open(kind, listing::ListingHostData{});
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.filters_mut().agents.with_pr = true;
      p.filters_mut().pulls.author = "octo";
      p.filters_mut().processes.top_id = "api";
      p.filters_mut().processes.only_running = true;
      p.filters_mut().processes.query = "node";
      p.clear_filters(window->window(), cx);
    });
    const auto& kept = view->read(h.app()).filters();
    EXPECT_FALSE(kept.processes.top_id);
    EXPECT_FALSE(kept.processes.only_running);
    EXPECT_EQ(kept.processes.query, "");
    EXPECT_TRUE(kept.agents.with_pr);
    EXPECT_EQ(kept.pulls.author, std::optional<std::string>("octo"));
    const auto stored = views::pages::listing::load_list_filters(dir / "filters.json");
    EXPECT_FALSE(stored.processes.top_id);
    EXPECT_FALSE(stored.processes.only_running);
  }
}

// The processes listing draws its bar whole: its search, its kind and space choices and its
// toggle, whose click is saved with the processes' filter. The conversations and documents
// listings share that bar's search.
TEST_F(ListingPageTest, ConversationsAndDocumentsShowTheProcessesControls) {
  for (const ListingKind kind : {ListingKind::processes, ListingKind::conversations, ListingKind::documents}) {
    SCOPED_TRACE(static_cast<int>(kind));
    open(kind, pull_data());
    const auto bar = window->find("processes-filters");
    ASSERT_TRUE(bar);
    const auto search = window->find("listing-search");
    ASSERT_TRUE(search);
    EXPECT_TRUE(bar->bounds.contains(search->bounds.center()));
    if (kind != ListingKind::processes) continue;
    for (const char* id : {"processes-kind", "processes-space", "processes-running-only"}) {
      SCOPED_TRACE(id);
      const auto control = window->find(id);
      ASSERT_TRUE(control);
      EXPECT_TRUE(bar->bounds.contains(control->bounds.center()));
    }
    ASSERT_TRUE(window->click("processes-running-only"));
    EXPECT_TRUE(view->read(h.app()).filters().processes.only_running);
    EXPECT_TRUE(views::pages::listing::load_list_filters(dir / "filters.json").processes.only_running);
    ASSERT_TRUE(window->click("processes-running-only"));
    EXPECT_FALSE(views::pages::listing::load_list_filters(dir / "filters.json").processes.only_running);
  }
}

// A stored kind, space and "Running only" narrow the processes and show as chips there. The
// conversations and documents rows carry none of them: those listings offer neither the controls
// nor the chips, so no filter looks applied over rows it leaves as they are.
TEST_F(ListingPageTest, ProcessFilterChipsShowOnlyWhereTheyFilterTheRows) {
  struct Case {
    ListingKind kind;
    bool offered;
  };
  const Case cases[] = {
      {ListingKind::processes, true},
      {ListingKind::conversations, false},
      {ListingKind::documents, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    std::ofstream(dir / "filters.json", std::ios::trunc)
        << R"({"processes": {"query": "", "kind": "servers", "top_id": "api", "only_running": true}})";
    auto data = pull_data();
    data.running = running_listing();
    open(c.kind, std::move(data), 1600);
    ASSERT_TRUE(window->find("processes-filters"));
    for (const char* id : {"processes-kind", "processes-space", "processes-running-only", "processes-filters-clear-kind",
                           "processes-filters-clear-space", "processes-filters-clear-running"}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(static_cast<bool>(window->find(id)), c.offered);
    }
    // The query still narrows these rows, and its chip stays.
    ASSERT_TRUE(window->click("listing-search"));
    window->type("tidy");
    window->draw();
    EXPECT_TRUE(window->find("processes-filters-clear-query"));
  }
}

TEST_F(ListingPageTest, PullsSortByAHeaderThenReverseAndSearchNarrowsTheRows) {
  open(ListingKind::pulls, pull_data());
  EXPECT_EQ(ids_with("list-pr-"), (std::vector<std::string>{pr_row("api", 90), pr_row("web", 112), pr_row("api", 100),
                                                             pr_row("api", 104)}));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 4");
  EXPECT_EQ(text_of("pulls-refreshed"), "Refreshed 5m ago");
  save("pulls");

  ASSERT_TRUE(window->click("list-head-1"));
  window->draw();
  EXPECT_EQ(ids_with("list-pr-"), (std::vector<std::string>{pr_row("web", 112), pr_row("api", 90), pr_row("api", 104),
                                                             pr_row("api", 100)}));
  ASSERT_TRUE(window->click("list-head-1"));
  window->draw();
  EXPECT_EQ(ids_with("list-pr-").front(), pr_row("api", 100));

  // The search field narrows the rows as the user types, and says how many of all remain.
  ASSERT_TRUE(window->click("listing-search"));
  window->type("tidy");
  window->draw();
  EXPECT_EQ(ids_with("list-pr-"), (std::vector<std::string>{pr_row("api", 104)}));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 1 of 4");
  EXPECT_TRUE(window->find("pulls-filters-chip-query"));
  save("pulls-searched");

  // What was typed is in "filters.json" and comes back on a new page.
  const auto stored = views::pages::listing::load_list_filters(dir / "filters.json");
  EXPECT_EQ(stored.pulls.query, "tidy");
  EXPECT_EQ(stored.processes.query, "");

  ASSERT_TRUE(window->click("pulls-filters-clear-query"));
  window->draw();
  EXPECT_EQ(ids_with("list-pr-").size(), 4u);
  EXPECT_EQ(views::pages::listing::load_list_filters(dir / "filters.json").pulls.query, "");

  // A row is a link to its request's page: a click opens it, a right click offers a new tab.
  ASSERT_TRUE(window->click(pr_row("web", 112)));
  ASSERT_EQ(page_events.size(), 1u);
  const auto* opened = std::get_if<views::page_event::Open>(&page_events[0].event);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->location, views::PageLocation(views::page_location::PullRequest{"web", 112}));
  const auto row = window->bounds(pr_row("web", 112));
  ASSERT_TRUE(row);
  window->click(row->center(), ui::MouseButton::Right);
  window->draw();
  EXPECT_TRUE(window->find("context-menu-pulls-link-https://github.com/acme/web/pull/112"));
  EXPECT_TRUE(window->find_text("Open in new tab"));
  window->key("escape");
  window->draw();
  ASSERT_FALSE(window->find_text("Open in new tab"));

  // The header's crumbs open their pages in place, and each is that page's link as well.
  ASSERT_TRUE(window->click("crumb-0-Home"));
  ASSERT_EQ(page_events.size(), 2u);
  const auto* home = std::get_if<views::page_event::Open>(&page_events[1].event);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->location, views::PageLocation(views::page_location::Home{}));
  const auto crumb = window->bounds("crumb-0-Home");
  ASSERT_TRUE(crumb);
  window->click(crumb->center(), ui::MouseButton::Right);
  window->draw();
  EXPECT_TRUE(window->find_text("Open in new tab"));
}

// A long list's rows are made on another thread: the page says they are coming rather than that
// there are none, the rows shown before stay until the new ones are in, and only the newest list
// handed over is taken; a short list is taken at once.
TEST_F(ListingPageTest, ALongListsRowsComeFromAnotherThreadAndTheNewestListWins) {
  const auto long_data = [](std::uint32_t count, std::string newest) {
    auto d = pull_data();
    auto& prs = d.pull_groups.edit()[0].pull_requests;
    for (std::uint32_t n = 1000; prs.size() < count; ++n) prs.push_back(pr(n, "Request " + std::to_string(n), "kim", 200 + n));
    prs.push_back(pr(9999, std::move(newest), "kim", 0));
    return d;
  };
  ASSERT_GT(long_data(3000, "x").pull_groups[0].pull_requests.size(), ListingPage::kPullRowsMadeAtOnce);
  open(ListingKind::pulls, long_data(3000, "First list"));
  const auto hand_over = [&](listing::ListingHostData d) {
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(std::move(d), cx); });
    window->draw();
  };
  const auto page = [&]() -> const ListingPage& { return view->read(h.app()); };
  const auto rows_in = [&] {
    return h.run_until([&] {
      window->draw();
      return !page().pull_rows_pending();
    });
  };
  EXPECT_TRUE(page().pull_rows_pending());
  EXPECT_TRUE(window->find("listing-pulls-loading"));
  EXPECT_FALSE(window->find("listing-empty"));
  EXPECT_TRUE(ids_with("list-pr-").empty());
  // A newer list before the first one's rows are in.
  hand_over(long_data(3000, "Second list"));
  ASSERT_TRUE(rows_in());
  EXPECT_EQ(page().pull_rows().size(), 3002u);  // and the other repository's one
  EXPECT_EQ(page().pull_rows().front().title(), "Second list");
  EXPECT_FALSE(window->find("listing-pulls-loading"));
  EXPECT_EQ(ids_with("list-pr-").front(), pr_row("api", 9999));

  hand_over(pull_data());
  EXPECT_FALSE(page().pull_rows_pending());
  EXPECT_EQ(ids_with("list-pr-").size(), 4u);
  hand_over(long_data(2500, "Third list"));
  EXPECT_TRUE(page().pull_rows_pending());
  EXPECT_EQ(ids_with("list-pr-").size(), 4u);
  EXPECT_FALSE(window->find("listing-pulls-loading"));
  ASSERT_TRUE(rows_in());
  EXPECT_EQ(page().pull_rows().front().title(), "Third list");
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 2502");
}

// A long list of requests (past the count made at once) is sorted and filtered on another thread:
// after each click, search or new list the rows shown stay in their order until the new one is in,
// which is the order a short list gets at once, each sort starting from the stored order.
// The long list's extra requests are in the repository the space filter leaves out.
TEST_F(ListingPageTest, ALongRequestsListIsOrderedAsAShortOne) {
  const auto run = [&](bool long_list) {
    SCOPED_TRACE(long_list ? "long" : "short");
    fs::remove(dir / "filters.json");
    auto data = pull_data();
    auto& api = data.pull_groups.edit()[0].pull_requests;
    api.push_back(pr(110, "Upgrade the cluster", "sam", 30));
    api.push_back(pr(111, "Add the cache", "dana", 70));
    if (long_list) {
      auto& web = data.pull_groups.edit()[1].pull_requests;
      for (std::uint32_t n = 0; n <= ListingPage::kPullRowsMadeAtOnce; ++n) {
        web.push_back(pr(5000 + n, "Far request", "kim", 1));
        web.back().url = "https://github.com/acme/web/pull/" + std::to_string(5000 + n);
      }
    }
    open(ListingKind::pulls, data);
    const auto page = [&]() -> const ListingPage& { return view->read(h.app()); };
    const auto rows_in = [&] {
      ASSERT_TRUE(h.run_until([&] {
        window->draw();
        return !page().pull_rows_pending();
      }));
    };
    rows_in();
    const auto order = [&] {
      std::vector<std::string> out;
      for (const auto i : page().visible_pull_rows()) out.emplace_back(page().pull_rows()[i].url());
      return out;
    };
    const auto update = [&](std::function<void(ListingPage&, ui::Context<ListingPage>&)> change) {
      view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { change(p, cx); });
    };
    struct Step {
      std::string what;
      std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"the api repository only",
         [&] {
           update([](ListingPage& p, auto& cx) {
             p.filters_mut().pulls.space_id = "api";
             p.apply_filter_change(cx);
           });
         }},
        {"sorted by title", [&] { update([](ListingPage& p, auto& cx) { p.on_column_header_click(1, cx); }); }},
        {"then by author", [&] { update([](ListingPage& p, auto& cx) { p.on_column_header_click(4, cx); }); }},
        {"a search", [&] { update([](ListingPage& p, auto& cx) { p.set_query("the", cx); }); }},
        {"one more from the host",
         [&] {
           data.pull_groups.edit()[0].pull_requests.push_back(pr(120, "Tidy the cache", "dana", 1));
           update([&](ListingPage& p, auto& cx) { p.set_host_data(data, cx); });
         }},
        {"the search cleared", [&] { update([](ListingPage& p, auto& cx) { p.set_query("", cx); }); }},
        {"by author the other way", [&] { update([](ListingPage& p, auto& cx) { p.on_column_header_click(4, cx); }); }},
        {"unsorted", [&] { update([](ListingPage& p, auto& cx) { p.on_column_header_click(4, cx); }); }},
    };
    std::vector<std::vector<std::string>> out;
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      const auto before = ids_with("list-pr-");
      step.change();
      window->draw();
      if (long_list) {
        EXPECT_TRUE(page().pull_rows_pending());
        EXPECT_EQ(ids_with("list-pr-"), before) << "the rows shown stay in their order until the new one is in";
      }
      rows_in();
      out.push_back(order());
    }
    return out;
  };
  const auto short_list = run(false);
  const auto long_list = run(true);
  ASSERT_EQ(long_list.size(), short_list.size());
  for (std::size_t i = 0; i < short_list.size(); ++i) EXPECT_EQ(long_list[i], short_list[i]) << "after step " << i;
  // By author, dana's requests stand among themselves as stored (most recently updated first), not
  // in the title order shown before.
  EXPECT_EQ(short_list[2], (std::vector<std::string>{"https://github.com/acme/api/pull/100", "https://github.com/acme/api/pull/111",
                                                     "https://github.com/acme/api/pull/104", "https://github.com/acme/api/pull/90",
                                                     "https://github.com/acme/api/pull/110"}));
}

// A header cell shows its column's sort: an arrow and the hover colour on the sorted column only;
// clicks on one column go ascending, descending, unsorted and round again; another column always
// starts ascending.
TEST_F(ListingPageTest, HeaderCellsCycleTheSortAndShowItOnTheSortedColumnOnly) {
  theme::set_ui_zoom_percent(h.app(), 150);
  open(ListingKind::pulls, pull_data(), 1800);
  const auto icons_in = [&](const std::string& id) {
    const auto cell = window->bounds(id);
    EXPECT_TRUE(cell) << id;
    int n = 0;
    for (const auto& op : window->window().scene().ops())
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && cell && cell->contains(svg->bounds.center())) ++n;
    return n;
  };
  const auto painted = [&](const std::string& id) {
    const auto cell = window->find(id);
    return cell && cell->style && cell->style->background.has_value();
  };
  // A fixed column is its width × zoom: "Status" is 96 wide.
  EXPECT_FLOAT_EQ(window->bounds("list-head-0")->size.width, 144.0f);
  // Unsorted: the title's icon only, no background.
  EXPECT_EQ(icons_in("list-head-1"), 1);
  EXPECT_FALSE(painted("list-head-1"));
  const std::vector<views::order::listing::SortDirection> cycle = {views::order::listing::SortDirection::Ascending,
                                                     views::order::listing::SortDirection::Descending, views::order::listing::SortDirection::None,
                                                     views::order::listing::SortDirection::Ascending};
  for (const auto direction : cycle) {
    ASSERT_TRUE(window->click("list-head-1"));
    window->draw();
    EXPECT_EQ(view->read(h.app()).sort().direction, direction);
    const bool sorted = direction != views::order::listing::SortDirection::None;
    EXPECT_EQ(icons_in("list-head-1"), sorted ? 2 : 1);
    EXPECT_EQ(painted("list-head-1"), sorted);
    EXPECT_FALSE(painted("list-head-2"));
  }
  ASSERT_TRUE(window->click("list-head-1"));  // descending now
  ASSERT_TRUE(window->click("list-head-2"));
  window->draw();
  EXPECT_EQ(view->read(h.app()).sort(), (views::order::listing::ListSort{2, views::order::listing::SortDirection::Ascending}));
  EXPECT_EQ(icons_in("list-head-1"), 1);
  // "Updated" is end-aligned: its title ends near the cell's end, inside its 0.75 rem padding.
  const auto updated = window->find_text("Updated");
  ASSERT_TRUE(updated);
  std::optional<ui::Bounds> cell;
  for (int i = 0; i < 8; ++i)
    if (auto b = window->bounds("list-head-" + std::to_string(i)); b && b->contains(updated->bounds.center())) cell = b;
  ASSERT_TRUE(cell);
  EXPECT_GT(updated->bounds.right(), cell->right() - 20.0f);
}

TEST_F(ListingPageTest, TheQueryComesBackOnANewPageAndTheSortDoesNot) {
  open(ListingKind::pulls, pull_data());
  ASSERT_TRUE(window->click("list-head-1"));
  ASSERT_TRUE(window->click("list-head-1"));
  view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query("the", cx); });
  window->draw();
  EXPECT_EQ(ids_with("list-pr-"), (std::vector<std::string>{pr_row("api", 100), pr_row("api", 104), pr_row("web", 112)}));

  // A new page starts unsorted: its requests stand as the host lists them, the query still applied.
  open(ListingKind::pulls, pull_data());
  EXPECT_EQ(view->read(h.app()).sort().direction, views::order::listing::SortDirection::None);
  const auto before = ids_with("list-pr-");
  EXPECT_EQ(before, (std::vector<std::string>{pr_row("web", 112), pr_row("api", 100), pr_row("api", 104)}));
  EXPECT_TRUE(window->find("pulls-filters-chip-query"));

  // One chip's close clears that filter alone and stores the filters at once.
  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    p.filters_mut().pulls.with_agents = true;
    p.apply_filter_change(cx);
  });
  window->draw();
  ASSERT_TRUE(window->click("pulls-filters-clear-agents"));
  window->draw();
  EXPECT_FALSE(window->find("pulls-filters-chip-agents"));
  EXPECT_TRUE(window->find("pulls-filters-chip-query"));
  EXPECT_EQ(ids_with("list-pr-"), before);
  const auto one_cleared = views::pages::listing::load_list_filters(dir / "filters.json").pulls;
  EXPECT_FALSE(one_cleared.with_agents);
  EXPECT_EQ(one_cleared.query, "the");

  // "Clear" after the chips clears every filter of the kind at once, and the chips go with it.
  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    p.filters_mut().pulls.with_agents = true;
    p.apply_filter_change(cx);
  });
  window->draw();
  const auto chip = window->bounds("pulls-filters-chip-agents");
  const auto clear = window->bounds("pulls-filters-clear-all");
  ASSERT_TRUE(chip && clear);
  EXPECT_GT(clear->left(), chip->right());
  ASSERT_TRUE(window->click("pulls-filters-clear-all"));
  window->draw();
  EXPECT_FALSE(window->find("pulls-filters-chip-query"));
  EXPECT_FALSE(window->find("pulls-filters-clear-all"));
  EXPECT_EQ(ids_with("list-pr-").size(), 4u);
  const auto cleared = views::pages::listing::load_list_filters(dir / "filters.json").pulls;
  EXPECT_EQ(cleared.query, "");
  EXPECT_FALSE(cleared.with_agents);
}

// The authors' pictures are asked for as the requests arrive, each once per page, also for a
// request the search leaves out; a row without a picture asks nothing. A picture that came is
// kept under its address; one that did not leaves its address with none, and is not asked again.
TEST_F(ListingPageTest, TheAuthorsPicturesAreAskedForOncePerPageAsTheRequestsArrive) {
  const std::string png = *core::base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
  h.host.route("GET", "/pictures/sam.png", [&](auto&) {
    test_support::Response r;
    r.content_type = "image/png";
    r.body = png;
    return r;
  });
  h.host.route("GET", "/pictures/dana.png", [](auto&) { return test_support::Response::error(404, "no such picture"); });
  h.host.route("GET", "/pictures/kim.png", [](auto&) { return test_support::Response::error(404, "no such picture"); });
  state::PullFilter stored;
  stored.query = "blog";
  (void)views::pages::listing::save_list_filters(dir / "filters.json", stored);
  auto data = pull_data();
  data.pull_groups.edit()[0].pull_requests[0].author_avatar_url = h.host.url() + "/pictures/sam.png";
  data.pull_groups.edit()[0].pull_requests[1].author_avatar_url = h.host.url() + "/pictures/dana.png";
  data.pull_groups.edit()[0].pull_requests[2].author_avatar_url = h.host.url() + "/pictures/dana.png";
  auto again = data;
  open(ListingKind::pulls, std::move(data));
  EXPECT_EQ(ids_with("list-pr-"), (std::vector<std::string>{pr_row("web", 112)}));
  auto avatars = [&]() -> const listing::PullAvatars& { return view->read(h.app()).avatars(); };
  ASSERT_TRUE(h.run_until([&] {
    const auto sam = avatars().find(h.host.url() + "/pictures/sam.png");
    return sam != avatars().end() && sam->second && h.requests_to("GET /pictures/dana.png") == 1;
  }));
  // The same requests again, with one more author: only the new picture is asked for.
  again.scope_label = "All spaces";
  again.pull_groups.edit()[1].pull_requests[0].author_avatar_url = h.host.url() + "/pictures/kim.png";
  view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(std::move(again), cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /pictures/kim.png") == 1; }));
  EXPECT_EQ(h.requests_to("GET /pictures/sam.png"), 1u);
  EXPECT_EQ(h.requests_to("GET /pictures/dana.png"), 1u);
  ASSERT_EQ(avatars().size(), 3u);
  EXPECT_FALSE(avatars().at(h.host.url() + "/pictures/dana.png"));
  EXPECT_EQ(views::ui::remote_image_fetches(h.app()), 0u) << "the page keeps its own pictures";
}

TEST_F(ListingPageTest, StoredFiltersComeBackAndChoicesNoLongerOfferedAreIgnored) {
  state::PullFilter stored;
  stored.query = "blog";
  stored.author = "nobody";
  (void)views::pages::listing::save_list_filters(dir / "filters.json", stored);
  open(ListingKind::pulls, pull_data());
  EXPECT_EQ(ids_with("list-pr-"), (std::vector<std::string>{pr_row("web", 112)}));
  EXPECT_TRUE(window->find_text("All authors"));
  EXPECT_FALSE(window->find("pulls-filters-chip-author"));
  EXPECT_EQ(view->read(h.app()).filters().pulls.author, "nobody") << "kept for when the author is back";

  // A filter that leaves nothing of a non-empty list says so; one with no requests at all says that.
  view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query("nothing matches this", cx); });
  window->draw();
  EXPECT_TRUE(window->find_text("No matches"));
  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    auto d = pull_data();
    d.pull_groups = {};
    d.pulls_loaded = false;
    p.set_host_data(std::move(d), cx);
  });
  window->draw();
  EXPECT_TRUE(window->find("listing-pulls-loading")) << "none is not known before the host has answered";
  EXPECT_EQ(text_of("listing-subtitle").find("\u00b7 0"), std::string::npos) << text_of("listing-subtitle");
  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    auto d = pull_data();
    d.pull_groups = {};
    p.set_host_data(std::move(d), cx);
  });
  window->draw();
  EXPECT_TRUE(window->find_text("No pull requests"));
}

TEST_F(ListingPageTest, BrokenFiltersFileGivesAnEmptySearch) {
  {
    std::ofstream(dir / "filters.json") << "{\"pulls\": {\"query\": 12";
  }
  open(ListingKind::pulls, pull_data());
  EXPECT_EQ(ids_with("list-pr-").size(), 4u);
  EXPECT_FALSE(window->find("pulls-filters-chip-query"));
}

TEST_F(ListingPageTest, RefreshStripFailuresAndButton) {
  auto data = pull_data();
  data.pull_groups.edit()[1].error = "gh: rate limited";
  data.pull_groups.edit()[1].refreshed_at.reset();
  open(ListingKind::pulls, std::move(data));
  EXPECT_EQ(text_of("pulls-failed"), "Could not refresh 1 repository");
  EXPECT_FALSE(window->find("pulls-refreshed")) << "a group never refreshed: no time at all";
  ASSERT_TRUE(window->click("pulls-page-refresh"));
  ASSERT_EQ(listing_events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<listing::ListingPageEvent::RefreshPulls>(listing_events[0].event));

  // The age of the stalest list: "now", so long ago, or past a few weeks the date it was.
  struct Case {
    std::int64_t ago_ms;
    std::string text;
  };
  const std::int64_t now = state::relative_time::now_millis();
  constexpr std::int64_t kDay = 86'400'000LL;
  const Case cases[] = {{20'000, "Refreshed now"},
                        {5 * 60'000, "Refreshed 5m ago"},
                        {3 * kDay, "Refreshed 3d ago"},
                        {35 * kDay - 60'000, "Refreshed 4w ago"}};
  for (const auto& c : cases) {
    auto fresh = pull_data();
    for (auto& g : fresh.pull_groups.edit()) g.refreshed_at = now - c.ago_ms;
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(fresh, cx); });
    window->draw();
    EXPECT_EQ(text_of("pulls-refreshed"), c.text);
  }
  // From the day the age turns into a date, and long after: the date alone, never "Mar 4 ago".
  for (const std::int64_t ago_ms : {35 * kDay, 400 * kDay}) {
    auto old = pull_data();
    for (auto& g : old.pull_groups.edit()) g.refreshed_at = now - ago_ms;
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(old, cx); });
    window->draw();
    const auto dated = text_of("pulls-refreshed");
    EXPECT_EQ(dated, "Refreshed " + state::relative_time::format_ago(now - ago_ms, now)) << ago_ms;
    EXPECT_FALSE(dated.ends_with(" ago")) << dated;
  }
}

TEST_F(ListingPageTest, ProcessesGroupedWithErrorsMenuAndStop) {
  auto data = pull_data();
  data.running = running_listing();
  data.running_count = 2;
  open(ListingKind::processes, std::move(data), 1600);
  EXPECT_TRUE(window->find_text("Docker: Docker is not running"));
  EXPECT_TRUE(window->find("list-section-space.api"));
  EXPECT_TRUE(window->find("list-process-api.0"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 2 running");
  EXPECT_TRUE(window->find_text("12%"));
  EXPECT_TRUE(window->find_text("120 MB"));
  EXPECT_TRUE(window->find("process-restart-api.1"));
  save("processes");

  // Each port is an outlined pill that opens its address in the browser.
  const auto pill = window->find("process-port-api.0-5173");
  ASSERT_TRUE(pill);
  ASSERT_TRUE(window->find("process-port-api.0-3000"));
  EXPECT_LT(window->bounds("process-port-api.0-3000")->origin.x, pill->bounds.origin.x);
  EXPECT_TRUE(window->find_text(":5173"));
  ASSERT_TRUE(window->click("process-port-api.0-5173"));
  {
    const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, "http://localhost:5173");
  }
  window->mouse_move({5, 5});  // the click closed its tooltip until the pointer left it
  window->mouse_move(pill->bounds.center());
  EXPECT_TRUE(h.t.run_until([&] { return window->find_text("Open http://localhost:5173").has_value(); }));
  window->mouse_move({5, 5});

  // The stop button asks the page's owner; so does the row's menu.
  expect_the_first_rows_stop_asked();

  const auto row = window->bounds("list-process-api.0");
  ASSERT_TRUE(row);
  window->click(ui::Point{row->origin.x + 300, row->center().y}, ui::MouseButton::Right);
  window->draw();
  EXPECT_TRUE(window->find("menu-row-Open localhost:3000 in browser"));
  ASSERT_TRUE(window->click("menu-row-Copy address"));
  EXPECT_EQ(h.app().clipboard().read_text(), "http://localhost:3000");
  save("processes-menu");
  // Each port entry opens its own port on the host's machine.
  window->click(ui::Point{row->origin.x + 300, row->center().y}, ui::MouseButton::Right);
  window->draw();
  ASSERT_TRUE(window->click("menu-row-Open localhost:5173 in browser"));
  {
    const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].target, "http://localhost:5173");
  }

  // By kind: a section per kind, folded and unfolded through "sections.json".
  ASSERT_TRUE(window->click("processes-group-by-kind"));
  window->draw();
  EXPECT_TRUE(window->find("list-section-kind.servers"));
  EXPECT_TRUE(window->find("list-section-kind.containers"));
  ASSERT_TRUE(window->click("list-section-kind.servers"));
  window->draw();
  EXPECT_FALSE(window->find("list-process-api.0"));
  EXPECT_TRUE(window->find("list-process-api.1"));
  auto sections = ::shared::load_json_map_file(dir / "sections.json");
  EXPECT_EQ(sections.open.at("processes.kind.servers"), false);

  // A query that matches nothing while processes run.
  view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query("nothing like it", cx); });
  window->draw();
  EXPECT_TRUE(window->find_text("No matches"));
  // Only the choice 1 groups by kind; any other groups by space.
  const std::pair<std::uint8_t, std::uint8_t> choices[] = {{0, 0}, {1, 1}, {7, 0}, {1, 1}, {2, 0}};
  for (const auto& [choice, grouping] : choices) {
    view->update(h.app(), [choice = choice](ListingPage& p, auto& cx) { p.choose_process_grouping(choice, cx); });
    EXPECT_EQ(view->read(h.app()).process_grouping(), grouping) << int(choice);
  }
}

// A container's dot says its state as the row builder gives it: running green, starting amber,
// unhealthy red, and one that exited (or any other state) faint, never the amber of work going on.
TEST_F(ListingPageTest, AContainersDotFollowsItsState) {
  const views::ui::Look look(h.app());
  const auto& c = look.c();
  struct Case {
    const char* state;
    std::optional<std::string> health;
    ui::Hsla dot;
  };
  const Case cases[] = {
      {"running", std::nullopt, views::ui::hsla(c.done())},
      {"running", std::string("starting"), ui::Hsla{0.1326f, 1.0f, 0.4706f, 1.0f}},
      {"running", std::string("unhealthy"), views::ui::hsla(c.danger())},
      {"exited", std::nullopt, views::ui::hsla(c.fg_faint())},
      {"dead", std::nullopt, views::ui::hsla(c.fg_faint())},
  };
  for (const auto& k : cases) {
    auto data = pull_data();
    records::RunningListing running;
    records::SpaceRunning api;
    api.space_id = "api";
    records::RunningContainer container;
    container.id = "c1";
    container.name = "cache";
    container.image = "redis:7";
    container.state = k.state;
    container.health = k.health;
    api.containers.push_back(container);
    running.spaces.push_back(api);
    data.running = running;
    open(ListingKind::processes, std::move(data), 1600);
    const auto box = window->bounds("process-status-api.0");
    ASSERT_TRUE(box) << k.state;
    std::optional<ui::Fill> dot;
    for (const auto& e : window->all())
      if (e.style && e.style->background && e.bounds.size.width < box->size.width && box->contains(e.bounds.center()))
        dot = e.style->background;
    EXPECT_EQ(dot, std::optional<ui::Fill>(k.dot)) << k.state << " " << k.health.value_or("-");
  }
}

TEST_F(ListingPageTest, AProcessNameShowsItsWholeCommandOnOneLineBesideIt) {
  std::string accented = "/srv/";
  for (int i = 0; i < 50; ++i) accented += "\u00e9";
  accented += "/run";
  struct Case {
    const char* name;
    std::string command;
    std::string shown;
  };
  const Case cases[] = {
      {"the command is the name", "web", "web"},
      {"the program's folder stays, white space runs close up", "/usr/local/bin/node   server.js", "web /usr/local/bin/node server.js"},
      // 59 characters in 109 bytes: under the limit, so nothing is cut (nor split inside a character).
      {"characters are counted, not bytes", accented, "web " + accented},
      {"longer than 80 characters", "make  " + std::string(100, 'x'), "web make " + std::string(74, 'x') + "\u2026"},
      // The first 79 characters stand as they are, a blank at the cut too.
      {"cut just after a blank", std::string(78, 'a') + " " + std::string(10, 'b'),
       "web " + std::string(78, 'a') + " \u2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = pull_data();
    data.running = running_listing();
    auto& process = data.running.emplace<records::RunningListing>(running_listing()).spaces[0].processes[0];
    process.label = std::string("web");
    process.command = c.command;
    open(ListingKind::processes, std::move(data), 2400);
    EXPECT_EQ(text_of("process-name-api.0"), c.shown);
  }
}

// Before the host's first listing comes the body stays empty under the filter bar: no bars,
// no error line and no "Nothing running"; the rows come in once the listing does.
TEST_F(ListingPageTest, ProcessesBeforeTheFirstListingLeaveTheBodyEmpty) {
  auto data = pull_data();
  data.running = listing::RunningNotLoaded{};
  open(ListingKind::processes, std::move(data), 1600);
  EXPECT_TRUE(window->find("listing-processes-waiting").has_value());
  EXPECT_FALSE(window->find("listing-processes-loading").has_value());
  EXPECT_FALSE(window->find("listing-empty").has_value());
  EXPECT_FALSE(window->find("processes-error-0").has_value());
  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    auto d = pull_data();
    d.running = running_listing();
    p.set_host_data(std::move(d), cx);
  });
  ASSERT_TRUE(h.run_until([&] { return !view->read(h.app()).rows_pending(); }));
  window->draw();
  EXPECT_FALSE(window->find("listing-processes-waiting").has_value());
  EXPECT_FALSE(ids_with("list-process-").empty());
}

// A long listing (items past the count made at once, the padding this program's own processes,
// which are never listed) has its rows made on another thread: until the first ones come the page
// says they are coming and counts nothing, after a change the rows shown stay until the new ones
// are in, and those are the same as a short listing's.
TEST_F(ListingPageTest, ALongProcessListingKeepsItsRowsWhileTheNewOnesAreMade) {
  const auto listing = [](bool long_list, std::string name) {
    auto l = running_listing();
    l.spaces[0].processes[0].label = std::move(name);
    if (long_list)
      for (std::size_t i = 0; i < ListingPage::kRowsMadeAtOnce; ++i) {
        records::RunningProcess own;
        own.pid = static_cast<std::uint32_t>(10'000 + i);
        own.name = "vasdel";
        own.vasdel = std::string("vasdel heavy queue");
        l.spaces[0].processes.push_back(own);
      }
    return l;
  };
  const auto rows_in = [&] {
    ASSERT_TRUE(h.run_until([&] { return !view->read(h.app()).rows_pending(); }));
    window->draw();
  };
  std::optional<std::pair<std::vector<std::string>, std::string>> short_rows;
  for (const bool long_list : {false, true}) {
    SCOPED_TRACE(long_list ? "long" : "short");
    auto data = pull_data();
    data.running = listing(long_list, "web");
    data.running_count = ListingPage::kRowsMadeAtOnce;
    open(ListingKind::processes, std::move(data), 1600);
    if (long_list) {
      EXPECT_TRUE(window->find("listing-processes-loading").has_value());
      EXPECT_FALSE(window->find("listing-empty").has_value());
      EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 " + std::to_string(ListingPage::kRowsMadeAtOnce) + " running")
          << "the host's count, while the rows are still being made";
      rows_in();
      EXPECT_FALSE(window->find("listing-processes-loading").has_value());
    }
    const auto shown = [&] { return std::pair{ids_with("list-process-"), text_of("process-name-api.0")}; };
    const auto first = shown();
    EXPECT_EQ(first.second.rfind("web", 0), 0u) << first.second;
    view->update(h.app(), [&](ListingPage& p, auto& cx) {
      auto d = pull_data();
      d.running = listing(long_list, "api");
      p.set_host_data(std::move(d), cx);
    });
    window->draw();
    if (long_list) {
      EXPECT_EQ(shown(), first) << "the rows shown before stay until the new ones are in";
      rows_in();
    }
    const auto after = shown();
    EXPECT_EQ(after.second.rfind("api", 0), 0u) << after.second;
    if (!short_rows) short_rows = after;
    else EXPECT_EQ(after, *short_rows);
  }
}

// A failed load says why in one error line with the empty state under it, and the next listing
// takes its place; before the first answer there is neither.
TEST_F(ListingPageTest, AFailedProcessesLoadShowsItsErrorLineOverTheEmptyState) {
  open(ListingKind::processes, pull_data());
  EXPECT_FALSE(window->find("listing-empty")) << "nothing is said before the host has answered";
  EXPECT_FALSE(window->find("processes-error-0"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 0 running");
  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    auto d = pull_data();
    d.running = listing::RunningFailed{"the host's answer could not be read"};
    p.set_host_data(std::move(d), cx);
  });
  window->draw();
  EXPECT_EQ(text_of("processes-error-0"), "Could not load what is running: the host's answer could not be read");
  EXPECT_FALSE(window->find("processes-error-1")) << "one line for the failure";
  EXPECT_TRUE(window->find("listing-empty"));
  EXPECT_TRUE(window->find_text("Nothing running"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 0 running");
  save("processes-failed");

  view->update(h.app(), [&](ListingPage& p, auto& cx) {
    auto d = pull_data();
    d.running = running_listing();
    p.set_host_data(std::move(d), cx);
  });
  window->draw();
  EXPECT_EQ(text_of("processes-error-0"), "Docker: Docker is not running") << "only the listing's own source error";
  EXPECT_FALSE(window->find("processes-error-1"));
  EXPECT_FALSE(window->find("listing-empty"));
  EXPECT_TRUE(window->find("list-process-api.0"));
}

// What runs is asked for every few seconds: an answer like the one shown costs no frame, any
// other does, and the process rows are made again from every answer.
TEST_F(ListingPageTest, ARunningResultDrawsAgainOnlyWhenItDiffersFromTheOneShown) {
  auto with_container_error = running_listing();
  with_container_error.container_error = "Docker stopped";
  struct Case {
    const char* name;
    listing::RunningLoad before, after;
    bool redraws;
    bool rows_after;
    std::size_t count_before = 2, count_after = 2;
  };
  const Case cases[] = {
      {"the same listing again", running_listing(), running_listing(), false, true},
      {"another container error", running_listing(), with_container_error, true, true},
      {"the same failure again", listing::RunningFailed{"refused"}, listing::RunningFailed{"refused"}, false, false},
      {"another failure", listing::RunningFailed{"refused"}, listing::RunningFailed{"timed out"}, true, false},
      {"a failure after a listing", running_listing(), listing::RunningFailed{"refused"}, true, false},
      {"not loaded twice", listing::RunningNotLoaded{}, listing::RunningNotLoaded{}, false, false},
      {"the same listing with another count", running_listing(), running_listing(), true, true, 2, 3},
  };
  for (const auto& c : cases) {
    auto data = pull_data();
    data.running = c.before;
    data.running_count = c.count_before;
    open(ListingKind::processes, data, 1600);
    ASSERT_FALSE(window->window().is_dirty()) << c.name;
    const auto* first_before = h.app().read(*view).process_rows().data();
    data.running = c.after;
    data.running_count = c.count_after;
    view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_host_data(data, cx); });
    EXPECT_EQ(window->window().is_dirty(), c.redraws) << c.name;
    EXPECT_EQ(h.app().read(*view).running_count(), c.count_after) << c.name;
    // Made again from the answer just come, also when it is like the one before (the table drawn
    // still holds the rows before, so the new ones are elsewhere).
    if (c.rows_after) {
      EXPECT_NE(h.app().read(*view).process_rows().data(), first_before) << c.name;
    }
    window->draw();
    EXPECT_EQ(window->find("list-process-api.0").has_value(), c.rows_after) << c.name;
  }
}

// The agents, the requests and the processes keep their own searches, in "filters.json" too, and
// each field says what its search looks at; the conversations and documents listings search with
// the processes' filter: they open with its text and what is typed there is the processes' search.
TEST_F(ListingPageTest, EachKindKeepsItsSearchAndSaysWhatItLooksAt) {
  struct Case {
    ListingKind kind;
    const char* placeholder;
    const char* typed;
    const char* shown;  // the field's text when the listing is opened again at the end
  };
  const std::vector<Case> cases = {
      {ListingKind::agents, "Search name, branch, space, action\u2026", "alpha", "alpha"},
      {ListingKind::pulls, "Search title, number, branch\u2026", "bravo", "bravo"},
      {ListingKind::processes, "Search name, command, port\u2026", "charlie", "charliedeltaecho"},
      {ListingKind::conversations, "Search name, command, port\u2026", "delta", "charliedeltaecho"},
      {ListingKind::documents, "Search name, command, port\u2026", "echo", "charliedeltaecho"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    open(c.kind, pull_data());
    const auto& input = h.app().read(*view).search_input();
    ASSERT_TRUE(input);
    EXPECT_EQ(h.app().read(*input).placeholder_text(), c.placeholder);
    ASSERT_TRUE(window->click("listing-search"));
    window->key("end");
    window->type(c.typed);
    window->draw();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    open(c.kind, pull_data());
    const auto& input = h.app().read(*view).search_input();
    ASSERT_TRUE(input);
    EXPECT_EQ(h.app().read(*input).text(), c.shown);
    EXPECT_EQ(h.app().read(*view).kind_query(), c.shown);
  }
  const auto stored = views::pages::listing::load_list_filters(dir / "filters.json");
  EXPECT_EQ(stored.agents.query, "alpha");
  EXPECT_EQ(stored.pulls.query, "bravo");
  EXPECT_EQ(stored.processes.query, "charliedeltaecho");
}

// A change that leaves the search as it was writes nothing; a real change stores this kind's
// search and keeps the others' records as the file holds them.
TEST_F(ListingPageTest, ATypedSearchEqualToTheStoredOneWritesNothing) {
  const std::string stored_text =
      R"({"agents":{"query":"alpha","state":"working"},"pulls":{"query":"bravo"},"processes":{"query":"charlie"}})";
  std::ofstream(dir / "filters.json", std::ios::trunc) << stored_text;
  open(ListingKind::pulls, pull_data());
  const auto input = h.app().read(*view).search_input();
  ASSERT_TRUE(input);
  EXPECT_EQ(h.app().read(*input).text(), "bravo");
  auto set_text = [&](const char* text) {
    // As typed over the whole field: the input reports its whole text.
    h.app().update(*input, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) {
      s.select_all(cx);
      s.insert(text, cx);
    });
    window->draw();
  };
  set_text("bravo");
  EXPECT_EQ(core::read_file(dir / "filters.json").value_or(""), stored_text);

  set_text("bravo 2");
  const auto stored = views::pages::listing::load_list_filters(dir / "filters.json");
  EXPECT_EQ(stored.pulls.query, "bravo 2");
  EXPECT_EQ(stored.agents.query, "alpha");
  EXPECT_EQ(stored.agents.state, "working");
  EXPECT_EQ(stored.processes.query, "charlie");
}

TEST_F(ListingPageTest, ConversationsAndDocumentsTables) {
  auto data = pull_data();
  records::ConversationSummary c;
  c.id = "c1";
  c.seat = "claude:work";
  c.space_id = "api";
  c.title = "Fix the login timeout";
  c.activity = records::AgentActivity::Working;
  c.last_activity_at = state::relative_time::now_millis() - 60'000;
  data.conversations = {c};
  // One in a worktree of the listed repository, one in a space not listed.
  data.spaces[0].children.push_back(space("api-login", "login-fix", "fix/login"));
  data.spaces[0].children.back().kind = records::SpaceKind::Worktree;
  c.id = "c2";
  c.space_id = "api-login";
  data.conversations.push_back(c);
  c.id = "c3";
  c.space_id = "elsewhere";
  data.conversations.push_back(c);
  open(ListingKind::conversations, data);
  EXPECT_TRUE(window->find("list-conversation-c1"));
  EXPECT_TRUE(window->find("list-conversation-c2"));
  EXPECT_FALSE(window->find("list-conversation-c3"));
  // A worktree's conversation names the repository it belongs to, beside the worktree's branch.
  EXPECT_EQ(text_of("space-list-c2"), "api");
  EXPECT_EQ(text_of("branch-list-c2"), "fix/login");
  // Opening a row writes the agents view preferences back: a file that stores no view gets the
  // list, the first view; a stored view and the other preferences stay as they were.
  namespace pp = state::page_prefs;
  std::filesystem::remove(pp::resolve_overview_path());
  ASSERT_TRUE(window->click("list-conversation-c1"));
  ASSERT_EQ(page_events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<views::page_event::OpenSpace>(page_events[0].event));
  ASSERT_TRUE(std::filesystem::exists(pp::resolve_overview_path()));
  EXPECT_EQ(pp::load_overview_prefs(pp::resolve_overview_path()).view, records::OverviewView::List);
  for (const auto view : {records::OverviewView::Canvas, records::OverviewView::Kanban}) {
    SCOPED_TRACE(static_cast<int>(view));
    state::page_prefs::OverviewPrefs stored;
    stored.view = view;
    stored.history = true;
    ASSERT_TRUE(pp::save_overview_prefs(stored, pp::resolve_overview_path()));
    const auto before = page_events.size();
    ASSERT_TRUE(window->click("list-conversation-c2"));
    EXPECT_EQ(page_events.size(), before + 1);
    EXPECT_EQ(pp::load_overview_prefs(pp::resolve_overview_path()), stored);
  }
  save("conversations");

  open(ListingKind::documents, pull_data());
  EXPECT_TRUE(window->find_text("No documents yet"));
  EXPECT_TRUE(window->find("listing-new-document"));
}

}  // namespace

namespace {

records::DocumentEntry doc(std::string id, std::string title, std::optional<std::string> parent, bool folder) {
  records::DocumentEntry d;
  d.id = std::move(id);
  d.workspace_id = "w-acme";
  d.title = std::move(title);
  d.parent_id = std::move(parent);
  d.kind = folder ? records::DocumentKind::Folder : records::DocumentKind::Document;
  return d;
}

std::vector<std::string> labels(const std::vector<views::ui::BreadcrumbItem>& crumbs) {
  std::vector<std::string> out;
  for (const auto& c : crumbs) out.push_back(c.label);
  return out;
}

TEST_F(ListingPageTest, BreadcrumbsByKindAndThroughAFoldersParents) {
  struct Case {
    const char* name;
    ListingKind kind;
    std::optional<std::string> folder;
    bool gitlab_only = false;
    bool workspace_names = false;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"agents", ListingKind::agents, std::nullopt, false, false, {"Home", "Agents"}},
      {"merge requests", ListingKind::pulls, std::nullopt, true, false, {"Home", "Merge requests"}},
      {"a folder not delivered yet", ListingKind::documents, std::string("nowhere"), false, false, {"Documents", "Folder"}},
      {"three levels, an untitled parent", ListingKind::documents, std::string("f3"), false, false,
       {"Documents", "Specs", "Untitled", "Login"}},
      {"every workspace shown", ListingKind::documents, std::string("f3"), false, true,
       {"Acme", "Documents", "Specs", "Untitled", "Login"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = pull_data();
    data.documents = {doc("f1", "Specs", std::nullopt, true), doc("f2", "", std::string("f1"), true),
                      doc("f3", "Login", std::string("f2"), true), doc("d1", "Timeouts", std::string("f3"), false)};
    if (c.gitlab_only)
      for (auto& g : data.pull_groups.edit()) g.forge = records::Forge::Gitlab;
    if (c.workspace_names) data.workspace_names = std::unordered_map<std::string, std::string>{{"w-acme", "Acme"}};
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(c.kind, cx); });
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      if (c.folder) p.show_folder(*c.folder);
      p.set_host_data(std::move(data), cx);
    });
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { EXPECT_EQ(labels(p.build_breadcrumbs(cx)), c.expected); });
  }
}

TEST(FolderTitles, EachEntryTakesTheTitleOfItsExactKeyOrNone) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  using Titles = std::unordered_map<std::string_view, std::string_view>;
  using Entry = ListingPage::FolderEntry;
  struct Case {
    const char* name;
    Titles titles;
    std::vector<Entry> expected;
  };
  const Entries entries = {{"f1", "Folder"}, {"F2", "Documents"}, {"f3", "Folder"}};
  const Case cases[] = {
      {"an empty table gives no entry a title", {}, {{"f1", "Folder", std::nullopt}, {"F2", "Documents", std::nullopt},
                                                    {"f3", "Folder", std::nullopt}}},
      {"keys match byte for byte, case too, and an empty title is still a title",
       {{"f1", "Specs"}, {"f2", "Other case"}, {"f3", ""}},
       {{"f1", "Folder", "Specs"}, {"F2", "Documents", std::nullopt}, {"f3", "Folder", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListingPage::attach_folder_titles(entries, c.titles), c.expected);
  }
}

TEST_F(ListingPageTest, AFolderListsWhatLiesInItAndTheSearchNarrowsIt) {
  auto data = pull_data();
  data.documents = {doc("f1", "Specs", std::nullopt, true), doc("d1", "Timeouts", std::string("f1"), false),
                    doc("d2", "Rate limits", std::string("f1"), false), doc("d3", "Elsewhere", std::nullopt, false),
                    doc("f2", "Empty", std::nullopt, true)};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage::new_for_folder("f1", cx); }, {1280, 600});
  EXPECT_EQ(v.read(h.app()).kind(), ListingKind::documents);
  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
    p.set_host_data(data, cx);
  });
  w.draw();
  EXPECT_TRUE(w.find("list-doc-d1"));
  EXPECT_TRUE(w.find("list-doc-d2"));
  EXPECT_FALSE(w.find("list-doc-d3"));
  ASSERT_TRUE(w.click("list-doc-d1"));
  v.update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query("RATE", cx); });
  w.draw();
  EXPECT_FALSE(w.find("list-doc-d1"));
  EXPECT_TRUE(w.find("list-doc-d2"));
  v.update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query("nothing", cx); });
  w.draw();
  EXPECT_TRUE(w.find_text("No matches"));

  auto [empty, ev] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::documents, cx); });
  ev.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.show_folder("f2");
    p.set_host_data(data, cx);
  });
  empty.draw();
  EXPECT_TRUE(empty.find_text("This folder is empty"));
  EXPECT_FALSE(empty.find("listing-new-document"));

  // Every document: one at the top level has a dash for its folder.
  auto [all, av] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::documents, cx); }, {1280, 600});
  av.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  all.draw();
  const auto row_texts = [&](const std::string& id) {
    std::vector<std::string> out;
    const auto row = all.bounds(id);
    if (!row) return out;
    for (const auto& e : all.all())
      if (!e.text.empty() && row->contains(e.bounds.center())) out.push_back(e.text);
    return out;
  };
  const auto d1 = row_texts("list-doc-d1");
  ASSERT_GE(d1.size(), 2u);
  EXPECT_EQ(d1[0], "Timeouts");
  EXPECT_EQ(d1[1], "Specs");
  const auto d3 = row_texts("list-doc-d3");
  ASSERT_GE(d3.size(), 2u);
  EXPECT_EQ(d3[0], "Elsewhere");
  EXPECT_EQ(d3[1], "\u2014");
  // A row stands for its page: a middle click hands that page to the window's opener.
  std::vector<records::SavedPage> opened;
  views::page_link::register_page_opener(all.window(), [&](records::SavedPage page, ui::Window&, ui::App&) {
    opened.push_back(std::move(page));
  });
  const auto d3_box = all.bounds("list-doc-d3");
  ASSERT_TRUE(d3_box);
  all.click(d3_box->center(), ui::MouseButton::Middle);
  all.draw();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], records::SavedPage{records::saved_page::Document{"d3"}});
}

}  // namespace

namespace {

records::ConversationSummary agent(std::string id, std::string space, std::string title, records::AgentActivity activity,
                                   std::string seat, int minutes_ago) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.seat = std::move(seat);
  c.space_id = std::move(space);
  c.title = std::move(title);
  c.activity = activity;
  c.last_activity_at = state::relative_time::now_millis() - minutes_ago * 60'000LL;
  c.tab = records::ConversationTab{"tab-" + c.id, 1, "1", records::LabelSource::Agent, 0};
  c.terminal_open = true;
  return c;
}

// The conversations' and the documents' rows make the cells a sort compares when it asks for
// them: a click on a header orders the rows by that column's texts, a document without a listed
// folder after those with one.
TEST_F(ListingPageTest, ConversationsAndDocumentsSortByTheClickedColumn) {
  auto data = pull_data();
  data.conversations = {agent("c2", "api", "Chase the flaky test", records::AgentActivity::Working, "claude:work", 1),
                        agent("c1", "api", "Bump the release notes", records::AgentActivity::Working, "claude:work", 2),
                        agent("c3", "web", "Add the blog feed", records::AgentActivity::Working, "claude:work", 3)};
  data.documents = {doc("f1", "Specs", std::nullopt, true), doc("d1", "Timeouts", std::string("f1"), false),
                    doc("d2", "Rate limits", std::string("f1"), false), doc("d3", "Elsewhere", std::nullopt, false),
                    doc("f2", "Empty", std::nullopt, true)};
  // Newest first, as they stand before a sort: d1, d3, d2.
  data.documents[1].updated_at = 3, data.documents[3].updated_at = 2, data.documents[2].updated_at = 1;
  const struct {
    const char* what;
    ListingKind kind;
    const char* prefix;
    int column;
    std::vector<std::string> expected;
  } cases[] = {
      {"conversations by title", ListingKind::conversations, "list-conversation-", 2,
       {"list-conversation-c3", "list-conversation-c1", "list-conversation-c2"}},
      {"documents by title", ListingKind::documents, "list-doc-", 1, {"list-doc-d3", "list-doc-d2", "list-doc-d1"}},
      {"documents by folder", ListingKind::documents, "list-doc-", 2, {"list-doc-d1", "list-doc-d2", "list-doc-d3"}},
  };
  // A document's row is a link around it: each row once, by the row's own id.
  const auto rows_with = [&](const char* prefix) {
    std::vector<std::string> out;
    for (auto& id : ids_with(prefix))
      if (!id.ends_with("-page") && (out.empty() || out.back() != id)) out.push_back(std::move(id));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.kind, data);
    EXPECT_NE(rows_with(c.prefix), c.expected) << "not in that order before the click";
    ASSERT_TRUE(window->click("list-head-" + std::to_string(c.column)));
    window->draw();
    EXPECT_EQ(rows_with(c.prefix), c.expected);
  }
}

// A codex agent working in a terminal pane of the space's tab.
records::ShellAgent terminal_agent(std::string space, std::string tab, std::string pane) {
  records::ShellAgent a;
  a.space_id = std::move(space);
  a.tab_id = std::move(tab);
  a.pane_id = std::move(pane);
  a.tool = "codex";
  a.activity = records::AgentActivity::Working;
  return a;
}

// The documents' and the conversations' rows are kept from frame to frame: every change they are
// made from shows in the next frame, in the page's order. A long list (records past the count made
// at once, none of them listed: folders, or conversations of a space not shown) has its rows made
// on another thread: until the first ones come the page says they are coming, and after a change
// the rows shown before stay until the new ones are in, which are the same as a short list's.
TEST_F(ListingPageTest, KeptRowsFollowEachChangeTheyAreMadeFrom) {
  struct Kind {
    ListingKind kind;
    std::string prefix;
    std::string title_head;
    std::string loading;
    std::function<void(listing::ListingHostData&, std::string, std::string, std::int64_t)> add;
    std::function<void(listing::ListingHostData&, std::size_t, std::string)> rename;
    std::function<void(listing::ListingHostData&, std::size_t)> pad;
  };
  const std::int64_t now = state::relative_time::now_millis();
  const std::vector<Kind> kinds = {
      {ListingKind::documents, "list-doc-", "list-head-1", "listing-documents-loading",
       [](listing::ListingHostData& d, std::string id, std::string title, std::int64_t at) {
         d.documents.push_back(doc(std::move(id), std::move(title), std::nullopt, false));
         d.documents.back().updated_at = at;
       },
       [](listing::ListingHostData& d, std::size_t i, std::string title) { d.documents[i].title = std::move(title); },
       [](listing::ListingHostData& d, std::size_t n) {
         for (std::size_t i = 0; i < n; ++i) d.documents.push_back(doc("f" + std::to_string(i), "Folder", std::nullopt, true));
       }},
      {ListingKind::conversations, "list-conversation-", "list-head-2", "listing-conversations-loading",
       [](listing::ListingHostData& d, std::string id, std::string title, std::int64_t at) {
         records::ConversationSummary c;
         c.id = std::move(id);
         c.space_id = "api";
         c.title = std::move(title);
         c.last_activity_at = at;
         d.conversations.push_back(std::move(c));
       },
       [](listing::ListingHostData& d, std::size_t i, std::string title) { d.conversations[i].title = std::move(title); },
       [](listing::ListingHostData& d, std::size_t n) {
         for (std::size_t i = 0; i < n; ++i) {
           records::ConversationSummary c;
           c.id = "elsewhere-" + std::to_string(i);
           c.space_id = "elsewhere";
           d.conversations.push_back(std::move(c));
         }
       }},
  };
  for (const auto& [k, long_list] : std::vector<std::pair<Kind, bool>>{
           {kinds[0], false}, {kinds[1], false}, {kinds[0], true}, {kinds[1], true}}) {
    SCOPED_TRACE(k.prefix + (long_list ? " long" : " short"));
    auto data = pull_data();
    data.conversations.clear();
    k.add(data, "1", "Beta", now - 1000);
    k.add(data, "2", "Alpha", now - 2000);
    k.add(data, "3", "Gamma", now - 3000);
    if (long_list) k.pad(data, ListingPage::kRowsMadeAtOnce);
    open(k.kind, data);
    const auto rows_in = [&] {
      ASSERT_TRUE(h.run_until([&] { return !view->read(h.app()).rows_pending(); }));
      window->draw();
    };
    if (long_list) {
      EXPECT_TRUE(window->find(k.loading).has_value());
      EXPECT_FALSE(window->find("listing-empty").has_value());
      rows_in();
      EXPECT_FALSE(window->find(k.loading).has_value());
    }
    // The rows in sight, top to bottom.
    const auto shown = [&] {
      std::vector<std::pair<float, std::string>> rows;
      for (const std::string id : {"1", "2", "3", "4"})
        if (const auto box = window->bounds(k.prefix + id)) rows.emplace_back(box->top(), id);
      std::ranges::sort(rows);
      std::vector<std::string> ids;
      for (const auto& r : rows) ids.push_back(r.second);
      return ids;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"1", "2", "3"}));
    const auto hand_over = [&] {
      view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_host_data(data, cx); });
    };
    const auto search = [&](std::string query) {
      view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query(std::move(query), cx); });
    };
    struct Step {
      std::string what;
      std::function<void()> change;
      std::vector<std::string> expected;
    };
    const std::vector<Step> steps = {
        {"sorted by title", [&] { ASSERT_TRUE(window->click(k.title_head)); }, {"2", "1", "3"}},
        {"one added by the host",
         [&] {
           k.add(data, "4", "Aardvark", now);
           hand_over();
         },
         {"4", "2", "1", "3"}},
        {"one renamed by the host",
         [&] {
           k.rename(data, 2, "Able");
           hand_over();
         },
         {"4", "3", "2", "1"}},
        {"a search", [&] { search("bet"); }, {"1"}},
        {"the search cleared", [&] { search(""); }, {"4", "3", "2", "1"}},
        {"sorted by title the other way", [&] { ASSERT_TRUE(window->click(k.title_head)); }, {"1", "2", "3", "4"}},
    };
    std::vector<std::string> before = shown();
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      step.change();
      window->draw();
      if (long_list) {
        EXPECT_EQ(shown(), before) << "the rows shown before stay until the new ones are in";
        rows_in();
      }
      EXPECT_EQ(shown(), step.expected);
      before = shown();
    }
  }
}

// A sort starts from the rows' stored order whatever was shown before: sorting by a second column
// leaves the rows it ties in their stored order, not in the first column's. The requests by title,
// then by author, list dana's three as stored (most recently updated first: 112, 100, 104); the
// agents by title, then by space, list api's two as stored.
TEST_F(ListingPageTest, ASortLeavesTiesInTheStoredOrder) {
  auto data = pull_data();
  data.conversations = {agent("c2", "api", "Chase the flaky test", records::AgentActivity::Working, "claude:work", 1),
                        agent("c1", "api", "Bump the release notes", records::AgentActivity::Working, "claude:work", 2),
                        agent("c3", "web", "Add the blog feed", records::AgentActivity::Working, "claude:work", 3)};
  struct Case {
    ListingKind kind;
    std::string prefix;
    std::size_t first, second;
    std::vector<std::string> built, expected;
  };
  const std::vector<Case> cases = {
      {ListingKind::pulls, "list-pr-", 1, 4,
       {pr_row("api", 90), pr_row("web", 112), pr_row("api", 100), pr_row("api", 104)},
       {pr_row("web", 112), pr_row("api", 100), pr_row("api", 104), pr_row("api", 90)}},
      {ListingKind::agents, "list-conversation-", 2, 3, {"list-conversation-c2", "list-conversation-c1", "list-conversation-c3"},
       {"list-conversation-c2", "list-conversation-c1", "list-conversation-c3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    open(c.kind, data);
    EXPECT_EQ(ids_with(c.prefix), c.built);
    ASSERT_TRUE(window->click("list-head-" + std::to_string(c.first)));
    window->draw();
    EXPECT_NE(ids_with(c.prefix), c.built) << "the first column orders the rows otherwise";
    ASSERT_TRUE(window->click("list-head-" + std::to_string(c.second)));
    window->draw();
    EXPECT_EQ(ids_with(c.prefix), c.expected);
    // New host data in the same sort gives the same order.
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
    window->draw();
    EXPECT_EQ(ids_with(c.prefix), c.expected);
    if (c.kind != ListingKind::pulls) continue;
    // A newer request of dana's is stored first among hers, so it comes first among the ties.
    auto more = data;
    more.pull_groups.edit()[0].pull_requests.push_back(pr(120, "Add a cache", "dana", 1));
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(more, cx); });
    window->draw();
    EXPECT_EQ(ids_with(c.prefix), (std::vector<std::string>{pr_row("api", 120), pr_row("web", 112), pr_row("api", 100),
                                                             pr_row("api", 104), pr_row("api", 90)}));
  }
}

// The agents' rows of a long list (past the count made at once; the extra conversations are in a
// space not listed) are made on another thread from the lists shared with the page: until the
// first ones come the page says they are coming, after a change the rows shown before stay until
// the new ones are in, and each build carries on from the last one (its order, the statuses that
// flash, the rows that slide) exactly as a short list's builds do.
TEST_F(ListingPageTest, ALongAgentsListFollowsEachChangeAsAShortOne) {
  struct Seen {
    std::vector<std::string> shown;  // the rows in sight, top to bottom
    std::vector<listing::AgentRow> rows;
    std::vector<std::string> flashes, moves;
    bool operator==(const Seen&) const = default;
  };
  const auto run = [&](bool long_list) {
    SCOPED_TRACE(long_list ? "long" : "short");
    fs::remove(dir / "filters.json");
    auto data = pull_data();
    data.conversations = {agent("a1", "api", "Beta", records::AgentActivity::Working, "claude:work", 1),
                          agent("a2", "api", "Alpha", records::AgentActivity::Idle, "claude:work", 2),
                          agent("a3", "web", "Gamma", records::AgentActivity::Working, "codex:main", 3)};
    if (long_list)
      for (std::size_t i = 0; i < ListingPage::kRowsMadeAtOnce; ++i)
        data.conversations.push_back(agent("elsewhere-" + std::to_string(i), "elsewhere", "Far", records::AgentActivity::Idle,
                                           "claude:work", 9));
    open(ListingKind::agents, data);
    const auto seen = [&] {
      Seen out;
      std::vector<std::pair<float, std::string>> rows;
      for (const auto& e : window->all())
        if (e.id.rfind("list-conversation-", 0) == 0) rows.emplace_back(e.bounds.top(), e.id);
      std::ranges::sort(rows);
      for (const auto& r : rows) out.shown.push_back(r.second);
      const ListingPage& p = view->read(h.app());
      out.rows = p.agent_rows();
      for (const auto& [id, flash] : p.row_motion().flashes) out.flashes.push_back(id);
      for (const auto& [id, move] : p.row_motion().moves) out.moves.push_back(id);
      std::ranges::sort(out.flashes);
      std::ranges::sort(out.moves);
      return out;
    };
    const auto rows_in = [&] {
      ASSERT_TRUE(h.run_until([&] { return !view->read(h.app()).rows_pending(); }));
      window->draw();
    };
    if (long_list) {
      EXPECT_TRUE(window->find("listing-agents-loading").has_value());
      EXPECT_FALSE(window->find("listing-empty").has_value());
      rows_in();
      EXPECT_FALSE(window->find("listing-agents-loading").has_value());
    }
    const auto hand_over = [&] { view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_host_data(data, cx); }); };
    const auto search = [&](std::string query) {
      view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query(std::move(query), cx); });
    };
    struct Step {
      std::string what;
      std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"one added by the host",
         [&] {
           data.conversations.push_back(agent("a4", "web", "Aardvark", records::AgentActivity::Working, "claude:work", 0));
           hand_over();
         }},
        {"one waits for the user",
         [&] {
           data.conversations[1].activity = records::AgentActivity::Blocked;
           hand_over();
         }},
        {"one works again later than the others",
         [&] {
           data.conversations[2].last_activity_at = state::relative_time::now_millis();
           hand_over();
         }},
        {"one gone",
         [&] {
           data.conversations.erase(data.conversations.begin());
           hand_over();
         }},
        {"sorted by title", [&] { ASSERT_TRUE(window->click("list-head-2")); }},
        {"a search", [&] { search("aard"); }},
        {"the search cleared", [&] { search(""); }},
    };
    std::vector<Seen> out{seen()};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      const auto before = seen().shown;
      step.change();
      window->draw();
      if (long_list && view->read(h.app()).rows_pending()) {
        EXPECT_EQ(seen().shown, before) << "the rows shown before stay until the new ones are in";
        rows_in();
      }
      out.push_back(seen());
    }
    return out;
  };
  const auto short_list = run(false);
  const auto long_list = run(true);
  ASSERT_EQ(short_list.size(), long_list.size());
  for (std::size_t i = 0; i < short_list.size(); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i));
    EXPECT_EQ(long_list[i].shown, short_list[i].shown);
    EXPECT_EQ(long_list[i].rows, short_list[i].rows);
    EXPECT_EQ(long_list[i].flashes, short_list[i].flashes);
    EXPECT_EQ(long_list[i].moves, short_list[i].moves);
  }
  // The changes did change what shows: a step that showed nothing new would prove nothing.
  EXPECT_NE(short_list.front().shown, short_list[1].shown);
  EXPECT_FALSE(short_list[2].flashes.empty()) << "the agent that waits for the user flashes";
}

// The agent rows the filter keeps, by id in byte order.
std::vector<std::string> visible_agent_ids(const ListingPage& page) {
  std::vector<std::string> out;
  for (const auto& r : page.visible_agent_rows()) out.push_back(r.id);
  std::ranges::sort(out);
  return out;
}

TEST_F(ListingPageTest, AgentsFilterByStateProviderSpaceAndRequestWithCountsOfAll) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1),
                        agent("c2", "web", "Dark mode settings", records::AgentActivity::Blocked, "codex:main", 2),
                        agent("c3", "api", "Tidy the docs", records::AgentActivity::Idle, "claude:work", 3)};
  data.pull_groups.edit()[0].pull_requests[0].conversation_id = "c3";
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                    {1280, 600});
  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
    p.set_host_data(data, cx);
  });
  w.draw();
  const auto rows = [&] { return visible_agent_ids(v.read(h.app())); };
  EXPECT_EQ(rows(), (std::vector<std::string>{"c1", "c2", "c3"}));
  // Each tool once, by its own name, in name order.
  const auto providers = v.read(h.app()).provider_choices();
  ASSERT_EQ(providers.size(), 2u);
  EXPECT_EQ(providers[0].key, "claude");
  EXPECT_EQ(providers[0].label, "Claude Code");
  EXPECT_EQ(providers[1].key, "codex");
  EXPECT_EQ(providers[1].label, "Codex");
  const auto change = [&](auto f) {
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      f(p.filters_mut().agents);
      p.apply_filter_change(cx);
    });
    w.draw();
  };
  change([](state::AgentFilter& f) { f.state = "working"; });
  EXPECT_EQ(rows(), (std::vector<std::string>{"c1"}));
  EXPECT_TRUE(w.find("agents-filters-chip-state"));
  change([](state::AgentFilter& f) {
    f.state.reset();
    f.provider = "claude";
  });
  EXPECT_EQ(rows(), (std::vector<std::string>{"c1", "c3"}));
  std::string subtitle;
  for (const auto& e : w.all())
    if (e.text.find(" of ") != std::string::npos) subtitle = e.text;
  EXPECT_EQ(subtitle, "Acme \u00b7 2 of 3");
  change([](state::AgentFilter& f) { f.with_pr = true; });
  EXPECT_EQ(rows(), (std::vector<std::string>{"c3"}));
  change([](state::AgentFilter& f) {
    f.with_pr = false;
    f.provider.reset();
    f.space_id = "web";
  });
  EXPECT_EQ(rows(), (std::vector<std::string>{"c2"}));
  change([](state::AgentFilter& f) { f.space_id = "a space that is gone"; });
  EXPECT_EQ(rows().size(), 3u) << "a space no longer offered filters nothing";
  change([](state::AgentFilter& f) { f.query = "LOGIN fix"; });
  EXPECT_EQ(rows(), (std::vector<std::string>{"c1"}));
  change([](state::AgentFilter& f) { f.query = "nothing of the kind"; });
  EXPECT_TRUE(w.find_text("No matches"));
  EXPECT_EQ(views::pages::listing::load_list_filters(dir / "filters.json").agents.query, "nothing of the kind");
  (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-listing-agents-no-match.png");
}

// The search reads a notes space as the "Documents" its rows show; the workspace filter keeps the
// agents of the spaces listed under that workspace.
TEST_F(ListingPageTest, TheAgentsSearchReadsTheNotesSpaceAsDocumentsAndTheWorkspaceFilterKeepsItsSpaces) {
  auto data = pull_data();
  auto notes = space("notes", "vault");
  notes.kind = records::SpaceKind::Brain;
  data.spaces.push_back(notes);
  data.conversations = {agent("c1", "notes", "Plan the week", records::AgentActivity::Working, "claude:work", 1),
                        agent("c2", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 2),
                        agent("c3", "web", "Dark mode settings", records::AgentActivity::Blocked, "codex:main", 3)};
  data.space_workspaces = {{"api", "w-acme"}, {"notes", "w-acme"}, {"web", "w-globex"}};
  data.workspace_names = std::unordered_map<std::string, std::string>{{"w-acme", "Acme Corp"}, {"w-globex", "Globex"}};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                    {1400, 600});
  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
    p.set_host_data(data, cx);
  });
  w.draw();
  const auto rows = [&] { return visible_agent_ids(v.read(h.app())); };
  struct Case {
    const char* query;
    std::optional<std::string> workspace;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"", std::nullopt, {"c1", "c2", "c3"}},
      {"documents", std::nullopt, {"c1"}},
      {"vault", std::nullopt, {}},
      {"", "w-acme", {"c1", "c2"}},
      {"", "w-globex", {"c3"}},
      {"login", "w-acme", {"c2"}},
  };
  for (const auto& c : cases) {
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.filters_mut().agents.query = c.query;
      p.filters_mut().agents.workspace_id = c.workspace;
      p.apply_filter_change(cx);
    });
    w.draw();
    EXPECT_EQ(rows(), c.shown) << c.query << " in " << c.workspace.value_or("every workspace");
  }
}

// With every workspace shown, the space choice offers each space of the chosen workspace, a space
// no agent works in as well, under the space's own name; with none chosen, every workspace's
// spaces, each named with its workspace.
TEST_F(ListingPageTest, TheAgentsSpaceChoiceOffersEverySpaceOfTheChosenWorkspace) {
  auto data = pull_data();
  data.spaces.push_back(space("quiet", "Quiet repo"));
  data.conversations = {agent("c2", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 2),
                        agent("c3", "web", "Dark mode settings", records::AgentActivity::Blocked, "codex:main", 3)};
  data.space_workspaces = {{"api", "w-acme"}, {"quiet", "w-acme"}, {"web", "w-globex"}};
  data.workspace_names = std::unordered_map<std::string, std::string>{{"w-acme", "Acme Corp"}, {"w-globex", "Globex"}};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                    {1400, 600});
  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
    p.set_host_data(data, cx);
  });
  struct Case {
    std::optional<std::string> workspace;
    std::vector<std::string> offered, not_offered;
  };
  const Case cases[] = {
      {"w-acme", {"api", "Quiet repo"}, {"web"}},
      {"w-globex", {"web"}, {"api", "Quiet repo"}},
      {std::nullopt, {"Acme Corp \u203a api", "Acme Corp \u203a Quiet repo", "Globex \u203a web"}, {"api", "web"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workspace.value_or("every workspace"));
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.filters_mut().agents.workspace_id = c.workspace;
      p.apply_filter_change(cx);
    });
    w.draw();
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(w.click("agents-space"));
    w.draw();
    for (const auto& name : c.offered) EXPECT_TRUE(w.find("menu-row-" + name)) << name;
    for (const auto& name : c.not_offered) EXPECT_FALSE(w.find("menu-row-" + name)) << name;
    w.key("escape");
    w.draw();
  }
}

}  // namespace

namespace {

TEST(ProcessDetailsDialog, ShowDetailsListsThePairsAndCopiesTheText) {
  views_test::ViewHarness h;
  std::optional<ui::View<ListingPage>> view;
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_in_root<ListingPage>(
      [](auto& cx) { return ListingPage(ListingKind::processes, cx); }, {1600, 700});
  view = rooted.view;
  root = rooted.root;
  auto window = std::move(rooted.window);
  view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    auto data = pull_data();
    data.running = running_listing();
    p.set_host_data(std::move(data), cx);
  });
  window.draw();
  const auto row = window.bounds("list-process-api.0");
  ASSERT_TRUE(row);
  window.click(ui::Point{row->origin.x + 300, row->center().y}, ui::MouseButton::Right);
  window.draw();
  ASSERT_TRUE(window.click("menu-row-Show details"));
  window.draw();
  EXPECT_TRUE(window.find_text("PID"));
  EXPECT_TRUE(window.find_text("4242"));
  EXPECT_TRUE(window.find_text("localhost:3000, localhost:5173"));
  ASSERT_TRUE(window.click("details-copy"));
  const auto copied = h.app().clipboard().read_text();
  ASSERT_TRUE(copied);
  EXPECT_NE(copied->find("\nPID: 4242\n"), std::string::npos);
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-listing-process-details.png");
  ASSERT_TRUE(window.click("details-ok"));
  window.draw();
  EXPECT_FALSE(window.find("details-ok"));
}

}  // namespace

namespace {

TEST_F(ListingPageTest, HistoryLoadsTheArchivedAgentsOnceEachAndAFailureKeepsWhatShowed) {
  ASSERT_TRUE(h.host.seed(R"({"conversations": [
    {"id": "old-1", "seat": "claude:work", "agentSessionId": "s1", "spaceId": "api", "title": "Drop the cookie",
     "activity": "idle", "terminalOpen": false, "steps": [], "lastActivityAt": 5, "archived": true},
    {"id": "c1", "seat": "claude:work", "agentSessionId": "s2", "spaceId": "api", "title": "Live one",
     "activity": "working", "terminalOpen": true, "steps": [], "lastActivityAt": 9, "archived": true}]})"));
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Live one", records::AgentActivity::Working, "claude:work", 1)};
  // A listing without the board and canvas views (the space overview's) offers no History.
  {
    auto [bare, bv] = h.open<ListingPage>(
        [&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "overview.json", cx); return p; }, {1280, 600});
    h.app().update_in(bv, &bare.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
    bare.draw();
    EXPECT_TRUE(bare.find("list-conversation-c1"));
    EXPECT_FALSE(bare.find("agents-history"));
  }
  auto [w, v] = open_agents_board(data, 1280);
  EXPECT_EQ(v.read(h.app()).agent_rows().size(), 1u);
  // One 24 high segment inside a 1 px padded frame.
  const auto toggle = w.bounds("agents-history");
  ASSERT_TRUE(toggle);
  EXPECT_FLOAT_EQ(toggle->size.height, 24);
  ASSERT_TRUE(w.click("agents-history"));
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).agent_rows().size() == 2; }));
  EXPECT_EQ(h.requests_to("GET /api/conversations?archived=1"), 1u);
  EXPECT_TRUE(state::page_prefs::load_overview_prefs(dir / "agents-view.json").history);

  // Off and on again with a host that fails: the history loaded before stays.
  h.host.route("GET", "/api/conversations", [](const test_support::Request&) {
    return test_support::Response::error(500, "the store is locked");
  });
  ASSERT_TRUE(w.click("agents-history"));
  EXPECT_EQ(v.read(h.app()).agent_rows().size(), 1u);
  ASSERT_TRUE(w.click("agents-history"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations?archived=1") == 2; }));
  h.run_until_idle();
  EXPECT_EQ(v.read(h.app()).agent_rows().size(), 2u);
}

// Turning History on in a list taller than the page scrolls to its end, where the ended agents'
// section it added stands: the click has a visible answer in a small window.
TEST_F(ListingPageTest, HistoryShowsTheEndedSectionItAdds) {
  ASSERT_TRUE(h.host.seed(R"({"conversations": [
    {"id": "old-1", "seat": "claude:work", "agentSessionId": "s1", "spaceId": "api", "title": "Drop the cookie",
     "activity": "idle", "terminalOpen": false, "steps": [], "lastActivityAt": 5, "archived": true}]})"));
  auto data = pull_data();
  data.conversations.clear();
  for (int i = 0; i < 40; ++i)
    data.conversations.push_back(agent("c" + std::to_string(i), "api", "Agent " + std::to_string(i),
                                       records::AgentActivity::Working, "claude:work", i + 1));
  auto [w, v] = open_agents_board(data, 760);
  ASSERT_TRUE(w.click("agents-history"));
  ASSERT_TRUE(h.run_until([&] { return w.find("list-section-ended").has_value(); }));
  EXPECT_TRUE(h.run_until([&] {
    w.draw();
    const auto ended = w.find("list-section-ended");
    return ended && !ended->culled && ended->bounds.top() >= 0 && ended->bounds.bottom() <= 600;
  })) << "the ended section stays below the page's end";
}

// The agents table with the history: the live conversations of the listed spaces and the archived
// ones that are not live, one row each; an agent is still named as the maker of a listed space when
// it runs, or ran, in a space the page does not list.
TEST_F(ListingPageTest, HistoryListsEachConversationOnceAndMakersComeFromEverySpace) {
  ASSERT_TRUE(h.host.seed(R"({"conversations": [
    {"id": "old-1", "seat": "claude:work", "agentSessionId": "s1", "spaceId": "api", "title": "Drop the cookie",
     "activity": "idle", "terminalOpen": false, "steps": [], "lastActivityAt": 5, "archived": true},
    {"id": "c1", "seat": "claude:work", "agentSessionId": "s2", "spaceId": "api", "title": "The archived copy",
     "activity": "idle", "terminalOpen": false, "steps": [], "lastActivityAt": 2, "archived": true},
    {"id": "old-ops", "seat": "claude:work", "agentSessionId": "s3", "spaceId": "ops", "title": "Elsewhere",
     "activity": "idle", "terminalOpen": false, "steps": [], "lastActivityAt": 8, "archived": true},
    {"id": "old-2", "seat": "codex:main", "agentSessionId": "s4", "spaceId": "web", "title": "Drop the banner",
     "activity": "idle", "terminalOpen": false, "steps": [], "lastActivityAt": 7, "archived": true}]})"));
  auto data = pull_data();
  // "api" was made by a live agent of "ops", "web" by the archived one there; "ops" is not listed.
  data.spaces[0].created_by = records::Creator{"m1", std::nullopt, std::nullopt, "ops"};
  data.spaces[1].created_by = records::Creator{"old-ops", std::nullopt, std::nullopt, "ops"};
  auto flagged = agent("f1", "api", "Flagged by the host", records::AgentActivity::Idle, "claude:work", 3);
  flagged.archived = true;
  data.conversations = {agent("c2", "web", "Dark mode settings", records::AgentActivity::Idle, "codex:main", 10),
                        agent("m1", "ops", "Plan the split", records::AgentActivity::Working, "claude:work", 2),
                        flagged,
                        agent("c1", "api", "Live one", records::AgentActivity::Working, "claude:work", 1)};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                    {1280, 600});
  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.create_board_and_canvas(0, dir / "agents-view.json", dir / "canvas.json", cx);
    p.set_host_data(data, cx);
  });
  const auto row_ids = [&] {
    std::vector<std::string> out;
    for (const auto& r : v.read(h.app()).agent_rows()) out.push_back(r.id);
    return out;
  };
  // Without the history the live list is what shows, a conversation the host flags archived too.
  EXPECT_EQ(row_ids(), (std::vector<std::string>{"c1", "c2", "f1"}));
  w.draw();
  EXPECT_TRUE(w.find_text("from Plan the split"));
  EXPECT_FALSE(w.find_text("from Elsewhere"));

  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.set_show_history(true, cx);
    p.save_agent_section_state(state::agent_status::StatusRank::NotRunning, true, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).agent_rows().size() == 5; }));
  // "c1" once, as the live, working one; nothing of "ops"; the archived ones newest first, ahead of
  // "f1", which stood in the table already.
  EXPECT_EQ(row_ids(), (std::vector<std::string>{"c1", "c2", "old-2", "old-1", "f1"}));
  w.draw();
  EXPECT_TRUE(w.find_text("Live one"));
  EXPECT_FALSE(w.find_text("The archived copy"));
  EXPECT_FALSE(w.find("list-conversation-old-ops"));
  EXPECT_TRUE(w.find_text("from Plan the split"));
  EXPECT_TRUE(w.find_text("from Elsewhere"));
}

}  // namespace

namespace {

// In the agents table too an archived agent (shown with the history) opens its note, not its space.
TEST(ConversationRows, AnArchivedAgentOfTheAgentsTableOpensItsNote) {
  // The fold opened below is written into the app's data folder: this test's own.
  test_support::AppDataFolder app_data{"vasdel-archived-agent-note"};
  views_test::ViewHarness h;
  std::optional<ui::View<ListingPage>> view;
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_in_root<ListingPage>([](auto& cx) { return ListingPage(ListingKind::agents, cx); },
                                            {1280, 600});
  view = rooted.view;
  root = rooted.root;
  auto window = std::move(rooted.window);
  std::vector<views::PageEvent> events;
  views_test::PageEventRecorder heard(h.app(), *view, events);
  auto data = pull_data();
  auto old = agent("a1", "api", "Drop the cookie", records::AgentActivity::Idle, "claude:work", 4);
  old.archived = true;
  old.summary = "Removed the cookie.";
  data.conversations = {agent("w1", "api", "Fix the login", records::AgentActivity::Working, "claude:work", 5), old};
  view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.set_host_data(data, cx);
    p.set_show_history(true, cx);
    p.save_agent_section_state(state::agent_status::StatusRank::NotRunning, true, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("list-conversation-a1") && view->read(h.app()).row_motion().moves.empty();
  }));
  ASSERT_TRUE(window.click("list-conversation-a1"));
  window.draw();
  EXPECT_TRUE(window.find("archived-header"));
  EXPECT_TRUE(window.find_text("Removed the cookie."));
  EXPECT_TRUE(events.empty());
}

TEST(ConversationRows, StatusByStateAndAnArchivedOneOpensItsNote) {
  views_test::ViewHarness h;
  std::optional<ui::View<ListingPage>> view;
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_in_root<ListingPage>(
      [](auto& cx) { return ListingPage(ListingKind::conversations, cx); }, {1280, 600});
  view = rooted.view;
  root = rooted.root;
  auto window = std::move(rooted.window);
  auto data = pull_data();
  auto queued = agent("q1", "api", "Waits its turn", records::AgentActivity::Idle, "claude:work", 1);
  queued.waiting = records::AgentWaiting{records::WaitingKind::Queued, "npm test", 2, 0};
  auto done = agent("d1", "api", "All steps done", records::AgentActivity::Idle, "claude:work", 2);
  done.steps = {{"Read", true, false}, {"Change", true, false}};
  auto by_number = agent("n1", "api", "", records::AgentActivity::Working, "codex:main", 3);
  by_number.tab = records::ConversationTab{"tab-n1", 3, "3", records::LabelSource::Number, 1};
  auto old = agent("a1", "api", "Drop the cookie", records::AgentActivity::Idle, "claude:work", 4);
  old.archived = true;
  old.tab.reset();
  old.written_paths = {"/src/api/src/a.rs", "/elsewhere/b.rs"};
  old.summary = "Removed the cookie.";
  data.conversations = {queued, done, by_number, old};
  view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  window.draw();
  EXPECT_TRUE(window.find_text("Tab 3 \u203a 2"));
  // Status sorts: blocked 0, working 1, finished 2, other idle 3, archived 4.
  ASSERT_TRUE(window.click("list-head-0"));
  window.draw();
  std::vector<std::string> order;
  for (const auto& e : window.all())
    if (e.id.rfind("list-conversation-", 0) == 0) order.push_back(e.id.substr(18));
  EXPECT_EQ(order, (std::vector<std::string>{"n1", "d1", "q1", "a1"}));
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-listing-conversations-status.png");

  ASSERT_TRUE(window.click("list-conversation-a1"));
  window.draw();
  EXPECT_TRUE(window.find("archived-header"));
  EXPECT_TRUE(window.find_text("src/a.rs"));
  EXPECT_TRUE(window.find_text("/elsewhere/b.rs"));
}

}  // namespace

namespace {

TEST_F(ListingPageTest, RunnersShowUnderWhatRunsAndFollowTheHost) {
  ASSERT_TRUE(h.host.seed(R"({"runners": {"manager": true, "managerId": "fake-host", "gh": {"ok": true},
    "hosts": [{"host": {"id": "rh-local", "name": "This machine", "transport": "local"},
               "runners": [{"hostId": "rh-local", "name": "acme-api-1", "repo": "acme/api", "labels": [], "arch": "x64",
                            "ephemeral": false, "state": "busy",
                            "currentJob": {"repo": "acme/api", "runId": 9, "attempt": 1, "job": "test", "workflow": "CI",
                                           "event": "push", "startedAt": 1765929000000, "url": "https://github.com/acme/api/actions/runs/9"},
                            "jobs": [{"repo": "acme/api", "runId": 8, "attempt": 1, "job": "build", "workflow": "CI",
                                      "event": "push", "name": "Build", "startedAt": 1765920000000, "finishedAt": 1765920300000,
                                      "jobId": 77, "conclusion": "timed_out",
                                      "url": "https://github.com/acme/api/actions/runs/8/job/77"}]}]}]}})"));
  auto data = pull_data();
  data.running = running_listing();
  open(ListingKind::processes, std::move(data), 1600);
  view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_connection(views::host_api(h.app()), cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find("list-runner-rh-local/acme-api-1").has_value();
  }));
  EXPECT_TRUE(window->find("runners-fold"));
  EXPECT_TRUE(window->find_text("CI / test"));   // its current job
  EXPECT_TRUE(window->find_text("CI / Build"));  // its last job, under it
  EXPECT_TRUE(window->find_text("Timed out"));
  EXPECT_TRUE(window->find_text("acme/api \u00b7 This machine \u00b7 X64"));
  EXPECT_TRUE(window->find("list-runner-job-rh-local/acme-api-1/acme/api/8/1/build/1765920000000"));
  // The runners' rows follow the block's header directly: no column titles of their own.
  EXPECT_FALSE(window->find("runners-head"));
  const auto header = window->bounds("runners-header");
  const auto row = window->bounds("list-runner-rh-local/acme-api-1");
  ASSERT_TRUE(header && row);
  EXPECT_LE(header->bottom(), row->origin.y);
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-listing-runners.png");
  ASSERT_TRUE(window->click("runners-fold"));
  window->draw();
  EXPECT_FALSE(window->find("list-runner-rh-local/acme-api-1"));
  EXPECT_FALSE(::shared::load_json_map_file(dir / "sections.json").open.at("processes.runners"));

  // The host says the runners changed and then fails: the panel goes.
  const auto asked = h.requests_to("GET /api/runners");
  h.host.route("GET", "/api/runners", [](const test_support::Request&) {
    return test_support::Response::error(500, "gh is not logged in");
  });
  state::changes::bump(state::changes::ChangeTopic::runners);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/runners") > asked && !view->read(h.app()).runners(); }));
  window->draw();
  EXPECT_FALSE(window->find("runners-fold"));
}

}  // namespace

namespace {

// A host's runners, each with `jobs` finished jobs, as the host sends them.
std::string runners_seed(std::size_t runners, std::size_t jobs) {
  std::string list;
  for (std::size_t r = 0; r < runners; ++r) {
    std::string job_list;
    for (std::size_t j = 0; j < jobs; ++j)
      job_list += std::string(j ? "," : "") + R"({"repo": "acme/api", "runId": )" + std::to_string(j + 1) +
                  R"(, "attempt": 1, "job": "build", "workflow": "CI", "event": "push", "startedAt": 1765920000000,
                     "finishedAt": 1765920300000, "conclusion": "success", "url": "https://github.com/acme/api/actions"})";
    list += std::string(r ? "," : "") + R"({"hostId": "rh-local", "name": "runner-)" + std::to_string(r) +
            R"(", "repo": "acme/api", "labels": [], "arch": "x64", "ephemeral": false, "state": "idle", "jobs": [)" +
            job_list + "]}";
  }
  return R"({"runners": {"manager": true, "managerId": "fake-host", "gh": {"ok": true},
    "hosts": [{"host": {"id": "rh-local", "name": "This machine", "transport": "local"}, "runners": [)" +
         list + "]}]}}";
}

TEST_F(ListingPageTest, ManyRunnersLeaveTheProcessesTableItsHeightAndScrollUnderTheirHeader) {
  struct Case {
    const char* what;
    std::size_t runners, jobs;
    bool capped;
    float height;   // the window's
    float tallest;  // the most the block takes
  };
  // A short window gives the block a third of its height, a tall one half of the page under the
  // filter bar.
  for (const Case& c : {Case{"two hundred runners scroll", 200, 5, true, 600, 180},
                        Case{"two hundred runners in a tall window", 200, 5, true, 900, 0},
                        Case{"a few runners show whole", 1, 2, false, 600, 180}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(h.host.seed(runners_seed(c.runners, c.jobs)));
    auto data = pull_data();
    data.running = running_listing();
    open(ListingKind::processes, std::move(data), 1440, c.height);
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_connection(views::host_api(h.app()), cx); });
    // The last row of all: the last runner's last job.
    const std::string last = "list-runner-job-rh-local/runner-" + std::to_string(c.runners - 1) + "/acme/api/" +
                             std::to_string(c.jobs) + "/1/build/1765920000000";
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return window->find("runners-panel").has_value();
    }));
    const auto panel = window->bounds("runners-panel");
    const auto table = window->bounds("listing-scroll");
    const auto head = window->bounds("runners-header");
    ASSERT_TRUE(panel && table && head);
    // The block never takes more than its share (a short window keeps most of itself for the
    // processes table), and the table keeps the rest.
    const auto bar_of_filters = window->bounds("listing-search");
    ASSERT_TRUE(bar_of_filters);
    const float tallest = c.tallest > 0 ? c.tallest : 0.5f * (c.height - bar_of_filters->bottom());
    EXPECT_LE(panel->size.height, tallest + 0.5f);
    if (c.capped) {
      EXPECT_GE(panel->size.height, tallest - 24.f) << "the block keeps its share";
    }
    EXPECT_GE(table->size.height, 150.f);
    EXPECT_GE(table->origin.y, panel->bottom() - 0.5f);
    const auto scroller = window->bounds("runners-scroll");
    ASSERT_TRUE(scroller);
    const auto first = window->bounds("list-runner-rh-local/runner-0");
    ASSERT_TRUE(first);
    EXPECT_GE(first->origin.y, head->bottom() - 0.5f);
    if (!c.capped) {
      // Nothing is cut: the block is as tall as its rows.
      const auto row = window->bounds(last);
      ASSERT_TRUE(row);
      EXPECT_NEAR(scroller->bottom(), panel->bottom(), 0.5f);
      EXPECT_LE(first->origin.y + float(c.runners * (1 + c.jobs)) * first->size.height, panel->bottom() + 0.5f);
      continue;
    }
    // The kit's bar says there are more rows than in sight, in a box of the block's own, apart
    // from the table's bar below it.
    const auto bar = window->bounds("runners-scrollbar");
    const auto box = window->bounds("runners-box");
    ASSERT_TRUE(bar && box);
    EXPECT_LE(bar->right(), table->right() - 4.f) << "the block's bar meets the table's at the page's edge";
    EXPECT_GE(table->origin.y, box->bottom() + 4.f) << "the table starts against the block";
    // The rows scroll under the block's headers until the last job shows; the headers stay.
    const auto in_sight = [&] {
      const auto row = window->bounds(last);
      return row && row->origin.y >= scroller->origin.y - 0.5f && row->bottom() <= scroller->bottom() + 0.5f;
    };
    EXPECT_FALSE(in_sight());
    for (int i = 0; i < 400 && !in_sight(); ++i) {
      window->scroll_pixels(scroller->center(), {0.f, -2000.f});
      window->draw();
    }
    EXPECT_TRUE(in_sight());
    const auto head_after = window->bounds("runners-header");
    ASSERT_TRUE(head_after);
    EXPECT_NEAR(head_after->origin.y, head->origin.y, 0.5f);
  }
}

}  // namespace

namespace {

TEST_F(ListingPageTest, TheAgentsPageSwitchesToTheBoardAndTheCanvasAndOpensInTheViewLeft) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.issues = std::make_shared<const std::vector<records::IssueEntry>>();
  data.agents_loaded = true;
  const auto open_page = [&](std::uint8_t requested) {
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                      {1280, 600});
    h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
      p.create_board_and_canvas(requested, dir / "agents-view.json", dir / "canvas.json", cx);
      p.set_host_data(data, cx);
    });
    w.draw();
    return std::pair{std::move(w), v};
  };
  auto [w, v] = open_page(255);
  EXPECT_EQ(v.read(h.app()).agents_view(), 0);
  EXPECT_TRUE(w.find("agents-filters"));
  ASSERT_TRUE(w.click("agents-view-kanban"));
  w.draw();
  EXPECT_TRUE(w.find("listing-board"));
  EXPECT_FALSE(w.find("agents-filters")) << "the board has no filter bar";
  EXPECT_FALSE(w.find("listing-subtitle"));
  ASSERT_TRUE(w.click("agents-view-canvas"));
  w.draw();
  EXPECT_TRUE(w.find("listing-canvas"));
  EXPECT_EQ(state::page_prefs::load_overview_prefs(dir / "agents-view.json").view, records::OverviewView::Canvas);
  (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-listing-agents-canvas.png");

  auto [again, page] = open_page(255);
  EXPECT_EQ(page.read(h.app()).agents_view(), 2) << "the view left last";
  auto [asked, listed] = open_page(0);
  EXPECT_EQ(listed.read(h.app()).agents_view(), 0);
  EXPECT_EQ(state::page_prefs::load_overview_prefs(dir / "agents-view.json").view, records::OverviewView::List)
      << "a view asked for becomes the one kept";
}

// In a window too narrow for the header's count beside the History toggle and the views, the count
// gives way so that the page's name keeps its room; the groups still count their rows. Narrower
// still (the page beside the sidebar), the page's own name stays whole while the header has room
// for it, and is cut only once the room is gone.
TEST_F(ListingPageTest, ANarrowWindowDropsTheAgentsCountBeforeThePageName) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.agents_loaded = true;
  struct Case {
    float width;
    bool counted, whole;
  };
  std::optional<float> whole;
  for (const auto& c : {Case{1280, true, true}, Case{760, false, true}, Case{500, false, true}, Case{490, false, false},
                        Case{470, false, false}}) {
    SCOPED_TRACE(c.width);
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                      {c.width, 600});
    h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.create_board_and_canvas(0, dir / "agents-view.json", dir / "canvas.json", cx);
      p.set_host_data(data, cx);
    });
    w.draw();
    ASSERT_TRUE(w.find("agents-view"));
    EXPECT_EQ(w.find("listing-subtitle").has_value(), c.counted);
    const auto name = w.bounds("crumb-1-Agents");
    const auto history = w.bounds("agents-history");
    ASSERT_TRUE(name && history);
    if (!whole) whole = name->size.width;
    EXPECT_EQ(name->size.width >= *whole - 0.5f, c.whole);
    // Cut, it has no more beside it than the header's gap before its buttons (12 px) and what its
    // "…" leaves of the letter it stands for.
    if (!c.whole) {
      EXPECT_LE(history->left() - name->right(), 16.f) << "the name is cut while room is left beside it";
    }
  }
}

// The conversations come with the spaces and the shell agents in an answer of their own: the
// canvas shows the agents it knows at once, says nothing while it knows none, and has the shell
// agents fitted in when they come, unless the user has moved the camera since.
TEST_F(ListingPageTest, TheAgentsCanvasShowsTheKnownAgentsAndFitsInTheShellAgentsWhenTheyCome) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.conversations[0].terminal_open = true;
  records::ShellAgent shell;
  shell.space_id = "web";
  shell.tab_id = "tab-w1";
  shell.pane_id = "pane-w1";
  shell.tool = "codex";
  shell.title = "Check the bundle size";
  data.spaces_loaded = true;
  const auto known = data;
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "the user moved the camera" : "the camera as the canvas fitted it");
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "agents-view.json", cx); return p; },
                                      {1280, 600});
    auto deliver = [&](const listing::ListingHostData& d) {
      h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
        if (!p.canvas()) p.create_board_and_canvas(2, dir / "agents-view.json", dir / "canvas.json", cx);
        p.set_host_data(d, cx);
      });
      w.draw();
      w.draw();  // the surface's size, known after a frame, lets the canvas fit
    };
    const auto board = [&]() -> const views::canvas::AgentCanvas& { return v.read(h.app()).canvas()->read(h.app()); };
    auto card_ids = [&] {
      std::vector<std::string> ids;
      for (const auto& group : board().cards()) {
        ids.push_back(group.id);
        for (const auto& card : group.children) ids.push_back(card.id);
      }
      return ids;
    };
    data = known;
    data.conversations.clear();
    deliver(data);
    EXPECT_FALSE(board().loaded()) << "no agent known yet";
    EXPECT_FALSE(w.find("canvas-empty"));
    data = known;
    deliver(data);
    ASSERT_TRUE(board().loaded()) << "the conversations' agents show while the shell agents come";
    EXPECT_EQ(card_ids(), (std::vector<std::string>{"space:api", "conversation:c1"}));
    if (moved)
      v.read(h.app()).canvas()->update(h.app(), [](views::canvas::AgentCanvas& c, auto& ccx) { c.pan_by({40, 30}, ccx); });
    w.draw();
    const std::pair before{board().zoom(), board().pan()};
    data.shell_agents = {shell};
    data.agents_loaded = true;
    deliver(data);
    EXPECT_EQ(card_ids(), (std::vector<std::string>{"space:api", "conversation:c1", "space:web", "pane:pane-w1"}));
    const std::pair after{board().zoom(), board().pan()};
    if (moved) {
      EXPECT_EQ(after, before) << "where the user put it";
      continue;
    }
    EXPECT_NE(after, before);
    // The camera is where a fit of every card puts it.
    v.read(h.app()).canvas()->update(h.app(), [](views::canvas::AgentCanvas& c, auto& ccx) { c.fit_to_view(ccx); });
    EXPECT_EQ((std::pair{board().zoom(), board().pan()}), after);
  }
}

}  // namespace

namespace {

TEST_F(ListingPageTest, ANewPageReadsTheFoldsSavedInSectionsJson) {
  views::shared::SectionsState saved;
  saved.path = views::sidebar::resolve_sections_path();
  views::sidebar::save_section_open_state(saved, "agents.idle", false);
  views::sidebar::save_section_open_state(saved, "agents.ended", true);
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {1280, 600});
  using state::agent_status::StatusRank;
  const auto& page = v.read(h.app());
  EXPECT_TRUE(page.is_agent_section_collapsed(StatusRank::Idle));
  EXPECT_FALSE(page.is_agent_section_collapsed(StatusRank::NotRunning));
  EXPECT_FALSE(page.is_agent_section_collapsed(StatusRank::Working));
}

TEST_F(ListingPageTest, AgentSectionsFoldThroughSectionsJsonAndTheFilteredStateShowsOpen) {
  auto data = pull_data();
  auto ended = agent("e1", "api", "Old migration", records::AgentActivity::Idle, "claude:work", 9);
  ended.ended = records::ConversationEnded{900, 0};
  ended.terminal_open = false;
  // No end recorded, but its terminal is closed: it no longer runs, whatever its activity says.
  auto closed = agent("s1", "api", "Stopped halfway", records::AgentActivity::Working, "claude:work", 3);
  closed.terminal_open = false;
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1), ended,
                        closed};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {1280, 600});
  h.app().update_in(v, &w.window(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    views::shared::SectionsState sections;
    sections.path = dir / "sections.json";
    p.use_sections(std::move(sections));
    p.attach_search_and_filters(dir / "filters.json", w.window(), cx);
    p.set_host_data(data, cx);
  });
  w.draw();
  EXPECT_TRUE(v.read(h.app()).is_agent_section_collapsed(state::agent_status::StatusRank::NotRunning));
  EXPECT_FALSE(v.read(h.app()).is_agent_section_collapsed(state::agent_status::StatusRank::Working));
  EXPECT_TRUE(w.find("list-conversation-c1"));
  EXPECT_FALSE(w.find("list-conversation-e1"));
  EXPECT_FALSE(w.find("list-conversation-s1"));
  ASSERT_TRUE(w.click("list-section-working"));
  w.draw();
  EXPECT_FALSE(w.find("list-conversation-c1"));
  EXPECT_EQ(::shared::load_json_map_file(dir / "sections.json").open.at("agents.working"), false);
  // Asking for the ended agents shows their section open, folded or not.
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.filters_mut().agents.state = "ended";
    p.apply_filter_change(cx);
  });
  w.draw();
  EXPECT_TRUE(w.find("list-conversation-e1"));
  EXPECT_TRUE(w.find("list-conversation-s1"));
  ASSERT_TRUE(w.click("list-section-ended"));
  EXPECT_EQ(::shared::load_json_map_file(dir / "sections.json").open.at("agents.ended"), false)
      << "a click stores the opposite of what showed";
}

}  // namespace

namespace {

TEST_F(ListingPageTest, AnAgentThatChangesStatusFlashesOnce) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Idle, "claude:work", 1),
                        agent("c2", "api", "Tidy the docs", records::AgentActivity::Working, "claude:work", 2)};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {1280, 600});
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  EXPECT_TRUE(v.read(h.app()).row_motion().flashes.empty()) << "nothing on the first build";
  auto top_of = [&](const std::string& id) {
    const auto b = w.bounds("list-conversation-" + id);
    return b ? b->top() : std::numeric_limits<float>::quiet_NaN();
  };
  const float c1_before = top_of("c1"), c2_before = top_of("c2");
  data.conversations[0].activity = records::AgentActivity::Blocked;
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  const auto& flashes = v.read(h.app()).row_motion().flashes;
  EXPECT_EQ(flashes.size(), 1u);
  EXPECT_TRUE(flashes.contains("c1"));
  const auto gen = std::to_string(flashes.at("c1").generation);
  EXPECT_TRUE(w.find("flash-list-flash-c1-" + gen));
  EXPECT_FALSE(w.find("flash-list-flash-c2-" + gen));
  // c1 went up from Idle into Needs you, above c2's Working section: each slides from where it
  // stood (a section's header 36, a row 40), the one it passed in the other direction.
  const auto& moves = v.read(h.app()).row_motion().moves;
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_FLOAT_EQ(moves.at("c1").offset, 76.f);
  EXPECT_FLOAT_EQ(moves.at("c2").offset, -76.f);
  EXPECT_TRUE(w.find("slide-c1-" + gen));
  EXPECT_TRUE(w.find("slide-c2-" + gen));
  // Each record goes at its own end: the slides (240 ms) are dropped while the flash (600 ms)
  // still shows.
  const auto flash_until = flashes.at("c1").until;
  EXPECT_LT(moves.at("c1").until, flash_until);
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).row_motion().moves.empty(); }));
  // Read without trusting the machine's pace: a flash may only be gone once its own time is up.
  EXPECT_TRUE(!v.read(h.app()).row_motion().flashes.empty() || core::now() >= flash_until)
      << "the flash stays until its own end, after the slides left";
  // Once their time is up the page drops them by itself and draws the rows in place: each slide
  // started exactly where its row was drawn before.
  ASSERT_TRUE(h.run_until([&] {
    const auto& m = v.read(h.app()).row_motion();
    return m.moves.empty() && m.flashes.empty();
  }));
  w.draw();
  EXPECT_FALSE(w.find("slide-c1-" + gen));
  EXPECT_TRUE(w.find("list-conversation-c1"));
  EXPECT_FLOAT_EQ(c1_before - top_of("c1"), 76.f);
  EXPECT_FLOAT_EQ(c2_before - top_of("c2"), -76.f);

  // Under a column sort the rows stand where the sort puts them: a change still flashes, but
  // nothing slides.
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.on_column_header_click(2, cx); });
  data.conversations[0].activity = records::AgentActivity::Idle;
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  EXPECT_TRUE(v.read(h.app()).row_motion().flashes.contains("c1"));
  EXPECT_TRUE(v.read(h.app()).row_motion().moves.empty());
}

// Only the agents table orders agents: a listing of another kind (the space overview hands its
// listing the space's agents whatever it lists) keeps no agent rows and records no motion, also
// when an agent's status changes.
TEST_F(ListingPageTest, OtherKindsBuildNoAgentRowsAndNoMotions) {
  for (const ListingKind kind : {ListingKind::conversations, ListingKind::pulls, ListingKind::documents,
                                 ListingKind::processes}) {
    listing::ListingData data;
    data.spaces = {space("api", "api", "main")};
    data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Idle, "claude:work", 1),
                          agent("c2", "api", "Tidy the docs", records::AgentActivity::Working, "claude:work", 2)};
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(ListingKind::agents, cx); p.set_view_prefs_file(dir / "overview.json", cx); return p; }, {1280, 600});
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) {
      p.set_scope(kind, cx);
      p.set_sidebar_data(data, cx);
    });
    data.conversations[0].activity = records::AgentActivity::Blocked;
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_sidebar_data(data, cx); });
    const auto& page = v.read(h.app());
    EXPECT_TRUE(page.agent_rows().empty()) << static_cast<int>(kind);
    EXPECT_TRUE(page.row_motion().flashes.empty()) << static_cast<int>(kind);
    EXPECT_TRUE(page.row_motion().moves.empty()) << static_cast<int>(kind);
  }
}

// An agent in a worktree shows the repository in its Space cell: searching that name finds it, and
// so does the worktree's own name.
TEST_F(ListingPageTest, TheAgentsSearchFindsARowByTheSpaceItsRowShows) {
  auto data = pull_data();
  data.spaces[0].children.push_back(space("api-login", "login-fix", "fix/login"));
  data.spaces[0].children.back().kind = records::SpaceKind::Worktree;
  data.conversations = {agent("c1", "api-login", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  open(ListingKind::agents, data, 1400);
  ASSERT_TRUE(window->find_text("Fix the login timeout"));
  const struct {
    const char* query;
    bool found;
  } cases[] = {{"api", true}, {"login-fix", true}, {"fix/login", true}, {"web", false}};
  for (const auto& c : cases) {
    view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query(c.query, cx); });
    window->draw();
    EXPECT_EQ(window->find_text("Fix the login timeout").has_value(), c.found) << c.query;
  }
}

TEST_F(ListingPageTest, TheAgentsTableSharesTheListingHeaderAndTellsEachAgentsStatus) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.conversations[0].last_action = "Bash: cargo test --workspace";
  data.conversations[0].terminal_open = true;
  records::ShellAgent shell;
  shell.space_id = "api";
  shell.tab_id = "tab-p9";
  shell.pane_id = "p9";
  shell.location = "2";
  shell.tool = "codex";
  shell.activity = records::AgentActivity::Blocked;
  data.shell_agents = {shell};
  open(ListingKind::agents, data, 1400);
  const auto painted = [&](const std::string& id) {
    const auto cell = window->find(id);
    return cell && cell->style && cell->style->background.has_value();
  };
  // The titled columns carry their title's icon, and the sorted one its arrow and background.
  EXPECT_TRUE(window->find_text("Last action"));
  EXPECT_FALSE(painted("list-head-2"));
  ASSERT_TRUE(window->click("list-head-2"));
  window->draw();
  EXPECT_TRUE(painted("list-head-2"));
  // "Last action" takes what the fixed columns leave, never less than 320.
  const auto last = window->bounds("list-head-5");
  ASSERT_TRUE(last);
  EXPECT_GE(last->size.width, 320.f);
  // Both kinds of agent say their name and status on their mark and their logo (the terminal agent
  // by its tool and activity alone).
  const auto count_text = [&](std::string_view text) {
    return std::ranges::count_if(window->all(), [&](const auto& e) { return e.text.starts_with(text); });
  };
  struct Case {
    const char* id;
    const char* name;
    const char* phrase;
  };
  const Case cases[] = {
      {"list-status-c1", "Claude Code \u00b7 claude:work", "Working: "},
      {"list-logo-c1", "Claude Code \u00b7 claude:work", "Working: "},
      {"list-status-p9", "Codex", "Needs you"},
      {"list-logo-p9", "Codex", "Needs you"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    window->draw();
    const auto before = count_text(c.name) + count_text(c.phrase);
    const auto mark = window->bounds(c.id);
    ASSERT_TRUE(mark);
    window->mouse_move(mark->center());
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return count_text(c.name) + count_text(c.phrase) >= before + 2;
    }));
    window->mouse_move({2, 2});
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return count_text(c.name) + count_text(c.phrase) == before;
    }));
  }
  // The reported action is the compact line, the whole of it on hover; a terminal agent's says how
  // it was started.
  EXPECT_TRUE(window->find("last-action-c1"));
  EXPECT_TRUE(window->find("last-action-p9"));
  EXPECT_TRUE(window->find_text("Started by hand \u00b7 tab 2"));
}

// An agent working in a worktree of a listed space is one of its agents: the table lists it
// beside the space's own, conversation and terminal agent alike, and counts it in its section.
TEST_F(ListingPageTest, TheAgentsTableHoldsTheAgentsOfTheListedSpacesAndTheirWorktrees) {
  auto data = pull_data();
  data.spaces[0].children.push_back(space("api-login", "login-fix", "fix/login"));
  data.spaces[0].children.back().kind = records::SpaceKind::Worktree;
  data.spaces[0].children.back().children.push_back(space("api-login-deep", "login-deep", "fix/login-deep"));
  data.spaces[0].children.back().children.back().kind = records::SpaceKind::Worktree;
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1),
                        agent("c2", "api-login", "Try the fix", records::AgentActivity::Working, "claude:work", 2),
                        agent("c3", "api-login-deep", "Ask first", records::AgentActivity::Blocked, "claude:work", 3),
                        agent("c4", "elsewhere", "Not listed here", records::AgentActivity::Working, "claude:work", 4)};
  const auto shell = [](std::string pane, std::string space_id) {
    records::ShellAgent a;
    a.space_id = std::move(space_id);
    a.tab_id = "tab-" + pane;
    a.pane_id = std::move(pane);
    a.tool = "codex";
    a.activity = records::AgentActivity::Working;
    return a;
  };
  data.shell_agents = {shell("p1", "api"), shell("p2", "api-login"), shell("p3", "elsewhere")};
  open(ListingKind::agents, data, 1400);
  const struct {
    const char* id;
    bool shown;
  } cases[] = {{"list-status-c1", true},  {"list-status-p1", true},  {"list-status-c2", true}, {"list-status-p2", true},
               {"list-status-c3", true},  {"list-status-c4", false}, {"list-status-p3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(window->find(c.id).has_value(), c.shown);
  }
  EXPECT_EQ(text_of("list-section-working"), "Working 4");
  EXPECT_EQ(text_of("list-section-needs-you"), "Needs you 1");
}

}  // namespace

namespace {

// A tab of "api" that the conversation c1 opened: the agent in it hangs under c1.
void add_tab_opened_by_c1(listing::ListingHostData& data) {
  records::TabSummary child_tab;
  child_tab.id = "tab-c2";
  child_tab.space_id = "api";
  child_tab.created_by = records::Creator{};
  child_tab.created_by->conversation_id = "c1";
  data.spaces[0].tabs.push_back(child_tab);
}

TEST_F(ListingPageTest, ANestedAgentIsMarkedAndNamesTheAgentThatOpenedIt) {
  auto data = pull_data();
  add_tab_opened_by_c1(data);
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1),
                        agent("c2", "api", "Write the timeout tests", records::AgentActivity::Working, "claude:work", 2)};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {1280, 600});
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  EXPECT_TRUE(w.find("list-from-c2"));
  EXPECT_FALSE(w.find("list-from-c1"));
  EXPECT_TRUE(w.find_text("\u21b3"));
  EXPECT_TRUE(w.find_text("from Fix the login timeout"));
}

// A terminal agent names the maker of its own space's tab, though another space has a tab of the
// same id that another agent opened.
TEST_F(ListingPageTest, ATerminalAgentNamesTheMakerOfTheTabInItsOwnSpace) {
  auto data = pull_data();
  const auto tab_opened_by = [](const char* space_id, const char* conversation_id) {
    records::TabSummary tab;
    tab.id = "tab-p1";
    tab.space_id = space_id;
    tab.created_by = records::Creator{};
    tab.created_by->conversation_id = conversation_id;
    return tab;
  };
  data.spaces[0].tabs.push_back(tab_opened_by("api", "c1"));
  data.spaces[1].tabs.push_back(tab_opened_by("web", "c2"));
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1),
                        agent("c2", "web", "Write the timeout tests", records::AgentActivity::Working, "claude:work", 2)};
  data.shell_agents = {terminal_agent("web", "tab-p1", "p1")};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {1280, 600});
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  ASSERT_TRUE(w.find("list-status-p1"));
  EXPECT_TRUE(w.find_text("from Write the timeout tests"));
  EXPECT_FALSE(w.find_text("from Fix the login timeout"));
}

// A terminal agent has no conversation, yet a search still reads its row: typing its space's name
// keeps it and leaves out the conversation of another space.
TEST_F(ListingPageTest, ASearchKeepsATerminalAgentThatMatches) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.shell_agents = {terminal_agent("web", "tab-p1", "p1")};
  open(ListingKind::agents, data);
  window->draw();
  ASSERT_TRUE(window->find("list-status-p1"));
  ASSERT_TRUE(window->find("list-status-c1"));
  view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_query("web", cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return !window->find("list-status-c1").has_value();
  }));
  EXPECT_TRUE(window->find("list-status-p1")) << "the terminal agent's row was filtered out";
}

// In a narrow column the title keeps its room and the maker's long name gives way, on one line.
TEST_F(ListingPageTest, ANarrowTitleColumnCutsTheMakerNotTheTitle) {
  auto data = pull_data();
  add_tab_opened_by_c1(data);
  const std::string maker = "Fix the login timeout on slow networks behind the corporate proxy";
  data.conversations = {agent("c1", "api", maker, records::AgentActivity::Working, "claude:work", 1),
                        agent("c2", "api", "Add rate limits", records::AgentActivity::Working, "claude:work", 2)};
  auto title_in = [&](float width) {
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {width, 600});
    v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
    w.draw();
    const auto title = w.find_text("Add rate limits");
    const auto from = w.find_text("from " + maker);
    EXPECT_TRUE(title && from);
    return std::pair{title ? title->bounds : ui::Bounds{}, from ? from->bounds : ui::Bounds{}};
  };
  const auto [wide_title, wide_from] = title_in(1600);
  const auto [narrow_title, narrow_from] = title_in(700);
  EXPECT_GT(narrow_title.size.width, 0.f);
  EXPECT_FLOAT_EQ(narrow_title.size.width, wide_title.size.width) << "the title was cut for the maker's name";
  EXPECT_LT(narrow_from.size.width, wide_from.size.width) << "the maker's name did not give way";
  EXPECT_LE(narrow_from.size.height, wide_from.size.height) << "the maker's name wrapped";
}

// An agent nested far below the one that started the chain still shows its title inside the Title
// column of a narrow window: the indent stops growing before it pushes the title out.
TEST_F(ListingPageTest, ADeeplyNestedAgentKeepsItsTitleInItsColumn) {
  auto data = pull_data();
  constexpr int kDepth = 16;
  for (int i = 1; i <= kDepth; ++i) {
    const std::string id = "c" + std::to_string(i);
    data.conversations.push_back(
        agent(id, "api", "Agent " + std::to_string(i), records::AgentActivity::Working, "claude:work", i));
    if (i == 1) continue;
    records::TabSummary tab;
    tab.id = "tab-" + id;
    tab.space_id = "api";
    tab.created_by = records::Creator{};
    tab.created_by->conversation_id = "c" + std::to_string(i - 1);
    data.spaces[0].tabs.push_back(tab);
  }
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {700, 1200});
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  const auto deepest = w.find_text("Agent " + std::to_string(kDepth));
  const auto space_head = w.bounds("list-head-3");  // Status, Agent, Title, then Space
  ASSERT_TRUE(deepest && space_head);
  EXPECT_GT(deepest->bounds.size.width, 20.f);
  EXPECT_LT(deepest->bounds.right(), space_head->left() + 1);
}

// An agent that made another's space names it too, though neither hangs under the other; an agent
// in a space it made itself names nobody.
TEST_F(ListingPageTest, AnAgentInASpaceAnotherAgentMadeNamesThatAgent) {
  auto data = pull_data();
  data.spaces[1].created_by = records::Creator{};
  data.spaces[1].created_by->conversation_id = "c1";
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1),
                        agent("c3", "web", "Check the web build", records::AgentActivity::Working, "claude:work", 2)};
  auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(ListingKind::agents, cx); }, {1280, 600});
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  EXPECT_TRUE(w.find("list-from-c3"));
  EXPECT_TRUE(w.find_text("from Fix the login timeout"));
  EXPECT_FALSE(w.find_text("\u21b3")) << "c3 does not hang under c1";

  data.spaces[1].created_by->conversation_id = "c3";
  v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
  w.draw();
  EXPECT_FALSE(w.find("list-from-c3"));
}

TEST_F(ListingPageTest, AgentsAndConversationsNameTheWorkspaceWhileEveryWorkspaceIsListed) {
  // Globex has an icon of its own (an emoji), which its cells draw; Acme Corp has none.
  records::IconAppearance fox;
  fox.draw = records::icon_shape::Emoji{"\U0001F98A"};
  for (const auto kind : {ListingKind::agents, ListingKind::conversations, ListingKind::pulls}) {
    for (const bool every : {false, true}) {
      SCOPED_TRACE(std::string(listing::list_title(kind, {})) + (every ? ", every workspace" : ""));
      auto data = pull_data();
      data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1),
                            agent("c2", "web", "Dark mode settings", records::AgentActivity::Blocked, "codex:main", 2)};
      data.space_workspaces = {{"api", "w-acme"}, {"web", "w-globex"}};
      data.workspace_icons = {{"w-globex", fox}};
      if (every) data.workspace_names = std::unordered_map<std::string, std::string>{{"w-acme", "Acme Corp"}, {"w-globex", "Globex"}};
      const auto web = listing::lookup_linked_entry(data, "web");
      EXPECT_EQ(web, every ? std::optional(std::pair<std::string, std::string>("w-globex", "Globex")) : std::nullopt);
      EXPECT_EQ(listing::lookup_linked_entry(data, "nowhere"), std::nullopt);
      auto [w, v] = h.open<ListingPage>([&](auto& cx) { return ListingPage(kind, cx); }, {1400, 600});
      v.update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(data, cx); });
      w.draw();
      EXPECT_EQ(static_cast<bool>(w.find_text("Workspace")), every);
      EXPECT_EQ(static_cast<bool>(w.find_text("Globex")), every);
      EXPECT_EQ(static_cast<bool>(w.find_text("Acme Corp")), every);
      EXPECT_EQ(static_cast<bool>(w.find_text("\U0001F98A")), every);
      if (every && kind == ListingKind::pulls)
        h.save_both_themes(w, std::string(VASDEL_BINARY_DIR) + "/views-listing-pulls-workspace-icons");
    }
  }
  const auto columns = listing::agent_columns(true);
  ASSERT_GE(columns.size(), 6u);
  EXPECT_EQ(columns[2].title, "Title");
  EXPECT_EQ(columns[3].title, "Workspace");
  EXPECT_EQ(columns[3].width, 130.f);
  EXPECT_EQ(columns[4].width, 140.f);
  EXPECT_EQ(columns[5].width, 160.f);
}

}  // namespace

namespace {

// Every text drawn inside `area` (the header row by default), and whether it ended cut short
// ("Upd…").
std::vector<std::pair<std::string, bool>> header_titles(const ui::harness::TestWindow& w,
                                                        std::optional<ui::Bounds> area = std::nullopt) {
  std::vector<std::pair<std::string, bool>> out;
  const auto head = area ? area : w.bounds("list-head");
  if (!head) return out;
  for (const auto& op : w.window().scene().ops())
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && head->contains(t->origin + ui::Point{1, 1})) {
      bool cut = t->layout->clamped;
      for (const auto& line : t->layout->lines) cut = cut || line.ellipsis;
      out.emplace_back(t->layout->text, cut);
    }
  return out;
}

// How many icons are drawn inside `area`.
int icons_within(const ui::harness::TestWindow& w, const ui::Bounds& area) {
  int n = 0;
  for (const auto& op : w.window().scene().ops())
    if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && area.contains(svg->bounds.center())) ++n;
  return n;
}

// Down to the width a 900-pixel window leaves beside the sidebar and below it, every table keeps
// each header title whole, a sorted narrow column its title's icon beside the arrow, and the
// column that names its rows wide enough to be read; what does not fit scrolls sideways.
TEST_F(ListingPageTest, NarrowTablesKeepTheirTitlesWholeAndTheirNameColumnReadable) {
  auto data = pull_data();
  data.running = running_listing();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.documents = {doc("d1", "Release plan", std::nullopt, false)};
  // Touched more than a year ago: the Updated column shows a date with its year.
  const std::int64_t long_ago = state::relative_time::now_millis() - 400LL * 24 * 3600 * 1000;
  data.pull_groups.edit()[0].pull_requests[0].updated_at = long_ago;
  data.conversations[0].last_activity_at = long_ago;
  data.documents[0].updated_at = long_ago;
  const std::string dated = state::relative_time::format_ago(long_ago, state::relative_time::now_millis());
  ASSERT_NE(dated.find(", "), std::string::npos);
  // The dated row's time is drawn whole ("Dec 16, 2025" in the 80-pixel column).
  const auto check_date = [&](ListingKind kind) {
    if (kind == ListingKind::processes) return;
    bool drawn = false;
    for (const auto& op : window->window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text.starts_with(dated.substr(0, 3))) {
        drawn = true;
        EXPECT_EQ(t->layout->text, dated);
        for (const auto& line : t->layout->lines) EXPECT_FALSE(line.ellipsis) << dated << " is cut";
      }
    EXPECT_TRUE(drawn) << dated;
  };
  struct Case {
    ListingKind kind;
    std::size_t name_column;
    std::string stem;
  };
  const std::vector<Case> cases = {{ListingKind::pulls, 1, "pulls"},
                                   {ListingKind::agents, 2, "agents"},
                                   {ListingKind::conversations, 2, "conversations"},
                                   {ListingKind::documents, 1, "documents"},
                                   {ListingKind::processes, 1, "processes"}};
  for (const auto& c : cases) {
    for (const float width : {1440.f, 640.f, 420.f}) {
      SCOPED_TRACE(c.stem + " at " + std::to_string(static_cast<int>(width)));
      open(c.kind, data, width);
      for (const bool sorted : {false, true}) {
        if (sorted) {
          // The last column sorted: its arrow needs room too.
          std::size_t last = 0;
          while (window->find("list-head-" + std::to_string(last + 1))) ++last;
          if (c.kind == ListingKind::processes) --last;  // "Actions" does not sort
          // Sorted as its header's click sorts it: on a narrow page the header lies out of sight.
          view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& pcx) { p.on_column_header_click(last, pcx); });
          window->draw();
          // "Updated" (80 wide) keeps its clock, its title and the arrow (seen here when in sight,
          // below once scrolled to; a table that keeps its columns whole may not show it at all).
          const auto head = window->bounds("list-head-" + std::to_string(last));
          ASSERT_TRUE(head);
          if (head->right() <= width && head->top() < window->bounds("list-head")->bottom() - 0.5f) {
            EXPECT_EQ(icons_within(*window, *head), 2);
          }
        }
        const auto titles = header_titles(*window);
        ASSERT_FALSE(titles.empty());
        for (const auto& [title, cut] : titles) EXPECT_FALSE(cut) << title << (sorted ? ", sorted" : "");
        const auto name = window->bounds("list-head-" + std::to_string(c.name_column));
        ASSERT_TRUE(name);
        EXPECT_GE(name->size.width, 200.f);
        if (width > 700) check_date(c.kind);
      }
      if (width > 700) continue;
      save("narrow-" + c.stem + "-" + std::to_string(static_cast<int>(width)));
      // Sideways, the header and the rows move as one, and the last column comes into sight.
      std::size_t last = 0;
      while (window->find("list-head-" + std::to_string(last + 1))) ++last;
      const std::string last_head = "list-head-" + std::to_string(last);
      if (window->bounds(last_head)->right() <= width) continue;  // it fits
      const auto row_left = [&] {
        for (const auto& e : window->all())
          if (e.id.starts_with("list-pr-") || e.id.starts_with("list-conv") || e.id.starts_with("list-doc-") ||
              e.id.starts_with("list-process-"))
            return std::optional<float>(e.bounds.left());
        return std::optional<float>();
      };
      ASSERT_TRUE(row_left());
      window->scroll_pixels(window->bounds("list-head-" + std::to_string(c.name_column))->center(), {-2000, 0});
      window->draw();
      EXPECT_NEAR(window->bounds(last_head)->right(), width, 1.f);
      EXPECT_NEAR(*row_left(), window->bounds("list-head")->left(), 1.f);
      EXPECT_LT(*row_left(), -1.f);
      const std::size_t sorted_column = c.kind == ListingKind::processes ? last - 1 : last;
      EXPECT_EQ(icons_within(*window, *window->bounds("list-head-" + std::to_string(sorted_column))), 2);
      for (const auto& [title, cut] : header_titles(*window)) EXPECT_FALSE(cut) << title << ", sorted, scrolled";
      check_date(c.kind);
    }
  }
}

// The conversations and documents tables keep every column whole: whatever the width, the column
// that names the rows stays readable, and a table wider than the page scrolls sideways, as the
// other listings' do, until its last column is in sight, header and row alike.
TEST_F(ListingPageTest, ConversationsAndDocumentsReachEveryColumn) {
  auto data = pull_data();
  data.conversations = {agent("c1", "api", "Fix the login timeout", records::AgentActivity::Working, "claude:work", 1)};
  data.documents = {doc("d1", "Release plan", std::nullopt, false)};
  struct Case {
    ListingKind kind;
    std::string table;
    std::string row;
    std::size_t name_column;
  };
  const std::vector<Case> cases = {{ListingKind::conversations, "listing-conversations-table", "list-conversation-c1", 2},
                                   {ListingKind::documents, "listing-documents-table", "list-doc-d1", 1}};
  for (const auto& c : cases) {
    for (const float width : {500.f, 560.f, 640.f, 760.f, 900.f, 1100.f, 1600.f}) {
      SCOPED_TRACE(c.table + " at " + std::to_string(static_cast<int>(width)));
      open(c.kind, data, width);
      const auto table = window->bounds(c.table);
      const auto head = window->bounds("list-head");
      ASSERT_TRUE(table && head);
      std::size_t columns = 0;
      while (window->find("list-head-" + std::to_string(columns))) ++columns;
      ASSERT_GT(columns, c.name_column);
      // Every column on the header's line: none is left out.
      for (std::size_t i = 0; i < columns; ++i)
        EXPECT_LT(window->bounds("list-head-" + std::to_string(i))->top(), head->bottom() - 0.5f) << "list-head-" << i;
      EXPECT_GE(window->bounds("list-head-" + std::to_string(c.name_column))->size.width, 200.f);
      // Scrolled sideways to its end, the last column's head and the row's last text are in sight.
      for (int i = 0; i < 20; ++i) {
        window->scroll_pixels(table->center(), {-400.f, 0.f});
        window->draw();
      }
      const auto last = window->bounds("list-head-" + std::to_string(columns - 1));
      ASSERT_TRUE(last);
      EXPECT_LE(last->right(), table->right() + 0.5f);
      EXPECT_GE(last->left(), table->left() - 0.5f);
      const auto row = window->bounds(c.row);
      ASSERT_TRUE(row);
      for (const auto& op : window->window().scene().ops()) {
        const auto* t = std::get_if<ui::draw::Text>(&op);
        if (!t || !t->layout || !row->contains(t->origin + ui::Point{1, 1}) || t->origin.x < last->left()) continue;
        EXPECT_LE(t->origin.x + t->layout->width, table->right() + 0.5f) << t->layout->text << " is cut";
      }
    }
  }
}

// A list longer than the window scrolls down to its last row, whichever listing shows it.
TEST_F(ListingPageTest, ALongListScrollsToItsLastRow) {
  auto data = pull_data();
  auto running = running_listing();
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    data.conversations.push_back(agent("c" + n, "api", "Fix the login timeout " + n, records::AgentActivity::Working, "claude:work", i));
    data.documents.push_back(doc("d" + n, "Release plan " + n, std::nullopt, false));
    records::RunningProcess p = running.spaces[0].processes[0];
    p.pid = 5000 + static_cast<std::uint32_t>(i);
    p.command = "node worker.js " + n;
    running.spaces[0].processes.push_back(p);
  }
  data.running = running;
  struct Case {
    ListingKind kind;
    std::string row_prefix;
  };
  const std::vector<Case> cases = {{ListingKind::agents, "list-conversation-"},
                                   {ListingKind::conversations, "list-conversation-"},
                                   {ListingKind::documents, "list-doc-"},
                                   {ListingKind::processes, "list-process-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row_prefix);
    open(c.kind, data);
    const auto box = window->bounds("listing-scroll");
    ASSERT_TRUE(box);
    // The rows in sight, and the lowest of them.
    const auto in_sight = [&] {
      std::pair<std::set<std::string>, std::optional<ui::Bounds>> out;
      for (const auto& e : window->all())
        if (e.id.starts_with(c.row_prefix) && e.bounds.top() < box->bottom() && e.bounds.bottom() > box->top()) {
          out.first.insert(e.id);
          if (!out.second || e.bounds.bottom() > out.second->bottom()) out.second = e.bounds;
        }
      return out;
    };
    const auto before = in_sight();
    ASSERT_TRUE(before.second);
    ASSERT_LT(before.first.size(), 40u) << "the rows go past the window";
    window->scroll_pixels(box->center(), {0, -1e6f});
    window->draw();
    const auto after = in_sight();
    ASSERT_TRUE(after.second);
    EXPECT_LE(after.second->bottom(), box->bottom() + 0.5f);
    EXPECT_TRUE(std::ranges::any_of(after.first, [&](const std::string& id) { return !before.first.contains(id); }))
        << "rows from below came into sight";
  }
}

}  // namespace

namespace {

// Lists the host never gave are not "none there": the listing, fed by the sidebar, says what
// could not be loaded and why with the host's own words, counts nothing, and its Retry brings
// the rows once the host mends.
TEST(ListingFromRoot, AListThatNeverLoadedSaysWhyAndRetryBringsIt) {
  struct Case {
    const char* fault;
    ListingKind kind;
    const char* said;
    const char* row;  // a row the mended host's list shows
  };
  const Case cases[] = {
      {"GET /api/pull-requests=status:500:the forge is unreachable", ListingKind::pulls,
       "Could not load pull requests: the host ran into an error (the forge is unreachable).",
       "list-pr-https://github.com/acme/api/pull/104"},
      // Not JSON for every workspace: an empty list of the workspace the window starts on, read
      // before it settles on the one it shows, would count as the documents listed.
      {"GET /api/documents=not-json", ListingKind::documents,
       "Could not load documents: the host's answer could not be read.", "list-doc-w-acme-doc-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness h;
    const fs::path dir = views_test::test_folder("vasdel-listing-root");
    auto sample = core::read_file(VASDEL_FIXTURES_DIR "/remote/sample-host.json");
    ASSERT_TRUE(sample);
    ASSERT_TRUE(h.host.seed(*sample));
    ASSERT_EQ(h.host.set_faults(c.fault), "");
    auto opened = views_test::open_root(h, views_test::root_paths(dir), {1400, 900}, {}, false);
    auto& window = opened.window;
    // The sidebar has taken its first lists once the home page the window starts on shows them.
    ASSERT_TRUE(h.run_until_shown(window, "home-column"));
    ASSERT_TRUE(h.run_until([&] {
      const auto& lists = opened.view.read(h.app()).sidebar().read(h.app());
      return lists.pull_request_groups.error() || lists.documents_failure;
    }));
    opened.view.update(h.app(), [&](views::VasdelApp& app, auto& cx) {
      app.open_page_location(views::page_location::List{c.kind}, window.window(), cx);
    });
    ASSERT_EQ(opened.view.read(h.app()).page().kind, views::PageKind::Listing);
    ASSERT_TRUE(h.run_until_shown(window, "load-failed-retry"));
    EXPECT_TRUE(window.find_text(c.said));
    EXPECT_FALSE(window.find("listing-empty")) << "nothing says there are none";
    EXPECT_EQ(views_test::text_within(window, "listing-subtitle").find("\u00b7 0"), std::string::npos)
        << views_test::text_within(window, "listing-subtitle");

    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(window.click("load-failed-retry"));
    ASSERT_TRUE(h.run_until_shown(window, c.row));
    EXPECT_FALSE(window.find("load-failed"));
    std::error_code ec;  // the app may still be writing its state there
    fs::remove_all(dir, ec);
  }
}

// The window over the sample host with `faults`, its home shown.
std::optional<views_test::OpenedRoot> open_sample_root(views_test::ViewHarness& h, const fs::path& dir,
                                                       const std::string& faults) {
  if (!test_support::seed_sample_host(h.host) || !h.host.set_faults(faults).empty()) return std::nullopt;
  auto opened = views_test::open_root(h, views_test::root_paths(dir), {1400, 900}, {}, false);
  if (!h.run_until_shown(opened.window, "home-column")) return std::nullopt;
  return opened;
}

// Opens the agents page in the root's window.
void open_agents_page(views_test::ViewHarness& h, views_test::OpenedRoot& opened) {
  opened.view.update(h.app(), [&](views::VasdelApp& app, auto& cx) {
    app.open_page_location(views::page_location::List{ListingKind::agents}, opened.window.window(), cx);
  });
}

// Shows the open agents page's view `view` (0 list, 1 board, 2 canvas).
void show_agents_view(views_test::ViewHarness& h, views_test::OpenedRoot& opened, std::size_t view) {
  auto page = opened.view.read(h.app()).page().view.downcast<ListingPage>();
  ASSERT_TRUE(page);
  page->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& pcx) { p.choose_agents_view(view, pcx); });
}

// A long host's requests are held once: the home page and the requests listing read the
// sidebar's own list, not copies of it, and still show its rows.
TEST(ListingFromRoot, TheHomePageAndTheListingShareTheSidebarsRequests) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-listing-shared");
  auto opened = open_sample_root(h, dir, "");
  ASSERT_TRUE(opened);
  const auto sidebar_pulls = [&] {
    return opened->view.read(h.app()).sidebar().read(h.app()).pull_request_groups.value();
  };
  ASSERT_TRUE(h.run_until([&] {
    const auto* pulls = sidebar_pulls();
    if (!pulls || pulls->empty()) return false;
    const auto home = opened->view.read(h.app()).page().view.downcast<views::pages::home::HomePage>();
    return home && home->read(h.app()).lists().pull_request_groups.items().data() == pulls->data();
  })) << "the home page holds a list of its own";
  opened->view.update(h.app(), [&](views::VasdelApp& app, auto& cx) {
    app.open_page_location(views::page_location::List{ListingKind::pulls}, opened->window.window(), cx);
  });
  ASSERT_TRUE(h.run_until_shown(opened->window, "list-pr-https://github.com/acme/api/pull/104"));
  const auto page = opened->view.read(h.app()).page().view.downcast<ListingPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->read(h.app()).pull_groups().data(), sidebar_pulls()->data()) << "the listing holds a copy";
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

// The listing's Refresh is the user asking: the host is told to ask the forge again, not only
// read out what it holds.
TEST(ListingFromRoot, TheRequestsRefreshAsksTheForgeAgain) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-listing-refresh");
  auto opened = open_sample_root(h, dir, "");
  ASSERT_TRUE(opened);
  opened->view.update(h.app(), [&](views::VasdelApp& app, auto& cx) {
    app.open_page_location(views::page_location::List{ListingKind::pulls}, opened->window.window(), cx);
  });
  ASSERT_TRUE(h.run_until_shown(opened->window, "pulls-page-refresh"));
  const auto refreshed = h.requests_to("POST /api/pull-requests/refresh");
  ASSERT_TRUE(opened->window.click("pulls-page-refresh"));
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("POST /api/pull-requests/refresh") > refreshed; }));
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

// A list of agents that failed (the conversations or the terminal agents) is said over the agents
// page in each of its views, above the agents it still shows, and its Retry brings them once the
// host mends.
TEST(ListingFromRoot, AFailedListOfAgentsIsSaidOverEveryViewOfTheAgents) {
  struct Case {
    const char* fault;
    const char* said;
    const char* failed;  // the failure line's id
    const char* kept;    // a row of the other list, still shown
    const char* missing;  // a row of the failed list, shown after Retry
  };
  const Case cases[] = {
      {"GET /api/shell-agents=status:500",
       "Could not load the terminal agents: the host ran into an error (Internal server error).",
       "listing-shell-agents-failed", "list-conversation-conv-brain-1", "list-shell-w-acme-api-t1-p1"},
      {"GET /api/conversations=truncated", "Could not load conversations: the host's answer could not be read.",
       "listing-agents-conversations-failed", "list-shell-w-acme-api-t1-p1", "list-conversation-conv-brain-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness h;
    const fs::path dir = views_test::test_folder("vasdel-listing-root-shells");
    auto root = open_sample_root(h, dir, c.fault);
    ASSERT_TRUE(root);
    auto& opened = *root;
    auto& window = opened.window;
    ASSERT_TRUE(h.run_until([&] {
      const auto& s = opened.view.read(h.app()).sidebar().read(h.app());
      return (s.shell_agents_failure || s.conversations_error()) && s.has_space_listing() && s.shell_agents_loaded;
    }));
    open_agents_page(h, opened);
    const auto show_view = [&](std::size_t view) { show_agents_view(h, opened, view); };
    const std::string retry = std::string(c.failed) + "-retry";
    for (std::size_t view : {0u, 1u, 2u}) {
      SCOPED_TRACE(view);
      show_view(view);
      ASSERT_TRUE(h.run_until_shown(window, retry));
      EXPECT_TRUE(window.find_text(c.said));
    }
    show_view(0);
    // The other list's agents stay.
    ASSERT_TRUE(h.run_until_shown(window, c.kept));
    EXPECT_FALSE(window.find(c.missing));
    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(window.click(retry));
    ASSERT_TRUE(h.run_until_shown(window, c.missing));
    EXPECT_FALSE(window.find(c.failed));
    std::error_code ec;  // the app may still be writing its state there
    fs::remove_all(dir, ec);
  }
}

// The sample's worktree conversations are agents of the workspace: the agents page lists them
// with the rest, the one the host has blocked under "Needs you" first, and counts all eight as
// the sidebar does.
TEST(ListingFromRoot, TheAgentsPageListsTheAgentsWorkingInWorktrees) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-listing-root-worktrees");
  auto root = open_sample_root(h, dir, "");
  ASSERT_TRUE(root);
  auto& opened = *root;
  auto& window = opened.window;
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = opened.view.read(h.app()).sidebar().read(h.app());
    return s.has_space_listing() && s.shell_agents_loaded;
  }));
  open_agents_page(h, opened);
  show_agents_view(h, opened, 0);
  // A top space's conversation and terminal agent: both lists are in.
  ASSERT_TRUE(h.run_until_shown(window, "list-conversation-conv-brain-1"));
  ASSERT_TRUE(h.run_until_shown(window, "list-shell-w-acme-api-t1-p1"));
  for (const char* id : {"list-section-needs-you", "list-conversation-conv-2", "list-conversation-conv-1", "list-conversation-conv-3",
                         "list-conversation-conv-4"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(window.find(id));
  }
  const auto subtitle = views_test::text_within(window, "listing-subtitle");
  EXPECT_NE(subtitle.find("\u00b7 8"), std::string::npos) << subtitle;
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

// With neither list of agents read the canvas counts nothing: "0 agents" would say none runs.
TEST(ListingFromRoot, TheCanvasCountsNoAgentsWhileNeitherListCouldBeRead) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-listing-root-canvas-uncounted");
  auto root = open_sample_root(h, dir, "GET /api/conversations=wrong-types,GET /api/shell-agents=status:503");
  ASSERT_TRUE(root);
  auto& opened = *root;
  auto& window = opened.window;
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = opened.view.read(h.app()).sidebar().read(h.app());
    return s.shell_agents_failure && s.conversations_error() && s.has_space_listing();
  }));
  open_agents_page(h, opened);
  show_agents_view(h, opened, 2);
  ASSERT_TRUE(h.run_until_shown(window, "listing-shell-agents-failed-retry"));
  ASSERT_TRUE(h.run_until_shown(window, "listing-agents-conversations-failed-retry"));
  ASSERT_TRUE(window.find("canvas-counts"));
  EXPECT_EQ(views_test::text_within(window, "canvas-counts"), "");
  EXPECT_FALSE(window.find("canvas-empty"));
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

// Issues the host could not give are no empty backlog: the board says why with Retry, and its
// issue columns count nothing until the issues come.
TEST(ListingFromRoot, TheBoardSaysWhenTheIssuesCouldNotBeLoaded) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-listing-root-board-issues");
  auto root = open_sample_root(h, dir, "GET /api/issues*=status:500");
  ASSERT_TRUE(root);
  auto& opened = *root;
  auto& window = opened.window;
  ASSERT_TRUE(h.run_until([&] { return opened.view.read(h.app()).sidebar().read(h.app()).issues_error.has_value(); }));
  open_agents_page(h, opened);
  show_agents_view(h, opened, 1);
  ASSERT_TRUE(h.run_until_shown(window, "kanban-issues-failed-retry"));
  EXPECT_TRUE(window.find_text("Could not load the issues: the host ran into an error (Internal server error)."));
  EXPECT_EQ(views_test::text_within(window, "kanban-column-header-0"), "Backlog");
  EXPECT_EQ(views_test::text_within(window, "kanban-column-header-1"), "Todo");
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window.click("kanban-issues-failed-retry"));
  ASSERT_TRUE(h.run_until([&] { return !views_test::shows(window, "kanban-issues-failed"); }));
  const auto backlog = views_test::text_within(window, "kanban-column-header-0");
  EXPECT_TRUE(backlog.starts_with("Backlog") && backlog.size() > 7) << backlog;
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

// A terminal agents' list the host keeps is on its way for as long as its request runs, and said
// not to have come in time once the request's time is up (made short here); either way the canvas
// shows the agents of the conversations rather than none, and Retry asks for the list again,
// keeping those cards.
TEST(ListingFromRoot, ATerminalAgentsListTheHostKeepsLetsTheCanvasShowTheOtherAgents) {
  struct Case {
    const char* fault;
    std::optional<std::chrono::milliseconds> request_limit;
    const char* shown;
  };
  const Case cases[] = {
      {"held", std::nullopt, "listing-shell-agents-waiting"},
      {"never", std::chrono::milliseconds(300), "listing-shell-agents-failed-retry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness h;
    if (c.request_limit) h.limit_requests(*c.request_limit);
    const fs::path dir = views_test::test_folder("vasdel-listing-root-shells-kept");
    auto root = open_sample_root(h, dir, std::string("GET /api/shell-agents=") + c.fault);
    ASSERT_TRUE(root);
    auto& opened = *root;
    auto& window = opened.window;
    ASSERT_TRUE(h.run_until([&] { return opened.view.read(h.app()).sidebar().read(h.app()).has_space_listing(); }));
    opened.view.update(h.app(), [&](views::VasdelApp& app, auto& cx) {
      app.open_page_location(views::page_location::Canvas{}, window.window(), cx);
    });
    auto page = opened.view.read(h.app()).page().view.downcast<ListingPage>();
    ASSERT_TRUE(page);
    const auto cards = [&] { return page->read(h.app()).canvas()->read(h.app()).cards().size(); };
    ASSERT_TRUE(h.run_until_shown(window, c.shown));
    ASSERT_TRUE(h.run_until([&] { return cards() > 0; }));
    if (c.request_limit) {
      EXPECT_TRUE(window.find_text("Could not load the terminal agents: the host did not answer in time."));
      EXPECT_FALSE(window.find("listing-shell-agents-waiting"));
      const auto shown = cards();
      const auto asked = h.requests_to("GET /api/shell-agents");
      ASSERT_TRUE(window.click("listing-shell-agents-failed-retry"));
      ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/shell-agents") > asked; }));
      EXPECT_EQ(cards(), shown);
    } else {
      EXPECT_TRUE(window.find_text("Loading the terminal agents\u2026"));
      EXPECT_FALSE(window.find("listing-shell-agents-failed"));
      // Answered at last, the list ends the wait.
      ASSERT_EQ(h.host.set_faults(""), "");
      ASSERT_TRUE(h.run_until([&] {
        h.host.release_held();
        return !views_test::shows(window, "listing-shell-agents-waiting");
      }));
    }
    std::error_code ec;  // the app may still be writing its state there
    fs::remove_all(dir, ec);
  }
}

// Documents the host has not answered for yet are coming, not none: the listing shows them
// loading, counts nothing, and fills once they come.
TEST(ListingFromRoot, DocumentsOnTheirWayAreShownLoading) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-listing-root-docs");
  // The documents are held until the page has been seen saying they are coming.
  auto root = open_sample_root(h, dir, "GET /api/documents=held");
  ASSERT_TRUE(root);
  auto& opened = *root;
  auto& window = opened.window;
  // The workspace the window shows is settled once its documents are asked for.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/documents?workspace=w-acme") > 0; }));
  opened.view.update(h.app(), [&](views::VasdelApp& app, auto& cx) {
    app.open_page_location(views::page_location::List{ListingKind::documents}, window.window(), cx);
  });
  ASSERT_TRUE(h.run_until_shown(window, "listing-documents-loading"));
  EXPECT_FALSE(window.find("listing-empty")) << "nothing says there are none";
  EXPECT_EQ(views_test::text_within(window, "listing-subtitle").find("\u00b7 0"), std::string::npos);
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_GT(h.host.release_held(), 0u);
  ASSERT_TRUE(h.run_until_shown(window, "list-doc-w-acme-doc-1"));
  EXPECT_FALSE(window.find("listing-documents-loading"));
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

}  // namespace

namespace {

// The rows and group headers of a table as the user scrolls it from its top to its end a step at
// a time: each frame's elements in sight touch one another with no gap and no overlap, every
// header has one height and every row another, an element keeps its place in the table from
// frame to frame, and the elements met are returned in table order, each once. Once scrolled,
// what lies in the `pinned` band at the table's top (titles kept there while the rows scroll
// under them) is not looked at.
struct TableWalk {
  std::vector<std::string> ids;
  std::string fault;
};

TableWalk walk_table(ui::harness::TestWindow& window, const std::vector<std::string>& prefixes, float step,
                     float pinned = 0) {
  TableWalk out;
  const auto box = window.bounds("listing-scroll");
  if (!box) return {{}, "no listing-scroll"};
  const auto is_item = [&](const std::string& id) {
    return std::ranges::any_of(prefixes, [&](const std::string& p) { return id.starts_with(p); });
  };
  std::map<std::string, float> placed;  // id -> top in the table
  std::map<std::string, float> heights;  // prefix -> height
  float scrolled = 0;
  std::map<std::string, float> last_tops;
  for (int frame = 0; frame < 400; ++frame) {
    std::vector<std::pair<float, ui::harness::FoundElement>> seen;
    std::set<std::string> once;  // a row's menu wraps it under its own id
    for (const auto& e : window.all())
      if (is_item(e.id) && e.bounds.top() > box->top() + (frame == 0 ? 0 : pinned) - 0.5f &&
          e.bounds.top() < box->bottom() - 0.5f &&
          once.insert(e.id).second)
        seen.emplace_back(e.bounds.top(), e);
    std::ranges::sort(seen, {}, [](const auto& p) { return p.first; });
    if (seen.empty()) return {{}, "nothing in sight at frame " + std::to_string(frame)};
    // How far this frame moved, from the elements the last frame showed too.
    std::optional<float> moved;
    for (const auto& [top, e] : seen)
      if (const auto it = last_tops.find(e.id); it != last_tops.end()) {
        const float d = it->second - top;
        if (moved && std::abs(*moved - d) > 0.5f) return {{}, e.id + " moved apart from its neighbours"};
        moved = d;
      }
    if (frame > 0 && !moved) return {{}, "no element stayed in sight over a step"};
    scrolled += moved.value_or(0);
    last_tops.clear();
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const auto& e = seen[i].second;
      last_tops[e.id] = e.bounds.top();
      if (i > 0 && std::abs(seen[i - 1].second.bounds.bottom() - e.bounds.top()) > 0.5f)
        return {{}, e.id + " does not touch " + seen[i - 1].second.id};
      for (const auto& p : prefixes)
        if (e.id.starts_with(p)) {
          const auto [it, fresh] = heights.emplace(p, e.bounds.size.height);
          if (!fresh && std::abs(it->second - e.bounds.size.height) > 0.5f) return {{}, e.id + " has another height"};
        }
      const float at = e.bounds.top() + scrolled;
      const auto [it, fresh] = placed.emplace(e.id, at);
      if (!fresh && std::abs(it->second - at) > 0.5f) return {{}, e.id + " changed its place in the table"};
    }
    if (moved && *moved < 0.5f && frame > 0) break;  // the end
    window.scroll_pixels(box->center(), {0, -step});
    window.draw();
  }
  std::vector<std::pair<float, std::string>> order;
  for (const auto& [id, top] : placed) order.emplace_back(top, id);
  std::ranges::sort(order);
  for (auto& [top, id] : order) out.ids.push_back(std::move(id));
  return out;
}

// A long processes table scrolled down: its column titles stay at the top of the table, over the
// rows that went up under them, and still sort on a click; the title of the group in sight keeps
// under them until its group's last row goes up, and the next group's takes its place.
TEST_F(ListingPageTest, TheProcessesColumnTitlesStayAtTheTopWhileTheRowsScroll) {
  auto listing = running_listing();
  listing.spaces.push_back(records::SpaceRunning{});
  listing.spaces[1].space_id = "web";
  for (std::uint32_t i = 0; i < 60; ++i) {
    records::RunningProcess p = listing.spaces[0].processes[0];
    p.pid = 5000 + i;
    p.command = "cargo build --release -p crate-" + std::to_string(i);
    p.ports.clear();
    listing.spaces[i < 40 ? 0 : 1].processes.push_back(p);
  }
  auto data = pull_data();
  data.running = std::move(listing);
  open(ListingKind::processes, std::move(data), 1440);
  const auto scroller = window->bounds("listing-scroll");
  const auto head = window->bounds("list-head");
  ASSERT_TRUE(scroller && head);
  EXPECT_NEAR(head->origin.y, scroller->origin.y, 0.5f);
  const auto top_of = [&](const std::string& id) {
    const auto b = window->bounds(id);
    return b ? b->origin.y - scroller->origin.y : -1e9f;
  };
  // Into api's rows: its title under the column titles, web's still to come.
  window->scroll_pixels(scroller->center(), {0.f, -400.f});
  window->draw();
  EXPECT_NEAR(top_of("list-section-space.api"), head->size.height, 0.5f);
  EXPECT_GT(top_of("list-section-space.web"), head->size.height);
  // Past api's rows, into web's: web's title there, api's gone up with its group.
  for (int i = 0; i < 10 && top_of("list-group-space.web") > 0; ++i) {
    window->scroll_pixels(scroller->center(), {0.f, -400.f});
    window->draw();
  }
  ASSERT_LT(top_of("list-group-space.web"), 0.f) << "the table did not scroll";
  EXPECT_NEAR(top_of("list-section-space.web"), head->size.height, 0.5f);
  EXPECT_LT(top_of("list-section-space.api"), 0.f);
  // Far down: the first rows went up out of sight, the column titles did not.
  const auto first = window->bounds("list-process-api.0");
  EXPECT_TRUE(!first || first->bottom() < scroller->origin.y);
  const auto after = window->bounds("list-head");
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->origin.y, scroller->origin.y, 0.5f);
  // Drawn over the rows under it, it takes the click there.
  ASSERT_TRUE(window->click("list-head-1"));
  window->draw();
  const auto sort = view->read(h.app()).sort();
  EXPECT_EQ(sort.column, 1u);
  EXPECT_NE(sort.direction, views::order::listing::SortDirection::None);
}

}  // namespace

// A long processes table, its rows in sections of two heights, scrolled from top to end in steps
// that end mid-row: the rows stack under their headers, none lost, none twice, whether every
// section is open or one is folded.
TEST_F(ListingPageTest, ProcessRowsStackUnderTheirSectionsAllTheWayDown) {
  auto data = pull_data();
  data.spaces.push_back(space("ops", "ops", "main"));
  records::RunningListing running;
  constexpr int kEach = 14;
  for (const std::string s : {"api", "web", "ops"}) {
    records::SpaceRunning space_running;
    space_running.space_id = s;
    for (int i = 0; i < kEach; ++i) {
      records::RunningProcess p;
      p.pid = 100 + static_cast<std::uint32_t>(space_running.processes.size() + 20 * running.spaces.size());
      p.name = "worker";
      p.command = "node worker.js " + std::to_string(i);
      p.can_stop = true;
      if (i % 4 == 0) p.ports = {static_cast<std::uint16_t>(3000 + i)};
      p.started_at = state::relative_time::now_millis() - 60'000;
      space_running.processes.push_back(p);
    }
    running.spaces.push_back(space_running);
  }
  data.running = running;
  const auto expected = [&](const std::set<std::string>& folded) {
    std::vector<std::string> ids;
    for (const std::string s : {"api", "web", "ops"}) {
      ids.push_back("list-section-space." + s);
      if (folded.contains(s)) continue;
      for (int i = 0; i < kEach; ++i) ids.push_back("list-process-" + s + "." + std::to_string(i));
    }
    return ids;
  };
  struct Case {
    std::set<std::string> folded;
    float step;
  };
  const Case cases[] = {{{}, 90.f}, {{}, 333.f}, {{"web"}, 90.f}, {{"api", "ops"}, 50.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.folded) + " by " + std::to_string(c.step));
    open(ListingKind::processes, data);
    // The first header is clicked; the others may lie below the window.
    for (const auto& s : c.folded) {
      if (s == "api") {
        ASSERT_TRUE(window->click("list-section-space.api"));
      } else {
        view->update(h.app(), [&](ListingPage& p, auto& cx) { p.save_section_open_state("processes.space." + s, false, cx); });
      }
      window->draw();
    }
    // The column titles, and a group's title under them, stay at the top while the rows go under.
    const auto head = window->bounds("list-head");
    const auto section = window->bounds("list-section-space.api");
    ASSERT_TRUE(head && section);
    const auto walk = walk_table(*window, {"list-section-", "list-process-"}, c.step, head->size.height + section->size.height);
    ASSERT_EQ(walk.fault, "");
    EXPECT_EQ(walk.ids, expected(c.folded));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

// A long agents table, its agents in status sections, scrolled from top to end: the rows stack
// under their section headers, none lost, none twice, in the tree's order, in a column sort, and
// with a section folded.
TEST_F(ListingPageTest, AgentRowsStackUnderTheirSectionsAllTheWayDown) {
  auto data = pull_data();
  constexpr int kEach = 15;
  for (int i = 0; i < kEach; ++i) {
    // The newest first, while the titles run the other way.
    const std::string letter(1, static_cast<char>('a' + kEach - 1 - i));
    data.conversations.push_back(
        agent("w" + std::to_string(i), "api", "Task " + letter, records::AgentActivity::Working, "claude:work", i));
    data.conversations.push_back(
        agent("i" + std::to_string(i), "web", "Chore " + letter, records::AgentActivity::Idle, "codex:work", 100 + i));
  }
  auto ended = agent("e1", "api", "Old migration", records::AgentActivity::Idle, "claude:work", 900);
  ended.ended = records::ConversationEnded{900, 0};
  ended.terminal_open = false;
  data.conversations.push_back(ended);
  const auto section = [](std::string prefix, bool reversed, bool folded) {
    std::vector<std::string> ids;
    if (folded) return ids;
    for (int i = 0; i < kEach; ++i) ids.push_back("list-conversation-" + prefix + std::to_string(reversed ? kEach - 1 - i : i));
    return ids;
  };
  struct Case {
    std::string name;
    bool sorted;
    bool working_folded;
  };
  const Case cases[] = {{"as the tree orders them", false, false}, {"by title", true, false}, {"the working ones folded", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(ListingKind::agents, data);
    if (c.sorted) {
      ASSERT_TRUE(window->click("list-head-2"));
      window->draw();
    }
    if (c.working_folded) {
      ASSERT_TRUE(window->click("list-section-working"));
      window->draw();
    }
    std::vector<std::string> expected{"list-section-working"};
    for (auto& id : section("w", c.sorted, c.working_folded)) expected.push_back(id);
    expected.push_back("list-section-idle");
    for (auto& id : section("i", c.sorted, false)) expected.push_back(id);
    expected.push_back("list-section-ended");
    const auto walk = walk_table(*window, {"list-section-", "list-conversation-"}, 70.f);
    ASSERT_EQ(walk.fault, "");
    EXPECT_EQ(walk.ids, expected);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

// The agents table's column titles stand over their columns at every width of the page, with and
// without the Workspace column, over the ended agents' rows as over the live ones': each row's
// status mark, logo and last action start where their titles' cells do, past the same padding,
// and stay inside them. The titles go up and down with the rows and sideways with their columns,
// so rows scrolled into sight still lie under their titles' columns.
TEST_F(ListingPageTest, TheAgentsColumnTitlesStandOverTheirColumnsAtEveryWidth) {
  auto base = pull_data();
  std::vector<std::string> ids;
  for (int i = 0; i < 24; ++i) {
    auto c = agent("w" + std::to_string(i), i % 2 ? "api" : "web", "Agent working on change " + std::to_string(i),
                   records::AgentActivity::Working, "claude:work", i + 1);
    c.last_action = "Bash: cargo test --workspace -p crate-" + std::to_string(i);
    base.conversations.push_back(std::move(c));
  }
  for (int i = 0; i < 12; ++i) {
    auto c = agent("e" + std::to_string(i), "api", "Ended migration " + std::to_string(i), records::AgentActivity::Idle,
                   "codex:work", 600 + i);
    c.ended = records::ConversationEnded{600, 0};
    c.terminal_open = false;
    base.conversations.push_back(std::move(c));
  }
  for (const auto& c : base.conversations) ids.push_back(c.id);
  // Each mark in sight against its column's title cell as it stood when last in sight (a title
  // row scrolled away keeps its place across the table); gives how many were in sight.
  std::map<std::size_t, ui::Bounds> heads;
  const auto take_heads = [&](std::size_t last_action) {
    heads.clear();
    for (const std::size_t column : {std::size_t{0}, std::size_t{1}, last_action})
      heads[column] = *window->bounds("list-head-" + std::to_string(column));
  };
  const auto check_columns = [&](std::size_t last_action, const std::string& where) {
    const auto box = window->bounds("listing-scroll");
    int seen = 0;
    for (const auto& id : ids)
      for (const auto& [prefix, column] : {std::pair<std::string, std::size_t>{"list-status-", 0},
                                           {"list-logo-", 1},
                                           {"last-action-", last_action}}) {
        const auto mark = window->find(prefix + id);
        if (!mark || mark->culled || mark->bounds.bottom() < box->top() || mark->bounds.top() > box->bottom()) continue;
        const auto& head = heads.at(column);
        EXPECT_NEAR(mark->bounds.left() - head.left(), 12.f, 0.5f) << prefix << id << ", " << where;
        EXPECT_LE(mark->bounds.right(), head.right() + 0.5f) << prefix << id << ", " << where;
        ++seen;
      }
    return seen;
  };
  struct Case {
    float width;
    bool every_workspace;
  };
  const Case cases[] = {{520, false}, {520, true}, {760, false}, {760, true}, {1000, true}, {1440, false}, {1440, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + (c.every_workspace ? " with Workspace" : ""));
    auto data = base;
    if (c.every_workspace) {
      data.space_workspaces = {{"api", "w-acme"}, {"web", "w-globex"}};
      data.workspace_names = std::unordered_map<std::string, std::string>{{"w-acme", "Acme Corp"}, {"w-globex", "Globex"}};
    }
    const std::size_t last_action = c.every_workspace ? 6 : 5;
    open(ListingKind::agents, std::move(data), c.width, 600);
    view->update(h.app(), [](ListingPage& p, auto& cx) {
      p.save_agent_section_state(state::agent_status::StatusRank::NotRunning, true, cx);
    });
    window->draw();
    ASSERT_TRUE(window->find("list-section-ended"));
    take_heads(last_action);
    EXPECT_GT(check_columns(last_action, "at the top"), 0);
    // A little down: the titles went up as far as the rows under them.
    const auto box = window->bounds("listing-scroll");
    const auto head_before = window->bounds("list-head");
    const auto row_before = window->bounds("list-conversation-w0");
    ASSERT_TRUE(box && head_before && row_before);
    window->scroll_pixels(box->center(), {0.f, -30.f});
    window->draw();
    const auto head_after = window->bounds("list-head");
    const auto row_after = window->bounds("list-conversation-w0");
    ASSERT_TRUE(head_after && row_after);
    EXPECT_LT(row_after->top(), row_before->top() - 1.f) << "the table did not scroll";
    EXPECT_NEAR(head_after->top() - head_before->top(), row_after->top() - row_before->top(), 0.5f);
    // Sideways as far as it goes, then down to the ended agents at the end: still under their titles.
    window->scroll_pixels(box->center(), {-2000.f, 0.f});
    window->draw();
    take_heads(last_action);
    EXPECT_GT(check_columns(last_action, "sideways"), 0);
    for (int i = 0; i < 20 && !window->find("list-conversation-e11"); ++i) {
      window->scroll_pixels(box->center(), {0.f, -400.f});
      window->draw();
    }
    ASSERT_TRUE(window->find("list-conversation-e11"));
    EXPECT_GT(check_columns(last_action, "at the end"), 0);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

// Every kind's long listing carries the kit's scrollbar over its right edge, and dragging its thumb
// to the bottom brings the last rows into sight in place of the first.
TEST_F(ListingPageTest, ALongListingOfEachKindScrollsByItsScrollbar) {
  constexpr int kRows = 300;
  struct Case {
    ListingKind kind;
    std::string box;
    std::string row_prefix;
    std::function<void(listing::ListingHostData&)> fill;
  };
  const Case cases[] = {
      {ListingKind::pulls, "listing-pulls-table", "list-pr-",
       [](listing::ListingHostData& d) {
         std::vector<records::PullRequestSummary> prs;
         for (int i = 0; i < kRows; ++i) prs.push_back(pr(static_cast<std::uint32_t>(1000 + i), "Request " + std::to_string(i), "dana", i));
         d.pull_groups = {group("api", std::move(prs))};
       }},
      {ListingKind::documents, "listing-documents-table", "list-doc-",
       [](listing::ListingHostData& d) {
         for (int i = 0; i < kRows; ++i) d.documents.push_back(doc("d" + std::to_string(i), "Note " + std::to_string(i), std::nullopt, false));
       }},
      {ListingKind::conversations, "listing-conversations-table", "list-conversation-",
       [](listing::ListingHostData& d) {
         d.conversations.clear();
         for (int i = 0; i < kRows; ++i)
           d.conversations.push_back(agent("c" + std::to_string(i), "api", "Talk " + std::to_string(i), records::AgentActivity::Idle, "claude:work", i));
       }},
      {ListingKind::agents, "listing-scroll", "list-conversation-",
       [](listing::ListingHostData& d) {
         d.conversations.clear();
         for (int i = 0; i < kRows; ++i)
           d.conversations.push_back(agent("c" + std::to_string(i), "api", "Agent " + std::to_string(i), records::AgentActivity::Working, "claude:work", i));
       }},
      {ListingKind::processes, "listing-scroll", "list-process-",
       [](listing::ListingHostData& d) {
         auto l = running_listing();
         for (int i = 1; i < kRows; ++i) {
           auto p = l.spaces[0].processes[0];
           p.pid = static_cast<std::uint32_t>(5000 + i);
           l.spaces[0].processes.push_back(std::move(p));
         }
         d.running = std::move(l);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box + " " + c.row_prefix);
    auto data = pull_data();
    c.fill(data);
    open(c.kind, std::move(data));
    const auto box = window->bounds(c.box);
    const auto bar = window->bounds(c.box + "-scrollbar");
    ASSERT_TRUE(box);
    ASSERT_TRUE(bar) << "the long listing shows its scrollbar";
    EXPECT_NEAR(bar->right(), box->right(), 0.5);
    EXPECT_LT(bar->top(), box->top() + 40);
    const auto in_sight = [&] {
      std::set<std::string> out;
      for (const auto& e : window->all())
        if (e.id.rfind(c.row_prefix, 0) == 0 && e.bounds.bottom() > box->top() && e.bounds.top() < box->bottom()) out.insert(e.id);
      return out;
    };
    const auto first = in_sight();
    ASSERT_FALSE(first.empty());
    const float x = bar->center().x;
    window->drag({x, bar->top() + 2}, {x, bar->bottom() + 200});
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      const auto now = in_sight();
      return !now.empty() && std::ranges::none_of(now, [&](const std::string& id) { return first.contains(id); });
    })) << "the last rows took the first ones' place";
  }
}

// In a window narrower than a table, its last columns lie past the right edge: the bar along the
// bottom of the rows says the table goes on, and dragging it brings them into sight (a process
// row's stop button; who wrote each pull request and when it changed).
TEST_F(ListingPageTest, ANarrowWindowScrollsEachWideTableSidewaysToItsLastColumns) {
  struct Case {
    const char* name;
    ListingKind kind;
    float width;
    std::string box, bar;
    std::function<std::optional<ui::Bounds>()> last;  // what lies past the edge at first
  };
  const auto stop = [&]() -> std::optional<ui::Bounds> { return window->bounds("process-stop-api.0"); };
  const auto updated = [&]() -> std::optional<ui::Bounds> {
    const auto all = window->find_all_text("Updated");
    if (all.empty()) return std::nullopt;
    return all.front().bounds;
  };
  const Case cases[] = {
      {"processes", ListingKind::processes, 760, "listing-scroll", "listing-scroll-hscrollbar", stop},
      {"pull requests", ListingKind::pulls, 600, "listing-pulls-table", "listing-pulls-table-hscrollbar", updated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = pull_data();
    data.running = running_listing();
    open(c.kind, std::move(data), c.width);
    const auto box = window->bounds(c.box);
    ASSERT_TRUE(box);
    const auto in_sight = [&] {
      const auto b = c.last();
      return b && b->size.width > 0 && b->left() >= box->left() && b->right() <= box->right() + 0.5f;
    };
    ASSERT_FALSE(in_sight()) << "the table is wider than the window";
    const auto bar = window->bounds(c.bar);
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->top(), box->bottom(), 0.5);
    const float y = bar->center().y;
    window->drag({bar->left() + 2, y}, {bar->right() + 200, y});
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return in_sight();
    }));
  }
}

// The same narrow window: the bar sits right under a short table's last row, not at the page's
// foot, and while the columns scroll sideways each group keeps its name in sight (its label
// belongs to the row, not to the column it started over).
TEST_F(ListingPageTest, AWideProcessesTableKeepsItsBarUnderItsRowsAndItsGroupNamesInSight) {
  auto data = pull_data();
  data.running = running_listing();
  open(ListingKind::processes, std::move(data), 760);
  const auto box = window->bounds("listing-scroll");
  const auto bar = window->bounds("listing-scroll-hscrollbar");
  ASSERT_TRUE(box && bar);
  float last_row = 0;
  for (const auto& e : window->all())
    if (e.id.rfind("list-process-", 0) == 0 || e.id.rfind("list-section-", 0) == 0) last_row = std::max(last_row, e.bounds.bottom());
  EXPECT_NEAR(bar->top(), last_row, 1.0f) << "the bar right under the last row";
  EXPECT_LT(bar->bottom(), 500.f) << "a short table's bar is not at the window's foot";

  const auto section = window->bounds("list-section-space.api");
  ASSERT_TRUE(section);
  // The group's name, as its header shows it.
  const auto before = text_in_band("api", *section);
  ASSERT_TRUE(before);
  ASSERT_TRUE(scroll_processes_to_their_last_column());
  const auto after = text_in_band("api", *section);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->left(), before->left(), 0.5f) << "the group's name stays where it was";
  EXPECT_GE(after->left(), box->left());
}

// Scrolled sideways to the far columns, each row still says which process it is: its state and
// name stay at the table's left, drawn over the cells scrolled under them, with their column
// titles above them; the stop button beside them is in sight and takes its click, and a click on
// the name still opens the row's space.
TEST_F(ListingPageTest, AWideProcessesTableKeepsEachRowsNameBesideItsButtons) {
  auto data = pull_data();
  data.running = running_listing();
  open(ListingKind::processes, std::move(data), 760);
  const auto head = window->bounds("list-head");
  ASSERT_TRUE(head);
  const auto name = window->bounds("process-name-api.0");
  const auto status = window->bounds("process-status-api.0");
  const auto name_title = text_in_band("Name", *head);
  ASSERT_TRUE(name && status && name_title);
  ASSERT_TRUE(scroll_processes_to_their_last_column());
  const auto name_after = window->bounds("process-name-api.0");
  const auto status_after = window->bounds("process-status-api.0");
  const auto name_title_after = text_in_band("Name", *head);
  ASSERT_TRUE(name_after && status_after && name_title_after);
  EXPECT_NEAR(name_after->left(), name->left(), 0.5f) << "the name stays at the table's left";
  EXPECT_NEAR(status_after->left(), status->left(), 0.5f) << "so does the state";
  EXPECT_NEAR(name_title_after->left(), name_title->left(), 0.5f) << "and the column's title above it";
  EXPECT_TRUE(window->find_text("node server.js")) << "the command beside the name is drawn";
  const auto stop = window->bounds("process-stop-api.0");
  ASSERT_TRUE(stop);
  EXPECT_GE(stop->left(), name_after->right()) << "the button is beside the name, not under it";

  expect_the_first_rows_stop_asked();

  page_events.clear();
  window->click(ui::Point{name_after->left() + 4, name_after->center().y});
  h.t.run_until_idle();
  ASSERT_EQ(page_events.size(), 1u);
  const auto* opened = std::get_if<views::page_event::OpenSpace>(&page_events[0].event);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->space, "api");
}

// A long processes listing has its table filtered, sorted and grouped on another thread: while
// the first one is made the rows are said to be coming (never "Nothing running"), and however
// quickly the grouping and the sort change, the table shown at the end is the one last asked for.
TEST_F(ListingPageTest, ALongProcessesListingShowsTheTableOfTheLastChange) {
  auto data = pull_data();
  auto l = running_listing();
  records::SpaceRunning web;
  web.space_id = "web";
  for (int i = 0; i < 3000; ++i) {
    auto p = l.spaces[0].processes[0];
    p.pid = static_cast<std::uint32_t>(5000 + i);
    p.command = fmt::format("node-{:04} server.js", i);
    (i % 2 ? web.processes : l.spaces[0].processes).push_back(std::move(p));
  }
  l.spaces.push_back(std::move(web));
  data.running = std::move(l);
  data.running_count = 3002;
  open(ListingKind::processes, std::move(data));
  const auto settled = [&] {
    return h.run_until([&] {
      window->draw();
      EXPECT_FALSE(window->find("listing-empty")) << "the rows are coming, not missing";
      return !view->read(h.app()).rows_pending();
    });
  };
  ASSERT_TRUE(settled());
  EXPECT_TRUE(window->find("list-section-space.api"));
  EXPECT_TRUE(window->find("list-section-space.web"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 3002 running");

  // By kind, by space and by kind again, each drawn before the next, then the Name column sorted.
  for (const std::uint8_t grouping : {1, 0, 1}) {
    view->update(h.app(), [&](ListingPage& p, auto& cx) { p.choose_process_grouping(grouping, cx); });
    window->draw();
  }
  for (int click = 0; click < 2; ++click) {
    view->update(h.app(), [](ListingPage& p, auto& cx) { p.on_column_header_click(1, cx); });
    window->draw();
  }
  ASSERT_TRUE(settled());
  EXPECT_FALSE(window->find("list-section-space.api"));
  EXPECT_TRUE(std::ranges::any_of(window->all(), [](const auto& e) { return e.id.starts_with("list-section-kind."); }));
  // By name the other way: the last names first.
  std::vector<std::pair<float, std::string>> names;
  for (const auto& e : window->all())
    if (!e.culled && e.text.starts_with("node-")) names.emplace_back(e.bounds.top(), e.text);
  std::ranges::sort(names);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0].second, "node-2999 server.js");
  EXPECT_EQ(names[1].second, "node-2998 server.js");
}

// A search typed into a listing scrolled far down shows its results from the top: the first
// matches and, for the agents, their section's header, in sight at once.
TEST_F(ListingPageTest, ASearchShowsItsResultsFromTheTop) {
  struct Case {
    ListingKind kind;
    std::string box;
    std::string first;
  };
  const Case cases[] = {{ListingKind::agents, "listing-scroll", "list-section-working"},
                        {ListingKind::conversations, "listing-conversations-table", "list-conversation-c1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    auto data = pull_data();
    data.conversations.clear();
    for (int i = 0; i < 300; ++i)
      data.conversations.push_back(agent("c" + std::to_string(i), "api", (i % 2 ? "Odd " : "Even ") + std::to_string(i),
                                         records::AgentActivity::Working, "claude:work", i));
    open(c.kind, std::move(data));
    const auto box = *window->bounds(c.box);
    const auto in_sight = [&](const std::string& id) {
      const auto b = window->bounds(id);
      return b && b->size.height > 0 && b->top() >= box.top() - 0.5f && b->bottom() <= box.bottom() + 0.5f;
    };
    for (int i = 0; i < 10; ++i) window->scroll_lines(box.center(), {0, -30});
    window->draw();
    ASSERT_FALSE(in_sight("list-conversation-c1") || in_sight("list-conversation-c1")) << "scrolled past the first rows";
    view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_query("odd", cx); });
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return in_sight(c.first);
    }));
  }
}

// Before the host has answered for the agents the page neither counts them nor says that none
// runs: they are coming; once it has answered with none, it says so.
TEST_F(ListingPageTest, AgentsThatHaveNotComeYetAreNotSaidToBeNone) {
  auto data = pull_data();
  data.conversations.clear();
  open(ListingKind::agents, data);
  EXPECT_TRUE(window->find("listing-agents-loading"));
  EXPECT_FALSE(window->find_text("No agents running"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme");
  data.agents_loaded = true;
  view->update(h.app(), [&](ListingPage& p, auto& cx) { p.set_host_data(data, cx); });
  window->draw();
  EXPECT_FALSE(window->find("listing-agents-loading"));
  EXPECT_TRUE(window->find_text("No agents running"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 0");
}

// The host answered with a long list whose rows are still being made on another thread: the page
// shows them coming, uncounted, rather than "0" beside the placeholder rows.
TEST_F(ListingPageTest, ALongListThatCameIsCountedOnlyOnceItsRowsAreMade) {
  auto data = pull_data();
  data.agents_loaded = true;
  data.conversations.clear();
  const std::size_t count = ListingPage::kRowsMadeAtOnce + 1;
  for (std::size_t i = 0; i < count; ++i)
    data.conversations.push_back(
        agent("a" + std::to_string(i), "api", "Agent " + std::to_string(i), records::AgentActivity::Working, "claude:work", 1));
  open(ListingKind::agents, data);
  ASSERT_TRUE(view->read(h.app()).rows_pending());
  EXPECT_TRUE(window->find("listing-agents-loading"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme");
  ASSERT_TRUE(h.run_until([&] { return !view->read(h.app()).rows_pending(); }));
  window->draw();
  EXPECT_FALSE(window->find("listing-agents-loading"));
  EXPECT_EQ(text_of("listing-subtitle"), "Acme \u00b7 " + std::to_string(count));
}

// The opener of a row is the label of the agent that started it: its parent in the tree, and
// for a root row the starter the order recorded in another status section too.
TEST(ListingTreeEntries, EachRowWithAStarterNamesIt) {
  namespace ao = state::agent_order;
  using state::agent_status::StatusRank;
  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c1";
  conversations[0].title = "Fix the login";
  conversations[1].id = "c2";
  conversations[2].id = "c3";  // no title
  const std::vector<ao::AgentOrderEntry> items{
      {"c1", std::nullopt, 0, StatusRank::Working}, {"c2", std::string("c1"), 0, StatusRank::Blocked},
      {"c3", std::nullopt, 0, StatusRank::Idle},    {"c4", std::string("c3"), 0, StatusRank::Idle},
      {"c5", std::string("gone"), 0, StatusRank::Idle}};
  struct Case {
    const char* name;
    ao::OrderedAgent row;
    std::optional<std::string> opener;
  };
  const Case cases[] = {
      {"a root without a starter", {std::nullopt, 0, 0, StatusRank::Working}, std::nullopt},
      {"a root whose starter stands in another section", {0, 1, 0, StatusRank::Blocked}, "Fix the login"},
      {"a nested row under its starter", {std::nullopt, 1, 1, StatusRank::Blocked}, "Fix the login"},
      {"a starter without a title", {std::nullopt, 3, 1, StatusRank::Idle}, "New conversation"},
      {"a starter that is no agent listed", {std::nullopt, 4, 1, StatusRank::Idle}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<listing::AgentTreeEntry> out;
    const std::vector<ao::OrderedAgent> order{c.row};
    listing::collect_tree_entries(order, items, conversations, {}, out);
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(out[0].id, items[c.row.index].name) << c.name;
    EXPECT_EQ(out[0].opener, c.opener) << c.name;
  }
}
