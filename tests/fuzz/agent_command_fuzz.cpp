// libFuzzer target: arbitrary bytes as an agent's shell command. Splitting, finding the tool's
// calls, recognising the action and phrasing it must end without a crash, and the marked names
// must lie inside the text on the tool's own six bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "views/model/vasdel_command/agent_command.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace state::vasdel_command;
  const auto tokens = tokenize_command(text);
  for (const auto& w : tokens.words)
    if (w.find('\0') != std::string::npos && text.find('\0') == std::string::npos) std::abort();
  (void)parse_cli_call(text);
  for (auto [b, e] : find_cli_invocations(text)) {
    if (b >= e || e > text.size() || text.compare(b, e - b, "vasdel") != 0) std::abort();
  }
  if (auto action = describe_agent_command(std::nullopt, text)) {
    ActionContext cx;
    (void)phrase_text(phrase_action(*action, cx));
    (void)action_body(*action);
  }
  (void)describe_agent_command(std::string("Bash: ") + text, std::nullopt);
  return 0;
}
