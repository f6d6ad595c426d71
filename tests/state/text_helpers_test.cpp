/*
 * Pins the short texts and small parsers the views rely on, from memory sizes and elapsed times to
 * shell commands, links, paths, check rows and log matches. Many tests walk a table of inputs and
 * expected results, and print the input when a row fails. The heavy queue rules build on each
 * other: a shell wrapper is unwrapped first, then redirections are stripped and the command chain
 * is reduced to its essential part. The capacity test changes one shared facts object as it goes,
 * so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "views/model/capacity/capacity_text.hpp"
#include "views/model/duration_text/duration_text.hpp"
#include "views/model/text/find_text.hpp"
#include "records/checks.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"

namespace {

TEST(Capacity, Gigabytes) {
  // A gigabyte is 2^30 bytes here, and a whole number loses its decimal. The last row is exactly
  // 1.25 and rounds up to 1.3; a plain printf with one decimal would usually give 1.2, as it
  // rounds such ties to the even digit.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {17179869184ull, "16 GB"}, {16750372454ull, "15.6 GB"}, {0, "0 GB"}, {1342177280ull, "1.3 GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(state::capacity::format_gigabytes(bytes), text);
}

TEST(Capacity, LimitLevelsAndRows) {
  state::capacity::CapacityFacts c;
  c.cores = 8;
  c.total_memory = 17179869184ull;
  c.available_memory = 9878424780ull;
  c.suggested_limit = 4;
  c.limited_by = "cpu";
  c.warning_above = 4;
  c.danger_above = 6;
  // Both thresholds are exclusive: with 4 and 6, a limit of 4 is still level 0, 6 is still level
  // 1, and 7 is the first at level 2.
  const std::pair<std::uint32_t, int> levels[] = {{4, 0}, {5, 1}, {6, 1}, {7, 2}};
  for (const auto& [limit, level] : levels) {
    EXPECT_EQ(records::MachineCapacity::describe_for_limit(c, limit).level, level) << limit;
  }
  EXPECT_EQ(records::MachineCapacity::describe_for_limit(c, 3).text,
            "Recommended for this host: 4, set by its cores (8 cores, 16 GB of memory, 9.2 GB free "
            "now). Each agent takes about one core and 1 GB with the tools it starts; one more than "
            "the limit is refused until another finishes.");
  // Tight memory does not displace the warning for a limit far too high, but it does change the
  // text for a low one.
  c.tight_memory = true;
  EXPECT_TRUE(records::MachineCapacity::describe_for_limit(c, 7).text.starts_with("Far above the 4 this host"));
  EXPECT_TRUE(records::MachineCapacity::describe_for_limit(c, 1).text.find("less memory than one agent") !=
              std::string::npos);
  // The resource name is compared with its case, so "CPU" is not "cpu" and the text names memory
  // instead, even with tight_memory off.
  c.limited_by = "CPU";
  c.tight_memory = false;
  EXPECT_NE(records::MachineCapacity::describe_for_limit(c, 1).text.find("set by its memory"), std::string::npos);
  // Only the tile of the limiting resource is lit, named exactly; "Free now" never is.
  const auto lit = [&](std::string limited_by) {
    // `c` is captured by reference, so each call leaves its name behind. The last one leaves
    // "disk", which is why the Memory tile read further down is expected unlit.
    c.limited_by = std::move(limited_by);
    std::string out;
    // One digit for each tile in row order: cores, memory, free now. "010" means that only memory
    // is lit.
    for (const auto& t : records::MachineCapacity::capacity_rows(c)) out += t.lit ? '1' : '0';
    return out;
  };
  EXPECT_EQ(lit("CPU"), "000");
  EXPECT_EQ(lit("cpu"), "100");
  EXPECT_EQ(lit("memory"), "010");
  EXPECT_EQ(lit("disk"), "000");
  const auto tiles = records::MachineCapacity::capacity_rows(c);
  EXPECT_EQ(tiles[0].label, "Cores");
  EXPECT_EQ(tiles[1], (state::capacity::CapacityTile{"16 GB", "Memory", false}));
  EXPECT_EQ(tiles[2].label, "Free now");
  EXPECT_EQ(tiles[2].value, "9.2 GB");
}

TEST(Duration, FormatElapsed) {
  // Negative times count as zero and fractions of a second are cut, not rounded. From an hour on
  // the seconds are dropped, and hours do not roll over into days: 90061000 ms is 25 h 1 min 1 s
  // and reads "25h 01m".
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5, "0s"},          {59999, "59s"},          {60000, "1m 00s"}, {187000, "3m 07s"},
      {3599999, "59m 59s"}, {3600000, "1h 00m"}, {90061000, "25h 01m"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(::duration_text::format_elapsed(ms), text);
}

TEST(HeavyQueue, ShellWrappers) {
  using state::heavy_queue::unwrap_shell_wrapper;
  // A line counts as a wrapper only with a known shell, a flag such as -c or -lc and a script
  // whose opening and closing quotes match. Inside single quotes the shell idiom '\'' stands for
  // one quote, so the fourth row yields echo 'hi'. The lone quote in "bash -c '" cannot serve as
  // both opening and closing quote.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"bash -lc 'npm test'", "npm test"},
      {"/usr/bin/zsh -c 'make all'", "make all"},
      {"sh -c \"make\"", "make"},
      {"sh -c 'echo '\\''hi'\\'''", "echo 'hi'"},
      {"fish -c 'make'", std::nullopt},
      {"bash -x 'make'", std::nullopt},
      {"bash -c 'make\"", std::nullopt},
      {"bash -c '", std::nullopt},
      {"bash", std::nullopt},
  };
  for (const auto& [line, script] : cases) EXPECT_EQ(unwrap_shell_wrapper(line), script) << line;
}

TEST(HeavyQueue, ShortenAndStrip) {
  using namespace state::heavy_queue;
  // The ellipsis counts towards the limit: twelve characters cut to 10 keep nine and gain the
  // mark, while exactly ten stay whole.
  EXPECT_EQ(shorten_command("abcdefghijkl", 10), "abcdefghi\u2026");
  EXPECT_EQ(shorten_command("abcdefghij", 10), "abcdefghij");
  EXPECT_EQ(shorten_command("  bash   -lc  'npm\ttest' ", 60), "npm test");
  EXPECT_EQ(shorten_command("\u00e9\u00e9\u00e9", 2), "\u00e9\u2026");
  // Even a limit of 0 yields the ellipsis, so the result can be longer than the limit.
  EXPECT_EQ(shorten_command("abc", 0), "\u2026");
  // Only a whole word made of at most one digit, >& and a digit is dropped. "x>&1" and "22>&1"
  // therefore stay.
  EXPECT_EQ(strip_fd_redirections("make 2>&1 >&2 x>&1 22>&1"), "make x>&1 22>&1");
  using Words = std::vector<std::string_view>;
  struct Case {
    std::string_view command;
    Words words;
  };
  // The command is split at each single space, so two spaces in a row give an empty word between
  // them and an empty command gives one empty word. Removing a redirection leaves the empty words
  // around it in place.
  const Case cases[] = {
      {"make all 2>&1", {"make", "all"}},
      {"a  b", {"a", "", "b"}},
      {" >&2 x ", {"", "x", ""}},
      {"run 12>&1 >&x 2>1", {"run", "12>&1", ">&x", "2>1"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(strings::drop_redirections(c.command), c.words) << c.command;
  EXPECT_EQ(strip_fd_redirections("  make 2>&1  "), "make");
}

TEST(HeavyQueue, CommandChains) {
  // A leading cd is dropped if a command follows it, and so is a final pipe into a filter such as
  // tail, head or grep; xargs does real work and stays. Separators inside quotes or after a
  // backslash do not split, a single & does not either, and an unclosed quote leaves the line as
  // it was. In the bash -lc row the wrapper goes first, then "cd /r", the redirection and the head
  // stage, which is known by its last path part; "cargo test" remains.
  const std::pair<const char*, const char*> cases[] = {
      {"cd /repo && make test 2>&1 | tail -40", "make test"},
      {"make build;make test", "make build; make test"},
      {"a||b", "a || b"},
      {"a |& grep x", "a"},
      {"a | xargs x", "a | xargs x"},
      {"sleep 5 & echo done", "sleep 5 & echo done"},
      {"echo 'a && b' | grep a", "echo 'a && b'"},
      {"echo \"a \\\" && b\" && c", "echo \"a \\\" && b\" && c"},
      {"echo a\\;b", "echo a\\;b"},
      {"| grep a", "| grep a"},
      {"cd /x", "cd /x"},
      {"cd /x ; make", "cd /x; make"},
      {"bash -lc 'cd /r && cargo test 2>&1 | /usr/bin/head -5'", "cargo test"},
      {"echo 'unclosed && x", "echo 'unclosed && x"},
      {"git log | head -20", "git log"},
      {"cat file && head x", "cat file && head x"},
      {"ls | /usr/bin/grep x", "ls"},
      {"make & tail log", "make & tail log"},
  };
  for (const auto& [line, summary] : cases) {
    EXPECT_EQ(state::heavy_queue::split_command_chain(line), summary) << line;
  }
}

records::HeavyCommand command(std::string id, std::int64_t queued_at, std::string state) {
  records::HeavyCommand c;
  c.id = std::move(id);
  c.queued_at = queued_at;
  c.state = std::move(state);
  return c;
}

TEST(HeavyQueue, SplitByStateAndOrigin) {
  // An empty queue gives no split at all, rather than a split with two empty lists.
  EXPECT_FALSE(records::HeavyQueue{}.split_by_state());
  // Both halves are sorted by queue time and then by id: "z" at -1 comes before "b" at 5, and "a"
  // before "ab" at the same time. The state is matched with its case, so "Running" lands among the
  // waiting.
  const records::HeavyQueue queue{2, {command("b", 5, "running"), command("a", 5, "queued"),
                                      command("ab", 5, "Running"), command("z", -1, "running")}};
  const auto split = queue.split_by_state();
  ASSERT_TRUE(split);
  // The size is asserted, not just expected, because the next lines index into the list.
  ASSERT_EQ(split->running.size(), 2u);
  EXPECT_EQ(split->running[0].id, "z");
  EXPECT_EQ(split->running[1].id, "b");
  ASSERT_EQ(split->waiting.size(), 2u);
  EXPECT_EQ(split->waiting[0].id, "a");
  EXPECT_EQ(split->waiting[1].id, "ab");
  // The partition alone keeps the order it is given.
  const auto kept = records::HeavyQueue::partition_running(
      {command("b", 5, "running"), command("ab", 5, "Running"), command("z", -1, "running"), command("a", 1, "queued")});
  EXPECT_EQ(kept.running.size(), 2u);
  EXPECT_EQ(kept.running.front().id, "b");
  ASSERT_EQ(kept.waiting.size(), 2u);
  EXPECT_EQ(kept.waiting[0].id, "ab");
  EXPECT_EQ(kept.waiting[1].id, "a");

  // The place is the space if there is one, otherwise the last folder of cwd. Either slash
  // separates and a trailing one is skipped, so "C:\work\app\" gives "app"; the bare root has no
  // last folder and is shown as "/".
  const auto origin = [](std::string cwd, std::optional<std::string_view> agent, std::optional<std::string_view> space) {
    records::HeavyCommand c;
    c.cwd = std::move(cwd);
    return c.describe_origin(agent, space);
  };
  EXPECT_EQ(origin("C:\\work\\app\\", std::nullopt, std::nullopt), "in app");
  EXPECT_EQ(origin("/work/app", "Claude", std::nullopt), "Claude in app");
  EXPECT_EQ(origin("/work/app", "Claude", "web"), "Claude in web");
  EXPECT_EQ(origin("/", std::nullopt, std::nullopt), "in /");
}

TEST(Forge, GitlabLinks) {
  // The first link passes on its path alone, as its host does not contain "gitlab". Otherwise the
  // name must be in the host, in either case and with or without a scheme: a repository owner
  // called gitlab does not count, nor does a second :// further along the path.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a/b/-/merge_requests/3", true},
      {"https://GitLab.example.com/a", true},
      {"https://github.com/gitlab/x", false},
      {"gitlab.local/x", true},
      {"http://a.com/x://gitlab", false},
  };
  for (const auto& [url, gitlab] : cases) EXPECT_EQ(state::is_gitlab_url(url), gitlab) << url;
}

TEST(Forge, ActionsRuns) {
  using state::forge::ActionsRun;
  const std::string base = "https://github.com/o/r/actions/runs/";
  // The run number may carry a plus sign and ends at a slash, ? or #. A missing job number costs
  // only the job, while an unusable run number voids the result. The last row is 2^64, one more
  // than an unsigned 64-bit integer can hold.
  const std::pair<std::string, std::optional<ActionsRun>> cases[] = {
      {"123", ActionsRun{123, std::nullopt}},
      {"123/job/456", ActionsRun{123, 456}},
      {"123/jobs/456?pr=7", ActionsRun{123, 456}},
      {"123/attempts/2", ActionsRun{123, std::nullopt}},
      {"123/job/", ActionsRun{123, std::nullopt}},
      {"+7#x", ActionsRun{7, std::nullopt}},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& [tail, run] : cases) {
    EXPECT_EQ(state::forge::parse_actions_run_url(base + tail), run) << tail;
  }
  EXPECT_EQ(state::forge::parse_actions_run_url("https://x/y"), std::nullopt);
}

TEST(Paths, DisplayRelative) {
  using state::paths::display_relative;
  // Backslashes and slashes are treated alike, and a trailing one is ignored. The root itself has
  // no relative path, hence the empty result below, whereas the home folder becomes "~".
  EXPECT_EQ(display_relative("C:\\repo\\src\\", "C:\\repo", std::nullopt), "src");
  EXPECT_EQ(display_relative("C:\\repo", "C:\\repo", std::nullopt), std::nullopt);
  EXPECT_EQ(display_relative("C:/Users/me/work", std::nullopt, "C:\\Users\\me"), "~/work");
  EXPECT_EQ(display_relative("/home/me/", std::nullopt, "/home/me"), "~");
  // A root matches whole path parts only, so "/repo" is not a prefix of "/repox/a"; the last check
  // shows that case counts too.
  EXPECT_EQ(display_relative("/repox/a", "/repo", std::nullopt), "/repox/a");
  EXPECT_EQ(display_relative("/", std::nullopt, std::nullopt), "/");
  EXPECT_EQ(display_relative("/Repo/a", "/repo", std::nullopt), "/Repo/a");
}

TEST(Checks, FlattenRows) {
  using records::CheckRow;
  using K = CheckRow::Kind;
  records::ChecksView checks;
  checks.runs.resize(2);
  checks.runs[0].id = 10;
  checks.runs[0].jobs.resize(2);
  checks.runs[1].id = 20;
  checks.others.resize(1);
  // The two numbers are the run index and the job index; the flag is true for a run header that is
  // expanded. The second run has no jobs and still gets a header marked as expanded.
  const std::vector<CheckRow> all{{K::run_header, 0, 0, true}, {K::job, 0, 0, false},
                                  {K::job, 0, 1, false},       {K::run_header, 1, 0, true},
                                  {K::others_header, 0, 0, false}, {K::other_check, 0, 0, false}};
  EXPECT_EQ(checks.flatten_rows({}), all);
  const std::vector<CheckRow> collapsed{{K::run_header, 0, 0, false}, {K::run_header, 1, 0, true},
                                        {K::others_header, 0, 0, false}, {K::other_check, 0, 0, false}};
  // Collapsing goes by run id, not index: 10 hides the two jobs of the first run but keeps its
  // header. The other checks are not affected.
  EXPECT_EQ(checks.flatten_rows({10}), collapsed);
  EXPECT_TRUE(records::ChecksView{}.flatten_rows({}).empty());
  checks.others.clear();
  // With both runs collapsed and no other checks, just the two run headers remain; the header of
  // the others goes with its rows.
  EXPECT_EQ(checks.flatten_rows({10, 20}).size(), 2u);
}

TEST(LogSearch, FindAllIgnoringCase) {
  using V = std::vector<std::pair<std::size_t, std::size_t>>;
  // Each match is a start and an end offset, the end being one past the match. Matches do not
  // overlap, so "aaaa" holds two of "aa" and not three, and an empty search text finds nothing.
  EXPECT_EQ(::text::find_all_ignoring_case("Error: err", "ERR"), (V{{0, 3}, {7, 10}}));
  EXPECT_EQ(::text::find_all_ignoring_case("aaaa", "aa"), (V{{0, 2}, {2, 4}}));
  EXPECT_EQ(::text::find_all_ignoring_case("abc", ""), V{});
}

}  // namespace
