#pragma once

#include <optional>

#include "api/client.hpp"
#include "ui/ui.hpp"
#include "views/page_location.hpp"

// The sections of the app settings page that a view of their own draws once they show (writing,
// shortcuts, notifications, runners, import; the hosts view is made with the page). The page asks
// for the view the first time the section shows and keeps it; a section whose view is not built
// yet gets none and the page shows its heading alone. One case per section, so a new view adds
// one line here.
namespace views::pages::app_settings {

// `page_scroll` is the page's scroll area, for a section that keeps what the user acted on in sight.
std::optional<ui::AnyView> make_section_view(AppSettingsSection section, const api::client::Client& api,
                                             const ui::ScrollHandle& page_scroll, ui::Window& window, ui::App& app);

}  // namespace views::pages::app_settings
