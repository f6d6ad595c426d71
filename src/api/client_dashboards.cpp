/*
 * Maps each dashboard operation to one request under /api/dashboards. Creating, renaming and
 * refreshing hand back the dashboard read from the host's answer, so a caller can replace its copy
 * without a second read.
 */
#include "api/client_dashboards.hpp"

namespace api::client {

// Only a 404 becomes the empty list; other failures still reach the caller as errors.
core::Result<std::vector<Dashboard>> list_dashboards(const Client& c, const std::string& ws) {
  return empty_on_404(read<std::vector<Dashboard>>(c, path("/api/dashboards?workspace={}", ws)));
}
core::Result<Dashboard> create_dashboard(const Client& c, const std::string& conversation, const std::string& source) {
  return request_dashboard(c, "POST", "/api/dashboards", body({{"conversationId", conversation}, {"path", source}}));
}
// Without empty_on_404, an unknown id is an error here.
core::Result<Dashboard> get_dashboard(const Client& c, const std::string& id) {
  return read<Dashboard>(c, path("/api/dashboards/{}", id));
}
core::Result<Dashboard> rename_dashboard(const Client& c, const std::string& id, const std::string& title) {
  return request_dashboard(c, "PATCH", path("/api/dashboards/{}", id), body({{"title", title}}));
}
core::Result<void> delete_dashboard(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "DELETE", path("/api/dashboards/{}", id)));
}
core::Result<Dashboard> refresh_dashboard(const Client& c, const std::string& id) {
  return request_dashboard(c, "POST", path("/api/dashboards/{}/refresh", id));
}
// Uses get_bytes because the answer is a page, not a JSON record.
core::Result<std::string> get_dashboard_page(const Client& c, const std::string& id) {
  return get_bytes(c, path("/api/dashboards/{}/page", id));
}

}  // namespace api::client
