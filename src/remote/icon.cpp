/*
 * Converts pictures between ICO and PNG, working wholly on byte strings in memory. Towards PNG,
 * the largest directory entry is picked; an embedded PNG is handed back as it stands, while a
 * bitmap is decoded to RGBA, top row first, and written out by a small encoder that needs no
 * compression library. Towards ICO, the PNG is wrapped unchanged behind a one-entry directory. ICO
 * fields are little-endian and PNG fields big-endian, so each side has its own readers and
 * writers. Malformed input comes back as a failed result, and the byte readers rely on their
 * callers having checked the length first.
 */
#include "remote/icon.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace remote::icon {

namespace {

std::uint32_t le16(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t le32(std::string_view s, std::size_t at) {
  return le16(s, at) | (le16(s, at + 2) << 16);
}

// The checksum PNG puts after each chunk. The table is built on the first call and shared by later
// ones.
std::uint32_t crc32(std::string_view data) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, but the checksum covers the type as well, so both are joined
// before it is taken.
void chunk(std::string& out, std::string_view type, std::string_view data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed.append(data);
  out.append(typed);
  put32(out, crc32(typed));
}

// RGBA rows into a PNG; the image data uses stored deflate blocks, which every reader accepts.
std::string encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (width * 4 + 1));
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each PNG row starts with a filter byte; 0 means the pixels follow unfiltered.
    raw.push_back(0);
    raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<std::size_t>(y) * width * 4, width * 4);
  }
  std::string z = "\x78\x01";
  std::size_t at = 0;
  // A stored block holds at most 65535 bytes, so 100000 bytes become a block of 65535 with flag 0
  // and one of 34465 with flag 1. Each length is followed by its complement, low byte first: 34465
  // is A1 86, then 5E 79.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 over the uncompressed rows, which ends a zlib stream; unlike the block lengths it is
  // written high byte first.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, width);
  put32(header, height);
  // Eight bits per channel, colour type 6 (RGBA), then default compression and filtering, and no
  // interlacing.
  header.append({8, 6, 0, 0, 0});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}

core::Result<std::string> decode_bitmap(std::string_view dib) {
  if (dib.size() < 40) return core::fail("icon picture is truncated");
  const std::uint32_t header_size = le32(dib, 0);
  const auto width = static_cast<std::int32_t>(le32(dib, 4));
  // The stored height counts the colour rows and the mask rows together: 64 for a picture 32 rows
  // high.
  const auto height2 = static_cast<std::int32_t>(le32(dib, 8));
  const std::uint32_t bpp = le16(dib, 14);
  const std::uint32_t compression = le32(dib, 16);
  std::uint32_t colors = le32(dib, 32);
  // Negative heights are refused too. The caps keep the picture within 4096 by 4096, and so the
  // RGBA buffer within 64 MiB.
  if (width <= 0 || height2 <= 0 || width > 4096 || height2 > 8192 || header_size < 40 ||
      header_size > dib.size())
    return core::fail("icon picture has an invalid size");
  if (compression != 0) return core::fail("icon picture uses an unsupported compression");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return core::fail("icon picture has an unsupported colour depth");
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height2 / 2);
  if (h == 0) return core::fail("icon picture has an invalid size");
  // Zero stands for a full palette, for example 16 colours at 4 bits per pixel.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  const std::size_t palette_at = header_size;
  const std::size_t pixels_at = palette_at + (bpp <= 8 ? colors * 4 : 0);
  // Rows are padded to four bytes: 17 pixels at 24 bits take 51 bytes and occupy 52, while their
  // one-bit mask row occupies 4.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  const std::size_t mask_stride = ((w + 31) / 32) * 4;
  const std::size_t mask_at = pixels_at + stride * h;
  // This makes the unchecked pixel reads in the loop below stay inside the data.
  if (pixels_at > dib.size() || mask_at > dib.size()) return core::fail("icon picture is truncated");
  // At 32 bits the alpha byte decides transparency and the mask is ignored. At lower depths a mask
  // that is cut short is skipped, leaving the picture opaque.
  const bool has_mask = bpp != 32 && mask_at + mask_stride * h <= dib.size();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::size_t row = pixels_at + (h - 1 - y) * stride;  // bottom-up
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t r = 0, g = 0, bl = 0, al = 255;
      if (bpp == 32 || bpp == 24) {
        const std::size_t p = row + x * (bpp / 8);
        bl = static_cast<std::uint8_t>(dib[p]);
        g = static_cast<std::uint8_t>(dib[p + 1]);
        r = static_cast<std::uint8_t>(dib[p + 2]);
        if (bpp == 32) al = static_cast<std::uint8_t>(dib[p + 3]);
      } else {
        const std::size_t bit = static_cast<std::size_t>(x) * bpp;
        const auto byte = static_cast<unsigned char>(dib[row + bit / 8]);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives bit 8, so byte 1
        // shifted by 4; x = 3 takes the low half of that same byte.
        const unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // A palette may be shorter than the depth allows, so a single bad index fails the whole
        // picture.
        if (index >= colors || palette_at + index * 4 + 3 > dib.size())
          return core::fail("icon picture has a colour outside its palette");
        const std::size_t p = palette_at + index * 4;
        bl = static_cast<std::uint8_t>(dib[p]);
        g = static_cast<std::uint8_t>(dib[p + 1]);
        r = static_cast<std::uint8_t>(dib[p + 2]);
      }
      if (has_mask) {
        const auto m = static_cast<unsigned char>(dib[mask_at + (h - 1 - y) * mask_stride + x / 8]);
        // A set mask bit means transparent.
        if ((m >> (7 - x % 8)) & 1) al = 0;
      }
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      out[0] = r;
      out[1] = g;
      out[2] = bl;
      out[3] = al;
    }
  }
  return encode_png(w, h, rgba);
}

}  // namespace

// The match is exact: upper case or trailing parameters make it false.
bool is_icon_type(std::string_view content_type) {
  return content_type == "image/x-icon" || content_type == "image/vnd.microsoft.icon";
}

core::Result<std::string> icon_to_png(std::string_view ico) {
  if (ico.size() < 6 || le16(ico, 0) != 0 || le16(ico, 2) != 1) return core::fail("not an icon file");
  const std::uint32_t count = le16(ico, 4);
  if (count == 0 || 6 + count * 16 > ico.size()) return core::fail("icon file is truncated");
  // The largest picture: 0 in the size bytes means 256.
  std::size_t best = 0;
  std::uint32_t best_area = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + i * 16;
    const std::uint32_t w = static_cast<unsigned char>(ico[e]) ? static_cast<unsigned char>(ico[e]) : 256;
    const std::uint32_t h = static_cast<unsigned char>(ico[e + 1]) ? static_cast<unsigned char>(ico[e + 1]) : 256;
    // Strictly greater, so the first of equally large entries wins.
    if (w * h > best_area) {
      best_area = w * h;
      best = e;
    }
  }
  const std::uint32_t size = le32(ico, best + 8);
  const std::uint32_t offset = le32(ico, best + 12);
  // Subtracting after the offset check avoids the 32-bit wrap that adding offset and size could
  // cause.
  if (offset > ico.size() || size > ico.size() - offset) return core::fail("icon file is truncated");
  const std::string_view data = ico.substr(offset, size);
  if (data.starts_with("\x89PNG\r\n\x1a\n")) return std::string(data);
  return decode_bitmap(data);
}

// Only the signature, the header chunk's type and non-zero sides are checked; the rest of the PNG
// is copied unread.
core::Result<std::string> png_to_icon(std::string_view png) {
  // The signature, then the header chunk (length, "IHDR", width and height big-endian).
  if (png.size() < 24 || !png.starts_with("\x89PNG\r\n\x1a\n") || png.substr(12, 4) != "IHDR")
    return core::fail("not a PNG picture");
  auto be32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  const std::uint32_t width = be32(16), height = be32(20);
  if (width == 0 || height == 0) return core::fail("not a PNG picture");
  // 22 is the 6-byte file header plus one 16-byte entry; the limit keeps the whole file's size
  // within 32 bits.
  if (png.size() > 0xFFFFFFFFu - 22) return core::fail("the picture is too large for an icon file");
  auto put16 = [](std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32le = [&](std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  };
  std::string out;
  out.reserve(22 + png.size());
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, 1);  // one picture
  // A side of 256 or more is written as 0; readers take the true size from the PNG itself.
  out.push_back(static_cast<char>(width >= 256 ? 0 : width));
  out.push_back(static_cast<char>(height >= 256 ? 0 : height));
  out.push_back(0);  // no palette
  out.push_back(0);  // reserved
  put16(out, 1);     // colour planes
  // Written as 32 whatever colour type the PNG itself has.
  put16(out, 32);    // bits per pixel
  put32le(out, static_cast<std::uint32_t>(png.size()));
  put32le(out, 22);  // the picture follows the header and its one entry
  out.append(png);
  return out;
}

}  // namespace remote::icon
