#!/usr/bin/env python3
"""Writes src/views/model/text_utils/word_chars.inc: the ranges of characters from U+0080 up
that moving and deleting by word treat as word characters, the Unicode Alphabetic property and
the Number categories (Nd, Nl, No). Needs the `regex` module, whose tables give both."""
import pathlib
import regex

word = regex.compile(r"[\p{Alphabetic}\p{N}]")
ranges, start = [], None
for c in range(0x80, 0x110000):
    is_word = not (0xD800 <= c <= 0xDFFF) and word.match(chr(c)) is not None
    if is_word and start is None:
        start = c
    elif not is_word and start is not None:
        ranges.append((start, c - 1))
        start = None
if start is not None:
    ranges.append((start, 0x10FFFF))

lines = [
    "// Written by scripts/word_chars.py; do not edit. The characters from U+0080 up that are",
    f"// alphabetic or numbers (the tables of the regex module {regex.__version__}): {len(ranges)} ranges, in order.",
]
row = []
for a, b in ranges:
    row.append(f"{{0x{a:04X}, 0x{b:04X}}},")
    if len(row) == 5:
        lines.append("    " + " ".join(row))
        row = []
if row:
    lines.append("    " + " ".join(row))
out = pathlib.Path(__file__).resolve().parent.parent / "src/views/model/text_utils/word_chars.inc"
out.write_text("\n".join(lines) + "\n")
print(f"{out}: {len(ranges)} ranges")
