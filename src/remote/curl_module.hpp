#pragma once

#include <curl/curl.h>

#include <cstddef>

// The HTTP client library's module ("vasdel-curl.so"): libcurl and the many libraries it brings
// (its TLS, name lookup and authentication stacks) are loaded with it, by the first request.
// Its table is libcurl's own calls, the few the program makes.
namespace modules::curl {

struct Table {
  std::size_t size;
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_reset) easy_reset;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

}  // namespace modules::curl
