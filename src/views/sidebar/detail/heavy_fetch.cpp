#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "api/client.hpp"
#include "core/log.hpp"
#include "core/switch_trace.hpp"
#include "records/answers.hpp"
#include "remote/connection.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// The sidebar reads the heavy queue itself, along the road of the client's reads: the same trace
// of the answered request, the same status check (a 404 fails like any other status), the body
// read as the queue.
core::Result<records::HeavyQueue> Sidebar::fetch_heavy_queue(SidebarWorkspaceScope, const Client& api) {
  constexpr std::string_view path = "/api/heavy";
  const auto started = std::chrono::steady_clock::now();
  auto answer = remote::connection::perform_request(*api, "GET", path, std::nullopt, std::nullopt);
  if (!answer) return std::unexpected(std::move(answer.error()));
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  core::log::trace("api GET {} took {:.1f} ms", path, static_cast<double>(elapsed.count()) / 1000.0);
  switch_trace::log_api_get(path, elapsed);
  auto checked = api::client::check_status(api, "GET", path, std::move(*answer));
  if (!checked) return std::unexpected(std::move(checked.error()));
  return records::read_answer<records::HeavyQueue>(std::string_view(checked->body));
}

}  // namespace views::sidebar
