#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/agents.hpp"
#include "records/preferences.hpp"
#include "ui/ui.hpp"

// The app settings' "Providers" card: one row per agent command-line tool the host can start, its
// install and sign-in state with the matching action, and for the one row opened its details.
// The rows are pure functions of the tool records and of what the page gives them; every change
// happens in the page operations their clicks call.
namespace views::pages::app_settings {

class AppSettingsPage;

// The host launches agents through seats: never while its preferences are not loaded, always
// when they name no launcher, else unless the launcher is "direct".
bool launches_through_seats(const std::optional<records::Preferences>& preferences);

// The header's status: the kind ("on", "off", "unknown") and its words, in order.
struct ProviderStatusLine {
  std::string kind;
  std::string label;
  bool operator==(const ProviderStatusLine&) const = default;
};
std::vector<ProviderStatusLine> provider_status_lines(const records::ProviderStatus& provider);

// Which of the header's pills the tool gets.
struct ProviderPills {
  bool copy_install = false;
  bool sign_in = false;
  bool docs = false;
  bool operator==(const ProviderPills&) const = default;
};
ProviderPills provider_pills(const records::ProviderStatus& provider, bool launches_through_seats);

// The details panel's lines: label and value, in order.
std::vector<std::pair<std::string, std::string>> provider_details(const records::ProviderStatus& provider);

// A 6-pixel dot and the label (12, fg-subtle): "on" fills the dot, "off" draws it hollow, any other
// kind fills it in the warning colour.
ui::Div render_status_line(ui::App& app, std::string_view kind, std::string label);
// One label/value line of the details panel.
ui::Div render_detail_row(ui::App& app, std::string label, std::string value);

}  // namespace views::pages::app_settings
