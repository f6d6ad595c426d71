/*
 * Encodes a pairing link through the encoder module looked up by name, handing back as an error
 * either a failed lookup or the encoder's own reason.
 */
#include "views/onboarding/detail/pairing_qr.hpp"

#include "core/module.hpp"
#include "views/onboarding/detail/qr_module.hpp"

namespace views::onboarding {

core::Result<QrModules> encode_qr(std::string_view text) {
  auto encoder = core::module::get<modules::qr::Table>("qr");
  if (!encoder) return std::unexpected(encoder.error());
  QrModules out;
  std::string error;
  if (!(*encoder)->encode(std::string(text), out.width, out.modules, error)) return core::fail(std::move(error));
  return out;
}

}  // namespace views::onboarding
