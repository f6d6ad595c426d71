#pragma once

#include "views/page_location.hpp"

// What a page hands up when it asks the window to open something.
namespace views::app {

// A copy of a navigation request with every text and list of its own: the copy travels in the
// page's event while the row that held the request may be rebuilt under it.
inline PageLocation clone_open_request(const PageLocation& request) { return request; }

}  // namespace views::app
