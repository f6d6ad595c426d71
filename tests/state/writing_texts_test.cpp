/*
 * Checks the labels, options and request body behind the writing settings. A WritingStatus is
 * filled in step by step and asked for its effective seat, seat options, model label and key
 * state, so later checks depend on the fields set before them. Route and cost texts come from free
 * functions that take a provider or a billing kind, and billing_of() links the two.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "views/model/writing_texts/writing_texts.hpp"

namespace writing_texts_test {

namespace {

using namespace state::writing_texts;
using records::WritingProvider;

TEST(WritingTexts, SeatLabels) {
  // The seat name is cut at the first colon only, so "codex:a:b" has the seat "a:b", and "codex:"
  // keeps its empty seat. Agent names match with their case; an unknown one such as "gemini" or
  // "Claude" is shown as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"claude:team", "Claude Code \u00b7 seat team"}, {"gemini", "gemini"}, {"codex:", "Codex \u00b7 seat "},
      {"claude", "Claude Code"}, {"Claude", "Claude"}, {"codex:a:b", "Codex \u00b7 seat a:b"},
  };
  for (const auto& [seat, label] : cases) EXPECT_EQ(state::agent_seat::display_label(seat), label) << seat;
}

TEST(WritingTexts, SeatsAndTheirOptions) {
  // Without any agent information the seat falls back to "claude", and the host default is the one
  // option left.
  records::WritingStatus bare;
  EXPECT_EQ(bare.effective_seat(), "claude");
  EXPECT_EQ(bare.seat_options(), (std::vector<SeatOption>{{"", "Host default (Claude Code)"}}));

  records::WritingStatus s;
  // The host default here is codex although it is marked as not found. Options list each agent
  // followed by its own seats.
  s.agent = records::WritingAgent{true, "codex", {{"claude", true, {"claude:work"}}, {"codex", false, {}}}};
  EXPECT_EQ(s.effective_seat(), "codex");
  s.settings.agent_seat = "claude:work";  // already offered: not added again
  EXPECT_EQ(s.seat_options(), (std::vector<SeatOption>{{"", "Host default (Codex)"},
                                                       {"claude", "Claude Code"},
                                                       {"claude:work", "Claude Code \u00b7 seat work"},
                                                       {"codex", "Codex (not found)"}}));
  // A chosen seat that no agent offers is still added at the end, so the current choice can be
  // shown.
  s.settings.agent_seat = "gemini:x";
  EXPECT_EQ(s.seat_options().back(), (SeatOption{"gemini:x", "gemini \u00b7 seat x"}));
  // An empty seat is not the same as an unset one, which gave "codex" above. It equals the value
  // of the host default option, so no fifth entry is added.
  s.settings.agent_seat = "";
  EXPECT_EQ(s.effective_seat(), "");
  EXPECT_EQ(s.seat_options().size(), 4u);
}

TEST(WritingTexts, ModelsKeysRoutesAndCosts) {
  records::WritingStatus s;
  s.settings.anthropic_model = "claude-sonnet";
  s.settings.openai_model = "gpt-5";
  s.settings.ollama_model = "llama3";
  // While the agent is the provider the label follows the seat, and the model names set for the
  // other providers play no part.
  EXPECT_EQ(s.model_label(), "claude");
  s.settings.agent_model = "opus";
  EXPECT_EQ(s.model_label(), "claude \u00b7 opus");
  s.settings.provider = WritingProvider::Ollama;
  EXPECT_EQ(s.model_label(), "llama3");

  // Without a `keys` map the single key state applies to Anthropic alone.
  s.key_configured = true;
  s.key_hint = "sk-…abcd";
  using Key = std::pair<std::optional<std::string>, bool>;
  EXPECT_EQ(s.key_status(WritingProvider::Anthropic), (Key{"sk-…abcd", true}));
  EXPECT_EQ(s.key_status(WritingProvider::Openai), (Key{std::nullopt, false}));
  // Once the map is there it takes precedence: Anthropic reads as not configured although
  // key_configured is still true, and a provider missing from the map counts as having no key.
  s.keys = std::map<std::string, records::WritingKey>{{"anthropic", {false, std::nullopt}}};
  EXPECT_EQ(s.key_status(WritingProvider::Anthropic), (Key{std::nullopt, false}));
  EXPECT_EQ(s.key_status(WritingProvider::Openai), (Key{std::nullopt, false}));
  EXPECT_EQ(s.key_status(WritingProvider::Ollama), (Key{std::nullopt, false}));

  EXPECT_EQ(describe_route(WritingProvider::Agent, "claude"),
            "Sent through your agent CLI (claude) to its provider, on your own subscription.");
  EXPECT_EQ(describe_route(WritingProvider::Openai, "gpt-5"), "Sent to OpenAI's API (gpt-5), billed to your key.");
  EXPECT_EQ(describe_route(WritingProvider::Ollama, "llama3"), "Runs on this machine with llama3: nothing leaves it.");
  using records::WritingBilling;
  // A whole dollar shows two decimals, while zero and small amounts get four, so that 0.0042 does
  // not shrink to 0.00.
  EXPECT_EQ(describe_cost(WritingBilling::Api, 1), "US$ 1.00");
  EXPECT_EQ(describe_cost(WritingBilling::Api, 0), "US$ 0.0000");
  EXPECT_EQ(describe_cost(WritingBilling::Api, 0.0042), "US$ 0.0042");
  // The amount of 3 is ignored for billing kinds that do not charge per call.
  EXPECT_EQ(describe_cost(billing_of(WritingProvider::Agent), 3), "subscription");
  EXPECT_EQ(describe_cost(billing_of(WritingProvider::Ollama), 3), "free, local");
  EXPECT_EQ(billing_of(WritingProvider::Anthropic), WritingBilling::Api);
}

TEST(WritingTexts, RequestBody) {
  // The action picks the context: "continue" takes the last argument, "improve" the longer text
  // before it.
  const records::WritingRequest go_on("continue", "Go on", "", "# Doc\nAll of it", "# Doc\nAll");
  EXPECT_EQ(go_on.context, "# Doc\nAll");
  const records::WritingRequest improve("improve", "Improve", "sel", "# Doc\nAll of it", "# Doc\nAll");
  EXPECT_EQ(improve.context, "# Doc\nAll of it");
  // In the raw string \n is a backslash and an n, the JSON escape for the line feed in the
  // context. The members have to come out in exactly this order.
  EXPECT_EQ(json::write_compact(improve), R"({"action":"improve","prompt":"Improve","selection":"sel","context":"# Doc\nAll of it"})");
}

}  // namespace

}  // namespace writing_texts_test
