// The import of another program's dictionary file, up to the point where the store takes
// over: the file opened in its format, every entry read and converted to the bytes the
// store keeps, entries of one word joined, and the result sorted for ImportEntries.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/SourceReader.h"

namespace tudien::formats {

enum class TSourceFormat { Tsv, StarDict, Dictd };

// .ifo is StarDict, .index is dictd, anything else TSV.
TSourceFormat FormatOfFileName(const std::string& path);
// "tsv", "stardict" or "dictd"; nothing for another name.
std::optional<TSourceFormat> ParseFormatName(std::string_view name);
std::string_view FormatName(TSourceFormat format);

// nullptr with the reason in error (naming the file) when the file cannot be opened as
// that format. "-" is TSV on stdin.
std::unique_ptr<TSourceReader> OpenSource(const std::string& path, TSourceFormat format, std::string& error);

// An entry as the store keeps it: the word in one-byte VNI, the text as marked plain
// text or rich text. Place says where in the file it began, for messages.
struct TPreparedEntry {
  std::string Word;
  std::string Text;
  bool HasText = false;
  std::string Place;
  // Set instead of Text, when PrepareImport shares texts, for a text that more than one
  // entry of the file points at: it is converted and held once.
  std::shared_ptr<const std::string> SharedText = {};
  const std::string& TextRef() const { return SharedText ? *SharedText : Text; }
};

struct TPreparedImport {
  std::vector<TPreparedEntry> Entries;  // sorted by CompareVnText, no two equal
  std::size_t Read = 0;                 // entries the file gave, synonyms included
  std::size_t Merged = 0;               // entries joined to an earlier one of the same word
  std::size_t Skipped = 0;              // entries left out, each reported through onSkip
  std::size_t Resources = 0;            // fields of pictures, sounds and other data, not imported
  std::string SuggestedName;            // the file's own name for its dictionary, else its file name's stem
  // Remarks of the reader on the file as a whole (a count that does not match what the
  // files hold, an unknown version) that left no entry out: not counted as skipped.
  std::vector<TReadProblem> Notes;
};

// Reads the whole source. Fields of plain text stay plain when every character fits the
// one-byte code; HTML, Pango markup and XDXF become rich text. Entries whose words the
// collation finds equal become one, their texts joined in the file's order, a blank line
// apart, each headed by its own headword when the headwords differ; a TSV file keeps the
// first and reports the others as duplicates. A synonym becomes an entry pointing to its
// headword. An entry whose word the one-byte code cannot hold, or whose text is longer
// than maxTextBytes, is skipped and reported through onSkip with its place.
// progress(done, expected) may return false to stop: the result is then false with
// error "cancelled". False with the reader's message when the file ends in a fault, and
// when the texts held pass MaxPreparedTextBytes. With shareTexts, entries that point at
// one text of the file hold it once, in SharedText, and it counts once.
bool PrepareImport(TSourceReader& reader, std::size_t maxTextBytes, TPreparedImport& out, std::string& error,
                   const std::function<bool(std::size_t, std::size_t)>& progress = {},
                   const std::function<void(const TReadProblem&)>& onSkip = {}, bool shareTexts = false);

// What the texts of one import may take in memory, all together.
inline constexpr std::size_t MaxPreparedTextBytes = std::size_t{4} << 30;

// What a synonym's entry says: an arrow and the headword it stands for, in bold, as a
// link to it.
std::string SynonymText(std::string_view headwordUtf8);

}  // namespace tudien::formats
