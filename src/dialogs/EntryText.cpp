#include "dialogs/EntryText.h"

#include "rtf/RtfDocument.h"
#include "vietnamese/Unicode.h"

namespace tudien {

namespace {

// Marked text: lines parted by CR LF, the first byte of each a mark, not text.
std::string MarkedPlainBytes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    if (end > start) plain.append(text.substr(start + 1, end - start - 1));
    if (last) break;
    plain.push_back('\n');
    start = end + 2;
  }
  return plain;
}

}  // namespace

std::u32string EntryPlainText(std::string_view text) {
  if (rtf::IsRtf(text)) return DecodeUtf8(rtf::PlainText(rtf::ReadRtf(text)));
  return OneByteToUnicode(MarkedPlainBytes(text));
}

std::string EntryPlainBytes(std::string_view text) {
  if (rtf::IsRtf(text)) return UnicodeToOneByte(EntryPlainText(text)).Bytes;
  return MarkedPlainBytes(text);
}

}  // namespace tudien
