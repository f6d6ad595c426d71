#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/running.hpp"
#include "state/issue_view/issue_view.hpp"
#include "ui/entity.hpp"
#include "views/page_location.hpp"

namespace ui {
class App;
}

// The one event type every page emits to the root view. Pages never open pages, start tabs or
// change the sidebar themselves: they ask, and the root view carries the request out.
namespace views {

namespace page_event {

struct Open {
  PageLocation location;
};
// How a tab asked for by a page starts.
enum class StartKind : std::uint8_t { Foreground = 0, Background = 1 };
// A new agent tab: in the space given (the sidebar's default one when none), with its first
// prompt and the files to hand over with it.
struct StartTab {
  std::optional<std::string> space;
  std::string prompt;
  std::vector<std::string> files;
  StartKind kind = StartKind::Foreground;
  std::optional<json::Value> launch_options;
  // Told on the UI thread whether the host started the tab (false when it refused, did not answer
  // or no space could take it), so that the page keeps what the user typed until it did.
  std::function<void(bool started, ui::App&)> answered;
};
struct TabsChanged {};
struct SwitchWorkspace {
  std::string workspace;
};
struct NewDocument {};
// A document page's empty title has the keyboard: keys typed while the document was being made
// and opened go to it.
struct TitleTakesKeys {};
struct DocumentChanged {
  records::DocumentEntry entry;
};
struct OpenSpace {
  std::string space;
  std::optional<std::string> tab;
  std::optional<std::string> conversation;
  std::optional<std::string> pane = std::nullopt;  // the pane of the tab to focus
};
struct ShowOnboarding {};
struct AddHost {};
struct NewIssue {
  std::optional<std::string> workspace;
  std::optional<std::string> parent;
  std::uint8_t status = 0;
};
struct IssueChanged {
  records::IssueEntry entry;
};
// The issue views of one key (a workspace), stored in the per-host session.
struct IssueViewsChanged {
  std::string key;
  state::issue_view::IssueViews views;
};
// The list and the text that travel with the issue are handed to the start form as they are: from
// the agents board, the seats of the default tool and the one running the fewest agents.
struct StartAgent {
  records::IssueEntry issue;
  std::vector<std::string> seats = {};
  std::optional<std::string> seat = std::nullopt;
};
struct OpenConversation {
  std::string conversation;
};
struct ResumeAgent {
  std::string agent;
};
struct PullRequestsChanged {};
// Ask the host again for the conversations (and the spaces they are listed under, when those
// failed): their list failed, or a page changed one.
struct ConversationsChanged {};
// Ask the host again for the workspaces and their spaces when their list failed: a page of what
// lives in a workspace has nothing to show without them.
struct RetryWorkspaces {};
struct AddFile {
  std::string space;
  std::string path;
};
// One running item to stop after the user confirms.
struct StopRunning {
  std::variant<records::HeavyCommand, records::RunningProcess, records::RunningContainer> item;
};

}  // namespace page_event

struct PageEvent {
  using Kind = std::variant<page_event::Open, page_event::StartTab, page_event::TabsChanged,
                            page_event::SwitchWorkspace, page_event::NewDocument, page_event::DocumentChanged,
                            page_event::OpenSpace, page_event::ShowOnboarding, page_event::AddHost,
                            page_event::NewIssue, page_event::IssueChanged, page_event::IssueViewsChanged,
                            page_event::StartAgent, page_event::OpenConversation, page_event::ResumeAgent,
                            page_event::PullRequestsChanged, page_event::AddFile, page_event::StopRunning,
                            page_event::ConversationsChanged, page_event::RetryWorkspaces,
                            page_event::TitleTakesKeys>;
  Kind event;
};

// Asks, from the page whose listener runs it, for a new document (the root view makes it).
template <typename Page>
void emit_new_document_request(ui::Context<Page>& cx) {
  cx.emit(PageEvent{page_event::NewDocument{}});
}

}  // namespace views
