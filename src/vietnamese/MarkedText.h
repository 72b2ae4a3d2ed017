// Marked plain text: lines in the one-byte code separated by CR LF, each starting with a
// mark byte ('*' headword, '-' bullet, '/' sub-bullet, anything else continues the
// paragraph). The renderer turns it into rich text in the two-byte code and VNI fonts.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "vietnamese/VCodeCnv.h"

namespace tudien {

// Writes the document at the stream's position, then seeks it to 0. A null text writes
// nothing and leaves the stream where it is. Throws EFOpenError or ECodeTableError when
// a code table cannot be used.
void RenderMarkedText(const char* text, std::ostream& output, const std::filesystem::path& tableFolder = CodeTableFolder());
std::string RenderMarkedText(std::string_view text, const std::filesystem::path& tableFolder = CodeTableFolder());

}  // namespace tudien
