// What the reader and the writer of rich text share.
#pragma once

#include <string_view>

namespace tudien::rtf {

// The size of text with no \fs: 12 points.
inline constexpr int DefaultHalfPoints = 24;

// Names beginning "VNI-", in any case: their text is in the two-byte VNI code.
bool IsVniFontName(std::string_view name);
// Symbol fonts known by name, for documents that do not mark them \fcharset2.
bool IsSymbolFontName(std::string_view name);

}  // namespace tudien::rtf
