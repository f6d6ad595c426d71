#pragma once

#include "records/pref_docs.hpp"

// The process-wide app mode ("dev" or "studio"): start-up sets it from "mode.json", settings
// change it, and wording that depends on it reads it at each use, so a switch shows at the next
// render. Any thread may read it.
namespace state {

records::AppMode app_mode();
void set_app_mode(records::AppMode mode);

}  // namespace state
