// The pass against a plain model of it: memory kept as lists searched from the front, every record
// looked up by its id. Random lists over a small pool of ids (so ids repeat, move, appear and
// vanish between passes) run through chains of passes, each pass given the previous memory either
// to keep or to give up; the events, the withdrawn tags and the memory must match the model's.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "views/model/forge/forge.hpp"
#include "views/notices/detail/rules.hpp"

namespace pass_memory_test {

namespace {

using namespace views::notifications;
using records::AgentActivity;

// Keeps entries in the order their ids were first put, which matters because the comparison walks
// both tables side by side. There is no index, so a lookup is a plain scan.
template <class V>
struct ModelTable {
  std::vector<std::pair<std::string, V>> entries;
  // The pointer leads into the vector, so a later put that adds an entry to this table may leave
  // it dangling; null means the id is absent.
  const V* find(const std::string& id) const {
    for (const auto& [k, v] : entries)
      if (k == id) return &v;
    return nullptr;
  }
  // A known id keeps its first place whichever way replace is set; the flag only chooses whose
  // value stays. Putting a=1, b=2, a=3 gives a=3, b=2 with replace, and a=1, b=2 without.
  void put(const std::string& id, V v, bool replace) {
    for (auto& [k, old] : entries)
      if (k == id) {
        if (replace) old = std::move(v);
        return;
      }
    entries.emplace_back(id, std::move(v));
  }
};

// An empty Model is not the same as no Model: after a pass over empty lists, a newly listed agent
// that is blocked raises an event, while on a first pass it is only recorded.
struct Model {
  ModelTable<AgentMemory> agents;
  ModelTable<PullState> pulls;
  ModelTable<std::string> gates;
};

struct ModelResult {
  std::vector<AgentEvent> events;
  std::vector<std::string> withdraw;
  Model memory;
};

// Builds the new memory from this pass's lists alone, so an id that is no longer listed is
// forgotten. The previous memory is only read. Events and withdrawn tags come out in list order,
// agents before pulls before batches, and that order is part of what the test compares.
ModelResult model_pass(const std::optional<Model>& prev, const std::vector<AgentWatch>& agents,
                       const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches) {
  ModelResult out;
  const auto blocked = [](AgentActivity a) { return a == AgentActivity::Blocked; };
  for (const AgentWatch& a : agents) {
    // Writes go to the new memory while lookups read the previous one. An agent listed twice is
    // therefore compared twice with the last pass, not with its own first copy, and can raise the
    // same event twice.
    out.memory.agents.put(a.agent_id, AgentMemory{a.has_seq, a.seq, a.seen, a.activity}, true);
    const AgentMemory* p = prev ? prev->agents.find(a.agent_id) : nullptr;
    // Withdrawing is decided apart from raising: an agent going from Blocked to Idle can both lose
    // its old notice and raise a finished one in the same pass.
    if (p && blocked(p->activity) && !blocked(a.activity)) out.withdraw.push_back("vasdel:needsYou:" + a.agent_id);
    if (p && a.seen && !p->seen) out.withdraw.push_back("vasdel:finished:" + a.agent_id);
    if (!prev) continue;
    AgentEvent e;
    e.id = a.agent_id;
    e.target = a.agent_id;
    if (blocked(a.activity)) {
      // An agent still blocked raises again only if both passes have a seq and it grew: 1 then 2
      // raises, 2 then 2 or 2 then 1 does not. An agent missing from the previous memory passes
      // this test and raises at once.
      if (p && blocked(p->activity) && !(a.has_seq && p->has_seq && a.seq > p->seq)) continue;
      e.kind = EventKind::NeedsYou;
      e.title = a.name + (!a.request_id ? " is waiting for you" : a.is_permission ? " needs permission" : " asks you");
      e.body = a.request_id ? a.request_summary : a.detail.value_or("Waiting for your answer");
      e.request_id = a.request_id;
      if (a.request_id) e.request_summary = a.request_summary;
      e.is_permission = a.is_permission;
    } else if (a.activity == AgentActivity::Idle) {
      // Unlike the blocked case, an agent must have been known before to finish, so one first met
      // while idle stays silent.
      if (a.waiting || !p || a.seen || p->activity == AgentActivity::Idle) continue;
      e.kind = EventKind::Finished;
      e.title = a.name + " finished";
      e.body = a.detail.value_or("Its turn ended");
    } else {
      continue;
    }
    out.events.push_back(std::move(e));
  }
  for (const PullWatch& r : pulls) {
    // Skipped before anything is stored, so a pull without a conversation leaves the memory and
    // counts as new if it gets one later.
    if (!r.conversation_id) continue;
    std::optional<PullState> old;
    if (prev && prev->pulls.find(r.url)) old = *prev->pulls.find(r.url);
    out.memory.pulls.put(r.url, r.state, true);
    // An empty old value never equals a state, so an unknown url goes on and can raise an event
    // when it first appears.
    if (old == r.state) continue;
    // These two tags are settled before the check for Other, so Failed to Other withdraws the old
    // notice although nothing new is raised.
    if (old == PullState::Failed) out.withdraw.push_back("vasdel:checksFailed:" + r.url);
    if (old == PullState::Ready) out.withdraw.push_back("vasdel:pullReady:" + r.url);
    if (!prev || r.state == PullState::Other) continue;
    const bool merge = state::is_gitlab_url(r.url);
    AgentEvent e;
    e.kind = r.state == PullState::Ready ? EventKind::PullReady : EventKind::ChecksFailed;
    e.title = fmt::format("{} {}{}{}", merge ? "MR" : "PR", merge ? "!" : "#", r.number,
                          r.state == PullState::Ready ? " is ready" : " failed its checks");
    e.body = r.title;
    e.id = r.url;
    e.target = r.conversation_id;
    out.events.push_back(std::move(e));
  }
  for (const PipelineWatch& g : batches) {
    const std::string* stage = prev ? prev->gates.find(g.key) : nullptr;
    // Here the first copy of a repeated key wins in memory, the reverse of agents and pulls. Later
    // copies are still compared with the previous pass and can raise events of their own.
    out.memory.gates.put(g.key, g.stage_text, false);
    if (stage && *stage == g.stage_text) continue;
    // Moving from awaiting_test to on_main withdraws the tag for this key and then raises a new
    // event under the same key.
    if (stage && (*stage == "on_main" || *stage == "awaiting_test"))
      out.withdraw.push_back("vasdel:ownerGate:" + g.key);
    if (!prev || (g.stage_text != "on_main" && g.stage_text != "awaiting_test")) continue;
    AgentEvent e;
    e.kind = EventKind::OwnerGate;
    e.title = g.name + (g.stage_text == "on_main" ? " is ready to release" : " is ready to test");
    e.body = "The pipeline waits for you";
    e.id = g.key;
    e.target = g.conversation_id;
    out.events.push_back(std::move(e));
  }
  return out;
}

template <class V>
void expect_same_table(const WatchTable<V>& table, const ModelTable<V>& model, const std::string& what) {
  // The size is asserted first so that the indexing below stays in range. A failed assert leaves
  // only this helper, not the test that called it.
  ASSERT_EQ(table.size(), model.entries.size()) << what;
  std::size_t i = 0;
  for (const auto& e : table) {
    EXPECT_EQ(e.id, model.entries[i].first) << what << " entry " << i;
    ASSERT_NE(table.find(e.id), nullptr) << what << " " << e.id;
    // Comparing addresses shows that the lookup leads to the very entry the walk is on, so a stale
    // position or a second copy of an id would be noticed.
    EXPECT_EQ(table.find(e.id), &e.value) << what << " " << e.id;
    ++i;
  }
}

// Must stand before expect_same_values: that template finds it by ordinary lookup where it is
// defined, since the type belongs to another namespace.
bool operator==(const AgentMemory& a, const AgentMemory& b) {
  return a.has_seq == b.has_seq && a.seq == b.seq && a.seen == b.seen && a.activity == b.activity;
}

template <class V>
void expect_same_values(const WatchTable<V>& table, const ModelTable<V>& model, const std::string& what) {
  std::size_t i = 0;
  for (const auto& e : table) {
    // This helper runs even after a size mismatch in expect_same_table, so it guards the index
    // itself.
    if (i < model.entries.size()) {
      EXPECT_TRUE(e.value == model.entries[i].second) << what << " " << e.id;
    }
    ++i;
  }
}

struct Lists {
  std::vector<AgentWatch> agents;
  std::vector<PullWatch> pulls;
  std::vector<PipelineWatch> batches;
};

// Ids drawn from a pool as a list the host keeps in order: mostly the pool's order, sometimes
// shuffled, with some ids left out and some repeated. Long ids do not fit a string's own buffer.
std::vector<std::string> draw_ids(std::mt19937& rng, const std::vector<std::string>& pool) {
  std::vector<std::string> ids;
  for (const auto& id : pool)
    if (rng() % 5 != 0) ids.push_back(id);
  if (rng() % 3 == 0 && !ids.empty())
    for (int k = 0; k < 3; ++k) ids.push_back(ids[rng() % ids.size()]);
  if (rng() % 4 == 0) {
    std::shuffle(ids.begin(), ids.end(), rng);
  } else if (rng() % 2 == 0 && ids.size() > 2) {
    std::swap(ids[rng() % ids.size()], ids[rng() % ids.size()]);
  }
  return ids;
}

Lists random_lists(std::mt19937& rng) {
  static const std::vector<std::string> agent_pool{"a", "b", "c", "d", "pane-with-a-long-enough-name-1", "%7", "e",
                                                   "f"};
  static const std::vector<std::string> url_pool{
      "https://github.com/o/r/pull/1", "https://github.com/o/r/pull/2", "https://gitlab.com/o/r/-/merge_requests/3",
      "https://github.com/o/r/pull/4", "https://gitlab.com/o/r/-/merge_requests/5"};
  static const std::vector<std::string> batch_pool{"g1", "g2", "batch-with-a-long-enough-key", "g4"};
  static const std::vector<std::string> stages{"on_main", "awaiting_test", "testing", "merged"};
  const AgentActivity activities[] = {AgentActivity::Working, AgentActivity::Blocked, AgentActivity::Idle};
  Lists l;
  for (const auto& id : draw_ids(rng, agent_pool)) {
    AgentWatch a;
    a.agent_id = id;
    a.has_seq = rng() % 3 != 0;
    // Only 0 to 2, so that equal, lower and higher values all turn up between passes.
    a.seq = rng() % 3;
    a.name = "Task " + id;
    if (rng() % 2) a.detail = "Bash: make";
    if (rng() % 2) {
      a.request_id = "r" + id;
      a.request_summary = "Run it";
      a.is_permission = rng() % 2;
    }
    a.waiting = rng() % 4 == 0;
    a.seen = rng() % 3 == 0;
    a.activity = activities[rng() % 3];
    l.agents.push_back(std::move(a));
  }
  for (const auto& url : draw_ids(rng, url_pool)) {
    std::optional<std::string> conversation;
    if (rng() % 5 != 0) conversation = "c1";
    // The number is drawn apart from the url, so a title matches only if it takes the number from
    // the record.
    l.pulls.push_back(PullWatch{url, "Change", conversation, static_cast<std::uint32_t>(rng() % 9),
                                static_cast<PullState>(rng() % 3)});
  }
  for (const auto& key : draw_ids(rng, batch_pool))
    l.batches.push_back(PipelineWatch{key, "v" + key, stages[rng() % stages.size()], std::nullopt});
  return l;
}

TEST(PassMemory, ChainsOfRandomPassesMatchTheModel) {
  // A fixed seed repeats the same draws on every run, so the chain and pass named in a failure can
  // be reached again.
  std::mt19937 rng(20261221);
  for (int chain = 0; chain < 300; ++chain) {
    // Both start empty, which makes the first pass of each chain the one without a memory.
    std::optional<WatchMemory> memory;
    std::optional<Model> model;
    for (int pass = 0; pass < 6; ++pass) {
      const Lists l = random_lists(rng);
      const bool give_up = rng() % 2 == 0;
      // Once given up, the old memory is not read again before it is assigned anew at the end of
      // the loop.
      DetectResult got = give_up ? detect_events(std::move(memory), l.agents, l.pulls, l.batches)
                                 : detect_events(memory, l.agents, l.pulls, l.batches);
      ModelResult want = model_pass(model, l.agents, l.pulls, l.batches);
      const std::string what = fmt::format("chain {} pass {}{}", chain, pass, give_up ? " (memory given up)" : "");
      ASSERT_EQ(got.events, want.events) << what;
      ASSERT_EQ(got.withdraw, want.withdraw) << what;
      expect_same_table(got.memory.agents, want.memory.agents, what + " agents");
      expect_same_table(got.memory.pulls, want.memory.pulls, what + " pulls");
      expect_same_table(got.memory.gates, want.memory.gates, what + " gates");
      expect_same_values(got.memory.agents, want.memory.agents, what + " agents");
      expect_same_values(got.memory.pulls, want.memory.pulls, what + " pulls");
      expect_same_values(got.memory.gates, want.memory.gates, what + " gates");
      // The helpers' asserts do not end the test, so it stops here before a wrong memory feeds the
      // next pass.
      if (HasFailure()) return;
      // A kept memory is left as it was: the next pass may still compare against it.
      if (!give_up && memory) {
        // The model still holds the previous pass here, so this has to come before both memories
        // move on.
        for (const auto& [id, value] : model->agents.entries) EXPECT_TRUE(memory->agents.contains(id)) << what << id;
        for (const auto& [id, value] : model->pulls.entries) EXPECT_TRUE(memory->pulls.contains(id)) << what << id;
      }
      memory = std::move(got.memory);
      model = std::move(want.memory);
    }
  }
}

// Entries added between passes (as the stack does for a list it had not read before) are found by
// the next pass, however many there are.
TEST(PassMemory, EntriesAddedBetweenPassesAreFound) {
  // Gives a memory that is present but empty, so the next pass compares instead of merely
  // recording.
  auto first = detect_events(std::nullopt, {}, {}, {});
  std::vector<PullWatch> pulls;
  for (std::uint32_t i = 0; i < 100; ++i) {
    const std::string url = "https://github.com/o/r/pull/" + std::to_string(i);
    first.memory.pulls.insert_or_assign(url, PullState::Other);
    // The second write must replace Other, otherwise the next pass would see a change to Ready and
    // raise an event for each url.
    first.memory.pulls.insert_or_assign(url, PullState::Ready);
    pulls.push_back(PullWatch{url, "Change", "c1", i, PullState::Ready});
  }
  EXPECT_EQ(first.memory.pulls.size(), 100u);
  auto second = detect_events(std::move(first.memory), {}, pulls, {});
  // A url that the lookup missed would count as new and Ready and raise an event, so silence
  // proves that all 100 were found.
  EXPECT_TRUE(second.events.empty());
  EXPECT_TRUE(second.withdraw.empty());
}

}  // namespace

}  // namespace pass_memory_test
