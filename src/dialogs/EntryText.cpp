/*
 * Turns an entry into Unicode plain text: RTF through its reader and UTF-8 decoding, anything else
 * through the searchable one-byte bytes.
 */
#include "dialogs/EntryText.h"

#include "rtf/RtfDocument.h"
#include "search/SearchScan.h"
#include "vietnamese/Unicode.h"

namespace tudien {

std::u32string EntryPlainText(std::string_view text, bool marked) {
  if (rtf::IsRtf(text)) return DecodeUtf8(rtf::PlainText(rtf::ReadRtf(text)));
  return OneByteToUnicode(search::PlainSearchableBytes(text, marked));
}

}  // namespace tudien
