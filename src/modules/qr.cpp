/*
 * Turns a text into a QR code with libqrencode and returns it as one byte per module, row by row.
 */
#include "views/onboarding/detail/qr_module.hpp"

#include <qrencode.h>

#include <cerrno>
#include <memory>

#include "core/module.hpp"

namespace modules::qr {

namespace {

bool encode(const std::string& text, std::uint32_t& width, std::vector<std::uint8_t>& modules, std::string& error) {
  // Cleared so that an EINVAL left by an earlier call is not read as this one's reason.
  errno = 0;
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                  QRcode_free);
  if (!code) {
    error = errno == EINVAL ? "invalid character" : "data too long";
    return false;
  }
  width = static_cast<std::uint32_t>(code->width);
  const std::size_t n = std::size_t(width) * width;
  modules.resize(n);
  // The lowest bit is the colour, 1 for black; libqrencode's other bits are dropped.
  for (std::size_t i = 0; i < n; ++i) modules[i] = code->data[i] & 1;
  return true;
}

const Table table{sizeof(Table), &encode};

}  // namespace

}  // namespace modules::qr

VASDEL_MODULE_ENTRY(qr, modules::qr::table)
