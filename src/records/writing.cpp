#include "records/writing.hpp"

#include <fmt/format.h>

namespace records {

std::string WritingSettings::field_text(std::string_view key) const {
  if (key == "agentModel") return agent_model;
  if (key == "anthropicModel") return anthropic_model;
  if (key == "openaiModel") return openai_model;
  if (key == "ollamaModel") return ollama_model;
  if (key == "ollamaUrl") return ollama_url;
  // The one number among the fields: the shortest text that reads back as the same cap.
  return fmt::format("{}", monthly_cap_usd);
}

WritingKey WritingStatus::anthropic_key() const {
  if (keys) {
    if (const auto it = keys->find("anthropic"); it != keys->end()) return it->second;
  }
  return WritingKey{key_configured, key_hint};
}

}  // namespace records
