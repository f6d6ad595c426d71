/*
 * Looks up and stores secrets through libsecret, each under a "purpose" attribute, and offers both
 * calls in a table. Both calls block until libsecret answers, and report a failure as false plus a
 * text.
 */
#include "records/keyring_module.hpp"

#include <libsecret/secret.h>

#include "core/module.hpp"

namespace modules::keyring {

namespace {

// A function-local static, so the returned pointer stays valid for the life of the module.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "org.vasdel.HostTokenKey",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

bool failed(GError* error, std::string& out) {
  if (error == nullptr) return false;
  // Copied first, because g_error_free releases the message too.
  out = error->message;
  g_error_free(error);
  return true;
}

// A missing secret is no failure: the result is true with `secret` empty. On false, `secret` keeps
// its old value.
bool lookup(const char* purpose, std::optional<std::string>& secret, std::string& error) {
  GError* err = nullptr;
  gchar* found = secret_password_lookup_sync(schema(), nullptr, &err, "purpose", purpose, nullptr);
  if (failed(err, error)) return false;
  secret.reset();
  if (found != nullptr) {
    secret = found;
    secret_password_free(found);
  }
  return true;
}

bool store(const char* purpose, const char* label, const char* secret, std::string& error) {
  GError* err = nullptr;
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label, secret, nullptr,
                                                 &err, "purpose", purpose, nullptr);
  if (failed(err, error)) return false;
  if (!ok) {
    error = "the key was not stored";
    return false;
  }
  return true;
}

const Table table{sizeof(Table), &lookup, &store};

}  // namespace

}  // namespace modules::keyring

VASDEL_MODULE_ENTRY(keyring, modules::keyring::table)
