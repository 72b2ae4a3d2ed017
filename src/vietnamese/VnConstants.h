// Names and fixed texts of the Vietnamese text services.
#pragma once

#include <string_view>

namespace tudien {

// Code names; each names a table file "<code>.qdc" in the code table folder.
inline constexpr std::string_view CodeVniAscii = "VNI-ASCII (DOS)";
inline constexpr std::string_view CodeVniAnsi = "VNI-ANSI (Windows)";
inline constexpr std::string_view CodeUnknown = "Unknown";
inline constexpr std::string_view CodeTableExtension = ".qdc";
inline constexpr std::string_view CodeTableFolderName = "qdc";

inline constexpr int MaxCodeLetters = 146;
inline constexpr int MaxCodeLetterBytes = 15;

}  // namespace tudien

namespace tudien {

// The rich text that formatted entries are rendered into: VNI fonts, a symbol font for
// the bullets, and the colours the paragraph marks use.
inline constexpr std::string_view RenderHeader =
    "{\\rtf1\\ansi\\deff4\\deflang1033\\deftab720{\\fonttbl{\\f0\\froman VNI-Times;}{\\f1\\froman thanhoa;}"
    "{\\f2\\fcharset2 Wingdings;}{\\f3\\froman VNI-FreeWrite\\tlul;}{\\f4\\fnil\\fprq2 VNI-Times;}}"
    "{\\colortbl\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;\\red43\\green10\\blue10;"
    "\\red0\\green0\\blue0;}";
static_assert(RenderHeader.size() == 293);

inline constexpr std::string_view RenderFirstHeadword = "\\plain\\f2\\cf0\\fs24\xAC\\f0  \\cf2\\fs24";
inline constexpr std::string_view RenderHeadword = "\\par\\plain\\f2\\cf0\\fs24\\li500\xAC\\f0  \\cf2\\fs24";
inline constexpr std::string_view RenderBullet = "\\par\\plain\\f2\\cf0\\fs20\\li500\\fi-520  q\\fs12  \\cf2\\f0\\fs24";
inline constexpr std::string_view RenderSubBullet = "\\par\\plain\\f2\\cf0\\fs20\\li750\\fi-590   w\\fs12  \\cf4\\f0\\fs24";
inline constexpr std::string_view RenderClosing = "\\par\\plain\\f2\\cf0\\fs20\\li500\\fi-520";

}  // namespace tudien
