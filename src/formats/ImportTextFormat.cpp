// Apart from the markup parser: the TSV writer and reader need the entries' look, and a
// program that only reads or writes TSV must not link libxml2 for it.
#include "formats/MarkupText.h"

namespace tudien::formats {

const rtf::TCharFormat& ImportTextFormat() {
  static const rtf::TCharFormat format = [] {
    rtf::TCharFormat f;
    f.FontName = rtf::DefaultEntryFont;
    f.SizeHalfPoints = rtf::DefaultEntryHalfPoints;
    return f;
  }();
  return format;
}

}  // namespace tudien::formats
