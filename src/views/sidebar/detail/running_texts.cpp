#include "views/sidebar/detail/running_texts.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/url.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "views/model/running_links/log_links.hpp"
#include "views/model/stop_target/stop_target.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar::running {

std::string compact_command(std::string_view command) {
  std::string words = state::heavy_queue::collapse_white_space(command);
  const std::size_t end = words.find(' ');
  const std::string_view first = std::string_view(words).substr(0, end);
  const std::size_t slash = first.rfind('/');
  if (slash == std::string_view::npos) return words;
  return words.substr(slash + 1);
}

std::string process_display_name(const records::RunningProcess& process) {
  if (process.label) return *process.label;
  std::string compact = compact_command(process.command);
  return compact.empty() ? process.name : compact;
}

std::string build_place_text(const records::RunningBuild& build) {
  return records::english_ordinal(build.position.value_or(1));
}

std::string build_state_text(const records::RunningBuild& build) {
  return build.is_queued() ? "waiting \u00b7 " + build_place_text(build) : std::string("running");
}

std::optional<std::string> cpu_text(std::optional<double> percent) {
  if (!percent) return std::nullopt;
  // std::round rounds halves away from zero.
  return fmt::format("{}%", static_cast<long long>(std::round(*percent)));
}

std::string memory_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMib = 1'048'576, kGib = 1'073'741'824;
  if (bytes < kMib) return fmt::format("{} KB", bytes / 1024);
  if (bytes < kGib)
    return fmt::format("{} MB", static_cast<unsigned long long>(std::round(static_cast<double>(bytes) / kMib)));
  return fmt::format("{:.1f} GB", static_cast<double>(bytes) / kGib);
}

std::optional<std::string> format_usage(std::optional<double> percent, std::optional<std::uint64_t> bytes) {
  std::optional<std::string> cpu;
  if (percent && std::round(*percent) >= 1) cpu = cpu_text(percent);
  std::optional<std::string> memory;
  if (bytes && *bytes != 0) memory = memory_text(*bytes);
  const auto parts = ::strings::collect_present(std::array{std::move(cpu), std::move(memory)});
  if (parts.empty()) return std::nullopt;
  return core::join(parts, " \u00b7 ");
}

std::string format_started(std::optional<std::int64_t> at_ms, std::int64_t now_ms) {
  if (!at_ms) return std::string(kDash);
  const std::string ago = state::relative_time::format_ago(*at_ms, now_ms);
  if (ago == "now") return "just now";
  const char last = ago.empty() ? '\0' : ago.back();
  const bool counted = !ago.empty() && ago.front() >= '0' && ago.front() <= '9' &&
                       (last == 'd' || last == 'h' || last == 'm' || last == 'w');
  return counted ? ago + " ago" : "on " + ago;
}

std::string format_copied_details(std::string_view head, const Details& details) {
  return core::join(views::pages::listing::format_detail_lines(std::string(head), details), "\n");
}

std::string host_of_url(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find('/'));
  std::string host;
  if (url.starts_with('[')) {
    const std::string_view inner = url.substr(1);
    host = "[" + std::string(inner.substr(0, inner.find(']'))) + "]";
  } else {
    host = std::string(url.substr(0, url.find(':')));
  }
  if (host.empty() || host == "127.0.0.1") return "localhost";
  return host;
}

std::optional<std::string> preferred_address(const records::Host& host) {
  return state::running_links::preferred_address(host);
}

std::string describe_host_name(const records::Host& host) { return host_of_url(preferred_address(host).value_or("")); }


Details process_details(const records::RunningProcess& p, std::string_view space_name, std::int64_t now_ms) {
  std::string ports;
  for (const auto port : p.ports) ports += (ports.empty() ? "" : ", ") + std::to_string(port);
  return {
      {"Ports", ports.empty() ? std::string(kDash) : ports},
      {"PID", std::to_string(p.pid)},
      {"Command", p.command.empty() ? std::string(kDash) : p.command},
      {"Folder", p.cwd.value_or(std::string(kDash))},
      {"Space", std::string(space_name)},
      {"CPU", cpu_text(p.cpu_percent).value_or(std::string(kDash))},
      {"Memory", p.memory_bytes && *p.memory_bytes > 0 ? memory_text(*p.memory_bytes) : std::string(kDash)},
      {"Workers", std::to_string(p.children.size())},
      {"Started", format_started(p.started_at, now_ms)},
  };
}

bool is_running_like(const records::RunningContainer& c) {
  return c.state == "running" || c.state == "paused" || c.state == "restarting";
}

std::string container_state_text(const records::RunningContainer& c) {
  return c.health ? c.state + ", " + *c.health : c.state;
}

std::string container_ports_text(const records::RunningContainer& c, std::string_view host) {
  std::string out;
  for (const auto& port : Sidebar::describe_published_ports(c.ports, host)) out += (out.empty() ? "" : ", ") + port;
  return out.empty() ? std::string(kDash) : out;
}

Tone container_state_color(const records::RunningContainer& c) {
  if (!is_running_like(c)) return Tone::Faint;
  if (c.health == "unhealthy") return Tone::Danger;
  if (c.health == "starting") return Tone::Working;
  if (c.state == "paused" || c.state == "restarting") return Tone::Working;
  return Tone::Done;
}

std::optional<Badge> container_badge(const records::RunningContainer& c) {
  if (!is_running_like(c)) return Badge{c.state, false};
  if (c.health && *c.health != "healthy") return Badge{*c.health, *c.health == "unhealthy"};
  return std::nullopt;
}

Details container_details(const records::RunningContainer& c, std::string_view host, std::string_view space_name,
                          std::int64_t now_ms) {
  const std::string compose =
      c.compose_project ? *c.compose_project + " / " + c.compose_service.value_or(std::string(kDash)) : std::string(kDash);
  return {
      {"Ports", container_ports_text(c, host)},
      {"Container", c.name},
      {"ID", c.id},
      {"Image", c.image},
      {"State", container_state_text(c)},
      {"Compose", compose},
      {"Space", std::string(space_name)},
      {"Started", format_started(c.started_at, now_ms)},
  };
}

std::string build_log_key(const records::RunningBuild& b) {
  if (b.is_heavy_queue()) return "heavy:" + b.id.substr(6);
  return "process:" + std::to_string(b.pid);
}

std::string build_display_name(const records::RunningBuild& b) { return b.label ? *b.label : compact_command(b.command); }

Details build_details(const records::RunningBuild& b, std::string_view space_name, std::int64_t now_ms) {
  const bool queued = b.is_queued();
  return {
      {"Status", build_state_text(b)},
      {"Command", b.command},
      {"Folder", b.cwd},
      {"Space", std::string(space_name)},
      {"PID", std::to_string(b.pid)},
      {"Processes", std::to_string(b.processes)},
      {"CPU", cpu_text(b.cpu_percent).value_or(std::string(kDash))},
      {"Memory", memory_text(b.memory_bytes)},
      {"Source", b.is_heavy_queue() ? "vasdel heavy queue" : "Detected build process"},
      {queued ? "Queued" : "Started", format_started(queued ? b.queued_at : b.started_at, now_ms)},
  };
}

bool room_for_details(float width, std::size_t depth, float zoom) {
  return width - static_cast<float>(depth) * 27.0f * zoom >= 240.0f * zoom;
}

std::optional<ConfirmRequest> RunningAction::confirmation() const {
  using state::stop_target::StopTarget;
  const StopTarget target = std::visit(
      [](const auto& a) -> StopTarget {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, action::Process>) return StopTarget::Process{a.name, a.pid};
        else if constexpr (std::is_same_v<T, action::Build>) return StopTarget::Build{a.name, a.processes, a.queued};
        else return StopTarget::Container{a.id, a.name, a.verb};
      },
      kind);
  return target.confirmation();
}

bool apply_action_outcome(records::RunningListing& listing, const RunningAction& action) {
  bool changed = false;
  if (const auto* p = std::get_if<action::Process>(&action.kind)) {
    for (auto& space : listing.spaces)
      changed |= std::erase_if(space.processes, [&](const auto& x) { return x.pid == p->pid; }) > 0;
  } else if (const auto* b = std::get_if<action::Build>(&action.kind)) {
    for (auto& space : listing.spaces)
      changed |= std::erase_if(space.builds, [&](const auto& x) { return x.pid == b->pid; }) > 0;
  } else if (const auto* c = std::get_if<action::Container>(&action.kind)) {
    const char* state = c->verb == "stop" ? "exited" : c->verb == "start" ? "running" : nullptr;
    if (!state) return false;
    for (auto& space : listing.spaces)
      for (auto& container : space.containers)
        if (container.id == c->id && container.state != state) container.state = state, changed = true;
  }
  // A space with nothing left running has no entry, as the host's own listing would show it.
  changed |= std::erase_if(listing.spaces, [](const records::SpaceRunning& space) {
               return space.processes.empty() && space.containers.empty() && space.builds.empty();
             }) > 0;
  return changed;
}

}  // namespace views::sidebar::running

namespace views::sidebar {

std::vector<std::string> Sidebar::describe_published_ports(const std::vector<records::PublishedPort>& ports, std::string_view host) {
  std::vector<std::string> out;
  out.reserve(ports.size());
  for (const auto& port : ports)
    out.push_back(fmt::format("{} \u2192 {}/{}", fmt::format("{}:{}", host, port.host), port.container, port.protocol));
  return out;
}

}  // namespace views::sidebar
