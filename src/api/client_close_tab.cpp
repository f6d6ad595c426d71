#include "api/client_close_tab.hpp"

#include <mutex>

#include "records/entry.hpp"

namespace api::client {

namespace {

struct ClosedEntryChannel {
  std::mutex mutex;
  core::Sender<records::ClosedEntry> sender;
  core::Receiver<records::ClosedEntry> receiver;
  bool taken = false;
};

ClosedEntryChannel& closed_entries() {
  static ClosedEntryChannel* channel = [] {
    auto* c = new ClosedEntryChannel;  // lives as long as the process: sends may come at exit
    auto [s, r] = core::channel<records::ClosedEntry>();
    c->sender = std::move(s);
    c->receiver = std::move(r);
    return c;
  }();
  return *channel;
}

}  // namespace

const core::Sender<records::ClosedEntry>& closed_entry_sender() { return closed_entries().sender; }

core::Receiver<records::ClosedEntry> take_closed_entry_receiver() {
  auto& c = closed_entries();
  std::lock_guard lock(c.mutex);
  if (c.taken) return {};
  c.taken = true;
  return std::move(c.receiver);
}

core::Result<void> close_tab(const Client& client, const std::string& tab_id, const std::string& label) {
  auto answer = send_json(client, "DELETE", path("/api/tabs/{}", tab_id));
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (!*answer) return {};
  const json::Value* closed = (*answer)->find("closed");
  if (!closed || !closed->is_object()) return {};
  const json::Value* space = closed->find("spaceId");
  if (!space || !space->is_string()) return {};
  (void)closed_entry_sender().send(records::ClosedEntry{records::ClosedEntry::Tab{label, records::copy_value(*closed)}});
  return {};
}

}  // namespace api::client
