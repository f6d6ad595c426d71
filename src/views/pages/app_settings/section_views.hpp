#pragma once

#include <optional>

#include "api/client.hpp"
#include "ui/ui.hpp"
#include "views/page_location.hpp"

// The sections of the app settings page that a view of their own draws (writing, shortcuts,
// notifications, hosts, runners, import). The page asks for the view the first time the section
// shows and keeps it for its life; a section whose view is not built yet gets none and the page
// shows its heading alone. One case per section, so a new view adds one line here.
namespace views::pages::app_settings {

// `page_scroll` is the page's scroll area, for a section that keeps what the user acted on in sight.
std::optional<ui::AnyView> make_section_view(AppSettingsSection section, const api::client::Client& api,
                                             const ui::ScrollHandle& page_scroll, ui::Window& window, ui::App& app);

// Sections whose view's state is worth keeping while another section shows (the runners view is
// made anew each time its section comes back).
bool keeps_section_view(AppSettingsSection section);

}  // namespace views::pages::app_settings
