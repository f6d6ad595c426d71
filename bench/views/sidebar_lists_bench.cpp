// The list operations one sidebar frame calls, over a stress host: 3 workspaces, 300 spaces, 2,000
// tabs, 6,000 panes and 1,000 conversations at scale 1, ten and twenty times that at scales 10 and
// 20. One iteration is one frame's projections; the scales show whether any of them grows faster
// than the rows, and each one's spread (bench_views::run_spread) whether what grows is the work or
// the data's leaving the CPU's caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/client_spaces.hpp"
#include "spread.hpp"
#include "json/json.hpp"
#include "records/conversations.hpp"
#include "records/workspaces.hpp"
#include "views/model/terminal_pool/pane_keys.hpp"
#include "views/sidebar/pull_tree/pull_tree.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/nav_target.hpp"
#include "views/sidebar/detail/scope.hpp"
#include "views/sidebar/detail/status_snapshot.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/model/wording/wording.hpp"

namespace {

struct StressHost {
  std::vector<records::WorkspaceSummary> workspaces;
  std::vector<records::SpaceListing> listings;  // one per workspace
  std::vector<records::ConversationSummary> conversations;
};

// Ids of one width at every scale, as a host's are: the keys made of them then cost the same per
// row at each scale (longer ids at the larger scales alone would leave the short-string buffer
// and allocate only there).
std::string fixed_id(std::string_view prefix, std::size_t n) {
  std::string digits = std::to_string(n);
  return std::string(prefix) + std::string(8 - std::min<std::size_t>(8, digits.size()), '0') + digits;
}

// Spaces spread over the workspaces, a fifth of them in groups of five; tabs and panes dealt
// round the spaces; every sixth pane runs a conversation. Each listing is then written as the
// host's answer and read back as the client reads it, so that its records lie in memory in the
// order of the answer rather than in the order they were dealt (every tab and pane list grown by
// turns, each reallocated many times over).
StressHost make_stress_host(std::size_t scale) {
  const std::size_t n_workspaces = 3, n_spaces = 300 * scale, n_tabs = 2000 * scale, n_panes = 6000 * scale,
                    n_conversations = 1000 * scale;
  StressHost h;
  for (std::size_t w = 0; w < n_workspaces; ++w) {
    records::WorkspaceSummary ws;
    ws.id = "w" + std::to_string(w);
    ws.name = "Workspace " + std::to_string(w);
    h.workspaces.push_back(ws);
  }
  std::vector<records::SpaceSummary> spaces(n_spaces);
  for (std::size_t s = 0; s < n_spaces; ++s) {
    spaces[s].id = fixed_id("space-", s);
    spaces[s].name = "project-" + std::to_string(s);
    spaces[s].path = "/src/" + spaces[s].name;
    spaces[s].kind = s % 50 == 0 ? records::SpaceKind::Brain : records::SpaceKind::Folder;
  }
  for (std::size_t t = 0; t < n_tabs; ++t) {
    auto& space = spaces[t % n_spaces];
    records::TabSummary tab;
    tab.id = fixed_id("tab-", t);
    tab.space_id = space.id;
    tab.label = std::to_string(space.tabs.size() + 1);
    space.tabs.push_back(std::move(tab));
  }
  std::size_t conversation = 0;
  for (std::size_t p = 0; p < n_panes; ++p) {
    auto& space = spaces[(p / 3) % n_spaces];
    auto& tab = space.tabs[(p / 3 / n_spaces) % space.tabs.size()];
    records::PaneSummary pane;
    pane.id = fixed_id("pane-", p);
    pane.label = std::to_string(tab.panes.size() + 1);
    if (p % 6 == 0 && conversation < n_conversations) {
      pane.conversation_id = fixed_id("conv-", conversation++);
      pane.mode = p % 12 == 0 ? records::ConversationMode::Chat : records::ConversationMode::Terminal;
    }
    tab.panes.push_back(std::move(pane));
  }
  for (std::size_t c = 0; c < n_conversations; ++c) {
    records::ConversationSummary conv;
    conv.id = fixed_id("conv-", c);
    conv.space_id = spaces[(c * 7) % n_spaces].id;
    conv.title = "Task " + std::to_string(c);
    h.conversations.push_back(std::move(conv));
  }
  h.listings.resize(n_workspaces);
  for (std::size_t s = 0; s < n_spaces; ++s) {
    auto& listing = h.listings[s % n_workspaces];
    if (s % 5 == 0 && (s / 5) % 4 == 0) {
      records::GroupListing g;
      g.id = fixed_id("group-", s);
      g.name = "Group " + std::to_string(s);
      listing.groups.push_back(std::move(g));
    }
    if (!listing.groups.empty() && s % 5 != 4)
      listing.groups.back().spaces.push_back(std::move(spaces[s]));
    else
      listing.ungrouped.push_back(std::move(spaces[s]));
  }
  for (auto& listing : h.listings) {
    const std::string answer = json::write_compact(listing);
    listing = {};
    listing = std::move(api::client::read_space_listing(answer).value());
  }
  return h;
}

// Every workspace's listing, as the window holds them in all-workspaces mode.
std::vector<const records::SpaceListing*> listing_refs(const StressHost& host) {
  std::vector<const records::SpaceListing*> out;
  for (const auto& listing : host.listings) out.push_back(&listing);
  return out;
}

// Each listing's top-level blocks, as the sidebar makes them once per listing the host sends.
std::vector<views::sidebar::ListingBlocks> listing_blocks(const StressHost& host) {
  std::vector<views::sidebar::ListingBlocks> out;
  for (const auto& listing : host.listings) out.push_back(views::sidebar::collect_listing_blocks(listing));
  return out;
}

// What one frame of the sidebar derives from its lists for every workspace shown: the scope key,
// the walk over the top-level blocks kept beside each listing, the wording, and the target of
// every space and tab row. Brain spaces are passed over in place, as the spaces section does: it
// copies no space.
[[gnu::noinline]] std::size_t frame_projections(const StressHost& host,
                                                const std::vector<views::sidebar::ListingBlocks>& blocks,
                                                const std::vector<std::string>& ids) {
  const auto scope = views::sidebar::collect_workspace_scope(true, host.workspaces, ids, ids.front());
  benchmark::DoNotOptimize(views::sidebar::SidebarScopeKey::from_scope(scope));
  benchmark::DoNotOptimize(views::sidebar::Sidebar::collect_other_workspace_ids(ids, ids.front()));
  benchmark::DoNotOptimize(views::sidebar::choose_request_wording(nullptr));
  std::size_t rows = 0;
  auto row = [&](const records::SpaceSummary& space) {
    if (space.kind == records::SpaceKind::Brain) return;
    benchmark::DoNotOptimize(views::sidebar::Sidebar::row_nav_target(space));
    for (const auto& tab : space.tabs) benchmark::DoNotOptimize(views::sidebar::tab_row_target(tab));
    rows += 1 + space.tabs.size();
  };
  for (std::size_t l = 0; l < host.listings.size(); ++l) {
    const auto& listing = host.listings[l];
    for (const auto& block : blocks[l].blocks) benchmark::DoNotOptimize(block.key.data());
    for (const auto& group : listing.groups)
      for (const auto& space : group.spaces) row(space);
    for (const auto& space : listing.ungrouped) row(space);
  }
  benchmark::DoNotOptimize(state::pull_tree::summary_words({rows % 3, rows % 5, rows % 7}));
  return rows;
}

// What a frame's projections are handed: the host, each listing's blocks, the workspaces' ids.
struct ProjectionInputs {
  StressHost host;
  std::vector<views::sidebar::ListingBlocks> blocks;
  std::vector<std::string> ids;
};
ProjectionInputs make_projection_inputs(std::size_t scale) {
  ProjectionInputs in{make_stress_host(scale), {}, {}};
  in.blocks = listing_blocks(in.host);
  in.ids = state::collect_ids(in.host.workspaces);
  return in;
}

// One frame at each scale; 10 to 20 shows the growth once neither scale's data stays in the CPU's
// caches.
void BM_SidebarFrameProjections(benchmark::State& st) {
  const auto in = make_projection_inputs(static_cast<std::size_t>(st.range(0)));
  std::size_t rows = 0;
  for (auto _ : st) rows = frame_projections(in.host, in.blocks, in.ids);
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SidebarFrameProjections)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The scale-1 frame over 10 (and 20) distinct scale-1 hosts in turn (bench_views::run_spread).
void BM_SidebarFrameProjectionsSpread(benchmark::State& st) {
  std::size_t rows = 0;
  bench_views::run_spread(
      st, [] { return make_projection_inputs(1); },
      [&](const ProjectionInputs& in) { rows = frame_projections(in.host, in.blocks, in.ids); });
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SidebarFrameProjectionsSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// A host with its listings as the window holds them in all-workspaces mode.
struct HostListings {
  StressHost host;
  std::vector<const records::SpaceListing*> listings;
};
HostListings make_host_listings(std::size_t scale) {
  HostListings in{make_stress_host(scale), {}};
  in.listings = listing_refs(in.host);
  return in;
}

// The workbench's pool keys of every tab (as switching through all of them would ask), the spaces
// reached in place through the listing as the window reaches them.
[[gnu::noinline]] void pane_keys_walk(const std::vector<const records::SpaceListing*>& listings) {
  for (const auto* space : views::sidebar::Sidebar::collect_listing_spaces(listings))
    for (const auto& tab : space->tabs) benchmark::DoNotOptimize(state::terminal_pool::collect_tab_pane_keys(&tab));
}
void BM_PaneKeys(benchmark::State& st) {
  const auto in = make_host_listings(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) pane_keys_walk(in.listings);
}
BENCHMARK(BM_PaneKeys)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_PaneKeysSpread(benchmark::State& st) {
  bench_views::run_spread(
      st, [] { return make_host_listings(1); }, [](const HostListings& in) { pane_keys_walk(in.listings); });
}
BENCHMARK(BM_PaneKeysSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The floor under BM_PaneKeys at each scale: the same walk reading only the fields a key is made
// of. At scale 1 the panes stay in the CPU's caches between frames, at 10 and 20 they do not, so
// this grows faster than the rows by itself; the keys' own cost is what BM_PaneKeys adds to it.
[[gnu::noinline]] void pane_walk_floor(const std::vector<const records::SpaceListing*>& listings) {
  std::size_t bytes = 0;
  for (const auto* space : views::sidebar::Sidebar::collect_listing_spaces(listings))
    for (const auto& tab : space->tabs)
      for (const auto& pane : tab.panes)
        if (!pane.file) bytes += pane.conversation_id ? pane.conversation_id->size() : pane.id.size();
  benchmark::DoNotOptimize(bytes);
}
void BM_PaneWalkFloor(benchmark::State& st) {
  const auto in = make_host_listings(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) pane_walk_floor(in.listings);
}
BENCHMARK(BM_PaneWalkFloor)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_PaneWalkFloorSpread(benchmark::State& st) {
  bench_views::run_spread(
      st, [] { return make_host_listings(1); }, [](const HostListings& in) { pane_walk_floor(in.listings); });
}
BENCHMARK(BM_PaneWalkFloorSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The cuts when a space is opened: its conversations, and every space of each listing, reached
// in place (the pages that list spaces copy only what they show of them).
[[gnu::noinline]] void space_cuts(const HostListings& in) {
  benchmark::DoNotOptimize(records::ConversationSummary::collect_for_space(in.host.conversations, fixed_id("space-", 7)));
  benchmark::DoNotOptimize(views::sidebar::Sidebar::collect_listing_spaces(in.listings));
}
void BM_SpaceCuts(benchmark::State& st) {
  const auto in = make_host_listings(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) space_cuts(in);
}
BENCHMARK(BM_SpaceCuts)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_SpaceCutsSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_host_listings(1); }, space_cuts);
}
BENCHMARK(BM_SpaceCutsSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// Splitting search words over every space name of the listing.
[[gnu::noinline]] void search_words(const StressHost& host) {
  for (const auto& listing : host.listings)
    for (const auto& space : listing.ungrouped)
      benchmark::DoNotOptimize(::strings::split_words_lowercase(space.name + " " + space.path));
}
void BM_SearchWords(benchmark::State& st) {
  const auto host = make_stress_host(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) search_words(host);
}
BENCHMARK(BM_SearchWords)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_SearchWordsSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_stress_host(1); }, search_words);
}
BENCHMARK(BM_SearchWordsSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The look the sidebar takes at its agents after every fetch, on the UI thread, with every
// conversation of the host shown and its terminal open: the statuses of copies of every agent,
// keyed by text, mapped and compared with the last look (`diff_status_snapshot` over
// `collect_status_items`), beside the same statuses taken through a reference per agent, which
// copies no record. A frame has about 16 ms.
std::shared_ptr<const std::vector<records::ConversationSummary>> shown_conversations(std::size_t scale) {
  auto conversations = make_stress_host(scale).conversations;
  for (auto& c : conversations) c.terminal_open = true;
  return std::make_shared<const std::vector<records::ConversationSummary>>(std::move(conversations));
}
void BM_StatusLookOfCopies(benchmark::State& st) {
  const auto conversations = shown_conversations(static_cast<std::size_t>(st.range(0)));
  views::sidebar::StatusSnapshot snapshot;
  for (auto _ : st) {
    views::sidebar::AgentEntries entries;
    entries.conversations = *conversations;
    benchmark::DoNotOptimize(
        views::sidebar::diff_status_snapshot(snapshot, views::sidebar::collect_status_items(entries)));
  }
  st.counters["agents"] = static_cast<double>(conversations->size());
}
BENCHMARK(BM_StatusLookOfCopies)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_StatusLookOfRefs(benchmark::State& st) {
  const auto conversations = shown_conversations(static_cast<std::size_t>(st.range(0)));
  views::sidebar::StatusSnapshot snapshot;
  for (auto _ : st) {
    const auto refs = views::sidebar::Sidebar::collect_agent_refs(*conversations, {});
    benchmark::DoNotOptimize(views::sidebar::diff_status_snapshot(snapshot, views::sidebar::collect_status_items(refs)));
  }
  st.counters["agents"] = static_cast<double>(conversations->size());
}
BENCHMARK(BM_StatusLookOfRefs)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
