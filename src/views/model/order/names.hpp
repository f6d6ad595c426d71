#pragma once

#include <cstdint>
#include <string_view>

// The number and byte orders the lists share; the name orders are in
// views/model/strings/name_order.hpp.
namespace views::order {

// A key whose signed order is the total order of doubles: negative NaNs, -inf, the negatives,
// -0 before +0, the positives, +inf, positive NaNs.
std::int64_t total_order_key(double value);

// a before b in that total order.
inline bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// Bytewise order of UTF-8 texts (capitals before small letters, a prefix first).
inline bool bytes_less(std::string_view a, std::string_view b) { return a < b; }

// Ends the program: a lookup that the caller's own data guarantees has missed.
[[noreturn]] void missing_key();

}  // namespace views::order
