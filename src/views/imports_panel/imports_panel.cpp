#include "views/imports_panel/imports_panel.hpp"

#include <fmt/format.h>

#include "api/client_spaces.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "state/relative_time.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/settings/rows.hpp"
#include "views/tasks/frame.hpp"

namespace views::imports_panel {

namespace settings = views::pages::settings;
using blocks::hsla;
using blocks::Look;

namespace {

std::string counted(std::uint64_t n, std::string_view noun) { return fmt::format("{} {}{}", n, noun, n == 1 ? "" : "s"); }

bool selectable(const ProjectRow& r) {
  return r.ticked && (r.row.state == ImportRowState::waiting || r.row.state == ImportRowState::failed);
}

}  // namespace

std::vector<std::size_t> collect_selected_sources(const std::vector<ProjectRow>& rows) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (selectable(rows[i])) out.push_back(i);
  return out;
}

std::string panel_title(const std::vector<std::string>& tool_names, const std::vector<records::ImportSource>& sources) {
  if (!tool_names.empty()) return "Import from " + core::join(tool_names, " / ");
  std::vector<std::string> names;
  for (const auto& s : sources) names.push_back(s.tool);
  if (!names.empty()) return "Import from " + core::join(names, " / ");
  return "Import from herdr / paseo";
}

std::string describe_source(const records::ImportSource& source) {
  if (source.status == "found" && source.projects > 0) return "Every project it lists is a space already";
  if (source.detail) return *source.detail;
  if (source.status == "missing") return "Not found";
  return "Nothing to import (" + source.status + ")";
}

std::string describe_last(const records::ImportResult& last, std::int64_t now_ms) {
  std::string when = state::relative_time::format_ago(static_cast<std::int64_t>(last.at), now_ms);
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

ImportsPanel::ImportsPanel(api::client::Client api, std::optional<std::string> workspace_id, bool settings_mode,
                           ui::Context<ImportsPanel>& cx)
    : api_(std::move(api)), workspace_id_(std::move(workspace_id)), settings_mode_(settings_mode) {
  refresh_sources(cx);
}

bool ImportsPanel::importing() const {
  for (const auto& r : rows_)
    if (r.row.state == ImportRowState::importing) return true;
  return false;
}

void ImportsPanel::refresh_sources(ui::Context<ImportsPanel>& cx) {
  if (importing()) return;
  // A loaded panel keeps its rows on screen while it asks again.
  if (state_ != ImportsLoadState::Loaded) {
    state_ = ImportsLoadState::Loading;
    failure_.clear();
  }
  cx.notify();
  tasks::start_view_task(
      cx, [api = api_] { return api::client::get_setup_imports(api); },
      [](ImportsPanel& p, core::Result<records::SetupImports> answer, ui::Context<ImportsPanel>& pcx) {
        p.apply_setup_imports(std::move(answer), pcx);
      })
      .detach();
}

void ImportsPanel::apply_setup_imports(core::Result<records::SetupImports> answer, ui::Context<ImportsPanel>& cx) {
  if (!answer) {
    const auto* host = answer.error().host_error();
    if (host && host->http_status() == 404)
      failure_ = "This host's server is older than this app and cannot import. Update vasdel there.";
    else
      failure_ = "Could not ask the host what herdr and paseo have: " + answer.error().message();
    state_ = ImportsLoadState::Failed;
    cx.notify();
    return;
  }
  rows_.clear();
  spaces_already_ = 0;
  for (const auto& p : answer->projects) {
    if (p.added) {
      ++spaces_already_;
      continue;
    }
    ProjectRow r;
    r.name = p.name;
    r.row.sources = p.sources;
    r.row.path = p.path;
    r.row.kind = p.kind;
    r.row.tabs = p.tabs;
    r.row.agents = p.agents;
    rows_.push_back(std::move(r));
  }
  tool_names_.clear();
  if (!rows_.empty())
    for (const auto& t : answer->tools)
      if (t.projects > 0) tool_names_.push_back(t.tool);
  sources_ = std::move(answer->sources);
  last_ = std::move(answer->last);
  open_sessions_ = true;
  resume_agents_ = true;
  state_ = ImportsLoadState::Loaded;
  failure_.clear();
  cx.notify();
}

void ImportsPanel::run(ui::Context<ImportsPanel>& cx) {
  if (importing()) return;
  const auto selected = collect_selected_sources(rows_);
  if (selected.empty()) return;
  std::vector<std::string> paths;
  for (auto i : selected) {
    rows_[i].row.state = ImportRowState::importing;
    rows_[i].row.failure.clear();
    paths.push_back(rows_[i].row.path);
  }
  cx.notify();
  tasks::start_view_task(
      cx,
      [api = api_, paths = std::move(paths), workspace = workspace_id_, open = open_sessions_,
       resume = open_sessions_ && resume_agents_] {
        return api::client::import_projects(api, paths, workspace, open, resume);
      },
      [](ImportsPanel& p, core::Result<records::ImportResult> answer, ui::Context<ImportsPanel>& pcx) {
        p.apply_import_result(std::move(answer), pcx);
      })
      .detach();
}

void ImportsPanel::apply_import_result(core::Result<records::ImportResult> answer, ui::Context<ImportsPanel>& cx) {
  for (auto& r : rows_) {
    if (r.row.state != ImportRowState::importing) continue;
    if (!answer) {
      r.row.state = ImportRowState::failed;
      r.row.failure = "Not imported: " + answer.error().message();
      continue;
    }
    const records::ImportOutcome* outcome = nullptr;
    for (const auto& o : answer->projects)
      if (o.path == r.row.path) {
        outcome = &o;
        break;
      }
    if (!outcome) {
      r.row.state = ImportRowState::failed;
      r.row.failure = "The host did not say how it went";
    } else if (outcome->status == "imported") {
      r.row.state = ImportRowState::imported;
      r.space_id = outcome->space_id.value_or("");
      r.row.tabs_opened = outcome->tabs;
      r.row.agents_resumed = outcome->agents;
      r.row.notes = outcome->notes;
    } else {
      r.row.state = ImportRowState::failed;
      r.row.failure = outcome->error.value_or("Not imported");
    }
  }
  if (answer) last_ = std::move(*answer);
  RunFinished finished;
  for (const auto& r : rows_)
    if (r.row.state == ImportRowState::imported) {
      finished = {r.row.path, r.space_id};
      break;
    }
  cx.emit(finished);
  cx.notify();
}

void ImportsPanel::toggle_row(std::size_t index, ui::Context<ImportsPanel>& cx) {
  if (importing() || index >= rows_.size()) return;
  auto& r = rows_[index];
  if (r.row.state == ImportRowState::imported) return;
  r.ticked = !r.ticked;
  cx.notify();
}

void ImportsPanel::toggle_open_sessions(ui::Context<ImportsPanel>& cx) {
  open_sessions_ = !open_sessions_;
  cx.notify();
}

void ImportsPanel::toggle_resume_agents(ui::Context<ImportsPanel>& cx) {
  if (!open_sessions_) return;
  resume_agents_ = !resume_agents_;
  cx.notify();
}

namespace {

ui::AnyElement outcome_label(const Look& look, bool imported) {
  const ui::Hsla color = hsla(imported ? look.c().done() : look.c().warning());
  return ui::div()
      .flex_none()
      .w(look.px(84))
      .flex_row()
      .items_center()
      .gap(look.px(6))
      .child(ui::div().flex_none().size(look.px(6)).rounded_full().bg(color))
      .child(ui::div()
                 .text_size(look.px(12))
                 .font_medium()
                 .text_color(color)
                 .child(ui::text(imported ? "Imported" : "Failed")));
}

}  // namespace

ui::AnyElement ImportsPanel::render_rows(ui::Context<ImportsPanel>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  std::vector<ui::AnyElement> rows;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const auto& r = rows_[i];
    ui::AnyElement control = r.row.state == ImportRowState::imported ? outcome_label(look, true)
                             : r.row.state == ImportRowState::failed ? outcome_label(look, false)
                                                                      : ui::AnyElement(settings::render_checkbox(app, r.ticked));
    rows.push_back(settings::render_setting_row(app, r.name, describe_import_row(r.row), std::move(control),
                                                i + 1 == rows_.size(), true)
                       .id("import-" + std::to_string(i))
                       .cursor_pointer()
                       .on_click(cx.listener([i](ImportsPanel& p, const ui::ClickEvent&, ui::Window&,
                                                 ui::Context<ImportsPanel>& pcx) { p.toggle_row(i, pcx); })));
  }
  return settings::render_settings_card(app, std::move(rows));
}

ui::AnyElement ImportsPanel::render_option_row(std::string id, std::string title, std::string description, bool ticked,
                                               bool enabled, bool last,
                                               void (ImportsPanel::*toggle)(ui::Context<ImportsPanel>&),
                                               ui::Context<ImportsPanel>& cx) {
  auto row = settings::render_setting_row(cx.app(), std::move(title), std::move(description),
                                          ui::AnyElement(settings::render_checkbox(cx.app(), ticked)), last, true)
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
  const bool loaded_rows = state_ == ImportsLoadState::Loaded && !rows_.empty();

  std::string description;
  if (loaded_rows) {
    description = "Already in use on this computer";
    if (spaces_already_ == 1) description += " \u00b7 1 is a space already";
    else if (spaces_already_ > 1) description += fmt::format(" \u00b7 {} are spaces already", spaces_already_);
  } else {
    description = settings_mode_
                      ? "Projects, sessions and agents from herdr and paseo on this host, as spaces. Run it again any time"
                      : "Projects you already have in other tools";
  }
  auto heading = ui::div()
                     .flex_col()
                     .gap(look.px(4))
                     .px(ui::rems(1))
                     .mb(ui::rems(0.75f))
                     .child(ui::div()
                                .text_size(look.px(13))
                                .line_height(look.px(16))
                                .font_medium()
                                .text_color(hsla(c.fg()))
                                .child(ui::text(panel_title(tool_names_, sources_))))
                     .child(ui::div()
                                .text_size(look.px(12))
                                .line_height(look.px(15))
                                .text_color(hsla(c.fg_subtle()))
                                .child(ui::text(std::move(description))));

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
  auto listener_button = [&](std::string id, std::string label, void (ImportsPanel::*act)(ui::Context<ImportsPanel>&),
                             bool disabled) {
    return ui::AnyElement(ui::kit::button(std::move(id), std::move(label))
                              .size(ui::kit::ButtonSize::Small)
                              .disabled(disabled)
                              .on_click(cx.listener([act](ImportsPanel& p, const ui::ClickEvent&, ui::Window&,
                                                          ui::Context<ImportsPanel>& pcx) { (p.*act)(pcx); })));
  };

  auto body = ui::div().flex_col().w_full();
  switch (state_) {
    case ImportsLoadState::Loading: {
      std::vector<ui::AnyElement> rows;
      rows.push_back(settings::render_placeholder_row(app, "imports-skeleton-0", look.zoomed(16), look.zoomed(16), false));
      rows.push_back(
          settings::render_placeholder_row(app, "imports-skeleton-1", look.zoomed(16), look.zoomed(16), true, false));
      body = std::move(body).child(settings::render_settings_card(app, std::move(rows)));
      break;
    }
    case ImportsLoadState::Failed: {
      std::vector<ui::AnyElement> rows;
      rows.push_back(settings::render_setting_row(app, "Not loaded", failure_, std::nullopt, true));
      body = std::move(body)
                 .child(settings::render_settings_card(app, std::move(rows)))
                 .child(footer(std::nullopt,
                               listener_button("imports-retry", "Try again", &ImportsPanel::refresh_sources, false)));
      break;
    }
    case ImportsLoadState::Loaded: {
      if (!rows_.empty()) {
        body = std::move(body).child(render_rows(cx));
        bool any_tabs = false;
        for (const auto& r : rows_) any_tabs = any_tabs || r.row.tabs > 0;
        if (any_tabs) {
          std::vector<ui::AnyElement> options;
          options.push_back(render_option_row("import-sessions", "Open their sessions",
                                              "The tabs and split panes herdr had open in each project", open_sessions_,
                                              true, false, &ImportsPanel::toggle_open_sessions, cx));
          options.push_back(render_option_row(
              "import-resume", "Resume their agents",
              "Claude Code conversations continue where they were, on the same account; quit herdr first so two "
              "agents never share one. Other panes open as terminals",
              open_sessions_ && resume_agents_, open_sessions_, true, &ImportsPanel::toggle_resume_agents, cx));
          body = std::move(body).child(ui::div().mt(ui::rems(0.75f)).child(settings::render_settings_card(app, std::move(options))));
        }
        std::size_t imported = 0, failed = 0;
        for (const auto& r : rows_) {
          imported += r.row.state == ImportRowState::imported;
          failed += r.row.state == ImportRowState::failed;
        }
        std::string status = "Untick what you do not want; worktrees nest under their repository.";
        if (imported + failed > 0) {
          status = fmt::format("{} imported", imported);
          if (failed > 0) status += fmt::format(", {} failed", failed);
        }
        const std::size_t n = collect_selected_sources(rows_).size();
        const bool busy = importing();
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
        if (sources_.empty()) {
          rows.push_back(settings::render_setting_row(app, "Nothing to import",
                                                      "herdr and paseo list no project that is not a space already",
                                                      std::nullopt, true));
        } else {
          for (std::size_t i = 0; i < sources_.size(); ++i) {
            const auto& s = sources_[i];
            auto col = ui::div()
                           .id("import-source-" + std::to_string(i))
                           .flex_col()
                           .gap(look.px(2))
                           .py(ui::rems(1))
                           .px(ui::rems(1))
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
                                      .child(ui::text(describe_source(s))));
            if (!s.paths.empty())
              col = std::move(col).child(ui::div()
                                             .text_size(look.px(12))
                                             .line_height(look.px(15))
                                             .opacity(0.6f)
                                             .text_color(hsla(c.fg_subtle()))
                                             .child(ui::text("Looked at " + core::join(s.paths, ", "))));
            if (i + 1 < sources_.size())
              col = std::move(col).border_b(1).border_color(hsla(c.line()).scale_alpha(0.6f));
            rows.push_back(std::move(col));
          }
        }
        body = std::move(body)
                   .child(settings::render_settings_card(app, std::move(rows)))
                   .child(footer(std::nullopt, listener_button("imports-look-again", "Look again",
                                                              &ImportsPanel::refresh_sources, false)));
      }
      break;
    }
  }
  auto panel = ui::div().id("imports-panel").flex_col().w_full().child(std::move(heading)).child(std::move(body));
  if (last_)
    panel = std::move(panel).child(ui::div()
                                       .id("imports-last")
                                       .mt(ui::rems(0.5f))
                                       .px(ui::rems(1))
                                       .text_size(look.px(12))
                                       .text_color(hsla(c.fg_faint()))
                                       .child(ui::text(describe_last(*last_, core::unix_millis(core::wall_now())))));
  return panel;
}

}  // namespace views::imports_panel
