#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Unicode case mapping of UTF-8 texts, one code point at a time (the system's C.UTF-8 tables;
// ASCII rules when those are missing). Malformed bytes pass through unchanged.
namespace core {

std::string to_lower_unicode(std::string_view s);
std::string to_upper_unicode(std::string_view s);
// Upper case by the full mapping, where one character may become several: "ß" gives "SS".
std::string to_upper_full(std::string_view s);
char32_t to_lower_char(char32_t c);
// Whether `lowered` occurs in the text the pieces make one after the other, read lower-cased as
// `to_lower_unicode` reads it: a search of many texts that copies none of them.
bool contains_lower_unicode(std::span<const std::string_view> pieces, std::string_view lowered);
bool is_upper_char(char32_t c);
// Letters and digits of any script (a malformed byte's U+FFFD is neither).
bool is_alphanumeric_char(char32_t c);
// Unicode white space (the White_Space property).
bool is_unicode_space(char32_t c);
// Trims Unicode white space from both ends.
std::string_view trim_unicode(std::string_view s);
// The same at the start only.
std::string_view trim_unicode_start(std::string_view s);
// The pieces between runs of Unicode white space (no empty pieces).
std::vector<std::string_view> split_unicode_space(std::string_view s);
// The code points of a UTF-8 text (a malformed byte becomes U+FFFD).
std::u32string utf8_to_u32(std::string_view s);

}  // namespace core
