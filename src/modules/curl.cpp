/*
 * Collects the addresses of libcurl's easy-interface and string-list functions in one constant
 * table and hands it to the module entry macro.
 */
#include "remote/curl_module.hpp"

#include "core/module.hpp"

namespace modules::curl {

namespace {

const Table table{sizeof(Table),     &curl_global_init,  &curl_easy_init,   &curl_easy_setopt,
                  &curl_easy_getinfo, &curl_easy_perform, &curl_easy_reset,  &curl_easy_cleanup,
                  &curl_easy_strerror, &curl_slist_append, &curl_slist_free_all};

}  // namespace

}  // namespace modules::curl

VASDEL_MODULE_ENTRY(curl, modules::curl::table)
