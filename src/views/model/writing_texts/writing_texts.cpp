#include "views/model/writing_texts/writing_texts.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace state::agent_seat {

std::string display_label(std::string_view seat) {
  const std::size_t colon = seat.find(':');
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

std::string effective_seat(const records::WritingStatus& status) {
  if (status.settings.agent_seat) return *status.settings.agent_seat;
  if (status.agent) return status.agent->default_seat;
  return "claude";
}

std::vector<SeatOption> label_seats(const std::vector<std::string>& seats) {
  std::vector<SeatOption> out;
  out.reserve(seats.size());
  for (const auto& seat : seats) out.push_back({seat, agent_seat::display_label(seat)});
  return out;
}

std::vector<SeatOption> seat_options(const records::WritingStatus& status) {
  std::vector<SeatOption> out;
  const std::string fallback = status.agent ? status.agent->default_seat : "claude";
  out.push_back({"", "Host default (" + agent_seat::display_label(fallback) + ")"});
  if (status.agent)
    for (const auto& tool : status.agent->tools) {
      out.push_back({tool.tool, agent_seat::display_label(tool.tool) + (tool.available ? "" : " (not found)")});
      std::ranges::move(label_seats(tool.seats), std::back_inserter(out));
    }
  const auto& chosen = status.settings.agent_seat;
  if (chosen && !chosen->empty() &&
      std::none_of(out.begin(), out.end(), [&](const SeatOption& o) { return o.value == *chosen; }))
    out.push_back({*chosen, agent_seat::display_label(*chosen)});
  return out;
}

std::string model_label(const records::WritingStatus& status) {
  const auto& s = status.settings;
  switch (s.provider) {
    case records::WritingProvider::Anthropic: return s.anthropic_model;
    case records::WritingProvider::Openai: return s.openai_model;
    case records::WritingProvider::Ollama: return s.ollama_model;
    case records::WritingProvider::Agent: break;
  }
  std::string seat = effective_seat(status);
  if (!s.agent_model.empty()) seat += " \u00b7 " + s.agent_model;
  return seat;
}

std::pair<std::optional<std::string>, bool> key_status(const records::WritingStatus& status,
                                                        records::WritingProvider provider) {
  const bool openai = provider == records::WritingProvider::Openai;
  if (status.keys)
    if (const auto it = status.keys->find(openai ? "openai" : "anthropic"); it != status.keys->end())
      return {it->second.hint, it->second.configured};
  if (provider == records::WritingProvider::Anthropic) return {status.key_hint, status.key_configured};
  return {std::nullopt, false};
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
  return usd < 1 ? fmt::format("US$ {:.4f}", usd) : fmt::format("US$ {:.2f}", usd);
}

records::WritingBilling billing_of(records::WritingProvider provider) {
  switch (provider) {
    case records::WritingProvider::Agent: return records::WritingBilling::Subscription;
    case records::WritingProvider::Ollama: return records::WritingBilling::Local;
    default: return records::WritingBilling::Api;
  }
}

records::WritingRequest make_request(std::string action, std::string prompt, std::string selection,
                                     std::string whole_document, std::string up_to_caret) {
  const bool continuing = action == "continue";
  return {std::move(action), std::move(prompt), std::move(selection),
          continuing ? std::move(up_to_caret) : std::move(whole_document)};
}

}  // namespace state::writing_texts
