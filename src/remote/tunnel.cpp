/*
 * Turns tunnel messages into length-prefixed JSON frames and cuts a received byte stream back into
 * messages. Both directions try a narrow fast path first and fall back to the json library when a
 * message does not fit it, so a change to a message's fields has to keep the two paths in
 * agreement. The sender writes byte messages straight into the frame; the receiver scans a flat
 * object into views of the input and copies out what it keeps. The only state carried between
 * calls is the caller's TunnelBuffer.
 */
#include "remote/tunnel.hpp"

#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text.hpp"
#include "json/writer.hpp"

namespace remote::tunnel {

namespace {

// Terminal output and streamed bodies travel as "ws-msg" and "res-body" messages of up to
// megabytes of Base64; they are written and read here without the value tree, to the same text
// the general writer gives and the same message the general reader gives. Anything these
// shortcuts do not know goes the general way.

// Printable ASCII without '"' and '\\': a string that JSON writes as it is, and reads back the same.
bool plain_ascii(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: as signed bytes, everything at or above 0x80 is below 0x20 too.
  const __m128i space = _mm_set1_epi8(0x20), quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                del = _mm_set1_epi8(0x7F);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i bad = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, quote)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, del)));
    if (_mm_movemask_epi8(bad) != 0) return false;
  }
#endif
  // Eight bytes at a time: no byte at or above 0x7F, none below 0x20, no '"' nor '\\'.
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  // `x` has a zero byte exactly where `w` holds `c`, and the subtraction raises that byte's top
  // bit. A borrow can mark a neighbour too, but only when a real zero byte started it, so the
  // answer for the whole word is right.
  auto has_byte = [&](std::uint64_t w, unsigned char c) {
    const std::uint64_t x = w ^ (ones * c);
    return ((x - ones) & ~x & highs) != 0;
  };
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // With every byte below 0x80, subtracting 0x20 raises a top bit only if some byte was below
    // 0x20: 0x1F gives 0xFF, 0x41 gives 0x21.
    if ((w & highs) || ((w - ones * 0x20) & ~w & highs) || has_byte(w, '"') || has_byte(w, '\\') ||
        has_byte(w, 0x7F))
      return false;
  }
  for (; i < n; ++i)
    if (p[i] < 0x20 || p[i] >= 0x7F || p[i] == '"' || p[i] == '\\') return false;
  return true;
}

// Overwrites four bytes that must already exist at `at`. Each cast keeps the low eight bits: 300
// becomes 00 00 01 2C.
void put_length(std::string& frame, std::size_t at, std::size_t n) {
  frame[at] = static_cast<char>(n >> 24);
  frame[at + 1] = static_cast<char>(n >> 16);
  frame[at + 2] = static_cast<char>(n >> 8);
  frame[at + 3] = static_cast<char>(n);
}

// {"t":"<tag>","id":<id>,"b64":"<text>"}, framed.
core::Result<std::string> byte_message_frame(std::string_view tag, std::uint64_t id, std::string_view b64) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  const std::string_view id_text(digits, static_cast<std::size_t>(end - digits));
  const std::string_view parts[] = {"{\"t\":\"", tag, "\",\"id\":", id_text, ",\"b64\":\"", b64, "\"}"};
  std::size_t n = 0;
  for (auto p : parts) n += p.size();
  // The limit counts the JSON alone, without the four length bytes, as feed does.
  if (n > kMaxMessage) return core::fail("a tunnel message is at most 16 MiB");
  std::string frame;
  frame.reserve(4 + n);
  frame.resize(4);
  put_length(frame, 0, n);
  for (auto p : parts) frame.append(p);
  return frame;
}

// A flat object of known keys whose values are plain strings, whole numbers or booleans.
class FlatReader {
 public:
  // Keeps only a view: the text must outlive the reader and its members. `at_` is not rewound, so
  // a reader serves one members() call.
  explicit FlatReader(std::string_view text) : s_(text) {}

  struct Member {
    std::string_view key;
    std::string_view text;  // a string's content, or a number's or literal's text
    bool is_string = false;
  };

  // The members, or nothing when the text is not of that simple form.
  std::optional<std::vector<Member>> members() {
    std::vector<Member> out;
    skip_space();
    if (!eat('{')) return std::nullopt;
    skip_space();
    if (eat('}')) return finish(std::move(out));
    for (;;) {
      skip_space();
      auto key = string();
      if (!key) return std::nullopt;
      skip_space();
      if (!eat(':')) return std::nullopt;
      skip_space();
      Member m{*key, {}, false};
      if (at_ < s_.size() && s_[at_] == '"') {
        auto v = string();
        if (!v) return std::nullopt;
        m.text = *v;
        m.is_string = true;
      } else {
        // Takes digits and lower-case letters as one run and leaves their meaning to whole_number.
        // A minus sign or a nested value gives an empty run; in `1.5` the dot after the run is
        // neither comma nor brace. Both end the shortcut.
        const std::size_t from = at_;
        while (at_ < s_.size() && ((s_[at_] >= '0' && s_[at_] <= '9') || (s_[at_] >= 'a' && s_[at_] <= 'z'))) ++at_;
        if (at_ == from) return std::nullopt;
        m.text = s_.substr(from, at_ - from);
      }
      // A repeated key is left to the general reader, so its rule for duplicates is the one that
      // counts.
      for (const auto& seen : out)
        if (seen.key == m.key) return std::nullopt;
      out.push_back(m);
      skip_space();
      if (eat('}')) return finish(std::move(out));
      if (!eat(',')) return std::nullopt;
    }
  }

 private:
  std::optional<std::vector<Member>> finish(std::vector<Member> out) {
    skip_space();
    if (at_ != s_.size()) return std::nullopt;
    return out;
  }
  bool eat(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void skip_space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  std::optional<std::string_view> string() {
    if (!eat('"')) return std::nullopt;
    // The quote found may be an escaped one, but then the body ends in a backslash and plain_ascii
    // turns it down, so no escape needs decoding here.
    const std::size_t close = s_.find('"', at_);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view body = s_.substr(at_, close - at_);
    if (!plain_ascii(body)) return std::nullopt;
    at_ = close + 1;
    return body;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

// Nineteen digits always fit in 64 bits; longer ids go to the general reader. For a narrower N
// from_chars reports the overflow, so a status of 70000 gives nothing. "0" passes, "07" does not,
// and `1e5` fails because letters are left over.
template <class N>
std::optional<N> whole_number(const FlatReader::Member& m) {
  if (m.is_string || m.text.empty() || m.text.size() > 19 || (m.text.size() > 1 && m.text[0] == '0')) return std::nullopt;
  N n{};
  const auto [ptr, ec] = std::from_chars(m.text.data(), m.text.data() + m.text.size(), n);
  if (ec != std::errc() || ptr != m.text.data() + m.text.size()) return std::nullopt;
  return n;
}

// The messages of bytes and the small ones around them; nothing sends the rest the general way.
std::optional<TunnelMessage> read_flat(std::string_view text) {
  // `tag` points into this vector and the members view `text`, so both must stay alive until the
  // result, which owns its strings, is built.
  auto members = FlatReader(text).members();
  if (!members) return std::nullopt;
  const FlatReader::Member* tag = nullptr;
  std::optional<std::uint64_t> id;
  // A ws-error's "status" and a ws-close's "code" are two keys: neither stands in for the other.
  std::optional<std::uint16_t> status, code;
  std::optional<std::string_view> b64, data, error, reason;
  for (const auto& m : *members) {
    if (m.key == "t" && m.is_string) {
      tag = &m;
    } else if (m.key == "id") {
      if (!(id = whole_number<std::uint64_t>(m))) return std::nullopt;
    } else if (m.key == "status") {
      if (!(status = whole_number<std::uint16_t>(m))) return std::nullopt;
    } else if (m.key == "code") {
      if (!(code = whole_number<std::uint16_t>(m))) return std::nullopt;
    } else if (m.is_string && m.key == "b64") {
      b64 = m.text;
    } else if (m.is_string && m.key == "data") {
      data = m.text;
    } else if (m.is_string && m.key == "error") {
      error = m.text;
    } else if (m.is_string && m.key == "reason") {
      reason = m.text;
    } else {
      return std::nullopt;
    }
  }
  if (!tag || !id) return std::nullopt;
  auto opt = [](std::optional<std::string_view> v) { return v ? std::optional<std::string>(*v) : std::nullopt; };
  // Counts the fields seen, "t" and "id" being the first two, so `only(k)` means exactly k more. A
  // res-end with an error counts 3 and passes; with a reason added it counts 4 and goes the
  // general way.
  const std::size_t known = 2 + (status ? 1 : 0) + (code ? 1 : 0) + (b64 ? 1 : 0) + (data ? 1 : 0) + (error ? 1 : 0) + (reason ? 1 : 0);
  auto only = [&](std::size_t extra) { return known == 2 + extra; };
  const std::string_view t = tag->text;
  // This kind and ws-close have two optional fields each, so they name the fields that must be
  // absent instead of counting.
  if (t == "ws-msg" && !status && !code && !error && !reason) return WsMsg{*id, opt(data), opt(b64)};
  if (t == "res-body" && b64 && only(1)) return ResBody{*id, std::string(*b64)};
  if (t == "res-end" && only(error ? 1 : 0)) return ResEnd{*id, opt(error)};
  if (t == "ws-opened" && only(0)) return WsOpened{*id};
  if (t == "req-cancel" && only(0)) return ReqCancel{*id};
  if (t == "ws-error" && status && only(1)) return WsError{*id, *status};
  if (t == "ws-close" && !status && !b64 && !data && !error) return WsClose{*id, code, opt(reason)};
  return std::nullopt;
}

}  // namespace

// Compiles only while every alternative of the variant has an `id`.
std::uint64_t id_of(const TunnelMessage& message) {
  return std::visit([](const auto& m) { return m.id; }, static_cast<const TunnelMessage::variant&>(message));
}

core::Result<std::string> encode_message(const TunnelMessage& message) {
  // A message that carries `data` goes through the writer, since byte_message_frame has no field
  // for it and does no escaping.
  if (auto* m = std::get_if<WsMsg>(&message); m && !m->data && m->b64 && plain_ascii(*m->b64)) {
    return byte_message_frame("ws-msg", m->id, *m->b64);
  }
  if (auto* m = std::get_if<ResBody>(&message); m && plain_ascii(m->b64)) {
    return byte_message_frame("res-body", m->id, m->b64);
  }
  json::Writer w(json::Writer::Style::Compact);
  json::write(w, message);
  const std::string& text = w.text();
  // Checked before the narrowing below, so the size always fits the 32-bit length.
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
  // With nothing pending the whole frames are read where they stand; only a frame's unfinished
  // end is kept.
  const bool in_place = buffer.pending.empty();
  if (!in_place) buffer.pending.append(bytes);
  // `b` may view `buffer.pending`, which must therefore stay unchanged until the loop is done.
  const std::string_view b = in_place ? bytes : std::string_view(buffer.pending);
  std::vector<TunnelMessage> out;
  std::size_t at = 0;
  while (b.size() - at >= 4) {
    const std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
                            (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
                            (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
                            std::uint32_t(static_cast<unsigned char>(b[at + 3]));
    if (n > kMaxMessage) return core::fail("the host sent a tunnel message over 16 MiB");
    // `at` never passes the end, so the subtraction cannot wrap. With 48 bytes and a 38-byte frame
    // in front, the second round has 10 left and breaks if the next length is above 6.
    if (b.size() - at - 4 < n) break;
    const std::string_view text = b.substr(at + 4, n);
    if (auto quick = read_flat(text)) {
      out.push_back(std::move(*quick));
    } else {
      auto value = json::parse(text);
      if (!value) return core::fail(value.error().text());
      // JSON that is no known message adds nothing, yet `at` still moves past it and the frames
      // behind it are read.
      if (auto message = json::read<TunnelMessage>(std::move(*value))) out.push_back(std::move(*message));
    }
    at += 4 + n;
  }
  if (in_place) {
    const std::string_view rest = b.substr(at);
    // Four or more bytes left mean the loop stopped at an incomplete frame whose length had passed
    // the limit check, so the reservation is at most 16 MiB and four bytes.
    if (rest.size() >= 4) {
      // One allocation for a long frame instead of one per piece.
      const std::size_t n = (std::size_t(static_cast<unsigned char>(rest[0])) << 24) |
                            (std::size_t(static_cast<unsigned char>(rest[1])) << 16) |
                            (std::size_t(static_cast<unsigned char>(rest[2])) << 8) |
                            std::size_t(static_cast<unsigned char>(rest[3]));
      buffer.pending.reserve(4 + n);
    }
    buffer.pending.assign(rest);
  } else {
    buffer.pending.erase(0, at);
    // `at > 0` means another frame has moved to the front, with a length of its own; otherwise the
    // front frame is the one from before and the string grows as pieces arrive.
    if (buffer.pending.size() >= 4 && at > 0) {
      const std::string& p = buffer.pending;
      const std::size_t n = (std::size_t(static_cast<unsigned char>(p[0])) << 24) |
                            (std::size_t(static_cast<unsigned char>(p[1])) << 16) |
                            (std::size_t(static_cast<unsigned char>(p[2])) << 8) |
                            std::size_t(static_cast<unsigned char>(p[3]));
      buffer.pending.reserve(4 + n);
    }
  }
  return out;
}

// The map tells names apart by case, so several spellings may be present: the first in key order
// with a string value wins, "Content-Type" before "content-type". Values of other types are passed
// over.
std::string content_type_of(const AnswerHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (core::iequals_ascii(name, "content-type") && value.is_string()) return value.as_string();
  return {};
}

}  // namespace remote::tunnel
