// The line format of import and export: UTF-8, WORD TAB DEFINITION, with \n for a line
// break and \\ for a backslash, and its conversion to and from the store's bytes.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace tudien::formats {

// \n -> line break, \t -> TAB, \\ -> backslash; any other backslash stays as it is.
std::string Unescape(std::string_view s);
std::string Escape(std::string_view s);

// A word as the store keeps it: one-byte VNI with its spaces normalized. False, with the
// reason in `why`, when it cannot be stored.
bool WordToStore(std::string_view utf8, std::string& bytes, std::string& why);

// A definition as the store keeps it. Rich text is kept as it stands; other text becomes
// marked plain text in one-byte VNI with CR LF line breaks when every character fits,
// and rich text with \uN escapes when one does not.
bool TextToStore(std::string_view utf8, std::string& bytes, std::string& why);

// Back to UTF-8 for export: plain text through one-byte VNI, CR LF as a line break.
// Rich text is written as it is stored.
std::string WordFromStore(std::string_view bytes);
std::string TextFromStore(std::string_view bytes);

bool IsRichText(std::string_view bytes);

// The next line of in, ended by LF, CR LF or a CR alone (files from old Macs), without
// its end. False at the end of the input, and when the line runs past maxBytes (then
// tooLong is set and the line's first maxBytes bytes are in line): input without a line
// end, such as /dev/zero, must not take all memory.
bool ReadLine(std::istream& in, std::string& line, std::size_t maxBytes = SIZE_MAX, bool* tooLong = nullptr);

}  // namespace tudien::formats
