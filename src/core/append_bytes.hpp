#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace shared {

// Appends `bytes` at the end of `buffer`. A buffer without room grows first, at least doubling,
// so that appending a byte at a time stays linear; an empty slice changes nothing (a full
// buffer does not grow for it).
inline void append_bytes(std::string& buffer, std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t room = buffer.capacity() - buffer.size();
  if (room < bytes.size()) buffer.reserve(std::max(buffer.capacity() * 2, buffer.size() + bytes.size()));
  buffer.append(bytes.data(), bytes.size());
}

}  // namespace shared
