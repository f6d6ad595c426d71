#pragma once

#include "ui/services.hpp"

namespace ui {

// A notification as the desktop is given it: the title and the buttons on one line, and no part
// able to reorder what it shows, since they often carry names from the host. Every notifier
// shows this form of what it is asked to show.
SystemNotification shown_notification(const SystemNotification& notification);

}  // namespace ui
