/*
 * Supports the sidebar's studio part: it loads pins, maps the page shown to a navigation row and
 * draws that row, picks chats and sends dashboard deletions. Loaded pins travel together with the
 * paths they came from. The chat functions return copies, so their results do not depend on the
 * lists they were picked from.
 */
#include "views/sidebar/detail/studio.hpp"

#include <algorithm>

#include "api/client_dashboards.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar::studio {

using ui::hsla;

PinStore PinStore::load() {
  return load(views::tab_strip::resolve_dashboard_pins_path(), views::tab_strip::resolve_pins_path());
}

// The dashboard path comes first. Both parameters have the same type, so swapping them compiles
// and silently exchanges the two pin lists.
PinStore PinStore::load(std::filesystem::path dashboard_pins, std::filesystem::path conversation_pins) {
  PinStore out;
  out.pins = views::tab_strip::load_pins(conversation_pins);
  out.dashboard_pins = views::tab_strip::load_pins(dashboard_pins);
  // The paths are moved only after both loads have read them; a moved-from path has no dependable
  // content.
  out.pins_path = std::move(conversation_pins);
  out.dashboard_pins_path = std::move(dashboard_pins);
  return out;
}

// No page, or a page type not named below, gives Conversations. A new page type therefore compiles
// without a change here and lights that row until it gets its own branch.
NavRow active_nav_row(const std::optional<PageLocation>& shown) {
  namespace pl = page_location;
  if (!shown) return NavRow::Conversations;
  return std::visit(
      [](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, pl::Home>) return NavRow::Home;
        if constexpr (std::is_same_v<P, pl::Issues> || std::is_same_v<P, pl::Issue>) return NavRow::Requests;
        if constexpr (std::is_same_v<P, pl::Pipeline>) return NavRow::Progress;
        if constexpr (std::is_same_v<P, pl::Graph> || std::is_same_v<P, pl::Doc> || std::is_same_v<P, pl::Document> ||
                      std::is_same_v<P, pl::Folder>)
          return NavRow::Documents;
        // A list page is the one case decided by its value as well as its type: the documents
        // listing lights Documents, other listings Conversations.
        if constexpr (std::is_same_v<P, pl::List>)
          return p.kind == ListingKind::documents ? NavRow::Documents : NavRow::Conversations;
        return NavRow::Conversations;
      },
      static_cast<const PageLocation::variant&>(*shown));
}

// The id wins over the first URL. Hosts with neither share the empty key, so callers cannot tell
// them apart by it.
std::string host_key_of(const records::Host& host) {
  if (!host.id.empty()) return host.id;
  if (!host.urls.empty()) return host.urls.front();
  return {};
}

}  // namespace views::sidebar::studio

std::vector<records::ConversationSummary> records::ConversationSummary::select_listed_chats(
    const std::vector<ConversationSummary>& conversations, const views::sidebar::Sidebar& sidebar) {
  // Collecting the ids first leaves one hash lookup per conversation instead of a walk over the
  // spaces for each.
  std::unordered_set<std::string> listed;
  sidebar.visit_spaces([&listed](const SpaceSummary& space) {
    listed.insert(space.id);
    return true;
  });
  std::vector<ConversationSummary> out;
  for (const auto& c : conversations)
    if (c.mode == records::ConversationMode::Chat && !c.archived && listed.contains(c.space_id)) out.push_back(c);
  return out;
}

namespace views::sidebar::studio {

// The `>=` lets the later entry win a tie: activity times 5, 9, 9 give the third chat. An empty
// list gives no value.
std::optional<records::ConversationSummary> latest_conversation(const std::vector<records::ConversationSummary>& chats) {
  std::optional<records::ConversationSummary> best;
  for (const auto& c : chats)
    if (!best || c.last_activity_at >= best->last_activity_at) best = c;
  return best;
}

std::string delete_dashboard_title(std::string_view title) {
  return "Delete \u201c" + std::string(title) + "\u201d?";
}

// Sizes scale with `zoom`, so the row is 28 pixels high at 1 and 42 at 1.5. `id` becomes part of
// the element id and should differ between rows.
ui::Div render_nav_row(const theme::ThemeColors& c, float zoom, std::string_view id, std::string_view icon,
                       std::string label, bool active) {
  (void)label;  // shown as the row's tooltip by the caller
  auto row = ui::div()
                 .id("studio-" + std::string(id))
                 .relative()
                 .flex_1()
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .h(ui::px(28 * zoom))
                 .rounded(ui::px(6 * zoom))
                 .px(ui::px(6 * zoom))
                 .text_color(hsla(active ? c.fg() : c.fg_subtle()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())))
                 .child(ui::make_icon(icon, 14 * zoom, hsla(active ? c.fg() : c.fg_subtle())));
  if (active) row = std::move(row).bg(hsla(c.control_active()));
  return row;
}

// The result is passed on as it is, so a failed deletion is left to the caller to handle.
core::Result<void> send_delete_dashboard(const api::client::Client& api, const std::string& dashboard_id) {
  return api::client::delete_dashboard(api, dashboard_id);
}

}  // namespace views::sidebar::studio
