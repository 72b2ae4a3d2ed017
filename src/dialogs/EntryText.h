// An entry's text as plain text, for the windows that show or search it without the
// editor: rich text through the RTF reader, plain text as the dictionary's setting reads
// it (search::PlainTextsMarked).
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// Lines joined by '\n'.
std::u32string EntryPlainText(std::string_view text);
// The same in the one-byte code, for matching against what the user types; a character
// the code cannot hold becomes '?', which a pattern only ever reads as a wildcard.
std::string EntryPlainBytes(std::string_view text);

}  // namespace tudien
