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


// The first line of a text, without a CR at its end.
std::string_view FirstLine(std::string_view text);
// Whether a text's first line is a headword line of word: the word but for capitals, as
// dictd folds a query ("DCE" for the index's "dce"). The import leaves that line out and
// the export writes it back.
bool IsHeadwordLine(std::string_view line, std::string_view word);
// Whether a text begins with its word but for capitals, followed on the same line by
// something that is no letter or digit: a text that heads itself ("ABASEMENT, n.",
// GCIDE's "cache \cache\ (k[a^]sh), n."), without a line of its own.
bool BeginsWithWord(std::string_view text, std::string_view word);

// Whether a text goes out after a line with its word, the one rule the import undoes:
// not when it heads itself, unless its first line is a headword line, its own or that of
// one of the words in alsoHeading (the synonyms that share the text: FOLDOC's
// "baud\nbaud rate\n...").
bool NeedsHeadwordLine(std::string_view word, std::string_view text,
                       const std::vector<std::string>& alsoHeading = {});

// Writes NAME.index and NAME.dict.dz into folder, all or none, never replacing a file.
// Each text goes out after its headword line where NeedsHeadwordLine says so, and not
// when it is a copy of another word's text: it begins as a part of the text of a word
// that it begins with does.
// The index holds each word in lower case and, where it differs, as it is in the fourth
// column. A synonym whose target is among the entries (the same word, else the same but
// for capitals) is a line to the target's text; else it is an entry of its own text.
bool WriteDictd(const std::string& folder, const std::string& name, const TDictdBook& book,
                const std::vector<TExportEntry>& entries, std::string& error,
                const std::vector<TDictdSynonym>& synonyms = {});

}  // namespace tudien::formats
