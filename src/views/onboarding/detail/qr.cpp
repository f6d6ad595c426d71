/*
 * Encodes a text with libqrencode into a square of modules, one byte each, and turns the library's
 * errno into a short message.
 */
#include "views/onboarding/detail/qr.hpp"

#include <qrencode.h>

#include <cerrno>
#include <memory>

namespace views::onboarding {

core::Result<QrModules> encode_qr(std::string_view text) {
  const std::string data(text);
  // Cleared first, since errno is read only after a null result and could otherwise hold an
  // earlier call's value.
  errno = 0;
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString(data.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                  QRcode_free);
  if (!code) {
    const int err = errno;
    if (err == ERANGE) return core::fail(std::string("data too long"));
    if (err == EINVAL) return core::fail(std::string("invalid character"));
    return core::fail(std::string("data too long"));
  }
  QrModules out;
  out.width = static_cast<std::uint32_t>(code->width);
  const std::size_t n = std::size_t(out.width) * out.width;
  out.modules.resize(n);
  // The lowest bit is the module's colour.
  for (std::size_t i = 0; i < n; ++i) out.modules[i] = code->data[i] & 1;
  return out;
}

}  // namespace views::onboarding
