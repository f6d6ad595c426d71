/*
 * Checks how a stored choice of agent tool is fitted to what a host offers, then turned into
 * launch options and a button label. A small JSON catalogue plays the host, and two helpers build
 * picks by setting one field at a time. Reconciling drops what is not offered, while the launch
 * options are written from the pick as it is given, so a caller has to reconcile first. An
 * unusable tool resets the whole pick, an unusable field only itself.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "views/model/agent_pick/agent_pick.hpp"

namespace {

namespace ap = state::agent_pick;
using records::AgentOptionsCatalog;
using state::AgentPick;

// The extra text is inserted just before the closing brace, so it has to start with a comma. The
// four tools differ on purpose: one with listed models, efforts and chat, one with free model
// input, one with no models and one that is not available.
AgentOptionsCatalog catalog(std::string extra = "") {
  auto read = json::read<AgentOptionsCatalog>(R"({"defaultTool": "claude", "providers": [
      {"tool": "claude", "name": "Claude", "available": true, "models": [{"id": "large", "label": "Large"}],
       "efforts": ["low", "xhigh"], "chat": {"modes": []}},
      {"tool": "opencode", "name": "OpenCode", "available": true, "models": [], "efforts": [], "modelInput": "free"},
      {"tool": "codex", "name": "Codex", "available": true, "models": []},
      {"tool": "copilot", "name": "Copilot", "available": false, "models": []}],
    "seats": [{"tool": "claude", "seat": "claude:work"}, {"tool": "opencode", "seat": "opencode:me"}])" +
                                              extra + "}");
  // The error text is read only when the check fails, since a successful result has no error to
  // ask for.
  EXPECT_TRUE(read) << read.error().text();
  return *read;
}

// An unset follows_default is a third state beside true and false, and reconciling treats it like
// following the default.
AgentPick pick(std::string tool, std::optional<bool> follows = false) {
  AgentPick p;
  p.tool = std::move(tool);
  p.follows_default = follows;
  return p;
}

// The pointer to member lets one helper set any of the optional text fields. The pick is taken by
// value, so calls can be nested and a shared base pick stays as it was.
AgentPick with(AgentPick p, std::optional<std::string> AgentPick::*member, std::string value) {
  p.*member = std::move(value);
  return p;
}

TEST(AgentPick, ReconcilingKeepsOnlyWhatTheHostOffersNow) {
  const auto plain = catalog();
  // The key is present with a null value, and that already counts as offering the levels; the
  // plain catalogue lacks the key altogether.
  const auto offered = catalog(R"(, "caveman": null)");
  const AgentPick fallback = pick("claude", true);
  auto free = pick("opencode");
  struct Case {
    std::string name;
    std::optional<AgentPick> stored;
    AgentOptionsCatalog options;
    AgentPick effective;
  };
  // Falling back gives the default tool with nothing else kept, even for "zed" with a model that
  // the default does list. A free model may have blanks at its ends, which are kept, but not
  // inside; it may not start with a dash, and 81 bytes are too long. Chat is the one mode worth
  // storing, so "terminal" is dropped.
  const Case cases[] = {
      {"nothing stored", std::nullopt, plain, fallback},
      {"a tool that is not installed falls back", pick("copilot"), plain, fallback},
      {"an unknown tool falls back", with(pick("zed"), &AgentPick::model, "large"), plain, fallback},
      {"following the default drops another tool's seat", with(pick("opencode", std::nullopt), &AgentPick::seat, "opencode:me"),
       plain, fallback},
      {"the default's own seat is kept", with(pick("claude", true), &AgentPick::seat, "claude:work"), plain,
       with(pick("claude", true), &AgentPick::seat, "claude:work")},
      {"a seat of another tool is dropped", with(pick("claude"), &AgentPick::seat, "opencode:me"), plain, pick("claude")},
      {"a listed model is kept", with(pick("claude"), &AgentPick::model, "large"), plain,
       with(pick("claude"), &AgentPick::model, "large")},
      {"an unlisted model is dropped", with(pick("claude"), &AgentPick::model, "huge"), plain, pick("claude")},
      {"a free model keeps its blanks", with(free, &AgentPick::model, " deepseek/chat "), plain,
       with(free, &AgentPick::model, " deepseek/chat ")},
      {"a free model with a blank inside is dropped", with(free, &AgentPick::model, "deep seek"), plain, free},
      {"a free model starting with a dash is dropped", with(free, &AgentPick::model, "-x"), plain, free},
      {"a free model of 81 bytes is dropped", with(free, &AgentPick::model, std::string(81, 'a')), plain, free},
      {"no models: no model", with(pick("codex"), &AgentPick::model, "large"), plain, pick("codex")},
      {"an offered effort is kept", with(pick("claude"), &AgentPick::effort, "xhigh"), plain,
       with(pick("claude"), &AgentPick::effort, "xhigh")},
      {"chat where the tool chats", with(pick("claude"), &AgentPick::mode, "chat"), plain,
       with(pick("claude"), &AgentPick::mode, "chat")},
      {"chat where it does not", with(pick("codex"), &AgentPick::mode, "chat"), plain, pick("codex")},
      {"any other mode", with(pick("claude"), &AgentPick::mode, "terminal"), plain, pick("claude")},
      {"a level without the host's offer", with(pick("claude"), &AgentPick::caveman, "off"), plain, pick("claude")},
      {"a level the host offers", with(pick("claude"), &AgentPick::caveman, "off"), offered,
       with(pick("claude"), &AgentPick::caveman, "off")},
      {"an unknown level", with(pick("claude"), &AgentPick::caveman, "lite"), offered, pick("claude")},
  };
  for (const auto& c : cases) EXPECT_EQ(AgentPick::reconcile_with_providers(c.stored, c.options), c.effective) << c.name;
  EXPECT_EQ(AgentPick::with_chat_mode(pick("claude"), true, plain).mode, "chat");
  // Switching chat off clears the mode instead of storing another word for it.
  EXPECT_EQ(AgentPick::with_chat_mode(with(pick("claude"), &AgentPick::mode, "chat"), false, plain).mode, std::nullopt);
}

TEST(AgentPick, LaunchOptionsAndTheButtonLabel) {
  const auto plain = catalog();
  struct Case {
    AgentPick pick;
    std::string options;  // compact JSON, "" for none
  };
  // The default tool needs no seat, so a bare pick of it gives no options at all. Another tool
  // sends its own name as the seat unless a seat was picked. The order of the JSON members is
  // fixed, whatever order the fields were set in. The last pick keeps its chat mode although this
  // catalogue lists no chat for that tool.
  const Case cases[] = {
      {pick("claude"), ""},
      {with(pick("claude"), &AgentPick::mode, "chat"), R"({"mode":"chat"})"},
      {pick("codex"), R"({"seat":"codex"})"},  // another tool names itself as the seat
      {with(with(with(pick("claude"), &AgentPick::caveman, "off"), &AgentPick::effort, "low"), &AgentPick::model, "large"),
       R"({"model":"large","effort":"low","caveman":"off"})"},
      {with(with(pick("opencode"), &AgentPick::seat, "opencode:me"), &AgentPick::mode, "chat"),
       R"({"seat":"opencode:me","mode":"chat"})"},
  };
  for (const auto& c : cases) {
    const auto got = AgentPick::launch_options(c.pick, plain);
    EXPECT_EQ(got ? json::write_compact(*got) : "", c.options);
  }

  const auto level = catalog(R"(, "caveman": "caveman")");
  const auto null_level = catalog(R"(, "caveman": null)");
  // The label is the tool's display name, or its raw id when the catalogue does not know it,
  // followed by the level where there is one to tell. "off" reads "Plain" against a host set to
  // "caveman" but adds nothing when the host's level is null, and the unknown "lite" reads "Off".
  EXPECT_EQ(AgentPick::describe_tool_and_optimization(pick("claude"), plain), "Claude");
  EXPECT_EQ(AgentPick::describe_tool_and_optimization(pick("zed"), plain), "zed");
  EXPECT_EQ(AgentPick::describe_tool_and_optimization(with(pick("zed"), &AgentPick::caveman, "ultracave"), plain), "zed \u00B7 Ultracave");
  EXPECT_EQ(AgentPick::describe_tool_and_optimization(with(pick("claude"), &AgentPick::caveman, "off"), level), "Claude \u00B7 Plain");
  EXPECT_EQ(AgentPick::describe_tool_and_optimization(with(pick("claude"), &AgentPick::caveman, "off"), null_level), "Claude");
  EXPECT_EQ(AgentPick::describe_tool_and_optimization(with(pick("claude"), &AgentPick::caveman, "lite"), level), "Claude \u00B7 Off");
}

}  // namespace
