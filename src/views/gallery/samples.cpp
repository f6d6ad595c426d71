/*
 * Builds one column of sample elements from literal records: a wrapping row of labels, a row of
 * avatars, headers and step counts, and two agent picker bars. The helpers in the unnamed
 * namespace make the records, and gallery_samples passes them to the shared render functions. It
 * keeps no state, so each call builds the whole tree anew.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/gallery/samples.hpp"

#include "views/blocks/look.hpp"
#include "views/common/labels.hpp"
#include "views/common/picker_bar.hpp"

namespace views::gallery {

// The samples are the shared pieces: their names read as they do among them.
using namespace views::ui;

namespace {

// The path comes from the id and not from the name: id "web" with name "web-frontend" gives
// "/home/me/src/web". Fields not set here keep their defaults.
records::SpaceSummary space(std::string id, records::SpaceKind kind, std::string name) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.kind = kind;
  s.name = std::move(name);
  s.path = "/home/me/src/" + s.id;
  return s;
}

// One option is filled in and the other is sparse: "codex" leaves availability, models and efforts
// at their defaults and sets model_input instead.
std::vector<records::AgentProviderOption> providers() {
  records::AgentProviderOption claude;
  claude.tool = "claude";
  claude.name = "Claude";
  claude.available = true;
  claude.models = {{"claude-large", "Large"}, {"claude-small", "Small"}};
  claude.efforts = {"low", "medium", "high"};
  records::AgentProviderOption shell;
  shell.tool = "codex";
  shell.name = "Codex";
  shell.model_input = "none";
  return {claude, shell};
}

}  // namespace

ui::AnyElement gallery_samples(ui::App& app) {
  const ui::Look look(app);
  const auto web = space("web", records::SpaceKind::Folder, "web-frontend");
  const auto docs = space("docs", records::SpaceKind::Brain, "notes");
  // This name has 40 characters and goes into a box of look.px(140), which covers a name too long
  // for its space.
  const auto tree = space("fix-login", records::SpaceKind::Worktree, "fix-login-redirect-after-expired-session");
  auto labels = ui::div()
                    .flex_row()
                    .flex_wrap()
                    .items_center()
                    .gap(look.px(14))
                    .child(ui::div().w(look.px(140)).child(render_space_label(app, &web, std::nullopt, "web", look.zoomed(12), true)))
                    .child(ui::div().w(look.px(140)).child(render_space_label(app, &docs, std::nullopt, "docs", look.zoomed(12), false)))
                    .child(ui::div().w(look.px(140)).child(render_space_label(app, &tree, std::nullopt, "tree", look.zoomed(12), false)))
                    .child(render_space_label(app, nullptr, std::nullopt, "gone", look.zoomed(12), false))
                    .child(ui::div().w(look.px(120)).child(render_branch_chip(app, BranchRef{"feature/picker-bar", "/home/me/src/web"}, "b1", look.zoomed(12), true)))
                    .child(make_icon_with_label(app, std::nullopt, "Platform team", look.zoomed(12)));
  // The avatar names cover a plain name, one with a slash, one whose first letter takes two bytes
  // in UTF-8, and an empty one. The step lists stand for 0 of 3, 3 of 5 and 2 of 2 done.
  auto people = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(look.px(8))
                    .child(make_avatar(app, "octavia", std::nullopt))
                    .child(make_avatar(app, "app/renovate", std::nullopt))
                    .child(make_avatar(app, "\u00DFtrasse", std::nullopt))
                    .child(make_avatar(app, "", std::nullopt))
                    .child(render_agents_history_header(app, {}, false))
                    .child(render_agents_history_header(app, {}, true))
                    .child(render_steps_count(app, {false, false, false}))
                    .child(render_steps_count(app, {true, true, false, true, false}))
                    .child(render_steps_count(app, {true, true}));
  // Tool, model and effort repeat strings from providers(), so a change to those there has to be
  // made here too.
  state::AgentPick pick;
  pick.tool = "claude";
  pick.model = "claude-large";
  pick.effort = "high";
  pick.caveman = "caveman";
  PickerBar chat;
  // The two bars sit in one tree, so each has its own prefix to keep their ids apart.
  chat.id_prefix = "gallery-chat";
  chat.catalog.providers = providers();
  chat.pick = pick;
  // Only the tool is picked here, which matches an option that lists no models or efforts.
  state::AgentPick other;
  other.tool = "codex";
  PickerBar home;
  home.id_prefix = "gallery-home";
  home.catalog.providers = providers();
  home.pick = other;
  home.leading = ui::text("Start in web-frontend").text_size(look.px(12)).text_color(ui::hsla(look.c().fg_subtle()));
  home.disabled = true;
  return ui::div()
      .flex_col()
      .gap(look.px(10))
      .child(std::move(labels))
      .child(std::move(people))
      .child(ui::div().flex_col().w(look.px(470)).child(render_agent_model_pickers(app, std::move(chat))))
      .child(ui::div().flex_col().w(look.px(470)).child(render_agent_model_pickers(app, std::move(home))));
}

}  // namespace views::gallery
