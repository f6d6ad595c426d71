#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The desktop keyring's module ("vasdel-keyring.so"): the keyring's client library and the
// object system under it are loaded with it, the first time a key is looked up or stored.
// Entries are passwords of the "org.vasdel.HostTokenKey" schema, told apart by their "purpose".
namespace modules::keyring {

struct Table {
  std::size_t size;
  // The entry's text into `secret` (none when there is no entry); false with `error` set when
  // the keyring could not be asked. The caller wipes `secret` once read.
  bool (*lookup)(const char* purpose, std::optional<std::string>& secret, std::string& error);
  // Stores `secret` under `label` in the default collection; false with `error` set on failure.
  bool (*store)(const char* purpose, const char* label, const char* secret, std::string& error);
};

}  // namespace modules::keyring
