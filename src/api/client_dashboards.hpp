#pragma once

// Dashboards: pages made by a conversation from a source file, which the host can be asked to
// refresh.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "api/record_requests.hpp"
#include "records/dashboards.hpp"

namespace api::client {

using records::Dashboard;

// Empty when the host has no dashboards at all (it answers 404).
core::Result<std::vector<Dashboard>> list_dashboards(const Client& client, const std::string& workspace_id);
core::Result<Dashboard> create_dashboard(const Client& client, const std::string& conversation_id,
                                         const std::string& source_path);
core::Result<Dashboard> get_dashboard(const Client& client, const std::string& dashboard_id);
core::Result<Dashboard> rename_dashboard(const Client& client, const std::string& dashboard_id,
                                         const std::string& title);
core::Result<Dashboard> refresh_dashboard(const Client& client, const std::string& dashboard_id);
// Any successful answer is the delete done; its body is not read.
core::Result<void> delete_dashboard(const Client& client, const std::string& dashboard_id);
// The page's HTML as the host sent it.
core::Result<std::string> get_dashboard_page(const Client& client, const std::string& dashboard_id);

}  // namespace api::client
