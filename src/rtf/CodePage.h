// The single-byte Windows code pages that documents name in \ansicpg or imply by a font's
// \fcharset, for runs in fonts that are neither VNI nor symbol fonts.
#pragma once

#include <string>
#include <string_view>

namespace tudien::rtf {

// True for the code pages DecodeCodePage knows (1252 and 1258).
bool IsKnownCodePage(int codePage);
// The code page a font's \fcharset implies; documentCodePage when it implies none we know.
int CodePageOfCharset(int charset, int documentCodePage);
// Unknown code pages read as 1252. In 1258 a base letter and a following combining tone
// mark become the precomposed Vietnamese letter.
std::u32string DecodeCodePage(int codePage, std::string_view bytes);
// One byte on its own, without composing.
char32_t DecodeCodePageByte(int codePage, unsigned char byte);

}  // namespace tudien::rtf
