#pragma once

#include <string>

// Texts from outside shown on screen. Both rewrite in place and keep every character's byte
// length and position, so styled runs and byte offsets over the text stay valid.
namespace core {

// Directional formatting characters (embeddings, overrides and isolates: U+202A..U+202E and
// U+2066..U+2069) become U+2060 WORD JOINER, which has no direction and draws nothing: a text
// cannot reorder what it shows ("\u202Eexe.txt" reads as written). The marks U+200E and U+200F
// stay; they only take a side.
void neutralize_bidi_controls(std::string& s);
// A text shown where one line is expected (a name in a row, a title): each line break (LF, CR,
// VT, FF, NEL, U+2028, U+2029) becomes a space, and directional formatting characters are made
// inert as above.
void make_one_line(std::string& s);

}  // namespace core
