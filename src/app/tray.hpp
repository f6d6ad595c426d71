#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/start_options.hpp"
#include "core/channel.hpp"
#include "core/error.hpp"

namespace app_icon {

// The program's mark (an SVG of 125 x 125 units: a header, one path, then rects).
std::string_view logo_svg();

// The logo as side x side pixels of four bytes each, in the order alpha, red, green, blue with
// straight (not premultiplied) alpha. A side below 1 is taken as 1.
std::vector<unsigned char> render_logo_pixels(int side);

}  // namespace app_icon

// The icon in the notification area with its "Open vasdel" / "Quit" menu. Its commands go into
// the hand-off channel, as a second copy's requests do.
namespace app::tray {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

// The menu's entries in their order: an id with its text, or a separator (no id).
struct MenuItem {
  std::string_view id;
  std::string_view text;
};
inline constexpr MenuItem kMenu[] = {{"show", "Open vasdel"}, {{}, {}}, {"quit", "Quit"}};

// Gives the program's windows their icon (the desktop's task bar and window switcher show it).
void set_window_icon();

// What the system reports of the icon itself.
enum class IconEvent : std::uint8_t { LeftClick, DoubleClick, RightClick, MiddleClick, Other };

// A menu entry chosen: "show" asks for the window, "quit" for the end; any other id does nothing.
// Neither waits: a message the channel cannot take is dropped.
void on_menu_event(std::string_view id, const core::Sender<InstanceMessage>& tx);
// A left click (reported on release) asks for the window; every other event does nothing.
void on_icon_event(IconEvent event, const core::Sender<InstanceMessage>& tx);

// Fails with a text saying why when the system has no tray or the icon cannot be made.
core::Result<std::unique_ptr<TrayIcon>> create(core::Sender<InstanceMessage> tx);

}  // namespace app::tray
