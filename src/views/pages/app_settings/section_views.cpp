/*
 * Builds the view that draws one section of the app settings and hands it back type-erased, or
 * nothing for a section without a case here. Each call makes a new view and none is kept, so a
 * caller that wants a section's state to last must hold on to the result.
 */
#include "views/pages/app_settings/section_views.hpp"

#include "views/imports_panel/imports_panel.hpp"
#include "views/pages/runners_settings/runners_settings.hpp"
#include "views/pages/shortcuts_settings/shortcuts_settings.hpp"
#include "views/pages/sound_settings/sound_settings.hpp"
#include "views/pages/writing_settings/writing_settings.hpp"

namespace views::pages::app_settings {

std::optional<ui::AnyView> make_section_view(AppSettingsSection section, const api::client::Client& api,
                                             const ui::ScrollHandle& page_scroll, ui::Window&, ui::App& app) {
  switch (section) {
    case AppSettingsSection::shortcuts: {
      using shortcuts_settings::ShortcutsSettings;
      return ui::AnyView(app.new_view<ShortcutsSettings>([](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); }));
    }
    case AppSettingsSection::notifications: {
      using sound_settings::SoundSettings;
      return ui::AnyView(app.new_view<SoundSettings>([](ui::Context<SoundSettings>& cx) { return SoundSettings(cx); }));
    }
    case AppSettingsSection::writing: {
      using writing_settings::WritingSettings;
      return ui::AnyView(app.new_view<WritingSettings>([&](ui::Context<WritingSettings>& cx) { return WritingSettings(api, cx); }));
    }
    case AppSettingsSection::runners: {
      using runners_settings::RunnersSettings;
      // The builder captures `api` and `page_scroll` by reference, so it must have run by the time
      // this function returns; the writing and import builders depend on the same order.
      return ui::AnyView(app.new_view<RunnersSettings>([&](ui::Context<RunnersSettings>& cx) { return RunnersSettings(api, cx, page_scroll); }));
    }
    case AppSettingsSection::import:
      return ui::AnyView(app.new_view<imports_panel::ImportsPanel>([&](ui::Context<imports_panel::ImportsPanel>& cx) {
        return imports_panel::ImportsPanel(api, std::nullopt, true, cx);
      }));
    // A section added to the enum falls through to here until it gets a case, and with a `default`
    // present compilers usually do not warn about it.
    default: return std::nullopt;
  }
}

}  // namespace views::pages::app_settings
