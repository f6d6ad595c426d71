/*
 * Picks logos, icons and colours for agent tools, code hosts and pull requests. Tool names go
 * through a fixed table and then a fallback list, URLs are reduced to a host that is matched to a
 * forge, and pull request states map to theme colours. Tool names and states are compared exactly,
 * case included, while hosts are lowered first.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/logos.hpp"

#include <array>
#include <utility>

#include "core/text.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

using ui::hsla;
using ui::Look;
using ui::make_icon;

namespace {

struct LogoEntry {
  std::string_view tool;
  std::string_view path;
  bool tinted;
};
constexpr std::array<LogoEntry, 11> kToolLogos{{
    {"claude", "logos/claude.svg", false},
    {"codex", "logos/codex.svg", true},
    {"gemini", "logos/gemini.svg", false},
    {"cursor", "logos/cursor.svg", true},
    {"copilot", "logos/copilot.svg", true},
    {"opencode", "logos/opencode.svg", false},
    {"qwen", "logos/qwen.svg", true},
    {"kimi", "logos/kimi.svg", false},
    {"grok", "logos/grok.svg", true},
    {"kilo", "logos/kilo.svg", true},
    {"antigravity", "logos/antigravity.svg", false},
}};
constexpr std::array<std::string_view, 6> kBotTools{"amp", "pi", "kiro", "devin", "aider", "commandcode"};

// The tint is used only when tinted is set; a full-colour logo ignores it, so a caller may pass an
// empty colour.
ui::AnyElement logo(std::string_view path, bool tinted, float size, ui::Hsla tint) {
  auto s = ui::svg().path(std::string(path)).size(ui::px(size)).flex_none();
  if (tinted) return std::move(s).text_color(tint);
  return std::move(s).full_color();
}

}  // namespace

std::optional<ToolLogo> tool_logo(std::string_view tool) {
  for (const auto& e : kToolLogos)
    if (e.tool == tool) return ToolLogo{e.path, e.tinted};
  return std::nullopt;
}

// The size applies only to a tool found in the logo table. The fallback icon is 12 × zoom whatever
// size says: a bot for the names in kBotTools, a terminal for other names, an empty one included.
ui::AnyElement make_agent_tool_logo(ui::App& app, std::string_view tool, float size) {
  const Look look(app);
  if (auto l = tool_logo(tool)) return logo(l->path, l->tinted, size, hsla(look.c().fg()));
  bool bot = false;
  for (auto t : kBotTools) bot = bot || t == tool;
  return make_icon(bot ? "bot" : "terminal", look.zoomed(12), hsla(look.c().fg_subtle()));
}

Forge forge_of_url(std::string_view url) {
  std::string_view rest = url;
  if (auto at = rest.find("://"); at != std::string_view::npos) {
    rest.remove_prefix(at + 3);
    if (auto second = rest.find("://"); second != std::string_view::npos) rest = rest.substr(0, second);
  }
  // Without a slash, find gives npos and substr keeps the whole rest as the host.
  const std::string host = core::to_lower_ascii(rest.substr(0, rest.find('/')));
  const std::string_view gh = kGitHubHost;
  // A longer host counts only when a dot stands right before the ending, so a subdomain matches
  // and a name that merely ends in the same letters does not. The size test comes first to keep
  // the index from wrapping below zero.
  if (host == gh || (host.size() > gh.size() && host.ends_with(gh) && host[host.size() - gh.size() - 1] == '.'))
    return Forge::GitHub;
  // Only the host is searched, so the word in a path does not count.
  if (host.find("gitlab") != std::string::npos) return Forge::GitLab;
  return Forge::None;
}

std::optional<ui::AnyElement> make_forge_logo(ui::App& app, std::string_view url, float size) {
  switch (forge_of_url(url)) {
    case Forge::GitHub: return logo("logos/github.svg", true, size, hsla(Look(app).c().fg()));
    case Forge::GitLab: return logo("logos/gitlab.svg", false, size, {});
    case Forge::None: break;
  }
  return std::nullopt;
}

PullRequestChipData::PullRequestChipData(const records::PullRequestBadge& badge, std::string text)
    : PullRequestChipData(badge.url, badge.state, badge.number, badge.is_draft, std::move(text)) {}

// The given colour goes to the icon alone; text added by the caller inherits the subtle colour.
ui::Div make_pull_request_chip(ui::App& app, ui::Hsla color) {
  const Look look(app);
  return ui::div()
      .flex_none()
      .flex_row()
      .items_center()
      .h(look.px(20))
      .gap(ui::rems(0.25f))
      .px(look.px(6))
      .rounded_full()
      .border_1()
      .border_color(hsla(look.c().line()))
      .text_size(look.px(11))
      .text_color(hsla(look.c().fg_subtle()))
      .child(make_icon("pull-request", look.zoomed(12), color));
}

ui::Hsla pull_request_chip_color(ui::App& app, const PullRequestChipData& data) {
  const Look look(app);
  const auto& c = look.c();
  // Tested before the state, so a draft that is also OPEN comes out faint.
  if (data.is_draft) return hsla(c.fg_faint());
  if (data.state == "OPEN") return hsla(c.done());
  if (data.state == "MERGED") return hsla(c.pull_merged());
  if (data.state == "CLOSED") return hsla(c.pull_closed());
  return hsla(c.fg_subtle());
}

ui::Div render_pull_request_number_chip(ui::App& app, const PullRequestChipData& data) {
  return make_pull_request_chip(app, pull_request_chip_color(app, data)).child(ui::text(std::to_string(data.number)));
}

// Expects lower-case state words, where pull_request_chip_color expects upper-case ones: "OPEN"
// passed here falls through to the subtle colour.
ui::Hsla pull_request_state_color(ui::App& app, std::string_view state) {
  const Look look(app);
  const auto& c = look.c();
  if (state == "open") return hsla(c.done());
  if (state == "merged") return hsla(c.pull_merged());
  if (state == "closed") return hsla(c.pull_closed());
  return hsla(c.fg_subtle());
}

}  // namespace views::ui
