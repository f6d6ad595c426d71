// The command palette and the activity phrasing against their goals: ranking 20,000 entries for
// one keystroke (goal: under 5 ms), opening the palette over 20,000 entries to its first painted
// frame (goal: under 16 ms), phrasing 10,000 recorded agent commands (goal: under 20 ms in all),
// and a hostile 1 MB command line (deep quoting, unterminated here-documents, endless calls),
// which must end in bounded time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "views/model/vasdel_command/agent_command.hpp"
#include "state/palette_ranking.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/palette/palette.hpp"
#include "views/root/vasdel_app.hpp"

namespace {

using state::palette_ranking::ConversationState;
using state::palette_ranking::EntryKind;
using state::palette_ranking::PaletteKey;

// A fixed present for the ranking and the palette. Entry times count down from it, so none lies in
// the future and ages are the same in every run.
constexpr std::int64_t kNow = 1'800'000'000'000;
const char* const kWords[] = {"login", "sidebar", "refactor", "tests", "deploy", "docs", "release", "cache",
                              "parser", "terminal", "palette", "theme", "network", "build", "review", "issue"};

// Reads the index as base-16 digits, lowest first, one word per digit: 291 is 1, 2, 3 in base 16,
// giving "tests refactor sidebar #291". The three words repeat after 4,096 entries; the number at
// the end keeps titles distinct.
std::string title_of(std::size_t i) {
  return std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " " + kWords[(i / 256) % 16] + " #" +
         std::to_string(i);
}

std::vector<PaletteKey> make_keys(std::size_t n) {
  std::vector<PaletteKey> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PaletteKey k;
    // The periods used here (5 for kinds, 4 for states, 3 for the workspace, 7 for usage) share no
    // factor, so the fields vary independently instead of moving in step.
    k.kind = static_cast<EntryKind>(i % 5);
    k.id = "entry:" + std::to_string(i);
    k.title = title_of(i);
    if (k.kind == EntryKind::Issue) k.keywords = {"WEB-" + std::to_string(i)};
    if (k.kind == EntryKind::Conversation) {
      k.state = static_cast<ConversationState>(i % 4);
      k.subtitle = "web \u00b7 main";
    }
    // Each entry is older than the one before it, so the keys reach the ranking already sorted
    // newest first.
    k.time = kNow - static_cast<std::int64_t>(i) * 60'000;
    k.in_workspace = i % 3 != 0;
    k.usage = static_cast<std::uint32_t>(i % 7);
    keys.push_back(std::move(k));
  }
  return keys;
}

// One keystroke: the query grows by a character, as the user types "refac".
void BM_PaletteRank20000(benchmark::State& state) {
  const auto keys = make_keys(20'000);
  const std::vector<std::string> queries = {"r", "re", "ref", "refa", "refac"};
  std::size_t q = 0;
  for (auto _ : state) {
    // An iteration ranks the whole key set for one query and the queries take turns, so the
    // reported time is a mean over the five lengths, not the cost of the slowest one.
    auto rows = state::palette_ranking::rank(keys, queries[q++ % queries.size()], true, kNow);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_PaletteRank20000)->Unit(benchmark::kMillisecond);

// A root view that draws the palette only while the optional holds one, so setting and resetting
// it opens and closes the palette within the same window.
struct PaletteHost {
  std::optional<ui::View<views::palette::Palette>> palette;
  ui::AnyElement render(ui::Window&, ui::Context<PaletteHost>&) {
    auto root = ui::div().relative().size_full();
    if (palette) root = std::move(root).child(ui::AnyView(*palette));
    return root;
  }
};

// Even indexes become conversations and odd ones issues, 10,000 of each. As conversations see only
// even indexes, i % 4 == 0 marks every second one as having an open terminal.
views::palette::PaletteInputs big_inputs() {
  views::palette::PaletteInputs in;
  in.command_for_id = &views::VasdelApp::command_for_id;
  in.now = kNow;
  for (std::size_t i = 0; i < 20'000; ++i) {
    if (i % 2 == 0) {
      records::ConversationSummary c;
      c.id = "c" + std::to_string(i);
      c.space_id = "web";
      c.title = title_of(i);
      c.terminal_open = i % 4 == 0;
      c.activity = static_cast<records::AgentActivity>(i % 3);
      c.last_activity_at = kNow - static_cast<std::int64_t>(i) * 60'000;
      in.conversations.push_back(std::move(c));
    } else {
      records::IssueEntry issue;
      issue.id = "i" + std::to_string(i);
      issue.identifier = "WEB-" + std::to_string(i);
      issue.title = title_of(i);
      issue.updated_at = kNow - static_cast<std::int64_t>(i) * 1000;
      in.issues.push_back(std::move(issue));
    }
  }
  // The same id that every conversation above carries as its space.
  in.shown_space_ids = {"web"};
  return in;
}

// From the command to the first painted frame: entries built, ranked, rendered, laid out, painted.
// One open and close runs untimed first: the window's first use of its fonts and glyphs is a
// start-up cost of the program, paid long before anyone opens the palette.
void BM_PaletteOpenFirstFrame20000(benchmark::State& state) {
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  auto [w, host] = t.open<PaletteHost>({1280, 800}, [](auto&) { return PaletteHost{}; });
  // Built once, ahead of the loop, so the timing leaves out making the records.
  const auto inputs = big_inputs();
  // The palette is made inside both updates because its constructor takes the window and its own
  // context. The draw comes after them, once the host holds the new palette.
  auto open = [&] {
    (void)t.app().update_window(w.handle(), [&](ui::Window& win, ui::App& app) {
      app.update_in(host, &win, [&](PaletteHost& h, ui::Context<PaletteHost>& cx) {
        h.palette = cx.new_view<views::palette::Palette>(
            [&](auto& pcx) { return views::palette::Palette(inputs, false, win, pcx); });
        cx.notify();
      });
    });
    w.draw();
  };
  auto close = [&] {
    host.update(t.app(), [](PaletteHost& h, ui::Context<PaletteHost>& cx) {
      h.palette.reset();
      cx.notify();
    });
    // Draws a frame without the palette, so the next open starts from an empty host.
    w.draw();
  };
  open();
  close();
  for (auto _ : state) {
    open();
    // Closing must happen between opens but is not part of the goal, so it runs with the clock
    // stopped.
    state.PauseTiming();
    close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PaletteOpenFirstFrame20000)->Unit(benchmark::kMillisecond);

std::vector<std::string> recorded_commands() {
  const std::vector<std::string> shapes = {
      "vasdel issues list",
      "cd /src/web && npm test -- --watch=false 2>&1 | tail -40",
      "vasdel issues comment WEB-12 <<'EOF'\nThe fix is in; the redirect keeps the query.\nEOF",
      "git status && git diff --stat",
      "T=$(vasdel tab new --from t1 --agent)\nvasdel send $T 'run the migration and report back'",
      "cat <<EOF | vasdel docs write notes/plan.md\n# Plan\n- ship it\nEOF",
      "curl -s -X POST http://localhost:7070/api/spaces/web/tabs -d '{\"kind\": \"agent\"}'",
      "printf '%s\\n' one two | vasdel send tab-2 --stdin",
      "rg -n \"fn main\" src | head",
      "vasdel docs move notes/a.md --in archive/2024/",
  };
  std::vector<std::string> out;
  out.reserve(10'000);
  // Every third command gets its index as a trailing comment. Since 3 and 10 share no factor, each
  // shape occurs both with and without it.
  for (std::size_t i = 0; i < 10'000; ++i) out.push_back(shapes[i % shapes.size()] + (i % 3 ? "" : " # " + std::to_string(i)));
  return out;
}

void BM_Phrase10000Commands(benchmark::State& state) {
  const auto commands = recorded_commands();
  using namespace state::vasdel_command;
  // One iteration phrases all 10,000 commands, so its time compares directly with the goal.
  // Commands that yield no action add no parts.
  for (auto _ : state) {
    std::size_t parts = 0;
    for (const auto& c : commands)
      if (auto a = describe_agent_command(std::nullopt, c)) parts += phrase_action(*a, ActionContext{}).size();
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_Phrase10000Commands)->Unit(benchmark::kMillisecond);

// The argument picks the text. Loops append whole pieces, so a text may pass 1 MB slightly: case 1
// ends at 1,048,582 bytes, its newline included.
void BM_HostileCommand1MB(benchmark::State& state) {
  std::string text;
  switch (state.range(0)) {
    case 0: text.assign(1 << 20, '"'); break;
    case 1:
      while (text.size() < (1u << 20)) text += "$(cat <<X";
      // Here-document bodies start after a newline, so this one makes all the opened documents due
      // at once, with no text left to end them.
      text += "\n";
      break;
    // One long line without separators: in shell terms, every repeat after the first is just more
    // arguments.
    case 2:
      while (text.size() < (1u << 20)) text += "vasdel tab new --from a ";
      break;
    // The escaped quote leaves the double quote open at the end of a piece, so quoting runs on
    // into the next piece and changes how its here-document mark reads.
    default:
      while (text.size() < (1u << 20)) text += "a <<E \"'\\\" ";
      text += "\n";
      break;
  }
  using namespace state::vasdel_command;
  for (auto _ : state) {
    auto a = describe_agent_command(std::nullopt, text);
    auto marks = find_cli_invocations(text);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(marks);
  }
}
// DenseRange includes both ends: 0 to 2 have their own case and 3 takes the default. A new case
// needs a wider range here too.
BENCHMARK(BM_HostileCommand1MB)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
