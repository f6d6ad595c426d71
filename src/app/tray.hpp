#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/start_options.hpp"
#include "core/channel.hpp"
#include "core/error.hpp"

namespace app::icon {

// The program's mark (an SVG of 125 x 125 units: a header, one path, then rects).
std::string_view logo_svg();

// The logo as side x side pixels of four bytes each, in the order alpha, red, green, blue with
// straight (not premultiplied) alpha. A side below 1 is taken as 1.
std::vector<unsigned char> render_logo_pixels(int side);

}  // namespace app::icon

// The icon in the notification area with its "Open vasdel" / "Quit" menu. Its commands go into
// the hand-off channel, as a second copy's requests do.
namespace app::tray {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

// Fails with a text saying why when the system has no tray or the icon cannot be made.
core::Result<std::unique_ptr<TrayIcon>> create(core::Sender<InstanceMessage> tx);

}  // namespace app::tray
