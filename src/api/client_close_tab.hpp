#pragma once

#include <memory>
#include <string>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "records/session.hpp"

// Closing a host tab, with its hand-off for reopening: the host answers with the record of what it
// closed, which goes, under the label the user saw, into one process-wide channel of closed
// entries that the root view drains on the UI thread.
namespace api::client {

// The sending end of the closed-entry channel (made on first use; any thread may send).
const core::Sender<records::ClosedEntry>& closed_entry_sender();
// The receiving end, shared by the root views that listen in turn (a host switch builds a new
// one): it lives as long as the process, so what is closed while no root view listens waits.
std::shared_ptr<core::Receiver<records::ClosedEntry>> closed_entry_receiver();

// DELETE "/api/tabs/{id}". An answer {"closed": {"spaceId": "...", ...}} queues
// ClosedEntry::Tab{label, closed}; any other successful answer queues nothing.
core::Result<void> close_tab(const Client& client, const std::string& tab_id, const std::string& label);

}  // namespace api::client
