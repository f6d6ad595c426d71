/*
 * Picks a theme colour in two steps: an issue's status decides when it parses, and everything else
 * falls to a switch on the node's kind. It keeps no state of its own.
 */
#include "views/pages/graph/node_color.hpp"

#include "records/issues.hpp"

namespace views::pages::graph {

theme::Color node_color(const records::WorkspaceGraphNode& node, const theme::ThemeColors& colors) {
  using K = records::GraphNodeKind;
  // A status on a node of another kind is ignored. When parse_word gives no value, control drops
  // to the kind switch below.
  if (node.kind == K::Issue && node.status) {
    if (const auto status = records::IssueStatus::parse_word(*node.status)) {
      switch (*status) {
        case records::IssueStatus::Backlog: return colors.status_backlog();
        case records::IssueStatus::Todo: return colors.status_todo();
        case records::IssueStatus::InProgress: return colors.status_in_progress();
        case records::IssueStatus::InReview: return colors.status_in_review();
        case records::IssueStatus::Done: return colors.status_done();
        case records::IssueStatus::Canceled: return colors.status_canceled();
      }
    }
  }
  switch (node.kind) {
    case K::Document: return colors.fg_muted();
    case K::Folder: return colors.fg_faint();
    case K::Group: return colors.accent_bright();
    case K::Space: return colors.done();
    // An issue without a known status takes the in-progress colour, as an issue at work would.
    case K::Issue: return colors.status_in_progress();
    case K::Unknown: break;
  }
  // Reached by Unknown and by values outside the enumerators; they share the folder's colour.
  return colors.fg_faint();
}

}  // namespace views::pages::graph
