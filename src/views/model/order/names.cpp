#include "views/model/order/names.hpp"

#include <bit>

#include "core/error.hpp"

namespace views::order {

std::int64_t total_order_key(double value) {
  auto bits = std::bit_cast<std::int64_t>(value);
  // Negative numbers' magnitudes run backwards: flip every bit but the sign.
  bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  return bits;
}

void missing_key() { core::fatal("no entry found for key"); }

}  // namespace views::order
