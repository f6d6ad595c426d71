/*
 * Deletes a tab on the host and, when the answer carries a usable record of it, queues that record
 * with its label in a process-wide channel. Both accessors reach the same lazily built pair of
 * ends, so whichever is called first creates it for the other.
 */
#include "api/client_close_tab.hpp"

#include "api/client_tabs.hpp"
#include "records/entry.hpp"

namespace api::client {

namespace {

struct ClosedEntryChannel {
  core::Sender<records::ClosedEntry> sender;
  std::shared_ptr<core::Receiver<records::ClosedEntry>> receiver;
};

ClosedEntryChannel& closed_items_queue() {
  // Initialising a function-local static is thread-safe in C++, so simultaneous first callers
  // share one channel.
  static ClosedEntryChannel* channel = [] {
    auto* c = new ClosedEntryChannel;  // lives as long as the process: sends may come at exit
    auto [s, r] = core::channel<records::ClosedEntry>();
    c->sender = std::move(s);
    c->receiver = std::make_shared<core::Receiver<records::ClosedEntry>>(std::move(r));
    return c;
  }();
  return *channel;
}

}  // namespace

const core::Sender<records::ClosedEntry>& closed_entry_sender() { return closed_items_queue().sender; }

std::shared_ptr<core::Receiver<records::ClosedEntry>> closed_entry_receiver() { return closed_items_queue().receiver; }

core::Result<void> close_tab(const Client& client, const std::string& tab_id, const std::string& label) {
  auto answer = delete_tab(client, tab_id);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // The Result was checked above; this tests the value inside it, which may be absent after a
  // successful delete.
  if (!*answer) return {};
  const json::Value* closed = (*answer)->find("closed");
  if (!closed || !closed->is_object()) return {};
  // spaceId serves only as a check here: the whole closed object is what gets queued.
  const json::Value* space = closed->find("spaceId");
  if (!space || !space->is_string()) return {};
  (void)closed_entry_sender().send(records::ClosedEntry{records::ClosedEntry::Tab{label, json_value::copy_value(*closed)}});
  return {};
}

}  // namespace api::client
