// dictd's files: NAME.index (lines of headword, offset and length, sorted for the
// server's binary search) and NAME.dict.dz (the texts, dictzip-compressed). The database
// is marked UTF-8 and "allchars", so that every character of a word counts in a search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ExportEntry.h"

namespace tudien::formats {

struct TDictdBook {
  std::string ShortName;  // 00-database-short: the name clients show
  std::string Url;        // 00-database-url
  std::string Info;       // 00-database-info: free text
};

// dictd's numbers: base 64 over A-Z a-z 0-9 + /, most significant digit first.
std::string DictdBase64(std::uint64_t n);
// The headword as the index holds it: lower case (the server folds a query the same way),
// with tabs and line breaks as spaces.
std::string DictdHeadword(std::string_view word);
// Lower case of the Latin, Greek and Cyrillic letters; other characters as they are.
std::string LowerUtf8(std::string_view utf8);
std::vector<std::string> DictdFileNames(const std::string& name);

// Writes NAME.index and NAME.dict.dz into folder, all or none, never replacing a file.
// Each text is stored after a line with its word, as dictd's clients expect.
bool WriteDictd(const std::string& folder, const std::string& name, const TDictdBook& book,
                const std::vector<TExportEntry>& entries, std::string& error);

}  // namespace tudien::formats
