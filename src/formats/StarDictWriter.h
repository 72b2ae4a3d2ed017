// StarDict's files: NAME.ifo (the description), NAME.idx (the sorted words with the place
// of each text) and NAME.dict.dz (the texts, dictzip-compressed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/DictzipWriter.h"
#include "formats/ExportEntry.h"
#include "formats/OutputFiles.h"
#include "formats/TextPlaces.h"

namespace tudien::formats {

inline constexpr std::string_view StarDictIfoMagic = "StarDict's dict ifo file";
// A word of the .idx is at most this long in UTF-8, without its terminating zero.
inline constexpr std::size_t StarDictMaxWordBytes = 255;

struct TStarDictBook {
  std::string BookName;
  // 'h' HTML, 'm' plain text: the one type of every entry's text. Zero: each entry
  // has its own type.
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
// With NAME.syn as well, for a dictionary with synonyms.
std::vector<std::string> StarDictFileNames(const std::string& name, bool synonyms);

// Writes NAME.ifo, NAME.idx, NAME.dict.dz and, for synonyms, NAME.syn entry by entry:
// the texts go to the compressed file as they come, and only the words with their places
// are held until Finish sorts them. The files appear together at Finish, all or none,
// and never replace a file. Error() says why a call returned false.
class TStarDictWriter {
 public:
  TStarDictWriter(std::string folder, std::string name, TStarDictBook book);
  // False when a file of the set is already in the folder or the folder is missing.
  bool Start();
  // A word and its text; type is the entry's own ('m', 'h') where the book has none. A
  // text written already for another word is not written again: the word points at it.
  bool Add(std::string_view word, char type, std::string_view text);
  // A word that stands for the entry of target. When no entry of target comes, it is
  // written as an entry of its own with text.
  bool AddSynonym(std::string_view word, std::string_view target, char type, std::string_view text);
  bool Finish();
  const std::string& Error() const { return FError; }
  // The files Finish wrote, in the order they were written.
  const std::vector<std::string>& Written() const { return FWritten; }

 private:
  struct TWord {
    std::string Word;
    std::uint64_t Offset = 0;
    std::uint32_t Size = 0;
  };
  struct TSynonym {
    std::string Word, Target, Text;
    char Type = 'h';
  };
  bool Fail(std::string error);
  bool CheckWord(std::string_view word);
  std::string FFolder, FName;
  TStarDictBook FBook;
  TOutputFiles FFiles;
  TDictzipWriter FDict;
  std::vector<TWord> FWords;
  TTextPlaces FTexts;
  std::vector<TSynonym> FSynonyms;
  std::vector<std::string> FWritten;
  std::uint64_t FOffset = 0;
  std::string FError;
};

// Writes NAME.ifo, NAME.idx and NAME.dict.dz into folder through TStarDictWriter, every
// text of the book's one type. The offsets are 64-bit (version 3.0.0) only when the
// texts pass 4 GiB. False with the reason in error.
bool WriteStarDict(const std::string& folder, const std::string& name, const TStarDictBook& book,
                   const std::vector<TExportEntry>& entries, std::string& error);

}  // namespace tudien::formats
