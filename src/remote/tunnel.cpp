#include "remote/tunnel.hpp"

#include "core/text.hpp"

namespace remote::tunnel {

std::uint64_t id_of(const TunnelMessage& message) {
  return std::visit([](const auto& m) { return m.id; }, static_cast<const TunnelMessage::variant&>(message));
}

core::Result<std::string> encode_message(const TunnelMessage& message) {
  json::Writer w(json::Writer::Style::Compact);
  json::write(w, message);
  const std::string& text = w.text();
  if (text.size() > kMaxMessage) return core::fail("a tunnel message is at most 16 MiB");
  std::string frame;
  frame.reserve(4 + text.size());
  const auto n = static_cast<std::uint32_t>(text.size());
  frame.push_back(static_cast<char>(n >> 24));
  frame.push_back(static_cast<char>(n >> 16));
  frame.push_back(static_cast<char>(n >> 8));
  frame.push_back(static_cast<char>(n));
  frame += text;
  return frame;
}

core::Result<std::vector<TunnelMessage>> feed(TunnelBuffer& buffer, std::string_view bytes) {
  buffer.pending.append(bytes);
  std::vector<TunnelMessage> out;
  std::size_t at = 0;
  const std::string& b = buffer.pending;
  while (b.size() - at >= 4) {
    const std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
                            (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
                            (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
                            std::uint32_t(static_cast<unsigned char>(b[at + 3]));
    if (n > kMaxMessage) return core::fail("the host sent a tunnel message over 16 MiB");
    if (b.size() - at - 4 < n) {
      // One allocation for a long frame instead of one per piece.
      if (at == 0) buffer.pending.reserve(4 + std::size_t(n));
      break;
    }
    auto value = json::parse(std::string_view(b).substr(at + 4, n));
    if (!value) return core::fail(value.error().text());
    if (auto message = json::read<TunnelMessage>(std::move(*value))) out.push_back(std::move(*message));
    at += 4 + n;
  }
  buffer.pending.erase(0, at);
  return out;
}

std::string content_type_of(const AnswerHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (core::iequals_ascii(name, "content-type") && value.is_string()) return value.as_string();
  return {};
}

}  // namespace remote::tunnel
