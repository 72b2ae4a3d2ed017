#include "search/SearchScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "rtf/RtfDocument.h"
#include "store/Dictionary.h"
#include "store/DictionarySettings.h"
#include "store/StoreConstants.h"
#include "vietnamese/Collation.h"
#include "vietnamese/LooseForm.h"
#include "vietnamese/Unicode.h"
#include "vietnamese/VniCode.h"
#include "vietnamese/WordPattern.h"

namespace tudien::search {

namespace {

// Lines parted by CR LF; in marked text the first byte of each is a mark, not text.
std::string MarkedPlainBytes(std::string_view text, bool marked) {
  const std::size_t mark = marked ? 1 : 0;
  std::string plain;
  plain.reserve(text.size());
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    if (end > start) plain.append(text.substr(start + mark, end - start - mark));
    if (last) break;
    plain.push_back('\n');
    start = end + 2;
  }
  return plain;
}

// Each byte's fold, strict and loose. The loose byte is the one-byte code of the loose
// form of the strictly folded byte's character; a character whose loose form the code
// cannot hold in one byte keeps its strict fold, and nothing may become a wildcard.
struct TFoldTables {
  std::array<unsigned char, 256> Strict, Loose;
  TFoldTables() {
    for (int b = 0; b < 256; ++b) {
      const unsigned char strict = MatchFoldChar(static_cast<unsigned char>(b));
      Strict[b] = strict;
      unsigned char loose = strict;
      if (const char32_t c = LooseChar(OneByteToUnicode(strict))) {
        const TEncoded encoded = UnicodeToOneByte(std::u32string(1, c));
        if (encoded.Ok() && encoded.Bytes.size() == 1) loose = static_cast<unsigned char>(encoded.Bytes[0]);
      }
      if ((loose == '*' || loose == '?') != (strict == '*' || strict == '?')) loose = strict;
      Loose[b] = loose;
    }
    // The loose form of a loose byte is itself, so that folding twice changes nothing.
    for (int b = 0; b < 256; ++b) Loose[b] = Loose[Loose[b]];
  }
};

const TFoldTables& Tables() {
  static const TFoldTables tables;
  return tables;
}

// Reads the clock-free way: asks to go on every so many entries.
class TPacer {
 public:
  TPacer(const TSearchHooks& hooks, unsigned every)
      : FHooks(hooks), FEvery(hooks.ContinueEvery > 0 ? static_cast<unsigned>(hooks.ContinueEvery) : every) {}
  bool Step(int reached) {
    if (++FSince < FEvery) return true;
    FSince = 0;
    return !FHooks.Continue || FHooks.Continue(reached);
  }

 private:
  const TSearchHooks& FHooks;
  const unsigned FEvery;
  unsigned FSince = 0;
};

}  // namespace

std::string PlainSearchableBytes(std::string_view text, bool marked) { return MarkedPlainBytes(text, marked); }

std::string SearchableBytes(std::string_view text, const TDictionarySettings& settings) {
  if (rtf::IsRtf(text)) return UnicodeToOneByte(rtf::ReadRtfPlain(text)).Bytes;
  return MarkedPlainBytes(text, settings.Formated);
}

std::string EntrySearchableBytes(TDictionary& dict, const TDictionarySettings& settings, int index) {
  std::string bytes;
  ReadSearchableBytes(dict, settings, index, bytes);
  return bytes;
}

bool ReadSearchableBytes(TDictionary& dict, const TDictionarySettings& settings, int index, std::string& bytes) {
  bytes.clear();
  try {
    const char* text = nullptr;
    switch (dict.ReadEntryTextState(index, text)) {
      case TTextState::Text: bytes = SearchableBytes(text, settings); return true;
      case TTextState::None: return true;
      case TTextState::TooLong:
      case TTextState::Unreadable: return false;
    }
  } catch (const std::exception&) {
    // a damaged block
  }
  return false;
}

void FoldForSearch(std::string& bytes, bool loose) {
  const auto& table = loose ? Tables().Loose : Tables().Strict;
  for (char& b : bytes) b = static_cast<char>(table[static_cast<unsigned char>(b)]);
}

std::string FoldPattern(std::string_view pattern, bool loose) {
  std::string folded(pattern);
  FoldForSearch(folded, loose);
  return folded;
}

namespace {
// á and Á as stored, and the match fold of both.
constexpr unsigned char SmallAcute = VniLetterTable[RowOf(false, vfA, 1)].OneByte;
constexpr unsigned char CapitalAcute = VniLetterTable[RowOf(true, vfA, 1)].OneByte;
constexpr char FoldedAcute = '\xFF';
constexpr char FoldedAcuteOrWildcard[] = {'*', '?', FoldedAcute, '\0'};
}  // namespace

TWordRange WordScanRange(TDictionary& dict, std::string_view pattern) {
  const int count = dict.EntryCount();
  if (count <= 0 || pattern.empty()) return {};
  bool found;
  // Every match begins with the bytes before the first wildcard; the block of words that
  // begin with them starts where FindWord finds them. The pattern as a whole would start
  // too late: '?' sorts after the digits it may stand for. The prefix also ends before a
  // folded á: the stored order keeps á in its place among the letters but the capital Á
  // outside the order, before the space, so the words that match there stand apart.
  const std::string_view prefix = pattern.substr(0, pattern.find_first_of(FoldedAcuteOrWildcard));
  int first = prefix.empty() ? 0 : dict.FindWord(prefix, found);
  int last = 0;
  const auto c = static_cast<unsigned char>(pattern[0]);
  if (c != '*' && c != '?' && IsCollationChar(c)) {
    const unsigned char next = NextCollationChar(c);
    if (next != 0) last = dict.FindWord(std::string_view(reinterpret_cast<const char*>(&next), 1), found);
  }
  if (last == 0) last = count - 1;  // no bound
  first = std::clamp(first, 0, count - 1);
  last = std::min(last, count - 1);
  return {first, last};
}

bool ScanWords(TDictionary& dict, std::string_view typed, bool loose, const TSearchHooks& hooks) {
  const int count = dict.EntryCount();
  const std::string pattern = FoldPattern(typed, loose);
  // A loose pattern's first letter says nothing of where its words stand: ê sorts after e.
  const TWordRange range = loose ? TWordRange{0, count - 1} : WordScanRange(dict, pattern);
  if (hooks.Begin) hooks.Begin(range.First, range.Last);
  const TWordPattern folded(pattern);
  TPacer pacer(hooks, 256);
  std::string word;
  for (int i = range.First; i <= range.Last; ++i) {
    if (dict.EntryCount() != count) return false;
    if (const char* stored = dict.ReadWord(i)) {
      word.assign(stored, strnlen(stored, MaxWordLength));
      FoldForSearch(word, loose);
      if (folded.Matches(word) && hooks.Match) hooks.Match(i);
    }
    if (!pacer.Step(i)) return false;
  }
  return dict.EntryCount() == count;
}

bool ScanTexts(TDictionary& dict, const TDictionarySettings& settings, std::string_view pattern, bool loose,
               const TSearchHooks& hooks) {
  const int count = dict.EntryCount();
  const TWordPattern contains(FoldPattern(ContainsPattern(pattern), loose));
  if (hooks.Begin) hooks.Begin(0, count - 1);
  TPacer pacer(hooks, 16);
  for (int i = 0; i < count; ++i) {
    if (dict.EntryCount() != count) return false;
    std::string plain;
    if (!ReadSearchableBytes(dict, settings, i, plain)) {
      if (hooks.Unreadable) hooks.Unreadable(i);
    } else {
      FoldForSearch(plain, loose);
      if (contains.Matches(plain) && hooks.Match) hooks.Match(i);
    }
    if (!pacer.Step(i)) return false;
  }
  return dict.EntryCount() == count;
}

namespace {

// Whether some entry begins with `prefix`, compared as the order compares.
bool SomeEntryBegins(TDictionary& dict, std::string_view prefix) {
  bool found;
  const char* word = dict.ReadWord(dict.FindWord(prefix, found));
  if (found) return true;
  const std::string_view w = word ? std::string_view(word, strnlen(word, MaxWordLength)) : std::string_view();
  return w.size() >= prefix.size() && TextsEqual(w.substr(0, prefix.size()), prefix);
}

// Tries Á and á at each place from `from` on where the word has either, following only
// the choices that some entry begins with: at most two lookups per entry that matches.
void CollectButForCase(TDictionary& dict, std::string& variant, std::size_t from, const std::string& folded,
                       std::vector<int>& out) {
  const std::size_t at = variant.find(FoldedAcute, from);
  if (at == std::string::npos) {
    bool found;
    const int index = dict.FindWord(variant, found);
    const char* word = found ? dict.ReadWord(index) : nullptr;
    if (word && MatchFoldText(std::string_view(word, strnlen(word, MaxWordLength))) == folded) out.push_back(index);
    return;
  }
  for (const unsigned char acute : {CapitalAcute, SmallAcute}) {
    variant[at] = static_cast<char>(acute);
    if (SomeEntryBegins(dict, std::string_view(variant).substr(0, at + 1)))
      CollectButForCase(dict, variant, at + 1, folded, out);
    variant[at] = FoldedAcute;
  }
}

}  // namespace

std::vector<int> EntriesEqualButForCase(TDictionary& dict, std::string_view word) {
  std::vector<int> found;
  if (word.empty() || dict.EntryCount() <= 0) return found;
  const std::string folded = MatchFoldText(word);
  // Every other letter compares without case already; the places of á are tried both ways.
  std::string variant = folded;
  for (std::size_t i = 0; i < variant.size(); ++i)
    if (variant[i] != FoldedAcute) variant[i] = word[i];
  CollectButForCase(dict, variant, 0, folded, found);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace tudien::search
