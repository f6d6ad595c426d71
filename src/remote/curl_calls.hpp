#pragma once

#include "core/error.hpp"
#include "remote/curl_module.hpp"

// libcurl's calls, from its module: loaded, and the library initialised, by the first request,
// on the thread that makes it.
namespace remote::curl {

// Fails with the module's message when it cannot be loaded, or when libcurl does not start.
const core::Result<const modules::curl::Table*>& calls();

// The calls, once `calls()` has succeeded on this path.
inline const modules::curl::Table& lib() { return **calls(); }

}  // namespace remote::curl
