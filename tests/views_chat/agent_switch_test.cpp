/*
 * Checks how a chat's agent is changed, through plain function calls with no window or host. A
 * reported context becomes an AgentPick, two picks compare into a SwitchKind, that kind selects
 * the wording of the question to the user, and a pick yields the launch options a chat starts
 * with. The tests share one hand-built catalog of providers and accounts. Launch options are
 * compared as compact JSON text, so the order of keys and the absence of a key are checked too.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "views/chat/detail/agent_switch.hpp"

namespace {

using state::AgentPick;
using views::chat::SwitchKind;

records::AgentOptionsCatalog catalog() {
  records::AgentOptionsCatalog c;
  records::AgentProviderOption claude;
  claude.tool = "claude";
  claude.name = "Claude";
  claude.available = true;
  claude.models = {{"claude-large", "Large"}, {"claude-small", "Small"}};
  claude.efforts = {"low", "high"};
  records::AgentProviderOption codex;
  codex.tool = "codex";
  codex.name = "Codex";
  codex.available = true;
  codex.models = {{"codex-large", "Large"}};
  c.providers = {claude, codex};
  records::SeatAccount work;
  work.tool = "claude";
  work.seat = "claude-work";
  work.email = "dev@acme.example";
  records::SeatAccount named;
  named.tool = "claude";
  named.seat = "claude-named";
  named.name = "Dana";
  records::SeatAccount bare;
  bare.tool = "claude";
  bare.seat = "claude-bare";
  c.seats = {work, named, bare};
  return c;
}

// An omitted argument leaves its field unset, which is not the same as an empty string: an unset
// model is left out of the launch options, an empty one is written. Mode, caveman and
// follows_default keep the defaults of AgentPick.
AgentPick pick(std::string tool, std::optional<std::string> seat = {}, std::optional<std::string> model = {},
               std::optional<std::string> effort = {}) {
  AgentPick p;
  p.tool = std::move(tool);
  p.seat = std::move(seat);
  p.model = std::move(model);
  p.effort = std::move(effort);
  return p;
}

TEST(AgentSwitch, TheContextGivesThePickItWasLaunchedWith) {
  records::AgentContext context;
  context.tool = "claude";
  context.seat = "claude";  // a seat named as the tool is no seat of its own
  // What the tool reports running is not the choice: the launch options are.
  context.model = records::ModelInfo{std::string("claude-large"), std::string("Large")};
  context.effort = "low";
  context.options = records::LaunchChoice{std::string("claude-small"), std::string("high")};
  auto p = views::chat::agent_pick_from_context(context, catalog());
  EXPECT_EQ(p.tool, "claude");
  EXPECT_FALSE(p.seat);
  EXPECT_EQ(p.model, "claude-small");
  EXPECT_EQ(p.effort, "high");
  EXPECT_EQ(p.mode, "chat");
  EXPECT_FALSE(p.caveman);
  EXPECT_EQ(p.follows_default, false);
  // The pick holds no seat, yet one is written: the tool's name stands in for it, so the default
  // account comes out as "claude".
  EXPECT_EQ(json::write_compact(state::AgentPick::chat_launch_options(p)),
            R"({"seat":"claude","model":"claude-small","effort":"high","mode":"chat"})");

  context.seat = "claude-work";
  // The context still reports claude-large and low. With the launch options gone these must not
  // step in as a fallback, so model and effort stay unset and their keys are missing from the
  // JSON.
  context.options.reset();
  p = views::chat::agent_pick_from_context(context, catalog());
  EXPECT_EQ(p.seat, "claude-work");
  EXPECT_FALSE(p.model);
  EXPECT_FALSE(p.effort);
  EXPECT_EQ(json::write_compact(state::AgentPick::chat_launch_options(p)), R"({"seat":"claude-work","mode":"chat"})");

  // An empty model stays empty and is still sent.
  context.options = records::LaunchChoice{std::string(), std::nullopt};
  p = views::chat::agent_pick_from_context(context, catalog());
  EXPECT_EQ(p.model, "");
  EXPECT_FALSE(p.effort);
  EXPECT_EQ(json::write_compact(state::AgentPick::chat_launch_options(p)),
            R"({"seat":"claude-work","model":"","mode":"chat"})");
}

// A report without its tool names the tool through its seat's account; with neither, no tool is
// made up.
TEST(AgentSwitch, AContextWithoutItsToolTakesTheToolOfItsSeat) {
  // The first row pairs codex with an account of claude to show that a given tool wins over the
  // seat. In the second the empty tool is looked up through claude-work in the catalog, which
  // gives claude.
  const struct {
    const char* what;
    std::string tool, seat;
    std::string picked;
  } cases[] = {
      {"the tool as given", "codex", "claude-work", "codex"},
      {"no tool: the seat's account names it", "", "claude-work", "claude"},
      {"no tool and a seat no account has", "", "nobody", ""},
      {"no tool and no seat", "", "", ""},
  };
  for (const auto& c : cases) {
    records::AgentContext context;
    context.tool = c.tool;
    context.seat = c.seat;
    EXPECT_EQ(views::chat::agent_pick_from_context(context, catalog()).tool, c.picked) << c.what;
  }
}

// Equal picks give None whether or not the chat is free. Otherwise a free chat switches in place,
// even to another tool; one that is not free needs a new chat for another tool and a restart for
// another seat, model or effort. The last four rows each change a single field of the current
// pick, so a failure points at that field.
TEST(AgentSwitch, KindsByWhatChangesAndWhetherTheChatIsFree) {
  struct Case {
    AgentPick next;
    bool free;
    SwitchKind kind;
  };
  const AgentPick current = pick("claude", "claude-work", "claude-large", "low");
  AgentPick other_mode = current;
  other_mode.mode = "terminal";
  other_mode.caveman = "caveman";
  other_mode.follows_default = true;
  const Case cases[] = {
      {current, true, SwitchKind::None},
      {current, false, SwitchKind::None},
      {other_mode, false, SwitchKind::None},  // mode, optimisation and default are not compared
      {pick("codex"), true, SwitchKind::InPlace},
      {pick("claude", "claude-work", "claude-large", "high"), true, SwitchKind::InPlace},
      {pick("claude", "claude-work", "claude-large", "high"), false, SwitchKind::Restart},
      {pick("claude", std::nullopt, "claude-large", "low"), false, SwitchKind::Restart},
      {pick("claude", "claude-work", std::nullopt, "low"), false, SwitchKind::Restart},
      {pick("codex", "claude-work", "claude-large", "low"), false, SwitchKind::NewChat},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::chat::agent_switch_kind(current, c.next, c.free), c.kind) << c.next.tool << " free " << c.free;
}

// A restart is worded by what changes: the same account gives "Restart on", another gives "Move
// to". Model labels and capitalised efforts are joined, so claude-small with high reads "Small ·
// High"; with only the model set the other half reads "Default effort", and with neither the text
// speaks of the CLI's defaults. A seat missing from the catalog, as claude-gone, is called the
// default account and not shown by its id.
TEST(AgentSwitch, QuestionsNameTheModelTheAccountAndTheProviders) {
  const auto options = catalog();
  struct Case {
    SwitchKind kind;
    AgentPick current;
    AgentPick next;
    const char* title;
    const char* detail;
    const char* confirm;
  };
  const Case cases[] = {
      {SwitchKind::Restart, pick("claude", {}, {}, "low"), pick("claude", {}, "claude-small", "high"),
       "Restart on Small \u00B7 High?",
       "Claude takes its model when it starts: the agent restarts on the same session with the new one, from your "
       "next message.",
       "Restart"},
      {SwitchKind::Restart, pick("claude", "claude-work", {}, "low"), pick("claude", "claude-work"),
       "Restart on the CLI's defaults?",
       "Claude takes its model when it starts: the agent restarts on the same session with the new one, from your "
       "next message.",
       "Restart"},
      {SwitchKind::Restart, pick("claude"), pick("claude", "claude-work"), "Move to dev@acme.example?",
       "The agent restarts on dev@acme.example with the same session and the CLI's defaults, from your next message.",
       "Move"},
      {SwitchKind::Restart, pick("claude"), pick("claude", "claude-named", "claude-large"), "Move to Dana?",
       "The agent restarts on Dana with the same session and Large \u00B7 Default effort, from your next message.",
       "Move"},
      {SwitchKind::Restart, pick("claude"), pick("claude", "claude-bare"), "Move to claude-bare?",
       "The agent restarts on claude-bare with the same session and the CLI's defaults, from your next message.",
       "Move"},
      {SwitchKind::Restart, pick("claude", "claude-work"), pick("claude", "claude-gone"),
       "Move to the default account?",
       "The agent restarts on the default account with the same session and the CLI's defaults, from your next "
       "message.",
       "Move"},
      {SwitchKind::NewChat, pick("claude"), pick("codex"), "New chat on Codex?",
       "This chat has messages and stays on Claude. A new chat on Codex opens beside it, empty: its messages do not "
       "go along.",
       "Open new chat"},
      // A provider the host does not list stands as its tool.
      {SwitchKind::NewChat, pick("aider"), pick("codex"), "New chat on Codex?",
       "This chat has messages and stays on aider. A new chat on Codex opens beside it, empty: its messages do not "
       "go along.",
       "Open new chat"},
  };
  for (const auto& c : cases) {
    auto q = views::chat::agent_switch_question(c.kind, c.current, c.next, options);
    // Stops the test on an empty result, because the lines below dereference it.
    ASSERT_TRUE(q) << c.title;
    EXPECT_EQ(q->title, c.title);
    EXPECT_EQ(q->detail, c.detail);
    EXPECT_EQ(q->confirm_label, c.confirm);
  }
  // The kind passed in decides, not the picks: claude and codex differ here, yet a switch in place
  // asks nothing.
  EXPECT_FALSE(views::chat::agent_switch_question(SwitchKind::InPlace, pick("claude"), pick("codex"), options));
  EXPECT_FALSE(views::chat::agent_switch_question(SwitchKind::None, pick("claude"), pick("claude"), options));
}

TEST(AgentSwitch, ANewChatStartsWithTheLaunchOptionsOfThePick) {
  EXPECT_EQ(json::write_compact(state::AgentPick::chat_launch_options(pick("codex"))), R"({"seat":"codex","mode":"chat"})");
  // The pick's own mode, optimisation level and following the default do not travel.
  auto planned = pick("codex");
  planned.mode = "plan";
  planned.caveman = "full";
  planned.follows_default = true;
  // The mode written is chat although the pick says plan, so it is fixed by the launch options and
  // not copied from the pick.
  EXPECT_EQ(json::write_compact(state::AgentPick::chat_launch_options(planned)), R"({"seat":"codex","mode":"chat"})");
  EXPECT_EQ(json::write_compact(state::AgentPick::chat_launch_options(pick("claude", "claude-work", "claude-small", "high"))),
            R"({"seat":"claude-work","model":"claude-small","effort":"high","mode":"chat"})");
}

}  // namespace
