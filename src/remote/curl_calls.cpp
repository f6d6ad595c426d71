/*
 * Obtains libcurl's call table and runs its global initialisation once, in a function-local static
 * that later callers share.
 */
#include "remote/curl_calls.hpp"

#include "core/module.hpp"

namespace remote::curl {

const core::Result<const modules::curl::Table*>& calls() {
  // A failure is kept as well, so later calls return the same error without retrying; threads
  // arriving during the first call wait for it.
  static const core::Result<const modules::curl::Table*> ready = []() -> core::Result<const modules::curl::Table*> {
    auto table = core::module::get<modules::curl::Table>("curl");
    if (!table) return table;
    if ((*table)->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return core::fail("libcurl could not be initialised");
    return table;
  }();
  return ready;
}

}  // namespace remote::curl
