// The pattern search without an index, and the text forms the index keeps: what the
// word pattern search window matches, written once for the window, the index and
// tudien-tool. Qt-free; works on the dictionary object it is given, which the caller
// keeps open, from the thread that uses that object.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tudien {
class TDictionary;
struct TDictionarySettings;
}  // namespace tudien

namespace tudien::search {

// An entry's current text as Search in Data reads it, in the one-byte code: rich text
// through the RTF reader's plain export (a character the code cannot hold becomes '?',
// which a pattern only ever reads as a wildcard), plain text as the settings' Formated
// says (marked text: the first byte of each line is a mark, not text), lines joined by
// '\n'.
std::string SearchableBytes(std::string_view text, const TDictionarySettings& settings);
// Plain text so, without the RTF reader.
std::string PlainSearchableBytes(std::string_view text, bool marked);
// The current text of entry `index` so; empty for no text, an unreadable or damaged one.
std::string EntrySearchableBytes(TDictionary& dict, const TDictionarySettings& settings, int index);
// The same, false when the entry has a text that cannot be read in full (outside its
// file, longer than the buffer, a damaged block): a search cannot vouch for that entry.
bool ReadSearchableBytes(TDictionary& dict, const TDictionarySettings& settings, int index, std::string& bytes);

// Folds in place for matching: capitals to small letters (MatchFoldChar), and with loose
// also every tone and modifier dropped (ê -> e, đ -> d). Byte for byte, so that a '?' of
// a pattern still stands for one character; '*' and '?' stay themselves.
void FoldForSearch(std::string& bytes, bool loose);
// A copy of the one-byte pattern, folded so.
std::string FoldPattern(std::string_view pattern, bool loose);

struct TSearchHooks {
  // Before the first entry: the entries that will be read (last < first for none).
  std::function<void(int first, int last)> Begin;
  std::function<void(int index)> Match;
  // Called every few entries with the entry reached; the search stops when it answers
  // false.
  std::function<bool(int reached)> Continue;
  // Entries between calls of Continue; 0 for the scan's own pace, several words or
  // several texts.
  int ContinueEvery = 0;
  // An entry whose text could not be read, so was not searched.
  std::function<void(int index)> Unreadable;
};

// Words matching the pattern (one-byte code), as Search in Entry matches them: the whole
// word, both sides folded. Without loose only the block of the pattern's first letter is
// read. True when it ran to its end; false when stopped or when the dictionary's entry
// count changed under it.
bool ScanWords(TDictionary& dict, std::string_view pattern, bool loose, const TSearchHooks& hooks);
// Entries whose current text contains the pattern, as Search in Data matches them: one
// decompression per entry.
bool ScanTexts(TDictionary& dict, const TDictionarySettings& settings, std::string_view pattern, bool loose,
               const TSearchHooks& hooks);

// The first entry and the last that a word search without loose needs to read: from the
// pattern's literal prefix (up to its first wildcard or á) to the end of the block of its
// first letter. Last < First for none.
struct TWordRange {
  int First = 0;
  int Last = -1;
};
TWordRange WordScanRange(TDictionary& dict, std::string_view foldedPattern);

// The entries whose word equals `word` but for case, in index order. The stored order
// keeps the capital Á apart from á, before the space among the bytes outside the order,
// so FindWord does not meet a word that differs from `word` there.
std::vector<int> EntriesEqualButForCase(TDictionary& dict, std::string_view word);

}  // namespace tudien::search
