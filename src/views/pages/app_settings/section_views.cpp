#include "views/pages/app_settings/section_views.hpp"

#include "views/pages/shortcuts_settings/shortcuts_settings.hpp"

namespace views::pages::app_settings {

bool has_section_view(SettingsSection section) { return section == SettingsSection::shortcuts; }

std::string section_view_title(SettingsSection section) {
  switch (section) {
    case SettingsSection::shortcuts: return "Shortcuts";
    case SettingsSection::notifications: return "Notifications";
    case SettingsSection::writing: return "Writing";
    default: return {};
  }
}

std::optional<ui::AnyView> make_section_view(SettingsSection section, ui::App& app) {
  using shortcuts_settings::ShortcutsSettings;
  switch (section) {
    case SettingsSection::shortcuts:
      return ui::AnyView(app.new_view<ShortcutsSettings>([](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); }));
    default: return std::nullopt;
  }
}

}  // namespace views::pages::app_settings
