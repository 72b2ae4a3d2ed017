// StarDict's files: NAME.ifo (the description), NAME.idx (the sorted words with the place
// of each text) and NAME.dict.dz (the texts, dictzip-compressed).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/ExportEntry.h"

namespace tudien::formats {

inline constexpr std::string_view StarDictIfoMagic = "StarDict's dict ifo file";
// A word of the .idx is at most this long in UTF-8, without its terminating zero.
inline constexpr std::size_t StarDictMaxWordBytes = 255;

struct TStarDictBook {
  std::string BookName;
  // 'h' HTML, 'm' plain text: the one type of every entry's text.
  char Type = 'h';
  std::string Description;
};

// The order StarDict looks words up in: ASCII letters compared without case, then bytes.
bool StarDictLess(std::string_view a, std::string_view b);
// Plain text as HTML: the five special characters escaped, a line break as <br>.
std::string PlainToHtml(std::string_view utf8);
// A word the .idx can hold: not empty, no zero byte, at most StarDictMaxWordBytes.
bool StarDictWordFits(std::string_view word);
std::vector<std::string> StarDictFileNames(const std::string& name);

// Writes NAME.ifo, NAME.idx and NAME.dict.dz into folder, all or none, never replacing a
// file; entries are sorted in place. The offsets are 64-bit (version 3.0.0) only when the
// texts pass 4 GiB. False with the reason in error.
bool WriteStarDict(const std::string& folder, const std::string& name, const TStarDictBook& book,
                   std::vector<TExportEntry>& entries, std::string& error);

}  // namespace tudien::formats
