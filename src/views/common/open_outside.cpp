#include "views/common/open_outside.hpp"

#include "ui/services.hpp"

namespace views::common {

void open_in_browser(ui::App& app, const std::string& address) {
  if (auto opener = app.services().opener) (void)opener->open_url(address);
}

void reveal_in_folder(ui::App& app, const std::filesystem::path& path) {
  if (auto opener = app.services().opener) (void)opener->reveal_path(path);
}

void open_in_default_app(ui::App& app, const std::filesystem::path& path) {
  if (auto opener = app.services().opener) (void)opener->open_path(path);
}

}  // namespace views::common
