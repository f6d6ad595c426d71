// The root view's command palette: what it is opened with, and running what it chose.
#include <algorithm>
#include <map>

#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "views/root/app.hpp"
#include "views/blocks/tips.hpp"
#include "views/task_frame.hpp"

namespace views {

namespace {

// "Specs / Drafts": the names of the folders above a document, outermost first.
std::string folder_path(const records::DocumentEntry& doc, const std::map<std::string, const records::DocumentEntry*>& by_id) {
  std::vector<std::string> names;
  auto parent = doc.parent_id;
  for (int depth = 0; parent && depth < 32; ++depth) {
    auto it = by_id.find(*parent);
    if (it == by_id.end()) break;
    names.push_back(it->second->title);
    parent = it->second->parent_id;
  }
  std::reverse(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " / ") + n;
  return out;
}

std::vector<palette::DocumentRow> document_rows(const std::vector<records::DocumentEntry>& docs) {
  std::map<std::string, const records::DocumentEntry*> by_id;
  for (const auto& d : docs) by_id[d.id] = &d;
  std::vector<palette::DocumentRow> rows;
  for (const auto& d : docs) {
    if (d.kind != records::DocumentKind::Document) continue;
    rows.push_back({d.id, d.title, folder_path(d, by_id), d.updated_at});
  }
  return rows;
}

}  // namespace

void VasdelApp::toggle_palette(bool new_tab, ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (palette_) return close_palette(window, cx);
  open_palette(new_tab, window, cx);
}

void VasdelApp::open_palette(bool new_tab, ui::Window& window, ui::Context<VasdelApp>& cx) {
  ui::App& app = cx.app();
  const Sidebar& sidebar = sidebar_.read(app);
  palette::PaletteInputs inputs;
  sidebar.visit_spaces([&](const records::SpaceSummary& space) {
    inputs.shown_space_ids.insert(space.id);
    if (const auto picture = sidebar.icon_images().find(space.id); picture != sidebar.icon_images().end())
      inputs.space_pictures.emplace(space.id, picture->second);
    inputs.spaces.push_back(space);
    return true;
  });
  for (const auto& [id, conversation] : blocks::conversation_table(app)) inputs.conversations.push_back(conversation);
  std::sort(inputs.conversations.begin(), inputs.conversations.end(),
            [](const auto& a, const auto& b) { return a.id < b.id; });
  inputs.now = core::unix_millis(core::wall_now());
  inputs.all_workspaces_shown = sidebar.all_workspaces();

  palette_subscription_.reset();
  auto view = cx.new_view<palette::Palette>(
      [&](ui::Context<palette::Palette>& pcx) { return palette::Palette(std::move(inputs), new_tab, window, pcx); });
  palette_subscription_ = cx.subscribe<palette::PaletteEvent>(
      view, [handle = window.handle()](VasdelApp& a, ui::View<palette::Palette>&, const palette::PaletteEvent& ev,
                                       ui::Context<VasdelApp>& acx) {
        ui::Window* w = acx.app().window(handle);
        if (!w) return;
        a.close_palette(*w, acx);
        if (ev.kind == palette::PaletteEvent::Kind::Run && ev.command) a.run_command(*ev.command, *w, acx);
      });
  palette_ = view;

  // The issues and documents of the workspaces shown come from the host while the palette is open.
  std::vector<std::string> workspaces;
  if (sidebar.all_workspaces()) workspaces = sidebar.workspace_ids();
  else if (sidebar.current_workspace()) workspaces.push_back(*sidebar.current_workspace());
  struct Found {
    std::vector<records::IssueEntry> issues;
    std::vector<palette::DocumentRow> documents;
  };
  view.update(app, [&](palette::Palette&, ui::Context<palette::Palette>& pcx) {
    palette_fetch_ = tasks::start_view_task(
        pcx,
        [api = api_, workspaces = std::move(workspaces)] {
          Found f;
          for (const auto& ws : workspaces) {
            if (auto issues = api::client::list_issues(api, ws))
              f.issues.insert(f.issues.end(), issues->begin(), issues->end());
            if (auto docs = api::client::list_documents(api, ws)) {
              auto rows = document_rows(*docs);
              f.documents.insert(f.documents.end(), rows.begin(), rows.end());
            }
          }
          return f;
        },
        [new_tab](palette::Palette& p, Found found, ui::Context<palette::Palette>& ppcx) {
          auto more = palette::build_issue_entries(found.issues, new_tab);
          for (auto& e : palette::build_document_entries(found.documents, new_tab))
            more.push_back(std::move(e));
          p.add_entries(std::move(more), ppcx);
        });
  });
  cx.notify();
}

void VasdelApp::close_palette(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (!palette_) return;
  palette_subscription_.reset();
  palette_fetch_ = {};
  palette_.reset();
  focus_handle_.focus(window);
  cx.notify();
}

}  // namespace views
