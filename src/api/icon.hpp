#pragma once

#include "remote/icon.hpp"

namespace api::client {

using remote::icon::icon_to_png;
using remote::icon::is_icon_type;

}  // namespace api::client
