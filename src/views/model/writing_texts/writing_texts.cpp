/*
 * Words the choices and state of the writing assistant: seat labels, the route and cost of a
 * request, and the status of its key. Seat keys have the form tool or tool:seat, and
 * `display_label` turns them into text for every list built here. The `WritingStatus` methods
 * combine the user's settings with what the host reports and fall back to fixed defaults where
 * both are silent.
 */
#include "views/model/writing_texts/writing_texts.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace state::agent_seat {

std::string display_label(std::string_view seat) {
  const std::size_t colon = seat.find(':');
  // Without a colon `find` returns `npos`, and `substr` then takes the whole key as the tool. Only
  // the first colon divides, so "codex:a:b" is labelled with seat "a:b".
  const std::string_view tool = seat.substr(0, colon);
  std::string label = tool == "codex" ? "Codex" : tool == "claude" ? "Claude Code" : std::string(tool);
  if (colon != std::string_view::npos) {
    label += " \u00b7 seat ";
    label += seat.substr(colon + 1);
  }
  return label;
}

}  // namespace state::agent_seat

namespace state::writing_texts {

std::vector<SeatOption> label_seats(const std::vector<std::string>& seats) {
  std::vector<SeatOption> out;
  out.reserve(seats.size());
  for (const auto& seat : seats) out.push_back({seat, agent_seat::display_label(seat)});
  return out;
}

std::string describe_route(records::WritingProvider provider, std::string_view model) {
  switch (provider) {
    case records::WritingProvider::Agent:
      return fmt::format("Sent through your agent CLI ({}) to its provider, on your own subscription.", model);
    case records::WritingProvider::Anthropic: return fmt::format("Sent to Anthropic's API ({}), billed to your key.", model);
    case records::WritingProvider::Openai: return fmt::format("Sent to OpenAI's API ({}), billed to your key.", model);
    case records::WritingProvider::Ollama: return fmt::format("Runs on this machine with {}: nothing leaves it.", model);
  }
  return {};
}

std::string describe_cost(records::WritingBilling billing, double usd) {
  switch (billing) {
    case records::WritingBilling::Subscription: return "subscription";
    case records::WritingBilling::Local: return "free, local";
    case records::WritingBilling::Api: break;
  }
  // Amounts under a dollar keep four decimals so that small costs stay visible: 0.0312 gives "US$
  // 0.0312", where two decimals would show 0.03, and 2.5 gives "US$ 2.50".
  return usd < 1 ? fmt::format("US$ {:.4f}", usd) : fmt::format("US$ {:.2f}", usd);
}

records::WritingBilling billing_of(records::WritingProvider provider) {
  switch (provider) {
    case records::WritingProvider::Agent: return records::WritingBilling::Subscription;
    case records::WritingProvider::Ollama: return records::WritingBilling::Local;
    default: return records::WritingBilling::Api;
  }
}

}  // namespace state::writing_texts

namespace records {

// The user's choice comes first, then the host's default seat, then "claude" when the host reports
// no agent.
std::string WritingStatus::effective_seat() const {
  if (settings.agent_seat) return *settings.agent_seat;
  if (agent) return agent->default_seat;
  return "claude";
}

// Lists the host default first, under an empty value, then each tool followed by its seats. A tool
// that is not available stays in the list and is only marked.
std::vector<SeatOption> WritingStatus::seat_options() const {
  std::vector<SeatOption> out;
  const std::string fallback = agent ? agent->default_seat : "claude";
  out.push_back({"", "Host default (" + state::agent_seat::display_label(fallback) + ")"});
  if (agent)
    for (const auto& tool : agent->tools) {
      out.push_back({tool.tool, state::agent_seat::display_label(tool.tool) + (tool.available ? "" : " (not found)")});
      std::ranges::move(state::writing_texts::label_seats(tool.seats), std::back_inserter(out));
    }
  const auto& chosen = settings.agent_seat;
  // A chosen seat that the host no longer reports is added at the end, so the current setting
  // still has an option to show. The search over `out` prevents listing it twice.
  if (chosen && !chosen->empty() &&
      std::none_of(out.begin(), out.end(), [&](const SeatOption& o) { return o.value == *chosen; }))
    out.push_back({*chosen, state::agent_seat::display_label(*chosen)});
  return out;
}

std::string WritingStatus::model_label() const {
  const auto& s = settings;
  switch (s.provider) {
    case WritingProvider::Anthropic: return s.anthropic_model;
    case WritingProvider::Openai: return s.openai_model;
    case WritingProvider::Ollama: return s.ollama_model;
    case WritingProvider::Agent: break;
  }
  // Reached only for the agent provider, whose label starts with the seat; a model is added only
  // when one is set.
  std::string seat = effective_seat();
  if (!s.agent_model.empty()) seat += " \u00b7 " + s.agent_model;
  return seat;
}

std::pair<std::optional<std::string>, bool> WritingStatus::key_status(WritingProvider provider) const {
  const bool openai = provider == WritingProvider::Openai;
  // An entry in `keys` takes precedence; the separate `key_hint` and `key_configured` fields serve
  // only Anthropic when no entry is found.
  if (keys)
    if (const auto it = keys->find(openai ? "openai" : "anthropic"); it != keys->end())
      return {it->second.hint, it->second.configured};
  if (provider == WritingProvider::Anthropic) return {key_hint, key_configured};
  return {std::nullopt, false};
}

}  // namespace records
