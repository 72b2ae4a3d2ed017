// dictd databases: NAME.index beside NAME.dict.dz (or NAME.dict).
#pragma once

#include <memory>
#include <string>

#include "formats/ReaderSupport.h"
#include "formats/SourceReader.h"

namespace tudien::formats {

// Each .index line is HEADWORD TAB OFFSET TAB SIZE [TAB ORIGINAL-HEADWORD], the numbers
// in base64 (A-Z a-z 0-9 + /, most significant digit first, no padding). The entry's
// word is the original headword when the line has one. Headwords beginning
// "00-database-" (or "00database", as older dictfmt wrote them) are the database's own
// data and are not yielded; "00-database-short" gives SuggestedName(). A line that does
// not parse, or whose text does not fit the .dict, is skipped and reported with its line
// number; a damaged .dict.dz ends the reading with Error() set. A database that does not
// declare itself UTF-8 ("00-database-utf8") is read as Windows-1252 wherever it is not
// UTF-8. Texts are DictdTextType fields; the line a text begins with when it is exactly
// the entry's word is the format's, not the text's, and is left out.
std::unique_ptr<TSourceReader> OpenDictd(const std::string& indexPath, std::string& error);

// The value of a base64 number of the index; false when it is empty, holds another
// character or does not fit 64 bits.
bool DecodeDictdNumber(std::string_view digits, std::uint64_t& value);

}  // namespace tudien::formats
