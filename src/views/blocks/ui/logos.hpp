#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/spaces.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Pictures that name things: the agent tool that runs an agent, the forge that hosts a pull
// request, and a pull request's number chip.
namespace views::ui {

// The public forge host whose logo the rows show for its addresses and its subdomains.
inline constexpr std::string_view kGitHubHost = "github.com";

// The tool's logo, `size` square (its own colours, or tinted `fg`); tools without a logo get the
// "bot" or "terminal" icon at 12 × zoom in `fg-subtle` whatever the size. Ids match exactly.
ui::AnyElement make_agent_tool_logo(ui::App& app, std::string_view tool, float size);
// The logo path of a tool, when it has one ("logos/claude.svg"); whether it is tinted.
struct ToolLogo {
  std::string_view path;
  bool tinted = false;
};
std::optional<ToolLogo> tool_logo(std::string_view tool);

enum class Forge : std::uint8_t { None, GitHub, GitLab };
// Which forge an address belongs to, by its host.
Forge forge_of_url(std::string_view url);
// The forge's logo, `size` square; nothing for other hosts.
std::optional<ui::AnyElement> make_forge_logo(ui::App& app, std::string_view url, float size);

// What a pull request's number chip shows.
struct PullRequestChipData {
  std::string url;
  std::string state;
  std::uint32_t number = 0;
  bool is_draft = false;
  std::string text;
  PullRequestChipData() = default;
  PullRequestChipData(std::string url, std::string state, std::uint32_t number, bool is_draft, std::string text)
      : url(std::move(url)), state(std::move(state)), number(number), is_draft(is_draft), text(std::move(text)) {}
  // The badge's address, state, number and draft flag, with the caller's text.
  PullRequestChipData(const records::PullRequestBadge& badge, std::string text);
};

// A pill 20 × zoom high with a 1-pixel `line` border whose first child is the "pull-request"
// icon in `color`; callers add the rest (text 11 × zoom in `fg-subtle`).
ui::Div make_pull_request_chip(ui::App& app, ui::Hsla color);
// The chip with the number in the colour of the state: a draft `fg-faint`; "OPEN" `done`,
// "MERGED" `merged`, "CLOSED" `closed` (exact upper case); anything else `fg-subtle`.
ui::Div render_pull_request_number_chip(ui::App& app, const PullRequestChipData& data);
ui::Hsla pull_request_chip_color(ui::App& app, const PullRequestChipData& data);
// The colour of a state given in lower case ("open", "merged", "closed"); else `fg-subtle`.
ui::Hsla pull_request_state_color(ui::App& app, std::string_view state);

}  // namespace views::ui
