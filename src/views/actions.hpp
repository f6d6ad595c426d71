/*
 * Declares the value types that stand for user commands: a key binding holds one of them, and
 * register_actions in app_keys.cpp makes each type known to the action registry. Those made by the
 * macro carry nothing but a name, while RunCommand, OpenChecks and OpenPullRequest have fields
 * that say what to act on. The name text is built from the identifiers themselves, so renaming a
 * type also changes what a key map has to write.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The program's own actions. Their names ("vasdel::Quit", "terminal::ZoomIn") are what key maps
// and the action registry know them by; the C++ namespaces follow those names.

// An action without data: any two values are equal, and it is built from any JSON value.
#define VASDEL_UNIT_ACTION(ns, Name)                                   \
  struct Name {                                                        \
    static constexpr std::string_view kName = #ns "::" #Name;          \
    bool operator==(const Name&) const = default;                      \
  }

namespace vasdel {

// The first argument only becomes text and opens no namespace, so it has to repeat the enclosing
// one by hand; here the joined name is "vasdel::ToggleFullScreen".
VASDEL_UNIT_ACTION(vasdel, ToggleFullScreen);
VASDEL_UNIT_ACTION(vasdel, ShowAll);
VASDEL_UNIT_ACTION(vasdel, Quit);
VASDEL_UNIT_ACTION(vasdel, OpenReleases);
VASDEL_UNIT_ACTION(vasdel, About);
VASDEL_UNIT_ACTION(vasdel, Minimize);
VASDEL_UNIT_ACTION(vasdel, Zoom);
VASDEL_UNIT_ACTION(vasdel, Hide);
VASDEL_UNIT_ACTION(vasdel, HideOthers);
VASDEL_UNIT_ACTION(vasdel, ShowWindow);
VASDEL_UNIT_ACTION(vasdel, LeaveSettings);

// A command of the command registry, run from its shortcut.
struct RunCommand {
  // Spelled out because the macro makes types without fields. The rebuild after a shortcut change
  // finds command bindings by this name.
  static constexpr std::string_view kName = "vasdel::RunCommand";
  // One type serves every command, so two such actions share a name and differ only here.
  std::string id;
  bool operator==(const RunCommand&) const = default;
};

VASDEL_UNIT_ACTION(vasdel, NewTerminal);
VASDEL_UNIT_ACTION(vasdel, CloseTab);
VASDEL_UNIT_ACTION(vasdel, ToggleSidebar);
VASDEL_UNIT_ACTION(vasdel, ToggleContextPanel);

// The run and, when the page names it, the job of a check.
struct CheckRef {
  std::uint64_t run = 0;
  // Equality covers the empty state too: run 7 without a job is not equal to run 7 with job 0.
  std::optional<std::uint64_t> job;
  bool operator==(const CheckRef&) const = default;
};

struct OpenChecks {
  static constexpr std::string_view kName = "vasdel::OpenChecks";
  std::string space;
  std::uint32_t number = 0;
  // Empty when no particular check is meant, which is distinct from a CheckRef left at run 0.
  std::optional<CheckRef> check;
  bool operator==(const OpenChecks&) const = default;
};

struct OpenPullRequest {
  static constexpr std::string_view kName = "vasdel::OpenPullRequest";
  std::string space;
  std::uint32_t number = 0;
  bool operator==(const OpenPullRequest&) const = default;
};

VASDEL_UNIT_ACTION(vasdel, NewIssue);
VASDEL_UNIT_ACTION(vasdel, OpenAppSettings);

}  // namespace vasdel

namespace sidebar {
VASDEL_UNIT_ACTION(sidebar, SettingsChord);
VASDEL_UNIT_ACTION(sidebar, SwitchWorkspaceChord);
}  // namespace sidebar

namespace workbench {
// Bound without a context, unlike the other fixed bindings.
VASDEL_UNIT_ACTION(workbench, ResizePaneLeft);
VASDEL_UNIT_ACTION(workbench, ResizePaneRight);
VASDEL_UNIT_ACTION(workbench, ResizePaneUp);
VASDEL_UNIT_ACTION(workbench, ResizePaneDown);
}  // namespace workbench

namespace rich_field {
// Short names such as Left, End and Copy stay usable because they are confined to this namespace;
// code that pulls them in does so within a function or block.
VASDEL_UNIT_ACTION(rich_field, Backspace);
VASDEL_UNIT_ACTION(rich_field, WordBackspace);
VASDEL_UNIT_ACTION(rich_field, Delete);
VASDEL_UNIT_ACTION(rich_field, Left);
VASDEL_UNIT_ACTION(rich_field, Right);
VASDEL_UNIT_ACTION(rich_field, SelectLeft);
VASDEL_UNIT_ACTION(rich_field, SelectRight);
VASDEL_UNIT_ACTION(rich_field, WordLeft);
VASDEL_UNIT_ACTION(rich_field, WordRight);
VASDEL_UNIT_ACTION(rich_field, SelectWordLeft);
VASDEL_UNIT_ACTION(rich_field, SelectWordRight);
VASDEL_UNIT_ACTION(rich_field, Home);
VASDEL_UNIT_ACTION(rich_field, End);
VASDEL_UNIT_ACTION(rich_field, SelectHome);
VASDEL_UNIT_ACTION(rich_field, SelectEnd);
VASDEL_UNIT_ACTION(rich_field, Up);
VASDEL_UNIT_ACTION(rich_field, Down);
VASDEL_UNIT_ACTION(rich_field, SelectUp);
VASDEL_UNIT_ACTION(rich_field, SelectDown);
VASDEL_UNIT_ACTION(rich_field, SelectAll);
VASDEL_UNIT_ACTION(rich_field, Copy);
VASDEL_UNIT_ACTION(rich_field, Cut);
VASDEL_UNIT_ACTION(rich_field, Paste);
VASDEL_UNIT_ACTION(rich_field, Enter);
VASDEL_UNIT_ACTION(rich_field, Newline);
VASDEL_UNIT_ACTION(rich_field, Bold);
VASDEL_UNIT_ACTION(rich_field, Italic);
VASDEL_UNIT_ACTION(rich_field, Code);
VASDEL_UNIT_ACTION(rich_field, Strike);
VASDEL_UNIT_ACTION(rich_field, Undo);
VASDEL_UNIT_ACTION(rich_field, Redo);
VASDEL_UNIT_ACTION(rich_field, Indent);
VASDEL_UNIT_ACTION(rich_field, Outdent);
VASDEL_UNIT_ACTION(rich_field, Escape);
VASDEL_UNIT_ACTION(rich_field, Submit);
VASDEL_UNIT_ACTION(rich_field, WriteWithAi);
}  // namespace rich_field

namespace issues {
VASDEL_UNIT_ACTION(issues, NextIssue);
VASDEL_UNIT_ACTION(issues, PreviousIssue);
VASDEL_UNIT_ACTION(issues, OpenIssue);
VASDEL_UNIT_ACTION(issues, FocusSearch);
}  // namespace issues

namespace pull_request {
VASDEL_UNIT_ACTION(pull_request, NextFile);
VASDEL_UNIT_ACTION(pull_request, PreviousFile);
VASDEL_UNIT_ACTION(pull_request, NextThread);
VASDEL_UNIT_ACTION(pull_request, PreviousThread);
VASDEL_UNIT_ACTION(pull_request, ToggleViewed);
VASDEL_UNIT_ACTION(pull_request, LeaveChecks);
}  // namespace pull_request

namespace terminal {
// rebuilt_on_rebind lists these three by name. A zoom action added here and bound in
// bind_zoom_keys belongs in that list as well, or each shortcut change would keep the old binding
// and add another.
VASDEL_UNIT_ACTION(terminal, ZoomIn);
VASDEL_UNIT_ACTION(terminal, ZoomOut);
VASDEL_UNIT_ACTION(terminal, ZoomReset);
}  // namespace terminal
