/*
 * Checks which items the settings pages show and in what order: navigation, search hits, model
 * choices, gallery themes, picker groups, providers, notification rows and seats. The navigation
 * and search tests read the program's own navigation through get_nav, so they depend on its
 * labels, while the others build small inputs of their own. Nested results are flattened into
 * lines of text, so one comparison covers both what is kept and its order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/settings/settings.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"

namespace settings_test {

namespace {

using namespace views::order::settings;
using ::strings::split_ascii_alnum_runs;
using views::pages::app_settings::AppSettingsPage;
using views::pages::home::filter_picker_groups;
using views::pages::sound_settings::select_notification_rows;
using views::pages::writing_settings::select_provider_choices;
using state::settings_nav::score_hit;
using state::settings_nav::group_pages_for_client;
using state::settings_nav::search;
using state::settings_nav::SettingsHit;
using Strings = std::vector<std::string>;

std::string describe(const SettingsHit& r) { return r.entry ? r.entry->label : "page " + r.page->label; }

TEST(SettingsOrders, NavigationOfTheDesktopClient) {
  const Nav& nav = state::settings_nav::get_nav();
  Strings got;
  for (const auto& g : group_pages_for_client(nav, kDesktopClient)) {
    std::string line = g.group->label + ":";
    for (const Page* p : g.pages) line += " " + p->label + ",";
    got.push_back(line);
  }
  EXPECT_EQ(got, (Strings{"General: Basics, Updates, Hosts, Runners, Import,",
                          "Agents: Agents, Providers, Vasdel, Optimization, Writing assistant,",
                          "This computer: Appearance, Keyboard shortcuts, Notifications,", "Workspace: General,"}));
  // A group whose pages are all for another client is left out.
  EXPECT_TRUE(group_pages_for_client(nav, "no-such-client").empty());
}

TEST(SettingsOrders, SearchScoresAndOrdersTheHits) {
  const Nav& nav = state::settings_nav::get_nav();
  // Padding and capitals must not change the hits, and a blank query finds nothing rather than
  // everything. The order fits the scores in the next test: the whole title, then a word inside a
  // title, then a page whose title lacks the word.
  struct Case {
    const char* query;
    Strings expected;
  } cases[] = {
      {"theme", {"Theme", "Custom theme", "page Appearance"}},
      {"  THEME ", {"Theme", "Custom theme", "page Appearance"}},
      {"   ", {}},
      {"no such words", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    Strings got;
    for (const auto& r : search(nav, c.query, kDesktopClient)) got.push_back(describe(r));
    EXPECT_EQ(got, c.expected);
  }
  const auto quiet = search(nav, "quiet hours", kDesktopClient);
  ASSERT_FALSE(quiet.empty());
  EXPECT_EQ(describe(quiet.front()), "Quiet hours");
}

// In these rows words that make up the whole title give 8, ones that begin it 6, ones that each
// begin a run inside it 4, and a word found mid-run 2. A word found only in the haystack is still
// a hit, with 0, whereas one found nowhere gives nullopt: "quiet days" fails on "days" although
// "quiet" matches.
TEST(SettingsOrders, ScoreOfOneCandidate) {
  struct Case {
    Strings words;
    const char* haystack;
    const char* title;
    std::optional<std::uint32_t> expected;
  } cases[] = {
      {{"quiet", "hours"}, "Quiet hours notifications", "Quiet hours", 8},
      {{"quiet"}, "Quiet hours", "Quiet hours", 6},
      {{"cu", "th"}, "Custom theme", "Custom theme", 4},
      {{"stom"}, "Custom theme", "Custom theme", 2},
      {{"theme"}, "Appearance theme colours", "Appearance", 0},
      {{"quiet", "days"}, "Quiet hours", "Quiet hours", std::nullopt},
      // Runs are of a-z and 0-9 only: "é" splits "caféx" into "caf" and "x".
      {{"x"}, "Caféx", "Caféx", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(score_hit(c.words, c.haystack, c.title), c.expected);
  }
  // The capital C separates runs just as the hyphen does, so "Cd9" yields "d9". Text must be
  // lower-cased before the split if its capitals are to count.
  EXPECT_EQ(split_ascii_alnum_runs("ab-Cd9 é_x"), (std::vector<std::string_view>{"ab", "d9", "x"}));
  EXPECT_TRUE(split_ascii_alnum_runs("--").empty());
}

// A model scores one more than a variant with the same match, as 9 against 8 for "gpt mini". The
// match levels lie two apart, so the extra point settles ties but cannot lift a model over a
// better-matching variant.
TEST(SettingsOrders, ModelChoicesScoreByTheirNameAndAModelLeadsItsVariants) {
  records::AgentProviderOption provider;
  provider.tool = "codex";
  const records::AgentModelOption model{"gpt", "gpt"};
  struct Case {
    const char* name;
    bool variant;
    const char* search_text;
    std::optional<std::uint32_t> score;
  } cases[] = {
      {"gpt mini", true, "gpt mini", 8},
      {"gpt mini", false, "gpt mini", 9},
      {"gpt mini high", true, "gpt mini high", 6},
      {"mini gpt", true, "mini gpt", 4},
      {"gpt-minimal", true, "GPT-Minimal", 4},
      {"Mini-GPT", false, "openai gpt mini", 5},  // every word found in the search text, lower-cased
      {"gpt", false, "gpt", std::nullopt},  // "mini" is not in its search text
  };
  const Strings words = {"gpt", "mini"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const records::AgentModelOption named{"v", c.name};
    // For a variant row "named" hangs below the model "gpt" and name() must give the variant's
    // name; otherwise "named" is itself the model and the variant pointer is null.
    const ModelChoice choice{&provider, c.variant ? &model : &named, c.variant ? &named : nullptr};
    EXPECT_EQ(choice.name(), c.name);
    std::vector<ModelChoiceHit> hits;
    score_model_choice(words, hits, choice, c.search_text);
    ASSERT_EQ(hits.size(), c.score ? 1u : 0u);
    if (c.score) {
      EXPECT_EQ(hits[0].score, *c.score);
    }
  }

  // Best first; the model itself before its variant of the same rank, equal ones in their order.
  const records::AgentModelOption a{"a", "gpt mini"}, b{"b", "gpt mini high"}, v{"v", "gpt mini"};
  std::vector<ModelChoiceHit> hits;
  // The choices score 7, 8, 9 and 6 in this order, so the sort has to reverse the first three and
  // leave the last in place.
  for (const ModelChoice& choice : {ModelChoice{&provider, &b, nullptr}, ModelChoice{&provider, &model, &v},
                                    ModelChoice{&provider, &a, nullptr}, ModelChoice{&provider, &model, &b}})
    score_model_choice(words, hits, choice, choice.name());
  std::vector<std::string> order;
  for (const auto& choice : sort_model_hits(std::move(hits)))
    order.push_back(std::string(choice.name()) + (choice.variant ? " (variant)" : ""));
  EXPECT_EQ(order, (Strings{"gpt mini", "gpt mini (variant)", "gpt mini high", "gpt mini high (variant)"}));
}

TEST(SettingsOrders, GalleryKeepsWhatTheFilterNames) {
  state::theme::GalleryFile gallery;
  gallery.sections = {{"popular", "Popular", {{"dark", "Dark"}, {"light", "Light"}}},
                      {"brands", "Brands", {{"dark", "Dark"}, {"light", "Light"}}}};
  auto theme = [](const char* id, const char* label, const char* description, const char* scheme, const char* section) {
    state::theme::GalleryTheme t;
    t.id = id;
    t.label = label;
    t.description = description;
    t.scheme = scheme;
    t.section = section;
    return t;
  };
  // Dusk comes after Paper here but is shown before it, because rows are gathered by section and
  // scheme first and keep this order only within a group.
  gallery.themes = {theme("night", "Night", "deep blue", "dark", "popular"),
                    theme("paper", "Paper", "warm", "light", "popular"),
                    theme("dusk", "Dusk", "dark with a Light touch", "dark", "popular"),
                    theme("acme", "Acme", "", "dark", "brands")};
  auto shown = [&](const char* filter) {
    Strings out;
    for (const auto& s : AppSettingsPage::group_gallery_themes(gallery, filter))
      for (const auto& g : s.groups)
        for (const auto& r : g.rows) out.push_back(std::string(s.label) + "/" + std::string(g.label) + "/" + std::string(r.label));
    return out;
  };
  EXPECT_EQ(shown(""), (Strings{"Popular/Dark/Night", "Popular/Dark/Dusk", "Popular/Light/Paper", "Brands/Dark/Acme"}));
  // Dusk is found by the "Light" in its description even though its scheme is dark, Paper by its
  // scheme.
  EXPECT_EQ(shown(" LIGHT "), (Strings{"Popular/Dark/Dusk", "Popular/Light/Paper"}));
  EXPECT_EQ(shown("brands"), (Strings{"Brands/Dark/Acme"}));
  EXPECT_EQ(shown("blue"), (Strings{"Popular/Dark/Night"}));
  EXPECT_TRUE(shown("nothing").empty());
  EXPECT_EQ(AppSettingsPage::group_gallery_themes(gallery, "blue")[0].groups[0].rows[0].position, 0u);
}

TEST(SettingsOrders, PickerGroupsKeepMatchingGroupsWhole) {
  const std::vector<PickerGroup> groups = {{"Spaces", "folder", {{"1", "web"}, {"2", "api"}}},
                                           {"Agents", "robot", {{"3", "Web helper"}, {"4", "tests"}}}};
  auto shown = [&](const char* filter) {
    Strings out;
    for (const auto& g : filter_picker_groups(groups, filter))
      for (const auto& i : g.items) out.push_back(g.name + "/" + i.label);
    return out;
  };
  EXPECT_EQ(shown(""), (Strings{"Spaces/web", "Spaces/api", "Agents/Web helper", "Agents/tests"}));
  // A match on an item's label keeps just that item. A match on the group's name, as with "spac"
  // below, keeps all its items although neither label contains the text.
  EXPECT_EQ(shown(" WEB"), (Strings{"Spaces/web", "Agents/Web helper"}));
  EXPECT_EQ(shown("spac"), (Strings{"Spaces/web", "Spaces/api"}));
  EXPECT_TRUE(shown("zzz").empty());
}

TEST(SettingsOrders, ProvidersNotificationRowsAndSeats) {
  records::WritingStatus status;
  auto labels = [&] {
    Strings out;
    for (const auto& c : select_provider_choices(status)) out.emplace_back(c.label);
    return out;
  };
  EXPECT_EQ(labels(), (Strings{"Anthropic API", "Ollama (local)"}));
  // The mere presence of an agent, here a default-built one, adds two choices: one at the front
  // and one before the last.
  status.agent = records::WritingAgent{};
  EXPECT_EQ(labels(), (Strings{"Agent (subscription)", "Anthropic API", "OpenAI API", "Ollama (local)"}));

  const Strings rows = {"needs you", "finished", "pull ready", "checks failed", "owner gate"};
  EXPECT_EQ(select_notification_rows(rows, true), rows);
  EXPECT_EQ(select_notification_rows(rows, false), (Strings{"needs you", "finished"}));

  std::vector<records::SeatAccount> seats(3);
  seats[0].tool = "a";
  seats[1].tool = "b";
  seats[2].tool = "a";
  const auto kept = records::SeatAccount::select_for_tool(seats, "a");
  ASSERT_EQ(kept.size(), 2u);
  // The result points into seats, so that vector must not be resized or destroyed while it is in
  // use. Tools are compared with regard to case, as the empty result for "A" shows.
  EXPECT_TRUE(kept[0] == &seats[0] && kept[1] == &seats[2]);
  EXPECT_TRUE(records::SeatAccount::select_for_tool(seats, "A").empty());
}

}  // namespace

}  // namespace settings_test
