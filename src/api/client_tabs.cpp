/*
 * Turns operations on tabs and panes into requests whose paths name the tab, and the pane where
 * there is one, and whose bodies carry the change. No layout is worked out or stored here: callers
 * take the new state from the answer, which is one tab, a list of tabs, or a record for the
 * special cases. What a new tab or pane starts is described by build_launch_spec, whose object is
 * sent as it is for a tab and extended with pane and direction for a split.
 */
#include "api/client_tabs.hpp"

#include <cmath>

namespace api::client {

namespace {
const char* direction_text(SplitDirection d) { return d == SplitDirection::Down ? "down" : "right"; }
const char* side_text(PaneDropSide s) {
  switch (s) {
    case PaneDropSide::Left: return "left";
    case PaneDropSide::Right: return "right";
    case PaneDropSide::Top: return "top";
    case PaneDropSide::Bottom: return "bottom";
    // Center, and a value outside the enumerators, leave the switch for the return below it, so
    // the function has a result on every path.
    case PaneDropSide::Center: break;
  }
  return "center";
}
}  // namespace


core::Result<std::vector<TabSummary>> list_space_tabs(const Client& c, const std::string& space) {
  return read<std::vector<TabSummary>>(c, path("/api/spaces/{}/tabs", space));
}
core::Result<TabTarget> get_tab(const Client& c, const std::string& tab) {
  return read<TabTarget>(c, path("/api/tabs/{}", tab));
}
// The launch object is the entire body; split_pane starts from the same object and adds to it.
core::Result<TabSummary> create_tab(const Client& c, const std::string& space, PaneLaunch launch) {
  return request_tab_summary(c, "POST", path("/api/spaces/{}/tabs", space), ::views::sidebar::build_launch_spec(launch));
}
core::Result<TabSummary> create_tab_with_agent_options(const Client& c, const std::string& space,
                                                       const std::optional<json::Value>& options) {
  json::Object o;
  o.insert("kind", "agent");
  // Without options the "agent" key is left out altogether, not sent as null, and the body is just
  // {"kind": "agent"}. The options are copied because the caller's value is const and stays in its
  // hands.
  if (options) o.insert("agent", json_value::copy_value(*options));
  return request_tab_summary(c, "POST", path("/api/spaces/{}/tabs", space), std::move(o));
}
core::Result<TabSummary> rename_tab(const Client& c, const std::string& tab, const std::string& name) {
  return request_tab_summary(c, "PATCH", path("/api/tabs/{}", tab), body({{"name", name}}));
}
core::Result<TabSummary> pin_tab(const Client& c, const std::string& tab) {
  return request_tab_summary(c, "POST", path("/api/tabs/{}/pin", tab));
}
// Moving one tab can shift the places of others, so the answer is read as a list and not as a
// single tab.
core::Result<std::vector<TabSummary>> move_tab(const Client& c, const std::string& tab, std::uint64_t index) {
  return send_for_tab_list(c, "PATCH", path("/api/tabs/{}/position", tab), body({{"index", index}}));
}
// The two ids are not interchangeable: the first goes into the path, the second into the body as
// "tabId".
core::Result<TabSummary> merge_tab(const Client& c, const std::string& tab, const std::string& other) {
  return request_tab_summary(c, "POST", path("/api/tabs/{}/merge", tab), body({{"tabId", other}}));
}
core::Result<TabSummary> set_split_ratio(const Client& c, const std::string& tab, const std::string& split,
                                         float ratio) {
  // JSON has no NaN or infinity, so such a ratio is sent as null. Finite ones are widened to
  // double without rounding: 0.5 stays 0.5, while 0.1f shows its float error as about 0.100000001.
  // The range is not checked here.
  json::Value r = std::isfinite(ratio) ? json::Value(static_cast<double>(ratio)) : json::Value(nullptr);
  return request_tab_summary(c, "PATCH", path("/api/tabs/{}/layout", tab),
                             body({{"splitId", split}, {"ratio", std::move(r)}}));
}
core::Result<void> send_tab_input(const Client& c, const std::string& tab, const std::string& text, bool submit) {
  return without_answer(send_json(c, "POST", path("/api/tabs/{}/input", tab), body({{"text", text}, {"submit", submit}})));
}
// Shares its route with send_tab_input; a body with "key" in place of "text" and "submit" is what
// marks a key press.
core::Result<void> send_tab_key(const Client& c, const std::string& tab, const std::string& key) {
  return without_answer(send_json(c, "POST", path("/api/tabs/{}/input", tab), body({{"key", key}})));
}
// Hands the answer on unparsed, because the value under its "closed" key is what reopen_tab needs
// later; a caller that drops it can't undo the close that way.
core::Result<std::optional<json::Value>> delete_tab(const Client& c, const std::string& tab) {
  return send_json(c, "DELETE", path("/api/tabs/{}", tab));
}
core::Result<TabSummary> reopen_tab(const Client& c, const json::Value& closed) {
  return request_tab_summary(c, "POST", "/api/tabs/reopen", json_value::copy_value(closed));
}

core::Result<TabSummary> split_pane(const Client& c, const std::string& tab, const std::string& pane,
                                    SplitDirection direction, PaneLaunch launch) {
  json::Value b = ::views::sidebar::build_launch_spec(launch);
  // as_object relies on build_launch_spec returning an object, which it does for every launch
  // value. A chat agent split downwards gives {"kind": "agent", "agent": {"mode": "chat"},
  // "paneId": …, "direction": "down"}.
  b.as_object().insert("paneId", pane);
  b.as_object().insert("direction", direction_text(direction));
  return request_tab_summary(c, "POST", path("/api/tabs/{}/panes", tab), std::move(b));
}
// Here the options are required, unlike in create_tab_with_agent_options, so "agent" is always
// part of the body.
core::Result<TabSummary> split_pane_with_agent_options(const Client& c, const std::string& tab,
                                                       const std::string& pane, SplitDirection direction,
                                                       const json::Value& options) {
  return request_tab_summary(c, "POST", path("/api/tabs/{}/panes", tab),
                             body({{"kind", "agent"},
                                   {"agent", json_value::copy_value(options)},
                                   {"paneId", pane},
                                   {"direction", direction_text(direction)}}));
}
// Posts to the same route as the splits, told apart by the kind "file". The direction is fixed:
// the file opens to the right of the given pane.
core::Result<TabSummary> open_file_pane(const Client& c, const std::string& tab, const std::string& pane,
                                        const std::string& file, const std::optional<std::string>& conversation) {
  return request_tab_summary(c, "POST", path("/api/tabs/{}/panes", tab),
                             body({{"paneId", pane},
                                   {"direction", "right"},
                                   {"kind", "file"},
                                   {"path", file},
                                   {"conversationId", to_value(conversation)}}));
}
core::Result<TabSummary> rename_pane(const Client& c, const std::string& tab, const std::string& pane,
                                     const std::string& name) {
  return request_tab_summary(c, "PATCH", path("/api/tabs/{}/panes/{}", tab, pane), body({{"name", name}}));
}
// Reads the answer into a ClosedPane, where delete_tab leaves it as raw JSON.
core::Result<ClosedPane> close_pane(const Client& c, const std::string& tab, const std::string& pane) {
  return send_read<ClosedPane>(c, "DELETE", path("/api/tabs/{}/panes/{}", tab, pane));
}
// The target is named by its pane id alone, with no tab id beside it; moving a pane into another
// tab is the work of move_pane_to_tab.
core::Result<TabSummary> move_pane(const Client& c, const std::string& tab, const std::string& pane,
                                   const std::string& target, PaneDropSide side) {
  return request_tab_summary(c, "POST", path("/api/tabs/{}/panes/{}/move", tab, pane),
                             body({{"targetPaneId", target}, {"side", side_text(side)}}));
}
// Both the tab left and the tab joined are affected, hence a list as the answer.
core::Result<std::vector<TabSummary>> move_pane_to_tab(const Client& c, const std::string& tab,
                                                       const std::string& pane, const std::string& target) {
  return send_for_tab_list(c, "POST", path("/api/tabs/{}/panes/{}/to-tab", tab, pane), body({{"tabId", target}}));
}
core::Result<std::vector<TabSummary>> detach_pane(const Client& c, const std::string& tab, const std::string& pane) {
  return send_for_tab_list(c, "POST", path("/api/tabs/{}/panes/{}/detach", tab, pane));
}
// Answered with a Created, not with tabs as detach_pane is, since the pane ends up in a space of
// its own.
core::Result<Created> move_pane_to_space(const Client& c, const std::string& tab, const std::string& pane) {
  return post_for_created(c, path("/api/tabs/{}/panes/{}/space", tab, pane));
}
core::Result<void> restart_pane_agent(const Client& c, const std::string& tab, const std::string& pane) {
  return without_answer(send_json(c, "POST", path("/api/tabs/{}/panes/{}/restart-agent", tab, pane)));
}

}  // namespace api::client

namespace views::sidebar {

// Two launch values share the kind "agent"; only the extra mode tells them apart. Shell gives
// {"kind": "shell"}, Agent gives {"kind": "agent"} and ChatAgent adds {"agent": {"mode": "chat"}}.
// A launch value added later would go out as a plain agent until it is handled here.
json::Value build_launch_spec(api::client::PaneLaunch launch) {
  using api::client::PaneLaunch;
  json::Object o;
  o.insert("kind", launch == PaneLaunch::Shell ? "shell" : "agent");
  if (launch == PaneLaunch::ChatAgent) o.insert("agent", api::client::body({{"mode", "chat"}}));
  return o;
}

}  // namespace views::sidebar
