// The one-pass row and option builders of the pages: sub-issue rows, the issues filter's space
// options, choice menu entries, the block editor's picker texts, the listing's row spaces and
// the request mark's wording.
#include <gtest/gtest.h>

#include "probe.hpp"
#include "state/page_prefs.hpp"
#include "views/menu/hints/choice_entries.hpp"
#include "views/blocks/hover_card.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/editor/block_editor.hpp"
#include "views/menu/page_link.hpp"
#include "views/common/page_header.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/process_kinds.hpp"
#include "views/pages/listing/pull_rows.hpp"

namespace {

using blocks_test::children_of;
using blocks_test::Fixture;

// Fills in the id, identifier, title and status and leaves the other fields at their defaults. The
// id is what a click reports; the identifier is the text shown in the row.
records::IssueEntry issue(std::string id, std::string identifier, std::string title, records::IssueStatus status) {
  records::IssueEntry i;
  i.id = std::move(id);
  i.identifier = std::move(identifier);
  i.title = std::move(title);
  i.status = status;
  return i;
}

// The colour the text was painted in, in the last frame.
std::optional<ui::Hsla> text_colour_of(const ui::harness::TestWindow& w, const std::string& text) {
  // The search goes in paint order and stops at the first text that contains the wanted one, so a
  // text passed here should not also be part of an earlier one. The checks for a layout and for
  // runs come first because front() needs at least one run. Only the first run's colour is
  // returned, so a text painted in several colours is judged by its start.
  for (const auto& op : w.window().scene().ops())
    if (auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && !t->layout->runs.empty() &&
                                                     t->layout->text.find(text) != std::string::npos)
      return t->layout->runs.front().color;
  // With no match the result is empty, which compares unequal to any colour, so a missing text
  // fails the expectation without a crash.
  return std::nullopt;
}

TEST(SubIssueRows, IdsColoursSizesAndClicks) {
  using S = records::IssueStatus;
  for (int zoom : {100, 200}) {
    Fixture f;
    f.zoom(zoom);
    // Declared inside the loop so that each zoom starts with no clicks recorded; the comparison
    // with a single "i2" below relies on it.
    std::vector<std::string> opened;
    const std::vector<records::IssueEntry> issues = {
        issue("i1", "ENG-1", "Wire the login form", S::InReview),
        issue("i2", "ENG-22", "Drop the old session table", S::Canceled),
        issue("i3", "ENG-333", "Ship it", S::Done),
    };
    auto [w, v] = f.open([&](ui::App& app) {
      std::vector<ui::AnyElement> rows;
      std::vector<const records::IssueEntry*> shown;
      // The builder takes pointers into issues, so that vector must outlive the rendering and must
      // not grow meanwhile. It is const and declared before the window.
      for (const auto& i : issues) shown.push_back(&i);
      views::pages::issue::IssuePage::build_sub_issue_rows(
          app, shown, [&](const std::string& id, ui::Window&, ui::App&) { opened.push_back(id); }, rows);
      // The list widens with the zoom, to 840 px at 200, which still fits the 900 px window.
      auto list = ui::div().id("list").w(ui::px(420 * zoom / 100.0f)).flex_col();
      for (auto& r : rows) list = std::move(list).child(std::move(r));
      return list;
    }, {900, 400});
    const float z = zoom / 100.0f;
    const auto colours = theme::get_or_build_current(f.app());
    for (const char* id : {"sub-issue-i1", "sub-issue-i2", "sub-issue-i3"}) {
      auto b = w.bounds(id);
      ASSERT_TRUE(b) << id;
      // 36 px is a minimum that scales with the zoom, so at 200 each row must be at least 72 px
      // high.
      EXPECT_GE(b->size.height, 36 * z) << id;
    }
    EXPECT_EQ(text_colour_of(w, "Wire the login form"), theme::to_ui(colours->fg())) << "in review reads as open";
    // Canceled and done issues have their titles dimmed, while the one in review keeps the full
    // text colour. Identifiers are dimmed even for an open issue, as ENG-1 shows.
    EXPECT_EQ(text_colour_of(w, "Drop the old session table"), theme::to_ui(colours->fg_subtle()));
    EXPECT_EQ(text_colour_of(w, "Ship it"), theme::to_ui(colours->fg_subtle()));
    EXPECT_EQ(text_colour_of(w, "ENG-1"), theme::to_ui(colours->fg_subtle()));
    // The identifiers take at least 56 × zoom, so the titles start in one column.
    EXPECT_EQ(w.find_text("Wire the login form")->bounds.left(), w.find_text("Ship it")->bounds.left());
    ASSERT_TRUE(w.click("sub-issue-i2"));
    // The callback gets the issue's id, "i2", and not the identifier "ENG-22" that the row
    // displays.
    EXPECT_EQ(opened, std::vector<std::string>{"i2"});
    (void)w.save_png(std::string(VASDEL_BINARY_DIR "/sub_issue_rows_") + std::to_string(zoom) + ".png");
  }
}

// Page links open through the opener their window registered; a window without one ignores them.
TEST(PageLinks, OpenThroughTheWindowsOpenerByMiddleOrCtrlClick) {
  Fixture f;
  std::vector<records::SavedPage> opened;
  int own_clicks = 0;
  const records::SavedPage doc = records::saved_page::Document{"doc-1"};
  auto [w, v] = f.open([&](ui::App&) {
    namespace pl = views::page_link;
    return ui::div()
        .flex_col()
        .w(ui::px(300))
        .child(pl::make_page_link("plain", ui::div().id("plain-row").h(ui::px(24)).child("Plain"), doc, "Plain"))
        .child(pl::make_page_link("none", ui::div().id("none-row").h(ui::px(24)).child("None"), std::nullopt, "None"))
        .child(pl::make_page_link_with_action("acted", ui::div().id("acted-row").h(ui::px(24)).child("Acted"), doc,
                                              "Acted", [&](ui::Window&, ui::App&) { ++own_clicks; }));
  });
  // Looks the bounds up at each call, so a click goes to where the row is at that moment.
  auto at = [&](const char* id) { return w.bounds(id)->center(); };

  // No opener yet: a middle click does nothing.
  w.click(at("plain-row"), ui::MouseButton::Middle);
  EXPECT_TRUE(opened.empty());

  // The opener is registered after the links were built, so they must look it up when clicked. A
  // link that kept the opener found at build time would go on ignoring clicks.
  views::page_link::register_page_opener(w.window(), [&](records::SavedPage page, ui::Window&, ui::App&) { opened.push_back(page); });
  w.click(at("plain-row"), ui::MouseButton::Middle);
  w.click(at("plain-row"));  // a left click on a plain link is nobody's
  // The one entry comes from the middle click; had the left click opened the page too, there would
  // be two.
  EXPECT_EQ(opened, std::vector<records::SavedPage>{doc});
  // Without a page the element stays as it was: no link around it, no menu.
  EXPECT_FALSE(w.find("none-page"));
  w.click(at("none-row"), ui::MouseButton::Middle);
  // The count is still the one from the plain link, so the middle click on a row without a page
  // added nothing.
  EXPECT_EQ(opened.size(), 1u);

  // A link with an action of its own: a plain click runs it, a ctrl-click opens the page.
  w.click(at("acted-row"));
  EXPECT_EQ(own_clicks, 1);
  core::Modifiers ctrl;
  ctrl.control = true;
  w.click(at("acted-row"), ui::MouseButton::Left, ctrl);
  // A ctrl-click takes the place of the link's own action and doesn't run it as well, so this
  // count stays at one while the count of opened pages goes to two.
  EXPECT_EQ(own_clicks, 1);
  EXPECT_EQ(opened.size(), 2u);
}

// A page header's crumb is clickable with an action or a page, runs the action or else opens its
// page, and with a page drags as it and opens it on a middle click; with neither it is plain text.
TEST(PageHeader, CrumbsAreLinksOfWhatTheyStandFor) {
  Fixture f;
  std::vector<records::SavedPage> opened;
  std::vector<std::string> acted;
  // The name is captured by value because the parameter is gone once act returns; acted outlives
  // the handlers and is captured by reference.
  auto act = [&](std::string name) { return [&acted, name](ui::Window&, ui::App&) { acted.push_back(name); }; };
  // Each crumb is a label, then an optional action, then an optional page. "Paged" needs the empty
  // braces in the middle so that its page lands in the third place.
  auto [w, v] = f.open([&](ui::App& app) {
    return ui::div().w(ui::px(900)).child(views::ui::render_page_header(
        app,
        {{"Plain"}, {"Acted", act("Acted")}, {"Paged", {}, views::page_location::Graph{}},
         {"Both", act("Both"), views::page_location::Home{}}},
        ui::div(), ui::div()));
  });
  views::page_link::register_page_opener(w.window(), [&](records::SavedPage page, ui::Window&, ui::App&) { opened.push_back(page); });
  struct Case {
    std::string label;
    std::vector<std::string> acted;          // by a click
    std::vector<records::SavedPage> opened;  // by a click
    std::vector<records::SavedPage> opened_by_middle;  // by the click and a middle click after it
    bool drags;
  };
  const records::SavedPage graph = records::saved_page::Graph{}, home = records::saved_page::Home{};
  // The last list adds up both clicks, since opened is not cleared between them. "Paged" opens its
  // page on the click and again on the middle click, giving two graphs. "Both" runs its action on
  // the click, so only the middle click opens home.
  const Case cases[] = {
      {"Plain", {}, {}, {}, false},
      {"Acted", {"Acted"}, {}, {}, false},
      {"Paged", {}, {graph}, {graph, graph}, true},
      {"Both", {"Both"}, {}, {home}, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The cases share one window and its handlers, so what the previous crumb recorded must be
    // dropped first.
    acted.clear();
    opened.clear();
    const auto at = w.bounds("crumb-" + std::to_string(i) + "-" + c.label);
    ASSERT_TRUE(at) << c.label;
    w.click(at->center());
    EXPECT_EQ(acted, c.acted) << c.label;
    EXPECT_EQ(opened, c.opened) << c.label;
    w.click(at->center(), ui::MouseButton::Middle);
    EXPECT_EQ(opened, c.opened_by_middle) << c.label;
    // No drag is made here: the link element around the crumb, present only when the crumb has a
    // page, stands for it.
    EXPECT_EQ(w.find("crumb-link-" + c.label + "-page").has_value(), c.drags) << c.label;
  }
}

TEST(SubIssueRows, StatusIconsAreTintedByStatus) {
  using S = records::IssueStatus;
  Fixture f;
  const auto colours = theme::get_or_build_current(f.app());
  const std::vector<std::pair<S, theme::Color>> cases = {
      {S::Backlog, colours->status_backlog()},      {S::Todo, colours->status_todo()},
      {S::InProgress, colours->status_in_progress()}, {S::InReview, colours->status_in_review()},
      {S::Done, colours->status_done()},            {S::Canceled, colours->status_canceled()},
  };
  for (const auto& [status, colour] : cases) {
    auto [w, v] = f.open([status](ui::App& app) { return views::issues::render_issue_status_icon(app, status, 14); });
    std::optional<ui::Hsla> tint;
    // Keeps the tint of the last icon painted. The view draws nothing but the status icon, and if
    // no icon is painted the tint stays empty and the expectation fails.
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) tint = s->tint;
    EXPECT_EQ(tint, theme::to_ui(colour)) << static_cast<int>(status);
  }
}

TEST(PresentElements, TheBuiltOnesInSlotOrder) {
  // Each element passed in must have an id, as the pointer to it is dereferenced without a check.
  const auto ids = [](const std::vector<ui::AnyElement>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(*e.get()->element_id());
    return out;
  };
  // The empty first slot is skipped, and the others keep their order without leaving a hole in the
  // result.
  EXPECT_EQ(ids(views::ui::collect_present_elements(std::array<std::optional<ui::AnyElement>, 3>{
                std::nullopt, ui::AnyElement(ui::div().id("checks")), ui::AnyElement(ui::div().id("review"))})),
            (std::vector<std::string>{"checks", "review"}));
  // The braces leave both slots empty, which must give an empty list and not two blank elements.
  EXPECT_TRUE(views::ui::collect_present_elements(std::array<std::optional<ui::AnyElement>, 2>{}).empty());
}

TEST(SpaceOptions, SpacesInOrderThenNoSpace) {
  using views::pages::issues::PickerOption;
  // The entry for no space comes after the spaces, with the value "none" and no third field. The
  // next check shows that it is offered even when there are no spaces.
  EXPECT_EQ(views::pages::issues::IssuesPage::build_space_options({{"s1", "api"}, {"s2", "web"}}),
            (std::vector<PickerOption>{{"s1", "api", "space"}, {"s2", "web", "space"}, {"none", "No space", std::nullopt}}));
  EXPECT_EQ(views::pages::issues::IssuesPage::build_space_options({}),
            (std::vector<PickerOption>{{"none", "No space", std::nullopt}}));
}

TEST(PickerTexts, PrefixBeforeTheLabel) {
  using views::editor::PickerCandidate;
  // The prefix and a space go before the label only when there is a prefix. An empty label is not
  // trimmed away: {"", "Doc"} gives "Doc " with the space at its end.
  EXPECT_EQ(views::block_editor::BlockEditor::build_candidate_texts({{"Login form", std::nullopt}, {"ENG-4 Login", "Issue"}, {"", "Doc"}}),
            (std::vector<std::string>{"Login form", "Issue ENG-4 Login", "Doc "}));
}

TEST(ChoiceEntries, FirstEntryChecksIconsAndOwnedValues) {
  ui::harness::TestApp t;
  // The window shows an empty element; it is opened because the entries' click handlers need a
  // window and an app to be called with.
  auto [w, v] = t.open<blocks_test::Probe>({100, 100}, [](auto&) { return blocks_test::Probe{[](ui::App&) { return ui::div(); }}; });
  std::vector<std::string> picked;
  std::vector<views::hints::Choice> choices = {{"asc", "Ascending"}, {"desc", "Descending"}};
  auto entries = views::hints::build_choice_entries(
      views::menu::MenuEntry::item("Default"), choices,
      [](std::string_view value) -> std::optional<std::string> {
        if (value == "asc") return std::string("arrow-up");
        return std::nullopt;
      },
      "desc", [&](const std::string& value, ui::Window&, ui::App&) { picked.push_back(value); });
  choices.clear();  // the entries keep their own copies
  // The given first entry plus one for each of the two choices. The assertion stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].label, "Default");
  EXPECT_EQ(entries[1].label, "Ascending");
  EXPECT_EQ(entries[1].check_state, views::menu::Check::Unchecked);
  EXPECT_EQ(entries[2].check_state, views::menu::Check::Checked);
  // The current choice stands on the hover colour too, wherever the pointer is.
  EXPECT_FALSE(entries[1].selected);
  EXPECT_TRUE(entries[2].selected);
  ASSERT_TRUE(entries[1].icon);
  EXPECT_EQ(std::get<views::menu::MenuIcon::Named>(entries[1].icon->kind).name, "arrow-up");
  // The icon lookup returned nothing for "desc", so its entry has no icon, although it is the
  // current choice.
  EXPECT_FALSE(entries[2].icon);
  (*entries[2].on_click)(w.window(), t.app());
  (*entries[1].on_click)(w.window(), t.app());
  // The handlers were called last entry first, so the order here shows that each reports its own
  // value and not its position or the current choice.
  EXPECT_EQ(picked, (std::vector<std::string>{"desc", "asc"}));

  // No current choice checks nothing, not even a choice whose value is empty.
  auto plain = views::hints::build_choice_entries(std::nullopt, {{"a", "A"}, {"", "Empty"}}, {}, std::nullopt, {});
  // Without a first entry the list holds the two choices alone, and the empty icon lookup leaves
  // them without icons.
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_FALSE(plain[0].icon);
  EXPECT_EQ(plain[0].check_state, views::menu::Check::Unchecked);
  // No current choice must stay distinct from an empty value. Replacing the missing choice with ""
  // before comparing would check this entry by mistake.
  EXPECT_EQ(plain[1].check_state, views::menu::Check::Unchecked);
  EXPECT_FALSE(plain[0].selected || plain[1].selected);
}

TEST(ListingRowSpaces, KeysFindTheirSpaceAndItsHolder) {
  using K = records::SpaceKind;
  records::SpaceSummary repo;
  repo.id = "repo";
  repo.kind = K::Folder;
  records::SpaceSummary wt;
  wt.id = "wt";
  wt.kind = K::Worktree;
  // The worktree must be added before repo is copied into spaces on the next line; added later, it
  // would be missing from the copy that is searched.
  repo.children.push_back(wt);
  const std::vector<records::SpaceSummary> spaces = {repo};
  const std::unordered_map<std::string, std::string> space_of_key = {
      {"c-in-repo", "repo"}, {"c-in-wt", "wt"}, {"c-gone-space", "deleted"}};
  // The result has one slot per key, in the order of the keys. A slot stays empty when the key has
  // no space, as "unknown", or when its space is not in the tree, as "c-gone-space", so callers
  // can match slots to rows by index.
  const auto found = views::pages::listing::find_row_spaces({"c-in-wt", "unknown", "c-in-repo", "c-gone-space"},
                                                           space_of_key, spaces);
  ASSERT_EQ(found.size(), 4u);
  ASSERT_TRUE(found[0]);
  EXPECT_EQ(found[0]->space->id, "wt");
  EXPECT_EQ(found[0]->owner->id, "repo");
  EXPECT_FALSE(found[1]);
  ASSERT_TRUE(found[2]);
  // A space at the top level is its own owner, whereas the worktree above is owned by the folder
  // that holds it.
  EXPECT_EQ(found[2]->owner->id, "repo");
  EXPECT_FALSE(found[3]);
}

TEST(ProcessKindOptions, CodesGiveTheirValueAndLabelInOrder) {
  using Options = std::vector<std::pair<std::string, std::string>>;
  const auto options = [](std::vector<std::uint8_t> codes) {
    Options out;
    // The function returns the size of the list after adding to it. That equals the number of
    // codes only because out starts empty; further down, one option already held plus one code
    // gives 2.
    EXPECT_EQ(views::pages::listing::process_kind_options(codes, out), codes.size());
    return out;
  };
  // The options follow the order of the codes, not their numeric order, so 3 before 0 puts "Other"
  // ahead of "Servers".
  EXPECT_EQ(options({3, 0}), (Options{{"other", "Other"}, {"servers", "Servers"}}));
  EXPECT_EQ(options({0, 1, 2, 3}),
            (Options{{"servers", "Servers"}, {"builds", "Builds"}, {"containers", "Containers"}, {"other", "Other"}}));
  EXPECT_TRUE(options({}).empty());
  // The options follow what the caller's list already holds.
  Options out{{"", "All kinds"}};
  const std::vector<std::uint8_t> one = {2};
  EXPECT_EQ(views::pages::listing::process_kind_options(one, out), 2u);
  EXPECT_EQ(out, (Options{{"", "All kinds"}, {"containers", "Containers"}}));
}

TEST(StateChoices, CodesGiveTheirWordAndLabelInOrderAndUnknownCodesNothing) {
  using Options = std::vector<std::pair<std::string, std::string>>;
  auto pairs = [](const std::vector<views::tasks::listing::FilterOption>& in) {
    Options out;
    for (const auto& o : in) out.emplace_back(o.value, o.label);
    return out;
  };
  std::vector<views::tasks::listing::FilterOption> agents, pulls;
  // Code 9 stands for no state and is dropped without leaving a blank option, so three codes give
  // two choices.
  const std::vector<std::uint8_t> agent_codes = {3, 0, 9};
  views::pages::listing::agent_state_choices(agent_codes, agents);
  using state::agent_status::StatusRank;
  using views::pages::listing::lane_label;
  using views::pages::listing::lane_word;
  // The expected words and labels come from the same lane functions the pages use, so rewording a
  // lane doesn't break this test. What it fixes is which lane a code means and the order.
  EXPECT_EQ(pairs(agents), (Options{{std::string(lane_word(StatusRank::NotRunning)), std::string(lane_label(StatusRank::NotRunning))},
                                    {std::string(lane_word(StatusRank::Blocked)), std::string(lane_label(StatusRank::Blocked))}}));
  // Here the wording itself is checked: 2 is ready, 6 is closed, and 7 is past the known codes and
  // adds nothing.
  const std::vector<std::uint8_t> pull_codes = {2, 6, 7};
  views::pages::listing::pull_state_choices(pull_codes, pulls);
  EXPECT_EQ(pairs(pulls), (Options{{"ready", "Ready to merge"}, {"closed", "Closed"}}));
}

TEST(RequestMark, TooltipNamesStateAndKind) {
  // The app mode is shared state outside this test, so the previous one is kept and put back at
  // the end. The checks in between are EXPECTs, which don't return early and so can't skip that
  // step.
  const auto mode = state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  EXPECT_EQ(views::ui::request_mark_tooltip("https://github.com/o/r/pull/1", "open"), "Open pull request");
  EXPECT_EQ(views::ui::request_mark_tooltip("https://gitlab.com/o/r/-/merge_requests/1", "merged"),
            "Merged merge request");
  // An unknown status reads as open, and an address of no known forge as a pull request.
  EXPECT_EQ(views::ui::request_mark_tooltip("https://example.org/x", "queued"), "Open pull request");
  EXPECT_EQ(views::ui::request_mark_tooltip("https://example.org/x", "draft"), "Draft pull request");
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // Outside the developer wording the same GitHub address is called an update to review, so the
  // mode decides the noun and the status still gives the first word.
  EXPECT_EQ(views::ui::request_mark_tooltip("https://github.com/o/r/pull/1", "closed"), "Closed update to review");
  (void)state::page_prefs::exchange_app_mode(mode);
}

TEST(HoverCard, RoundedPaddedAndHovered) {
  Fixture f;
  f.zoom(150);
  auto [w, v] = f.open([](ui::App& app) {
    return views::ui::build_hover_card(app, "card").child(ui::div().id("inside").w(ui::px(50)).h(ui::px(20)));
  });
  const auto card = w.bounds("card");
  const auto inside = w.bounds("inside");
  ASSERT_TRUE(card && inside);
  // At 16 px to the rem, 0.75 rem is 12 px. The padding stays there at a zoom of 150 and doesn't
  // grow to 18.
  EXPECT_EQ(inside->left() - card->left(), 12.0f) << "0.75 rem";
  // The 50 px content plus 12 px of padding on each side makes 74, so nothing else, such as a
  // border, may add to the width.
  EXPECT_EQ(card->size.width, 50 + 24.0f);
}

}  // namespace
