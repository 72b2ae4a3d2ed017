// The edge between the legacy codes kept inside and the Unicode shown on screen.
#pragma once

#include <string>
#include <string_view>

#include "vietnamese/KeyTables.h"

namespace tudien {

// Text in a legacy code, with every character that code cannot hold. The bytes keep a
// '?' in the place of each such character, so a caller must check Ok() before storing.
struct TEncoded {
  std::string Bytes;
  std::u32string Unencodable;
  bool Ok() const { return Unencodable.empty(); }
};

// Unicode of one Vietnamese letter of the letter table.
char32_t VniLetterToUnicode(int row);

// One-byte VNI. The capitals that the code keeps on ASCII punctuation show as letters
// (5E is Á, 40 is Ỵ, …), and the typed punctuation encodes to the same bytes. FF, the
// collation key of á, shows as á and encodes back as A0.
char32_t OneByteToUnicode(unsigned char c);
std::u32string OneByteToUnicode(std::string_view text);
TEncoded UnicodeToOneByte(std::u32string_view text);

// Two-byte VNI, as VNI fonts show it. Bytes that make no letter keep a reversible
// meaning: 80..BF as Windows-1252 shows them, the rest in the private use area F0xx.
std::u32string TwoByteToUnicode(std::string_view text);
TEncoded UnicodeToTwoByte(std::u32string_view text);

// Unicode of a keyboard letter table entry (its case and letter are fixed by its index).
char32_t KeyEntryToUnicode(int entry);
// Unicode of a letter typed in a character set's bytes, 0 when the set has no such letter.
char32_t KeyLetterToUnicode(TCharSet set, std::string_view letter);

// The Wingdings glyphs that entries and the ruler use; other bytes go to the private use
// area F0xx, where symbol fonts keep their glyphs.
char32_t SymbolToUnicode(unsigned char c);

std::u32string DecodeUtf8(std::string_view text);  // bad sequences become U+FFFD
// Canonical composition (as NFC does it) of Latin letters followed by combining marks:
// decomposed Vietnamese, as text from older code pages often comes, becomes the
// precomposed letters the codes hold. Marks are put in canonical order first; other
// text is left as it is.
std::u32string ComposeLatin(std::u32string text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace tudien
