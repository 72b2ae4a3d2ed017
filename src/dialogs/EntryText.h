// An entry's text as plain text, for the windows that show it without the editor: rich
// text through the RTF reader, plain text as the dictionary's "Formated" setting reads
// it (marked: the first byte of each line is a mark). What a search matches is
// search::SearchableBytes.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// Lines joined by '\n'.
std::u32string EntryPlainText(std::string_view text, bool marked);

}  // namespace tudien
