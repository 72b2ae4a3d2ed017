// dictd's files: NAME.index (lines of headword, offset and length, sorted for the
// server's binary search) and NAME.dict.dz (the texts, dictzip-compressed). The database
// is marked UTF-8 and "allchars", so that every character of a word counts in a search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ExportEntry.h"
#include "rtf/RtfDocument.h"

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

// A word whose entry only points to another's: an index line to that word's text.
struct TDictdSynonym {
  std::string Word;
  std::string Target;
};


// Whether a text goes out after a line with its word, as dictd's clients expect a text
// to begin: not when it already begins with its word ("ABASEMENT, n." for "abasement"),
// unless its first line is exactly the word, which the reader takes for that line.
bool NeedsHeadwordLine(std::string_view word, std::string_view text);

// Writes NAME.index and NAME.dict.dz into folder, all or none, never replacing a file.
// The index holds each word in lower case and, where it differs, as it is in the fourth
// column. A synonym whose target is among the entries (the same word, else the same but
// for capitals) is a line to the target's text; else it is an entry of its own text.
bool WriteDictd(const std::string& folder, const std::string& name, const TDictdBook& book,
                const std::vector<TExportEntry>& entries, std::string& error,
                const std::vector<TDictdSynonym>& synonyms = {});

}  // namespace tudien::formats
