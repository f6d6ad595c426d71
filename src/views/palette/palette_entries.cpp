/*
 * Turns the palette's inputs into one flat list of entries, each pairing the command to run with
 * the key used for ranking and the icon and texts of its row. build_entries makes the whole list;
 * issues and documents come from builders of their own, which can also be called for lists that
 * arrive later. New-tab mode swaps the registry's commands for pages and makes each entry open a
 * saved page, while studio mode renames or leaves out some entries. Nothing is remembered between
 * calls, and entries hold copies, so they do not depend on the inputs staying alive.
 */
#include <map>

#include "core/text.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/palette/palette.hpp"

namespace views {

}  // namespace views

namespace views::palette {

namespace {

// Matched by exact registry id, and asked by build_entries only in studio mode; in the ordinary
// mode these commands stay on offer.
bool studio_only_left_out(std::string_view id) {
  return id == "space.from-folder" || id == "terminal.new" || id == "nav.graph" || id == "space.new" || id == "group.new";
}

// Most names map to themselves, but "zoom" draws the "settings" glyph. A name missing from the
// table falls back to "document", so a new registry icon needs a row here to get its own glyph.
std::string glyph_for(std::string_view registry_icon) {
  static const std::map<std::string_view, std::string_view> table = {
      {"plus", "plus"},         {"home", "home"},     {"zoom", "settings"}, {"graph", "graph"},
      {"space", "space"},       {"issues", "issues"}, {"folder", "folder"}, {"terminal", "terminal"},
      {"keyboard", "keyboard"}, {"settings", "settings"},
  };
  auto it = table.find(registry_icon);
  return std::string(it == table.end() ? "document" : it->second);
}

AppCommand open_in_new_tab(records::SavedPage page) {
  AppCommand c;
  c.kind = AppCommand::Kind::OpenInNewTab;
  c.page = std::move(page);
  return c;
}

PaletteEntry action_entry(std::string id, std::string title, std::string glyph, AppCommand command) {
  PaletteEntry e;
  e.command = std::move(command);
  e.key.id = std::move(id);
  e.key.title = std::move(title);
  e.key.in_workspace = true;
  e.key.kind = EntryKind::Action;
  e.icon.glyph = std::move(glyph);
  return e;
}

// Both modes share the ids and differ in the titles: "page:shipping" reads "Shipping" or, in
// studio, "Progress". The filter below works on ids, so renaming a title does not affect it, but
// changing an id does.
void add_pages(std::vector<PaletteEntry>& out, bool studio) {
  using records::SavedPage;
  struct Page {
    const char* id;
    const char* dev;
    const char* studio;
    const char* glyph;
    SavedPage page;
  };
  const std::vector<Page> pages = {
      {"page:home", "Home", "Home", "home", SavedPage::Home{}},
      {"page:issues", "Issues", "Requests", "issues", SavedPage::Issues{"active"}},
      {"page:shipping", "Shipping", "Progress", "pipeline", SavedPage::Pipeline{}},
      {"page:agents", "Agents", "Agents", "bot", SavedPage::List{"agents"}},
      {"page:pull-requests", "Pull requests", "Updates to review", "pull-request", SavedPage::List{"pulls"}},
      {"page:documents", "Documents", "Documents", "document", SavedPage::List{"documents"}},
      {"page:graph", "Graph", "Graph", "graph", SavedPage::Graph{}},
      {"page:settings", "Settings", "Settings", "settings", SavedPage::AppSettings{"general"}},
  };
  std::vector<PaletteEntry> entries;
  for (const auto& p : pages) entries.push_back(action_entry(p.id, studio ? p.studio : p.dev, p.glyph, open_in_new_tab(p.page)));
  for (auto& e : hide_studio_pages(std::move(entries), studio)) out.push_back(std::move(e));
}

// A space named "api" on branch "main" gives "api · main", or just "api" in studio mode. A null
// space gives an empty string, which callers treat as no location.
std::string space_location(const records::SpaceSummary* space, bool studio) {
  if (!space) return {};
  std::array<std::optional<std::string>, 2> parts;
  if (!space->name.empty()) parts[0] = space->name;
  if (!studio && space->git && space->git->branch && !space->git->branch->empty()) parts[1] = *space->git->branch;
  return core::join(::strings::collect_present(std::move(parts)), " \u00b7 ");
}

}  // namespace

std::vector<PaletteEntry> build_issue_entries(const std::vector<records::IssueEntry>& issues, bool new_tab) {
  std::vector<PaletteEntry> out;
  out.reserve(issues.size());
  for (const auto& issue : issues) {
    PaletteEntry e;
    if (new_tab) {
      e.command = open_in_new_tab(records::SavedPage::Issue{issue.id});
    } else {
      e.command.kind = AppCommand::Kind::OpenIssue;
      e.command.id = issue.id;
    }
    // The kind's prefix keeps ids of different kinds apart when an issue and a document share the
    // same raw id.
    e.key.id = "issue:" + issue.id;
    // Identifier "AB-12" and title "Fix login" give "AB-12 Fix login"; the identifier is also a
    // keyword of its own.
    e.key.title = issue.identifier + " " + issue.title;
    e.key.keywords = {issue.identifier};
    e.key.time = issue.updated_at;
    e.key.in_workspace = true;
    e.key.closed = issue.status == records::IssueStatus::Done || issue.status == records::IssueStatus::Canceled;
    e.key.kind = EntryKind::Issue;
    e.icon.kind = EntryIcon::Kind::IssueStatus;
    e.icon.issue_status = issue.status;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<PaletteEntry> build_document_entries(const std::vector<DocumentRow>& documents, bool new_tab) {
  std::vector<PaletteEntry> out;
  out.reserve(documents.size());
  for (const auto& doc : documents) {
    PaletteEntry e;
    if (new_tab) {
      e.command = open_in_new_tab(records::SavedPage::Document{doc.id});
    } else {
      e.command.kind = AppCommand::Kind::OpenDocument;
      e.command.id = doc.id;
    }
    e.key.id = "document:" + doc.id;
    // Only the shown title is replaced; the id and the command still name the document itself.
    e.key.title = doc.title.empty() ? "Untitled" : doc.title;
    e.key.subtitle = doc.folder;
    e.key.time = doc.updated_at;
    e.key.in_workspace = true;
    e.key.kind = EntryKind::Document;
    e.meta = doc.folder;
    e.icon.glyph = "document";
    out.push_back(std::move(e));
  }
  return out;
}

// Takes the list by value so that add_pages can move its entries through; outside studio mode the
// list comes back untouched.
std::vector<PaletteEntry> hide_studio_pages(std::vector<PaletteEntry> entries, bool studio) {
  if (!studio) return entries;
  std::erase_if(entries, [](const PaletteEntry& e) {
    return e.key.id == "page:agents" || e.key.id == "page:pull-requests" || e.key.id == "page:graph";
  });
  return entries;
}

std::vector<PaletteEntry> build_entries(const PaletteInputs& inputs, const EntryContext& context) {
  std::vector<PaletteEntry> out;
  // The 8 is the number of rows in add_pages. The sum is an upper bound, as filters may skip
  // entries, so the list does not reallocate while it grows; a new page should raise the number.
  out.reserve(8 + context.commands.size() + inputs.spaces.size() + inputs.conversations.size() + inputs.issues.size() +
              inputs.documents.size());
  const bool studio = context.studio;
  if (context.new_tab) add_pages(out, studio);
  if (!context.new_tab) {
    for (const auto& spec : context.commands) {
      // A missing mapping function counts as no command, so the next line skips the entry. The
      // mapped command is moved into the entry only after each filter has passed.
      auto command = context.command_for_id ? context.command_for_id(spec.id) : std::nullopt;
      if (!command || !spec.palette) continue;
      if (studio && studio_only_left_out(spec.id)) continue;
      auto e = action_entry(spec.id, spec.title, glyph_for(spec.icon), std::move(*command));
      if (context.binding_text) e.meta = context.binding_text(spec);
      out.push_back(std::move(e));
    }
  }
  // Filled in studio mode too, although no space entries are made there, because conversations
  // look up their location in it. The pointers refer into inputs.spaces and are used only during
  // this call; with a repeated id the last space wins.
  std::map<std::string, const records::SpaceSummary*> by_id;
  for (const auto& space : inputs.spaces) by_id[space.id] = &space;
  if (!studio) {
    for (const auto& space : inputs.spaces) {
      PaletteEntry e;
      if (context.new_tab) {
        e.command = open_in_new_tab(records::SavedPage::Space{space.id, std::nullopt, std::nullopt});
      } else {
        e.command.kind = AppCommand::Kind::NewConversation;
        e.command.space_id = space.id;
      }
      const bool has_branch = space.git && space.git->branch;
      e.key.id = "space:" + space.id;
      e.key.title = space.name;
      // The subtitle falls back to the path when there is no branch, whereas the meta text is set
      // only for a branch.
      e.key.subtitle = has_branch ? *space.git->branch : space.path;
      e.key.in_workspace = true;
      e.key.kind = EntryKind::Space;
      if (has_branch) e.meta = *space.git->branch;
      e.icon.glyph = space.kind == records::SpaceKind::Worktree ? "branch" : "space";
      out.push_back(std::move(e));
    }
  }
  for (const auto& c : inputs.conversations) {
    if (studio && c.mode != records::ConversationMode::Chat) continue;
    // A conversation of a space that is not shown is still listed in the ordinary palette, marked
    // as outside the workspace; in new-tab mode it is dropped.
    const bool shown = inputs.shown_space_ids.contains(c.space_id);
    if (context.new_tab && !shown) continue;
    PaletteEntry e;
    if (context.new_tab) {
      // A new tab opens the conversation's space, at the conversation's own tab when it has one.
      e.command = open_in_new_tab(records::SavedPage::Space{
          c.space_id, c.tab ? std::optional<std::string>(c.tab->id) : std::nullopt, std::nullopt});
    } else {
      e.command.kind = AppCommand::Kind::OpenConversation;
      // The command gets its own copy of the summary, because it may run after the inputs are
      // gone.
      e.command.conversation = std::make_shared<const records::ConversationSummary>(c);
    }
    auto space = by_id.find(c.space_id);
    const std::string location = space_location(space == by_id.end() ? nullptr : space->second, studio);
    e.key.id = "conversation:" + c.id;
    e.key.title = records::ConversationSummary::display_label(c);  // named as its tab names it, like the sidebar's row
    e.key.subtitle = location;
    e.key.time = c.last_activity_at;
    e.key.in_workspace = shown;
    // The order matters: a closed terminal makes the conversation Stopped whatever activity was
    // last recorded, and only an open one is judged by its activity.
    if (!c.terminal_open) e.key.state = ConversationState::Stopped;
    else if (c.activity == records::AgentActivity::Blocked) e.key.state = ConversationState::NeedsYou;
    else if (c.activity == records::AgentActivity::Working) e.key.state = ConversationState::Running;
    else e.key.state = ConversationState::Recent;
    e.key.kind = EntryKind::Conversation;
    const std::string age = state::relative_time::format_ago(c.last_activity_at, inputs.now);
    // The age stands alone when the location is empty, with no separator before it.
    e.meta = core::join(::strings::collect_present(std::array<std::optional<std::string>, 2>{
                            location.empty() ? std::nullopt : std::optional<std::string>(location), age}),
                        " \u00b7 ");
    if (c.terminal_open && c.activity == records::AgentActivity::Working && c.last_action) e.detail = c.last_action;
    e.icon.kind = EntryIcon::Kind::AgentStatus;
    e.icon.activity = c.activity;
    // A waiting mark is set only on an idle conversation, so it cannot hide that the agent is
    // working or blocked; the kind Other gets none.
    if (c.activity == records::AgentActivity::Idle && c.waiting && c.waiting->kind != records::WaitingKind::Other)
      e.icon.waiting = c.waiting->kind;
    e.icon.done_unseen = state::agent_status::is_done_unseen(c);
    out.push_back(std::move(e));
  }
  for (auto& e : build_issue_entries(inputs.issues, context.new_tab)) out.push_back(std::move(e));
  for (auto& e : build_document_entries(inputs.documents, context.new_tab)) out.push_back(std::move(e));
  // A vector moves its elements when it grows only if their move cannot throw; otherwise it copies
  // them, strings and all. This stops the build if a new field breaks that.
  static_assert(std::is_nothrow_move_constructible_v<PaletteEntry>);
  return out;
}

}  // namespace views::palette
