/*
 * Draws the panel that lists projects other tools know on the host and imports the ticked ones as
 * spaces. What it shows rests on `state_`: a click or a host answer changes it, `cx.notify()` asks
 * for a new drawing, and `render` works out texts, counts and buttons from it afresh. Looking for
 * projects runs from `refresh_sources` over `await_setup_imports` to `apply_sources`; an import
 * runs from `import_selected` over `await_import_result` to `apply_import_result`. The answer to
 * an import is matched to the rows by project path, and only rows still marked Importing take an
 * outcome from it.
 */
#include "views/imports_panel/imports_panel.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/imports_panel/imports_tasks.hpp"

namespace views::imports_panel {

namespace settings = views::pages::settings;
using ui::hsla;
using ui::Look;

namespace {


// Adds an "s" for every number but one: 1 gives "1 tab", 3 gives "3 tabs", 0 gives "0 tabs". Only
// nouns with a plain "s" plural fit.
std::string counted(std::uint64_t n, std::string_view noun) { return fmt::format("{} {}{}", n, noun, n == 1 ? "" : "s"); }

// Decides which rows the import button counts. A failed row that is still ticked counts again, so
// it can be retried; a row being imported or already imported does not, whatever its tick says.
bool selectable(const ImportRow& r) {
  return r.checked && (r.state == ImportRowState::Idle || r.state == ImportRowState::Failed);
}

}  // namespace

// Keeps the order of `tools`, which becomes the order of the names in the title.
std::vector<std::string> tools_with_projects(const std::vector<records::ImportTool>& tools) {
  std::vector<std::string> names;
  for (const auto& t : tools)
    if (t.projects > 0) names.push_back(t.tool);
  return names;
}

// Names come from the tools that have projects, else from all sources looked at, else the fixed
// text. With tools "a" (2 projects) and "b" (0) the title is "Import from a"; with no such tool
// but sources "a" and "b" it is "Import from a / b".
std::string panel_title(const std::vector<records::ImportTool>& tools, const std::vector<records::ImportSource>& sources) {
  std::vector<std::string> names = tools_with_projects(tools);
  if (names.empty())
    for (const auto& s : sources) names.push_back(s.tool);
  if (names.empty()) return "Import from herdr / paseo";
  return "Import from " + core::join(names, " / ");
}

// With 3 imported, 1 failed, 2 tabs and no agents, a moment ago, this gives "Last import just now:
// 3 imported, 1 failed · 2 tabs opened". Parts that are zero are left out, except the imported
// count.
std::string describe_last(const records::ImportResult& last, std::int64_t now_ms) {
  std::string when = state::relative_time::format_ago(state::relative_time::whole_millis(last.at), now_ms);
  // The wording hangs on the first character of the formatted time: a text that starts with a
  // digit is an age and gets " ago", anything else is taken as a date and gets "on " in front. A
  // change in what `format_ago` returns has to be followed here.
  if (when == "now") when = "just now";
  else if (!when.empty() && when[0] >= '0' && when[0] <= '9') when += " ago";
  else when = "on " + when;
  std::string summary = fmt::format("{} imported", last.imported);
  if (last.failed > 0) summary += fmt::format(", {} failed", last.failed);
  std::vector<std::string> extra;
  if (last.tabs > 0) extra.push_back(counted(last.tabs, "tab") + " opened");
  if (last.agents > 0) extra.push_back(counted(last.agents, "agent") + " resumed");
  if (!extra.empty()) summary += " \u00b7 " + core::join(extra, ", ");
  return "Last import " + when + ": " + summary;
}

// The second line of a project's row, chosen by its state. An idle worktree at /src/a, found by
// "x" and "y" with 2 tabs and 1 agent, reads "worktree · /src/a · x, y · 2 tabs, 1 agent".
std::string describe_import_row(const ImportRow& row) {
  const records::ImportableProject& project = row.project;
  switch (row.state) {
    case ImportRowState::Idle: {
      std::string out = project.kind == "worktree" ? "worktree \xC2\xB7 " : "";
      out += project.path + " \xC2\xB7 " + core::join(project.sources, ", ");
      // The agents only make sense beside the tabs they run in.
      if (project.tabs != 0) {
        out += " \xC2\xB7 " + counted(project.tabs, "tab");
        if (project.agents != 0) out += ", " + counted(project.agents, "agent");
      }
      return out;
    }
    case ImportRowState::Importing:
      return "Importing\xE2\x80\xA6";
    // Tabs and agents here are what the host reported as opened and resumed, not what the project
    // had to offer. The notes follow as sentences: "Imported · 2 tabs opened. First note. Second
    // note." `status_text` is not shown, because for an imported row it holds the space's id.
    case ImportRowState::Imported: {
      std::vector<std::string> parts = {"Imported"};
      if (row.tabs_opened != 0) parts.push_back(counted(row.tabs_opened, "tab") + " opened");
      if (row.agents_resumed != 0) parts.push_back(counted(row.agents_resumed, "agent") + " resumed");
      auto out = core::join(parts, " \xC2\xB7 ");
      if (!row.notes.empty()) out += ". " + core::join(row.notes, " ");
      return out;
    }
    // `apply_import_result` put the reason there, either the host's own or a fixed text.
    case ImportRowState::Failed:
      return row.status_text;
  }
  // The switch has no default case, so a state without a case of its own ends up here with an
  // empty text.
  return {};
}

// The first question to the host goes out from the constructor, so whoever creates the panel need
// not start the loading.
ImportsPanel::ImportsPanel(api::client::Client api, std::optional<std::string> workspace_id, bool settings_mode,
                           ui::Context<ImportsPanel>& cx)
    : api_(std::move(api)), settings_mode_(settings_mode) {
  state_.workspace_id = std::move(workspace_id);
  refresh_sources(cx);
}

// `state_.load_state` is a variant in which a plain string stands for failure and is its message.
// Whatever is neither Loaded nor Loading therefore counts as Failed.
ImportsLoadState ImportsPanel::load_state() const {
  if (std::holds_alternative<tasks::imports::Loaded>(state_.load_state)) return ImportsLoadState::Loaded;
  if (std::holds_alternative<tasks::imports::Loading>(state_.load_state)) return ImportsLoadState::Loading;
  return ImportsLoadState::Failed;
}

// Empty unless the load failed; `get_if` gives null for the other alternatives instead of
// throwing.
std::string ImportsPanel::failure() const {
  const auto* text = std::get_if<std::string>(&state_.load_state);
  return text ? *text : std::string();
}

// Serves the first load, "Try again" and "Look again". Nothing is asked while an import is busy,
// since the answer would replace the rows that wait for their outcome.
void ImportsPanel::refresh_sources(ui::Context<ImportsPanel>& cx) {
  if (state_.busy()) return;
  // A panel that is already loaded stays Loaded during the new question, so its content remains
  // visible; after a failure the placeholder rows come back.
  if (!std::holds_alternative<tasks::imports::Loaded>(state_.load_state)) state_.load_state = tasks::imports::Loading{};
  cx.notify();
  await_setup_imports(cx);
}

// The callbacks do not capture `this`: the answer's callback is handed the panel by
// `run_host_call` and works on that one.
void ImportsPanel::await_setup_imports(ui::Context<ImportsPanel>& cx) {
  run_host_call(
      api_, [](const api::client::Client& api) { return api::client::get_setup_imports(api); },
      [](ImportsPanel& panel, core::Result<records::SetupImports> answer, ui::Context<ImportsPanel>& pcx) {
        panel.apply_sources(pcx, std::move(answer));
      },
      cx);
}

// `begin_import` turns the state into a request; when it gives none, the click ends here without a
// call or a redraw. The notify comes before the call so that the panel is drawn with the import
// under way.
void ImportsPanel::import_selected(ui::Context<ImportsPanel>& cx) {
  if (state_.busy()) return;
  auto request = tasks::imports::begin_import(state_);
  if (!request) return;
  cx.notify();
  await_import_result(std::move(*request), cx);
}

// The request is moved into the callback that makes the call, which then owns the paths and
// options and does not depend on later changes to `state_`.
void ImportsPanel::await_import_result(tasks::imports::ImportRequest request, ui::Context<ImportsPanel>& cx) {
  run_host_call(
      api_,
      [request = std::move(request)](const api::client::Client& api) {
        return api::client::import_projects(api, request.paths, request.workspace_id, request.open_sessions,
                                            request.resume_agents);
      },
      [](ImportsPanel& panel, core::Result<records::ImportResult> answer, ui::Context<ImportsPanel>& pcx) {
        panel.apply_import_result(pcx, std::move(answer));
      },
      cx);
}

void ImportsPanel::run(ui::Context<ImportsPanel>& cx) { import_selected(cx); }

// Marks the rows at `positions` as being imported and returns their paths in the same order. Each
// position must be below `rows.size()`, as the access is not checked. The old error text is
// cleared so that a retried row does not carry the reason of its last failure.
std::vector<std::string> ImportsPanel::mark_sources_busy(std::span<const std::uint64_t> positions, std::vector<ImportRow>& rows) {
  std::vector<std::string> paths;
  paths.reserve(positions.size());
  for (const std::uint64_t i : positions) {
    ImportRow& row = rows[i];
    row.state = ImportRowState::Importing;
    row.status_text.clear();
    paths.push_back(row.project.path);
  }
  return paths;
}

// Takes the host's answer into the state. On an error only `load_state` changes: rows, sources and
// the last result stay stored, but `render` shows the failure in place of the list.
void ImportsPanel::apply_sources(ui::Context<ImportsPanel>& cx, core::Result<records::SetupImports> answer) {
  using namespace tasks::imports;
  if (!answer) {
    // `host_error()` is null when the error is not an answer from the host, hence the test before
    // the status is read. A 404 is told apart because it means the host does not know this
    // question; every other error shows its own text.
    const core::HostApiError* host = answer.error().host_error();
    if (host && host->http_status() == 404)
      state_.load_state = std::string(kOlderHost);
    else
      state_.load_state = std::string(kAskFailed) + api::shown_error_text(answer.error());
    cx.notify();
    return;
  }
  records::SetupImports& setup = *answer;
  // Counted before the next step moves `setup.projects` away; afterwards the list could no longer
  // be relied on.
  state_.added_count = static_cast<std::uint32_t>(
      std::count_if(setup.projects.begin(), setup.projects.end(), [](const records::ImportableProject& p) { return p.added; }));
  state_.rows = collect_projects_to_add(std::move(setup.projects));
  // The tools are kept only when there are rows to import, and then only those with projects. With
  // no rows the list stays empty, which makes `panel_title` fall back to the sources.
  state_.tools.clear();
  if (!state_.rows.empty())
    for (auto& tool : setup.tools)
      if (tool.projects != 0) state_.tools.push_back(std::move(tool));
  state_.sources = std::move(setup.sources);
  state_.last_result = std::move(setup.last);
  // Each successful load ticks both options again, also when the user had unticked them before
  // "Look again".
  state_.open_sessions = true;
  state_.resume_agents = true;
  state_.load_state = Loaded{};
  cx.notify();
}

// Gives every row of the running import its outcome, then reports to the panel's listeners. When
// the call as a whole failed, all those rows fail with the same text.
void ImportsPanel::apply_import_result(ui::Context<ImportsPanel>& cx, core::Result<records::ImportResult> answer) {
  using namespace tasks::imports;
  for (ImportRow& row : state_.rows) {
    // Rows that were not part of this import keep their state, so earlier successes and failures
    // survive a second run.
    if (row.state != ImportRowState::Importing) continue;
    if (!answer) {
      row.state = ImportRowState::Failed;
      row.status_text = api::shown_error_text(answer.error());
      continue;
    }
    const auto& outcomes = answer->projects;
    // Compares the path as text, so the host has to return it exactly as it was sent. Should a
    // path occur twice in the answer, the first outcome counts.
    auto it = std::find_if(outcomes.begin(), outcomes.end(),
                           [&](const records::ImportOutcome& o) { return o.path == row.project.path; });
    // The host answered but did not mention this project. Without this case the row would stay on
    // "Importing…" for good.
    if (it == outcomes.end()) {
      row.state = ImportRowState::Failed;
      row.status_text = std::string(kNoOutcome);
    } else if (it->status == "imported") {
      row.state = ImportRowState::Imported;
      // For an imported row this field carries the id of its space, empty when the host gave none.
      // The event below passes it on.
      row.status_text = it->space_id.value_or("");
      row.notes = it->notes;
      row.tabs_opened = it->tabs;
      row.agents_resumed = it->agents;
    } else {
      row.state = ImportRowState::Failed;
      row.status_text = it->error.value_or(std::string(kNotImported));
    }
  }
  // Must follow the loop, which still reads the outcomes inside `answer`. After a failed call the
  // earlier result stays on show.
  if (answer) state_.last_result = std::move(*answer);
  ImportsPanelEvent event;
  // Only one project goes into the event: the first imported row in list order, as its path and
  // space id. With rows A failed, B imported and C imported it is B. The event is sent even when
  // no row was imported, then without a pair.
  for (const ImportRow& row : state_.rows) {
    if (row.state == ImportRowState::Imported) {
      event.imported = std::make_pair(row.project.path, row.status_text);
      break;
    }
  }
  cx.notify();
  cx.emit(std::move(event));
}

// The index comes from a click on a row drawn earlier, and the list may have been replaced by a
// shorter one since, hence the range check. While an import is busy the ticks are frozen, and an
// imported row keeps its tick.
void ImportsPanel::toggle_row(std::size_t index, ui::Context<ImportsPanel>& cx) {
  if (state_.busy() || index >= state_.rows.size()) return;
  auto& r = state_.rows[index];
  if (r.state != ImportRowState::Imported) r.checked = !r.checked;
  cx.notify();
}

// The qualified name is needed: `toggle_open_sessions` alone would find this member function and
// not the one that works on the state. The same goes for the toggle below.
void ImportsPanel::toggle_open_sessions(ui::Context<ImportsPanel>& cx) {
  tasks::imports::toggle_open_sessions(state_);
  cx.notify();
}

void ImportsPanel::toggle_resume_agents(ui::Context<ImportsPanel>& cx) {
  tasks::imports::toggle_resume_agents(state_);
  cx.notify();
}

namespace {

ui::AnyElement outcome_label(ui::App& app, bool imported) {
  return views::ui::render_status_label(app, imported ? "Imported" : "Failed", imported);
}

}  // namespace

ui::AnyElement ImportsPanel::render_rows(ui::Context<ImportsPanel>& cx) {
  std::vector<ui::AnyElement> rows;
  (void)render_project_rows(state_.rows, 0, state_.rows.size(), cx, rows);
  return views::ui::render_settings_card(cx.app(), std::move(rows));
}

// Draws a slice of the list and appends it to `out`. `start` is the place of the slice's first
// project in the whole list and `total` the length of that list. The return value is the size of
// `out`, including whatever was in it before the call.
std::size_t ImportsPanel::render_project_rows(std::span<const tasks::imports::ImportRow> projects, std::size_t start,
                                              std::size_t total, ui::Context<ImportsPanel>& cx,
                                              std::vector<ui::AnyElement>& out) {
  ui::App& app = cx.app();
  for (std::size_t k = 0; k < projects.size(); ++k) {
    const auto& r = projects[k];
    // Ids, clicks and the last-row mark need the place in the whole list: with `start` 10 and k 2
    // the row is "import-12" and its click toggles row 12. The click captures this number and not
    // the row, whose reference may no longer be valid by then.
    const std::size_t i = start + k;
    // An outcome label takes the checkbox's place once a row is finished; idle rows and those
    // being imported show the checkbox.
    ui::AnyElement control = r.state == ImportRowState::Imported ? outcome_label(app, true)
                             : r.state == ImportRowState::Failed  ? outcome_label(app, false)
                                                              : ui::AnyElement(views::ui::render_checkbox(app, r.checked));
    out.push_back(settings::render_setting_row(app, r.project.name, describe_row(r), std::move(control),
                                               i + 1 == total, true)
                      .id("import-" + std::to_string(i))
                      .cursor_pointer()
                      .on_click(cx.listener([i](ImportsPanel& p, const ui::ClickEvent&, ui::Window&,
                                                ui::Context<ImportsPanel>& pcx) { p.toggle_row(i, pcx); })));
  }
  return out.size();
}

// Explains why a source offers nothing. The order of the tests matters: a found source with
// projects gets the fixed sentence even if it has a detail, a detail beats the remaining texts,
// and an unexpected status is shown as it is, so "locked" without a detail reads "Nothing to
// import (locked)".
ImportSourceLines ImportsPanel::describe_source(const records::ImportSource& source) {
  const auto status = [&]() -> std::string {
    if (source.status == "found" && source.projects > 0) return "Every project it lists is a space already";
    if (source.detail) return *source.detail;
    if (source.status == "missing") return "Not found";
    return "Nothing to import (" + source.status + ")";
  };
  return {source.tool, status(), source.paths.empty() ? std::string() : "Looked at " + core::join(source.paths, ", ")};
}

// One block per source, drawn by `render` only while no project is listed, which the "is a space
// already" text relies on.
std::vector<ui::AnyElement> ImportsPanel::render_import_rows(const std::vector<records::ImportSource>& sources, ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  std::vector<ui::AnyElement> rows;
  rows.reserve(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto s = describe_source(sources[i]);
    auto col = ui::div()
                   .id("import-source-" + std::to_string(i))
                   .flex_col()
                   .gap(look.px(3))
                   .py(ui::rems(1))
                   .child(ui::div()
                              .text_size(look.px(13))
                              .line_height(look.px(16))
                              .font_medium()
                              .text_color(hsla(c.fg()))
                              .child(ui::text(s.tool)))
                   .child(ui::div()
                              .text_size(look.px(12))
                              .line_height(look.px(15))
                              .text_color(hsla(c.fg_subtle()))
                              .child(ui::text(s.status)));
    if (!s.detail.empty())
      col = std::move(col).child(ui::div()
                                     .text_size(look.px(12))
                                     .line_height(look.px(15))
                                     .opacity(0.6f)
                                     .text_color(hsla(c.fg_subtle()))
                                     .child(ui::text(s.detail)));
    // A line is drawn between blocks only; the last one has none, as the card's edge follows it.
    if (i + 1 < sources.size()) col = std::move(col).border_b(1).border_color(hsla(c.line()).scale_alpha(0.6f));
    rows.push_back(std::move(col));
  }
  return rows;
}

// A checkbox row for one of the two import options; `toggle` is the member function its click
// runs. A disabled row gets no click handler at all and is drawn at half strength, so its option
// cannot change.
ui::AnyElement ImportsPanel::render_option_row(std::string id, std::string title, std::string description, bool ticked,
                                               bool enabled, bool last,
                                               void (ImportsPanel::*toggle)(ui::Context<ImportsPanel>&),
                                               ui::Context<ImportsPanel>& cx) {
  auto row = settings::render_setting_row(cx.app(), std::move(title), std::move(description),
                                          ui::AnyElement(views::ui::render_checkbox(cx.app(), ticked)), last, true)
                 .id(std::move(id));
  if (!enabled) return std::move(row).opacity(0.5f);
  return std::move(row).cursor_pointer().on_click(
      cx.listener([toggle](ImportsPanel& p, const ui::ClickEvent&, ui::Window&, ui::Context<ImportsPanel>& pcx) {
        (p.*toggle)(pcx);
      }));
}

ui::AnyElement ImportsPanel::render(ui::Window&, ui::Context<ImportsPanel>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const ImportsLoadState load = load_state();
  const auto& listed = state_.rows;
  const bool loaded_rows = load == ImportsLoadState::Loaded && !listed.empty();

  std::optional<std::string> description;
  // The count of projects that are spaces already appears only beside a list of others: 1 gives "1
  // is a space already", 4 gives "4 are spaces already", 0 adds nothing.
  if (loaded_rows) {
    description = "Already in use on this computer";
    if (state_.added_count == 1) *description += " \u00b7 1 is a space already";
    else if (state_.added_count > 1) *description += fmt::format(" \u00b7 {} are spaces already", state_.added_count);
  } else if (settings_mode_) {
    description = "Projects, sessions and agents from herdr and paseo on this host, as spaces. Run it again any time";
  } else {
    description = "Projects you already have in other tools";
  }
  auto heading = ui::div()
                     .id("imports-heading")
                     .flex_col()
                     .gap(look.px(4))
                     .px(ui::rems(1))
                     .mb(ui::rems(0.75f))
                     .child(ui::div()
                                .text_size(look.px(13))
                                .line_height(look.px(16))
                                .font_medium()
                                .text_color(hsla(c.fg()))
                                .child(ui::text(panel_title(state_.tools, state_.sources))));
  if (description)
    heading = std::move(heading).child(ui::div()
                                           .id("imports-description")
                                           .text_size(look.px(12))
                                           .line_height(look.px(15))
                                           .text_color(hsla(c.fg_subtle()))
                                           .child(ui::text(std::move(*description))));
  // The page's subtitle ends right above the panel in settings: the same space as between the
  // other sections' subtitles and their cards keeps the title from running into it.
  if (settings_mode_) heading = std::move(heading).mt(look.px(32));

  // The text side may shrink to nothing (`min_w` 0), so a long status does not push the button out
  // of the row. Without a status the empty text still takes up the width and keeps the button at
  // the right.
  auto footer = [&](std::optional<std::string> status, ui::AnyElement button) {
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(1))
        .pt(ui::rems(0.75f))
        .px(ui::rems(1))
        .child(ui::div()
                   .flex_1()
                   .min_w(ui::px(0))
                   .text_size(look.px(12))
                   .text_color(hsla(c.fg_subtle()))
                   .child(ui::text(status.value_or(""))))
        .child(std::move(button));
  };
  // The click handler captures `act` by value, because it runs long after this function and its
  // locals are gone.
  auto listener_button = [&](std::string id, std::string label, void (ImportsPanel::*act)(ui::Context<ImportsPanel>&),
                             bool disabled) {
    return ui::AnyElement(ui::kit::button(std::move(id), std::move(label))
                              .size(ui::kit::ButtonSize::Small)
                              .disabled(disabled)
                              .on_click(cx.listener([act](ImportsPanel& p, const ui::ClickEvent&, ui::Window&,
                                                          ui::Context<ImportsPanel>& pcx) { (p.*act)(pcx); })));
  };

  auto body = ui::div().flex_col().w_full();
  switch (load) {
    case ImportsLoadState::Loading: {
      std::vector<ui::AnyElement> rows;
      rows.push_back(settings::render_placeholder_row(app, "imports-skeleton-0", look.zoomed(16), look.zoomed(16), false));
      rows.push_back(
          settings::render_placeholder_row(app, "imports-skeleton-1", look.zoomed(16), look.zoomed(16), true, false));
      body = std::move(body).child(views::ui::render_settings_card(app, std::move(rows)));
      break;
    }
    case ImportsLoadState::Failed: {
      std::vector<ui::AnyElement> rows;
      rows.push_back(settings::render_setting_row(app, "Not loaded", failure(), std::nullopt, true));
      body = std::move(body)
                 .child(views::ui::render_settings_card(app, std::move(rows)))
                 .child(footer(std::nullopt,
                               listener_button("imports-retry", "Try again", &ImportsPanel::refresh_sources, false)));
      break;
    }
    case ImportsLoadState::Loaded: {
      if (!listed.empty()) {
        body = std::move(body).child(render_rows(cx));
        // The session options are offered only if some listed project has tabs; without any there
        // is nothing to open or resume.
        bool any_tabs = false;
        for (const auto& r : listed) any_tabs = any_tabs || r.project.tabs > 0;
        if (any_tabs) {
          std::vector<ui::AnyElement> options;
          options.push_back(render_option_row("import-sessions", "Open their sessions",
                                              "The tabs and split panes herdr had open in each project", state_.open_sessions,
                                              true, false, &ImportsPanel::toggle_open_sessions, cx));
          // Agents run in the tabs that get opened, so this option depends on the one above: its
          // tick shows only while both flags are set, and it can be clicked only while sessions
          // are to be opened.
          options.push_back(render_option_row(
              "import-resume", "Resume their agents",
              "Claude Code conversations continue where they were, on the same account; quit herdr first so two "
              "agents never share one. Other panes open as terminals",
              state_.open_sessions && state_.resume_agents, state_.open_sessions, true, &ImportsPanel::toggle_resume_agents, cx));
          body = std::move(body).child(ui::div().mt(ui::rems(0.75f)).child(views::ui::render_settings_card(app, std::move(options))));
        }
        // Counts over the whole list, not just the latest run: after one run with 2 imported and a
        // second with 1 imported and 1 failed, the status reads "3 imported, 1 failed". Until a
        // row has an outcome the hint about ticks stays.
        std::size_t imported = 0, failed = 0;
        for (const auto& r : listed) {
          imported += r.state == ImportRowState::Imported;
          failed += r.state == ImportRowState::Failed;
        }
        std::string status = "Untick what you do not want; worktrees nest under their repository.";
        if (imported + failed > 0) {
          status = fmt::format("{} imported", imported);
          if (failed > 0) status += fmt::format(", {} failed", failed);
        }
        // Of five rows, two idle and ticked, one failed and ticked, one imported and one unticked,
        // the button says "Import 3 projects". With none it says "Import 0 projects" and is
        // disabled, as it is during an import.
        std::size_t n = 0;
        for (const auto& r : listed) n += selectable(r) ? 1 : 0;
        const bool busy = state_.busy();
        std::string label = busy ? "Importing\u2026" : n == 1 ? "Import 1 project" : fmt::format("Import {} projects", n);
        auto button = ui::AnyElement(ui::kit::button("imports-run", std::move(label))
                                         .size(ui::kit::ButtonSize::Small)
                                         .primary()
                                         .disabled(busy || n == 0)
                                         .on_click(cx.listener([](ImportsPanel& p, const ui::ClickEvent&, ui::Window&,
                                                                  ui::Context<ImportsPanel>& pcx) { p.run(pcx); })));
        body = std::move(body).child(footer(std::move(status), std::move(button)));
      } else {
        std::vector<ui::AnyElement> rows;
        // No project is left to import. If the host named the sources it looked at, each one says
        // why; otherwise a single general row is shown.
        if (state_.sources.empty()) {
          rows.push_back(settings::render_setting_row(app, "Nothing to import",
                                                      "herdr and paseo list no project that is not a space already",
                                                      std::nullopt, true));
        } else {
          rows = render_import_rows(state_.sources, app);
        }
        body = std::move(body)
                   .child(views::ui::render_settings_card(app, std::move(rows)))
                   .child(footer(std::nullopt, listener_button("imports-look-again", "Look again",
                                                              &ImportsPanel::refresh_sources, false)));
      }
      break;
    }
  }
  auto panel = ui::div().id("imports-panel").flex_col().w_full().child(std::move(heading)).child(std::move(body));
  // Stands outside the switch, so the last import stays visible while the list loads or after it
  // failed. The age is worked out at each drawing and does not advance between drawings.
  if (state_.last_result)
    panel = std::move(panel).child(ui::div()
                                       .id("imports-last")
                                       .mt(ui::rems(0.5f))
                                       .px(ui::rems(1))
                                       .text_size(look.px(12))
                                       .text_color(hsla(c.fg_faint()))
                                       .child(ui::text(describe_last(*state_.last_result, core::unix_millis(core::wall_now())))));
  return panel;
}

}  // namespace views::imports_panel
