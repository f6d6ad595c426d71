#include "views/pages/app_settings/section_views.hpp"

#include "views/pages/shortcuts_settings/shortcuts_settings.hpp"
#include "views/host_session.hpp"
#include "views/pages/runners_settings/runners_settings.hpp"
#include "views/pages/sound_settings/sound_settings.hpp"
#include "views/pages/writing_settings/writing_settings.hpp"

namespace views::pages::app_settings {

bool has_section_view(SettingsSection section) {
  return section == SettingsSection::shortcuts || section == SettingsSection::notifications ||
         section == SettingsSection::writing || section == SettingsSection::runners;
}

std::string section_view_title(SettingsSection section) {
  switch (section) {
    case SettingsSection::shortcuts: return "Shortcuts";
    case SettingsSection::notifications: return "Notifications";
    case SettingsSection::writing: return "Writing";
    case SettingsSection::runners: return "Runners";
    default: return {};
  }
}

std::optional<ui::AnyView> make_section_view(SettingsSection section, ui::App& app) {
  using shortcuts_settings::ShortcutsSettings;
  switch (section) {
    case SettingsSection::shortcuts:
      return ui::AnyView(app.new_view<ShortcutsSettings>([](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); }));
    case SettingsSection::notifications: {
      using sound_settings::SoundSettings;
      return ui::AnyView(app.new_view<SoundSettings>([](ui::Context<SoundSettings>& cx) { return SoundSettings(cx); }));
    }
    case SettingsSection::writing: {
      using writing_settings::WritingSettings;
      return ui::AnyView(app.new_view<WritingSettings>(
          [&](ui::Context<WritingSettings>& cx) { return WritingSettings(host_api(app), cx); }));
    }
    case SettingsSection::runners: {
      using runners_settings::RunnersSettings;
      return ui::AnyView(app.new_view<RunnersSettings>(
          [&](ui::Context<RunnersSettings>& cx) { return RunnersSettings(host_api(app), cx); }));
    }
    default: return std::nullopt;
  }
}

}  // namespace views::pages::app_settings
