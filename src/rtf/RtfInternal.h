// What the reader and the writer of rich text share.
#pragma once

#include <string>
#include <string_view>

namespace tudien::rtf {

// What plain text begins a bullet paragraph with.
inline constexpr std::u32string_view BulletPrefix = U"\u2022 ";

// The size of text with no \fs: 12 points.
inline constexpr int DefaultHalfPoints = 24;

// A run's characters as plain text has them: a line break for U+2028, U+FFFD for what
// UTF-8 cannot carry.
void AppendPlainCharacters(std::u32string& out, std::u32string_view text);

// Names beginning "VNI-", in any case: their text is in the two-byte VNI code.
bool IsVniFontName(std::string_view name);
// Symbol fonts known by name, for documents that do not mark them \fcharset2.
bool IsSymbolFontName(std::string_view name);

}  // namespace tudien::rtf
