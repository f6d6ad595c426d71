#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "core/error.hpp"
#include "records/conversations.hpp"
#include "records/workspaces.hpp"
#include "views/blocks/tips.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/detail/listings.hpp"

// The sidebar's central loop: the workspaces, which one is current, its spaces (every listed
// workspace's in all-workspaces mode) and the host's conversations. One pass at a time; a pass
// runs at once on a refresh signal (a burst of signals makes one more pass) or 60 s after the
// last. The conversations are asked beside each pass's calls, on their own, and shown when they
// come; a pass waits for its own calls 10 s at most, and the next pass waits for those calls
// still out instead of asking them again. The workspace list is asked every fifth pass, and on the first pass after a signal that
// followed a change of the "workspaces" counter.
namespace views::sidebar {

struct WorkspaceFetchInput {
  std::optional<std::string> current;
  // All-workspaces mode: (id, name) of every listed workspace.
  std::optional<std::vector<std::pair<std::string, std::string>>> pairs;
  // Workspaces outside the scope whose spaces the app tabs name.
  std::vector<std::string> tab_workspaces;
  api::client::Client api;
  // This pass's number, counted from 1.
  std::uint64_t pass = 0;
  // Where the workspace list goes the moment the host gives it, ahead of the rest of the pass: a
  // spaces listing that hangs does not keep the workspaces' names from the window.
  std::shared_ptr<core::Sender<std::vector<records::WorkspaceSummary>>> workspaces_early;
};

struct WorkspaceFetchResult {
  // The current workspace when the pass began, and the pass's number.
  std::optional<std::string> asked_for;
  std::uint64_t pass = 0;
  // Present when the pass asked for the list and the host gave it.
  std::optional<std::vector<records::WorkspaceSummary>> workspaces;
  std::optional<std::string> resolved;
  core::Result<records::SpaceListing> spaces = core::fail("No workspace.");
  // Whether the pass asked for the workspace list, whether the list failed (with nothing
  // resolved, the spaces then failed with its error) and whether its answer could not be read.
  bool workspaces_asked = false;
  bool workspaces_failed = false;
  bool workspaces_unreadable = false;
  // All-workspaces mode: the listings of the workspaces that answered.
  std::optional<std::vector<WorkspaceListing>> per_workspace;
  // The listings of the app tabs' workspaces that answered.
  std::vector<WorkspaceListing> tab_listings;
};


struct FirstCalls;
// Holds the calling thread until the answer of the first pass's calls is in, at most `limit`;
// whether it is (false once the loop has taken them or a refresh was asked since they went).
bool wait_for_first_calls(FirstCalls& calls, std::chrono::milliseconds limit);

// When the workspace list is asked again.
class WorkspacePassClock {
 public:
  bool check_workspaces() const { return pass_ % 5 == 0; }
  // After an applied pass, with the "workspaces" counter as its calls went out: a change told
  // while they were on its way may be missing from the answer, so its signal makes the next pass
  // ask for the list again.
  void after_pass(std::uint64_t counter) {
    ++pass_;
    baseline_ = counter;
  }
  // After the wait: a signal that followed a workspace change makes the next pass ask.
  void after_wait(bool signalled, std::uint64_t counter) {
    if (signalled && counter != baseline_) pass_ = 0;
  }

 private:
  std::uint32_t pass_ = 0;
  std::uint64_t baseline_ = 0;
};

// "Server unreachable (<error>)." for a spaces fetch that reached no host; for an error the host
// answered, an answer that could not be read or a request it kept past its time, "Could not load
// the spaces: <the reason>." ("the host ran into an error (Service unavailable)", "the host's
// answer could not be read"), or the workspaces when `workspaces` is set.
std::string spaces_error_text(const core::AppError& error, bool workspaces = false);

// Rewrites every space's agent counts: a space's done count is the number of its conversations
// that finished unseen with their terminal still open (at most idle + done); the rest is idle.
// Whether any count changed.
bool fold_done_counts(const std::vector<records::SpaceListing*>& listings,
                      const std::vector<records::ConversationSummary>& conversations);

// Where the listings, folded from `before`, take other done counts from `after`: each space whose
// count may differ, with its count in `after`. Empty when they fold the same counts: each
// conversation finished unseen with its terminal open in both lists or in neither, and then in the
// same space (lists of another length pair the conversations they open and end with, and count
// each one between where it is).
std::optional<state::space_tree::UnseenDoneCounts> changed_done_counts(
    const std::vector<records::ConversationSummary>& before, const std::vector<records::ConversationSummary>& after);
// Per conversation, 1 when it finished unseen with its terminal open (what a done count counts).
std::vector<std::uint8_t> done_unseen_marks(const std::vector<records::ConversationSummary>& conversations);
// The same from each list's marks (`done_unseen_marks`), kept with the list before: over tens of
// thousands of conversations only the new list is looked through for them. Marks of another length
// than their list count as not known (none).
std::optional<state::space_tree::UnseenDoneCounts> changed_done_counts(
    const std::vector<records::ConversationSummary>& before, std::span<const std::uint8_t> before_marks,
    const std::vector<records::ConversationSummary>& after, std::span<const std::uint8_t> after_marks);
// What a new list of conversations is made ready against: the list the sidebar holds with its
// done marks, and the ids of the spaces it shows. Each is shared and never changed once made, so
// the background pool reads them while the sidebar goes on; a part left empty is not compared with.
struct ConversationsBase {
  std::shared_ptr<const std::vector<records::ConversationSummary>> list;
  std::shared_ptr<const std::vector<std::uint8_t>> marks;
  std::shared_ptr<const std::unordered_set<std::string>> shown_spaces;
};
// A list of conversations made ready on the background pool, as the sidebar keeps it: shared, its
// table by id for the rows elsewhere, its done marks, whether it is the same as the base's list
// (the one the sidebar held when it asked), the spaces whose done counts it changes from that
// list's, and its open conversations of the base's shown spaces. Over tens of thousands of
// conversations each of those walks the whole list, which on the UI thread would cost the frame
// that takes the answer.
struct PreparedConversations {
  std::shared_ptr<const std::vector<records::ConversationSummary>> list;
  ui::ConversationTable table;
  std::shared_ptr<const std::vector<std::uint8_t>> marks;
  // Compared with; none when it was not.
  std::shared_ptr<const std::vector<records::ConversationSummary>> base;
  bool same_as_base = false;
  // `changed_done_counts` from the base's list and marks to this one, when both were given.
  bool done_compared = false;
  std::optional<state::space_tree::UnseenDoneCounts> changed_done;
  // The conversations of `list` whose terminal is open in one of `shown_for` (the base's shown
  // spaces, none when not given), in list order.
  std::shared_ptr<const std::unordered_set<std::string>> shown_for;
  std::vector<const records::ConversationSummary*> shown;
  // Whether each conversation has the id, space, tab and open terminal of the base's at its place
  // (the lists of one length): then the agents shown of it are those shown of the base.
  bool same_agents_as_base = false;
  // The blocked conversations' rows (`Sidebar::collect_blocked_agent_rows` of the list alone).
  std::vector<BlockedAgentRow> blocked;
};
// The base is only read.
PreparedConversations prepare_conversations(std::vector<records::ConversationSummary> listed, ConversationsBase base);

// Rewrites the done counts of the spaces `changed` names (see changed_done_counts) and of no other.
// Whether any count changed.
bool refold_done_counts(const std::vector<records::SpaceListing*>& listings,
                        const state::space_tree::UnseenDoneCounts& changed);

// Draft spaces the host dropped: the paths of held drafts no longer listed and not known to the
// sidebar's own actions, in byte order. Updates the held drafts and prunes the known ids.
std::vector<std::string> take_closed_drafts(const records::SpaceListing& listing,
                                            std::unordered_map<std::string, std::string>& draft_space_paths,
                                            std::set<std::string>& known_space_ids);

// "Draft space closed (<folder>)": the last part of the path after "/" or "\\" (the whole text when
// it has neither, or when it ends in one).
std::string draft_closed_text(std::string_view path);

// Space-open requests wait here while the space is not listed yet.
struct PendingSpaceOpen {
  std::string space;
  std::optional<std::string> tab;
  std::optional<std::string> pane;
  // The passes begun before the request: their listings may predate the space (one just made).
  std::uint64_t passes_before = 0;
};

}  // namespace views::sidebar
